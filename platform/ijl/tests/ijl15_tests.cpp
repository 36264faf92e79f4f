// The JPEG library as its callers see it: loaded by path, the four calls
// looked up by name.
#include <gtest/gtest.h>
#include <ijl15.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Ijl {
    HMODULE mod = NULL;
    PFN_ijlInit init = nullptr;
    PFN_ijlRead read = nullptr;
    PFN_ijlWrite write = nullptr;
    PFN_ijlFree free = nullptr;
    Ijl()
    {
        char path[MAX_PATH];
        GetModuleFileNameA(NULL, path, MAX_PATH);
        std::string dir(path);
        dir = dir.substr(0, dir.find_last_of('\\'));
        mod = LoadLibraryA((dir + "\\..\\bin\\ijl15.dll").c_str());
        if (!mod)
            return;
        init = (PFN_ijlInit)(void*)GetProcAddress(mod, "ijlInit");
        read = (PFN_ijlRead)(void*)GetProcAddress(mod, "ijlRead");
        write = (PFN_ijlWrite)(void*)GetProcAddress(mod, "ijlWrite");
        free = (PFN_ijlFree)(void*)GetProcAddress(mod, "ijlFree");
    }
};

Ijl& Lib()
{
    static Ijl lib;
    return lib;
}

// A W x H picture in bottom-up BGR rows padded to 4 bytes: the left half
// red, the right half blue, with a green ramp from top to bottom.
std::vector<BYTE> TestDib(int w, int h)
{
    int stride = (w * 3 + 3) & ~3;
    std::vector<BYTE> dib(stride * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            BYTE* p = &dib[(h - 1 - y) * stride + x * 3];
            p[0] = x < w / 2 ? 0 : 255;
            p[1] = (BYTE)(y * 255 / (h - 1));
            p[2] = x < w / 2 ? 255 : 0;
        }
    return dib;
}

std::vector<BYTE> Encode(int w, int h, int quality, bool grey = false)
{
    std::vector<BYTE> dib = TestDib(w, h), out(w * h * 3 + 4096);
    JPEG_CORE_PROPERTIES p = {};
    EXPECT_EQ(IJL_OK, Lib().init(&p));
    p.DIBBytes = dib.data();
    p.DIBWidth = w;
    p.DIBHeight = -h;
    p.DIBPadBytes = ((w * 3 + 3) & ~3) - w * 3;
    p.JPGBytes = out.data();
    p.JPGSizeBytes = (DWORD)out.size();
    p.JPGWidth = w;
    p.JPGHeight = h;
    p.JPGSubsampling = IJL_422;
    if (grey) { p.JPGColor = IJL_G; p.JPGChannels = 1; }
    p.jquality = quality;
    EXPECT_EQ(IJL_OK, Lib().write(&p, IJL_JBUFF_WRITEWHOLEIMAGE));
    Lib().free(&p);
    // The stream ends at its end-of-image marker.
    for (size_t i = out.size() - 1; i > 0; i--)
        if (out[i - 1] == 0xFF && out[i] == 0xD9) { out.resize(i + 1); break; }
    return out;
}

int ReadParams(std::vector<BYTE>& jpg, JPEG_CORE_PROPERTIES* p)
{
    Lib().init(p);
    p->JPGBytes = jpg.data();
    p->JPGSizeBytes = (DWORD)jpg.size();
    return Lib().read(p, IJL_JBUFF_READPARAMS);
}

TEST(Ijl15, ExportsTheFourCalls)
{
    ASSERT_TRUE(Lib().mod != NULL);
    EXPECT_TRUE(Lib().init && Lib().read && Lib().write && Lib().free);
}

TEST(Ijl15, RoundTripBottomUpBgrRows)
{
    std::vector<BYTE> jpg = Encode(64, 48, 95);
    JPEG_CORE_PROPERTIES p = {};
    ASSERT_EQ(IJL_OK, ReadParams(jpg, &p));
    EXPECT_EQ(64u, p.JPGWidth);
    EXPECT_EQ(48u, p.JPGHeight);
    EXPECT_EQ(3u, p.JPGChannels);
    EXPECT_EQ(IJL_YCBCR, p.JPGColor);
    EXPECT_EQ(IJL_422, p.JPGSubsampling);

    std::vector<BYTE> want = TestDib(64, 48), got(want.size());
    p.DIBBytes = got.data();
    p.DIBWidth = 64;
    p.DIBHeight = -48;
    p.DIBPadBytes = 0;
    p.DIBChannels = 3;
    p.DIBColor = IJL_BGR;
    p.jprops.bUpsampleSmooth = 1;
    ASSERT_EQ(IJL_OK, Lib().read(&p, IJL_JBUFF_READWHOLEIMAGE));
    Lib().free(&p);
    int worst = 0;
    for (int y = 2; y < 46; y++)          // away from the colour edge and the borders
        for (int x = 2; x < 62; x++) {
            if (x >= 28 && x < 36) continue;
            for (int c = 0; c < 3; c++)
                worst = std::max(worst, std::abs(got[y * 192 + x * 3 + c] - want[y * 192 + x * 3 + c]));
        }
    EXPECT_LT(worst, 24);
}

