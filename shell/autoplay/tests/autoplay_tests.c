/* Tests of AutoPlay.dll from a plain C host that has neither the class
   library nor the suite's runtime, as the shell's process has not.

   The handler is registered with regsvr32 and read back three ways
   (RegQueryValueExW, "reg query", "reg export"), used through ole32 and
   through its exports, and dropped on with the installation folder
   ("Path") pointing at copies of a stand-in program that leaves a marker
   when started. The installation's language and folder are changed on the
   way and put back at the end; CTest runs this alone.

   Prints each failed check; exits 0 when all passed. */
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include "../autoplay.h"

#define INSTALL_KEY L"Software\\NORVANE\\Lumetra Duvuzo 4"
#define SETTING_KEY INSTALL_KEY L"\\Setting"
#define CLASS_KEY L"CLSID\\{CAD6E99D-18CE-4DEC-989A-F8234945584D}"
#define HANDLERS L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers"
#define HANDLER_KEY HANDLERS L"\\Handlers\\KemLumetraAutoplay1"
#define EVENT_KEY(event) HANDLERS L"\\EventHandlers\\" event
#define PROGRAM L"Lumetra Duvuzo.exe"

/* "Action" in German (glossary), in Japanese (glossary), and string
   resource 2, which differs from the glossary's Japanese text. */
#define ACTION_DEU L"Lumetra Duvuzo starten"
#define ACTION_JPN L"Lumetra Duvuzo \x3092\x8D77\x52D5"
#define ACTION_RESOURCE L"Lumetra Duvuzo\x3092\x8D77\x52D5\x3059\x308B"

typedef HRESULT(WINAPI* PFN_GetClassObject)(REFCLSID, REFIID, void**);
typedef HRESULT(WINAPI* PFN_CanUnloadNow)(void);

static const char* g_test;
static int g_failures;

static wchar_t g_bin[MAX_PATH];      /* the program folder */
static wchar_t g_handler[MAX_PATH];  /* AutoPlay.dll in it */
static wchar_t g_tests[MAX_PATH];    /* the folder of this program */
static wchar_t g_scratch[MAX_PATH];  /* removed at the end */

static void Fail(int line, const char* format, ...)
{
    va_list args;
    printf("%s, line %d: ", g_test, line);
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    printf("\n");
    fflush(stdout);
    g_failures++;
}

#define CHECK(cond) \
    do { if (!(cond)) Fail(__LINE__, "%s", #cond); } while (0)
#define CHECK_HR(expected, actual) \
    do { HRESULT hr_ = (actual); \
         if (hr_ != (HRESULT)(expected)) \
             Fail(__LINE__, "%s: 0x%08lx, expected %s", #actual, (unsigned long)hr_, #expected); \
    } while (0)

/* ---- files and programs ---- */

static void Join(wchar_t* out, const wchar_t* folder, const wchar_t* name)
{
    _snwprintf(out, MAX_PATH, L"%ls\\%ls", folder, name);
    out[MAX_PATH - 1] = 0;
}

static BOOL CopyInto(const wchar_t* folder, const wchar_t* from, const wchar_t* name)
{
    wchar_t to[MAX_PATH];
    Join(to, folder, name);
    return CopyFileW(from, to, FALSE);
}

/* A new folder below the scratch folder; a name of '*' characters makes
   the folder's full path that many characters long. */
static void MakeFolder(wchar_t* out, const wchar_t* name, int length)
{
    if (length > 0) {
        int n = (int)wcslen(g_scratch) + 1;
        wcscpy(out, g_scratch);
        wcscat(out, L"\\");
        while (n < length)
            out[n++] = L'd';
        out[n] = 0;
    } else {
        Join(out, g_scratch, name);
    }
    CreateDirectoryW(out, NULL);
}

static void RemoveTree(const wchar_t* folder)
{
    wchar_t pattern[MAX_PATH], path[MAX_PATH];
    WIN32_FIND_DATAW found;
    HANDLE find;
    Join(pattern, folder, L"*");
    find = FindFirstFileW(pattern, &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!wcscmp(found.cFileName, L".") || !wcscmp(found.cFileName, L".."))
                continue;
            Join(path, folder, found.cFileName);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path);
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    RemoveDirectoryW(folder);
}

/* Runs a command line with its output caught in `output` (may be null);
   the exit code, or -1 when it did not start. */
static DWORD Run(const wchar_t* commandLine, char* output, size_t size)
{
    SECURITY_ATTRIBUTES sa = {sizeof(sa), NULL, TRUE};
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi;
    HANDLE readEnd, writeEnd;
    wchar_t command[1024];
    size_t used = 0;
    char buffer[512];
    DWORD n, code = (DWORD)-1;
    BOOL started;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0))
        return (DWORD)-1;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = writeEnd;
    wcsncpy(command, commandLine, 1023);
    command[1023] = 0;
    started = CreateProcessW(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi);
    CloseHandle(writeEnd);
    if (started) {
        while (ReadFile(readEnd, buffer, sizeof buffer, &n, NULL) && n) {
            if (output && used + n < size) {
                memcpy(output + used, buffer, n);
                used += n;
            }
        }
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    if (output)
        output[used] = 0;
    CloseHandle(readEnd);
    return code;
}

static DWORD Regsvr32(const wchar_t* library, BOOL unregister)
{
    wchar_t command[MAX_PATH + 32];
    _snwprintf(command, MAX_PATH + 32, L"regsvr32.exe /s %ls\"%ls\"", unregister ? L"/u " : L"", library);
    command[MAX_PATH + 31] = 0;
    return Run(command, NULL, 0);
}

/* Markers "run-*.txt" the stand-in left in a folder. */
static int Markers(const wchar_t* folder)
{
    wchar_t pattern[MAX_PATH];
    WIN32_FIND_DATAW found;
    HANDLE find;
    int count = 0;
    Join(pattern, folder, L"run-*.txt");
    find = FindFirstFileW(pattern, &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do
        count++;
    while (FindNextFileW(find, &found));
    FindClose(find);
    return count;
}

/* Waits until a folder holds `count` markers; a program started by the
   shell runs on its own time. Gives up after 30 s (a hang guard). */
static BOOL WaitForMarkers(const wchar_t* folder, int count)
{
    int i;
    for (i = 0; i < 3000 && Markers(folder) < count; i++)
        Sleep(10);
    return Markers(folder) == count;
}

/* ---- registry ---- */

/* A saved registry value, put back at the end. */
typedef struct {
    const wchar_t* key;
    const wchar_t* name;
    DWORD type, bytes;
    BOOL present;
    BYTE data[2048];
} SavedValue;

static BOOL SetValue(const wchar_t* path, const wchar_t* name, DWORD type, const void* data, DWORD bytes)
{
    HKEY key;
    LONG rc;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL) != ERROR_SUCCESS)
        return FALSE;
    rc = data ? RegSetValueExW(key, name, 0, type, (const BYTE*)data, bytes) : RegDeleteValueW(key, name);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS || (!data && rc == ERROR_FILE_NOT_FOUND);
}

