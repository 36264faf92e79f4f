/*
 * Exercises the picture helpers against fixture files: exposure and focal length texts, details
 * read from a picture, decoding from memory, rotation, and pictures stored as library resources.
 * Turning depends on an installed rotate filter, so HasRotateFilter splits the tests: the rotation
 * test insists on the filter, while the bare one skips itself when it is present. Tests that
 * rewrite a file work on a temporary copy, which keeps the fixtures unchanged. The tests own what
 * they are handed: bitmap handles go to DeleteObject, pixel buffers to free.
 */
#include <gtest/gtest.h>
#include <imgutil.h>
#include "testmode.h"
#include <pixelops.h>
#include <plghub2.h>
#include <plgflt.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

SIZE SizeOf(HBITMAP bitmap)
{
    // Zeroed first, so a handle GetObjectA cannot describe gives 0 x 0 instead of stack leftovers.
    BITMAP bm = {};
    GetObjectA(bitmap, sizeof bm, &bm);
    return {bm.bmWidth, bm.bmHeight};
}

bool HasRotateFilter()
{
    CImageFilterPlgMgr manager;
    PLGFLT_FILTERINFO info = {};
    // The order matters: filters are enumerated only once InitManager has succeeded. Just the null
    // test leaves the function, because the manager is destroyed on return.
    return manager.InitManager() && manager.EnumFilter(&info, PLGFLT_KIND_ROTATE, 1) != nullptr;
}


CString CopyToTemp(const char* fixture)
{
    char folder[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    // With 0 as the number, Windows creates an empty file to reserve the name. The copy must
    // therefore be allowed to overwrite, and the caller has to delete the file. The name ends in
    // .tmp whatever the fixture's extension was.
    GetTempFileNameA(folder, "hct", 0, path);
    CopyFileA(Fixture(fixture), path, FALSE);
    return path;
}

std::string FileStart(const char* path, size_t n)
{
    std::string bytes(n, '\0');
    FILE* f = fopen(path, "rb");
    if (!f)
        return std::string();
    // Cut to the bytes really read, so a short file cannot match through zero padding.
    bytes.resize(fread(&bytes[0], 1, n, f));
    fclose(f);
    return bytes;
}

}  // namespace

TEST(Details, ExposureAndFocalLengthTexts)
{
    // Either term being 0 gives an empty text. 7/2000 is 1/285.7 and becomes 1/286. With
    // 4294967295 as denominator, adding half of 1000 in 32 bits to round would wrap to 499 and
    // give 1/0.
    struct Case {
        DWORD n, d;
        const char* text;
    } exposures[] = {
        {1, 250, "1/250 sec"}, {3, 2, "1.5 sec"}, {1, 3, "1/3 sec"}, {10, 30, "1/3 sec"},
        {2, 3, "0.7 sec"},     {300, 10, "30.0 sec"}, {1, 1, "1.0 sec"}, {0, 10, ""}, {10, 0, ""},
        // Large terms (a compact camera's) and inexact fractions below a
        // quarter second: 1/N with N rounded, as exiftool gives them.
        {560852, 100000000, "1/178 sec"}, {7, 2000, "1/286 sec"}, {1000, 4294967295u, "1/4294967 sec"},
        {2, 7, "0.3 sec"}, {1, 4, "1/4 sec"},
    };
    for (const Case& c : exposures)
        EXPECT_STREQ(FormatExposureTime(c.n, c.d), c.text) << c.n << "/" << c.d;
    // The second fraction is the sensor size: 7.8 mm on 8.9 mm, scaled to the 43.3 mm diagonal of
    // a 36 x 24 mm frame, is 37.9, shown as 38.
    EXPECT_STREQ(Format35mmFocalLength(78, 10, 89, 10), "38 mm");
    EXPECT_STREQ(Format35mmFocalLength(78, 10, 0, 10), "");
    EXPECT_STREQ(FormatFocalLength(78, 10), "7.8 mm");
    EXPECT_STREQ(FormatFocalLength(63, 0), "");
}