TEST(Ijl15, QualityChangesTheStream)
{
    size_t low = Encode(64, 48, 10).size(), high = Encode(64, 48, 95).size();
    EXPECT_LT(low + 200, high);
}

// Reduced reads: the frame shrinks by the factor (rounded up) and each
// pixel is the mean of its block; padding bytes are never written.
TEST(Ijl15, ReducedReadsWithPadding)
{
    std::vector<BYTE> jpg = Encode(64, 48, 95);
    const struct { int type, factor; } cases[] = {
        { IJL_JBUFF_READONEHALF, 2 }, { IJL_JBUFF_READONEQUARTER, 4 }, { IJL_JBUFF_READONEEIGHTH, 8 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        int w = 64 / c.factor, h = 48 / c.factor, pad = 5;
        std::vector<BYTE> rows((w * 3 + pad) * h, 0xEE);
        JPEG_CORE_PROPERTIES p = {};
        ASSERT_EQ(IJL_OK, ReadParams(jpg, &p));
        p.DIBBytes = rows.data();
        p.DIBWidth = w;
        p.DIBHeight = h;               // top-down
        p.DIBPadBytes = pad;
        ASSERT_EQ(IJL_OK, Lib().read(&p, c.type));
        Lib().free(&p);
        for (int y = 0; y < h; y++)
            for (int k = 0; k < pad; k++)
                ASSERT_EQ(0xEE, rows[y * (w * 3 + pad) + w * 3 + k]);
        const BYTE* left = &rows[(h / 2) * (w * 3 + pad)];
        const BYTE* right = left + (w - 1) * 3;
        EXPECT_LT(left[0], 40);  EXPECT_GT(left[2], 215);     // red
        EXPECT_GT(right[0], 215); EXPECT_LT(right[2], 40);    // blue
        // The green ramp runs from the top row (dark) to the last (bright).
        EXPECT_LT(rows[1], rows[(h - 1) * (w * 3 + pad) + 1]);
    }
}

TEST(Ijl15, GreyStreamAndChannelLayouts)
{
    std::vector<BYTE> jpg = Encode(32, 16, 90, true);
    JPEG_CORE_PROPERTIES p = {};
    ASSERT_EQ(IJL_OK, ReadParams(jpg, &p));
    EXPECT_EQ(1u, p.JPGChannels);
    EXPECT_EQ(IJL_G, p.JPGColor);
    std::vector<BYTE> bgr(32 * 16 * 3), grey(32 * 16), rgba(32 * 16 * 4, 0x77);
    p.DIBBytes = bgr.data(); p.DIBWidth = 32; p.DIBHeight = -16;
    ASSERT_EQ(IJL_OK, Lib().read(&p, IJL_JBUFF_READWHOLEIMAGE));
    p.DIBBytes = grey.data(); p.DIBChannels = 1; p.DIBColor = IJL_G;
    ASSERT_EQ(IJL_OK, Lib().read(&p, IJL_JBUFF_READWHOLEIMAGE));
    p.DIBBytes = rgba.data(); p.DIBChannels = 4; p.DIBColor = IJL_RGB;
    ASSERT_EQ(IJL_OK, Lib().read(&p, IJL_JBUFF_READWHOLEIMAGE));
    Lib().free(&p);
    for (int i = 0; i < 32 * 16; i++) {
        ASSERT_EQ(bgr[i * 3], bgr[i * 3 + 2]);
        ASSERT_EQ(bgr[i * 3], grey[i]);
        ASSERT_EQ(grey[i], rgba[i * 4]);
        ASSERT_EQ(0, rgba[i * 4 + 3]);
    }
}

// A DIB smaller than the frame gets the part that fits; nothing is written
// beyond it.
TEST(Ijl15, SmallerDibGetsTheCorner)
{
    std::vector<BYTE> jpg = Encode(64, 48, 90);
    JPEG_CORE_PROPERTIES p = {};
    ASSERT_EQ(IJL_OK, ReadParams(jpg, &p));
    std::vector<BYTE> rows(16 * 3 * 8 + 64, 0x55);
    p.DIBBytes = rows.data(); p.DIBWidth = 16; p.DIBHeight = 8;
    ASSERT_EQ(IJL_OK, Lib().read(&p, IJL_JBUFF_READWHOLEIMAGE));
    Lib().free(&p);
    for (size_t i = 16 * 3 * 8; i < rows.size(); i++)
        ASSERT_EQ(0x55, rows[i]);
}

TEST(Ijl15, BadInputFails)
{
    std::vector<BYTE> jpg = Encode(64, 48, 90);
    std::vector<BYTE> rows(64 * 48 * 3);
    JPEG_CORE_PROPERTIES p = {};
    EXPECT_EQ(IJL_NOT_INITIALISED, Lib().read(&p, IJL_JBUFF_READPARAMS));
    EXPECT_EQ(IJL_BAD_ARGUMENT, Lib().read(NULL, IJL_JBUFF_READPARAMS));
    ASSERT_EQ(IJL_OK, ReadParams(jpg, &p));
    EXPECT_EQ(IJL_BAD_ARGUMENT, Lib().read(&p, 7));

    // Cut inside the frame header, then cut inside the entropy-coded data.
    std::vector<BYTE> cut(jpg.begin(), jpg.begin() + 30);
    Lib().init(&p);
    p.JPGBytes = cut.data(); p.JPGSizeBytes = (DWORD)cut.size();
    EXPECT_EQ(IJL_BAD_STREAM, Lib().read(&p, IJL_JBUFF_READPARAMS));
    std::vector<BYTE> half(jpg.begin(), jpg.begin() + jpg.size() / 2);
    p.JPGBytes = half.data(); p.JPGSizeBytes = (DWORD)half.size();
    p.DIBBytes = rows.data(); p.DIBWidth = 64; p.DIBHeight = -48;
    int rc = Lib().read(&p, IJL_JBUFF_READWHOLEIMAGE);
    EXPECT_TRUE(rc == IJL_OK || rc == IJL_BAD_STREAM);
    Lib().free(&p);

    // An encode into a buffer that is too small.
    std::vector<BYTE> dib = TestDib(64, 48), tiny(100);
    Lib().init(&p);
    p.DIBBytes = dib.data(); p.DIBWidth = 64; p.DIBHeight = -48;
    p.JPGBytes = tiny.data(); p.JPGSizeBytes = (DWORD)tiny.size();
    p.JPGWidth = 64; p.JPGHeight = 48;
    EXPECT_EQ(IJL_BUFFER_TOO_SMALL, Lib().write(&p, IJL_JBUFF_WRITEWHOLEIMAGE));
    Lib().free(&p);
}

// Several threads decode at once, none of them set up COM themselves.
TEST(Ijl15, ThreadsDecodeAtOnce)
{
    std::vector<BYTE> jpg = Encode(64, 48, 90);
    std::vector<BYTE> want(64 * 48 * 3);
    {
        JPEG_CORE_PROPERTIES p = {};
        ReadParams(jpg, &p);
        p.DIBBytes = want.data(); p.DIBWidth = 64; p.DIBHeight = -48;
        ASSERT_EQ(IJL_OK, Lib().read(&p, IJL_JBUFF_READWHOLEIMAGE));
        Lib().free(&p);
    }
    std::vector<int> bad(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&, t] {
            std::vector<BYTE> jpgCopy = jpg, got(want.size());
            for (int i = 0; i < 20; i++) {
                JPEG_CORE_PROPERTIES p = {};
                Lib().init(&p);
                p.JPGBytes = jpgCopy.data(); p.JPGSizeBytes = (DWORD)jpgCopy.size();
                p.DIBBytes = got.data(); p.DIBWidth = 64; p.DIBHeight = -48;
                if (Lib().read(&p, IJL_JBUFF_READWHOLEIMAGE) != IJL_OK || got != want)
                    bad[t]++;
                Lib().free(&p);
            }
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(std::vector<int>(4, 0), bad);
}

TEST(Ijl15, FileRoundTrip)
{
    char dir[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    GetTempFileNameA(dir, "ijt", 0, path);
    std::vector<BYTE> dib = TestDib(40, 30);
    JPEG_CORE_PROPERTIES p = {};
    Lib().init(&p);
    p.DIBBytes = dib.data(); p.DIBWidth = 40; p.DIBHeight = -30;
    p.JPGFile = path; p.JPGWidth = 40; p.JPGHeight = 30;
    ASSERT_EQ(IJL_OK, Lib().write(&p, IJL_JFILE_WRITEWHOLEIMAGE));
    Lib().init(&p);
    p.JPGFile = path;
    ASSERT_EQ(IJL_OK, Lib().read(&p, IJL_JFILE_READPARAMS));
    EXPECT_EQ(40u, p.JPGWidth);
    EXPECT_EQ(30u, p.JPGHeight);
    std::vector<BYTE> rows(5 * 3 * 4);
    p.DIBBytes = rows.data(); p.DIBWidth = 5; p.DIBHeight = -4;
    EXPECT_EQ(IJL_OK, Lib().read(&p, IJL_JFILE_READONEEIGHTH));
    Lib().free(&p);
    DeleteFileA(path);
}

// A record reads its file once: the params read takes the head up to the
// frame header (however far in it lies), the decode the rest, and further
// decodes use what was read. A file replaced in between is read afresh.
TEST(Ijl15, FileReadOncePerRecord)
{
    char dir[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    GetTempFileNameA(dir, "ijo", 0, path);
    auto write = [&](const std::vector<BYTE>& bytes) {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    };
    auto decode = [&](JPEG_CORE_PROPERTIES& p, int w, int h, int type) {
        std::vector<BYTE> rows((size_t)w * h * 3, 0x5A);
        p.DIBBytes = rows.data(); p.DIBWidth = w; p.DIBHeight = -h; p.DIBPadBytes = 0;
        int rc = Lib().read(&p, type);
        return rc == IJL_OK ? rows : std::vector<BYTE>();
    };
    // Three 60 KB application segments put the frame header past 180 KB.
    std::vector<BYTE> shallow = Encode(40, 30, 90), deep(shallow.begin(), shallow.begin() + 2);
    for (int i = 0; i < 3; i++) {
        deep.insert(deep.end(), {0xFF, 0xE5, 0xEA, 0x62});          // 60002 bytes with the length
        deep.insert(deep.end(), 60000, (BYTE)i);
    }
    deep.insert(deep.end(), shallow.begin() + 2, shallow.end());
    write(deep);
    JPEG_CORE_PROPERTIES p = {};
    Lib().init(&p);
    p.JPGFile = path;
    ASSERT_EQ(IJL_OK, Lib().read(&p, IJL_JFILE_READPARAMS));
    EXPECT_EQ(40u, p.JPGWidth);
    EXPECT_EQ(30u, p.JPGHeight);
    std::vector<BYTE> whole = decode(p, 40, 30, IJL_JFILE_READWHOLEIMAGE);
    ASSERT_FALSE(whole.empty());
    // Gone from the disk, the file is still the record's.
    DeleteFileA(path);
    EXPECT_FALSE(decode(p, 20, 15, IJL_JFILE_READONEHALF).empty());
    EXPECT_EQ(IJL_OK, Lib().read(&p, IJL_JFILE_READPARAMS));
    Lib().free(&p);
    Lib().init(&p);
    p.JPGFile = path;
    EXPECT_EQ(IJL_FILE_ERROR, Lib().read(&p, IJL_JFILE_READPARAMS));
    Lib().free(&p);

    // Replaced between the params read and the decode: a record that read
    // the file whole decodes what it read; one that read only the head
    // reads the new file whole, never the old head with the new tail.
    std::vector<BYTE> other = Encode(80, 60, 70), padded = shallow;
    padded.insert(padded.end(), 100000, 0);                      // past the end-of-image marker
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "read whole" : "head read");
        write(whole ? shallow : padded);
        Lib().init(&p);
        p.JPGFile = path;
        ASSERT_EQ(IJL_OK, Lib().read(&p, IJL_JFILE_READPARAMS));
        write(other);
        std::vector<BYTE> got = decode(p, 80, 60, IJL_JFILE_READWHOLEIMAGE);
        Lib().free(&p);
        std::vector<BYTE>& want = whole ? shallow : other;
        JPEG_CORE_PROPERTIES q = {};
        ASSERT_EQ(IJL_OK, ReadParams(want, &q));
        std::vector<BYTE> expected = decode(q, 80, 60, IJL_JBUFF_READWHOLEIMAGE);
        Lib().free(&q);
        EXPECT_TRUE(expected == got);
    }

    // Cut short anywhere, at every scale: a result or a refusal, and
    // nothing read past the end.
    const int types[] = {IJL_JFILE_READWHOLEIMAGE, IJL_JFILE_READONEHALF, IJL_JFILE_READONEQUARTER,
                         IJL_JFILE_READONEEIGHTH};
    for (size_t cut : {(size_t)3, (size_t)20, deep.size() / 2, deep.size() - shallow.size() / 2, deep.size() - 2}) {
        write(std::vector<BYTE>(deep.begin(), deep.begin() + cut));
        for (int i = 0; i < 4; i++) {
            SCOPED_TRACE(std::to_string(cut) + " bytes, scale " + std::to_string(i));
            Lib().init(&p);
            p.JPGFile = path;
            int rc = Lib().read(&p, IJL_JFILE_READPARAMS);
            if (rc == IJL_OK) {
                rc = decode(p, 40 >> i, (30 + (1 << i) - 1) >> i, types[i]).empty() ? IJL_BAD_STREAM : IJL_OK;
                EXPECT_GT(cut, deep.size() - shallow.size());
            } else {
                EXPECT_EQ(IJL_BAD_STREAM, rc);
            }
            Lib().free(&p);
        }
    }
    DeleteFileA(path);
}

// Streams made by ImageMagick and djpeg's decode of them (make_jpegs.py).
const std::string JDIR = "fixtures\\ijl15\\";

std::vector<BYTE> ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(f), {});
}

