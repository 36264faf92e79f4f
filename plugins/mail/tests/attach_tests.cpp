// Attachment preparation with the picture import and export plug-ins and
// the general filters of the test folder's "Plugins".
#include <windows.h>
#include <gtest/gtest.h>
#include "testfiles.h"
#include <string>
#include <vector>
#include <plghub1.h>
#include <kemuifrw/global.h>
#include "attach.h"

namespace {

// Prepares real pictures and plain files as attachments and then reads the written files back, so
// size, orientation, date and bytes are checked on the result itself. The fixtures are found
// relative to the current directory. The test class gives a test its own output folder and the
// import manager with which finished pictures are opened again. Callers are played by two progress
// callbacks, one that records and one that cancels. The two table tests stand apart: they need
// neither files nor plug-ins.
std::string Fixture(const char* name) { return std::string("fixtures\\") + name; }

class Attach : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, dir);
        // The folder carries the test's name, so tests do not see each other's output. Clear()
        // runs at the start as well, since a run that was broken off leaves its files behind.
        m_present = std::string(dir) + "\\present_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Clear();
        m_supervisor = CPlgSupervisor::GetInstance();
        m_supervisor->InitPluginManager();
        m_import = m_supervisor->GetMediaImportPlgMgrPtr(INFINITE);
    }
    void TearDown() override
    {
        Clear();
        m_supervisor->Release();
    }
    // Works on one level only. DeleteFileA fails on ".", ".." and subfolders, which is ignored,
    // and RemoveDirectoryA takes the folder only when it is empty by then. A folder that does not
    // exist is no error.
    void Clear()
    {
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA((m_present + "\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileA((m_present + "\\" + data.cFileName).c_str());
            } while (FindNextFileA(find, &data));
            // The search must be closed first: an open find handle keeps the folder from going
            // away.
            FindClose(find);
        }
        RemoveDirectoryA(m_present.c_str());
    }
    // Width, height and orientation (0 when none) of a picture.
    void Describe(const char* path, int& width, int& height, int& orientation, std::string& date)
    {
        // Set before the assertion, because ASSERT_NE leaves only this method and not the test
        // that called it; the caller then compares against zeros.
        width = height = orientation = 0;
        void* image = m_import->OpenImage(path, nullptr, 0);
        ASSERT_NE(nullptr, image) << path;
        PLGIIP_IMAGEINFO info = {};
        m_import->GetImageInfo(image, &info);
        width = (int)info.dwWidth;
        height = (int)info.dwHeight;
        PLGIIP_EXIFINFO item = {};
        // 274 is the TIFF/Exif orientation tag, a 16-bit value. A picture without it leaves the 0
        // set above.
        if (m_import->GetExifInfo(image, 274, &item)) orientation = item.value.w[0];
        PLGIIP_EXIFINFO when = {};
        // 0x9003 is the Exif tag for the time the picture was taken. The text is copied into
        // `date` before the image is closed; without the tag, or with a count of 12 or less,
        // `date` stays as the caller passed it.
        if (m_import->GetExifInfo(image, 0x9003, &when) && when.dwCount > 12 && when.value.psz)
            date = when.value.psz;
        m_import->CloseImage(image);
    }

    std::string m_present;
    CPlgSupervisor* m_supervisor = nullptr;
    CMediaImportPlgMgr* m_import = nullptr;
};

// `user` is the vector whose address the test passed along with the callback. Returning TRUE lets
// the preparation go on.
BOOL CountProgress(int percent, void* user)
{
    std::vector<int>* seen = (std::vector<int>*)user;
    seen->push_back(percent);
    return TRUE;
}

// FALSE asks for a stop at the first report, so no progress is ever accepted.
BOOL CancelAtOnce(int, void*) { return FALSE; }

} // namespace

