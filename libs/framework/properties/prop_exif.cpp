// Exif values in words: the summary rows of the Detail page and the
// special report values.
#include <kemuifrw/properties.h>
#include "../core/resources.h"
#include <string.h>

// Turns raw Exif numbers and bytes into display text, taking most words from the string resources.
// The single-value functions keep no state, and the report of the Detail page uses them for its
// values. KemExifSummary instead pulls each tag it needs through the caller's source function and
// fills eight rows, each with a fixed place. A tag the source does not deliver leaves its row
// empty, so a caller can tell "absent" from a value.
CString KemExifUserCommentText(const BYTE* data, DWORD count)
{
    // An Exif user comment starts with an 8-byte character code, so a count of 8 or less holds no
    // text. The text need not end in a zero, hence strnlen bounded by the remaining count.
    if (!data || count < 9)
        return CString();
    const char* text = (const char*)data + 8;
    CString result(text, (int)strnlen(text, count - 8));
    result.TrimRight();
    return result;
}

CString KemExifVersionText(const BYTE d[4])
{
    CString text;
    // Four ASCII digits are required; anything else gives an empty text.
    for (int i = 0; i < 4; ++i)
        if (d[i] < '0' || d[i] > '9')
            return text;
    int major = (d[0] - '0') * 10 + (d[1] - '0');
    // A trailing zero of the minor part is dropped: "0230" becomes 2.3, while "0221" becomes 2.21.
    int minor = d[3] == '0' ? d[2] - '0' : (d[2] - '0') * 10 + (d[3] - '0');
    text.Format("%d.%d", major, minor);
    return text;
}

CString KemExifFlashText(DWORD v)
{
    // Bit 5 means the camera has no flash, so the other bits are not looked at.
    if (v & 0x20)
        return KemFrwText(20358);
    CString text = KemFrwText(v & 1 ? 20220 : 20219);
    // Indexed by bits 3-4. The leading 0 is a filler that is not looked up, because mode 0 adds no
    // text. For example 0x19 has bit 0 set and mode 3, giving text 20220 followed by 20031.
    static const UINT modes[] = {0, 20099, 20100, 20031};
    if ((v >> 3) & 3)
        text += ", " + KemFrwText(modes[(v >> 3) & 3]);
    if (v & 0x40)
        text += ", " + KemFrwText(20438);
    // Bits 1-2 tell about returned light; only 2 and 3 add words, 0 and 1 stay silent.
    if (((v >> 1) & 3) == 2)
        text += ", " + KemFrwText(20452);
    else if (((v >> 1) & 3) == 3)
        text += ", " + KemFrwText(20451);
    return text;
}

namespace {
// One row of the lookup by tag and value together; the same value means different things under
// different tags, so neither is enough alone.
struct EnumValue {
    WORD tag;
    DWORD value;
    UINT text;
};
const EnumValue kEnums[] = {
    {0x9207, 0, 20580}, {0x9207, 1, 20033}, {0x9207, 2, 20073}, {0x9207, 3, 20525}, {0x9207, 4, 20341},
    {0x9207, 5, 20327}, {0x9207, 6, 20326}, {0x9207, 255, 20325},
    {0xA001, 1, 20526}, {0xA001, 65535, 20562},
    {0xA401, 0, 20362}, {0xA401, 1, 20136},
    {0xA402, 0, 20188}, {0xA402, 1, 20191}, {0xA402, 2, 20032},
    {0xA403, 0, 20591}, {0xA403, 1, 20592}, {0xA403, 2, 20032},
    {0xA406, 0, 20528}, {0xA406, 1, 20469}, {0xA406, 2, 20471}, {0xA406, 3, 20470},
    {0xA407, 0, 20359}, {0xA407, 1, 20244}, {0xA407, 2, 20243}, {0xA407, 3, 20242}, {0xA407, 4, 20241},
    {0xA408, 0, 20361}, {0xA408, 1, 20110}, {0xA408, 2, 20109},
    {0xA409, 0, 20361}, {0xA409, 1, 20462}, {0xA409, 2, 20461},
    {0xA40A, 0, 20361}, {0xA40A, 1, 20515}, {0xA40A, 2, 20252},
    {0x9208, 0, 20580}, {0x9208, 1, 20156}, {0x9208, 2, 20222}, {0x9208, 3, 20561}, {0x9208, 4, 20218},
    {0x9208, 9, 20215}, {0x9208, 10, 20077}, {0x9208, 11, 20496}, {0x9208, 12, 20157}, {0x9208, 13, 20155},
    {0x9208, 14, 20113}, {0x9208, 15, 20593}, {0x9208, 17, 20529}, {0x9208, 18, 20530}, {0x9208, 19, 20531},
    {0x9208, 20, 20141}, {0x9208, 21, 20142}, {0x9208, 22, 20143}, {0x9208, 23, 20140}, {0x9208, 24, 20284},
    {0x9208, 255, 20392},
    {0x8822, 0, 20364}, {0x8822, 1, 20313}, {0x8822, 2, 20363}, {0x8822, 3, 20024}, {0x8822, 4, 20502},
    {0x8822, 5, 20126}, {0x8822, 6, 20007}, {0x8822, 7, 20414}, {0x8822, 8, 20288},
};

// The first number of an item as an integer, whatever its field type.
long Integer(const PLGIIP_EXIFINFO& e)
{
    // The value is read at the width of its field type, so that bytes next to a short one do not
    // leak into the number. A rational falls to the default and gives only its numerator.
    switch (e.dwType) {
    case 1: case 7: return e.value.b[0];
    case 3: return e.value.w[0];
    case 8: return e.value.s[0];
    case 9: return e.value.l[0];
    default: return (long)e.value.dw[0];
    }
}
} // namespace

