// The Photo print layout tables and the cells they give on fake printer
// pages. The cells go to out/layouts.txt, where check_layouts.py compares
// them with its own computation.
#include <gtest/gtest.h>
#include <photolayout.h>
#include <stdio.h>
#include <string.h>
#include <vector>

namespace {

// Fake pages in printer dots: A4 at 300 and 600 dpi with even and uneven
// margins, and a 4x6 inch card without margins.
struct FakePage {
    const char* name;
    PRINTERCAPS portrait;
};
// The entries follow the member order page size, offset, printable size, dpi. In a4-600-uneven the
// right margin is 4960 - 120 - 4700 = 140 dots against 120 on the left. The card is 1440 / 360 = 4
// by 4320 / 720 = 6 inches, so its dots are not square. The precut sheets and the refusal test use
// entry 0.
const FakePage kPages[] = {
    {"a4-300", {2480, 3508, 50, 50, 2380, 3408, 300, 300, 0, 99, 1}},
    {"a4-600-uneven", {4960, 7016, 120, 170, 4700, 6600, 600, 600, 0, 99, 0}},
    {"card-360x720", {1440, 4320, 0, 0, 1440, 4320, 360, 720, 0, 99, 0}},
};

// Copies first, so that members without a horizontal and vertical half keep their values, then
// swaps each pair out of p, because l is already partly overwritten. a4-600-uneven becomes 7016 x
// 4960 dots with its offset at 170, 120.
PRINTERCAPS Turned(const PRINTERCAPS& p)
{
    PRINTERCAPS l = p;
    l.nPhysicalWidth = p.nPhysicalHeight;
    l.nPhysicalHeight = p.nPhysicalWidth;
    l.nOffsetX = p.nOffsetY;
    l.nOffsetY = p.nOffsetX;
    l.nPrintableWidth = p.nPrintableHeight;
    l.nPrintableHeight = p.nPrintableWidth;
    l.nDpiX = p.nDpiY;
    l.nDpiY = p.nDpiX;
    return l;
}

// The printer's page and printable area, or the same shrunk to a preview
// of `scale` (origin moved, as the page window's preview is).
void Target(const PRINTERCAPS& caps, double scale, RECT* page, RECT* printable)
{
    // The exact comparison holds because the callers pass the literal 1.0. Each edge is truncated
    // from its unscaled sum: at 0.21 the 300 dpi page's printable area runs from 12 + 10 = 22 to
    // 12 + 510 = 522, so it is 500 wide, while truncating the width of 2380 by itself would give
    // 499.
    const LONG ox = scale == 1.0 ? 0 : 12, oy = scale == 1.0 ? 0 : 7;
    *page = {ox, oy, ox + (LONG)(caps.nPhysicalWidth * scale), oy + (LONG)(caps.nPhysicalHeight * scale)};
    *printable = {ox + (LONG)(caps.nOffsetX * scale), oy + (LONG)(caps.nOffsetY * scale),
                  ox + (LONG)((caps.nOffsetX + caps.nPrintableWidth) * scale),
                  oy + (LONG)((caps.nOffsetY + caps.nPrintableHeight) * scale)};
}

// Begins with a blank and writes no line break, so calls can be chained onto a line already
// started.
void PrintRect(FILE* f, const RECT& r)
{
    fprintf(f, " %ld %ld %ld %ld", r.left, r.top, r.right, r.bottom);
}

// Owns the records of both tables; the destructor frees them even when an ASSERT leaves a test
// early.
struct Tables {
    std::vector<PHOTO_LAYOUT*> standard, precut;
    Tables()
    {
        BuildStandardLayoutTable(standard);
        BuildPrecutLayoutTable(precut);
    }
    ~Tables()
    {
        FreeLayoutTable(standard);
        FreeLayoutTable(precut);
    }
};

}  // namespace

