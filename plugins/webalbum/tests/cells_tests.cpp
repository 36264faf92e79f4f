// Pictures going into and out of the album's cells through the real import,
// export and filter plug-ins: what a cell reads of a file (thumbnail, date,
// comment, orientation) including the Exif items other programs leave, raw
// pictures published upright, the source held open, turning, the editor's
// copy, and removing.
#include <gtest/gtest.h>
#include <albummodel.h>
#include <albumwriter.h>
#include <fnputil.h>
#include <plghub1.h>
#include "picturesize.h"

#include <algorithm>
#include <deque>
#include <string.h>
#include <string>
#include <vector>

namespace {

const std::string FIX = "fixtures\\";

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A model whose questions are recorded and answered from a list.
class AskingModel : public CWebAlbumModel {
public:
    std::vector<UINT> asked;
    std::deque<int> answers;
    int Ask(UINT textId, UINT) override
    {
        asked.push_back(textId);
        if (answers.empty())
            return IDOK;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
};

class Cells : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sv = CPlgSupervisor::GetInstance();
        m_sv->InitPluginManager();
        m_importer = m_sv->GetMediaImportPlgMgrPtr(INFINITE);
        LOGFONTA font = {};
        strcpy(font.lfFaceName, "Arial");
        ASSERT_TRUE(m_model.Init("Title\r\n", "Type in the description\r\n", font));
        m_model.SetManagers(m_importer, m_sv->GetMediaExportPlgMgrPtr(INFINITE));
        m_model.SetResourceModule(GetModuleHandleA(NULL));
    }
    void TearDown() override { m_sv->Release(); }

    int Add(const std::string& name, int start = 0, BOOL replace = FALSE)
    {
        return m_model.AddImageFile((FIX + name).c_str(), start, replace);
    }
    // The size the import plug-ins read of a file.
    SIZE SizeOf(const char* path) { return PictureSize(m_importer, path); }
    static SIZE ThumbOf(const WEBALBUM_CELL* cell)
    {
        return SIZE{cell->pThumbHeader->biWidth, cell->pThumbHeader->biHeight};
    }
    // A copy of a fixture that the test may lock, change or delete.
    std::string Copy(const std::string& name)
    {
        std::string path = "out\\" + name;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_TRUE(CopyFileA((FIX + name).c_str(), path.c_str(), FALSE));
        return path;
    }

    CPlgSupervisor* m_sv = nullptr;
    CMediaImportPlgMgr* m_importer = nullptr;
    AskingModel m_model;
};

}  // namespace

TEST_F(Cells, AddingReadsThePictureAndItsItems)
{
    struct Case {
        const char* file;
        SIZE thumb;
        int orientation;
        const char* date;       // nullptr: no date item
        const char* comment;    // nullptr: no comment item
    } cases[] = {
        {"orient6.jpg", {90, 120}, 6, nullptr, nullptr},   // 1200 x 900 shown upright
        {"orient3.jpg", {160, 120}, 3, nullptr, nullptr},
        {"portrait.jpg", {90, 120}, 1, nullptr, nullptr},
        {"small.jpg", {100, 80}, 1, nullptr, nullptr},
        {"strip.jpg", {160, 1}, 1, nullptr, nullptr},
        {"crafted.jpg", {64, 48}, 1, "2003/01/02", "<script>alert(1)</script>\" onerror=\"alert(2)</TD>"},
        {"baddate.jpg", {64, 48}, 1, "", nullptr},
        {"garbagedate.jpg", {64, 48}, 1, "", nullptr},
        {"shortdate.jpg", {64, 48}, 1, "", nullptr},
        {"comment0.jpg", {64, 48}, 1, nullptr, nullptr},  // a comment of its code alone is none
        {"comment8.jpg", {64, 48}, 1, nullptr, nullptr},
        {"commentnul.jpg", {64, 48}, 1, nullptr, "first"},
    };
    int k = 0;
    for (const Case& c : cases) {
        m_model.SelectCell(0);
        ASSERT_EQ(Add(c.file, k), k) << c.file;
        WEBALBUM_CELL* cell = m_model.GetCell(k);
        EXPECT_EQ(ThumbOf(cell).cx, c.thumb.cx) << c.file;
        EXPECT_EQ(ThumbOf(cell).cy, c.thumb.cy) << c.file;
        EXPECT_EQ(cell->pThumbHeader->biBitCount, 32);
        EXPECT_EQ(cell->nOrientation, c.orientation) << c.file;
        if (c.date)
            EXPECT_STREQ(cell->lpszShotDate, c.date) << c.file;
        else
            EXPECT_EQ(cell->lpszShotDate, nullptr) << c.file;
        if (c.comment)
            EXPECT_STREQ(cell->lpszComment, c.comment) << c.file;
        else
            EXPECT_EQ(cell->lpszComment, nullptr) << c.file;
        EXPECT_STREQ(cell->lpszSourcePath, (FIX + c.file).c_str());
        EXPECT_STREQ(cell->lpszPublishPath, cell->lpszSourcePath);
        ++k;
    }
    EXPECT_EQ(m_model.GetImageCount(), k);
    EXPECT_EQ(m_model.GetCellCount(), 2 * 9);
    EXPECT_TRUE(m_model.m_bModified);

    // An odd-length UNICODE comment and 65,536 bytes of comment are read
    // within their bounds.
    ASSERT_GE(Add("commentodd.jpg", k), 0);
    ASSERT_NE(m_model.GetCell(k)->lpszComment, nullptr);
    EXPECT_LE(strlen(m_model.GetCell(k)->lpszComment), 5u);
    ASSERT_GE(Add("comment64k.tif", k + 1), 0);
    EXPECT_LE(strlen(m_model.GetCell(k + 1)->lpszComment), 65536u);
}

