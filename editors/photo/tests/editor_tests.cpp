// The picture editor with real windows, the picture import and export
// plug-ins and the test filter (Plugins of the test folder), run from the
// folder of make_pictures.sh's pictures.
#include <gtest/gtest.h>
#include "peframe.h"
#include "pim.h"
#include <kemeditor.h>
#include <kemgloss.h>
#include <edithost.h>
#include <kemuifrw/albummodel.h>
#include <kemuictl/menubar.h>
#include <deque>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>
#include "../../../libs/tags/tagread/tests/guardedblock.h"
#include "../../../libs/tags/tagread/tests/mutate.h"

// Tests a photo editor through its real windows, and below them its picture file class, the
// clipboard's polygon block and the print matching lookup. A window test builds a Host, opens a
// frame through one shared static editor, sends it commands or mouse messages, and reads the
// result from the view and its history. It then closes the frame and waits for the notice that
// reaches Host::s_notices. A Boxes object has to exist before a message box comes up: it records
// the texts and gives the answers in the order listed. Since the editor refuses a second frame, a
// test has to close its own before the next one opens.
HRGN RegionFromPolygonBlock(const BYTE* block, SIZE_T blockSize);
// The caller owns the returned block and releases it with GlobalFree.
HGLOBAL PolygonBlockOfRegion(HRGN rgn);

using namespace edittest;

