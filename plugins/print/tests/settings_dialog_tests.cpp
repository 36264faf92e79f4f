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
#include <functional>

namespace {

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
        papers->SetCurSel(letter);
        d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRN_PAPER, CBN_SELCHANGE), (LPARAM)paper->m_hWnd);
        EXPECT_EQ(d->GetCurrentDevMode()->dmPaperSize, DMPAPER_LETTER);
        EXPECT_TRUE(d->GetCurrentDevMode()->dmFields & DM_PAPERSIZE);
        // Another maker's printer: compensation can be checked, then only
        // Exif Print is offered, and chosen.
        CKemCheckButton* compensation = static_cast<CKemCheckButton*>(d->GetDlgItem(IDC_PRN_COMPENSATION));
        EXPECT_TRUE(compensation->IsWindowEnabled());
        EXPECT_FALSE(d->GetDlgItem(IDC_PRN_EXIF)->IsWindowEnabled());
        compensation->SetCheck(1);
        d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRN_COMPENSATION, BN_CLICKED), (LPARAM)compensation->m_hWnd);
        EXPECT_FALSE(d->GetDlgItem(IDC_PRN_PIM)->IsWindowEnabled());
        EXPECT_TRUE(d->GetDlgItem(IDC_PRN_EXIF)->IsWindowEnabled());
        EXPECT_TRUE(static_cast<CKemRadioButton*>(d->GetDlgItem(IDC_PRN_EXIF))->GetCheck());
        d->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpUntil([] { return true; });
        CreateDirectoryA("out", nullptr);
        SaveWindow(d->m_hWnd, "out\\printer_settings.bmp");
        d->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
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
    EXPECT_EQ(kind, COMPENSATION_EXIF);
    int index = -1;
    EXPECT_TRUE(dialog.GetPrinterKindIndex(&index));
    EXPECT_EQ(index, PRINTER_KIND_OTHER);
    free(chosen);
    free(mode);
}

TEST(HeaderFooterDialog, FieldWordsTextsAndEmptyFields)
{
    CString words[3];
    const UINT ids[3] = {20146, 20396, 20397};
    for (int i = 0; i < 3; ++i)
        KemGetString(ids[i], words[i]);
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
    EXPECT_EQ(strlen(record.szText[0]), 127u);
    EXPECT_EQ(record.nKind[1], HF_PAGE);
    EXPECT_EQ(record.nKind[2], HF_NONE);
    EXPECT_EQ(record.bEnable, 1);
}

// The opening tip: shown until its box is checked; the value brings it back.
TEST(OpeningTip, ShownUntilTheBoxIsChecked)
{
    CString key = CPrintMainFrame::GetSettingsKey();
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
                            secondLine = DarkPixels(box, CRect(20, r.Height() - 7, r.Width(), r.Height() - 1));
                            box->SetCheck(1);
                            d->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                        });
        EXPECT_EQ(tip.DoModal(), IDOK);
        EXPECT_TRUE(shown);
        EXPECT_GT(secondLine, 20);
    }
    DWORD value = 0;
    ASSERT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, key, "NoOpeningMsg_Test", &value));
    EXPECT_EQ(value, 1u);
    {
        // Now it ends at once, unseen.
        COpeningTipDlg tip(20069, "NoOpeningMsg_Test", host.Wnd());
        EXPECT_EQ(tip.DoModal(), IDCANCEL);
    }
    EXPECT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, key, "NoOpeningMsg_Test", &value));
    EXPECT_EQ(value, 1u);
}
