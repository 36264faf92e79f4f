// The plug-in manager library: the base of every plug-in manager, the one
// process-wide plug-in call lock, the supervisor that owns the media
// managers, the media import manager and the image export manager.
//
// Users of media take a supervisor reference, make sure the plug-ins are
// loaded and wait for the manager they need:
//     CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
//     sv->InitPluginManager();
//     CMediaImportPlgMgr* imp = sv->GetMediaImportPlgMgrPtr(INFINITE);
//     ... imp->OpenImage(path, NULL, 0) ...
//     sv->Release();
#ifndef PLGHUB1_H
#define PLGHUB1_H

#include <vector>
#include "plgbase.h"

// Prefixes of the plug-in files that the media managers load.
#define PLG_PREFIX_IMPORT  "?IP_"
#define PLG_PREFIX_EXPORT  "?XP_"
#define PLG_FILE_EXTENSION ".kpl"
#define PLG_FOLDER_NAME    "Plugins"

// The one process-wide plug-in call lock: an unnamed semaphore of count 1
// that lives as long as plghub1 is loaded. Every manager operation that
// calls a media plug-in holds it around that one call, and only then.
PLGHUB1_API HANDLE GetPlgCallLock();

// Holds the plug-in call lock on this thread for the life of the object,
// so that the manager calls it makes meanwhile (opening a file, reading its
// tags and thumbnail, closing it) take the lock once instead of once each:
// every wait and release is a round trip to the system. Holds nest on one
// thread. While holding, the thread must not wait for another thread that
// may call a media manager (the thumbnail catalogue's store lock included).
class PLGHUB1_API CPlgCallLockHold {
public:
    CPlgCallLockHold();
    ~CPlgCallLockHold();
    CPlgCallLockHold(const CPlgCallLockHold&) = delete;
    CPlgCallLockHold& operator=(const CPlgCallLockHold&) = delete;
};

// The base of every plug-in manager: finds the plug-in files of one kind in
// "Plugins" beside the running program, loads each, lets the derived manager
// register its object and unloads everything at the end. A manager class
// keeps its own initialisation count; a bare CPlgMgr has none (-1) and
// cannot be initialised.
class PLGHUB1_API CPlgMgr : public CObject {
    DECLARE_DYNCREATE(CPlgMgr)
public:
    CPlgMgr();
    virtual ~CPlgMgr();

    // Loads the plug-ins with the file prefix on the first call; later calls
    // only count. The two values reach InitManagerAfter unchanged.
    virtual bool InitManager(void* pFirst, void* pSecond, const char* lpszPrefix);
    // Undoes one InitManager; the last unregisters and unloads everything.
    virtual bool EndManager();

protected:
    virtual bool InitManagerAfter(void* pFirst, void* pSecond);
    virtual bool LoadPlugins(const char* lpszPrefix);
    virtual bool RegisterPlugin(PLG_PLGTYPE type, CPBase* pPlugin,
                                const PLG_CLIENTINFO* pClient, const char* lpszPath);
    virtual bool UnRegisterPlugins();
    virtual bool FreePlugins();
    virtual bool GetPluginFolder(CString* pFolder);
    virtual int FindPluginFiles(const char* lpszFolder, const char* lpszPrefix,
                                CStringArray* pPaths);
    virtual CPBase* GetPluginInstance(HINSTANCE hModule, PLG_PLGTYPE* pType);
    virtual int GetInitCount();
    virtual void IncrementInitCount();
    virtual void DecrementInitCount();

    // Ends every outstanding InitManager; derived destructors call it while
    // their own registration is still reachable.
    void EndManagerAll();

    // Loaded plug-in modules and their paths, in load order.
    std::vector<HINSTANCE> m_modules;
    CStringArray m_paths;

private:
    virtual CString ChangeCurrentDir(const char* lpszFolder);

    int m_nOwnInits;            // InitManager calls of this object not yet ended
};

class CMediaImportPlgMgr;
class CMediaExportPlgMgr;

// The process-wide, reference-counted owner of the media managers. Safe to
// take and release from any thread; the managers are loaded once by
// InitPluginManager, and the getters wait for that.
class PLGHUB1_API CPlgSupervisor {
public:
    static CPlgSupervisor* GetInstance();
    LONG AddRef();
    // Drops one reference: while references remain, answers the count as it
    // was before; the last release unloads the media plug-ins, deletes the
    // supervisor and answers 0.
    LONG Release();
    void InitPluginManager();
    HANDLE GetInitializedEventHandle();
    CMediaImportPlgMgr* GetMediaImportPlgMgrPtr(DWORD dwMilliseconds);
    CMediaExportPlgMgr* GetMediaExportPlgMgrPtr(DWORD dwMilliseconds);

protected:
    CPlgSupervisor();
    virtual ~CPlgSupervisor();

private:
    CPlgSupervisor(const CPlgSupervisor&) = delete;
    CPlgSupervisor& operator=(const CPlgSupervisor&) = delete;

