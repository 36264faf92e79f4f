/*
 * Wraps two vendor interfaces for printing photos: one object classifies the chosen printer, the
 * other turns a picture file into a corrected bitmap. Entry points are looked up at run time and
 * kept as member pointers, which are valid only while their library stays loaded. A picture needs
 * a successful open, then source kind, input type, printer kind and compensation set, before a
 * bitmap is asked for. Its rows are then decoded or loaded, sampled, enhanced line by line,
 * swapped to DIB colour order and wrapped in a bitmap. Failures come back as FALSE, NULL or an
 * empty string.
 */
#include "pimctrl.h"
#include "imgutil.h"
#include <kemuifrw/global.h>
#include <winspool.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

const char kDriverLibrary[] = "EPSET32.DLL";
const char kPimLibrary[] = "EPPIM2.DLL";
const char kExifLibrary[] = "EpExifUtil.dll";
const char kTiffLibrary[] = "EpTiffUtil.dll";
// Results of the print-matching library.
const int kDone = 4, kSampleLines = 2, kNoSampling1 = 3, kNoSampling2 = 7, kNextLine = 5, kEnoughLines = 6;
// Passed to m_pSetInputType to say how input rows are spaced: 601 for rows of exactly 3 * width
// bytes, 602 for rows padded to 4 bytes. The choice must agree with InputRowBytes.
const int kRowsPlain = 601, kRowsPadded = 602;
const int kOpenMode = 2;

HMODULE LoadByPath(const CString& path)
{
    // Only this file: its own folder is searched for what it needs, not ours.
    return path.IsEmpty() ? NULL : LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// Writes the result even when the name is not found, so a failed lookup leaves the pointer NULL. T
// takes the calling convention and parameters from the member's typedef; nothing checks them
// against the library.
template <class T>
bool Entry(HMODULE module, const char* name, T* proc)
{
    *proc = (T)(void*)GetProcAddress(module, name);
    return *proc != NULL;
}

// Rounds up to the next multiple of 4, as DIB rows need. Width 5 gives 15 bytes, and (15 + 3) & ~3
// is 16; width 4 gives 12 and stays 12.
int PaddedRow(int width)
{
    return (3 * width + 3) & ~3;
}

// Width and height that make a buffer of rows of `rowBytes` within the limit.
bool SizeAcceptable(int width, int height, ULONGLONG rowBytes, ULONGLONG limit)
{
    // The product is formed in 64 bits, so it cannot wrap before the comparison. With 3-byte
    // pixels and the 0x30000000 limit, 16000 x 16000 (768,000,000 bytes) passes and 20000 x 20000
    // (1,200,000,000) does not.
    return width > 0 && height > 0 && rowBytes * (ULONGLONG)height <= limit;
}

}  // namespace

// Accepts the Windows 9x line from 4.10 (Windows 98) and the NT line from 5.0 (Windows 2000).
// Version 4.0 of either line is refused, as is a system whose version cannot be read.
BOOL IsPimSupportedSystem()
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&info))
        return FALSE;
#pragma GCC diagnostic pop
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        return info.dwMajorVersion > 4 || info.dwMinorVersion >= 10;
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion >= 5;
}

CString ProgramFolderFile(const char* name)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, MAX_PATH);
    // A full return of MAX_PATH means the path was cut off, and a cut path could name a wrong
    // folder. The empty string returned instead makes LoadByPath give NULL.
    if (length == 0 || length >= MAX_PATH)
        return CString();
    char* slash = strrchr(path, '\\');
    if (!slash)
        return CString();
    // Cuts after the backslash rather than at it, so the file name can be appended directly.
    slash[1] = '\0';
    return CString(path) + name;
}

// ---- Driver settings --------------------------------------------------------

CEpdiCtrl::CEpdiCtrl()
    : m_hLibrary(NULL), m_hSettings(NULL), m_bOpen(FALSE), m_nType(0), m_pOpen(NULL), m_pClose(NULL),
      m_pGetData(NULL), m_pGetRange(NULL), m_pSetData(NULL), m_pGetDevMode(NULL), m_pCreateDC(NULL),
      m_pDeleteDC(NULL)
{
}

// The library is freed separately as well, because LoadDriverLibrary is public and can have loaded
// it without Open. FreeDriverLibrary does nothing harmful when called twice.
CEpdiCtrl::~CEpdiCtrl()
{
    if (m_bOpen)
        Close();
    FreeDriverLibrary();
}

// A settings library that loads but refuses to open is unloaded again, which leaves m_hSettings
// NULL. SetPrinterType runs last because it reads both the stored names and that handle to choose
// between asking the library and judging by names.
BOOL CEpdiCtrl::Open(const char* printer, const char* port, const char* driver, const DEVMODEA* devMode)
{
    if (m_bOpen || !printer || !*printer || !port || !*port || !driver || !*driver || !devMode ||
        !IsSupportedSystem())
        return FALSE;
    if (LoadDriverLibrary(printer)) {
        HANDLE settings = NULL;
        if (m_pOpen(printer, port, kOpenMode, devMode, &settings) == 0 && settings)
            m_hSettings = settings;
        else
            FreeDriverLibrary();
    }
    m_strPrinter = printer;
    m_strDriver = driver;
    m_bOpen = TRUE;
    SetPrinterType();
    return TRUE;
}

