// The printer maker's libraries behind print matching. CEpdiCtrl asks the
// printer driver's settings library ("EPSET32.DLL" in the driver's own
// folder) what kind of printer is chosen, whether it is set up for print
// matching, and for the device mode such prints need. CPimCtrl renders one
// picture file through the print-matching library ("EPPIM2.DLL") and its
// line decoders ("EpExifUtil.dll", "EpTiffUtil.dll"), all three loaded from
// the program folder. Any library that is missing or lacks an entry point
// counts as absent: the printer is then judged by its names, and pictures
// print as they are.
#ifndef HARDCOPY_PIMCTRL_H
#define HARDCOPY_PIMCTRL_H

#include <classlib/object.h>
#include <classlib/cstring.h>
#include <windows.h>

// Printer type bits.
enum {
    EPDI_TYPE_PIM = 0x01,       // a printer of the maker with print matching
    EPDI_TYPE_NOPIM = 0x02,     // the maker's printer without it (or unreadable settings)
    EPDI_TYPE_OTHER = 0x04,     // another maker's printer
    EPDI_NOT_AUTO = 0x10,       // with 0x01: the driver's automatic mode is off
    EPDI_NOT_COLOR = 0x20,      // with 0x01: not set to colour
    EPDI_BAD_MEDIA = 0x40,      // with 0x01: the paper is not one print matching takes
    EPDI_WARNING = 0x80,        // with 0x01: a warning
};

#define EPDM_CMD_AUTO 70
#define EPDM_CMD_MEDIA 201
#define EPDM_MEDIA_PIM 6
#define EPDM_AUTO_OFF 0
#define EPDM_AUTO_ON 1

struct EPDM_AUTOINF {
    short iAuto;                // EPDM_AUTO_ON / EPDM_AUTO_OFF
    short iRange;               // 1 to 3
    short iMedia;
    short iColor;               // DMCOLOR_MONOCHROME / DMCOLOR_COLOR
};

// A range of values: asked first with a null pValues for the count and
// element size, then with a buffer of count x size bytes.
struct EPDM_RANGE {
    short nCount;
    short nSize;
    void* pValues;
};

// The picture handed to sampling and correction. The first-row address is
// as wide as a pointer, so the record serves both pointer sizes.
struct EP_IMAGEPARAM {
    int nHeight;
    int nWidth;
    BYTE* pRows;
    int nOutMode;
};

// File types, correction modes, output modes.
enum { PFT_UNKNOWN = 0, PFT_ORIGINAL = 1, PFT_PIM = 2, PFT_EXIF = 3, PFT_PIM_EXIF = 4 };
enum { EFFECT_ERR_VALUE = 0, EFFECT_ORIGINAL = 1, EFFECT_EXIF = 2, EFFECT_PIM = 4, EFFECT_PIM_EXIF = 6 };
enum { OUT_CRT = 100, OUT_PRT = 200 };

// Whether the system is one the maker's libraries run on.
BOOL IsPimSupportedSystem();
// The full path of a file in the program folder (the running program's).
CString ProgramFolderFile(const char* name);

class CEpdiCtrl : public CObject {
public:
    CEpdiCtrl();
    ~CEpdiCtrl() override;

    // FALSE when open already, an argument is missing or the system is not
    // supported; TRUE also when the driver has no settings library.
    virtual BOOL Open(const char* printer, const char* port, const char* driver, const DEVMODEA* devMode);
    virtual BOOL Close();
    virtual int GetPrinterType() const { return m_nType; }
    virtual BOOL IsOpen() const { return m_bOpen; }
    virtual BOOL IsPimPrinter();
    virtual BOOL IsPimReady();
    // The device mode for print-matching prints, malloc'ed for the caller.
    virtual BOOL GetPimDevMode(DEVMODEA** devMode);
    virtual BOOL LoadDriverLibrary(const char* printer);
    // The settings library's path in the printer driver's folder; empty
    // when the printer or its driver cannot be asked.
    virtual CString GetDriverLibraryPath(const char* printer);
    virtual void FreeDriverLibrary();
    virtual BOOL SetPrinterType();
    virtual BOOL IsSupportedSystem() { return IsPimSupportedSystem(); }

    // Largest blocks taken from the library.
    static const DWORD kMaxDevModeSize = 0x10000;
    static const DWORD kMaxRangeBytes = 0x10000;

protected:
    typedef int(WINAPI* OpenProc)(const char*, const char*, int, const DEVMODEA*, HANDLE*);
    typedef int(WINAPI* CloseProc)(HANDLE);
    typedef int(WINAPI* GetDataProc)(HANDLE, int, void*);
    typedef int(WINAPI* GetRangeProc)(HANDLE, int, EPDM_RANGE*);
    typedef int(WINAPI* SetDataProc)(HANDLE, int, int);
    typedef int(WINAPI* GetDevModeProc)(HANDLE, DEVMODEA*);
    typedef int(WINAPI* AnyProc)();

    HMODULE m_hLibrary;
    HANDLE m_hSettings;
    BOOL m_bOpen;
    CString m_strPrinter, m_strDriver;
    int m_nType;
    OpenProc m_pOpen;
    CloseProc m_pClose;
    GetDataProc m_pGetData;
    GetRangeProc m_pGetRange;
    SetDataProc m_pSetData;
    GetDevModeProc m_pGetDevMode;
    AnyProc m_pCreateDC, m_pDeleteDC;