TEST(Details, ReadFromAnExifPicture)
{
    IMAGEDETAILS d;
    ASSERT_TRUE(ReadImageDetails(Fixture("camera.jpg"), &d));
    EXPECT_EQ(d.nOrientation, 6);
    EXPECT_STREQ(d.strDate, "2003:05:17 14:02:09");
    EXPECT_STREQ(d.strExposure, "1/250 sec");
    EXPECT_STREQ(d.strAperture, "F2.8");
    EXPECT_STREQ(d.strISO, "ISO 100");
    EXPECT_STREQ(d.strMaker, "Lumetra");
    EXPECT_STREQ(d.strModel, "Test Camera");
    EXPECT_STREQ(d.strComment, "At the lake");
    EXPECT_STREQ(d.strFocal35, "7.8 mm");  // no sensor size is known: the lens's own

    IMAGEDETAILS plain;
    ASSERT_TRUE(ReadImageDetails(Fixture("plain.jpg"), &plain));
    EXPECT_EQ(plain.nOrientation, 0);
    EXPECT_STREQ(plain.strExposure, "");
    EXPECT_FALSE(ReadImageDetails(Fixture("tone.wav"), &plain));
    EXPECT_FALSE(ReadImageDetails(Fixture("missing.jpg"), &plain));

    CImageTagReader reader;
    ASSERT_TRUE(reader.Open(Fixture("camera.jpg")));
    // An open reader refuses a second Open, and the reads below show that the first one stays
    // usable.
    EXPECT_FALSE(reader.Open(Fixture("camera.jpg")));
    int degrees = -1;
    EXPECT_TRUE(reader.GetOrientationDegrees(&degrees));
    // Exif orientation 6, as read above, calls for a quarter turn clockwise.
    EXPECT_EQ(degrees, 90);
    EXPECT_STREQ(reader.GetFormatName(), "JPG");
    EXPOSUREINFO exposure;
    ASSERT_TRUE(reader.GetExposureInfo(&exposure));
    EXPECT_DOUBLE_EQ(exposure.dAperture, 2.8);
    EXPECT_DOUBLE_EQ(exposure.dExposureTime, 1.0 / 250);
    EXPECT_EQ(exposure.dwISO, 100u);
    EXPECT_TRUE(reader.Close());
    EXPECT_FALSE(reader.IsOpen());
}

TEST(Details, SupportedPicturesAndRaw)
{
    EXPECT_TRUE(IsSupportedPicture(Fixture("camera.jpg")));
    EXPECT_FALSE(IsSupportedPicture(Fixture("tone.wav")));
    EXPECT_FALSE(IsCameraRawFile(Fixture("camera.jpg")));
}

TEST(Decoding, MemoryPicturesTurnedUpright)
{
    FILE* f = fopen(Fixture("camera.jpg"), "rb");
    ASSERT_NE(f, nullptr);
    // The fixture has to fit in 64 KB, or the decoder would get a truncated picture.
    std::vector<BYTE> data(64 * 1024);
    data.resize(fread(data.data(), 1, data.size(), f));
    fclose(f);
    BITMAPINFO header;
    BYTE* pixels = nullptr;
    IMAGEDETAILS details;
    ASSERT_TRUE(DecodePictureMemory(data.data(), (DWORD)data.size(), &header, &pixels, &details, nullptr));
    EXPECT_EQ(header.bmiHeader.biBitCount, 32);
    EXPECT_EQ(header.bmiHeader.biWidth, 64);
    EXPECT_STREQ(details.strISO, "ISO 100");
    free(pixels);
    int orientation = 0;
    // Asked for the orientation, the decoder also turns the picture: 64 x 48 as stored becomes 48
    // x 64.
    ASSERT_TRUE(DecodePictureMemory(data.data(), (DWORD)data.size(), &header, &pixels, nullptr, &orientation));
    EXPECT_EQ(orientation, 6);
    EXPECT_EQ(header.bmiHeader.biWidth, 48);  // turned by the rotate filter
    EXPECT_EQ(header.bmiHeader.biHeight, 64);
    free(pixels);
    // Broken and short blocks give a clean failure.
    for (size_t n : {(size_t)300, (size_t)2, data.size() / 2}) {
        // Reset on each pass, since a failing call may leave the pointer alone and free would then
        // release the previous buffer twice.
        pixels = nullptr;
        DecodePictureMemory(data.data(), (DWORD)n, &header, &pixels, nullptr, nullptr);
        free(pixels);
    }
    EXPECT_FALSE(DecodePictureMemory(nullptr, 10, &header, &pixels, nullptr, nullptr));
}

