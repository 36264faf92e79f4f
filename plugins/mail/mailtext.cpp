// Mail text routines: see mailtext.h.
#include <windows.h>
#include <string.h>
#include <kemgloss.h>
#include <fnputil.h>
#include "mailtext.h"

namespace {

// Turns text of an ANSI code page into what mail headers and bodies can carry, and picks addresses
// out of typed entries. Header text enters at EncodeHeaderText, which strips controls, passes
// ASCII as it is, and hands Japanese text to EncodeIso2022JpHeader (fed by SjisToJis) and the rest
// to EncodeHeaderWords. Both encoders track the output column, so the caller has to say where on
// the line the text starts. Address routines all rest on FindAddress, so validation, splitting and
// duplicate checks see the same address in an entry.
const char kEscKanji[] = "\x1b$B";     // JIS X 0208
const char kEscRoman[] = "\x1b(J";     // JIS X 0201 Roman
const char kEscAscii[] = "\x1b(B";

// JIS X 0208 codes of the half-width katakana 0xA1-0xDF.
const WORD kHalfKana[63] = {
    0x2123, 0x2156, 0x2157, 0x2122, 0x2126, 0x2572, 0x2521, 0x2523, 0x2525, 0x2527,
    0x2529, 0x2563, 0x2565, 0x2567, 0x2543, 0x213C, 0x2522, 0x2524, 0x2526, 0x2528,
    0x252A, 0x252B, 0x252D, 0x252F, 0x2531, 0x2533, 0x2535, 0x2537, 0x2539, 0x253B,
    0x253D, 0x253F, 0x2541, 0x2544, 0x2546, 0x2548, 0x254A, 0x254B, 0x254C, 0x254D,
    0x254E, 0x254F, 0x2552, 0x2555, 0x2558, 0x255B, 0x255E, 0x255F, 0x2560, 0x2561,
    0x2562, 0x2564, 0x2566, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x256D, 0x256F,
    0x2573, 0x212B, 0x212C,
};

// The gap between the two ranges holds the half-width katakana 0xA1-0xDF, which are single bytes
// and must not swallow the next one.
BOOL IsSjisLead(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The JIS X 0208 code of the half-width katakana `b`, combined with the
// following mark when a voiced or semi-voiced form exists (`used` set).
WORD HalfKanaToJis(BYTE b, BYTE next, BOOL& used)
{
    // `b` must be 0xA1-0xDF, which SjisToJis checks before it calls; that gives indexes 0 to 62.
    // 0xB6 is index 21, code 0x252B.
    WORD code = kHalfKana[b - 0xA1];
    used = FALSE;
    if (next == 0xDE) {                               // voiced mark
        // In these two ranges the voiced form is the next code: 0xB6 with 0xDE gives 0x252C. 0xB3
        // has its voiced form elsewhere in the table, so it is set outright.
        if ((b >= 0xB6 && b <= 0xC4) || (b >= 0xCA && b <= 0xCE)) { code += 1; used = TRUE; }
        else if (b == 0xB3) { code = 0x2574; used = TRUE; }
    } else if (next == 0xDF && b >= 0xCA && b <= 0xCE) {  // semi-voiced mark
        // The semi-voiced form comes after the voiced one, hence two codes on: 0xCA with 0xDF goes
        // from 0x254F to 0x2551.
        code += 2; used = TRUE;
    }
    return code;
}

WORD SjisPairToJis(BYTE c1, BYTE c2)
{
    // One lead byte covers two JIS rows; this is the even one, for trail bytes from 0x9F. Pair
    // 0x88 0x9F gives row 0x30 and cell 0x21, so 0x3021.
    int j1 = (c1 - (c1 <= 0x9F ? 0x70 : 0xB0)) << 1;
    int j2;
    if (c2 < 0x9F) {
        j1 -= 1;
        // Lower trail bytes belong to the odd row before. 0x7F is no trail byte, so those above it
        // move down by one. Pair 0x83 0x41 gives 0x2522.
        j2 = c2 - 0x1F - (c2 >= 0x7F ? 1 : 0);
    } else {
        j2 = c2 - 0x7E;
    }
    // Lead bytes from 0xF0 up land beyond row 0x7E and end here. The check also keeps both bytes
    // printable, so a kanji run never contains an escape byte of its own.
    if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E)
        return 0x2126;                                // middle dot
    return (WORD)((j1 << 8) | j2);
}

BOOL IsAtext(char ch) { return ch == '.' || IsAddressAtext(ch); }

BOOL IsAscii(const char* text)
{
    // Read as unsigned, since a signed char would make bytes from 0x80 up negative and let them
    // pass as ASCII.
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p)
        if (*p >= 0x80) return FALSE;
    return TRUE;
}