// The settings handle must be closed before the library goes, since m_pClose points into it.
// Whatever m_pClose answers, the handle is dropped, as it means nothing once the library is
// unloaded. Resetting the type to 0 makes IsPimPrinter answer FALSE until the next Open.
BOOL CEpdiCtrl::Close()
{
    if (!m_bOpen)
        return FALSE;
    if (m_hSettings && m_pClose && m_pClose(m_hSettings) == 1)
        m_hSettings = NULL;
    FreeDriverLibrary();
    m_hSettings = NULL;
    m_strPrinter.Empty();
    m_strDriver.Empty();
    m_nType = 0;
    m_bOpen = FALSE;
    return TRUE;
}

// The low four bits hold the printer type and the high four the obstacles, so a type of 0x31
// (automatic off, not colour) still counts as a print-matching printer.
BOOL CEpdiCtrl::IsPimPrinter()
{
    return (m_nType & 0x0F) == EPDI_TYPE_PIM;
}

// Printers without print matching answer TRUE, since they have nothing to set up. Callers who need
// print matching itself must ask IsPimPrinter too. A type of 0x41, with unsuitable paper, gives
// FALSE.
BOOL CEpdiCtrl::IsPimReady()
{
    if (!IsPimPrinter())
        return TRUE;
    return (m_nType & (EPDI_NOT_AUTO | EPDI_NOT_COLOR | EPDI_BAD_MEDIA | EPDI_WARNING)) == 0;
}

// Switches the media in the open settings first, so that the device mode fetched afterwards
// reflects it; the switch is not undone here. On success the caller releases the block with
// free(). On failure *devMode is left untouched.
BOOL CEpdiCtrl::GetPimDevMode(DEVMODEA** devMode)
{
    if (!devMode || !m_hSettings || !m_pSetData || !m_pGetDevMode)
        return FALSE;
    if (m_pSetData(m_hSettings, EPDM_CMD_MEDIA, EPDM_MEDIA_PIM) != 0)
        return FALSE;
    // With a NULL block the call returns the size needed; with a block it fills it, and a nonzero
    // answer counts as success.
    int size = m_pGetDevMode(m_hSettings, NULL);
    // A size from the library is taken only within reason.
    if (size < (int)sizeof(DEVMODEA) || (DWORD)size > kMaxDevModeSize)
        return FALSE;
    DEVMODEA* block = (DEVMODEA*)calloc(1, size);
    if (!block)
        return FALSE;
    // The block must hold the device mode it declares, or callers copying
    // it would read past its end.
    if (!m_pGetDevMode(m_hSettings, block) || block->dmSize < offsetof(DEVMODEA, dmFields) ||
        (DWORD)block->dmSize + block->dmDriverExtra > (DWORD)size) {
        free(block);
        return FALSE;
    }
    *devMode = block;
    return TRUE;
}

// Takes the folder from the driver's own file path and replaces the file name. The first
// GetPrinterDriverA call has no buffer and serves only to learn the size.
CString CEpdiCtrl::GetDriverLibraryPath(const char* printer)
{
    HANDLE handle = NULL;
    if (!printer || !*printer || !OpenPrinterA((LPSTR)printer, &handle, NULL))
        return CString();
    DWORD needed = 0;
    GetPrinterDriverA(handle, NULL, 2, NULL, 0, &needed);
    CString path;
    if (needed >= sizeof(DRIVER_INFO_2A)) {
        std::vector<BYTE> buffer(needed);
        if (GetPrinterDriverA(handle, NULL, 2, buffer.data(), needed, &needed)) {
            // pDriverPath points into the same buffer as the structure, so the path has to be
            // copied out before the buffer goes out of scope.
            const DRIVER_INFO_2A* info = (const DRIVER_INFO_2A*)buffer.data();
            const char* file = info->pDriverPath;
            const char* slash = file ? strrchr(file, '\\') : NULL;
            if (slash)
                path = CString(file, (int)(slash - file + 1)) + kDriverLibrary;
        }
    }
    ClosePrinter(handle);
    return path;
}

