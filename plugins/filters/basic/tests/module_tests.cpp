// The module of IFP_Basic as the filter manager sees it, and Rotate and
// Resize applied with blocks as hosts without a pane apply them.
#include <gtest/gtest.h>
#include <plghub2.h>
#include "basic.h"
#include "pictures.h"

namespace {

// Checks the filters along two routes: BasicModule drives a CIFPMBasic object directly, while the
// FilterManager tests reach the filters through CImageFilterPlgMgr, looked up by kind. kFilters
// holds the identity expected from each filter and serves both routes. The picture tests pass
// small blocks, compare the results with stored bitmaps or expected error codes, and use byte
// copies taken beforehand to show that the input was not changed.
struct Identity {
    DWORD kind, icon, group;
    UINT name;
    DWORD flags;
};

// In the module's list order.
const Identity kFilters[] = {
    {14, 13, 48, 20049, 0x1 | 0x100 | 0x40000 | 0x100000 | 0x200000},
    {10, 9, 48, 20051, 0x1 | 0x100 | 0x40000 | 0x100000 | 0x200000},
    {13, 12, 48, 20088, 0x1 | 0x100 | 0x40000 | 0x100000 | 0x200000},
    {31, 18, 32, 20127, 0x8 | 0x100 | 0x8000 | 0x10000 | 0x40000 | 0x80000 | 0x100000 | 0x200000},
    {16, 15, 48, 0, 0x1 | 0x100 | 0x40000 | 0x100000 | 0x200000},
    {2, 2, 32, 20221, 0x8 | 0x100 | 0x200000},
    {12, 11, 48, 20245, 0x1 | 0x100 | 0x40000 | 0x100000 | 0x200000},
    {22, 17, 64, 20332, 0x1 | 0x20 | 0x40000 | 0x100000 | 0x200000},
    {3, 3, 32, 20449, 0x8 | 0x100},
    {1, 1, 32, 20454, 0x8 | 0x20 | 0x100 | 0x200 | 0x200000},
    {11, 10, 48, 20260, 0x1 | 0x100 | 0x200 | 0x200000},
    {20, 16, 64, 20494, 0x1 | 0x20 | 0x40000 | 0x100000 | 0x200000},
    {15, 14, 48, 20497, 0x1 | 0x100 | 0x40000 | 0x100000 | 0x200000},
    {4, 4, 32, 20278, 0x8 | 0x100},
    {7, 7, 32, 20187, 0x1 | 0x200},
    {8, 8, 32, 20138, 0x20 | 0x200 | 0x400000},
};
// Entry i belongs to entry i of kFilters and is what GetFilterParams returns for a null block.
// Index 8 is Resize with 20 bytes, index 9 is Rotate with 8. A filter added to the module needs
// its row in both tables at the same place.
const DWORD kBlockSizes[] = {8, 12, 16, 0, 8, 12, 8, 0, 20, 8, 16, 0xFFFFFFFF, 8, sizeof(_tagFltTextParam), 0, 0};

// Before the first Init the count is -1 and nothing can be enumerated, and Exit has to bring the
// module back to that count. The second round shows that the filters can be made anew after they
// were deleted.
TEST(BasicModule, ListsItsFiltersInOrderOnceAndAgainAfterExit)
{
    CIFPMBasic module(nullptr);
    EXPECT_EQ(-1, module.GetCount());
    EXPECT_EQ(nullptr, module.EnumInstance(1));
    EXPECT_EQ(FLT_E_NOTINITIALIZED, GetLastError());
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(module.Init(nullptr));
        ASSERT_TRUE(module.Init(nullptr));   // a second Init makes nothing
        ASSERT_EQ(16, module.GetCount());
        for (int i = 0; i < 16; ++i) {
            // The argument 1 starts the list and 0 moves on, so exactly sixteen calls use it up
            // and the call after the loop must report ERROR_NO_MORE_ITEMS.
            CPFltBase* f = module.EnumInstance(i == 0 ? 1 : 0);
            ASSERT_NE(nullptr, f) << i;
            PLGFLT_FILTERINFO info = {};
            // A marker that is not zero, so that the check below can tell a filter that writes the
            // word from one that leaves it alone.
            info.dwReserved1 = 0x55;
            ASSERT_TRUE(f->GetFilterInfo(&info));
            EXPECT_EQ(kFilters[i].kind, info.dwKind) << i;
            EXPECT_EQ(kFilters[i].icon, info.dwIcon) << i;
            EXPECT_EQ(kFilters[i].group, info.dwGroup) << i;
            EXPECT_EQ(kFilters[i].name, info.nNameID) << i;
            EXPECT_EQ(kFilters[i].flags, info.dwFlags) << i;
            EXPECT_EQ(0u, info.dwReserved2) << i;
            // Only Rotate writes the first reserved word.
            EXPECT_EQ(kFilters[i].kind == 1 ? 0u : 0x55u, info.dwReserved1) << i;
            SetLastError(0);
            EXPECT_EQ(kBlockSizes[i], f->GetFilterParams(nullptr)) << i;
        }
        EXPECT_EQ(nullptr, module.EnumInstance(0));
        EXPECT_EQ((DWORD)ERROR_NO_MORE_ITEMS, GetLastError());
        ASSERT_TRUE(module.Exit());
        EXPECT_EQ(-1, module.GetCount());
    }
}

