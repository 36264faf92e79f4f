// The development of one raw file into a DIB section.
#include "rawdevelop.h"
#include "rawpipeline.h"
#include <kemlwapi.h>
#include <tagread2.h>
#include <algorithm>
#include <string.h>

namespace RawDeveloper {

namespace {

const DWORD BITSPERSAMPLE_TAG = 258;

// A work file in the work folder, deleted when the object ends.
class WorkFile {
public:
    WorkFile() { m_path[0] = 0; }
    ~WorkFile()
    {
        if (m_path[0])
            DeleteFileA(m_path);
    }
    bool Create()
    {
        CString folder;
        if (!KemGetFolderPath(KEM_FOLDER_WORK, folder))
            return false;
        return GetTempFileNameA(folder, RAW_WORKFILE_PREFIX, 0, m_path) != 0;
    }
    const char* Path() const { return m_path; }

private:
    char m_path[MAX_PATH];
};

// The BitsPerSample of the first IFD through the tag library, -1 when the
// file is no raw file or has no such entry.
int StoredSampleBits(CImgFile& file)
{
    if (file.IsRaw() != S_OK)
        return -1;
    CRawFormat raw;
    if (raw.SetImgFormat(file) != S_OK)
        return -1;
    IIF_EXIF::KEYPATH key;
    key.push(BITSPERSAMPLE_TAG);
    const IIF_EXIF::tagIFDE* entry = NULL;
    if (raw.GetIFDEAddr(&entry, key) != S_OK || !entry)
        return -1;
    return raw.GetValueInteger(entry);
}

// The path that the reader reads: the file itself (8 and 16 bits) or its
// expansion into a 16-bit work file (12 bits). Empty when the sample depth
// is not one of these.
bool ChooseSource(const char* path, WorkFile& work, const char** source)
{
    CImgFile file;
    if (file.MapToMemory(path, 0) != S_OK)
        return false;
    int bits = StoredSampleBits(file);
    *source = NULL;
    if (bits == 8 || bits == 16) {
        *source = path;
    } else if (bits == 12) {
        // A failed expansion leaves the packed file, which the reader then
        // refuses for its sample size.
        *source = path;
        CRawFormat raw;
        if (work.Create() && raw.SetImgFormat(file) == S_OK &&
            raw.ExpandRAWFormat(work.Path()) == S_OK)
            *source = work.Path();
    }
    file.UnMapMemory();
    return *source != NULL;
}

size_t Stride(int width, int bytes) { return (size_t(width) * bytes + 3) & ~size_t(3); }

// Copies a developed band into the DIB: output row r goes to DIB row
// height - 1 - r; blue, green, red from the planes' high bytes (more than 8
// significant bits) or low bytes.
void StoreBand(BYTE* dib, size_t stride, int height, int bytes, int top, int rows, int width,
               const WORD* red, const WORD* green, const WORD* blue, int shift)
{
    size_t i = 0;
    for (int r = top; r < top + rows; ++r) {
        BYTE* p = dib + size_t(height - 1 - r) * stride;
        for (int x = 0; x < width; ++x, ++i, p += bytes) {
            p[0] = BYTE(blue[i] >> shift);
            p[1] = BYTE(green[i] >> shift);
            p[2] = BYTE(red[i] >> shift);
        }
    }
}

HBITMAP Fail(DWORD error)
{
    SetLastError(error);
    return NULL;
}

}

HBITMAP DevelopRawFile(const char* path, const PLGIIP_GETIMAGE2PARAM* param, HMODULE curveModule)
{
    if (!param || !path || !path[0])
        return Fail(ERROR_INVALID_PARAMETER);
    // Pixels are stored three bytes at a time, so a depth below 24 bits
    // would write past the rows: every count but 32 gets 24-bit pixels, as
    // the standard import plug-in gives them (and as quarter turns are).
    int requested = (param->dwBitCount & 0xFFFF) == 32 ? 32 : 24;
    int rotation = int(param->dwRotation);
    bool quarter = rotation == 1 || rotation == 3;

    WorkFile work;
    const char* source = NULL;
    if (!ChooseSource(path, work, &source))
        return Fail(ERROR_INVALID_DATA);
    RawImage image;
    RawReadResult read = ReadRawFile(source, &image);
    if (read != RAWREAD_OK)
        return Fail(read == RAWREAD_NO_MEMORY ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_DATA);
    const RAW_FILEINFO& info = image.info;
    // The output size is a pair of signed 16-bit values.
    int width = SHORT(info.dwOutputWidth), height = SHORT(info.dwOutputHeight);
    if (width <= 0 || height <= 0 || DWORD(width) != info.dwOutputWidth ||
        DWORD(height) != info.dwOutputHeight)
        return Fail(ERROR_INVALID_DATA);

    ToneCurves curves;
    if (!curves.Load(curveModule))
        return Fail(ERROR_RESOURCE_NAME_NOT_FOUND);
    PrepareMosaic(&image);
    DevelopParams params = MakeDevelopParams(info);
    std::vector<WORD> detail =
        MapDetailSource(image.mosaic, params.bits, curves.curve[TONECURVE_DETAIL].get());
    std::vector<WORD> planes;
    try {
        planes.resize(size_t(3) * BAND_ROWS * width);
    } catch (const std::bad_alloc&) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    if (detail.empty())
        return Fail(ERROR_NOT_ENOUGH_MEMORY);

    int bitCount = quarter ? 24 : requested, bytes = bitCount / 8;
    void* bits = NULL;
    HBITMAP dib = MakeDibSection(width, height, bitCount, &bits);
    if (!dib)
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    size_t stride = Stride(width, bytes);
    if (bitCount == 32 && (param->dwFlags & PLGIIP_GETIMAGE2_CLEARALPHA))
        memset(bits, 0, stride * height);

    WORD* red = planes.data();
    WORD* green = red + size_t(BAND_ROWS) * width;
    WORD* blue = green + size_t(BAND_ROWS) * width;
    int shift = params.bits > 8 ? 8 : 0;
    int bands = (height + BAND_ROWS - 1) / BAND_ROWS;
    PLGPROGRESSPROC progress = param->pfnProgress;
    bool cancelled = progress && progress(0, bands, param->lUser);
    for (int n = 0; n < bands && !cancelled; ++n) {
        int top = n * BAND_ROWS, rows = std::min(BAND_ROWS, height - top);
        Band band = {SHORT(top), 0, SHORT(top + rows), SHORT(width)};
        DevelopBand(image.mosaic.data(), detail.data(), info.dwWidth, info.dwHeight, params,
                    curves, band, red, green, blue);
        StoreBand(static_cast<BYTE*>(bits), stride, height, bytes, top, rows, width, red, green,
                  blue, shift);
        cancelled = progress && progress(n + 1, bands, param->lUser);
    }
    if (cancelled) {
        DeleteObject(dib);
        return Fail(ERROR_CANCELLED);
    }

    if (quarter) {
        void* turnedBits = NULL;
        HBITMAP turned = MakeDibSection(height, width, requested, &turnedBits);
        if (!turned) {
            DeleteObject(dib);
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        RotateDIBBits90(turnedBits, requested / 8, height, width, bits, 3, rotation);
        DeleteObject(dib);
        dib = turned;
    } else if (rotation == 2) {
        RotateDIBBits180(bits, bytes, width, height);
    }
    return dib;
}

}
