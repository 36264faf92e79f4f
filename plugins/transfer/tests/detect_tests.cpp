// Camera detection: the USB probe's answer, the storage camera search
// through Wine's SetupAPI and the registry (and the Windows 98 and Me
// search on a registry of its own), the card scan, the camlink probe on
// USB and serial, and the source view's states from start to end.
#include <gtest/gtest.h>
#include "camerafixture.h"
#include "camdetect.h"
#include "xfrthread.h"
#include <functional>
#include <deque>
#include "pixels.h"

namespace {

bool PumpUntil(const std::function<bool()>& cond) { return PumpAllUntil(cond, 120000); }

// The length includes the terminating zero, as REG_SZ data should. The call creates the key if it
// is not there yet, so callers can name deep paths directly. A failed ASSERT leaves only this
// helper.
void SetString(HKEY root, const std::string& key, const char* name, const std::string& value)
{
    ASSERT_EQ(RegSetKeyValueA(root, key.c_str(), name, REG_SZ, value.c_str(), (DWORD)value.size() + 1), 0) << key;
}

// A USB camera of ours in the registry as Windows records it: the USB
// device with its driver key, its storage instance and the mounted
// volume of the drive letter. Removed (and the letter's old value put
// back) at the end.
class StorageCamera {
public:
    // The search has to follow the chain from the USB instance to the storage instance and on to
    // the drive letter. The id goes into the storage key, the driver number and the prefix, so
    // cameras with different ids can exist side by side. It must be a single digit, because it is
    // added to '0', and a valid index into s_deviceIds. For id 3 the driver ends in 0043 and the
    // prefix is 7&1f2e3d3&0.
    StorageCamera(int id, const char* serial, char letter) : m_letter(letter)
    {
        std::string device = CUsbStorageFinder::s_deviceIds[id];
        m_usb = "SYSTEM\\CurrentControlSet\\Enum\\USB\\" + device;
        std::string prefix = std::string("7&1f2e3d") + (char)('0' + id) + "&0";
        m_storage = "SYSTEM\\CurrentControlSet\\Enum\\USBSTOR\\Disk&Ven_Norv&Prod_Camera" + std::to_string(id);
        std::string driver = "{36fc9e60-c465-11cf-8056-444553540000}\\00" + std::to_string(40 + id);
        SetString(HKEY_LOCAL_MACHINE, m_usb + "\\" + serial, "Driver", driver);
        SetString(HKEY_LOCAL_MACHINE, m_usb + "\\" + serial, "ClassGUID", "{36fc9e60-c465-11cf-8056-444553540000}");
        SetString(HKEY_LOCAL_MACHINE, m_usb + "\\" + serial, "ParentIDPrefix", "6&aa" + std::to_string(id) + "&0");
        // This prefix is the link to the drive: the same text appears in the mounted volume's data
        // written below, and without a match the camera would have no letter.
        SetString(HKEY_LOCAL_MACHINE, m_storage + "\\" + serial + "&0", "ParentIDPrefix", prefix);
        m_value = std::string("\\DosDevices\\") + letter + ":";
        HKEY mounted;
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\MountedDevices", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &mounted, nullptr);
        BYTE old[1024];
        // The size goes in as the room in the buffer and comes back as the length of the data,
        // which is what the assign uses.
        DWORD size = sizeof old, type = 0;
        if (RegQueryValueExA(mounted, m_value.c_str(), nullptr, &type, old, &size) == 0)
            m_old.assign(old, old + size), m_oldType = type;
        // The mounted volume is stored as binary UTF-16 text without a terminating zero, hence two
        // bytes for each character. Widening the prefix character by character is enough because
        // it is plain ASCII.
        std::wstring data = L"\\??\\STORAGE#RemovableMedia#" + std::wstring(prefix.begin(), prefix.end()) +
                            L"&RM#{53f5630d-b6bf-11d0-94f2-00a0c91efb8b}";
        RegSetValueExA(mounted, m_value.c_str(), 0, REG_BINARY, (const BYTE*)data.data(),
                       (DWORD)(data.size() * 2));
        RegCloseKey(mounted);
    }
    // Deletes the device's and the storage's keys with everything below them, so two objects with
    // the same id must not be alive together. The drive letter's value is shared with the system
    // and is restored, not just deleted.
    ~StorageCamera()
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, m_usb.c_str());
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, m_storage.c_str());
        HKEY mounted;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\MountedDevices", 0, KEY_ALL_ACCESS, &mounted) == 0) {
            if (m_old.empty())
                RegDeleteValueA(mounted, m_value.c_str());
            else
                RegSetValueExA(mounted, m_value.c_str(), 0, m_oldType, m_old.data(), (DWORD)m_old.size());
            RegCloseKey(mounted);
        }
    }

