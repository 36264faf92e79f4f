// Finding the camera: a USB storage camera of ours by its device ids and
// the drive letters the system mounted for it, or a camera that answers
// over camlink on the USB port or a serial port; the worker that probes and
// lists, the card scan, and the two windows of a search.
//
// Threads: the finder and the probe run on the detection worker (the
// storage check at the start also on the window thread, under the wait
// cursor); the worker touches no window, it posts WM_XFR_GETTINGINFO and
// WM_XFR_DETECTED to the source view, which shows what was found.
#ifndef TRANSFER_CAMDETECT_H
#define TRANSFER_CAMDETECT_H

#include <classlib/core.h>
#include <classlib/arrays.h>
#include <kemuifrw/dialogs.h>
#include <kemuictl.h>
#include <setupapi.h>
#include "camconn.h"

// Errors of a detection besides the camera's own.
#define DETECT_E_NOTREADY   (-2)   // the storage camera's drive is not ready
#define DETECT_E_NOCAMERA   (-4)
#define DETECT_E_VERSION    (-5)   // the Windows version cannot be read

// The storage cameras' drives: the first found, their number, the letters.
class CUsbStorageResult {
public:
    CUsbStorageResult() : m_nFirst(-1), m_nCount(0) {}
    int GetFirstDrive() const { return m_nFirst; }
    int GetCount() const { return m_nCount; }
    const CString& GetLetters() const { return m_strLetters; }
    void Reset();
    // Adds a letter once; the first one added is the first drive.
    void Add(char letter);
    // The one result of the program.
    static CUsbStorageResult& Instance();

private:
    int m_nFirst;          // 0 for A; -1 none
    int m_nCount;
    CString m_strLetters;
};

// The four SetupAPI calls of the search.
struct CDeviceSetupFunctions {
    decltype(&SetupDiGetClassDevsA) pfnGetClassDevs;
    decltype(&SetupDiEnumDeviceInfo) pfnEnumDeviceInfo;
    decltype(&SetupDiGetDeviceRegistryPropertyA) pfnGetDeviceRegistryProperty;
    decltype(&SetupDiDestroyDeviceInfoList) pfnDestroyDeviceInfoList;
};

// Loads "setupapi.dll" from the system folder (by its full path) and looks
// up the four calls; FALSE when any is missing (then no storage camera is
// ever found). FreeDeviceSetupFunctions undoes it.
BOOL LoadDeviceSetupFunctions();
void FreeDeviceSetupFunctions();

// What the search knows of the system; tests replace it.
struct CDetectSystem {
    DWORD dwPlatform;      // VER_PLATFORM_WIN32_WINDOWS or _NT
    DWORD dwMajor, dwMinor, dwBuild;
    WORD wServicePackMajor;
    HKEY hMachine;         // HKEY_LOCAL_MACHINE
    HKEY hDynData;         // HKEY_DYN_DATA
    const CDeviceSetupFunctions* pSetup;   // null: not loaded
};
// The running system; FALSE when the version cannot be read.
BOOL GetDetectSystem(CDetectSystem* system);
// Test seam: a system used instead of the running one (null: the real one).
void SetDetectSystem(const CDetectSystem* system);

// The storage camera search.
class CUsbStorageFinder {
public:
    CUsbStorageFinder();

    // 1 when a storage camera with the drive (0 for A; -1 any) is present.
    int IsCameraDrive(int drive);
    // Fills the result; the found flag.
    BOOL Find(CUsbStorageResult& result);

    // Our cameras: "Vid_vvvv&Pid_pppp".
    enum { DEVICE_IDS = 5 };
    static const char s_deviceIds[DEVICE_IDS][30];

protected:
    int m_nDeviceIds;
    int m_nIndex;
    int m_nVariant;        // 1 Windows 98, 2 Me, 3 2000 before SP3, 4 later NT
    CString m_strUsbKey;
    CString m_strStorageKey;
    CString m_strInstance;
    CString m_strLetters;
    int m_nLetters;
    BOOL m_bFound;
    CDetectSystem m_system;

    void FindNT();
    void Find9x();
    void AddLetter(char letter);
    BOOL FindUsbInstance(const CString& id, const CString& driver);
    BOOL FindStorageInstance();
    char DriveLetterOf(const CString& storageKey);
};