namespace {

std::string Picture(const char* name) { return Here() + "\\pictures\\" + name; }

std::string OutFolder() { return TestFolder("saved"); }

// Tests that save over a picture or change its attributes work on such a copy, so the source
// picture stays as it was for the others.
std::string Fresh(const char* from, const char* name) { return FreshCopy(Picture(from), "saved", name); }

// Binary mode keeps line-end bytes untranslated, so two results can be compared byte for byte. A
// file that cannot be opened gives an empty vector.
std::vector<BYTE> FileBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Two regions cover the same pixels (their bands may be cut apart
// differently).
bool SameRegion(HRGN a, HRGN b)
{
    // CombineRgn needs an existing region as its destination; the empty rectangle is just that
    // placeholder.
    HRGN x = CreateRectRgn(0, 0, 0, 0);
    // XOR keeps the pixels that lie in exactly one of the two regions, so an empty result means
    // equal cover. A failing call returns ERROR, which differs from NULLREGION and so counts as
    // not the same.
    int kind = CombineRgn(x, a, b, RGN_XOR);
    DeleteObject(x);
    return kind == NULLREGION;
}

// Reads a colour straight from the bits of a DIB section, with y counted from the top. The rows
// are taken as stored bottom up: in a picture 48 high, y = 0 is stored row 47. It fits 24 and 32
// bits per pixel, and x and y must lie inside the picture, as they are not checked.
COLORREF Pixel(HBITMAP bmp, int x, int y)
{
    DIBSECTION ds;
    if (!DibGetSection(bmp, &ds))
        return CLR_INVALID;
    int bpp = ds.dsBm.bmBitsPixel / 8;
    const BYTE* p = (const BYTE*)ds.dsBm.bmBits + (size_t)(ds.dsBm.bmHeight - 1 - y) * DibRowBytes(ds.dsBm) + x * bpp;
    // The bytes of a pixel lie in the order blue, green, red, so they are turned round for RGB.
    return RGB(p[2], p[1], p[0]);
}

// The using declaration makes GetPimFileType callable from the print matching test, which has no
// frame and asks the editor directly.
class TestEditor : public CPhotoEditor {
public:
    TestEditor() : CPhotoEditor(nullptr) {}
    using CPhotoEditor::GetPimFileType;
};

// Built at the first call and kept until the program ends, so the window tests share its state. A
// frame left open by one test would make Create return null in the next.
TestEditor& Editor()
{
    static TestEditor editor;
    return editor;
}

// Returns null when the editor refuses the file or already has a frame. Pumping afterwards lets
// messages posted during creation be handled before the test looks at the window.
CPEFrameWnd* Open(Host& host, const std::string& path, int mode = EDITOR_MODE_STANDALONE)
{
    CREATESTRUCT cs = host.Cs();
    CPEFrameWnd* frame = (CPEFrameWnd*)Editor().Create(path.c_str(), &cs, mode, false);
    Pump();
    return frame;
}

// The notices argument is the total expected since the Host was made, not the number for this
// closing: a second frame under the same Host passes 2.
void CloseAndWait(Host& host, CPEFrameWnd* frame, size_t notices)
{
    // The handle is taken first because the frame object may be gone once the close message is
    // handled; the wait then uses the handle alone.
    HWND hwnd = frame->GetSafeHwnd();
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    PumpUntil([&] { return !IsWindow(hwnd) && Host::s_notices.size() >= notices; });
}

// Inverts the pixels of the selection (or all) with the test filter.
void ApplyPixelFilter(CPEFrameWnd* frame)
{
    // A filter's command is the menu base plus its kind. This opens the pane; the pixels change at
    // the Apply command below.
    frame->SendMessage(WM_COMMAND, PLGFLT_MENU_COMMAND_BASE + PLGFLT_KIND_BRIGHTNESS);
    // A failing ASSERT leaves just this helper, so the calling test would go on. Applying the
    // filter twice restores the picture: 40 becomes 215, then 40 again.
    ASSERT_TRUE(frame->GetOpenFilter());
    frame->SendMessage(WM_COMMAND, ID_FLT_APPLY);
    Pump();
}

}  // namespace

TEST(PhotoEditor, OneEditorAtATimeAndItsIds)
{
    Host host;
    CPEFrameWnd* frame = Open(host, Picture("camera6.jpg"));
    ASSERT_TRUE(frame);
    // While the editor is open the host window is hidden and disabled; both are undone by the time
    // the closing notice has come.
    EXPECT_FALSE(IsWindowVisible(host.hwnd));
    EXPECT_FALSE(IsWindowEnabled(host.hwnd));
    CREATESTRUCT cs = host.Cs();
    EXPECT_EQ(nullptr, Editor().Create(Picture("plain.jpg").c_str(), &cs, 0, false));
    // Destroy refuses a frame that is still open: it returns 0 and the window lives on.
    EXPECT_EQ(0, Editor().Destroy(frame));
    EXPECT_TRUE(IsWindow(frame->GetSafeHwnd()));
    // Cleared so that an error left by an earlier call cannot pass for the one expected from
    // Destroy.
    SetLastError(0);
    // The address of a local variable serves as a pointer that is no frame of the editor.
    int other;
    EXPECT_EQ(0, Editor().Destroy(&other));
    EXPECT_EQ((DWORD)ERROR_INVALID_WINDOW_HANDLE, GetLastError());
    EXPECT_EQ(0, Editor().IsChanged(frame));
    EXPECT_EQ(nullptr, Editor().GetWindowHandle(nullptr));
    EXPECT_EQ(frame->GetSafeHwnd(), Editor().GetWindowHandle(frame));
    // The picture was turned upright by its orientation.
    BITMAP bm;
    GetObject(frame->GetView()->GetShownImage(), sizeof bm, &bm);
    EXPECT_EQ(320, bm.bmWidth);
    EXPECT_EQ(240, bm.bmHeight);
    char caption[64];
    frame->GetWindowText(caption, sizeof caption);
    // The 14 characters are the file name, 11 long, and the separator of 3; what follows in the
    // caption is left open.
    EXPECT_EQ(0, strncmp(caption, "camera6.jpg - ", 14)) << caption;
    CloseAndWait(host, frame, 1);
    ASSERT_EQ(1u, Host::s_notices.size());
    EXPECT_EQ(0u, Host::s_notices[0].first);
    EXPECT_EQ(0, Host::s_notices[0].second);
    EXPECT_TRUE(IsWindowVisible(host.hwnd));
    EXPECT_TRUE(IsWindowEnabled(host.hwnd));
    // The next one opens.
    frame = Open(host, Picture("plain.jpg"));
    ASSERT_TRUE(frame);
    // The Host is the same one, so the first frame's notice is still in the list and the second
    // makes two.
    CloseAndWait(host, frame, 2);
}

TEST(PhotoEditor, FilesThatCannotBeOpenedAreReported)
{
    // Here opens says whether a frame may come back, and message is the text expected in the
    // single box when none does. A message of 0 leaves that text unchecked. The last row sets
    // both, because memory decides which of the two outcomes happens.
    const struct { const char* name; bool opens; UINT message; } cases[] = {
        {"notimage.jpg", false, 10217},
        {"broken.jpg", true, 0},       // what the decoder got is shown
        {"lying_short.bmp", false, 0}, // the plug-ins' own message
        {"lying_huge.bmp", false, 0},
        {"lying_offset.bmp", false, 0},
        {"topdown.bmp", true, 0},
        {"bmp24.bmp", true, 0},
        {"bmp32.bmp", true, 0},
        // 100 megapixels (the browser tests' picture): opened, or the
        // memory message.
        {"..\\..\\browser\\pictures\\bad\\huge.jpg", true, 10033},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        CPEFrameWnd* frame;
        // Made before Open, since the error box comes up while Create is still running and needs
        // its answer then.
        Boxes boxes;
        frame = Open(host, Picture(c.name));
        if (frame) {
            EXPECT_TRUE(c.opens);
            CloseAndWait(host, frame, 1);
        } else {
            ASSERT_EQ(1u, boxes.texts.size());
            if (c.message) {
                EXPECT_TRUE(boxes.Said(0, c.message)) << boxes.texts[0];
            }
        }
        // The host window has to come back in both cases, after a normal close and after a failed
        // opening.
        EXPECT_TRUE(IsWindowVisible(host.hwnd));
        EXPECT_TRUE(IsWindowEnabled(host.hwnd));
    }
}

TEST(PhotoEditor, ClosingNoticesAndTheCloseQuestion)
{
    // Save: (1, 0); No: (0, 1); unchanged: (0, 0).
    {
        Host host;
        std::string path = Fresh("plain.jpg", "notice_save.jpg");
        CPEFrameWnd* frame = Open(host, path);
        ASSERT_TRUE(frame);
        ApplyPixelFilter(frame);
        // The filter marks the history as changed and the save below clears the mark, which is why
        // this closing asks no question and needs no Boxes.
        EXPECT_EQ(1, frame->GetHistory()->IsChanged());
        frame->SendMessage(WM_COMMAND, ID_PE_SAVE);
        EXPECT_EQ(0, frame->GetHistory()->IsChanged());
        CloseAndWait(host, frame, 1);
        ASSERT_EQ(1u, Host::s_notices.size());
        EXPECT_EQ(1u, Host::s_notices[0].first);
        EXPECT_EQ(0, Host::s_notices[0].second);
    }
    {
        Host host;
        std::string path = Fresh("plain.jpg", "notice_no.jpg");
        std::vector<BYTE> before = FileBytes(path);
        CPEFrameWnd* frame = Open(host, path);
        ASSERT_TRUE(frame);
        ApplyPixelFilter(frame);
        Boxes boxes;
        // The one answer goes to the question whether to save. No closes the editor, reports the
        // pair (0, 1) and leaves the file's bytes alone.
        boxes.answers = {IDNO};
        CloseAndWait(host, frame, 1);
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_TRUE(boxes.Said(0, 10129));
        ASSERT_EQ(1u, Host::s_notices.size());
        EXPECT_EQ(0u, Host::s_notices[0].first);
        EXPECT_EQ(1, Host::s_notices[0].second);
        EXPECT_EQ(before, FileBytes(path));
    }
    {
        // Yes, but the file cannot be written: the editor says why, Save As
        // is cancelled, and the editor stays open with its changes.
        Host host;
        std::string path = Fresh("plain.jpg", "notice_readonly.jpg");
        // Set before the file is opened, so reading succeeds and the failure comes at the save.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
        std::vector<BYTE> before = FileBytes(path);
        CPEFrameWnd* frame = Open(host, path);
        ASSERT_TRUE(frame);
        ApplyPixelFilter(frame);
        // The browser's place stays what it was, whatever the dialog's
        // folder views recorded while it was open.
        const CString shown = Here().c_str();
        ASSERT_TRUE(KemSetAlbumValue("CurrentFolder", shown));
        ASSERT_TRUE(KemSetAlbumValue("AlbumType", 1));
        {
            Boxes boxes;
            char title[64] = "";
            // Called with the box's window and its index before the answer is given. Index 2 is
            // the Save As dialog: its title is taken while the window exists, and CurrentFolder is
            // overwritten as a folder view would do it.
            boxes.before = [&](HWND d, size_t i) {
                if (i == 2) {
                    GetWindowTextA(d, title, sizeof title);
                    KemSetAlbumValue("CurrentFolder", OutFolder().c_str());
                }
            };
            // Yes to the question, OK to the reason for the failure, Cancel to Save As.
            boxes.answers = {IDYES, IDOK, IDCANCEL};
            // Posted directly and not through CloseAndWait, because this time the window must
            // survive the close message.
            frame->PostMessage(WM_CLOSE);
            PumpUntil([&] { return boxes.texts.size() >= 3; });
            // The extra time lets a fourth box or an unwanted closing happen before the counts are
            // checked.
            Pump(100);
            ASSERT_EQ(3u, boxes.texts.size());
            EXPECT_TRUE(boxes.Said(1, 10118)) << boxes.texts[1];
            EXPECT_STREQ(Gloss(20465), title);
        }
        CString folder;
        KemGetAlbumValue("CurrentFolder", folder);
        // The value written during the dialog is gone: the editor has put back the folder stored
        // before the dialog opened.
        EXPECT_STREQ(shown, folder);
        ASSERT_TRUE(IsWindow(frame->GetSafeHwnd()));
        EXPECT_EQ(1, frame->GetHistory()->IsChanged());
        EXPECT_EQ(before, FileBytes(path));
        EXPECT_TRUE(Host::s_notices.empty());
        Boxes boxes;
        // The earlier Boxes ended with its block, so the second closing needs its own answer. No
        // avoids another try at the file, which is still read-only.
        boxes.answers = {IDNO};
        CloseAndWait(host, frame, 1);
        // Without this the read-only file would stand in the way when a later run wants to replace
        // it.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// In apply mode a failed save brings two boxes, not three: the question, then one box holding both
// the failure text and the reason. No Save As dialog follows, and the editor stays open with the
// file untouched.
TEST(PhotoEditor, ApplyModeSaveThatFailsSaysSoAndKeepsTheFile)
{
    Host host;
    std::string path = Fresh("plain.jpg", "apply_readonly.jpg");
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    std::vector<BYTE> before = FileBytes(path);
    CPEFrameWnd* frame = Open(host, path, EDITOR_MODE_APPLY);
    ASSERT_TRUE(frame);
    ApplyPixelFilter(frame);
    {
        Boxes boxes;
        boxes.answers = {IDYES, IDOK};
        frame->PostMessage(WM_CLOSE);
        PumpUntil([&] { return boxes.texts.size() >= 2; });
        // Leaves time for a third box, such as a Save As dialog, to show up and spoil the count
        // below.
        Pump(100);
        ASSERT_EQ(2u, boxes.texts.size());
        EXPECT_TRUE(boxes.Said(0, 10128)) << boxes.texts[0];
        EXPECT_TRUE(boxes.Said(1, 10115)) << boxes.texts[1];
        EXPECT_TRUE(boxes.Said(1, 10118)) << boxes.texts[1];
    }
    ASSERT_TRUE(IsWindow(frame->GetSafeHwnd()));
    EXPECT_EQ(before, FileBytes(path));
    Boxes boxes;
    boxes.answers = {IDNO};
    CloseAndWait(host, frame, 1);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(PhotoEditor, FilterOnAnEllipseChangesOnlyItsPixelsAndUndoes)
{
    Host host;
    CPEFrameWnd* frame = Open(host, Picture("bmp24.bmp"));
    ASSERT_TRUE(frame);
    CPEEditView* view = frame->GetView();
    // A copy of its own, so the comparison does not depend on what the editor does with the shown
    // bitmap during the filter and the undo.
    HBITMAP before = DibDuplicate(view->GetShownImage());
    // This region is handed to the view and not deleted here; the checks below use a second, equal
    // ellipse that belongs to the test.
    view->SetSelectionRegion(CreateEllipticRgn(10, 8, 50, 40), FALSE);
    view->CommitSelection();
    // Counted after the selection is committed, so the difference of one further down comes from
    // the filter alone.
    int entries = frame->GetHistory()->GetCount();
    ApplyPixelFilter(frame);
    EXPECT_EQ(entries + 1, frame->GetHistory()->GetCount());
    // GetCurrentImage gives a bitmap the caller has to delete, which is why it is fetched anew
    // after the undo.
    HBITMAP after = frame->GetHistory()->GetCurrentImage();
    HRGN ellipse = CreateEllipticRgn(10, 8, 50, 40);
    int inside = 0, outside = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            COLORREF a = Pixel(before, x, y), b = Pixel(after, x, y);
            if (PtInRegion(ellipse, x, y)) {
                // Inside the ellipse each channel must be 255 minus its old value; outside, the
                // pixel must be equal to the old one.
                EXPECT_EQ(RGB(255 - GetRValue(a), 255 - GetGValue(a), 255 - GetBValue(a)), b) << x << "," << y;
                ++inside;
            } else {
                EXPECT_EQ(a, b) << x << "," << y;
                ++outside;
            }
        }
    // The ellipse covers about 3.14 * 20 * 16 = 1005 of the 64 * 48 = 3072 pixels. The two lower
    // bounds prove that both branches of the loop really ran.
    EXPECT_GT(inside, 500);
    EXPECT_GT(outside, 1000);
    DeleteObject(after);
    view->SendMessage(WM_COMMAND, ID_PE_UNDO);
    after = frame->GetHistory()->GetCurrentImage();
    // Every third pixel in both directions, 16 * 22 = 352 samples, is enough to show that the undo
    // brought the old picture back.
    for (int y = 0; y < 48; y += 3)
        for (int x = 0; x < 64; x += 3)
            ASSERT_EQ(Pixel(before, x, y), Pixel(after, x, y));
    DeleteObject(after);
    DeleteObject(before);
    DeleteObject(ellipse);
    Boxes boxes;
    // Ready in case the closing asks after the undo; the number of boxes is not checked here.
    boxes.answers = {IDNO};
    CloseAndWait(host, frame, 1);
}

// The program's own message loop: each message is offered to the windows
// from its target up before it is dispatched.
void PumpAsTheProgram(int ms = 100)
{
    // The end is compared as a signed difference, so the loop survives the wrap of the tick count:
    // with an end of 5 and a count of 0xFFFFFFF0 the difference is 21, still to wait. Even with ms
    // = 0 the queue is emptied once.
    DWORD end = GetTickCount() + ms;
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!AfxPreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        Sleep(5);
    } while ((int)(end - GetTickCount()) > 0);
}

// A key with Ctrl held, sent where the focus is (as a system key to the
// active window when no window has it).
void CtrlKey(UINT key, HWND active)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    // A posted key message does not change the thread's key table, so Ctrl is marked as down by
    // hand; 0x80 is the bit for a held key.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    if (GetFocus())
        PostMessageA(GetFocus(), WM_KEYDOWN, key, 1);
    else
        PostMessageA(active, WM_SYSKEYDOWN, key, 1);
    // The message is handled here, so Ctrl must stay marked until the pump returns. It is cleared
    // afterwards, or later keys and mouse messages would seem to have Ctrl held.
    PumpAsTheProgram();
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

// Ctrl+Z and Ctrl+Y after a click on the tool bar's Undo: the focus is on
// the button, the keys still undo and redo; Z without Ctrl does nothing.
TEST(PhotoEditor, KeysWorkAfterAToolBarClick)
{
    Host host;
    CPEFrameWnd* frame = Open(host, Picture("bmp24.bmp"));
    ASSERT_TRUE(frame);
    // Two filters give two undo steps, so there is a middle state from which both undo and redo
    // can be seen.
    ApplyPixelFilter(frame);
    ApplyPixelFilter(frame);
    CEditHistory* history = frame->GetHistory();
    // The states: 0 the picture, 1 inverted, 2 inverted back.
    auto state = [&] {
        // No undo left means the first state, no redo left the last one; when both are possible it
        // is the middle one. The order matters only in a history with neither, which counts as 0.
        return !history->CanUndo() ? 0 : !history->CanRedo() ? 2 : 1;
    };
    ASSERT_EQ(2, state());
    CWnd* undo = frame->GetToolWnd()->GetPushButton(ID_PE_UNDO);
    ASSERT_TRUE(undo && undo->IsWindowEnabled());
    CRect r;
    undo->GetClientRect(&r);
    // Down and up in the middle of the button make a click, whatever size the button has.
    undo->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.Width() / 2, r.Height() / 2));
    undo->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.Width() / 2, r.Height() / 2));
    PumpAsTheProgram();
    EXPECT_EQ(1, state());
    // Wherever the click left the focus, it is on a control of the tool bar.
    undo->SetFocus();
    // CtrlKey posts to the window with the focus, so the key checks below prove something about
    // the button only if it really has it.
    ASSERT_EQ(undo->GetSafeHwnd(), GetFocus());
    PostMessageA(GetFocus(), WM_KEYDOWN, 'Z', 1);
    PumpAsTheProgram();
    EXPECT_EQ(1, state()) << "Z alone";
    CtrlKey('Z', frame->GetSafeHwnd());
    EXPECT_EQ(0, state()) << "Ctrl+Z";
    CtrlKey('Y', frame->GetSafeHwnd());
    EXPECT_EQ(1, state()) << "Ctrl+Y";
    CtrlKey('Y', frame->GetSafeHwnd());
    EXPECT_EQ(2, state()) << "Ctrl+Y";
    Boxes boxes;
    boxes.answers = {IDNO};
    CloseAndWait(host, frame, 1);
}

