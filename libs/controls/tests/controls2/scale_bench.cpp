// Timings of the tree control and the image catalogue at the sizes users
// reach: trees of 250, 2,000 and 5,000 rows and a decade of dated albums,
// a catalogue of 10,000 items. The platform's own tree view and list view
// do the same work in the same run as a yardstick. A program beside the
// tests, not a test.
#include "harness2.h"
#include <commctrl.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

typedef CKemHierarchyCtrl::CNode CNode;

// Runs of each timing; the program's argument sets it (20 by default).
int kRepeat = 20;

// Milliseconds per call of `work`, the median of kRepeat runs.
template <class F>
double Median(F work, int repeat = kRepeat)
{
    // The default for `repeat` is read at each call, so a count that main puts in kRepeat first
    // applies to every timing. `repeat` has to be at least 1, since an empty `t` has no middle
    // element.
    std::vector<double> t;
    for (int i = 0; i < repeat; ++i) {
        LARGE_INTEGER a = Now();
        // The run's index goes to the work, which lets a caller alternate between two positions or
        // directions.
        work(i);
        LARGE_INTEGER b = Now();
        t.push_back(Ms(a, b));
    }
    std::sort(t.begin(), t.end());
    // With an even count this is the upper of the two middle values: for 20 runs, index 10, the
    // eleventh smallest. One slow run hardly moves it, as it would an average.
    return t[t.size() / 2];
}

// A flat folder: one top-level item holding rows - 1 pictures' folders.
void FillFlat(CNode* root, int rows, std::vector<CNode*>* parents)
{
    // This item counts as a row, so the loop starts at 1: 250 rows are "Pictures" and 249 folders.
    // `parents` collects the nodes the caller has to expand.
    CNode* top = AddTreeNode(root, "Pictures", false);
    parents->push_back(top);
    char text[64];
    for (int i = 1; i < rows; ++i) {
        wsprintfA(text, "Folder %04d of holiday pictures", i);
        AddTreeNode(top, text);
    }
}

// A decade of dated albums: 10 years of 12 months of 30 days, 3,730 rows.
void FillDated(CNode* root, std::vector<CNode*>* parents)
{
    char text[64];
    // 10 years + 120 months + 3,600 days make the 3,730 rows. A year enters `parents` before its
    // months, so expanding in list order works from the top down.
    for (int y = 0; y < 10; ++y) {
        wsprintfA(text, "%d", 2016 + y);
        CNode* year = AddTreeNode(root, text, false);
        parents->push_back(year);
        for (int m = 1; m <= 12; ++m) {
            wsprintfA(text, "%d-%02d", 2016 + y, m);
            CNode* month = AddTreeNode(year, text, false);
            parents->push_back(month);
            for (int d = 1; d <= 30; ++d) {
                wsprintfA(text, "%d-%02d-%02d Album", 2016 + y, m, d);
                AddTreeNode(month, text);
            }
        }
    }
}

// All figures are in milliseconds. `expandAll` is one single measurement, the others are medians,
// and a `click` of -1 means it was not timed.
struct TreeFigures {
    double down, click, expandAll, wheel;
};

