// IIP_Standard2 through the import manager, as the catalogue and the viewer
// call it, and directly where only the plug-in's own answer tells.
#include "testutil.h"
#include <math.h>
#include <tagread2.h>

namespace {

// Tests the IIP_Standard2 import plug-in by comparing its pictures, items and thumbnails with
// reference decodes, outside tag values and fixed numbers. Standard2Import works through the
// import manager: Open yields a handle and checks which plug-in took the file, Decode turns the
// handle into pixels, and the test closes it. Where the manager would pass a refused file on to
// another plug-in, the plug-in object is asked directly. Standard2Heads adds readers for the date
// and the fast thumbnail, with which handles opened on the head of a file are compared.
CPImgImpBase* Standard2() { return PluginObject("IIP_Standard2.kpl"); }

// Needs the manager that ImportManager::SetUp fetches. A handle from Open belongs to the test,
// which has to close it through m_mgr.
class Standard2Import : public ImportManager {
protected:
    // The handle of a fixture opened by this plug-in (the first in priority).
    void* Open(const std::string& name)
    {
        void* h = m_mgr->OpenImage(Fixture(name).c_str(), NULL, 0);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
        // The caller must therefore check for a null handle itself.
        EXPECT_NE(h, nullptr) << name;
        if (h) {
            PLGIP_FORMATINFO f = {};
            EXPECT_TRUE(m_mgr->GetImageFormatInfo(h, &f));
            // The structure was zeroed before the call, so a matching size shows that the manager
            // filled it in.
            EXPECT_EQ(f.dwSize, sizeof(PLGIP_FORMATINFO));
            PLG_PLGINFO info = {{9, 9, 9}, "x", "x", NULL};
            EXPECT_TRUE(m_mgr->GetPluginInfo(PLG_TYPE_IMAGE_IMPORT, m_mgr->GetUsingImagePluginIndex(h), &info));
            // The null description is the mark by which this plug-in is told from the others.
            // Giving it a description would make each Open fail here.
            EXPECT_EQ(info.lpszDescription, nullptr) << name << " was opened by another plug-in";
        }
        return h;
    }

    // The rotations used in this file are 0 for the picture as stored, 1 for a quarter turn
    // counter-clockwise, 2 for a half turn and 3 for a quarter turn clockwise.
    Rgb Decode(void* h, int bits, int rotation)
    {
        PLGIIP_GETIMAGE2PARAM p = {sizeof p, 0, NULL, 0, (DWORD)bits, (DWORD)rotation, 0};
        HBITMAP bmp = m_mgr->GetImage2(h, &p);
        // The pixels are taken out before the bitmap is deleted; GetImage2 leaves the bitmap to
        // its caller.
        Rgb r = FromBitmap(bmp);
        if (bmp)
            DeleteObject(bmp);
        return r;
    }
};

}

TEST_F(Standard2Import, RecognisesMeasuresAndDecodes)
{
    // JPEG decoders may round differently, so the colour JPEGs are allowed a difference of 24 and
    // the grey one 2. TIFF and BMP pictures are stored without loss here and must match exactly.
    struct {
        const char* name;
        DWORD format, width, height, bits, flags;
        int largest;          // the largest difference from ImageMagick's decode
    } cases[] = {
        {"baseline.jpg", 1, 320, 240, 24, 0, 24},
        {"progressive.jpg", 1, 320, 240, 24, 0, 24},
        {"restart.jpg", 1, 320, 240, 24, 0, 24},
        {"odd_size.jpg", 1, 203, 117, 24, 0, 24},
        {"grey.jpg", 1, 320, 240, 40, 0, 2},
        {"orient1.jpg", 0, 400, 300, 24, 3, 24},
        {"exif.tif", 2, 120, 80, 24, 2, 0},
        {"plain.tif", 3, 120, 80, 24, 0, 0},
        {"bmp24.bmp", 4, 75, 50, 24, 0, 0},
        {"bmp32.bmp", 4, 75, 50, 32, 0, 0},
        {"bmp8.bmp", 4, 75, 50, 8, 0, 0},
        {"bmp4.bmp", 4, 75, 50, 4, 0, 0},
        {"bmp1.bmp", 4, 75, 50, 1, 0, 0},
        {"jfif_info.jpg", 1, 160, 120, 24, 2, 24},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_mgr->IsSupported(PLGMEDIA_IMAGE, Fixture(c.name).c_str(), NULL, 0), DWORD(PLGMEDIA_IMAGE));
        void* h = Open(c.name);
        if (!h)
            continue;
        // A fatal failure inside the helper would only leave the helper; the wrapper makes it end
        // this test as well.
        ASSERT_NO_FATAL_FAILURE(ExpectImageInfo(m_mgr, h, c.format, c.width, c.height, c.bits, c.flags));
        // Both depths are asked of each file whatever its own depth, so the 1, 4 and 8 bit bitmaps
        // are also expanded.
        for (int bits : {24, 32}) {
            Difference d = Compare(Decode(h, bits, 0), Reference(c.name));
            EXPECT_LE(d.largest, c.largest) << bits << " bits";
            // The mean catches a small error spread over the whole picture, which the limit on the
            // largest difference would let through. Exact formats get 0.0.
            EXPECT_LE(d.mean, c.largest ? 1.5 : 0.0) << bits << " bits";
        }
        EXPECT_TRUE(m_mgr->CloseImage(h));
    }
}

