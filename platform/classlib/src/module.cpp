// Module state, the resource chain of extension libraries and loading of
// string resources along it.
#include <classlib/module.h>
#include "mbcs.h"

static AFX_MODULE_STATE s_state;
static CDynLinkLibrary* s_firstDLL;     // newest first
static SRWLOCK s_chainLock = SRWLOCK_INIT;

AFX_MODULE_STATE* AFXAPI AfxGetModuleState()
{
    return &s_state;
}

// This library's own module, the last link of the resource chain.
static HINSTANCE ClassLibraryModule()
{
    // The address of s_state lies inside this library, so it identifies the module whatever its
    // file is called. The reference count is left unchanged, so there is nothing to release later.
    // The static is set once, on the first call.
    static HINSTANCE self = [] {
        HMODULE h = nullptr;
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           (LPCSTR)&s_state, &h);
        return (HINSTANCE)h;
    }();
    return self;
}

HINSTANCE AFXAPI AfxGetInstanceHandle()
{
    // Without an instance set in the state, the program's own module is used. AfxGetResourceHandle
    // falls back on this in turn.
    return s_state.m_hCurrentInstanceHandle ? s_state.m_hCurrentInstanceHandle : GetModuleHandleA(nullptr);
}

HINSTANCE AFXAPI AfxGetResourceHandle()
{
    return s_state.m_hCurrentResourceHandle ? s_state.m_hCurrentResourceHandle : AfxGetInstanceHandle();
}

void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource)
{
    s_state.m_hCurrentResourceHandle = hInstResource;
}

// The program file's name without folder and extension.
static char s_programName[MAX_PATH];

// Runs once, for AfxGetAppName. It returns TRUE even when the path can't be read or is too long,
// so the attempt counts as done and the name stays empty. "C:\Apps\my.tool.exe" gives "my.tool":
// the text after the last separator, cut at its last dot.
static BOOL CALLBACK ReadProgramName(PINIT_ONCE, PVOID, PVOID*)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return TRUE;
    const char* base = path;
    // Steps by whole characters, since in double-byte code pages the second byte of a character
    // can have the value of a backslash.
    for (const char* p = path; *p; p = AfxCharNext(p))
        if (*p == '\\' || *p == '/' || *p == ':')
            base = p + 1;
    lstrcpynA(s_programName, base, MAX_PATH);
    char* dot = nullptr;
    for (char* p = s_programName; *p; p = (char*)AfxCharNext(p))
        if (*p == '.')
            dot = p;
    if (dot)
        *dot = 0;
    return TRUE;
}

LPCSTR AFXAPI AfxGetAppName()
{
    if (s_state.m_lpszCurrentAppName)
        return s_state.m_lpszCurrentAppName;
    static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    InitOnceExecuteOnce(&once, ReadProgramName, nullptr, nullptr);
    return s_programName;
}

// Calls found(h) for each module of the chain in search order until it
// returns true; returns that module or null.
template <class F> static HINSTANCE SearchChain(F found)
{
    // The order is the current resource module, the extension libraries from newest to oldest,
    // then this library. A module equal to h is skipped later on, as it has already been asked.
    // During the chain walk found runs with the shared lock held, so it must not create or delete
    // a CDynLinkLibrary: that needs the exclusive lock and would deadlock.
    HINSTANCE h = AfxGetResourceHandle();
    if (found(h))
        return h;
    HINSTANCE result = nullptr;
    AcquireSRWLockShared(&s_chainLock);
    for (CDynLinkLibrary* p = s_firstDLL; p && !result; p = p->m_pNextDLL)
        if (p->m_hResource && p->m_hResource != h && found((HINSTANCE)p->m_hResource))
            result = (HINSTANCE)p->m_hResource;
    ReleaseSRWLockShared(&s_chainLock);
    if (!result && ClassLibraryModule() != h && found(ClassLibraryModule()))
        result = ClassLibraryModule();
    return result;
}

HINSTANCE AFXAPI AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType)
{
    HINSTANCE h = SearchChain([&](HINSTANCE m) { return FindResourceA(m, lpszName, lpszType) != nullptr; });
    // A resource found nowhere still yields the default handle, so the result is no proof that the
    // resource exists. AfxFindStringResourceHandle returns null in that case.
    return h ? h : AfxGetResourceHandle();
}

