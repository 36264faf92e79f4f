/*
 * Builds whole picture files in memory (bitmap, TIFF, JPEG, Exif JPEG) from a 24- or 32-bit DIB,
 * with the tags of a source picture where one is given. The Exif drivers pick a template by what
 * the source holds; the builder merges it with the source's IFDs, then adds thumbnails and pixels
 * or the coded stream. Entries are written first and found again to receive the offsets of data
 * that follows. The run-time texts, the tag tables and the kept-note setting are shared by the
 * process, so two builds must not overlap.
 */
#include "builders.h"
#include "../tagread2_internal.h"
#include "ifdwriter.h"
#include "jfifconvert.h"
#include "tagtables.h"
#include <kemgloss.h>
#include <classlib/diag.h>
#include <tifftags.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

const DWORD EXTRA_RESERVE = 0x400000;      // room for the tags beside the pixels
const DWORD EXIF_RESERVE = 0x1000000;      // the Exif segment's own block
const DWORD JFIF_WORK = 0x1000000;         // the converted camera text
const DWORD THUMB_BUFFER = 0x1C200;        // 160 x 120 x 6
const int THUMB_W = 160, THUMB_H = 120;

// JPEG markers and lengths are big-endian whatever the byte order of the TIFF block.
WORD BE16(const BYTE* p) { return static_cast<WORD>(p[0] << 8 | p[1]); }

// Run-time texts live as long as the process: the shared tables point at
// them between builds.
std::string g_software, g_date, g_width, g_height, g_rows, g_counts;

// width x height x 6 plus extra, or 0 when that does not fit 32 bits.
DWORD PictureReserve(const DibView& dib, DWORD extra)
{
    // Computed in 64 bits: 3000 x 2000 with 0x400000 extra gives 40,194,304, while 65535 x 65535
    // passes the limit and returns 0, which callers treat as failure.
    unsigned long long n = 6ull * dib.width * dib.height + extra;
    return n < 0xF0000000ull ? static_cast<DWORD>(n) : 0;
}

// Assigning a string may move its buffer, so the builders call SetNodeText again after this for
// every text they use.
void SetDimensionTexts(const DibView& dib)
{
    g_width = std::to_string(dib.width);
    g_height = std::to_string(dib.height);
    g_software = SoftwareText();
    g_date = CurrentDateText();
}

// Encodes the DIB through the JPEG library into a new buffer.
// The coded stream: room for the largest one, left unfilled (only what the
// encoder writes is touched; the stream ends with its end-of-picture).
struct Encoded {
    std::unique_ptr<BYTE[]> bytes;
    size_t room = 0;
    const BYTE* data() const { return bytes.get(); }
    // This is the room, not the coded length. FilterJpegStream finds the real end at the
    // end-of-image marker.
    size_t size() const { return room; }
};

// Passes the DIB's own bits when they already have the layout the encoder takes, else a repacked
// copy that lives until the call returns.
HRESULT Encode(const DibView& dib, int quality, Encoded& encoded)
{
    CIjlWrapper* ijl = GetIJLWrapper();
    if (!ijl || !ijl->IsLoaded())
        return E_FAIL;
    // The floor of 64 KB is for tiny pictures: a single pixel would give 6 bytes, less than the
    // JPEG headers alone.
    encoded.room = std::max<size_t>(6ull * dib.width * dib.height, 0x10000);
    encoded.bytes.reset(new (std::nothrow) BYTE[encoded.room]);
    if (!encoded.bytes)
        return E_OUTOFMEMORY;
    std::vector<BYTE> rows;
    const BYTE* bits = dib.bits;
    if (!dib.bottomUp || dib.stride != DibStride(dib.width, dib.bytes)) {
        // The encoder takes bottom-up rows packed to 4 bytes.
        size_t stride = DibStride(dib.width, dib.bytes);
        rows.resize(stride * dib.height);
        // Row(y) counts from the top of the picture, so it goes to place height - 1 - y of the
        // bottom-up copy.
        for (int y = 0; y < dib.height; ++y)
            memcpy(&rows[stride * (dib.height - 1 - y)], dib.Row(y), dib.width * dib.bytes);
        bits = rows.data();
    }
    return ijl->EncodeDIB(encoded.bytes.get(), static_cast<DWORD>(encoded.room), dib.width,
                          dib.height, quality, bits, dib.bytes * 8);
}

}

