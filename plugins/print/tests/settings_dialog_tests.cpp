// The printer settings dialog on the PDF queue, and the header and footer
// dialog.
#include <gtest/gtest.h>
#include "testmode.h"
#include <prnsetdlg.h>
#include <headerdlg.h>
#include <tipdlg.h>
#include <mainframe.h>
#include <kemlwapi.h>
#include <kemgloss.h>
#include <string.h>
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>
#include <functional>

namespace {

// Gives the position of a paper in the driver's own list, or -1 if it is not there. The first
// call, without a buffer, returns only the count; a failure gives a count below 1, which leaves
// the list empty and skips the second call.
int PaperIndex(const char* printer, const char* port, WORD paper)
{
    int n = DeviceCapabilitiesA(printer, port, DC_PAPERS, nullptr, nullptr);
    std::vector<WORD> ids(n > 0 ? n : 0);
    if (n > 0)
        DeviceCapabilitiesA(printer, port, DC_PAPERS, (LPSTR)ids.data(), nullptr);
    for (int i = 0; i < n; ++i)
        if (ids[i] == paper)
            return i;
    return -1;
}

}  // namespace

TEST(PrinterSettings, PaperChoiceCompensationAndOk)
{
    if (!getenv("KEM_PRINT_QUEUE"))
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    CString name, port, driver;
    DEVMODEA* mode = nullptr;
    ASSERT_TRUE(GetDefaultPrinter(name, port, driver, &mode));
    int letter = PaperIndex(name, port, DMPAPER_LETTER);
    ASSERT_GE(letter, 0);
    CTestHost host;
    CPrinterSettingsDlg dialog(mode, 0, host.Wnd(), 0, COMPENSATION_PIM, FALSE);
    bool acted = false;
    // Runs while the dialog is open. An ASSERT in here leaves only this lambda, so the test body
    // checks acted separately after DoModal.
    auto act = [&](CPrinterSettingsDlg* d) {
        acted = true;
        CWnd* paper = d->GetDlgItem(IDC_PRN_PAPER);
        CWnd* printer = d->GetDlgItem(IDC_PRN_PRINTER);
        ASSERT_NE(paper, nullptr);
        ASSERT_NE(printer, nullptr);
        char printerName[64] = "";
        printer->GetWindowText(printerName, sizeof printerName);
        // Another paper is taken into the device mode at once, before OK.
        CKemComboBox* papers = static_cast<CKemComboBox*>(paper);
        // The position in the driver's list serves as the row, so the box must list the papers in
        // the driver's order. A selection set by a program raises no CBN_SELCHANGE, which is why
        // the notification is sent by hand.
        papers->SetCurSel(letter);
        d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRN_PAPER, CBN_SELCHANGE), (LPARAM)paper->m_hWnd);
        EXPECT_EQ(d->GetCurrentDevMode()->dmPaperSize, DMPAPER_LETTER);
        EXPECT_TRUE(d->GetCurrentDevMode()->dmFields & DM_PAPERSIZE);
        // Another maker's printer: compensation can be checked, then only
        // Exif Print is offered, and chosen.
        CKemCheckButton* compensation = static_cast<CKemCheckButton*>(d->GetDlgItem(IDC_PRN_COMPENSATION));
        EXPECT_TRUE(compensation->IsWindowEnabled());
        EXPECT_FALSE(d->GetDlgItem(IDC_PRN_EXIF)->IsWindowEnabled());
        // As with the paper, the click has to be sent for the dialog to react to the new check
        // mark.
        compensation->SetCheck(1);
        d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRN_COMPENSATION, BN_CLICKED), (LPARAM)compensation->m_hWnd);
        EXPECT_FALSE(d->GetDlgItem(IDC_PRN_PIM)->IsWindowEnabled());
        EXPECT_TRUE(d->GetDlgItem(IDC_PRN_EXIF)->IsWindowEnabled());
        EXPECT_TRUE(static_cast<CKemRadioButton*>(d->GetDlgItem(IDC_PRN_EXIF))->GetCheck());
        // Frame and children are painted at once, so the saved picture shows the state after the
        // click.
        d->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpUntil([] { return true; });
        CreateDirectoryA("out", nullptr);
        SaveWindow(d->m_hWnd, "out\\printer_settings.bmp");
        // Posted, not sent: OK is handled by the dialog's message loop after this callback has
        // returned, not in the middle of it.
        d->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    // Has to be set up before DoModal, which does not return until the dialog is closed.
    WhenDialogShows([](CWnd* w) { return dynamic_cast<CPrinterSettingsDlg*>(w) != nullptr; },
                    [&](CWnd* w) { act(static_cast<CPrinterSettingsDlg*>(w)); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(acted);
    DEVMODEA* chosen = nullptr;
    ASSERT_TRUE(dialog.GetDevModes(&chosen, nullptr));
    EXPECT_EQ(chosen->dmPaperSize, DMPAPER_LETTER);
    CString chosenName;
    dialog.GetPrinterNames(&chosenName, nullptr, nullptr);
    EXPECT_STREQ(chosenName, name);
    BYTE enabled = 0;
    int kind = -1;
    dialog.GetCompensation(&enabled, &kind);
    EXPECT_EQ(enabled, 1);
    // The dialog was opened with COMPENSATION_PIM, so this shows that the choice forced by the
    // printer is what comes back.
    EXPECT_EQ(kind, COMPENSATION_EXIF);
    int index = -1;
    EXPECT_TRUE(dialog.GetPrinterKindIndex(&index));
    EXPECT_EQ(index, PRINTER_KIND_OTHER);
    free(chosen);
    free(mode);
}

namespace {

// A printer of the default queue's driver and port under a name longer
// than a device mode holds, written where the spooler keeps its printers (a
// printer whose name is that long cannot be added through the spooler
// here); removed again at the end.
const char kPrinters[] = "System\\CurrentControlSet\\Control\\Print\\Printers\\";

// Works by copying the registry key of an existing printer under the new name, which needs write
// access to HKEY_LOCAL_MACHINE. added stays false if opening, creating, copying or renaming fails,
// and the test must check it before using the printer.
struct LongNamedPrinter {
    std::string name;
    bool added = false;
    LongNamedPrinter(const CString& like, size_t length)
    {
        name = "Lumetra long printer name ";
        // Pads with letters up to the exact length. The prefix has 26 characters, so the padding
        // begins with 'a'; a length of 40 adds the 14 letters a to n.
        while (name.size() < length)
            name += (char)('a' + name.size() % 26);
        HKEY source = nullptr, target = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kPrinters + std::string((LPCSTR)like)).c_str(), 0, KEY_READ,
                          &source) != ERROR_SUCCESS)
            return;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, (kPrinters + name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &target, nullptr) == ERROR_SUCCESS) {
            // The copied tree still carries the old printer's Name value, so it is overwritten.
            // The size counts the closing zero, as REG_SZ data should.
            added = RegCopyTreeA(source, nullptr, target) == ERROR_SUCCESS &&
                    RegSetValueExA(target, "Name", 0, REG_SZ, (const BYTE*)name.c_str(), (DWORD)name.size() + 1) ==
                        ERROR_SUCCESS;
            // Its device mode names it as far as 31 characters go.
            BYTE mode[4096];
            // size goes in as the room in the buffer and comes back as the bytes read. A device
            // mode of more than 4096 bytes makes the query fail, and the copied one then stays as
            // it is.
            DWORD size = sizeof mode, type = 0;
            if (added && RegQueryValueExA(target, "Default DevMode", nullptr, &type, mode, &size) == ERROR_SUCCESS &&
                size >= CCHDEVICENAME) {
                // The device name is the first field of a device mode. Clearing all 32 bytes first
                // removes the rest of the old name and leaves the closing zero after at most 31
                // copied characters.
                memset(mode, 0, CCHDEVICENAME);
                memcpy(mode, name.c_str(), std::min<size_t>(name.size(), CCHDEVICENAME - 1));
                RegSetValueExA(target, "Default DevMode", 0, type, mode, size);
            }
            RegCloseKey(target);
        }
        RegCloseKey(source);
    }
    // Runs even if the copy failed halfway, so a partly filled key is removed too.
    ~LongNamedPrinter() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, (kPrinters + name).c_str()); }
};

}  // namespace

