// Damaged raw files: thousands of mutations of the test files (entries of
// the first IFD, the Exif IFD and the maker note given extreme counts,
// offsets, types and values; strip offsets and sizes changed; bytes
// flipped; files cut) go through the reader and the pipeline in memory that
// ends at an inaccessible page, so a read past the file faults, and some of
// them through a whole development from disk.
#include "rawdevelop.h"
#include "rawpipeline.h"
#include "testfiles.h"
#include "robustness.h"
#include <guardedblock.h>
#include <gtest/gtest.h>

using namespace RawDeveloper;

namespace {

// Develops what the reader accepts: at most one band of at most 64 columns
// (the pipeline's bounds do not depend on the band's place).
void DevelopSome(const BYTE* data, size_t size, const ToneCurves& curves)
{
    RawImage image;
    if (ReadRawImage(data, size, &image) != RAWREAD_OK)
        return;
    PrepareMosaic(&image);
    DevelopParams params = MakeDevelopParams(image.info);
    std::vector<WORD> detail =
        MapDetailSource(image.mosaic, params.bits, curves.curve[TONECURVE_DETAIL].get());
    ASSERT_EQ(image.mosaic.size(), detail.size());
    DWORD w = std::min<DWORD>(64, image.info.dwOutputWidth);
    DWORD h = std::min<DWORD>(BAND_ROWS, image.info.dwOutputHeight);
    // The last rows and columns that the output size allows, too.
    DWORD bottom = std::min<DWORD>(image.info.dwOutputHeight, 0x7FFF);
    DWORD right = std::min<DWORD>(image.info.dwOutputWidth, 0x7FFF);
    std::vector<WORD> planes(size_t(3) * w * h);
    Band bands[2] = {{0, 0, SHORT(h), SHORT(w)},
                     {SHORT(bottom - h), SHORT(right - w), SHORT(bottom), SHORT(right)}};
    for (const Band& band : bands)
        DevelopBand(image.mosaic.data(), detail.data(), image.info.dwWidth, image.info.dwHeight,
                    params, curves, band, planes.data(), planes.data() + size_t(w) * h,
                    planes.data() + size_t(2) * w * h);
}

}

TEST(RawRobustness, MutatedFilesNeverReadOutside)
{
    ToneCurves curves;
    ASSERT_TRUE(curves.Load(GetModuleHandleA(NULL)));
    std::vector<std::vector<BYTE>> sources = RobustnessSources();
    ASSERT_FALSE(sources.empty());
    std::mt19937 rng(20261217);
    GuardedBlock block(1 << 16);
    int developed = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::vector<BYTE>& source = sources[rng() % sources.size()];
        std::vector<BYTE> mutant = MutateKrf(source, rng);
        if (mutant.size() > (1 << 16))
            continue;
        const BYTE* at = mutant.empty() ? NULL : block.Place(mutant.data(), mutant.size());
        RAW_FILEINFO info;
        ParseRawFileInfo(at, mutant.size(), &info);
        RawImage image;
        if (ReadRawImage(at, mutant.size(), &image) == RAWREAD_OK)
            ++developed;
        DevelopSome(at, mutant.size(), curves);
        if (HasFatalFailure())
            FAIL() << "round " << round;
    }
    // The mutations leave many files developable, so the pipeline ran too.
    EXPECT_GT(developed, 400);
}

TEST(RawRobustness, MutatedFilesDevelopOrFailCleanly)
{
    std::vector<std::vector<BYTE>> sources = RobustnessSources();
    std::mt19937 rng(17122026);
    const std::string path = KrfPath("mutant.krf");
    PLGIIP_GETIMAGE2PARAM request = {sizeof request, 0, NULL, 0, 24, 1, 0};
    for (int round = 0; round < 150; ++round) {
        ASSERT_TRUE(WriteAll(path, MutateKrf(sources[rng() % sources.size()], rng)));
        SetLastError(0);
        HBITMAP dib = DevelopRawFile(path.c_str(), &request, GetModuleHandleA(NULL));
        if (dib)
            DeleteObject(dib);
        else
            EXPECT_NE(0u, GetLastError()) << round;
    }
    DeleteFileA(path.c_str());
}
