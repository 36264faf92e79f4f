// The slide show's rules without windows.
#include "slidecore.h"
#include <fnputil.h>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Holds the calculations behind the slide show: effect codes and their parameters, picture and
// window geometry, dates, orientation, sound slots and times, and the data written by the exports.
// The functions keep no state between calls; they work from their arguments and constant tables,
// so they can be called in any order. Unusable input mostly gives a plain fallback, such as an
// empty string, -1, FALSE or a default number. An effect code runs through three of them: its
// type, its number of steps and its parameters.
#define FOURCC(a, b, c, d) (((DWORD)(a) << 24) | ((DWORD)(b) << 16) | ((DWORD)(c) << 8) | (DWORD)(d))

// The same nine codes, in the same order, as the first nine entries of kSlideTransitionItems; the
// tenth entry there, code 0, is left out.
const DWORD kSlideRandomCodes[9] = {0x10001, 0x10002, 0x10004, 0x10003, 0x10005,
                                    0x10006, 0x100001, 0x100009, 0x10009};

const SlideTransitionItem kSlideTransitionItems[10] = {
    {20595, 0x10001}, {20596, 0x10002}, {20587, 0x10004}, {20257, 0x10003}, {20042, 0x10005},
    {20041, 0x10006}, {20435, 0x100001}, {20075, 0x100009}, {20175, 0x10009}, {20433, 0}};

// The high bits of a code choose the type, and the first test that matches wins. 0x10003 gives
// 'smpt', packed with its first letter in the highest byte: 0x736D7074.
DWORD SlideEffectType(DWORD code)
{
    if (code & 0x10000)
        return FOURCC('s', 'm', 'p', 't');
    if (code & 0x20000)
        return FOURCC('s', 'm', 'p', '4');
    if (code & 0x40000)
        return FOURCC('s', 'l', 'i', 'd');
    if (code & 0x80000)
        return FOURCC('p', 'u', 's', 'h');
    if (code & 0x100000)
        return FOURCC('s', 'm', 'p', '2');
    if (code & 0x200000)
        return FOURCC('s', 'm', 'p', '3');
    // From here the whole code is compared, not one bit, so 0x400002 would fall through to 'smpt'
    // at the end.
    if (code == 0x400001)
        return FOURCC('d', 's', 'l', 'v');
    if (code == 0x800001)
        return FOURCC('m', 'p', 'l', 'o');
    if (code == 0x1000001)
        return FOURCC('x', 'p', 'l', 'o');
    return FOURCC('s', 'm', 'p', 't');
}

int SlideStepCount(DWORD code)
{
    return (code & 0x20000) ? 600 : 60;
}

// Writes the parameters of an effect to p and returns how many there are. Up to three are written,
// so p needs room for three; on 0 it is left untouched.
int SlideEffectParams(DWORD code, SlideEffectParam* p)
{
    const DWORD wpID = FOURCC('w', 'p', 'I', 'D'), vert = FOURCC('v', 'e', 'r', 't'),
                hori = FOURCC('h', 'o', 'r', 'i');
    struct Row {
        DWORD code;
        int n;
        SlideEffectParam p[3];
    };
    static const Row table[] = {
        {0x10001, 1, {{wpID, 2}}},
        {0x10002, 1, {{wpID, 1}}},
        {0x10003, 2, {{wpID, 2}, {vert, 16}}},
        {0x10004, 2, {{wpID, 1}, {hori, 16}}},
        {0x10005, 1, {{wpID, 21}}},
        {0x10006, 1, {{wpID, 22}}},
        {0x10007, 1, {{wpID, 41}}},
        {0x10008, 1, {{wpID, 42}}},
        {0x10009, 3, {{wpID, 3}, {vert, 8}, {hori, 8}}},
        {0x1000A, 1, {{wpID, 7}}},
        {0x1000B, 1, {{wpID, 8}}},
        {0x1000C, 1, {{wpID, 43}}},
        {0x1000D, 1, {{wpID, 44}}},
        {0x1000E, 1, {{wpID, 47}}},
        {0x1000F, 1, {{wpID, 48}}},
        {0x10010, 1, {{wpID, 72}}},
    };
    // Codes listed one by one come first: 0x10009 gives three parameters, wpID 3, vert 8 and hori
    // 8.
    for (const Row& r : table)
        if (r.code == code) {
            for (int i = 0; i < r.n; ++i)
                p[i] = r.p[i];
            return r.n;
        }
    static const DWORD matrix[] = {301, 302, 303, 310, 320, 328, 350, 352};
    static const DWORD iris[] = {101, 102, 103, 107, 111, 128, 130, 131, 119};
    static const DWORD radial[] = {201, 207, 245, 223, 231, 233};
    // In the ranges below, the low part of the code counts from 1 into a table, so 0x20003 gives
    // matrix[2], 303. Each range must end where its table ends; a longer range would read past it.
    if (code >= 0x20001 && code <= 0x20008) {
        p[0] = {wpID, matrix[code - 0x20001]};
        return 1;
    }
    if (code >= 0x40001 && code <= 0x40003) {
        // The values sit in the upper 16 bits: 0x40002 gives 90 << 16, which is 5898240.
        static const DWORD angles[] = {0, 90u << 16, 45u << 16};
        p[0] = {FOURCC('a', 'n', 'g', 'l'), angles[code - 0x40001]};
        return 1;
    }
    if (code >= 0x80001 && code <= 0x80004) {
        p[0] = {FOURCC('f', 'r', 'o', 'm'), code - 0x80000};
        return 1;
    }
    if (code >= 0x100001 && code <= 0x100009) {
        p[0] = {wpID, iris[code - 0x100001]};
        return 1;
    }
    if (code >= 0x200001 && code <= 0x200006) {
        p[0] = {wpID, radial[code - 0x200001]};
        return 1;
    }
    return 0;
}

