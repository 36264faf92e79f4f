// The transfer's files: the thumbnail file byte by byte, the marker scan
// on good, damaged and mutated streams, the shooting date, unique names,
// dated album folders and the volume checks.
#include <gtest/gtest.h>

#include <random>
#include <kemuifrw/albummodel.h>
#include "camerafixture.h"
#include "guardedblock.h"
#include "mutate.h"
#include "xferfiles.h"

namespace {

// Builds JPEG streams from byte pieces and checks the transfer's file code against them, then its
// dates, unique names, album folders and space checks. SplitThumb cuts the fixture into parts, and
// kJfif and PictureInfo give the segments expected in front of the picture data. Build runs the
// marker scan in memory, while HeldItem wraps a stream as a camera item for the tests that write
// files. Several tests first remove what an earlier run left, because names already taken change
// the result.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(const char* s, size_t n) { return Bytes(s, s + n); }

// The picture-information segment as it must be, built from its parts.
Bytes PictureInfo(const char* time)
{
    // The 27 takes in the three trailing spaces. The zero byte is added by itself, since a plain C
    // string would end at it.
    std::string text = std::string("NORVANE ZEZARER CO.,LTD.   ", 27) + '\0' + "725\r\n[picture info]\r\nTimeDate=" +
                       time + "\r\n[camera info]\r\n[user]";
    // The length field counts itself but not the marker: 2 length bytes, one 0xFF, 255 zeros and 4
    // closing bytes make 262 besides the text. For "1234" the text has 85 bytes, so the length is
    // 347, stored high byte first as 01 5B.
    WORD length = (WORD)(text.size() + 262);
    return Cat({{0xFF, 0xEC, (BYTE)(length >> 8), (BYTE)length}, Text(text.data(), text.size()), {0xFF},
                Bytes(255, 0), {0x0D, 0x0A, 0x00, 0x00}});
}

// The length 0x0010 leaves out the marker, so the segment takes 18 bytes. With the 2 bytes of SOI
// in front, the picture information starts at offset 20 of a written file.
const Bytes kJfif = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00,
                     0x01, 0x02, 0x01, 0x00, 0x09, 0x00, 0x09, 0x00, 0x00};

// The thumbnail fixture's segments after SOI: its own JFIF segment, then
// from its first DQT to the end.
struct Thumb {
    Bytes whole, app0, body;   // body: first DQT up to (not with) EOI
};

Thumb SplitThumb()
{
    Thumb t;
    t.whole = Fixture("thumb.jpg");
    // SOI takes bytes 0 and 1, the APP0 marker 2 and 3, its length 4 and 5. The length counts
    // itself, so the next segment starts at 4 plus the length, at 20 for a length of 16. The
    // fixture has to end exactly with EOI.
    size_t app0 = 4 + ((t.whole[4] << 8) | t.whole[5]);
    t.app0 = Bytes(t.whole.begin() + 2, t.whole.begin() + app0);
    t.body = Bytes(t.whole.begin() + app0, t.whole.end() - 2);
    return t;
}

BOOL Build(const Bytes& stream, long seconds, Bytes& out)
{
    GuardedCopy copy(stream);
    CJpegSegmentIndex index;
    return index.BuildThumbnailFile(copy.Data(), (UINT)copy.Size(), seconds, out);
}

// A camera item record holding a thumbnail.
struct HeldItem {
    // The object owns the thumbnail handle, and pszName points into its own name array. A copy
    // would point into the first object and free the handle a second time, so build it in place.
    tagCameraItem item = {};
    char name[CAMERA_NAME_SIZE];
    HeldItem(const char* file, const Bytes& thumbnail, const FILETIME* shot)
    {
        strcpy(name, file);
        item.pszName = name;
        if (!thumbnail.empty()) {
            // Moveable memory is reached through a handle, so it is locked for the copy and
            // unlocked after it. An empty stream leaves the handle null.
            item.hThumbnail = GlobalAlloc(GMEM_MOVEABLE, thumbnail.size());
            memcpy(GlobalLock(item.hThumbnail), thumbnail.data(), thumbnail.size());
            GlobalUnlock(item.hThumbnail);
        }
        if (shot) {
            item.ftShot = *shot;
            item.dwFlags = CAMERA_ITEM_HASTIME;
        }
    }
    ~HeldItem()
    {
        if (item.hThumbnail)
            GlobalFree(item.hThumbnail);
    }
};