private:
    char m_letter;
    std::string m_usb, m_storage, m_value;
    // The data the letter had before; empty means that it had none and that the destructor removes
    // the value.
    std::vector<BYTE> m_old;
    DWORD m_oldType = REG_BINARY;
};

// The system description, the USB probe and the attached camera are global, so TearDown resets
// them and clears the folders on R: even after a failed ASSERT in a test. If SetUp's own ASSERT
// fails, the test body is skipped but TearDown still runs.
class Detection : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCameraConnection::SetWaitFunction(NoWait);
        ASSERT_TRUE(LoadDeviceSetupFunctions());
    }
    void TearDown() override
    {
        SetDetectSystem(nullptr);
        SetUsbProbe(nullptr);
        CameraFolder::Detach();
        RemoveTree("R:\\DCIM");
        RemoveTree("R:\\IM01NORV");
    }
};

int g_probeAt;
std::vector<int> g_probeAnswers;
// The last answer repeats when the script runs out, while g_probeAt keeps counting, so one probe
// too many shows up in the count and not as a bad index. The script must not be empty, since
// size() - 1 would wrap around.
int ScriptedProbe() { return g_probeAnswers[std::min<size_t>(g_probeAt++, g_probeAnswers.size() - 1)]; }

TEST_F(Detection, UsbProbeAnswersFoundWhenAnyProbeAnswered)
{
    // A camera that answered once is there, whatever a later probe says.
    const struct {
        std::vector<int> answers;
        bool found;
        int probes;
    } cases[] = {
        {{0}, true, 1},
        {{255, 0, 255}, true, 2},
        {{255, 255, 255, 255, 0}, true, 5},
        {{255, 255, 255, 255, 255}, false, 5},
    };
    SetUsbProbe(ScriptedProbe);
    // Probing stops at the first 0 and after five tries at the latest: 255, 0, 255 takes two
    // probes and never reaches the third answer.
    for (const auto& c : cases) {
        g_probeAt = 0;
        g_probeAnswers = c.answers;
        EXPECT_EQ(DetectCameraConnection(0) != FALSE, c.found);
        EXPECT_EQ(g_probeAt, c.probes);
    }
}

TEST_F(Detection, StorageCamerasThroughSetupApiAndTheRegistry)
{
    CUsbStorageFinder finder;
    CUsbStorageResult result;
    // Nothing may be found before the keys are written; otherwise the finds below would prove
    // nothing.
    EXPECT_FALSE(finder.Find(result));
    EXPECT_EQ(finder.IsCameraDrive(-1), 0);
    {
        StorageCamera first(0, "NV0001", 'R');
        StorageCamera second(3, "NV0002", 'S');
        ASSERT_TRUE(finder.Find(result));
        EXPECT_EQ(result.GetCount(), 2);
        EXPECT_EQ(std::string((const char*)result.GetLetters()), "RS");
        // Drives are counted from A as 0, so R is 17. IsCameraDrive takes the same number and
        // accepts S, 18, but not T, 19.
        EXPECT_EQ(result.GetFirstDrive(), 'R' - 'A');
        EXPECT_EQ(finder.IsCameraDrive('S' - 'A'), 1);
        EXPECT_EQ(finder.IsCameraDrive('T' - 'A'), 0);
        EXPECT_TRUE(DetectCameraConnection(1));

        // Windows 2000 before its third service pack: the storage instance
        // named by the USB instance's prefix, else by its name.
        CDetectSystem system;
        // Starts from the real system and changes only the version, so the search still has
        // working registry roots and SetupAPI calls.
        ASSERT_TRUE(GetDetectSystem(&system));
        system.dwMajor = 5;
        system.dwMinor = 0;
        system.wServicePackMajor = 2;
        // The detection keeps this pointer: the change to pSetup below takes effect without
        // another call. The object therefore has to live for as long as searches use it.
        SetDetectSystem(&system);
        EXPECT_TRUE(finder.Find(result));
        EXPECT_EQ(std::string((const char*)result.GetLetters()), "RS");
        // Without the SetupAPI calls no storage camera is found.
        system.pSetup = nullptr;
        EXPECT_FALSE(finder.Find(result));
    }
    SetDetectSystem(nullptr);
    // Both cameras are gone and the real system is back, so this also checks that the destructors
    // removed what the search had found.
    EXPECT_FALSE(finder.Find(result));
}

