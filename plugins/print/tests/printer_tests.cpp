/*
 * Checks how a device mode is stored in the settings file, what the printer queries answer about
 * the PDF queue, and when a device context accepts PostScript pictures. The settings file tests
 * build device modes in memory and need no queue; the printer tests skip themselves without one.
 * The file is a four-byte length, low byte first, followed by that many bytes of device mode. The
 * file tests share the one path from GetPath, so each overwrites what was there before. Device
 * modes that the calls hand out belong to the test and are released with free.
 */
#include <gtest/gtest.h>
#include <prnhelp.h>
#include <psimage.h>
#include "testmode.h"
#include <fnputil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <vector>

namespace {

// The test command adds the PDF queue and says so; without it the
// printer tests have nothing to print on.
DEVMODEA* FakeDevMode(WORD size, WORD extra, const char* device)
{
    // The block is never smaller than a whole DEVMODEA, so the header fields set below stay inside
    // it even for a size of 0, as in FakeDevMode(0, 0, "x"). The caller frees it.
    DEVMODEA* mode = (DEVMODEA*)calloc(std::max<size_t>(size + extra, sizeof(DEVMODEA)), 1);
    lstrcpynA((char*)mode->dmDeviceName, device, sizeof mode->dmDeviceName);
    mode->dmSize = size;
    mode->dmDriverExtra = extra;
    // The driver's bytes start right after the public part, at offset size, and count up from 0,
    // wrapping after 255, so lost or shifted bytes show up in a memcmp.
    for (int i = 0; i < extra; ++i)
        ((BYTE*)mode)[size + i] = (BYTE)i;
    return mode;
}

// Goes around CPrinterSettingFile::Write so that a test can store malformed contents. A failing
// ASSERT leaves only this helper, not the calling test.
void WriteRaw(const std::vector<BYTE>& bytes)
{
    FILE* f = fopen(CPrinterSettingFile::GetPath(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::vector<BYTE> Le32(DWORD n)
{
    return {(BYTE)n, (BYTE)(n >> 8), (BYTE)(n >> 16), (BYTE)(n >> 24)};
}

}  // namespace

TEST(SettingsFile, WritesAndReadsTheDeviceMode)
{
    CPrinterSettingFile file;
    DEVMODEA* mode = FakeDevMode(156, 1200, "PDF");
    ASSERT_TRUE(file.Write(mode));
    // 4 bytes of length, 156 of public device mode and 1200 of driver data make 1360.
    EXPECT_EQ(GetFileSizeOf(CPrinterSettingFile::GetPath()), 1360u);
    // Kept for the byte check with Python.
    CreateDirectoryA("out", nullptr);
    ASSERT_TRUE(CopyFileA(CPrinterSettingFile::GetPath(), "out\\settings.bin", FALSE));
    DEVMODEA* back = nullptr;
    ASSERT_TRUE(file.Read(&back));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(memcmp(back, mode, 1356), 0);
    free(back);
    EXPECT_FALSE(file.Write(nullptr));
    DEVMODEA* empty = FakeDevMode(0, 0, "x");
    EXPECT_FALSE(file.Write(empty));
    // A refused write leaves no file behind: the one written at the start of the test is gone by
    // now.
    EXPECT_EQ(GetFileAttributesA(CPrinterSettingFile::GetPath()), INVALID_FILE_ATTRIBUTES);
    free(empty);
    free(mode);
}

TEST(SettingsFile, ShortHugeAndLyingFilesReadAsNothing)
{
    std::vector<BYTE> good = Le32(156 + 8);
    DEVMODEA* mode = FakeDevMode(156, 8, "PDF");
    good.insert(good.end(), (BYTE*)mode, (BYTE*)mode + 164);
    free(mode);
    // Returns a copy of the good file with some bytes replaced from offset at. The copy does not
    // grow, so at plus the number of bytes must stay within the 168 bytes of good.
    auto with = [&](size_t at, std::vector<BYTE> bytes) {
        std::vector<BYTE> v = good;
        std::copy(bytes.begin(), bytes.end(), v.begin() + at);
        return v;
    };
    // The good file announces 164 bytes. A length of 165 asks for one more than follows. Offset 4
    // + 36 is dmSize behind the length field: 200 there plus 8 driver bytes gives 208, which
    // contradicts 164.
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"empty", {}},
        {"three bytes", {1, 2, 3}},
        {"length 0", Le32(0)},
        {"length beyond any device mode", with(0, Le32(0x7FFFFFF0))},
        {"length all ones", with(0, Le32(0xFFFFFFFF))},
        {"length beyond the file", with(0, Le32(165))},
        {"length below a device mode's head", with(0, Le32(8))},
        {"sizes inside disagree", with(4 + 36, {200, 0})},
        {"truncated", std::vector<BYTE>(good.begin(), good.begin() + 100)},
    };
    CPrinterSettingFile file;
    for (const Case& c : cases) {
        WriteRaw(c.bytes);
        // Starts as a non-null value, so the check below proves that a failed Read clears the
        // pointer.
        DEVMODEA* read = (DEVMODEA*)1;
        EXPECT_FALSE(file.Read(&read)) << c.what;
        EXPECT_EQ(read, nullptr) << c.what;
    }
    // The unaltered bytes are accepted, so the refusals above come from the alterations.
    WriteRaw(good);
    DEVMODEA* read = nullptr;
    EXPECT_TRUE(file.Read(&read));
    free(read);
    DeleteFileA(CPrinterSettingFile::GetPath());
    EXPECT_FALSE(file.Read(&read));
}

TEST(Printers, DefaultQueueAndItsPage)
{
    if (!HasPrintQueue())
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    CString name, port, driver;
    DEVMODEA* mode = nullptr;
    ASSERT_TRUE(GetDefaultPrinter(name, port, driver, &mode));
    EXPECT_STREQ(name, "PDF");
    ASSERT_NE(mode, nullptr);
    EXPECT_STREQ((const char*)mode->dmDeviceName, "PDF");
    EXPECT_EQ(mode->dmPaperSize, DMPAPER_A4);

    // Name and port must both match, and the name with its case; a different driver name makes no
    // difference.
    EXPECT_TRUE(PrinterExists(name, port, driver));
    EXPECT_TRUE(PrinterExists(name, port, "another driver"));
    EXPECT_FALSE(PrinterExists(name, port + "x", driver));
    EXPECT_FALSE(PrinterExists("pdf", port, driver));
    EXPECT_FALSE(PrinterExists(name, "", driver));

    DEVMODEA* current = nullptr;
    ASSERT_TRUE(GetPrinterDevMode(name, &current));
    EXPECT_EQ(DevModeSize(current), DevModeSize(mode));
    free(current);
    current = nullptr;
    EXPECT_FALSE(GetPrinterDevMode("No Such Printer", &current));
    EXPECT_EQ(current, nullptr);

    // A4 at 300 dpi, the whole sheet printable.
    PRINTERCAPS portrait = {}, landscape = {};
    // The caps are asked for both orientations with the same device mode, whose own orientation
    // must come back unchanged.
    short orientation = mode->dmOrientation;
    ASSERT_TRUE(GetPrinterCapsOf(name, port, driver, mode, DMORIENT_PORTRAIT, TRUE, &portrait));
    ASSERT_TRUE(GetPrinterCapsOf(name, port, driver, mode, DMORIENT_LANDSCAPE, FALSE, &landscape));
    EXPECT_EQ(mode->dmOrientation, orientation);
    EXPECT_EQ(portrait.nDpiX, 300);
    EXPECT_EQ(portrait.nPhysicalWidth, 2479);
    EXPECT_EQ(portrait.nPhysicalHeight, 3508);
    EXPECT_EQ(portrait.nOffsetX, 0);
    EXPECT_EQ(portrait.nOffsetY, 0);
    EXPECT_EQ(portrait.nPrintableWidth, 2479);
    EXPECT_EQ(portrait.bMarginEquality, TRUE);
    EXPECT_GE(portrait.nMaxCopies, 1);
    EXPECT_LE(portrait.nMaxCopies, 99);
    EXPECT_EQ(landscape.nPhysicalWidth, 3508);
    EXPECT_EQ(landscape.nPhysicalHeight, 2479);
    // 3 is neither portrait (1) nor landscape (2).
    EXPECT_FALSE(GetPrinterCapsOf(name, port, driver, mode, 3, FALSE, &portrait));

    // Both outputs start with values that the call must replace, even for a printer of another
    // kind.
    DEVMODEA* pim = (DEVMODEA*)1;
    int kind = -1;
    EXPECT_TRUE(QueryEpsonPrinter(name, port, driver, mode, 1, COMPENSATION_EXIF, &pim, &kind));
    EXPECT_EQ(kind, PRINTER_KIND_OTHER);
    EXPECT_EQ(pim, nullptr);
    EXPECT_FALSE(QueryEpsonPrinter("", port, driver, mode, 1, 0, &pim, &kind));
    free(mode);
}

// The PDF queue's PostScript driver takes pictures as PostScript of our own
// while its context draws in device pixels without a clip; not with a clip,
// another mapping or a world transform, and no memory context does.
TEST(Printers, PostScriptPicturesOnlyInDevicePixelsWithoutClip)
{
    if (!HasPrintQueue())
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(CanSendPostScriptImage(dc));
    IntersectClipRect(dc, 100, 100, 200, 200);
    EXPECT_FALSE(CanSendPostScriptImage(dc));
    SelectClipRgn(dc, nullptr);
    EXPECT_TRUE(CanSendPostScriptImage(dc));
    SetMapMode(dc, MM_LOMETRIC);
    EXPECT_FALSE(CanSendPostScriptImage(dc));
    SetMapMode(dc, MM_TEXT);
    // SetWorldTransform works only in advanced graphics mode. The mode stays on after the reset to
    // identity, so the last positive check also shows that it does no harm by itself.
    SetGraphicsMode(dc, GM_ADVANCED);
    XFORM half = {0.5f, 0, 0, 0.5f, 0, 0};
    SetWorldTransform(dc, &half);
    EXPECT_FALSE(CanSendPostScriptImage(dc));
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    EXPECT_TRUE(CanSendPostScriptImage(dc));
    HDC memory = CreateCompatibleDC(dc);
    EXPECT_FALSE(CanSendPostScriptImage(memory));
    DeleteDC(memory);
    DeleteDC(dc);
}
