// The report control driven by messages: grid shape, cell texts, cell, row
// and single selection, column resizing by the header separators, row
// deletion, bounds of widths and heights, and a screenshot.
#include "harness2.h"
#include <gtest/gtest.h>

namespace {

struct ReportTest : ::testing::Test {
    NoteParent parent{420, 300};
    CKemReportCtrl report;
    void Create(DWORD style, int rows, int cols)
    {
        report.SetReportStyle(style, FALSE);
        ASSERT_TRUE(report.CreateKem(CRect(10, 10, 400, 280), &parent, 9, WS_CHILD | WS_VISIBLE));
        report.SetSize(rows, cols);
        Pump();
    }
    // A client point from window coordinates (the grid starts at the
    // window's corner, under the frame).
    LPARAM At(int wx, int wy)
    {
        POINT p = {wx, wy};
        RECT w;
        report.GetWindowRect(&w);
        p.x += w.left;
        p.y += w.top;
        report.ScreenToClient(&p);
        return MAKELPARAM(p.x, p.y);
    }
    bool Selected(int r, int c) { return (report.GetItemState(r, c) & CKemReportCtrl::STATE_SELECTED) != 0; }
};

TEST_F(ReportTest, ShapeTextsAndBounds)
{
    Create(KEMRS_HEADERROW | KEMRS_SELROWS, 3, 2);
    int rows, cols;
    report.GetSize(rows, cols);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 2);
    EXPECT_TRUE(report.SetHeaderText(1, TRUE, "Size", FALSE));
    EXPECT_FALSE(report.SetHeaderText(1, FALSE, "row header", FALSE));   // no header column
    EXPECT_EQ(report.GetHeaderText(1, TRUE), CString("Size"));
    EXPECT_EQ(report.GetItemText(2, 1), CString(""));
    EXPECT_EQ(report.GetItemState(7, 0), 0u);
    EXPECT_FALSE(report.SetItemText(3, 0, "x", FALSE));
    EXPECT_FALSE(report.SetItemText(0, -1, "x", FALSE));

    // A buffer too small for the text gets whole characters and the length.
    report.SetItemText(0, 0, "IMG_0001.JPG", FALSE);
    char small[5];
    CKemReportCtrl::tagItemData d = {CKemReportCtrl::IDM_TEXT, 0, small, sizeof(small), 0, 0};
    EXPECT_TRUE(report.GetItem(0, 0, &d));
    EXPECT_STREQ(small, "IMG_");
    EXPECT_EQ(d.cchTextMax, 13);

    // Widths and heights exist only for columns and rows in use.
    EXPECT_EQ(report.GetColumnWidth(1), 48);
    EXPECT_FALSE(report.SetColumnWidth(2, 60, FALSE));
    EXPECT_FALSE(report.SetColumnWidth(-1, 60, FALSE));
    EXPECT_EQ(report.GetColumnWidth(2), 0);
    EXPECT_FALSE(report.m_sheet.SetRowHeight(4, 30));
    EXPECT_EQ(report.m_sheet.GetRowHeight(4), 0);
    EXPECT_EQ(report.m_sheet.GetRowHeight(3), 16);
    EXPECT_TRUE(report.SetColumnWidth(0, 3, FALSE));
    EXPECT_EQ(report.GetColumnWidth(0), 8);

    // Deleting the first row moves the others up.
    report.SetItemText(1, 0, "second", FALSE);
    report.SetItemText(2, 0, "third", FALSE);
    report.DeleteRow(0, TRUE, TRUE);
    report.GetSize(rows, cols);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(report.GetItemText(0, 0), CString("second"));
    EXPECT_EQ(report.GetItemText(1, 0), CString("third"));
    EXPECT_EQ(report.GetHeaderText(1, TRUE), CString("Size"));
}