// All or nothing: if one entry point is missing, the library is unloaded and every pointer
// cleared. Other methods can therefore take a non-NULL m_hSettings as proof that the pointers are
// usable. A second load is refused while one is held.
BOOL CEpdiCtrl::LoadDriverLibrary(const char* printer)
{
    if (m_hLibrary)
        return FALSE;
    CString path = GetDriverLibraryPath(printer);
    if (path.IsEmpty())
        return FALSE;
    m_hLibrary = LoadByPath(path);
    if (!m_hLibrary)
        return FALSE;
    if (!Entry(m_hLibrary, "EPDM_Open", &m_pOpen) || !Entry(m_hLibrary, "EPDM_Close", &m_pClose) ||
        !Entry(m_hLibrary, "EPDM_GetData", &m_pGetData) || !Entry(m_hLibrary, "EPDM_GetRange", &m_pGetRange) ||
        !Entry(m_hLibrary, "EPDM_SetData", &m_pSetData) || !Entry(m_hLibrary, "EPDM_GetDevMode", &m_pGetDevMode) ||
        !Entry(m_hLibrary, "EPDM_CreateDC", &m_pCreateDC) || !Entry(m_hLibrary, "EPDM_DeleteDC", &m_pDeleteDC)) {
        FreeDriverLibrary();
        return FALSE;
    }
    return TRUE;
}

void CEpdiCtrl::FreeDriverLibrary()
{
    if (m_hLibrary)
        FreeLibrary(m_hLibrary);
    m_hLibrary = NULL;
    m_pOpen = NULL;
    m_pClose = NULL;
    m_pGetData = NULL;
    m_pGetRange = NULL;
    m_pSetData = NULL;
    m_pGetDevMode = NULL;
    m_pCreateDC = m_pDeleteDC = NULL;
}

// Asks twice, first for count and element size, then for the values. On success the caller owns
// *ids and releases it with free(); on failure neither output is written. Needs an open settings
// handle.
BOOL CEpdiCtrl::ReadMediaIds(short** ids, int* count)
{
    EPDM_RANGE range = {0, 0, NULL};
    if (m_pGetRange(m_hSettings, EPDM_CMD_MEDIA, &range) != 0)
        return FALSE;
    // Media ids are 16-bit values; the block is checked before it is made.
    int n = range.nCount, size = range.nSize;
    if (n <= 0 || size < (int)sizeof(short) || (ULONGLONG)n * (ULONGLONG)size > kMaxRangeBytes)
        return FALSE;
    BYTE* values = (BYTE*)calloc(n, size);
    if (!values)
        return FALSE;
    range.nCount = (short)n;
    range.nSize = (short)size;
    range.pValues = values;
    if (m_pGetRange(m_hSettings, EPDM_CMD_MEDIA, &range) != 0) {
        free(values);
        return FALSE;
    }
    short* out = (short*)calloc(n, sizeof(short));
    if (!out) {
        free(values);
        return FALSE;
    }
    // Elements may be wider than a short, so the source advances by the reported size while the
    // output stays packed. With 4-byte elements, id 3 is read from offset 12. Count and size are
    // those of the first answer, which the block was made for, whatever the second call wrote into
    // the range.
    for (int i = 0; i < n; ++i)
        memcpy(&out[i], values + (size_t)i * size, sizeof(short));
    free(values);
    *ids = out;
    *count = n;
    return TRUE;
}

// Works by elimination: assume print matching, fall back to EPDI_TYPE_NOPIM if the automatic
// settings or media list cannot be read, else add one bit per obstacle. Automatic off, colour on
// and no media id 6 gives 0x01 | 0x10 | 0x40 = 0x51.
BOOL CEpdiCtrl::SetPrinterType()
{
    if (m_strPrinter.IsEmpty())
        return FALSE;
    if (!m_hSettings) {
        // Without the maker's settings library the names decide.
        m_nType = m_strDriver.Find("EPSON") >= 0 || m_strPrinter.Find("Epson") >= 0 ? EPDI_TYPE_NOPIM
                                                                                   : EPDI_TYPE_OTHER;
        return TRUE;
    }
    m_nType = EPDI_TYPE_PIM;
    EPDM_AUTOINF automatic = {};
    if (m_pGetData(m_hSettings, EPDM_CMD_AUTO, &automatic) != 0) {
        m_nType = EPDI_TYPE_NOPIM;
        return TRUE;
    }
    if (automatic.iAuto != EPDM_AUTO_ON)
        m_nType |= EPDI_NOT_AUTO;
    if (automatic.iColor != DMCOLOR_COLOR)
        m_nType |= EPDI_NOT_COLOR;
    short* ids = NULL;
    int count = 0;
    if (!ReadMediaIds(&ids, &count)) {
        m_nType = EPDI_TYPE_NOPIM;
        return TRUE;
    }
    bool found = false;
    for (int i = 0; i < count; ++i)
        found |= ids[i] == EPDM_MEDIA_PIM;
    free(ids);
    if (!found)
        m_nType |= EPDI_BAD_MEDIA;
    return TRUE;
}

// ---- Print matching ---------------------------------------------------------

