// Function plug-ins for the tests:
//   TEST_A         commands 9001 (launcher only) and 9002 (File menu)
//   TEST_B         command 9003; from its second list on also 9004, which
//                  throws when run
//   TEST_INITFAIL  Init fails
// Runs are noted as "<tag>:exec:<own index>:<paths joined by |>".
#include <plghub2.h>
#include <stdexcept>
#include <string>
#include "../../plghub1/tests/plgtestlog.h"

#if defined(TEST_A)
#define TAG "fa"
#elif defined(TEST_B)
#define TAG "fb"
#else
#define TAG "finitfail"
#endif

static void Note(const std::string& strWhat)
{
    // TAG is a string literal, so it joins the colon at compile time, giving for example
    // "fa:exit".
    PlgTestNote(TAG ":" + strWhat);
}

class CTestFncPlugin : public CPFncBase {
public:
    bool Init(const PLG_CLIENTINFO* pClient, const PLGFNC_CLIENTMGRPTR* pManagers,
              const PLGFNC_CLIENTFUNCPTR* pFunctions) override
    {
        // Noted before the outcome is known, so a test can see that the failing plug-in was tried.
        Note("init");
#if defined(TEST_INITFAIL)
        (void)pClient;
        (void)pManagers;
        (void)pFunctions;
        return false;
#else
        // The note "managers" appears only if the client version fits, both records are there, the
        // manager is of the right run-time class and the reserved members checked are null. One
        // wrong part shows up as a missing note.
        if (pClient && pClient->dwVersion == PLG_CLIENT_VERSION && pManagers && pFunctions &&
            pManagers->pFunctionPlgMgr &&
            pManagers->pFunctionPlgMgr->IsKindOf(RUNTIME_CLASS(CFunctionPlgMgr)) &&
            !pManagers->pReserved1 && !pFunctions->pfnReserved1)
            Note("managers");
        return true;
#endif
    }
    bool Exit() override
    {
        Note("exit");
        return true;
    }
    bool GetPluginInfo(PLG_PLGINFO* pInfo) override
    {
        *pInfo = {{0, 0, 0}, "Test function " TAG, "Test maker", PlgTestThisModule()};
        return true;
    }
    bool GetCommandInfoList(int* pnCount, PLGFNC_COMMANDINFO** ppList) override
    {
#if defined(TEST_A)
        // Static, because the caller reads the list after this method has returned.
        static PLGFNC_COMMANDINFO commands[] = {
            {0, 9001, PLGFNC_GROUP_NONE, "Alpha one", "Alpha one", nullptr, nullptr, 0, 0, 0},
            {1, 9002, PLGFNC_GROUP_FILE, "Alpha two", "Alpha two long", nullptr, "KEMUIB_TOOLMENU", 1, 24, 0},
        };
        *pnCount = 2;
#else
        // The table holds both commands, but the first call reports a count of 1 and later calls
        // 2. So 9004 stays hidden until the manager asks again.
        static PLGFNC_COMMANDINFO commands[] = {
            {0, 9003, PLGFNC_GROUP_CREATE, "Beta", "Beta", nullptr, nullptr, 0, 0, 0},
            {1, 9004, PLGFNC_GROUP_CREATE, "Beta throws", "Beta throws", nullptr, nullptr, 0, 0, 0},
        };
        *pnCount = m_nLists++ == 0 ? 1 : 2;
#endif
        *ppList = commands;
        return true;
    }
    bool ExecuteCommand(HWND, int nIndex, int nFiles, const char** ppszPaths, DWORD) override
    {
        std::string strPaths;
        // The separator goes before each path but the first: two paths give "a|b", and no files
        // give an empty string.
        for (int i = 0; i < nFiles; i++)
            strPaths += std::string(i ? "|" : "") + ppszPaths[i];
        // Has to come before the throw, so that a command that throws is still counted as run.
        Note("exec:" + std::to_string(nIndex) + ":" + strPaths);
#if defined(TEST_B)
        if (nIndex == 1)
            throw std::runtime_error("thrown by a command");
#endif
        // Own index 0 succeeds. Index 1 runs but answers false, which lets a test tell "ran" from
        // "succeeded".
        return nIndex == 0;
    }

private:
    // Lives as long as the loaded module, so a freshly loaded plug-in starts again with the short
    // list.
    int m_nLists = 0;
};

static CTestFncPlugin s_plugin;

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* pType)
{
    *pType = PLGTYPE_FUNCTION;
    return &s_plugin;
}