TEST_F(Standard2Import, RefusesWhatOthersRead)
{
    // Asked directly: through the manager, another plug-in could open these files and hide a wrong
    // answer from this one.
    CPImgImpBase* plugin = Standard2();
    ASSERT_NE(plugin, nullptr);
    for (const char* name : {"lzw.tif", "deep16.tif", "palette.tif", "png_rgb.png", "picture.psd", "plain.wav"}) {
        EXPECT_FALSE(plugin->IsSupported(Fixture(name).c_str(), NULL, 0)) << name;
        EXPECT_EQ(plugin->OpenImage(Fixture(name).c_str(), NULL, 0), nullptr) << name;
    }
    // A block is judged, but only paths are opened.
    Bytes jpeg = ReadBytes(Fixture("baseline.jpg"));
    EXPECT_TRUE(plugin->IsSupported(NULL, jpeg.data(), (DWORD)jpeg.size()));
    EXPECT_EQ(plugin->OpenImage(NULL, jpeg.data(), (DWORD)jpeg.size()), nullptr);
    // Open expects this plug-in to be asked first, which hangs on its priority, so a change of the
    // value has to show up here.
    EXPECT_EQ(plugin->GetPluginPriority(), 0x8400);
}

TEST_F(Standard2Import, ExifItemsEqualExiftools)
{
    for (const char* name : {"orient1.jpg", "orient6.jpg", "exif.tif"}) {
        SCOPED_TRACE(name);
        void* h = Open(name);
        ASSERT_NE(h, nullptr);
        auto outside = OutsideTags(name);
        // Keeps the loop below from passing on an empty or nearly empty list of outside values.
        ASSERT_GE(outside.size(), 12u);
        for (auto& t : outside) {
            SCOPED_TRACE(t.first);
            PLGIIP_EXIFINFO e = {};
            ASSERT_TRUE(m_mgr->GetExifInfo(h, t.first, &e));
            EXPECT_EQ(e.dwTag, t.first);
            // The types are those of TIFF: 2 text, 3 a 16-bit and 4 a 32-bit number, 5 an unsigned
            // and 10 a signed rational, 7 undefined bytes.
            switch (e.dwType) {
            case 2:
                // strnlen drops a terminating zero that the count includes, and does not run past
                // the count when there is none.
                EXPECT_EQ(std::string(e.value.psz, strnlen(e.value.psz, e.dwCount)), t.second);
                break;
            case 7:
                // The user comment is compared as zero-terminated text; other undefined data is
                // compared by its count, so zeros inside it matter.
                if (t.first == 37510) {
                    EXPECT_STREQ(e.value.psz, t.second.c_str());
                } else {
                    EXPECT_EQ(std::string(e.value.psz, e.dwCount), t.second);
                }
                break;
            case 3:
                EXPECT_EQ(std::to_string(e.value.w[0]), t.second);
                break;
            case 4:
                EXPECT_EQ(std::to_string(e.value.dw[0]), t.second);
                break;
            case 5:
                // Compared as a quotient, because the outside value is a decimal text and says
                // nothing about the numerator and denominator chosen.
                EXPECT_NEAR((double)e.value.dw[0] / e.value.dw[1], std::stod(t.second), 1e-9);
                break;
            case 10:
                EXPECT_NEAR((double)e.value.l[0] / e.value.l[1], std::stod(t.second), 1e-9);
                break;
            default:
                // A type without a case has to fail, or its value would go by unchecked.
                ADD_FAILURE() << "type " << e.dwType;
            }
        }
        PLGIIP_EXIFINFO e = {};
        // A tag the file does not hold must be reported as missing, not answered with an empty
        // item.
        EXPECT_FALSE(m_mgr->GetExifInfo(h, 0x9999, &e));
        EXPECT_TRUE(m_mgr->CloseImage(h));
    }
}

