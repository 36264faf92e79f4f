// Print matching against the fakes of the maker's libraries (tests/fakepim.cpp):
// printer types, the decisions, corrected pictures end to end, and what
// is refused.
#include <gtest/gtest.h>
#include "testmode.h"
#include <pimctrl.h>
#include <prnhelp.h>
#include <prnsetdlg.h>
#include <imgutil.h>
#include <kemuifrw/global.h>
#include <string>
#include <vector>

namespace {

// The control with its file type settable, as the library would report it.
class CTestPim : public CPimCtrl {
public:
    void SetFileType(int type) { m_nFileType = type; }
};

// The driver settings fake in the PDF printer's driver folder for the
// life of the object, answering as `answers` says.
struct DriverFake {
    CString path;
    bool placed = false;
    DriverFake()
    {
        CEpdiCtrl epdi;
        path = epdi.GetDriverLibraryPath("PDF");
        char fake[MAX_PATH];
        GetFullPathNameA("fakes\\EPSET32.DLL", MAX_PATH, fake, nullptr);
        placed = !path.IsEmpty() && CopyFileA(fake, path, FALSE);
    }
    ~DriverFake()
    {
        SetEnvironmentVariableA("KEM_FAKE_EPSET", nullptr);
        if (placed)
            DeleteFileA(path);
    }
    void Answer(const char* answers) { SetEnvironmentVariableA("KEM_FAKE_EPSET", answers); }
};

// The pixels of a DIB section, as (blue, green, red) of (x, y from the top).
struct Pixels {
    int width = 0, height = 0, bits = 0, stride = 0;
    const BYTE* data = nullptr;
    explicit Pixels(HBITMAP bitmap)
    {
        DIBSECTION dib;
        if (!bitmap || !GetObject(bitmap, sizeof dib, &dib))
            return;
        width = dib.dsBmih.biWidth;
        height = dib.dsBmih.biHeight;
        bits = dib.dsBmih.biBitCount;
        stride = dib.dsBm.bmWidthBytes;
        data = (const BYTE*)dib.dsBm.bmBits;
    }
    const BYTE* At(int x, int y) const { return data + (size_t)(height - 1 - y) * stride + x * bits / 8; }
};

typedef int(WINAPI* FakeProbe)();
int FakeValue(const char* name)
{
    HMODULE pim = GetModuleHandleA("EPPIM2.DLL");
    FakeProbe probe = pim ? (FakeProbe)(void*)GetProcAddress(pim, name) : nullptr;
    return probe ? probe() : -1;
}

}  // namespace

// Without the maker's settings library the names decide; a control opens
// once and only with every argument.
TEST(PrintMatching, PrinterTypeByNames)
{
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    struct Case {
        const char *printer, *driver;
        int type;
    } cases[] = {{"Epson Stylus Photo 900", "Generic", EPDI_TYPE_NOPIM},
                 {"Office", "EPSON ESC/P-R", EPDI_TYPE_NOPIM},
                 {"Laser", "Generic PostScript", EPDI_TYPE_OTHER},
                 {"EPSON lower case", "epson", EPDI_TYPE_OTHER}};
    for (const Case& c : cases) {
        CEpdiCtrl epdi;
        ASSERT_TRUE(epdi.Open(c.printer, "LPT1:", c.driver, &mode)) << c.printer;
        EXPECT_EQ(epdi.GetPrinterType(), c.type) << c.printer;
        EXPECT_FALSE(epdi.IsPimPrinter());
        EXPECT_TRUE(epdi.IsPimReady());
        DEVMODEA* pim = nullptr;
        EXPECT_FALSE(epdi.GetPimDevMode(&pim));
        EXPECT_FALSE(epdi.Open(c.printer, "LPT1:", c.driver, &mode));
        EXPECT_TRUE(epdi.Close());
        EXPECT_EQ(epdi.GetPrinterType(), 0);
    }
    CEpdiCtrl epdi;
    EXPECT_FALSE(epdi.Open("Laser", "", "Generic", &mode));
    EXPECT_FALSE(epdi.Open("Laser", "LPT1:", "Generic", nullptr));
    EXPECT_FALSE(epdi.Close());
}

