/*
 * Turns resources and in-memory pictures into DIB sections or malloc'ed pixel blocks.
 * LoadJpegResource runs the whole chain: map the library, find the resource, decode it through the
 * import manager, widen 24-bit pixels to 32 and copy them into a DIB section. GetDibBlockSize is
 * the gate for both decoding and bitmap creation, as a size of 0 makes either fail. Scope objects
 * hold the library and the supervisor reference, so early returns release them too.
 */
#include "fnpimage.h"
#include "fnpmodule.h"

#include <plghub1.h>
#include <stdlib.h>
#include <string.h>

namespace {

HMODULE OwnModule()
{
    // The function's own address serves to find the module, as it lies inside whichever one this
    // code is linked into.
    return FnpModuleOf((LPCSTR)&OwnModule);
}

// A library mapped as data for the length of a call: its resources can be
// read, its code never runs.
class DataLibrary {
public:
    // Without a path the module is the running one, which was not loaded here; m_owned keeps the
    // destructor from freeing it.
    explicit DataLibrary(const char* path)
        : m_module(path ? LoadLibraryExA(path, NULL, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)
                        : OwnModule()),
          m_owned(path != NULL)
    {
    }
    ~DataLibrary()
    {
        if (m_owned && m_module)
            FreeLibrary(m_module);
    }
    // A copy would free the same library a second time.
    DataLibrary(const DataLibrary&) = delete;
    DataLibrary& operator=(const DataLibrary&) = delete;
    HMODULE Get() const { return m_module; }

private:
    HMODULE m_module;
    bool m_owned;
};

// A decode without progress (the callback's calling convention is the
// platform's, which a lambda does not have in the 32-bit build).
int CALLBACK NoProgress(int, int, LONG_PTR)
{
    return 0;
}

DWORD Stride(int width, int bitCount)
{
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes rather than 15.
    return (((DWORD)width * bitCount + 31) / 32) * 4;
}

}  // namespace

CImportManagerScope::CImportManagerScope() : m_supervisor(CPlgSupervisor::GetInstance()), m_manager(NULL)
{
    if (m_supervisor) {
        m_supervisor->InitPluginManager();
        m_manager = m_supervisor->GetMediaImportPlgMgrPtr(INFINITE);
    }
}

CImportManagerScope::~CImportManagerScope()
{
    if (m_supervisor)
        m_supervisor->Release();
}

size_t GetDibBlockSize(const BITMAPINFOHEADER& h)
{
    if (h.biWidth <= 0 || h.biHeight <= 0 || h.biCompression != BI_RGB || h.biBitCount == 0 || h.biBitCount > 32)
        return 0;
    return (size_t)Stride(h.biWidth, h.biBitCount) * (size_t)h.biHeight;
}

HBITMAP CreateDibFromBlock(const BITMAPINFO* header, const void* pixels)
{
    // The copy length comes from the header alone, so pixels must hold at least that many bytes.
    size_t size = header ? GetDibBlockSize(header->bmiHeader) : 0;
    if (!size || !pixels)
        return NULL;
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(NULL, header, DIB_RGB_COLORS, &bits, NULL, 0);
    if (bitmap && bits)
        memcpy(bits, pixels, size);
    return bitmap;
}

BOOL Widen24To32(BITMAPINFOHEADER* header, BYTE** pixels)
{
    if (!header || !pixels || !*pixels)
        return FALSE;
    if (header->biBitCount != 24)
        return TRUE;
    int w = header->biWidth, h = abs(header->biHeight);
    BYTE* wide = (BYTE*)malloc((size_t)w * h * 4 + 1);
    if (!wide)
        return FALSE;
    DWORD stride = Stride(w, 24);
    for (int r = 0; r < h; ++r) {
        // Source rows are padded but 32-bit rows need no padding: at width 5, row 1 is read from
        // byte 16 and written at byte 20.
        const BYTE* in = *pixels + (size_t)r * stride;
        BYTE* out = wide + (size_t)r * w * 4;
        for (int x = 0; x < w; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 0;
        }
    }
    // The old block goes only once the new one is filled; on the failure return above, the caller
    // still owns the old block unchanged.
    free(*pixels);
    *pixels = wide;
    header->biBitCount = 32;
    header->biSizeImage = (DWORD)w * h * 4;
    return TRUE;
}

