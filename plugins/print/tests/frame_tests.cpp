// A print frame with its panes, on the PDF queue.
#include <gtest/gtest.h>
#include "testmode.h"
#include <kemlwapi.h>
#include <fnputil.h>
#include <prnsetdlg.h>

TEST(Frames, PanesPrinterAndSettingsKept)
{
    if (!HasPrintQueue())
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    // No printer kept from before: the frame takes the default one.
    KemSetRegValue(HKEY_CURRENT_USER, CPrintMainFrame::GetSettingsKey(), "Print_PrinterName", "");
    DeleteFileA(CPrinterSettingFile::GetPath());
    CTestHost host;
    CTestMainFrame* frame = new CTestMainFrame;
    ASSERT_TRUE(frame->CreateFnpWnd("frame", host.Wnd()->m_hWnd));
    // The panes and the page of the printer.
    ASSERT_NE(frame->GetThumbnailView(), nullptr);
    ASSERT_NE(frame->GetChildFrame(), nullptr);
    ASSERT_NE(frame->GetOperationView(), nullptr);
    CPrintSettingView* settings = DYNAMIC_DOWNCAST(CPrintSettingView, frame->GetSettingView());
    ASSERT_NE(settings, nullptr);
    CPrintPageWnd* page = frame->GetPageWnd();
    ASSERT_NE(page, nullptr);
    const PRINTERCAPS* caps = page->GetCurrentCaps();
    ASSERT_NE(caps, nullptr);
    EXPECT_EQ(caps->nPhysicalWidth, 2479);
    EXPECT_EQ(frame->GetToolBar()->GetMenuItemCount(), 5);
    MINMAXINFO limits = {};
    frame->SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&limits);
    EXPECT_EQ(limits.ptMinTrackSize.x, 800);
    EXPECT_EQ(limits.ptMinTrackSize.y, 572);

    // Files handed to the frame reach its page window.
    CString files[2] = {Fixture("plain.jpg"), Fixture("orient_6.jpg")};
    const char* paths[2] = {files[0], files[1]};
    EXPECT_EQ(frame->OpenFiles(2, paths), 2);
    EXPECT_EQ(page->GetImageCount(), 2);

    // Copies: 0 becomes 1; 5 goes to the page window.
    CWnd* copies = settings->GetDlgItem(IDC_SET_COPIES);
    ASSERT_NE(copies, nullptr);
    copies->SetWindowText("0");
    PumpUntil([] { return true; });
    char text[8] = "";
    copies->GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "1");
    copies->SetWindowText("5");
    EXPECT_EQ(settings->GetCopies(), 5);
    EXPECT_EQ(page->GetCopies(), 5);

    // The zoom slider at 3 shows four pages.
    COperationView* operation = frame->GetOperationView();
    CWnd* zoom = operation->GetDescendantWindow(IDC_OP_ZOOM);
    ASSERT_NE(zoom, nullptr);
    static_cast<CKemSliderCtrl*>(zoom)->SetPos(3);
    operation->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 3), (LPARAM)zoom->m_hWnd);
    EXPECT_EQ(page->GetVisiblePageCount(), 4);

    // Printer Settings: another paper, taken over with the page it gives.
    WhenDialogShows([](CWnd* w) { return dynamic_cast<CPrinterSettingsDlg*>(w) != nullptr; },
                    [](CWnd* d) {
                        CKemComboBox* papers = static_cast<CKemComboBox*>(d->GetDlgItem(IDC_PRN_PAPER));
                        for (int i = 0; i < papers->GetCount(); ++i) {
                            CString name;
                            papers->GetLBText(i, name);
                            if (name.Find("Letter") >= 0 && name.Find("Small") < 0) {
                                papers->SetCurSel(i);
                                break;
                            }
                        }
                        d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRN_PAPER, CBN_SELCHANGE),
                                       (LPARAM)papers->m_hWnd);
                        d->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                    });
    frame->SendMessage(WM_COMMAND, 105, 0);
    caps = page->GetCurrentCaps();
    ASSERT_NE(caps, nullptr);
    EXPECT_EQ(caps->nPhysicalWidth, 2550);   // US Letter at 300 dpi
    EXPECT_EQ(caps->nPhysicalHeight, 3300);
    DEVMODEA* mode = nullptr;
    frame->GetPrinter(nullptr, nullptr, nullptr, &mode, nullptr, nullptr, nullptr);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->dmPaperSize, DMPAPER_LETTER);

    // Closing keeps the printer in the registry and the settings file.
    frame->DestroyWindow();
    CString name;
    KemGetRegValue(HKEY_CURRENT_USER, CPrintMainFrame::GetSettingsKey(), "Print_PrinterName", name);
    EXPECT_STREQ(name, "PDF");
    EXPECT_NE(GetFileAttributesA(CPrinterSettingFile::GetPath()), INVALID_FILE_ATTRIBUTES);
}