TEST(Rotation, FilterTurnsAndFileIsRewrittenAsBmp)
{
    ASSERT_TRUE(HasRotateFilter());
    HBITMAP source = CreateDib(nullptr, 6, 4, 32, nullptr);
    for (int degrees : {90, 180, 270}) {
        HBITMAP turned = RotateBitmap(source, degrees);
        ASSERT_NE(turned, nullptr) << degrees;
        ASSERT_NE(turned, source);
        // Quarter turns swap the sides of the 6 x 4 source, so the width becomes 4; a half turn
        // keeps 6.
        EXPECT_EQ(SizeOf(turned).cx, degrees == 180 ? 6 : 4) << degrees;
        DeleteObject(turned);
    }
    EXPECT_EQ(RotateBitmap(source, 45), nullptr);
    EXPECT_EQ(SizeOf(source).cx, 6);  // the given picture is kept
    DeleteObject(source);

    CString path = CopyToTemp("plain.jpg");
    EXPECT_EQ(RotateAndSaveFile(path, 0), 0);
    // Even a turn by 0 rewrites the file: the JPEG copy now starts with the BMP signature.
    EXPECT_EQ(FileStart(path, 2), "BM");
    // Works on the BMP written by the call before, so that output must be loadable again.
    EXPECT_EQ(RotateAndSaveFile(path, 90), 0);
    int w = 0, h = 0;
    HBITMAP saved = LoadPictureFile(path, &w, &h);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 64);
    DeleteObject(saved);
    EXPECT_EQ(RotateAndSaveFile(Fixture("broken.jpg") + ".none", 90), 1);
    DeleteFileA(path);
}

// Without a rotate filter a turn fails cleanly (the test program runs a
// second time from a folder without the filter).
TEST(BarePlugins, TurnsFailCleanly)
{
    if (HasRotateFilter())
        GTEST_SKIP() << "a rotate filter is installed here";
    HBITMAP source = CreateDib(nullptr, 6, 4, 32, nullptr);
    EXPECT_EQ(RotateBitmap(source, 90), nullptr);
    BITMAPINFO header = {{sizeof(BITMAPINFOHEADER), 6, 4, 1, 32, BI_RGB}}, out;
    // 6 x 4 pixels of 4 bytes are 96 bytes; 32-bit rows need no padding.
    std::vector<BYTE> pixels(6 * 4 * 4);
    BYTE* turned = nullptr;
    EXPECT_FALSE(RotatePixels(&header, pixels.data(), 90, &out, &turned));
    EXPECT_EQ(turned, nullptr);
    CString path = CopyToTemp("plain.jpg");
    // 3 reports the turn that could not be done, as distinct from 1 for a file that does not
    // exist.
    EXPECT_EQ(RotateAndSaveFile(path, 90), 3);
    EXPECT_EQ(RotateAndSaveFile(path, 0), 0);  // no turn needs no filter
    DeleteFileA(path);
    DeleteObject(source);
}

// Material files are libraries whose resources are read; their code must
// never run.
TEST(Resources, LibrariesAreReadAsDataOnly)
{
    char marker[MAX_PATH];
    GetTempPathA(MAX_PATH, marker);
    lstrcatA(marker, "planted_code_ran.txt");
    // A marker left by an earlier run would make the last check fail.
    DeleteFileA(marker);
    int w = 0, h = 0;
    HBITMAP bitmap = LoadLibraryBitmap("planted.kmt", "PICTURE_BMP", &w, &h);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 16);
    DeleteObject(bitmap);

    BITMAPINFOHEADER* header = nullptr;
    RGBQUAD* colours = nullptr;
    BYTE* pixels = nullptr;
    // Header, colour table and pixels come as three separate blocks, each freed on its own.
    ASSERT_TRUE(LoadLibraryBitmapBits("planted.kmt", "PICTURE_BMP", &header, &colours, &pixels));
    EXPECT_EQ(header->biWidth, 24);
    EXPECT_LE(header->biBitCount, 8);
    EXPECT_NE(colours, nullptr);
    free(header);
    free(colours);
    free(pixels);

    HBITMAP picture = LoadLibraryPicture("planted.kmt", "PICTURE_JPG", "JPEG", &w, &h);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(w, 64);  // as stored
    EXPECT_EQ(h, 48);
    DeleteObject(picture);

    EXPECT_EQ(LoadLibraryBitmap("planted.kmt", "NO_SUCH", &w, &h), nullptr);
    EXPECT_EQ(LoadLibraryBitmap("missing.kmt", "PICTURE_BMP", &w, &h), nullptr);
    // Checked last, so that it covers every load above; invalid attributes mean the marker was not
    // created.
    EXPECT_EQ(GetFileAttributesA(marker), INVALID_FILE_ATTRIBUTES) << "the library's code ran";
}
