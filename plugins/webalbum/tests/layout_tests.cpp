// The canvas's geometry without its window: the page template, the sheet
// fitted into a view slot, mapping client points back to pages and cells,
// the scroll steps, tiles of a background preview, the Text dialog's
// sizes and styles, and where dropped pictures go.
#include <gtest/gtest.h>
#include <albumlayout.h>
#include <materialui.h>

#include <string.h>
#include <vector>

namespace {

WEBALBUM_SETTINGS Settings(int thumbWidth, int thumbHeight, int rows, int columns)
{
    WEBALBUM_SETTINGS s;
    memset(&s, 0, sizeof s);
    s.nThumbWidth = thumbWidth;
    s.nThumbHeight = thumbHeight;
    s.nRows = rows;
    s.nColumns = columns;
    return s;
}

bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(Layout, PageTemplateSizes)
{
    struct Case {
        int thumbWidth, thumbHeight, rows, columns;
        SIZE title, description;
        int width, height;
    } cases[] = {
        // 3 x 3 of 120 x 90 without texts: 3 x 132 + 4 x 33 + 50.
        {120, 90, 3, 3, {0, 0}, {0, 0}, 578, 4 * 49 + 3 * 99 + 30},
        // Texts above the grid add their heights.
        {120, 90, 3, 3, {300, 40}, {200, 20}, 578, 60 + 4 * 49 + 3 * 99 + 30},
        // A title wider than the grid makes the page as wide as the title.
        {120, 90, 3, 3, {900, 40}, {0, 0}, 900, 40 + 4 * 49 + 3 * 99 + 30},
        // Measured texts are limited to 1600 x 800.
        {120, 90, 2, 2, {5000, 3000}, {10, 3000}, 1600, 1600 + 3 * 49 + 2 * 99 + 30},
        // Small grids are at least 528 wide.
        {80, 60, 2, 2, {0, 0}, {0, 0}, 528, 3 * 33 + 2 * 66 + 30},
        {160, 120, 5, 5, {0, 0}, {0, 0}, 5 * 176 + 6 * 44 + 50, 6 * 66 + 5 * 132 + 30},
    };
    for (const Case& c : cases) {
        WEBALBUM_PAGE_LAYOUT l;
        ComputePageLayout(Settings(c.thumbWidth, c.thumbHeight, c.rows, c.columns), c.title, c.description, &l);
        EXPECT_EQ(l.nPageWidth, c.width) << c.thumbWidth << " " << c.rows << "x" << c.columns;
        EXPECT_EQ(l.nPageHeight, c.height) << c.thumbWidth << " " << c.rows << "x" << c.columns;
    }
}

TEST(Layout, CellsAreCentredRowByRow)
{
    WEBALBUM_PAGE_LAYOUT l;
    ComputePageLayout(Settings(120, 90, 3, 3), SIZE{0, 30}, SIZE{0, 10}, &l);
    // x0 = 578 / 2 - 528 / 2 = 25; a cell is 132 x 99 with gaps of 33 and 49.
    RECT first = {58, 40 + 49, 58 + 132, 40 + 49 + 99};
    RECT middle = {58 + 165, 40 + 49 + 148, 58 + 165 + 132, 40 + 49 + 148 + 99};
    EXPECT_TRUE(GetCellFrame(l, 3, 0) == first);
    EXPECT_TRUE(GetCellFrame(l, 3, 4) == middle);
}

TEST(Layout, SheetFitsItsShrunkArea)
{
    SIZE sheet = GetSheetSize(578, 523);
    EXPECT_EQ(sheet.cx, 583);
    EXPECT_EQ(sheet.cy, 559);
    struct Case {
        RECT area;
        RECT fitted;
    } cases[] = {
        // 640 x 480 of room: the height limits, 583 x 480 / 559 = 500 wide.
        {{0, 0, 800, 600}, {150, 60, 650, 540}},
        // A wide short area: the height limits.
        {{100, 0, 1100, 200}, {600 - 83, 20, 600 - 83 + 166, 180}},
        // A tall narrow area: the width limits.
        {{0, 0, 200, 1000}, {20, 500 - 76, 180, 500 - 76 + 153}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(FitSheet(c.area, sheet.cx, sheet.cy) == c.fitted) << c.area.right;
}

TEST(Layout, ViewsShowTheirPages)
{
    RECT client = {0, 0, 800, 600};
    RECT areas[4];
    int pages[4];
    // The four-page view of three pages leaves the lower right empty.
    GetViewAreas(2, 0, 3, client, areas, pages);
    EXPECT_EQ(std::vector<int>(pages, pages + 4), (std::vector<int>{0, 1, 2, -1}));
    EXPECT_TRUE(areas[1] == (RECT{400, 0, 800, 300}));
    EXPECT_TRUE(areas[2] == (RECT{0, 300, 400, 600}));
    EXPECT_TRUE(IsRectEmpty(&areas[3]));
    GetViewAreas(1, 1, 2, client, areas, pages);
    EXPECT_EQ(std::vector<int>(pages, pages + 4), (std::vector<int>{1, -1, -1, -1}));
    EXPECT_TRUE(areas[0] == (RECT{0, 0, 800, 300}));

    struct Render {
        int mode, first, pages, expected;
    } renders[] = {
        {2, 1, 2, 0}, {2, 3, 5, 0}, {2, 2, 6, 2}, {2, 0, 1, 0}, {0, 4, 5, 4}, {1, 4, 5, 4},
    };
    for (const Render& r : renders)
        EXPECT_EQ(GetRenderFirstPage(r.mode, r.first, r.pages), r.expected) << r.mode << " " << r.first;

    struct Focus {
        int mode, page, first;
    } focus[] = {{0, 5, 5}, {1, 0, 0}, {1, 5, 4}, {2, 3, 0}, {2, 4, 1}, {2, 9, 6}, {0, -1, 0}};
    for (const Focus& f : focus)
        EXPECT_EQ(GetFirstPageForMode(f.mode, f.page), f.first) << f.mode << " " << f.page;
}

// A point in the middle of a cell's selection frame maps back into that
// cell, in every view; points off the page or off the slots do not.
TEST(Layout, PointsMapBackToTheirCells)
{
    WEBALBUM_PAGE_LAYOUT l;
    ComputePageLayout(Settings(120, 90, 3, 3), SIZE{200, 40}, SIZE{100, 20}, &l);
    SIZE sheet = GetSheetSize(l.nPageWidth, l.nPageHeight);
    RECT client = {0, 0, 1000, 760};
    for (int mode = 0; mode < 3; ++mode) {
        RECT areas[4], slots[4];
        int pages[4];
        GetViewAreas(mode, 0, 4, client, areas, pages);
        for (int i = 0; i < 4; ++i)
            slots[i] = pages[i] >= 0 ? FitSheet(areas[i], sheet.cx, sheet.cy) : RECT{0, 0, 0, 0};
        for (int slot = 0; slot < GetShownPageCount(mode); ++slot) {
            for (int position = 0; position < 9; ++position) {
                RECT cell = GetCellFrame(l, 3, position);
                RECT frame = GetSelectionFrame(slots[slot], cell, sheet.cx);
                int found = -1;
                POINT at;
                ASSERT_EQ(MapToPage(slots, sheet.cx, sheet.cy, l.nPageWidth, l.nPageHeight,
                                    (frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2, &found, &at),
                          1);
                EXPECT_EQ(found, slot);
                EXPECT_TRUE(PtInRect(&cell, at)) << mode << " " << slot << " " << position;
            }
        }
        int found;
        POINT at;
        // The sheet's title bar is in the slot but off the page.
        EXPECT_EQ(MapToPage(slots, sheet.cx, sheet.cy, l.nPageWidth, l.nPageHeight, slots[0].left + 5,
                            slots[0].top + 2, &found, &at),
                  0);
        EXPECT_EQ(MapToPage(slots, sheet.cx, sheet.cy, l.nPageWidth, l.nPageHeight, 1, 1, &found, &at), -1);
        EXPECT_EQ(found, -1);
    }
}

TEST(Layout, ScrollStepsArePages)
{
    // Five pages in the one-page view: positions 0 to 400.
    EXPECT_EQ(GetScrollMaximum(5, 0), 400);
    EXPECT_EQ(GetScrollMaximum(3, 2), 0);
    EXPECT_EQ(GetScrollMaximum(6, 1), 400);
    struct Case {
        int code, position, track, mode, expected;
    } cases[] = {
        {SB_LINEDOWN, 0, 0, 0, 100},     {SB_LINEUP, 0, 0, 0, 0},          {SB_PAGEDOWN, 0, 0, 1, 200},
        {SB_PAGEDOWN, 300, 0, 0, 400},   {SB_PAGEUP, 400, 0, 2, 0},        {SB_BOTTOM, 0, 0, 0, 400},
        {SB_TOP, 300, 0, 0, 0},          {SB_THUMBTRACK, 0, 149, 0, 149}, {SB_THUMBPOSITION, 0, 900, 0, 400},
        {SB_ENDSCROLL, 200, 0, 0, 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetScrollPosition(c.code, c.position, c.track, 400, c.mode), c.expected) << c.code;
    // The thumb tracked to 149 shows the second page, to 150 the third.
    EXPECT_EQ(GetPageOfScrollPosition(149), 1);
    EXPECT_EQ(GetPageOfScrollPosition(150), 2);
}

// The background preview's tiles and fitted pictures (the shared material
// preview's rules, with this album's cases).
TEST(Layout, TilesOfABackgroundPreview)
{
    struct Case {
        int tileWidth, tileHeight, width, height, columns, rows;
    } cases[] = {
        {100, 100, 180, 180, 1, 1}, {100, 100, 250, 180, 2, 1}, {90, 90, 180, 180, 2, 2},
        {200, 50, 180, 180, 0, 0},  {1, 1, 180, 180, 180, 180}, {4000, 4000, 180, 180, 0, 0},
    };
    for (const Case& c : cases) {
        MATERIAL_TILES tiles = {};
        RECT box = {0, 0, c.width, c.height};
        BOOL any = MaterialTileBlock(c.tileWidth, c.tileHeight, box, &tiles);
        EXPECT_EQ(any ? tiles.nColumns : 0, c.columns) << c.tileWidth << " in " << c.width;
        EXPECT_EQ(any ? tiles.nRows : 0, c.rows) << c.tileHeight << " in " << c.height;
    }
}

TEST(Layout, TextSizesAndStyles)
{
    struct Size {
        LONG height;
        int level;
        LONG after;
    } sizes[] = {{0, 1, 90},     {90, 1, 90},     {100, 2, 110}, {120, 3, 120},
                 {140, 4, 160},  {200, 5, 200},   {260, 6, 260}, {261, 7, 420}, {10000, 7, 420}};
    for (const Size& s : sizes) {
        EXPECT_EQ(GetSizeLevel(s.height), s.level) << s.height;
        EXPECT_EQ(GetLevelHeight(GetSizeLevel(s.height)), s.after) << s.height;
    }
    struct Style {
        BOOL italic;
        LONG weight;
        int style;
    } styles[] = {{FALSE, 0, TEXTSTYLE_REGULAR},
                  {FALSE, 400, TEXTSTYLE_REGULAR},
                  {FALSE, 700, TEXTSTYLE_BOLD},
                  {TRUE, 400, TEXTSTYLE_ITALIC},
                  {TRUE, 700, TEXTSTYLE_BOLDITALIC}};
    for (const Style& s : styles)
        EXPECT_EQ(GetTextStyle(s.italic, s.weight), s.style) << s.italic << " " << s.weight;

    // OK on the default title style: weight 400, the height of level 6,
    // the face and the rest kept.
    LOGFONTA font = {};
    font.lfHeight = 260;
    font.lfCharSet = 1;
    strcpy(font.lfFaceName, "Arial");
    ApplyTextStyle(&font, GetTextStyle(font.lfItalic, font.lfWeight), GetSizeLevel(font.lfHeight));
    EXPECT_EQ(font.lfHeight, 260);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfItalic, 0);
    EXPECT_EQ(font.lfCharSet, 1);
    EXPECT_STREQ(font.lfFaceName, "Arial");
    ApplyTextStyle(&font, TEXTSTYLE_BOLDITALIC, 4);
    EXPECT_EQ(font.lfHeight, 160);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 1);
}

namespace {

// A model whose cells listed hold pictures.
class FilledModel : public CWebAlbumModel {
public:
    FilledModel(std::initializer_list<int> filled)
    {
        LOGFONTA font = {};
        Init("", "", font);
        for (int k : filled) {
            WEBALBUM_CELL* cell = GetCell(k);
            cell->pThumbHeader = reinterpret_cast<BITMAPINFOHEADER*>(new BYTE[sizeof(BITMAPINFOHEADER)]());
            cell->lpszPublishPath = new char[261]();
        }
    }
};

std::vector<int> Cells(const WEBALBUM_DROPPLAN& plan)
{
    std::vector<int> cells;
    for (const WEBALBUM_PLACEMENT& p : plan.placements)
        cells.push_back(p.nCell);
    return cells;
}

const int P = WEBALBUM_FILE_PICTURE, S = WEBALBUM_FILE_LINKED_SOUND, O = WEBALBUM_FILE_OTHER;

}  // namespace

// The replace question asks about exactly the cells the pictures fill.
TEST(DropPlan, PicturesFillTheCellsTheQuestionNames)
{
    struct Case {
        std::vector<int> kinds;
        int target;
        std::vector<int> cells;
        BOOL tell;
    } cases[] = {
        // IMG_1.JPG, IMG_1.WAV, IMG_2.JPG: the sound takes no cell.
        {{P, S, P}, 3, {3, 4}, FALSE},
        {{P, P, P, P, P}, 2, {2, 3, 4, 5, 6}, FALSE},
        {{P, P, P, P, P}, 8, {8, 9, 10, 11, 12}, FALSE},
        {{O, P, P}, 0, {0, 1}, TRUE},
        {{S, O}, 4, {}, TRUE},
    };
    for (const Case& c : cases) {
        WEBALBUM_DROPPLAN plan;
        PlanDropOnCell(c.kinds, c.target, &plan);
        EXPECT_EQ(Cells(plan), c.cells) << c.target;
        EXPECT_EQ(plan.bTellUnused, c.tell) << c.target;
        for (const WEBALBUM_PLACEMENT& p : plan.placements)
            EXPECT_TRUE(p.bReplace);
    }
    // A filled cell past the pictures' reach is not asked about; one
    // within it is.
    WEBALBUM_DROPPLAN plan;
    PlanDropOnCell({P, S, P}, 3, &plan);
    EXPECT_FALSE(PlanReplacesPicture(plan, FilledModel({0, 1, 2, 5, 6})));
    EXPECT_TRUE(PlanReplacesPicture(plan, FilledModel({4})));
    // Filling from a start never replaces.
    PlanFillFrom({P, O, P}, 0, &plan);
    EXPECT_EQ(Cells(plan), (std::vector<int>{0, 0}));
    EXPECT_TRUE(plan.bTellUnused);
    EXPECT_FALSE(PlanReplacesPicture(plan, FilledModel({0, 1, 2})));
}
