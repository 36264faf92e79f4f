// The rules of the mail windows: see mailmodel.h.
#include <windows.h>
#include <algorithm>
#include <string.h>
#include <string>
#include "mailmodel.h"
#include "mailmsg.h"

// Holds the decisions behind the mail windows as functions over plain values: picture rotation,
// menu states, account choice, the address file, list selection, CSV import and option limits. An
// import passes its text through CsvTextToAnsi, then ParseCsv, then FindAddressColumn, because the
// parser works on single bytes and the column search needs its rows and width. Address entries are
// heap objects held as bare pointers in a CPtrArray, so they must be removed through DeleteEntries
// or RemoveEntriesAt. CRowSelection keeps flags, anchor and count in step, and out-of-range input
// is mostly ignored or clamped.
BOOL NextOrientation(UINT command, int from, int* to)
{
    // Orientations 1, 6, 3, 8 are the upright picture turned by 0, 90, 180
    // and 270 degrees clockwise; the mirrored ones (2, 4, 5, 7) have no
    // turn that keeps them a plain orientation tag.
    static const int ring[4] = {1, 6, 3, 8};
    int at = -1;
    for (int i = 0; i < 4; ++i)
        if (ring[i] == from) at = i;
    // A counter-clockwise turn is three clockwise steps, which keeps the index from going
    // negative. From orientation 6 (index 1), (1 + 3) % 4 is 0, which gives orientation 1.
    int step = command == MAIL_ID_ROTATE_CW ? 1 : command == MAIL_ID_ROTATE_CCW ? 3 : command == MAIL_ID_ROTATE_180 ? 2 : 0;
    if (at < 0 || step == 0) return FALSE;
    if (to) *to = ring[(at + step) % 4];
    return TRUE;
}

// Degrees are clockwise, matching the steps in NextOrientation, so counter-clockwise is 270. Any
// other command gives 0.
int RotationDegrees(UINT command)
{
    switch (command) {
    case MAIL_ID_ROTATE_CW: return 90;
    case MAIL_ID_ROTATE_CCW: return 270;
    case MAIL_ID_ROTATE_180: return 180;
    }
    return 0;
}

MailMenuState ComputeMenuState(const MailMenuInput& in, BOOL propertiesBefore)
{
    MailMenuState s;
    if (in.busy) {
        // TRUE means the command is not available, so a busy window blocks all four.
        s.properties = s.rotate = s.edit = s.help = TRUE;
        return s;
    }
    s.help = FALSE;
    s.properties = propertiesBefore;
    // Without a notification the former state stays. With one, properties become available only
    // while the notifier keeps the focus and exactly one item is selected; two selected items give
    // TRUE.
    if (in.notified) s.properties = in.killFocus || !(in.selected == 1 && in.notifierFocused);
    s.rotate = !in.picture;
    s.edit = !in.editable;
    return s;
}

int AccountComboSelection(DWORD stored, int accounts)
{
    // The comparison is unsigned, so a huge stored value cannot turn into a negative index. With 3
    // accounts, a stored 2 is kept and a stored 3 gives -1.
    return accounts > 0 && stored < (DWORD)accounts ? (int)stored : -1;
}

CString AccountComboText(const char* address)
{
    CString text(address ? address : "");
    return text.GetLength() > 255 ? text.Left(255) : text;
}

// origins[i] holds the old index of the account now at place i. With origins {2, 0}, old selection
// 0 becomes 1, and old selection 1, whose account is gone, becomes -1.
int RemapAccountIndex(int selected, const std::vector<int>& origins)
{
    if (selected < 0) return -1;
    for (size_t i = 0; i < origins.size(); ++i)
        if (origins[i] == selected) return (int)i;
    return -1;
}

CString RecipientText(const CAddressEntry& entry)
{
    CString text;
    text.Format("%s<%s>", (LPCSTR)entry.m_strName, (LPCSTR)entry.m_strAddress);
    return text;
}