// Fills and expands a tree, then times keys, clicks and wheel notches on it around the middle row.
// A dated tree ignores `rows` when it is filled, but the walk to the middle still uses it, so the
// caller must pass 3,730.
TreeFigures TimeKemTree(NoteParent& parent, int rows, bool dated)
{
    CKemTreeCtrl tree;
    // The nodes go straight under the root before the window exists, so filling is in none of the
    // figures.
    std::vector<CNode*> parents;
    if (dated)
        FillDated(&tree.m_root, &parents);
    else
        FillFlat(&tree.m_root, rows, &parents);
    tree.CreateKem(CRect(0, 0, 300, 600), &parent, 7, WS_CHILD | WS_VISIBLE);
    TreeFigures f;
    // Timed once only, because a second pass would find everything open. UpdateWindow is inside
    // the interval, so the resulting paint is counted too.
    LARGE_INTEGER a = Now();
    for (CNode* p : parents)
        tree.Expand((HTREEITEM)p, TVE_EXPAND);
    tree.UpdateWindow();
    f.expandAll = Ms(a, Now());
    Pump();
    // The caret half way down the tree, then one row down per key.
    CNode* mid = parents[0];
    // Each step goes to the next visible row, which relies on everything being expanded. 250 rows
    // take 125 steps from "Pictures" to "Folder 0125"; the dated tree takes 1,865 steps, five
    // years of 373 rows, and lands on "2021". A null ends the walk early.
    for (int i = 0; i < rows / 2 && mid; ++i)
        mid = tree.GetNextItem(mid, TVGN_NEXTVISIBLE);
    // Selecting, positioning and painting come before the clock starts, so that the first key
    // press does not pay for them.
    tree.SelectItem((HTREEITEM)mid);
    tree.CurrentInClient((HTREEITEM)mid);
    tree.UpdateWindow();
    tree.SetFocus();
    f.down = Median([&](int) { tree.SendMessage(WM_KEYDOWN, VK_DOWN, 1); });
    RECT r;
    // The rectangle is in the coordinates of the whole tree, so the scroll positions are
    // subtracted below to get client points. With the caret's top at 500 in the client area, y is
    // 410; with it at 60, the lower limit of 30 applies and y is 40.
    tree.GetItemRect(tree.GetNextItem(nullptr, TVGN_CARET), &r);
    // Labels a few rows above the caret, on the screen.
    int y = std::max(30, (int)r.top - tree.KemScrollBarGetPos(SB_VERT) - 100) + 10;   // mid-row
    int x = r.left - tree.KemScrollBarGetPos(SB_HORZ) + 12;
    CNode* before = tree.GetNextItem(nullptr, TVGN_CARET);
    // Even runs click at y and odd runs 20 pixels lower, so that the selection keeps changing
    // instead of staying on one row.
    f.click = Median([&](int i) {
        LPARAM at = MAKELPARAM(x, y + (i % 2) * 20);
        tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        tree.SendMessage(WM_LBUTTONUP, 0, at);
    });
    // An unchanged caret means the clicks missed the rows, and the click figure then says nothing
    // about selecting.
    if (tree.GetNextItem(nullptr, TVGN_CARET) == before)
        printf("  (the clicks selected nothing)\n");
    // Even runs turn the wheel down and odd runs turn it back up, so the view stays about where it
    // is however many runs there are.
    f.wheel = Median([&](int i) {
        tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (i % 2) ? 120 : -120), MAKELPARAM(100, 100));
    });
    Pump();
    if (dated)   // what the screen shows after the keys, clicks and notches
        SaveScreen(Grab(tree.GetSafeHwnd(), true), "scale-tree.png");
    // The parent is shared by all the timings and collects notifications, so each function empties
    // the list before it returns.
    parent.notes.clear();
    return f;
}

// The platform's tree view with the same rows.
HTREEITEM AddTv(HWND tv, HTREEITEM parent, const char* text)
{
    // TVI_LAST keeps the rows in the order they are added. The tree view copies the text, so
    // callers can reuse one buffer for every row.
    TVINSERTSTRUCTA ins = {};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = (LPSTR)text;
    return (HTREEITEM)::SendMessageA(tv, TVM_INSERTITEMA, 0, (LPARAM)&ins);
}

