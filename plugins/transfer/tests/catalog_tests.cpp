// The source catalogue on the simulated camera: camera items as files of
// the first temporary folder (names as on the camera, suffixes for equal
// names, each sound named after its own picture), raw thumbnails without
// times, failures half-way, the files fetched for a drag, and both
// temporary folders emptied when the catalogue closes.
#include <gtest/gtest.h>
#include "camerafixture.h"
#include "xfrthread.h"
#include <fnputil.h>
#include <kemuifrw/albummodel.h>
#include <algorithm>
#include <functional>

namespace {

bool PumpUntil(const std::function<bool()>& cond) { return PumpAllUntil(cond, 60000); }

class Host : public CWnd {
public:
    Host()
    {
        CreateEx(0, AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW)), "catalog", WS_POPUP | WS_VISIBLE, 10, 10,
                 500, 400, nullptr, nullptr);
    }
};

// Records the error codes the catalogue reports, so that a test can check both which ones came and
// how often.
class TestCatalog : public CSourceCatalogCtrl {
public:
    std::vector<int> shown;
    void ShowTransferError(int result) override { shown.push_back(result); }
};

// Gives each test a fresh catalogue in a real window. The environment, the wait function, the
// forced folder mode and the attached camera reach beyond one test, so whatever a test changes
// there has to be put back, by TearDown or by the test itself.
class CameraCatalog : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A work folder of this program's own.
        std::string work = TransferDir() + "work";
        // Leftovers of an earlier run would spoil the exact file lists the tests compare, so the
        // folder is made anew before TMP points to it.
        RemoveTree(work);
        CreateDirectoryA(work.c_str(), nullptr);
        SetEnvironmentVariableA("TMP", (work + "\\").c_str());
        SetEnvironmentVariableA("TEMP", (work + "\\").c_str());
        CCameraConnection::SetWaitFunction(NoWait);
    }
    void SetUp() override
    {
        CoInitialize(nullptr);
        CCameraConnection::SetForcedFolderMode(-1);
        // One parent window serves all tests and is never deleted; each test puts its own
        // catalogue into it.
        static Host* host = new Host;
        cat.reset(new TestCatalog);
        ASSERT_TRUE(cat->CreateKem(CRect(0, 0, 480, 380), host, 15002, WS_CHILD | WS_VISIBLE));
        // Both paths are worked out here, from the TMP of this moment. A test that changes TMP
        // later must build its paths itself.
        first = Str(GetWorkFolder()) + "ROZAvaz\\";
        second = Str(GetWorkFolder()) + "ROZAvaz2\\";
    }
    void TearDown() override
    {
        // A test may have closed the window already, and SetUp may have stopped before making it;
        // the handle is null in both cases. Otherwise the window goes before its object, and both
        // before COM is shut down.
        if (cat && cat->GetSafeHwnd())
            cat->DestroyWindow();
        cat.reset();
        CameraFolder::Detach();
        CCameraConnection::SetForcedFolderMode(-1);
        CoUninitialize();
    }
    static std::string Str(const CString& s) { return std::string((LPCSTR)s); }
    // Thumbnails are asked for only after the listing has worked. The result is the first one that
    // is not 0, and 0 means success.
    int Load()
    {
        int r = cat->LoadCameraList();
        if (r)
            return r;
        return cat->LoadCameraThumbnails();
    }

    std::unique_ptr<TestCatalog> cat;
    std::string first, second;
};