TEST_F(Detection, StorageCamerasOnWindows98AndMe)
{
    const char* base = "Software\\KemTransferTests";
    // Clears what an interrupted run may have left, since a stray node could add a letter.
    RegDeleteTreeA(HKEY_CURRENT_USER, base);
    std::string dyn = std::string(base) + "\\Dyn\\Config Manager\\Enum\\";
    std::string machine = std::string(base) + "\\Machine\\Enum\\";
    // A storage node that names our camera and SCSI; a USB node of ours
    // whose storage node is found by its last component; a stranger.
    SetString(HKEY_CURRENT_USER, dyn + "C1000", "HardWareKey", "SCSI\\NORV&VID_2D71&PID_0102\\1");
    SetString(HKEY_CURRENT_USER, dyn + "C1001", "HardWareKey", "USB\\VID_2D71&PID_0201\\ABC9");
    SetString(HKEY_CURRENT_USER, dyn + "C1002", "HardWareKey", "SCSI\\ABC9&NORV\\0");
    SetString(HKEY_CURRENT_USER, dyn + "C1003", "HardWareKey", "SCSI\\OTHER&VID_1111&PID_2222\\1");
    // The letter is not stored with the live node but under the machine's Enum key, at the path
    // that the node's HardWareKey gives.
    SetString(HKEY_CURRENT_USER, machine + "SCSI\\NORV&VID_2D71&PID_0102\\1", "CurrentDriveLetterAssignment", "R");
    SetString(HKEY_CURRENT_USER, machine + "SCSI\\ABC9&NORV\\0", "CurrentDriveLetterAssignment", "S");
    SetString(HKEY_CURRENT_USER, machine + "SCSI\\OTHER&VID_1111&PID_2222\\1", "CurrentDriveLetterAssignment", "T");
    HKEY dynKey, machineKey;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(base) + "\\Dyn").c_str(), 0, KEY_READ, &dynKey), 0);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(base) + "\\Machine").c_str(), 0, KEY_READ, &machineKey),
              0);
    // An empty letters string also means that Find must return FALSE. The two later rows search
    // the same nodes and differ only in the version, so the S comes from the Me rule alone.
    const struct {
        const char* name;
        DWORD minor, build;
        const char* letters;
    } cases[] = {
        {"95: never searched", 0, 0x04000395, ""},
        {"98: only nodes that name SCSI", 10, 0x040A08AE, "R"},
        {"Me: a USB node leads to its storage node", 90, 0x045A0BB8, "RS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two opened keys stand in for the machine and the dynamic data roots, so the real
        // registry is not searched. The SetupAPI pointer is null and the cameras are still found,
        // so this search must work from the registry alone. On these systems the build number also
        // carries the version in its high word: 0x040A08AE is 4.10 with 2222.
        CDetectSystem system = {VER_PLATFORM_WIN32_WINDOWS, 4, c.minor, c.build, 0, machineKey, dynKey, nullptr};
        SetDetectSystem(&system);
        CUsbStorageFinder finder;
        CUsbStorageResult result;
        EXPECT_EQ(finder.Find(result) != FALSE, *c.letters != 0);
        EXPECT_EQ(std::string((const char*)result.GetLetters()), c.letters);
    }
    RegCloseKey(dynKey);
    RegCloseKey(machineKey);
    RegDeleteTreeA(HKEY_CURRENT_USER, base);
}

// The source view for the detection: it hands the worker's messages to
// the detection and answers the not-found question from a script.
class View : public CWnd {
public:
    class Detector : public CCameraDetection {
    public:
        std::deque<int> answers;
        int asked = 0;
        std::vector<std::string> messages;
        int AskNotFound() override
        {
            ++asked;
            // A question that the script does not expect is answered with cancel, so the test ends
            // and the count in asked shows the mistake.
            if (answers.empty())
                return IDCANCEL;
            int a = answers.front();
            answers.pop_front();
            return a;
        }
        void ShowTransferMessage(const CString& text) override { messages.push_back((const char*)text); }
    } detection;
    // 1000 and -1 are start values that stay when no WM_XFR_DETECTED arrives, which is how the
    // cancelled cases are recognised.
    int result = 1000, list = -1, gettingInfo = 0;