CString KemExifEnumText(WORD tag, DWORD value)
{
    for (const EnumValue& e : kEnums)
        if (e.tag == tag && e.value == value)
            return KemFrwText(e.text);
    // A pair missing from the table is shown as its plain number, so an unlisted value is still
    // visible.
    CString text;
    text.Format("%d", (int)value);
    return text;
}

void KemExifSummary(const KemExifSource& source, CString rows[8])
{
    for (int i = 0; i < 8; ++i)
        rows[i].Empty();
    // Clears the item before each question, so no number of an earlier tag survives in a reused
    // variable. An unset source counts as "tag absent".
    auto ask = [&](DWORD tag, PLGIIP_EXIFINFO& e) {
        memset(&e, 0, sizeof e);
        return source && source(tag, &e);
    };
    PLGIIP_EXIFINFO e, m, z;
    if (ask(0x8822, e))
        rows[0].Format("%d", (int)Integer(e));
    // Both halves must be nonzero: this avoids dividing by zero and leaves the row empty for a
    // meaningless 0.
    if (ask(0x829D, e) && e.value.dw[0] && e.value.dw[1])
        rows[1].Format("%s%.1f", (LPCSTR)KemFrwText(20223), (double)e.value.dw[0] / e.value.dw[1]);
    if (ask(0x829A, e) && e.value.dw[0] && e.value.dw[1]) {
        DWORD n = e.value.dw[0], d = e.value.dw[1];
        // Integer division separates exposures of a second or more from shorter ones. 10/4 gives 2
        // and shows as 2.5; 4/300 gives 0 and shows as 1/75.0.
        if (n / d > 0)
            rows[2].Format("%.1f %s", (double)n / d, (LPCSTR)KemFrwText(20577));
        else
            rows[2].Format("%d/%.1f %s", 1, (double)d / n, (LPCSTR)KemFrwText(20577));
    }
    // Signed, as the bias may be negative. Zero is a real value here, so unlike the rows above it
    // prints 0.0 instead of staying empty.
    if (ask(0x9204, e))
        rows[3].Format("%.1f", e.value.l[0] && e.value.l[1] ? (double)e.value.l[0] / e.value.l[1] : 0.0);
    if (ask(0x8827, e))
        rows[4].Format("%d", (int)Integer(e));
    if (ask(0x920A, e) && e.value.dw[0] && e.value.dw[1]) {
        // The focal length is scaled by 43.2 over the size in tag 0x0205, and 0.5 is added so that
        // the cast rounds. With 8/1 and 9/1 that is 38.4 + 0.5, shown as 38.
        if (ask(0x0205, m) && m.value.dw[0] && m.value.dw[1]) {
            // In double: the 32-bit product of the raw numbers overflows.
            double mm = (double)e.value.dw[0] * m.value.dw[1] * 43.2 / ((double)e.value.dw[1] * m.value.dw[0]) + 0.5;
            rows[5].Format("%d %s", (int)mm, (LPCSTR)KemFrwText(20573));
        } else if (ask(0xA405, m) && Integer(m) > 0) {
            // No maker note to size the frame: the file's own 35 mm figure.
            rows[5].Format("%d %s", (int)Integer(m), (LPCSTR)KemFrwText(20573));
        } else {
            // Nothing about the frame at all: the lens's focal length.
            rows[5].Format("%.1f %s", (double)e.value.dw[0] / e.value.dw[1], (LPCSTR)KemFrwText(20573));
        }
        // The zoom ratio is only a suffix to the focal length, so without a focal length it is not
        // shown.
        if (ask(0xA404, z) && z.value.dw[0] && z.value.dw[1]) {
            CString zoom;
            zoom.Format("  ( %s : %.1f )", (LPCSTR)KemFrwText(20171), (double)z.value.dw[0] / z.value.dw[1]);
            rows[5] += zoom;
        }
    }
    // Only bit 0, whether the flash fired, matters for this row.
    if (ask(0x9209, e))
        rows[6] = KemFrwText(Integer(e) & 1 ? 20382 : 20377);
    if (ask(0x0202, e))
        rows[7] = KemFrwText(Integer(e) ? 20382 : 20377);
}