CPimCtrl::CPimCtrl()
    : m_hPim(NULL), m_hExif(NULL), m_hTiff(NULL), m_pHandle(NULL), m_bLoaded(FALSE), m_nFileType(0), m_nInputType(0),
      m_nSourceKind(0), m_nPrinterKind(0), m_nCompensation(0), m_nUse(0), m_pAbort(NULL), m_pAbortValue(NULL),
      m_pCreateHandle(NULL), m_pDeleteHandle(NULL), m_pEndSampling(NULL), m_pEndEnhance(NULL), m_pNotifyMode(NULL),
      m_pGetMode(NULL), m_pSetMode(NULL), m_pSetInputType(NULL), m_pStartSampling(NULL), m_pStartEnhance(NULL),
      m_pDoSampling(NULL), m_pSetLine(NULL), m_pGetLine(NULL), m_pBeginYcc(NULL), m_pYccLine(NULL), m_pEndYcc(NULL),
      m_pBeginTiff(NULL), m_pTiffLine(NULL), m_pEndTiff(NULL)
{
}

CPimCtrl::~CPimCtrl()
{
    ReleaseLibraries();
    FreeExifUtil();
    FreeTiffUtil();
}

BOOL CPimCtrl::LoadLibraries()
{
    if (!m_bLoaded)
        m_bLoaded = LoadPimLibrary();
    return m_bLoaded;
}

// The handle must be deleted first, because m_pDeleteHandle points into the library about to be
// unloaded.
void CPimCtrl::ReleaseLibraries()
{
    Close();
    FreePimLibrary();
    m_bLoaded = FALSE;
}

// Either every entry point is found or none is kept. The methods that work on m_pHandle rely on
// this: they test only the handle and call the other pointers unchecked.
BOOL CPimCtrl::LoadPimLibrary()
{
    if (m_hPim)
        return TRUE;
    m_hPim = LoadByPath(ProgramFolderFile(kPimLibrary));
    if (!m_hPim)
        return FALSE;
    if (!Entry(m_hPim, "EP_CreatePimHandle", &m_pCreateHandle) ||
        !Entry(m_hPim, "EP_DeletePimHandle", &m_pDeleteHandle) || !Entry(m_hPim, "EP_NotifyPIMMode", &m_pNotifyMode) ||
        !Entry(m_hPim, "EP_SetCurrentPIMMode", &m_pSetMode) || !Entry(m_hPim, "EP_GetCurrentPIMMode", &m_pGetMode) ||
        !Entry(m_hPim, "EP_SetInputDataType", &m_pSetInputType) ||
        !Entry(m_hPim, "EP_StartApfSampling", &m_pStartSampling) ||
        !Entry(m_hPim, "EP_DoLineApfSampling", &m_pDoSampling) ||
        !Entry(m_hPim, "EP_EndApfSampling", &m_pEndSampling) || !Entry(m_hPim, "EP_StartEnhance", &m_pStartEnhance) ||
        !Entry(m_hPim, "EP_SetLineEnhance", &m_pSetLine) || !Entry(m_hPim, "EP_GetLineEnhance", &m_pGetLine) ||
        !Entry(m_hPim, "EP_EndEnhance", &m_pEndEnhance)) {
        FreePimLibrary();
        return FALSE;
    }
    return TRUE;
}

void CPimCtrl::FreePimLibrary()
{
    if (m_hPim)
        FreeLibrary(m_hPim);
    m_hPim = NULL;
    m_pCreateHandle = NULL;
    m_pDeleteHandle = m_pEndSampling = m_pEndEnhance = NULL;
    m_pNotifyMode = m_pGetMode = NULL;
    m_pSetMode = m_pSetInputType = NULL;
    m_pStartSampling = m_pStartEnhance = NULL;
    m_pDoSampling = m_pSetLine = m_pGetLine = NULL;
}

// When an entry point is missing, FreeExifUtil resets m_hExif, so the final test reports the
// failure. LoadTiffUtil works the same way.
BOOL CPimCtrl::LoadExifUtil()
{
    if (m_hExif)
        return TRUE;
    m_hExif = LoadByPath(ProgramFolderFile(kExifLibrary));
    if (m_hExif && (!Entry(m_hExif, "BeginYccDecode", &m_pBeginYcc) || !Entry(m_hExif, "GetYccLine", &m_pYccLine) ||
                    !Entry(m_hExif, "EndYccDecode", &m_pEndYcc)))
        FreeExifUtil();
    return m_hExif != NULL;
}

void CPimCtrl::FreeExifUtil()
{
    if (m_hExif)
        FreeLibrary(m_hExif);
    m_hExif = NULL;
    m_pBeginYcc = NULL;
    m_pYccLine = NULL;
    m_pEndYcc = NULL;
}

BOOL CPimCtrl::LoadTiffUtil()
{
    if (m_hTiff)
        return TRUE;
    m_hTiff = LoadByPath(ProgramFolderFile(kTiffLibrary));
    if (m_hTiff && (!Entry(m_hTiff, "BeginTiffDecode", &m_pBeginTiff) || !Entry(m_hTiff, "GetTiffLine", &m_pTiffLine) ||
                    !Entry(m_hTiff, "EndTiffDecode", &m_pEndTiff)))
        FreeTiffUtil();
    return m_hTiff != NULL;
}

