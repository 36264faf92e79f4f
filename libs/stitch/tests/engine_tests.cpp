// Components and their list, block search and exposure compensation.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <set>
#include <thread>
#include <vector>
#include "fixtures.h"

namespace {

TEST(SthComponents, UidsAreUniqueAcrossThreadsAndSurviveMoves)
{
    std::vector<DWORD> uids[4];
    std::vector<std::thread> threads;
    for (auto& list : uids)
        threads.emplace_back([&list] {
            for (int i = 0; i < 2000; i++)
                list.push_back(CSthImgComponent().GetUID());
        });
    for (auto& t : threads)
        t.join();
    std::set<DWORD> all;
    for (auto& list : uids)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), 8000u);
    EXPECT_EQ(all.count(0), 0u);

    CSthImgCompList list;
    for (int i = 0; i < 3; i++)
        list.AddTail(Solid(i * 10, 0, 5, 5, 0));
    DWORD tail = list.GetTail().GetUID();
    list.MoveToHead(list.GetTailPosition());
    POSITION pos = list.GetObj(tail);
    ASSERT_EQ(pos, list.GetHeadPosition());
    EXPECT_EQ(list.GetIndex(pos), 0);
    EXPECT_EQ(list.GetIndex(nullptr), 3);
}

TEST(SthComponents, CopiesShareOneOwnerAndFreeOnce)
{
    char path[MAX_PATH], dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    GetTempFileNameA(dir, "Sth", 0, path);
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingA(file, NULL, PAGE_READWRITE, 0, 4096, NULL);
    BYTE* view = (BYTE*)MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
    ASSERT_TRUE(view);

    CSthImgComponent c = Solid(0, 0, 4, 4, 0);
    c.SetFileName(path);
    c.SetMapFile(file, mapping, view);
    {
        // The same component in two lists and a stray copy.
        CSthImgCompList first, second;
        first.AddTail(c);
        second.AddTail(c);
        CSthImgComponent stray = second.GetHead();
        first.GetHead().DeleteObjects();   // removed from its last list
        EXPECT_EQ(stray.GetImage(), nullptr);
        EXPECT_EQ(stray.GetView(), nullptr);
        EXPECT_EQ(second.GetHead().GetFileName(), nullptr);
        stray.DeleteObjects();             // a second call finds nothing to free
    }
    EXPECT_EQ(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES);

    // Without a file handle the name goes, the file stays.
    GetTempFileNameA(dir, "Sth", 0, path);
    CSthImgComponent d;
    d.SetFileName(path);
    d.DeleteObjects();
    EXPECT_NE(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES);
    DeleteFileA(path);
}

TEST(SthComponents, ListGeometry)
{
    CSthImgCompList list;
    EXPECT_TRUE(list.GetMinimumInclusionArea().IsRectEmpty());
    EXPECT_EQ(list.GetNearestObj(POINT{0, 0}), nullptr);
    list.AddTail(Solid(0, 0, 10, 10, 0));
    CSthRect one = list.GetMinimumInclusionArea();
    EXPECT_EQ(one.right, 10);
    list.AddHead(Solid(5, 5, 10, 10, 0xFE000000));   // a hidden pixel everywhere
    list.AddTail(Solid(40, 0, 10, 10, 0));
    CSthRect all = list.GetMinimumInclusionArea();
    EXPECT_EQ(all.left, 0);
    EXPECT_EQ(all.right, 50);
    EXPECT_EQ(all.bottom, 15);
    tagPOINT cg = list.GetCenterOfGravity();
    EXPECT_EQ(cg.x, (5 + 10 + 45) / 3);
    EXPECT_EQ(cg.y, (5 + 10 + 5) / 3);

    tagPOINT p = {7, 7};
    EXPECT_EQ(list.GetAtPt(p, false), list.GetHeadPosition());   // the head, though hidden there
    POSITION under = list.GetAtPt(p, true);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(list.GetIndex(under), 1);

    list.SortSequential();
    EXPECT_EQ(list.GetHead().GetPosition().x, 0);
    EXPECT_EQ(list.GetTail().GetPosition().x, 40);
}