TEST_F(Standard2Import, CameraTextBlockItems)
{
    void* h = Open("jfif_info.jpg");
    ASSERT_NE(h, nullptr);
    // a, b and c are the numbers of the item in order, and text replaces them when it is set. A
    // rational has its numerator in a and its denominator in b, so 28 and 10 stand for 2.8.
    struct {
        DWORD tag, type, count;
        LONG a, b, c;
        const char* text;
    } cases[] = {
        {271, 2, 14, 0, 0, 0, "NORVANE KX-500"},
        {519, 2, 6, 0, 0, 0, "KX500A"},
        {514, 4, 1, 1, 0, 0, NULL},
        {37385, 4, 1, 0, 0, 0, NULL},
        {33434, 5, 1, 16667, 1000000, 0, NULL},
        {33437, 5, 1, 28, 10, 0, NULL},
        {37380, 10, 1, -7, 10, 0, NULL},          // the sign kept
        {41988, 5, 1, 125, 100, 0, NULL},         // 10^d, not 10 d
        {36867, 2, 20, 0, 0, 0, "2023:11:14 22:13:20"},
        {512, 4, 3, 3, 2, 5, NULL},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.tag);
        PLGIIP_EXIFINFO e = {};
        ASSERT_TRUE(m_mgr->GetExifInfo(h, c.tag, &e));
        EXPECT_EQ(e.dwTag, c.tag);
        EXPECT_EQ(e.dwType, c.type);
        // The count of the two camera names leaves out the terminating zero (14 for NORVANE
        // KX-500), while the date counts it: 19 characters and the zero make 20.
        EXPECT_EQ(e.dwCount, c.count);
        if (c.text) {
            EXPECT_STREQ(e.value.psz, c.text);
        } else {
            EXPECT_EQ(e.value.l[0], c.a);
            // Rationals and the three-number item have a second value. A single number of type 4
            // has just the one, so nothing after it is compared.
            if (c.count == 3 || c.type >= 5) {
                EXPECT_EQ(e.value.l[1], c.b);
            }
            if (c.count == 3) {
                EXPECT_EQ(e.value.l[2], c.c);
            }
        }
    }
    PLGIIP_EXIFINFO e = {};
    ASSERT_TRUE(m_mgr->GetExifInfo(h, 37510, &e));
    EXPECT_EQ(e.dwCount, 118u);
    // The item has 118 bytes, of which the test compares the first eight, the length of the
    // expected words.
    EXPECT_EQ(std::string(e.value.psz, 8), "Low tide");
    // This file gives no orientation, and the plug-in must not make up a default one.
    EXPECT_FALSE(m_mgr->GetExifInfo(h, 274, &e));
    m_mgr->CloseImage(h);

    // A time of -1 is no date; a number without a point is a whole number.
    h = Open("jfif_nodate.jpg");
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(m_mgr->GetExifInfo(h, 36867, &e));
    ASSERT_TRUE(m_mgr->GetExifInfo(h, 33437, &e));
    // 4 over 1: without a point there are no fraction digits, so the denominator stays 10 to the
    // power 0.
    EXPECT_EQ(e.value.dw[0], 4u);
    EXPECT_EQ(e.value.dw[1], 1u);
    EXPECT_FALSE(m_mgr->GetExifInfo(h, 519, &e));
    m_mgr->CloseImage(h);
}

TEST_F(Standard2Import, EveryOrientationComesOutUpright)
{
    // The request turns the stored picture as its orientation says:
    // 6 a quarter clockwise, 8 a quarter counter-clockwise, 3 a half turn.
    const struct { const char* name; DWORD orientation, rotation; } cases[] = {
        {"orient1.jpg", 1, 0}, {"orient3.jpg", 3, 2}, {"orient6.jpg", 6, 3}, {"orient8.jpg", 8, 1}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* h = Open(c.name);
        ASSERT_NE(h, nullptr);
        PLGIIP_EXIFINFO e = {};
        ASSERT_TRUE(m_mgr->GetExifInfo(h, 274, &e));
        // The item reports the orientation as stored; the plug-in leaves the turning to the
        // rotation of the request.
        EXPECT_EQ(e.value.w[0], c.orientation);
        for (int bits : {24, 32}) {
            // The reference is upright. Swapping rotations 1 and 3 would leave orient6.jpg and
            // orient8.jpg upside down and fail here.
            Difference d = Compare(Decode(h, bits, c.rotation), Reference(c.name));
            EXPECT_LE(d.largest, 24) << bits;
            EXPECT_LE(d.mean, 1.5) << bits;
        }
        m_mgr->CloseImage(h);
    }
}