// The settings library is taken from the printer's driver folder only;
// its answers make the type, and what it claims is checked.
TEST(PrintMatching, DriverSettingsLibraryOfThePrinter)
{
    if (!HasPrintQueue())
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    CString name, port, driver;
    DEVMODEA* mode = nullptr;
    ASSERT_TRUE(GetDefaultPrinter(name, port, driver, &mode));
    {
        CEpdiCtrl epdi;
        ASSERT_TRUE(epdi.Open(name, port, driver, mode));
        EXPECT_EQ(epdi.GetPrinterType(), EPDI_TYPE_OTHER) << "no settings library yet";
    }
    DriverFake fake;
    ASSERT_TRUE(fake.placed) << (const char*)fake.path;
    struct Case {
        const char* answers;
        int type;
        BOOL ready;
        int kindIndex;
    } cases[] = {
        {"auto=1 color=2 media=1,6", EPDI_TYPE_PIM, TRUE, PRINTER_KIND_PIM_READY},
        {"auto=1 color=2 media=1,2", EPDI_TYPE_PIM | EPDI_BAD_MEDIA, FALSE, PRINTER_KIND_PIM_NOT_READY},
        {"auto=0 color=1 media=6", EPDI_TYPE_PIM | EPDI_NOT_AUTO | EPDI_NOT_COLOR, FALSE,
         PRINTER_KIND_PIM_NOT_READY},
        {"fail=1 media=6", EPDI_TYPE_NOPIM, TRUE, PRINTER_KIND_NO_PIM},
        // A range too big to be believed is refused before it is allocated.
        {"media=6 count=30000 esize=30000", EPDI_TYPE_NOPIM, TRUE, PRINTER_KIND_NO_PIM},
        {"media=6 count=-5", EPDI_TYPE_NOPIM, TRUE, PRINTER_KIND_NO_PIM},
    };
    for (const Case& c : cases) {
        fake.Answer(c.answers);
        CEpdiCtrl epdi;
        ASSERT_TRUE(epdi.Open(name, port, driver, mode));
        EXPECT_EQ(epdi.GetPrinterType(), c.type) << c.answers;
        EXPECT_EQ(epdi.IsPimReady(), c.ready) << c.answers;
        int index = -1;
        DEVMODEA* adjusted = nullptr;
        EXPECT_TRUE(QueryEpsonPrinter(name, port, driver, mode, 1, COMPENSATION_PIM, &adjusted, &index)) << c.answers;
        EXPECT_EQ(index, c.kindIndex) << c.answers;
        // Only a ready print-matching printer has an adjusted device mode.
        EXPECT_EQ(adjusted != nullptr, c.kindIndex == PRINTER_KIND_PIM_READY) << c.answers;
        if (adjusted) {
            EXPECT_EQ(adjusted->dmMediaType, (DWORD)(DMMEDIA_USER + EPDM_MEDIA_PIM));
            EXPECT_EQ(strcmp((const char*)adjusted->dmDeviceName, (const char*)mode->dmDeviceName), 0);
        }
        free(adjusted);
    }
    // A device mode size out of reason is refused.
    fake.Answer("media=6 dmsize=100000000");
    CEpdiCtrl epdi;
    ASSERT_TRUE(epdi.Open(name, port, driver, mode));
    DEVMODEA* adjusted = nullptr;
    EXPECT_FALSE(epdi.GetPimDevMode(&adjusted));
    EXPECT_EQ(adjusted, nullptr);
    free(mode);
}

