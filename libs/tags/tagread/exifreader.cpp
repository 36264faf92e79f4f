/*
 * Recognises Exif JPEG and TIFF-based data, decides how much of a file to load, and answers tag
 * queries from the loaded block. A getter lays a new CTiffHeadView over the block, follows a key
 * path from IFD0 to one entry and converts its value. The Read helpers write their outputs only on
 * success. Getters with a void** result hand out addresses instead of copies, so these last no
 * longer than the block.
 */
#include "exifreader.h"
#include <exifsegment.h>
#include <cstring>

namespace {

// The bytes LoadBlock reads to choose a way of loading; ReadTiffHead looks for the directory in
// these alone.
const DWORD HEAD_LIMIT = 65536;

// Key paths: IFD0, IFD1, the Exif IFD and the maker note.
struct KeyPath {
    // Three slots fit the deepest path, the maker note's. Unused slots are 0, and depth tells how
    // many count.
    DWORD keys[3];
    int depth;
};
KeyPath Ifd0(DWORD tag) { return {{tag, 0, 0}, 1}; }
// TAGREAD_NEXTIFD stands in the place of a tag and leads from IFD0 to IFD1.
KeyPath Ifd1(DWORD tag) { return {{TAGREAD_NEXTIFD, tag, 0}, 2}; }
KeyPath Exif(DWORD tag) { return {{TAG_EXIF_IFD, tag, 0}, 2}; }
KeyPath Maker(DWORD tag) { return {{TAG_EXIF_IFD, TAG_MAKER_NOTE, tag}, 3}; }

// Yields two arguments and evaluates p twice, so p must have no side effects. With a builder call
// as p, keys belongs to a temporary that ends with the full expression: pass it straight to a call
// and never store the pointer.
#define PATH(p) (p).keys, (p).depth

}

bool CExifInfoReader::Identify(const void* data, unsigned* size)
{
    if (!data) {
        // Without data the call asks how many bytes the tests need: *size ends up as 11, enough
        // for both, and the answer is still false.
        if (size) {
            *size = 8;      // the TIFF test
            *size = 11;     // the Exif JPEG test
        }
        return false;
    }
    const BYTE* p = static_cast<const BYTE*>(data);
    // A null size counts as zero bytes of data.
    unsigned n = size ? *size : 0;
    if (CTiffHeadView::IsTiffHeader(p, n))
        return true;
    // Only whether a segment is found matters here; its position is dropped.
    ExifSegment seg;
    return FindExifSegment(p, n, &seg);
}

bool CExifInfoReader::LoadBlock(CByteArray& out, CFile& in)
{
    ULONGLONG length = in.GetLength();
    // The comparison is made in 64 bits before the cast, so a file over 4 GB gives 65536 and not a
    // cut-off remainder; a file of 10000 bytes gives 10000.
    UINT n = static_cast<UINT>(length < HEAD_LIMIT ? length : HEAD_LIMIT);
    CByteArray head;
    head.SetSize(n);
    in.Seek(0, CFile::begin);
    if (n == 0 || in.Read(head.GetData(), n) != n)
        return false;
    // FF D8 opens every JPEG. Anything else is taken for TIFF without a test, since the caller has
    // already identified the file.
    if (n >= 2 && head[0] == 0xFF && head[1] == 0xD8)
        return ReadJpegHead(out, in);
    return ReadTiffHead(out, in, head);
}

