// The glossary library kemgloss: every interface text by numeric id in the
// installation's language.
//
// The built-in table is a resource of the library; a file "glossaries.txt"
// beside the library overrides single ids. Both are UTF-16 tab-separated
// text: a header line "ID" and the language names, then one line per id.
#ifndef KEMGLOSS_H
#define KEMGLOSS_H

#include <windows.h>

class CString;

#ifdef KEMGLOSS_BUILD
#define KEMGLOSS_API __declspec(dllexport)
#else
#define KEMGLOSS_API __declspec(dllimport)
#endif

// Resource type and name of the built-in table inside kemgloss.
#define KEM_GLOSSARY_RESOURCE       17000
#define KEM_GLOSSARY_RESOURCE_TYPE  "TEXT"
// The override file, looked for in the folder of the library.
#define KEM_GLOSSARY_FILE_NAME      "glossaries.txt"

// One loaded table (KemGetGlossInstance gives a new, unloaded one).
class IGlossaryTable {
public:
    // Deletes the object.
    virtual void Release() = 0;
    // With a module: the resource KEM_GLOSSARY_RESOURCE_TYPE named `name`
    // in it; without one: the file `name`. Then Parse. S_OK when the data
    // begins with the byte-order mark and holds at least one entry.
    virtual HRESULT Load(HINSTANCE module, const char* name) = 0;
    // Builds the id map for the current glossary language.
    virtual HRESULT Parse() = 0;
    // Forgets the data; E_FAIL when nothing was loaded.
    virtual HRESULT Close() = 0;
    // The id's cell in the chosen language column (not terminated: it ends
    // at TAB, CR, LF or the end of the data), or null.
    virtual const WORD* Lookup(UINT id) = 0;
    // The three forms of KemGetString on this table alone.
    virtual CString GetCString(UINT id, CString& text) = 0;
    virtual int GetA(UINT id, char* buffer, int size) = 0;
    virtual int GetW(UINT id, WORD* buffer, int size) = 0;
protected:
    virtual ~IGlossaryTable() {}
};

extern "C" {
// Loads the glossary unless it is loaded; nonzero when it is.
KEMGLOSS_API BOOL KemGlossInit(void);
// Destroys the glossary and loads it again (the language columns are
// chosen afresh).
KEMGLOSS_API BOOL KemGlossReset(void);
// Destroys the glossary; a later lookup loads it again.
KEMGLOSS_API void KemGlossExit(void);
KEMGLOSS_API IGlossaryTable* KemGetGlossInstance(void);

// The glossary language: the one set here, else the registry value "lang"
// of the installation. LANGID 0 means none is known.
KEMGLOSS_API BOOL KemGetStringLangName(CString* name);
KEMGLOSS_API BOOL KemSetStringLangName(const char* name);
KEMGLOSS_API LANGID KemGetStringLangID(void);
KEMGLOSS_API BOOL KemSetStringLangID(LANGID id);

// Plain-named forms of the two buffer overloads below.
KEMGLOSS_API int KemGetStringW(UINT id, WORD* buffer, int size);
KEMGLOSS_API int KemGetStringA(UINT id, char* buffer, int size);
}

// The text of the id in the ANSI code page, escapes resolved; "" when the
// id is unknown. Sets `text` and returns a copy of it.
KEMGLOSS_API CString KemGetString(UINT id, CString& text);
// Into a buffer of `size` bytes: the number of bytes the text converts to
// (before escapes are resolved), 0 when it is empty or does not fit (the
// buffer then holds ""). An unknown id leaves the buffer untouched.
KEMGLOSS_API int KemGetString(UINT id, char* buffer, int size);
// Into a buffer of `size` UTF-16 units, cut to size-1 units: the length of
// the text left in the buffer, 0 when the id is unknown (buffer untouched).
KEMGLOSS_API int KemGetString(UINT id, WORD* buffer, int size);

// For modules that load the library by name.
typedef int (*PFN_KemGetStringA)(UINT id, char* buffer, int size);
typedef void (*PFN_KemGlossExit)(void);

#endif