// The view borrows bits, which must outlive it. A negative height means top-down rows. LONG_MIN is
// refused before abs, which cannot represent its result; 65535 is the largest side a JPEG frame
// header can hold.
bool MakeDibView(const BITMAPINFOHEADER* header, const void* bits, DibView* view)
{
    if (!header || !bits || header->biWidth <= 0 || header->biHeight == 0 ||
        header->biHeight == LONG_MIN || (header->biBitCount != 24 && header->biBitCount != 32) ||
        (header->biCompression != BI_RGB && header->biCompression != BI_BITFIELDS) ||
        header->biWidth > 65535 || std::abs(header->biHeight) > 65535)
        return false;
    view->width = header->biWidth;
    view->height = std::abs(header->biHeight);
    view->bytes = header->biBitCount / 8;
    view->stride = DibStride(view->width, view->bytes);
    view->bits = static_cast<const BYTE*>(bits);
    view->bottomUp = header->biHeight > 0;
    return true;
}

// The pointer is into a static string and holds until the next call. A missing or empty string
// resource falls back to a fixed name.
const char* SoftwareText()
{
    static std::string text;
    char name[256] = "";
    if (KemGetString(30100, name, sizeof name) <= 0 || !name[0])
        strcpy(name, "Lumetra Duvuzo");
    text = std::string(name) + " 4.10";
    return text.c_str();
}

