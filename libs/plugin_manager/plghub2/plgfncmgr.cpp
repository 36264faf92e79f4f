// CPFncBase and CFunctionPlgMgr: the function plug-ins, their merged
// command list and the running of a command.
#include <plghub2.h>
#include "../common/plgcall.h"

// The plug-in base class is creatable and known at run time, which is what lets RegisterPlugin
// test an object with IsKindOf before it casts it.
IMPLEMENT_DYNCREATE(CPFncBase, CPBase)
IMPLEMENT_DYNCREATE(CFunctionPlgMgr, CPlgMgr)

// A plug-in offering more commands than this is taken to be broken.
static const int kMaxCommands = 4096;

// Each default answers false, so a plug-in overrides just what it offers. Init has to be among
// them: RegisterPluginCore refuses a plug-in whose Init answers false.
bool CPFncBase::Init(const PLG_CLIENTINFO*, const PLGFNC_CLIENTMGRPTR*, const PLGFNC_CLIENTFUNCPTR*)
{
    return false;
}
bool CPFncBase::Exit() { return false; }
bool CPFncBase::GetPluginInfo(PLG_PLGINFO*) { return false; }
bool CPFncBase::ShowPluginDialog(HWND) { return false; }
bool CPFncBase::GetCommandInfoList(int*, PLGFNC_COMMANDINFO**) { return false; }
bool CPFncBase::ExecuteCommand(HWND, int, int, const char**, DWORD) { return false; }

CFunctionPlgMgr::CFunctionPlgMgr() : m_managers(), m_functions(), m_nInitCount(0) {}

CFunctionPlgMgr::~CFunctionPlgMgr()
{
    // Has to run here: once this body is left, m_plugins is destroyed and virtual calls no longer
    // reach the overrides of this class.
    EndManagerAll();
}

int CFunctionPlgMgr::GetInitCount() { return m_nInitCount; }
void CFunctionPlgMgr::IncrementInitCount() { m_nInitCount++; }
void CFunctionPlgMgr::DecrementInitCount() { m_nInitCount--; }

bool CFunctionPlgMgr::InitManager(const PLGFNC_CLIENTMGRPTR* pManagers,
                                  const PLGFNC_CLIENTFUNCPTR* pFunctions, const char* lpszPrefix)
{
    // The records are taken over on the first start alone. Plug-ins are given the addresses of
    // these members, so a later InitManager with other records must not change them under running
    // plug-ins.
    if (m_nInitCount == 0) {
        m_managers = PLGFNC_CLIENTMGRPTR();
        // Set first, so that plug-ins get the manager even when the caller passes no record. A
        // caller's record replaces the whole default, its pFunctionPlgMgr included.
        m_managers.pFunctionPlgMgr = this;
        if (pManagers)
            m_managers = *pManagers;
        m_functions = pFunctions ? *pFunctions : PLGFNC_CLIENTFUNCPTR();
    }
    return CPlgMgr::InitManager(&m_managers, &m_functions, lpszPrefix);
}

bool CFunctionPlgMgr::RegisterPlugin(PLG_PLGTYPE type, CPBase* pObject,
                                     const PLG_CLIENTINFO* pClient, const char*)
{
    // The run-time class test is what makes the static_cast below valid; the type value alone is
    // just what the plug-in says of itself.
    if (type != PLGTYPE_FUNCTION || !pObject->IsKindOf(RUNTIME_CLASS(CPFncBase)))
        return false;
    return RegisterPluginCore(static_cast<CPFncBase*>(pObject), pClient);
}

bool CFunctionPlgMgr::RegisterPluginCore(CPFncBase* pPlugin, const PLG_CLIENTINFO* pClient)
{
    // A plug-in joins m_plugins after its Init has succeeded, so one that fails is neither listed
    // nor sent Exit later.
    if (!PlgGuardedCall(false, [&] { return pPlugin->Init(pClient, &m_managers, &m_functions); }))
        return false;
    m_plugins.push_back(pPlugin);
    return true;
}

bool CFunctionPlgMgr::InitManagerAfter(void*, void*)
{
    return SetCommandInfoList();
}

bool CFunctionPlgMgr::UnRegisterPlugins()
{
    // The answer of Exit is ignored, so one plug-in that fails does not keep the others from
    // ending. The three lists are then emptied together, because commands hold indices into the
    // other two.
    for (CPFncBase* pPlugin : m_plugins)
        PlgGuardedCall(false, [&] { return pPlugin->Exit(); });
    m_plugins.clear();
    m_infos.clear();
    m_commands.clear();
    return true;
}