// Four pictures and three sounds must give seven files. The second IMG_0001.JPG becomes
// IMG_0001A.JPG, and its sound has to follow it to IMG_0001A.WAV instead of landing beside the
// first picture.
TEST_F(CameraCatalog, ItemsBecomeFilesNamedAsOnTheCameraWithEachSoundAfterItsPicture)
{
    Bytes thumb = Fixture("thumb.jpg");
    CameraFolder camera("catalog-names");
    camera.Put("DCIM\\100AAA\\IMG_0001.JPG", CameraJpeg("2024:05:01 10:00:00", thumb));
    camera.Put("DCIM\\100AAA\\IMG_0001.WAV", WaveBytes("sound-one"));
    // No thumbnail, or one that is broken: the picture is kept as an empty
    // file (the standard picture icon); its sound keeps its name.
    camera.Put("DCIM\\100AAA\\IMG_0002.JPG", CameraJpeg("2024:05:02 10:00:00", Bytes()));
    camera.Put("DCIM\\100AAA\\IMG_0002.WAV", WaveBytes("sound-two"));
    // This thumbnail starts like a JPEG but breaks off: its first segment gives a length of 9,
    // which includes the two length bytes, yet only one byte follows instead of seven.
    camera.Put("DCIM\\100AAA\\IMG_0003.JPG", CameraJpeg("2024:05:02 11:00:00", Bytes{0xFF, 0xD8, 0xFF, 0xDB, 0, 9, 1}));
    // The same name in another folder: suffix "A", for its sound too.
    camera.Put("DCIM\\101BBB\\IMG_0001.JPG", CameraJpeg("2024:05:03 10:00:00", thumb));
    camera.Put("DCIM\\101BBB\\IMG_0001.WAV", WaveBytes("sound-three"));
    camera.Attach();
    ASSERT_EQ(Load(), 0);
    EXPECT_TRUE(cat->shown.empty());
    EXPECT_EQ(FilesIn(first), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0001.WAV", "IMG_0001A.JPG",
                                                        "IMG_0001A.WAV", "IMG_0002.JPG", "IMG_0002.WAV",
                                                        "IMG_0003.JPG"}));
    EXPECT_EQ(ReadBytes(first + "IMG_0001.WAV"), WaveBytes("sound-one"));
    EXPECT_EQ(ReadBytes(first + "IMG_0002.WAV"), WaveBytes("sound-two"));
    // ReadBytes gives no bytes for a missing file too; the list above is what proves that these
    // two exist.
    EXPECT_EQ(ReadBytes(first + "IMG_0002.JPG"), Bytes());
    EXPECT_EQ(ReadBytes(first + "IMG_0003.JPG"), Bytes());
    EXPECT_EQ(ReadBytes(first + "IMG_0001A.WAV"), WaveBytes("sound-three"));
    Bytes jpeg = ReadBytes(first + "IMG_0001A.JPG");
    // Stops the test before the two index checks below if the file is too short for them. Only the
    // start marker is compared here; the test with forced mode 0 is the one that expects the
    // thumbnail unchanged.
    ASSERT_GE(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(cat->GetCameraTempFiles().size(), 7u);
    EXPECT_EQ(cat->CountCameraPictures(), 4);
    // Shown: every picture, two with their sounds; the empty file is no
    // picture to the import plug-ins, so the sound beside it is shown alone.
    ASSERT_TRUE(PumpUntil([&] { return cat->GetItemCount() == 5; })) << cat->GetItemCount();
    // This counts files, not items: the two sounds shown together with their pictures make seven
    // out of five.
    EXPECT_EQ(cat->CountAllFiles(), 7);
    EXPECT_EQ(cat->CountSelectedFiles(), 0);
}

// The camera type and the forced folder mode together choose the layout in which items have
// numbers for names. The files must then match the fixture byte for byte, with nothing added to
// the thumbnail.
TEST_F(CameraCatalog, WithoutTimesTheThumbnailsAreWrittenAsTheCameraGaveThem)
{
    Bytes thumb = Fixture("thumb.jpg");
    CameraFolder camera("catalog-raw");
    camera.Put("A.JPG", CameraJpeg("2024:01:15 00:30:00", thumb));
    camera.Put("B.JPG", CameraJpeg("2024:01:16 00:30:00", thumb));
    camera.Settings("[camera]\r\nType=DZ100\r\n");
    camera.Attach();
    // Has to be set before Load; TearDown sets it back to -1 for the next test.
    CCameraConnection::SetForcedFolderMode(0);
    ASSERT_EQ(Load(), 0);
    // Named by number, as the camera tells them in this layout.
    EXPECT_EQ(FilesIn(first), (std::vector<std::string>{"PIC00001.jpg", "PIC00002.jpg"}));
    EXPECT_EQ(ReadBytes(first + "PIC00001.jpg"), thumb);
    EXPECT_EQ(ReadBytes(first + "PIC00002.jpg"), thumb);
}