// The view driven by mouse messages at picture coordinates.
struct Mouse {
    // Borrowed from the frame, so a Mouse must not be used after the frame has closed.
    CPEEditView* view;
    POINT At(POINT image) const
    {
        // Two steps, each changing the point in place: from the picture to the scaled picture,
        // then to the view. The tests can so name picture pixels whatever the zoom and scroll
        // position.
        view->GetGeometry().ImageToScaled(&image);
        view->GetGeometry().ScaledToView(&image);
        return image;
    }
    void Send(UINT message, UINT keys, POINT image) const
    {
        POINT p = At(image);
        view->SendMessage(message, keys, MAKELPARAM(p.x, p.y));
    }
    // Down at the first point, through the others, up at the last; Ctrl
    // held when asked.
    void Drag(const std::vector<POINT>& path, bool ctrl = false) const
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        // Ctrl is given both in the key table and in the message's flags, so it counts as held
        // whichever of the two the view asks.
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(keys);
        const UINT k = ctrl ? MK_CONTROL : 0;
        // The path needs at least one point. With two equal points there is a move message but no
        // distance, which is how the tests make a click or a drag by nothing.
        Send(WM_LBUTTONDOWN, MK_LBUTTON | k, path.front());
        for (size_t i = 1; i < path.size(); ++i)
            Send(WM_MOUSEMOVE, MK_LBUTTON | k, path[i]);
        Send(WM_LBUTTONUP, k, path.back());
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        Pump();
    }
};