// The settings dialog offers compensation as the printer type allows: a
// print-matching printer both kinds (and its adjusted device mode on OK), the
// maker's printer without it none.
TEST(PrintMatching, DialogCompensationPerPrinterType)
{
    if (!HasPrintQueue())
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    CString name, port, driver;
    DEVMODEA* mode = nullptr;
    ASSERT_TRUE(GetDefaultPrinter(name, port, driver, &mode));
    DriverFake fake;
    ASSERT_TRUE(fake.placed);
    struct Case {
        const char* answers;
        bool offered, pim;
        int kindIndex;
    } cases[] = {{"auto=1 color=2 media=6", true, true, PRINTER_KIND_PIM_READY},
                 {"fail=1", false, false, PRINTER_KIND_NO_PIM}};
    for (const Case& c : cases) {
        fake.Answer(c.answers);
        CTestHost host;
        CPrinterSettingsDlg dialog(mode, 0, host.Wnd(), 1, COMPENSATION_PIM, FALSE);
        bool acted = false;
        WhenDialogShows([](CWnd* w) { return dynamic_cast<CPrinterSettingsDlg*>(w) != nullptr; },
                        [&](CWnd* d) {
                            acted = true;
                            EXPECT_EQ(d->GetDlgItem(IDC_PRN_COMPENSATION)->IsWindowEnabled() != FALSE, c.offered);
                            EXPECT_EQ(d->GetDlgItem(IDC_PRN_PIM)->IsWindowEnabled() != FALSE, c.pim);
                            EXPECT_EQ(d->GetDlgItem(IDC_PRN_EXIF)->IsWindowEnabled() != FALSE, c.pim);
                            d->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                        });
        EXPECT_EQ(dialog.DoModal(), IDOK) << c.answers;
        EXPECT_TRUE(acted);
        int index = -1;
        EXPECT_TRUE(dialog.GetPrinterKindIndex(&index));
        EXPECT_EQ(index, c.kindIndex) << c.answers;
        DEVMODEA *plain = nullptr, *adjusted = nullptr;
        ASSERT_TRUE(dialog.GetDevModes(&plain, &adjusted));
        EXPECT_EQ(adjusted != nullptr, c.pim) << c.answers;
        free(plain);
        free(adjusted);
    }
    free(mode);
}

// The correction and output modes for every file type, compensation and
// printer kind.
TEST(PrintMatching, Decisions)
{
    struct Case {
        int file, compensation, printer, mode;
    } cases[] = {
        {PFT_ORIGINAL, 2, 1, EFFECT_ORIGINAL}, {PFT_PIM, 2, 1, EFFECT_PIM},          {PFT_PIM, 3, 1, EFFECT_ORIGINAL},
        {PFT_EXIF, 2, 1, EFFECT_EXIF},         {PFT_EXIF, 3, 1, EFFECT_EXIF},        {PFT_EXIF, 1, 1, EFFECT_ORIGINAL},
        {PFT_PIM_EXIF, 2, 1, EFFECT_PIM_EXIF}, {PFT_PIM_EXIF, 3, 1, EFFECT_EXIF},    {PFT_PIM_EXIF, 1, 1, EFFECT_ORIGINAL},
        {PFT_PIM_EXIF, 2, 4, EFFECT_EXIF},     {PFT_PIM, 2, 4, EFFECT_ORIGINAL},     {PFT_EXIF, 3, 4, EFFECT_EXIF},
        {PFT_PIM_EXIF, 2, 2, EFFECT_ORIGINAL}, {PFT_UNKNOWN, 2, 3, EFFECT_ORIGINAL}, {PFT_UNKNOWN, 2, 1, 0},
        {PFT_EXIF, 2, 5, 0},
    };
    for (const Case& c : cases) {
        CTestPim pim;
        pim.SetFileType(c.file);
        pim.SetCompensationMode(c.compensation);
        pim.SetPrinterKind(c.printer);
        int mode = -1;
        EXPECT_EQ(pim.DecidePimMode(&mode) != FALSE, c.mode != 0) << c.file << c.compensation << c.printer;
        if (c.mode) {
            EXPECT_EQ(mode, c.mode) << c.file << c.compensation << c.printer;
        }
    }
    struct Out {
        int use, printer, mode;
    } outs[] = {{2, 1, OUT_CRT}, {1, 1, OUT_PRT}, {1, 2, OUT_CRT}, {1, 4, OUT_CRT}, {1, 5, 0}, {0, 1, 0}};
    for (const Out& o : outs) {
        CTestPim pim;
        pim.SetUse(o.use);
        pim.SetPrinterKind(o.printer);
        int mode = -1;
        EXPECT_EQ(pim.DecideOutMode(&mode) != FALSE, o.mode != 0) << o.use << o.printer;
        if (o.mode) {
            EXPECT_EQ(mode, o.mode);
        }
    }
    // A file without data is not corrected; one with Exif Print data is.
    CTestPim plain;
    plain.SetSourceKind(1);
    plain.SetFileType(PFT_ORIGINAL);
    plain.SetPrinterKind(1);
    plain.SetCompensationMode(2);
    EXPECT_FALSE(plain.CanEnhanceFile());
    plain.SetFileType(PFT_EXIF);
    EXPECT_TRUE(plain.CanEnhanceFile());
    EXPECT_EQ(plain.GetFileTypeName(), "PFT_EXIF");
}

