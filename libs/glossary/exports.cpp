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

namespace {

// Loads the glossary under the exclusive lock unless one is loaded (one
// loaded is dropped first when `again`): whether one is loaded after.
BOOL GlossLoad(bool again)
{
    GlossLockExclusive();
    if (again) {
        delete GlossInstance();
        GlossInstance() = nullptr;
    }
    if (!GlossInstance())
        GlossInstance() = CGlossary::Load();
    BOOL loaded = GlossInstance() != nullptr;
    GlossUnlockExclusive();
    return loaded;
}

}  // namespace

BOOL KemGlossInit(void)
{
    return GlossLoad(false);
}

BOOL KemGlossReset(void)
{
    return GlossLoad(true);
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

namespace {

// Runs `copy` on the cell of a string id under the glossary's lock; false
// when the glossary cannot be loaded or holds no such id.
template <class Copy> bool GlossWithCell(UINT id, Copy copy)
{
    return GlossWithGlossary([&](const CGlossary& g) {
        GlossCell cell;
        if (!g.Find(id, &cell))
            return false;
        copy(cell);
        return true;
    });
}

// A string copied into a caller's buffer by `copy`: what it answers, 0 for
// a missing id or buffer.
template <class Ch> int GlossCopyString(UINT id, Ch* buffer, int size, int (*copy)(const GlossCell&, Ch*, int))
{
    int result = 0;
    if (!buffer || size < 1)
        return 0;
    GlossWithCell(id, [&](const GlossCell& cell) { result = copy(cell, buffer, size); });
    return result;
}

}  // namespace

CString KemGetString(UINT id, CString& text)
{
    if (!GlossWithCell(id, [&](const GlossCell& cell) { GlossCellToCString(cell, text); }))
        text.Empty();
    return text;
}

int KemGetString(UINT id, char* buffer, int size)
{
    return GlossCopyString(id, buffer, size, GlossCellToA);
}

int KemGetString(UINT id, WORD* buffer, int size)
{
    return GlossCopyString(id, buffer, size, GlossCellToW);
}
