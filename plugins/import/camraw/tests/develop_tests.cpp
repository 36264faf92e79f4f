// Whole developments of the test files: the pictures equal the reference
// development's pixel for pixel; depth, turns, bands, progress, cancel,
// work files and the files and requests that are refused.
#include "rawdevelop.h"
#include "testfiles.h"
#include <gtest/gtest.h>
#include <kemlwapi.h>
#include <string.h>

using namespace RawDeveloper;

namespace {

// Develops test files through DevelopRawFile and compares the DIB sections it returns with stored
// reference pictures. A test fills a Request, gets a bitmap from Develop and reads it through
// Pixels; the bitmap is the test's own and is deleted at its end. EqualsReference maps picture
// positions through Turned, so one unturned reference serves all four rotations. Tests that
// compare work files take WorkFiles before and after a development, which needs the folder that
// OwnTempFolder sets up before the first test runs. Progress records the callback's calls and can
// answer one of them with a stop.
struct Request : PLGIIP_GETIMAGE2PARAM {
    explicit Request(int bits = 24, int rotation = 0, DWORD flags = 0)
    {
        // The cast limits the clearing to the base structure. It leaves pfnProgress null and lUser
        // 0, so a plain Request develops without progress calls.
        memset(static_cast<PLGIIP_GETIMAGE2PARAM*>(this), 0, sizeof(PLGIIP_GETIMAGE2PARAM));
        dwSize = sizeof(PLGIIP_GETIMAGE2PARAM);
        dwBitCount = bits;
        dwRotation = rotation;
        dwFlags = flags;
    }
};

HBITMAP Develop(const char* name, const PLGIIP_GETIMAGE2PARAM& request)
{
    // The module is where the tone curves are looked up. The test program has them linked in, so
    // its own handle is passed.
    return DevelopRawFile(KrfPath(name).c_str(), &request, GetModuleHandleA(NULL));
}

// A DIB section's pixels addressed from the top row.
struct Pixels {
    BITMAP bm = {};
    // bmBits points into the DIB section itself, so a Pixels must not be read after its bitmap has
    // been deleted.
    explicit Pixels(HBITMAP h) { GetObject(h, sizeof bm, &bm); }
    const BYTE* At(int x, int y) const
    {
        // The rows lie bottom-up in memory: with a height of 10, y = 0 is row 9. bmWidthBytes is
        // used for the step because it includes the padding that fills each row.
        return static_cast<const BYTE*>(bm.bmBits) + size_t(bm.bmHeight - 1 - y) * bm.bmWidthBytes +
               x * (bm.bmBitsPixel / 8);
    }
};

// Where the picture's pixel (x, y) lies after a turn.
void Turned(int rotation, int x, int y, int* tx, int* ty)
{
    switch (rotation) {
    // The top right corner (OUT_WIDTH - 1, 0) goes to (0, 0) here; in case 3 it is the bottom left
    // corner (0, OUT_HEIGHT - 1) that does.
    case 1: *tx = y; *ty = OUT_WIDTH - 1 - x; break;                      // counter-clockwise
    case 2: *tx = OUT_WIDTH - 1 - x; *ty = OUT_HEIGHT - 1 - y; break;
    case 3: *tx = OUT_HEIGHT - 1 - y; *ty = x; break;                     // clockwise
    default: *tx = x; *ty = y; break;
    }
}

::testing::AssertionResult EqualsReference(HBITMAP dib, const char* name, int rotation = 0)
{
    std::vector<BYTE> ref = ReadReference(name);
    // The reference holds three bytes per pixel without row padding. This check also keeps the
    // indexing of ref below within its bounds.
    if (ref.size() != size_t(3) * OUT_WIDTH * OUT_HEIGHT)
        return ::testing::AssertionFailure() << "no reference picture";
    Pixels p(dib);
    // A quarter turn swaps width and height; a half turn keeps them.
    bool quarter = rotation == 1 || rotation == 3;
    if (p.bm.bmWidth != (quarter ? OUT_HEIGHT : OUT_WIDTH) ||
        p.bm.bmHeight != (quarter ? OUT_WIDTH : OUT_HEIGHT))
        return ::testing::AssertionFailure() << "size " << p.bm.bmWidth << " x " << p.bm.bmHeight;
    for (int y = 0; y < OUT_HEIGHT; ++y)
        for (int x = 0; x < OUT_WIDTH; ++x) {
            int tx, ty;
            Turned(rotation, x, y, &tx, &ty);
            const BYTE* got = p.At(tx, ty);
            const BYTE* want = &ref[3 * (size_t(y) * OUT_WIDTH + x)];
            // The reference is ordered red, green, blue and the DIB blue, green, red, hence the
            // crossed indices. The first difference ends the comparison and is reported at its
            // position in the unturned picture.
            if (got[2] != want[0] || got[1] != want[1] || got[0] != want[2])
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << "): " << int(got[2]) << " " << int(got[1])
                       << " " << int(got[0]) << ", reference " << int(want[0]) << " "
                       << int(want[1]) << " " << int(want[2]);
        }
    return ::testing::AssertionSuccess();
}

// This program's temporary folder, and so the work folder below it, is a
// folder of its own beside the test program: the tests compare the work
// files there before and after a development, while other test programs
// develop raw files in the shared temporary folder at the same time.
class OwnTempFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        char exe[MAX_PATH];
        DWORD n = GetModuleFileNameA(NULL, exe, MAX_PATH);
        // A result of MAX_PATH means that the path was cut off, and 0 that the call failed.
        ASSERT_TRUE(n > 0 && n < MAX_PATH);
        // The range runs up to and including the last backslash, which leaves the program's folder
        // without its file name.
        std::string folder = std::string(exe, strrchr(exe, '\\') + 1) + "camraw_develop_temp";
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL) || GetLastError() == ERROR_ALREADY_EXISTS);
        // GetTempPathA looks at TMP before TEMP; both are set so that code reading either one gets
        // the same folder.
        ASSERT_TRUE(SetEnvironmentVariableA("TMP", folder.c_str()));
        ASSERT_TRUE(SetEnvironmentVariableA("TEMP", folder.c_str()));
        char temp[MAX_PATH];
        ASSERT_EQ(folder + "\\", std::string(temp, GetTempPathA(MAX_PATH, temp)));
    }
};
::testing::Environment* const s_ownTempFolder =
    ::testing::AddGlobalTestEnvironment(new OwnTempFolder);