void CPimCtrl::FreeTiffUtil()
{
    if (m_hTiff)
        FreeLibrary(m_hTiff);
    m_hTiff = NULL;
    m_pBeginTiff = NULL;
    m_pTiffLine = NULL;
    m_pEndTiff = NULL;
}

// Replaces any picture opened before: the old handle is deleted only once the libraries are loaded
// and the new path has an acceptable length. The file type found here drives DecidePimMode later.
BOOL CPimCtrl::Open(const char* path)
{
    if (!path || !IsSupportedSystem() || !LoadLibraries())
        return FALSE;
    // The path and its terminator must fit the MAX_PATH buffer in CreatePimHandle, where lstrcpynA
    // would otherwise shorten it silently to another name.
    if (strlen(path) > MAX_PATH - 1)
        return FALSE;
    Close();
    m_strPath = path;
    if (!CreatePimHandle()) {
        m_strPath.Empty();
        return FALSE;
    }
    return QueryFileType();
}

BOOL CPimCtrl::Close()
{
    return DeletePimHandle();
}

BOOL CPimCtrl::CreatePimHandle()
{
    if (!m_pCreateHandle || m_strPath.IsEmpty())
        return FALSE;
    char buffer[MAX_PATH] = {};
    lstrcpynA(buffer, m_strPath, MAX_PATH);
    void* handle = NULL;
    int result = m_pCreateHandle(buffer, &handle);
    // Both 0 and 1 count as success, but only together with a handle that was really filled in.
    if ((result != 0 && result != 1) || !handle)
        return FALSE;
    m_pHandle = handle;
    return TRUE;
}

// The handle is forgotten only after the library confirms with kDone; otherwise it is kept and a
// later Close tries again. FALSE also means there was no handle to delete.
BOOL CPimCtrl::DeletePimHandle()
{
    if (!m_pHandle || !m_pDeleteHandle)
        return FALSE;
    if (m_pDeleteHandle(m_pHandle) != kDone)
        return FALSE;
    m_pHandle = NULL;
    return TRUE;
}

BOOL CPimCtrl::QueryFileType()
{
    int kind = 0;
    if (!m_pHandle || m_strPath.IsEmpty() || m_pNotifyMode(m_pHandle, &kind) != kDone)
        return FALSE;
    // The library's numbers are not the PFT values and must be translated: its 2 becomes PFT_EXIF
    // (3) and its 4 becomes PFT_PIM (2).
    switch (kind) {
    case 1: m_nFileType = PFT_ORIGINAL; break;
    case 2: m_nFileType = PFT_EXIF; break;
    case 4: m_nFileType = PFT_PIM; break;
    case 6: m_nFileType = PFT_PIM_EXIF; break;
    default: m_nFileType = PFT_UNKNOWN; break;
    }
    return TRUE;
}

CString CPimCtrl::GetFileTypeName() const
{
    switch (m_nFileType) {
    case PFT_UNKNOWN: return CString();
    case PFT_ORIGINAL: return "PFT_ORIGINAL";
    case PFT_PIM: return "PFT_PIM";
    case PFT_EXIF: return "PFT_EXIF";
    case PFT_PIM_EXIF: return "PFT_PIM_EXIF";
    }
    return "ERROR";
}

// Also sets the input type, so a separate SetInputDataType has to come after this call, not
// before. Kinds 1 and 2 carry over as they are; any other kind clears the type to 0, which IsReady
// takes as not set.
void CPimCtrl::SetSourceKind(int kind)
{
    m_nSourceKind = kind;
    SetInputDataType(kind == 1 || kind == 2 ? kind : 0);
}

// The value is only stored and handed back on each call, so what it points to must stay valid
// while pictures are rendered. A NULL callback means never aborted.
void CPimCtrl::SetAbortCallback(AbortProc callback, void* value)
{
    m_pAbort = callback;
    m_pAbortValue = value;
}

BOOL CPimCtrl::IsAborted()
{
    return m_pAbort ? m_pAbort(m_pAbortValue) : FALSE;
}

// Zero stands for "not set" in each of these fields. The use is optional because EnhanceFile and
// EnhanceLoadedImage set it themselves.
BOOL CPimCtrl::IsReady(BOOL withUse)
{
    return m_nFileType && m_nSourceKind && m_nInputType && m_nPrinterKind && m_nCompensation && (!withUse || m_nUse);
}

// Tells beforehand whether EnhanceFile would find a correction to apply. EFFECT_ORIGINAL gives
// FALSE, as EnhanceFile returns NULL for it. Nothing is decoded here.
BOOL CPimCtrl::CanEnhanceFile()
{
    int mode = 0;
    return (m_nSourceKind == 1 || m_nSourceKind == 2) && IsReady(FALSE) && DecidePimMode(&mode) &&
           (mode == EFFECT_EXIF || mode == EFFECT_PIM || mode == EFFECT_PIM_EXIF);
}

