// The picture editor's file object: opens the picture the editor was
// started on, decodes it into a DIB section, and writes the edited
// picture back through the export plug-ins (or itself, for an uncompressed
// bottom-up 32-bit BMP), keeping the source's Exif data and marking what
// it wrote as upright.
#ifndef PHOTO_IMAGEFILE_H
#define PHOTO_IMAGEFILE_H

#include <classlib/window.h>
#include <plghub1.h>
#include <picturesave.h>

class CKemProgressDlg;

// Last-error codes the file object sets (0xE0000000 | glossary id).
#define PE_E_NOMANAGERS   KEM_E_NOMANAGERS
#define PE_E_UNSUPPORTED  0xE00027E9UL

class CEditImageFile {
public:
    explicit CEditImageFile(HINSTANCE hResource);
    virtual ~CEditImageFile();

    BOOL Init();
    BOOL Open(const char* path);
    // Recognises a BMP the editor reads and writes itself.
    BOOL CheckDirectBmp(const char* path);
    HBITMAP LoadPicture(CWnd* pOwner);
    HBITMAP ReadDirectBmp();
    BOOL CloseHandle();
    BOOL Close();
    BOOL Save(CWnd* pOwner, BITMAPINFOHEADER* pHeader, void* pBits);
    BOOL SaveAs(CWnd* pOwner, BITMAPINFOHEADER* pHeader, void* pBits);
    BOOL WritePicture(int nFormat, const char* path, BITMAPINFOHEADER* pHeader, void* pBits, int nQuality);
    // Writes beside the target and renames over it: a failure leaves it.
    BOOL WriteDirectBmp(const char* path, BITMAPINFOHEADER* pHeader, void* pBits);
    static int CALLBACK ProgressCallback(int nDone, int nTotal, LONG_PTR lUser);

    const CString& GetPath() const { return m_strPath; }
    // The file the last save meant to write (the chosen name for Save As).
    const CString& GetSaveTarget() const { return m_strTarget; }
    void* GetHandle() const { return m_hImage; }
    const PLGIP_FORMATINFO& GetFormatInfo() const { return m_formatInfo; }
    const PLGIIP_IMAGEINFO& GetImageInfo() const { return m_imageInfo; }
    BOOL IsDirectBmp() const { return m_bDirectBmp; }
    // The quality for the save dialog's JPEG setting: 97, 91, 88, else 0.
    static int QualityOfCompRatio(int ratio);
    // The depth code for the export plug-in from a source bit count.
    static DWORD DepthCode(DWORD bitCount);
    // The export format that writes BMP files, -1 when none.
    int BmpFormatIndex();

protected:
    BOOL WriteDirectBmpFile(const char* path, BITMAPINFOHEADER* pHeader, void* pBits);

    CPlgSupervisor* m_pSupervisor;
    CMediaImportPlgMgr* m_pImport;
    CMediaExportPlgMgr* m_pExport;
    BOOL m_bReady;
    CString m_strPath;
    CString m_strTarget;
    void* m_hImage;
    PLGIP_FORMATINFO m_formatInfo;
    PLGIIP_IMAGEINFO m_imageInfo;
    HINSTANCE m_hResource;
    CKemSaveProgress m_progress;
    BOOL m_bLoading;
    BOOL m_bDirectBmp;
    DWORD m_dwBmpOffset;
};

#endif