// Tells which step is due after the elapsed time. With two steps or more the result runs from 2 to
// steps, and the last is given once the duration is reached or is 0. For 60 steps over 1000 ms,
// 500 ms gives 1 + 500 * 59 / 1000 = 30.
int SlideStepAt(DWORD elapsed, DWORD duration, int steps)
{
    if (steps < 2)
        return steps;
    if (duration == 0 || elapsed >= duration)
        return steps;
    // Multiplied in 64 bits, since a long time multiplied by the steps can pass 32 bits.
    ULONGLONG span = (ULONGLONG)elapsed * (DWORD)(steps - 1);
    int step = 1 + (int)(span / duration);
    return step < 2 ? 2 : (step > steps ? steps : step);
}

// Centres a W x H picture in a w x h area, scaled by the share of SW x SH that the area takes up.
// An 800 x 600 picture in 512 x 384 out of 1024 x 768 is taken at 50%, 400 x 300, and lands at
// left 56, top 42. A size of zero or less gives an empty rectangle.
RECT SlideFitRect(int W, int H, int w, int h, int SW, int SH)
{
    RECT r = {0, 0, 0, 0};
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0 || SW <= 0 || SH <= 0)
        return r;
    // The share is cut to a whole percentage first: 500 out of 1024 counts as 48%.
    LONGLONG sw = (LONGLONG)W * ((LONGLONG)w * 100 / SW) / 100;
    LONGLONG sh = (LONGLONG)H * ((LONGLONG)h * 100 / SH) / 100;
    if (sw < 1)
        sw = 1;
    if (sh < 1)
        sh = 1;
    LONGLONG fw = sw, fh = sh;
    if (sw > w || sh > h) {
        // Compares the proportions by cross-multiplying, to find the side that limits the size. A
        // scaled size of 1000 x 250 in 512 x 384 is limited by its width and becomes 512 x 128.
        if ((LONGLONG)h * sw >= (LONGLONG)w * sh) {
            fw = w;
            fh = sh * w / sw;
        } else {
            fh = h;
            fw = sw * h / sh;
        }
    }
    if (fw < 1)
        fw = 1;
    if (fh < 1)
        fh = 1;
    r.left = (LONG)(w / 2 - fw / 2);
    r.top = (LONG)(h / 2 - fh / 2);
    r.right = r.left + (LONG)fw;
    r.bottom = r.top + (LONG)fh;
    return r;
}

COleDateTime ParseShotDateText(const char* text)
{
    CString date(text ? text : "");
    date.TrimRight();
    // A date without a time is read as midnight.
    if (date.GetLength() == 10)
        date += " 00:00:00";
    if (date.GetLength() == 19) {
        // The separators are not read: a stored "YYYY/MM/DD" is as good as
        // the Exif form.
        char buf[20];
        // The 19 characters and their terminator fill the buffer exactly, which is why the length
        // is tested first.
        memcpy(buf, (const char*)date, 20);
        buf[4] = buf[7] = buf[13] = buf[16] = ':';
        buf[10] = ' ';
        return ParseExifDate(buf);
    }
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    return invalid;
}