// A binary PGM or PPM: its size, channel count and samples.
struct Pnm {
    int w = 0, h = 0, channels = 0;
    std::vector<BYTE> px;
};

Pnm ReadPnm(const std::string& path)
{
    std::vector<BYTE> d = ReadAll(path);
    Pnm p;
    std::string head(d.begin(), d.begin() + std::min<size_t>(d.size(), 40));
    std::istringstream s(head);
    std::string magic;
    int maxval = 0;
    if (!(s >> magic >> p.w >> p.h >> maxval) || maxval != 255)
        return Pnm();
    p.channels = magic == "P6" ? 3 : 1;
    size_t at = (size_t)s.tellg() + 1;
    p.px.assign(d.begin() + at, d.end());
    return p;
}

// ijl15 decodes every stream exactly as djpeg does, at full size and in the
// DCT at 1/2, 1/4 and 1/8, from a buffer and from a file.
TEST(Ijl15, DecodesLikeDjpegAtEveryScale)
{
    std::ifstream list(JDIR + "list.txt");
    std::string name;
    int streams = 0;
    const struct { int factor, buffType, fileType; } scales[] = {
        {1, IJL_JBUFF_READWHOLEIMAGE, IJL_JFILE_READWHOLEIMAGE},
        {2, IJL_JBUFF_READONEHALF, IJL_JFILE_READONEHALF},
        {4, IJL_JBUFF_READONEQUARTER, IJL_JFILE_READONEQUARTER},
        {8, IJL_JBUFF_READONEEIGHTH, IJL_JFILE_READONEEIGHTH},
    };
    while (list >> name) {
        streams++;
        std::string path = JDIR + name + ".jpg";
        std::vector<BYTE> jpg = ReadAll(path);
        for (const auto& sc : scales) {
            SCOPED_TRACE(name + " 1/" + std::to_string(sc.factor));
            Pnm want = ReadPnm(JDIR + name + "_" + std::to_string(sc.factor) + ".pnm");
            ASSERT_GT(want.w, 0);
            for (int fromFile = 0; fromFile < 2; fromFile++) {
                JPEG_CORE_PROPERTIES p = {};
                Lib().init(&p);
                p.JPGFile = path.c_str();
                p.JPGBytes = jpg.data();
                p.JPGSizeBytes = (DWORD)jpg.size();
                ASSERT_EQ(IJL_OK, Lib().read(&p, fromFile ? IJL_JFILE_READPARAMS : IJL_JBUFF_READPARAMS));
                EXPECT_EQ((DWORD)want.w, (p.JPGWidth + sc.factor - 1) / sc.factor);
                std::vector<BYTE> got(want.px.size(), 0x5A);
                p.DIBBytes = got.data();
                p.DIBWidth = want.w;
                p.DIBHeight = want.h;             // top-down, as the PNM
                p.DIBChannels = want.channels;
                p.DIBColor = want.channels == 3 ? IJL_RGB : IJL_G;
                ASSERT_EQ(IJL_OK, Lib().read(&p, fromFile ? sc.fileType : sc.buffType));
                Lib().free(&p);
                ASSERT_TRUE(got == want.px) << (fromFile ? "file" : "buffer");
            }
        }
    }
    EXPECT_GE(streams, 6) << "make_jpegs.py has not run";
}