// Gives each test its own manager. TearDown also runs when the assertion in SetUp fails, so the
// manager is deleted in that case too.
class FilterManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_mgr = new CImageFilterPlgMgr;
        ASSERT_TRUE(m_mgr->InitManager());
    }
    void TearDown() override { delete m_mgr; }

    // The filled info is dropped, as these callers need only the handle, and they assert that it
    // is not null before they use it.
    HPLGFILTER Find(UINT kind)
    {
        PLGFLT_FILTERINFO info = {};
        return m_mgr->EnumFilter(&info, kind, 1);
    }

    CImageFilterPlgMgr* m_mgr = nullptr;
};

TEST_F(FilterManager, FindsEveryFilterOfThePlugInByKind)
{
    for (const Identity& id : kFilters) {
        PLGFLT_FILTERINFO info = {};
        HPLGFILTER f = m_mgr->EnumFilter(&info, id.kind, 1);
        ASSERT_NE(nullptr, f) << id.kind;
        // The kinds in kFilters all differ, so matching flags confirm that the lookup brought back
        // the intended filter and that its flags came through the manager unchanged.
        EXPECT_EQ(id.flags, info.dwFlags) << id.kind;
    }
}

// Rotate with {header, angle} and Resize with {header, width, height}:
// new pictures at the input's depth, the input left as it was.
TEST_F(FilterManager, TurnsAndScalesWithBlocksAtTheInputsDepth)
{
    HPLGFILTER rotate = Find(PLGFLT_KIND_ROTATE), resize = Find(PLGFLT_KIND_RESIZE);
    ASSERT_TRUE(rotate && resize);
    // Two pictures at two depths, each turned three ways and scaled to four sizes, make 28
    // results.
    for (const char* name : {"photo", "grad"}) {
        for (int bits : {24, 32}) {
            HBITMAP src = LoadPicture(std::string(name) + ".bmp", bits);
            ASSERT_NE(nullptr, src);
            const std::vector<BYTE> before = FltTestBytes(src);
            for (DWORD angle : {90u, 180u, 270u}) {
                // The first word is the header, which ApplyFilter in Rotate and Resize does not
                // read, so 0 will do.
                _tagFltRotateParam p = {0, angle};
                HBITMAP out = m_mgr->ApplyFilter(rotate, src, &p, nullptr, 0);
                ASSERT_NE(nullptr, out) << name << bits << " " << angle;
                EXPECT_NE(src, out);
                EXPECT_EQ(bits, PictureBits(out));
                // The stored name carries the angle but not the depth, so one expected picture,
                // such as photo_rot90.bmp, serves the 24-bit and the 32-bit result.
                Difference d = ComparePicture(out, std::string(name) + "_rot" + std::to_string(angle) + ".bmp");
                EXPECT_EQ("", d.what);
                EXPECT_EQ(0, d.mismatches) << name << bits << " " << angle;
                DeleteObject(out);
            }
            // A width of 23 at 24 bits has 69 bytes of pixels in a row of 72, so mistakes in the
            // row padding show up. 1 by 1 is the smallest size that Resize accepts.
            const SIZE sizes[] = {{23, 31}, {150, 101}, {1, 1}, {64, 5}};
            for (SIZE s : sizes) {
                // Three words, as the e-mail and album hosts pass them.
                LONG block[3] = {0, s.cx, s.cy};
                HBITMAP out = m_mgr->ApplyFilter(resize, src, block, nullptr, 0);
                ASSERT_NE(nullptr, out) << name << bits << " " << s.cx << "x" << s.cy;
                EXPECT_EQ(bits, PictureBits(out));
                Difference d = ComparePicture(
                    out, std::string(name) + "_size_" + std::to_string(s.cx) + "_" + std::to_string(s.cy) + ".bmp");
                EXPECT_EQ("", d.what);
                EXPECT_EQ(0, d.mismatches) << name << bits << " " << s.cx << "x" << s.cy;
                DeleteObject(out);
            }
            // Compared once after all seven operations, so a change made by any of them is caught,
            // though not which one made it.
            EXPECT_EQ(before, FltTestBytes(src));
            DeleteObject(src);
        }
    }
}

