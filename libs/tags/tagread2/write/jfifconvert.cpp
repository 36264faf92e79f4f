/*
 * Turns the camera text of an old JFIF picture (its APP12 segment) into Exif value texts and
 * writes a TIFF header with the template's IFDs. ConvertJfifToExif puts size and strip values into
 * the template, writes it, then has FillJfifValues walk the conversion list. The text of a value
 * node comes from GetJfifTagText, which locates the segment anew and looks up the key belonging to
 * the tag. The texts live in a file-wide list that the next conversion clears, so the nodes filled
 * by one conversion must be used before the next begins.
 */
#include "jfifconvert.h"
#include "../tagread2_internal.h"
#include <kemdefs.h>
#include "builders.h"
#include "ifdwriter.h"
#include "tagtables.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The camera text segment of a picture: its identification text, the text
// of sections and items, and the segment's end (binary areas stop there).
struct CameraText {
    // The four pointers are set together or all stay null, so a test of text is enough. They point
    // into the picture's own data and hold only as long as it does.
    const BYTE* ident = NULL;
    const BYTE* text = NULL;
    const BYTE* textEnd = NULL;
    const BYTE* segEnd = NULL;
};

// Value texts made by the last conversion; the list's nodes point at them.
std::vector<std::string> g_texts;

// Walks the marker segments behind the SOI marker to the first APP12 (0xFFEC). A scan, the end of
// the picture or a byte that begins no marker stops the walk with null pointers, and so does an
// APP12 whose identification has no closing NUL.
CameraText FindCameraText(const CImgFormat* picture)
{
    CameraText t;
    if (!picture)
        return t;
    const BYTE* data = static_cast<const BYTE*>(picture->GetBaseAddr());
    UINT64 size = picture->GetDataSize();
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return t;
    UINT64 pos = 2;
    while (pos + 4 <= size && data[pos] == 0xFF) {
        WORD marker = static_cast<WORD>(data[pos] << 8 | data[pos + 1]);
        // The length counts its own two bytes but not the marker. With length 16 at offset 2 the
        // body is the 14 bytes from 6 on and the next marker stands at 20.
        UINT64 length = static_cast<UINT64>(data[pos + 2] << 8 | data[pos + 3]);
        if (marker == 0xFFDA || marker == 0xFFD9 || length < 2)
            break;
        if (marker == 0xFFEC) {
            const BYTE* body = data + pos + 4;
            const BYTE* end = data + std::min(size, pos + 2 + length);
            const BYTE* nul = static_cast<const BYTE*>(memchr(body, 0, end - body));
            if (!nul)
                return t;
            t.ident = body;
            t.text = nul + 1;
            t.segEnd = end;
            const BYTE* textNul = static_cast<const BYTE*>(memchr(t.text, 0, end - t.text));
            t.textEnd = textNul ? textNul : end;
            return t;
        }
        pos += 2 + length;
    }
    return t;
}

const BYTE* FindIn(const BYTE* from, const BYTE* end, const char* key)
{
    size_t n = strlen(key);
    for (const BYTE* p = from; p && end - p >= static_cast<ptrdiff_t>(n); ++p)
        if (memcmp(p, key, n) == 0)
            return p;
    return NULL;
}

// The value behind section and item (one "=" skipped), or null.
const BYTE* FindValue(const CameraText& t, const char* section, const char* item)
{
    if (!t.text)
        return NULL;
    const BYTE* s = FindIn(t.text, t.textEnd, section);
    if (!s)
        return NULL;
    const BYTE* v = s + strlen(section);
    if (item) {
        v = FindIn(v, t.textEnd, item);
        if (!v)
            return NULL;
        v += strlen(item);
    }
    // Tested against the segment's end because a key that closes the text leaves v at textEnd,
    // which is either a NUL inside the segment or the segment's end itself.
    if (v < t.segEnd && *v == '=')
        ++v;
    return v;
}

// The value up to the end of its line, or false when the key is missing.
bool Line(const CameraText& t, const char* section, const char* item, std::string& out)
{
    const BYTE* v = FindValue(t, section, item);
    if (!v)
        return false;
    const BYTE* e = v;
    while (e < t.textEnd && *e && *e != '\r' && *e != '\n')
        ++e;
    out.assign(reinterpret_cast<const char*>(v), e - v);
    return true;
}

bool Number(const CameraText& t, const char* item, long& n)
{
    std::string line;
    if (!Line(t, "[picture info]", item, line))
        return false;
    // A value without digits gives 0 and still counts as found; anything behind the digits is
    // ignored.
    n = atol(line.c_str());
    return true;
}

std::string Hex(const BYTE* p, size_t n)
{
    std::string s;
    char token[8];
    for (size_t i = 0; i < n; ++i) {
        snprintf(token, sizeof token, "0x%.2x ", p[i]);
        s += token;
    }
    return s;
}

}