TEST_F(Cells, WhatIsNoPictureIsRefused)
{
    struct Case {
        const char* file;
        DWORD error;        // 0: any error but ERROR_CANCELLED
    } cases[] = {
        {"IMG_1.WAV", ERROR_CANCELLED},   // the sound of a picture: stop without a message
        {"notes.txt", 0},
        {"missing.jpg", 0},
        {"liar.bmp", 0},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(Add(c.file, 9), -1) << c.file;
        if (c.error)
            EXPECT_EQ(GetLastError(), c.error) << c.file;
        else
            EXPECT_NE(GetLastError(), (DWORD)ERROR_CANCELLED) << c.file;
        // A cell appended for the file is taken back.
        EXPECT_EQ(m_model.GetCellCount(), 9) << c.file;
        EXPECT_EQ(m_model.GetPageCount(), 1);
    }
    std::string longName(300, 'a');
    EXPECT_EQ(m_model.AddImageFile(longName.c_str(), 0, FALSE), -1);
    EXPECT_EQ(m_model.GetImageCount(), 0);
    EXPECT_FALSE(m_model.m_bModified);
}

TEST_F(Cells, CellsAreChosenFromTheStart)
{
    for (int k = 0; k < 9; ++k)
        ASSERT_EQ(Add("small.jpg", 0), k);
    // A full album grows by a cell and a page.
    EXPECT_EQ(Add("base.jpg", 8), 9);
    EXPECT_EQ(m_model.GetCellCount(), 18);
    EXPECT_EQ(m_model.GetPageCount(), 2);
    // Without replacing, the first free cell from the start; with it, the
    // start cell itself.
    EXPECT_EQ(Add("base.jpg", 3), 10);
    EXPECT_EQ(Add("portrait.jpg", 3, TRUE), 3);
    EXPECT_EQ(ThumbOf(m_model.GetCell(3)).cy, 120);
    // Past the end: a cell appended there.
    EXPECT_EQ(Add("base.jpg", 40), 18);
    EXPECT_EQ(m_model.GetCellCount(), 27);
}