TEST_F(ReportTest, SelectionByStyle)
{
    Create(KEMRS_HEADERROW | KEMRS_SELROWS, 3, 2);
    // Data row 1 is grid row 2: window y 34 to 50.
    report.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 40));
    report.SendMessage(WM_LBUTTONUP, 0, At(20, 40));
    EXPECT_TRUE(Selected(1, 0) && Selected(1, 1));
    EXPECT_FALSE(Selected(0, 0) || Selected(2, 1));
    EXPECT_FALSE(report.SelectItem(5, 0));   // past the rows: nothing
    EXPECT_TRUE(Selected(1, 0));

    report.SetReportStyle(KEMRS_HEADERROW | KEMRS_SELROWS | KEMRS_SINGLESEL, FALSE);
    EXPECT_TRUE(report.SelectItem(2, 0));
    EXPECT_FALSE(Selected(1, 0));
    EXPECT_TRUE(Selected(2, 0) && Selected(2, 1));
    report.SelectItem(2, 0);
    EXPECT_FALSE(Selected(2, 0));

    // Plain cell selection toggles single cells.
    report.SetReportStyle(KEMRS_HEADERROW, FALSE);
    report.SelectItem(0, 1);
    report.SelectItem(2, 0);
    EXPECT_TRUE(Selected(0, 1) && Selected(2, 0));
    EXPECT_FALSE(Selected(0, 0) || Selected(2, 1));
    report.SelectItem(0, 1);
    EXPECT_FALSE(Selected(0, 1));
}

// A cell that counts the living cells of its kind.
struct CountedCell : CKemReportCtrl::CItem {
    static int live;
    explicit CountedCell(const char* text)
    {
        ++live;
        SetText(text);
    }
    ~CountedCell() override { --live; }
};
int CountedCell::live = 0;

TEST_F(ReportTest, CellsReplacedSwappedAndColumnsDeleted)
{
    Create(KEMRS_HEADERROW, 3, 3);
    const char* headers[] = {"H0", "H1", "H2"};
    for (int c = 0; c < 3; ++c) {
        report.SetHeaderText(c, TRUE, headers[c], FALSE);
        for (int r = 0; r < 3; ++r) {
            char t[3] = {(char)('0' + r), (char)('0' + c), 0};
            report.SetItemText(r, c, t, FALSE);
        }
    }
    // A cell put in place of another releases the one it replaces.
    CountedCell::live = 0;
    report.m_sheet.SetAt(1, 0, new CountedCell("a"), FALSE);   // grid row 1: data row 0
    report.m_sheet.SetAt(1, 0, new CountedCell("b"), FALSE);
    EXPECT_EQ(CountedCell::live, 1);
    EXPECT_EQ(report.GetItemText(0, 0), CString("b"));

    auto row = [&](int r) {
        CString s;
        for (int c = 0; c < 2; ++c)
            s += (r < 0 ? report.GetHeaderText(c, TRUE) : report.GetItemText(r, c)) + (c ? "" : ",");
        return s;
    };
    // Rows swap without their header cells; columns with them when asked.
    EXPECT_TRUE(report.SwapDatas(0, 2, TRUE, FALSE, FALSE));
    EXPECT_EQ(row(0), CString("20,21"));
    EXPECT_EQ(row(2), CString("b,01"));
    EXPECT_TRUE(report.SwapDatas(0, 1, FALSE, TRUE, FALSE));
    EXPECT_EQ(row(-1), CString("H1,H0"));
    EXPECT_EQ(row(2), CString("01,b"));
    EXPECT_EQ(CountedCell::live, 1) << "swapping moves cells, it neither copies nor frees them";

    // Deleting a column releases its cells and moves the header row along.
    EXPECT_TRUE(report.DeleteColumn(1, TRUE, FALSE));
    EXPECT_EQ(CountedCell::live, 0);
    int rows, cols;
    report.GetSize(rows, cols);
    EXPECT_EQ(cols, 2);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(report.GetHeaderText(1, TRUE), CString("H2"));   // (the shrink renews the corner cell)
    EXPECT_EQ(row(2), CString("01,02"));
    // Without shrinking the count stays and the last column is empty.
    EXPECT_TRUE(report.DeleteColumn(0, FALSE, FALSE));
    report.GetSize(rows, cols);
    EXPECT_EQ(cols, 2);
    EXPECT_EQ(row(-1), CString("H2,"));
    EXPECT_EQ(row(2), CString("02,"));
}