// Follows the same steps as TimeKemTree, with the same texts, size and middle row, so that the two
// lines of figures can be compared.
TreeFigures TimeSystemTree(NoteParent& parent, int rows, bool dated)
{
    HWND tv = ::CreateWindowExA(0, WC_TREEVIEWA, "",
                                WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, 0, 0, 300,
                                600, parent.GetSafeHwnd(), (HMENU)8, nullptr, nullptr);
    std::vector<HTREEITEM> parents;
    char text[64];
    if (dated) {
        for (int y = 0; y < 10; ++y) {
            wsprintfA(text, "%d", 2016 + y);
            HTREEITEM year = AddTv(tv, TVI_ROOT, text);
            parents.push_back(year);
            for (int m = 1; m <= 12; ++m) {
                wsprintfA(text, "%d-%02d", 2016 + y, m);
                HTREEITEM month = AddTv(tv, year, text);
                parents.push_back(month);
                for (int d = 1; d <= 30; ++d) {
                    wsprintfA(text, "%d-%02d-%02d Album", 2016 + y, m, d);
                    AddTv(tv, month, text);
                }
            }
        }
    } else {
        HTREEITEM top = AddTv(tv, TVI_ROOT, "Pictures");
        parents.push_back(top);
        for (int i = 1; i < rows; ++i) {
            wsprintfA(text, "Folder %04d of holiday pictures", i);
            AddTv(tv, top, text);
        }
    }
    TreeFigures f;
    LARGE_INTEGER a = Now();
    for (HTREEITEM p : parents)
        ::SendMessageA(tv, TVM_EXPAND, TVE_EXPAND, (LPARAM)p);
    ::UpdateWindow(tv);
    f.expandAll = Ms(a, Now());
    Pump();
    HTREEITEM mid = parents[0];
    for (int i = 0; i < rows / 2 && mid; ++i)
        mid = (HTREEITEM)::SendMessageA(tv, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, (LPARAM)mid);
    ::SendMessageA(tv, TVM_SELECTITEM, TVGN_CARET, (LPARAM)mid);
    ::SendMessageA(tv, TVM_ENSUREVISIBLE, 0, (LPARAM)mid);
    ::SetFocus(tv);
    ::UpdateWindow(tv);
    // The platform's view leaves its painting to a later WM_PAINT. UpdateWindow forces that paint
    // inside the interval; without it only the change of selection would be counted.
    f.down = Median([&](int) {
        ::SendMessageA(tv, WM_KEYDOWN, VK_DOWN, 1);
        ::UpdateWindow(tv);
    });
    // It is printed as -1.00 in the platform's click column.
    f.click = -1;   // the platform's press follows the real mouse: not timed
    f.wheel = Median([&](int i) {
        ::SendMessageA(tv, WM_MOUSEWHEEL, MAKEWPARAM(0, (i % 2) ? 120 : -120), MAKELPARAM(100, 100));
        ::UpdateWindow(tv);
    });
    ::DestroyWindow(tv);
    Pump();
    parent.notes.clear();
    return f;
}


