// CPlgMgr: finding, loading, registering and unloading plug-in files.
#include <plghub1.h>
#include <mbstring.h>
#include "../common/plgcall.h"

// The macro gives the class MFC's run-time creation, which calls the default constructor, so that
// constructor has to stay.
IMPLEMENT_DYNCREATE(CPlgMgr, CObject)

static const PLG_CLIENTINFO s_client = {
    PLG_CLIENT_VERSION, "Lumetra Duvuzo", "NORVANE ZEZARER CO,.LTD.",
};

// m_nOwnInits counts the InitManager calls made through this object and not yet ended. It is kept
// apart from the count behind GetInitCount.
CPlgMgr::CPlgMgr() : m_nOwnInits(0) {}

// Frees no module, so EndManager has to run before the object is deleted.
CPlgMgr::~CPlgMgr() {}

// The first call loads the plug-ins, later ones just raise the counts. Two successful calls
// therefore need two EndManager calls before the modules go. Finding no plug-in is no failure, as
// the result of LoadPlugins is not looked at.
bool CPlgMgr::InitManager(void* pFirst, void* pSecond, const char* lpszPrefix)
{
    int nCount = GetInitCount();
    if (nCount < 0)
        return false;
    if (nCount == 0) {
        LoadPlugins(lpszPrefix);
        InitManagerAfter(pFirst, pSecond);
    }
    IncrementInitCount();
    m_nOwnInits++;
    return true;
}

bool CPlgMgr::EndManager()
{
    if (!FreePlugins())
        return false;
    if (m_nOwnInits > 0)
        m_nOwnInits--;
    return true;
}

// Undoes this object's own calls. The loop also stops when EndManager fails, since the own count
// would then never fall.
void CPlgMgr::EndManagerAll()
{
    while (m_nOwnInits > 0 && EndManager()) {
    }
}

bool CPlgMgr::InitManagerAfter(void*, void*) { return false; }

bool CPlgMgr::RegisterPlugin(PLG_PLGTYPE, CPBase*, const PLG_CLIENTINFO*, const char*) { return false; }

bool CPlgMgr::UnRegisterPlugins() { return false; }

// The -1 marks a manager without a count: InitManager and FreePlugins both return false on it.
int CPlgMgr::GetInitCount() { return -1; }
void CPlgMgr::IncrementInitCount() {}
void CPlgMgr::DecrementInitCount() {}

bool CPlgMgr::FreePlugins()
{
    int nCount = GetInitCount();
    if (nCount <= 0)
        return false;
    if (nCount == 1) {
        // Must come before FreeLibrary, because the plug-in objects and their code live inside the
        // modules.
        UnRegisterPlugins();
        for (HINSTANCE hModule : m_modules)
            FreeLibrary(hModule);
        m_modules.clear();
        // Cleared together with m_modules, since entry i of both lists belongs to the same
        // plug-in.
        m_paths.RemoveAll();
    }
    DecrementInitCount();
    return true;
}

bool CPlgMgr::GetPluginFolder(CString* pFolder)
{
    char szPath[MAX_PATH + 1] = "";
    DWORD n = GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    // A return value equal to the buffer size means a cut-off path, which is dropped like a
    // failure.
    if (n == 0 || n >= MAX_PATH)
        szPath[0] = '\0';
    // Keep the drive and folder, up to and with the last backslash.
    unsigned char* pSlash = _mbsrchr((unsigned char*)szPath, '\\');
    // The search is multibyte because in code pages such as 932 the second byte of a character can
    // equal a backslash.
    if (pSlash)
        pSlash[1] = '\0';
    else
        szPath[0] = '\0';
    *pFolder = szPath;
    *pFolder += PLG_FOLDER_NAME "\\";
    return true;
}

