// Base classes of the media plug-in objects, exported by plghub1. A plug-in
// library exports GetInstance, which writes its PLG_PLGTYPE and returns its
// one plug-in object (a static of the library; the manager never deletes
// it). The virtual operations below are declared in slot order; each base
// version answers false, null or 0 so that a plug-in overrides only what it
// supports. Every call through the media managers runs under the one
// plug-in call lock, so a media plug-in needs no locking of its own.
#ifndef PLGBASE_H
#define PLGBASE_H

#include <classlib/core.h>
#include "plgrec.h"

#ifdef PLGHUB1_BUILD
#define PLGHUB1_API __declspec(dllexport)
#else
#define PLGHUB1_API __declspec(dllimport)
#endif

// Priority of an import plug-in that does not say otherwise; higher ranks
// are asked first.
#define PLG_PRIORITY_DEFAULT 0x8000

class CPBase;
// The export of every plug-in library.
typedef CPBase* (*PLGGETINSTANCEPROC)(PLG_PLGTYPE* pType);
#define PLG_GETINSTANCE_NAME "GetInstance"

// The root of every plug-in object.
class PLGHUB1_API CPBase : public CObject {
    DECLARE_DYNCREATE(CPBase)
public:
    CPBase() {}
    virtual ~CPBase() {}
};

// Import interface shared by the picture, movie and sound plug-ins.
class PLGHUB1_API CPImpBase : public CPBase {
    DECLARE_DYNCREATE(CPImpBase)
public:
    virtual bool Init(const PLG_CLIENTINFO* pClient);
    virtual bool Exit();
    virtual bool GetPluginInfo(PLG_PLGINFO* pInfo);
    virtual bool ShowPluginDialog(HWND hParent);
    // A file (path given, data null) or a memory block (path null).
    virtual bool IsSupported(const char* lpszPath, const BYTE* pData, DWORD dwSize);
    // The format record array; it stays valid while the plug-in is loaded.
    virtual bool GetSupportFormatInfo(int& nCount, void** ppRecords);
    virtual void* OpenFile(const char* lpszPath, const BYTE* pData, DWORD dwSize);
    virtual bool CloseFile(const void* hFile);
    virtual bool GetFileInfo(const void* hFile, void* pInfo);
    virtual int GetPluginPriority();
};

// Picture import. A thumbnail comes either as a bitmap (header and pixels
// set, encoded size 0) or as encoded data (pointer in *ppBits, byte count in
// dwEncodedSize) that the manager decodes; both stay the plug-in's.
class PLGHUB1_API CPImgImpBase : public CPImpBase {
    DECLARE_DYNCREATE(CPImgImpBase)
public:
    void* OpenFile(const char* lpszPath, const BYTE* pData, DWORD dwSize) override;
    bool CloseFile(const void* hFile) override;
    bool GetFileInfo(const void* hFile, void* pInfo) override;

    virtual void* OpenImage(const char* lpszPath, const BYTE* pData, DWORD dwSize);
    virtual bool CloseImage(void* hImage);
    virtual bool GetImageInfo(void* hImage, PLGIIP_IMAGEINFO* pInfo);
    virtual bool GetExifInfo(void* hImage, PLG_EXIFTAGID tag, PLGIIP_EXIFINFO* pExif);
    virtual bool GetThumbnail(void* hImage, int cx, int cy, int nMode,
                              BITMAPINFO* pHeader, void** ppBits, DWORD& dwEncodedSize);
    // A packed DIB in global memory that the caller frees.
    virtual HGLOBAL GetThumbnailFast(void* hImage, int cx, int cy);
    // The whole picture; the header needs 44 bytes, the pixels stay the
    // plug-in's until CloseImage.
    virtual bool DodOruru(void* hImage, PLGPROGRESSPROC pfnProgress, LONG_PTR lUser,
                          BITMAPINFO* pHeader, void** ppBits);
    // A DIB section that the caller owns and deletes.
    virtual HBITMAP GetImage2(void* hImage, const PLGIIP_GETIMAGE2PARAM* pParam);
};

// Movie import.
class PLGHUB1_API CPMovImpBase : public CPImpBase {
    DECLARE_DYNCREATE(CPMovImpBase)
public:
    void* OpenFile(const char* lpszPath, const BYTE* pData, DWORD dwSize) override;
    bool CloseFile(const void* hFile) override;
    bool GetFileInfo(const void* hFile, void* pInfo) override;

