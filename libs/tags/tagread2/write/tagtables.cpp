#include "tagtables.h"
#include <string>

using IIF_EXIF::TAGNODE_END;
using IIF_EXIF::TAGNODE_CUT;

namespace {

enum { BYTE_ = 1, ASCII = 2, SHORT = 3, LONG = 4, RATIONAL = 5, UNDEFINED = 7, SRATIONAL = 10 };

const char* const FILLED = nullptr;
const char RES72[] = "72/1";
const char VERSION_0210[] = "0x30 0x32 0x31 0x30";
const char VERSION_0100[] = "0x30 0x31 0x30 0x30";
const char NO_DATE[] = "0000:00:00 00:00:00";
const char MAKER[] = "NORVANE ZEZARER CO,.LTD.";

#define NODE(tag, type, value) {tag, type, value, 0, 0}
#define CHILD(tag, child) {tag, LONG, child, 0, 0}
#define END(next) {TAGNODE_END, 0, next, 0, 0}
#define TAG(tag) {tag, 0, nullptr, 0, 0}

const char* Blank()
{
    static const std::string text = [] {
        std::string s;
        for (int i = 0; i < 8; ++i)
            s += "0x00 ";
        for (int i = 0; i < 117; ++i)
            s += "0x20 ";
        return s;
    }();
    return text.c_str();
}

// --- Exif JPEG ---------------------------------------------------------
tagTAGNODE jpegInterop[] = {
    NODE(0x0001, ASCII, "R98"), NODE(0x0002, UNDEFINED, VERSION_0100), END(nullptr)};
tagTAGNODE jpegIfd1[] = {
    NODE(0x0103, SHORT, "6"), NODE(0x011A, RATIONAL, RES72), NODE(0x011B, RATIONAL, RES72),
    NODE(0x0128, SHORT, "2"), NODE(0x0201, LONG, "0"), NODE(0x0202, LONG, "0"), END(nullptr)};
tagTAGNODE jpegExif[] = {
    NODE(0x9000, UNDEFINED, VERSION_0210), NODE(0x9003, ASCII, NO_DATE),
    NODE(0x9004, ASCII, NO_DATE), NODE(0x9101, UNDEFINED, "0x01 0x02 0x03 0x00"),
    NODE(0x9286, UNDEFINED, nullptr), NODE(0xA000, UNDEFINED, VERSION_0100),
    NODE(0xA001, SHORT, "1"), NODE(0xA002, LONG, FILLED), NODE(0xA003, LONG, FILLED),
    CHILD(0xA005, jpegInterop), END(nullptr)};
tagTAGNODE jpegIfd0[] = {
    NODE(0x010F, ASCII, MAKER), NODE(0x0110, ASCII, ""), NODE(0x0112, SHORT, "1"),
    NODE(0x011A, RATIONAL, RES72), NODE(0x011B, RATIONAL, RES72), NODE(0x0128, SHORT, "2"),
    NODE(0x0131, ASCII, FILLED), NODE(0x0132, ASCII, FILLED), NODE(0x0213, SHORT, "2"),
    CHILD(0x8769, jpegExif), END(jpegIfd1)};

// --- Exif TIFF ---------------------------------------------------------
tagTAGNODE tiffMaker[] = {NODE(0x0100, UNDEFINED, "0x00"), END(nullptr)};
tagTAGNODE tiffExif[] = {
    NODE(0x9000, UNDEFINED, VERSION_0210), NODE(0x9003, ASCII, NO_DATE),
    NODE(0x9004, ASCII, NO_DATE), {0x927C, UNDEFINED, tiffMaker, 0, 0},
    NODE(0x9286, UNDEFINED, nullptr), NODE(0xA000, UNDEFINED, VERSION_0100),
    NODE(0xA001, SHORT, "1"), END(nullptr)};
tagTAGNODE exifTiffIfd0[] = {
    NODE(0x0100, SHORT, FILLED), NODE(0x0101, SHORT, FILLED), NODE(0x0102, SHORT, "8 8 8"),
    NODE(0x0103, SHORT, "1"), NODE(0x0106, SHORT, "2"), NODE(0x010F, ASCII, MAKER),
    NODE(0x0110, ASCII, ""), NODE(0x0111, LONG, FILLED), NODE(0x0112, SHORT, "1"),
    NODE(0x0115, SHORT, "3"), NODE(0x0116, LONG, FILLED), NODE(0x0117, LONG, FILLED),
    NODE(0x011A, RATIONAL, RES72), NODE(0x011B, RATIONAL, RES72), NODE(0x011C, SHORT, "1"),
    NODE(0x0128, SHORT, "2"), NODE(0x0131, ASCII, FILLED), NODE(0x0132, ASCII, FILLED),
    CHILD(0x8769, tiffExif), END(nullptr)};

// --- TIFF --------------------------------------------------------------
tagTAGNODE tiffIfd0[] = {
    NODE(0x0100, SHORT, FILLED), NODE(0x0101, SHORT, FILLED), NODE(0x0102, SHORT, "8, 8, 8"),
    NODE(0x0103, SHORT, "1"), NODE(0x0106, SHORT, "2"), NODE(0x0111, LONG, FILLED),
    NODE(0x0112, SHORT, "1"), NODE(0x0115, SHORT, "3"), NODE(0x0116, LONG, FILLED),
    NODE(0x0117, LONG, FILLED), NODE(0x011A, RATIONAL, RES72), NODE(0x011B, RATIONAL, RES72),
    NODE(0x011C, SHORT, "1"), NODE(0x0128, SHORT, "2"), NODE(0x0131, ASCII, FILLED),
    END(nullptr)};

// --- patch lists -------------------------------------------------------
tagTAGNODE patchInterop[] = {
    NODE(0x0001, ASCII, "R98"), NODE(0x0002, UNDEFINED, VERSION_0100), END(nullptr)};
tagTAGNODE patchJpegIfd1[] = {
    NODE(0x0103, SHORT, "6"), NODE(0x0201, LONG, "0"), NODE(0x0202, LONG, "0"),
    NODE(0x011A, RATIONAL, RES72), NODE(0x011B, RATIONAL, RES72), NODE(0x0128, SHORT, "2"),
    END(nullptr)};
tagTAGNODE patchJpegIfd1New[] = {
    NODE(0x0103, SHORT, "6"), NODE(0x0201, LONG, "0"), NODE(0x0202, LONG, "0"),
    NODE(0x011A, RATIONAL, RES72), NODE(0x011B, RATIONAL, RES72), NODE(0x0128, SHORT, "2"),
    END(nullptr)};
tagTAGNODE patchJpegExif[] = {
    NODE(0x9101, UNDEFINED, "0x01 0x02 0x03 0x00"), NODE(0xA002, LONG, FILLED),
    NODE(0xA003, LONG, FILLED), CHILD(0xA005, patchInterop), END(nullptr)};
tagTAGNODE patchJpegExifNew[] = {
    NODE(0x9101, UNDEFINED, "0x01 0x02 0x03 0x00"), NODE(0xA002, LONG, FILLED),
    NODE(0xA003, LONG, FILLED), NODE(0xA401, SHORT, "1"), CHILD(0xA005, patchInterop),
    END(nullptr)};
tagTAGNODE patchJpegIfd0[] = {
    NODE(0x0131, ASCII, FILLED), NODE(0x0132, ASCII, FILLED), NODE(0x0213, SHORT, "2"),
    CHILD(0x8769, patchJpegExif), END(patchJpegIfd1)};
tagTAGNODE patchJpegIfd0New[] = {
    NODE(0x0131, ASCII, FILLED), NODE(0x0132, ASCII, FILLED), NODE(0x0213, SHORT, "2"),
    CHILD(0x8769, patchJpegExifNew), END(patchJpegIfd1New)};

tagTAGNODE patchTiffMaker[] = {NODE(0x0100, UNDEFINED, "0x00"), END(nullptr)};
tagTAGNODE patchTiffMakerNew[] = {NODE(0x0100, UNDEFINED, "0x00"), END(nullptr)};
tagTAGNODE patchTiffExif[] = {{0x927C, UNDEFINED, patchTiffMaker, 0, 0}, END(nullptr)};
tagTAGNODE patchTiffExifNew[] = {
    {0x927C, UNDEFINED, patchTiffMakerNew, 0, 0}, NODE(0xA401, SHORT, "1"), END(nullptr)};
#define TIFF_PATCH_IFD0(exif)                                                              \
    {NODE(0x0100, SHORT, FILLED), NODE(0x0101, SHORT, FILLED), NODE(0x0102, SHORT, "8, 8, 8"), \
     NODE(0x0103, SHORT, "1"), NODE(0x0106, SHORT, "2"), NODE(0x0111, LONG, FILLED),       \
     NODE(0x0115, SHORT, "3"), NODE(0x0116, LONG, FILLED), NODE(0x0117, LONG, FILLED),     \
     NODE(0x011C, SHORT, "1"), NODE(0x0131, ASCII, FILLED), NODE(0x0132, ASCII, FILLED),   \
     CHILD(0x8769, exif), END(nullptr)}
tagTAGNODE patchTiffIfd0[] = TIFF_PATCH_IFD0(patchTiffExif);
tagTAGNODE patchTiffIfd0New[] = TIFF_PATCH_IFD0(patchTiffExifNew);

// --- exclusion lists ---------------------------------------------------
tagTAGNODE exclJpeg[] = {
    TAG(0x0100), TAG(0x0101), TAG(0x0102), TAG(0x0103), TAG(0x0106), TAG(0x0111), TAG(0x0115),
    TAG(0x0116), TAG(0x0117), TAG(0x011C), TAG(0x0201), TAG(0x0202), TAG(0x0212), TAG(0xC4A5),
    END(nullptr)};
tagTAGNODE exclJpegRaw[] = {
    TAG(0x0100), TAG(0x0101), TAG(0x0102), TAG(0x0103), TAG(0x0106), TAG(0x0111), TAG(0x0115),
    TAG(0x0116), TAG(0x0117), TAG(0x011C), TAG(0x0201), TAG(0x0202), TAG(0x0212), END(nullptr)};
tagTAGNODE exclTiffExif[] = {
    TAG(0x9101), TAG(0x9102), TAG(0xA002), TAG(0xA003), TAG(0xA005), END(nullptr)};
tagTAGNODE exclTiff[] = {
    TAG(0x0201), TAG(0x0202), TAG(0x0211), TAG(0x0212), TAG(0x0213),
    {0x8769, LONG, exclTiffExif, 0, 0}, TAG(0xC4A5), {TAGNODE_CUT, 0, nullptr, 0, 0}};
tagTAGNODE exclTiffRaw[] = {
    TAG(0x0201), TAG(0x0202), TAG(0x0211), TAG(0x0212), TAG(0x0213),
    {0x8769, LONG, exclTiffExif, 0, 0}, {TAGNODE_CUT, 0, nullptr, 0, 0}};

// --- JFIF conversion ---------------------------------------------------
tagTAGNODE jfifMaker[] = {
    NODE(0x0200, LONG, nullptr), NODE(0x0201, SHORT, nullptr), NODE(0x0202, SHORT, nullptr),
    NODE(0x0203, SHORT, nullptr), NODE(0x0204, RATIONAL, nullptr), NODE(0x0207, ASCII, nullptr),
    NODE(0x0209, UNDEFINED, nullptr), NODE(0x101A, ASCII, nullptr),
    NODE(0xFFFE, SHORT, nullptr), END(nullptr)};
tagTAGNODE jfifExif[] = {
    NODE(0x9003, ASCII, nullptr), NODE(0x829A, RATIONAL, nullptr), NODE(0x9209, SHORT, nullptr),
    NODE(0x829D, RATIONAL, nullptr), NODE(0x9204, SRATIONAL, nullptr),
    NODE(0x9286, UNDEFINED, nullptr), {0x927C, UNDEFINED, jfifMaker, 0, 0}, END(nullptr)};
tagTAGNODE jfifIfd0[] = {NODE(0x010F, ASCII, nullptr), CHILD(0x8769, jfifExif), END(nullptr)};

struct BlankInit {
    BlankInit()
    {
        // The tables' user comments are the blank comment.
        FindNode(jpegExif, 0x9286)->pValue = Blank();
        FindNode(tiffExif, 0x9286)->pValue = Blank();
    }
} blankInit;

}