// Reads a 4-byte count, then a name and an address for each entry, and appends to the array
// without clearing it. Entries read before a failure stay in it, so the caller has to free them
// with DeleteEntries even on FALSE.
BOOL LoadAddressFile(const char* path, CPtrArray& entries)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    LARGE_INTEGER total = {};
    // If the size cannot be read, total stays 0 and the test for 4 bytes makes the load fail.
    GetFileSizeEx(file, &total);
    LONGLONG left = total.QuadPart;
    LONG count = 0;
    BOOL ok = left >= 4 && MailReadAll(file, &count, 4);
    left -= 4;
    // Each entry takes at least its two lengths.
    if (ok && (count < 0 || (LONGLONG)count * 8 > left)) ok = FALSE;
    for (LONG i = 0; ok && i < count; ++i) {
        CString name, address;
        ok = ReadCountedText(file, left, name) && ReadCountedText(file, left, address);
        if (ok) entries.Add(new CAddressEntry(name, address));
    }
    CloseHandle(file);
    return ok;
}

namespace {
// Callback for WriteFileReplacing. It must write the layout LoadAddressFile reads: the count, then
// name before address; FALSE reports the first failed write.
BOOL WriteEntries(HANDLE file, void* user)
{
    const CPtrArray& entries = *(const CPtrArray*)user;
    LONG count = (LONG)entries.GetSize();
    if (!MailWriteAll(file, &count, 4)) return FALSE;
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        const CAddressEntry* e = (const CAddressEntry*)entries[i];
        if (!WriteCountedText(file, e->m_strName) || !WriteCountedText(file, e->m_strAddress)) return FALSE;
    }
    return TRUE;
}
} // namespace

BOOL SaveAddressFile(const char* path, const CPtrArray& entries)
{
    return WriteFileReplacing(path, WriteEntries, (void*)&entries);
}

void DeleteEntries(CPtrArray& entries)
{
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) delete (CAddressEntry*)entries[i];
    entries.RemoveAll();
}

// The indices come by value, so sorting leaves the caller's list alone. Duplicates must go first,
// or the second removal would hit the entry that moved into the gap.
void RemoveEntriesAt(CPtrArray& entries, std::vector<int> indices)
{
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    // Runs from the highest index down, so removing one entry does not shift those still to come:
    // for {1, 3}, entry 3 goes first and 1 still names the same entry.
    for (size_t k = indices.size(); k-- > 0;) {
        int i = indices[k];
        if (i < 0 || i >= entries.GetSize()) continue;
        delete (CAddressEntry*)entries[i];
        entries.RemoveAt(i);
    }
}

// ---- Row selection ----

void CRowSelection::SetRowCount(int rows)
{
    // A new row count drops the old selection and anchor, since old row numbers mean nothing for
    // the new rows.
    m_flags.assign(rows > 0 ? rows : 0, 0);
    m_anchor = -1;
    m_count = 0;
}

void CRowSelection::DeleteRow(int row)
{
    if (row < 0 || row >= (int)m_flags.size()) return;
    m_flags.erase(m_flags.begin() + row);
    // The anchor follows its row: with anchor 5, deleting row 2 moves it to 4. If its own row
    // goes, the next gesture sets a new one.
    if (m_anchor == row) m_anchor = -1;
    else if (m_anchor > row) --m_anchor;
    Recount();
}

void CRowSelection::Apply(Gesture gesture, int row)
{
    if (row < 0 || row >= (int)m_flags.size()) return;
    if (m_anchor < 0 || m_anchor >= (int)m_flags.size()) m_anchor = row;
    switch (gesture) {
    case SINGLE:
        std::fill(m_flags.begin(), m_flags.end(), 0);
        m_flags[row] = 1;
        m_anchor = row;
        break;
    case TOGGLE:
        m_flags[row] = !m_flags[row];
        m_anchor = row;
        break;
    // Replaces the selection but leaves the anchor, so further ranges turn around the same row:
    // with anchor 2, a range to 5 selects 2 to 5, and a range to 1 then selects 1 to 2.
    case RANGE: {
        int lo = std::min(m_anchor, row), hi = std::max(m_anchor, row);
        for (int i = 0; i < (int)m_flags.size(); ++i) m_flags[i] = i >= lo && i <= hi;
        break;
    }
    }
    Recount();
}