    virtual void* OpenMovie(const char* lpszPath, const BYTE* pData, DWORD dwSize);
    virtual bool CloseMovie(void* hMovie);
    virtual bool GetMovieInfo(void* hMovie, PLGMIP_MOVIEINFO* pInfo);
    virtual bool GetThumbnail(void* hMovie, int cx, int cy, BITMAPINFO* pHeader, void** ppBits);
    virtual HGLOBAL GetThumbnailFast(void* hMovie, int cx, int cy);
    virtual HWND CreateMovieCtrl(void* hMovie, const RECT* pRect, HWND hParent, UINT nID,
                                 PLGPLAYPROC pfnPlay, LONG_PTR lUser);
    virtual bool CreateMovieCtrl2(void* hMovie, const RECT* pRect, HWND hParent,
                                  PLGPLAYPROC pfnPlay, LONG_PTR lUser);
    virtual bool DestroyMovieCtrl(void* hMovie);
    virtual bool MoveMovieCtrl(void* hMovie, int x, int y);
    virtual bool SizeMovieCtrl(void* hMovie, int cx, int cy);
    virtual bool PaintMovieCtrl(void* hMovie);
    virtual bool SetViewMode(void* hMovie, DWORD dwMode);
    virtual bool Play(void* hMovie);
    virtual bool Stop(void* hMovie);
    virtual bool GetPlayPosition(void* hMovie, DWORD dwUnit, DWORD* pdwPosition);
    virtual bool SetPlayPosition(void* hMovie, DWORD dwUnit, DWORD dwValue);
    virtual bool GetVolume(void* hMovie, int* pnVolume);
    virtual bool SetVolume(void* hMovie, int nVolume);
    virtual bool GetSpeedRate(void* hMovie, float* pfRate);
    virtual bool SetSpeedRate(void* hMovie, float fRate);
    virtual bool GetSnapshotImage(void* hMovie, DWORD dwUnit, DWORD dwPosition,
                                  BITMAPINFO* pHeader, void** ppBits);
    virtual void* GetMovieObjectHandle(void* hMovie);
};

// Sound import.
class PLGHUB1_API CPSndImpBase : public CPImpBase {
    DECLARE_DYNCREATE(CPSndImpBase)
public:
    void* OpenFile(const char* lpszPath, const BYTE* pData, DWORD dwSize) override;
    bool CloseFile(const void* hFile) override;
    bool GetFileInfo(const void* hFile, void* pInfo) override;

    virtual void* OpenSound(const char* lpszPath, const BYTE* pData, DWORD dwSize);
    virtual bool CloseSound(void* hSound);
    virtual bool GetSoundInfo(void* hSound, PLGSIP_SOUNDINFO* pInfo);
    virtual bool Play(void* hSound, PLGPLAYPROC pfnPlay, LONG_PTR lUser);
    virtual bool Stop(void* hSound);
    virtual bool GetPlayPosition(void* hSound, DWORD* pdwPosition);
    virtual bool SetPlayPosition(void* hSound, DWORD dwPosition);
    virtual bool GetVolume(void* hSound, int* pnVolume);
    virtual bool SetVolume(void* hSound, int nVolume);
    virtual bool GetSpeedRate(void* hSound, float* pfRate);
    virtual bool SetSpeedRate(void* hSound, float fRate);
    virtual bool GetStatus(void* hSound, PLGSIP_SOUNDSTATUS* pStatus);
};

// Picture export. An Exif buffer belongs to the plug-in that loaded it.
class PLGHUB1_API CPImgExpBase : public CPBase {
    DECLARE_DYNCREATE(CPImgExpBase)
public:
    virtual bool Init(const PLG_CLIENTINFO* pClient);
    virtual bool Exit();
    virtual bool GetPluginInfo(PLG_PLGINFO* pInfo);
    virtual bool ShowPluginDialog(HWND hParent);
    virtual bool GetSupportFormatInfo(int& nCount, PLGIXP_FORMATINFO** ppRecords);
    virtual bool ShowSaveOptionDlg(HWND hParent, DWORD dwFormatID);
    virtual void* LoadExifInfoBuffer(const char* lpszPath, const BYTE* pData, DWORD dwSize);
    virtual bool SetExifInfoBuffer(void* pBuffer, PLG_EXIFTAGID tag, PLGIXP_EXIFINFO* pExif);
    virtual bool ReleaseExifInfoBuffer(void* pBuffer);
    virtual bool SaveImage(DWORD dwFormatID, const char* lpszPath, const BITMAPINFO* pHeader,
                           void* const* ppBits, DWORD dwOption, int nOption2, void* pExif,
                           DWORD dwFlags, PLGPROGRESSPROC pfnProgress, LONG_PTR lUser);
    virtual void* LoadExifInfoBuffer2(const char* lpszPath, UINT nFlags);
};

#endif
