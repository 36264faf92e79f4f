// An open camera raw picture of IIP_Camraw: size, Exif items and thumbnails
// from the image information reader, the development on request.
#ifndef CAMRAW_CAMRAWFILE_H
#define CAMRAW_CAMRAWFILE_H

#include <plgbase.h>
#include <tagread.h>
#include <map>
#include <string>

class CCamrawImageFile {
public:
    CCamrawImageFile();

    // Thumbnail modes: 0 and 2 give the embedded thumbnail fitted into
    // cx x cy (both 0: its own size), cached in the handle; every other
    // mode fails. The header (44 bytes) and pixels stay the handle's.
    virtual bool GetThumbnail(int cx, int cy, int nMode, BITMAPINFO* pHeader, void** ppBits,
                              DWORD& dwEncodedSize);
    virtual bool GetExifInfo(PLG_EXIFTAGID tag, PLGIIP_EXIFINFO* pExif);
    virtual bool GetImageInfo(PLGIIP_IMAGEINFO* pInfo);
    virtual bool DodOruru(PLGPROGRESSPROC, LONG_PTR, BITMAPINFO*, void**) { return false; }
    // A file (path, no block) or a block (no path); false when the
    // information reader cannot read it.
    virtual bool Open(const char* lpszPath, const BYTE* pData, DWORD dwSize);
    // The developed picture; the tone curves come from curveModule.
    virtual HBITMAP GetImage2(const PLGIIP_GETIMAGE2PARAM* pParam, HMODULE curveModule);
    virtual ~CCamrawImageFile();

    // A packed DIB of at most cx x cy that the caller frees; null for a block.
    HGLOBAL GetThumbnailFast(int cx, int cy);

private:
    CCamrawImageFile(const CCamrawImageFile&) = delete;
    CCamrawImageFile& operator=(const CCamrawImageFile&) = delete;

    // A text copied once into the handle (NUL after it) as a type 2 record.
    bool TextItem(PLG_EXIFTAGID tag, const char* text, size_t length, PLGIIP_EXIFINFO* pExif);
    bool MakeThumbnail(int cx, int cy);

    std::string m_strPath;
    const BYTE* m_pData;
    DWORD m_dwSize;
    CImageInfo m_info;
    bool m_bInfoLoaded;

    HBITMAP m_hThumbnail;
    BYTE m_thumbHeader[44];     // BITMAPINFO as handed out
    void* m_pThumbBits;

    std::map<PLG_EXIFTAGID, std::string> m_texts;
};

#endif
