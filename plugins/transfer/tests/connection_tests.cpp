// The camera connection through the real camlink with its simulated camera:
// connecting over USB and serial ports, listing in the three folder
// layouts, the results that come before any read, item information,
// downloads with progress, and cameras that misbehave or are detached.
#include <gtest/gtest.h>

#include "camconn.h"
#include "camerafixture.h"

namespace {

// The wait function and the forced folder mode are static in CCameraConnection, so they outlive
// each connection object. SetUp puts the mode back to -1 before a test, and TearDown does so again
// after the tests that force one. TearDown also detaches the simulated camera, so the next test
// starts with none even when this one stopped at a failed ASSERT.
class Connection : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCameraConnection::SetWaitFunction(NoWait);
        CCameraConnection::SetForcedFolderMode(-1);
    }
    void TearDown() override
    {
        CCameraConnection::SetForcedFolderMode(-1);
        CameraFolder::Detach();
    }
};

// One expected row of a listing. A null folder compares equal to an empty one, and a size of 0
// means that the size is not checked.
struct Listed {
    const char* folder;     // null: none
    const char* name;
    int number;
    int kind;
    DWORD size;
};

// Compares row by row, so the order of the list matters too. The ASSERTs leave only this function,
// not the test that called it. Their job is to stop a null list or a wrong count from being
// indexed below.
void ExpectList(const tagCameraList* list, const std::vector<Listed>& want)
{
    ASSERT_TRUE(list);
    ASSERT_EQ(list->nCount, (int)want.size());
    for (int i = 0; i < list->nCount; ++i) {
        const tagCameraLocation* at = list->ppLocations[i];
        const tagCameraItem& item = list->pItems[i];
        SCOPED_TRACE(want[i].name);
        EXPECT_STREQ(at->pszFolder ? at->pszFolder : "", want[i].folder ? want[i].folder : "");
        EXPECT_STREQ(at->pszName, want[i].name);
        EXPECT_EQ(at->nNumber, want[i].number);
        EXPECT_EQ(at->nIndex, i);
        EXPECT_EQ(at->nKind, want[i].kind);
        // EXPECT_EQ on C strings compares addresses: the item has to point at the location's own
        // name, and an equal copy would fail.
        EXPECT_EQ(item.pszName, at->pszName);
        EXPECT_EQ(item.dwType, want[i].kind == CAMERA_KIND_SOUND ? 1u : 4u);
        // These are the values straight after a listing. GetItem adds bits later, so the check
        // holds only for a list whose items have not been read yet.
        EXPECT_EQ(item.dwFlags, 7u);
        EXPECT_EQ(item.dwInfo, 0u);
        if (want[i].size) {
            EXPECT_EQ(item.dwSize, want[i].size);
        }
    }
}

Bytes Filled(size_t n, BYTE b) { return Bytes(n, b); }

