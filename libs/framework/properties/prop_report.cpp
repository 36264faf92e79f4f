// The Detail page's report: the labelled tags of the main and Exif IFDs
// read straight from the file.
#include <kemuifrw/properties.h>
#include <tagread2.h>
#include "../core/resources.h"
#include <math.h>
#include <string.h>

namespace {
// Reads the Exif data of a file into two parallel lists of labels and values, and on request into
// a map of raw numbers. KemExifReport maps the file and lets the TIFF library walk its
// directories, calling Visit for each entry. Visit asks LabelOf which directory and label apply,
// keeps the numbers through KeepItem and has ExifValue or Unquoted write the text. Entries point
// into the mapped file, so all of this must finish before it is unmapped.
struct Label {
    WORD tag;
    UINT text;
};
const Label kMain[] = {{270, 20267}, {271, 20265}, {272, 20266}, {274, 20386}, {305, 20516}, {306, 20199}};
const Label kExif[] = {
    {0x829A, 20194}, {0x829D, 20196}, {0x8822, 20193}, {0x8827, 20283}, {0x9000, 20184}, {0x9003, 20154},
    {0x9004, 20153}, {0x9204, 20189}, {0x9205, 20317}, {0x9207, 20324}, {0x9208, 20299}, {0x9209, 20218},
    {0x920A, 20297}, {0x9286, 20583}, {0xA000, 20538}, {0xA001, 20094}, {0xA401, 20135}, {0xA402, 20192},
    {0xA403, 20590}, {0xA404, 20170}, {0xA406, 20468}, {0xA407, 20240}, {0xA408, 20108}, {0xA409, 20460},
    {0xA40A, 20498},
};
// Tags whose value is a code for a word. Each has its pairs in the table behind KemExifEnumText; a
// tag added here without pairs there shows as a bare number, and without a label in kExif it does
// not appear at all.
const WORD kEnumerated[] = {0x9207, 0xA001, 0xA401, 0xA402, 0xA403, 0xA406, 0xA407, 0xA408, 0xA409, 0xA40A, 0x9208, 0x8822};

// What Visit receives through the library's untyped context pointer. The pointers belong to the
// caller of KemExifReport, and items may be null.
struct Walk {
    CStringArray* labels;
    CStringArray* values;
    std::map<DWORD, PLGIIP_EXIFINFO>* items;
};

// The entry's numbers in host order when they fit 12 bytes.
void KeepItem(const CTiffFormat* tiff, const IIF_EXIF::tagIFDE* entry, std::map<DWORD, PLGIIP_EXIFINFO>& items)
{
    WORD type = tiff->ToHost16(entry->wType);
    DWORD count = tiff->ToHost32(entry->dwCount);
    int bytes = GetEntryValueSize(type, count);
    // Text (2) and undefined bytes (7) are not numbers. The zero count must go here, because count
    // is a divisor below.
    if (type == 2 || type == 7 || count == 0 || bytes <= 0 || bytes > 12)
        return;
    const BYTE* p = (const BYTE*)&entry->dwValue;
    // TIFF keeps values of up to 4 bytes inside the entry itself; larger ones lie elsewhere and
    // the entry holds their offset.
    if (bytes > 4) {
        void* at = nullptr;
        if (tiff->GetIFDEDataAddr(&at, entry) != S_OK)
            return;
        p = (const BYTE*)at;
    }
    PLGIIP_EXIFINFO e = {};
    e.dwTag = tiff->ToHost16(entry->wTag);
    e.dwType = type;
    e.dwCount = count;
    // Size of one number: three longs give 12 / 3 = 4, one rational 8 / 1 = 8. A second rational
    // would make 16 bytes, which is already refused above.
    int unit = bytes / (int)count;
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* v = p + i * unit;
        if (unit == 1)
            e.value.b[i] = v[0];
        else if (unit == 2)
            e.value.w[i] = tiff->ToHost16(*(const WORD*)v);
        else if (unit == 4)
            e.value.dw[i] = tiff->ToHost32(*(const DWORD*)v);
        else if (unit == 8 && i == 0) {
            // A rational is two 32-bit numbers, so each half is put in host order by itself and
            // the numerator stays first.
            e.value.dw[0] = tiff->ToHost32(*(const DWORD*)v);
            e.value.dw[1] = tiff->ToHost32(*(const DWORD*)(v + 4));
        }
    }
    // A tag met twice keeps its last entry.
    items[e.dwTag] = e;
}

UINT LabelOf(const CTiffFormat* tiff, const IIF_EXIF::tagIFDE* entry, const IIF_EXIF::KEYLIST& path, bool* exif)
{
    CString ifd;
    GetIFDNameString(ifd, path);
    WORD tag = tiff->ToHost16(entry->wTag);
    *exif = ifd == "Exif";
    // Directories are told apart by the library's name for them, and each has its own label table.
    // *exif is set even when no label is found, as Visit needs it for unlabelled entries too.
    if (ifd == "0th IFD") {
        for (const Label& l : kMain)
            if (l.tag == tag)
                return l.text;
    } else if (*exif) {
        for (const Label& l : kExif)
            if (l.tag == tag)
                return l.text;
    }
    return 0;
}