// Times selecting, clicking, painting and scrolling in the catalogue, then selecting and clicking
// in the platform's list view. The selection timings take the median of five runs, whatever
// kRepeat is.
void TimeCatalog(NoteParent& parent)
{
    const int items = 10000;
    SampleCatalog cat;
    cat.CreateKem(CRect(0, 0, 900, 740), &parent, 1, WS_CHILD | WS_VISIBLE);
    for (DWORD i = 0; i < (DWORD)items; ++i)
        cat.InsertItem((int)i, tagKemICItem{0, 0, i}, FALSE);
    cat.Invalidate(FALSE);
    cat.UpdateWindow();
    cat.SetFocus();
    Pump();
    size_t notes = 0;
    // Only the select-all itself, without the clearing before it.
    std::vector<double> t;
    for (int i = 0; i < 5; ++i) {
        cat.SelectAll(FALSE);
        parent.notes.clear();
        LARGE_INTEGER a = Now();
        cat.SelectAll(TRUE);
        cat.UpdateWindow();
        t.push_back(Ms(a, Now()));
        // The list was emptied just before the clock started, so this is the count for one
        // select-all; the last run's value is printed.
        notes = parent.notes.size();
    }
    std::sort(t.begin(), t.end());
    double selectAll = t[t.size() / 2];
    RECT cell;
    cat.GetItemRect(&cell, 3);
    LPARAM at = MAKELPARAM(cell.left + 20, cell.top + 20);
    t.clear();
    for (int i = 0; i < 5; ++i) {
        // The click before this left a different selection, so all items are selected and painted
        // again, off the clock, before each run.
        cat.SelectAll(TRUE);
        cat.UpdateWindow();
        LARGE_INTEGER a = Now();
        cat.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        cat.SendMessage(WM_LBUTTONUP, 0, at);
        t.push_back(Ms(a, Now()));
    }
    std::sort(t.begin(), t.end());
    double click = t[t.size() / 2];
    parent.notes.clear();
    int n = cat.GetCountPerLine(), p = cat.GetCountPerPage();
    double page = Median([&](int) {
        cat.Invalidate(FALSE);
        cat.UpdateWindow();
    });
    // Each run goes on from where the last one stopped, so the pages differ until the end of the
    // catalogue is reached.
    double scroll = Median([&](int) { cat.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0); });
    printf("catalogue, %d items (%d x %d cells a page):\n", items, n, p + 1);
    printf("  select all: %.2f ms (%u notifications)\n", selectAll, (unsigned)notes);
    printf("  click while all are selected: %.2f ms\n", click);
    printf("  paint a page: %.2f ms\n", page);
    printf("  scroll by a page: %.2f ms\n", scroll);

    // The platform's list view, large icons, the same number of items.
    HWND lv = ::CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_ICON | LVS_SHOWSELALWAYS, 0, 0,
                                900, 740, parent.GetSafeHwnd(), (HMENU)9, nullptr, nullptr);
    char text[32];
    for (int i = 0; i < items; ++i) {
        LVITEMA it = {};
        it.mask = LVIF_TEXT;
        it.iItem = i;
        wsprintfA(text, "IMG_%05d.JPG", i);
        it.pszText = text;
        ::SendMessageA(lv, LVM_INSERTITEMA, 0, (LPARAM)&it);
    }
    ::UpdateWindow(lv);
    // `stateMask` limits the change to the selected bit, and an item index of -1 in the messages
    // below applies it to all items at once.
    LVITEMA st = {};
    st.stateMask = LVIS_SELECTED;
    t.clear();
    for (int i = 0; i < 5; ++i) {
        // Clearing and its repaint are finished before the clock starts.
        st.state = 0;
        ::SendMessageA(lv, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&st);
        ::UpdateWindow(lv);
        parent.notes.clear();
        LARGE_INTEGER a = Now();
        st.state = LVIS_SELECTED;
        ::SendMessageA(lv, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&st);
        ::UpdateWindow(lv);
        t.push_back(Ms(a, Now()));
    }
    std::sort(t.begin(), t.end());
    double lvSelect = t[t.size() / 2];
    t.clear();
    for (int i = 0; i < 5; ++i) {
        st.state = LVIS_SELECTED;
        ::SendMessageA(lv, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&st);
        ::UpdateWindow(lv);
        // The list view handles a press in a message loop of its own until it sees the release.
        // The release is therefore posted first, to be waiting in the queue; sent after the press,
        // it would come too late to end that loop.
        LARGE_INTEGER a = Now();
        ::PostMessageA(lv, WM_LBUTTONUP, 0, MAKELPARAM(40, 30));
        ::SendMessageA(lv, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 30));
        Pump();
        ::UpdateWindow(lv);
        t.push_back(Ms(a, Now()));
    }
    std::sort(t.begin(), t.end());
    printf("  platform list view: select all %.2f ms, click while all are selected %.2f ms\n", lvSelect,
           t[t.size() / 2]);
    ::DestroyWindow(lv);
    Pump();
    parent.notes.clear();
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number, so such an argument, like a negative one, leaves
    // the 20 runs in place.
    if (argc > 1 && atoi(argv[1]) > 0)
        kRepeat = atoi(argv[1]);
    // This registers the tree view and list view classes, which must exist before the
    // CreateWindowExA calls that name them.
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    NoteParent parent(1000, 760);
    Pump();
    printf("tree control (ms, median of %d; expand all once)   Down    click   wheel   expand all\n", kRepeat);
    // `rows` must match what the fill functions build, as half of it is the distance to the middle
    // row.
    struct Shape {
        const char* name;
        int rows;
        bool dated;
    } shapes[] = {{"flat, 250 rows", 250, false},
                  {"flat, 2,000 rows", 2000, false},
                  {"flat, 5,000 rows", 5000, false},
                  {"dated albums, 3,730 rows", 3730, true}};
    for (const Shape& s : shapes) {
        TreeFigures k = TimeKemTree(parent, s.rows, s.dated);
        TreeFigures w = TimeSystemTree(parent, s.rows, s.dated);
        printf("  %-26s skinned  %7.2f %7.2f %7.2f %9.1f\n", s.name, k.down, k.click, k.wheel, k.expandAll);
        printf("  %-26s platform %7.2f %7.2f %7.2f %9.1f\n", "", w.down, w.click, w.wheel, w.expandAll);
        // Shows each shape's figures as soon as they are ready, even when the output goes to a
        // file or pipe and is buffered.
        fflush(stdout);
    }
    TimeCatalog(parent);
    return 0;
}