// The zero after the month is the day of the week, which SystemTimeToFileTime ignores. The last
// zero is the milliseconds.
FILETIME Utc(int y, int mo, int d, int h, int mi, int s)
{
    SYSTEMTIME st = {(WORD)y, (WORD)mo, 0, (WORD)d, (WORD)h, (WORD)mi, (WORD)s, 0};
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

// A camera of the DCIM layout: pictures with and without sound, a movie
// with a side-car thumbnail, a top folder that counts as DCIM, one in
// lower case that does not, and a plain top folder.
CameraFolder DcimCamera(const char* name, const std::string& settings = "[camera]\r\nType=DZ300\r\n")
{
    // Several tests drop the returned object at once and go on using the camera, so the files and
    // the attachment have to outlast it. Keep the result only where Root or Settings is needed
    // later. The camera is attached last, when its files and settings are complete.
    CameraFolder camera(name);
    Bytes thumb = Fixture("thumb.jpg");
    camera.Put("DCIM\\100TEST\\IMG_0001.JPG", CameraJpeg("2024:01:15 00:30:00", thumb));
    camera.Put("DCIM\\100TEST\\IMG_0001.WAV", Filled(1000, 0x11));
    camera.Put("DCIM\\100TEST\\IMG_0002.jpg", CameraJpeg("2024:07:15 00:30:00", thumb));
    camera.Put("DCIM\\101TEST\\MVI_0003.MOV", Filled(3000, 0x22));
    camera.Put("DCIM\\101TEST\\MVI_0003.THM", CameraJpeg("2023:12:31 23:59:58", Bytes()));
    camera.Put("DCIMEXTRA\\200X\\P.JPG", CameraJpeg(nullptr, thumb));
    // In the listing dcimlow is treated like MISC: the pictures directly inside it count and its
    // subfolder does not, so c.JPG appears and sub\d.JPG must not. DCIMEXTRA is searched one level
    // down, as DCIM is.
    camera.Put("dcimlow\\c.JPG", CameraJpeg(nullptr, Bytes()));
    camera.Put("dcimlow\\sub\\d.JPG", CameraJpeg(nullptr, Bytes()));
    camera.Put("MISC\\e.JPG", CameraJpeg(nullptr, Bytes()));
    camera.Settings(settings);
    camera.Attach();
    return camera;
}

// The user value carries the address of the vector. A total other than 100 is recorded as -1, so a
// wrong total breaks the comparison of the whole sequence. Returning 1 lets the download go on.
int WINAPI Record(LONG_PTR user, int done, int total)
{
    auto* seen = (std::vector<int>*)user;
    seen->push_back(total == 100 ? done : -1);
    return 1;
}

// A return of 0 cancels the download. With five steps the calls come at 0, 20, 40 and 60, so 40
// still continues and 60 stops it.
int WINAPI StopAtHalf(LONG_PTR, int done, int) { return done < 50; }

// It returns 1 even after detaching, so the error that follows comes from the lost camera and not
// from a cancel.
int WINAPI PullCable(LONG_PTR, int done, int)
{
    if (done >= 50)
        CameraFolder::Detach();
    return 1;
}

} // namespace

TEST_F(Connection, Connects)
{
    // The port and speed are expected after failures as well: a detached camera leaves port -1, a
    // serial camera that cannot connect keeps its port 2 with speed 0, and a fault in reset_dll
    // hands its own code 7 back with port 0.
    struct Case {
        const char* settings;   // null: no camera attached
        int result, port, speed;
    } cases[] = {
        {"Port=160\r\n", 0, CAMLINK_PORT_USB, 0},
        {"Port=1\r\nSpeed=5\r\n", 0, 1, 5},
        {"Port=1\r\nSpeed=2\r\n", 0, 1, 2},       // 5, 4 and 3 fail: 2 stays
        {"Port=2\r\nSpeed=1\r\n", 255, 2, 0},     // fails at 2: no other speed is tried
        {nullptr, 255, -1, 0},                   // no port
        {"Port=160\r\n[errors]\r\nreset_dll=1,7\r\n", 7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "detached");
        CameraFolder camera("connect");
        // Detaches whatever the row before attached, so that the row with null settings really
        // runs without a camera.
        CameraFolder::Detach();
        if (c.settings) {
            camera.Settings(std::string("[camera]\r\n") + c.settings);
            camera.Attach();
        }
        CCameraConnection connection;
        EXPECT_EQ(connection.Connect(TRUE), c.result);
        EXPECT_EQ(connection.GetPort(), c.port);
        EXPECT_EQ(connection.GetSpeed(), c.speed);
        connection.Close();
        if (c.result == 0) {
            // A known connection connects again at the saved speed.
            EXPECT_EQ(connection.Connect(FALSE), 0);
            EXPECT_EQ(connection.GetSpeed(), c.speed);
            connection.Close();
        }
    }
    CameraFolder::Detach();
    EXPECT_EQ(ProbeCameraLinkUsb(), CAMERA_ERROR_NOPORT);
    // This folder gets no settings, which shows that a camera attached with the defaults answers
    // on USB.
    CameraFolder usb("probe");
    usb.Attach();
    EXPECT_EQ(ProbeCameraLinkUsb(), 0);
}

