/*
 * Reads a tab-separated UTF-16 table from a mapped file or a resource and finds the cells of a
 * line by its number. Load opens the data and checks the byte-order mark, then Parse picks two
 * columns from the header line and fills a hash map. The map stores pointers into the data instead
 * of copies, so the data must stay open as long as cells are in use, and Close drops both
 * together. The getters measure a cell's length at each lookup and leave escapes and conversion to
 * the text functions.
 */
#include "glossary_table.h"

#include <classlib/core.h>
#include "glossary_lang.h"

namespace {

const WORD kByteOrderMark = 0xFEFF;

bool IsLineEnd(WORD c) { return c == '\r' || c == '\n'; }

const WORD* LineEnd(const WORD* p, const WORD* end)
{
    while (p < end && !IsLineEnd(*p))
        ++p;
    return p;
}

const WORD* NextLine(const WORD* p, const WORD* end)
{
    // Only a line feed starts a new line, while LineEnd also stops at a carriage return; so a CR
    // LF pair ends the cells at the CR and is skipped whole here.
    while (p < end && *p != '\n')
        ++p;
    return p < end ? p + 1 : end;
}

// The start of cell `column` of the line [p, lineEnd), or null when the
// line has fewer cells.
const WORD* CellOf(const WORD* p, const WORD* lineEnd, int column)
{
    // In "7, tab, Hallo, tab, Hello", column 2 skips two tabs and gives "Hello". A line ending
    // right after a tab has an empty last cell, which gives lineEnd and not null.
    for (int tabs = 0; tabs < column; ++tabs) {
        while (p < lineEnd && *p != '\t')
            ++p;
        if (p == lineEnd)
            return nullptr;
        ++p;
    }
    return p;
}

} // namespace

CGlossaryTable::CGlossaryTable()
    : m_mapping(nullptr), m_view(nullptr), m_resource(nullptr),
      m_data(nullptr), m_end(nullptr)
{
    m_size.QuadPart = 0;
}

CGlossaryTable::~CGlossaryTable()
{
    Close();
}

void CGlossaryTable::Release()
{
    delete this;
}

HRESULT CGlossaryTable::Load(HINSTANCE module, const char* name)
{
    // An object can be loaded again; the earlier source and its cell pointers go first.
    Close();
    const void* data = nullptr;
    if (module) {
        HRSRC res = FindResourceA(module, name, KEM_GLOSSARY_RESOURCE_TYPE);
        if (!res || !(m_resource = LoadResource(module, res)))
            return E_FAIL;
        data = LockResource(m_resource);
        m_size.QuadPart = SizeofResource(module, res);
    } else {
        if (!name)
            return E_FAIL;
        HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return E_FAIL;
        m_size.LowPart = GetFileSize(file, &m_size.HighPart);
        // INVALID_FILE_SIZE can also be the low half of a real size, so only the last error tells
        // a failure.
        bool sized = !(m_size.LowPart == INVALID_FILE_SIZE &&
                       GetLastError() != NO_ERROR);
        if (sized && m_size.QuadPart >= sizeof(WORD) &&
            m_size.QuadPart <= (ULONGLONG)(SIZE_T)-1) {
            m_mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY,
                                           0, 0, nullptr);
            if (m_mapping)
                m_view = MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0);
        }
        // The mapping keeps the file open by itself, so the handle is not needed any longer.
        CloseHandle(file);
        data = m_view;
    }
    if (!data || m_size.QuadPart < sizeof(WORD) ||
        *(const WORD*)data != kByteOrderMark) {
        Close();
        return E_FAIL;
    }
    m_data = (const WORD*)data + 1;
    // Counted from the byte-order mark, and an odd last byte is dropped: 11 bytes make 5 units,
    // the mark and 4 of text.
    m_end = (const WORD*)data + (SIZE_T)(m_size.QuadPart / sizeof(WORD));
    HRESULT hr = Parse();
    if (FAILED(hr))
        Close();
    return hr;
}

// Picks the language column (the first header cell equal to the language
// name, else column 1) and the English column, then maps every line's id
// to its cells. A later line with the same id replaces an earlier one.
HRESULT CGlossaryTable::Parse()
{
    // Can be run again on loaded data, for instance to take up another language, as the map is
    // rebuilt from nothing.
    if (!m_data)
        return E_FAIL;
    m_entries.clear();
    m_buckets.clear();

    // Starts at 1 to count a last line that has no line feed.
    size_t lines = 1;
    for (const WORD* p = m_data; p < m_end; ++p)
        lines += *p == '\n';
    // About 1.2 buckets per line, 121 for 100 lines, and at least one, so the modulo in Store has
    // a divisor. -1 marks an empty bucket.
    m_buckets.assign(lines * 12 / 10 + 1, -1);

    const WORD* headerEnd = LineEnd(m_data, m_end);
    char name[64];
    int column = GlossGetLangName(name, sizeof(name))
                 ? FindColumn(m_data, headerEnd, name) : 1;
    int english = FindColumn(m_data, headerEnd, "ENU");

    for (const WORD* p = NextLine(m_data, m_end); p < m_end;
         p = NextLine(p, m_end)) {
        const WORD* end = LineEnd(p, m_end);
        // Digits are read up to the first other character, and a line without leading digits gives
        // 0 and is skipped. The id wraps at 16 bits, so 65537 becomes 1, just as Find cuts the id
        // it is asked for.
        WORD id = 0;
        for (const WORD* d = p; d < end && *d >= '0' && *d <= '9'; ++d)
            id = (WORD)(id * 10 + (*d - '0'));
        // Id 0 is never an entry: it stands for "no text".
        if (id == 0)
            continue;
        const WORD* chosen = CellOf(p, end, column);
        const WORD* fallback = CellOf(p, end, english);
        if (chosen || fallback)
            Store(id, chosen, fallback);
    }
    return m_entries.empty() ? E_FAIL : S_OK;
}