// The anchor survives, so a RANGE after Clear still starts from the last anchor row.
void CRowSelection::Clear()
{
    std::fill(m_flags.begin(), m_flags.end(), 0);
    m_count = 0;
}

std::vector<int> CRowSelection::Selected() const
{
    std::vector<int> rows;
    for (int i = 0; i < (int)m_flags.size(); ++i)
        if (m_flags[i]) rows.push_back(i);
    return rows;
}

void CRowSelection::Recount()
{
    m_count = (int)std::count_if(m_flags.begin(), m_flags.end(), [](WORD f) { return f != 0; });
}

// ---- CSV ----

CString ColumnLabel(int k)
{
    if (k < 0 || k >= CSV_MAX_COLUMNS) return CString();
    CString label;
    // The first letter counts from 1, hence the - 1: k = 25 is "Z", and k = 27 gives 27 / 26 - 1 =
    // 0 and 27 % 26 = 1, so "AB".
    if (k >= 26) label += (char)('A' + k / 26 - 1);
    label += (char)('A' + k % 26);
    return label;
}

// Looks at the first line only; 0 means it holds no separator.
char DetectSeparator(const char* text, size_t length)
{
    size_t n = 0;
    while (n < length && text[n] != '\r' && text[n] != '\n') ++n;
    // A separator right after a quote is the better sign, since commas may lie inside quoted text:
    // "a,b";"c" gives a semicolon. Otherwise a comma wins over a semicolon.
    for (size_t i = 0; i + 1 < n; ++i)
        if (text[i] == '"' && (text[i + 1] == ',' || text[i + 1] == ';')) return text[i + 1];
    if (memchr(text, ',', n)) return ',';
    if (memchr(text, ';', n)) return ';';
    return 0;
}

// Returns one field and moves p past its separator or line end. After a trailing separator it may
// be called with p at end; it then returns an empty field and sets last, so "a," has two fields.
CString SplitCsvField(const char*& p, const char* end, char separator, BOOL* last)
{
    const char* start = p;
    // The record ends at LF, CR LF or a lone CR outside quotes.
    auto finish = [&](const char* stop) {
        BOOL lineEnd = stop >= end || *stop != separator;
        p = stop;
        if (p < end) {
            if (!lineEnd) ++p;
            else if (*p++ == '\r' && p < end && *p == '\n') ++p;
        }
        if (last) *last = lineEnd;
    };
    if (p < end && *p == '"') {
        // The closing quote: the first single quote; a doubled one is one
        // quote of the field. Line breaks inside belong to the field.
        const char* q = p + 1;
        // Stays null when no closing quote is found, which sends the field to the unquoted reading
        // below.
        const char* close = nullptr;
        BOOL doubled = FALSE;
        while (q < end) {
            const char* quote = (const char*)memchr(q, '"', (size_t)(end - q));
            if (!quote) break;
            if (quote + 1 < end && quote[1] == '"') {
                doubled = TRUE;
                q = quote + 2;
                continue;
            }
            close = quote;
            break;
        }
        if (close) {
            CString field;
            if (!doubled) {
                field = CString(p + 1, (int)(close - p - 1));
            } else {
                // Pairs only shrink the text, so this size is enough. For "a""b" the closing quote
                // is at offset 5, and three characters are written.
                char* out = field.GetBuffer((int)(close - p));
                int n = 0;
                for (const char* c = p + 1; c < close; ++c) {
                    // Skips the first quote of a pair, so that the second is written once.
                    if (*c == '"' && c + 1 < close && c[1] == '"') ++c;
                    out[n++] = *c;
                }
                field.ReleaseBuffer(n);
            }
            // Text between the closing quote and the separator joins the
            // field, as spreadsheets read it.
            const char* stop = close + 1;
            while (stop < end && *stop != separator && *stop != '\n' && *stop != '\r') ++stop;
            if (stop > close + 1) field += CString(close + 1, (int)(stop - close - 1));
            finish(stop);
            return field;
        }
        // Without its closing quote the field is read unquoted.
    }
    // Starts again at the field's first character, so an opening quote without a partner stays in
    // the text.
    const char* stop = start;
    while (stop < end && *stop != separator && *stop != '\n' && *stop != '\r') ++stop;
    finish(stop);
    return CString(start, (int)(stop - start));
}