// Overlapping cuts of one texture at known offsets.
TEST(SthBlockSearch, FindsKnownOffsets)
{
    struct Case {
        int bx, by;      // true position of b against a
        int gx, gy;      // where b is placed before the search
        int divisor;
    } cases[] = {
        {200, 0, 213, 0, 2},   // the auto panorama's first guess
        {150, 37, 180, 10, 2},
        {-120, -25, -100, -40, 2},
        {3, 2, 0, 0, 20},
    };
    CSthBlockSearch* bs = GetBlockSearchInterface();
    ASSERT_TRUE(bs);
    for (const Case& c : cases) {
        CSthImgComponent a = Cut(1000, 1000, 320, 240);
        CSthImgComponent b = Cut(1000 + c.bx, 1000 + c.by, 320, 240);
        b.SetPosition(CSthPoint(1000 + c.gx, 1000 + c.gy));
        POINT offset;
        int score;
        ASSERT_TRUE(bs->Search(&a, &b, c.divisor, 2, &offset, &score)) << c.bx;
        EXPECT_EQ(offset.x, c.bx);
        EXPECT_EQ(offset.y, c.by);
        EXPECT_GT(score, (int)(0.9 * INT_MAX));
    }
    bs->Release();
}

TEST(SthBlockSearch, ScoreThresholdsAndTies)
{
    CSthBlockSearch bs;
    ImagePtr A(MakePicture(100, 60, Texture));
    ImagePtr B(MakePicture(100, 60, Texture));
    int s;
    // Overlap of exactly a tenth of the width is scored, one column less is not.
    EXPECT_TRUE(bs.Score(A.get(), B.get(), 90, 0, &s));
    EXPECT_FALSE(bs.Score(A.get(), B.get(), 91, 0, &s));
    EXPECT_TRUE(bs.Score(A.get(), B.get(), 0, 54, &s));
    EXPECT_FALSE(bs.Score(A.get(), B.get(), 0, 55, &s));
    EXPECT_TRUE(bs.Score(A.get(), B.get(), 0, 0, &s));
    EXPECT_EQ(s, INT_MAX);

    // 49 counted pixels are too few, 50 enough; empty pixels do not count.
    for (int counted : {49, 50}) {
        ImagePtr C(MakePicture(20, 20, [&](int x, int y) { return y * 20 + x < counted ? Texture(x, y) : 0xFF000000; }));
        EXPECT_EQ(bs.Score(C.get(), C.get(), 0, 0, &s), counted == 50) << counted;
    }
    // A flat overlap scores the lowest value and never wins.
    ImagePtr flat(MakePicture(60, 60, [](int, int) { return Grey(90); }));
    EXPECT_TRUE(bs.Score(flat.get(), flat.get(), 0, 0, &s));
    EXPECT_EQ(s, INT_MIN);
    POINT o;
    EXPECT_FALSE(bs.SearchRect(flat.get(), flat.get(), RECT{-2, -2, 2, 2}, &o, &s));
    EXPECT_EQ(o.x, INT_MAX);

    // Equal scores: the first offset in row order wins.
    ImagePtr stripes(MakePicture(60, 60, [](int x, int) { return Grey((x % 2) * 200); }));
    EXPECT_TRUE(bs.SearchRect(stripes.get(), stripes.get(), RECT{-3, -1, 3, 1}, &o, &s));
    EXPECT_EQ(o.x, -2);
    EXPECT_EQ(o.y, -1);
}

