// Finding the camera and the windows of a search.
#include "camdetect.h"
#include "xfrthread.h"
#include "fnputil.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <process.h>
#include <algorithm>

namespace {

// The system's device functions are looked up at run time. GetDetectSystem hands out a pointer to
// g_setup itself, not a copy, so the functions must stay loaded for as long as a finder is
// searching.
HMODULE g_setupModule = nullptr;
CDeviceSetupFunctions g_setup = {};
// Only the pointer is kept, so the system passed to SetDetectSystem must outlive its use; null
// returns to the real system.
const CDetectSystem* g_testSystem = nullptr;
// Not null at any time: SetUsbProbe puts ProbeCameraLinkUsb back when it is given null.
int (*g_usbProbe)() = ProbeCameraLinkUsb;

// The names of a key's subkeys; nothing when it cannot be opened.
std::vector<CString> SubKeys(HKEY root, const CString& path)
{
    std::vector<CString> names;
    HKEY key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    // Room for the longest key name the registry allows, 255 characters, and its zero.
    char name[256];
    for (DWORD i = 0;; ++i) {
        // Set again on each round, because the call overwrites it with the length of the name it
        // returned.
        DWORD size = sizeof name;
        if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.push_back(name);
    }
    RegCloseKey(key);
    return names;
}

// A string value; empty when missing or not a string.
CString StringValue(HKEY root, const CString& path, const char* name)
{
    HKEY key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return CString();
    char data[512];
    // One byte is held back for a zero, since the registry may hold a string without its
    // terminator.
    DWORD size = sizeof data - 1, type = 0;
    CString value;
    if (RegQueryValueExA(key, name, nullptr, &type, (BYTE*)data, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        data[std::min<DWORD>(size, sizeof data - 1)] = 0;
        value = data;
    }
    RegCloseKey(key);
    return value;
}

// Works on its own copy. Registry text differs in case from one system to another, so both sides
// of a Find go through this first.
CString Upper(CString text)
{
    text.MakeUpper();
    return text;
}

}  // namespace

//
// The result and the system
//

void CUsbStorageResult::Reset()
{
    // No drive yet; Add takes a negative value as the sign that the next letter is the first.
    m_nFirst = -1;
    m_nCount = 0;
    m_strLetters.Empty();
}

// Letters stay in the order found and a repeated one is ignored. Only the first sets the drive
// number, counted from A as 0: adding F and then G leaves m_nFirst at 5 and the count at 2.
void CUsbStorageResult::Add(char letter)
{
    if (m_strLetters.Find(letter) >= 0)
        return;
    if (m_nFirst < 0)
        m_nFirst = toupper((unsigned char)letter) - 'A';
    m_strLetters += letter;
    ++m_nCount;
}

// The one result shared by the program. CCameraProbe::Run refills it on the probe's thread, so
// read it only after that thread was joined.
CUsbStorageResult& CUsbStorageResult::Instance()
{
    static CUsbStorageResult result;
    return result;
}

BOOL LoadDeviceSetupFunctions()
{
    // A loaded module settles the answer: if a function was missing the first time, later calls
    // return FALSE without another try until FreeDeviceSetupFunctions has run.
    if (g_setupModule)
        return g_setup.pfnGetClassDevs != nullptr;
    char path[MAX_PATH];
    UINT n = GetSystemDirectoryA(path, MAX_PATH);
    // A return above the buffer size means the path did not fit. The 16 bytes kept free hold the
    // 13 characters appended below and the terminating zero.
    if (n == 0 || n > MAX_PATH - 16)
        return FALSE;
    // With a full path the loader takes the system directory's library instead of searching for
    // one by name.
    strcat(path, "\\setupapi.dll");
    g_setupModule = LoadLibraryA(path);
    if (!g_setupModule)
        return FALSE;
    CDeviceSetupFunctions f;
    f.pfnGetClassDevs = (decltype(f.pfnGetClassDevs))GetProcAddress(g_setupModule, "SetupDiGetClassDevsA");
    f.pfnEnumDeviceInfo = (decltype(f.pfnEnumDeviceInfo))GetProcAddress(g_setupModule, "SetupDiEnumDeviceInfo");
    f.pfnGetDeviceRegistryProperty = (decltype(f.pfnGetDeviceRegistryProperty))GetProcAddress(
        g_setupModule, "SetupDiGetDeviceRegistryPropertyA");
    f.pfnDestroyDeviceInfoList =
        (decltype(f.pfnDestroyDeviceInfoList))GetProcAddress(g_setupModule, "SetupDiDestroyDeviceInfoList");
    // All four or none: g_setup is filled only with a complete set, so testing pfnGetClassDevs
    // alone tells whether every function can be called.
    if (f.pfnGetClassDevs && f.pfnEnumDeviceInfo && f.pfnGetDeviceRegistryProperty && f.pfnDestroyDeviceInfoList)
        g_setup = f;
    return g_setup.pfnGetClassDevs != nullptr;
}

void FreeDeviceSetupFunctions()
{
    if (g_setupModule)
        FreeLibrary(g_setupModule);
    g_setupModule = nullptr;
    // Cleared together with the module, so that GetDetectSystem reports no setup functions rather
    // than addresses in an unloaded library.
    g_setup = CDeviceSetupFunctions();
}

// Describes the system a search runs on: its version, the registry roots and the setup functions.
// The finder reads the registry only through these fields, which lets a test put its own keys in
// their place.
BOOL GetDetectSystem(CDetectSystem* system)
{
    if (g_testSystem) {
        *system = *g_testSystem;
        return TRUE;
    }
    OSVERSIONINFOEXA v = {};
    // The size tells Windows that this is the extended structure, the one with the service pack
    // fields.
    v.dwOSVersionInfoSize = sizeof v;
    if (!GetVersionExA((OSVERSIONINFOA*)&v))
        return FALSE;
    system->dwPlatform = v.dwPlatformId;
    system->dwMajor = v.dwMajorVersion;
    system->dwMinor = v.dwMinorVersion;
    system->dwBuild = v.dwBuildNumber;
    system->wServicePackMajor = v.wServicePackMajor;
    system->hMachine = HKEY_LOCAL_MACHINE;
    system->hDynData = HKEY_DYN_DATA;
    // Null unless LoadDeviceSetupFunctions succeeded before; FindNT then finds nothing.
    system->pSetup = g_setup.pfnGetClassDevs ? &g_setup : nullptr;
    return TRUE;
}

void SetDetectSystem(const CDetectSystem* system) { g_testSystem = system; }

//
// CUsbStorageFinder
//

const char CUsbStorageFinder::s_deviceIds[DEVICE_IDS][30] = {
    "Vid_2D71&Pid_0101", "Vid_2D71&Pid_0102", "Vid_2D71&Pid_0103", "Vid_2D71&Pid_0201", "Vid_2D71&Pid_0202",
};

CUsbStorageFinder::CUsbStorageFinder()
    : m_nDeviceIds(DEVICE_IDS), m_nIndex(0), m_nVariant(0), m_nLetters(0), m_bFound(FALSE), m_system()
{
}

// The finder's own list of letters, without repeats. m_bFound becomes TRUE only here, so a camera
// that is recognised but has no drive letter does not count as found.
void CUsbStorageFinder::AddLetter(char letter)
{
    if (m_strLetters.Find(letter) >= 0)
        return;
    m_strLetters += letter;
    ++m_nLetters;
    m_bFound = TRUE;
}

// Clears the former search, picks the way to search from the Windows version and copies the
// letters into the result. A version that fits neither branch, such as 4.0, gives FALSE with an
// empty result.
BOOL CUsbStorageFinder::Find(CUsbStorageResult& result)
{
    result.Reset();
    m_strLetters.Empty();
    m_nLetters = 0;
    m_bFound = FALSE;
    if (!GetDetectSystem(&m_system))
        return FALSE;
    if (m_system.dwPlatform == VER_PLATFORM_WIN32_NT && m_system.dwMajor >= 5) {
        // The variant decides how FindStorageInstance matches: 5.0 with service pack 2 gives 3,
        // while 5.0 with service pack 3, or 5.1, gives 4.
        m_nVariant = (m_system.dwMinor != 0 || m_system.wServicePackMajor > 2) ? 4 : 3;
        FindNT();
    } else if (m_system.dwPlatform == VER_PLATFORM_WIN32_WINDOWS && m_system.dwMinor != 0) {
        // On this platform the high word of the build number repeats the version: 4.10 has the
        // bytes 4 and 10 and gives variant 1, 4.90 gives variant 2.
        m_nVariant = (HIBYTE(HIWORD(m_system.dwBuild)) == 4 && LOBYTE(HIWORD(m_system.dwBuild)) > 10) ? 2 : 1;
        Find9x();
    }
    for (int i = 0; i < m_strLetters.GetLength(); ++i)
        result.Add(m_strLetters[i]);
    return m_bFound;
}

// Tells whether a drive, counted from A as 0, belongs to a camera; a negative number asks for any
// camera drive at all. Each call makes a full new search.
int CUsbStorageFinder::IsCameraDrive(int drive)
{
    CDetectSystem system;
    if (GetDetectSystem(&system)) {
        RegFlushKey(system.hMachine);
        // The dynamic data root exists only on this platform.
        if (system.dwPlatform == VER_PLATFORM_WIN32_WINDOWS)
            RegFlushKey(system.hDynData);
    }
    // A local result, so that a quick check leaves the shared Instance as it was.
    CUsbStorageResult result;
    if (!Find(result))
        return 0;
    if (drive < 0)
        return 1;
    const CString& letters = result.GetLetters();
    for (int i = 0; i < letters.GetLength(); ++i) {
        char c = letters[i];
        // 27 lies outside the drive numbers 0 to 25, so a character that is no letter matches no
        // real drive.
        int index = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' : 27;
        if (index == drive)
            return 1;
    }
    return 0;
}

// The dynamic data root lists the devices present now, and each node's HardWareKey is the path of
// its entry below Enum in the machine root. The drive letter is read from that entry.
void CUsbStorageFinder::Find9x()
{
    const CString enumKey = "Config Manager\\Enum";
    std::vector<CString> nodes = SubKeys(m_system.hDynData, enumKey);
    for (const CString& node : nodes) {
        CString hardware = Upper(StringValue(m_system.hDynData, enumKey + "\\" + node, "HardWareKey"));
        BOOL ours = FALSE;
        for (m_nIndex = 0; m_nIndex < m_nDeviceIds && !ours; ++m_nIndex)
            ours = hardware.Find(Upper(s_deviceIds[m_nIndex])) >= 0;
        if (!ours)
            continue;
        // In variant 1 the node that counts carries the camera's id and SCSI in one key; the
        // camera's other nodes are passed over.
        if (m_nVariant == 1 && hardware.Find("SCSI") < 0)
            continue;
        if (m_nVariant == 2) {
            // The storage node below the camera's: its hardware key holds
            // the camera key's last component and SCSI.
            CString last = Upper(hardware.Mid(hardware.ReverseFind('\\') + 1));
            for (const CString& other : nodes) {
                CString h = Upper(StringValue(m_system.hDynData, enumKey + "\\" + other, "HardWareKey"));
                // An empty component would be found in every key, so it is ruled out first. When
                // no node fits, the camera's own key stays in use.
                if (!last.IsEmpty() && h.Find(last) >= 0 && h.Find("SCSI") >= 0) {
                    hardware = h;
                    break;
                }
            }
        }
        CString letter = StringValue(m_system.hMachine, "Enum\\" + hardware, "CurrentDriveLetterAssignment");
        // A device without a drive may have a blank here; only a letter counts, and only the
        // value's first.
        if (!letter.IsEmpty() && isalpha((unsigned char)letter[0]))
            AddLetter((char)toupper((unsigned char)letter[0]));
    }
}

// The id's key can also hold instances from earlier connections. The Driver value picks the one
// that belongs to the device FindNT is looking at. The key and instance name are left in members
// for FindStorageInstance.
BOOL CUsbStorageFinder::FindUsbInstance(const CString& id, const CString& driver)
{
    CString base = "SYSTEM\\CurrentControlSet\\Enum\\USB\\" + id;
    for (const CString& instance : SubKeys(m_system.hMachine, base)) {
        if (StringValue(m_system.hMachine, base + "\\" + instance, "Driver").CompareNoCase(driver) == 0) {
            m_strUsbKey = base + "\\" + instance;
            m_strInstance = instance;
            return TRUE;
        }
    }
    return FALSE;
}

// Finds the disk entry that belongs to the USB instance, so FindUsbInstance must have succeeded
// just before. m_strStorageKey is meaningful only after TRUE.
BOOL CUsbStorageFinder::FindStorageInstance()
{
    const CString base = "SYSTEM\\CurrentControlSet\\Enum\\USBSTOR";
    std::vector<CString> devices = SubKeys(m_system.hMachine, base);
    // Variant 3 first looks for an instance named exactly like the USB key's ParentIDPrefix. If
    // none is, the search goes on by name as in variant 4.
    if (m_nVariant == 3) {
        CString prefix = StringValue(m_system.hMachine, m_strUsbKey, "ParentIDPrefix");
        for (const CString& device : devices)
            for (const CString& instance : SubKeys(m_system.hMachine, base + "\\" + device))
                if (!prefix.IsEmpty() && instance.CompareNoCase(prefix) == 0) {
                    m_strStorageKey = base + "\\" + device + "\\" + instance;
                    return TRUE;
                }
    }
    // Here the disk's instance name must begin with the USB instance's name: 1234 matches 1234&0
    // but not 51234.
    CString name = Upper(m_strInstance);
    for (const CString& device : devices)
        for (const CString& instance : SubKeys(m_system.hMachine, base + "\\" + device))
            if (!name.IsEmpty() && Upper(instance).Find(name) == 0) {
                m_strStorageKey = base + "\\" + device + "\\" + instance;
                return TRUE;
            }
    return FALSE;
}

// Returns the drive letter as a capital, or 0. The link between disk and letter is the
// ParentIDPrefix, which appears inside the device name stored for the letter in MountedDevices.
char CUsbStorageFinder::DriveLetterOf(const CString& storageKey)
{
    CString prefix = Upper(StringValue(m_system.hMachine, storageKey, "ParentIDPrefix"));
    if (prefix.IsEmpty())
        return 0;
    HKEY key;
    if (RegOpenKeyExA(m_system.hMachine, "SYSTEM\\MountedDevices", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    char letter = 0;
    char name[256];
    BYTE data[1024];
    for (DWORD i = 0; !letter; ++i) {
        // All three are set again on each round, since the call replaces the sizes with those of
        // the value it read.
        DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
            break;
        CString valueName(name, (int)nameSize);
        // The key also holds values that name volumes instead of letters.
        if (valueName.Find("\\DosDevices\\") < 0)
            continue;
        // The data is UTF-16: its low bytes are the device's name.
        CString narrow;
        // Takes whole pairs only, so an odd last byte is left out. A zero low byte becomes a space
        // to keep the text in one piece for Find.
        for (DWORD b = 0; b + 1 < dataSize; b += 2)
            narrow += (char)(data[b] ? data[b] : ' ');
        if (Upper(narrow).Find(prefix) < 0)
            continue;
        // In \DosDevices\F: the last backslash is at index 11, so the letter is the character at
        // 12.
        int slash = valueName.ReverseFind('\\');
        if (slash >= 0 && slash + 1 < valueName.GetLength() && isalpha((unsigned char)valueName[slash + 1]))
            letter = (char)toupper((unsigned char)valueName[slash + 1]);
    }
    RegCloseKey(key);
    return letter;
}

// Goes from each known id to the devices present, to the USB instance with the same driver, to its
// disk entry and to the letter. A device that fails at one step is skipped and the next one is
// tried.
void CUsbStorageFinder::FindNT()
{
    const CDeviceSetupFunctions* setup = m_system.pSetup;
    if (!setup)
        return;
    for (m_nIndex = 0; m_nIndex < m_nDeviceIds; ++m_nIndex) {
        CString id = s_deviceIds[m_nIndex];
        // DIGCF_PRESENT leaves out cameras that were connected once but are unplugged now.
        HDEVINFO devices = setup->pfnGetClassDevs(nullptr, "USB\\" + id, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
        if (devices == INVALID_HANDLE_VALUE)
            continue;
        // The size must be set before the first call, which checks it.
        SP_DEVINFO_DATA info = {sizeof info};
        for (DWORD i = 0; setup->pfnEnumDeviceInfo(devices, i, &info); ++i) {
            // Starts out as zeros and one byte is kept from the call, so the text is terminated in
            // any case.
            char driver[256] = "";
            DWORD type = 0;
            if (!setup->pfnGetDeviceRegistryProperty(devices, &info, SPDRP_DRIVER, &type, (BYTE*)driver,
                                                     sizeof driver - 1, nullptr))
                continue;
            if (!FindUsbInstance(id, driver) || !FindStorageInstance())
                continue;
            if (char letter = DriveLetterOf(m_strStorageKey))
                AddLetter(letter);
        }
        // Each id opens a list of its own, freed here before the next id.
        setup->pfnDestroyDeviceInfoList(devices);
    }
}

//
// Card scan and the quick checks
//

void ScanCardFolders(const CString& root, CStringArray& folders)
{
    // Adds full paths to folders without emptying it first; CCameraProbe::Detect does that before
    // its call.
    CString base = root;
    AddTrailingBackslash(base);
    static const char* const kPatterns[] = {"DCIM\\***NORVA", "IM**NORV"};
    for (const char* pattern : kPatterns) {
        CString search = base + pattern;
        CString folder = search.Left(search.ReverseFind('\\') + 1);
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(search, &fd);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        do {
            // The patterns match plain files too, so only directories are taken.
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && strcmp(fd.cFileName, ".") != 0 &&
                strcmp(fd.cFileName, "..") != 0)
                folders.Add(folder + fd.cFileName);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
}

void SetUsbProbe(int (*probe)()) { g_usbProbe = probe ? probe : ProbeCameraLinkUsb; }

// Kind 1 looks for a camera that shows up as a drive; other values probe the USB link. The probe
// may be called five times, four in the loop and once at the end, so a camera that is slow to
// answer can still be found.
BOOL DetectCameraConnection(int kind)
{
    CKemWaitCursor wait;
    if (kind == 1)
        return CUsbStorageFinder().IsCameraDrive(-1) == 1;
    // A camera that answers any of the probes is there.
    for (int i = 0; i < 4; ++i)
        if (g_usbProbe() == 0)
            return TRUE;
    return g_usbProbe() == 0;
}

//
// CCameraProbe
//

CCameraProbe::CCameraProbe()
    : m_hView(nullptr), m_bUsb(FALSE), m_nDrive(-1), m_pConnection(nullptr), m_pList(nullptr), m_hThread(nullptr)
{
}

// The thread works on this object, so it must end before the connection and the other members go.
CCameraProbe::~CCameraProbe()
{
    Join();
    delete m_pConnection;
}

// On entry usb allows the search for a camera drive; on return it tells whether one was found.
// drive is set only in that case. Without a drive the link is tried, and usb becomes FALSE.
int CCameraProbe::Run(BOOL* usb, int* drive)
{
    CDetectSystem system;
    if (!GetDetectSystem(&system))
        return DETECT_E_VERSION;
    if (*usb) {
        CUsbStorageFinder finder;
        CUsbStorageResult& result = CUsbStorageResult::Instance();
        if (finder.Find(result)) {
            *drive = result.GetFirstDrive();
            return 0;
        }
        *usb = FALSE;
    }
    CCameraConnection probe;
    if (probe.Connect(TRUE) != 0)
        return DETECT_E_NOCAMERA;
    // Closed again at once, because Detect opens the link through its own connection.
    probe.Close();
    return 0;
}

// Runs on the probe's thread and reports by posting, never by sending. A window thread that waits
// in Join handles no sent messages from its own code path, but a posted one does not hold up this
// thread.
void CCameraProbe::Detect()
{
    m_folders.RemoveAll();
    m_pList = nullptr;
    BOOL list = FALSE;
    int result = Run(&m_bUsb, &m_nDrive);
    if (result == 0 && m_bUsb) {
        CString root;
        root.Format("%c:\\", 'A' + m_nDrive);
        // Asked a second time if the first answer is no; only two refusals make the drive not
        // ready.
        if (!KemIsDriveReady(root) && !KemIsDriveReady(root)) {
            result = DETECT_E_NOTREADY;
        } else {
            ScanCardFolders(root, m_folders);
            if (m_folders.GetSize() == 0)
                result = CAMERA_ERROR_NOITEMS;
        }
    } else if (result == 0) {
        ::PostMessageA(m_hView, WM_XFR_GETTINGINFO, 0, 0);
        // Kept from one search to the next and not deleted here, because the connection owns the
        // list that m_pList points to.
        if (!m_pConnection)
            m_pConnection = new CCameraConnection;
        result = m_pConnection->Connect(FALSE);
        if (result == 0) {
            result = m_pConnection->ListPictures(&m_pList);
            m_pConnection->Close();
        }
        // Set even when connecting or listing failed: it tells the receiver that the link was
        // used, not that a list exists.
        list = TRUE;
    }
    ::PostMessageA(m_hView, WM_XFR_DETECTED, (WPARAM)result, list ? 1 : 0);
}

unsigned __stdcall CCameraProbe::ThreadEntry(void* self)
{
    ((CCameraProbe*)self)->Detect();
    return 0;
}

BOOL CCameraProbe::Start(HWND view, BOOL usb)
{
    // A former thread must finish before the fields it uses are written, and they must be set
    // before the new one starts.
    Join();
    m_hView = view;
    m_bUsb = usb;
    m_nDrive = -1;
    m_hThread = (HANDLE)_beginthreadex(nullptr, 0, ThreadEntry, this, 0, nullptr);
    return m_hThread != nullptr;
}

// Waits without a time limit. The null handle left behind makes a second call return at once. The
// probe's results may be read once this has returned.
void CCameraProbe::Join()
{
    if (!m_hThread)
        return;
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
}

//
// CCameraSearchDlg
//

CCameraSearchDlg::CCameraSearchDlg(CWnd* owner)
    : CKemFindProgDlg(owner), m_pOwner(owner), m_bOwnerDisabled(FALSE), m_bCloseDisabled(FALSE),
      m_strText(XfrText(10198))
{
}

CCameraSearchDlg::~CCameraSearchDlg() { Close(); }

BOOL CCameraSearchDlg::Create(CWnd* receiver)
{
    // The window is modeless, so disabling the owner keeps the user out of it meanwhile. The flag
    // records that this object did so; an owner already disabled is not enabled by Close.
    if (m_pOwner && m_pOwner->m_hWnd && m_pOwner->IsWindowEnabled()) {
        m_pOwner->EnableWindow(FALSE);
        m_bOwnerDisabled = TRUE;
    }
    if (!CKemFindProgDlg::Create(receiver)) {
        Close();
        return FALSE;
    }
    return TRUE;
}

BOOL CCameraSearchDlg::OnInitDialog()
{
    CKemFindProgDlg::OnInitDialog();
    SetWindowText(XfrText(20475));
    SetWindowPos(nullptr, 0, 0, 366, 164, SWP_NOZORDER | SWP_NOMOVE);
    // The search cannot be broken off, so neither Cancel nor the close button is offered.
    m_wndCancel.ShowWindow(SW_HIDE);
    DWORD style = (DWORD)GetClassLongPtrA(m_hWnd, GCL_STYLE);
    // The style belongs to the window class and so to all its windows. It is noted whether it was
    // added here, so that Close removes only its own change.
    if (!(style & CS_NOCLOSE)) {
        SetClassLongPtrA(m_hWnd, GCL_STYLE, style | CS_NOCLOSE);
        m_bCloseDisabled = TRUE;
    }
    CenterWindow();
    return TRUE;
}

void CCameraSearchDlg::SetGettingInfo()
{
    m_strText = XfrText(10121);
    if (m_hWnd)
        InvalidateRect(nullptr, TRUE);
}

void CCameraSearchDlg::Close()
{
    if (m_hWnd) {
        if (m_bCloseDisabled) {
            // Must come before DestroyWindow, as the class is reached through the window.
            SetClassLongPtrA(m_hWnd, GCL_STYLE, GetClassLongPtrA(m_hWnd, GCL_STYLE) & ~(LONG_PTR)CS_NOCLOSE);
            m_bCloseDisabled = FALSE;
        }
        DestroyWindow();
    }
    if (m_bOwnerDisabled && m_pOwner && ::IsWindow(m_pOwner->m_hWnd))
        m_pOwner->EnableWindow(TRUE);
    m_bOwnerDisabled = FALSE;
}

// The base class goes first and the text is drawn over its output, on timer ticks as well as on
// painting. The handle is tested on a tick because the base class may have ended the window.
LRESULT CCameraSearchDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = CKemFindProgDlg::WindowProc(message, wParam, lParam);
    if (message == WM_PAINT || (message == WM_TIMER && m_hWnd)) {
        HDC dc = ::GetDC(m_hWnd);
        RECT text = {60, 84, 300, 116};
        HGDIOBJ old = SelectObject(dc, KemGetFont(nullptr, 12, 0, FALSE)->GetSafeHandle());
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, m_strText, -1, &text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
    }
    return r;
}

//
// CCameraNotFoundDlg
//

CCameraNotFoundDlg::CCameraNotFoundDlg(CWnd* owner) : CKemDialog() { InitModalIndirect(XfrEmptyTemplate(), owner); }

INT_PTR CCameraNotFoundDlg::DoModal() { return CKemDialog::DoModal(); }

BOOL CCameraNotFoundDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    static const tagKemImageListIndex appIcon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 53};
    SetAppIcon(&appIcon);
    SetWindowText(XfrText(30100));
    SetWindowPos(nullptr, 0, 0, 480, 150, SWP_NOZORDER | SWP_NOMOVE);
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    m_wndText.Create(XfrText(10219), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, CRect(70, 30, 440, 82), this);
    m_wndText.SetFont(font, FALSE);

    // Right to left, 74 wide, 15 apart; a caption that needs more grows
    // its button to the left.
    CClientDC dc(this);
    CFont* oldFont = dc.SelectObject(font);
    auto width = [&](const CString& caption) {
        // A caption 50 wide gets the least width, 74; one 70 wide gets 86.
        return std::max(74, (int)dc.GetTextExtent(caption).cx + 16);
    };
    CString cancel = XfrText(20071), serial = XfrText(20495), again = XfrText(20560);
    // With three buttons of the least width the left edges are 390, 301 and 212, each 89 further
    // left.
    int right = 464;
    int w = width(cancel);
    m_wndCancel.CreateKem(cancel, CPoint(right - w, 92), w, this, IDCANCEL, KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    right -= w + 15;
    w = width(serial);
    // The id is shifted by 1000 on the button only; WindowProc turns it back into NOTFOUND_SERIAL
    // for the caller.
    m_wndSerial.CreateKem(serial, CPoint(right - w, 92), w, this, NOTFOUND_SERIAL + 1000, KEMBS_PUSH,
                          KEM_BUTTON_STYLE | WS_TABSTOP);
    right -= w + 15;
    w = width(again);
    m_wndTryAgain.CreateKem(again, CPoint(right - w, 91), w, this, NOTFOUND_TRYAGAIN, KEMBS_PUSH,
                            KEM_BUTTON_STYLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    dc.SelectObject(oldFont);
    SetDefID(NOTFOUND_TRYAGAIN);
    m_wndTryAgain.SetFocus();
    CenterWindow();
    // FALSE keeps the focus set above; TRUE would let the dialog manager choose another control.
    return FALSE;
}

// The answers end the dialog before the base class sees them. IDOK counts as trying again, and
// Cancel is left to the base class.
LRESULT CCameraNotFoundDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case NOTFOUND_TRYAGAIN: EndDialog(NOTFOUND_TRYAGAIN); return 0;
        case NOTFOUND_SERIAL + 1000: EndDialog(NOTFOUND_SERIAL); return 0;
        case IDOK: EndDialog(NOTFOUND_TRYAGAIN); return 0;
        }
    }
    LRESULT r = CKemDialog::WindowProc(message, wParam, lParam);
    if (message == WM_PAINT) {
        // Painting is over by now, so the icon goes on top through a separate device context.
        HDC dc = ::GetDC(m_hWnd);
        DrawIcon(dc, 20, 25, LoadIcon(nullptr, IDI_INFORMATION));
        ::ReleaseDC(m_hWnd, dc);
    }
    return r;
}

//
// CCameraDetection
//

CCameraDetection::CCameraDetection()
    : m_bUsb(TRUE), m_bRunning(FALSE), m_bDetected(FALSE), m_pView(nullptr), m_pSearch(nullptr)
{
}

CCameraDetection::~CCameraDetection()
{
    m_probe.Join();
    CloseSearchDialog();
}

int CCameraDetection::AskNotFound()
{
    CCameraNotFoundDlg dialog(m_pView);
    return (int)dialog.DoModal();
}

void CCameraDetection::ShowTransferMessage(const CString& text)
{
    KemMessageBox(m_pView, text, nullptr, MB_ICONEXCLAMATION);
}

void CCameraDetection::CloseSearchDialog()
{
    if (!m_pSearch)
        return;
    m_pSearch->Close();
    delete m_pSearch;
    // Null marks that no dialog is open, so a late OnGettingInfo does nothing.
    m_pSearch = nullptr;
}

BOOL CCameraDetection::StartDetection(CWnd* view)
{
    // The question box runs its own message loop, so another start can arrive during this one; the
    // flag turns it away. After success it stays set until OnDetected.
    if (m_bRunning)
        return FALSE;
    m_bRunning = TRUE;
    m_pView = view;
    m_bUsb = TRUE;
    CDetectSystem system;
    if (!GetDetectSystem(&system)) {
        m_bRunning = FALSE;
        return FALSE;
    }
    // Version 4.0 skips the quick check and its question and leaves the whole search to the probe.
    if (!(system.dwMajor == 4 && system.dwMinor == 0)) {
        BOOL found = DetectCameraConnection(1) || DetectCameraConnection(0);
        while (!found) {
            int answer = AskNotFound();
            if (answer == NOTFOUND_SERIAL) {
                // The probe then skips the search for a camera drive and goes straight to the
                // link.
                m_bUsb = FALSE;
                break;
            }
            if (answer != NOTFOUND_TRYAGAIN) {
                m_bRunning = FALSE;
                return FALSE;
            }
            found = DetectCameraConnection(1) || DetectCameraConnection(0);
        }
    }
    CloseSearchDialog();
    m_pSearch = new CCameraSearchDlg(view);
    m_pSearch->Create(view);
    // The thread gets the window's handle, which is all it needs to post its messages.
    if (!m_probe.Start(view->GetSafeHwnd(), m_bUsb)) {
        CloseSearchDialog();
        m_bRunning = FALSE;
        return FALSE;
    }
    return TRUE;
}

void CCameraDetection::OnGettingInfo()
{
    if (m_pSearch)
        m_pSearch->SetGettingInfo();
}

CString CCameraDetection::DetectErrorText(int result)
{
    switch (result) {
    case 0: return CString();
    case DETECT_E_NOCAMERA: return XfrText(10006);
    case DETECT_E_NOTREADY: return XfrText(10020);
    case CAMERA_ERROR_NOITEMS: return XfrText(10037);
    // Covers the link's own error codes, and a system version that could not be read.
    default: return XfrText(10038);
    }
}

void CCameraDetection::OnDetected(int result, BOOL list)
{
    // The message is posted from the thread's last step, so this wait is short, and it makes the
    // probe's fields ready to read.
    m_probe.Join();
    m_bUsb = m_probe.IsStorage();
    // After a camera drive was found the dialog stays open, with the owner disabled, until
    // CloseSearchDialog runs. In the other cases it goes first, so that the error message appears
    // over an enabled owner.
    if (!(result == 0 && m_bUsb && !list))
        CloseSearchDialog();
    m_bRunning = FALSE;
    if (result == 0) {
        m_bDetected = TRUE;
        return;
    }
    ShowTransferMessage(DetectErrorText(result));
}
