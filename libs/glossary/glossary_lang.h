// The glossary language: the language table, the module-wide setting and
// the installation's registry value.
#ifndef GLOSSARY_LANG_H
#define GLOSSARY_LANG_H

#include <windows.h>

// The library's own module, for its resources and its path.
extern HINSTANCE g_glossModule;

// Set by KemSetStringLangID and KemSetStringLangName; 0 when not set.
extern volatile LONG g_glossLangId;

// LANGID of a three-letter name; false when the name is not in the table.
bool GlossLangIdOfName(const char* name, LANGID* id);
// Name of a LANGID; null when the id is not in the table.
const char* GlossLangNameOfId(LANGID id);

// The language name as KemGetStringLangName gives it: the set language,
// else the registry value. False (and `name` untouched) when none is known.
bool GlossGetLangName(char* name, int size);

#endif
