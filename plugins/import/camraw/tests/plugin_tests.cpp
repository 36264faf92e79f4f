// IIP_Camraw as the system reaches it: through the supervisor's import
// manager, from a folder whose "Plugins" holds only this plug-in.
#include "robustness.h"
#include "testfiles.h"
#include <guardedblock.h>
#include <gtest/gtest.h>
#include <plghub1.h>
#include "../../tests/import_manager.h"

namespace {

// Drives the plug-in through the import manager: recognition, format and image information, Exif
// items, thumbnails, development and damaged input. Handles obtained through Open are closed in
// TearDown, before the base class takes down the manager they belong to; handles opened directly
// on m_mgr are closed by the test that opened them. A separate test at the end uses no manager and
// reads the export tables of two plug-in modules instead.
class Camraw : public ImportManager {
protected:
    void TearDown() override
    {
        for (void* h : m_open)
            m_mgr->CloseImage(h);
        ImportManager::TearDown();
    }

    void* Open(const std::string& path)
    {
        void* h = m_mgr->OpenImage(path.c_str(), NULL, 0);
        // A refused file gives no handle, so nothing is recorded for closing.
        if (h)
            m_open.push_back(h);
        return h;
    }

    std::vector<void*> m_open;
};

// A copy of a test file under another name in the test folder.
std::string CopyAs(const std::string& name, const std::string& as)
{
    std::vector<BYTE> d = ReadKrf(name);
    std::string path = KrfPath(as);
    // An empty string tells the caller that the copy could not be written.
    return WriteAll(path, d) ? path : std::string();
}

}

TEST_F(Camraw, RecognitionAndFormat)
{
    std::string krf = KrfPath("ii16_rggb.krf");
    EXPECT_EQ(DWORD(PLGMEDIA_IMAGE), m_mgr->IsSupported(PLGMEDIA_IMAGE, krf.c_str(), NULL, 0));
    EXPECT_EQ(DWORD(PLGMEDIA_IMAGE), m_mgr->IsSupported(PLGMEDIA_IMAGE, KrfPath("mm8_odd_pattern.krf").c_str(), NULL, 0));
    EXPECT_EQ(0u, m_mgr->IsSupported(PLGMEDIA_IMAGE, KrfPath("ii16_rggb.rgb").c_str(), NULL, 0));
    // A file name of 64 characters is not taken; 63 is.
    std::string longer = CopyAs("ii16_rggb.krf", std::string(60, 'x') + ".krf");
    std::string shorter = CopyAs("ii16_rggb.krf", std::string(59, 'y') + ".krf");
    // Both copies hold the same bytes, so only the length of the name decides: 60 + 4 characters
    // make 64, 59 + 4 make 63.
    EXPECT_EQ(0u, m_mgr->IsSupported(PLGMEDIA_IMAGE, longer.c_str(), NULL, 0));
    EXPECT_EQ(DWORD(PLGMEDIA_IMAGE), m_mgr->IsSupported(PLGMEDIA_IMAGE, shorter.c_str(), NULL, 0));

    void* h = Open(krf);
    ASSERT_TRUE(h);
    PLGIP_FORMATINFO format = {};
    ASSERT_TRUE(m_mgr->GetImageFormatInfo(h, &format));
    EXPECT_STREQ("KRF", format.lpszTypeName);
    EXPECT_STREQ("KRF", format.lpszFormatName);
    EXPECT_STREQ("*.krf", format.lpszExtension);
    // The structure went in zeroed, so its size is filled in by the call.
    EXPECT_EQ(sizeof(PLGIP_FORMATINFO), format.dwSize);
    PLGIIP_IMAGEINFO info = {};
    ASSERT_TRUE(m_mgr->GetImageInfo(h, &info));
    EXPECT_EQ(0u, info.dwFormatID);
    EXPECT_EQ(DWORD(OUT_WIDTH), info.dwWidth);
    EXPECT_EQ(DWORD(OUT_HEIGHT), info.dwHeight);
    EXPECT_EQ(24u, info.dwBitCount);
    EXPECT_EQ(3u, info.dwFlags);

    // A block of the file opens too.
    std::vector<BYTE> block = ReadKrf("ii16_rggb.krf");
    // This handle bypasses Open and is closed within the test, while block still exists; TearDown
    // runs only after block has been destroyed.
    void* b = m_mgr->OpenImage(NULL, block.data(), DWORD(block.size()));
    ASSERT_TRUE(b);
    ASSERT_TRUE(m_mgr->GetImageInfo(b, &info));
    EXPECT_EQ(DWORD(OUT_WIDTH), info.dwWidth);
    m_mgr->CloseImage(b);
}