// The names of the raw work files in the work folder.
std::vector<std::string> WorkFiles()
{
    std::vector<std::string> names;
    CString folder;
    if (!KemGetFolderPath(KEM_FOLDER_WORK, folder))
        return names;
    WIN32_FIND_DATAA fd;
    // The prefix must be a string literal: it is joined with the "*" at compile time, before the
    // folder is put in front.
    HANDLE h = FindFirstFileA(folder + RAW_WORKFILE_PREFIX "*", &fd);
    // No matching file is an ordinary result and gives an empty list, as does a work folder that
    // cannot be found.
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

struct Progress {
    std::vector<std::pair<int, int>> calls;
    // Counted from 0. The default -1 matches no call, because the comparison takes place after the
    // call has been recorded.
    int cancelAt = -1;      // the call that answers "stop"

    static int CALLBACK Proc(int done, int total, LONG_PTR user)
    {
        // The callback is static, so the object it records into travels through lUser.
        Progress* self = reinterpret_cast<Progress*>(user);
        self->calls.push_back({done, total});
        return int(self->calls.size()) - 1 == self->cancelAt;
    }
};

}

TEST(RawDevelop, EqualsTheReferencePixelForPixel)
{
    for (const char* name : DEVELOPED_FILES) {
        SCOPED_TRACE(name);
        HBITMAP dib = Develop(name, Request());
        ASSERT_TRUE(dib) << GetLastError();
        EXPECT_EQ(24, Pixels(dib).bm.bmBitsPixel);
        EXPECT_TRUE(EqualsReference(dib, name));
        DeleteObject(dib);
    }
}

TEST(RawDevelop, DepthsAndTurns)
{
    const char* name = "mm12_grbg_fields.krf";
    // Every count but 32 gives 24-bit pixels: three-byte pixels at a
    // smaller step would run past the rows.
    for (int bits : {0, 1, 4, 8, 16, 24, 32})
        for (int rotation = 0; rotation < 4; ++rotation)
            for (DWORD flags : {DWORD(0), DWORD(PLGIIP_GETIMAGE2_CLEARALPHA)}) {
                SCOPED_TRACE(testing::Message() << bits << " bits, rotation " << rotation);
                HBITMAP dib = Develop(name, Request(bits, rotation, flags));
                ASSERT_TRUE(dib);
                Pixels p(dib);
                EXPECT_EQ(bits == 32 ? 32 : 24, p.bm.bmBitsPixel);
                EXPECT_TRUE(EqualsReference(dib, name, rotation));
                // Only 32-bit pixels have a fourth byte, so the loop does not run for the others.
                // The byte is expected to be 0 with and without the flag.
                for (int y = 0; p.bm.bmBitsPixel == 32 && y < p.bm.bmHeight; ++y)
                    for (int x = 0; x < p.bm.bmWidth; ++x)
                        ASSERT_EQ(0, p.At(x, y)[3]);
                DeleteObject(dib);
            }
}