TEST_F(Connection, ListsTheDcimLayout)
{
    DcimCamera("dcim");
    CCameraConnection connection;
    tagCameraList* list = nullptr;
    // No Connect comes first: ListPictures opens its own link. The folder mode can be asked for
    // afterwards, once the camera's type is known.
    ASSERT_EQ(connection.ListPictures(&list), 0);
    EXPECT_EQ(connection.GetFolderMode(), 2);
    // Nine files give seven rows. The side-car MVI_0003.THM gets no row of its own and dcimlow\sub
    // is not entered. A sound follows its picture and shares its number, and the numbers start
    // again at 1 in each folder, so MVI_0003.MOV is 1 and not 3.
    ExpectList(list, {
                         {"DCIM\\100TEST", "IMG_0001.JPG", 1, CAMERA_KIND_PICTURE, 0},
                         {"DCIM\\100TEST", "IMG_0001.WAV", 1, CAMERA_KIND_SOUND, 1000},
                         {"DCIM\\100TEST", "IMG_0002.jpg", 2, CAMERA_KIND_PICTURE, 0},
                         {"DCIM\\101TEST", "MVI_0003.MOV", 1, CAMERA_KIND_PICTURE, 3000},
                         {"DCIMEXTRA\\200X", "P.JPG", 1, CAMERA_KIND_PICTURE, 0},
                         {"dcimlow", "c.JPG", 1, CAMERA_KIND_PICTURE, 0},
                         {"MISC", "e.JPG", 1, CAMERA_KIND_PICTURE, 0},
                     });
    // An unknown type code is the DCIM layout too; the root layouts by type.
    EXPECT_EQ(CCameraConnection::FolderModeOfType("NOSUCH"), 2);
    // DZ10 is the beginning of DZ100 but does not get its layout, so a match on the first
    // characters would fail here.
    EXPECT_EQ(CCameraConnection::FolderModeOfType("DZ100"), 0);
    EXPECT_EQ(CCameraConnection::FolderModeOfType("DZ10"), 2);
}

TEST_F(Connection, ListsTheRootLayouts)
{
    CameraFolder camera("root");
    // The files are put in the order Z, A, M and expected in the order A, M, Z, so the list must
    // be sorted by name and not by creation.
    camera.Put("Z.JPG", CameraJpeg("2024:03:04 05:06:08", Fixture("thumb.jpg")));
    camera.Put("A.JPG", Filled(500, 1));
    camera.Put("M.MOV", Filled(700, 2));
    camera.Settings("[camera]\r\nType=DZ100\r\n");
    camera.Attach();
    CCameraConnection connection;
    tagCameraList* list = nullptr;
    ASSERT_EQ(connection.ListPictures(&list), 0);
    EXPECT_EQ(connection.GetFolderMode(), 0);
    // Mode 0 gives made-up names built from the number, with .jpg even for the movie. Only the
    // sizes tell which file is behind a row: 500 is A.JPG, 700 is M.MOV, and Z.JPG comes last.
    ExpectList(list, {{nullptr, "PIC00001.jpg", 1, CAMERA_KIND_PICTURE, 500},
                      {nullptr, "PIC00002.jpg", 2, CAMERA_KIND_PICTURE, 700},
                      {nullptr, "PIC00003.jpg", 3, CAMERA_KIND_PICTURE, 0}});
    // The forced mode wins over the type in the settings, which alone would give mode 0 again. The
    // same files now show their real names.
    CCameraConnection::SetForcedFolderMode(1);
    ASSERT_EQ(connection.ListPictures(&list), 0);
    ExpectList(list, {{nullptr, "A.JPG", 1, CAMERA_KIND_PICTURE, 500},
                      {nullptr, "M.MOV", 2, CAMERA_KIND_PICTURE, 700},
                      {nullptr, "Z.JPG", 3, CAMERA_KIND_PICTURE, 0}});
}