// Loads the file up to the first byte of its first image strip when its
// directory lies before the image data, as it mostly does. A directory
// elsewhere (behind the strips, beyond the head, strip offsets the head
// does not tell) is read where it is: the whole file is loaded.
bool CExifInfoReader::ReadTiffHead(CByteArray& out, CFile& in, const CByteArray& head) const
{
    // 512 MB, applied only when the whole file would have to be loaded.
    const ULONGLONG WHOLE_LIMIT = 512u << 20;
    ULONGLONG length = in.GetLength();
    CTiffHeadView view(head.GetData(), static_cast<size_t>(head.GetSize()));
    const DWORD path[] = {TAG_STRIP_OFFSETS};
    const BYTE* e = view.FindTagEntry(path, 1);
    // v is the entry's value field: the strip's offset when there is one strip, otherwise the
    // place of the offset array. first becomes the first strip's offset, and 0 means unknown.
    DWORD first = 0, v = 0;
    if (e) {
        DWORD count = view.EntryCount(e);
        v = view.EntryValue(e);
        if (count == 1 && view.EntryType(e) == TIFF_SHORT)
            v = view.EntryShort(e);     // a single SHORT stands in the field's first half
        if (count == 1) {
            first = v;
        } else if (view.EntryType(e) == TIFF_LONG) {
            // The view covers only the head, so an array beyond it gives 0 and the whole file is
            // loaded. Several SHORT offsets leave first at 0 too.
            const BYTE* offsets = view.At(v, 4);
            first = offsets ? view.U32(offsets) : 0;
        }
    }
    ULONGLONG n = length;
    // The offset array and the start of IFD0 must both come before the strip. With IFD0 at 8, the
    // array at 200 and the first strip at 4096, 4096 bytes are loaded; with the strip at 8 and
    // IFD0 at 90000, the whole file. The test for 0 comes first: a nonzero value means an entry
    // was found, so the header is there to be read.
    if (first != 0 && first >= v && first > view.U32(head.GetData() + 4) && first < length)
        n = first;
    else if (length > WHOLE_LIMIT)
        return false;
    out.SetSize(static_cast<INT_PTR>(n));
    in.Seek(0, CFile::begin);
    // The cast to UINT loses nothing: n is either a DWORD offset or at most 512 MB. A short read
    // fails the load.
    return in.Read(out.GetData(), static_cast<UINT>(n)) == n;
}

bool CExifInfoReader::ReadRational(const DWORD* path, int depth, U_RATIONAL& value) const
{
    CTiffHeadView view = View();
    const BYTE* e = view.FindTagEntry(path, depth);
    // Eight bytes are one numerator and one denominator. The entry's type is not looked at here,
    // so the parts of a signed rational are read by the same U32.
    const BYTE* r = e ? view.GetEntryValueAddress(e, 8) : nullptr;
    if (!r)
        return false;
    value.numerator = view.U32(r);
    value.denominator = view.U32(r + 4);
    return true;
}

bool CExifInfoReader::ReadRatio(const DWORD* path, int depth, double& value) const
{
    U_RATIONAL r;
    if (!ReadRational(path, depth, r))
        return false;
    // A zero denominator gives 0.0 and still counts as found; 350/10 gives 35.0. Callers who must
    // tell the cases apart need the U_RATIONAL form.
    value = r.denominator ? double(r.numerator) / double(r.denominator) : 0.0;
    return true;
}

bool CExifInfoReader::ReadShort(const DWORD* path, int depth, unsigned int& value) const
{
    CTiffHeadView view = View();
    const BYTE* e = view.FindTagEntry(path, depth);
    if (!e)
        return false;
    // Neither type nor count is tested here; the entry is taken as a SHORT.
    value = view.EntryShort(e);
    return true;
}

bool CExifInfoReader::ReadBytes(const DWORD* path, int depth, void* out, size_t bytes) const
{
    CTiffHeadView view = View();
    const BYTE* e = view.FindTagEntry(path, depth);
    // The caller sets the length and out must hold that much. An entry whose value cannot supply
    // it fails and nothing is copied.
    const BYTE* v = e ? view.GetEntryValueAddress(e, bytes) : nullptr;
    if (!v)
        return false;
    memcpy(out, v, bytes);
    return true;
}

bool CExifInfoReader::ReadDate(DWORD tag, EXIFDATETIME& date) const
{
    if (!ReadBytes(PATH(Exif(tag)), date.szDateTime, sizeof date.szDateTime))
        return false;
    // An Exif date, "YYYY:MM:DD HH:MM:SS", fills bytes 0 to 18. Byte 19 is forced to zero so that
    // the string ends whatever the file holds there.
    date.szDateTime[19] = 0;
    return true;
}

