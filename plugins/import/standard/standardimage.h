// CStandardImageFile: one picture opened by IIP_Standard, from a path or a
// memory block. JPEG is decoded by the JPEG library when it is loaded;
// everything else (and JPEG without the library) by the graphics importer,
// which draws into a 32-bit offscreen world copied into a DIB section.
// Exif information of JPEG and TIFF comes from the information reader.
#ifndef IIPSTANDARD_IMAGE_H
#define IIPSTANDARD_IMAGE_H

#include <windows.h>
#include <plgrec.h>
#include <tagread.h>
#include <kemmovie.h>
#include <map>
#include <string>

class CStandardImageFile {
public:
    CStandardImageFile();
    virtual ~CStandardImageFile();

    virtual bool GetThumbnail(int cx, int cy, int mode, BITMAPINFO* header, void** bits);
    virtual bool GetExifInfo(PLG_EXIFTAGID tag, PLGIIP_EXIFINFO* item);
    virtual bool GetImageInfo(PLGIIP_IMAGEINFO* info);
    virtual bool DodOruru(BITMAPINFO* header, void** bits);
    virtual HBITMAP GetImage2(const PLGIIP_GETIMAGE2PARAM* param);
    // type: the sniffer's code (4 BMP, 5 PNG, 6 JPEG, 7 TIFF, 8 Photoshop).
    virtual bool Open(const char* path, const BYTE* data, DWORD size, WORD type);
    virtual HGLOBAL GetThumbnailFast(int cx, int cy);
    virtual HBITMAP DecodeWithJpegLibrary(int bitCount, int rotation, bool clearAlpha);
    virtual HBITMAP DecodeWithImporter(int bitCount, int rotation, bool clearAlpha);

private:
    CStandardImageFile(const CStandardImageFile&);
    CStandardImageFile& operator=(const CStandardImageFile&);

    bool FromBlock() const { return m_pBlock != NULL && m_dwSize != 0; }
    // The JPEG stream as the library reads it: the block, else the file.
    bool JpegStream(const BYTE** data, DWORD* size, const char** path) const;
    bool OpenImporter();
    void CloseImporter();
    // The JPEG route at 1/scale (1, 2, 4 or 8).
    HBITMAP DecodeJpeg(int bitCount, int rotation, bool clearAlpha, int scale);
    // Draws the open importer into a new DIB section of its bounds.
    HBITMAP DrawImporter(int bitCount, void** bits, int* width, int* height);
    DWORD Orientation();
    bool StoredSize(int* width, int* height);
    void KeepThumbnail(HBITMAP bitmap, void* bits);
    // Thumbnail routes.
    HBITMAP EmbeddedByImporter(int cx, int cy, void** bits, int* width, int* height);
    HBITMAP MainByImporter(int cx, int cy, void** bits, int* width, int* height);
    typedef HBITMAP (CStandardImageFile::*ImporterRoute)(int cx, int cy, void** bits, int* width, int* height);
    HGLOBAL Packed(ImporterRoute route, int cx, int cy);
    HGLOBAL EmbeddedByJpegLibrary(int cx, int cy);
    HGLOBAL MainByJpegLibrary(int cx, int cy);
    const char* KeepText(DWORD tag, const void* text, size_t length);

    std::string m_strPath;
    const BYTE* m_pBlock;
    DWORD m_dwSize;
    WORD m_wType;
    DWORD m_dwFormatID;
    // The whole picture of DodOruru.
    HBITMAP m_hPicture;
    BITMAPINFO m_pictureInfo;
    void* m_pPictureBits;
    // The thumbnail of GetThumbnail.
    HBITMAP m_hThumbnail;
    BITMAPINFO m_thumbnailInfo;
    void* m_pThumbnailBits;
    // The importer of the current operation and the copy of the block it reads.
    KemGraphicsImporter m_importer;
    HGLOBAL m_hImporterBlock;
    CImageInfo m_info;
    bool m_bInfoLoaded;
    std::map<DWORD, std::string> m_texts;
    char m_szCameraType[7];
};

#endif