// The raw picture is published as the upright JPEG decoded from it, so
// nothing turns it again.
TEST_F(Cells, RawPicturesArePublishedUpright)
{
    ASSERT_EQ(Add("colour_rggb.krf"), 0);
    WEBALBUM_CELL* cell = m_model.GetCell(0);
    EXPECT_EQ(cell->nOrientation, 1);
    EXPECT_STRNE(cell->lpszPublishPath, cell->lpszSourcePath);
    CString work;
    ASSERT_TRUE(GetWebAlbumWorkFolder(work));
    EXPECT_EQ(_strnicmp(cell->lpszPublishPath, work, work.GetLength()), 0) << cell->lpszPublishPath;
    // Stored 36 x 33 with orientation 6: upright 33 x 36.
    SIZE published = SizeOf(cell->lpszPublishPath);
    EXPECT_EQ(published.cx, 33);
    EXPECT_EQ(published.cy, 36);
    EXPECT_EQ(ThumbOf(cell).cx, 33);
    EXPECT_EQ(ThumbOf(cell).cy, 36);
    CreateDirectoryA("albums", NULL);
    const char* folder = "albums\\raw";
    CWebAlbumWriter cleaner(nullptr, nullptr);
    cleaner.DeleteAlbumFolder(folder);
    ASSERT_TRUE(m_model.WriteAlbum(folder, nullptr, 0));
    SIZE page = SizeOf("albums\\raw\\image\\image1.jpg");
    EXPECT_EQ(page.cx, 33);
    EXPECT_EQ(page.cy, 36);
    EXPECT_TRUE(cleaner.DeleteAlbumFolder(folder));
}

// The eight orientations, mirrored ones too, through the whole road: the
// cells' thumbnails and the album's pictures and thumbnails upright
// (check_album.py compares them with ImageMagick's -auto-orient).
TEST_F(Cells, AnAlbumOfEveryOrientation)
{
    for (int o = 1; o <= 8; ++o) {
        ASSERT_EQ(Add("orient" + std::to_string(o) + ".jpg", o - 1), o - 1) << o;
        const WEBALBUM_CELL* cell = m_model.GetCell(o - 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->nOrientation, o);
        // Stored 1200 x 900: upright 900 x 1200 for 5 to 8.
        EXPECT_EQ(ThumbOf(cell).cx, o >= 5 ? 90 : 160) << o;
        EXPECT_EQ(ThumbOf(cell).cy, 120) << o;
    }
    CreateDirectoryA("albums", NULL);
    const char* folder = "albums\\orientations";
    CWebAlbumWriter cleaner(nullptr, nullptr);
    cleaner.DeleteAlbumFolder(folder);
    ASSERT_TRUE(m_model.WriteAlbum(folder, nullptr, 0));
    for (int o = 1; o <= 8; ++o) {
        SIZE page = SizeOf(("albums\\orientations\\image\\image" + std::to_string(o) + ".jpg").c_str());
        EXPECT_EQ(page.cx, o >= 5 ? 600 : 800) << o;
        EXPECT_EQ(page.cy, o >= 5 ? 800 : 600) << o;
    }
}

// While a picture is in the album no other program may change or delete
// its file; once its cell is emptied it may.
TEST_F(Cells, TheSourceIsHeldWhileInTheAlbum)
{
    std::string path = Copy("small.jpg");
    ASSERT_EQ(m_model.AddImageFile(path.c_str(), 0, FALSE), 0);
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0,
                                NULL);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE)
        CloseHandle(writer);
    EXPECT_TRUE(m_model.ClearCell(0));
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST_F(Cells, TurningFollowsTheOrientationTable)
{
    ASSERT_EQ(Add("small.jpg"), 0);
    ASSERT_EQ(Add("orient6.jpg"), 1);
    m_model.SelectCell(0);
    m_model.m_bModified = FALSE;
    ASSERT_TRUE(m_model.RotateSelection(90));
    EXPECT_EQ(ThumbOf(m_model.GetCell(0)).cx, 80);
    EXPECT_EQ(ThumbOf(m_model.GetCell(0)).cy, 100);
    EXPECT_EQ(m_model.GetCell(0)->nOrientation, 6);
    EXPECT_TRUE(m_model.m_bModified);
    ASSERT_TRUE(m_model.RotateSelection(90));
    EXPECT_EQ(m_model.GetCell(0)->nOrientation, 3);
    m_model.SelectCell(1);
    ASSERT_TRUE(m_model.RotateSelection(270));
    EXPECT_EQ(m_model.GetCell(1)->nOrientation, 1);
    // The picture files are not touched.
    EXPECT_STREQ(m_model.GetCell(1)->lpszPublishPath, (FIX + "orient6.jpg").c_str());
    m_model.SelectPage(0);
    EXPECT_FALSE(m_model.RotateSelection(90));
}