// A pixel as GDI shows it (whichever way the rows lie).
COLORREF Shows(HBITMAP bmp, int x, int y)
{
    // Goes through GetPixel, which knows the row order, where the reader of raw bits assumes rows
    // stored bottom up.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    COLORREF c = GetPixel(dc, x, y);
    // A bitmap can be selected into one DC at a time, so it is released here before the DC goes;
    // otherwise later users could not select it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

RECT SelectionBox(CPEEditView* view)
{
    // Stays an empty rectangle when nothing is selected. The region belongs to the view and is not
    // deleted.
    RECT box = {};
    if (HRGN r = view->GetImageSelection())
        GetRgnBox(r, &box);
    return box;
}

// Each of the four edges may be off by the tolerance, the limit included: a left edge of 12 is
// near 10, one of 13 is not.
bool Near(const RECT& a, const RECT& b, int by = 2)
{
    return abs(a.left - b.left) <= by && abs(a.top - b.top) <= by && abs(a.right - b.right) <= by &&
           abs(a.bottom - b.bottom) <= by;
}

// What the picture shows now: the picture with what floats over it.
std::vector<COLORREF> Shown(CEditHistory* history)
{
    // The caller owns this bitmap. The loops are fixed to 64 by 48, the size of bmp24.bmp, so the
    // function suits tests on that picture.
    HBITMAP shown = history->GetDisplayImage();
    std::vector<COLORREF> px;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            px.push_back(Pixel(shown, x, y));
    DeleteObject(shown);
    return px;
}

// Takes the list row by row, as it was filled: x = 5, y = 2 is entry 2 * 64 + 5 = 133.
COLORREF At(const std::vector<COLORREF>& px, int x, int y) { return px[(size_t)y * 64 + x]; }

BOOL CALLBACK FindTestPane(HWND h, LPARAM out)
{
    char cls[64];
    // Returning TRUE lets the enumeration go on; FALSE ends it at the first window of this class.
    GetClassNameA(h, cls, sizeof cls);
    if (strcmp(cls, "KemEditTestFilterPane"))
        return TRUE;
    *(HWND*)out = h;
    return FALSE;
}

// The test filter's pane inside a frame.
HWND TestPane(CWnd* frame)
{
    // EnumChildWindows also visits children of children, so the pane is found however deep it
    // lies. Null means that no pane is open.
    HWND found = nullptr;
    EnumChildWindows(frame->GetSafeHwnd(), FindTestPane, (LPARAM)&found);
    return found;
}

// Each selection tool by mouse messages gives the region drawn; a drag of
// the selection moves its pixels, with Ctrl copies them, by nothing keeps
// them; a filter pane opened on a floating picture gets it in its record.
TEST(PhotoEditor, SelectionToolsMovesAndPanesByMouse)
{
    Host host;
    CPEFrameWnd* frame = Open(host, Picture("bmp24.bmp"));
    ASSERT_TRUE(frame);
    CPEEditView* view = frame->GetView();
    CEditHistory* history = frame->GetHistory();
    const Mouse mouse{view};
    const RECT drawn = {10, 8, 50, 40};
    const struct {
        UINT tool;
        const char* what;
    } tools[] = {{ID_PE_SELRECT, "rectangle"}, {ID_PE_SELELLIPSE, "ellipse"}, {ID_PE_SELPOLYGON, "polygon"},
                 {ID_PE_SELLASSO, "lasso"}};
    for (const auto& t : tools) {
        // Dropping the previous selection first matters: a tool that drew nothing would otherwise
        // pass with the region of the tool before it.
        frame->SendMessage(WM_COMMAND, ID_PE_SELRECT);
        mouse.Drag({{62, 46}, {62, 46}});   // a click elsewhere lets the last one go
        frame->SendMessage(WM_COMMAND, t.tool);
        if (t.tool == ID_PE_SELPOLYGON) {
            for (POINT p : {POINT{10, 8}, POINT{50, 8}, POINT{50, 40}, POINT{10, 40}}) {
                mouse.Send(WM_LBUTTONDOWN, MK_LBUTTON, p);
                mouse.Send(WM_LBUTTONUP, 0, p);
            }
            // The four clicks set the corners; the double click on the last one ends the polygon.
            mouse.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, {10, 40});
            mouse.Send(WM_LBUTTONUP, 0, {10, 40});
            Pump();
        } else if (t.tool == ID_PE_SELLASSO) {
            // The path stops one pixel short of its start, so the tool has to close the outline
            // itself.
            mouse.Drag({{10, 8}, {30, 8}, {50, 8}, {50, 24}, {50, 40}, {30, 40}, {10, 40}, {10, 24}, {10, 9}});
        } else {
            mouse.Drag({{10, 8}, {30, 24}, {50, 40}});
        }
        RECT box = SelectionBox(view);
        // The tools may place an edge slightly differently, so two pixels of difference are
        // allowed.
        EXPECT_TRUE(Near(drawn, box)) << t.what << ": " << box.left << "," << box.top << "," << box.right << ","
                                      << box.bottom;
        HRGN r = view->GetImageSelection();
        ASSERT_TRUE(r) << t.what;
        EXPECT_TRUE(PtInRegion(r, 30, 24)) << t.what;
        // The point (11, 9) is just inside the corner of the box. A rectangle, polygon or lasso
        // holds it, but it lies outside the ellipse, so the check tells the shapes apart.
        EXPECT_EQ(t.tool != ID_PE_SELELLIPSE, PtInRegion(r, 11, 9) != 0) << t.what;
    }

    // A rectangle moved by nothing, copied with Ctrl, and moved.
    frame->SendMessage(WM_COMMAND, ID_PE_SELRECT);
    mouse.Drag({{62, 46}, {62, 46}});
    // Selects 20 by 16 pixels, the size that the copy must have below.
    mouse.Drag({{10, 8}, {20, 16}, {30, 24}});
    const RECT sel = SelectionBox(view);
    const std::vector<COLORREF> before = Shown(history);
    mouse.Drag({{20, 16}, {20, 16}});
    EXPECT_EQ(before, Shown(history)) << "a drag by nothing";
    // Grabbed inside the selection and moved by 20 right and 14 down, with Ctrl held.
    mouse.Drag({{20, 16}, {30, 23}, {40, 30}}, true);
    std::vector<COLORREF> now = Shown(history);
    RECT copy = SelectionBox(view);
    // How far the copy really went, measured from the corner that was drawn. Later steps use it to
    // grab the copy where it is now.
    const int dx = copy.left - 10, dy = copy.top - 8;
    EXPECT_GT(dx, 5);
    EXPECT_GT(dy, 3);
    EXPECT_EQ(20, copy.right - copy.left);
    EXPECT_EQ(16, copy.bottom - copy.top);
    EXPECT_EQ(At(before, 12, 10), At(now, 12, 10)) << "Ctrl leaves the pixels where they were";
    ASSERT_TRUE(view->GetFloatingImage()) << "and a copy floats where it went";
    // The floating bitmap has its own origin, so its pixel (2, 2) matches the one two right of and
    // two below the corner of the old selection.
    for (POINT p : {POINT{2, 2}, POINT{17, 3}, POINT{5, 13}})
        EXPECT_EQ(At(before, sel.left + p.x, sel.top + p.y), Shows(view->GetFloatingImage(), p.x, p.y)) << p.x;

    // A pane opened on the floating copy gets it and the region; closed, it
    // is gone; on the whole picture the record has neither.
    frame->SendMessage(WM_COMMAND, PLGFLT_MENU_COMMAND_BASE + PLGFLT_KIND_BRIGHTNESS);
    ASSERT_TRUE(frame->GetOpenFilter());
    HWND pane = TestPane(frame);
    ASSERT_TRUE(pane);
    // The test pane keeps the handles of its record as window properties, so they can be compared
    // with what the view holds.
    EXPECT_EQ((HANDLE)view->GetFloatingImage(), GetPropA(pane, "KemPaneFloating"));
    EXPECT_EQ((HANDLE)view->GetShownImage(), GetPropA(pane, "KemPaneImage"));
    EXPECT_EQ((HANDLE)view->GetImageSelection(), GetPropA(pane, "KemPaneRegion"));
    frame->SendMessage(WM_COMMAND, ID_FLT_CANCEL);
    Pump();
    EXPECT_FALSE(frame->GetOpenFilter());
    EXPECT_FALSE(IsWindow(pane));

    // Moved without Ctrl: the place it left is no longer the picture's.
    mouse.Drag({{12 + dx, 10 + dy}, {15 + dx, 12 + dy}, {17 + dx, 14 + dy}, {19 + dx, 16 + dy}});
    now = Shown(history);
    RECT moved = SelectionBox(view);
    EXPECT_TRUE(moved.left > copy.left && moved.top > copy.top) << "the copy moved on";
    EXPECT_EQ(At(before, sel.left + 2, sel.top + 2), Shows(view->GetFloatingImage(), 2, 2)) << "the same copy";
    mouse.Drag({{2, 2}, {2, 2}});
    EXPECT_FALSE(view->GetFloatingImage()) << "a click elsewhere lays it down";
    frame->SendMessage(WM_COMMAND, PLGFLT_MENU_COMMAND_BASE + PLGFLT_KIND_BRIGHTNESS);
    pane = TestPane(frame);
    ASSERT_TRUE(pane);
    // With nothing floating and nothing selected, the record has neither handle.
    EXPECT_EQ(nullptr, GetPropA(pane, "KemPaneFloating"));
    EXPECT_EQ(nullptr, GetPropA(pane, "KemPaneRegion"));
    frame->SendMessage(WM_COMMAND, ID_FLT_CANCEL);
    Pump();

    // Cut takes the pixels out and Paste lays them back floating.
    mouse.Drag({{40, 30}, {50, 38}, {60, 46}});
    const std::vector<COLORREF> uncut = Shown(history);
    view->SendMessage(WM_COMMAND, ID_PE_CUT);
    Pump();
    now = Shown(history);
    int changed = 0;
    for (int y = 30; y < 46; ++y)
        for (int x = 40; x < 60; ++x)
            changed += At(now, x, y) != At(uncut, x, y);
    // Half of the 320 pixels is enough, because some of them may already have had the colour that
    // the cut leaves behind.
    EXPECT_GT(changed, 20 * 16 / 2) << "the cut part is gone";
    EXPECT_EQ(At(uncut, 5, 5), At(now, 5, 5));
    view->SendMessage(WM_COMMAND, ID_PE_PASTE);
    Pump();
    EXPECT_TRUE(view->GetFloatingImage());
    RECT pasted = SelectionBox(view);
    EXPECT_EQ(20, pasted.right - pasted.left);
    EXPECT_EQ(16, pasted.bottom - pasted.top);
    Boxes boxes;
    boxes.answers = {IDNO};
    CloseAndWait(host, frame, 1);
}