// An inverted (Adobe) CMYK stream comes out as the colours ImageMagick
// sees in it.
TEST(Ijl15, CmykStreamToBgr)
{
    std::vector<BYTE> jpg = ReadAll(JDIR + "cmyk.jpg"), want = ReadAll(JDIR + "cmyk.rgb");
    JPEG_CORE_PROPERTIES p = {};
    ASSERT_EQ(IJL_OK, ReadParams(jpg, &p));
    EXPECT_EQ(4u, p.JPGChannels);
    EXPECT_EQ(IJL_OTHER, p.JPGColor);
    ASSERT_EQ((size_t)p.JPGWidth * p.JPGHeight * 3, want.size());
    std::vector<BYTE> got(want.size());
    p.DIBBytes = got.data();
    p.DIBWidth = p.JPGWidth;
    p.DIBHeight = (int)p.JPGHeight;
    p.DIBColor = IJL_OTHER;                     // as BGR
    ASSERT_EQ(IJL_OK, Lib().read(&p, IJL_JBUFF_READWHOLEIMAGE));
    Lib().free(&p);
    int worst = 0;
    for (size_t i = 0; i < got.size(); i += 3)
        for (int c = 0; c < 3; c++)
            worst = std::max(worst, std::abs(got[i + 2 - c] - want[i + c]));
    EXPECT_LE(worst, 3);
}

