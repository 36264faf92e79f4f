#include "glossary_text.h"

#include <classlib/core.h>
#include <string.h>
#include <vector>

namespace {

// Room for one cell while its escapes are resolved: on the stack for the
// usual short texts, on the heap for long ones.
class Scratch {
public:
    WCHAR* Copy(const GlossCell& cell)
    {
        WCHAR* s = m_local;
        if (cell.length >= (int)(sizeof(m_local) / sizeof(m_local[0]))) {
            m_heap.resize(cell.length + 1);
            s = m_heap.data();
        }
        memcpy(s, cell.text, cell.length * sizeof(WCHAR));
        s[cell.length] = 0;
        return s;
    }
private:
    WCHAR m_local[512];
    std::vector<WCHAR> m_heap;
};

int ToAnsi(const WCHAR* s, int length, char* out, int room)
{
    if (length <= 0)
        return 0;
    return WideCharToMultiByte(CP_ACP, 0, s, length, out, room, nullptr, nullptr);
}

} // namespace

GlossCell GlossMakeCell(const WORD* text, const WORD* end)
{
    const WORD* p = text;
    while (p < end && *p != '\t' && *p != '\r' && *p != '\n')
        ++p;
    return GlossCell{text, (int)(p - text)};
}

int GlossResolveEscapes(WCHAR* s, int length)
{
    int out = 0;
    for (int i = 0; i < length; ++i) {
        WCHAR c = s[i];
        if (c == '\\' && i + 1 < length) {
            WCHAR r = 0;
            switch (s[i + 1]) {
            case '"':  r = '"'; break;
            case '\'': r = '\''; break;
            case '?':  r = '?'; break;
            case '\\': r = '\\'; break;
            case 'a':  r = 0x07; break;
            case 'b':  r = 0x08; break;
            case 'c':  r = 0x0F; break;
            case 'n':  r = '\n'; break;
            case 'r':  r = '\r'; break;
            case 't':  r = '\t'; break;
            case 'v':  r = 0x0B; break;
            case '0':
                s[out] = 0;
                return out;
            }
            if (r) {
                s[out++] = r;
                ++i;
                continue;
            }
        }
        s[out++] = c;
    }
    if (out < length)
        s[out] = 0;
    return out;
}

void GlossCellToCString(const GlossCell& cell, CString& text)
{
    Scratch scratch;
    WCHAR* s = scratch.Copy(cell);
    int n = GlossResolveEscapes(s, cell.length);
    int bytes = ToAnsi(s, n, nullptr, 0);
    if (bytes <= 0) {
        text.Empty();
        return;
    }
    char* p = text.GetBufferSetLength(bytes);
    ToAnsi(s, n, p, bytes);
    text.ReleaseBuffer(bytes);
}

// Escapes are resolved in UTF-16 before the conversion, so that the second
// byte of a double-byte character is never taken for a backslash. The
// result counts the bytes of the text as it stands in the table.
int GlossCellToA(const GlossCell& cell, char* buffer, int size)
{
    int bytes = ToAnsi((const WCHAR*)cell.text, cell.length, nullptr, 0);
    if (bytes <= 0 || bytes > size - 1) {
        buffer[0] = 0;
        return 0;
    }
    Scratch scratch;
    WCHAR* s = scratch.Copy(cell);
    int n = GlossResolveEscapes(s, cell.length);
    int out = ToAnsi(s, n, buffer, size - 1);
    buffer[out] = 0;
    return bytes;
}

int GlossCellToW(const GlossCell& cell, WORD* buffer, int size)
{
    int n = cell.length < size - 1 ? cell.length : size - 1;
    memcpy(buffer, cell.text, n * sizeof(WORD));
    n = GlossResolveEscapes((WCHAR*)buffer, n);
    buffer[n] = 0;
    return n;
}