// Order 0 is month, day, year; 1 is day, month, year; anything else puts the year first. An
// invalid date gives an empty text.
CString FormatShotDateIn(const COleDateTime& value, int order, const char* separator)
{
    CString text;
    if (value.GetStatus() != COleDateTime::valid)
        return text;
    const char* sep = separator && *separator ? separator : "/";
    if (order == 0)
        text.Format("%02d%s%02d%s%04d", value.GetMonth(), sep, value.GetDay(), sep, value.GetYear());
    else if (order == 1)
        text.Format("%02d%s%02d%s%04d", value.GetDay(), sep, value.GetMonth(), sep, value.GetYear());
    else
        text.Format("%04d%s%02d%s%02d", value.GetYear(), sep, value.GetMonth(), sep, value.GetDay());
    return text;
}

// Turns "2004:07:15 10:20:30" into "2004/07/15": the colons are replaced, the time is cut off at
// the blank and the three numbers are checked.
CString SlideDateFromExif(const char* text)
{
    CString date(text ? text : "");
    date.Replace(':', '/');
    int blank = date.Find(' ');
    if (blank >= 0)
        date = date.Left(blank);
    // Only what the text holds is read: a shorter text is no date.
    if (date.GetLength() < 10)
        return CString();
    auto digits = [&](int at, int n, int lo, int hi) {
        int v = 0;
        for (int i = at; i < at + n; ++i) {
            if (date[i] < '0' || date[i] > '9')
                return false;
            v = v * 10 + (date[i] - '0');
        }
        return v >= lo && v <= hi;
    };
    if (!digits(0, 4, 1900, 3000) || !digits(5, 2, 1, 12) || !digits(8, 2, 1, 31))
        return CString();
    return date.Left(10);
}

// Code 0 stands for no turn. Codes other than these four give -1, which ComposeOrientation passes
// on as a refusal.
int OrientationAngle(int code)
{
    switch (code) {
    case 0: return 0;
    case 6: return 90;
    case 3: return 180;
    case 8: return 270;
    }
    return -1;
}

int ComposeOrientation(int pending, int degrees)
{
    int angle = OrientationAngle(pending);
    if (angle < 0 || (degrees != 90 && degrees != 180 && degrees != 270))
        return -1;
    // Indexed by quarter turns, the reverse of OrientationAngle. Code 6 turned by a further 270
    // degrees makes 360, which wraps to 0 and gives code 0.
    static const int codes[4] = {0, 6, 3, 8};
    return codes[((angle + degrees) % 360) / 90];
}

// Fits a size into 80 x 60 without ever enlarging it: 1600 x 900 becomes 80 x 45.
SIZE SlideThumbSize(int W, int H)
{
    SIZE s = {W, H};
    if (W <= 0 || H <= 0)
        return SIZE{0, 0};
    if (W <= 80 && H <= 60)
        return s;
    // Wider than 4:3, so the width is the limit; otherwise the height is.
    if ((LONGLONG)H * 4 < (LONGLONG)W * 3) {
        s.cx = 80;
        s.cy = (LONG)((LONGLONG)H * 80 / W);
    } else {
        s.cx = (LONG)((LONGLONG)W * 60 / H);
        s.cy = 60;
    }
    // A panorama keeps at least one row (and a tower one column).
    if (s.cx < 1)
        s.cx = 1;
    if (s.cy < 1)
        s.cy = 1;
    return s;
}

CString LinkedSoundPath(const char* path)
{
    CString p(path ? path : "");
    int slash = p.ReverseFind('\\');
    int dot = p.ReverseFind('.');
    // Only a dot after the last backslash starts an extension; otherwise "C:\a.b\pic" would be cut
    // inside its folder name.
    if (dot > slash)
        p = p.Left(dot);
    return p + ".wav";
}

// Fits a picture of 840 x 800 proportions into the window less 160 rows at the bottom, then places
// the player and buttons relative to it.
SlidePreviewLayout SlidePreviewLayoutFor(int W, int H, int buttonWidth)
{
    const int bw = 840, bh = 800;
    SlidePreviewLayout l = {};
    int A = H - 160;
    int c, d;
    // The tighter side decides: 90% of the free height or 95% of the width. A window of 1000 x 960
    // leaves 800 rows, so the picture is 756 x 720.
    if ((LONGLONG)A * bw < (LONGLONG)bh * W) {
        d = A * 90 / 100;
        c = bw * d / bh;
    } else {
        c = W * 95 / 100;
        d = bh * c / bw;
    }
    l.picture.left = W / 2 - c / 2;
    l.picture.top = A / 2 - d / 2;
    l.picture.right = l.picture.left + c;
    l.picture.bottom = l.picture.top + d;
    // The offsets are measured on the 840 x 800 picture and scaled with it, so they must change
    // together with bw and bh.
    l.player.left = l.picture.left + c * 71 / bw;
    l.player.top = l.picture.top + d * 62 / bh;
    l.player.right = l.player.left + c * 704 / bw;
    l.player.bottom = l.player.top + d * 528 / bh;
    l.buttons.x = l.player.right - buttonWidth;
    l.buttons.y = l.picture.top + d * 620 / bh;
    return l;
}