// DCIM camera folders, then the IM folders, below a drive root ("R:\").
void ScanCardFolders(const CString& root, CStringArray& folders);

// Kind 1: a storage camera is present; kind 0: a camera answers camlink on
// the USB port. Runs under the wait cursor.
BOOL DetectCameraConnection(int kind);
// Test seam: the USB probe (ProbeCameraLinkUsb by default).
void SetUsbProbe(int (*probe)());

// The detection worker's work. What it found stays here for the window
// thread, which reads it after WM_XFR_DETECTED.
class CCameraProbe {
public:
    CCameraProbe();
    ~CCameraProbe();

    // The search: 0 found, DETECT_E_VERSION, DETECT_E_NOCAMERA. `usb` in:
    // look for a storage camera first; out: a storage camera was found.
    int Run(BOOL* usb, int* drive);
    // The worker's body: Run, then the card's folders or the camera's list;
    // posts WM_XFR_GETTINGINFO before a list and WM_XFR_DETECTED at the end.
    void Detect();

    // Starts the worker for `view`; FALSE when it cannot start.
    BOOL Start(HWND view, BOOL usb);
    // Waits for the worker after its WM_XFR_DETECTED.
    void Join();

    BOOL IsStorage() const { return m_bUsb; }
    int GetDrive() const { return m_nDrive; }
    const CStringArray& GetFolders() const { return m_folders; }
    // The camera's connection with its list (camera detections).
    CCameraConnection* GetConnection() { return m_pConnection; }
    tagCameraList* GetList() const { return m_pList; }

protected:
    HWND m_hView;
    BOOL m_bUsb;
    int m_nDrive;
    CStringArray m_folders;
    CCameraConnection* m_pConnection;
    tagCameraList* m_pList;
    HANDLE m_hThread;

    static unsigned __stdcall ThreadEntry(void* self);
};

// The modeless "Searching..." window: Cancel hidden, the owner and its
// window class's close box disabled while it is shown.
class CCameraSearchDlg : public CKemFindProgDlg {
public:
    explicit CCameraSearchDlg(CWnd* owner);
    ~CCameraSearchDlg() override;

    BOOL Create(CWnd* receiver);
    // "Getting the camera information."
    void SetGettingInfo();
    void Close();

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CWnd* m_pOwner;
    BOOL m_bOwnerDisabled;
    BOOL m_bCloseDisabled;
    CString m_strText;
};

// The question after no USB camera was found.
#define NOTFOUND_TRYAGAIN 222
#define NOTFOUND_SERIAL   1

class CCameraNotFoundDlg : public CKemDialog {
public:
    explicit CCameraNotFoundDlg(CWnd* owner);
    // NOTFOUND_TRYAGAIN, NOTFOUND_SERIAL or IDCANCEL.
    INT_PTR DoModal() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CKemStatic m_wndText;
    CKemPushButton m_wndTryAgain, m_wndSerial, m_wndCancel;
};

// The source view's detection: flags, start and end.
class CCameraDetection {
public:
    CCameraDetection();
    virtual ~CCameraDetection();

    // Starts a detection for the view unless one runs: the USB checks, the
    // not-found question, then the search window and the worker. FALSE
    // when nothing was started.
    BOOL StartDetection(CWnd* view);
    // On WM_XFR_DETECTED: closes the search window (not after a storage
    // camera was found: the catalogue closes it when it has listed the
    // folders), clears the running state and shows an error.
    void OnDetected(int result, BOOL list);
    void OnGettingInfo();

    BOOL IsRunning() const { return m_bRunning; }
    BOOL IsDetected() const { return m_bDetected; }
    BOOL GetUsbFlag() const { return m_bUsb; }
    CCameraProbe& GetProbe() { return m_probe; }
    CCameraSearchDlg* GetSearchDialog() { return m_pSearch; }
    void CloseSearchDialog();

    // The message of a detection's error.
    static CString DetectErrorText(int result);

protected:
    BOOL m_bUsb;
    BOOL m_bRunning;
    BOOL m_bDetected;
    CWnd* m_pView;
    CCameraProbe m_probe;
    CCameraSearchDlg* m_pSearch;

    // The not-found question (the dialog; tests answer it).
    virtual int AskNotFound();
    virtual void ShowTransferMessage(const CString& text);
};

#endif