TEST_F(Camraw, ExifItems)
{
    void* h = Open(KrfPath("ii16_rggb.krf"));
    ASSERT_TRUE(h);
    // The types are the Exif codes: 2 text, 3 short, 4 long, 5 rational with v0 over v1. A text's
    // count includes its closing zero, so the 11 characters of "raw fixture" count 12. Of the
    // three values of tag 512 only the first two are compared. DWORD(-1) over 3 is the bit pattern
    // of a negative numerator.
    struct Case {
        PLG_EXIFTAGID tag;
        DWORD type, count;
        DWORD v0, v1;
        const char* text;
    } cases[] = {
        {270, 2, 12, 0, 0, "raw fixture"},
        {271, 2, 8, 0, 0, "NORVANE"},
        {272, 2, 11, 0, 0, "KX-500 Raw"},
        {274, 3, 1, 6, 0, NULL},
        {512, 4, 3, 3, 7, NULL},
        {514, 3, 1, 2, 0, NULL},
        {517, 5, 1, 523, 10, NULL},
        {33434, 5, 1, 1, 250, NULL},
        {33437, 5, 1, 28, 10, NULL},
        {34850, 3, 1, 2, 0, NULL},
        {34855, 3, 1, 200, 0, NULL},
        {36867, 2, 20, 0, 0, "2024:05:06 07:08:09"},
        {37380, 5, 1, DWORD(-1), 3, NULL},
        {37383, 3, 1, 5, 0, NULL},
        {37385, 3, 1, 16, 0, NULL},
        {37386, 5, 1, 355, 10, NULL},
        {37510, 2, 12, 0, 0, "raw comment"},
        {41988, 5, 1, 3, 2, NULL},
    };
    for (int round = 0; round < 2; ++round)     // a text asked again keeps its count
        for (const Case& c : cases) {
            SCOPED_TRACE(c.tag);
            // Zeroed for each item, so that values of the item before cannot pass for an answer.
            PLGIIP_EXIFINFO item = {};
            ASSERT_TRUE(m_mgr->GetExifInfo(h, c.tag, &item));
            EXPECT_EQ(c.type, item.dwType);
            EXPECT_EQ(c.count, item.dwCount);
            if (c.text) {
                EXPECT_STREQ(c.text, item.value.psz);
            } else {
                EXPECT_EQ(c.v0, item.value.dw[0]);
                EXPECT_EQ(c.v1, item.value.dw[1]);
            }
        }
    PLGIIP_EXIFINFO item = {};
    // Items that the plug-in does not offer are answered with FALSE.
    EXPECT_FALSE(m_mgr->GetExifInfo(h, 305, &item));
    EXPECT_FALSE(m_mgr->GetExifInfo(h, 0x0203, &item));

    // A UTF-16 comment in the system's code page.
    void* u = Open(KrfPath("unicode_comment.krf"));
    ASSERT_TRUE(u);
    ASSERT_TRUE(m_mgr->GetExifInfo(u, 37510, &item));
    // 0xF6 is the o with umlaut in the Western European code page 1252, so this expectation
    // depends on the system's code page. The count below is four characters and the closing zero.
    EXPECT_STREQ("K\xF6ln", item.value.psz);
    EXPECT_EQ(5u, item.dwCount);
}