TEST_F(Connection, ItemInformation)
{
    // Flags and UTC times (the tests run in UTC) in each layout.
    CameraFolder camera("info");
    Bytes thumb = Fixture("thumb.jpg");
    camera.Put("DCIM\\100TEST\\IMG_0001.JPG", CameraJpeg("2024:01:15 00:30:00", thumb));
    camera.Put("DCIM\\100TEST\\IMG_0001.WAV", Filled(10, 1));
    camera.Put("DCIM\\100TEST\\IMG_0002.JPG", CameraJpeg(nullptr, thumb));
    camera.Put("DCIM\\101TEST\\MVI_0003.MOV", Filled(30, 2));
    camera.Put("DCIM\\101TEST\\MVI_0003.THM", CameraJpeg("2023:12:31 23:59:58", Bytes()));
    camera.Attach();
    // 4 is already part of 7, so 7 | 4 is still 7 and only the 8 makes a difference: the rows with
    // a time expect 15, the others 7. The movie's time is the one inside its THM file.
    struct Case {
        int mode, index;
        DWORD flags, info;
        bool timed;
        FILETIME utc;
        // The loop only asks whether this is zero; the bytes themselves are compared with the
        // fixture or the side-car. That is why the movie's row can say 1.
        size_t thumbnail;   // bytes, 0 none
        size_t bodyOf;      // 0: the Exif thumbnail; else the side-car's size
    } cases[] = {
        {2, 0, 7 | 4 | 8, 24, true, Utc(2024, 1, 15, 0, 30, 0), thumb.size(), 0},
        {2, 1, 7, 0, false, {}, 0, 0},   // the sound needs nothing
        {2, 2, 7 | 4, 24, false, {}, thumb.size(), 0},
        {2, 3, 7 | 4 | 8, 24, true, Utc(2023, 12, 31, 23, 59, 58), 1, 1},
    };
    CCameraConnection connection;
    tagCameraList* list = nullptr;
    ASSERT_EQ(connection.ListPictures(&list), 0);
    // GetItem needs an open link, which the listing does not leave behind. Without this Connect it
    // would answer CAMERA_ERROR_NOPORT, as ResultsBeforeAnyRead shows.
    ASSERT_EQ(connection.Connect(FALSE), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        tagCameraItem* item = nullptr;
        ASSERT_EQ(connection.GetItem(list->ppLocations[c.index], TRUE, &item), 0);
        EXPECT_EQ(item->dwFlags, c.flags);
        EXPECT_EQ(item->dwInfo, c.info);
        // What GetItem learnt has to show in the list's own entry too, not only in the item it
        // hands out.
        EXPECT_EQ(list->pItems[c.index].dwFlags, c.flags);
        if (c.timed) {
            EXPECT_EQ(CompareFileTime(&item->ftShot, &c.utc), 0);
        }
        if (!c.thumbnail) {
            EXPECT_EQ(item->hThumbnail, nullptr);
            continue;
        }
        ASSERT_NE(item->hThumbnail, nullptr);
        // The handle is locked twice, once for each end of the range, and so it is unlocked twice
        // below. The copy covers all GlobalSize bytes, so extra bytes at the end of the block
        // would count as a difference.
        Bytes got((BYTE*)GlobalLock(item->hThumbnail),
                  (BYTE*)GlobalLock(item->hThumbnail) + GlobalSize(item->hThumbnail));
        GlobalUnlock(item->hThumbnail);
        GlobalUnlock(item->hThumbnail);
        if (c.bodyOf) {
            EXPECT_EQ(got, ReadBytes(camera.Root() + "DCIM\\101TEST\\MVI_0003.THM"));
        }
        else
            EXPECT_EQ(got, thumb);
    }
    connection.Close();
    // The root layouts: mode 0 reads no time, mode 1 does.
    CameraFolder root("info-root");
    root.Put("A.JPG", CameraJpeg("2024:01:15 00:30:00", thumb));
    root.Settings("[camera]\r\nType=DZ100\r\n");
    root.Attach();
    for (int mode : {0, 1}) {
        CCameraConnection::SetForcedFolderMode(mode);
        ASSERT_EQ(connection.ListPictures(&list), 0);
        ASSERT_EQ(connection.Connect(FALSE), 0);
        tagCameraItem* item = nullptr;
        ASSERT_EQ(connection.GetItem(list->ppLocations[0], FALSE, &item), 0);
        // The conditional binds more loosely than the bars, so mode 1 expects 47 and mode 0
        // expects 39. Both read the same dated file, so the missing 8 comes from the mode alone.
        EXPECT_EQ(item->dwFlags, mode ? 7u | 0x20 | 8 : 7u | 0x20);
        EXPECT_EQ(item->hThumbnail, nullptr);
        connection.Close();
    }
}