// Chooses in two steps: file type and compensation give a mode, then the printer kind may lower
// it. A PFT_PIM_EXIF file with compensation 2 gives EFFECT_PIM_EXIF; printer kind 1 keeps it, kind
// 4 lowers it to EFFECT_EXIF, and kinds 2 and 3 replace it with EFFECT_ORIGINAL.
BOOL CPimCtrl::DecidePimMode(int* mode)
{
    int m = EFFECT_ERR_VALUE;
    const int C = m_nCompensation;
    switch (m_nFileType) {
    case PFT_ORIGINAL: m = EFFECT_ORIGINAL; break;
    case PFT_PIM: m = C == 2 ? EFFECT_PIM : EFFECT_ORIGINAL; break;
    case PFT_EXIF: m = C == 2 || C == 3 ? EFFECT_EXIF : EFFECT_ORIGINAL; break;
    case PFT_PIM_EXIF: m = C == 2 ? EFFECT_PIM_EXIF : C == 3 ? EFFECT_EXIF : EFFECT_ORIGINAL; break;
    }
    switch (m_nPrinterKind) {
    case 1: break;
    case 4:
        // Another maker's printer gets Exif Print at most.
        if (m == EFFECT_PIM)
            m = EFFECT_ORIGINAL;
        else if (m == EFFECT_PIM_EXIF)
            m = EFFECT_EXIF;
        break;
    case 2:
    case 3: m = EFFECT_ORIGINAL; break;
    default: m = EFFECT_ERR_VALUE; break;
    }
    if (m == EFFECT_ERR_VALUE || !mode)
        return FALSE;
    *mode = m;
    return TRUE;
}

// Printer output is chosen only for use 1 on printer kind 1; use 2, and use 1 on kinds 2 to 4, get
// screen output. Any other combination fails and leaves *mode untouched.
BOOL CPimCtrl::DecideOutMode(int* mode)
{
    int m;
    if (m_nUse == 2)
        m = OUT_CRT;
    else if (m_nUse == 1 && m_nPrinterKind == 1)
        m = OUT_PRT;
    else if (m_nUse == 1 && m_nPrinterKind >= 2 && m_nPrinterKind <= 4)
        m = OUT_CRT;
    else
        return FALSE;
    if (!mode)
        return FALSE;
    *mode = m;
    return TRUE;
}

BOOL CPimCtrl::SetCurrentPimMode(int mode)
{
    if ((mode != EFFECT_ORIGINAL && mode != EFFECT_EXIF && mode != EFFECT_PIM && mode != EFFECT_PIM_EXIF) ||
        !m_pHandle || m_pSetMode(m_pHandle, mode) != kDone)
        return FALSE;
    int current = 0;
    m_pGetMode(m_pHandle, &current);
    return TRUE;
}

// Input type 1 means packed rows, as DecodeExifYcc stores them; other types mean padded rows, as
// from DecodeTiff or a DIB. For width 5 that is 15 against 16 bytes, and a wrong type would shift
// each row further.
int CPimCtrl::InputRowBytes(int width) const
{
    return m_nInputType == 1 ? 3 * width : PaddedRow(width);
}

// The decoder library is loaded for this one picture and freed right after. On success the caller
// owns *buffer and releases it with free(); on failure it is NULL.
BOOL CPimCtrl::DecodeSource(int* height, int* width, BYTE** buffer)
{
    *buffer = NULL;
    BOOL ok = FALSE;
    if (m_nSourceKind == 1 && LoadExifUtil()) {
        ok = DecodeExifYcc(height, width, buffer);
        FreeExifUtil();
    } else if (m_nSourceKind == 2 && LoadTiffUtil()) {
        ok = DecodeTiff(height, width, buffer);
        FreeTiffUtil();
    }
    if (!ok) {
        free(*buffer);
        *buffer = NULL;
    }
    return ok;
}

BOOL CPimCtrl::DecodeExifYcc(int* height, int* width, BYTE** buffer)
{
    int w = 0, h = 0;
    if (!m_pBeginYcc || m_pBeginYcc(m_strPath, &w, &h) != 0)
        return FALSE;
    BOOL ok = FALSE;
    // The decoder's size is checked before the buffer is made.
    if (SizeAcceptable(w, h, 3ULL * (ULONGLONG)w, kMaxPictureBytes)) {
        size_t row = (size_t)w * 3;
        *buffer = (BYTE*)calloc((size_t)h, row);
        if (*buffer) {
            // Rows arrive top first and are stored bottom first; no more
            // rows are taken than the buffer has.
            std::vector<BYTE> line(row + 16);
            int more = 1;
            // Ends at the picture's height, at the decoder's last row or at the first row error,
            // whichever comes first. Rows that never arrive stay zero from calloc, and the picture
            // still counts as decoded.
            for (int stored = 0; stored < h && more; ++stored) {
                if (m_pYccLine(line.data(), &more) != 0)
                    break;
                memcpy(*buffer + (size_t)(h - 1 - stored) * row, line.data(), row);
            }
            *width = w;
            *height = h;
            ok = TRUE;
        }
    }
    // Pairs with the successful m_pBeginYcc, so it is reached also when the size is refused or
    // memory runs out.
    m_pEndYcc();
    return ok;
}

