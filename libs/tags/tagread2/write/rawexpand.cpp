// Camera raw files expanded into a TIFF work file with 16-bit samples in
// picture row order.
#include "../tagread2_internal.h"
#include <tifftags.h>
#include "builders.h"
#include "tagcopier.h"

namespace {

// Gives the fallback both for an absent entry and for one that src cannot read as an integer.
DWORD FirstInteger(const CSourceTiff& src, const BYTE* entry, DWORD missing)
{
    DWORD v;
    return entry && src.Integer(entry, &v) ? v : missing;
}

// Goes from IFD0 through the Exif IFD to the maker note, whose IFD lies behind an 8-byte header.
// Null unless that header is the one IsOwnMakerNote knows; the limit on at keeps at + 8 from
// wrapping.
const BYTE* MakerEntry(const CSourceTiff& src, WORD tag)
{
    const BYTE* ifd0 = src.FirstIfd();
    const BYTE* ptr = src.FindEntry(ifd0, TAG_EXIF_IFD);
    const BYTE* exif = src.SubIfd(ptr);
    const BYTE* note = src.FindEntry(exif, TAG_MAKER_NOTE);
    DWORD at = note ? src.U32(note + 8) : 0;
    if (!note || !CTiffReader::IsOwnMakerNote(src.At(at, 8), 8) || at > 0xFFFFFFF0u)
        return NULL;
    return src.FindEntry(src.Ifd(at + 8), tag);
}

// Two 12-bit samples from three bytes: the high bits of the first word,
// then the low bits of the word one byte on. Each sample is scaled to 16
// bits and stored in the file's byte order; rows step f rows down.
void UnpackRawSamples(int width, int rows, size_t dstRow, const BYTE* src, size_t srcSize,
                      BYTE* dst, const BYTE* dstEnd, int fields, int bits, BOOL intel)
{
    size_t pos = 0;
    for (int r = 0; r < rows; ++r) {
        // The step of several rows can carry dst past the image, so each row is checked before it
        // is written.
        if (dst + 2 * static_cast<size_t>(width) > dstEnd)
            return;
        for (int x = 0; x < width; ++x) {
            if (pos + 2 > srcSize)
                return;
            WORD word = static_cast<WORD>(src[pos] << 8 | src[pos + 1]);
            WORD sample;
            // With 12 bits the bytes AB CD EF give 0xABCD >> 4 = 0xABC, then, one byte on, 0xCDEF
            // & 0xFFF = 0xDEF; they are stored as 0xABC0 and 0xDEF0. The packed bytes are read
            // high byte first whatever the file's byte order is.
            if (x % 2 == 0) {
                sample = static_cast<WORD>(word >> (16 - bits));
                pos += 1;
            } else {
                sample = static_cast<WORD>(word & ((1u << bits) - 1));
                pos += 2;
            }
            Put16(dst + 2 * x, static_cast<WORD>(sample << (16 - bits)), intel);
        }
        dst += dstRow * fields;
    }
}

class CRawCopier : public CTagCopier {
public:
    // Called by CopyIFDChain for each IFD before entries are removed and sorted, while a written
    // entry can still be found from its source position. Appends the 16-bit image of a main-chain
    // IFD behind the structure and points the strip entries at it.
    void OnIFDWritten(tagOUTBUF* out, BOOL intel, DWORD writtenIfd, DWORD parentTag,
                      const CSourceTiff& src, const BYTE* srcIfd) override
    {
        if (parentTag != 0 || !srcIfd)
            return;
        StripTable table;
        if (!ReadStripTable(src, srcIfd, &table))
            return;
        const std::vector<DWORD>& offsets = table.offsets;
        const std::vector<DWORD>& counts = table.counts;
        int bits = static_cast<int>(FirstInteger(src, src.FindEntry(srcIfd, TAG_BITS_PER_SAMPLE), 0));
        int width = static_cast<int>(FirstInteger(src, src.FindEntry(srcIfd, TAG_IMAGE_WIDTH), 0));
        int height = static_cast<int>(FirstInteger(src, src.FindEntry(srcIfd, TAG_IMAGE_LENGTH), 0));
        int fields = static_cast<int>(FirstInteger(src, MakerEntry(src, TAG_MN_NUM_OF_FIELD), 1));
        size_t strips = std::min(offsets.size(), counts.size());
        // Besides ruling out senseless sizes, this keeps the divisions by bits, width and fields
        // below valid, and every field must own the same number of strips.
        if (bits <= 0 || bits > 16 || width <= 0 || height <= 0 || fields <= 0 ||
            strips == 0 || strips % fields)
            return;
        DWORD image = static_cast<DWORD>(2ull * width * height);
        DWORD E = out->dwUsed;
        BYTE* base = OutAppend(out, image);
        if (!base)
            return;
        size_t rowBytes = 2 * static_cast<size_t>(width);
        size_t perGroup = strips / fields;
        std::vector<DWORD> newOffsets(strips), newCounts(strips);
        DWORD next = E;
        // The strips come field by field, and field g holds rows g, g + fields, g + 2 * fields and
        // so on. With 2 fields and 4 strips, strips 0 and 1 fill the even rows, 2 and 3 the odd
        // ones.
        for (int g = 0; g < fields; ++g) {
            int row = g;
            for (size_t k = 0; k < perGroup; ++k) {
                size_t s = g * perGroup + k;
                // At 12 bits and width 2000, a strip of 6000 bytes holds 4000 samples: 2 rows, or
                // 8000 bytes once expanded. The new offsets simply cut the finished image into
                // consecutive pieces, so a strip no longer covers the rows it had in the source.
                newCounts[s] = static_cast<DWORD>(16ull * counts[s] / bits);
                newOffsets[s] = next;
                next += newCounts[s];
                int rows = static_cast<int>((8ull * counts[s] / bits) / width);
                // Rows without readable source data stay zero, as OutAppend delivered them.
                const BYTE* data = src.At(offsets[s], counts[s]);
                if (data && row < height)
                    UnpackRawSamples(width, rows, rowBytes, data, counts[s],
                                     base + rowBytes * row, base + image, fields, bits, intel);
                row += rows * fields;
            }
        }
        PutEntryIntegers(out, WrittenEntryOf(writtenIfd, srcIfd, table.offsetsEntry), intel, newOffsets);
        PutEntryIntegers(out, WrittenEntryOf(writtenIfd, srcIfd, table.countsEntry), intel, newCounts);
    }