bool CExifInfoReader::ReadText(DWORD tag, void** data, unsigned int& size) const
{
    CTiffHeadView view = View();
    const BYTE* e = view.FindTagEntry(PATH(Ifd0(tag)));
    if (!e)
        return false;
    DWORD count = view.EntryCount(e);
    const BYTE* text;
    // Up to four bytes stand in the entry itself, after tag (2), type (2) and count (4). If that
    // field reads as 0, the data pointer is null although the answer is true, so callers must test
    // the pointer as well. The text is bounded by size; no closing zero is added.
    if (count <= 4)
        text = view.EntryValue(e) ? e + 8 : nullptr;
    else if (!(text = view.GetEntryValueAddress(e, count)))
        return false;
    *data = const_cast<BYTE*>(text);
    size = count;
    return true;
}

bool CExifInfoReader::GetDateTime(EXIFDATETIME& date) const { return ReadDate(TAG_DATE_TIME_ORIGINAL, date); }
bool CExifInfoReader::GetDateTimeDigitized(EXIFDATETIME& date) const { return ReadDate(TAG_DATE_TIME_DIGITIZED, date); }

bool CExifInfoReader::GetThumbnail(void** data, unsigned int& size) const
{
    CTiffHeadView view = View();
    // A thumbnail of no bytes is no thumbnail.
    if (const BYTE* e = view.FindTagEntry(PATH(Ifd1(TAG_JPEG_IF_OFFSET)))) {
        // Offset and length come from two entries of IFD1. Once the offset entry exists, a missing
        // or zero length ends the search with false; the maker note is not tried.
        const BYTE* len = view.FindTagEntry(PATH(Ifd1(TAG_JPEG_IF_BYTE_COUNT)));
        DWORD n = len ? view.EntryValue(len) : 0;
        const BYTE* jpeg = n ? view.GetEntryValueAddress(e, n) : nullptr;
        if (!jpeg)
            return false;
        *data = const_cast<BYTE*>(jpeg);
        size = n;
        return true;
    }
    // The maker note's thumbnail is the entry's own value, so its count is the length in bytes.
    const BYTE* e = view.FindTagEntry(PATH(Maker(TAG_MN_THUMBNAIL)));
    const BYTE* jpeg = e && view.EntryCount(e) ? view.GetEntryValueAddress(e, view.EntryCount(e)) : nullptr;
    if (!jpeg)
        return false;
    *data = const_cast<BYTE*>(jpeg);
    size = view.EntryCount(e);
    return true;
}

bool CExifInfoReader::GetPrimaryImageDemension(CSize& size) const
{
    // The frame of a JPEG tells the picture's size; the Exif values may
    // describe another (a camera's full size, a picture since cut).
    if (JpegFrameSize(BlockData(), BlockSize(), size))
        return true;
    CTiffHeadView view = View();
    const BYTE* x = view.FindTagEntry(PATH(Exif(TAG_PIXEL_X_DIMENSION)));
    const BYTE* y = view.FindTagEntry(PATH(Exif(TAG_PIXEL_Y_DIMENSION)));
    if (x && y) {
        DWORD cx = view.GetEntryInteger(x), cy = view.GetEntryInteger(y);
        // Both sides must be nonzero, so that a width from one directory is never paired with a
        // height from another.
        if (cx && cy) {
            size.cx = static_cast<LONG>(cx);
            size.cy = static_cast<LONG>(cy);
            return true;
        }
    }
    x = view.FindTagEntry(PATH(Ifd0(TAG_IMAGE_WIDTH)));
    y = view.FindTagEntry(PATH(Ifd0(TAG_IMAGE_LENGTH)));
    // The sides are written even when the answer is false: a width of 3000 without a length leaves
    // 3000 x 0.
    size.cx = x ? static_cast<LONG>(view.GetEntryInteger(x)) : 0;
    size.cy = y ? static_cast<LONG>(view.GetEntryInteger(y)) : 0;
    return size.cx != 0 && size.cy != 0;
}