TEST_F(ReportTest, ColumnResizeByHeaderSeparator)
{
    Create(KEMRS_HEADERROW, 3, 3);
    // The separator right of column 0 ends at window x 49, in the header row.
    struct Case {
        int dx;
        int width;
    } cases[] = {{-30, 18}, {-50, 8}, {25, 73}};
    for (const Case& c : cases) {
        report.SetColumnWidth(0, 48, FALSE);
        report.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(49, 10));
        EXPECT_EQ(::GetCapture(), report.m_hWnd);
        report.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(49 + c.dx, 10));
        report.SendMessage(WM_LBUTTONUP, 0, At(49 + c.dx, 10));
        EXPECT_EQ(report.GetColumnWidth(0), c.width) << c.dx;
    }
    EXPECT_EQ(::GetCapture(), (HWND) nullptr);

    // A double click on the separator fits the column to its widest text.
    report.SetItemText(1, 1, "A much longer caption", FALSE);
    report.SetHeaderText(1, TRUE, "Name", FALSE);
    report.SetColumnWidth(1, 48, FALSE);
    int sep = report.GetColumnWidth(0) + 1 + 48 + 1;
    report.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(sep, 10));
    report.SendMessage(WM_LBUTTONUP, 0, At(sep, 10));
    report.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(sep, 10));
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, KemGetFont(nullptr, 12, 0, FALSE)->GetSafeHandle());
    RECT t = {0, 0, 0, 0};
    ::DrawTextA(dc, "A much longer caption", -1, &t, DT_CALCRECT | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    EXPECT_EQ(report.GetColumnWidth(1), t.right + 8);
}

TEST_F(ReportTest, ScreenshotWithCellSelection)
{
    Create(KEMRS_HEADERROW | KEMRS_HEADERCOL, 6, 3);
    const char* heads[] = {"File", "Size", "Date"};
    for (int c = 0; c < 3; ++c)
        report.SetHeaderText(c, TRUE, heads[c], FALSE);
    for (int r = 0; r < 6; ++r) {
        char text[32];
        wsprintfA(text, "%d", r + 1);
        report.SetHeaderText(r, FALSE, text, FALSE);
        wsprintfA(text, "IMG_%04d.JPG", r + 1);
        report.SetItemText(r, 0, text, FALSE);
        wsprintfA(text, "%d KB", 512 + r * 37);
        report.SetItemText(r, 1, text, FALSE);
        report.SetItemText(r, 2, "2026-12-17", FALSE);
    }
    report.SetColumnWidth(0, 24, FALSE);
    report.SetColumnWidth(1, 90, FALSE);
    report.SetColumnWidth(3, 80, FALSE);
    report.SelectItem(1, 1);
    report.SelectItem(3, 2);
    report.Invalidate();
    Image img = Grab(parent.m_hWnd, true);
    SaveScreen(img, "controls2-report.png");
    EXPECT_TRUE(Selected(1, 1) && Selected(3, 2));
    // The selected cell (data row 3, column 2) is navy left of its
    // right-aligned text: window x 25 + 91 + 49 + 2, y 17 + 3 x 17 + 8, and
    // the window lies at (10, 10) in the parent.
    EXPECT_EQ(img.at(10 + 167, 10 + 76), 0x000080u);
    // A filler cell below the table.
    EXPECT_EQ(img.at(10 + 40, 10 + 7 * 17 + 5), 0xE4F0E4u);
}

} // namespace
