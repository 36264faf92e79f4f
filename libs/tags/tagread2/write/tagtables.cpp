/*
 * Holds the tag lists that describe Exif JPEG, Exif TIFF and plain TIFF structures: templates,
 * patches, exclusions and a JFIF conversion list. A list is an array of nodes closed by a special
 * tag; a node's value is text, null or a pointer to a child list, and an end node's value links to
 * the next IFD's list. The accessors hand out the arrays themselves, not copies, so a value stored
 * through SetNodeText stays until overwritten and is seen by later users of that list. Nested
 * lists are reached with ChildOf and then searched on their own.
 */
#include "tagtables.h"
#include <tifftags.h>
#include <string>

using IIF_EXIF::TAGNODE_END;
using IIF_EXIF::TAGNODE_CUT;

namespace {

// The numbers are the field type codes of the TIFF standard, so they must not be renumbered.
enum { BYTE_ = 1, ASCII = 2, SHORT = 3, LONG = 4, RATIONAL = 5, UNDEFINED = 7, SRATIONAL = 10 };

// A null value: such a node has a tag and a type but no text until a caller stores one, for
// example with SetNodeText.
const char* const FILLED = nullptr;
// Rationals are written as numerator/denominator text; with resolution unit 2 (inch) this gives 72
// dots per inch.
const char RES72[] = "72/1";
// Values of type UNDEFINED are spelled as text too, one hex token per byte, so this one has four
// bytes.
const char VERSION_0210[] = "0x30 0x32 0x31 0x30";
const char VERSION_0100[] = "0x30 0x31 0x30 0x30";
const char NO_DATE[] = "0000:00:00 00:00:00";
const char MAKER[] = "NORVANE ZEZARER CO,.LTD.";

#define NODE(tag, type, value) {tag, type, value, 0, 0}
// The child list takes the place of the text in pValue. The type is fixed to LONG, as for an IFD
// pointer, so maker notes, which are UNDEFINED, spell out their node by hand.
#define CHILD(tag, child) {tag, LONG, child, 0, 0}
// The terminator also carries data: its value is the list of the next IFD in the chain, or null
// when the chain ends here.
#define END(next) {TAGNODE_END, 0, next, 0, 0}
// A node that only names a tag, with type 0 and no value, as the exclusion lists need.
#define TAG(tag) {tag, 0, nullptr, 0, 0}

// Builds the text of an empty Exif user comment: 8 zero bytes for the character code, then 117
// spaces, 125 bytes in all. At five characters per token the text is 625 characters long.
const char* Blank()
{
    // Built once, on the first call, so it is ready even when another static initialiser asks for
    // it early; the pointer returned refers to this one string and stays valid after the call.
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
    NODE(TAG_INTEROP_INDEX, ASCII, "R98"), NODE(TAG_INTEROP_VERSION, UNDEFINED, VERSION_0100),
    END(nullptr)};
// The thumbnail IFD: compression 6 is JPEG in TIFF terms, and the offset and byte count that
// locate the thumbnail start at 0.
tagTAGNODE jpegIfd1[] = {
    NODE(TAG_COMPRESSION, SHORT, "6"), NODE(TAG_X_RESOLUTION, RATIONAL, RES72),
    NODE(TAG_Y_RESOLUTION, RATIONAL, RES72),
    NODE(TAG_RESOLUTION_UNIT, SHORT, "2"), NODE(TAG_JPEG_IF_OFFSET, LONG, "0"),
    NODE(TAG_JPEG_IF_BYTE_COUNT, LONG, "0"), END(nullptr)};
// The user comment is null here and gets its text from blankInit below.
tagTAGNODE jpegExif[] = {
    NODE(TAG_EXIF_VERSION, UNDEFINED, VERSION_0210), NODE(TAG_DATE_TIME_ORIGINAL, ASCII, NO_DATE),
    NODE(TAG_DATE_TIME_DIGITIZED, ASCII, NO_DATE),
    NODE(TAG_COMPONENTS_CONFIGURATION, UNDEFINED, "0x01 0x02 0x03 0x00"),
    NODE(TAG_USER_COMMENT, UNDEFINED, nullptr), NODE(TAG_FLASHPIX_VERSION, UNDEFINED, VERSION_0100),
    NODE(TAG_COLOR_SPACE, SHORT, "1"), NODE(TAG_PIXEL_X_DIMENSION, LONG, FILLED),
    NODE(TAG_PIXEL_Y_DIMENSION, LONG, FILLED),
    CHILD(TAG_INTEROP_IFD, jpegInterop), END(nullptr)};
// Entries stand in ascending tag order, as TIFF asks of an IFD; keep that order when adding one.
// The end node leads on to the thumbnail IFD.
tagTAGNODE jpegIfd0[] = {
    NODE(TAG_MAKE, ASCII, MAKER), NODE(TAG_MODEL, ASCII, ""), NODE(TAG_ORIENTATION, SHORT, "1"),
    NODE(TAG_X_RESOLUTION, RATIONAL, RES72), NODE(TAG_Y_RESOLUTION, RATIONAL, RES72),
    NODE(TAG_RESOLUTION_UNIT, SHORT, "2"),
    NODE(TAG_SOFTWARE, ASCII, FILLED), NODE(TAG_DATE_TIME, ASCII, FILLED),
    NODE(TAG_YCBCR_POSITIONING, SHORT, "2"),
    CHILD(TAG_EXIF_IFD, jpegExif), END(jpegIfd1)};

// --- Exif TIFF ---------------------------------------------------------
tagTAGNODE tiffMaker[] = {NODE(TAG_MN_THUMBNAIL, UNDEFINED, "0x00"), END(nullptr)};
// Unlike jpegExif this has a maker note, and it has no component configuration, pixel dimensions
// or interoperability IFD.
tagTAGNODE tiffExif[] = {
    NODE(TAG_EXIF_VERSION, UNDEFINED, VERSION_0210), NODE(TAG_DATE_TIME_ORIGINAL, ASCII, NO_DATE),
    NODE(TAG_DATE_TIME_DIGITIZED, ASCII, NO_DATE), {TAG_MAKER_NOTE, UNDEFINED, tiffMaker, 0, 0},
    NODE(TAG_USER_COMMENT, UNDEFINED, nullptr), NODE(TAG_FLASHPIX_VERSION, UNDEFINED, VERSION_0100),
    NODE(TAG_COLOR_SPACE, SHORT, "1"), END(nullptr)};
// Describes uncompressed RGB: the three values of bits per sample must agree with the 3 samples
// per pixel. Size and strip fields depend on the image and so start out null.
tagTAGNODE exifTiffIfd0[] = {
    NODE(TAG_IMAGE_WIDTH, SHORT, FILLED), NODE(TAG_IMAGE_LENGTH, SHORT, FILLED),
    NODE(TAG_BITS_PER_SAMPLE, SHORT, "8 8 8"),
    NODE(TAG_COMPRESSION, SHORT, "1"), NODE(TAG_PHOTOMETRIC, SHORT, "2"),
    NODE(TAG_MAKE, ASCII, MAKER),
    NODE(TAG_MODEL, ASCII, ""), NODE(TAG_STRIP_OFFSETS, LONG, FILLED),
    NODE(TAG_ORIENTATION, SHORT, "1"),
    NODE(TAG_SAMPLES_PER_PIXEL, SHORT, "3"), NODE(TAG_ROWS_PER_STRIP, LONG, FILLED),
    NODE(TAG_STRIP_BYTE_COUNTS, LONG, FILLED),
    NODE(TAG_X_RESOLUTION, RATIONAL, RES72), NODE(TAG_Y_RESOLUTION, RATIONAL, RES72),
    NODE(TAG_PLANAR_CONFIGURATION, SHORT, "1"),
    NODE(TAG_RESOLUTION_UNIT, SHORT, "2"), NODE(TAG_SOFTWARE, ASCII, FILLED),
    NODE(TAG_DATE_TIME, ASCII, FILLED),
    CHILD(TAG_EXIF_IFD, tiffExif), END(nullptr)};

// --- TIFF --------------------------------------------------------------
tagTAGNODE tiffIfd0[] = {
    NODE(TAG_IMAGE_WIDTH, SHORT, FILLED), NODE(TAG_IMAGE_LENGTH, SHORT, FILLED),
    NODE(TAG_BITS_PER_SAMPLE, SHORT, "8, 8, 8"),
    NODE(TAG_COMPRESSION, SHORT, "1"), NODE(TAG_PHOTOMETRIC, SHORT, "2"),
    NODE(TAG_STRIP_OFFSETS, LONG, FILLED),
    NODE(TAG_ORIENTATION, SHORT, "1"), NODE(TAG_SAMPLES_PER_PIXEL, SHORT, "3"),
    NODE(TAG_ROWS_PER_STRIP, LONG, FILLED),
    NODE(TAG_STRIP_BYTE_COUNTS, LONG, FILLED), NODE(TAG_X_RESOLUTION, RATIONAL, RES72),
    NODE(TAG_Y_RESOLUTION, RATIONAL, RES72),
    NODE(TAG_PLANAR_CONFIGURATION, SHORT, "1"), NODE(TAG_RESOLUTION_UNIT, SHORT, "2"),
    NODE(TAG_SOFTWARE, ASCII, FILLED),
    END(nullptr)};

// --- patch lists -------------------------------------------------------
tagTAGNODE patchInterop[] = {
    NODE(TAG_INTEROP_INDEX, ASCII, "R98"), NODE(TAG_INTEROP_VERSION, UNDEFINED, VERSION_0100),
    END(nullptr)};
tagTAGNODE patchJpegIfd1[] = {
    NODE(TAG_COMPRESSION, SHORT, "6"), NODE(TAG_JPEG_IF_OFFSET, LONG, "0"),
    NODE(TAG_JPEG_IF_BYTE_COUNT, LONG, "0"),
    NODE(TAG_X_RESOLUTION, RATIONAL, RES72), NODE(TAG_Y_RESOLUTION, RATIONAL, RES72),
    NODE(TAG_RESOLUTION_UNIT, SHORT, "2"),
    END(nullptr)};
// Same content as patchJpegIfd1 but a separate array, so a value stored in one variant does not
// show up in the other. patchInterop, in contrast, is shared by both variants.
tagTAGNODE patchJpegIfd1New[] = {
    NODE(TAG_COMPRESSION, SHORT, "6"), NODE(TAG_JPEG_IF_OFFSET, LONG, "0"),
    NODE(TAG_JPEG_IF_BYTE_COUNT, LONG, "0"),
    NODE(TAG_X_RESOLUTION, RATIONAL, RES72), NODE(TAG_Y_RESOLUTION, RATIONAL, RES72),
    NODE(TAG_RESOLUTION_UNIT, SHORT, "2"),
    END(nullptr)};
tagTAGNODE patchJpegExif[] = {
    NODE(TAG_COMPONENTS_CONFIGURATION, UNDEFINED, "0x01 0x02 0x03 0x00"),
    NODE(TAG_PIXEL_X_DIMENSION, LONG, FILLED),
    NODE(TAG_PIXEL_Y_DIMENSION, LONG, FILLED), CHILD(TAG_INTEROP_IFD, patchInterop), END(nullptr)};
// Differs from patchJpegExif only by the custom rendered tag, which came with Exif 2.2.
tagTAGNODE patchJpegExifNew[] = {
    NODE(TAG_COMPONENTS_CONFIGURATION, UNDEFINED, "0x01 0x02 0x03 0x00"),
    NODE(TAG_PIXEL_X_DIMENSION, LONG, FILLED),
    NODE(TAG_PIXEL_Y_DIMENSION, LONG, FILLED), NODE(TAG_CUSTOM_RENDERED, SHORT, "1"),
    CHILD(TAG_INTEROP_IFD, patchInterop),
    END(nullptr)};
tagTAGNODE patchJpegIfd0[] = {
    NODE(TAG_SOFTWARE, ASCII, FILLED), NODE(TAG_DATE_TIME, ASCII, FILLED),
    NODE(TAG_YCBCR_POSITIONING, SHORT, "2"),
    CHILD(TAG_EXIF_IFD, patchJpegExif), END(patchJpegIfd1)};
tagTAGNODE patchJpegIfd0New[] = {
    NODE(TAG_SOFTWARE, ASCII, FILLED), NODE(TAG_DATE_TIME, ASCII, FILLED),
    NODE(TAG_YCBCR_POSITIONING, SHORT, "2"),
    CHILD(TAG_EXIF_IFD, patchJpegExifNew), END(patchJpegIfd1New)};

tagTAGNODE patchTiffMaker[] = {NODE(TAG_MN_THUMBNAIL, UNDEFINED, "0x00"), END(nullptr)};
tagTAGNODE patchTiffMakerNew[] = {NODE(TAG_MN_THUMBNAIL, UNDEFINED, "0x00"), END(nullptr)};
tagTAGNODE patchTiffExif[] = {{TAG_MAKER_NOTE, UNDEFINED, patchTiffMaker, 0, 0}, END(nullptr)};
tagTAGNODE patchTiffExifNew[] = {
    {TAG_MAKER_NOTE, UNDEFINED, patchTiffMakerNew, 0, 0}, NODE(TAG_CUSTOM_RENDERED, SHORT, "1"),
    END(nullptr)};
// Expands to a whole initialiser, so each array below gets its own nodes and the two differ only
// in the Exif list they point to.
#define TIFF_PATCH_IFD0(exif)                                                              \
    {NODE(TAG_IMAGE_WIDTH, SHORT, FILLED), NODE(TAG_IMAGE_LENGTH, SHORT, FILLED),           \
     NODE(TAG_BITS_PER_SAMPLE, SHORT, "8, 8, 8"), NODE(TAG_COMPRESSION, SHORT, "1"),        \
     NODE(TAG_PHOTOMETRIC, SHORT, "2"), NODE(TAG_STRIP_OFFSETS, LONG, FILLED),              \
     NODE(TAG_SAMPLES_PER_PIXEL, SHORT, "3"), NODE(TAG_ROWS_PER_STRIP, LONG, FILLED),       \
     NODE(TAG_STRIP_BYTE_COUNTS, LONG, FILLED), NODE(TAG_PLANAR_CONFIGURATION, SHORT, "1"), \
     NODE(TAG_SOFTWARE, ASCII, FILLED), NODE(TAG_DATE_TIME, ASCII, FILLED),                 \
     CHILD(TAG_EXIF_IFD, exif), END(nullptr)}
tagTAGNODE patchTiffIfd0[] = TIFF_PATCH_IFD0(patchTiffExif);
tagTAGNODE patchTiffIfd0New[] = TIFF_PATCH_IFD0(patchTiffExifNew);

// --- exclusion lists ---------------------------------------------------
tagTAGNODE exclJpeg[] = {
    TAG(TAG_IMAGE_WIDTH), TAG(TAG_IMAGE_LENGTH), TAG(TAG_BITS_PER_SAMPLE), TAG(TAG_COMPRESSION),
    TAG(TAG_PHOTOMETRIC), TAG(TAG_STRIP_OFFSETS), TAG(TAG_SAMPLES_PER_PIXEL),
    TAG(TAG_ROWS_PER_STRIP), TAG(TAG_STRIP_BYTE_COUNTS), TAG(TAG_PLANAR_CONFIGURATION),
    TAG(TAG_JPEG_IF_OFFSET), TAG(TAG_JPEG_IF_BYTE_COUNT), TAG(TAG_YCBCR_SUB_SAMPLING),
    TAG(TAG_PRINT_IM),
    END(nullptr)};
// The same as exclJpeg except that TAG_PRINT_IM is not listed; exclTiffRaw differs from exclTiff
// in the same way.
tagTAGNODE exclJpegRaw[] = {
    TAG(TAG_IMAGE_WIDTH), TAG(TAG_IMAGE_LENGTH), TAG(TAG_BITS_PER_SAMPLE), TAG(TAG_COMPRESSION),
    TAG(TAG_PHOTOMETRIC), TAG(TAG_STRIP_OFFSETS), TAG(TAG_SAMPLES_PER_PIXEL),
    TAG(TAG_ROWS_PER_STRIP), TAG(TAG_STRIP_BYTE_COUNTS), TAG(TAG_PLANAR_CONFIGURATION),
    TAG(TAG_JPEG_IF_OFFSET), TAG(TAG_JPEG_IF_BYTE_COUNT), TAG(TAG_YCBCR_SUB_SAMPLING),
    END(nullptr)};
tagTAGNODE exclTiffExif[] = {
    TAG(TAG_COMPONENTS_CONFIGURATION), TAG(TAG_COMPRESSED_BITS_PER_PIXEL),
    TAG(TAG_PIXEL_X_DIMENSION), TAG(TAG_PIXEL_Y_DIMENSION), TAG(TAG_INTEROP_IFD), END(nullptr)};
// The Exif node carries a nested list, shared with exclTiffRaw, that names tags inside the Exif
// IFD. The list closes with TAGNODE_CUT, not with an end node.
tagTAGNODE exclTiff[] = {
    TAG(TAG_JPEG_IF_OFFSET), TAG(TAG_JPEG_IF_BYTE_COUNT), TAG(TAG_YCBCR_COEFFICIENTS),
    TAG(TAG_YCBCR_SUB_SAMPLING), TAG(TAG_YCBCR_POSITIONING),
    {TAG_EXIF_IFD, LONG, exclTiffExif, 0, 0}, TAG(TAG_PRINT_IM), {TAGNODE_CUT, 0, nullptr, 0, 0}};
tagTAGNODE exclTiffRaw[] = {
    TAG(TAG_JPEG_IF_OFFSET), TAG(TAG_JPEG_IF_BYTE_COUNT), TAG(TAG_YCBCR_COEFFICIENTS),
    TAG(TAG_YCBCR_SUB_SAMPLING), TAG(TAG_YCBCR_POSITIONING),
    {TAG_EXIF_IFD, LONG, exclTiffExif, 0, 0}, {TAGNODE_CUT, 0, nullptr, 0, 0}};

// --- JFIF conversion ---------------------------------------------------
tagTAGNODE jfifMaker[] = {
    NODE(TAG_MN_SPECIAL_FUNCTION, LONG, nullptr), NODE(TAG_MN_RESOLUTION_MODE, SHORT, nullptr),
    NODE(TAG_MN_MACRO_MODE, SHORT, nullptr),
    NODE(TAG_MN_COLOR_MODE, SHORT, nullptr), NODE(TAG_MN_DIGITAL_ZOOM, RATIONAL, nullptr),
    NODE(TAG_MN_CAMERA_TYPE, ASCII, nullptr),
    NODE(TAG_MN_CAMERA_ID, UNDEFINED, nullptr), NODE(TAG_MN_SERIAL_NUMBER, ASCII, nullptr),
    NODE(TAG_MN_PROTECT, SHORT, nullptr), END(nullptr)};
// Every text value here starts as null, the user comment too: blankInit does not touch this list.
tagTAGNODE jfifExif[] = {
    NODE(TAG_DATE_TIME_ORIGINAL, ASCII, nullptr), NODE(TAG_EXPOSURE_TIME, RATIONAL, nullptr),
    NODE(TAG_FLASH, SHORT, nullptr),
    NODE(TAG_F_NUMBER, RATIONAL, nullptr), NODE(TAG_EXPOSURE_BIAS, SRATIONAL, nullptr),
    NODE(TAG_USER_COMMENT, UNDEFINED, nullptr), {TAG_MAKER_NOTE, UNDEFINED, jfifMaker, 0, 0},
    END(nullptr)};
tagTAGNODE jfifIfd0[] = {NODE(TAG_MAKE, ASCII, nullptr), CHILD(TAG_EXIF_IFD, jfifExif),
    END(nullptr)};

// Its constructor runs during static initialisation. Both lookups are dereferenced unchecked, so
// jpegExif and tiffExif must keep their user comment nodes.
struct BlankInit {
    BlankInit()
    {
        // The tables' user comments are the blank comment.
        FindNode(jpegExif, TAG_USER_COMMENT)->pValue = Blank();
        FindNode(tiffExif, TAG_USER_COMMENT)->pValue = Blank();
    }
} blankInit;

}

