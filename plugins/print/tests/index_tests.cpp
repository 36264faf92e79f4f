// Index print and contact sheet print in their frames on the PDF queue:
// grids, page counts, the same-image rules, detail lines and the prints
// that check_prints.py reads back.
#include <gtest/gtest.h>
#include "testmode.h"
#include <indexmode.h>
#include <kemgloss.h>
#include <kemuictl/draw.h>
#include <stdio.h>

namespace {

// An open frame of a mode with its settings pane and page window.
template <class Frame, class Settings, class Page>
struct ModeFrame {
    CTestHost host;
    Frame* frame = new Frame;
    Settings* settings = nullptr;
    Page* page = nullptr;
    bool open = false;

    ModeFrame()
    {
        open = frame->CreateFnpWnd("mode", host.Wnd()->m_hWnd) != FALSE;
        if (!open)
            return;
        frame->SetWindowPos(nullptr, 0, 0, 1000, 720, SWP_NOZORDER | SWP_NOACTIVATE);
        settings = dynamic_cast<Settings*>(frame->GetSettingView());
        page = dynamic_cast<Page*>(frame->GetPageWnd());
    }
    ~ModeFrame()
    {
        if (open)
            frame->DestroyWindow();
    }
    void Click(UINT id, bool on = true)
    {
        CWnd* control = settings->GetDlgItem(id);
        control->SendMessage(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED);
        settings->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)control->m_hWnd);
    }
    // A radio button chosen: its partner goes off first, as a click does.
    void Choose(UINT id, UINT partner)
    {
        settings->GetDlgItem(partner)->SendMessage(BM_SETCHECK, BST_UNCHECKED);
        Click(id);
    }
    // Types the text over the edit's whole text, key by key.
    void Type(UINT id, const char* text)
    {
        CEdit* edit = static_cast<CEdit*>(settings->GetDlgItem(id));
        edit->SetSel(0, -1);
        for (const char* c = text; *c; ++c)
            edit->SendMessage(WM_CHAR, (WPARAM)*c, 1);
    }
    CString Text(UINT id)
    {
        CString text;
        settings->GetDlgItem(id)->GetWindowText(text);
        return text;
    }
    void Add(const std::vector<const char*>& names)
    {
        CStringList list;
        for (const char* name : names)
            list.AddTail(Fixture(name));
        page->AddFiles(list, -1, -1);
    }
    // The footer carries the job's mark on the left and the page numbers.
    void MarkFooter(const char* job)
    {
        HEADERFOOTER* footer = settings->GetFooter();
        footer->bEnable = 1;
        footer->nKind[0] = HF_TEXT;
        footer->nKind[1] = HF_PAGE_TOTAL;
        CopyHeaderText(footer->szText[0], JobMark(job).c_str());
        settings->ApplyHeaderFooter();
    }
};

typedef ModeFrame<CIndexMainFrame, CIndexSettingView, CIndexPageWnd> IndexFrame;
typedef ModeFrame<CContactMainFrame, CContactSettingView, CContactPageWnd> ContactFrame;

std::vector<const char*> Pictures(int count)
{
    const char* names[] = {"card.jpg", "tall_6.jpg", "tall_px.jpg", "camera.jpg", "plain.jpg"};
    std::vector<const char*> list;
    for (int i = 0; i < count; ++i)
        list.push_back(names[i % 5]);
    return list;
}

}  // namespace