TEST_F(Camraw, Thumbnails)
{
    void* h = Open(KrfPath("ii16_rggb.krf"));
    ASSERT_TRUE(h);
    // 44 bytes are a BITMAPINFO: the 40-byte header and one colour entry.
    BYTE header[44] = {};
    void* bits = NULL;
    BITMAPINFO* bi = reinterpret_cast<BITMAPINFO*>(header);
    // Mode 1 is refused; other modes than 0 and 2 make nothing and hand out
    // only what was made before: nothing yet.
    for (int mode : {1, 3, -1})
        EXPECT_FALSE(m_mgr->GetThumbnail(h, 80, 80, mode, bi, &bits)) << mode;
    // The embedded 160 x 120 thumbnail fitted into 80 x 80, then cached.
    ASSERT_TRUE(m_mgr->GetThumbnail(h, 80, 80, 2, bi, &bits));
    EXPECT_EQ(80, bi->bmiHeader.biWidth);
    EXPECT_EQ(60, bi->bmiHeader.biHeight);
    EXPECT_EQ(32, bi->bmiHeader.biBitCount);
    ASSERT_TRUE(bits);
    // Its top is reddish, its bottom bluish, like the embedded picture
    // (rows bottom-up).
    const BYTE* top = static_cast<const BYTE*>(bits) + 59 * 80 * 4 + 40 * 4;
    const BYTE* bottom = static_cast<const BYTE*>(bits) + 40 * 4;
    // Byte 2 is red and byte 0 blue. The margin of 64 asks for a clear tint, not an exact colour.
    EXPECT_GT(top[2], top[0] + 64);
    EXPECT_GT(bottom[0], bottom[2] + 64);
    void* again = NULL;
    // The larger box has no effect now: the same bits come back, still 80 wide.
    ASSERT_TRUE(m_mgr->GetThumbnail(h, 200, 200, 0, bi, &again));
    EXPECT_EQ(bits, again);
    EXPECT_EQ(80, bi->bmiHeader.biWidth);
    // Mode 3 failed above while nothing had been made. Now both modes hand out the cached picture,
    // whatever box is asked for.
    for (int mode : {3, 7}) {
        again = NULL;
        EXPECT_TRUE(m_mgr->GetThumbnail(h, 10, 10, mode, bi, &again)) << mode;
        EXPECT_EQ(bits, again);
        EXPECT_EQ(80, bi->bmiHeader.biWidth);
    }
    // Mode 1 stays refused even with a cached thumbnail.
    EXPECT_FALSE(m_mgr->GetThumbnail(h, 80, 80, 1, bi, &again));
    // Enlarged into a box larger than the thumbnail.
    void* big = Open(KrfPath("mm16_bggr.krf"));
    // A new handle has no cached thumbnail, so mode 0 makes one here: 160 x 120 doubled fills the
    // box's width and gives 320 x 240.
    ASSERT_TRUE(m_mgr->GetThumbnail(big, 320, 320, 0, bi, &bits));
    EXPECT_EQ(320, bi->bmiHeader.biWidth);
    EXPECT_EQ(240, bi->bmiHeader.biHeight);

    // The fast thumbnail: a packed DIB of at most the box.
    HGLOBAL packed = m_mgr->GetImageThumbnailFast(h, 64, 64);
    ASSERT_TRUE(packed);
    const BITMAPINFOHEADER* ph = static_cast<const BITMAPINFOHEADER*>(GlobalLock(packed));
    EXPECT_LE(ph->biWidth, 64);
    EXPECT_GT(ph->biWidth, 0);
    // The memory block belongs to the caller, who unlocks it before freeing it.
    GlobalUnlock(packed);
    GlobalFree(packed);
}