static BOOL SetText(const wchar_t* path, const wchar_t* name, const wchar_t* text)
{
    return SetValue(path, name, REG_SZ, text, (DWORD)((wcslen(text) + 1) * sizeof(wchar_t)));
}

/* Reads a value into `data` (`*bytes` in, size read out); an error code. */
static LONG ReadValue(HKEY root, const wchar_t* path, const wchar_t* name, DWORD* type, void* data, DWORD* bytes)
{
    HKEY key;
    LONG rc = RegOpenKeyExW(root, path, 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegQueryValueExW(key, name, NULL, type, (BYTE*)data, bytes);
    RegCloseKey(key);
    return rc;
}

static void SaveValue(SavedValue* v)
{
    v->bytes = sizeof v->data;
    v->present = ReadValue(HKEY_LOCAL_MACHINE, v->key, v->name, &v->type, v->data, &v->bytes) == ERROR_SUCCESS;
}

static void RestoreValue(const SavedValue* v)
{
    SetValue(v->key, v->name, v->type, v->present ? v->data : NULL, v->bytes);
}

static BOOL KeyExists(HKEY root, const wchar_t* path)
{
    HKEY key;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    RegCloseKey(key);
    return TRUE;
}

/* Checks that a value is a REG_SZ holding exactly `expected` and its
   terminating zero. */
static void CheckText(int line, HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* expected)
{
    wchar_t data[1024];
    DWORD type = REG_NONE, bytes = sizeof data - sizeof(wchar_t);
    DWORD want = (DWORD)((wcslen(expected) + 1) * sizeof(wchar_t));
    LONG rc = ReadValue(root, path, name, &type, data, &bytes);
    if (rc != ERROR_SUCCESS) {
        Fail(line, "%ls \"%ls\": not read (%ld)", path, name ? name : L"", rc);
        return;
    }
    data[bytes / sizeof(wchar_t)] = 0;
    if (type != REG_SZ || bytes != want || wcscmp(data, expected))
        Fail(line, "%ls \"%ls\": type %lu, %lu bytes \"%ls\"; expected REG_SZ, %lu bytes \"%ls\"", path,
             name ? name : L"", type, bytes, data, want, expected);
}

/* ---- what reg.exe shows ---- */

/* Finds the block of lines after `header` (compared without case, as key
   names are) up to the next empty line; null when absent. */
static const wchar_t* Block(const wchar_t* text, const wchar_t* header, size_t* length)
{
    size_t n = wcslen(header);
    const wchar_t* p;
    for (p = text; *p; p++) {
        if ((p == text || p[-1] == L'\n') && !_wcsnicmp(p, header, n) && p[n] == L'\r') {
            const wchar_t* end = wcsstr(p, L"\r\n\r\n");
            *length = end ? (size_t)(end - p) + 2 : wcslen(p);
            return p;
        }
    }
    return NULL;
}

/* Whether the block of `header` in `text` holds the line `line` whole. */
static BOOL ShowsLine(const wchar_t* text, const wchar_t* header, const wchar_t* line)
{
    size_t length, n = wcslen(line);
    const wchar_t* block = Block(text, header, &length);
    const wchar_t* p;
    if (!block)
        return FALSE;
    for (p = block; p + n + 2 <= block + length; p++) {
        if (p[-1] == L'\n' && !wcsncmp(p, line, n) && p[n] == L'\r')
            return TRUE;
    }
    return FALSE;
}

/* "reg query KEY /s", as wide text. */
static BOOL RegQuery(const wchar_t* key, wchar_t* text, int size)
{
    static char output[32768];
    wchar_t command[512];
    _snwprintf(command, 512, L"reg.exe query \"%ls\" /s", key);
    command[511] = 0;
    if (Run(command, output, sizeof output) != 0)
        return FALSE;
    return MultiByteToWideChar(CP_OEMCP, 0, output, -1, text, size) > 0;
}

/* "reg export KEY" into the scratch folder, read back (UTF-16). */
static BOOL RegExport(const wchar_t* key, wchar_t* text, DWORD size)
{
    wchar_t file[MAX_PATH], command[1024];
    HANDLE h;
    DWORD read = 0;
    Join(file, g_scratch, L"export.reg");
    _snwprintf(command, 1024, L"reg.exe export \"%ls\" \"%ls\" /y", key, file);
    command[1023] = 0;
    if (Run(command, NULL, 0) != 0)
        return FALSE;
    h = CreateFileW(file, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    ReadFile(h, text, (size - 1) * sizeof(wchar_t), &read, NULL);
    CloseHandle(h);
    text[read / sizeof(wchar_t)] = 0;
    return read > 2 && text[0] == 0xFEFF;
}

/* One value of the registration. */
typedef struct {
    HKEY root;
    const wchar_t* rootName;
    const wchar_t* key;
    const wchar_t* name;  /* null: the default value */
    const wchar_t* data;
} Entry;

/* The registration's entries with the handler at `handler` and the given
   "Action" (at most 16); `icon` receives "DefaultIcon"'s text. */
static int Entries(Entry* e, const wchar_t* handler, const wchar_t* action, wchar_t* icon)
{
    const Entry table[] = {
        {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT", CLASS_KEY, NULL, L"Lumetra Duvuzo AutoPlay Class"},
        {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT", CLASS_KEY L"\\InprocServer32", NULL, handler},
        {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT", CLASS_KEY L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT", L"KEM.Autoplay1\\Shell\\Play\\DropTarget", L"CLSID",
         L"{CAD6E99D-18CE-4DEC-989A-F8234945584D}"},
        {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE", EVENT_KEY(L"ShowPicturesOnArrival"), L"KemLumetraAutoplay1", L""},
        {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE", EVENT_KEY(L"PlayVideoFilesOnArrival"), L"KemLumetraAutoplay1", L""},
        {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE", EVENT_KEY(L"PlayMusicFilesOnArrival"), L"KemLumetraAutoplay1", L""},
        {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE", HANDLER_KEY, L"Action", action},
        {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE", HANDLER_KEY, L"Provider", L"NORVANE Lumetra Duvuzo"},
        {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE", HANDLER_KEY, L"DefaultIcon", icon},
        {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE", HANDLER_KEY, L"InvokeProgID", L"KEM.Autoplay1"},
        {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE", HANDLER_KEY, L"InvokeVerb", L"Play"},
    };
    _snwprintf(icon, MAX_PATH + 8, L"%ls,0", handler);
    memcpy(e, table, sizeof table);
    return (int)(sizeof table / sizeof table[0]);
}

/* A .reg file's text of a string: backslashes and quotes escaped. */
static void RegFileText(wchar_t* out, const wchar_t* text)
{
    *out++ = L'"';
    for (; *text; text++) {
        if (*text == L'\\' || *text == L'"')
            *out++ = L'\\';
        *out++ = *text;
    }
    *out++ = L'"';
    *out = 0;
}

/* ---- the tests ---- */

/* regsvr32 writes every entry, read back with exact type and size, as
   "reg query" lists it and as "reg export" writes it; "Action" is the
   glossary's German text. */
static void Registration(void)
{
    static wchar_t query[3][16384], exported[3][16384];
    static const wchar_t* const tops[3] = {L"HKEY_CLASSES_ROOT\\" CLASS_KEY, L"HKEY_CLASSES_ROOT\\KEM.Autoplay1",
                                           L"HKEY_LOCAL_MACHINE\\" HANDLERS};
    Entry entries[16];
    wchar_t icon[MAX_PATH + 8], header[512], line[1024], data[1024];
    int count, i, t;
    g_test = "Registration";

    CHECK(SetText(INSTALL_KEY, L"lang", L"DEU"));
    CHECK(Regsvr32(g_handler, FALSE) == 0);
    count = Entries(entries, g_handler, ACTION_DEU, icon);
    for (t = 0; t < 3; t++) {
        CHECK(RegQuery(tops[t], query[t], 16384));
        CHECK(RegExport(tops[t], exported[t], 16384));
    }
    for (i = 0; i < count; i++) {
        const Entry* e = &entries[i];
        CheckText(__LINE__, e->root, e->key, e->name, e->data);
        t = e->root == HKEY_LOCAL_MACHINE ? 2 : wcsncmp(e->key, L"CLSID", 5) ? 1 : 0;
        _snwprintf(header, 512, L"%ls\\%ls", e->rootName, e->key);
        _snwprintf(line, 1024, L"    %ls    REG_SZ    %ls", e->name ? e->name : L"(Default)", e->data);
        if (!ShowsLine(query[t], header, line))
            Fail(__LINE__, "reg query shows no \"%ls\" below %ls", line, header);
        _snwprintf(header, 512, L"[%ls\\%ls]", e->rootName, e->key);
        if (e->name)
            RegFileText(data, e->name);
        else
            wcscpy(data, L"@");
        wcscat(data, L"=");
        RegFileText(data + wcslen(data), e->data);
        if (!ShowsLine(exported[t], header, data))
            Fail(__LINE__, "reg export wrote no %ls below %ls", data, header);
    }
    /* The first icon of the handler is the one "DefaultIcon" names. */
    CHECK(ExtractIconExW(g_handler, -1, NULL, NULL, 0) >= 1);
}

/* The text of "Action" with the handler in other company, and the
   Japanese texts reaching the registry whole under code page 1252. */
static void ActionTexts(void)
{
    wchar_t alone[MAX_PATH], stand[MAX_PATH], copy[MAX_PATH], plain[MAX_PATH], icon[MAX_PATH + 8];
    Entry entries[16];
    int count, i;
    g_test = "ActionTexts";
    CHECK(GetACP() == 1252);

    /* The glossary in Japanese: the glossary's text, not the resource's. */
    CHECK(SetText(INSTALL_KEY, L"lang", L"JPN"));
    CHECK(Regsvr32(g_handler, FALSE) == 0);
    CheckText(__LINE__, HKEY_LOCAL_MACHINE, HANDLER_KEY, L"Action", ACTION_JPN);

    /* Copied alone: no glossary beside it; resource 2, and every path
       names the copy. */
    MakeFolder(alone, L"alone", 0);
    CHECK(CopyInto(alone, g_handler, L"AutoPlay.dll"));
    Join(copy, alone, L"AutoPlay.dll");
    CHECK(Regsvr32(copy, FALSE) == 0);
    count = Entries(entries, copy, ACTION_RESOURCE, icon);
    for (i = 0; i < count; i++)
        CheckText(__LINE__, entries[i].root, entries[i].key, entries[i].name, entries[i].data);

    /* A "kemgloss.dll" without the glossary's exports: resource 2. */
    MakeFolder(stand, L"stand", 0);
    CHECK(CopyInto(stand, g_handler, L"AutoPlay.dll"));
    Join(plain, g_tests, L"classlib_plain.dll");
    CHECK(CopyInto(stand, plain, L"kemgloss.dll"));
    Join(copy, stand, L"AutoPlay.dll");
    CHECK(SetText(INSTALL_KEY, L"lang", L"DEU"));
    CHECK(Regsvr32(copy, FALSE) == 0);
    CheckText(__LINE__, HKEY_LOCAL_MACHINE, HANDLER_KEY, L"Action", ACTION_RESOURCE);
}

/* regsvr32 /u removes every entry; the shared event keys stay. */
static void Unregistration(void)
{
    static wchar_t text[16384];
    static const wchar_t* const events[] = {EVENT_KEY(L"ShowPicturesOnArrival"),
                                            EVENT_KEY(L"PlayVideoFilesOnArrival"),
                                            EVENT_KEY(L"PlayMusicFilesOnArrival")};
    static const wchar_t* const gone[] = {CLASS_KEY, L"KEM.Autoplay1"};
    wchar_t data[64];
    DWORD type, bytes;
    int i;
    g_test = "Unregistration";

    CHECK(Regsvr32(g_handler, FALSE) == 0);
    CHECK(Regsvr32(g_handler, TRUE) == 0);
    for (i = 0; i < 2; i++)
        if (KeyExists(HKEY_CLASSES_ROOT, gone[i]))
            Fail(__LINE__, "HKEY_CLASSES_ROOT\\%ls is left", gone[i]);
    CHECK(!KeyExists(HKEY_LOCAL_MACHINE, HANDLER_KEY));
    for (i = 0; i < 3; i++) {
        bytes = sizeof data;
        if (ReadValue(HKEY_LOCAL_MACHINE, events[i], L"KemLumetraAutoplay1", &type, data, &bytes) !=
            ERROR_FILE_NOT_FOUND)
            Fail(__LINE__, "%ls still names the handler", events[i]);
    }
    CHECK(!RegQuery(L"HKEY_CLASSES_ROOT\\" CLASS_KEY, text, 16384));
    CHECK(!RegQuery(L"HKEY_CLASSES_ROOT\\KEM.Autoplay1", text, 16384));
    CHECK(RegQuery(L"HKEY_LOCAL_MACHINE\\" HANDLERS, text, 16384));
    CHECK(!wcsstr(text, L"KemLumetraAutoplay1"));
    /* The class key is gone: nothing to remove is a failure. */
    CHECK(Regsvr32(g_handler, TRUE) != 0);
}

static void CheckQueryTable(int line, IUnknown* object, const IID* const* iids, const HRESULT* answers, int count)
{
    int i;
    for (i = 0; i < count; i++) {
        void* out = (void*)1;
        HRESULT hr = object->lpVtbl->QueryInterface(object, iids[i], &out);
        if (hr != answers[i] || (hr == S_OK) != (out != NULL))
            Fail(line, "QueryInterface #%d: 0x%08lx, out %p", i, (unsigned long)hr, out);
        if (hr == S_OK)
            ((IUnknown*)out)->lpVtbl->Release((IUnknown*)out);
    }
    CHECK_HR(E_POINTER, object->lpVtbl->QueryInterface(object, &IID_IUnknown, NULL));
}

/* The COM rules, through ole32 after registration and through the
   module's own exports. */
static void ComRules(void)
{
    static const IID* const objectIids[] = {&IID_IUnknown, &IID_IDropTarget, &IID_IClassFactory, &IID_IDataObject};
    static const HRESULT objectAnswers[] = {S_OK, S_OK, E_NOINTERFACE, E_NOINTERFACE};
    static const IID* const factoryIids[] = {&IID_IUnknown, &IID_IClassFactory, &IID_IDropTarget};
    static const HRESULT factoryAnswers[] = {S_OK, S_OK, E_NOINTERFACE};
    IDropTarget* target = NULL;
    IClassFactory* factory = NULL;
    IUnknown* unknown = (IUnknown*)1;
    HMODULE module;
    PFN_GetClassObject getClassObject;
    PFN_CanUnloadNow canUnloadNow;
    POINTL point = {0, 0};
    DWORD effect;
    void* out;
    g_test = "ComRules";

    CHECK(Regsvr32(g_handler, FALSE) == 0);
    CHECK_HR(S_OK, CoCreateInstance(&CLSID_KemAutoPlay, NULL, CLSCTX_INPROC_SERVER, &IID_IDropTarget, (void**)&target));
    if (!target)
        return;
    module = GetModuleHandleW(g_handler);
    CHECK(module != NULL);
    getClassObject = (PFN_GetClassObject)(void*)GetProcAddress(module, "DllGetClassObject");
    canUnloadNow = (PFN_CanUnloadNow)(void*)GetProcAddress(module, "DllCanUnloadNow");
    CHECK(getClassObject && canUnloadNow && GetProcAddress(module, "DllRegisterServer") &&
          GetProcAddress(module, "DllUnregisterServer"));
    if (!getClassObject || !canUnloadNow)
        return;

    CheckQueryTable(__LINE__, (IUnknown*)target, objectIids, objectAnswers, 4);
    CHECK(target->lpVtbl->AddRef(target) == 2);
    CHECK(target->lpVtbl->Release(target) == 1);
    effect = DROPEFFECT_NONE;
    CHECK_HR(S_OK, target->lpVtbl->DragEnter(target, NULL, MK_LBUTTON, point, &effect));
    CHECK(effect == DROPEFFECT_COPY);
    effect = DROPEFFECT_MOVE;
    CHECK_HR(S_OK, target->lpVtbl->DragOver(target, MK_LBUTTON, point, &effect));
    CHECK(effect == DROPEFFECT_COPY);
    CHECK_HR(S_OK, target->lpVtbl->DragLeave(target));
    CHECK_HR(E_POINTER, target->lpVtbl->DragEnter(target, NULL, 0, point, NULL));
    CHECK_HR(E_POINTER, target->lpVtbl->DragOver(target, 0, point, NULL));
    CHECK_HR(S_FALSE, canUnloadNow());
    CHECK(target->lpVtbl->Release(target) == 0);
    CHECK_HR(S_OK, canUnloadNow());

    /* Aggregation is refused, through ole32 and the factory. */
    CHECK_HR(S_OK, CoGetClassObject(&CLSID_KemAutoPlay, CLSCTX_INPROC_SERVER, NULL, &IID_IClassFactory, (void**)&factory));
    if (!factory)
        return;
    CHECK_HR(CLASS_E_NOAGGREGATION, CoCreateInstance(&CLSID_KemAutoPlay, (IUnknown*)factory, CLSCTX_INPROC_SERVER,
                                                     &IID_IUnknown, (void**)&unknown));
    CHECK(unknown == NULL);
    out = (void*)1;
    CHECK_HR(CLASS_E_NOAGGREGATION, factory->lpVtbl->CreateInstance(factory, (IUnknown*)factory, &IID_IUnknown, &out));
    CHECK(out == NULL);
    out = (void*)1;
    CHECK_HR(E_NOINTERFACE, factory->lpVtbl->CreateInstance(factory, NULL, &IID_IClassFactory, &out));
    CHECK(out == NULL);
    CHECK_HR(E_POINTER, factory->lpVtbl->CreateInstance(factory, NULL, &IID_IDropTarget, NULL));
    CheckQueryTable(__LINE__, (IUnknown*)factory, factoryIids, factoryAnswers, 3);

    /* Two locks hold the module after the factory is gone, until both are
       taken back (through factories of the export). */
    CHECK_HR(S_OK, factory->lpVtbl->LockServer(factory, TRUE));
    CHECK_HR(S_OK, factory->lpVtbl->LockServer(factory, TRUE));
    CHECK(factory->lpVtbl->Release(factory) == 0);
    CHECK_HR(S_FALSE, canUnloadNow());
    CHECK_HR(S_OK, getClassObject(&CLSID_KemAutoPlay, &IID_IClassFactory, (void**)&factory));
    CHECK_HR(S_OK, factory->lpVtbl->LockServer(factory, FALSE));
    CHECK(factory->lpVtbl->Release(factory) == 0);
    CHECK_HR(S_FALSE, canUnloadNow());
    CHECK_HR(S_OK, getClassObject(&CLSID_KemAutoPlay, &IID_IUnknown, (void**)&unknown));
    CHECK_HR(S_OK, unknown->lpVtbl->QueryInterface(unknown, &IID_IClassFactory, (void**)&factory));
    CHECK(unknown->lpVtbl->Release(unknown) == 1);
    CHECK_HR(S_OK, factory->lpVtbl->LockServer(factory, FALSE));
    CHECK(factory->lpVtbl->Release(factory) == 0);
    CHECK_HR(S_OK, canUnloadNow());

    /* Another class, an interface the factory lacks, no out pointer. */
    out = (void*)1;
    CHECK_HR(CLASS_E_CLASSNOTAVAILABLE, getClassObject(&IID_IDropTarget, &IID_IClassFactory, &out));
    CHECK(out == NULL);
    out = (void*)1;
    CHECK_HR(E_NOINTERFACE, getClassObject(&CLSID_KemAutoPlay, &IID_IDropTarget, &out));
    CHECK(out == NULL);
    CHECK_HR(E_POINTER, getClassObject(&CLSID_KemAutoPlay, &IID_IClassFactory, NULL));
    CHECK_HR(S_OK, canUnloadNow());
}

/* A drop target of a handler copy, loaded by its path. */
static IDropTarget* DropTargetOf(const wchar_t* handler)
{
    HMODULE module = LoadLibraryW(handler);
    PFN_GetClassObject getClassObject;
    IClassFactory* factory = NULL;
    IDropTarget* target = NULL;
    if (!module)
        return NULL;
    getClassObject = (PFN_GetClassObject)(void*)GetProcAddress(module, "DllGetClassObject");
    if (!getClassObject || getClassObject(&CLSID_KemAutoPlay, &IID_IClassFactory, (void**)&factory) != S_OK)
        return NULL;
    factory->lpVtbl->CreateInstance(factory, NULL, &IID_IDropTarget, (void**)&target);
    factory->lpVtbl->Release(factory);
    return target;
}

static HRESULT DropOn(IDropTarget* target)
{
    POINTL point = {0, 0};
    DWORD effect = DROPEFFECT_COPY;
    return target->lpVtbl->Drop(target, NULL, 0, point, &effect);
}

/* Two drops at once, each from a thread of its own apartment. */
typedef struct {
    const wchar_t* handler;
    HANDLE go;
    HRESULT result;
} DropRun;

static DWORD WINAPI DropThread(void* param)
{
    DropRun* run = (DropRun*)param;
    IDropTarget* target;
    CoInitialize(NULL);
    target = DropTargetOf(run->handler);
    WaitForSingleObject(run->go, INFINITE);
    run->result = target ? DropOn(target) : E_FAIL;
    if (target)
        target->lpVtbl->Release(target);
    CoUninitialize();
    return 0;
}

enum { INSTALL, OWN, LONGEST, NOWHERE };

/* A text of `length` characters: the installation folder, then 'x'. */
static void LongText(wchar_t* out, const wchar_t* folder, int length)
{
    int i;
    wcscpy(out, folder);
    for (i = (int)wcslen(out); i < length; i++)
        out[i] = L'x';
    out[length] = 0;
}

/* Where a drop starts the program for each form of "Path". */
static void Drops(void)
{
    wchar_t stand[MAX_PATH], install[MAX_PATH], own[MAX_PATH], longest[MAX_PATH], bare[MAX_PATH], deep[MAX_PATH];
    wchar_t handler[MAX_PATH], missing[MAX_PATH], marker[MAX_PATH];
    wchar_t text241[300], text259[300], text260[300], text261[300];
    wchar_t* folders[3];
    int expected[3] = {0, 0, 0};
    IDropTarget *target, *bareTarget, *deepTarget;
    DWORD dword = 1;
    int i, f;
    g_test = "Drops";

    /* The stand-in program in the installation folder, in the folder of
       a handler copy, and in a folder as long as a folder can be (240
       characters take "\Lumetra Duvuzo.exe" within MAX_PATH). */
    Join(stand, g_tests, L"autoplay_stand_in.exe");
    MakeFolder(install, L"install", 0);
    MakeFolder(own, L"own", 0);
    MakeFolder(longest, NULL, 240);
    CHECK(CopyInto(install, stand, PROGRAM) && CopyInto(own, stand, PROGRAM) &&
          CopyInto(longest, stand, PROGRAM));
    CHECK(CopyInto(own, g_handler, L"AutoPlay.dll"));
    folders[INSTALL] = install;
    folders[OWN] = own;
    folders[LONGEST] = longest;
    Join(missing, g_scratch, L"missing");
    LongText(text241, install, 241);
    LongText(text259, install, 259);
    LongText(text260, install, 260);
    LongText(text261, install, 261);

    {
        /* bytes 0: the text's with its terminator. An unterminated value
           is followed by more text in memory: Wine takes a zero right
           after the data into the value. */
        const struct {
            const char* name;
            DWORD type; /* REG_NONE: no value */
            const void* data;
            DWORD bytes;
            HRESULT answer;
            int where;
        } cases[] = {
            {"REG_SZ", REG_SZ, install, 0, S_OK, INSTALL},
            {"longest folder", REG_SZ, longest, 0, S_OK, LONGEST},
            {"no value", REG_NONE, NULL, 0, S_OK, OWN},
            {"REG_EXPAND_SZ", REG_EXPAND_SZ, install, 0, S_OK, OWN},
            {"REG_DWORD", REG_DWORD, &dword, sizeof dword, S_OK, OWN},
            {"empty", REG_SZ, L"", 0, S_OK, OWN},
            {"unterminated", REG_SZ, text241, (DWORD)(wcslen(install) * sizeof(wchar_t)), S_OK, OWN},
            {"241 characters", REG_SZ, text241, 0, S_OK, OWN},
            {"259 characters", REG_SZ, text259, 0, S_OK, OWN},
            {"260 characters", REG_SZ, text260, 0, S_OK, OWN},
            {"260 characters, unterminated", REG_SZ, text261, 260 * sizeof(wchar_t), S_OK, OWN},
            {"261 characters", REG_SZ, text261, 0, S_OK, OWN},
            {"missing folder", REG_SZ, missing, 0, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), NOWHERE},
        };
        Join(handler, own, L"AutoPlay.dll");
        target = DropTargetOf(handler);
        CHECK(target != NULL);
        if (!target)
            return;
        for (i = 0; i < (int)(sizeof cases / sizeof cases[0]); i++) {
            DWORD bytes = cases[i].bytes;
            HRESULT hr;
            if (!bytes && cases[i].type != REG_NONE)
                bytes = (DWORD)((wcslen((const wchar_t*)cases[i].data) + 1) * sizeof(wchar_t));
            CHECK(SetValue(SETTING_KEY, L"Path", cases[i].type, cases[i].data, bytes));
            hr = DropOn(target);
            if (hr != cases[i].answer)
                Fail(__LINE__, "%s: Drop answered 0x%08lx", cases[i].name, (unsigned long)hr);
            if (cases[i].where != NOWHERE) {
                f = cases[i].where;
                expected[f]++;
                if (!WaitForMarkers(folders[f], expected[f]))
                    Fail(__LINE__, "%s: the program did not start once more in %ls", cases[i].name, folders[f]);
            }
        }
        target->lpVtbl->Release(target);
    }

    /* The program got no arguments. */
    {
        WIN32_FIND_DATAW found;
        HANDLE find;
        Join(marker, install, L"run-*.txt");
        find = FindFirstFileW(marker, &found);
        CHECK(find != INVALID_HANDLE_VALUE && found.nFileSizeLow == 0);
        if (find != INVALID_HANDLE_VALUE)
            FindClose(find);
    }

    /* No program in the handler's folder: a failure, not S_OK. A handler
       whose folder cannot take the program's name: S_FALSE. */
    CHECK(SetValue(SETTING_KEY, L"Path", REG_NONE, NULL, 0));
    MakeFolder(bare, L"bare", 0);
    CHECK(CopyInto(bare, g_handler, L"AutoPlay.dll"));
    Join(handler, bare, L"AutoPlay.dll");
    bareTarget = DropTargetOf(handler);
    MakeFolder(deep, NULL, 245);
    CHECK(CopyInto(deep, g_handler, L"AutoPlay.dll") && CopyInto(deep, stand, PROGRAM));
    Join(handler, deep, L"AutoPlay.dll");
    deepTarget = DropTargetOf(handler);
    CHECK(bareTarget && deepTarget);
    if (bareTarget) {
        CHECK_HR(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), DropOn(bareTarget));
        bareTarget->lpVtbl->Release(bareTarget);
    }
    if (deepTarget) {
        CHECK_HR(S_FALSE, DropOn(deepTarget));
        deepTarget->lpVtbl->Release(deepTarget);
    }

    /* Two drops at once each start the program. */
    CHECK(SetText(SETTING_KEY, L"Path", install));
    {
        DropRun runs[2];
        HANDLE threads[2];
        HANDLE go = CreateEventW(NULL, TRUE, FALSE, NULL);
        Join(handler, own, L"AutoPlay.dll");
        for (i = 0; i < 2; i++) {
            runs[i].handler = handler;
            runs[i].go = go;
            runs[i].result = E_FAIL;
            threads[i] = CreateThread(NULL, 0, DropThread, &runs[i], 0, NULL);
        }
        SetEvent(go);
        WaitForMultipleObjects(2, threads, TRUE, INFINITE);
        for (i = 0; i < 2; i++) {
            CHECK_HR(S_OK, runs[i].result);
            CloseHandle(threads[i]);
        }
        CloseHandle(go);
        expected[INSTALL] += 2;
        CHECK(WaitForMarkers(install, expected[INSTALL]));
    }

    /* Nothing started where it should not have. */
    for (f = 0; f < 3; f++)
        if (Markers(folders[f]) != expected[f])
            Fail(__LINE__, "%d starts in %ls, expected %d", Markers(folders[f]), folders[f], expected[f]);
    CHECK(Markers(deep) == 0);
}

int main(void)
{
    SavedValue lang = {INSTALL_KEY, L"lang"}, path = {SETTING_KEY, L"Path"};
    wchar_t self[MAX_PATH], temp[MAX_PATH];
    wchar_t* slash;

    GetModuleFileNameW(NULL, self, MAX_PATH);
    slash = wcsrchr(self, L'\\');
    *slash = 0;
    wcscpy(g_tests, self);
    Join(temp, g_tests, L"..\\bin");
    GetFullPathNameW(temp, MAX_PATH, g_bin, NULL);
    Join(g_handler, g_bin, L"AutoPlay.dll");
    GetTempPathW(MAX_PATH, temp);
    _snwprintf(g_scratch, MAX_PATH, L"%lsautoplay-%lx", temp, GetCurrentProcessId());
    /* A run that ended early may have left it (process ids come again). */
    RemoveTree(g_scratch);
    CreateDirectoryW(g_scratch, NULL);
    SaveValue(&lang);
    SaveValue(&path);
    CoInitialize(NULL);

    Registration();
    ActionTexts();
    ComRules();
    Drops();
    RestoreValue(&lang);
    RestoreValue(&path);
    Unregistration();

    CoUninitialize();
    RemoveTree(g_scratch);
    printf(g_failures ? "%d checks failed\n" : "all checks passed\n", g_failures);
    return g_failures ? 1 : 0;
}