// A file through the fake library: decoded, sampled, corrected (inverted),
// red and blue back in their places, upright, at the depth asked, and the
// decoder's claims held to what was allocated.
TEST(PrintMatching, CorrectedPicturesEndToEnd)
{
    struct Case {
        const char* file;
        int source, printer, compensation;
        BOOL bits32;
        int mode, out;
        bool topFirst;
    } cases[] = {
        {"card_exif.jpg", 1, 4, 3, TRUE, EFFECT_EXIF, OUT_CRT, false},
        {"card_exif.jpg", 1, 4, 3, FALSE, EFFECT_EXIF, OUT_CRT, false},
        {"card_pimexif.jpg", 1, 1, 2, TRUE, EFFECT_PIM_EXIF, OUT_PRT, false},
        {"card_pimexif_endless.jpg", 1, 1, 2, TRUE, EFFECT_PIM_EXIF, OUT_PRT, false},
        {"scan_exif.tif", 2, 4, 3, TRUE, EFFECT_EXIF, OUT_CRT, false},
        {"scan_exif_order0.tif", 2, 4, 3, TRUE, EFFECT_EXIF, OUT_CRT, true},
    };
    for (const Case& c : cases) {
        CPimCtrl pim;
        ASSERT_TRUE(pim.Open(Fixture(c.file))) << c.file;
        pim.SetSourceKind(c.source);
        pim.SetPrinterKind(c.printer);
        pim.SetCompensationMode(c.compensation);
        EXPECT_TRUE(pim.CanEnhanceFile()) << c.file;
        EXPECT_EQ(pim.EnhanceFile(0, c.bits32), nullptr);
        HBITMAP picture = pim.EnhanceFile(1, c.bits32);
        ASSERT_NE(picture, nullptr) << c.file;
        EXPECT_EQ(FakeValue("Fake_LastMode"), c.mode) << c.file;
        EXPECT_EQ(FakeValue("Fake_LastOutMode"), c.out) << c.file;
        Pixels p(picture);
        ASSERT_EQ(p.width, 4);
        ASSERT_EQ(p.height, 3);
        // The declared depth is the one the rows have.
        EXPECT_EQ(p.bits, c.bits32 ? 32 : 24) << c.file;
        EXPECT_EQ(p.stride, c.bits32 ? 16 : 12) << c.file;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                // A TIFF sent top row first lands in the buffer's first
                // row, which is the picture's bottom.
                int row = c.source == 2 && c.topFirst ? 2 - y : y;
                const BYTE* px = p.At(x, y);
                EXPECT_EQ(px[2], 255 - (10 * x + 50 * row)) << c.file << " red " << x << "," << y;
                EXPECT_EQ(px[1], 255 - 100) << c.file;
                EXPECT_EQ(px[0], 255 - (200 - row)) << c.file << " blue " << x << "," << y;
                if (c.bits32) {
                    EXPECT_EQ(px[3], 0);
                }
            }
        DeleteObject(picture);
    }
    // A decoder claiming 100000 x 100000 pixels is refused, nothing made.
    CPimCtrl huge;
    ASSERT_TRUE(huge.Open(Fixture("card_exif_huge.jpg")));
    huge.SetSourceKind(1);
    huge.SetPrinterKind(4);
    huge.SetCompensationMode(3);
    EXPECT_EQ(huge.EnhanceFile(1, TRUE), nullptr);
    // A file without data is printed with only the printer's conversion,
    // which here keeps the picture as it is.
    CPimCtrl plain;
    ASSERT_TRUE(plain.Open(Fixture("card.jpg")));
    EXPECT_EQ(plain.GetFileType(), PFT_ORIGINAL);
    plain.SetSourceKind(1);
    plain.SetPrinterKind(1);
    plain.SetCompensationMode(2);
    EXPECT_FALSE(plain.CanEnhanceFile());
    EXPECT_EQ(plain.EnhanceFile(1, TRUE), nullptr);
    HBITMAP converted = plain.EnhanceLoadedImage(1, TRUE);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(FakeValue("Fake_LastMode"), EFFECT_ORIGINAL);
    HBITMAP loaded = KemGetImage(Fixture("card.jpg"), FALSE, TRUE, nullptr, TRUE);
    Pixels a(converted), b(loaded);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    EXPECT_EQ(a.bits, 32);
    for (int y = 0; y < a.height; y += 37)
        for (int x = 0; x < a.width; x += 41)
            EXPECT_EQ(memcmp(a.At(x, y), b.At(x, y), 3), 0) << x << "," << y;
    DeleteObject(converted);
    DeleteObject(loaded);
    // Nothing for the screen on a printer that wants print output only.
    CPimCtrl screen;
    ASSERT_TRUE(screen.Open(Fixture("card.jpg")));
    screen.SetSourceKind(1);
    screen.SetPrinterKind(4);
    screen.SetCompensationMode(2);
    EXPECT_EQ(screen.EnhanceLoadedImage(1, TRUE), nullptr);
}

