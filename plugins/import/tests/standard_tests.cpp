// IIP_Standard through the import manager (the pictures the tag library's
// plug-in leaves to it: PNG, Photoshop, compressed or deep TIFF, memory
// blocks) and directly where its own choice of route is what is shown.
#include "testutil.h"

namespace {

// The description each plug-in record is compared with in Open, so a picture taken by another
// plug-in fails the test.
const char PLUGIN_NAME[] = "ImageFile Import Plug-in for QuickTime";

CPImgImpBase* Standard() { return PluginObject("IIP_Standard.kpl"); }

// Asks the plug-in itself for a bitmap and returns its pixels as RGB. A failed decode comes back
// as an empty Rgb, which Compare rates 255 for both largest and mean, so callers need no separate
// null check.
Rgb Decode(CPImgImpBase* p, void* h, int bits, int rotation, DWORD flags = 0)
{
    PLGIIP_GETIMAGE2PARAM param = {sizeof param, 0, NULL, 0, (DWORD)bits, (DWORD)rotation, flags};
    HBITMAP bmp = p->GetImage2(h, &param);
    // FromBitmap copies the pixels out of the DIB section, so this has to come before
    // DeleteObject.
    Rgb r = FromBitmap(bmp);
    if (bmp)
        DeleteObject(bmp);
    return r;
}

// The size of a packed DIB, which the caller frees.
SIZE PackedSize(HGLOBAL packed)
{
    // No picture has this size, so a null block fails the caller's size checks instead of crashing
    // here.
    SIZE s = {-1, -1};
    if (!packed)
        return s;
    const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)GlobalLock(packed);
    EXPECT_EQ(h->biSize, 40u);
    s.cx = h->biWidth;
    // The height is negative when the rows are stored top-down.
    s.cy = abs(h->biHeight);
    GlobalUnlock(packed);
    // The block is used up here, so one packed DIB can be measured once.
    GlobalFree(packed);
    return s;
}

// Opens pictures through the manager and checks that IIP_Standard is the plug-in it chose. Tests
// that need that plug-in's own answer go to Standard() instead.
class StandardImport : public ImportManager {
protected:
    void* Open(const std::string& name, const Bytes* block = nullptr)
    {
        // With a block the path is NULL, and the name serves for failure messages alone.
        void* h = block ? m_mgr->OpenImage(NULL, block->data(), (DWORD)block->size())
                        : m_mgr->OpenImage(Fixture(name).c_str(), NULL, 0);
        // The fatal ASSERT macros need a void function, so a failure is recorded here and the null
        // handle goes back for the caller to test.
        EXPECT_NE(h, nullptr) << name;
        if (h) {
            PLG_PLGINFO info = {};
            EXPECT_TRUE(m_mgr->GetPluginInfo(PLG_TYPE_IMAGE_IMPORT, m_mgr->GetUsingImagePluginIndex(h), &info));
            EXPECT_STREQ(info.lpszDescription, PLUGIN_NAME) << name;
        }
        return h;
    }
};

}