std::string ThumbsDir()
{
    std::string dir = TransferDir() + "thumbs\\";
    // Fails without harm when the folder is there. It is not emptied, because two tests keep files
    // in it and each deletes only its own names.
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

} // namespace

TEST(ThumbnailFile, Bytes)
{
    Thumb t = SplitThumb();
    Bytes app12 = Cat({{0xFF, 0xEC, 0x00, 0x08}, Text("CAMERA", 6)});
    Bytes app1 = Cat({{0xFF, 0xE1, 0x00, 0x06}, Text("Exif", 4)});
    struct Case {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"as the camera gives it", t.whole},
        {"APP1 and APP12 before the tables", Cat({{0xFF, 0xD8}, app1, app12, t.body, {0xFF, 0xD9}})},
        {"padding after the end", Cat({t.whole, {0, 0, 0, 0, 0, 0, 0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out;
        ASSERT_TRUE(Build(c.stream, 1234, out));
        // Segments before the first DQT are replaced, so all three streams give the same file.
        // Seven bytes of padding put the end marker just inside the last 9 bytes (2 + 7); the
        // eight in UnusableStreams push it out.
        EXPECT_EQ(out, Cat({{0xFF, 0xD8}, kJfif, PictureInfo("1234"), t.body, {0xFF, 0xD9}}));
    }
}

TEST(ThumbnailFile, UnusableStreams)
{
    Thumb t = SplitThumb();
    size_t sos = 0;
    for (size_t i = 0; i + 1 < t.whole.size(); ++i)
        if (t.whole[i] == 0xFF && t.whole[i + 1] == 0xDA) {
            sos = i;
            break;
        }
    ASSERT_GT(sos, 0u);
    auto patched = [&](size_t at, std::initializer_list<BYTE> bytes) {
        Bytes b = t.whole;
        std::copy(bytes.begin(), bytes.end(), b.begin() + at);
        return b;
    };
    // Offset of the first DQT marker, after SOI and APP0; its length field is at dqt + 2. That
    // field counts its own 2 bytes, so a length of 1 is impossible.
    size_t dqt = t.app0.size() + 2;
    struct Case {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"end marker not within the last 9 bytes", Cat({t.whole, Bytes(8, 0)})},
        {"no end marker", Bytes(t.whole.begin(), t.whole.end() - 2)},
        {"no scan marker", Bytes(t.whole.begin(), t.whole.begin() + sos)},
        {"DQT length past the end", patched(dqt + 2, {0xFF, 0xF0})},
        {"DQT length below 2", patched(dqt + 2, {0x00, 0x01})},
        {"APP0 length past the end", patched(4, {0xFF, 0xFF})},
        {"no start marker", Bytes(t.whole.begin() + 2, t.whole.end())},
        {"not a marker", patched(dqt, {0x12, 0x34})},
        {"empty", Bytes()},
        {"two bytes", Bytes{0xFF, 0xD8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out;
        EXPECT_FALSE(c.stream.empty() ? FALSE : Build(c.stream, 0, out));
    }
    // Writing a stream that fails leaves no file; nor does an empty one.
    std::string dir = TransferDir() + "unusable\\";
    RemoveTree(dir.substr(0, dir.size() - 1));
    CreateDirectoryA(dir.c_str(), nullptr);
    CJpegSegmentIndex index;
    // The first row serves as the broken stream, so it has to stay one that the scan refuses.
    // Failure is reported as an empty path.
    HeldItem broken("broken.JPG", cases[0].stream, nullptr), none("none.JPG", Bytes(), nullptr);
    EXPECT_STREQ(index.WriteThumbnailFile(broken.item, dir.c_str()), "");
    EXPECT_STREQ(index.WriteThumbnailFile(none.item, dir.c_str()), "");
    EXPECT_EQ(GetFileAttributesA((dir + "broken.JPG").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(ThumbnailFile, MutatedStreamsAreReadInBounds)
{
    Bytes thumb = Fixture("thumb.jpg");
    std::mt19937 rng(39);
    int usable = 0;
    for (int i = 0; i < 400; ++i) {
        Bytes mutant = Mutate(thumb, rng);
        if (mutant.empty())
            continue;
        Bytes out;
        // With a time of 0 the picture information has 346 bytes, so the limit below is the
        // mutant's size plus 2 + 18 + 346 = 366.
        if (Build(mutant, 0, out)) {
            ++usable;
            // Nothing from outside the stream: at most the stream and the
            // segments put in front of it.
            EXPECT_LE(out.size(), 2 + kJfif.size() + PictureInfo("0").size() + mutant.size());
        }
    }
    // If no mutant were accepted, the size check above would not have run at all.
    EXPECT_GT(usable, 0);
}

TEST(ThumbnailFile, WrittenFiles)
{
    // Written beside each other in thumbs\ (kept for the outside tools):
    // the name of the item, then unique names.
    std::string dir = ThumbsDir();
    const char* names[] = {"SAME.JPG", "SAMEA.JPG", "SAMEB.JPG"};
    // A leftover SAMEA.JPG would push the second write on to SAMEB.JPG. The order of the names
    // matters below too: each file written takes the name that the next write must avoid.
    for (const char* n : names)
        DeleteFileA((dir + n).c_str());
    // The third field is the day of the week, which SystemTimeToFileTime ignores; the day of the
    // month is the 4.
    SYSTEMTIME st = {2024, 3, 0, 4, 5, 6, 8, 0};
    FILETIME shot;
    SystemTimeToFileTime(&st, &shot);
    HeldItem item("SAME.JPG", Fixture("thumb.jpg"), &shot);
    CJpegSegmentIndex index;
    for (const char* n : names) {
        CString path = index.WriteThumbnailFile(item.item, dir.c_str());
        EXPECT_STREQ(path, (dir + n).c_str());
        Bytes file = ReadBytes(dir + n);
        ASSERT_GT(file.size(), 20u + 4u);
        // 2024-03-04 05:06:08 as seconds since 1970 (the tests run in UTC).
        Bytes info = PictureInfo("1709528768");
        EXPECT_TRUE(std::equal(info.begin(), info.end(), file.begin() + 20));
        Note("thumbs", std::string("thumb thumbs/") + n + " 2024:03:04 05:06:08");
    }
}

TEST(ShootingDate, Texts)
{
    struct Case {
        const char* text;
        // The values expected from ParseExifText and ParseText. The first takes colons only but
        // lets month 13 pass; the second takes slashes too and refuses month 13. Both refuse a
        // date of zeros and a month of one digit.
        int exif, plain;
    } cases[] = {
        {"2024:07:15 00:30:00", 1, 1},
        {"2024/07/15 00:30:00", 0, 1},
        {"2024:13:15 00:30:00", 1, 0},    // read, but not a valid date
        {"0000:00:00 00:00:00", 0, 0},
        {"2024-07-15 00:30:00", 0, 0},
        {"2024:7:15 00:30:00", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        CShootingDate a, b;
        EXPECT_EQ(a.ParseExifText(c.text), c.exif) << c.text;
        EXPECT_EQ(b.ParseText(c.text), c.plain) << c.text;
    }
    struct Empty {
        const char* text;
        // Empty means 1 January at midnight, written in full with colons. One second or one day
        // later is not empty, nor is a text with dashes or without its time.
        BOOL empty;
    } empties[] = {
        {"2003:01:01 00:00:00", TRUE},
        {"1904:01:01 00:00:00", TRUE},
        {"2003:01:01 00:00:01", FALSE},
        {"2003:01:02 00:00:00", FALSE},
        {"2003-01-01 00:00:00", FALSE},
        {"2003:01:01", FALSE},
    };
    for (const Empty& e : empties)
        EXPECT_EQ(IsEmptyDateText(e.text), e.empty) << e.text;
}

TEST(ShootingDate, FileTimes)
{
    // UTC here: the file time is the local time; odd seconds are rounded
    // down as a DOS time keeps them; before 1980 there is none.
    CShootingDate date;
    ASSERT_TRUE(date.ParseExifText("2024:07:15 00:30:01"));
    FILETIME ft;
    ASSERT_TRUE(date.GetFileTime(&ft));
    SYSTEMTIME st;
    FileTimeToSystemTime(&ft, &st);
    // 00:30:01 comes back as 00:30:00, because a DOS time counts in steps of two seconds.
    EXPECT_EQ(st.wHour * 3600 + st.wMinute * 60 + st.wSecond, 30 * 60);
    CShootingDate back;
    back.SetFileTime(ft);
    EXPECT_EQ(back.GetWallClockSeconds(), 1721003400);
    EXPECT_EQ(back.GetCalendarSeconds(), 1721003400);
    CShootingDate early;
    ASSERT_TRUE(early.ParseExifText("1979:12:31 23:59:58"));
    EXPECT_FALSE(early.GetFileTime(&ft));
    EXPECT_EQ(CShootingDate().GetWallClockSeconds(), 0);
}

// Run by its own test with TZ set to a zone with summer time (see the
// CMakeLists); skipped in the plain UTC run.
TEST(SummerTime, ShotsAtHalfPastMidnight)
{
    TIME_ZONE_INFORMATION zone;
    // Bias is the number of minutes added to local time to get UTC, so -60 is UTC+1, and the
    // further -60 makes UTC+2 in summer. TIME_ZONE_ID_UNKNOWN means a zone without summer time.
    if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_UNKNOWN || zone.Bias != -60 || zone.DaylightBias != -60)
        GTEST_SKIP() << "not Central European time";
    CameraFolder camera("summer");
    Bytes thumb = Fixture("thumb.jpg");
    camera.Put("DCIM\\100TEST\\WINTER.JPG", CameraJpeg("2024:01:15 00:30:00", thumb));
    camera.Put("DCIM\\100TEST\\SUMMER.JPG", CameraJpeg("2024:07:15 00:30:00", thumb));
    camera.Attach();
    CCameraConnection::SetWaitFunction(NoWait);
    CCameraConnection connection;
    tagCameraList* list = nullptr;
    ASSERT_EQ(connection.ListPictures(&list), 0);
    ASSERT_EQ(connection.Connect(FALSE), 0);
    std::string dir = ThumbsDir();
    struct Case {
        int index;
        const char* file;
        // Local time counted as if it were UTC, which is what the written file holds. The UTC
        // fields give the real moment: 00:30 on the 15th is 23:30 on the 14th in winter and 22:30
        // in summer.
        long wallClock;
        int utcHour, utcDay;
    } cases[] = {
        {1, "WINTER.JPG", 1705278600, 23, 14},
        {0, "SUMMER.JPG", 1721003400, 22, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A file from an earlier run would turn the name into WINTERA.JPG or SUMMERA.JPG, and the
        // path check would end the test.
        DeleteFileA((dir + c.file).c_str());
        tagCameraItem* item = nullptr;
        ASSERT_EQ(connection.GetItem(list->ppLocations[c.index], TRUE, &item), 0);
        ASSERT_TRUE(item->dwFlags & CAMERA_ITEM_HASTIME);
        SYSTEMTIME utc;
        FileTimeToSystemTime(&item->ftShot, &utc);
        EXPECT_EQ(utc.wDay, c.utcDay);
        EXPECT_EQ(utc.wHour, c.utcHour);
        CJpegSegmentIndex index;
        ASSERT_STREQ(index.WriteThumbnailFile(*item, dir.c_str()), (dir + c.file).c_str());
        Bytes file = ReadBytes(dir + c.file);
        std::string time = std::to_string(c.wallClock);
        Bytes info = PictureInfo(time.c_str());
        EXPECT_TRUE(std::equal(info.begin(), info.end(), file.begin() + 20));
        Note("summer", std::string("thumb thumbs/") + c.file + (c.index ? " 2024:01:15 00:30:00" : " 2024:07:15 00:30:00"));
    }
    connection.Close();
    CameraFolder::Detach();
}

TEST(TransferFolders, UniqueNames)
{
    std::string dir = TransferDir() + "unique";
    RemoveTree(dir);
    CreateDirectoryA(dir.c_str(), nullptr);
    auto touch = [&](const std::string& name) { WriteBytes(dir + "\\" + name, Bytes()); };
    CString path = (dir + "\\X.JPG").c_str();
    EXPECT_STREQ(MakeUniqueFileName(path), path);
    touch("X.JPG");
    EXPECT_STREQ(MakeUniqueFileName(path), (dir + "\\XA.JPG").c_str());
    for (char c = 'A'; c <= 'Z'; ++c)
        touch(std::string("X") + c + ".JPG");
    // The added letters count like digits with A as 0. A to Z are 0 to 25, so 26 is BA; the
    // two-letter names end with ZZ, 675, and 676 is BAA. That is why the first letter below starts
    // at B.
    EXPECT_STREQ(MakeUniqueFileName(path), (dir + "\\XBA.JPG").c_str());
    for (char a = 'B'; a <= 'Z'; ++a)
        for (char b = 'A'; b <= 'Z'; ++b)
            touch(std::string("X") + a + b + ".JPG");
    EXPECT_STREQ(MakeUniqueFileName(path), (dir + "\\XBAA.JPG").c_str());
    // The extension is the file's, not a folder's.
    CreateDirectoryA((dir + "\\d.e").c_str(), nullptr);
    touch("d.e\\NOEXT");
    // Taking the dot in d.e for the start of an extension would put the letter into the folder's
    // name, as dA.e\NOEXT.
    EXPECT_STREQ(MakeUniqueFileName((dir + "\\d.e\\NOEXT").c_str()), (dir + "\\d.e\\NOEXTA").c_str());
}

TEST(TransferFolders, DatedAlbums)
{
    std::string root = TransferDir() + "calendar";
    RemoveTree(root);
    CreateDirectoryA(root.c_str(), nullptr);
    CString day;
    ASSERT_TRUE(MakeDatedAlbumFolder(root.c_str(), COleDateTime(2003, 1, 5, 10, 0, 0), day));
    EXPECT_STREQ(day, (root + "\\2003\\01\\05").c_str());
    EXPECT_EQ(KemGetAlbumType((root + "\\2003").c_str()), 1u);
    EXPECT_EQ(KemGetAlbumType((root + "\\2003\\01").c_str()), 1u);
    EXPECT_EQ(KemGetAlbumType((root + "\\2003\\01\\05").c_str()), 2u);
    // Again: the same folder; a root with a backslash too.
    ASSERT_TRUE(MakeDatedAlbumFolder((root + "\\").c_str(), COleDateTime(2003, 1, 5, 0, 0, 0), day));
    EXPECT_STREQ(day, (root + "\\2003\\01\\05").c_str());
    // Years outside the calendar are no date; an empty root nothing.
    EXPECT_FALSE(MakeDatedAlbumFolder(root.c_str(), COleDateTime(1969, 12, 31, 0, 0, 0), day));
    EXPECT_FALSE(MakeDatedAlbumFolder(root.c_str(), COleDateTime(2051, 1, 1, 0, 0, 0), day));
    EXPECT_FALSE(MakeDatedAlbumFolder("", COleDateTime(2003, 1, 5, 0, 0, 0), day));
    // A refused year must not leave its folder behind.
    EXPECT_EQ(GetFileAttributesA((root + "\\1969").c_str()), INVALID_FILE_ATTRIBUTES);

    CString temp = GetTransferTempFolder("ROZAvaz");
    ASSERT_FALSE(temp.IsEmpty());
    EXPECT_TRUE(IsExistingFolder(temp));
    EXPECT_STREQ(temp.Right(8), "\\ROZAvaz");
    EXPECT_TRUE(IsFolderWritable(temp));
}

TEST(TransferFolders, PathsAndNames)
{
    struct Root {
        const char* path;
        const char* root;   // null: none
    } roots[] = {
        {"C:\\a\\b.jpg", "C:\\"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"\\\\server\\share\\x\\y", "\\\\server\\share\\"},
        {"relative\\x", nullptr},
    };
    for (const Root& r : roots) {
        CString root;
        // A null root means FALSE is expected. A share's root gets its closing backslash even when
        // the path has none.
        EXPECT_EQ(GetPathRoot(r.path, root), r.root != nullptr) << r.path;
        if (r.root) {
            EXPECT_STREQ(root, r.root);
        }
    }
    // 300 characters are more than MAX_PATH, 260, and such a path counts as missing.
    EXPECT_FALSE(FileStatusExists(CString('a', 300)));
    // The base name comes from the first path, the folder and the extension from the second, so
    // the A of IMG_1A is gone.
    EXPECT_STREQ(SiblingWithBaseName("C:\\cam\\IMG_1.JPG", "D:\\out\\IMG_1A.wav"), "D:\\out\\IMG_1.wav");
    EXPECT_STREQ(SiblingWithBaseName("C:\\cam\\NOEXT", "D:\\out\\x.JPG"), "D:\\out\\NOEXT.JPG");
}

TEST(TransferFolders, SpaceChecks)
{
    std::string dir = TransferDir() + "space";
    RemoveTree(dir);
    CreateDirectoryA(dir.c_str(), nullptr);
    WriteBytes(dir + "\\small.bin", Bytes(100, 1));
    EXPECT_EQ(CheckTargetSpace((dir + "\\small.bin").c_str(), (dir + "\\copy.bin").c_str()), 0);
    EXPECT_EQ(CheckTargetSpace((dir + "\\missing.bin").c_str(), (dir + "\\copy.bin").c_str()), -10);
    // A target without a root gives -8, the same result as too little room.
    EXPECT_EQ(CheckTargetSpace((dir + "\\small.bin").c_str(), "relative\\copy.bin"), -8);

    // The second card letter is a 5 GB memory volume where the test
    // command can make one: more than 4 GB free passes, in 64 bits.
    ULONGLONG free = 0;
    ASSERT_TRUE(GetVolumeFreeBytes("S:\\", &free));
    // The checks above have already run, so a skip leaves out only those on the large volume.
    if (free < 4500ull << 20 || free > 5ull << 30)
        GTEST_SKIP() << "S: is not the 5 GB volume";
    EXPECT_GT(free, 4ull << 30);
    EXPECT_TRUE(IsFolderWritable("S:\\"));
    // Sparse sources of 4.5 and 6 GB (they take no room there).
    struct Case {
        // The low 32 bits of 6 GB are 2 GB, so a size cut to 32 bits would seem to fit and the -8
        // would not come.
        ULONGLONG size;
        int result;
    } cases[] = {{4608ull << 20, 0}, {6ull << 30, -8}};
    for (const Case& c : cases) {
        // Share mode 0 keeps others from opening the file, so the handle is closed before the
        // check. Moving the end of the file sets the size without writing data.
        HANDLE h = CreateFileA("S:\\source.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        LARGE_INTEGER at;
        at.QuadPart = (LONGLONG)c.size;
        SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
        SetEndOfFile(h);
        CloseHandle(h);
        EXPECT_EQ(CheckTargetSpace("S:\\source.bin", "S:\\copy.bin"), c.result) << c.size;
        DeleteFileA("S:\\source.bin");
    }
}

TEST(TransferFolders, CardLetters)
{
    // Both removable; a card is pulled by renaming its folder on Y: (the
    // build folder) and put back the same way.
    EXPECT_EQ(GetDriveTypeA("R:\\"), (UINT)DRIVE_REMOVABLE);
    EXPECT_EQ(GetDriveTypeA("S:\\"), (UINT)DRIVE_REMOVABLE);
    WriteBytes("R:\\card.txt", Bytes(3, 1));
    // Drive R: stays while the folder behind it is gone, so paths on it fail. The check in between
    // is an EXPECT, not an ASSERT: when it fails, the test still goes on to the rename that puts
    // the card back.
    ASSERT_TRUE(MoveFileA("Y:\\cards\\r\\card", "Y:\\cards\\r\\pulled"));
    EXPECT_EQ(GetFileAttributesA("R:\\card.txt"), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(MoveFileA("Y:\\cards\\r\\pulled", "Y:\\cards\\r\\card"));
    EXPECT_EQ(ReadBytes("R:\\card.txt"), Bytes(3, 1));
    DeleteFileA("R:\\card.txt");
}