// Insert Text by messages: Apply leaves the text floating over a box of
// the view; a drag inside moves it, a drag of the bottom right handle
// makes it smaller at its aspect, and undo takes the resize back.
TEST(PhotoEditor, TextPlacedMovedAndResizedByMouse)
{
    Host host;
    CPEFrameWnd* frame = Open(host, Picture("plain.jpg"));
    ASSERT_TRUE(frame);
    CPEEditView* view = frame->GetView();
    frame->SendMessage(WM_COMMAND, PLGFLT_MENU_COMMAND_BASE + PLGFLT_KIND_TEXT);
    ASSERT_TRUE(frame->GetOpenFilter());
    // This command applies the text as an object that floats over the picture, so the pane closes
    // and a box appears in the view.
    frame->SendMessage(WM_COMMAND, ID_FLT_APPLY_OBJECT);
    Pump();
    EXPECT_FALSE(frame->GetOpenFilter()) << "the pane closes";
    ASSERT_TRUE(view->GetViewSelection()) << "the text floats";
    RECT v;
    // This box is in view coordinates, for aiming the mouse, while SelectionBox gives picture
    // coordinates, for checking the result.
    GetRgnBox(view->GetViewSelection(), &v);
    const RECT placed = SelectionBox(view);
    ASSERT_GT(placed.right - placed.left, 10);
    // Works in view coordinates, unlike Mouse::Drag, because the handles are drawn in the view. A
    // move without a button comes first, as with a real mouse, then four equal steps: 20 pixels go
    // as 5, 10, 15 and 20.
    auto drag = [&](POINT from, POINT to) {
        view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        for (int i = 1; i <= 4; ++i)
            view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON,
                              MAKELPARAM(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4));
        view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
        Pump();
    };
    // Moved by 20 view pixels right and 10 down.
    const POINT centre = {(v.left + v.right) / 2, (v.top + v.bottom) / 2};
    drag(centre, {centre.x + 20, centre.y + 10});
    const RECT moved = SelectionBox(view);
    // Only the direction is checked, as the zoom decides how many picture pixels 20 view pixels
    // are. The size must stay exactly the same.
    EXPECT_GT(moved.left, placed.left);
    EXPECT_GT(moved.top, placed.top);
    EXPECT_EQ(placed.right - placed.left, moved.right - moved.left);
    EXPECT_EQ(placed.bottom - placed.top, moved.bottom - moved.top);
    // The bottom right handle, a quarter of the width inward.
    GetRgnBox(view->GetViewSelection(), &v);
    // The box was read again after the move, so this aims at the handle's present place. Both
    // sides shrink by the same quarter.
    drag({v.right, v.bottom}, {v.right - (v.right - v.left) / 4, v.bottom - (v.bottom - v.top) / 4});
    const RECT smaller = SelectionBox(view);
    const int w0 = moved.right - moved.left, h0 = moved.bottom - moved.top;
    const int w1 = smaller.right - smaller.left, h1 = smaller.bottom - smaller.top;
    EXPECT_LT(w1, w0);
    EXPECT_LT(h1, h0);
    // Sizes are whole pixels, so the ratio can shift a little by rounding.
    EXPECT_NEAR((double)w0 / h0, (double)w1 / h1, 0.1) << "the aspect stays";
    view->SendMessage(WM_COMMAND, ID_PE_UNDO);
    Pump();
    EXPECT_TRUE(Near(moved, SelectionBox(view), 1)) << "undo takes the resize back";
    Boxes boxes;
    boxes.answers = {IDNO};
    CloseAndWait(host, frame, 1);
}