TEST_F(Connection, ResultsBeforeAnyRead)
{
    CameraFolder empty("empty");
    // A text file in a camera folder is not an item, so a camera that holds nothing else has an
    // empty listing. That is reported as an error and leaves the list null.
    empty.Put("DCIM\\100TEST\\notes.txt", Filled(5, 1));
    empty.Attach();
    CCameraConnection connection;
    tagCameraList* list = nullptr;
    EXPECT_EQ(connection.ListPictures(&list), CAMERA_ERROR_NOITEMS);
    EXPECT_EQ(list, nullptr);

    // SoundSizeDelta makes the camera list the sound at 1005 bytes while its file has 1000. A
    // request for the listed size must therefore fail in the second row.
    DcimCamera("before", "[camera]\r\nSoundSizeDelta=5\r\n");
    ASSERT_EQ(connection.ListPictures(&list), 0);
    // Copies: the failed listing below frees the list.
    tagCameraLocation pictureAt = *list->ppLocations[0], soundAt = *list->ppLocations[1];
    tagCameraLocation *picture = &pictureAt, *sound = &soundAt;
    const int pictureSize = (int)list->pItems[0].dwSize, soundSize = (int)list->pItems[1].dwSize;
    EXPECT_EQ(soundSize, 1005);
    // The buffer starts with a known pattern. It must be unchanged after each row, which proves
    // that the size and the layout are checked before anything is written into it.
    Bytes buffer(4000, 0xCD);
    // A forcedMode of -1 leaves the mode alone and does not reset it. The row that forces 5 must
    // stay last, since its mode lasts until TearDown and its failed listing frees the list.
    struct Case {
        const char* what;
        int forcedMode;             // -1: as listed
        tagCameraLocation* at;
        int size;
        int result;
    } cases[] = {
        {"picture of another size", -1, picture, pictureSize - 1, CAMERA_ERROR_SIZE},
        {"sound listed at another size", -1, sound, soundSize, CAMERA_ERROR_SIZE},
        {"unknown layout", 5, picture, pictureSize, CAMERA_ERROR_BADKIND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.forcedMode >= 0) {
            CCameraConnection::SetForcedFolderMode(c.forcedMode);
            tagCameraList* none = nullptr;
            EXPECT_EQ(connection.ListPictures(&none), CAMERA_ERROR_NOCAMERA);
            tagCameraItem* item = nullptr;
            EXPECT_EQ(connection.GetItem(c.at, TRUE, &item), CAMERA_ERROR_NOPORT);
        }
        tagCameraTransfer request = {0, buffer.data(), nullptr, 0, c.size};
        EXPECT_EQ(connection.Download(c.at, &request, TRUE), c.result);
        EXPECT_EQ(buffer, Bytes(4000, 0xCD));
    }
}