    // The media ids of the driver's paper list; FALSE on any failure.
    BOOL ReadMediaIds(short** ids, int* count);
};

class CPimCtrl : public CObject {
public:
    typedef BOOL (*AbortProc)(void* value);

    CPimCtrl();
    ~CPimCtrl() override;

    virtual BOOL Open(const char* path);
    virtual BOOL Close();
    virtual int GetFileType() const { return m_nFileType; }
    virtual CString GetFileTypeName() const;
    virtual void SetSourceKind(int kind);
    virtual int GetSourceKind() const { return m_nSourceKind; }
    virtual void SetInputDataType(int type) { m_nInputType = type; }
    virtual int GetInputDataType() const { return m_nInputType; }
    virtual void SetPrinterKind(int kind) { m_nPrinterKind = kind; }
    virtual int GetPrinterKind() const { return m_nPrinterKind; }
    virtual void SetCompensationMode(int mode) { m_nCompensation = mode; }
    virtual int GetCompensationMode() const { return m_nCompensation; }
    virtual void SetUse(int use) { m_nUse = use; }
    virtual int GetUse() const { return m_nUse; }
    virtual BOOL CanEnhanceFile();
    // The corrected picture as a DIB section owned by the caller, or NULL.
    virtual HBITMAP EnhanceFile(int use, BOOL bits32);
    virtual HBITMAP EnhanceLoadedImage(int use, BOOL bits32);
    virtual void SetAbortCallback(AbortProc callback, void* value);
    virtual BOOL LoadLibraries();
    virtual void ReleaseLibraries();
    virtual BOOL LoadPimLibrary();
    virtual void FreePimLibrary();
    virtual BOOL LoadExifUtil();
    virtual void FreeExifUtil();
    virtual BOOL LoadTiffUtil();
    virtual void FreeTiffUtil();
    virtual BOOL CreatePimHandle();
    virtual BOOL DeletePimHandle();
    virtual BOOL QueryFileType();
    virtual BOOL IsReady(BOOL withUse);
    virtual BOOL DecidePimMode(int* mode);
    virtual BOOL DecideOutMode(int* mode);
    virtual BOOL SetCurrentPimMode(int mode);
    virtual BOOL DecodeSource(int* height, int* width, BYTE** buffer);
    virtual BOOL DecodeExifYcc(int* height, int* width, BYTE** buffer);
    virtual BOOL DecodeTiff(int* height, int* width, BYTE** buffer);
    virtual BOOL Sample(int height, int width, BYTE* rows, int outMode);
    // `destination` (rows padded to 4 bytes) is used when `preallocated`,
    // else allocated and handed back.
    virtual BOOL Enhance(int height, int width, BYTE* rows, int outMode, BYTE** destination, BOOL preallocated);
    virtual void SwapRedBlue(int rows, int width, BYTE* pixels);
    virtual void SwapRedBlueSource(int rows, int width, BYTE* pixels);
    virtual BOOL IsSupportedSystem() { return IsPimSupportedSystem(); }
    virtual BOOL IsAborted();

    // Largest picture decoded, in bytes of 3-byte pixels.
    static const ULONGLONG kMaxPictureBytes = 0x30000000;

protected:
    HMODULE m_hPim, m_hExif, m_hTiff;
    void* m_pHandle;
    BOOL m_bLoaded;
    CString m_strPath;
    int m_nFileType, m_nInputType, m_nSourceKind, m_nPrinterKind, m_nCompensation, m_nUse;
    AbortProc m_pAbort;
    void* m_pAbortValue;

    typedef int(WINAPI* CreateHandleProc)(const char*, void**);
    typedef int(WINAPI* HandleProc)(void*);
    typedef int(WINAPI* HandleIntProc)(void*, int);
    typedef int(WINAPI* HandleOutProc)(void*, int*);
    typedef int(WINAPI* HandlePtrProc)(void*, void*);
    typedef int(WINAPI* HandleParamProc)(void*, EP_IMAGEPARAM*, int);
    CreateHandleProc m_pCreateHandle;
    HandleProc m_pDeleteHandle, m_pEndSampling, m_pEndEnhance;
    HandleOutProc m_pNotifyMode, m_pGetMode;
    HandleIntProc m_pSetMode, m_pSetInputType;
    HandleParamProc m_pStartSampling, m_pStartEnhance;
    HandlePtrProc m_pDoSampling, m_pSetLine, m_pGetLine;

    typedef int(WINAPI* BeginYccProc)(const char*, int*, int*);
    typedef int(WINAPI* BeginTiffProc)(const char*, int*, int*, int*, int*);
    typedef int(WINAPI* LineProc)(BYTE*, int*);
    typedef void(WINAPI* EndProc)();
    BeginYccProc m_pBeginYcc;
    LineProc m_pYccLine;
    EndProc m_pEndYcc;
    BeginTiffProc m_pBeginTiff;
    LineProc m_pTiffLine;
    EndProc m_pEndTiff;

    int InputRowBytes(int width) const;
    // The corrected rows as a DIB section of 24 or 32 bits.
    HBITMAP Render(int height, int width, BYTE* rows, int outMode, BOOL bits32);
};

#endif
