/*
 * Holds the one glossary of the process with its lock, and answers lookups from two tables. Load
 * tries a file beside the library's module and the built-in resource, and is content with either.
 * Find asks both tables and prefers text in the chosen language over English, and the file over
 * the resource within each language. The lock functions do not guard Load or Find by themselves;
 * callers must hold the lock around them.
 */
#include "glossary.h"

#include "glossary_lang.h"

namespace {

SRWLOCK g_lock = SRWLOCK_INIT;
CGlossary* g_glossary;

CGlossaryTable* LoadTable(HINSTANCE module, const char* name)
{
    CGlossaryTable* table = new CGlossaryTable;
    if (SUCCEEDED(table->Load(module, name)))
        return table;
    // The table's destructor is protected, so Release is the way to delete it.
    table->Release();
    return nullptr;
}

} // namespace

void GlossLockShared() { AcquireSRWLockShared(&g_lock); }
void GlossUnlockShared() { ReleaseSRWLockShared(&g_lock); }
void GlossLockExclusive() { AcquireSRWLockExclusive(&g_lock); }
void GlossUnlockExclusive() { ReleaseSRWLockExclusive(&g_lock); }
CGlossary*& GlossInstance() { return g_glossary; }

CGlossary::CGlossary(CGlossaryTable* file, CGlossaryTable* resource)
    : m_file(file), m_resource(resource)
{
}

CGlossary::~CGlossary()
{
    if (m_file)
        m_file->Release();
    if (m_resource)
        m_resource->Release();
}

CGlossary* CGlossary::Load()
{
    CGlossaryTable* file = nullptr;
    char path[MAX_PATH + sizeof(KEM_GLOSSARY_FILE_NAME)];
    DWORD n = GetModuleFileNameA(g_glossModule, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut off. The buffer has extra room for the file name
    // that replaces the module's own.
    if (n > 0 && n < MAX_PATH) {
        char* slash = strrchr(path, '\\');
        if (slash) {
            strcpy(slash + 1, KEM_GLOSSARY_FILE_NAME);
            file = LoadTable(nullptr, path);
        }
    }
    CGlossaryTable* resource =
        LoadTable(g_glossModule, MAKEINTRESOURCEA(KEM_GLOSSARY_RESOURCE));
    if (!file && !resource)
        return nullptr;
    return new CGlossary(file, resource);
}

bool CGlossary::Find(UINT id, GlossCell* cell) const
{
    const CGlossaryTable* tables[2] = {m_file, m_resource};
    GlossCell chosen[2], english[2];
    bool held[2];
    for (int i = 0; i < 2; ++i)
        held[i] = tables[i] && tables[i]->FindCell(id, &chosen[i], &english[i]);
    // The language is the outer loop, so chosen text in the resource wins over English text in the
    // file.
    for (const GlossCell* cells : {chosen, english})
        for (int i = 0; i < 2; ++i)
            if (held[i] && cells[i].text && cells[i].length > 0) {
                *cell = cells[i];
                return true;
            }
    // Only empty cells: the id exists and its text is empty.
    for (const GlossCell* cells : {chosen, english})
        for (int i = 0; i < 2; ++i)
            if (held[i] && cells[i].text) {
                *cell = cells[i];
                return true;
            }
    return false;
}