// Returns the width of the widest row, capped at CSV_MAX_COLUMNS. Rows keep their own lengths and
// are not cut, so callers must check each row's size. Without a separator in the first line the
// result is 0 and no rows.
int ParseCsv(const char* text, size_t length, CsvRows& rows)
{
    rows.clear();
    if (!text || !length) return 0;
    // NUL bytes (UTF-16 text, a damaged file) carry nothing: they are left
    // out before the records are read.
    std::string packed;
    if (memchr(text, 0, length)) {
        packed.reserve(length);
        for (size_t i = 0; i < length; ++i)
            if (text[i]) packed += text[i];
        // text now points into packed, which therefore lives in the function's scope until the
        // last field is read.
        text = packed.data();
        length = packed.size();
        if (!length) return 0;
    }
    char separator = DetectSeparator(text, length);
    if (!separator) return 0;
    int width = 0;
    const char* p = text;
    const char* end = text + length;
    while (p < end) {
        // An empty line is no record.
        if (*p == '\n' || *p == '\r') {
            if (*p++ == '\r' && p < end && *p == '\n') ++p;
            continue;
        }
        std::vector<CString> row;
        row.reserve(width > 0 ? width : 4);
        BOOL last = FALSE;
        while (!last) row.push_back(SplitCsvField(p, end, separator, &last));
        width = std::max(width, (int)row.size());
        rows.push_back(std::move(row));
    }
    return std::min(width, (int)CSV_MAX_COLUMNS);
}

namespace {

// Whether the bytes are well-formed UTF-8 (shortest forms, no surrogates).
BOOL IsUtf8(const unsigned char* p, size_t length, BOOL* high)
{
    *high = FALSE;
    for (size_t i = 0; i < length;) {
        unsigned char c = p[i];
        if (c < 0x80) { ++i; continue; }
        *high = TRUE;
        // n is the number of following bytes. C0, C1 and anything above F4 cannot start a
        // well-formed sequence and give -1.
        int n = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
        // A sequence cut off by the end of the text is rejected before its missing bytes are read.
        if (n < 0 || i + (size_t)n >= length) return FALSE;
        for (int k = 1; k <= n; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return FALSE;
        // The second byte decides the special cases: after E0 and F0 it rules out overlong forms,
        // after ED surrogates, and after F4 values above 10FFFF.
        if (c == 0xE0 && p[i + 1] < 0xA0) return FALSE;
        if (c == 0xED && p[i + 1] >= 0xA0) return FALSE;
        if (c == 0xF0 && p[i + 1] < 0x90) return FALSE;
        if (c == 0xF4 && p[i + 1] >= 0x90) return FALSE;
        i += n + 1;
    }
    return TRUE;
}

} // namespace

// Returns 0 when the text is left as it is, and 1 when it was taken as UTF-8 and changed. missing
// then holds each code point that had no form, once, in order of appearance.
int CsvTextToAnsi(std::string& text, UINT codePage, std::vector<unsigned int>& missing)
{
    missing.clear();
    const unsigned char* p = (const unsigned char*)text.data();
    size_t length = text.size();
    BOOL bom = length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
    BOOL high = FALSE;
    if (bom) {
        p += 3;
        length -= 3;
    }
    // A byte-order mark says UTF-8 whatever follows (a damaged sequence
    // is then reported like a missing character); without one the text
    // must be UTF-8 throughout and hold more than ASCII.
    BOOL utf8 = IsUtf8(p, length, &high);
    if (!bom && (!utf8 || !high)) return 0;
    if (!high || length > 0x7FFFFFFF) {
        text.erase(0, 3);
        return 1;
    }
    int wide = MultiByteToWideChar(CP_UTF8, 0, (const char*)p, (int)length, nullptr, 0);
    // One spare element, so the buffer is never empty even if the conversion yields nothing.
    std::vector<WCHAR> w((size_t)wide + 1);
    MultiByteToWideChar(CP_UTF8, 0, (const char*)p, (int)length, w.data(), wide);
    // Characters the code page has no form for are named, never replaced
    // by a look-alike without a word.
    std::string out;
    out.reserve(length);
    for (int i = 0; i < wide;) {
        int n = (w[i] >= 0xD800 && w[i] <= 0xDBFF && i + 1 < wide) ? 2 : 1;
        char bytes[8];
        BOOL lost = FALSE;
        // Converts one character at a time, so that lost tells exactly which one failed. Windows
        // accepts this flag pointer only for code pages other than UTF-7 and UTF-8, so codePage
        // must be an ANSI one.
        int got = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &w[i], n, bytes, sizeof bytes, nullptr, &lost);
        if (got <= 0 || lost) {
            // Joins a surrogate pair into one code point: D83D DE00 gives 10000 + F400 + 200 =
            // 1F600 (hex).
            unsigned int code = n == 2 ? 0x10000 + ((w[i] - 0xD800) << 10) + (w[i + 1] - 0xDC00) : w[i];
            if (std::find(missing.begin(), missing.end(), code) == missing.end()) missing.push_back(code);
            out += '?';
        } else {
            out.append(bytes, (size_t)got);
        }
        i += n;
    }
    text.swap(out);
    return 1;
}