// A frame's printer with compensation chosen.
class CCompensatingFrame : public CTestPrintFrame {
public:
    void Compensate(BYTE on, int kind, int kindIndex)
    {
        m_bCompensation = on;
        m_nCompensationKind = kind;
        m_nPrinterKindIndex = kindIndex;
    }
};

// The page window's print bitmap: only with compensation, corrected by the
// library, turned upright by the file's orientation; dark shots of the
// maker's camera on another maker's printer get only the output conversion.
TEST(PrintMatching, PrintBitmapOfThePage)
{
    // Held, so the fake's record of the last correction outlives each use.
    HMODULE held = LoadLibraryA(ProgramFolderFile("EPPIM2.DLL"));
    ASSERT_NE(held, nullptr);
    CCompensatingFrame frame;
    CTestHost host;
    CTestPageWnd page(1, TRUE, &frame);
    frame.SetPageWnd(&page);
    ASSERT_TRUE(host.Place(&page, 300, 300));
    frame.Compensate(FALSE, COMPENSATION_EXIF, PRINTER_KIND_OTHER);
    EXPECT_EQ(page.GetPrintBitmap(Fixture("card_exif.jpg"), 1), nullptr);
    frame.Compensate(TRUE, COMPENSATION_EXIF, PRINTER_KIND_OTHER);
    struct Case {
        const char* file;
        int width, height;
    } cases[] = {{"card_exif.jpg", 4, 3}, {"tall_6_exif.jpg", 3, 4}};
    for (const Case& c : cases) {
        HBITMAP picture = page.GetPrintBitmap(Fixture(c.file), 1);
        ASSERT_NE(picture, nullptr) << c.file;
        Pixels p(picture);
        EXPECT_EQ(p.width, c.width) << c.file;
        EXPECT_EQ(p.height, c.height) << c.file;
        EXPECT_EQ(p.bits, 32);
        EXPECT_EQ(FakeValue("Fake_LastMode"), EFFECT_EXIF);
        DeleteObject(picture);
    }
    EXPECT_EQ(page.GetFileTypeCode(Fixture("card.jpg")), 1);
    EXPECT_EQ(page.GetFileTypeCode(Fixture("notes.txt")), 0);
    struct Dark {
        const char* file;
        int printer;
        BOOL dark;
    } darks[] = {{"dark.jpg", 4, TRUE}, {"dark.jpg", 1, FALSE}, {"card.jpg", 4, FALSE}, {"plain.jpg", 4, FALSE}};
    for (const Dark& d : darks)
        EXPECT_EQ(page.IsDarkExposure(Fixture(d.file), d.printer), d.dark) << d.file << " " << d.printer;
    FreeLibrary(held);
}

// Without the print-matching library beside the program nothing is corrected.
TEST(BarePlugins, NoPrintMatchingLibrary)
{
    if (GetFileAttributesA(ProgramFolderFile("EPPIM2.DLL")) != INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "the print-matching fake is installed here";
    CPimCtrl pim;
    EXPECT_FALSE(pim.Open(Fixture("card_exif.jpg")));
    EXPECT_FALSE(pim.LoadLibraries());
}