TEST_F(Camraw, WithoutInformationNoItemsAndNoThumbnail)
{
    // A raw header whose first IFD lies outside the file: it opens, but the
    // information reader finds nothing.
    std::vector<BYTE> head = {'I', 'I', 0x52, 0x4F, 0x00, 0x00, 0x01, 0x00};
    ASSERT_TRUE(WriteAll(KrfPath("header_only.krf"), head));
    void* h = Open(KrfPath("header_only.krf"));
    ASSERT_TRUE(h);
    PLGIIP_EXIFINFO item = {};
    EXPECT_FALSE(m_mgr->GetExifInfo(h, 271, &item));
    BYTE header[44];
    void* bits = NULL;
    for (int mode : {0, 2})
        EXPECT_FALSE(m_mgr->GetThumbnail(h, 80, 80, mode, reinterpret_cast<BITMAPINFO*>(header), &bits));
    PLGIIP_IMAGEINFO info = {};
    // A handle therefore does not promise a picture: size and development can still be refused
    // after a successful open.
    EXPECT_FALSE(m_mgr->GetImageInfo(h, &info));
    PLGIIP_GETIMAGE2PARAM request = {sizeof request, 0, NULL, 0, 24, 0, 0};
    EXPECT_FALSE(m_mgr->GetImage2(h, &request));
}

namespace {

// Counts its calls through lUser and answers "stop" once one band is done.
int CALLBACK StopAfterFirstBand(int done, int, LONG_PTR calls)
{
    ++*reinterpret_cast<int*>(calls);
    return done == 1;
}

}

TEST_F(Camraw, DevelopsAndCancels)
{
    void* h = Open(KrfPath("ii12_gbrg.krf"));
    ASSERT_TRUE(h);
    PLGIIP_GETIMAGE2PARAM request = {sizeof request, 0, NULL, 0, 32, 0, PLGIIP_GETIMAGE2_CLEARALPHA};
    HBITMAP dib = m_mgr->GetImage2(h, &request);
    ASSERT_TRUE(dib);
    BITMAP bm = {};
    GetObject(dib, sizeof bm, &bm);
    EXPECT_EQ(OUT_WIDTH, bm.bmWidth);
    EXPECT_EQ(OUT_HEIGHT, bm.bmHeight);
    EXPECT_EQ(32, bm.bmBitsPixel);
    std::vector<BYTE> ref = ReadReference("ii12_gbrg.krf");
    ASSERT_EQ(size_t(3) * OUT_WIDTH * OUT_HEIGHT, ref.size());
    for (int y = 0; y < OUT_HEIGHT; ++y)
        for (int x = 0; x < OUT_WIDTH; ++x) {
            const BYTE* p = static_cast<const BYTE*>(bm.bmBits) +
                            size_t(OUT_HEIGHT - 1 - y) * bm.bmWidthBytes + 4 * x;
            const BYTE* r = &ref[3 * (size_t(y) * OUT_WIDTH + x)];
            // The reference is in red, green, blue order and the DIB in blue, green, red; the
            // fourth byte must be 0 as the request asks for cleared alpha.
            ASSERT_TRUE(p[2] == r[0] && p[1] == r[1] && p[0] == r[2] && p[3] == 0) << x << ", " << y;
        }
    DeleteObject(dib);

    int calls = 0;
    request.pfnProgress = StopAfterFirstBand;
    request.lUser = reinterpret_cast<LONG_PTR>(&calls);
    SetLastError(0);
    EXPECT_FALSE(m_mgr->GetImage2(h, &request));
    EXPECT_EQ(DWORD(ERROR_CANCELLED), GetLastError());
    // One call with nothing done and one after the first band, which stops the development.
    EXPECT_EQ(2, calls);

    // A file that the development refuses.
    void* refused = Open(KrfPath("bits10.krf"));
    ASSERT_TRUE(refused);
    // Without the callback a failure can only be the refusal of the file, not another cancel.
    request.pfnProgress = NULL;
    EXPECT_FALSE(m_mgr->GetImage2(refused, &request));
}