TEST(SthExposure, TablesOfTheWorkedCases)
{
    BYTE A[3][256], B[3][256];
    // Means 100 and 200, variances 100 and 1600: gains 2 and 0.5, mid 150.
    double mA[3] = {100, 100, 100}, vA[3] = {100, 100, 100}, mB[3] = {200, 200, 200}, vB[3] = {1600, 1600, 1600};
    CSthExposureCompensation::BuildTables(mA, vA, mB, vB, true, A, B);
    for (int j : {0, 25, 26, 100, 152, 153, 255})
        EXPECT_EQ(A[0][j], j <= 25 ? 0 : j >= 153 ? 255 : 2 * j - 50) << j;
    for (int j : {0, 99, 100, 201, 255})
        EXPECT_EQ(B[1][j], (int)(0.5 * j + 50.5)) << j;   // the nearest level

    // Equal statistics: identity either way.
    for (bool both : {true, false}) {
        CSthExposureCompensation::BuildTables(mA, vA, mA, vA, both, A, B);
        for (int j = 0; j < 256; j++)
            ASSERT_TRUE(A[2][j] == j && B[2][j] == j) << both << " " << j;
    }
    // b darker by 20, one way: b rises by 20, from 235 on it is 255.
    double mD[3] = {80, 80, 80};
    CSthExposureCompensation::BuildTables(mA, vA, mD, vA, false, A, B);
    EXPECT_EQ(B[0][0], 20);
    EXPECT_EQ(B[0][235], 255);
    EXPECT_EQ(B[0][234], 254);
    // b shot 10 % brighter (mean 110, deviation 11 against 100 and 10), one
    // way: its gain comes off with its mean, every level back to within half
    // a level of a's, not only the mean.
    double mE[3] = {110, 110, 110}, vE[3] = {121, 121, 121};
    CSthExposureCompensation::BuildTables(mA, vA, mE, vE, false, A, B);
    for (int j = 0; j < 256; j++)
        ASSERT_EQ(A[0][j], j) << j;
    for (int level : {20, 100, 180, 230})
        EXPECT_EQ(B[0][(int)lround(level * 1.1)], level) << level;
    // Both ways, the two meet halfway in gain as in mean.
    CSthExposureCompensation::BuildTables(mA, vA, mE, vE, true, A, B);
    EXPECT_EQ(A[0][100], 105);
    EXPECT_EQ(B[0][110], 105);
    EXPECT_NEAR(A[0][200] - A[0][100], 100 * sqrt(1.1), 1);

    // A flat channel in either picture keeps gain 1 and meets at the midpoint.
    double vFlat[3] = {0, 100, -1e-12};
    CSthExposureCompensation::BuildTables(mA, vFlat, mB, vB, true, A, B);
    for (int c : {0, 2}) {
        EXPECT_EQ(A[c][100], 150) << c;
        EXPECT_EQ(B[c][200], 150) << c;
        EXPECT_EQ(A[c][0], 50) << c;   // a whole ramp, no blackened channel
    }
}

TEST(SthExposure, RunOnComponents)
{
    // a: 100 on the left half of the overlap and 120 on the right;
    // b: the same scene 20 darker; the empty pixels of b are ignored.
    CSthImgComponent a, b;
    a.SetImage(MakePicture(40, 20, [](int x, int) { return Grey(x < 30 ? 100 : 120); }));
    b.SetImage(MakePicture(40, 20, [](int x, int y) { return y < 2 ? 0xFF000000 : Grey(x < 10 ? 80 : 100); }));
    b.SetPosition(CSthPoint(20, 0));
    EXPECT_EQ(CSthExposureCompensation::GetIntersectPixelCount(&a, &b), 20 * 18);
    double vA[3], mA[3], vB[3], mB[3];
    ASSERT_EQ(CSthExposureCompensation::GetIntersectAreaDisDensity(&a, &b, vA, mA, vB, mB), 1);
    EXPECT_DOUBLE_EQ(mA[1], 110);
    EXPECT_DOUBLE_EQ(mB[1], 90);
    EXPECT_DOUBLE_EQ(vA[1], 100);
    ASSERT_EQ(CSthExposureCompensation::Run(&a, &b, false), 1);
    EXPECT_EQ(b.GetImage()->GetPixel(0, 5), Grey(100));
    EXPECT_EQ(a.GetImage()->GetPixel(0, 5), Grey(100));   // a unchanged

    CSthImgComponent distant = Solid(500, 500, 10, 10, Grey(10));
    EXPECT_EQ(CSthExposureCompensation::GetIntersectPixelCount(&a, &distant), 0);
    EXPECT_EQ(CSthExposureCompensation::Run(&a, &distant, true), 0);
    EXPECT_EQ(distant.GetImage()->GetPixel(0, 0), Grey(10));
}

}  // namespace