const char* BlankCommentText() { return Blank(); }

tagTAGNODE* ExifJpegTemplate() { return jpegIfd0; }
tagTAGNODE* ExifTiffTemplate() { return exifTiffIfd0; }
tagTAGNODE* TiffTemplate() { return tiffIfd0; }
// v0220 picks the variant whose Exif list adds the custom rendered tag. Values must be stored in
// the same variant that is later used, since the two have separate IFD nodes.
tagTAGNODE* ExifJpegPatch(bool v0220) { return v0220 ? patchJpegIfd0New : patchJpegIfd0; }
tagTAGNODE* ExifTiffPatch(bool v0220) { return v0220 ? patchTiffIfd0New : patchTiffIfd0; }
// With raw set, the list returned leaves TAG_PRINT_IM out, so that tag is not among the
// exclusions.
tagTAGNODE* ExifJpegExclusions(bool raw) { return raw ? exclJpegRaw : exclJpeg; }
tagTAGNODE* ExifTiffExclusions(bool raw) { return raw ? exclTiffRaw : exclTiff; }
tagTAGNODE* JfifConversionList() { return jfifIfd0; }

// Linear search of one list, returning the first match or null; a null list also gives null. It
// enters neither child lists nor the next IFD, and the closing node is never returned.
tagTAGNODE* FindNode(tagTAGNODE* nodes, DWORD tag)
{
    for (tagTAGNODE* n = nodes; n && !IsEndNode(n); ++n)
        if (n->dwTag == tag)
            return n;
    return nullptr;
}

// Only the pointer is stored, so the text must outlive every use of the list. A tag that is not in
// the list is silently ignored.
void SetNodeText(tagTAGNODE* nodes, DWORD tag, const char* text)
{
    if (tagTAGNODE* n = FindNode(nodes, tag))
        n->pValue = text;
}

// Gives the nested list of a node, or null when the tag is absent. The type is not checked, so the
// tag must be one whose value is a list; a text node would have its characters taken for nodes.
// For example, ChildOf(ExifJpegTemplate(), TAG_EXIF_IFD) yields jpegExif, where SetNodeText can
// then set TAG_PIXEL_X_DIMENSION.
tagTAGNODE* ChildOf(tagTAGNODE* nodes, DWORD tag)
{
    tagTAGNODE* n = FindNode(nodes, tag);
    // pValue is a pointer to const, but the lists are defined as non-const arrays, so casting
    // const away and writing to the child's nodes is allowed.
    return n ? static_cast<tagTAGNODE*>(const_cast<void*>(n->pValue)) : nullptr;
}