// A printer whose name is longer than the device mode's 31 characters: the
// dialog shows it, its driver's properties open on it and OK keeps it.
TEST(PrinterSettings, APrinterWithALongName)
{
    if (!getenv("KEM_PRINT_QUEUE"))
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    CString name, port, driver;
    DEVMODEA* defaults = nullptr;
    ASSERT_TRUE(GetDefaultPrinter(name, port, driver, &defaults));
    free(defaults);
    for (size_t length : {40, 63}) {
        // Lives for one round of the loop, so the key of the 40 character name is gone before the
        // 63 character one is made.
        LongNamedPrinter printer(name, length);
        ASSERT_TRUE(printer.added) << GetLastError();
        ASSERT_EQ(printer.name.size(), length);
        DEVMODEA* mode = nullptr;
        ASSERT_TRUE(GetPrinterDevMode(printer.name.c_str(), &mode)) << length;
        // The field is filled to its limit with the first 31 characters, so the full name expected
        // below cannot be read from it.
        EXPECT_EQ(strnlen((const char*)mode->dmDeviceName, CCHDEVICENAME), (size_t)CCHDEVICENAME - 1);
        CTestHost host;
        CPrinterSettingsDlg dialog(mode, 0, host.Wnd(), 0, COMPENSATION_NONE, FALSE);
        // The callback only records what it saw; the checks follow once DoModal has returned.
        std::string shown;
        bool completed = false;
        WhenDialogShows([](CWnd* w) { return dynamic_cast<CPrinterSettingsDlg*>(w) != nullptr; },
                        [&](CWnd* w) {
                            CPrinterSettingsDlg* d = static_cast<CPrinterSettingsDlg*>(w);
                            CKemComboBox* list = static_cast<CKemComboBox*>(d->GetDlgItem(IDC_PRN_PRINTER));
                            CString text;
                            // With nothing selected the index is negative. The text then stays
                            // empty and the comparison of names fails, instead of a row that does
                            // not exist being read.
                            if (list->GetCurSel() >= 0)
                                list->GetLBText(list->GetCurSel(), text);
                            shown = (LPCSTR)text;
                            // What Properties and OK ask of the driver.
                            completed = d->CompleteDevMode() != FALSE;
                            d->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                        });
        EXPECT_EQ(dialog.DoModal(), IDOK) << length;
        EXPECT_EQ(shown, printer.name);
        EXPECT_TRUE(completed) << length;
        CString chosen;
        dialog.GetPrinterNames(&chosen, nullptr, nullptr);
        EXPECT_EQ(std::string((LPCSTR)chosen), printer.name);
        free(mode);
    }
}

