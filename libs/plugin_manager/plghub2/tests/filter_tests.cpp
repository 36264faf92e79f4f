/*
 * Drives CImageFilterPlgMgr with the plug-ins IFP_TestA.kpl and IFP_TestB.kpl, which have to be
 * where the manager looks for them. Filters are found by enumerating a kind and matching the
 * module that brings them, then applied to small blank pictures whose size shows what was done.
 * The plug-ins note their starts, ends and runs in a shared log; the tests read a count beforehand
 * and compare the difference, so earlier notes do not matter. The second test checks how two
 * managers share one loaded module.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include <plghub2.h>
#include "../../plghub1/tests/plgtestlog.h"

static SIZE PictureSize(HBITMAP hImage)
{
    // Zeroed first, so a handle that is no bitmap gives the size 0 by 0.
    BITMAP bm = {};
    GetObject(hImage, sizeof(bm), &bm);
    return {bm.bmWidth, bm.bmHeight};
}

static HBITMAP NewPicture(int cx, int cy)
{
    // The pixels are never written, since the tests look at sizes and handles alone. The caller
    // deletes the picture.
    BITMAPINFO bmi = {};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pBits = nullptr;
    return CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
}

// The filters of a kind, in the manager's order, and the last error that
// ended the enumeration.
static std::vector<HPLGFILTER> FiltersOf(CImageFilterPlgMgr& manager, UINT nKind, DWORD* pdwEnd)
{
    std::vector<HPLGFILTER> filters;
    // A last argument of 1 starts the enumeration anew and 0 goes on from the filter before. The
    // last error is read straight after the loop, before another call can replace it.
    for (HPLGFILTER h = manager.EnumFilter(nullptr, nKind, 1); h; h = manager.EnumFilter(nullptr, nKind, 0))
        filters.push_back(h);
    *pdwEnd = GetLastError();
    return filters;
}

// The filter of a kind that a test plug-in brings.
static HPLGFILTER TestFilter(CImageFilterPlgMgr& manager, UINT nKind, const char* lpszModule)
{
    DWORD dwEnd;
    // Other plug-ins may offer the same kind, so the resource module decides. GetModuleHandleA
    // takes no reference, so this search does not keep the plug-in loaded.
    for (HPLGFILTER h : FiltersOf(manager, nKind, &dwEnd)) {
        PLGFLT_FILTERINFO info = {};
        if (manager.GetFilterInfo(h, &info) && info.hResource == GetModuleHandleA(lpszModule))
            return h;
    }
    return nullptr;
}

TEST(ImageFilterPlgMgr, FindsFiltersByKindAndAppliesThem)
{
    CImageFilterPlgMgr manager;
    ASSERT_TRUE(manager.InitManager());
    HPLGFILTER hRotate = TestFilter(manager, PLGFLT_KIND_ROTATE, "IFP_TestA.kpl");
    ASSERT_NE(hRotate, nullptr);
    PLGFLT_FILTERINFO info = {};
    ASSERT_NE(manager.EnumFilter(&info, PLGFLT_KIND_ROTATE, 1), nullptr);
    EXPECT_EQ(info.dwKind, (DWORD)PLGFLT_KIND_ROTATE);
    ASSERT_TRUE(manager.GetFilterInfo(hRotate, &info));
    EXPECT_EQ(info.nNameID, 20454u);
    EXPECT_EQ(info.dwFlags, (DWORD)PLGFLT_FLAG_WHOLEIMAGE);

    HBITMAP hImage = NewPicture(40, 30);
    // The test filter reads the angle from element 1. Turned by 90 degrees, the 40 by 30 picture
    // becomes 30 by 40.
    DWORD rotate[2] = {0, 90};
    HBITMAP hTurned = manager.ApplyFilter(hRotate, hImage, rotate, nullptr, 0);
    ASSERT_NE(hTurned, nullptr);
    EXPECT_NE(hTurned, hImage);
    EXPECT_EQ(PictureSize(hTurned).cx, 30);
    EXPECT_EQ(PictureSize(hTurned).cy, 40);
    DeleteObject(hTurned);
    rotate[1] = 180;
    // Half a turn hands back the very handle that went in, so there is no second picture to
    // delete.
    EXPECT_EQ(manager.ApplyFilter(hRotate, hImage, rotate, nullptr, 0), hImage);
    // The filter's own reason comes back with its failure.
    rotate[1] = 0;
    EXPECT_EQ(manager.ApplyFilter(hRotate, hImage, rotate, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), FLT_E_NOCHANGE);
    EXPECT_EQ(manager.GetFilterParams(hRotate, nullptr), 0xFFFFFFFF);
    EXPECT_EQ(GetLastError(), FLT_E_NOTSUPPORTED);

    // Both resize filters, one after the other; then no more.
    DWORD dwEnd = 0;
    std::vector<HPLGFILTER> resizers = FiltersOf(manager, PLGFLT_KIND_RESIZE, &dwEnd);
    EXPECT_EQ(dwEnd, (DWORD)ERROR_NO_MORE_ITEMS);
    HPLGFILTER hFirst = TestFilter(manager, PLGFLT_KIND_RESIZE, "IFP_TestA.kpl");
    HPLGFILTER hSecond = TestFilter(manager, PLGFLT_KIND_RESIZE, "IFP_TestB.kpl");
    ASSERT_NE(hFirst, nullptr);
    ASSERT_NE(hSecond, nullptr);
    EXPECT_EQ(std::count(resizers.begin(), resizers.end(), hFirst), 1);
    EXPECT_EQ(std::count(resizers.begin(), resizers.end(), hSecond), 1);
    // Starting again after the end has been reached gives the first filter once more.
    EXPECT_EQ(manager.EnumFilter(&info, PLGFLT_KIND_RESIZE, 1), resizers[0]);
    // The number at the end of the note is the filter kind, 3 for resize.
    int nA = PlgTestCount("flta:apply:3"), nB = PlgTestCount("fltb:apply:3");
    // Elements 1 and 2 are the asked width and height, here 8 by 6.
    DWORD resize[3] = {0, 8, 6};
    for (HPLGFILTER hFilter : {hFirst, hSecond}) {
        HBITMAP hResult = manager.ApplyFilter(hFilter, hImage, resize, nullptr, 0);
        ASSERT_NE(hResult, nullptr);
        // The filter of plug-in B returns the picture it was given. Deleting that would take
        // hImage away from the checks that follow.
        if (hResult != hImage)
            DeleteObject(hResult);
    }
    EXPECT_EQ(PlgTestCount("flta:apply:3"), nA + 1);
    EXPECT_EQ(PlgTestCount("fltb:apply:3"), nB + 1);

    // A kind without any filter ends with another error than a list that has run out:
    // ERROR_NOT_FOUND, not ERROR_NO_MORE_ITEMS.
    EXPECT_EQ(manager.EnumFilter(&info, 0x7FFF, 1), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_FOUND);
    // A handle the manager did not give reaches no filter.
    EXPECT_EQ(manager.ApplyFilter(&info, hImage, resize, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_FALSE(manager.GetFilterInfo(nullptr, &info));
    EXPECT_FALSE(manager.DestroyPane(hFirst));
    DeleteObject(hImage);
}

TEST(ImageFilterPlgMgr, ManagersSideBySideShareTheModules)
{
    // Both counts are taken before the first manager starts, as the base for the checks below.
    int nInits = PlgTestCount("flta:init"), nExits = PlgTestCount("flta:exit");
    CImageFilterPlgMgr* pEditor = new CImageFilterPlgMgr;
    ASSERT_TRUE(pEditor->InitManager());
    HPLGFILTER hRotate = TestFilter(*pEditor, PLGFLT_KIND_ROTATE, "IFP_TestA.kpl");
    ASSERT_NE(hRotate, nullptr);

    // A short-lived second manager, deleted without EndManager.
    CImageFilterPlgMgr* pPrint = new CImageFilterPlgMgr;
    ASSERT_TRUE(pPrint->InitManager());
    // The same handle comes from both managers, because the filters belong to the one module
    // object in the loaded plug-in.
    EXPECT_EQ(TestFilter(*pPrint, PLGFLT_KIND_ROTATE, "IFP_TestA.kpl"), hRotate);
    delete pPrint;
    // One start for two managers, and no end yet: the module stays up while the first manager uses
    // it.
    EXPECT_EQ(PlgTestCount("flta:init"), nInits + 1);
    EXPECT_EQ(PlgTestCount("flta:exit"), nExits);

    // The first manager's filters still work.
    HBITMAP hImage = NewPicture(4, 2);
    DWORD rotate[2] = {0, 270};
    HBITMAP hTurned = pEditor->ApplyFilter(hRotate, hImage, rotate, nullptr, 0);
    ASSERT_NE(hTurned, nullptr);
    // Turned by 270 degrees, 4 by 2 becomes 2 by 4.
    EXPECT_EQ(PictureSize(hTurned).cx, 2);
    DeleteObject(hTurned);
    DeleteObject(hImage);

    delete pEditor;
    // Only the last manager to go ends the module, and the plug-in is then unloaded.
    EXPECT_EQ(PlgTestCount("flta:exit"), nExits + 1);
    EXPECT_EQ(GetModuleHandleA("IFP_TestA.kpl"), nullptr);
}