const char* BlankCommentText() { return Blank(); }

tagTAGNODE* ExifJpegTemplate() { return jpegIfd0; }
tagTAGNODE* ExifTiffTemplate() { return exifTiffIfd0; }
tagTAGNODE* TiffTemplate() { return tiffIfd0; }
tagTAGNODE* ExifJpegPatch(bool v0220) { return v0220 ? patchJpegIfd0New : patchJpegIfd0; }
tagTAGNODE* ExifTiffPatch(bool v0220) { return v0220 ? patchTiffIfd0New : patchTiffIfd0; }
tagTAGNODE* ExifJpegExclusions(bool raw) { return raw ? exclJpegRaw : exclJpeg; }
tagTAGNODE* ExifTiffExclusions(bool raw) { return raw ? exclTiffRaw : exclTiff; }
tagTAGNODE* JfifConversionList() { return jfifIfd0; }

tagTAGNODE* FindNode(tagTAGNODE* nodes, DWORD tag)
{
    for (tagTAGNODE* n = nodes; n && !IsEndNode(n); ++n)
        if (n->dwTag == tag)
            return n;
    return nullptr;
}

void SetNodeText(tagTAGNODE* nodes, DWORD tag, const char* text)
{
    if (tagTAGNODE* n = FindNode(nodes, tag))
        n->pValue = text;
}

tagTAGNODE* ChildOf(tagTAGNODE* nodes, DWORD tag)
{
    tagTAGNODE* n = FindNode(nodes, tag);
    return n ? static_cast<tagTAGNODE*>(const_cast<void*>(n->pValue)) : nullptr;
}