// Only a pending turn is written out, into a file of the work folder; the
// source stays as it is.
TEST_F(Cells, BakingWritesOnlyPendingTurns)
{
    ASSERT_EQ(Add("small.jpg"), 0);
    ASSERT_EQ(Add("orient6.jpg"), 1);
    WEBALBUM_CELL* upright = m_model.GetCell(0);
    EXPECT_TRUE(m_model.BakeRotation(upright));
    EXPECT_STREQ(upright->lpszPublishPath, upright->lpszSourcePath);
    EXPECT_EQ(upright->nOrientation, 1);

    WEBALBUM_CELL* turned = m_model.GetCell(1);
    std::string before = (FIX + "orient6.jpg");
    ULONGLONG size = GetFileSizeOf(before.c_str());
    ASSERT_TRUE(m_model.BakeRotation(turned));
    EXPECT_EQ(turned->nOrientation, 1);
    EXPECT_STRNE(turned->lpszPublishPath, turned->lpszSourcePath);
    SIZE baked = SizeOf(turned->lpszPublishPath);
    EXPECT_EQ(baked.cx, 900);
    EXPECT_EQ(baked.cy, 1200);
    EXPECT_EQ(GetFileSizeOf(before.c_str()), size);
    // A second bake has nothing left to turn.
    std::string path = turned->lpszPublishPath;
    EXPECT_TRUE(m_model.BakeRotation(turned));
    EXPECT_EQ(path, turned->lpszPublishPath);
}

TEST_F(Cells, TheEditorsCopyIsAdoptedOnlyWhenSaved)
{
    ASSERT_EQ(Add("orient8.jpg"), 0);
    m_model.SelectCell(0);
    char copy[261] = "";
    ASSERT_TRUE(m_model.PrepareEditCopy(copy));
    EXPECT_TRUE(Exists(copy));
    EXPECT_EQ(m_model.GetCell(0)->nOrientation, 1);   // turned upright for the editor
    EXPECT_TRUE(m_model.OnEditorClosed(FALSE));
    EXPECT_FALSE(Exists(copy));
    EXPECT_FALSE(m_model.OnEditorClosed(FALSE));      // nothing pending

    ASSERT_TRUE(m_model.PrepareEditCopy(copy));
    // The editor saves another picture over the copy.
    ASSERT_TRUE(CopyFileA((FIX + "small.jpg").c_str(), copy, FALSE));
    m_model.m_bModified = FALSE;
    ASSERT_TRUE(m_model.OnEditorClosed(TRUE));
    WEBALBUM_CELL* cell = m_model.GetCell(0);
    EXPECT_STREQ(cell->lpszPublishPath, copy);
    EXPECT_STREQ(cell->lpszSourcePath, (FIX + "orient8.jpg").c_str());
    EXPECT_EQ(ThumbOf(cell).cx, 100);
    EXPECT_EQ(ThumbOf(cell).cy, 80);
    EXPECT_TRUE(m_model.m_bModified);
    EXPECT_EQ(m_model.GetImageCount(), 1);

    m_model.SelectCell(3);
    EXPECT_FALSE(m_model.PrepareEditCopy(copy));
}

TEST_F(Cells, RemovingAsksWhatTheSelectionNeeds)
{
    // Nothing to remove: said once, nothing changes.
    m_model.SelectCell(4);
    EXPECT_TRUE(m_model.RemoveSelection());
    EXPECT_EQ(m_model.asked, (std::vector<UINT>{10147}));
    EXPECT_FALSE(m_model.m_bModified);

    // Selected cells are emptied where they are.
    ASSERT_EQ(Add("small.jpg"), 0);
    ASSERT_EQ(Add("base.jpg"), 1);
    m_model.SelectCells({0});
    EXPECT_TRUE(m_model.RemoveSelection());
    EXPECT_FALSE(m_model.CellHasImage(0));
    EXPECT_TRUE(m_model.CellHasImage(1));
    EXPECT_EQ(m_model.GetCellCount(), 9);

    // The only page with a background: No keeps the background, the page
    // is emptied all the same.
    m_model.asked.clear();
    m_model.SetBackgroundColor(RGB(0, 0, 255));
    m_model.SelectPage(0);
    m_model.answers = {IDNO};
    EXPECT_TRUE(m_model.RemoveSelection());
    EXPECT_EQ(m_model.asked, (std::vector<UINT>{10015}));
    EXPECT_EQ(m_model.GetSettings()->crBackground, RGB(0, 0, 255));
    EXPECT_EQ(m_model.GetImageCount(), 0);
    m_model.answers = {IDYES};
    EXPECT_TRUE(m_model.RemoveSelection());
    EXPECT_EQ(m_model.GetSettings()->crBackground, RGB(255, 255, 255));

    // The selected last page of three goes; the selection moves to the
    // page before it and the first shown page follows.
    m_model.AddPage();
    m_model.AddPage();
    m_model.SetFirstPage(2);
    m_model.SelectPage(2);
    EXPECT_TRUE(m_model.RemoveSelection());
    EXPECT_EQ(m_model.GetPageCount(), 2);
    EXPECT_EQ(m_model.GetCellCount(), 18);
    EXPECT_EQ(m_model.GetSelection()[0].nPage, 1);
    EXPECT_EQ(m_model.GetFirstPage(), 1);
}