// Defaults, typed rows and columns, page counts of different images, and
// the boxes with detail lines and a header.
TEST(IndexMode, GridPagesAndDetails)
{
    if (!HasPrintQueue())
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    IndexFrame index;
    ASSERT_TRUE(index.open);
    ASSERT_NE(index.page, nullptr);
    ASSERT_NE(index.settings, nullptr);
    EXPECT_EQ(index.page->GetOrientation(), DMORIENT_PORTRAIT);
    EXPECT_EQ(index.page->GetCellsPerPage(), 24);
    EXPECT_EQ(index.page->GetPageCount(), 1);
    EXPECT_FALSE(index.page->CanAddPages());

    struct Typed {
        UINT id;
        const char* text;
        const char* shown;
        int rows, columns;
    } typed[] = {{IDC_GRID_ROWS, "0", "1", 1, 4}, {IDC_GRID_ROWS, "13", "12", 12, 4},
                 {IDC_GRID_COLUMNS, "7", "7", 12, 7}, {IDC_GRID_ROWS, "6", "6", 6, 7},
                 {IDC_GRID_COLUMNS, "4", "4", 6, 4}};
    for (const Typed& t : typed) {
        index.Type(t.id, t.text);
        EXPECT_EQ(index.Text(t.id), t.shown) << t.text;
        EXPECT_EQ(index.settings->GetSettings().nRows, t.rows) << t.text;
        EXPECT_EQ(index.settings->GetSettings().nColumns, t.columns) << t.text;
    }

    index.Add(Pictures(25));
    EXPECT_EQ(index.page->GetImageCount(), 25);
    EXPECT_EQ(index.page->GetPageCount(), 2);

    // Both detail lines at 4 x 8 leave less room than three quarters of
    // the cell width: the boxes narrow. At 4 x 6 the room suffices.
    const std::vector<RECT>& boxes = index.page->GetPrinterBoxes();
    ASSERT_EQ(boxes.size(), 24u);
    int cellWidth = boxes[1].left - boxes[0].left - index.page->GetPrinterPrintableRect().right / 83;
    index.Click(IDC_DETAIL_FIRST);
    index.Click(IDC_DETAIL_FIRST + 1);
    EXPECT_EQ(index.page->GetDetailLineCount(), 2);
    EXPECT_NEAR(boxes[0].right - boxes[0].left, cellWidth, 1);
    index.Type(IDC_GRID_ROWS, "8");
    ASSERT_EQ(boxes.size(), 32u);
    EXPECT_LT(boxes[0].right - boxes[0].left, cellWidth - 1);
    index.Type(IDC_GRID_ROWS, "6");
    RECT line;
    index.page->GetDetailLineRect(1, boxes[0], 30, &line);
    EXPECT_EQ(line.top, boxes[0].bottom + 30);

    // A header takes one header height (0.1 inch) off the top.
    int top = boxes[0].top, printableTop = index.page->GetPrinterPrintableRect().top;
    int tenth = index.page->GetCurrentCaps()->nDpiY / 10;
    index.Click(IDC_SET_HEADER);
    EXPECT_GE(boxes[0].top - printableTop, tenth);
    EXPECT_GT(boxes[0].top, top);
}

// Same image: one page per picture, every cell of page p shows picture p,
// removing a cell of page 2 removes the page and its picture.
TEST(IndexMode, SameImageRules)
{
    if (!HasPrintQueue())
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    IndexFrame index;
    ASSERT_TRUE(index.open);
    index.Add({"card.jpg", "tall_px.jpg", "plain.jpg"});
    EXPECT_EQ(index.page->GetPageCount(), 1);
    index.Choose(IDC_INDEX_SAME, IDC_INDEX_DIFFERENT);
    EXPECT_TRUE(index.settings->GetSettings().bSameImage);
    EXPECT_EQ(index.page->GetPageCount(), 3);
    int perPage = index.page->GetCellsPerPage();
    for (int i = 0; i < perPage; ++i)
        ASSERT_EQ(index.page->GetImageAtCell(perPage + i), 1) << i;
    EXPECT_EQ(index.page->GetImageAtCell(3 * perPage), -1);
    EXPECT_EQ(index.page->GetProgressTotal(), 3 * perPage);
    index.page->SelectCell(perPage + 5, TRUE);
    EXPECT_TRUE(index.page->DeleteSelection());
    EXPECT_EQ(index.page->GetPageCount(), 2);
    ASSERT_EQ(index.page->GetImageCount(), 2);
    EXPECT_EQ(index.page->GetImage(1)->strFileName, "plain.jpg");
    // Back to different images: both on page 1.
    index.Choose(IDC_INDEX_DIFFERENT, IDC_INDEX_SAME);
    EXPECT_EQ(index.page->GetPageCount(), 1);
}

// 25 pictures at 4 x 6 print on two pages with their names and page numbers.
TEST(IndexMode, PrintsToThePdfQueue)
{
    if (!HasPrintQueue())
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    IndexFrame index;
    ASSERT_TRUE(index.open);
    index.MarkFooter("index-4x6");
    index.Click(IDC_DETAIL_FIRST);
    index.Add(Pictures(25));
    ASSERT_EQ(index.page->GetPageCount(), 2);
    CDialogAnswers nothingAsked({});
    ASSERT_TRUE(index.frame->Print());
    ListJob("index-4x6", 2);
    EXPECT_TRUE(nothingAsked.Texts().empty());
}