// The menu bar: Properties and Save only for a file of its own
// (standalone); Image and Filter in both modes.
TEST(PhotoEditor, MenuStatesByMode)
{
    for (int mode : {EDITOR_MODE_STANDALONE, EDITOR_MODE_APPLY}) {
        Host host;
        std::string path = Fresh("plain.jpg", mode == EDITOR_MODE_APPLY ? "menus_apply.jpg" : "menus.jpg");
        CPEFrameWnd* frame = Open(host, path, mode);
        ASSERT_TRUE(frame) << mode;
        CKemToolBar* bar = frame->GetToolBar();
        // The expected state is grey for menus 0 and 1 in apply mode and not grey otherwise: menu
        // 1 is grey in apply mode but not standalone, menu 2 in neither.
        for (UINT i = 0; i < 4; ++i)
            EXPECT_EQ(mode == EDITOR_MODE_APPLY && i < 2, (bar->GetMenuState(i) & MF_GRAYED) != 0)
                << mode << " " << i;
        CloseAndWait(host, frame, 1);
    }
}

TEST(PhotoEditor, EllipticCopyAndPasteKeepTheRegion)
{
    Host host;
    CPEFrameWnd* frame = Open(host, Picture("bmp24.bmp"));
    ASSERT_TRUE(frame);
    CPEEditView* view = frame->GetView();
    view->SetSelectionRegion(CreateEllipticRgn(10, 8, 50, 40), FALSE);
    view->CommitSelection();
    view->SendMessage(WM_COMMAND, ID_PE_COPY);
    // Registering the same name again gives the same format number, so this is the one the editor
    // stored its block under.
    UINT format = RegisterClipboardFormatA("Q7150_CF_POLYGON");
    // Another program may hold the clipboard for a moment, so opening it is tried until it works.
    ASSERT_TRUE(PumpUntil([&] { return OpenClipboard(nullptr) != 0; }));
    // Both handles belong to the clipboard: they are not deleted, and everything is read from them
    // before CloseClipboard.
    HBITMAP copied = (HBITMAP)GetClipboardData(CF_BITMAP);
    HANDLE block = GetClipboardData(format);
    ASSERT_TRUE(copied);
    ASSERT_TRUE(block);
    RECT box;
    HRGN ellipse = CreateEllipticRgn(10, 8, 50, 40);
    GetRgnBox(ellipse, &box);
    BITMAP bm;
    GetObject(copied, sizeof bm, &bm);
    // The copied bitmap is just as large as the region's box, not as the whole picture.
    EXPECT_EQ(box.right - box.left, bm.bmWidth);
    EXPECT_EQ(box.bottom - box.top, bm.bmHeight);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, copied);
    // The corners of the box lie outside the ellipse and must be black, not picture pixels.
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 0, 0));
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, bm.bmWidth - 1, bm.bmHeight - 1));
    SelectObject(dc, old);
    DeleteDC(dc);
    const BYTE* data = (const BYTE*)GlobalLock(block);
    SIZE_T size = GlobalSize(block);
    DWORD n;
    memcpy(&n, data, 4);
    // The block is a count n of four bytes, then n bytes of region data, then 36 zero bytes.
    // GlobalSize may report more than was asked for, hence no exact comparison.
    EXPECT_GE(size, 4 + n + 36);
    for (SIZE_T i = 4 + n; i < 4 + n + 36; ++i)
        ASSERT_EQ(0, data[i]);
    HRGN stored = RegionFromPolygonBlock(data, size);
    GlobalUnlock(block);
    CloseClipboard();
    ASSERT_TRUE(stored);
    // The stored region keeps its place in the picture, so it is compared with the ellipse without
    // any shift.
    EXPECT_TRUE(SameRegion(stored, ellipse));
    DeleteObject(stored);

    view->SendMessage(WM_COMMAND, ID_PE_PASTE);
    HRGN pasted = view->GetImageSelection();
    ASSERT_TRUE(pasted);
    RECT pbox, visible;
    GetRgnBox(pasted, &pbox);
    view->GetGeometry().GetVisibleImageRect(&visible);
    // Paste centres the box across the visible part: with 0 to 64 visible and a box 38 wide, the
    // left edge is 32 - 19 = 13.
    EXPECT_EQ((visible.left + visible.right) / 2 - (box.right - box.left) / 2, pbox.left);
    HRGN moved = CreateRectRgn(0, 0, 0, 0);
    // RGN_COPY ignores the second region. The shift is done on this copy, so only the place may
    // differ between what was copied and what was pasted.
    CombineRgn(moved, ellipse, nullptr, RGN_COPY);
    OffsetRgn(moved, pbox.left - box.left, pbox.top - box.top);
    EXPECT_TRUE(SameRegion(moved, pasted));
    // The tool is in the low word of the mode, so the upper bits are masked off. Pasting has
    // switched to the rectangle tool.
    EXPECT_EQ((DWORD)PE_TOOL_RECT, view->GetToolMode() & 0xFFFF);
    DeleteObject(moved);
    DeleteObject(ellipse);
    Boxes boxes;
    boxes.answers = {IDNO};
    CloseAndWait(host, frame, 1);
}