// Both forms read the same entry: U_RATIONAL keeps the stored pair, double gets the quotient.
bool CExifInfoReader::GetFocalLength(U_RATIONAL& v) const { return ReadRational(PATH(Exif(TAG_FOCAL_LENGTH)), v); }
bool CExifInfoReader::GetFocalLength(double& v) const { return ReadRatio(PATH(Exif(TAG_FOCAL_LENGTH)), v); }
// Angle of view and digital zoom hang off the maker note, so they fail where the path through it
// does.
bool CExifInfoReader::GetAngleOfView(U_RATIONAL& v) const { return ReadRational(PATH(Maker(TAG_MN_ANGLE_OF_VIEW)), v); }
bool CExifInfoReader::GetAngleOfView(double& v) const { return ReadRatio(PATH(Maker(TAG_MN_ANGLE_OF_VIEW)), v); }
bool CExifInfoReader::GetDigitalZoom(U_RATIONAL& v) const { return ReadRational(PATH(Maker(TAG_MN_DIGITAL_ZOOM)), v); }
bool CExifInfoReader::GetDigitalZoom(double& v) const { return ReadRatio(PATH(Maker(TAG_MN_DIGITAL_ZOOM)), v); }
// Stored pairs are returned unconverted. Exif keeps shutter speed, aperture and brightness in APEX
// units: a shutter speed of 5/1 means 1/32 s, while an exposure time is in seconds.
bool CExifInfoReader::GetShutterSpeed(U_RATIONAL& v) const { return ReadRational(PATH(Exif(TAG_SHUTTER_SPEED)), v); }
bool CExifInfoReader::GetFNumber(U_RATIONAL& v) const { return ReadRational(PATH(Exif(TAG_F_NUMBER)), v); }
bool CExifInfoReader::GetExposureTime(U_RATIONAL& v) const { return ReadRational(PATH(Exif(TAG_EXPOSURE_TIME)), v); }
bool CExifInfoReader::GetExposureBias(U_RATIONAL& v) const { return ReadRational(PATH(Exif(TAG_EXPOSURE_BIAS)), v); }
bool CExifInfoReader::GetBrightness(U_RATIONAL& v) const { return ReadRational(PATH(Exif(TAG_BRIGHTNESS)), v); }
bool CExifInfoReader::GetApertureValue(U_RATIONAL& v) const { return ReadRational(PATH(Exif(TAG_APERTURE)), v); }

bool CExifInfoReader::GetISOSpeed(unsigned int& v) const { return ReadShort(PATH(Exif(TAG_ISO_SPEED)), v); }
bool CExifInfoReader::GetExposureProgram(unsigned int& v) const { return ReadShort(PATH(Exif(TAG_EXPOSURE_PROGRAM)), v); }
bool CExifInfoReader::GetFlash(unsigned int& v) const { return ReadShort(PATH(Exif(TAG_FLASH)), v); }
bool CExifInfoReader::GetLightSource(unsigned int& v) const { return ReadShort(PATH(Exif(TAG_LIGHT_SOURCE)), v); }
bool CExifInfoReader::GetMeteringMode(unsigned int& v) const { return ReadShort(PATH(Exif(TAG_METERING_MODE)), v); }
bool CExifInfoReader::GetOrientation(unsigned int& v) const { return ReadShort(PATH(Ifd0(TAG_ORIENTATION)), v); }
bool CExifInfoReader::GetResolutionMode(unsigned int& v) const { return ReadShort(PATH(Maker(TAG_MN_RESOLUTION_MODE)), v); }
bool CExifInfoReader::GetMacroMode(unsigned int& v) const { return ReadShort(PATH(Maker(TAG_MN_MACRO_MODE)), v); }
bool CExifInfoReader::GetColorMode(unsigned int& v) const { return ReadShort(PATH(Maker(TAG_MN_COLOR_MODE)), v); }

// The buffers must hold 5, 55 and 52 bytes; the bytes are copied as stored and no closing zero is
// added.
bool CExifInfoReader::GetCameraType(char* const type) const { return ReadBytes(PATH(Maker(TAG_MN_CAMERA_TYPE)), type, 5); }
bool CExifInfoReader::GetPictureInfo(char* const info) const { return ReadBytes(PATH(Maker(TAG_MN_PICTURE_INFO)), info, 55); }
bool CExifInfoReader::GetCameraID(char* const id) const { return ReadBytes(PATH(Maker(TAG_MN_CAMERA_ID)), id, 52); }