TEST_F(FilterManager, RefusesBadBlocksAndPicturesCleanly)
{
    HPLGFILTER rotate = Find(PLGFLT_KIND_ROTATE), resize = Find(PLGFLT_KIND_RESIZE);
    ASSERT_TRUE(rotate && resize);
    // The case of resizing to the same size repeats these 9 by 7 pixels, so the two must change
    // together.
    HBITMAP good = MakePicture(9, 7, 32);
    const std::vector<BYTE> before = FltTestBytes(good);
    // filter points to the handle variable, and all blocks have three words so that one table
    // serves both filters; Rotate does not read the third.
    struct Case {
        const char* what;
        HPLGFILTER* filter;
        LONG block[3];
        DWORD error;
    } cases[] = {
        {"rotate 0", &rotate, {0, 0, 0}, FLT_E_NOCHANGE},
        {"rotate 45", &rotate, {0, 45, 0}, ERROR_INVALID_PARAMETER},
        {"rotate 360", &rotate, {0, 360, 0}, ERROR_INVALID_PARAMETER},
        {"resize to the same size", &resize, {0, 9, 7}, FLT_E_NOCHANGE},
        {"resize to 0", &resize, {0, 0, 7}, ERROR_NOT_ENOUGH_MEMORY},
        {"resize negative", &resize, {0, 9, -4}, ERROR_NOT_ENOUGH_MEMORY},
        {"resize to 100000 square", &resize, {0, 100000, 100000}, ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the code left by the case before cannot pass for this
        // one's.
        SetLastError(0);
        EXPECT_EQ(nullptr, m_mgr->ApplyFilter(*c.filter, good, (void*)c.block, nullptr, 0)) << c.what;
        EXPECT_EQ(c.error, GetLastError()) << c.what;
    }
    EXPECT_EQ(before, FltTestBytes(good));

    // Pictures no filter takes: 8 and 16 bits, top-down, not a DIB.
    HDC screen = GetDC(nullptr);
    // The message in the loop below names the top-down picture by its index 2, so the order
    // counts. The last entry is a device-dependent bitmap, which has no DIB section behind it.
    HBITMAP bad[] = {MakePicture(9, 7, 8), MakePicture(9, 7, 16), MakePicture(9, -7, 32),
                     CreateCompatibleBitmap(screen, 9, 7)};
    ReleaseDC(nullptr, screen);
    for (HBITMAP b : bad) {
        ASSERT_NE(nullptr, b);
        const std::vector<BYTE> was = FltTestBytes(b);
        // The angle and the 4 by 4 size below are valid in themselves, so a refusal can come only
        // from the picture.
        _tagFltRotateParam r = {0, 90};
        LONG s[3] = {0, 4, 4};
        SetLastError(0);
        EXPECT_EQ(nullptr, m_mgr->ApplyFilter(rotate, b, &r, nullptr, 0)) << PictureBits(b) << " " << (b == bad[2] ? "top-down" : "other");
        EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
        SetLastError(0);
        EXPECT_EQ(nullptr, m_mgr->ApplyFilter(resize, b, s, nullptr, 0));
        EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
        EXPECT_EQ(was, FltTestBytes(b));
        DeleteObject(b);
    }
    // A picture of one pixel scales and turns without reading past it.
    HBITMAP one = MakePicture(1, 1, 24);
    // At 24 bits the single pixel fills 3 bytes of a 4-byte row. Enlarging it to 3 by 2 makes all
    // six new pixels come from that one.
    LONG s[3] = {0, 3, 2};
    HBITMAP big = m_mgr->ApplyFilter(resize, one, s, nullptr, 0);
    ASSERT_NE(nullptr, big);
    EXPECT_EQ(3, PictureSize(big).cx);
    DeleteObject(big);
    _tagFltRotateParam r = {0, 270};
    HBITMAP turned = m_mgr->ApplyFilter(rotate, one, &r, nullptr, 0);
    ASSERT_NE(nullptr, turned);
    // One pixel looks the same after any turn, so its first byte must survive.
    EXPECT_EQ(FltTestBytes(one)[0], FltTestBytes(turned)[0]);
    DeleteObject(turned);
    DeleteObject(one);
    DeleteObject(good);
}

}  // namespace