std::string UtcDateText(long long seconds)
{
    if (seconds < 0)
        return KEM_EXIF_DATE_NONE;
    long long days = seconds / 86400, rest = seconds % 86400;
    // Counts days from 1 March of year 0, so that a leap day is the last day of its year, and
    // splits them into eras of 146097 days (400 years). For 951782400 the days are 11016 + 719468
    // = 730484: era 4, doe 146096, yoe 399, doy 365, mp 11, which gives 29 February 2000. January
    // and February belong to the year before in this count, hence the added 1 for m <= 2.
    days += 719468;
    long long era = days / 146097, doe = days - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    long long y = yoe + era * 400 + (m <= 2);
    char text[64];
    int n = snprintf(text, sizeof text, "%.4lld:%.2d:%.2d %.2d:%.2d:%.2d", y, m, d,
                     static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                     static_cast<int>(rest % 60));
    return n == KEM_EXIF_DATE_LENGTH ? std::string(text) : std::string(KEM_EXIF_DATE_NONE);
}

// The fraction is kept as its digits, so leading zeros count ("1.05" is
// 105/100, not 15/10), and the sign of the whole text is kept ("-0.7").
std::string DecimalRational(const char* text, const char* prefix)
{
    size_t n = strlen(prefix);
    if (strncmp(text, prefix, n) != 0)
        return "";
    const char* p = text + n;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    std::string whole, fraction;
    while (*p >= '0' && *p <= '9')
        whole += *p++;
    if (*p == '.')
        for (++p; *p >= '0' && *p <= '9'; ++p)
            fraction += *p;
    if (whole.empty() && fraction.empty())
        return "";
    if (whole.size() + fraction.size() > 9)
        return "";      // more digits than a 32-bit rational holds
    long long num = atoll((whole + fraction).c_str());
    long long den = 1;
    for (size_t i = 0; i < fraction.size(); ++i)
        den *= 10;
    // A zero drops its sign: "-0.0" gives "0/10".
    return (negative && num ? "-" : "") + std::to_string(num) + "/" + std::to_string(den);
}

std::string GetJfifTagText(WORD tag, int level, const CImgFormat* picture)
{
    CameraText t = FindCameraText(picture);
    if (!t.text)
        return "";
    std::string line;
    long n;
    const char* PICTURE = "[picture info]";
    const char* CAMERA = "[camera info]";
    // The level sits above the 16 tag bits, so tag 0x9003 at level 1 is case 0x19003 and the same
    // number at another level cannot match it.
    switch (level * 0x10000 + tag) {
    case 0x0010F:
        return std::string(reinterpret_cast<const char*>(t.ident));
    case 0x19003:
        // A missing date gives the unknown date instead of an empty string, so the node still gets
        // a value.
        if (!Number(t, "TimeDate", n))
            return KEM_EXIF_DATE_NONE;
        return UtcDateText(n);
    case 0x1829A:
        // The number is taken as microseconds: 8000 becomes "8000/1000000", which is 1/125 second.
        return Number(t, "Shutter", n) ? std::to_string(n) + "/1000000" : "";
    case 0x19209:
        return Number(t, "Flash", n) ? std::to_string(n) : "";
    case 0x1829D:
        return Line(t, PICTURE, "FNumber", line) ? DecimalRational(line.c_str(), "F") : "";
    case 0x19204:
        return Line(t, PICTURE, "ExpBias", line) ? DecimalRational(line.c_str(), "") : "";
    case 0x19286: {
        const BYTE* user = FindValue(t, "[user]", NULL);
        if (!user || t.segEnd - user < 18)
            return "";
        // The comment field starts 18 bytes into the block and holds up to 117 characters before a
        // NUL, the same field that CTagCopier::CopyJfifText fills (bytes 18 to 135, the last one
        // kept zero).
        const BYTE* c = user + 18;
        size_t len = 0;
        while (len < 117 && c + len < t.segEnd && c[len])
            ++len;
        // Exif user comments begin with an 8-byte character code; all zeros means undefined.
        // Blanks then fill the value to 8 + 117 = 125 bytes whatever the comment's length, so 5
        // characters are followed by 112 blanks.
        std::vector<BYTE> bytes(8, 0x00);
        bytes.insert(bytes.end(), c, c + len);
        bytes.resize(std::max<size_t>(bytes.size(), 125), 0x20);
        return Hex(bytes.data(), bytes.size());
    }
    case 0x20200: {
        const BYTE* user = FindValue(t, "[user]", NULL);
        if (!user || t.segEnd - user < 0xE4)
            return "";
        // Read as signed, so bytes from 0x80 up are negative and give no value, like 0. A 2 here
        // with a 1 behind it yields "3 1 2".
        signed char flag = static_cast<signed char>(user[0xE2]);
        if (flag <= 0)
            return "";
        return "3 " + std::to_string(static_cast<signed char>(user[0xE3])) + " " +
               std::to_string(flag);
    }
    case 0x20201:
        return Number(t, "Resolution", n) ? std::to_string(n) : "";
    case 0x20202:
        return Number(t, "Macro", n) ? std::to_string(n) : "";
    case 0x20203:
        return Number(t, "ColorMode", n) ? std::to_string(n) : "";
    case 0x20204:
        return Line(t, PICTURE, "Zoom", line) ? DecimalRational(line.c_str(), "x") : "";
    case 0x20207:
        return Line(t, CAMERA, "Type", line) ? line : "";
    case 0x20209:
        return Line(t, CAMERA, "ID", line)
                   ? Hex(reinterpret_cast<const BYTE*>(line.data()), line.size()) : "";
    case 0x2101A:
        return Line(t, CAMERA, "Serial#", line) ? line : "";
    default:
        return "";
    }
}