bool CExifInfoReader::GetSpecialFunction(unsigned int* const values) const
{
    CTiffHeadView view = View();
    const BYTE* e = view.FindTagEntry(PATH(Maker(TAG_MN_SPECIAL_FUNCTION)));
    // Twelve bytes are three 32-bit values.
    const BYTE* v = e ? view.GetEntryValueAddress(e, 12) : nullptr;
    if (!v)
        return false;
    for (int i = 0; i < 3; ++i)
        values[i] = view.U32(v + 4 * i);
    return true;
}

bool CExifInfoReader::GetAberration(short* const values) const
{
    CTiffHeadView view = View();
    const BYTE* e = view.FindTagEntry(PATH(Maker(TAG_MN_ABERRATION)));
    // Exactly six values are accepted, 12 bytes of 16 bits each; another count is refused and not
    // read in part.
    if (!e || view.EntryCount(e) != 6)
        return false;
    const BYTE* v = view.GetEntryValueAddress(e, 12);
    if (!v)
        return false;
    // The cast brings the sign back: 0xFFFE becomes -2.
    for (int i = 0; i < 6; ++i)
        values[i] = static_cast<short>(view.U16(v + 2 * i));
    return true;
}

bool CExifInfoReader::GetEXIFPointer() const
{
    // Tells only that IFD0 has the pointer entry, not that the directory behind it can be read.
    return View().FindTagEntry(PATH(Ifd0(TAG_EXIF_IFD))) != nullptr;
}

bool CExifInfoReader::GetUserComment(void** data, unsigned int& size) const
{
    CTiffHeadView view = View();
    const BYTE* e = view.FindTagEntry(PATH(Exif(TAG_USER_COMMENT)));
    // The value is passed on whole, including the 8-byte character code with which Exif opens a
    // user comment.
    const BYTE* v = e ? view.GetEntryValueAddress(e, view.EntryCount(e)) : nullptr;
    if (!v)
        return false;
    *data = const_cast<BYTE*>(v);
    size = view.EntryCount(e);
    return true;
}

bool CExifInfoReader::GetImageDescription(void** d, unsigned int& n) const { return ReadText(TAG_IMAGE_DESCRIPTION, d, n); }
bool CExifInfoReader::GetMakerName(void** d, unsigned int& n) const { return ReadText(TAG_MAKE, d, n); }
bool CExifInfoReader::GetModel(void** d, unsigned int& n) const { return ReadText(TAG_MODEL, d, n); }
bool CExifInfoReader::GetSoftware(void** d, unsigned int& n) const { return ReadText(TAG_SOFTWARE, d, n); }

bool CExifInfoReader::GetExifTagDataPtr(unsigned long tag, void** data, unsigned int& count,
                                        unsigned int& type) const
{
    KeyPath path;
    // A bit in 0xF0000 marks a maker note tag, whose number is the low 16 bits: 0x10005 looks up 5
    // there. Other numbers choose their directory by range, both ends included: 0x0112 goes to
    // IFD0, 0x9003 to the Exif IFD, and 0xA302 is refused.
    if (tag & 0xF0000)
        path = Maker(tag & 0xFFFF);
    else if (tag >= 0x0101 && tag <= 0x0213)
        path = Ifd0(tag);
    else if (tag >= 0x829B && tag <= 0xA301)
        path = Exif(tag);
    else
        return false;
    CTiffHeadView view = View();
    const BYTE* e = view.FindTagEntry(PATH(path));
    if (!e)
        return false;
    // The product is taken in 64 bits because a count near 2^32 times the element size would wrap
    // in 32. Two SHORTs (4 bytes) are inline, one RATIONAL (8 bytes) is not.
    unsigned long long bytes =
        static_cast<unsigned long long>(view.EntryCount(e)) * CTiffHeadView::TypeSize(view.EntryType(e));
    const BYTE* v = bytes <= 4 ? e + 8 : view.GetEntryValueAddress(e, bytes);
    if (!v)
        return false;
    *data = const_cast<BYTE*>(v);
    // count is in elements, not bytes, and the data is still in the file's byte order.
    count = view.EntryCount(e);
    type = view.EntryType(e);
    return true;
}