int CGlossaryTable::FindColumn(const WORD* header, const WORD* lineEnd,
                               const char* name) const
{
    WCHAR wide[64];
    // The count includes the closing NUL, hence the -1. A failed conversion gives -1 and an empty
    // name 0, and both fall back to column 1.
    int length = MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 64) - 1;
    if (length <= 0)
        return 1;
    int column = 0;
    // The test includes lineEnd so that an empty last cell is still looked at. With the header
    // "ID, tab, ENU, tab, DEU", the name "DEU" gives column 2; case must match.
    for (const WORD* p = header; p <= lineEnd; ++column) {
        const WORD* cell = p;
        while (p < lineEnd && *p != '\t')
            ++p;
        if (p - cell == length && memcmp(cell, wide, length * sizeof(WORD)) == 0)
            return column;
        ++p;
    }
    return 1;
}

void CGlossaryTable::Store(WORD id, const WORD* chosen, const WORD* english)
{
    // A reference to the bucket, so the assignment at the end makes the new entry the head of its
    // chain. Links are indexes, since pointers would break when the vector grows.
    int& head = m_buckets[id % m_buckets.size()];
    for (int i = head; i >= 0; i = m_entries[i].next) {
        if (m_entries[i].id == id) {
            m_entries[i].chosen = chosen;
            m_entries[i].english = english;
            return;
        }
    }
    m_entries.push_back(Entry{id, head, chosen, english});
    head = (int)m_entries.size() - 1;
}

const CGlossaryTable::Entry* CGlossaryTable::Find(UINT id) const
{
    WORD key = (WORD)id;
    // The empty test also keeps the modulo below from dividing by zero on a table that is not
    // loaded.
    if (m_buckets.empty() || key == 0)
        return nullptr;
    for (int i = m_buckets[key % m_buckets.size()]; i >= 0; i = m_entries[i].next)
        if (m_entries[i].id == key)
            return &m_entries[i];
    return nullptr;
}

HRESULT CGlossaryTable::Close()
{
    // Noted before the members are cleared: the result tells whether there was anything to close.
    bool loaded = m_view || m_resource;
    if (m_view)
        UnmapViewOfFile(m_view);
    if (m_mapping)
        CloseHandle(m_mapping);
    m_view = nullptr;
    m_mapping = nullptr;
    m_resource = nullptr;   // a resource needs no freeing
    m_data = m_end = nullptr;
    m_size.QuadPart = 0;
    m_entries.clear();
    m_buckets.clear();
    return loaded ? S_OK : E_FAIL;
}

const WORD* CGlossaryTable::Lookup(UINT id)
{
    // The result points into the table and has no closing NUL; the cell ends at a tab, a line end
    // or the end of the data.
    const Entry* e = Find(id);
    return e ? e->chosen : nullptr;
}

bool CGlossaryTable::FindCell(UINT id, GlossCell* chosen, GlossCell* english) const
{
    *chosen = *english = GlossCell{nullptr, 0};
    const Entry* e = Find(id);
    if (!e)
        return false;
    if (e->chosen)
        *chosen = GlossMakeCell(e->chosen, m_end);
    if (e->english)
        *english = GlossMakeCell(e->english, m_end);
    return true;
}

CString CGlossaryTable::GetCString(UINT id, CString& text)
{
    // Only the chosen column is tried here and in GetA and GetW; the English cell is handed out by
    // FindCell alone.
    const WORD* cell = Lookup(id);
    if (cell)
        GlossCellToCString(GlossMakeCell(cell, m_end), text);
    else
        text.Empty();
    return text;
}

int CGlossaryTable::GetA(UINT id, char* buffer, int size)
{
    const WORD* cell = Lookup(id);
    // Checked here because the text function writes at least a NUL. On these failures the buffer
    // is left untouched.
    if (!cell || !buffer || size < 1)
        return 0;
    return GlossCellToA(GlossMakeCell(cell, m_end), buffer, size);
}

int CGlossaryTable::GetW(UINT id, WORD* buffer, int size)
{
    const WORD* cell = Lookup(id);
    if (!cell || !buffer || size < 1)
        return 0;
    // A text too long for the buffer is cut to size - 1 units, whereas GetA then gives an empty
    // string and 0.
    return GlossCellToW(GlossMakeCell(cell, m_end), buffer, size);
}