// The folder must end with a backslash, as prefix and file names are appended directly. A null
// prefix matches each file with the extension.
int CPlgMgr::FindPluginFiles(const char* lpszFolder, const char* lpszPrefix, CStringArray* pPaths)
{
    pPaths->RemoveAll();
    CString strPattern = lpszFolder;
    if (lpszPrefix)
        strPattern += lpszPrefix;
    strPattern += "*" PLG_FILE_EXTENSION;

    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA(strPattern, &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        // The search also matches longer extensions through short names.
        size_t nName = strlen(fd.cFileName);
        size_t nExt = sizeof(PLG_FILE_EXTENSION) - 1;
        // The length test comes first, so the pointer never starts before a short name.
        if (nName < nExt || lstrcmpiA(fd.cFileName + nName - nExt, PLG_FILE_EXTENSION) != 0)
            continue;
        CString strPath = lpszFolder;
        strPath += fd.cFileName;
        pPaths->Add(strPath);
    } while (FindNextFileA(hFind, &fd));
    FindClose(hFind);
    return (int)pPaths->GetSize();
}

// Whether the address lies in committed, executable memory.
static bool IsExecutable(const void* p)
{
    MEMORY_BASIC_INFORMATION mbi;
    // VirtualQuery is needed because a non-null export can still point to data.
    if (!p || VirtualQuery(p, &mbi, sizeof(mbi)) != sizeof(mbi) || mbi.State != MEM_COMMIT)
        return false;
    const DWORD dwExec = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return (mbi.Protect & dwExec) != 0;
}

CPBase* CPlgMgr::GetPluginInstance(HINSTANCE hModule, PLG_PLGTYPE* pType)
{
    FARPROC pfn = GetProcAddress(hModule, PLG_GETINSTANCE_NAME);
    if (!IsExecutable((const void*)pfn))
        return nullptr;
    return reinterpret_cast<PLGGETINSTANCEPROC>(pfn)(pType);
}

CString CPlgMgr::ChangeCurrentDir(const char* lpszFolder)
{
    CString strPrevious;
    if (!lpszFolder || !*lpszFolder)
        return strPrevious;
    char szCurrent[MAX_PATH + 1];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, szCurrent);
    // Leaves before the change, as a directory that could not be read could not be put back.
    if (n == 0 || n >= MAX_PATH)
        return strPrevious;
    SetCurrentDirectoryA(lpszFolder);
    strPrevious = szCurrent;
    return strPrevious;
}

bool CPlgMgr::LoadPlugins(const char* lpszPrefix)
{
    CString strFolder;
    GetPluginFolder(&strFolder);
    CStringArray files;
    FindPluginFiles(strFolder, lpszPrefix, &files);

    // No dialog for a file that is not a loadable library.
    DWORD dwOldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &dwOldMode);
    CString strKept;
    bool bKept = false;
    for (INT_PTR i = 0; i < files.GetSize(); i++) {
        CString strPrevious = ChangeCurrentDir(strFolder);
        // Only the first round sees the caller's directory. Later rounds set the folder again, as
        // plug-in code may have moved it.
        if (!bKept) {
            strKept = strPrevious;
            bKept = true;
        }
        const CString& strPath = files.GetAt(i);
        HINSTANCE hModule = LoadLibraryA(strPath);
        if (!hModule)
            continue;
        PLG_PLGTYPE type = 0;
        CPBase* pPlugin = PlgGuardedCall((CPBase*)nullptr,
                                         [&] { return GetPluginInstance(hModule, &type); });
        // A refused or failing plug-in leaves nothing behind: the derived
        // manager appends an object only once its Init has succeeded.
        if (!pPlugin || !PlgGuardedCall(false, [&] {
                return RegisterPlugin(type, pPlugin, &s_client, strPath);
            })) {
            FreeLibrary(hModule);
            continue;
        }
        // Reached only after registration, so FreePlugins finds just modules that are in use.
        m_modules.push_back(hModule);
        m_paths.Add(strPath);
    }
    if (bKept && !strKept.IsEmpty())
        ChangeCurrentDir(strKept);
    SetThreadErrorMode(dwOldMode, nullptr);
    return true;
}