const int kMaxWord = 75;       // longest encoded word
const int kMaxLine = 76;       // longest line holding encoded words
// Three characters long, which EncodeIso2022JpHeader counts on when it trims the last one. After a
// fold the column is 1, because of the blank.
const char kFold[] = "\r\n ";

} // namespace

BOOL IsAddressAtext(char ch)
{
    unsigned char c = (unsigned char)ch;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return TRUE;
    // The zero test is needed because strchr also finds the terminating null of its string.
    return c != 0 && strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr;
}

namespace {

// A dot-atom: atoms of atext joined by single dots.
BOOL IsDotAtom(const char* p, const char* end)
{
    if (p >= end || *p == '.' || end[-1] == '.') return FALSE;
    for (const char* q = p; q < end; ++q) {
        if (*q == '.') {
            // Reading q[1] stays inside the range, as the last character was already shown not to
            // be a dot.
            if (q[1] == '.') return FALSE;
        } else if (!IsAddressAtext(*q)) {
            return FALSE;
        }
    }
    return TRUE;
}

} // namespace

BOOL IsValidAddrSpec(const char* address)
{
    size_t len = strlen(address);
    // The last "@" divides the parts. An earlier one falls into the local part, where IsDotAtom
    // refuses it because "@" is not atext.
    const char* at = strrchr(address, '@');
    return len <= 254 && at && IsDotAtom(address, at) && IsDotAtom(at + 1, address + len);
}

BOOL CheckMailboxEntry(const char* entry, CString& bare)
{
    bare.Empty();
    // Controls are looked for in the raw entry, before Trim could take a trailing CR LF away and
    // hide it.
    for (const unsigned char* p = (const unsigned char*)entry; *p; ++p)
        if (*p < 0x20 || *p == 0x7F) return FALSE;
    CString text(entry);
    text.Trim();
    int open = text.ReverseFind('<');
    if (open < 0) {
        bare = text;
    } else {
        if (text[text.GetLength() - 1] != '>') return FALSE;
        bare = text.Mid(open + 1, text.GetLength() - open - 2);
        // The name may not hold another bracket.
        CString name = text.Left(open);
        if (name.FindOneOf("<>") >= 0) return FALSE;
    }
    // From here on `bare` may hold a refused address, so a caller has to go by the result and not
    // by `bare` being filled.
    if (!IsValidAddrSpec(bare)) return FALSE;
    // What the envelope and the headers take from the entry.
    return ExtractAddress(entry) == bare;
}

MailCharsetKind MailCharsetKindOf(UINT codePage)
{
    switch (codePage) {
    case 932: return MAIL_CHARSET_JIS;
    case 950: return MAIL_CHARSET_BIG5;
    case 936: return MAIL_CHARSET_GB2312;
    case 949: return MAIL_CHARSET_KSC;
    default: return MAIL_CHARSET_LATIN1;
    }
}

const char* MailCharsetName(MailCharsetKind kind)
{
    static const char* const names[] = { "ISO-2022-JP", "BIG5", "gb2312", "ks_c_5601_1987", "iso-8859-1" };
    // The names stand in the order of MailCharsetKind; a new kind needs its name at the same
    // position. Values out of range get the Latin-1 name.
    return names[kind >= 0 && kind <= MAIL_CHARSET_LATIN1 ? kind : MAIL_CHARSET_LATIN1];
}

const char* MailCharsetOf(UINT codePage)
{
    MailCharsetKind kind = MailCharsetKindOf(codePage);
    return kind == MAIL_CHARSET_LATIN1 ? GetCodePageCharset(codePage) : MailCharsetName(kind);
}

