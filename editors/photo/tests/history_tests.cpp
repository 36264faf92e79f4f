// The edit history on a view that only records what it is shown.
#include <gtest/gtest.h>
#include "history.h"
#include <memory>
#include <new>
#include <stdlib.h>

// Allocations of this program fail (throw) once a countdown set by a test
// reaches 0; -1 lets every one through.
static int g_allocationsLeft = -1;

// The countdown stays at 0 once it gets there: set to 2, two allocations pass, the third throws
// and so do those after it, until the test puts -1 back.
void* operator new(size_t n)
{
    if (g_allocationsLeft == 0)
        throw std::bad_alloc();
    if (g_allocationsLeft > 0)
        --g_allocationsLeft;
    // A request for zero bytes must still give a block, but malloc(0) may answer null, which would
    // look like a failure here; hence the one byte.
    if (void* p = malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Runs on the same countdown as the throwing form, so a test's number covers both kinds in the
// order they are asked for; only the way of telling a failure differs.
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    if (g_allocationsLeft == 0)
        return nullptr;
    if (g_allocationsLeft > 0)
        --g_allocationsLeft;
    return malloc(n ? n : 1);
}
// The replacements above take their blocks from malloc, so free is their
// match; the compiler cannot see that through the replaced operators.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { free(p); }
// The compiler may choose this sized form when it knows the type's size, so it has to match malloc
// just as the plain one does.
void operator delete(void* p, size_t) noexcept { free(p); }
#pragma GCC diagnostic pop

namespace {

// Reads a 32-bit picture with (0, 0) at the top left; x and y must lie inside it. A handle without
// a DIB section gives CLR_INVALID, which equals none of the colours the tests expect, so the
// comparison fails.
COLORREF Pixel(HBITMAP bmp, int x, int y)
{
    DIBSECTION ds;
    if (!DibGetSection(bmp, &ds))
        return CLR_INVALID;
    // The rows lie bottom-up: in a picture 30 high, y 0 is stored row 29 and y 29 is stored row 0.
    // A pixel is four bytes beginning blue, green, red, so RGB takes them in reverse.
    const BYTE* p = (const BYTE*)ds.dsBm.bmBits + (size_t)(ds.dsBm.bmHeight - 1 - y) * DibRowBytes(ds.dsBm) + x * 4;
    return RGB(p[2], p[1], p[0]);
}

// The caller owns the new bitmap. The tests leave one passed to Reset or CFloatPicture to its
// receiver, but delete one passed to AddFilterResult themselves.
HBITMAP Filled(COLORREF c, int w = 40, int h = 30)
{
    // The positive height asks for a bottom-up bitmap, the layout Pixel counts on.
    BITMAPINFOHEADER bi = {sizeof bi, w, h, 1, 32, BI_RGB};
    HBITMAP bmp = DibCreate((BITMAPINFO*)&bi, nullptr);
    CRgn all;
    all.CreateRectRgn(0, 0, w, h);
    DibFillRegion(bmp, &all, c);
    return bmp;
}

// Owns everything it is shown: a picture, region, floating piece or text is deleted when the next
// one replaces it or the view goes. The tests read its fields to see what the history last asked
// for.
class FakeView : public IHistoryView {
public:
    ~FakeView() override { Clear(); }
    // A new picture also drops the selection, floating piece and text, so whatever belongs to a
    // state has to be set after its picture. The old bitmap is deleted first, so hImage must not
    // be the one already held.
    int SetImage(HBITMAP hImage, BOOL) override
    {
        if (image)
            ::DeleteObject(image);
        image = hImage;
        ++images;
        if (selection) {
            ::DeleteObject(selection);
            selection = nullptr;
        }
        floating.reset();
        text.reset();
        return hImage != nullptr;
    }
    void SetSelectionRegion(HRGN hRgn, BOOL) override
    {
        if (selection)
            ::DeleteObject(selection);
        selection = hRgn;
    }
    int SetFloatingPicture(CFloatPicture* pFloat, BOOL) override
    {
        floating.reset(pFloat);
        return 1;
    }
    void SetTextObject(_tagFltTextInfo* pText, BOOL) override { text.reset(pText); }
    void EnableUndo(BOOL b) override { undo = b; }
    void EnableRedo(BOOL b) override { redo = b; }
    void RepaintView() override {}

    RECT SelectionBox() const
    {
        RECT r = {0, 0, 0, 0};
        if (selection)
            ::GetRgnBox(selection, &r);
        return r;
    }
    // The box comes from the piece's own region, so it tells where the piece lies now; with no
    // piece it is all zeros.
    RECT FloatingBox() const
    {
        RECT r = {0, 0, 0, 0};
        if (floating)
            floating->m_rgn.GetRgnBox(&r);
        return r;
    }
    // Leaves the floating piece and the text to their unique_ptrs; the handles are set to null so
    // that a second call deletes nothing twice.
    void Clear()
    {
        if (image)
            ::DeleteObject(image);
        if (selection)
            ::DeleteObject(selection);
        image = nullptr;
        selection = nullptr;
    }

    HBITMAP image = nullptr;
    HRGN selection = nullptr;
    std::unique_ptr<CFloatPicture> floating;
    std::unique_ptr<_tagFltTextInfo> text;
    int images = 0;
    BOOL undo = FALSE, redo = FALSE;
};

// A view that shows the history's bases as they are, as the edit view does,
// and checks that a picture it shows is never deleted under it.
class SharingView : public FakeView {
public:
    int SetImage(HBITMAP hImage, BOOL bRedraw) override
    {
        // A shared bitmap belongs to the history. Forgetting it here keeps the base class from
        // deleting it along with the change of picture.
        if (shared)
            image = nullptr;
        shared = false;
        return FakeView::SetImage(hImage, bRedraw);
    }
    int ShowImage(HBITMAP hImage, BOOL bRedraw) override
    {
        // Showing the shared base again changes nothing, so the selection, floating piece and text
        // also stay as they are.
        if (hImage == image && shared)
            return 1;
        // SetImage clears the flag, so it can be set only afterwards, and only for a picture that
        // is not null.
        int r = SetImage(hImage, bRedraw);
        shared = r != 0;
        return r;
    }
    // Must be called while hImage still exists, because the copy is made from it. Afterwards the
    // view holds its own duplicate or nothing, so it is no longer shared; a handle that is not the
    // shared one on show is ignored and not counted.
    void LoseImage(HBITMAP hImage, BOOL bKeepShown) override
    {
        if (hImage != image || !shared)
            return;
        ++losses;
        image = bKeepShown ? DibDuplicate(hImage) : nullptr;
        shared = false;
    }
    bool Valid() const
    {
        // GetObject fails on a deleted handle, so this finds a bitmap that was deleted while the
        // view still held it.
        BITMAP bm;
        return image && ::GetObject(image, sizeof bm, &bm) == sizeof bm;
    }

    bool shared = false;
    int losses = 0;
};

// Right and bottom are exclusive, as in the boxes the tests compare: 5, 5, 15, 15 covers pixels 5
// to 14. The region object lives only until the return.
HISTNODE Select(CEditHistory& h, int l, int t, int r, int b)
{
    CRgn rgn;
    rgn.CreateRectRgn(l, t, r, b);
    return h.AddSelection(&rgn);
}

bool SameRect(const RECT& a, int l, int t, int r, int b)
{
    return a.left == l && a.top == t && a.right == r && a.bottom == b;
}

const COLORREF kGrey = RGB(100, 100, 100);
const COLORREF kRed = RGB(200, 0, 0);

}  // namespace

TEST(EditHistory, SelectionFilterAndUndoBackToUnchanged)
{
    // The view is declared before the history here and in the other tests, so it is destroyed
    // after it and outlives the history that points to it.
    FakeView view;
    CEditHistory h;
    h.Reset(&view, Filled(kGrey));
    EXPECT_EQ(0, h.IsChanged());
    EXPECT_EQ(nullptr, h.AddEmpty());  // nothing to undo yet
    Select(h, 5, 5, 15, 15);
    HBITMAP red = Filled(kRed);
    ASSERT_TRUE(h.AddFilterResult(red, 10));
    ::DeleteObject(red);
    // The test's bitmap is already deleted, so the view must be showing pixels the history keeps
    // apart from it.
    EXPECT_EQ(kRed, Pixel(view.image, 0, 0));
    EXPECT_EQ(1, h.IsChanged());
    EXPECT_TRUE(view.undo);
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(kGrey, Pixel(view.image, 0, 0));
    EXPECT_TRUE(SameRect(view.SelectionBox(), 5, 5, 15, 15));
    EXPECT_TRUE(view.redo);
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(nullptr, view.selection);
    EXPECT_EQ(0, h.IsChanged());
    EXPECT_FALSE(view.undo);
    // A new operation drops what could be redone.
    Select(h, 1, 1, 3, 3);
    EXPECT_FALSE(h.CanRedo());
    EXPECT_FALSE(view.redo);
    // The base and the new selection: the two undone entries, selection and filter, are gone.
    EXPECT_EQ(2, h.GetCount());
}

TEST(EditHistory, ElevenEntriesAtMostAndChangedForGood)
{
    FakeView view;
    CEditHistory h;
    h.Reset(&view, Filled(kGrey));
    // With the base this makes 13 states, two over the limit, so the opened picture and the one
    // for i = 0 fall out. The 11 left, i = 1 to 11, allow 10 undos and end at RGB(10, 0, 0).
    for (int i = 0; i < 12; ++i) {
        HBITMAP pic = Filled(RGB(i * 10, 0, 0));
        ASSERT_TRUE(h.AddFilterResult(pic, 10));
        ::DeleteObject(pic);
        EXPECT_LE(h.GetCount(), 11);
    }
    int undos = 0;
    while (h.Undo())
        ++undos;
    EXPECT_EQ(10, undos);
    EXPECT_EQ(RGB(10, 0, 0), Pixel(view.image, 3, 3));
    // The opened picture can no longer be reached, so even the oldest state left counts as
    // changed.
    EXPECT_EQ(1, h.IsChanged());
}

TEST(EditHistory, PastedPieceMovedTwiceUndoneOnce)
{
    FakeView view;
    CEditHistory h;
    h.Reset(&view, Filled(kGrey));
    HRGN rgn = ::CreateRectRgn(0, 0, 10, 10);
    HISTNODE node = h.AddFloatingPicture(new CFloatPicture(Filled(kRed, 10, 10), rgn));
    ASSERT_TRUE(node);
    // Moves are relative and each is an entry of its own: the box goes from 0, 0 to 5, 0 and then
    // to 5, 7. The next call needs the node that this one returns.
    node = h.MoveFloating(node, 5, 0);
    node = h.MoveFloating(node, 0, 7);
    ASSERT_TRUE(node);
    EXPECT_TRUE(SameRect(view.FloatingBox(), 5, 7, 15, 17));
    ASSERT_TRUE(h.Undo());
    EXPECT_TRUE(SameRect(view.FloatingBox(), 5, 0, 15, 10));
    ASSERT_TRUE(h.Redo());
    EXPECT_TRUE(SameRect(view.FloatingBox(), 5, 7, 15, 17));
    // Merged, the piece lies at its last place.
    HBITMAP flat = h.GetCurrentImage();
    // The piece covers x 5 to 14 and y 7 to 16, so (6, 8) is red, while (1, 1), covered only
    // before the moves, is grey again.
    EXPECT_EQ(kRed, Pixel(flat, 6, 8));
    EXPECT_EQ(kGrey, Pixel(flat, 1, 1));
    ::DeleteObject(flat);
    // Removing it draws nothing.
    ASSERT_TRUE(h.RemoveFloating(node));
    flat = h.GetCurrentImage();
    EXPECT_EQ(kGrey, Pixel(flat, 6, 8));
    ::DeleteObject(flat);
}

TEST(EditHistory, CutBlackensUndoShowsPixelsAgain)
{
    FakeView view;
    CEditHistory h;
    h.Reset(&view, Filled(kGrey));
    HISTNODE sel = Select(h, 10, 10, 20, 20);
    // The mark alone is not checked; the next entry has to show the hole. Undo then brings back
    // pixels and selection, and redo the black, without marking again.
    h.MarkCut(sel, TRUE);
    ASSERT_TRUE(h.AddEmpty());
    EXPECT_EQ(RGB(0, 0, 0), Pixel(view.image, 12, 12));
    EXPECT_EQ(kGrey, Pixel(view.image, 2, 2));
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(kGrey, Pixel(view.image, 12, 12));
    EXPECT_TRUE(SameRect(view.SelectionBox(), 10, 10, 20, 20));
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(RGB(0, 0, 0), Pixel(view.image, 12, 12));
}

TEST(EditHistory, LiftAndMovesOfACutSelection)
{
    const struct { bool lift; int dx, dy; COLORREF oldPlace; } cases[] = {
        {true, 10, 0, kRed},          // a copy: the old place keeps its pixels
        {false, 10, 0, RGB(0, 0, 0)}, // a cut: the old place is black
    };
    for (const auto& c : cases) {
        FakeView view;
        CEditHistory h;
        HBITMAP base = Filled(kGrey);
        CRgn red;
        red.CreateRectRgn(0, 0, 10, 10);
        // Painted before Reset, since the bitmap is the history's from then on.
        DibFillRegion(base, &red, kRed);
        h.Reset(&view, base);
        HISTNODE sel = Select(h, 0, 0, 10, 10);
        if (c.lift) {
            h.MarkLift(sel);
            CRgn rgn;
            HBITMAP pic = h.GetFloatingPicture(&rgn);
            ASSERT_TRUE(pic);
            rgn.OffsetRgn(c.dx, c.dy);
            // Detach hands the region over to the piece; otherwise the CRgn would delete it at the
            // end of the block.
            ASSERT_TRUE(h.AddFloatingPicture(new CFloatPicture(pic, (HRGN)rgn.Detach())));
        } else {
            // With FALSE the cut piece floats on the view at once, so the selection's own node can
            // be moved.
            h.MarkCut(sel, FALSE);
            ASSERT_TRUE(view.floating);
            ASSERT_TRUE(h.MoveFloating(sel, c.dx, c.dy));
        }
        HBITMAP flat = h.GetCurrentImage();
        EXPECT_EQ(c.oldPlace, Pixel(flat, 2, 2)) << c.lift;
        // Both ways carry the red square from x 0-9 to x 10-19, so (12, 2) is red in each case and
        // only the old place differs.
        EXPECT_EQ(kRed, Pixel(flat, 12, 2)) << c.lift;
        ::DeleteObject(flat);
    }
}

TEST(EditHistory, PlainDragByNothingLeavesThePixels)
{
    FakeView view;
    CEditHistory h;
    HBITMAP base = Filled(kGrey);
    h.Reset(&view, base);
    HISTNODE sel = Select(h, 0, 0, 10, 10);
    h.MarkCut(sel, FALSE);
    h.UnmarkCut(sel);
    HBITMAP flat = h.GetCurrentImage();
    EXPECT_EQ(kGrey, Pixel(flat, 5, 5));
    ::DeleteObject(flat);
    // A later operation does not blacken it either.
    ASSERT_TRUE(h.AddEmpty());
    flat = h.GetCurrentImage();
    EXPECT_EQ(kGrey, Pixel(flat, 5, 5));
    ::DeleteObject(flat);
}

TEST(EditHistory, TextRecordsAndFilterCounters)
{
    FakeView view;
    CEditHistory h;
    h.Reset(&view, Filled(kGrey, 200, 100));
    _tagFltTextInfo* text = new _tagFltTextInfo;
    text->strText = "Ab";
    memset(&text->lfFont, 0, sizeof text->lfFont);
    text->lfFont.lfHeight = -20;
    strcpy(text->lfFont.lfFaceName, "Arial");
    text->crText = RGB(255, 255, 255);
    SetRect(&text->rcText, 10, 10, 60, 40);
    HISTNODE node = h.AddText(text);
    ASSERT_TRUE(view.text);
    // Works on a copy, because the view deletes its own record as soon as another picture or text
    // is shown.
    _tagFltTextInfo moved = *view.text;
    OffsetRect(&moved.rcText, 50, 20);
    node = h.ReplaceText(&moved, node);
    ASSERT_TRUE(node);
    EXPECT_EQ(60, view.text->rcText.left);
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(10, view.text->rcText.left);
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(60, view.text->rcText.left);

    HBITMAP sepia = Filled(RGB(110, 90, 60), 200, 100);
    h.AddFilterResult(sepia, 20);
    ::DeleteObject(sepia);
    // The answer follows the shown state: the number given with the result counts while its entry
    // is applied and not while it is undone.
    EXPECT_TRUE(h.IsFilterApplied(20));
    h.Undo();
    EXPECT_FALSE(h.IsFilterApplied(20));
    h.Redo();
    EXPECT_TRUE(h.IsFilterApplied(20));
}

// An allocation that fails anywhere while the pictures are composed gives
// no picture and ERROR_OUTOFMEMORY; nothing is thrown to the caller (the
// window procedure), and once memory is back the same pictures come.
TEST(EditHistory, AllocationFailuresWhileComposingGiveNoPicture)
{
    FakeView view;
    CEditHistory h;
    h.Reset(&view, Filled(kGrey));
    HISTNODE node = h.AddFloatingPicture(new CFloatPicture(Filled(kRed, 10, 10), ::CreateRectRgn(0, 0, 10, 10)));
    ASSERT_TRUE(node);
    ASSERT_TRUE(h.MoveFloating(node, 5, 7));
    ASSERT_TRUE(h.AddFloatingPicture(new CFloatPicture(Filled(kRed, 4, 4), ::CreateRectRgn(0, 0, 4, 4))));
    int failed = 0;
    // A count of 0 fails the first allocation, 1 the second and so on, so each step is hit in
    // turn; counts beyond what composing needs must give a picture.
    for (int left = 0; left < 40; ++left)
        for (int which = 0; which < 2; ++which) {
            HBITMAP pic = nullptr;
            ::SetLastError(0);
            g_allocationsLeft = left;
            EXPECT_NO_THROW(pic = which ? h.GetCurrentImage() : h.GetDisplayImage()) << left;
            // Lifted before any check, since gtest allocates too when it reports; the error is
            // read next, before another call can change it.
            g_allocationsLeft = -1;
            const DWORD error = ::GetLastError();
            if (pic) {
                EXPECT_EQ(kRed, Pixel(pic, 6, 8)) << left;
                ::DeleteObject(pic);
            } else {
                ++failed;
                EXPECT_EQ((DWORD)ERROR_OUTOFMEMORY, error) << left << " " << which;
            }
        }
    // Without this the test would also pass if the countdown never stopped anything.
    EXPECT_GT(failed, 0) << "some allocation was made while composing";
    HBITMAP flat = h.GetCurrentImage();
    ASSERT_TRUE(flat);
    EXPECT_EQ(kRed, Pixel(flat, 6, 8));
    // The second piece, 4 by 4 at the corner, covers (1, 1); the first, moved to 5, 7, covers (6,
    // 8). Both must be in the merged picture.
    EXPECT_EQ(kRed, Pixel(flat, 1, 1));
    ::DeleteObject(flat);
}

TEST(EditHistory, SharedPicturesThroughTurnUndoRedoAndSave)
{
    SharingView view;
    CEditHistory h;
    h.Reset(&view, Filled(kGrey));
    EXPECT_TRUE(view.shared);
    // Peek gives the history's own handle and no copy, so unlike GetCurrentImage's result it is
    // not deleted here.
    EXPECT_EQ(view.image, h.PeekCurrentImage());
    HBITMAP red = Filled(kRed);
    ASSERT_TRUE(h.AddFilterResult(red, 10));
    ::DeleteObject(red);
    ASSERT_TRUE(view.shared);
    HBITMAP turned = view.image;
    EXPECT_EQ(kRed, Pixel(turned, 1, 1));
    ASSERT_TRUE(h.Undo());
    EXPECT_TRUE(view.shared);
    EXPECT_EQ(kGrey, Pixel(view.image, 1, 1));
    ASSERT_TRUE(h.Redo());
    // Comparing handles, not colours, shows that redo brings back the same bitmap and not a new
    // one with equal pixels.
    EXPECT_EQ(turned, view.image);
    // The save keeps the shown state as the only one, on the same picture.
    EXPECT_EQ(turned, h.PeekCurrentImage());
    ASSERT_TRUE(h.Rebase());
    EXPECT_EQ(1, h.GetCount());
    EXPECT_FALSE(h.CanUndo());
    EXPECT_FALSE(h.CanRedo());
    EXPECT_FALSE(view.undo);
    EXPECT_FALSE(view.redo);
    EXPECT_EQ(0, h.IsChanged());
    EXPECT_FALSE(h.IsFilterApplied(10));
    EXPECT_EQ(turned, view.image);
    EXPECT_TRUE(view.Valid());
    EXPECT_EQ(kRed, Pixel(view.image, 1, 1));
    // Undo and redo go on from there.
    HBITMAP grey = Filled(kGrey);
    ASSERT_TRUE(h.AddFilterResult(grey, 10));
    ::DeleteObject(grey);
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(turned, view.image);
    EXPECT_EQ(kRed, Pixel(view.image, 1, 1));
    EXPECT_FALSE(h.CanUndo());
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(kGrey, Pixel(view.image, 1, 1));
    // Rebase did drop the first grey base, but it was not on show, so the view lost nothing.
    EXPECT_EQ(0, view.losses);
    // A reset lets the shown picture go before deleting it.
    h.Reset(nullptr, nullptr);
    EXPECT_EQ(1, view.losses);
    EXPECT_EQ(nullptr, view.image);
}

TEST(EditHistory, SharedBaseDroppedWhileShownStaysOnScreen)
{
    SharingView view;
    CEditHistory h;
    h.Reset(&view, Filled(kGrey));
    HISTNODE node = Select(h, 1, 1, 3, 3);
    // A state with more than its base is no picture to share or keep.
    EXPECT_EQ(nullptr, h.PeekCurrentImage());
    EXPECT_FALSE(h.Rebase());
    EXPECT_EQ(2, h.GetCount());
    // Base, first selection and ten more make 12 entries, one over the limit of 11, so the last
    // one pushes out the opened picture. The loop stops if an entry is refused.
    for (int i = 0; i < 10 && node; ++i)
        node = Select(h, 1, 1, 4 + i, 4 + i);
    ASSERT_TRUE(node);
    // The opened picture left the history as its oldest base; the view
    // still shows its pixels, on a copy of its own.
    EXPECT_EQ(1, view.losses);
    EXPECT_FALSE(view.shared);
    EXPECT_TRUE(view.Valid());
    EXPECT_EQ(kGrey, Pixel(view.image, 2, 2));
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(kGrey, Pixel(view.image, 2, 2));
}