TEST_F(Camraw, MutatedFilesNeverCrash)
{
    std::vector<std::vector<BYTE>> sources = RobustnessSources();
    ASSERT_FALSE(sources.empty());
    // The fixed seed repeats the same random numbers in each run, so a failing round can be
    // reproduced.
    std::mt19937 rng(31122026);
    GuardedBlock block(1 << 16);
    const PLG_EXIFTAGID tags[] = {270, 271, 272, 274, 512, 514, 517, 33434, 33437, 34850,
                                  34855, 36867, 37380, 37383, 37385, 37386, 37510, 41988};
    const std::string path = KrfPath("plugin_mutant.krf");
    for (int round = 0; round < 400; ++round) {
        std::vector<BYTE> mutant = MutateKrf(sources[rng() % sources.size()], rng);
        // Every fourth round, 100 of the 400, goes through a file; the others open the bytes in
        // memory.
        bool onDisk = round % 4 == 0;
        void* h;
        if (onDisk) {
            ASSERT_TRUE(WriteAll(path, mutant));
            h = m_mgr->OpenImage(path.c_str(), NULL, 0);
        } else {
            // Only the rounds in memory skip an empty mutant; on disk an empty file is tried as
            // well.
            if (mutant.empty())
                continue;
            const BYTE* at = block.Place(mutant.data(), mutant.size());
            h = m_mgr->OpenImage(NULL, at, DWORD(mutant.size()));
        }
        // Refusing a mutant is a valid outcome. From here on the results are ignored too, because
        // the test only asks that every call returns.
        if (!h)
            continue;
        PLGIIP_IMAGEINFO info;
        m_mgr->GetImageInfo(h, &info);
        PLGIIP_EXIFINFO item;
        for (PLG_EXIFTAGID tag : tags)
            m_mgr->GetExifInfo(h, tag, &item);
        BYTE header[44];
        void* bits = NULL;
        m_mgr->GetThumbnail(h, 80, 60, 0, reinterpret_cast<BITMAPINFO*>(header), &bits);
        // The fast thumbnail and the development are tried only on mutants that were opened from
        // disk.
        if (onDisk) {
            if (HGLOBAL packed = m_mgr->GetImageThumbnailFast(h, 80, 60))
                GlobalFree(packed);
            PLGIIP_GETIMAGE2PARAM request = {sizeof request, 0, NULL, 0, 32, 3, 1};
            if (HBITMAP dib = m_mgr->GetImage2(h, &request))
                DeleteObject(dib);
        }
        // Closed in each round, because the next one reuses the block or overwrites the file.
        m_mgr->CloseImage(h);
    }
    DeleteFileA(path.c_str());
}

namespace {

// The names a module image exports.
std::vector<std::string> ExportNames(const BYTE* base)
{
    std::vector<std::string> names;
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // A module without exports has no such directory and gives an empty list.
    if (!dir.VirtualAddress)
        return names;
    // Adding a relative virtual address straight to the base works only for a module mapped as an
    // image, with its sections at their virtual addresses. In a plain copy of the file the
    // sections lie at other offsets.
    auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    auto rvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    // Only named exports are listed; one exported by ordinal alone does not appear.
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.push_back(reinterpret_cast<const char*>(base + rvas[i]));
    return names;
}

TEST(PictureImportPlugins, ExportOnlyTheirEntryPoint)
{
    for (const char* path : {"Plugins\\IIP_Camraw.kpl", "..\\..\\bin\\Plugins\\IIP_Standard.kpl"}) {
        // Maps the module with its image layout but runs none of its code and loads none of the
        // modules it imports.
        HMODULE image = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(image, nullptr) << path;
        // For modules loaded this way Windows marks the handle in its two lowest bits. They are
        // cleared to get the address of the headers: 0x10000002 becomes 0x10000000.
        const BYTE* base = reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(image) & ~ULONG_PTR(3));
        // The lists must be equal, so a further name fails the test just as a missing one does.
        EXPECT_EQ(std::vector<std::string>{"GetInstance"}, ExportNames(base)) << path;
        FreeLibrary(image);
    }
}

} // namespace