// Takes each picture through the manager: recognise, open, report its properties, decode at both
// depths and all four rotations, then fetch the whole picture. The pixels are held against the
// decode stored beside the fixture.
TEST_F(StandardImport, RecognisesMeasuresAndDecodes)
{
    // The format numbers are record indexes of IIP_Standard.kpl, as FormatRecordsOfBothPlugins
    // shows: 3 is the second TIF, 4 is PNG and 6 is PSD. The bit count is that of the stored
    // picture, so 16-bit RGB is 48 and 8-bit grey with alpha is 16.
    struct {
        const char* name;
        DWORD format, width, height, bits;
        int largest;                // the largest difference from ImageMagick's decode
    } cases[] = {
        {"png_grey.png", 4, 90, 60, 8, 0},
        {"png_rgb.png", 4, 90, 60, 24, 0},
        {"png_palette.png", 4, 90, 60, 8, 0},
        {"png_grey_alpha.png", 4, 90, 60, 16, 0},
        {"png_rgba.png", 4, 90, 60, 32, 0},
        {"png16.png", 4, 90, 60, 48, 1},
        {"picture.psd", 6, 90, 60, 24, 0},
        {"deep16.tif", 3, 120, 80, 48, 1},
        {"palette.tif", 3, 120, 80, 8, 1},      // 16-bit colour table entries
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_mgr->IsSupported(PLGMEDIA_IMAGE, Fixture(c.name).c_str(), NULL, 0), DWORD(PLGMEDIA_IMAGE));
        void* h = Open(c.name);
        // Open has already recorded the failure, and the remaining pictures are still worth
        // testing.
        if (!h)
            continue;
        // A fatal failure inside the helper leaves only the helper; the wrapper makes it end this
        // test too.
        ASSERT_NO_FATAL_FAILURE(ExpectImageInfo(m_mgr, h, c.format, c.width, c.height, c.bits, 0));
        PLGIP_FORMATINFO f = {};
        ASSERT_TRUE(m_mgr->GetImageFormatInfo(h, &f));
        EXPECT_EQ(f.dwFormatID, c.format);
        Rgb reference = Reference(c.name);
        for (int bits : {24, 32})
            for (int rotation = 0; rotation < 4; ++rotation) {
                PLGIIP_GETIMAGE2PARAM p = {sizeof p, 0, NULL, 0, (DWORD)bits, (DWORD)rotation, 0};
                HBITMAP bmp = m_mgr->GetImage2(h, &p);
                Rgb got = FromBitmap(bmp);
                // Rotation 1 or 3 turns the 90 x 60 reference into 60 x 90, so a bitmap with
                // unswapped sides differs in size and scores 255. FromDib skips the fourth byte of
                // a 32-bit pixel, so one reference serves both depths.
                Difference d = Compare(got, Turn(reference, rotation));
                EXPECT_LE(d.largest, c.largest) << bits << " bits, rotation " << rotation << ": " << got.width
                                                << " x " << got.height;
                if (bmp)
                    DeleteObject(bmp);
            }
        // The whole picture stays the handle's.
        BITMAPINFO header = {};
        void* bits = nullptr;
        void* again = nullptr;
        ASSERT_TRUE(m_mgr->DodOruru(h, NULL, 0, &header, &bits));
        EXPECT_EQ(header.bmiHeader.biBitCount, 24);
        EXPECT_LE(Compare(FromDib(header.bmiHeader, bits), reference).largest, c.largest);
        ASSERT_TRUE(m_mgr->DodOruru(h, NULL, 0, &header, &again));
        // The same pointer on the second call shows that the handle keeps the picture, so the test
        // must not free it.
        EXPECT_EQ(bits, again);
        EXPECT_TRUE(m_mgr->CloseImage(h));
    }
    // No picture plug-in reads GIF or LZW-compressed TIFF.
    for (const char* name : {"picture.gif", "lzw.tif"})
        EXPECT_EQ(m_mgr->IsSupported(PLGMEDIA_IMAGE, Fixture(name).c_str(), NULL, 0), 0u) << name;
}

// Opens JPEGs with no path at all, then checks that a reduced thumbnail read also works from the
// block, and last that a path and a block together are refused.
TEST_F(StandardImport, JpegFromAMemoryBlockIsDecodedFromTheBlock)
{
    for (const char* name : {"baseline.jpg", "progressive.jpg", "grey.jpg", "restart.jpg", "orient6.jpg"}) {
        SCOPED_TRACE(name);
        Bytes block = ReadBytes(Fixture(name));
        EXPECT_EQ(m_mgr->IsSupported(PLGMEDIA_IMAGE, NULL, block.data(), (DWORD)block.size()), DWORD(PLGMEDIA_IMAGE));
        void* h = Open(name, &block);
        ASSERT_NE(h, nullptr);
        PLGIIP_IMAGEINFO info = {};
        ASSERT_TRUE(m_mgr->GetImageInfo(h, &info));
        Rgb reference = Reference(name);
        DWORD rotation = 0;
        PLGIIP_EXIFINFO e = {};
        // Item 274 is the Exif orientation. Value 6 needs a quarter turn clockwise, which is
        // rotation 3, and the reference is already upright. Without the turn a picture that is not
        // square would fail on its size.
        if (m_mgr->GetExifInfo(h, 274, &e) && e.value.w[0] == 6)
            rotation = 3;
        PLGIIP_GETIMAGE2PARAM p = {sizeof p, 0, NULL, 0, 24, rotation, 0};
        HBITMAP bmp = m_mgr->GetImage2(h, &p);
        Difference d = Compare(FromBitmap(bmp), reference);
        // JPEG decoders round differently, so single samples may be up to 24 apart, while the mean
        // limit catches a shift over the whole picture.
        EXPECT_LE(d.largest, 24);
        EXPECT_LE(d.mean, 1.5);
        if (bmp)
            DeleteObject(bmp);
        m_mgr->CloseImage(h);
    }
    // The library reads the block itself: its eighth-size read, which the
    // importer does not have, serves the fast thumbnail.
    Bytes big = ReadBytes(Fixture("big.jpg"));
    void* h = Open("big.jpg", &big);
    ASSERT_NE(h, nullptr);
    SIZE s = PackedSize(m_mgr->GetImageThumbnailFast(h, 160, 120));
    // An eighth of 2048 x 1536. A main picture drawn into the box would give 160 x 120, so the
    // larger size tells the two routes apart.
    EXPECT_EQ(s.cx, 256);
    EXPECT_EQ(s.cy, 192);
    m_mgr->CloseImage(h);
    // A block with a path beside it is not opened.
    Bytes block = ReadBytes(Fixture("baseline.jpg"));
    // Asked directly, so that the refusal is this plug-in's own answer and not the manager's.
    CPImgImpBase* plugin = Standard();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->OpenImage(Fixture("baseline.jpg").c_str(), block.data(), (DWORD)block.size()), nullptr);
}