CString Unquoted(const CTiffFormat* tiff, const IIF_EXIF::tagIFDE* entry)
{
    CString text;
    tiff->GetValueString(text, entry, FALSE);
    text.TrimRight(' ');   // the library ends a list of numbers with a blank
    return text;
}

// A single unsigned rational in lowest terms (an exposure of 4/300 is
// 1/75); any other value as the library writes it.
CString ReducedRational(const CTiffFormat* tiff, const IIF_EXIF::tagIFDE* entry)
{
    void* at = nullptr;
    if (tiff->ToHost16(entry->wType) != 5 || tiff->ToHost32(entry->dwCount) != 1 ||
        tiff->GetIFDEDataAddr(&at, entry) != S_OK || !at)
        return Unquoted(tiff, entry);
    DWORD n = tiff->ToHost32(((const DWORD*)at)[0]), d = tiff->ToHost32(((const DWORD*)at)[1]);
    // A zero on either side cannot be reduced sensibly and is left to the library's own text.
    if (!n || !d)
        return Unquoted(tiff, entry);
    DWORD a = n, b = d;
    // Euclid's algorithm; a ends as the greatest common divisor. For 4 and 300 the first step only
    // swaps them, the second leaves 4, and the result is 1/75.
    while (b) {
        DWORD r = a % b;
        a = b;
        b = r;
    }
    CString text;
    text.Format("%lu/%lu", (unsigned long)(n / a), (unsigned long)(d / a));
    return text;
}

CString ExifValue(const CTiffFormat* tiff, const IIF_EXIF::tagIFDE* entry)
{
    WORD tag = tiff->ToHost16(entry->wTag);
    // Looked up before the switch, so a tag in this list does not reach a case below.
    for (WORD e : kEnumerated)
        if (e == tag)
            return KemExifEnumText(tag, (DWORD)tiff->GetValueInteger(entry));
    CString text;
    switch (tag) {
    case 0x829A:
        return ReducedRational(tiff, entry) + KemFrwText(20577);
    case 0x829D:
        text.Format("F%.1f", tiff->GetValueFloat(entry));
        return text;
    case 0x9000:
    case 0xA000:
        // The version is four characters stored in the entry's value field, so they are read as
        // bytes without any change of byte order.
        return KemExifVersionText((const BYTE*)&entry->dwValue);
    case 0x9204:
        text.Format("%.2f", tiff->GetValueFloat(entry));
        return text;
    // The f-number is 2 to the power of half the stored value: 4 gives F4.0, 3 gives F2.8.
    case 0x9205:
        // Stored in APEX units; shown as the f-number it stands for.
        text.Format("F%.1f", pow(2.0, tiff->GetValueFloat(entry) / 2));
        return text;
    case 0x9209:
        return KemExifFlashText((DWORD)tiff->GetValueInteger(entry));
    case 0x920A:
        text.Format("%.2f %s", tiff->GetValueFloat(entry), (LPCSTR)KemFrwText(20573));
        return text;
    case 0x9286: {
        // The count is the file's word: only the bytes inside the data count.
        DWORD count = tiff->ToHost32(entry->dwCount);
        DWORD at = tiff->ToHost32(entry->dwValue);
        UINT64 size = tiff->GetDataSize();
        // Up to 4 bytes would sit in the entry itself and dwValue would not be an offset; so few
        // bytes could not hold a comment's 8-byte code anyway.
        if (count <= 4 || at >= size)
            return CString();
        // Subtracting cannot wrap, since at is below size here. With 1000 bytes of data, offset
        // 990 and count 50, 10 bytes remain.
        if (count > size - at)
            count = (DWORD)(size - at);
        return KemExifUserCommentText((const BYTE*)tiff->GetTiffHeader() + at, count);
    }
    default:
        return Unquoted(tiff, entry);
    }
}

int Visit(const CTiffFormat* tiff, IIF_EXIF::tagIFDE* entry, const IIF_EXIF::KEYLIST& path, const void* context)
{
    const Walk* walk = (const Walk*)context;
    bool exif = false;
    UINT label = LabelOf(tiff, entry, path, &exif);
    // Done before the label test, so the map also receives Exif entries that the report does not
    // show.
    if (exif && walk->items)
        KeepItem(tiff, entry, *walk->items);
    // Label and value are added together, which keeps equal indexes in both lists belonging to one
    // tag.
    if (label) {
        walk->labels->Add(KemFrwText(label));
        walk->values->Add(exif ? ExifValue(tiff, entry) : Unquoted(tiff, entry));
    }
    return 1;   // go on
}
} // namespace

BOOL KemExifReport(const char* path, CStringArray& labels, CStringArray& values,
                   std::map<DWORD, PLGIIP_EXIFINFO>* items)
{
    // Cleared before anything can fail, so a FALSE return leaves no rows of an earlier picture.
    // The items map is not cleared here.
    labels.RemoveAll();
    values.RemoveAll();
    CImgFile file;
    if (!path || file.MapToMemory(path, 0) != S_OK)
        return FALSE;
    CTiffFormat tiff;
    BOOL ok = file.GetTiffFormat(tiff) == S_OK;
    if (ok) {
        Walk walk = {&labels, &values, items};
        tiff.TraceIFD(Visit, &walk);
    }
    // Only now: the lists and the map hold their own copies, while the walk above read the mapping
    // directly.
    file.UnMapMemory();
    return ok;
}