// Stores rows padded to 4 bytes, unlike DecodeExifYcc. The flag starts at 1 and must come back as
// 0, so a decoder that does not set it is refused.
BOOL CPimCtrl::DecodeTiff(int* height, int* width, BYTE** buffer)
{
    int w = 0, h = 0, flag = 1, order = 0;
    if (!m_pBeginTiff || m_pBeginTiff(m_strPath, &w, &h, &flag, &order) != 0)
        return FALSE;
    BOOL ok = FALSE;
    if (flag == 0 && SizeAcceptable(w, h, (ULONGLONG)PaddedRow(w), kMaxPictureBytes)) {
        size_t row = (size_t)PaddedRow(w);
        *buffer = (BYTE*)calloc((size_t)h, row);
        if (*buffer) {
            std::vector<BYTE> line(row + 16);
            int more = 1;
            for (int stored = 0; stored < h && more; ++stored) {
                if (m_pTiffLine(line.data(), &more) != 0)
                    break;
                // Order 1 turns the rows over as they are stored: with 4 rows, the first to arrive
                // goes to index 3. Any other order keeps them as they come.
                int at = order == 1 ? h - 1 - stored : stored;
                memcpy(*buffer + (size_t)at * row, line.data(), row);
            }
            *width = w;
            *height = h;
            ok = TRUE;
        }
    }
    m_pEndTiff();
    return ok;
}

// Lets the library study the picture before Enhance corrects it. The input type goes first, so the
// library knows the row spacing before it sees any row.
BOOL CPimCtrl::Sample(int height, int width, BYTE* rows, int outMode)
{
    if (!m_pHandle || !rows || m_pSetInputType(m_pHandle, m_nInputType == 1 ? kRowsPlain : kRowsPadded) != kDone)
        return FALSE;
    EP_IMAGEPARAM param = {height, width, rows, outMode};
    int start = m_pStartSampling(m_pHandle, &param, outMode);
    // The start answer decides whether rows are wanted. With kSampleLines they are fed in turn
    // until the library says kEnoughLines or the picture ends; the two no-sampling answers go
    // straight to the end call, and anything else is a failure.
    if (start == kSampleLines) {
        size_t step = (size_t)InputRowBytes(width);
        for (int y = 0; y < height; ++y) {
            int answer = m_pDoSampling(m_pHandle, rows + step * y);
            if (answer == kEnoughLines)
                break;
            if (answer != kNextLine || IsAborted())
                return FALSE;
        }
    } else if (start != kNoSampling1 && start != kNoSampling2) {
        return FALSE;
    }
    return m_pEndSampling(m_pHandle) == kDone;
}

// Source and target rows can differ in length: at width 5 with input type 1, they are 15 and 16
// bytes. Without preallocation the caller receives a new block to release with free(), and
// *destination is written only on success.
BOOL CPimCtrl::Enhance(int height, int width, BYTE* rows, int outMode, BYTE** destination, BOOL preallocated)
{
    if (!m_pHandle || !rows || !destination || height <= 0 || width <= 0)
        return FALSE;
    size_t out = (size_t)PaddedRow(width), in = (size_t)InputRowBytes(width);
    BYTE* target = preallocated ? *destination : (BYTE*)calloc((size_t)height, out);
    if (!target)
        return FALSE;
    EP_IMAGEPARAM param = {height, width, rows, outMode};
    BOOL ok = m_pStartEnhance(m_pHandle, &param, outMode) == kDone;
    // Rows beyond the picture's height are fetched into a spare row and dropped.
    std::vector<BYTE> spare(out + 16);
    int produced = 0;
    for (int y = 0; ok && y < height; ++y) {
        // The answer is the number of finished rows waiting, which need not be one per row fed in.
        // If the first row yields 0 and the second 2, both are fetched then and become target rows
        // 0 and 1. A negative answer is an error.
        int ready = m_pSetLine(m_pHandle, rows + in * y);
        if (ready < 0 || IsAborted()) {
            ok = FALSE;
            break;
        }
        for (int k = 0; k < ready; ++k) {
            BYTE* into = produced < height ? target + out * produced : spare.data();
            if (m_pGetLine(m_pHandle, into) < 0) {
                ok = FALSE;
                break;
            }
            ++produced;
        }
    }
    // Called after an error or abort as well, so the library can finish its pass; its own failure
    // also fails the picture.
    if (m_pEndEnhance(m_pHandle) != kDone)
        ok = FALSE;
    // Only a block made here is freed; a preallocated one stays with the caller, who must release
    // it.
    if (!ok) {
        if (!preallocated)
            free(target);
        return FALSE;
    }
    *destination = target;
    return TRUE;
}