TEST_F(Connection, Downloads)
{
    // The object is kept here because the source files are read through Root and the settings
    // change further down. Five steps mean progress in units of 20, so a full download reports six
    // values from 0 to 100.
    CameraFolder camera = DcimCamera("download", "[camera]\r\nSteps=5\r\n");
    CCameraConnection connection;
    tagCameraList* list = nullptr;
    ASSERT_EQ(connection.ListPictures(&list), 0);
    std::string downloads = TransferDir() + "downloads";
    RemoveTree(downloads);
    CreateDirectoryA(downloads.c_str(), nullptr);
    const char* files[] = {"DCIM\\100TEST\\IMG_0001.JPG", "DCIM\\100TEST\\IMG_0001.WAV",
                           "DCIM\\100TEST\\IMG_0002.jpg", "DCIM\\101TEST\\MVI_0003.MOV"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(files[i]);
        // The buffer gets exactly the listed size, because Download refuses a picture request of
        // another size.
        Bytes buffer(list->pItems[i].dwSize);
        std::vector<int> seen;
        tagCameraTransfer request = {0, buffer.data(), Record, (LONG_PTR)&seen, (int)buffer.size()};
        ASSERT_EQ(connection.Download(list->ppLocations[i], &request, TRUE), 0);
        EXPECT_EQ(buffer, ReadBytes(camera.Root() + files[i]));
        EXPECT_EQ(seen, (std::vector<int>{0, 20, 40, 60, 80, 100}));
        std::string saved = downloads + "\\" + list->pItems[i].pszName;
        WriteBytes(saved, buffer);
        Note("downloads", std::string("download downloads/") + list->pItems[i].pszName + " cameras/download/" +
                              files[i]);
    }
    // Stopped by the progress function, the cable pulled, an injected fault.
    Bytes buffer(list->pItems[0].dwSize);
    tagCameraTransfer stop = {0, buffer.data(), StopAtHalf, 0, (int)buffer.size()};
    EXPECT_EQ(connection.Download(list->ppLocations[0], &stop, TRUE), CAMLINK_ERROR_CANCELLED);
    tagCameraTransfer pull = {0, buffer.data(), PullCable, 0, (int)buffer.size()};
    EXPECT_EQ(connection.Download(list->ppLocations[0], &pull, TRUE), CAMLINK_ERROR_NOCAMERA);
    // The cable is still out after the first failure, so a fresh download must fail as well. The
    // camera comes back only with the Attach below.
    EXPECT_EQ(connection.Download(list->ppLocations[0], &pull, TRUE), CAMLINK_ERROR_NOCAMERA);
    // The fault is set for one call with code 4, which comes back as CAMLINK_ERROR_READ. The
    // second download finds it used up and succeeds on the same connection object.
    camera.Settings("[camera]\r\nSteps=5\r\n[errors]\r\nget_picture_buffer=1,4\r\n");
    camera.Attach();
    tagCameraTransfer plain = {0, buffer.data(), nullptr, 0, (int)buffer.size()};
    EXPECT_EQ(connection.Download(list->ppLocations[0], &plain, TRUE), CAMLINK_ERROR_READ);
    EXPECT_EQ(connection.Download(list->ppLocations[0], &plain, TRUE), 0);
}