TEST_F(Standard2Import, KeptThumbnailBelongsToItsHandle)
{
    void* a = Open("orient1.jpg");
    void* b = Open("orient3.jpg");
    ASSERT_TRUE(a && b);
    BITMAPINFO ha = {}, hb = {};
    void* pa = nullptr;
    void* pb = nullptr;
    // The call hands out a pointer to pixels the handle keeps, so the test does not free pa and
    // may read it until a is closed.
    ASSERT_TRUE(m_mgr->GetThumbnail(a, 160, 120, 2, &ha, &pa));
    EXPECT_EQ(ha.bmiHeader.biWidth, 160);
    EXPECT_EQ(ha.bmiHeader.biHeight, 120);
    // A copy of the pixels taken now, to hold against what pa points to after the other handles
    // have come and gone.
    Rgb before = FromDib(ha.bmiHeader, pa);
    // Another handle's thumbnail and close leave this one as it was.
    ASSERT_TRUE(m_mgr->GetThumbnail(b, 160, 120, 2, &hb, &pb));
    EXPECT_NE(pa, pb);
    m_mgr->CloseImage(b);
    void* c = Open("orient8.jpg");
    ASSERT_TRUE(m_mgr->GetThumbnail(c, 160, 120, 2, &hb, &pb));
    m_mgr->CloseImage(c);
    // Reads through the old pointer again. A buffer shared between handles would now show the
    // picture of orient3.jpg or orient8.jpg.
    EXPECT_EQ(Compare(FromDib(ha.bmiHeader, pa), before).largest, 0);
    // Closed last, since the comparison above still reads the thumbnail kept by a.
    m_mgr->CloseImage(a);
}

TEST_F(Standard2Import, FastThumbnailsFitTheBox)
{
    // The smaller of the two scales decides and the proportions stay: baseline.jpg, 320 x 240 in a
    // box of 100 x 100, is scaled by 100/320 and gives 100 x 75; exif.tif, 120 x 80 in 60 x 60,
    // gives 60 x 40.
    const struct { const char* name; int cx, cy, width, height; } cases[] = {
        {"orient1.jpg", 160, 120, 160, 120},
        {"orient1.jpg", 80, 60, 80, 60},
        {"baseline.jpg", 100, 100, 100, 75},
        {"exif.tif", 60, 60, 60, 40},
        {"bmp24.bmp", 30, 30, 30, 20},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* h = Open(c.name);
        ASSERT_NE(h, nullptr);
        // The result is a movable or fixed global block holding the header and pixels; the caller
        // locks it to read and frees it.
        HGLOBAL packed = m_mgr->GetImageThumbnailFast(h, c.cx, c.cy);
        ASSERT_NE(packed, nullptr);
        const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)GlobalLock(packed);
        EXPECT_EQ(bih->biSize, 40u);
        EXPECT_EQ(bih->biWidth, c.width);
        // The sign of a DIB's height tells the order of its rows, and either order is accepted
        // here.
        EXPECT_EQ(abs(bih->biHeight), c.height);
        GlobalUnlock(packed);
        GlobalFree(packed);
        m_mgr->CloseImage(h);
    }
}