    View()
    {
        LPCSTR cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
        CreateEx(0, cls, "source", WS_POPUP | WS_VISIBLE, 20, 20, 500, 400, nullptr, nullptr);
    }
    // The window is destroyed here, while this class still receives its messages and the detection
    // member still exists.
    ~View() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_XFR_GETTINGINFO) {
            ++gettingInfo;
            detection.OnGettingInfo();
        } else if (message == WM_XFR_DETECTED) {
            // The detection handles the message first and the view notes the values afterwards.
            // The two parameters are the result and whether a camlink list came with it.
            detection.OnDetected((int)wParam, (BOOL)lParam);
            result = (int)wParam;
            list = (int)lParam;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool Finished()
    {
        // The worker reports through messages to this window, so the wait has to pump them. If the
        // question was cancelled, no worker runs and the wait ends at once.
        return PumpUntil([&] { return !detection.IsRunning(); });
    }
};

int NoCamera() { return CAMERA_ERROR_NOPORT; }

// The source view's states: start, the not-found question, the worker and
// its end, for a camera detached, on USB, on a serial port and as storage.
TEST_F(Detection, SourceViewStates)
{
    // The quick probe is made to fail so that the question is asked even in the row that has a
    // camera attached on a serial port.
    SetUsbProbe(NoCamera);
    CameraFolder camera("detect");
    camera.Put("DCIM\\100NORVA\\IMG_0001.JPG", CameraJpeg("2021:05:06 07:08:09", Fixture("thumb.jpg")));
    camera.Put("DCIM\\100NORVA\\IMG_0002.JPG", CameraJpeg("2021:05:06 07:08:10", Fixture("thumb.jpg")));
    const std::string notFound = (const char*)XfrText(10006);
    // After "try again" the probe fails once more and the question returns, so that row counts
    // two. The serial rows reach the worker: without a camera it ends with -4 and the not-found
    // text, with one it ends with 0 and a list. The USB flag is cleared only by the serial answer;
    // a cancel leaves it set.
    const struct {
        const char* name;
        const char* camera;        // camera.ini; null: detached
        std::vector<int> answers;
        bool started;
        int asked;
        int result, list;
        bool detected, usb;
        std::vector<std::string> messages;
    } cases[] = {
        {"cancel in the question", nullptr, {IDCANCEL}, false, 1, 1000, -1, false, true, {}},
        {"try again, then cancel", nullptr, {NOTFOUND_TRYAGAIN, IDCANCEL}, false, 2, 1000, -1, false, true, {}},
        {"serial port with no camera", nullptr, {NOTFOUND_SERIAL}, true, 1, -4, 0, false, false, {notFound}},
        {"serial port with a camera", "[camera]\r\nPort=1\r\nSpeed=3\r\n", {NOTFOUND_SERIAL}, true, 1, 0, 1, true,
         false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.camera) {
            camera.Settings(c.camera);
            camera.Attach();
        } else {
            CameraFolder::Detach();
        }
        View view;
        view.detection.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(view.detection.StartDetection(&view) != FALSE, c.started);
        ASSERT_TRUE(view.Finished());
        EXPECT_EQ(view.detection.asked, c.asked);
        EXPECT_EQ(view.result, c.result);
        EXPECT_EQ(view.list, c.list);
        EXPECT_EQ(view.detection.IsDetected() != FALSE, c.detected);
        EXPECT_EQ(view.detection.GetUsbFlag() != FALSE, c.usb);
        EXPECT_EQ(view.detection.messages, c.messages);
        // In these cases the search window has to be closed by the end, unlike with a storage
        // camera, where it stays open.
        EXPECT_EQ(view.detection.GetSearchDialog(), nullptr);
        if (c.list == 1) {
            EXPECT_EQ(view.gettingInfo, 1);
            ASSERT_NE(view.detection.GetProbe().GetList(), nullptr);
            EXPECT_EQ(view.detection.GetProbe().GetList()->nCount, 2);
        }
    }

    // A camera on the USB link: found by the quick probe, no question.
    SetUsbProbe(nullptr);
    camera.Settings("[camera]\r\nPort=160\r\n");
    camera.Attach();
    {
        View view;
        EXPECT_TRUE(view.detection.StartDetection(&view));
        ASSERT_TRUE(view.Finished());
        EXPECT_EQ(view.detection.asked, 0);
        EXPECT_EQ(view.result, 0);
        EXPECT_EQ(view.list, 1);
        // The flag is off for a camera reached through camlink even though it is on USB; the
        // storage camera in the next test leaves it on.
        EXPECT_FALSE(view.detection.GetUsbFlag());
    }
    CameraFolder::Detach();

    // Windows NT 4.0: no question; the worker looks for a storage camera
    // (never there) and then camlink.
    CDetectSystem system;
    ASSERT_TRUE(GetDetectSystem(&system));
    system.dwMajor = 4;
    system.dwMinor = 0;
    SetDetectSystem(&system);
    {
        View view;
        EXPECT_TRUE(view.detection.StartDetection(&view));
        ASSERT_TRUE(view.Finished());
        EXPECT_EQ(view.detection.asked, 0);
        EXPECT_EQ(view.result, -4);
        EXPECT_EQ(view.detection.messages, std::vector<std::string>{notFound});
    }
    SetDetectSystem(nullptr);
}