// The first field with an @, row by row, decides, so a header line without one is passed over.
// Columns beyond the given number are ignored, and 0 is the answer when nothing matches.
int FindAddressColumn(const CsvRows& rows, int columns)
{
    for (const auto& row : rows)
        for (int j = 0; j < (int)row.size() && j < columns; ++j)
            if (row[j].Find('@') >= 0) return j;
    return 0;
}

// ---- Options ----

int ClampOptionSize(DWORD value)
{
    return value < 100 ? 100 : value > 1000 ? 1000 : (int)value;
}

int ClampOptionText(const char* text)
{
    DWORD value = 0;
    BOOL any = FALSE;
    for (const char* p = text ? text : ""; *p >= '0' && *p <= '9'; ++p) {
        any = TRUE;
        // Growth stops once the value has six digits, so a long run of digits cannot overflow;
        // 999999 at most is then clamped to 1000.
        if (value < 100000) value = value * 10 + (DWORD)(*p - '0');
    }
    // Only leading digits count: "250 KB" gives 250, while " 250", an empty text and null give
    // 100.
    return any ? ClampOptionSize(value) : 100;
}

MailOptionValues ClampOptionValues(const MailOptionValues& raw)
{
    MailOptionValues v;
    // Only a stored 1 means on; any other value, such as 2, reads as off.
    auto flag = [](DWORD f) -> DWORD { return f == 1 ? 1 : 0; };
    v.chkMsgSize = flag(raw.chkMsgSize);
    v.edtMsgSize = (DWORD)ClampOptionSize(raw.edtMsgSize);
    v.chkResize = flag(raw.chkResize);
    v.edtSizeW = (DWORD)ClampOptionSize(raw.edtSizeW);
    v.edtSizeH = (DWORD)ClampOptionSize(raw.edtSizeH);
    v.chkConvert = flag(raw.chkConvert);
    // The valid choices are 0 to 2. Anything else falls back to 0 rather than to the nearest
    // choice.
    v.cboConvert = raw.cboConvert < 3 ? raw.cboConvert : 0;
    v.chkDialup = flag(raw.chkDialup);
    return v;
}
