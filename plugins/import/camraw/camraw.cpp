// IIP_Camraw: the camera raw import plug-in. It answers size, Exif items
// and thumbnails from the image information reader and develops the raw
// sensor data into a DIB section on request (rawdevelop.h).
#include "camrawfile.h"
#include <kemgloss.h>
#include <kemmovie.h>
#include <importplugin.h>
#include <string.h>

namespace {

// Puts one static plug-in object between the host and the open pictures. Init starts the movie
// library and fills the plug-in and format records; OpenImage then creates a CCamrawImageFile
// whose pointer is the host's opaque handle until CloseImage deletes it. The calls on a picture
// cast that handle back and pass the work on, and fail on a null handle.
const UINT GLOSSARY_RAW_DATA = 30222;

// Finds the module by the address of this very function, which gives the plug-in's own DLL and not
// the host's executable. The reference count is left alone, so the handle needs no FreeLibrary.
HMODULE ThisModule()
{
    HMODULE module = NULL;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

class CCamrawImgImpPlugin : public CPImgImpBase {
public:
    bool Init(const PLG_CLIENTINFO*) override
    {
        if (KemMovieInitialize() != KEMMOVIE_OK)
            return false;
        // Set as soon as the library is started, so that Exit ends it even if a later step of Init
        // fails.
        m_bMovie = true;
        InitPluginInfo();
        return InitFormatInfo();
    }

    bool Exit() override
    {
        // The flag keeps a second Exit, or one after a failed Init, from ending the library
        // without a matching start.
        if (m_bMovie)
            KemMovieTerminate();
        m_bMovie = false;
        m_nFormats = 0;
        return true;
    }

    bool GetPluginInfo(PLG_PLGINFO* pInfo) override
    {
        if (!pInfo)
            return false;
        *pInfo = m_info;
        return true;
    }

    bool ShowPluginDialog(HWND) override { return false; }

    bool IsSupported(const char* lpszPath, const BYTE* pData, DWORD dwSize) override
    {
        return IdentifyOfferedFile(lpszPath, pData, dwSize) == CMediaTypeSniffer::MEDIA_CAMERARAW;
    }

    bool GetSupportFormatInfo(int& nCount, void** ppRecords) override
    {
        // The count is 0 before Init and after Exit, so no record is handed out then. The record
        // belongs to the plug-in; the caller must not free it.
        if (!ppRecords || !m_nFormats)
            return false;
        nCount = m_nFormats;
        *ppRecords = &m_format;
        return true;
    }

    void* OpenImage(const char* lpszPath, const BYTE* pData, DWORD dwSize) override
    {
        if (!IsSupported(lpszPath, pData, dwSize))
            return NULL;
        CCamrawImageFile* file = new CCamrawImageFile;
        // A picture that fails to open is deleted here, so a handle that reaches the host stands
        // for an opened one.
        if (!file->Open(lpszPath, pData, dwSize)) {
            delete file;
            return NULL;
        }
        return file;
    }

    bool CloseImage(void* hImage) override
    {
        // Deleting a null pointer does nothing, so closing a null handle also succeeds.
        delete static_cast<CCamrawImageFile*>(hImage);
        return true;
    }

    bool GetImageInfo(void* hImage, PLGIIP_IMAGEINFO* pInfo) override
    {
        return hImage && File(hImage)->GetImageInfo(pInfo);
    }

    bool GetExifInfo(void* hImage, PLG_EXIFTAGID tag, PLGIIP_EXIFINFO* pExif) override
    {
        return hImage && File(hImage)->GetExifInfo(tag, pExif);
    }

    bool GetThumbnail(void* hImage, int cx, int cy, int nMode, BITMAPINFO* pHeader, void** ppBits,
                      DWORD& dwEncodedSize) override
    {
        // Zeroed before the handle is checked, so the caller finds 0 even when the call fails.
        dwEncodedSize = 0;
        return hImage && File(hImage)->GetThumbnail(cx, cy, nMode, pHeader, ppBits, dwEncodedSize);
    }

    HGLOBAL GetThumbnailFast(void* hImage, int cx, int cy) override
    {
        return hImage ? File(hImage)->GetThumbnailFast(cx, cy) : NULL;
    }

    bool DodOruru(void* hImage, PLGPROGRESSPROC pfn, LONG_PTR lUser, BITMAPINFO* pHeader,
                  void** ppBits) override
    {
        return hImage && File(hImage)->DodOruru(pfn, lUser, pHeader, ppBits);
    }

    HBITMAP GetImage2(void* hImage, const PLGIIP_GETIMAGE2PARAM* pParam) override
    {
        return hImage ? File(hImage)->GetImage2(pParam, ThisModule()) : NULL;
    }

    virtual bool InitFormatInfo()
    {
        char text[255] = "";
        // A missing glossary text leaves the description empty and does not make Init fail.
        if (KemGetString(GLOSSARY_RAW_DATA, text, sizeof text) <= 0)
            text[0] = 0;
        m_strDescription = text;
        // The record points into m_strDescription, so the string has to be set first; changing it
        // later would leave this pointer dangling.
        m_format = {sizeof(PLGIP_FORMATINFO), 0, m_strDescription.c_str(), "KRF", "*.krf", "KRF", ""};
        m_nFormats = 1;
        return true;
    }

    virtual void InitPluginInfo()
    {
        m_info = {{1, 1, 1}, "ImageFile Import Plug-in for Raw Data", "NORVANE ZEZARER CO,.LTD.", NULL};
    }

private:
    static CCamrawImageFile* File(void* hImage) { return static_cast<CCamrawImageFile*>(hImage); }

    int m_nFormats = 0;
    PLGIP_FORMATINFO m_format = {};
    std::string m_strDescription;
    PLG_PLGINFO m_info = {};
    bool m_bMovie = false;
};

CCamrawImgImpPlugin g_plugin;

}

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type)
{
    if (type)
        *type = PLG_TYPE_IMAGE_IMPORT;
    // The object is static and shared by all callers, who must not delete it.
    return &g_plugin;
}
