// Albums written through the real import, export and filter plug-ins:
// the files an album holds, pictures turned upright and fitted, the
// unchanged copy, and what a failure or a cancel leaves behind (nothing of
// its own, and nothing of anyone else's removed). The published album is
// checked from outside afterwards (check_album.py).
#include <gtest/gtest.h>
#include <albumwriter.h>
#include <plghub1.h>
#include "picturesize.h"

#include <fstream>
#include <iterator>
#include <string.h>
#include <string>
#include <vector>

namespace {

const std::string FIX = "fixtures\\";
const std::string ALBUMS = "albums\\";

std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Removes a folder tree the test made.
void RemoveTree(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string path = folder + "\\" + name;
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// Cells with a small grey thumbnail each, published from fixture files.
struct Cells {
    BITMAPINFOHEADER thumb = {};
    std::vector<DWORD> pixels;
    std::vector<WEBALBUM_CELL> cells;
    std::vector<std::string> paths;
    Cells(const std::vector<std::pair<std::string, int>>& pictures, size_t count)
    {
        thumb.biSize = sizeof(thumb);
        thumb.biWidth = 40;
        thumb.biHeight = 30;
        thumb.biPlanes = 1;
        thumb.biBitCount = 32;
        pixels.assign(40 * 30, 0x00808080);
        cells.resize(count);
        paths.reserve(pictures.size());
        for (size_t k = 0; k < pictures.size(); ++k) {
            paths.push_back(pictures[k].first.empty() ? "" : FIX + pictures[k].first);
            if (pictures[k].first.empty())
                continue;
            cells[k].pThumbHeader = &thumb;
            cells[k].pThumbBits = reinterpret_cast<BYTE*>(pixels.data());
            cells[k].lpszPublishPath = &paths.back()[0];
            cells[k].nOrientation = pictures[k].second;
        }
    }
};

class Writer : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateDirectoryA(ALBUMS.c_str(), NULL);
        m_sv = CPlgSupervisor::GetInstance();
        m_sv->InitPluginManager();
        m_importer = m_sv->GetMediaImportPlgMgrPtr(INFINITE);
        m_exporter = m_sv->GetMediaExportPlgMgrPtr(INFINITE);
        ASSERT_NE(m_importer, nullptr);
        ASSERT_NE(m_exporter, nullptr);
        memset(&m_settings, 0, sizeof(m_settings));
        m_title = "Crafted <script>alert(1)</script>\r\nsecond";
        m_settings.lpszTitle = &m_title[0];
        strcpy(m_settings.lfTitle.lfFaceName, "Arial");
        m_settings.lfTitle.lfHeight = 260;
        strcpy(m_settings.lfDescription.lfFaceName, "Arial");
        m_settings.lfDescription.lfHeight = 120;
        m_settings.nThumbWidth = 80;
        m_settings.nThumbHeight = 60;
        m_settings.nRows = m_settings.nColumns = 2;
        m_settings.nImageWidth = m_settings.nImageHeight = 800;
        m_settings.byCaptionFlags = WEBALBUM_CAPTION_DATE | WEBALBUM_CAPTION_COMMENT;
        m_settings.crBackground = RGB(255, 255, 255);
    }
    void TearDown() override { m_sv->Release(); }

    BOOL Write(Cells& cells, const std::string& folder, WEBALBUMPROGRESSPROC progress = nullptr, LONG_PTR user = 0,
               CMediaExportPlgMgr* exporter = nullptr)
    {
        CWebAlbumWriter writer(m_importer, exporter ? exporter : m_exporter);
        writer.SetSettings(&m_settings, 1);
        for (WEBALBUM_CELL& cell : cells.cells)
            writer.AddCell(&cell);
        return writer.Write(folder.c_str(), progress, user);
    }

    // The size of a published picture as the import plug-ins read it.
    SIZE SizeOf(const std::string& path) { return PictureSize(m_importer, path.c_str()); }