TEST(PhotoLayouts, TablesAndCellsForTheReference)
{
    Tables t;
    ASSERT_EQ(t.standard.size(), 7u);
    ASSERT_EQ(t.precut.size(), 4u);
    CreateDirectoryA("out", nullptr);
    FILE* f = fopen("out\\layouts.txt", "w");
    ASSERT_NE(f, nullptr);
    for (size_t i = 0; i < t.standard.size(); i++) {
        const PHOTO_LAYOUT* l = t.standard[i];
        EXPECT_EQ(l->pSheet, nullptr);
        fprintf(f, "standard %zu %d %d %d %d %d\n", i, l->nOrientation, l->nColumns, l->nRows, l->nPicture,
            l->bPrecut);
    }
    for (size_t i = 0; i < t.precut.size(); i++) {
        const PHOTO_LAYOUT* l = t.precut[i];
        // Has to be an ASSERT, since the next line dereferences the sheet.
        ASSERT_NE(l->pSheet, nullptr);
        const PRECUT_SHEET& s = *l->pSheet;
        fprintf(f, "precut %zu %d %d %d %d %d %s %d %d %d %d %d", i, l->nOrientation, l->nColumns, l->nRows,
            l->nPicture, l->bPrecut, s.szName, s.nSheetWidth, s.nSheetHeight, s.nCellWidth, s.nCellHeight,
            s.nCellCount);
        // The count written just before tells the reader how many x y pairs follow.
        for (int k = 0; k < s.nCellCount; k++)
            fprintf(f, " %ld %ld", s.pPositions[k].x, s.pPositions[k].y);
        fprintf(f, "\n");
    }

    // Each standard layout on each page, on the printer and in a preview,
    // without a size, with 50 x 50 mm and with 160 x 120 mm.
    const double sizes[][2] = {{0, 0}, {50, 50}, {160, 120}};
    // 3 pages x 7 layouts x 2 scales x 3 sizes give 126 lines.
    for (const FakePage& p : kPages)
        for (size_t i = 0; i < t.standard.size(); i++)
            for (double scale : {1.0, 0.21})
                for (const auto& size : sizes) {
                    const PHOTO_LAYOUT& l = *t.standard[i];
                    PRINTERCAPS caps = l.nOrientation == DMORIENT_LANDSCAPE ? Turned(p.portrait) : p.portrait;
                    PHOTO_SETTINGS s;
                    InitPhotoSettings(&s);
                    s.bSize = size[0] > 0;
                    if (s.bSize) {
                        s.dWidth = size[0];
                        s.dHeight = size[1];
                    }
                    RECT page, printable;
                    Target(caps, scale, &page, &printable);
                    std::vector<RECT> cells;
                    double mm[2] = {0, 0};
                    // The caps stay in printer dots even for the preview; only the two rectangles
                    // carry the scale.
                    ASSERT_TRUE(CalcStandardCellRects(l, page, printable, &caps, &s, cells, mm));
                    ASSERT_EQ(cells.size(), (size_t)(l.nColumns * l.nRows));
                    fprintf(f, "cells standard %zu %s %d %d %d %d %.3f %.3f %.6f %.6f", i, p.name, caps.nPhysicalWidth,
                        caps.nPhysicalHeight, caps.nDpiX, caps.nDpiY, s.bSize ? s.dWidth : 0.0,
                        s.bSize ? s.dHeight : 0.0, mm[0], mm[1]);
                    PrintRect(f, page);
                    PrintRect(f, printable);
                    // The number of cells is not on the line: it is columns times rows of the
                    // "standard" line with the same index.
                    for (const RECT& r : cells)
                        PrintRect(f, r);
                    fprintf(f, "\n");
                }
    // Each sheet on its page, printed and previewed.
    for (size_t i = 0; i < t.precut.size(); i++)
        for (double scale : {1.0, 0.21}) {
            const PHOTO_LAYOUT& l = *t.precut[i];
            PRINTERCAPS caps = l.nOrientation == DMORIENT_LANDSCAPE ? Turned(kPages[0].portrait) : kPages[0].portrait;
            RECT page, printable;
            Target(caps, scale, &page, &printable);
            std::vector<RECT> cells;
            ASSERT_TRUE(CalcPrecutCellRects(l, page, cells));
            fprintf(f, "cells precut %zu", i);
            PrintRect(f, page);
            for (const RECT& r : cells)
                PrintRect(f, r);
            fprintf(f, "\n");
        }
    fclose(f);
}

TEST(PhotoLayouts, RefusesWhatItCannotLayOut)
{
    Tables t;
    PRINTERCAPS caps = kPages[0].portrait;
    RECT page = {0, 0, 2480, 3508}, printable = {50, 50, 2430, 3458};
    // Starts with three stale cells, so that finding the vector empty proves that the refusal
    // cleared it.
    std::vector<RECT> cells(3);
    struct {
        int columns, rows;
        bool withCaps;
    } cases[] = {{0, 2, true}, {2, 0, true}, {-1, 1, true}, {2, 2, false}};
    // The last case has a valid 2 x 2 grid and fails only for want of the printer caps.
    for (const auto& c : cases) {
        // Works on a copy, so the table's own record keeps its valid grid.
        PHOTO_LAYOUT l = *t.standard[0];
        l.nColumns = c.columns;
        l.nRows = c.rows;
        EXPECT_FALSE(CalcStandardCellRects(l, page, printable, c.withCaps ? &caps : nullptr, nullptr, cells, nullptr))
            << c.columns << "x" << c.rows;
        EXPECT_TRUE(cells.empty());
        cells.resize(3);
    }
    // A standard layout has no sheet; a sheet without cells gives none.
    EXPECT_FALSE(CalcPrecutCellRects(*t.standard[0], page, cells));
    EXPECT_TRUE(cells.empty());
    PRECUT_SHEET empty = *t.precut[0]->pSheet;
    empty.nCellCount = 0;
    PHOTO_LAYOUT l = *t.precut[0];
    // The sheet is a local copy, and l is never put into the table, so FreeLayoutTable does not
    // meet it.
    l.pSheet = &empty;
    EXPECT_FALSE(CalcPrecutCellRects(l, page, cells));
    // The tables are rebuilt, never doubled.
    BuildStandardLayoutTable(t.standard);
    BuildPrecutLayoutTable(t.precut);
    EXPECT_EQ(t.standard.size(), 7u);
    EXPECT_EQ(t.precut.size(), 4u);
}