// The text of string nID in module h, as UTF-16 inside the resource.
static int StringResource(HINSTANCE h, UINT nID, LPCWSTR* text)
{
    *text = nullptr;
    // Strings are stored in blocks of 16, numbered from 1: string 100 lies in block (100 >> 4) + 1
    // = 7. A module without the block is turned down here.
    if (!FindResourceA(h, MAKEINTRESOURCEA((nID >> 4) + 1), (LPCSTR)RT_STRING))
        return 0;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource's own text and returns
    // its length. That text need not end in a null, so callers must use the length.
    return LoadStringW(h, nID, (LPWSTR)text, 0);
}

HINSTANCE AFXAPI AfxFindStringResourceHandle(UINT nID)
{
    return SearchChain([&](HINSTANCE m) {
        LPCWSTR text;
        return StringResource(m, nID, &text) > 0;
    });
}

BOOL CString::LoadString(UINT nID)
{
    // Looks the string up twice: once to find the module that has it, once to get its text. A
    // missing or empty string empties this object and returns FALSE.
    HINSTANCE h = AfxFindStringResourceHandle(nID);
    LPCWSTR text = nullptr;
    int n = h ? StringResource(h, nID, &text) : 0;
    if (n <= 0) {
        Empty();
        return FALSE;
    }
    // The first call measures the ANSI length in bytes, which can differ from n, the count of
    // UTF-16 units. The second converts into a buffer of just that size.
    int len = WideCharToMultiByte(CP_ACP, 0, text, n, nullptr, 0, nullptr, nullptr);
    WideCharToMultiByte(CP_ACP, 0, text, n, GetBufferSetLength(len), len, nullptr, nullptr);
    return TRUE;
}

BOOL AFXAPI AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule)
{
    if (!hModule)
        return FALSE;
    // A repeated call succeeds and leaves the state as the first one set it.
    if (state.bInitialized)
        return TRUE;
    state.hModule = hModule;
    state.hResource = hModule;
    state.pFirstSharedClass = nullptr;
    state.pFirstSharedFactory = nullptr;
    state.bInitialized = TRUE;
    return TRUE;
}

void AFXAPI AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL)
{
    if (!state.bInitialized)
        return;
    // Deletes the module's chain entries one at a time, searching again from the head each time.
    // The lock has to be released before the delete, because the destructor takes it exclusively
    // and an SRW lock can't be taken twice by one thread. The entries must have been created with
    // new.
    for (;;) {
        CDynLinkLibrary* victim = nullptr;
        AcquireSRWLockShared(&s_chainLock);
        for (CDynLinkLibrary* p = s_firstDLL; p && !victim; p = p->m_pNextDLL)
            if (p->m_hModule == state.hModule)
                victim = p;
        ReleaseSRWLockShared(&s_chainLock);
        if (!victim)
            break;
        delete victim;      // takes itself out of the chain
    }
}

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CObject)

static void Join(CDynLinkLibrary* p)
{
    AcquireSRWLockExclusive(&s_chainLock);
    p->m_pNextDLL = s_firstDLL;
    s_firstDLL = p;
    ReleaseSRWLockExclusive(&s_chainLock);
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : m_hModule(state.hModule), m_hResource(state.hResource),
      m_pFirstSharedClass(state.pFirstSharedClass), m_bSystem(bSystem), m_pNextDLL(nullptr)
{
    // Joining comes last, when the members are set, because other threads can reach the entry
    // through the chain from then on.
    Join(this);
}

CDynLinkLibrary::CDynLinkLibrary(HINSTANCE hModule, HINSTANCE hResource)
    : m_hModule(hModule), m_hResource(hResource), m_pFirstSharedClass(nullptr), m_bSystem(FALSE),
      m_pNextDLL(nullptr)
{
    Join(this);
}

CDynLinkLibrary::~CDynLinkLibrary()
{
    AcquireSRWLockExclusive(&s_chainLock);
    // Walks the links rather than the entries, so removing the first entry updates s_firstDLL with
    // the same assignment that closes a gap further on.
    for (CDynLinkLibrary** pp = &s_firstDLL; *pp; pp = &(*pp)->m_pNextDLL) {
        if (*pp == this) {
            *pp = m_pNextDLL;
            break;
        }
    }
    ReleaseSRWLockExclusive(&s_chainLock);
}

// The folder of a module's file with its trailing backslash, or "".
static CString ModuleFolder(HMODULE hModule)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(hModule, path, MAX_PATH);
    // A result of MAX_PATH or more means the path was cut off, which counts as a failure.
    if (n == 0 || n >= MAX_PATH)
        return CString();
    char* slash = strrchr(path, '\\');
    if (!slash)
        return CString();
    slash[1] = 0;
    return CString(path);
}