const char* CurrentDateText()
{
    static char text[32];
    time_t now = time(NULL);
    struct tm* t = localtime(&now);
    // The date has exactly 19 characters, the form "2020:01:02 03:04:05". Any other length, or a
    // time that cannot be converted, gives the all-zero date of the same length.
    if (!t || strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", t) != 19)
        strcpy(text, "0000:00:00 00:00:00");
    return text;
}

// Returns the offset of the 12-byte entry in the output, or 0. A directory offset of 0 is accepted
// and finds nothing, so look-ups can be chained without a test between them. Callers add 4 to
// reach the count and 8 for the value or its offset.
DWORD FindWrittenEntry(tagOUTBUF* out, DWORD ifd, WORD tag, BOOL intel)
{
    if (ifd == 0 || ifd + 2 > out->dwUsed)
        return 0;
    WORD n = Get16(OutAt(out, ifd), intel);
    if (ifd + 2 + 12ull * n > out->dwUsed)
        return 0;
    for (WORD i = 0; i < n; ++i)
        if (Get16(OutAt(out, ifd + 2 + 12 * i), intel) == tag)
            return ifd + 2 + 12 * i;
    return 0;
}

// The TIFF header, then IFD0 and what follows from the template merged with
// the source's IFD0; false when there is no room for the header.
// The written maker note of the structure whose IFD0 is at ifd0 stands at
// the kept note's offset.
static bool NoteKept(tagOUTBUF* out, DWORD ifd0, BOOL intel, const NoteArea& note)
{
    DWORD ptr = FindWrittenEntry(out, ifd0, TAG_EXIF_IFD, intel);
    DWORD exif = ptr ? Get32(OutAt(out, ptr + 8), intel) : 0;
    DWORD entry = FindWrittenEntry(out, exif, TAG_MAKER_NOTE, intel);
    return entry && Get32(OutAt(out, entry + 8), intel) == note.at;
}

// The header and the merged IFDs. Another maker's note of the source stays
// at its offset (keepNote) when it ends below limit: the structure goes in
// front of it when it fits there, else behind it.
static bool WriteTiffWithSource(tagOUTBUF* out, BOOL intel, tagTAGNODE* tmpl,
                                const tagTAGNODE* exclusions, const CTiffFormat* source,
                                bool keepNote = true, DWORD limit = 0xFFFFFFFF)
{
    // The offset of IFD0 in the last four of these bytes is filled in at the end, because IFD0 may
    // still move behind a kept note.
    BYTE* header = OutAppend(out, 8);
    if (!header)
        return false;
    memcpy(header, intel ? "II" : "MM", 2);
    Put16(header + 2, 42, intel);
    CSourceTiff src(source);
    const IIF_EXIF::tagIFD* srcIfd0 = reinterpret_cast<const IIF_EXIF::tagIFD*>(src.FirstIfd());
    // A foreign note can stay only when the output has the source's byte order. In every other
    // case an empty area turns the keeping off.
    NoteArea note = keepNote && src.IsValid() && src.IsIntel() == intel ? ForeignNoteArea(src) : NoteArea();
    if (note.end > limit)
        note = NoteArea();
    // WriteMergedIFD takes the note from this shared setting, not from a parameter, so it has to
    // be set before the merge and cleared after it.
    SetMergeKeptNote(note);
    DWORD first = out->dwUsed;
    WriteMergedIFD(out, tmpl, exclusions, intel, source, srcIfd0, 0);
    bool ok = true;
    if (note.Valid() && !out->bOverflow && NoteKept(out, first, intel, note)) {
        // The first merge doubles as a measurement. With a note at 1000, directories ending at 900
        // stay in front of it; if they end at 1400 they would overlap it, so they are discarded,
        // the note is placed and the merge runs again behind it.
        if (out->dwUsed > note.at) {
            // Clears the first attempt, which would otherwise leave its remains in the gap before
            // the note.
            memset(OutAt(out, first), 0, out->dwUsed - first);
            out->dwUsed = first;
            ok = PlaceNote(out, src, note);
            // IFD0 now begins behind the note, and the header must point there.
            first = out->dwUsed;
            if (ok)
                WriteMergedIFD(out, tmpl, exclusions, intel, source, srcIfd0, 0);
        } else {
            ok = PlaceNote(out, src, note);
        }
    }
    SetMergeKeptNote(NoteArea());
    Put32(OutAt(out, 4), first, intel);
    // True does not rule out an overflow during the merge; callers look at bOverflow themselves.
    return ok;
}

// --- the bitmap file -------------------------------------------------------

HRESULT BuildBmpFile(tagOUTBUF* out, const DibView& dib)
{
    // Rounds up to a multiple of 4: a width of 5 gives 15 bytes of pixels in a row of 16.
    DWORD row = (3 * dib.width + 3) & ~3u;
    unsigned long long image = static_cast<unsigned long long>(row) * dib.height;
    // The 54 bytes are the 14 of the file header and the 40 of the info header. The size is tested
    // in 64 bits before it is narrowed.
    if (image + 54 > 0xF0000000ull || !OutReserve(out, static_cast<DWORD>(image + 54)))
        return E_FAIL;
    BYTE* p = OutAppend(out, static_cast<DWORD>(image + 54));
    if (!p)
        return E_FAIL;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfSize = static_cast<DWORD>(image + 54);
    file.bfOffBits = 54;
    BITMAPINFOHEADER info = {};
    info.biSize = 40;
    info.biWidth = dib.width;
    info.biHeight = dib.height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(image);
    info.biXPelsPerMeter = info.biYPelsPerMeter = 2834;
    memcpy(p, &file, 14);
    memcpy(p + 14, &info, 40);
    // Bottom-up 24-bit rows; the fourth byte of 32-bit pixels is dropped.
    for (int y = 0; y < dib.height; ++y) {
        // The first row in the file is the bottom one, while Row counts from the top, whichever
        // way the DIB runs.
        const BYTE* src = dib.Row(dib.height - 1 - y);
        BYTE* dst = p + 54 + static_cast<size_t>(row) * y;
        for (int x = 0; x < dib.width; ++x)
            memcpy(dst + 3 * x, src + dib.bytes * x, 3);
    }
    return S_OK;
}

// --- TIFF ------------------------------------------------------------------

HRESULT BuildTiff(tagOUTBUF* out, const DibView& dib, BOOL intel, tagTAGNODE* tmpl,
                  const tagTAGNODE* exclusions, const CTiffFormat* source, int)
{
    // Aims at strips of at most 64 KB, but at least one row, and lowers the rows until they divide
    // the height, so that all strips are equal. For 3000 x 2000 the limit is 65536 / 9000 = 7
    // rows; 7 and 6 leave a remainder, 5 does not, which makes 400 strips of 45000 bytes.
    int limit = std::min(dib.height, std::max(1, 65536 / (3 * dib.width)));
    int rows = limit;
    while (dib.height % rows)
        --rows;
    int strips = dib.height / rows;
    DWORD stripBytes = static_cast<DWORD>(rows) * dib.width * 3;
    g_rows = std::to_string(rows);
    g_counts.clear();
    for (int i = 0; i < strips; ++i)
        g_counts += (i ? " " : "") + std::to_string(stripBytes);
    SetDimensionTexts(dib);
    SetNodeText(tmpl, TAG_IMAGE_WIDTH, g_width.c_str());
    SetNodeText(tmpl, TAG_IMAGE_LENGTH, g_height.c_str());
    // The byte counts serve as placeholders here: they have as many values as there are strips, so
    // the merge makes room for the offsets, which are patched in below.
    SetNodeText(tmpl, TAG_STRIP_OFFSETS, g_counts.c_str());
    SetNodeText(tmpl, TAG_ROWS_PER_STRIP, g_rows.c_str());
    SetNodeText(tmpl, TAG_STRIP_BYTE_COUNTS, g_counts.c_str());
    SetNodeText(tmpl, TAG_SOFTWARE, g_software.c_str());
    SetNodeText(tmpl, TAG_DATE_TIME, g_date.c_str());

    if (!WriteTiffWithSource(out, intel, tmpl, exclusions, source))
        return E_FAIL;

    // The maker note's thumbnail, where the written maker note asks for one.
    DWORD ifd0 = Get32(OutAt(out, 4), intel);
    // Follows the written structure from IFD0 to the Exif IFD to the maker note; a missing step
    // leaves 0 and ends the search.
    DWORD exifPtr = FindWrittenEntry(out, ifd0, TAG_EXIF_IFD, intel);
    DWORD exif = exifPtr ? Get32(OutAt(out, exifPtr + 8), intel) : 0;
    DWORD makerEntry = FindWrittenEntry(out, exif, TAG_MAKER_NOTE, intel);
    DWORD maker = makerEntry ? Get32(OutAt(out, makerEntry + 8), intel) : 0;
    if (maker && maker + 8 <= out->dwUsed && CTiffReader::IsOwnMakerNote(OutAt(out, maker), 8)) {
        // The directory of this kind of note starts behind its 8-byte head.
        DWORD thumbEntry = FindWrittenEntry(out, maker + 8, TAG_MN_THUMBNAIL, intel);
        BYTE* jpeg = NULL;
        int size = 0;
        // A thumbnail that cannot be made does not fail the build; the entry then keeps what the
        // merge wrote.
        if (thumbEntry && BuildThumbnailJpeg(&jpeg, &size, dib) == S_OK) {
            DWORD at = out->dwUsed;
            if (BYTE* dst = OutAppend(out, size, true)) {
                memcpy(dst, jpeg, size);
                Put32(OutAt(out, thumbEntry + 4), size, intel);
                Put32(OutAt(out, thumbEntry + 8), at, intel);
            }
            free(jpeg);
        }
    }

    // The strips, top row first, red, green, blue.
    DWORD offsets = FindWrittenEntry(out, ifd0, TAG_STRIP_OFFSETS, intel);
    if (!offsets)
        return out->bOverflow ? E_FAIL : S_OK;
    DWORD count = Get32(OutAt(out, offsets + 4), intel);
    // One offset stands in the entry itself, several in a list elsewhere. The patching steps 4
    // bytes at a time, so it relies on the entry being written as LONGs.
    DWORD list = count <= 1 ? offsets + 8 : Get32(OutAt(out, offsets + 8), intel);
    for (int s = 0; s < strips && static_cast<DWORD>(s) < count; ++s) {
        DWORD at = out->dwUsed;
        BYTE* dst = OutAppend(out, stripBytes, true);
        if (!dst)
            return E_FAIL;
        Put32(OutAt(out, list + 4 * s), at, intel);
        for (int r = 0; r < rows; ++r) {
            const BYTE* row = dib.Row(s * rows + r);
            for (int x = 0; x < dib.width; ++x, dst += 3) {
                // DIB pixels are stored blue, green, red. A fourth byte is skipped.
                dst[0] = row[dib.bytes * x + 2];
                dst[1] = row[dib.bytes * x + 1];
                dst[2] = row[dib.bytes * x];
            }
        }
    }
    return out->bOverflow ? E_FAIL : S_OK;
}

// --- JPEG streams ------------------------------------------------------------

HRESULT FilterJpegStream(tagOUTBUF* out, const BYTE* data, size_t size, JpegFilter filter,
                         const BYTE* exif, DWORD exifSize)
{
    // Walks the stream segment by segment and copies what the filter keeps. Success comes only at
    // the end-of-image marker, so a buffer larger than its stream may be passed and what follows
    // the marker is not looked at.
    size_t pos = 0;
    while (pos + 2 <= size) {
        const BYTE* p = data + pos;
        WORD marker = BE16(p);
        if (marker == 0xFFD9) {
            BYTE* dst = OutAppend(out, 2);
            if (!dst)
                return E_FAIL;
            memcpy(dst, p, 2);
            return S_OK;
        }
        // Coded data, stuffed FF 00 pairs and restart markers FF D0 to FF D7 carry no length, so
        // they are copied unchanged up to the next real marker.
        if (p[0] != 0xFF || marker == 0xFF00 || (marker >= 0xFFD0 && marker <= 0xFFD7)) {
            // Scan data up to the next marker that begins a segment.
            size_t q = pos + 1;
            while (q + 1 < size && !(data[q] == 0xFF && data[q + 1] != 0 && data[q + 1] != 0xFF &&
                                     !(data[q + 1] >= 0xD0 && data[q + 1] <= 0xD7)))
                ++q;
            // Data that runs to the end without another marker is a cut stream.
            if (q + 1 >= size)
                return E_FAIL;
            BYTE* dst = OutAppend(out, static_cast<DWORD>(q - pos));
            if (!dst)
                return E_FAIL;
            memcpy(dst, p, q - pos);
            pos = q;
            continue;
        }
        if (marker == 0xFFD8) {
            // The Exif segment stands right after SOI, where readers look.
            BYTE* dst = OutAppend(out, 2 + exifSize);
            if (!dst)
                return E_FAIL;
            memcpy(dst, p, 2);
            // Callers without an Exif block pass NULL with size 0, so that no unfilled gap is
            // appended.
            if (exif)
                memcpy(dst + 2, exif, exifSize);
            pos += 2;
            continue;
        }
        if (pos + 4 > size)
            return E_FAIL;
        // The length counts its own two bytes but not the marker: below 2 it is invalid, and the
        // whole segment takes length + 2.
        size_t length = BE16(p + 2);
        if (length < 2 || pos + 2 + length > size)
            return E_FAIL;
        if (marker == 0xFFDB && filter == MERGE_TABLES_NO_APP) {
            // A run of DQT segments becomes one with all the 8-bit tables.
            std::vector<BYTE> tables;
            // Joins only segments that follow each other directly. Two of length 67 carry 65 bytes
            // each, so the joined one holds 130 and has length 132.
            while (pos + 4 <= size && BE16(data + pos) == 0xFFDB) {
                size_t n = BE16(data + pos + 2);
                if (n < 2 || pos + 2 + n > size)
                    return E_FAIL;
                tables.insert(tables.end(), data + pos + 4, data + pos + 2 + n);
                pos += 2 + n;
            }
            BYTE* dst = OutAppend(out, static_cast<DWORD>(4 + tables.size()));
            if (!dst)
                return E_FAIL;
            dst[0] = 0xFF;
            dst[1] = 0xDB;
            dst[2] = static_cast<BYTE>((tables.size() + 2) >> 8);
            dst[3] = static_cast<BYTE>(tables.size() + 2);
            memcpy(dst + 4, tables.data(), tables.size());
            continue;
        }
        // Segments not named here, such as comments and other application data, are passed over
        // without a copy. Of a scan only the header is copied here; its data goes through the
        // branch above.
        bool keep = marker == 0xFFDB || marker == 0xFFC4 || marker == 0xFFC0 || marker == 0xFFDA ||
                    (marker == 0xFFE0 && filter == KEEP_APP0_AS_IS);
        if (keep) {
            BYTE* dst = OutAppend(out, static_cast<DWORD>(length + 2));
            if (!dst)
                return E_FAIL;
            memcpy(dst, p, length + 2);
        }
        pos += 2 + length;
    }
    return E_FAIL;
}

// Writes no tags beyond the encoder's own APP0 segment, which the filter keeps.
HRESULT BuildJpegFile(tagOUTBUF* out, const DibView& dib, int quality)
{
    DWORD reserve = PictureReserve(dib, 0x10000);
    if (!reserve || !OutReserve(out, reserve))
        return E_FAIL;
    Encoded encoded;
    if (Encode(dib, quality, encoded) != S_OK)
        return E_FAIL;
    return FilterJpegStream(out, encoded.data(), encoded.size(), KEEP_APP0_AS_IS, NULL, 0);
}

namespace {

// What one attempt at the Exif segment contains. BuildExifJpeg gives up one field after another
// until the block fits.
struct ExifExtras {
    bool thumbnail;         // IFD1 and its JPEG thumbnail
    bool makerThumbnail;    // the maker note's thumbnail entry, when the source has one
    bool keepNote;          // another maker's note at its offset (else moved as a value)
};

// The exclusion list with the maker note's thumbnail entry added under the
// Exif IFD (the JPEG lists hold nothing under it).
std::vector<tagTAGNODE> WithoutMakerThumbnail(const tagTAGNODE* exclusions)
{
    // These nodes are static because the returned list points at them after the function has
    // ended.
    static const tagTAGNODE maker[] = { { TAG_MN_THUMBNAIL, 0, NULL, 0, 0 },
                                        { IIF_EXIF::TAGNODE_END, 0, NULL, 0, 0 } };
    static const tagTAGNODE exif[] = { { TAG_MAKER_NOTE, 7, maker, 0, 0 },
                                       { IIF_EXIF::TAGNODE_END, 0, NULL, 0, 0 } };
    std::vector<tagTAGNODE> list;
    const tagTAGNODE* n = exclusions;
    for (; n && !IsEndNode(n); ++n)
        list.push_back(*n);
    list.push_back({ TAG_EXIF_IFD, 4, exif, 0, 0 });
    // The original end node is copied with all its fields; without a list a plain one is made.
    list.push_back(n ? *n : tagTAGNODE{ IIF_EXIF::TAGNODE_END, 0, NULL, 0, 0 });
    return list;
}

// The Exif APP1 segment into segment: S_OK, S_FALSE when it would not fit
// the segment's 16-bit length, E_FAIL on any other failure.
HRESULT BuildExifSegment(tagOUTBUF* segment, const DibView& dib, BOOL intel, tagTAGNODE* tmpl,
                         const tagTAGNODE* exclusions, const CTiffFormat* source,
                         const ExifExtras& extras)
{
    if (!OutReserve(segment, EXIF_RESERVE))
        return E_FAIL;
    BYTE* head = OutAppend(segment, 10);
    if (!head)
        return E_FAIL;
    // Marker, two length bytes still zero, and the Exif identifier. The length is set once the
    // size is known.
    memcpy(head, "\xFF\xE1\0\0Exif\0\0", 10);
    // Offsets in the block count from the TIFF header, not from the segment, hence a buffer of its
    // own that starts behind these 10 bytes.
    tagOUTBUF tiff = OutSub(segment);
    std::vector<tagTAGNODE> fewer;
    // exclusions points into fewer from here on, so fewer is declared outside the condition and
    // lives through the merge.
    if (!extras.makerThumbnail)
        exclusions = (fewer = WithoutMakerThumbnail(exclusions)).data();
    if (!WriteTiffWithSource(&tiff, intel, tmpl, exclusions, source, extras.keepNote, 0xFFFF - 8))
        return E_FAIL;
    // IFD1 gets the thumbnail when it asks for one; without it, IFD0 ends
    // the chain.
    DWORD ifd0 = Get32(OutAt(&tiff, 4), intel);
    DWORD ifd0Count = Get16(OutAt(&tiff, ifd0), intel);
    // The link to the next IFD follows the entries: with IFD0 at 8 and 10 entries it stands at 8 +
    // 2 + 120 = 130.
    DWORD link = ifd0 + 2 + 12 * ifd0Count;
    DWORD ifd1 = Get32(OutAt(&tiff, link), intel);
    if (!extras.thumbnail) {
        Put32(OutAt(&tiff, link), 0, intel);
        // With 0 both look-ups below find nothing, and the thumbnail is skipped. The bytes of the
        // unlinked IFD1 remain in the block.
        ifd1 = 0;
    }
    DWORD format = FindWrittenEntry(&tiff, ifd1, TAG_JPEG_IF_OFFSET, intel);
    DWORD length = FindWrittenEntry(&tiff, ifd1, TAG_JPEG_IF_BYTE_COUNT, intel);
    BYTE* jpeg = NULL;
    int size = 0;
    // Both entries are needed, since an offset without a length is of no use to a reader. If the
    // encoding fails the segment goes on without the picture.
    if (format && length && BuildThumbnailJpeg(&jpeg, &size, dib) == S_OK) {
        DWORD at = tiff.dwUsed;
        if (BYTE* dst = OutAppend(&tiff, size, true)) {
            memcpy(dst, jpeg, size);
            Put32(OutAt(&tiff, format + 4), 1, intel);
            Put32(OutAt(&tiff, format + 8), at, intel);
            Put32(OutAt(&tiff, length + 4), 1, intel);
            Put32(OutAt(&tiff, length + 8), size, intel);
        }
        free(jpeg);
    }
    // The overflow flag and the size are read from segment below, so the inner buffer has to be
    // joined first.
    OutJoin(segment, tiff);
    if (segment->bOverflow)
        return E_FAIL;
    // The length covers itself (2), the identifier (6) and the TIFF block, so the block may have
    // at most 65527 bytes.
    DWORD tiffSize = segment->dwUsed - 10;
    // The segment's length field holds 16 bits.
    if (tiffSize + 8 > 0xFFFF)
        return S_FALSE;
    BYTE* s = OutAt(segment, 0);
    // High byte first in either byte order: 1000 bytes of TIFF give 1008, written as 03 F0.
    s[2] = static_cast<BYTE>((tiffSize + 8) >> 8);
    s[3] = static_cast<BYTE>(tiffSize + 8);
    return S_OK;
}

}

HRESULT BuildExifJpeg(tagOUTBUF* out, const DibView& dib, BOOL intel, tagTAGNODE* tmpl,
                      const tagTAGNODE* exclusions, const CTiffFormat* source, int quality)
{
    // Asked before the tags are merged, as all that work would be lost without an encoder.
    CIjlWrapper* ijl = GetIJLWrapper();
    if (!ijl || !ijl->IsLoaded())
        return E_FAIL;
    SetDimensionTexts(dib);
    SetNodeText(tmpl, TAG_SOFTWARE, g_software.c_str());
    SetNodeText(tmpl, TAG_DATE_TIME, g_date.c_str());
    tagTAGNODE* exifNodes = ChildOf(tmpl, TAG_EXIF_IFD);
    SetNodeText(exifNodes, TAG_PIXEL_X_DIMENSION, g_width.c_str());
    SetNodeText(exifNodes, TAG_PIXEL_Y_DIMENSION, g_height.c_str());

    // A segment that would pass 64 KB is built again without the embedded
    // thumbnail, then also without the maker note's copy of one, and last
    // with another maker's note moved behind the rest instead of kept at
    // its offset.
    static const ExifExtras kTries[] = { { true, true, true }, { false, true, true },
                                         { false, false, true }, { false, false, false } };
    tagOUTBUF segment = {};
    HRESULT hr = E_FAIL;
    for (const ExifExtras& extras : kTries) {
        // Each attempt starts with an empty buffer, because the one before has left its tags in
        // it.
        OutRelease(&segment);
        segment = tagOUTBUF();
        hr = BuildExifSegment(&segment, dib, intel, tmpl, exclusions, source, extras);
        // Only "too large" leads to another attempt; success and real errors both end the loop. If
        // even the last attempt is too large, S_FALSE remains and is returned as E_FAIL.
        if (hr != S_FALSE)
            break;
        KemDiag(KEMDIAG_WARN, "save", "Exif block over 64 KB: built again without %s",
                extras.thumbnail        ? "the thumbnail"
                : extras.makerThumbnail ? "the maker note's thumbnail"
                                        : "another maker's note at its offset");
    }
    if (hr == S_OK) {
        // The picture is encoded once, after the segment is settled, since the attempts change
        // nothing but tags.
        Encoded encoded;
        hr = Encode(dib, quality, encoded);
        if (hr == S_OK)
            hr = FilterJpegStream(out, encoded.data(), encoded.size(), MERGE_TABLES_NO_APP,
                                  segment.pBase, segment.dwUsed);
    }
    OutRelease(&segment);
    return hr == S_OK ? S_OK : E_FAIL;
}

// --- thumbnails ------------------------------------------------------------------

void ScaleDIBArea(BYTE* dst, int w, int h, size_t dstStride, int dstBytes, const DibView& src,
                  int x0, int y0)
{
    // Averages the source area under each target pixel, with partly covered pixels weighted by
    // their share. From 400 to 160 columns the factor is 2.5: target column 0 takes columns 0 and
    // 1 in full and half of column 2, and column 1 takes the other half with columns 3 and 4.
    double fx = double(src.width) / w, fy = double(src.height) / h;
    for (int y = 0; y < h; ++y) {
        double top = y * fy, bottom = (y + 1) * fy;
        int sy0 = static_cast<int>(top),
        sy1 = std::min(src.height, static_cast<int>(std::ceil(bottom)));
        for (int x = 0; x < w; ++x) {
            double left = x * fx, right = (x + 1) * fx;
            int sx0 = static_cast<int>(left),
            sx1 = std::min(src.width, static_cast<int>(std::ceil(right)));
            double sum[3] = {0, 0, 0}, weight = 0;
            for (int sy = sy0; sy < sy1; ++sy) {
                // The height of the overlap between source row sy and the target pixel's span.
                double wy = std::min<double>(sy + 1, bottom) - std::max<double>(sy, top);
                // Row sy counted from the bottom of the picture, whichever
                // way the DIB's rows run: the destination is bottom-up.
                const BYTE* row = src.Row(src.height - 1 - sy);
                for (int sx = sx0; sx < sx1; ++sx) {
                    double wx = std::min<double>(sx + 1, right) - std::max<double>(sx, left);
                    const BYTE* px = row + src.bytes * sx;
                    double k = wx * wy;
                    sum[0] += px[0] * k;
                    sum[1] += px[1] * k;
                    sum[2] += px[2] * k;
                    weight += k;
                }
            }
            // Only the w x h rectangle at x0, y0 is written, so the caller's background stays
            // around it. A fourth target byte is left alone.
            BYTE* out = dst + dstStride * (y0 + y) + dstBytes * (x0 + x);
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<BYTE>(weight > 0 ? sum[c] / weight : 255);
        }
    }
}

// On success the caller owns *jpeg and releases it with free(); on failure it is NULL.
HRESULT BuildThumbnailJpeg(BYTE** jpeg, int* size, const DibView& dib)
{
    *jpeg = NULL;
    *size = 0;
    CIjlWrapper* ijl = GetIJLWrapper();
    if (!ijl || !ijl->IsLoaded())
        return E_FAIL;
    // The larger ratio makes both sides fit: 3000 x 2000 gives 18.75, so the picture becomes 160 x
    // 106 and starts 7 rows in, centred on the white canvas.
    double scale = std::max(double(dib.width) / THUMB_W, double(dib.height) / THUMB_H);
    // A very narrow picture would round down to 0 columns, which the scaler divides by.
    int tw = std::max(1, static_cast<int>(dib.width / scale));
    int th = std::max(1, static_cast<int>(dib.height / scale));
    tw = std::min(tw, THUMB_W);
    th = std::min(th, THUMB_H);
    int x0 = (THUMB_W - tw) / 2, y0 = (THUMB_H - th) / 2;
    std::vector<BYTE> canvas(THUMB_W * 3 * THUMB_H, 0xFF);
    ScaleDIBArea(canvas.data(), tw, th, THUMB_W * 3, 3, dib, x0, y0);

    std::vector<BYTE> encoded(THUMB_BUFFER);
    if (ijl->EncodeDIB(encoded.data(), THUMB_BUFFER, THUMB_W, THUMB_H, 0, canvas.data(), 24) != S_OK)
        return E_FAIL;
    tagOUTBUF out;
    if (!OutReserve(&out, THUMB_BUFFER))
        return E_FAIL;
    HRESULT hr = FilterJpegStream(&out, encoded.data(), encoded.size(), MERGE_TABLES_NO_APP, NULL, 0);
    // Copied into a block of the exact size, as the working buffer is released here.
    if (hr == S_OK && (*jpeg = static_cast<BYTE*>(malloc(out.dwUsed))) != NULL) {
        memcpy(*jpeg, out.pBase, out.dwUsed);
        *size = static_cast<int>(out.dwUsed);
    } else {
        hr = E_FAIL;
    }
    OutRelease(&out);
    return hr;
}

// --- the drivers -----------------------------------------------------------------

namespace {

// Chooses among three origins of the tags: a source with a TIFF structure, a JFIF source whose
// camera text is converted first, or the template alone.
HRESULT BuildWithSource(tagOUTBUF* out, const DibView& dib, int quality, const CImgFormat* source,
                        BUILDER builder, tagTAGNODE* full, tagTAGNODE* patch,
                        const tagTAGNODE* exclusions)
{
    DWORD reserve = PictureReserve(dib, EXTRA_RESERVE);
    if (!reserve || !OutReserve(out, reserve))
        return E_FAIL;
    CTiffFormat tiff;
    if (source && source->GetTiffFormat(tiff) == S_OK) {
        void* exif = NULL;
        bool hasExif = source->GetExifIFDPtr(&exif) == S_OK;
        // A source with an Exif IFD is merged with the short patch list, one without gets the full
        // template. Passing on the source's byte order is what allows a foreign maker note to stay
        // in place.
        return builder(out, dib, tiff.IsIntel(), hasExif ? patch : full, exclusions, &tiff, quality);
    }
    if (source && source->IsSA_Jfif() == S_OK) {
        tagOUTBUF work;
        if (!OutReserve(&work, JFIF_WORK))
            return E_FAIL;
        BITMAPINFOHEADER header = {};
        header.biWidth = dib.width;
        header.biHeight = dib.height;
        tagTAGNODE* list = JfifConversionList();
        // The conversion fills list and work together. They then serve as template and source, so
        // no exclusions are needed.
        ConvertJfifToExif(&work, full, list, source, &header, TRUE);
        HRESULT hr = E_FAIL;
        CTiffFormat converted;
        if (!work.bOverflow && converted.SetImgFormat(work.pBase, work.dwUsed) == S_OK)
            hr = builder(out, dib, TRUE, list, NULL, &converted, quality);
        // converted only views the memory of work, so the release has to wait until the builder is
        // done.
        OutRelease(&work);
        return hr;
    }
    return builder(out, dib, TRUE, full, NULL, NULL, quality);
}

bool SourceVersion0220(const CImgFormat* source)
{
    CTiffFormat tiff;
    if (!source || source->GetTiffFormat(tiff) != S_OK)
        return false;
    char version[4];
    CSourceTiff(&tiff).ExifVersion(version);
    // Four ASCII digits compare in numeric order as bytes: "0210" is below, "0220" and "0230" are
    // not.
    return memcmp(version, "0220", 4) >= 0;
}

}

// The source decides twice here: its Exif version selects the patch list, and a raw source has its
// own exclusions.
HRESULT BuildExifJpegFile(tagOUTBUF* out, const DibView& dib, int quality, const CImgFormat* source)
{
    bool raw = source && source->IsRaw() == S_OK;
    return BuildWithSource(out, dib, quality, source, BuildExifJpeg, ExifJpegTemplate(),
                           ExifJpegPatch(SourceVersion0220(source)), ExifJpegExclusions(raw));
}

// Shares the driver with the Exif JPEG; the quality of 0 is a filler, as BuildTiff ignores that
// argument.
HRESULT BuildExifTiffFile(tagOUTBUF* out, const DibView& dib, const CImgFormat* source)
{
    bool raw = source && source->IsRaw() == S_OK;
    return BuildWithSource(out, dib, 0, source, BuildTiff, ExifTiffTemplate(),
                           ExifTiffPatch(SourceVersion0220(source)), ExifTiffExclusions(raw));
}

// Without a source there is nothing to merge, so the plain template is written in Intel order.
HRESULT BuildTiffFile(tagOUTBUF* out, const DibView& dib)
{
    DWORD reserve = PictureReserve(dib, 0x10000);
    if (!reserve || !OutReserve(out, reserve))
        return E_FAIL;
    return BuildTiff(out, dib, TRUE, TiffTemplate(), NULL, NULL, 0);
}