TEST(RawDevelop, GreyStaysGreyAndLayoutsAgree)
{
    HBITMAP grey = Develop("flat_grey.krf", Request());
    ASSERT_TRUE(grey);
    Pixels g(grey);
    for (int y = 0; y < OUT_HEIGHT; ++y)
        for (int x = 0; x < OUT_WIDTH; ++x) {
            const BYTE* px = g.At(x, y);
            ASSERT_EQ(px[0], px[1]);
            ASSERT_EQ(px[1], px[2]);
            // Without this an all-black picture would also pass as grey.
            ASSERT_GT(px[0], 0);
        }
    DeleteObject(grey);

    // One colour through each of the four CFA layouts gives one picture.
    HBITMAP first = Develop("colour_rggb.krf", Request());
    ASSERT_TRUE(first);
    Pixels a(first);
    for (const char* name : {"colour_grbg.krf", "colour_gbrg.krf", "colour_bggr.krf"}) {
        HBITMAP other = Develop(name, Request());
        ASSERT_TRUE(other) << name;
        Pixels b(other);
        // Whole rows are compared, so the padding bytes at their ends have to agree as well.
        EXPECT_EQ(0, memcmp(a.bm.bmBits, b.bm.bmBits, size_t(a.bm.bmWidthBytes) * OUT_HEIGHT)) << name;
        DeleteObject(other);
    }
    // ... and it is a colour, not grey.
    EXPECT_NE(a.At(5, 5)[0], a.At(5, 5)[2]);
    DeleteObject(first);
}

TEST(RawDevelop, BandsAndProgress)
{
    // 33 rows: a band of 32 and a band of 1.
    Progress progress;
    Request request;
    request.pfnProgress = Progress::Proc;
    request.lUser = reinterpret_cast<LONG_PTR>(&progress);
    HBITMAP dib = Develop("ii16_rggb.krf", request);
    ASSERT_TRUE(dib);
    // The total counts bands, not rows: 33 rows in bands of 32 make 2. The first call comes with
    // nothing done, then one follows each band.
    std::vector<std::pair<int, int>> expected = {{0, 2}, {1, 2}, {2, 2}};
    EXPECT_EQ(expected, progress.calls);
    DeleteObject(dib);
}

TEST(RawDevelop, CancelLeavesNoBitmapAndNoWorkFile)
{
    std::vector<std::string> before = WorkFiles();
    // Stops at the opening call, after the first band and at the last call. Even the last, with
    // every band done, must give no bitmap.
    for (int cancelAt : {0, 1, 2}) {
        SCOPED_TRACE(cancelAt);
        Progress progress;
        progress.cancelAt = cancelAt;
        Request request;
        request.pfnProgress = Progress::Proc;
        request.lUser = reinterpret_cast<LONG_PTR>(&progress);
        // Clears the code left by the round before, which would otherwise satisfy the check below.
        SetLastError(0);
        // A packed 12-bit file, developed through a work file.
        EXPECT_FALSE(Develop("ii12_gbrg.krf", request));
        EXPECT_EQ(DWORD(ERROR_CANCELLED), GetLastError());
        // No further call may follow the one that answered "stop".
        EXPECT_EQ(size_t(cancelAt + 1), progress.calls.size());
        EXPECT_EQ(before, WorkFiles());
    }
    // A development that runs to its end must remove its work file too.
    HBITMAP dib = Develop("ii12_gbrg.krf", Request());
    EXPECT_TRUE(dib);
    DeleteObject(dib);
    EXPECT_EQ(before, WorkFiles());
}

TEST(RawDevelop, RefusedFilesAndRequests)
{
    struct Case {
        const char* name;
        int bits;
        DWORD error;
    } cases[] = {
        {"bits10.krf", 24, ERROR_INVALID_DATA},
        {"output_too_large.krf", 24, ERROR_INVALID_DATA},
        {"bits_contradict.krf", 24, ERROR_INVALID_DATA},
        {"bits_zero.krf", 32, ERROR_INVALID_DATA},
        {"missing.krf", 24, ERROR_INVALID_DATA},
    };
    // Each case expects the same error code, so a caller cannot tell from it why a file was
    // refused.
    std::vector<std::string> before = WorkFiles();
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(Develop(c.name, Request(c.bits))) << c.name;
        EXPECT_EQ(c.error, GetLastError()) << c.name;
    }
    Request request;
    EXPECT_FALSE(DevelopRawFile("", &request, GetModuleHandleA(NULL)));
    EXPECT_EQ(before, WorkFiles());
}

TEST(RawDevelop, NoDevelopmentWithoutToneCurves)
{
    Request request;
    SetLastError(0);
    // The same file develops in the tests above, so the failure comes from the module alone, which
    // holds no tone curves.
    EXPECT_FALSE(DevelopRawFile(KrfPath("ii12_gbrg.krf").c_str(), &request,
                                GetModuleHandleA("kernel32.dll")));
    EXPECT_EQ(DWORD(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
}
