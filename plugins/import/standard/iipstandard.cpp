// IIP_Standard: the picture import plug-in of last resort. It reads JPEG,
// TIFF, PNG, Windows bitmap and Photoshop files, from a path or a memory
// block: JPEG through the JPEG library when it is there, everything else
// through the movie toolbox's graphics importer. It keeps the base
// priority, so the tag library's plug-in is asked first.
#include <plghub1.h>
#include <importplugin.h>
#include <pictureformats.h>
#include "jpeglib.h"
#include "standardimage.h"

namespace {

enum { FORMAT_COUNT = 7 };

CStandardImageFile* File(void* handle) { return static_cast<CStandardImageFile*>(handle); }

// An operation that fails instead of letting an exception of the class
// library or the decoders leave the plug-in.
template <typename R, typename F>
R Guarded(R failure, F operation)
{
    try {
        return operation();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return failure;
}

class CStandardImgImpPlugin
    : public CToolboxImportPluginT<CStandardImgImpPlugin, CPImgImpBase, PLGIP_FORMATINFO, FORMAT_COUNT> {
public:
    bool Init(const PLG_CLIENTINFO*) override
    {
        if (!StartMovieToolbox())
            return false;
        LoadJpegLibrary();
        InitPluginInfo();
        InitFormatInfo();
        return true;
    }

    bool Exit() override
    {
        KemMovieTerminate();
        UnloadJpegLibrary();
        return true;
    }

    bool IsSupported(const char* path, const BYTE* data, DWORD size) override
    {
        return CheckFileType(path, data, size, NULL);
    }

    void* OpenImage(const char* path, const BYTE* data, DWORD size) override
    {
        WORD type = 0;
        if (!CheckFileType(path, data, size, &type))
            return NULL;
        CStandardImageFile* file = NULL;
        try {
            file = new CStandardImageFile;
            if (file->Open(path, data, size, type))
                return file;
        } catch (...) {
        }
        delete file;
        return NULL;
    }

    bool CloseImage(void* handle) override
    {
        delete File(handle);
        return true;
    }

    bool GetImageInfo(void* handle, PLGIIP_IMAGEINFO* info) override
    {
        return Guarded(false, [&] { return handle && File(handle)->GetImageInfo(info); });
    }

    bool GetExifInfo(void* handle, PLG_EXIFTAGID tag, PLGIIP_EXIFINFO* item) override
    {
        return Guarded(false, [&] { return handle && File(handle)->GetExifInfo(tag, item); });
    }

    bool GetThumbnail(void* handle, int cx, int cy, int mode, BITMAPINFO* header, void** bits,
                      DWORD& encoded) override
    {
        encoded = 0;
        return Guarded(false, [&] { return handle && File(handle)->GetThumbnail(cx, cy, mode, header, bits); });
    }

    HGLOBAL GetThumbnailFast(void* handle, int cx, int cy) override
    {
        return Guarded((HGLOBAL)NULL, [&] { return handle ? File(handle)->GetThumbnailFast(cx, cy) : NULL; });
    }

    bool DodOruru(void* handle, PLGPROGRESSPROC, LONG_PTR, BITMAPINFO* header, void** bits) override
    {
        return Guarded(false, [&] { return handle && File(handle)->DodOruru(header, bits); });
    }

    HBITMAP GetImage2(void* handle, const PLGIIP_GETIMAGE2PARAM* param) override
    {
        return Guarded((HBITMAP)NULL, [&] { return handle ? File(handle)->GetImage2(param) : NULL; });
    }

    // The file name part must be shorter than 64 characters and the sniffer
    // must find a bitmap, PNG, JPEG, TIFF or Photoshop picture.
    virtual bool CheckFileType(const char* path, const BYTE* data, DWORD size, WORD* type)
    {
        WORD kind = IdentifyOfferedFile(path, data, size);
        if (kind < CMediaTypeSniffer::MEDIA_BMP || kind > CMediaTypeSniffer::MEDIA_PHOTOSHOP)
            return false;
        if (type)
            *type = kind;
        return true;
    }

    virtual bool InitFormatInfo()
    {
        for (int i = 0; i < FORMAT_COUNT; ++i)
            SetPictureFormat(m_records[i], i, i, m_descriptions[i], true);
        m_nFormats = FORMAT_COUNT;
        return true;
    }

    virtual void InitPluginInfo() { SetPluginInfo("ImageFile Import Plug-in for QuickTime"); }
};

CStandardImgImpPlugin g_plugin;

}

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type)
{
    if (type)
        *type = PLG_TYPE_IMAGE_IMPORT;
    return &g_plugin;
}