    LONG m_nRef;
    CMediaImportPlgMgr* m_pImport;
    CMediaExportPlgMgr* m_pExport;
    HANDLE m_hInitialized;      // manual reset, set once the managers exist
    LONG m_bPending;            // TRUE until InitPluginManager starts

    static CPlgSupervisor* s_pInstance;
};

class CPlgImgImpList;
class CPlgMovImpList;
class CPlgSndImpList;
class CPlgImpList;

// The one door through which media are read: one list per kind sorted by
// priority, and a routing table that sends every call on a handle to the
// plug-in that opened it. Handles belong to the manager and their plug-in
// from open to close.
class PLGHUB1_API CMediaImportPlgMgr : public CPlgMgr {
    DECLARE_DYNCREATE(CMediaImportPlgMgr)
public:
    CMediaImportPlgMgr();
    ~CMediaImportPlgMgr() override;

    virtual int GetPluginCount(PLG_PLGTYPE type);
    virtual bool GetPluginInfo(PLG_PLGTYPE type, int nIndex, PLG_PLGINFO* pInfo);
    virtual bool ShowPluginDialog(PLG_PLGTYPE type, int nIndex, HWND hParent);
    virtual int GetSupportFormatCount(PLG_PLGTYPE type);
    virtual bool GetSupportFormatInfo(int nIndex, PLGSIP_FORMATINFO* pInfo);
    virtual bool GetSupportFormatInfo(int nIndex, PLGMIP_FORMATINFO* pInfo);
    virtual bool GetSupportFormatInfo(int nIndex, PLGIP_FORMATINFO* pInfo);
    // The kind flag of the first kind (image, movie, sound) that accepts the
    // file or block, 0 when none does.
    virtual DWORD IsSupported(DWORD dwFlags, const char* lpszPath, const BYTE* pData, DWORD dwSize);
    virtual int GetUsingImagePluginIndex(void* hImage);
    virtual int GetUsingMoviePluginIndex(void* hMovie);
    virtual int GetUsingSoundPluginIndex(void* hSound);

    virtual void* OpenImage(const char* lpszPath, const BYTE* pData, DWORD dwSize);
    virtual bool CloseImage(void* hImage);
    virtual bool GetImageFormatInfo(void* hImage, PLGIP_FORMATINFO* pInfo);
    virtual bool GetImageInfo(void* hImage, PLGIIP_IMAGEINFO* pInfo);
    virtual bool GetExifInfo(void* hImage, PLG_EXIFTAGID tag, PLGIIP_EXIFINFO* pExif);
    virtual bool GetThumbnail(void* hMovie, int cx, int cy, BITMAPINFO* pHeader, void** ppBits);
    virtual bool GetThumbnail(void* hImage, int cx, int cy, int nMode,
                              BITMAPINFO* pHeader, void** ppBits);
    virtual HGLOBAL GetImageThumbnailFast(void* hImage, int cx, int cy);
    virtual bool DodOruru(void* hImage, PLGPROGRESSPROC pfnProgress, LONG_PTR lUser,
                          BITMAPINFO* pHeader, void** ppBits);
    virtual HBITMAP GetImage2(void* hImage, const PLGIIP_GETIMAGE2PARAM* pParam);
    // Appends "description (patterns)|patterns|" for every format of the
    // kinds asked, and the patterns joined by ";".
    virtual bool GetSupportFileTypeString(DWORD dwFlags, CString& strFilter, CString& strExtensions);

    virtual void* OpenMovie(const char* lpszPath, const BYTE* pData, DWORD dwSize);
    virtual bool CloseMovie(void* hMovie);
    virtual bool GetMovieFormatInfo(void* hMovie, PLGMIP_FORMATINFO* pInfo);
    virtual bool GetMovieInfo(void* hMovie, PLGMIP_MOVIEINFO* pInfo);
    virtual HGLOBAL GetMovieThumbnailFast(void* hMovie, int cx, int cy);
    virtual HWND CreateMovieCtrl(void* hMovie, const RECT* pRect, HWND hParent, UINT nID,
                                 PLGPLAYPROC pfnPlay, LONG_PTR lUser);
    virtual bool DestroyMovieCtrl(void* hMovie);
    virtual bool MoveMovieCtrl(void* hMovie, int x, int y);
    virtual bool SizeMovieCtrl(void* hMovie, int cx, int cy);
    virtual bool PaintMovieCtrl(void* hMovie);
    virtual bool SetMovieViewMode(void* hMovie, DWORD dwMode);
    virtual bool PlayMovie(void* hMovie);
    virtual bool StopMovie(void* hMovie);
    virtual bool GetMoviePlayPosition(void* hMovie, DWORD dwUnit, DWORD* pdwPosition);
    virtual bool SetMoviePlayPosition(void* hMovie, DWORD dwUnit, DWORD dwValue);
    virtual bool GetMovieVolume(void* hMovie, int* pnVolume);
    virtual bool SetMovieVolume(void* hMovie, int nVolume);
    virtual bool GetMovieSpeedRate(void* hMovie, float* pfRate);
    virtual bool SetMovieSpeedRate(void* hMovie, float fRate);
    virtual bool GetMovieSnapshotImage(void* hMovie, DWORD dwUnit, DWORD dwPosition,
                                       BITMAPINFO* pHeader, void** ppBits);
    virtual void* GetMovieObjectHandle(void* hMovie);

