// The exported functions of kemgloss.
#include <classlib/core.h>
#include <kemgloss.h>
#include "glossary.h"
#include "glossary_lang.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_glossModule = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

BOOL KemGlossInit(void)
{
    GlossLockExclusive();
    if (!GlossInstance())
        GlossInstance() = CGlossary::Load();
    BOOL loaded = GlossInstance() != nullptr;
    GlossUnlockExclusive();
    return loaded;
}

BOOL KemGlossReset(void)
{
    GlossLockExclusive();
    delete GlossInstance();
    GlossInstance() = CGlossary::Load();
    BOOL loaded = GlossInstance() != nullptr;
    GlossUnlockExclusive();
    return loaded;
}

void KemGlossExit(void)
{
    GlossLockExclusive();
    delete GlossInstance();
    GlossInstance() = nullptr;
    GlossUnlockExclusive();
}

IGlossaryTable* KemGetGlossInstance(void)
{
    return new CGlossaryTable;
}

BOOL KemGetStringLangName(CString* name)
{
    char text[64];
    if (!name || !GlossGetLangName(text, sizeof(text)))
        return FALSE;
    *name = text;
    return TRUE;
}

BOOL KemSetStringLangName(const char* name)
{
    LANGID id = 0;
    if (name)
        GlossLangIdOfName(name, &id);
    InterlockedExchange(&g_glossLangId, id);
    return id != 0;
}

LANGID KemGetStringLangID(void)
{
    LANGID set = (LANGID)g_glossLangId;
    if (set)
        return set;
    char name[64];
    LANGID id = 0;
    if (GlossGetLangName(name, sizeof(name)))
        GlossLangIdOfName(name, &id);
    return id;
}

BOOL KemSetStringLangID(LANGID id)
{
    if (!GlossLangNameOfId(id))
        return FALSE;
    InterlockedExchange(&g_glossLangId, id);
    return TRUE;
}

CString KemGetString(UINT id, CString& text)
{
    if (!GlossWithGlossary([&](const CGlossary& g) {
            GlossCell cell;
            if (!g.Find(id, &cell))
                return false;
            GlossCellToCString(cell, text);
            return true;
        }))
        text.Empty();
    return text;
}

int KemGetString(UINT id, char* buffer, int size)
{
    int result = 0;
    if (!buffer || size < 1)
        return 0;
    GlossWithGlossary([&](const CGlossary& g) {
        GlossCell cell;
        if (!g.Find(id, &cell))
            return false;
        result = GlossCellToA(cell, buffer, size);
        return true;
    });
    return result;
}

int KemGetString(UINT id, WORD* buffer, int size)
{
    int result = 0;
    if (!buffer || size < 1)
        return 0;
    GlossWithGlossary([&](const CGlossary& g) {
        GlossCell cell;
        if (!g.Find(id, &cell))
            return false;
        result = GlossCellToW(cell, buffer, size);
        return true;
    });
    return result;
}