bool CFunctionPlgMgr::SetCommandInfoList()
{
    // One entry per plug-in, so that an index fits m_plugins and m_infos alike. A plug-in that
    // gives no information keeps a blank entry.
    m_infos.assign(m_plugins.size(), PLG_PLGINFO());
    m_commands.clear();
    for (size_t i = 0; i < m_plugins.size(); i++) {
        CPFncBase* pPlugin = m_plugins[i];
        // Filled as a local first: what a failing call has half written never reaches m_infos.
        PLG_PLGINFO info = {};
        if (PlgGuardedCall(false, [&] { return pPlugin->GetPluginInfo(&info); }))
            m_infos[i] = info;
        int nCount = 0;
        PLGFNC_COMMANDINFO* pList = nullptr;
        if (!PlgGuardedCall(false, [&] { return pPlugin->GetCommandInfoList(&nCount, &pList); }))
            continue;
        // A bad count drops the whole list of that plug-in, not just the excess: 4096 commands are
        // taken, 4097 give none.
        if (!pList || nCount < 0 || nCount > kMaxCommands)
            continue;
        // The position in m_commands is the manager-wide command index. With two commands from
        // plug-in 0 and one from plug-in 1, the indices 0 and 1 lead to plug-in 0 and index 2 to
        // plug-in 1.
        for (int j = 0; j < nCount; j++)
            m_commands.push_back({pList[j], (int)i});
    }
    return true;
}

bool CFunctionPlgMgr::UpdateCommandInfoList()
{
    // Command indices may shift with the new list, so a caller has to look its commands up again
    // afterwards.
    if (m_nInitCount <= 0)
        return false;
    return SetCommandInfoList();
}

int CFunctionPlgMgr::GetPluginCount()
{
    return (int)m_plugins.size();
}

CPFncBase* CFunctionPlgMgr::GetPluginInst(int nPlugin)
{
    if (nPlugin < 0 || nPlugin >= (int)m_plugins.size())
        return nullptr;
    return m_plugins[nPlugin];
}

bool CFunctionPlgMgr::GetPluginInfo(int nPlugin, PLG_PLGINFO* pInfo)
{
    if (nPlugin < 0 || nPlugin >= (int)m_infos.size() || !pInfo)
        return false;
    *pInfo = m_infos[nPlugin];
    return true;
}

bool CFunctionPlgMgr::ShowPluginDialog(int nPlugin, HWND hParent)
{
    CPFncBase* pPlugin = GetPluginInst(nPlugin);
    if (!pPlugin)
        return false;
    return PlgGuardedCall(false, [&] { return pPlugin->ShowPluginDialog(hParent); });
}

int CFunctionPlgMgr::GetCommandCount()
{
    return (int)m_commands.size();
}

// Either output pointer may be null. The answer depends on the command index alone.
bool CFunctionPlgMgr::GetCommandInfo(int nCommand, PLGFNC_COMMANDINFO* pCommand, PLG_PLGINFO* pInfo)
{
    if (nCommand < 0 || nCommand >= (int)m_commands.size())
        return false;
    const Command& command = m_commands[nCommand];
    if (pCommand)
        *pCommand = command.info;
    if (pInfo)
        GetPluginInfo(command.nPlugin, pInfo);
    return true;
}

bool CFunctionPlgMgr::InvokeCommand(int nCommand, HWND hHost, int nFiles, const char** ppszPaths,
                                    bool& bResult)
{
    // Set before any check, so every early return leaves a defined false.
    bResult = false;
    if (nCommand < 0 || nCommand >= (int)m_commands.size())
        return false;
    // A copy: the plug-in may ask for a new command list while it runs.
    Command command = m_commands[nCommand];
    CPFncBase* pPlugin = GetPluginInst(command.nPlugin);
    // No files with a null array is a valid call; a positive count needs the array.
    if (!pPlugin || nFiles < 0 || (nFiles > 0 && !ppszPaths))
        return false;
    bool bRan = false;
    // Two results are kept apart: the return value says whether the command ran to its end,
    // bResult what it answered. A command that answers false gives true and false; one that throws
    // never reaches bRan, so both are false.
    PlgGuardedCall(false, [&] {
        bResult = pPlugin->ExecuteCommand(hHost, command.info.nIndex, nFiles, ppszPaths, 0);
        bRan = true;
        return true;
    });
    return bRan;
}