TEST(PolygonBlock, ForgedBlocksGiveNoRegion)
{
    HRGN ellipse = CreateEllipticRgn(0, 0, 30, 20);
    HGLOBAL good = PolygonBlockOfRegion(ellipse);
    ASSERT_TRUE(good);
    // Both calls lock the same block and give the same address, for the start and the end of the
    // range. Two locks need the two unlocks that follow.
    std::vector<BYTE> bytes((BYTE*)GlobalLock(good), (BYTE*)GlobalLock(good) + GlobalSize(good));
    GlobalUnlock(good);
    GlobalUnlock(good);
    GlobalFree(good);
    DWORD n;
    memcpy(&n, bytes.data(), 4);
    // Gives a copy of the good block with four bytes replaced, so each case is wrong in a single
    // field.
    auto with = [&](size_t at, DWORD value) {
        std::vector<BYTE> b = bytes;
        memcpy(b.data() + at, &value, 4);
        return b;
    };
    const size_t hdr = 4;  // the region data starts after the count
    // The offsets after the count follow RGNDATAHEADER: size at 0, type at 4, number of rectangles
    // at 8. A count of 8 is less than that header's 32 bytes. 0x10000000 rectangles of 16 bytes
    // are 2 to the 32nd, which becomes 0 in 32-bit arithmetic, so a careless size check would let
    // it through.
    const struct { const char* what; std::vector<BYTE> block; bool region; } cases[] = {
        {"as written", bytes, true},
        {"count past the block", with(0, n + 37), false},
        {"count below a header", with(0, 8), false},
        {"header size", with(hdr + 0, 12), false},
        {"header type", with(hdr + 4, 2), false},
        {"rectangles past the count", with(hdr + 8, 0x10000000), false},
        {"no rectangles", with(hdr + 8, 0), false},
        {"cut to the count field", std::vector<BYTE>(bytes.begin(), bytes.begin() + 3), false},
    };
    for (const auto& c : cases) {
        GuardedCopy copy(c.block);
        HRGN r = RegionFromPolygonBlock(copy.Data(), copy.Size());
        EXPECT_EQ(c.region, r != nullptr) << c.what;
        if (r)
            DeleteObject(r);
    }
    // Random damage reads nothing outside the block.
    std::mt19937 rng(34);
    for (int i = 0; i < 300; ++i) {
        GuardedCopy copy(Mutate(bytes, rng));
        // Damaged bytes may still form a valid block, so both results are accepted and a region is
        // simply deleted.
        if (HRGN r = RegionFromPolygonBlock(copy.Data(), copy.Size()))
            DeleteObject(r);
    }
    DeleteObject(ellipse);
}

TEST(ImageFile, Uncompressed32BitBmpWithoutPlugins)
{
    // Of these files only the plain 32-bit one is taken directly. CheckDirectBmp has to turn down
    // the other layouts and the files with false sizes or offsets.
    const struct { const char* name; bool direct; } cases[] = {
        {"bmp32.bmp", true},        {"bmp24.bmp", false},         {"lying_short.bmp", false},
        {"lying_huge.bmp", false},  {"lying_offset.bmp", false},  {"topdown.bmp", false},
    };
    for (const auto& c : cases) {
        CEditImageFile file(nullptr);
        EXPECT_EQ(c.direct, file.CheckDirectBmp(Picture(c.name).c_str()) != 0) << c.name;
    }
    // Round trip: the pixels come back unchanged, through no plug-in.
    CEditImageFile file(nullptr);
    ASSERT_TRUE(file.Open(Picture("bmp32.bmp").c_str()));
    ASSERT_TRUE(file.IsDirectBmp());
    HBITMAP pic = file.LoadPicture(nullptr);
    ASSERT_TRUE(pic);
    DIBSECTION ds;
    ASSERT_TRUE(DibGetSection(pic, &ds));
    std::string out = OutFolder() + "\\roundtrip32.bmp";
    ASSERT_TRUE(file.WriteDirectBmp(out.c_str(), &ds.dsBmih, ds.dsBm.bmBits));
    std::vector<BYTE> a = FileBytes(Picture("bmp32.bmp")), b = FileBytes(out);
    ASSERT_EQ(a.size(), b.size());
    // The pixels start after 14 bytes of file header and 40 of info header, 54 in all. Of the
    // headers just width and height are compared, at 14 + 4 = 18.
    EXPECT_TRUE(std::equal(a.begin() + 54, a.end(), b.begin() + 54));
    EXPECT_EQ(0, memcmp(a.data() + 18, b.data() + 18, 8));  // width, height
    DeleteObject(pic);
    // A picture of 24 bits (rows padded) is written widened to 32; other
    // layouts are refused and the file stays.
    const int w = 5, h = 3;
    // A row of 5 pixels takes 15 bytes and is padded to 16, so the buffer has 48 bytes. With this
    // width, code that forgets the padding shifts the second row.
    std::vector<BYTE> rows24(((w * 3 + 3) & ~3) * h);
    for (size_t i = 0; i < rows24.size(); ++i)
        rows24[i] = (BYTE)(i * 7 + 1);
    BITMAPINFOHEADER bi = {sizeof bi, w, h, 1, 24, BI_RGB};
    std::string narrow = OutFolder() + "\\widened32.bmp";
    ASSERT_TRUE(file.WriteDirectBmp(narrow.c_str(), &bi, rows24.data()));
    std::vector<BYTE> c = FileBytes(narrow);
    // Four bytes per pixel need no padding: 54 + 5 * 3 * 4 = 114 bytes.
    ASSERT_EQ(54u + w * h * 4, c.size());
    // The bit count is 14 bytes into the info header, so at 14 + 14 = 28 in the file.
    EXPECT_EQ(32, *(const WORD*)(c.data() + 28));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(rows24[y * ((w * 3 + 3) & ~3) + x * 3 + k], c[54 + (y * w + x) * 4 + k]) << x << "," << y;
    for (WORD bits : {8, 16, 1}) {
        BITMAPINFOHEADER other = {sizeof other, w, h, 1, bits, BI_RGB};
        SetLastError(0);
        EXPECT_FALSE(file.WriteDirectBmp(narrow.c_str(), &other, rows24.data())) << bits;
        EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
    }
    // The depth of 32 alone is not enough: with BI_BITFIELDS the header is refused too.
    BITMAPINFOHEADER packed = {sizeof packed, w, h, 1, 32, BI_BITFIELDS};
    EXPECT_FALSE(file.WriteDirectBmp(narrow.c_str(), &packed, rows24.data()));
    // After all the refusals the file must still hold the widened picture written before them.
    EXPECT_EQ(c, FileBytes(narrow));
}

TEST(ImageFile, TheEditorsOwnBmpIsSavedInTheChosenFormat)
{
    CEditImageFile file(nullptr);
    ASSERT_TRUE(file.Open(Picture("bmp32.bmp").c_str()));
    HBITMAP pic = file.LoadPicture(nullptr);
    DIBSECTION ds;
    ASSERT_TRUE(DibGetSection(pic, &ds));
    int bmp = file.BmpFormatIndex();
    ASSERT_GE(bmp, 0);
    // The first byte tells the formats apart: a BMP starts with the letters BM, a JPEG with 0xFF.
    // A value of 0 in bits means there is no bit count to check.
    const struct { int format; const char* name; BYTE first; WORD bits; } cases[] = {
        {bmp, "chosen.bmp", 'B', 32},  // written by the editor itself, 32 bits
        {1, "chosen.jpg", 0xFF, 0},    // JPEG through the export plug-in
    };
    for (const auto& c : cases) {
        std::string out = OutFolder() + "\\" + c.name;
        // A file left by an earlier run is removed, so what is read below was written by this
        // call.
        DeleteFileA(out.c_str());
        ASSERT_TRUE(file.WritePicture(c.format, out.c_str(), &ds.dsBmih, ds.dsBm.bmBits, 0)) << c.name;
        std::vector<BYTE> bytes = FileBytes(out);
        ASSERT_GT(bytes.size(), 54u);
        EXPECT_EQ(c.first, bytes[0]) << c.name;
        if (c.bits) {
            WORD bits;
            memcpy(&bits, bytes.data() + 28, 2);
            EXPECT_EQ(c.bits, bits);
        }
    }
    DeleteObject(pic);
}