    CPlgSupervisor* m_sv = nullptr;
    CMediaImportPlgMgr* m_importer = nullptr;
    CMediaExportPlgMgr* m_exporter = nullptr;
    WEBALBUM_SETTINGS m_settings;
    std::string m_title;
};

struct CancelAt {
    int step, calls;
};

int CancelAtStep(int step, int, LONG_PTR user)
{
    CancelAt* at = reinterpret_cast<CancelAt*>(user);
    ++at->calls;
    return step >= at->step;
}

}  // namespace

// The album the outside checks read: every orientation turned upright,
// the small upright JPEG copied unchanged, a turned 1600 x 1200 picture at
// 600 x 800 and a 10000 x 10 strip at 800 x 1.
TEST_F(Writer, PublishesEveryPictureUpright)
{
    std::string folder = ALBUMS + "fixtures";
    RemoveTree(folder);
    std::string comment = "<script>alert(2)</script>\" onerror=\"x</TD>";
    Cells cells({{"orient1.jpg", 1},
                 {"orient3.jpg", 3},
                 {"orient6.jpg", 6},
                 {"orient8.jpg", 8},
                 {"upright640.jpg", 1},
                 {"big6.jpg", 6},
                 {"strip.jpg", 1},
                 {"orient2.jpg", 2},
                 {"orient4.jpg", 4},
                 {"orient5.jpg", 5},
                 {"orient7.jpg", 7}},
                12);
    cells.cells[0].lpszComment = &comment[0];
    CancelAt never = {1000, 0};
    ASSERT_TRUE(Write(cells, folder, CancelAtStep, reinterpret_cast<LONG_PTR>(&never))) << GetLastError();
    EXPECT_EQ(never.calls, 1 + 2 + 11 * 3 + 21);  // the first call, then one after every action
    for (const char* file : {"index.html", "index2.html", "image1.html", "image7.html", "parts\\home0.jpg",
                             "parts\\browse3.jpg", "parts\\prev2.jpg", "parts\\next1.jpg"})
        EXPECT_TRUE(Exists(folder + "\\" + file)) << file;
    EXPECT_FALSE(Exists(folder + "\\image12.html"));
    EXPECT_FALSE(Exists(folder + "\\parts\\background.jpg"));
    EXPECT_EQ(ReadFile(folder + "\\image\\image5.jpg"), ReadFile(FIX + "upright640.jpg"));
    struct Expect {
        int n;
        LONG w, h;
    } sizes[] = {{1, 800, 600}, {2, 800, 600}, {3, 600, 800},  {4, 600, 800},  {5, 640, 480}, {6, 600, 800},
                 {7, 800, 1},   {8, 800, 600}, {9, 800, 600}, {10, 600, 800}, {11, 600, 800}};
    for (const Expect& e : sizes) {
        SIZE size = SizeOf(folder + "\\image\\image" + std::to_string(e.n) + ".jpg");
        EXPECT_EQ(size.cx, e.w) << e.n;
        EXPECT_EQ(size.cy, e.h) << e.n;
        SIZE thumb = SizeOf(folder + "\\thumbnail\\thumbnail" + std::to_string(e.n) + ".jpg");
        EXPECT_EQ(thumb.cx, 88) << e.n;
        EXPECT_EQ(thumb.cy, 66) << e.n;
    }
    std::string page = ReadFile(folder + "\\image6.html");
    EXPECT_NE(page.find("SRC=\"image/image6.jpg\" ALT=\"image6\" WIDTH=600 HEIGHT=800"), std::string::npos);
}