// A storage camera on R: with a DCIM camera folder and an IM folder: both
// folders, in that order; the search window stays for the catalogue. A
// camera whose drive does not answer, and a card without picture folders.
TEST_F(Detection, StorageCameraWithItsCardFolders)
{
    SetUsbProbe(NoCamera);
    // CreateDirectoryA makes one level at a time, so the parent comes first. MISC is there to be
    // passed over: it lies inside DCIM but is not a camera folder, and only two folders are
    // expected.
    CreateDirectoryA("R:\\DCIM", nullptr);
    CreateDirectoryA("R:\\DCIM\\100NORVA", nullptr);
    CreateDirectoryA("R:\\DCIM\\MISC", nullptr);
    CreateDirectoryA("R:\\IM01NORV", nullptr);
    {
        // The registry entry says that R: belongs to a camera, and the folders above are what its
        // card holds. The detection needs both.
        StorageCamera camera(1, "NV0100", 'R');
        View view;
        EXPECT_TRUE(view.detection.StartDetection(&view));
        ASSERT_TRUE(view.Finished());
        EXPECT_EQ(view.detection.asked, 0);
        EXPECT_EQ(view.result, 0);
        // The list value is 0 although the detection succeeded: a storage camera delivers folders
        // and a drive, not a camlink list.
        EXPECT_EQ(view.list, 0);
        EXPECT_TRUE(view.detection.GetUsbFlag());
        EXPECT_EQ(view.detection.GetProbe().GetDrive(), 'R' - 'A');
        const CStringArray& folders = view.detection.GetProbe().GetFolders();
        ASSERT_EQ(folders.GetSize(), 2);
        EXPECT_STRCASEEQ(folders[0], "R:\\DCIM\\100NORVA");
        EXPECT_STRCASEEQ(folders[1], "R:\\IM01NORV");
        EXPECT_NE(view.detection.GetSearchDialog(), nullptr);
        // The window is still open after a success, so the test has to close it before the view
        // goes away.
        view.detection.CloseSearchDialog();
    }
    // The second failure uses R: again and needs the card without its picture folders.
    RemoveTree("R:\\DCIM");
    RemoveTree("R:\\IM01NORV");
    // Q: is registered for the camera but must not exist as a drive, which gives -2. R: exists
    // without folders and gives -1. Each failure has its own text and closes the search window.
    const struct {
        const char* name;
        char letter;
        int result;
        UINT text;
    } failures[] = {
        {"a drive that does not answer", 'Q', -2, 10020},
        {"a card without picture folders", 'R', -1, 10037},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        StorageCamera camera(2, "NV0200", f.letter);
        View view;
        EXPECT_TRUE(view.detection.StartDetection(&view));
        ASSERT_TRUE(view.Finished());
        EXPECT_EQ(view.result, f.result);
        EXPECT_EQ(view.detection.messages, std::vector<std::string>{(const char*)XfrText(f.text)});
        EXPECT_EQ(view.detection.GetSearchDialog(), nullptr);
    }
}

}  // namespace