// Written streams carry libjpeg's quality-scaled tables, Huffman tables
// made for the picture, and the subsampling asked for.
TEST(Ijl15, WritesQualityTablesOptimisedCodingAndSubsampling)
{
    // The standard luminance table at quality 75 (scale 50%), zigzag order.
    const BYTE q75[8] = {8, 6, 6, 7, 6, 5, 8, 7};
    // The counts of the standard DC luminance Huffman table.
    const BYTE stdDc[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    const IJL_JPGSUBSAMPLING kinds[] = {IJL_411, IJL_422, IJL_NONE};
    for (IJL_JPGSUBSAMPLING kind : kinds) {
        SCOPED_TRACE(kind);
        std::vector<BYTE> dib = TestDib(64, 48), out(64 * 48 * 3 + 4096);
        JPEG_CORE_PROPERTIES p = {};
        Lib().init(&p);
        p.DIBBytes = dib.data(); p.DIBWidth = 64; p.DIBHeight = -48;
        p.DIBPadBytes = 0;
        p.JPGBytes = out.data(); p.JPGSizeBytes = (DWORD)out.size();
        p.JPGWidth = 64; p.JPGHeight = 48;
        p.JPGSubsampling = kind;
        p.jquality = 75;
        ASSERT_EQ(IJL_OK, Lib().write(&p, IJL_JBUFF_WRITEWHOLEIMAGE));
        const BYTE* dqt = nullptr;
        const BYTE* dht = nullptr;
        for (size_t i = 2; i + 4 < out.size() && out[i] == 0xFF && out[i + 1] != 0xDA;
             i += 2 + (out[i + 2] << 8 | out[i + 3])) {
            if (out[i + 1] == 0xDB && !dqt) dqt = &out[i + 5];
            if (out[i + 1] == 0xC4 && !dht) dht = &out[i + 5];
        }
        ASSERT_TRUE(dqt && dht);
        EXPECT_EQ(0, memcmp(dqt, q75, 8));
        EXPECT_NE(0, memcmp(dht, stdDc, 16));
        std::vector<BYTE> stream(out);
        JPEG_CORE_PROPERTIES r = {};
        ASSERT_EQ(IJL_OK, ReadParams(stream, &r));
        EXPECT_EQ(kind, r.JPGSubsampling);
        Lib().free(&p);
    }
}

// Streams the frame header passes but libjpeg refuses (a broken Huffman
// table, a scan of a component the frame lacks) fail with IJL_BAD_STREAM;
// damaged streams of every kind decode or fail, never end the process.
TEST(Ijl15, BrokenAndDamagedStreams)
{
    std::vector<BYTE> jpg = ReadAll(JDIR + "s420.jpg");
    ASSERT_FALSE(jpg.empty());
    auto segment = [&](BYTE marker) -> size_t {
        for (size_t i = 2; i + 4 < jpg.size() && jpg[i] == 0xFF; i += 2 + (jpg[i + 2] << 8 | jpg[i + 3]))
            if (jpg[i + 1] == marker)
                return i;
        return 0;
    };
    size_t dht = segment(0xC4), sos = segment(0xDA);
    ASSERT_TRUE(dht && sos);
    std::vector<BYTE> badHuff = jpg, badScan = jpg;
    for (int k = 0; k < 16; k++)
        badHuff[dht + 5 + k] = 0xFF;             // code counts that overflow the code space
    badScan[sos + 5] = 9;                        // a component id the frame does not have
    std::vector<BYTE> rows(203 * 141 * 3);
    for (std::vector<BYTE>* d : {&badHuff, &badScan}) {
        JPEG_CORE_PROPERTIES p = {};
        ASSERT_EQ(IJL_OK, ReadParams(*d, &p));
        p.DIBBytes = rows.data(); p.DIBWidth = 203; p.DIBHeight = -141;
        EXPECT_EQ(IJL_BAD_STREAM, Lib().read(&p, IJL_JBUFF_READWHOLEIMAGE));
        EXPECT_EQ(IJL_BAD_STREAM, Lib().read(&p, IJL_JBUFF_READONEEIGHTH));
        Lib().free(&p);
    }

    // A progressive stream whose frame claims 60000 by 60000 pixels: its
    // coefficients would need some 10 GB; the read fails instead.
    std::vector<BYTE> huge = ReadAll(JDIR + "prog.jpg");
    for (size_t i = 2; i + 9 < huge.size() && huge[i] == 0xFF; i += 2 + (huge[i + 2] << 8 | huge[i + 3]))
        if (huge[i + 1] == 0xC2) {
            huge[i + 5] = huge[i + 7] = 0xEA;   // 0xEA60 = 60000
            huge[i + 6] = huge[i + 8] = 0x60;
        }
    {
        JPEG_CORE_PROPERTIES p = {};
        ASSERT_EQ(IJL_OK, ReadParams(huge, &p));
        ASSERT_EQ(60000u, p.JPGWidth);
        p.DIBBytes = rows.data(); p.DIBWidth = 100; p.DIBHeight = -100;
        int rc = Lib().read(&p, IJL_JBUFF_READONEEIGHTH);
        EXPECT_TRUE(rc == IJL_BAD_STREAM || rc == IJL_OUT_OF_MEMORY) << rc;
        Lib().free(&p);
    }

    unsigned seed = 15;
    auto next = [&]() { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (const char* name : {"s420.jpg", "prog.jpg", "restart.jpg", "cmyk.jpg"}) {
        std::vector<BYTE> base = ReadAll(JDIR + name);
        for (int i = 0; i < 300; i++) {
            std::vector<BYTE> d = base;
            size_t at = next() % std::min<size_t>(d.size(), i % 2 ? 700 : d.size());
            if (i % 5 == 4)
                d.resize(std::max<size_t>(4, at));
            else
                d[at] ^= (BYTE)(1 + next() % 255);
            JPEG_CORE_PROPERTIES p = {};
            if (ReadParams(d, &p) != IJL_OK)
                continue;
            std::vector<BYTE> out((size_t)std::min<DWORD>(p.JPGWidth, 400) * std::min<DWORD>(p.JPGHeight, 400) * 3);
            p.DIBBytes = out.data();
            p.DIBWidth = std::min<DWORD>(p.JPGWidth, 400);
            p.DIBHeight = -(int)std::min<DWORD>(p.JPGHeight, 400);
            int rc = Lib().read(&p, i % 3 ? IJL_JBUFF_READWHOLEIMAGE : IJL_JBUFF_READONEQUARTER);
            EXPECT_TRUE(rc == IJL_OK || rc == IJL_BAD_STREAM || rc == IJL_UNSUPPORTED || rc == IJL_OUT_OF_MEMORY)
                << name << " mutant " << i << ": " << rc;
            Lib().free(&p);
        }
    }
}

} // namespace