// Timer callback that fires once: it stops its own timer first, then detaches the camera. The
// timer belongs to no window, so the id given here is the only handle to it.
void CALLBACK PullTheCable(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    CameraFolder::Detach();
}

// Runs one load per case and checks the result, the single error report and the files left behind.
// In the first case IMG_0001 is complete with its sound before the second thumbnail fails; in the
// second the picture stays although its sound could not be read.
TEST_F(CameraCatalog, FailuresHalfWayAreShownAndLeaveOnlyWholeFiles)
{
    Bytes thumb = Fixture("thumb.jpg");
    struct Case {
        const char* what;
        const char* settings;
        int result;
        // The exact contents of the first folder afterwards; not used when the camera is pulled
        // while loading.
        std::vector<std::string> files;
        // Stands last so that the cases which leave it out get false.
        bool detachWhileLoading;
    } cases[] = {
        {"the second thumbnail cannot be read", "[errors]\r\nget_thumbnail_buffer=1,4,1\r\n", 4,
         {"IMG_0001.JPG", "IMG_0001.WAV"}},
        {"a sound cannot be read", "[errors]\r\nget_audio_buffer=1,4\r\n", 4, {"IMG_0001.JPG"}},
        {"the camera is gone before the thumbnails", "", 255, {}},
        {"the camera is pulled while the thumbnails load", "", 255, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The catalogue is the same for all cases, so reports of the previous one must go.
        cat->shown.clear();
        CameraFolder camera("catalog-fail");
        camera.Put("DCIM\\100AAA\\IMG_0001.JPG", CameraJpeg("2024:05:01 10:00:00", thumb));
        camera.Put("DCIM\\100AAA\\IMG_0001.WAV", WaveBytes("sound-one"));
        camera.Put("DCIM\\100AAA\\IMG_0002.JPG", CameraJpeg("2024:05:02 10:00:00", thumb));
        camera.Settings(c.settings);
        camera.Attach();
        // The listing has to work in every case; the failure belongs to the thumbnails that
        // follow.
        ASSERT_EQ(cat->LoadCameraList(), 0);
        // Result 255 stands for both cases of a lost camera; this one loses it between the listing
        // and the thumbnails.
        if (c.result == 255 && !c.detachWhileLoading)
            CameraFolder::Detach();
        // The loop runs the window's messages after each item: a timer
        // pulls the cable there.
        if (c.detachWhileLoading)
            SetTimer(nullptr, 0, 1, PullTheCable);
        EXPECT_EQ(cat->LoadCameraThumbnails(), c.result);
        // Exactly one report is allowed, even though several items may be left when the load
        // breaks off.
        EXPECT_EQ(cat->shown, std::vector<int>{c.result});
        // Pulled while loading: how far it came varies, but nothing is half
        // written.
        if (c.detachWhileLoading) {
            // IMG_0002.JPG is not allowed here: it is the last item, and the load is expected to
            // have ended before it was done.
            for (const std::string& f : FilesIn(first))
                EXPECT_TRUE(f == "IMG_0001.JPG" || f == "IMG_0001.WAV") << f;
        } else {
            EXPECT_EQ(FilesIn(first), c.files);
        }
        // The link was closed: the camera answers the next listing.
        camera.Attach();
        // The settings still name the error, so this also expects it not to strike again. The load
        // fills the first folder, so a following case that expects fewer files passes only if they
        // are cleared on the way.
        EXPECT_EQ(Load(), 0);
    }
}

// Follows a drag from the promised names to the fetched files. The first folder holds only
// thumbnails, so the drop has to get the full pictures from the camera and place them in the
// second folder under exactly the promised names.
TEST_F(CameraCatalog, DraggedItemsAreFetchedIntoTheSecondFolderAndBothFoldersEmptyOnClose)
{
    Bytes thumb = Fixture("thumb.jpg");
    CameraFolder camera("catalog-drag");
    // Kept as the full camera files, so that the comparison after the drop can tell a whole
    // picture from its thumbnail.
    Bytes one = CameraJpeg("2024:05:01 10:00:00", thumb), two = CameraJpeg("2024:05:02 10:00:00", thumb);
    camera.Put("DCIM\\100AAA\\IMG_0001.JPG", one);
    camera.Put("DCIM\\100AAA\\IMG_0001.WAV", WaveBytes("sound-one"));
    camera.Put("DCIM\\100AAA\\IMG_0002.JPG", two);
    camera.Attach();
    ASSERT_EQ(Load(), 0);
    ASSERT_TRUE(PumpUntil([&] { return cat->GetItemCount() == 2; }));
    cat->SetCameraSource(TRUE);
    CStringArray paths;
    paths.Add((first + "IMG_0001.JPG").c_str());
    paths.Add((first + "IMG_0001.WAV").c_str());
    paths.Add((first + "IMG_0002.JPG").c_str());
    // What the drag promises: the names in the second folder.
    HGLOBAL block = CSourceCatalogCtrl::JoinFileListInFolder(paths, second.c_str());
    CStringArray promised;
    // The block is read back as a drop list, the way a drop target would see it; the test then
    // frees it.
    ASSERT_TRUE(KemReadHDrop(block, promised));
    GlobalFree(block);
    ASSERT_EQ(promised.GetSize(), 3);
    EXPECT_EQ(Str(promised[0]), second + "IMG_0001.JPG");
    EXPECT_EQ(Str(promised[1]), second + "IMG_0001.WAV");
    EXPECT_EQ(Str(promised[2]), second + "IMG_0002.JPG");
    // The drop fetches the pictures whole, with the sound.
    CStringArray fetched;
    EXPECT_EQ(cat->DownloadDragged(paths, fetched), 0);
    ASSERT_EQ(fetched.GetSize(), 3);
    EXPECT_EQ(ReadBytes(Str(fetched[0])), one);
    EXPECT_EQ(ReadBytes(Str(fetched[1])), WaveBytes("sound-one"));
    EXPECT_EQ(ReadBytes(Str(fetched[2])), two);
    // The target knows only the promised paths, so the fetched ones must agree in order as well as
    // in name.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Str(fetched[i]), Str(promised[i]));
    // A camera pulled during the drop: nothing is handed on.
    CameraFolder::Detach();
    // The array still holds three paths from the first drop, so the check below shows that a
    // failed one clears it.
    EXPECT_NE(cat->DownloadDragged(paths, fetched), 0);
    EXPECT_EQ(fetched.GetSize(), 0);
    camera.Attach();
    // SendMessage returns only after the window has handled the message, so the folders can be
    // checked at once.
    cat->SendMessage(WM_CLOSE);
    EXPECT_TRUE(FilesIn(first).empty());
    EXPECT_TRUE(FilesIn(second).empty());
}

} // namespace