// The four windows of a transfer, shown and photographed from the screen
// (transfer\shots\*.png) for a look: the progress dialog at its end, the
// date question, the search window and the not-found question.
namespace {

// The name of the next picture. It is global because a timer callback has no parameter for it, and
// it must be set before the timer starts.
std::string g_shot;

// Copies the pixels from the screen and not from the window, frame included. The window must
// therefore be visible, painted and uncovered, and callers pump messages or redraw first.
void Photograph(HWND window, const std::string& name)
{
    RECT r;
    GetWindowRect(window, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    Canvas canvas(w, h);
    HDC screen = GetDC(nullptr);
    BitBlt(canvas.hdc(), 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    std::string folder = TransferDir() + "shots";
    CreateDirectoryA(folder.c_str(), nullptr);
    EXPECT_TRUE(canvas.SavePng(folder + "\\" + name + ".png"));
}

BOOL CALLBACK FindLastShownDialog(HWND w, LPARAM out)
{
    char cls[16] = "";
    GetClassNameA(w, cls, sizeof cls);
    // #32770 is the class of the system's dialogs. The enumeration goes on after a match, so the
    // last visible one is kept.
    if (IsWindowVisible(w) && strcmp(cls, "#32770") == 0)
        *(HWND*)out = w;
    return TRUE;
}

// Photographs the thread's visible dialog and cancels it.
void CALLBACK ShootModal(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindLastShownDialog, (LPARAM)&found);
    // If the dialog is not up yet, the timer is left running and tries again at the next tick.
    if (!found)
        return;
    // Stopped before the drawing, so that the timer cannot fire a second time for the same dialog.
    KillTimer(nullptr, timer);
    UpdateWindow(found);
    RedrawWindow(found, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Photograph(found, g_shot);
    // Posted, not sent, so the dialog closes from its own message loop after this callback has
    // returned.
    PostMessageA(found, WM_COMMAND, IDCANCEL, 0);
}

void ShowFor(int ms)
{
    DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    while (GetTickCount() - start < (DWORD)ms) {
        PumpAll();
        Sleep(10);
    }
}

}  // namespace

TEST(TransferWindows, Screenshots)
{
    View owner;
    std::string picture = TransferDir() + "shots-picture.jpg";
    WriteBytes(picture, CameraJpeg("2021:05:06 07:08:09", Bytes()));

    CTransferProgressDlg progress;
    ASSERT_TRUE(progress.Create(&owner));
    progress.SetRange(0, 40);
    progress.SetPos(30);
    progress.SetEndState(TRUE);
    ShowFor(300);
    Photograph(progress.m_hWnd, "transfer-end");
    progress.DestroyWindow();

    g_shot = "select-date";
    // Set before DoModal, which does not return until the dialog ends. Its message loop runs the
    // timer, and the cancel posted there is the IDCANCEL expected below.
    SetTimer(nullptr, 0, 300, ShootModal);
    CSelectDateDlg date(&owner, picture.c_str());
    date.SetDate(COleDateTime(2021, 1, 31, 0, 0, 0));
    EXPECT_EQ(date.DoModal(), IDCANCEL);

    CCameraSearchDlg search(&owner);
    ASSERT_TRUE(search.Create(&owner));
    // The search window is not modal but disables its owner while it is open, and Close has to
    // enable it again.
    EXPECT_FALSE(owner.IsWindowEnabled());
    ShowFor(600);
    Photograph(search.m_hWnd, "camera-search");
    search.Close();
    EXPECT_TRUE(owner.IsWindowEnabled());

    g_shot = "camera-not-found";
    SetTimer(nullptr, 0, 300, ShootModal);
    CCameraNotFoundDlg notFound(&owner);
    EXPECT_EQ(notFound.DoModal(), IDCANCEL);
}

TEST(TransferWindows, MonthStepsClampTheDay)
{
    // The day is kept if the new month has it and otherwise becomes that month's last day: 31
    // January 2021 plus one is 28 February, and 31 March 2024 minus one is 29 February because of
    // the leap year. The other rows carry the year forwards and backwards.
    const struct {
        COleDateTime from;
        int months;
        COleDateTime to;
    } cases[] = {
        {COleDateTime(2021, 1, 31, 0, 0, 0), 1, COleDateTime(2021, 2, 28, 0, 0, 0)},
        {COleDateTime(2024, 3, 31, 0, 0, 0), -1, COleDateTime(2024, 2, 29, 0, 0, 0)},
        {COleDateTime(2021, 12, 15, 0, 0, 0), 1, COleDateTime(2022, 1, 15, 0, 0, 0)},
        {COleDateTime(2021, 1, 15, 0, 0, 0), -1, COleDateTime(2020, 12, 15, 0, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSelectDateDlg::AddMonths(c.from, c.months), c.to) << c.from.Format("%Y-%m-%d");
}
