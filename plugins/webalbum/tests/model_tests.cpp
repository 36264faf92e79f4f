// The album model without a window: pages and reflow, swapping, the
// orientation table, shooting dates and thumbnail sizes.
#include <gtest/gtest.h>
#include <albummodel.h>

#include <limits.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// A cell that holds a picture, tagged by its comment.
void PutPicture(CWebAlbumModel& model, int index, const char* tag)
{
    // A failed ASSERT leaves this helper alone, not the calling test, which then goes on without
    // the picture.
    WEBALBUM_CELL* cell = model.GetCell(index);
    ASSERT_NE(cell, nullptr);
    // Pages() tests this pointer for null to tell a picture from an empty cell, so a zeroed header
    // is enough here. The test frees none of the blocks it stores in the cell; they are left to
    // the model.
    cell->pThumbHeader = reinterpret_cast<BITMAPINFOHEADER*>(new BYTE[sizeof(BITMAPINFOHEADER)]());
    cell->lpszPublishPath = new char[261]();
    // One byte more than the tag, for the terminating NUL that strcpy writes.
    cell->lpszComment = new char[strlen(tag) + 1];
    strcpy(cell->lpszComment, tag);
}

// The tags of the cells page by page, "-" for an empty cell.
std::vector<std::string> Pages(CWebAlbumModel& model)
{
    std::vector<std::string> pages(model.GetPageCount());
    // The page index below relies on the list being whole pages: with 18 cells of nine each, cell
    // 17 gives 17 / 9 = 1, the last of two pages. A partly filled page would index past the
    // vector.
    EXPECT_EQ(model.GetCellCount(), model.GetPageCount() * model.GetCellsPerPage());
    for (int k = 0; k < model.GetCellCount(); ++k) {
        WEBALBUM_CELL* cell = model.GetCell(k);
        // The comment is read when there is a header, because an empty cell may have no comment to
        // append.
        pages[k / model.GetCellsPerPage()] += cell->pThumbHeader ? cell->lpszComment : "-";
    }
    return pages;
}

class Model : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The font goes in with a height of 0, so the heights of 260 and 120 that the defaults
        // test expects are set by Init, not by the caller.
        LOGFONTA font = {};
        strcpy(font.lfFaceName, "Arial");
        ASSERT_TRUE(m_model.Init("Title\r\n", "Type in the description\r\n", font));
    }
    // gtest builds a new fixture for every test, so pages, pictures and selections do not carry
    // over.
    CWebAlbumModel m_model;
};

}  // namespace

TEST_F(Model, DefaultsAreOnePageOfThreeByThree)
{
    WEBALBUM_SETTINGS* s = m_model.GetSettings();
    EXPECT_EQ(m_model.GetPageCount(), 1);
    EXPECT_EQ(m_model.GetCellCount(), 9);
    EXPECT_EQ(s->lfTitle.lfHeight, 260);
    EXPECT_EQ(s->lfDescription.lfHeight, 120);
    EXPECT_EQ(s->crTitle, RGB(250, 1, 1));
    EXPECT_EQ(s->nThumbWidth, 120);
    EXPECT_EQ(s->nImageWidth, 800);
    EXPECT_STREQ(s->lpszTitle, "Title\r\n");
    EXPECT_FALSE(m_model.IsPageSelection());
    EXPECT_EQ(m_model.GetInsertIndex(), 0);
}