TEST(HeaderFooterDialog, FieldWordsTextsAndEmptyFields)
{
    CString words[3];
    // The words come from the string resources, in the order date, page, page total, so the test
    // holds whatever their wording is.
    const UINT ids[3] = {20146, 20396, 20397};
    for (int i = 0; i < 3; ++i)
        KemGetString(ids[i], words[i]);
    // A field counts as one of the words if its text begins with the whole word: the page word
    // plus " of the album" is still HF_PAGE, while its first four letters alone are HF_TEXT.
    struct Case {
        CString text;
        int kind;
    } cases[] = {{"", HF_NONE},          {words[0], HF_DATE},        {words[1] + " of the album", HF_PAGE},
                 {words[2], HF_PAGE_TOTAL}, {"Summer 2004", HF_TEXT}, {words[1].Left(4), HF_TEXT}};
    for (const Case& c : cases)
        EXPECT_EQ(CHeaderFooterDlg::FieldKind(c.text, words), c.kind) << (const char*)c.text;

    CTestHost host;
    HEADERFOOTER record = {};
    record.bEnable = 1;
    record.nKind[0] = HF_TEXT;
    strcpy(record.szText[0], "old text");
    record.nKind[1] = HF_DATE;
    CHeaderFooterDlg dialog(TRUE, host.Wnd());
    // The record goes in before DoModal and is read back into the same variable after it, so the
    // old text and the date in the first two fields must be replaced by what is typed below.
    dialog.SetRecord(&record);
    std::string longText(200, 'y');
    WhenDialogShows([](CWnd* w) { return dynamic_cast<CHeaderFooterDlg*>(w) != nullptr; },
                    [&](CWnd* d) {
                        char shown[64] = "";
                        d->GetDlgItem(1001)->GetWindowText(shown, sizeof shown);
                        EXPECT_STREQ(shown, "old text");
                        d->GetDlgItem(1001)->SetWindowText(longText.c_str());
                        d->GetDlgItem(1002)->SetWindowText(words[1] + " and more");
                        d->GetDlgItem(1003)->SetWindowText("");
                        d->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    dialog.GetRecord(&record);
    EXPECT_EQ(record.nKind[0], HF_TEXT);
    // The 200 typed characters are cut to 127.
    EXPECT_EQ(strlen(record.szText[0]), 127u);
    // The typed text goes through the same rule as in the table above: the page word followed by
    // more text turns the former date field into a page field.
    EXPECT_EQ(record.nKind[1], HF_PAGE);
    EXPECT_EQ(record.nKind[2], HF_NONE);
    EXPECT_EQ(record.bEnable, 1);
}

// The opening tip: shown until its box is checked; the value brings it back.
TEST(OpeningTip, ShownUntilTheBoxIsChecked)
{
    CString key = CPrintMainFrame::GetSettingsKey();
    // A 1 left by an earlier run would keep the tip from showing, so the value is reset first.
    KemSetRegValue(HKEY_CURRENT_USER, key, "NoOpeningMsg_Test", (DWORD)0);
    CTestHost host;
    {
        COpeningTipDlg tip(20069, "NoOpeningMsg_Test", host.Wnd());
        bool shown = false;
        int secondLine = 0;
        WhenDialogShows([](CWnd* w) { return dynamic_cast<COpeningTipDlg*>(w) != nullptr; },
                        [&](CWnd* d) {
                            shown = true;
                            CKemCheckButton* box = static_cast<CKemCheckButton*>(d->GetDlgItem(1401));
                            // The box's text is longer than its width: it wraps onto
                            // the second line of the box instead of being cut.
                            CRect r;
                            box->GetClientRect(&r);
                            // Counts dark pixels in a strip near the bottom of the control, from 7
                            // rows above its lower edge to 1 above. It starts 20 pixels in, to
                            // pass the check square at the left. Text on a single line would leave
                            // the strip nearly empty, hence the limit of 20 below.
                            secondLine = DarkPixels(box, CRect(20, r.Height() - 7, r.Width(), r.Height() - 1));
                            box->SetCheck(1);
                            d->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                        });
        EXPECT_EQ(tip.DoModal(), IDOK);
        EXPECT_TRUE(shown);
        EXPECT_GT(secondLine, 20);
    }
    DWORD value = 0;
    // Closing with the box checked must have changed the 0 stored at the start to 1.
    ASSERT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, key, "NoOpeningMsg_Test", &value));
    EXPECT_EQ(value, 1u);
    {
        // Now it ends at once, unseen.
        COpeningTipDlg tip(20069, "NoOpeningMsg_Test", host.Wnd());
        // No callback is set up to answer this one, so DoModal has to return by itself; IDCANCEL
        // tells this apart from a tip closed with OK.
        EXPECT_EQ(tip.DoModal(), IDCANCEL);
    }
    // The skipped tip must leave the stored value alone, or it would show again at the next start.
    EXPECT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, key, "NoOpeningMsg_Test", &value));
    EXPECT_EQ(value, 1u);
}