TEST_F(StandardImport, CmykJpegAndEveryBitmap)
{
    // Whatever plug-in opens them, these come out as ImageMagick reads them.
    struct { const char* name; int largest; } cases[] = {
        {"cmyk.jpg", 24}, {"bmp8rle.bmp", 0}, {"bmp32.bmp", 0},
        {"bmp16.bmp", 0}};      // 5-bit channels widened by repeating their bits
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Open is not used here, because it would insist on IIP_Standard.
        void* h = m_mgr->OpenImage(Fixture(c.name).c_str(), NULL, 0);
        ASSERT_NE(h, nullptr);
        PLGIIP_GETIMAGE2PARAM p = {sizeof p, 0, NULL, 0, 24, 0, 0};
        HBITMAP bmp = m_mgr->GetImage2(h, &p);
        Rgb got = FromBitmap(bmp);
        Difference d = Compare(got, Reference(c.name));
        EXPECT_LE(d.largest, c.largest) << got.width << " x " << got.height;
        if (bmp)
            DeleteObject(bmp);
        m_mgr->CloseImage(h);
    }
}

// Compares Exif items with the values an outside tool wrote beside the fixtures, then checks an
// undefined-type item, maker-note items, and how long a returned string stays good.
TEST_F(StandardImport, ExifItemsOfTheInformationReader)
{
    CPImgImpBase* p = Standard();
    ASSERT_NE(p, nullptr);
    // A JFIF file that carries Exif is read for its Exif items too.
    for (const char* name : {"jfif_exif.jpg", "orient6.jpg"}) {
        SCOPED_TRACE(name);
        void* h = p->OpenImage(Fixture(name).c_str(), NULL, 0);
        ASSERT_NE(h, nullptr);
        auto outside = OutsideTags(name);
        for (DWORD tag : {270, 271, 272, 274, 33434, 33437, 34855, 36867, 37383, 37386, 37510}) {
            SCOPED_TRACE(tag);
            // Checked first because outside[tag] would quietly add an empty string for a missing
            // item.
            ASSERT_TRUE(outside.count(tag));
            PLGIIP_EXIFINFO e = {};
            ASSERT_TRUE(p->GetExifInfo(h, tag, &e));
            EXPECT_EQ(e.dwTag, tag);
            // The types are those of Exif: 2 is text, 3 a 16-bit number, 5 a fraction of two
            // 32-bit numbers and 7 undefined bytes.
            if (e.dwType == 2) {
                EXPECT_STREQ(e.value.psz, outside[tag].c_str());
                // Asked again: the same copy and count.
                PLGIIP_EXIFINFO again = {};
                ASSERT_TRUE(p->GetExifInfo(h, tag, &again));
                EXPECT_EQ(again.dwCount, e.dwCount);
                // The pointers themselves are compared: a second request must not make a new copy.
                EXPECT_EQ(again.value.psz, e.value.psz);
            } else if (e.dwType == 3) {
                EXPECT_EQ(std::to_string(e.value.w[0]), outside[tag]);
            } else {
                ASSERT_EQ(e.dwType, 5u);
                // The numerator comes first, then the denominator.
                EXPECT_NEAR((double)e.value.dw[0] / e.value.dw[1], std::stod(outside[tag]), 1e-9);
            }
        }
        p->CloseImage(h);
    }
    void* h = p->OpenImage(Fixture("orient6.jpg").c_str(), NULL, 0);
    ASSERT_NE(h, nullptr);
    // Any other item: the entry's type and count and its value data.
    PLGIIP_EXIFINFO e = {};
    ASSERT_TRUE(p->GetExifInfo(h, 36864, &e));
    EXPECT_EQ(e.dwType, 7u);
    ASSERT_EQ(e.dwCount, 4u);
    // Undefined data has no closing zero, so the length is given explicitly.
    EXPECT_EQ(std::string(e.value.psz, 4), "0230");
    p->CloseImage(h);
    // Maker-note items; the camera type is a copy of its own, so the model
    // asked next is the model.
    h = p->OpenImage(Fixture("makernote.jpg").c_str(), NULL, 0);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(p->GetExifInfo(h, 512, &e));
    EXPECT_EQ(e.dwCount, 3u);
    EXPECT_EQ(e.value.dw[0], 3u);
    EXPECT_EQ(e.value.dw[1], 42u);
    ASSERT_TRUE(p->GetExifInfo(h, 514, &e));
    EXPECT_EQ(e.value.w[0], 1);
    ASSERT_TRUE(p->GetExifInfo(h, 517, &e));
    // The fraction 375/10 stands for 37.5.
    EXPECT_EQ(e.value.dw[0], 375u);
    EXPECT_EQ(e.value.dw[1], 10u);
    ASSERT_TRUE(p->GetExifInfo(h, 519, &e));
    // Text counts include the closing zero: five characters and one make 6, and KX-500 below makes
    // 7.
    EXPECT_EQ(e.dwCount, 6u);
    EXPECT_STREQ(e.value.psz, "KX500");
    PLGIIP_EXIFINFO model = {};
    ASSERT_TRUE(p->GetExifInfo(h, 272, &model));
    EXPECT_STREQ(model.value.psz, "KX-500");
    EXPECT_EQ(model.dwCount, 7u);
    // Asked for before the model and read again after it: a buffer shared by the two items would
    // now hold KX-500.
    EXPECT_STREQ(e.value.psz, "KX500");
    p->CloseImage(h);
    // A picture without the reader has no items.
    h = p->OpenImage(Fixture("png_rgb.png").c_str(), NULL, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(p->GetExifInfo(h, 274, &e));
    p->CloseImage(h);
}

// The size of the result shows which source was used. A JPEG route may return more than the box,
// as with 256 x 192 for 160 x 120, while PNG and Photoshop pictures are fitted inside it: 90 x 60
// in a 45 x 45 box becomes 45 x 30.
TEST_F(StandardImport, FastThumbnailRoutes)
{
    CPImgImpBase* p = Standard();
    ASSERT_NE(p, nullptr);
    const struct { const char* name; int cx, cy, width, height; } cases[] = {
        {"wide6.jpg", 160, 120, 160, 120},      // orientation 6, stored wide: the embedded thumbnail
        {"tall6.jpg", 160, 120, 300, 400},      // stored tall: the main JPEG at a quarter
        {"orient1.jpg", 80, 60, 80, 60},        // the 160 x 120 thumbnail at one half
        {"orient1.jpg", 200, 200, 400, 300},    // too small: the main JPEG, whole
        {"big.jpg", 160, 120, 256, 192},        // an eighth
        {"big.jpg", 640, 480, 1024, 768},       // a half
        {"png_rgb.png", 160, 120, 90, 60},      // never enlarged
        {"png_rgb.png", 45, 45, 45, 30},
        {"picture.psd", 30, 30, 30, 20},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.cx));
        void* h = p->OpenImage(Fixture(c.name).c_str(), NULL, 0);
        ASSERT_NE(h, nullptr);
        SIZE s = PackedSize(p->GetThumbnailFast(h, c.cx, c.cy));
        EXPECT_EQ(s.cx, c.width);
        EXPECT_EQ(s.cy, c.height);
        p->CloseImage(h);
    }
}