TEST_F(Connection, CameraNamesBecomeSafeNames)
{
    // The camera tells a name and the listing has to make a usable file name of it. In
    // "..\..\x.JPG" the first dot of each pair and each backslash become underscores, giving
    // "_.__._x.JPG". A dot at the end is replaced too, so ".." becomes "__". Device names get an
    // underscore in front, in lower case and with an extension as well. The 40 characters of the
    // last row are cut to 30, and its sound name is cut to 26 so that .WAV still fits.
    struct Case {
        const char* told;
        const char* name;
        const char* sound;
    } cases[] = {
        {"..\\..\\x.JPG", "_.__._x.JPG", "_.__._x.WAV"},
        {"C:name.JPG", "C_name.JPG", "C_name.WAV"},
        {"a\tb/c.JPG", "a_b_c.JPG", "a_b_c.WAV"},
        {"CON.JPG", "_CON.JPG", "_CON.WAV"},
        {"lpt1", "_lpt1", "_lpt1.WAV"},
        {"NOEXT", "NOEXT", "NOEXT.WAV"},
        {"A.B.JPEG", "A.B.JPEG", "A.B.WAV"},
        {"trail.", "trail_", "trail_.WAV"},
        {"..", "__", "__.WAV"},
        // 30 bytes and no terminating zero from the camera; longer ones cut.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ.JPG", "ABCDEFGHIJKLMNOPQRSTUVWXYZ.JPG", "ABCDEFGHIJKLMNOPQRSTUVWXYZ.WAV"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.JPG", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ABCDEFGHIJKLMNOPQRSTUVWXYZ.WAV"},
    };
    CameraFolder camera("names");
    std::string settings = "[names]\r\n";
    int n = 0;
    for (const Case& c : cases) {
        char file[32];
        // The two digits keep the files in the order of the rows when sorted by name; with one
        // digit P10 would come before P2.
        sprintf(file, "P%02d", n++);
        camera.Put(std::string("DCIM\\100TEST\\") + file + ".JPG", Filled(10, 1));
        camera.Put(std::string("DCIM\\100TEST\\") + file + ".WAV", Filled(4, 2));
        // Only the picture is renamed. The sound's expected name must then come from the picture's
        // name and not from its own file, P00.WAV and so on.
        settings += std::string(file) + ".JPG=" + c.told + "\r\n";
    }
    camera.Settings(settings);
    camera.Attach();
    CCameraConnection connection;
    tagCameraList* list = nullptr;
    ASSERT_EQ(connection.ListPictures(&list), 0);
    // Each picture is followed by its sound, so row i sits at 2 * i and 2 * i + 1. The count is
    // asserted first to keep those indexes inside the list.
    ASSERT_EQ(list->nCount, 2 * n);
    for (int i = 0; i < n; ++i) {
        EXPECT_STREQ(list->ppLocations[2 * i]->pszName, cases[i].name) << cases[i].told;
        EXPECT_STREQ(list->ppLocations[2 * i + 1]->pszName, cases[i].sound) << cases[i].told;
    }
}

TEST_F(Connection, MisbehavingCameras)
{
    // A missing or oversized thumbnail is no error: the item arrives without one. A fault in a
    // camera call does come back as the result of GetItem.
    struct Case {
        const char* settings;
        int result;
        bool thumbnail;
    } cases[] = {
        {"[camera]\r\nThumbnail=none\r\n", 0, false},      // size 0: no thumbnail
        {"[camera]\r\nThumbnail=huge\r\n", 0, false},      // above any thumbnail's size: none
        {"[errors]\r\nget_thumbnail_buffer=1,4\r\n", CAMLINK_ERROR_READ, false},
        {"[errors]\r\nget_picture_info_tag=1,255\r\n", 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        DcimCamera("misbehave", c.settings);
        CCameraConnection connection;
        tagCameraList* list = nullptr;
        ASSERT_EQ(connection.ListPictures(&list), 0);
        ASSERT_EQ(connection.Connect(FALSE), 0);
        tagCameraItem* item = nullptr;
        EXPECT_EQ(connection.GetItem(list->ppLocations[0], TRUE, &item), c.result);
        // An item need not come back from a failed read; then the result above is the whole check.
        if (item) {
            EXPECT_EQ(item->hThumbnail != nullptr, c.thumbnail);
        }
        connection.Close();
    }
    // Faults during the listing close the link and leave no list; the
    // listing tries six connects before it gives up.
    struct Listing {
        const char* errors;
        int result;
    } listings[] = {
        {"get_folder_name=1,4", 4},
        {"get_picture_count=1,255", 255},
        {"get_picture_info=1,4,3", 4},
        {"session_enabled=5,255", 0},
        {"session_enabled=6,255", 255},
    };
    for (const Listing& l : listings) {
        SCOPED_TRACE(l.errors);
        DcimCamera("misbehave", std::string("[errors]\r\n") + l.errors + "\r\n");
        CCameraConnection connection;
        tagCameraList* list = nullptr;
        EXPECT_EQ(connection.ListPictures(&list), l.result);
        EXPECT_EQ(list != nullptr, l.result == 0);
    }
}