TEST_F(Standard2Import, MakerNoteItems)
{
    void* note = Open("makernote.jpg");
    void* exif = Open("exifzoom.jpg");
    ASSERT_TRUE(note && exif);
    // The digital zoom of the maker note wins; without it the Exif one.
    PLGIIP_EXIFINFO e = {};
    // 150 over 100 is a zoom of 1.5 from the maker note; the file without that note answers 200
    // from its Exif data.
    ASSERT_TRUE(m_mgr->GetExifInfo(note, 41988, &e));
    EXPECT_EQ(e.dwTag, 41988u);
    EXPECT_EQ(e.value.dw[0], 150u);
    EXPECT_EQ(e.value.dw[1], 100u);
    ASSERT_TRUE(m_mgr->GetExifInfo(exif, 41988, &e));
    EXPECT_EQ(e.dwTag, 41988u);
    EXPECT_EQ(e.value.dw[0], 200u);
    ASSERT_TRUE(m_mgr->GetExifInfo(note, 512, &e));
    EXPECT_EQ(e.dwType, 4u);
    EXPECT_EQ(e.dwCount, 3u);
    EXPECT_EQ(e.value.dw[0], 3u);
    EXPECT_EQ(e.value.dw[1], 42u);
    ASSERT_TRUE(m_mgr->GetExifInfo(note, 514, &e));
    EXPECT_EQ(e.value.w[0], 1);
    ASSERT_TRUE(m_mgr->GetExifInfo(note, 517, &e));
    EXPECT_EQ(e.value.dw[0], 375u);
    ASSERT_TRUE(m_mgr->GetExifInfo(note, 519, &e));
    EXPECT_EQ(e.dwType, 7u);
    // The count of 6 takes in the zero after KX500, so the expected string is built with an
    // explicit length to keep that zero.
    EXPECT_EQ(std::string(e.value.psz, e.dwCount), std::string("KX500\0", 6));
    // The user comment after its 8-byte code; one of only the code fails.
    ASSERT_TRUE(m_mgr->GetExifInfo(note, 37510, &e));
    EXPECT_STREQ(e.value.psz, "Low tide");
    EXPECT_FALSE(m_mgr->GetExifInfo(exif, 37510, &e));
    m_mgr->CloseImage(note);
    m_mgr->CloseImage(exif);
}

// A JPEG is opened on its head (all before the scan, however far in the
// scan begins): its items and embedded thumbnail come from there, and the
// file is read whole only when its picture is decoded. A file gone by then
// gives no picture, and nothing else changes.
namespace {

// Binary mode keeps line-end bytes as they are. The stream closes when the function returns, so
// the file is complete before a test opens it.
void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// orient1.jpg with two 50 KB application segments after its Exif segment,
// which put its scan past the first read of its head.
std::string PaddedJpeg()
{
    Bytes original = ReadBytes(Fixture("orient1.jpg"));
    EXPECT_GT(original.size(), 6u);
    // Bytes 0 to 3 are the start marker and the first segment's marker; the arithmetic below holds
    // only if that segment is the Exif one (APP1).
    EXPECT_EQ(0xE1, original[3]);
    // The length is big-endian and counts its own two bytes, so the segment ends at 2 + 2 +
    // length: a length of 256 puts the end at 260.
    size_t app1End = 4 + ((size_t)original[4] << 8 | original[5]);
    Bytes padded(original.begin(), original.begin() + app1End);
    for (int i = 0; i < 2; ++i) {
        padded.insert(padded.end(), {0xFF, 0xE9, 0xC3, 0x52});   // 50002 bytes with the length
        // The filler is 0x40 in the first segment and 0x41 in the second, so it holds no 0xFF that
        // could look like a marker.
        padded.insert(padded.end(), 50000, (BYTE)(0x40 + i));
    }
    // The rest follows unchanged, so items, thumbnail and picture must equal those of orient1.jpg
    // although the scan lies 100008 bytes further on.
    padded.insert(padded.end(), original.begin() + app1End, original.end());
    std::string path = Fixture("head_padded.jpg");
    WriteBytes(path, padded);
    return path;
}

}

class Standard2Heads : public Standard2Import {
protected:
    // Copies the whole block, so a comparison takes in the header as well as the pixels. Empty
    // when no thumbnail was made.
    Bytes Thumbnail(void* h)
    {
        HGLOBAL packed = m_mgr->GetImageThumbnailFast(h, 160, 120);
        Bytes bytes;
        if (packed) {
            const BYTE* p = (const BYTE*)GlobalLock(packed);
            bytes.assign(p, p + GlobalSize(packed));
            GlobalUnlock(packed);
            GlobalFree(packed);
        }
        return bytes;
    }

    // A missing item and a null text both give an empty string, so tests that compare two dates
    // first make sure that one is not empty.
    std::string Date(void* h)
    {
        PLGIIP_EXIFINFO item = {};
        return m_mgr->GetExifInfo(h, (PLG_EXIFTAGID)36867, &item) && item.value.psz ? std::string(item.value.psz)
                                                                                 : std::string();
    }
};