// The contact sheet's ranges follow the orientation; one column is a list
// with the details beside the pictures, more columns put them under.
TEST(ContactMode, RangesListAndGrid)
{
    if (!HasPrintQueue())
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    ContactFrame contact;
    ASSERT_TRUE(contact.open);
    ASSERT_NE(contact.page, nullptr);
    EXPECT_EQ(contact.page->GetCellsPerPage(), 3);
    EXPECT_TRUE(contact.page->IsListMode());
    for (int i = 0; i < DETAIL_COUNT; ++i)
        contact.Click(IDC_DETAIL_FIRST + i);
    EXPECT_EQ(contact.page->GetDetailLineCount(), 10);

    // List: the picture in the left half, its details a line height right
    // of the middle, centred down the row.
    const RECT& printable = contact.page->GetPrinterPrintableRect();
    int middle = printable.left + (printable.right - printable.left) / 2;
    int line = contact.page->GetCurrentCaps()->nDpiY / 10;
    const RECT& box = contact.page->GetPrinterBoxes()[0];
    const RECT& text = contact.page->GetPrinterTexts()[0];
    EXPECT_LE(box.right, middle);
    EXPECT_EQ(text.left, middle + line);
    EXPECT_EQ(text.bottom - text.top, 10 * line);
    EXPECT_NEAR((text.top + text.bottom) / 2.0, (box.top + box.bottom) / 2.0, 2);

    // Landscape with 4 columns, then portrait: 3 columns, a grid again.
    contact.Choose(IDC_GRID_LANDSCAPE, IDC_GRID_PORTRAIT);
    contact.Type(IDC_GRID_COLUMNS, "4");
    EXPECT_EQ(contact.settings->GetSettings().nColumns, 4);
    EXPECT_EQ(contact.page->GetOrientation(), DMORIENT_LANDSCAPE);
    contact.Choose(IDC_GRID_PORTRAIT, IDC_GRID_LANDSCAPE);
    EXPECT_EQ(contact.settings->GetSettings().nColumns, 3);
    EXPECT_EQ(contact.Text(IDC_GRID_COLUMNS), "3");
    EXPECT_EQ(contact.page->GetCellsPerPage(), 9);
    EXPECT_FALSE(contact.page->IsListMode());
    // Grid: the details one unit under each picture, as wide as the cell.
    const RECT& gridBox = contact.page->GetPrinterBoxes()[0];
    const RECT& gridText = contact.page->GetPrinterTexts()[0];
    EXPECT_EQ(gridText.top, gridBox.bottom + 1);
    EXPECT_GE(gridText.right - gridText.left, gridBox.right - gridBox.left);
    // Rows typed beyond portrait's 4 are held at 4.
    contact.Type(IDC_GRID_ROWS, "9");
    EXPECT_EQ(contact.settings->GetSettings().nRows, 4);
}

// A contact sheet in list form with every detail: a camera picture, one
// without Exif data and one with a 64 KB comment.
TEST(ContactMode, PrintsToThePdfQueue)
{
    if (!HasPrintQueue())
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    ContactFrame contact;
    ASSERT_TRUE(contact.open);
    contact.MarkFooter("contact-list");
    for (int i = 0; i < DETAIL_COUNT; ++i)
        contact.Click(IDC_DETAIL_FIRST + i);
    contact.Add({"card.jpg", "plain.jpg", "comment.jpg"});
    EXPECT_EQ(contact.page->GetPageCount(), 1);
    CDialogAnswers nothingAsked({});
    ASSERT_TRUE(contact.frame->Print());
    ListJob("contact-list", 1);
    EXPECT_TRUE(nothingAsked.Texts().empty());
}


// Every detail of two camera pictures in list form, read back from the PDF
// and compared with exiftool's values by check_modes.py.
TEST(ContactMode, CameraDetailsPrintAsExiftoolReadsThem)
{
    if (!HasPrintQueue())
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    ContactFrame contact;
    ASSERT_TRUE(contact.open);
    contact.MarkFooter("contact-details");
    for (int i = 0; i < DETAIL_COUNT; ++i)
        contact.Click(IDC_DETAIL_FIRST + i);
    contact.Add({"compact.jpg", "camera.jpg"});
    CDialogAnswers nothingAsked({});
    ASSERT_TRUE(contact.frame->Print());
    ListJob("contact-details", 1);
    EXPECT_TRUE(nothingAsked.Texts().empty());
}

// Both panes draw the portrait and landscape pictures beside their
// orientation buttons, also for WM_PRINTCLIENT (they were once drawn only
// into the screen, where the pane's background could cover them), and the
// buttons' captions are whole.
TEST(IndexMode, OrientationPicturesShowBesideTheButtons)
{
    IndexFrame index;
    ContactFrame contact;
    ASSERT_TRUE(index.open);
    ASSERT_TRUE(contact.open);
    CWnd* panes[] = {index.settings, contact.settings};
    for (CWnd* pane : panes) {
        EXPECT_GT(DarkPixels(pane, {96, 31, 120, 55}), 20) << "portrait picture";
        EXPECT_GT(DarkPixels(pane, {96, 51, 120, 75}), 20) << "landscape picture";
        // The landscape caption fits its button: measured in the buttons'
        // font, with the mark and its gap, it is no wider than the button.
        CWnd* landscape = pane->GetDlgItem(IDC_GRID_LANDSCAPE);
        ASSERT_NE(landscape, nullptr);
        CRect button;
        landscape->GetClientRect(&button);
        CString caption;
        landscape->GetWindowText(caption);
        HDC dc = ::GetDC(landscape->m_hWnd);
        HGDIOBJ old = SelectObject(dc, KemGetFont(NULL, 12, 0, FALSE)->GetSafeHandle());
        SIZE text = {};
        GetTextExtentPoint32A(dc, caption, caption.GetLength(), &text);
        SelectObject(dc, old);
        ::ReleaseDC(landscape->m_hWnd, dc);
        EXPECT_LE(text.cx + 16 + 2, button.Width()) << (const char*)caption;
    }
}