// Nine pictures flow into the new grid in album order and back.
TEST_F(Model, ReflowKeepsAlbumOrder)
{
    const char* tags[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    for (int k = 0; k < 9; ++k)
        PutPicture(m_model, k, tags[k]);
    // The steps build on one another, and in each only one of the two setters changes the grid.
    // Nine pictures in 2 x 3 need two pages, which leaves 12 - 9 = 3 empty cells; in 2 x 2 they
    // need three pages, again with three left.
    struct Step {
        int rows, columns;
        std::vector<std::string> pages;
    } steps[] = {
        {2, 3, {"abcdef", "ghi---"}},
        {2, 2, {"abcd", "efgh", "i---"}},
        {3, 2, {"abcdef", "ghi---"}},
        {3, 3, {"abcdefghi"}},
    };
    for (const Step& s : steps) {
        // Cleared in each step so that the flag checked at the end comes from this reflow and not
        // from an earlier one.
        m_model.m_bModified = FALSE;
        ASSERT_TRUE(m_model.SetRows(s.rows));
        ASSERT_TRUE(m_model.SetColumns(s.columns));
        EXPECT_EQ(Pages(m_model), s.pages) << s.rows << "x" << s.columns;
        EXPECT_TRUE(m_model.m_bModified);
    }
}

// Trimming keeps a page for the last picture; empty trailing pages go and
// cell selections that named their cells with them.
TEST_F(Model, FitPagesTrimsEmptyTrailingPages)
{
    // AddPage returns the new number of pages, not the index of the added one.
    EXPECT_EQ(m_model.AddPage(), 2);
    EXPECT_EQ(m_model.AddPage(), 3);
    // Cell 10 is on page 1, position 1 (10 = 1 * 9 + 1). Cell 20, selected next, is on page 2,
    // which holds cells 18 to 26 and is the page to be trimmed.
    PutPicture(m_model, 10, "x");
    m_model.SelectCell(20);
    // With FALSE the empty last page stays; the same call with TRUE removes it.
    m_model.FitPages(FALSE);
    EXPECT_EQ(m_model.GetPageCount(), 3);
    m_model.FitPages(TRUE);
    // Page 0 is empty too but stays, since a page with a picture follows it. Trimming works from
    // the end and leaves gaps alone.
    EXPECT_EQ(Pages(m_model), (std::vector<std::string>{"---------", "-x-------"}));
    // The selected cell 20 went with its page, so the selection falls back to a page.
    EXPECT_TRUE(m_model.IsPageSelection());
    // An explicit removal takes an empty page from the front as well, and the picture moves from
    // cell 10 to cell 1.
    m_model.RemovePage(0);
    EXPECT_EQ(Pages(m_model), (std::vector<std::string>{"-x-------"}));
}

TEST_F(Model, SwapCellsRefusesIndexesOutsideTheList)
{
    PutPicture(m_model, 0, "a");
    // The two valid swaps undo each other, 0 to 8 and back, and the refused ones must change
    // nothing. That is why the picture is expected in cell 0 after the loop. Index 9 is the first
    // one past a list of nine.
    struct Case {
        int source, target;
        bool ok;
    } cases[] = {{0, 8, true}, {8, 0, true}, {-1, 0, false}, {0, -1, false}, {9, 0, false}, {0, 9, false},
                 {INT_MIN, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(!!m_model.SwapCells(c.source, c.target), c.ok) << c.source << " " << c.target;
    EXPECT_EQ(Pages(m_model), (std::vector<std::string>{"a--------"}));
    m_model.SelectCell(0);
    m_model.m_bModified = FALSE;
    ASSERT_TRUE(m_model.SwapCells(0, 4));
    EXPECT_EQ(Pages(m_model), (std::vector<std::string>{"----a----"}));
    // The selection moves with the picture: cell 0 was selected before the swap, cell 4 is
    // afterwards.
    EXPECT_EQ(m_model.GetSelection()[0].nCell, 4);
    EXPECT_TRUE(m_model.m_bModified);
    EXPECT_TRUE(m_model.HasSelectedImage());
}

TEST(ModelTables, OrientationAfterATurn)
{
    // A row holds the starting value and the results of 90, 180 and 270 degrees. All four rows are
    // the cycle 1, 6, 3, 8 entered at a different place, so a turn of 90 is one step along it.
    const int table[4][4] = {{1, 6, 3, 8}, {6, 3, 8, 1}, {3, 8, 1, 6}, {8, 1, 6, 3}};
    for (const auto& row : table) {
        EXPECT_EQ(CWebAlbumModel::TurnOrientation(row[0], 90), row[1]) << row[0];
        EXPECT_EQ(CWebAlbumModel::TurnOrientation(row[0], 180), row[2]) << row[0];
        EXPECT_EQ(CWebAlbumModel::TurnOrientation(row[0], 270), row[3]) << row[0];
    }
    EXPECT_EQ(CWebAlbumModel::TurnOrientation(CWebAlbumModel::TurnOrientation(1, 90), 90), 3);
    // A value outside that cycle, or an angle that is no quarter turn, gives the orientation back
    // unchanged.
    EXPECT_EQ(CWebAlbumModel::TurnOrientation(2, 90), 2);
    EXPECT_EQ(CWebAlbumModel::TurnOrientation(6, 45), 6);
}

TEST(ModelTables, ShootingDates)
{
    // Strings with a NUL inside need the constructor with a length, or they would end at the NUL.
    // The literal after 2003 is split because \0 followed by 01 would be read as one octal escape.
    struct Case {
        std::string exif;  // may hold NULs; its length is the item's count
        const char* kept;
    } cases[] = {
        {"2003:01:02 10:11:12", "2003/01/02"},
        {std::string("2003:01:02 10:11:12\0", 20), "2003/01/02"},
        {"2003:01:02", "2003/01/02"},
        {"0000:00:00 00:00:00", ""},
        {"2003:01", ""},                         // short: nothing is read past it
        {std::string("2003\0" "01:02 10:11:12", 19), ""},
        {"1899:12:31 00:00:00", ""},
        {"2003:13:02 10:11:12", ""},
        {"\xff\xfe garbage <script>", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        char out[64];
        // The buffer starts without a NUL, so a rejected date passes only if the function itself
        // writes the empty string.
        memset(out, 'x', sizeof(out));
        // The size counts the bytes of the item and leaves out the NUL that std::string adds, so
        // the function has to accept an unterminated date of 19 bytes.
        CWebAlbumModel::MakeShotDate(c.exif.data(), (int)c.exif.size(), out, sizeof(out));
        EXPECT_STREQ(out, c.kept) << c.exif;
    }
    EXPECT_FALSE(CWebAlbumModel::IsValidShotDate("2003/01"));
    EXPECT_FALSE(CWebAlbumModel::IsValidShotDate(nullptr));
    EXPECT_TRUE(CWebAlbumModel::IsValidShotDate("3000/12/31"));
}

TEST(ModelTables, ThumbnailSizes)
{
    // Larger pictures shrink to fit 160 x 120 with their proportions kept: 1200 x 1600 is bound by
    // its height, and 1200 * 120 / 1600 = 90. Smaller ones are not enlarged. A side that would
    // shrink to nothing, as in 10000 x 10 (10 * 160 / 10000 = 0.16), is held at 1.
    struct Case {
        int w, h, tw, th;
    } cases[] = {
        {3072, 2304, 160, 120}, {100, 80, 100, 80},  {1200, 1600, 90, 120}, {160, 120, 160, 120},
        {10000, 10, 160, 1},    {10, 10000, 1, 120}, {1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        int tw = 0, th = 0;
        CWebAlbumModel::GetThumbnailSize(c.w, c.h, &tw, &th);
        EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(th, c.th) << c.w << "x" << c.h;
    }
}

TEST_F(Model, TextsAndComments)
{
    // An empty title is stored as a null pointer, so readers of lpszTitle must expect null.
    ASSERT_TRUE(m_model.SetTitle(""));
    EXPECT_EQ(m_model.GetSettings()->lpszTitle, nullptr);
    ASSERT_TRUE(m_model.SetDescription("x"));
    EXPECT_STREQ(m_model.GetSettings()->lpszDescription, "x");
    // The album has no picture yet, and a comment needs one to belong to.
    EXPECT_FALSE(m_model.SetSelectedComment("no picture"));
    PutPicture(m_model, 0, "a");
    m_model.SelectCell(0);
    ASSERT_TRUE(m_model.SetSelectedComment("two\r\nlines"));
    char* comment = nullptr;
    ASSERT_TRUE(m_model.GetSelectedComment(&comment));
    EXPECT_STREQ(comment, "two\r\nlines");
    m_model.SelectPage(0);
    // A page selection names no cell, so there is no comment to fetch even though page 0 holds a
    // picture.
    EXPECT_FALSE(m_model.GetSelectedComment(&comment));
    // The picture in cell 0 moves the insert index from 0 to 1.
    EXPECT_EQ(m_model.GetInsertIndex(), 1);
}