// A published file that another program holds or has deleted fails the
// album, and nothing of it is left behind.
TEST_F(Cells, ALockedOrDeletedPublishedFileFailsTheAlbum)
{
    CreateDirectoryA("albums", NULL);
    ASSERT_EQ(Add("orient6.jpg"), 0);
    m_model.SelectCell(0);
    char copy[261] = "";
    ASSERT_TRUE(m_model.PrepareEditCopy(copy));   // the baked picture is published from the work folder
    std::string published = m_model.GetCell(0)->lpszPublishPath;
    HANDLE lock = CreateFileA(published.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(m_model.WriteAlbum("albums\\locked", nullptr, 0));
    EXPECT_FALSE(Exists("albums\\locked"));
    CloseHandle(lock);
    ASSERT_TRUE(DeleteFileA(published.c_str()));
    EXPECT_FALSE(m_model.WriteAlbum("albums\\deleted", nullptr, 0));
    EXPECT_FALSE(Exists("albums\\deleted"));
    // A target on a drive that does not exist makes nothing.
    EXPECT_FALSE(m_model.WriteAlbum("Q:\\nowhere\\album", nullptr, 0));
    m_model.OnEditorClosed(FALSE);
}

// A volume that fills up half way through the album fails it, and nothing
// of it is left behind. T: is a 4 MB memory volume in the test prefix;
// a filler leaves it room for part of the album only.
TEST_F(Cells, AFullVolumeFailsTheAlbum)
{
    ULARGE_INTEGER freeBytes;
    if (!GetDiskFreeSpaceExA("T:\\", &freeBytes, nullptr, nullptr) || freeBytes.QuadPart > (64u << 20))
        GTEST_SKIP() << "T: is not a small volume here";
    ASSERT_EQ(Add("orient6.jpg"), 0);
    const char* filler = "T:\\album-filler.bin";
    HANDLE h = CreateFileA(filler, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::vector<char> zeros(4096);
    ULONGLONG room = freeBytes.QuadPart > 8192 ? freeBytes.QuadPart - 8192 : 0;
    for (ULONGLONG done = 0; done < room;) {
        DWORD part = (DWORD)std::min<ULONGLONG>(room - done, zeros.size()), wrote = 0;
        if (!WriteFile(h, zeros.data(), part, &wrote, NULL) || wrote == 0)
            break;
        done += wrote;
    }
    CloseHandle(h);
    EXPECT_FALSE(m_model.WriteAlbum("T:\\album", nullptr, 0));
    EXPECT_FALSE(Exists("T:\\album"));
    EXPECT_TRUE(DeleteFileA(filler));
}

// A target on a volume that refuses writes fails the album cleanly. U: is
// a read-only memory volume in the test prefix.
TEST_F(Cells, AReadOnlyVolumeFailsTheAlbum)
{
    HANDLE probe = CreateFileA("U:\\probe.txt", GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, NULL);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        GTEST_SKIP() << "U: takes writes here";
    }
    if (GetFileAttributesA("U:\\") == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no U: here";
    ASSERT_EQ(Add("orient6.jpg"), 0);
    EXPECT_FALSE(m_model.WriteAlbum("U:\\album", nullptr, 0));
    EXPECT_FALSE(Exists("U:\\album"));
}