BOOL IsMailLeadByte(UINT codePage, BYTE b)
{
    switch (codePage) {
    case 932: return IsSjisLead(b);
    case 936: case 949: case 950: return b >= 0x81 && b <= 0xFE;
    default: return FALSE;
    }
}

CString EncodeBase64(const void* bytes, int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    CString out;
    if (length <= 0) return out;
    // Each started group of three bytes takes four characters: 4 bytes make 2 groups, so 8
    // characters.
    int outLen = ((length + 2) / 3) * 4;
    char* dst = out.GetBuffer(outLen);
    const BYTE* src = (const BYTE*)bytes;
    int i = 0, o = 0;
    for (; i + 2 < length; i += 3) {
        DWORD v = (src[i] << 16) | (src[i + 1] << 8) | src[i + 2];
        dst[o++] = alphabet[(v >> 18) & 63];
        dst[o++] = alphabet[(v >> 12) & 63];
        dst[o++] = alphabet[(v >> 6) & 63];
        dst[o++] = alphabet[v & 63];
    }
    if (i < length) {
        // One or two bytes are left, padded with zero bits. The single byte "A" (0x41) becomes
        // "QQ=="; two bytes give three characters and one "=".
        DWORD v = src[i] << 16;
        if (i + 1 < length) v |= src[i + 1] << 8;
        dst[o++] = alphabet[(v >> 18) & 63];
        dst[o++] = alphabet[(v >> 12) & 63];
        dst[o++] = i + 1 < length ? alphabet[(v >> 6) & 63] : '=';
        dst[o++] = '=';
    }
    out.ReleaseBuffer(o);
    return out;
}

CString JoinList(const CStringArray& list, const char* separator)
{
    CString out;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        if (i) out += separator;
        out += list[i];
    }
    return out;
}

CString JoinEncodedList(const CStringArray& list, const char* separator, MailCharsetKind kind,
                        UINT codePage)
{
    CString out;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        if (i) out += separator;
        CString name, address;
        // Controls go first, so that a line break inside an entry cannot end the header line
        // early.
        SplitAddress(StripControls(list[i]), name, address);
        // Name bytes are encoded as they stand, with no conversion to JIS. The columns suppose
        // four characters before the first entry and a separator that leaves later ones at column
        // 1.
        if (!name.IsEmpty())
            out += EncodeHeaderWords(name, kind == MAIL_CHARSET_LATIN1 ? MailCharsetOf(codePage) : MailCharsetName(kind),
                                     codePage, i ? 1 : 4);
        out += address;
    }
    return out;
}

CString ConvertText(const char* text, int sourceCode, int targetCode, BOOL wrap)
{
    if (sourceCode == MAIL_CODE_SJIS && targetCode == MAIL_CODE_JIS)
        return SjisToJis(text, wrap);
    return CString();
}

CString SjisToJis(const char* text, BOOL wrap)
{
    CString out;
    const BYTE* p = (const BYTE*)text;
    int len = (int)strlen(text);
    BOOL kanji = FALSE;
    int column = 0;
    auto putJis = [&](WORD code) {
        if (!kanji) { out += kEscKanji; kanji = TRUE; }
        out += (char)(code >> 8);
        out += (char)(code & 0xFF);
    };
    for (int i = 0; i < len;) {
        BYTE b = p[i];
        if (IsSjisLead(b)) {
            if (i + 1 >= len) break;                  // a lead byte at the end is dropped
            putJis(SjisPairToJis(b, p[i + 1]));
            i += 2;
            column += 2;
        } else if (b >= 0xA1 && b <= 0xDF) {
            BOOL used;
            putJis(HalfKanaToJis(b, i + 1 < len ? p[i + 1] : 0, used));
            i += used ? 2 : 1;
            column += 1;
        } else {
            // Single-byte text needs the Roman set back, or a reader would take its bytes in pairs
            // as kanji.
            if (kanji) { out += kEscRoman; kanji = FALSE; }
            out += (char)(b & 0x7F);
            ++i;
            column = (b == '\r' || b == '\n') ? 0 : column + 1;
        }
        // At the end of the text no break is added, so a full last line is not followed by an
        // empty one.
        if (!wrap || i >= len) continue;
        if (column >= 76) {
            if (kanji) {
                // A kanji run may be cut after any character, but the line has to end in ASCII.
                // Clearing `kanji` makes putJis write the escape again on the next line.
                out += kEscAscii;
                out += "\r\n";
                kanji = FALSE;
                column = 0;
            } else if (IsSjisLead(p[i]) || p[i] == ' ' || column >= 96) {
                // Single-byte text waits past column 76 for a blank or a double-byte character, so
                // words stay whole; at 96 it is cut regardless.
                out += "\r\n";
                column = 0;
            }
        }
    }
    // A run left open is closed here; EncodeIso2022JpHeader finds the end of a run by this escape.
    if (kanji) out += kEscRoman;
    return out;
}

