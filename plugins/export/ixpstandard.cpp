// IXP_Standard: the picture export plug-in. It writes Exif JPEG, JPEG,
// Exif TIFF, TIFF and Windows bitmap files through the tag library's
// builders, and rewrites single Exif items of existing pictures.
//
// Its formats mirror the picture import formats, so a picture can be saved
// again in the format it was read in: the format id is the position in the
// table and the save type of the tag library.
#include <plghub1.h>
#include <kemgloss.h>
#include "exifbuffer.h"

namespace {

enum { FORMAT_COUNT = 5 };

struct FormatText {
    UINT glossary;
    const char* fallback;
    const char* name;
    const char* patterns;
};
const FormatText FORMAT_TEXTS[FORMAT_COUNT] = {
    {30216, "Exif-JPEG", "JPG", "*.jpg;*.jpeg;*.jpe"},
    {30218, "JPEG", "JPG", "*.jpg;*.jpeg;*.jpe"},
    {30217, "Exif-TIFF", "TIF", "*.tif;*.tiff"},
    {30226, "TIFF", "TIF", "*.tif;*.tiff"},
    {30214, "Bitmap", "BMP", "*.bmp"},
};

class CStandardImageExport : public CPImgExpBase {
public:
    bool Init(const PLG_CLIENTINFO*) override
    {
        for (int i = 0; i < FORMAT_COUNT; ++i) {
            char text[256] = "";
            if (KemGetString(FORMAT_TEXTS[i].glossary, text, sizeof text) <= 0 || !text[0])
                strcpy(text, FORMAT_TEXTS[i].fallback);
            m_descriptions[i] = text;
            m_records[i] = {sizeof(PLGIXP_FORMATINFO), static_cast<DWORD>(i), m_descriptions[i],
                            FORMAT_TEXTS[i].name, FORMAT_TEXTS[i].patterns, FORMAT_TEXTS[i].name,
                            {0, 0}};
        }
        return true;
    }

    bool Exit() override { return true; }

    bool GetPluginInfo(PLG_PLGINFO* info) override
    {
        if (!info)
            return false;
        *info = {{1, 1, 1}, "ImageFile Export Plug-in", "NORVANE ZEZARER CO,.LTD.", NULL};
        return true;
    }

    bool GetSupportFormatInfo(int& count, PLGIXP_FORMATINFO** records) override
    {
        if (!records)
            return false;
        count = FORMAT_COUNT;
        *records = m_records;
        return true;
    }

    void* LoadExifInfoBuffer(const char* path, const BYTE* data, DWORD size) override
    {
        return path ? CExifBuffer::FromFile(path) : CExifBuffer::FromMemory(data, size);
    }

    void* LoadExifInfoBuffer2(const char* path, UINT) override
    {
        return CExifBuffer::FromFile(path);
    }

    bool SetExifInfoBuffer(void* buffer, PLG_EXIFTAGID tag, PLGIXP_EXIFINFO* item) override
    {
        return buffer && static_cast<CExifBuffer*>(buffer)->SetItem(tag, item);
    }

    bool ReleaseExifInfoBuffer(void* buffer) override
    {
        delete static_cast<CExifBuffer*>(buffer);
        return buffer != NULL;
    }

    // With a picture: a new file of the format (the depth code asks for 24
    // bits in every case the callers use; 24- and 32-bit DIBs are taken).
    // Without one (the Exif-only flag, bit 0): the buffer's items written
    // into the existing file.
    bool SaveImage(DWORD format, const char* path, const BITMAPINFO* header, void* const* bits,
                   DWORD, int quality, void* exif, DWORD flags, PLGPROGRESSPROC progress,
                   LONG_PTR user) override
    {
        CExifBuffer* buffer = static_cast<CExifBuffer*>(exif);
        if (!path) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        if (!header || !bits || !*bits || (flags & 1)) {
            if (!buffer) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            return buffer->ApplyToFile(path);
        }
        if (format >= FORMAT_COUNT) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        if (progress && progress(0, 1, user)) {
            SetLastError(ERROR_CANCELLED);
            return false;
        }
        if (flags & (PLGIXP_SAVE_UPRIGHT | PLGIXP_SAVE_KEEPSOURCE)) {
            if (!SaveFinished(path, format, &header->bmiHeader, *bits, quality > 0 && quality <= 100 ? quality : 0,
                              buffer, flags)) {
                if (!GetLastError())
                    SetLastError(ERROR_WRITE_FAULT);
                return false;
            }
            if (progress)
                progress(1, 1, user);
            SetLastError(0);
            return true;
        }
        CImgFile source;
        CImgFile* tags = NULL;
        if (buffer && !buffer->Bytes().empty()) {
            source.SetBaseAddr(const_cast<BYTE*>(buffer->Bytes().data()));
            source.SetDataSize(buffer->Bytes().size());
            tags = &source;
        }
        HRESULT hr = CImgFile::Save(path, format, &header->bmiHeader, *bits,
                                    quality > 0 && quality <= 100 ? quality : 0, tags);
        DWORD error = GetLastError();
        source.SetBaseAddr(NULL);
        source.SetDataSize(0);
        if (hr != S_OK) {
            SetLastError(error ? error : ERROR_WRITE_FAULT);
            return false;
        }
        if (progress)
            progress(1, 1, user);
        SetLastError(0);
        return true;
    }

private:
    PLGIXP_FORMATINFO m_records[FORMAT_COUNT] = {};
    CString m_descriptions[FORMAT_COUNT];
};

CStandardImageExport g_plugin;

}

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type)
{
    if (type)
        *type = PLG_TYPE_IMAGE_EXPORT;
    return &g_plugin;
}