    virtual void* OpenSound(const char* lpszPath, const BYTE* pData, DWORD dwSize);
    virtual bool CloseSound(void* hSound);
    virtual bool GetSoundFormatInfo(void* hSound, PLGSIP_FORMATINFO* pInfo);
    virtual bool GetSoundInfo(void* hSound, PLGSIP_SOUNDINFO* pInfo);
    virtual bool PlaySound(void* hSound, PLGPLAYPROC pfnPlay, LONG_PTR lUser);
    virtual bool StopSound(void* hSound);
    virtual bool GetSoundPlayPosition(void* hSound, DWORD* pdwPosition);
    virtual bool SetSoundPlayPosition(void* hSound, DWORD dwPosition);
    virtual bool GetSoundVolume(void* hSound, int* pnVolume);
    virtual bool SetSoundVolume(void* hSound, int nVolume);
    virtual bool GetSoundSpeedRate(void* hSound, float* pfRate);
    virtual bool SetSoundSpeedRate(void* hSound, float fRate);
    virtual bool GetSoundStatus(void* hSound, PLGSIP_SOUNDSTATUS* pStatus);

protected:
    virtual bool SetSupportFormatInfoList();

    bool InitManagerAfter(void* pFirst, void* pSecond) override;
    bool RegisterPlugin(PLG_PLGTYPE type, CPBase* pPlugin,
                        const PLG_CLIENTINFO* pClient, const char* lpszPath) override;
    bool UnRegisterPlugins() override;
    int GetInitCount() override;
    void IncrementInitCount() override;
    void DecrementInitCount() override;

private:
    CPlgImpList* ListOf(PLG_PLGTYPE type);
    bool ListAccepts(CPlgImpList* pList, DWORD dwFlags, const char* lpszPath,
                     const BYTE* pData, DWORD dwSize);
    bool DecodeThumbnail(void* hImage, const void* pData, DWORD dwSize,
                         BITMAPINFO* pHeader, void** ppBits);

    CPlgImgImpList* m_pImage;
    CPlgMovImpList* m_pMovie;
    CPlgSndImpList* m_pSound;

    static int s_nInitCount;
};

class CPlgImgExpList;

// Routes every save and Exif write-back, by format index, to the export
// plug-in that owns the format. A format index is a position in the table
// of all formats, in plug-in load order.
class PLGHUB1_API CMediaExportPlgMgr : public CPlgMgr {
    DECLARE_DYNCREATE(CMediaExportPlgMgr)
public:
    CMediaExportPlgMgr();
    ~CMediaExportPlgMgr() override;

    virtual bool ShowPluginDialog(PLG_PLGTYPE type, int nIndex, HWND hParent);
    virtual bool GetSupportFileTypeString(DWORD dwFlags, CString& strFilter, CString& strExtensions);
    virtual int GetSupportImageFormatCount();
    virtual bool GetSupportImageFormatInfo(int nFormat, PLGIXP_FORMATINFO* pInfo);
    virtual bool ShowSaveOptionDlg(int nFormat, HWND hParent);
    virtual void* LoadExifInfoBuffer(int nFormat, const char* lpszPath, const BYTE* pData, DWORD dwSize);
    virtual bool SetExifInfoBuffer(int nFormat, void* pBuffer, PLG_EXIFTAGID tag, PLGIXP_EXIFINFO* pExif);
    virtual bool ReleaseExifInfoBuffer(int nFormat, void* pBuffer);
    virtual bool SaveImage(int nFormat, const char* lpszPath, const BITMAPINFO* pHeader,
                           void* const* ppBits, DWORD dwOption, int nOption2, void* pExif,
                           DWORD dwFlags, PLGPROGRESSPROC pfnProgress, LONG_PTR lUser);
    // The export format that writes what an import format record describes
    // (same description, format name without regard to case); -1 when none.
    virtual int GetImageFormatIndexForSave(const PLGIP_FORMATINFO* pImport);

protected:
    virtual bool SetSupportFormatInfoList();

public:
    virtual void* LoadExifInfoBuffer2(int nFormat, const char* lpszPath, UINT nFlags);

protected:
    bool InitManagerAfter(void* pFirst, void* pSecond) override;
    bool RegisterPlugin(PLG_PLGTYPE type, CPBase* pPlugin,
                        const PLG_CLIENTINFO* pClient, const char* lpszPath) override;
    bool UnRegisterPlugins() override;
    int GetInitCount() override;
    void IncrementInitCount() override;
    void DecrementInitCount() override;

private:
    CPImgExpBase* FormatPlugin(int nFormat, const PLGIXP_FORMATINFO** ppRecord);

    CPlgImgExpList* m_pList;

    static int s_nInitCount;
};

#endif