CString EncodeIso2022JpHeader(const char* text, int column)
{
    CString jis = SjisToJis(text, FALSE);
    const char* p = jis;
    int len = jis.GetLength();
    CString out;
    int c = column;
    for (int i = 0; i < len;) {
        if (strncmp(p + i, kEscKanji, 3) != 0) {
            out += p[i++];
            ++c;
            continue;
        }
        // The encoded part: kanji runs and the blanks between them (blanks
        // between two encoded words would be lost to a reader), as units of
        // one character each.
        struct Unit { BOOL kanji; char b[2]; };
        CArray<Unit, const Unit&> units;
        for (;;) {
            i += 3;
            while (i + 1 < len && strncmp(p + i, kEscRoman, 3) != 0) {
                Unit u = { TRUE, { p[i], p[i + 1] } };
                units.Add(u);
                i += 2;
            }
            if (i < len && strncmp(p + i, kEscRoman, 3) == 0) i += 3;
            else i = len;
            int blanks = i;
            while (blanks < len && p[blanks] == ' ') ++blanks;
            // Blanks join the encoded part only when another kanji run follows directly. Before
            // ASCII text or at the end they stay outside and are copied plainly.
            if (blanks == i || blanks >= len || strncmp(p + blanks, kEscKanji, 3) != 0) break;
            for (; i < blanks; ++i) {
                Unit u = { FALSE, { ' ', 0 } };
                units.Add(u);
            }
        }
        // Words of whole units; each ends by column 76 and is at most 75
        // characters. Where not one unit fits, the line is folded first.
        for (INT_PTR u = 0; u < units.GetSize();) {
            int room = kMaxLine - c;
            if (room > kMaxWord) room = kMaxWord;
            CString raw;
            INT_PTR taken = 0;
            // The word is rebuilt for each extra unit, since a change between kanji and blanks
            // adds escape bytes. The last version that fits is kept.
            for (INT_PTR k = u; k < units.GetSize(); ++k) {
                // The word's bytes for units u..k, in ASCII again at its end.
                CString next;
                BOOL mode = FALSE;
                for (INT_PTR m = u; m <= k; ++m) {
                    if (units[m].kanji != mode) {
                        next += units[m].kanji ? kEscKanji : kEscRoman;
                        mode = units[m].kanji;
                    }
                    next += CString(units[m].b, units[m].kanji ? 2 : 1);
                }
                if (mode) next += kEscRoman;
                // The frame "=?ISO-2022-JP?B?" and "?=" takes 18 characters. With 75 free, 18
                // kanji make 42 bytes and a word of 74; 19 would need 78.
                int wordLen = 18 + (next.GetLength() + 2) / 3 * 4;
                if (wordLen > room) break;
                raw = next;
                taken = k - u + 1;
            }
            // After the fold 75 characters are free and a single kanji needs 30, so the next pass
            // takes at least one unit and the loop moves on.
            if (taken == 0) {
                out += kFold;
                c = 1;
                continue;
            }
            out += "=?ISO-2022-JP?B?";
            out += EncodeBase64((LPCSTR)raw, raw.GetLength());
            out += "?=";
            out += kFold;
            c = 1;
            u += taken;
        }
    }
    // Each word was followed by a fold; the one after the final word would leave a continuation
    // line with only a blank.
    if (out.GetLength() >= 3 && out.Right(3) == kFold)
        out = out.Left(out.GetLength() - 3);
    return out;
}