TEST(FitSize, Table)
{
    // A source of w x h goes into a target of W x H; rw x rh is the expected size. For 2048 x 1536
    // in 800 x 800 the width decides: 1536 * 800 / 2048 = 600. With `enlarge` FALSE a source that
    // fits keeps its size. 1000 x 1 in 100 x 100 would scale to a height of 0.1; the row expects
    // 2, so a thin picture does not vanish.
    struct Case { int w, h, W, H; BOOL enlarge; int rw, rh; };
    const Case cases[] = {
        { 2048, 1536, 800, 800, FALSE, 800, 600 },
        { 1200, 1600, 800, 800, FALSE, 600, 800 },
        { 2048, 1536, 4000, 4000, FALSE, 2048, 1536 },
        { 100, 50, 800, 800, TRUE, 800, 400 },
        { 640, 480, 640, 480, FALSE, 640, 480 },
        { 1000, 1, 100, 100, FALSE, 100, 2 },
    };
    for (const Case& c : cases) {
        RECT source = { 0, 0, c.w, c.h }, target = { 0, 0, c.W, c.H }, result;
        FitSize(source, target, &result, c.enlarge);
        EXPECT_EQ(c.rw, result.right - result.left) << c.w << "x" << c.h;
        EXPECT_EQ(c.rh, result.bottom - result.top) << c.w << "x" << c.h;
        // Equal margins left and right: 600 in a width of 800 gives left 100 and right 700, and
        // 800 - 700 is 100 again.
        EXPECT_EQ(c.W - result.right, result.left) << "centred";
    }
}

TEST(IsJpegName, Table)
{
    // Case does not matter, but the dot does: "jpg" alone is a name without an extension. "c.jpe"
    // does not count as a JPEG name.
    const struct { const char* path; BOOL jpeg; } cases[] = {
        { "a.jpg", TRUE }, { "B.JPEG", TRUE }, { "c.jpe", FALSE }, { "jpg", FALSE }, { "x.bmp", FALSE }, { "pic.Jpg", TRUE },
    };
    for (const auto& c : cases) EXPECT_EQ(c.jpeg, IsJpegName(c.path)) << c.path;
}

TEST_F(Attach, TurnsResizesAndKeepsExif)
{
    // Stored 1600 x 1200 with orientation 6, fitted into 800 x 800: taken
    // as 1200 x 1600, it becomes 600 x 800, upright, orientation 1, with
    // its shooting date.
    CStringArray paths, prepared;
    paths.Add(Fixture("orient6.jpg").c_str());
    AttachOptions options;
    options.resizeWidth = options.resizeHeight = 800;
    std::vector<int> progress;
    // Starts at 1 so that the 0 expected below must have been written by the call.
    UINT error = 1;
    ASSERT_TRUE(PrepareAttachmentFiles(paths, m_present.c_str(), options, CountProgress, &progress, prepared, error));
    EXPECT_EQ(0u, error);
    ASSERT_EQ(1, (int)prepared.GetSize());
    int w, h, o;
    std::string date;
    Describe(prepared[0], w, h, o, date);
    EXPECT_EQ(600, w);
    EXPECT_EQ(800, h);
    // The tag has to change together with the pixels. If the turned picture still said 6, a viewer
    // would turn it a second time.
    EXPECT_EQ(1, o);
    EXPECT_EQ("2004:06:01 10:20:30", date);
    EXPECT_EQ(100, progress.back());
    // The left half (red) of the stored picture is now on top.
    HBITMAP upright = KemGetImage(CString(prepared[0]), TRUE, FALSE, nullptr, FALSE);
    ASSERT_NE(nullptr, upright);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, upright);
    // Both points lie in the middle column, 100 pixels from the upper and lower edge of the 800,
    // far from the colour border at about 400. The limits of 200 and 60 leave room for JPEG loss.
    COLORREF top = GetPixel(dc, 300, 100), bottom = GetPixel(dc, 300, 700);
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(upright);
    EXPECT_GT(GetRValue(top), 200);
    EXPECT_LT(GetBValue(top), 60);
    EXPECT_GT(GetBValue(bottom), 200);
}