namespace {

// Places files beside, below and inside the temporary folders to see which ones the clearing
// reaches, then repeats it with no work folder at all.
TEST_F(CameraCatalog, EmptyingTouchesOnlyTheTwoTemporaryFolders)
{
    std::string work = Str(GetWorkFolder());
    WriteBytes(work + "keep.txt", Bytes(3, 1));
    WriteBytes(work + "other\\keep.txt", Bytes(3, 1));
    WriteBytes(first + "a.jpg", Bytes(3, 1));
    WriteBytes(second + "b.jpg", Bytes(3, 1));
    CSourceCatalogCtrl::ClearTempFolders();
    EXPECT_TRUE(FilesIn(first).empty());
    EXPECT_TRUE(FilesIn(second).empty());
    EXPECT_EQ(ReadBytes(work + "keep.txt"), Bytes(3, 1));
    EXPECT_EQ(ReadBytes(work + "other\\keep.txt"), Bytes(3, 1));
    // Without a work folder nothing is deleted, the drive's root least.
    char temp[MAX_PATH];
    // TMP belongs to the whole process, so the old value is kept and put back at the end. The
    // checks in between are EXPECTs, which do not leave the test before that.
    GetEnvironmentVariableA("TMP", temp, MAX_PATH);
    SetEnvironmentVariableA("TMP", "Q:\\nowhere\\");
    // Needs a writable Y: drive. WriteBytes makes no folder for this path, because its search for
    // backslashes starts behind the root.
    WriteBytes("Y:\\xfrwin-root-probe.txt", Bytes(3, 1));
    EXPECT_TRUE(GetWorkFolder().IsEmpty());
    CSourceCatalogCtrl::ClearTempFolders();
    // This test attaches no camera folder, and the listing must still return 0 without a work
    // folder.
    EXPECT_EQ(cat->LoadCameraList(), 0);
    EXPECT_EQ(ReadBytes("Y:\\xfrwin-root-probe.txt"), Bytes(3, 1));
    DeleteFileA("Y:\\xfrwin-root-probe.txt");
    SetEnvironmentVariableA("TMP", temp);
}

// Runs only where T: is a volume of at most 8 MB and is skipped elsewhere. The picture fits and
// must stay, while the sound of 5 MB must not leave a partial file.
TEST_F(CameraCatalog, ASoundTheVolumeCannotHoldLeavesNoFile)
{
    ULARGE_INTEGER free = {}, total = {};
    if (!GetDiskFreeSpaceExA("T:\\", &free, &total, nullptr) || total.QuadPart > (8u << 20))
        GTEST_SKIP() << "T: is not the 4 MB volume";
    char temp[MAX_PATH];
    GetEnvironmentVariableA("TMP", temp, MAX_PATH);
    // Frees the space that an interrupted earlier run may still hold on the small volume.
    RemoveTree("T:\\xfrwin");
    SetEnvironmentVariableA("TMP", "T:\\xfrwin\\");
    CameraFolder camera("catalog-full");
    camera.Put("DCIM\\100AAA\\IMG_0001.JPG", CameraJpeg("2024:05:01 10:00:00", Fixture("thumb.jpg")));
    // 5 << 20 is 5242880 samples, more than 4 MB can hold. The camera's own copy lies below
    // TransferDir, not on T:.
    camera.Put("DCIM\\100AAA\\IMG_0001.WAV", WaveBytes(std::string(5u << 20, 'x')));
    camera.Attach();
    EXPECT_EQ(Load(), XFR_E_DISKFULL);
    EXPECT_EQ(cat->shown, std::vector<int>{XFR_E_DISKFULL});
    // Spelled out because the path from SetUp still points to the earlier work folder.
    EXPECT_EQ(FilesIn("T:\\xfrwin\\Lumetra Duvuzo 4\\ROZAvaz\\"), std::vector<std::string>{"IMG_0001.JPG"});
    // The window is closed while TMP still names T:, before the files there are removed.
    cat->DestroyWindow();
    RemoveTree("T:\\xfrwin");
    SetEnvironmentVariableA("TMP", temp);
}

// All the pictures have the same bytes but different names, so no suffix is needed and each one
// must come out as its own file and item.
TEST_F(CameraCatalog, AThousandItems)
{
    Bytes thumb = Fixture("thumb.jpg");
    CameraFolder camera("catalog-thousand");
    Bytes picture = CameraJpeg("2024:05:01 10:00:00", thumb);
    for (int n = 1; n <= 1000; ++n) {
        char name[64];
        // Spreads the items over five folders: 1 to 249 go to 100AAA, 250 to 499 to 101AAA, and
        // 1000 alone to 104AAA.
        sprintf(name, "DCIM\\%03dAAA\\IMG_%04d.JPG", 100 + n / 250, n);
        camera.Put(name, picture);
    }
    camera.Attach();
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(FilesIn(first).size(), 1000u);
    // There are no sounds to join with pictures, so items and files have the same count.
    ASSERT_TRUE(PumpUntil([&] { return cat->GetItemCount() == 1000; }));
    EXPECT_EQ(cat->CountAllFiles(), 1000);
}

} // namespace