// "C:\x.dll" and "\\server\x.dll" count as absolute. "C:x.dll" and "\x.dll" do not, as they depend
// on the current folder or drive. The tests stop at the first mismatch, so a short string isn't
// read past its terminator.
static bool IsAbsolutePath(LPCSTR p)
{
    bool drive = ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':' &&
                 (p[2] == '\\' || p[2] == '/');
    bool unc = (p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/');
    return drive || unc;
}

// A library by its file: its own dependencies are looked for in its folder
// first.
static HINSTANCE LoadFromFile(LPCSTR path)
{
    // This flag needs an absolute path; AfxLoadLibrary checks for one or puts a module's folder in
    // front.
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HINSTANCE AFXAPI AfxLoadLibrary(LPCSTR lpszModuleName)
{
    if (!lpszModuleName || !*lpszModuleName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (IsAbsolutePath(lpszModuleName))
        return LoadFromFile(lpszModuleName);
    // Names and relative paths are never looked for in the current folder
    // or along PATH: only beside the program, then beside the suite's
    // libraries (the folder of this library).
    CString folders[2] = {ModuleFolder(nullptr), ModuleFolder(ClassLibraryModule())};
    DWORD error = ERROR_MOD_NOT_FOUND;
    for (int i = 0; i < 2; i++) {
        // Skips a folder that could not be determined, and the second one when it is the same as
        // the first, so that the same file isn't tried twice.
        if (folders[i].IsEmpty() || (i == 1 && folders[1].CompareNoCase(folders[0]) == 0))
            continue;
        HINSTANCE h = LoadFromFile(folders[i] + lpszModuleName);
        if (h)
            return h;
        DWORD e = GetLastError();
        // A file that exists but fails to load says more than a missing one.
        if (e != ERROR_MOD_NOT_FOUND && e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND)
            error = e;
    }
    // The loop's other calls may have changed the last error, so the chosen one is set again at
    // the end.
    SetLastError(error);
    return nullptr;
}

const char* const* AFXAPI AfxGetSharedLibraryFiles()
{
    // The list ends with a null pointer. The name of the GCC support library depends on whether
    // the build is 64-bit or 32-bit.
    static const char* const files[] = {
        "classlib.dll",
        "libstdc++-6.dll",
#ifdef _WIN64
        "libgcc_s_seh-1.dll",
#else
        "libgcc_s_dw2-1.dll",
#endif
        "libwinpthread-1.dll",
        nullptr};
    return files;
}

BOOL AFXAPI AfxFreeLibrary(HINSTANCE hInstLib)
{
    return hInstLib ? FreeLibrary(hInstLib) : FALSE;
}

// Replaces %1 to %9 with the matching strings: "Copy %1 to %2" with "a" and "b" gives "Copy a to
// b". A number without a string, or with a null one, disappears from the text. A '%' before
// anything else is copied as it stands, so "%%1" gives a '%' followed by the first string.
void AFXAPI AfxFormatStrings(CString& rString, LPCSTR lpszFormat, LPCSTR const* rglpsz, int nString)
{
    CString out;
    const classlib::MbcsTables& t = classlib::Mbcs();
    LPCSTR run = lpszFormat ? lpszFormat : "";
    LPCSTR p = run;
    while (*p) {
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
            // Copies the plain text collected since the last placeholder; run then restarts behind
            // this one.
            out += CString(run, (int)(p - run));
            int i = p[1] - '1';
            if (i < nString && rglpsz && rglpsz[i])
                out += rglpsz[i];
            p += 2;
            run = p;
            continue;
        }
        // Moves by whole characters, so the '%' test looks at the first byte of a character.
        p += classlib::CharLen(t, p);
    }
    out += run;
    // The result is built apart and assigned at the end, so the format or an argument may point
    // into rString.
    rString = static_cast<CString&&>(out);
}

void AFXAPI AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1)
{
    CString fmt;
    fmt.LoadString(nIDS);
    // The single pointer serves as an array of one. If the string can't be loaded, fmt is empty
    // and so is the result.
    AfxFormatStrings(rString, fmt, &lpsz1, 1);
}

void AFXAPI AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2)
{
    CString fmt;
    fmt.LoadString(nIDS);
    LPCSTR args[2] = {lpsz1, lpsz2};
    AfxFormatStrings(rString, fmt, args, 2);
}