namespace {
// A value still to be handed to its node. The text is kept as an index because g_texts moves its
// strings when it grows, and a short string may hold its characters inside the moved object.
struct Slot {
    tagTAGNODE* node;
    size_t text;
};
std::vector<Slot> g_slots;
}

// Follows the Exif pointer at level 0 and the maker note pointer at level 1, whose pValue is the
// child list. Other nodes end up with a null pValue here; those with a text are noted in g_slots,
// and ConvertJfifToExif sets their pointers afterwards.
void FillJfifValues(tagTAGNODE* nodes, const CImgFormat* picture, int level)
{
    for (tagTAGNODE* n = nodes; n && !IsEndNode(n); ++n) {
        if ((level == 0 && n->dwTag == 0x8769) || (level == 1 && n->dwTag == 0x927C)) {
            FillJfifValues(static_cast<tagTAGNODE*>(const_cast<void*>(n->pValue)), picture,
                           level + 1);
            continue;
        }
        std::string text = GetJfifTagText(static_cast<WORD>(n->dwTag), level, picture);
        n->pValue = NULL;
        if (!text.empty()) {
            g_texts.push_back(text);
            g_slots.push_back({n, g_texts.size() - 1});
        }
    }
}

void ConvertJfifToExif(tagOUTBUF* out, tagTAGNODE* tmpl, tagTAGNODE* list,
                       const CImgFormat* picture, const BITMAPINFOHEADER* header, BOOL intel)
{
    BYTE* head = OutAppend(out, 8);
    if (!head)
        return;
    memcpy(head, intel ? "II" : "MM", 2);
    Put16(head + 2, 42, intel);
    Put32(head + 4, 8, intel);
    int width = header->biWidth, height = std::abs(header->biHeight);
    // Aims at strips of at most 64 KB, but at least one row, then lowers the row count until it
    // divides the height, so that all strips are equally long. At 640 x 480 a row has 1920 bytes,
    // 34 rows fit, and 32 is the first divisor of 480: 15 strips of 61440 bytes.
    int rows = std::min(height, std::max(1, 65536 / std::max(1, 3 * width)));
    while (rows > 1 && height % rows)
        --rows;
    // Static, so the texts handed to the template's nodes stay in place after the return, until
    // the next conversion overwrites them.
    static std::string w, h, r, counts;
    w = std::to_string(width);
    h = std::to_string(height);
    r = std::to_string(rows);
    counts.clear();
    for (int i = 0; i < height / std::max(rows, 1); ++i)
        counts += (i ? " " : "") + std::to_string(rows * width * 3);
    SetNodeText(tmpl, 0x0100, w.c_str());
    SetNodeText(tmpl, 0x0101, h.c_str());
    SetNodeText(tmpl, 0x0111, counts.c_str());
    SetNodeText(tmpl, 0x0117, counts.c_str());
    SetNodeText(tmpl, 0x0116, r.c_str());
    SetNodeText(tmpl, 0x0131, SoftwareText());
    SetNodeText(tmpl, 0x0132, CurrentDateText());
    tagTAGNODE* exif = ChildOf(tmpl, 0x8769);
    SetNodeText(exif, 0xA002, w.c_str());
    SetNodeText(exif, 0xA003, h.c_str());
    WriteMergedIFD(out, tmpl, NULL, intel, NULL, NULL, 0);

    // The texts first, then the pointers, so that no node points into a
    // vector that still grows.
    g_texts.clear();
    g_slots.clear();
    FillJfifValues(list, picture, 0);
    for (const Slot& slot : g_slots)
        slot.node->pValue = g_texts[slot.text].c_str();
}