// An album written on a Slovak system (code page 1250): check_slovak.py
// reads its pages with html5lib and in Chromium by the charset they name.
TEST_F(Writer, SlovakAlbum)
{
    if (GetACP() != 1250)
        GTEST_SKIP() << "runs in the Slovak locale";
    std::string folder = ALBUMS + "slovak";
    RemoveTree(folder);
    // "Letn\xe9 fotky: \u010dere\u0161ne, \u017eeriav, \u013eal\u00eda" in code page 1250.
    m_title = "Letn\xe9 fotky: \xe8" "ere\x9ane, \x9e" "eriav, \xbe" "al\xed" "a";
    m_settings.lpszTitle = &m_title[0];
    std::string comment = "\xc8" "ierne more \x9a" "kola \x9d" "ah\xfa\xf2";
    Cells cells({{"orient1.jpg", 1}}, 4);
    cells.cells[0].lpszComment = &comment[0];
    ASSERT_TRUE(Write(cells, folder)) << GetLastError();
    EXPECT_NE(ReadFile(folder + "\\index.html").find("charset=windows-1250"), std::string::npos);
}

// A target that exists is left as it was; a cancel and a failure at any
// point remove what the write made and nothing else.
TEST_F(Writer, FailuresAndCancelsLeaveNoHalfAlbum)
{
    Cells cells({{"orient6.jpg", 6}, {"upright640.jpg", 1}}, 4);
    std::string existing = ALBUMS + "existing";
    RemoveTree(existing);
    CreateDirectoryA(existing.c_str(), NULL);
    std::ofstream(existing + "\\keep.txt") << "mine";
    EXPECT_FALSE(Write(cells, existing));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadFile(existing + "\\keep.txt"), "mine");
    EXPECT_FALSE(Exists(existing + "\\parts"));

    std::string cancelled = ALBUMS + "cancelled";
    for (int step : {0, 1, 4, 9, 21, 26, 27}) {
        RemoveTree(cancelled);
        CancelAt at = {step, 0};
        EXPECT_FALSE(Write(cells, cancelled, CancelAtStep, reinterpret_cast<LONG_PTR>(&at))) << step;
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANCELLED) << step;
        EXPECT_FALSE(Exists(cancelled)) << step;
    }

    // A published file that is gone, or whose header lies, fails the
    // album; so does a missing JPEG export format.
    std::string failed = ALBUMS + "failed";
    for (const char* bad : {"missing.jpg", "liar.bmp"}) {
        Cells broken({{"upright640.jpg", 1}, {bad, 6}}, 4);
        RemoveTree(failed);
        EXPECT_FALSE(Write(broken, failed)) << bad;
        EXPECT_FALSE(Exists(failed)) << bad;
    }
    RemoveTree(failed);
    CMediaExportPlgMgr noFormats;
    EXPECT_FALSE(Write(cells, failed, nullptr, 0, &noFormats));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(Exists(failed));
    // A background that can't be saved fails the album too.
    m_settings.hbmBackground = (HBITMAP)(INT_PTR)0x7654;  // no bitmap at all
    EXPECT_FALSE(Write(cells, failed));
    EXPECT_FALSE(Exists(failed));
    m_settings.hbmBackground = NULL;
}

TEST_F(Writer, SaveBitmapAsJpegNeedsAJpegFormat)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = 8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    ASSERT_NE(bitmap, nullptr);
    memset(bits, 0x40, 48 * 8);
    CWebAlbumWriter writer(m_importer, m_exporter);
    std::string path = ALBUMS + "saved.jpg";
    DeleteFileA(path.c_str());
    EXPECT_TRUE(writer.SaveBitmapAsJpeg(path.c_str(), bitmap));
    EXPECT_EQ(SizeOf(path).cx, 16);
    CMediaExportPlgMgr noFormats;
    CWebAlbumWriter bare(m_importer, &noFormats);
    SetLastError(0);
    EXPECT_FALSE(bare.SaveBitmapAsJpeg((ALBUMS + "none.jpg").c_str(), bitmap));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(Exists(ALBUMS + "none.jpg"));
    EXPECT_FALSE(writer.SaveBitmapAsJpeg(path.c_str(), NULL));
    DeleteObject(bitmap);
}