TEST(ImageFile, AFailedSaveKeepsTheFile)
{
    CEditImageFile file(nullptr);
    ASSERT_TRUE(file.Open(Picture("bmp32.bmp").c_str()));
    HBITMAP pic = file.LoadPicture(nullptr);
    DIBSECTION ds;
    ASSERT_TRUE(DibGetSection(pic, &ds));
    ASSERT_TRUE(file.Init());
    int jpeg = 1;
    // The name steers the case: "bmp" in it picks the direct writer and the others go through the
    // plug-in, while "locked" at its start means an open handle in place of the read-only
    // attribute.
    for (const char* name : {"readonly.bmp", "readonly.jpg", "locked.jpg"}) {
        SCOPED_TRACE(name);
        std::string path = Fresh(strstr(name, "bmp") ? "bmp32.bmp" : "plain.jpg", name);
        std::vector<BYTE> before = FileBytes(path);
        HANDLE lock = INVALID_HANDLE_VALUE;
        if (!strncmp(name, "locked", 6))
            lock = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        else
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
        BOOL ok = strstr(name, "bmp") ? file.WriteDirectBmp(path.c_str(), &ds.dsBmih, ds.dsBm.bmBits)
                                      : file.WritePicture(jpeg, path.c_str(), &ds.dsBmih, ds.dsBm.bmBits, 0);
        EXPECT_FALSE(ok);
        if (lock != INVALID_HANDLE_VALUE)
            CloseHandle(lock);
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(before, FileBytes(path));
    }
    DeleteObject(pic);
}

TEST(ImageFile, CameraJpegSavedUprightWithItsExif)
{
    // The outside tools check the written file (check_saved.sh).
    CEditImageFile file(nullptr);
    std::string source = Fresh("camera6.jpg", "camera6_source.jpg");
    ASSERT_TRUE(file.Open(source.c_str()));
    EXPECT_TRUE(file.GetImageInfo().dwFlags & PLGIIP_INFO_EXIF);
    HBITMAP pic = file.LoadPicture(nullptr);
    ASSERT_TRUE(pic);
    DIBSECTION ds;
    ASSERT_TRUE(DibGetSection(pic, &ds));
    EXPECT_EQ(320, ds.dsBm.bmWidth);
    std::string out = OutFolder() + "\\camera6_saved.jpg";
    DeleteFileA(out.c_str());
    // Written in format 0 with quality 97, unlike the plain JPEG of format 1 used elsewhere.
    ASSERT_TRUE(file.WritePicture(0, out.c_str(), &ds.dsBmih, ds.dsBm.bmBits, 97));
    // After a successful write the object's path is the new file, no longer the source.
    EXPECT_STREQ(out.c_str(), file.GetPath());
    DeleteObject(pic);
}

// Saved over itself in the format it was read in, a camera picture keeps
// what its file held besides the picture (photoeditor_kept_outside_tools);
// saved as plain JPEG, the format chosen says what the file holds.
TEST(ImageFile, CameraJpegSavedOverItselfKeepsWhatItHeld)
{
    std::string saved = Fresh("camera_full6.jpg", "camera_full6_saved.jpg");
    CEditImageFile file(nullptr);
    ASSERT_TRUE(file.Open(saved.c_str()));
    HBITMAP pic = file.LoadPicture(nullptr);
    ASSERT_TRUE(pic);
    DIBSECTION ds;
    ASSERT_TRUE(DibGetSection(pic, &ds));
    // A null path means the file the picture was opened from, here the fresh copy.
    ASSERT_TRUE(file.Save(nullptr, &ds.dsBmih, ds.dsBm.bmBits));
    std::string plain = OutFolder() + "\\camera_full6_plain.jpg";
    DeleteFileA(plain.c_str());
    ASSERT_TRUE(file.WritePicture(1, plain.c_str(), &ds.dsBmih, ds.dsBm.bmBits, 0));
    std::vector<BYTE> written = FileBytes(plain);
    ASSERT_GT(written.size(), 4u);
    // A JPEG starts with two bytes for the start of the image, two for the first segment's marker
    // and two for its length, so that segment's name begins at byte 6.
    EXPECT_EQ(std::string((const char*)&written[6], 4), "JFIF");
    DeleteObject(pic);
}

TEST(ImageFile, QualityAndDepthCodes)
{
    // Pairs of an input and its expected result. Ratios outside 0 to 2 give 0.
    const int quality[][2] = {{0, 97}, {1, 91}, {2, 88}, {3, 0}, {-1, 0}};
    for (const auto& q : quality)
        EXPECT_EQ(q[1], CEditImageFile::QualityOfCompRatio(q[0]));
    // Pairs again; a depth of 36 gives the same code as 24.
    const DWORD depth[][2] = {{1, 0x2}, {4, 0x8}, {8, 0x32}, {15, 0x64}, {16, 0x128}, {24, 0x256}, {32, 0x512},
                              {36, 0x256}};
    for (const auto& d : depth)
        EXPECT_EQ(d[1], CEditImageFile::DepthCode(d[0]));
}

TEST(PrintMatching, TypesAndEnhanceData)
{
    // The type is not the digit in the file name: pim4 gives 2 and pim2 gives 3. Two files can
    // also share a type and still differ in their enhance data, as the y_pim2 rows show.
    const struct { const char* name; bool known; int type; bool enhance; } cases[] = {
        {"x_pim1.jpg", true, 1, false},          {"x_pim4.jpg", true, 2, true},
        {"x_pim2.jpg", true, 3, true},           {"x_pim6.jpg", true, 4, true},
        {"y_pim2_cr1_0221.jpg", true, 3, false}, {"y_pim2_cr0_0221.jpg", true, 3, true},
        {"y_pim2_cr1_0210.jpg", true, 3, true},  {"y_pim6_cr1_0221.jpg", true, 4, false},
        {"plain.jpg", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value that no row expects, so a call that leaves it unset is noticed. It is
        // compared just for files that are recognised.
        int type = -1;
        EXPECT_EQ(c.known, Editor().GetPimFileType(Picture(c.name).c_str(), &type));
        if (c.known) {
            EXPECT_EQ(c.type, type);
        }
        EXPECT_EQ(c.enhance, Editor().IsExistEnhanceData(Picture(c.name).c_str()));
    }
    EXPECT_FALSE(Editor().IsExistEnhanceData(nullptr));
    // The library gets no path of 260 characters or more.
    CPimFile pim;
    ASSERT_TRUE(pim.Initialize());
    // 3 + 250 + 9 = 262 characters, over the limit.
    std::string longPath = "C:\\" + std::string(250, 'a') + "\\pim4.jpg";
    EXPECT_EQ(nullptr, pim.CreateHandle(longPath.c_str()));
    // 3 + 240 + 9 = 252 characters, under the limit. The test never creates this file, so a handle
    // can be had for a path alone.
    std::string fits = "C:\\" + std::string(240, 'a') + "\\pim4.jpg";
    void* handle = pim.CreateHandle(fits.c_str());
    EXPECT_TRUE(handle);
    if (handle)
        pim.DeleteHandle(handle);
}