HBITMAP LoadBitmapResource(const char* library, const char* name, int* width, int* height)
{
    DataLibrary module(library);
    if (!module.Get() || !name)
        return NULL;
    HBITMAP bitmap = (HBITMAP)LoadImageA(module.Get(), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    BITMAP bm;
    if (bitmap && GetObjectA(bitmap, sizeof bm, &bm)) {
        if (width)
            *width = bm.bmWidth;
        if (height)
            *height = bm.bmHeight;
    }
    return bitmap;
}

BOOL DecodeImageMemoryEx(const void* data, DWORD size, BITMAPINFO* header, void** pixels, DECODEDIMAGEPROC opened,
                         void* user)
{
    if (!data || !size || !header || !pixels)
        return FALSE;
    *pixels = NULL;
    const BYTE* bytes = (const BYTE*)data;
    CImportManagerScope manager;
    CMediaImportPlgMgr* importer = manager.Get();
    if (!importer || importer->IsSupported(7, NULL, bytes, size) != 1)
        return FALSE;
    void* image = importer->OpenImage(NULL, bytes, size);
    if (!image)
        return FALSE;
    BITMAPINFO decoded[2] = {};
    void* bits = NULL;
    void* copy = NULL;
    if (importer->DodOruru(image, NoProgress, 0, decoded, &bits) && bits) {
        // A layout that GetDibBlockSize rejects gives 0 here, so nothing is copied and the decode
        // ends in FALSE.
        size_t block = GetDibBlockSize(decoded[0].bmiHeader);
        copy = block ? malloc(block) : NULL;
        if (copy) {
            memcpy(copy, bits, block);
            memset(header, 0, sizeof *header);
            *header = decoded[0];
            header->bmiHeader.biSizeImage = (DWORD)block;
        }
    }
    // The callback runs only after a successful copy and before CloseImage, while the image handle
    // can still be used.
    if (copy && opened)
        opened(importer, image, user);
    // A failed close fails the whole decode: the block is freed and *pixels stays NULL, although
    // header is already filled and the callback may have run.
    if (!importer->CloseImage(image)) {
        free(copy);
        copy = NULL;
    }
    *pixels = copy;
    return copy != NULL;
}

BOOL DecodeImageMemory(const void* data, DWORD size, BITMAPINFO* header, void** pixels)
{
    return DecodeImageMemoryEx(data, size, header, pixels, NULL, NULL);
}

HBITMAP LoadJpegResource(const char* library, const char* name, const char* type, int* width, int* height)
{
    // Must outlive the decoding below, because the locked resource data lies in the mapped
    // library.
    DataLibrary module(library);
    if (!module.Get() || !name || !type)
        return NULL;
    HRSRC resource = FindResourceA(module.Get(), name, type);
    HGLOBAL loaded = resource ? LoadResource(module.Get(), resource) : NULL;
    const void* data = loaded ? LockResource(loaded) : NULL;
    DWORD size = resource ? SizeofResource(module.Get(), resource) : 0;
    BITMAPINFO header = {};
    void* pixels = NULL;
    if (!data || !size || !DecodeImageMemory(data, size, &header, &pixels))
        return NULL;
    BYTE* block = (BYTE*)pixels;
    HBITMAP bitmap = Widen24To32(&header.bmiHeader, &block) ? CreateDibFromBlock(&header, block) : NULL;
    // block is the widened block or, if nothing was replaced, the decoded one, so one free covers
    // both cases; the bitmap has its own copy of the pixels.
    free(block);
    if (bitmap) {
        if (width)
            *width = header.bmiHeader.biWidth;
        if (height)
            *height = header.bmiHeader.biHeight;
    }
    return bitmap;
}