// Swaps bytes 0 and 2 of each 3-byte pixel in place and leaves the row padding alone. Running it
// twice restores the original, so it must be applied exactly once on each side of the correction.
void CPimCtrl::SwapRedBlue(int rows, int width, BYTE* pixels)
{
    size_t step = (size_t)PaddedRow(width);
    for (int y = 0; y < rows; ++y) {
        BYTE* p = pixels + step * y;
        for (int x = 0; x < width; ++x, p += 3) {
            BYTE t = p[0];
            p[0] = p[2];
            p[2] = t;
        }
    }
}

void CPimCtrl::SwapRedBlueSource(int rows, int width, BYTE* pixels)
{
    SwapRedBlue(rows, width, pixels);
}

// Runs the common last part for both sources: sample, enhance, swap, optionally widen. The input
// rows stay the caller's to free.
HBITMAP CPimCtrl::Render(int height, int width, BYTE* rows, int outMode, BOOL bits32)
{
    if (!Sample(height, width, rows, outMode)) {
        IsAborted();
        return NULL;
    }
    // The library writes 3-byte pixels in rows padded to 4 bytes: the
    // picture is made at 24 bits and widened afterwards, so the declared
    // depth always agrees with the rows.
    BYTE* corrected = (BYTE*)calloc((size_t)height, (size_t)PaddedRow(width));
    if (!corrected)
        return NULL;
    if (!Enhance(height, width, rows, outMode, &corrected, TRUE)) {
        IsAborted();
        free(corrected);
        return NULL;
    }
    // A DIB keeps blue first, so the corrected rows are turned round before the bitmap is made
    // from them.
    SwapRedBlue(height, width, corrected);
    BITMAPINFO info = DibHeader(width, height, 24);
    if (bits32 && !Widen24To32(&info.bmiHeader, &corrected)) {
        free(corrected);
        return NULL;
    }
    HBITMAP result = CreateDibFromBlock(&info, corrected);
    free(corrected);
    return result;
}

HBITMAP CPimCtrl::EnhanceFile(int use, BOOL bits32)
{
    if (use == 0)
        return NULL;
    // Must be stored before DecideOutMode, which reads it. The checks below run from cheap to
    // costly: the library's mode is set only once both decisions hold, and decoding starts only
    // after that.
    m_nUse = use;
    int mode = 0, outMode = 0;
    if (!DecidePimMode(&mode) || !DecideOutMode(&outMode) ||
        (mode != EFFECT_EXIF && mode != EFFECT_PIM && mode != EFFECT_PIM_EXIF) || !SetCurrentPimMode(mode))
        return NULL;
    int height = 0, width = 0;
    BYTE* decoded = NULL;
    if (!DecodeSource(&height, &width, &decoded))
        return NULL;
    HBITMAP result = Render(height, width, decoded, outMode, bits32);
    free(decoded);
    return result;
}

// Serves printer output only, so it needs use 1 and printer kind 1. The picture comes from the
// general image loader instead of the line decoders and is always corrected as EFFECT_ORIGINAL;
// DecidePimMode acts only as a check that the settings are valid.
HBITMAP CPimCtrl::EnhanceLoadedImage(int use, BOOL bits32)
{
    m_nUse = use;
    int mode = 0, outMode = 0;
    if (!DecidePimMode(&mode) || !DecideOutMode(&outMode) || outMode != OUT_PRT || !SetCurrentPimMode(EFFECT_ORIGINAL))
        return NULL;
    HBITMAP loaded = KemGetImage(m_strPath, FALSE, FALSE, NULL, FALSE);
    if (!loaded)
        return NULL;
    BITMAPINFO header;
    BYTE* pixels = NULL;
    BOOL copied = CopyDibBits(loaded, &header, &pixels);
    DeleteObject(loaded);
    if (!copied)
        return NULL;
    // The rows handed over are 3-byte pixels padded to 4 bytes, bottom up.
    if (header.bmiHeader.biBitCount == 32) {
        BITMAPINFOHEADER narrow;
        BYTE* rows = NULL;
        BOOL ok = Narrow32To24(&header.bmiHeader, pixels, &narrow, &rows);
        // The 32-bit block is finished with whether or not narrowing worked, so it is freed before
        // the result is looked at.
        free(pixels);
        if (!ok)
            return NULL;
        header.bmiHeader = narrow;
        pixels = rows;
    }
    HBITMAP result = NULL;
    int width = header.bmiHeader.biWidth, height = header.bmiHeader.biHeight;
    // Only 24-bit pictures with positive height go on; a negative height would mean rows stored
    // top down.
    if (header.bmiHeader.biBitCount == 24 && width > 0 && height > 0) {
        SwapRedBlueSource(height, width, pixels);
        // The rows are now padded DIB rows, whatever the source kind said before. Sample and
        // Enhance take their row step from this type, so it must be set before Render, and it
        // stays set afterwards.
        SetInputDataType(2);
        result = Render(height, width, pixels, outMode, bits32);
    }
    free(pixels);
    return result;
}
