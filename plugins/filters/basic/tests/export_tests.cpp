// Export Frame: a movie frame saved through the export plug-ins of the
// test folder's Plugins (JPEG at the three qualities of the save dialog's
// setting), bad format indexes, and a cancelled save dialog. The files
// are read back by ImageMagick, ffmpeg and exiftool (check_exports.py).
#include <gtest/gtest.h>
#include <kemmovie.h>
#include <plghub1.h>
#include <modal.h>
#include "basic.h"
#include "pictures.h"

namespace {

std::string OutPath(const std::string& name)
{
    std::string p = FixturePath(name);
    return p.replace(p.find("fixtures\\"), 9, "out\\");
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The movie's picture at one second as a 32-bit DIB section.
HBITMAP FrameAtOneSecond(const std::string& movie)
{
    KemMovie m = nullptr;
    if (KemNewMovieFromFile(movie.c_str(), &m) != KEMMOVIE_OK)
        return nullptr;
    KemMovieInfo info = {};
    HGLOBAL dib = nullptr;
    HBITMAP result = nullptr;
    if (KemGetMovieInfo(m, &info) == KEMMOVIE_OK && KemGetMovieFrame(m, info.timeScale, 0, 0, &dib) == KEMMOVIE_OK) {
        const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)GlobalLock(dib);
        void* bits = nullptr;
        result = CreateDIBSection(nullptr, (const BITMAPINFO*)h, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (result)
            memcpy(bits, h + 1, (size_t)h->biWidth * h->biHeight * 4);
        GlobalUnlock(dib);
        GlobalFree(dib);
    }
    KemDisposeMovie(m);
    return result;
}

class ExportFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        KemMovieInitialize();
        CreateDirectoryA(OutPath("").c_str(), nullptr);
    }
    static void TearDownTestSuite() { KemMovieTerminate(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_module.Init(nullptr));
        m_frame = FrameAtOneSecond(FixturePath("smooth.mov"));
        ASSERT_NE(nullptr, m_frame);
        ASSERT_TRUE(GetObjectA(m_frame, sizeof m_ds, &m_ds));
    }
    void TearDown() override
    {
        DeleteObject(m_frame);
        m_module.Exit();
    }
    // The export format whose extensions name JPEG, -1 when none.
    static int JpegFormat(CMediaExportPlgMgr* mgr)
    {
        for (int i = 0; i < mgr->GetSupportImageFormatCount(); ++i) {
            PLGIXP_FORMATINFO f = {};
            f.dwSize = sizeof f;
            if (mgr->GetSupportImageFormatInfo(i, &f) && f.lpszExtension && strstr(f.lpszExtension, "jpg"))
                return i;
        }
        return -1;
    }

    CIFPMBasic m_module{nullptr};
    HBITMAP m_frame = nullptr;
    DIBSECTION m_ds = {};
};

// The frame saved as JPEG at 97, 91 and 88 (check_exports.py reads the
// quality, the size, the pixels against ffmpeg's frame and the
// orientation); a format index below 0 writes nothing. The frame is left
// as it was.
TEST_F(ExportFrame, SavesTheFrameAtEachQualityAndRefusesNoFormat)
{
    CIFPImageSaver saver(nullptr);
    ASSERT_TRUE(saver.Initialize());
    CPlgSupervisor* sup = CPlgSupervisor::GetInstance();
    sup->InitPluginManager();
    const int jpeg = JpegFormat(sup->GetMediaExportPlgMgrPtr(INFINITE));
    sup->Release();
    ASSERT_GE(jpeg, 0) << "no JPEG export plug-in in Plugins";
    const std::vector<BYTE> before = FltTestBytes(m_frame);
    for (int q : {97, 91, 88}) {
        const std::string out = OutPath("frame" + std::to_string(q) + ".jpg");
        DeleteFileA(out.c_str());
        EXPECT_TRUE(saver.Save(jpeg, out.c_str(), &m_ds.dsBmih, m_ds.dsBm.bmBits, 0x256, q, 0)) << GetLastError();
        EXPECT_TRUE(Exists(out)) << q;
        EXPECT_STREQ(out.c_str(), saver.GetDefaultName());
    }
    EXPECT_EQ(nullptr, saver.GetProgress());
    const std::string none = OutPath("frame_none.jpg");
    DeleteFileA(none.c_str());
    for (int bad : {-1, -2, INT_MIN}) {
        SetLastError(0);
        EXPECT_FALSE(saver.Save(bad, none.c_str(), &m_ds.dsBmih, m_ds.dsBm.bmBits, 0x256, 97, 0)) << bad;
        EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError()) << bad;
        EXPECT_FALSE(Exists(none)) << bad;
    }
    EXPECT_EQ(before, FltTestBytes(m_frame));
}

// Cancelling the save dialog saves nothing and says nothing; the host gets
// its frame back.
TEST_F(ExportFrame, CancelledDialogShowsNoMessageAndReturnsTheFrame)
{
    CPFltBase* f = FindFilter(m_module, PLGFLT_KIND_EXPORTFRAME);
    ASSERT_NE(nullptr, f);
    std::string name;
    bool message = false;
    WhenDialogShows([&](HWND dialog) {
        char text[MAX_PATH] = "";
        GetWindowTextA(GetDlgItem(dialog, 2000), text, sizeof text);
        name = text;
        WhenDialogShows(
            [&](HWND box) {
                message = true;
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            },
            dialog);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    const std::vector<BYTE> before = FltTestBytes(m_frame);
    EXPECT_EQ(m_frame, f->ApplyFilter(m_frame, nullptr, nullptr, 0));
    WhenDialogShows(nullptr);
    EXPECT_FALSE(message);
    // The dialog offered the filter's name as the file name.
    EXPECT_EQ("Export Frame", name);
    EXPECT_EQ(before, FltTestBytes(m_frame));
}

}  // namespace