    // The copy of the raw structure with its image expanded; the header
    // carries the TIFF magic, so the work file is an ordinary TIFF file.
    DWORD CopyRaw(tagOUTBUF* out, const CTiffFormat* raw)
    {
        CSourceTiff src(raw);
        if (!src.IsValid())
            return 0;
        BOOL intel = src.IsIntel();
        BYTE* header = OutAppend(out, 8);
        if (!header)
            return 0;
        memcpy(header, src.Head(), 2);
        Put16(header + 2, 42, intel);
        // CopyIFDChain lays the first IFD at the current end of the block, which is 8 right after
        // this header; the lookups below rely on that.
        Put32(header + 4, 8, intel);
        CopyIFDChain(out, raw, src, src.FirstIfd(), 0, NULL);
        if (out->bOverflow)
            return 0;
        // BitsPerSample 16, and one field now that the rows are in order.
        if (DWORD bits = FindWrittenEntry(out, 8, TAG_BITS_PER_SAMPLE, intel))
            PutEntryIntegers(out, bits, intel, std::vector<DWORD>(8, 16));
        // The field count is changed in the copy, reached through the offsets just written. The
        // source stays untouched, and OnIFDWritten has already read its original count there.
        DWORD ptr = FindWrittenEntry(out, 8, TAG_EXIF_IFD, intel);
        DWORD exif = ptr ? Get32(OutAt(out, ptr + 8), intel) : 0;
        DWORD note = FindWrittenEntry(out, exif, TAG_MAKER_NOTE, intel);
        DWORD at = note ? Get32(OutAt(out, note + 8), intel) : 0;
        if (at && at + 8 <= out->dwUsed && CTiffReader::IsOwnMakerNote(OutAt(out, at), 8))
            if (DWORD field = FindWrittenEntry(out, at + 8, TAG_MN_NUM_OF_FIELD, intel))
                PutEntryIntegers(out, field, intel, std::vector<DWORD>(1, 1));
        return out->dwUsed;
    }

};

}

HRESULT CRawFormat::ExpandRAWFormat(const char* path)
{
    CSourceTiff src(this);
    if (!path || !src.IsValid())
        return E_FAIL;
    const BYTE* ifd0 = src.FirstIfd();
    UINT64 bits = FirstInteger(src, src.FindEntry(ifd0, TAG_BITS_PER_SAMPLE), 0);
    UINT64 width = FirstInteger(src, src.FindEntry(ifd0, TAG_IMAGE_WIDTH), 0);
    UINT64 height = FirstInteger(src, src.FindEntry(ifd0, TAG_IMAGE_LENGTH), 0);
    // The reservation is the file without its packed image, plus the expanded one and 64 KB to
    // spare. For 3000 x 2000 at 12 bits, 9000000 bytes go and 12000000 come. If packed is not
    // below the file size, nothing is subtracted.
    UINT64 packed = width * bits / 8 * height;
    UINT64 expanded = width * height * 2;
    UINT64 size = (packed < m_nDataSize ? m_nDataSize - packed : m_nDataSize) + expanded + 0x10000;
    tagOUTBUF out;
    // The limit keeps the size within a DWORD.
    if (size > 0xF0000000ull || !OutReserve(&out, static_cast<DWORD>(size)))
        return E_FAIL;
    CRawCopier copier;
    // The order matters: the file is written only after a complete copy, so a failed or
    // overflowing one leaves the file at path alone.
    bool ok = copier.CopyRaw(&out, this) != 0 && !out.bOverflow && OutWriteFile(&out, path);
    OutRelease(&out);
    return ok ? S_OK : E_FAIL;
}