TEST_F(Attach, CopiesWhatNeedsNoWork)
{
    // A JPEG that fits is copied as it is (not turned); a text, an empty
    // file and two files of one name all arrive; a bitmap becomes a JPEG
    // when asked.
    std::string empty = m_present + "_empty.txt", notes = m_present + "_notes.txt";
    WriteBytes(empty, "");
    WriteBytes(notes, "some text");
    CStringArray paths, prepared;
    paths.Add(Fixture("orient6.jpg").c_str());
    paths.Add(empty.c_str());
    paths.Add(notes.c_str());
    paths.Add(notes.c_str());
    paths.Add(Fixture("plain.bmp").c_str());
    paths.Add(Fixture("alpha.tif").c_str());
    AttachOptions options;
    options.convertToJpeg = TRUE;
    UINT error;
    CStringArray unconverted;
    ASSERT_TRUE(PrepareAttachmentFiles(paths, m_present.c_str(), options, nullptr, nullptr, prepared, error,
                                       &unconverted));
    // The results keep the order of `paths`: 0 the JPEG, 1 the empty file, 2 and 3 the same text
    // twice, 4 the bitmap, 5 the TIFF. The checks below rely on these positions.
    ASSERT_EQ(6, (int)prepared.GetSize());
    // The TIFF it could not convert goes as it is, and is named; the texts
    // were never pictures.
    EXPECT_EQ(ReadBytes(Fixture("alpha.tif")), ReadBytes((LPCSTR)prepared[5]));
    ASSERT_EQ(1, (int)unconverted.GetSize());
    EXPECT_STREQ("alpha.tif", unconverted[0]);
    EXPECT_EQ(ReadBytes(Fixture("orient6.jpg")), ReadBytes((LPCSTR)prepared[0]));
    EXPECT_EQ("", ReadBytes((LPCSTR)prepared[1]));
    EXPECT_EQ("some text", ReadBytes((LPCSTR)prepared[2]));
    EXPECT_EQ("some text", ReadBytes((LPCSTR)prepared[3]));
    // The same path was added twice, so the second copy needs another name or it would overwrite
    // the first.
    EXPECT_STRNE(prepared[2], prepared[3]);
    EXPECT_TRUE(IsJpegName(prepared[4])) << (LPCSTR)prepared[4];
    int w, h, o;
    std::string date;
    Describe(prepared[4], w, h, o, date);
    EXPECT_EQ(300, w);
    EXPECT_EQ(200, h);
    DeleteFileA(empty.c_str());
    DeleteFileA(notes.c_str());
}

TEST_F(Attach, FailuresLeaveNothingToSend)
{
    CStringArray paths, prepared;
    paths.Add(Fixture("plain.bmp").c_str());
    // The good bitmap stands before the missing file, so there is finished work to undo when the
    // second entry fails.
    paths.Add((m_present + "_gone.jpg").c_str());
    AttachOptions options;
    UINT error;
    EXPECT_FALSE(PrepareAttachmentFiles(paths, m_present.c_str(), options, nullptr, nullptr, prepared, error));
    EXPECT_EQ(10115u, error);
    EXPECT_EQ(0, (int)prepared.GetSize());
    // The list alone is not enough: the copy made for the first entry must be gone from the folder
    // too.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((m_present + "\\plain.bmp").c_str()));

    // No Present folder, and Cancel.
    paths.RemoveAt(1);
    // Only the good bitmap is left in the list, so this failure comes from the empty folder name.
    EXPECT_FALSE(PrepareAttachmentFiles(paths, "", options, nullptr, nullptr, prepared, error));
    EXPECT_EQ(10115u, error);
    EXPECT_FALSE(PrepareAttachmentFiles(paths, m_present.c_str(), options, CancelAtOnce, nullptr, prepared, error));
    // A cancel returns FALSE with error 0, which tells it from a failure that has a message to
    // show. `error` still held 10115 from the call before, so the 0 is set by this one.
    EXPECT_EQ(0u, error);
}