// Checks the thumbnail that the handle keeps. In these cases mode 0 fails when no embedded
// thumbnail can be used, and mode 2 falls back to the main picture.
TEST_F(StandardImport, KeptThumbnailByMode)
{
    CPImgImpBase* p = Standard();
    ASSERT_NE(p, nullptr);
    BITMAPINFO header = {};
    void* bits = nullptr;
    // Any value but 0 will do, so that the check below proves the call wrote it.
    DWORD encoded = 7;
    // Orientation 8: the embedded thumbnail is not used.
    void* h = p->OpenImage(Fixture("orient8.jpg").c_str(), NULL, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(p->GetThumbnail(h, 160, 120, 0, &header, &bits, encoded));
    ASSERT_TRUE(p->GetThumbnail(h, 160, 120, 2, &header, &bits, encoded));
    EXPECT_EQ(encoded, 0u);
    EXPECT_EQ(header.bmiHeader.biBitCount, 32);     // drawn from the main picture
    // The box allows 160/300 across and 120/400 down; the smaller scale, 0.3, gives 90 x 120.
    EXPECT_EQ(header.bmiHeader.biWidth, 90);         // stored 300 x 400
    EXPECT_EQ(header.bmiHeader.biHeight, 120);
    // Copied while the handle is open, since the bits belong to it; the copy is looked at after
    // the other pictures have come and gone.
    Rgb main = FromDib(header.bmiHeader, bits);
    p->CloseImage(h);
    // Orientation 1: the embedded thumbnail, fitted (and grown) to the box.
    h = p->OpenImage(Fixture("orient1.jpg").c_str(), NULL, 0);
    ASSERT_TRUE(p->GetThumbnail(h, 320, 240, 0, &header, &bits, encoded));
    EXPECT_EQ(header.bmiHeader.biBitCount, 24);
    EXPECT_EQ(header.bmiHeader.biWidth, 320);
    EXPECT_EQ(header.bmiHeader.biHeight, 240);
    void* first = bits;
    // The 10 x 10 box has no effect once a thumbnail is kept: pointer and width stay those of the
    // first request.
    ASSERT_TRUE(p->GetThumbnail(h, 10, 10, 1, &header, &bits, encoded));   // kept: the same
    EXPECT_EQ(bits, first);
    EXPECT_EQ(header.bmiHeader.biWidth, 320);
    p->CloseImage(h);
    // Without information only the main picture serves.
    h = p->OpenImage(Fixture("png_rgb.png").c_str(), NULL, 0);
    EXPECT_FALSE(p->GetThumbnail(h, 60, 60, 0, &header, &bits, encoded));
    ASSERT_TRUE(p->GetThumbnail(h, 60, 60, 2, &header, &bits, encoded));
    // 90 x 60 fitted to a 60 x 60 box is scaled by two thirds, giving 60 x 40.
    EXPECT_EQ(header.bmiHeader.biWidth, 60);
    EXPECT_EQ(header.bmiHeader.biHeight, 40);
    p->CloseImage(h);
    EXPECT_EQ(main.width, 90);
}

TEST_F(StandardImport, NamesOf64CharactersAreRefused)
{
    CPImgImpBase* p = Standard();
    ASSERT_NE(p, nullptr);
    std::string dir = "iip_names";
    // The result is not checked because the folder may remain from an earlier run; the copies
    // below overwrite old files.
    CreateDirectoryA(dir.c_str(), NULL);
    // The extension counts: 59 + 4 is 63 and 60 + 4 is 64. With the folder even the accepted path
    // is 73 characters long, so the limit is on the file name and not on the path.
    std::string name63 = std::string(59, 'a') + ".png", name64 = std::string(60, 'a') + ".png";
    for (const std::string& n : {name63, name64})
        ASSERT_TRUE(CopyFileA(Fixture("png_rgb.png").c_str(), (dir + "\\" + n).c_str(), FALSE));
    EXPECT_TRUE(p->IsSupported((dir + "\\" + name63).c_str(), NULL, 0));
    EXPECT_FALSE(p->IsSupported((dir + "\\" + name64).c_str(), NULL, 0));
    EXPECT_EQ(p->OpenImage((dir + "\\" + name64).c_str(), NULL, 0), nullptr);
}

TEST_F(StandardImport, WithoutTheJpegLibraryJpegGoesThroughTheImporter)
{
    CPImgImpBase* p = Standard();
    ASSERT_NE(p, nullptr);
    // The library is looked for in the program folder only. (A run that
    // stopped half-way left it renamed: it is put back first.)
    if (GetFileAttributesA("ijl15.dll") == INVALID_FILE_ATTRIBUTES)
        MoveFileA("ijl15.off", "ijl15.dll");
    // The plug-in has to let go of the library before the file is renamed, and it looks for it
    // again in Init.
    ASSERT_TRUE(p->Exit());
    ASSERT_TRUE(MoveFileA("ijl15.dll", "ijl15.off"));
    bool started = p->Init(NULL);
    // The name is restored before the result is asserted, so a failed start does not leave the
    // library missing for later tests. The plug-in still runs without it until the next Exit and
    // Init.
    MoveFileA("ijl15.off", "ijl15.dll");
    ASSERT_TRUE(started);
    void* h = p->OpenImage(Fixture("big.jpg").c_str(), NULL, 0);
    ASSERT_NE(h, nullptr);
    // No reduced read: the main picture drawn into the box.
    SIZE s = PackedSize(p->GetThumbnailFast(h, 160, 120));
    EXPECT_EQ(s.cx, 160);
    EXPECT_EQ(s.cy, 120);
    p->CloseImage(h);
    h = p->OpenImage(Fixture("baseline.jpg").c_str(), NULL, 0);
    Difference d = Compare(Decode(p, h, 24, 0), Reference("baseline.jpg"));
    EXPECT_LE(d.largest, 24);
    EXPECT_LE(d.mean, 1.5);
    p->CloseImage(h);
    // The plug-in object is shared by the whole process, so it is restarted with the library in
    // place. The 256 pixel width below shows that the reduced read is back.
    ASSERT_TRUE(p->Exit());
    ASSERT_TRUE(p->Init(NULL));
    h = p->OpenImage(Fixture("big.jpg").c_str(), NULL, 0);
    s = PackedSize(p->GetThumbnailFast(h, 160, 120));
    EXPECT_EQ(s.cx, 256);
    p->CloseImage(h);
}

// The order of the records matters: each format number is the record's own index, so a record
// moved or inserted changes the numbers that open pictures report.
TEST_F(StandardImport, FormatRecordsOfBothPlugins)
{
    const struct { const char* file; int count; const char* names[7]; } plugins[] = {
        {"IIP_Standard2.kpl", 5, {"JPG", "JPG", "TIF", "TIF", "BMP"}},
        {"IIP_Standard.kpl", 7, {"JPG", "JPG", "TIF", "TIF", "PNG", "BMP", "PSD"}},
    };
    for (auto& p : plugins) {
        SCOPED_TRACE(p.file);
        CPImgImpBase* plugin = PluginObject(p.file);
        ASSERT_NE(plugin, nullptr);
        int count = 0;
        void* records = nullptr;
        ASSERT_TRUE(plugin->GetSupportFormatInfo(count, &records));
        ASSERT_EQ(count, p.count);
        // The array is read in place and not freed here.
        const PLGIP_FORMATINFO* r = (const PLGIP_FORMATINFO*)records;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(r[i].dwSize, sizeof(PLGIP_FORMATINFO));
            EXPECT_EQ(r[i].dwFormatID, DWORD(i));
            EXPECT_STREQ(r[i].lpszFormatName, p.names[i]);
            EXPECT_STREQ(r[i].lpszTypeName, p.names[i]);
            EXPECT_TRUE(r[i].lpszDescription && r[i].lpszDescription[0]);
        }
    }
    // The open dialog's filter names every format of both.
    CString filter, extensions;
    ASSERT_TRUE(m_mgr->GetSupportFileTypeString(PLGMEDIA_IMAGE, filter, extensions));
    // Find gives -1 for a missing part, so any position at all passes.
    for (const char* part : {"(*.png)|*.png|", "(*.psd)|*.psd|", "(*.bmp)|*.bmp|", "(*.jpg;*.jpeg;*.jpe)|"})
        EXPECT_NE(filter.Find(part), -1) << part << " in " << (const char*)filter;
    EXPECT_NE(extensions.Find("*.psd"), -1);
}
