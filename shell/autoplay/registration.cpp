// Registration of the handler: its COM class, the ProgID whose "Play" verb
// drops on it, its entry in three AutoPlay events, and the handler key the
// shell shows. Every text is written through the wide API with its
// terminating zero.
#include "module.h"
#include "autoplay.h"
#include "resource.h"
#include <wchar.h>

namespace {

const wchar_t kClassName[] = L"Lumetra Duvuzo AutoPlay Class";
const wchar_t kProgId[] = L"KEM.Autoplay1";
const wchar_t kHandlerName[] = L"KemLumetraAutoplay1";
const wchar_t kEventHandlers[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\EventHandlers\\";
const wchar_t kHandlerKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\Handlers\\"
    L"KemLumetraAutoplay1";
const wchar_t* const kEvents[] = {
    L"ShowPicturesOnArrival", L"PlayVideoFilesOnArrival", L"PlayMusicFilesOnArrival"};
// The ProgID's keys, deepest first.
const wchar_t* const kProgIdKeys[] = {
    L"KEM.Autoplay1\\Shell\\Play\\DropTarget", L"KEM.Autoplay1\\Shell\\Play",
    L"KEM.Autoplay1\\Shell", L"KEM.Autoplay1"};

// The glossary text of "Action" (id 20293) and the size of its buffer.
const UINT kActionId = 20293;
const int kTextSize = 1000;

typedef int (*PFN_KemGetStringW)(UINT id, WORD* buffer, int size);
typedef void (*PFN_KemGlossExit)(void);

// Key paths are short and fixed; this holds any of them.
const size_t kKeySize = 256;

bool SetText(HKEY key, const wchar_t* name, const wchar_t* text)
{
    DWORD bytes = (DWORD)((wcslen(text) + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)text, bytes) == ERROR_SUCCESS;
}

bool CreateKey(HKEY root, const wchar_t* path, HKEY* key)
{
    return RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, key, nullptr) ==
           ERROR_SUCCESS;
}

// Creates root\path and sets one text value in it.
bool WriteText(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* text)
{
    HKEY key;
    if (!CreateKey(root, path, &key))
        return false;
    bool ok = SetText(key, name, text);
    RegCloseKey(key);
    return ok;
}

bool ClassKey(wchar_t (&key)[kKeySize], const wchar_t* tail = L"")
{
    wchar_t clsid[40];
    if (!StringFromGUID2(CLSID_KemAutoPlay, clsid, 40))
        return false;
    key[0] = 0;
    return AppendText(key, kKeySize, L"CLSID\\") && AppendText(key, kKeySize, clsid) &&
           AppendText(key, kKeySize, tail);
}

bool EventKey(wchar_t (&key)[kKeySize], const wchar_t* event)
{
    key[0] = 0;
    return AppendText(key, kKeySize, kEventHandlers) && AppendText(key, kKeySize, event);
}

// "Action" in the installation's language from the glossary library
// beside this file (loaded by its full path); a library that does not
// load, lacks the exports or has no text gives way to string resource 2.
bool ActionText(wchar_t* text, int size)
{
    wchar_t library[MAX_PATH];
    if (OwnFolder(library) && AppendText(library, MAX_PATH, L"\\kemgloss.dll")) {
        HMODULE gloss = LoadLibraryExW(library, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (gloss) {
            auto getText = (PFN_KemGetStringW)(void*)GetProcAddress(gloss, "KemGetStringW");
            auto glossExit = (PFN_KemGlossExit)(void*)GetProcAddress(gloss, "KemGlossExit");
            int length = 0;
            text[0] = 0;
            if (getText && glossExit) {
                length = getText(kActionId, (WORD*)text, size);
                glossExit();
            }
            FreeLibrary(gloss);
            if (length > 0 && text[0])
                return true;
        }
    }
    return LoadStringW(g_autoPlayModule, IDS_ACTION, text, size) > 0;
}

// Step 5: the handler key the shell lists in its AutoPlay choices.
bool WriteHandler(const wchar_t* ownPath)
{
    wchar_t action[kTextSize], provider[kTextSize], icon[MAX_PATH + 8] = L"";
    if (!ActionText(action, kTextSize) ||
        LoadStringW(g_autoPlayModule, IDS_PROVIDER, provider, kTextSize) <= 0 ||
        !AppendText(icon, MAX_PATH + 8, ownPath) || !AppendText(icon, MAX_PATH + 8, L",0"))
        return false;
    HKEY key;
    if (!CreateKey(HKEY_LOCAL_MACHINE, kHandlerKey, &key))
        return false;
    bool ok = SetText(key, L"Action", action) && SetText(key, L"Provider", provider) &&
              SetText(key, L"DefaultIcon", icon) && SetText(key, L"InvokeProgID", kProgId) &&
              SetText(key, L"InvokeVerb", L"Play");
    RegCloseKey(key);
    return ok;
}

bool Register()
{
    wchar_t ownPath[MAX_PATH], clsid[40], key[kKeySize], server[kKeySize];
    if (!OwnPath(ownPath) || !StringFromGUID2(CLSID_KemAutoPlay, clsid, 40) ||
        !ClassKey(key) || !ClassKey(server, L"\\InprocServer32"))
        return false;
    // 1 and 2: the class and its server.
    if (!WriteText(HKEY_CLASSES_ROOT, key, nullptr, kClassName))
        return false;
    HKEY serverKey;
    if (!CreateKey(HKEY_CLASSES_ROOT, server, &serverKey))
        return false;
    bool ok = SetText(serverKey, nullptr, ownPath) &&
              SetText(serverKey, L"ThreadingModel", L"Apartment");
    RegCloseKey(serverKey);
    if (!ok)
        return false;
    // 3: the ProgID's verb drops on the class.
    if (!WriteText(HKEY_CLASSES_ROOT, kProgIdKeys[0], L"CLSID", clsid))
        return false;
    // 4: the handler for each event.
    for (const wchar_t* event : kEvents) {
        if (!EventKey(key, event) || !WriteText(HKEY_LOCAL_MACHINE, key, kHandlerName, L""))
            return false;
    }
    return WriteHandler(ownPath);
}

} // namespace

extern "C" {

STDAPI DllRegisterServer(void)
{
    return Register() ? S_OK : E_UNEXPECTED;
}

STDAPI DllUnregisterServer(void)
{
    wchar_t key[kKeySize];
    if (ClassKey(key, L"\\InprocServer32"))
        RegDeleteKeyW(HKEY_CLASSES_ROOT, key);
    bool classDeleted = ClassKey(key) && RegDeleteKeyW(HKEY_CLASSES_ROOT, key) == ERROR_SUCCESS;
    for (const wchar_t* progIdKey : kProgIdKeys)
        RegDeleteKeyW(HKEY_CLASSES_ROOT, progIdKey);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kHandlerKey);
    for (const wchar_t* event : kEvents) {
        HKEY eventKey;
        if (EventKey(key, event) &&
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &eventKey) == ERROR_SUCCESS) {
            RegDeleteValueW(eventKey, kHandlerName);
            RegCloseKey(eventKey);
        }
    }
    return classDeleted ? S_OK : E_UNEXPECTED;
}

} // extern "C"
