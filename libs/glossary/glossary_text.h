// Cells of a glossary table and their conversion to the caller's text.
#ifndef GLOSSARY_TEXT_H
#define GLOSSARY_TEXT_H

#include <windows.h>

class CString;

// A cell: from its first unit up to the next TAB, CR or LF (or `end`).
struct GlossCell {
    const WORD* text;
    int length;
};

GlossCell GlossMakeCell(const WORD* text, const WORD* end);

// Resolves the backslash escapes of `s` in place, left to right in one pass;
// "\0" ends the text. Returns the new length.
int GlossResolveEscapes(WCHAR* s, int length);

// The three output forms of KemGetString for one cell.
void GlossCellToCString(const GlossCell& cell, CString& text);
int GlossCellToA(const GlossCell& cell, char* buffer, int size);
int GlossCellToW(const GlossCell& cell, WORD* buffer, int size);

#endif