// Shares the total among count + 1 parts and takes 1000 ms off each: 60000 ms with a count of 9
// gives 5000. Raising a negative count to 0 keeps the divisor at 1 or more.
int SlideFrameTimeForTotal(int totalMs, int count)
{
    if (count < 0)
        count = 0;
    return totalMs / (count + 1) - 1000;
}

int SlideDurationFromText(const char* text)
{
    // An empty or zero edit never gives a frame time of 0 ms.
    unsigned v = (unsigned)strtol(text ? text : "", NULL, 10);
    // A negative number turns into a huge unsigned one, so it gets the default of 3 just like 0,
    // text without a number and values above 60.
    return (v == 0 || v > 60) ? 3 : (int)v;
}

// Maps "sound1" to "sound10", in any letter case, to slots 0 to 9; other numbers give -1. At most
// two digits are read.
int SoundSlotOfValueName(const char* name)
{
    if (!name || _strnicmp(name, "sound", 5) != 0)
        return -1;
    const char* p = name + 5;
    if (p[0] < '0' || p[0] > '9')
        return -1;
    int n = p[0] - '0';
    if (p[1] >= '0' && p[1] <= '9')
        n = n * 10 + (p[1] - '0');
    return (n >= 1 && n <= 10) ? n - 1 : -1;
}

int CompactSlots(void** slots, int count)
{
    int filled = 0;
    for (int i = 0; i < count; ++i)
        if (slots[i]) {
            void* s = slots[i];
            // Cleared before it is stored again, so an entry already in its place survives being
            // moved onto itself. {a, null, b} becomes {a, b, null}, and 2 is returned.
            slots[i] = nullptr;
            slots[filled++] = s;
        }
    return filled;
}

bool SoundPathFits(const char* path)
{
    return path && *path && strlen(path) <= 255;
}

// Fractions of a second are dropped: 3725000 ms reads "01:02:05".
CString FormatSoundTime(DWORD ms)
{
    DWORD s = ms / 1000 % 3600;
    CString text;
    text.Format("%02u:%02u:%02u", (unsigned)(ms / 3600000), (unsigned)(s / 60), (unsigned)(s % 60));
    return text;
}

// ---- exports ----

CString SlideMovieTargetPath(const char* path)
{
    CString p = path ? path : "";
    // The ending is added, not exchanged: "a.avi" becomes "a.avi.mov".
    if (p.GetLength() < 4 || p.Right(4).CompareNoCase(".mov") != 0)
        p += ".mov";
    return p;
}

LONG SlideSampleDuration(int rateChoice)
{
    static const LONG durations[8] = {1800, 1200, 600, 300, 120, 60, 40, 20};
    // Choices 101 to 108 pick from the table, 1800 down to 20; any other choice gives 600.
    return rateChoice >= 101 && rateChoice <= 108 ? durations[rateChoice - 101] : 600;
}

BOOL SlideFrameSizeOf(int sizeChoice, SIZE* size)
{
    static const SIZE sizes[3] = {{160, 120}, {320, 240}, {640, 480}};
    if (sizeChoice < 201 || sizeChoice > 203)
        return FALSE;
    // A null size just asks whether the choice is valid.
    if (size)
        *size = sizes[sizeChoice - 201];
    return TRUE;
}

// Gives each sound its start times when all are played in turn, over and over, until pictureEnd.
// Durations of 10, 0 and 5 with an end of 25 start the first at 0 and 15, the third at 10, and the
// second not at all.
std::vector<std::vector<LONGLONG>> SlideSoundSchedule(const std::vector<LONG>& durations, LONGLONG pictureEnd)
{
    std::vector<std::vector<LONGLONG>> starts(durations.size());
    LONGLONG total = 0;
    for (LONG d : durations)
        total += d > 0 ? d : 0;
    // A total of 0 would keep the inner loop below from ever advancing.
    if (total <= 0)
        return starts;
    LONGLONG t = 0;
    for (size_t i = 0; i < durations.size() && t < pictureEnd; ++i) {
        if (durations[i] <= 0)
            continue;
        for (LONGLONG at = t; at < pictureEnd; at += total)
            starts[i].push_back(at);
        t += durations[i];
    }
    return starts;
}