CString EncodeHeaderWords(const char* bytes, const char* charset, UINT codePage, int column)
{
    const BYTE* p = (const BYTE*)bytes;
    int len = (int)strlen(bytes);
    int overhead = 7 + (int)strlen(charset);          // "=?" charset "?B?" ... "?="
    CString out;
    int c = column;
    for (int pos = 0; pos < len;) {
        int width = kMaxLine - c;
        if (width > kMaxWord) width = kMaxWord;
        // Base64 turns 3 bytes into 4 characters. For "BIG5" the overhead is 11, so a fresh line
        // has 64 characters for 48 bytes.
        int maxBytes = (width - overhead) / 4 * 3;
        // Whole characters up to maxBytes.
        int n = 0;
        while (pos + n < len) {
            int step = (IsMailLeadByte(codePage, p[pos + n]) && pos + n + 1 < len) ? 2 : 1;
            if (n + step > maxBytes) break;
            n += step;
        }
        // Close to the end of the line maxBytes is zero or negative and no character fits; the
        // text then starts again on a folded line.
        if (n == 0) {
            if (c <= 1) break;                        // cannot happen: a line holds a character
            out += kFold;
            c = 1;
            continue;
        }
        CString word("=?");
        word += charset;
        word += "?B?";
        word += EncodeBase64(p + pos, n);
        word += "?=";
        out += word;
        c += word.GetLength();
        pos += n;
        if (pos < len) {
            out += kFold;
            c = 1;
        }
    }
    return out;
}

CString EncodeHeaderText(const char* text, MailCharsetKind kind, UINT codePage, int column)
{
    CString clean = StripControls(text);
    // Tested after stripping. ASCII text is returned without folding, however long it is.
    if (IsAscii(clean)) return clean;
    if (kind == MAIL_CHARSET_JIS) return EncodeIso2022JpHeader(clean, column);
    return EncodeHeaderWords(clean, kind == MAIL_CHARSET_LATIN1 ? MailCharsetOf(codePage) : MailCharsetName(kind),
                             codePage, column);
}

namespace {

// The bounds [first, last) of the address around the last "@"; FALSE
// without one.
BOOL FindAddress(const char* entry, int& first, int& last)
{
    const char* at = strrchr(entry, '@');
    if (!at) return FALSE;
    int a = (int)(at - entry);
    int len = (int)strlen(entry);
    // Both ends grow outward from the "@" while the characters are atext or dots, so brackets,
    // blanks and bytes from 0x80 up stop them.
    first = a;
    while (first > 0 && IsAtext(entry[first - 1])) --first;
    last = a + 1;
    while (last < len && IsAtext(entry[last])) ++last;
    return TRUE;
}

} // namespace

CString ExtractAddress(const char* entry)
{
    int first, last;
    if (!FindAddress(entry, first, last)) return CString();
    return CString(entry + first, last - first);
}

void SplitAddress(const char* entry, CString& name, CString& address)
{
    name.Empty();
    address.Empty();
    int first, last;
    if (!FindAddress(entry, first, last)) return;
    int len = (int)strlen(entry);
    if (first > 0 && entry[first - 1] == '<') --first;
    if (last < len && entry[last] == '>') ++last;
    address = CString(entry + first, last - first);
    if (first > 0) {
        name = CString(entry, first);
        if (name.GetLength() && name[name.GetLength() - 1] == '<')
            name = name.Left(name.GetLength() - 1);
    }
}

void AddUniqueAddress(CStringArray& list, const char* entry)
{
    CString bare = ExtractAddress(entry);
    // Only the bare addresses count, so the same address under another name is not added. Entries
    // without an address compare as "" and match one another.
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (ExtractAddress(list[i]) == bare) return;
    list.Add(entry);
}

CString StripControls(const char* text)
{
    CString out;
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
        // Line breaks become blanks rather than vanish, so the words on either side stay apart.
        // Bytes from 0x80 up pass, as they belong to multi-byte characters.
        if (*p == '\r' || *p == '\n' || *p == '\t') out += ' ';
        else if (*p >= 0x20 && *p != 0x7F) out += (char)*p;
    }
    return out;
}

CString MailGloss(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}