TEST_F(Standard2Heads, JpegHeadServesItemsAndThumbnailPictureReadsTheFile)
{
    std::string path = PaddedJpeg(), moved = Fixture("head_moved.jpg");
    // MoveFileA fails when the target exists, so a file left by an earlier run has to go first.
    DeleteFileA(moved.c_str());
    auto thumbnail = [&](void* h) { return Thumbnail(h); };
    auto date = [&](void* h) { return Date(h); };
    void* want = Open("orient1.jpg");
    void* h = m_mgr->OpenImage(path.c_str(), NULL, 0);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(want, nullptr);
    EXPECT_FALSE(date(want).empty());
    EXPECT_EQ(date(want), date(h));
    Bytes expected = thumbnail(want);
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(expected == thumbnail(h));
    Difference d = Compare(Decode(h, 24, 0), Decode(want, 24, 0));
    // Both files hold the same compressed scan and go through the same decoder, so even a JPEG
    // must match exactly.
    EXPECT_EQ(0, d.largest);
    m_mgr->CloseImage(h);

    h = m_mgr->OpenImage(path.c_str(), NULL, 0);
    ASSERT_NE(h, nullptr);
    // The file vanishes under its old name while h is open. The date and thumbnail asked next can
    // then no longer come from that path.
    ASSERT_TRUE(MoveFileA(path.c_str(), moved.c_str()));
    EXPECT_EQ(date(want), date(h));
    EXPECT_TRUE(expected == thumbnail(h));
    PLGIIP_GETIMAGE2PARAM p = {sizeof p, 0, NULL, 0, 24, 0, 0};
    // Decoding needs the whole file, which is gone, so the answer is null. The date is asked once
    // more to show that the failure leaves the handle usable.
    EXPECT_EQ(nullptr, m_mgr->GetImage2(h, &p));
    EXPECT_EQ(date(want), date(h));
    m_mgr->CloseImage(h);
    m_mgr->CloseImage(want);
    DeleteFileA(moved.c_str());
}

// Heads read ahead on the opening thread give what reading the files gives:
// a head that ends before its scan (read again from the file), a file cut
// before its scan, pictures that are no JPEG.
TEST_F(Standard2Heads, HeadsReadAheadGiveWhatTheFilesGive)
{
    Bytes original = ReadBytes(Fixture("orient1.jpg"));
    std::string cut = Fixture("head_cut.jpg");
    // The first 300 bytes end before the scan. Whether such a file opens is not fixed here, just
    // that both ways agree.
    WriteBytes(cut, Bytes(original.begin(), original.begin() + 300));
    std::vector<std::string> paths = {Fixture("orient1.jpg"), PaddedJpeg(), cut, Fixture("baseline.jpg"),
                                      Fixture("exif.tif"), Fixture("bmp24.bmp")};
    struct Seen {
        bool opened;
        std::string date;
        Bytes thumbnail;
    };
    // A refused file keeps an empty date and thumbnail, so refusals are compared in the same way
    // as successes.
    auto look = [&](const std::string& path) {
        Seen s = {false, "", {}};
        void* h = m_mgr->OpenImage(path.c_str(), NULL, 0);
        if (h) {
            s.opened = true;
            s.date = Date(h);
            s.thumbnail = Thumbnail(h);
            m_mgr->CloseImage(h);
        }
        return s;
    };
    std::vector<Seen> read;
    // This round has to run before the read-ahead object exists, for it supplies the results of
    // plain file reading.
    for (const std::string& p : paths)
        read.push_back(look(p));
    CImgHeadReadAhead ahead;
    // All paths are asked for before the first is opened; the loop below then opens them in the
    // same order.
    for (const std::string& p : paths)
        ahead.Ask(p.c_str());
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        Seen s = look(paths[i]);
        EXPECT_EQ(read[i].opened, s.opened);
        EXPECT_EQ(read[i].date, s.date);
        EXPECT_TRUE(read[i].thumbnail == s.thumbnail);
    }
    // Two rounds that both failed would also agree, so the first file must really have given a
    // date and a thumbnail.
    EXPECT_TRUE(read[0].opened && !read[0].date.empty() && !read[0].thumbnail.empty());
    // Once each path has been opened, no head asked for may be left over, including those of the
    // cut file and the pictures that are no JPEG.
    EXPECT_EQ(0, ahead.Waiting());
    DeleteFileA(cut.c_str());
}