// Builds the head of the slide data: 32 fixed bytes, then 8 bytes for each picture with its offset
// and length. It is put together in a local buffer and swapped in at the end, so a failure leaves
// out as it was.
BOOL BuildSlideDataHeader(const std::vector<ULONGLONG>& lengths, DWORD frameMs, DWORD totalMs, DWORD transition,
                          std::vector<BYTE>* out)
{
    const ULONGLONG limit = 0xFFFFFFFFull;
    size_t n = lengths.size();
    // The bound on n keeps the header's own size within 32 bits.
    if (!out || n == 0 || n > (limit - 32) / 8)
        return FALSE;
    ULONGLONG header = 32 + 8 * (ULONGLONG)n;
    std::vector<BYTE> bytes((size_t)header, 0);
    // Stores the low 32 bits of a value, lowest byte first, whatever the processor's byte order.
    auto put = [&](size_t at, ULONGLONG v) {
        for (int k = 0; k < 4; ++k)
            bytes[at + k] = (BYTE)(v >> (8 * k));
    };
    memcpy(bytes.data(), "slid", 4);
    put(4, header);
    put(8, frameMs);
    put(12, totalMs);
    put(16, transition);
    put(20, n);
    ULONGLONG at = header;
    for (size_t i = 0; i < n; ++i) {
        // Every picture must start and end within 32-bit offsets.
        if (lengths[i] > limit || at > limit - lengths[i])
            return FALSE;
        // Offsets count from the start of the file. For two pictures of 100 and 50 bytes the
        // header takes 48, so the entries are 48, 100 and 148, 50.
        put(32 + 8 * i, at);
        put(36 + 8 * i, lengths[i]);
        at += lengths[i];
    }
    out->swap(bytes);
    return TRUE;
}

namespace {

std::string Lower(const std::string& s)
{
    std::string l = s;
    // The cast matters: tolower is undefined for the negative values that a signed char can hold.
    for (char& c : l)
        c = (char)tolower((unsigned char)c);
    return l;
}

bool IsSaverLine(const std::string& line)
{
    size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    // Trims blanks and tabs around the name before the equals sign. With the sign at position 0
    // the search must not start at eq - 1, which would wrap round; such a line has no name and is
    // refused below.
    size_t a = line.find_first_not_of(" \t"), b = line.find_last_not_of(" \t", eq ? eq - 1 : 0);
    if (a == std::string::npos || a >= eq || b == std::string::npos || b < a)
        return false;
    return Lower(line.substr(a, b - a + 1)) == "scrnsave.exe";
}

} // namespace

// Puts the given line into the [boot] section and returns the whole text, every line ending in CR
// LF. The first pass finds the place, the second copies the lines and writes the new one exactly
// once.
std::string RewriteSystemIni(const std::string& text, const std::string& line)
{
    // Lines end with CR LF, LF or a lone CR; the last may have no break.
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        // CR LF is passed as one break; taken as two, it would add an empty line after each line.
        at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    auto isSection = [](const std::string& l) { return !l.empty() && l[0] == '['; };
    // Only the first six characters count, so "[Boot] x" matches and "[boot.description]" does
    // not.
    auto isBoot = [](const std::string& l) { return Lower(l).compare(0, 6, "[boot]") == 0; };
    // Where the line goes: over the first scrnsave.exe line of a [boot]
    // section, else just after the first [boot] header.
    size_t replace = lines.size(), header = lines.size();
    bool boot = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (isSection(lines[i])) {
            boot = isBoot(lines[i]);
            if (boot && header == lines.size())
                header = i;
        } else if (boot && IsSaverLine(lines[i]) && replace == lines.size()) {
            replace = i;
        }
    }
    std::string out;
    out.reserve(text.size() + line.size() + 16);
    bool written = false;
    boot = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (isSection(l))
            boot = isBoot(l);
        // The first saver line in a [boot] section is exchanged for the new one, and further ones
        // are dropped, so no older setting remains beside it.
        if (boot && !isSection(l) && IsSaverLine(l)) {
            if (!written) {
                out += line + "\r\n";
                written = true;
            }
            continue;
        }
        out += l + "\r\n";
        // Used only when the first pass found no line to replace; otherwise the new line waits for
        // that line's place.
        if (i == header && replace == lines.size() && !written) {
            out += line + "\r\n";
            written = true;
        }
    }
    // Without a [boot] section, as in an empty text, one is added at the end.
    if (!written)
        out += "[boot]\r\n" + line + "\r\n";
    return out;
}
