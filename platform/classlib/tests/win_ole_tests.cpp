// OLE drag and drop within the process: a data source with a file list
// dropped on a registered drop target.
#include <gtest/gtest.h>
#include "win_util.h"
#include <shlobj.h>
#include <string>
#include <vector>

// A CF_HDROP block listing the paths.
static HGLOBAL MakeDropFiles(const std::vector<std::string>& paths)
{
    // The extra byte is the empty string that ends the list. For the two 13-character paths of the
    // first test the size is sizeof(DROPFILES) + 1 + 14 + 14.
    size_t n = sizeof(DROPFILES) + 1;
    for (const auto& p : paths)
        n += p.size() + 1;
    // Zero filling matters twice: fWide stays 0, so the paths are read as ANSI, and the last byte
    // stays 0 as the end of the list.
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
    DROPFILES* df = (DROPFILES*)::GlobalLock(h);
    // An offset from the start of the block, not a pointer.
    df->pFiles = sizeof(DROPFILES);
    char* s = (char*)(df + 1);
    for (const auto& p : paths) {
        // Each copy takes its terminating null along, so s ends up where the next path starts or,
        // after the last one, on the closing zero byte.
        memcpy(s, p.c_str(), p.size() + 1);
        s += p.size() + 1;
    }
    ::GlobalUnlock(h);
    return h;
}

// Keeps what the drag callbacks were given, so that a test can call IDropTarget directly and
// compare afterwards. OnDragOver picks the effect from the data and the keys, and OnDrop copies
// the file list out.
class CFileDropTarget : public COleDropTarget {
public:
    std::vector<std::string> m_files;
    DWORD m_dwPreferred = 0;
    DWORD m_dwKeysAtEnter = 0;
    CPoint m_ptDrop;
    int m_nLeaves = 0;
    // Tells whether m_lpDataObject was already set when OnDragEnter ran; the tests also check that
    // it is null again after a drop or a leave.
    BOOL m_bDraggingAtEnter = FALSE;
    // Registering the same name gives the same id, and the test stores its data under this member
    // so that source and target agree on the format.
    UINT m_cfPreferred = ::RegisterClipboardFormatA(CFSTR_PREFERREDDROPEFFECT);

    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pData, DWORD dwKeyState, CPoint point) override
    {
        m_dwKeysAtEnter = dwKeyState;
        m_bDraggingAtEnter = m_lpDataObject != nullptr;
        return COleDropTarget::OnDragEnter(pWnd, pData, dwKeyState, point);
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* pData, DWORD dwKeyState, CPoint) override
    {
        // Without a file list the drag is refused whatever keys are down.
        if (!pData->IsDataAvailable(CF_HDROP))
            return DROPEFFECT_NONE;
        // Ctrl asks for a copy, anything else for a move. The answer may lie outside what the
        // source allows: a move returned when only copy is offered must reach the caller as a
        // copy.
        return (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    }
    BOOL OnDrop(CWnd*, COleDataObject* pData, DROPEFFECT, CPoint point) override
    {
        m_ptDrop = point;
        STGMEDIUM stg;
        if (!pData->GetData(CF_HDROP, &stg))
            return FALSE;
        // For CF_HDROP the medium's global handle is itself the HDROP.
        HDROP hDrop = (HDROP)stg.hGlobal;
        // The index 0xFFFFFFFF asks for the number of files instead of a path.
        UINT n = ::DragQueryFileA(hDrop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; i++) {
            char path[MAX_PATH];
            ::DragQueryFileA(hDrop, i, path, MAX_PATH);
            // Copied into a string, so the list stays valid once the medium is released.
            m_files.push_back(path);
        }
        ::ReleaseStgMedium(&stg);
        // The preferred effect is optional: without it m_dwPreferred keeps its value and the drop
        // still succeeds. The handle returned belongs to this method, which frees it.
        HGLOBAL hPref = pData->GetGlobalData((CLIPFORMAT)m_cfPreferred);
        if (hPref) {
            m_dwPreferred = *(DWORD*)::GlobalLock(hPref);
            ::GlobalUnlock(hPref);
            ::GlobalFree(hPref);
        }
        return TRUE;
    }
    void OnDragLeave(CWnd*) override { ++m_nLeaves; }
};

class OleDrop : public ::testing::Test {
protected:
    // Registering a drop target needs OLE initialised on the thread. A failed ASSERT here keeps
    // the test body from running.
    void SetUp() override { ASSERT_TRUE(AfxOleInit()); }
};

// Plays the part of OLE by calling DragEnter, DragOver and Drop in the order of a real drag,
// without any mouse input.
TEST_F(OleDrop, FileListDroppedOnARegisteredWindow)
{
    CWnd wnd;
    ASSERT_TRUE(CreateTopLevel(wnd, 200, 150, WS_POPUP | WS_VISIBLE));
    CFileDropTarget target;
    ASSERT_TRUE(target.Register(&wnd));
    EXPECT_EQ(&target, wnd.m_pDropTarget);

    COleDataSource source;
    // The source takes over the block, so the test doesn't free it.
    source.CacheGlobalData(CF_HDROP, MakeDropFiles({ "C:\\pics\\a.jpg", "C:\\pics\\b.jpg" }));
    HGLOBAL hPref = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
    *(DWORD*)::GlobalLock(hPref) = DROPEFFECT_MOVE;
    ::GlobalUnlock(hPref);
    source.CacheGlobalData((CLIPFORMAT)target.m_cfPreferred, hPref);

    IDropTarget* pTarget = nullptr;
    // Each QueryInterface adds a reference, which the Release calls at the end give back.
    ASSERT_EQ(S_OK, target.GetControllingUnknown()->QueryInterface(IID_IDropTarget, (void**)&pTarget));
    IDataObject* pData = nullptr;
    ASSERT_EQ(S_OK, source.GetControllingUnknown()->QueryInterface(IID_IDataObject, (void**)&pData));

    // IDropTarget takes screen coordinates while the callbacks get client ones. The borderless
    // window stands at (10, 10), so (30, 40) goes in as (40, 50) and must come out in OnDrop as
    // (30, 40).
    POINT ptClient = { 30, 40 };
    wnd.ClientToScreen(&ptClient);
    POINTL pt = { ptClient.x, ptClient.y };
    // In and out parameter: the allowed effects go in and the chosen one comes back, so it is set
    // again before each call.
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(S_OK, pTarget->DragEnter(pData, MK_LBUTTON, pt, &effect));
    EXPECT_EQ((DWORD)DROPEFFECT_MOVE, effect);
    EXPECT_TRUE(target.m_bDraggingAtEnter);
    EXPECT_EQ((DWORD)MK_LBUTTON, target.m_dwKeysAtEnter);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(S_OK, pTarget->DragOver(MK_LBUTTON | MK_CONTROL, pt, &effect));
    EXPECT_EQ((DWORD)DROPEFFECT_COPY, effect);
    // Move is not allowed by this source: copy stands in for it.
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(S_OK, pTarget->DragOver(MK_LBUTTON, pt, &effect));
    EXPECT_EQ((DWORD)DROPEFFECT_COPY, effect);

    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(S_OK, pTarget->Drop(pData, 0, pt, &effect));
    EXPECT_EQ((DWORD)DROPEFFECT_MOVE, effect);
    ASSERT_EQ(2u, target.m_files.size());
    EXPECT_EQ("C:\\pics\\a.jpg", target.m_files[0]);
    EXPECT_EQ("C:\\pics\\b.jpg", target.m_files[1]);
    EXPECT_EQ((DWORD)DROPEFFECT_MOVE, target.m_dwPreferred);
    EXPECT_EQ(CPoint(30, 40), target.m_ptDrop);
    EXPECT_EQ(nullptr, target.m_lpDataObject);

    pData->Release();
    pTarget->Release();
}

// A source with only a private format must be refused. The same source then serves to test reading
// and listing formats through COleDataObject.
TEST_F(OleDrop, DataWithoutFilesIsRefusedAndLeaveIsReported)
{
    CWnd wnd;
    ASSERT_TRUE(CreateTopLevel(wnd, 100, 100, WS_POPUP));
    CFileDropTarget target;
    ASSERT_TRUE(target.Register(&wnd));
    COleDataSource source;
    UINT cfOwn = ::RegisterClipboardFormatA("LM40 FNP_WebAlbum");
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
    *(DWORD*)::GlobalLock(h) = 7;
    ::GlobalUnlock(h);
    source.CacheGlobalData((CLIPFORMAT)cfOwn, h);

    IDropTarget* pTarget = nullptr;
    target.GetControllingUnknown()->QueryInterface(IID_IDropTarget, (void**)&pTarget);
    IDataObject* pData = nullptr;
    source.GetControllingUnknown()->QueryInterface(IID_IDataObject, (void**)&pData);
    POINTL pt = { 0, 0 };
    // Copy is allowed, so DROPEFFECT_NONE can only come from the target's refusal.
    DWORD effect = DROPEFFECT_COPY;
    pTarget->DragEnter(pData, MK_LBUTTON, pt, &effect);
    EXPECT_EQ((DWORD)DROPEFFECT_NONE, effect);
    pTarget->DragLeave();
    EXPECT_EQ(1, target.m_nLeaves);
    EXPECT_EQ(nullptr, target.m_lpDataObject);

    // The registered format reads back through a data object wrapper.
    COleDataObject obj;
    // FALSE leaves the reference with the test, which releases pData itself after Detach.
    obj.Attach(pData, FALSE);
    EXPECT_TRUE(obj.IsDataAvailable((CLIPFORMAT)cfOwn));
    EXPECT_FALSE(obj.IsDataAvailable(CF_HDROP));
    // Returns a block of the caller's own, freed below.
    HGLOBAL hCopy = obj.GetGlobalData((CLIPFORMAT)cfOwn);
    ASSERT_NE(nullptr, hCopy);
    EXPECT_EQ(7u, *(DWORD*)::GlobalLock(hCopy));
    ::GlobalUnlock(hCopy);
    ::GlobalFree(hCopy);
    // Exactly one format was cached, so the first GetNextFormat must give it and the second must
    // fail.
    obj.BeginEnumFormats();
    FORMATETC fe;
    ASSERT_TRUE(obj.GetNextFormat(&fe));
    EXPECT_EQ(cfOwn, fe.cfFormat);
    EXPECT_FALSE(obj.GetNextFormat(&fe));
    obj.Detach();
    pData->Release();
    pTarget->Release();
}

TEST_F(OleDrop, DestroyingTheWindowRevokesTheTarget)
{
    // Declared outside the block so that it outlives the window and can still be examined.
    CFileDropTarget target;
    HWND hWnd;
    {
        CWnd wnd;
        ASSERT_TRUE(CreateTopLevel(wnd, 100, 100, WS_POPUP));
        ASSERT_TRUE(target.Register(&wnd));
        // Saved now because the CWnd no longer holds the handle after DestroyWindow.
        hWnd = wnd.m_hWnd;
        wnd.DestroyWindow();
    }
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(nullptr, target.m_hWnd);
}

// --- a real drag, driven by injected mouse and key input -----------------------------

namespace {

void MoveMouse(int x, int y)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // Absolute input runs from 0 to 65535 across the primary screen, whatever its size. On a
    // screen 1920 pixels wide, x = 140 gives 140 * 65535 / 1919 = 4781. Multiplying first keeps
    // the precision of the integer division.
    in.mi.dx = x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &in, sizeof(in));
}

// Carries no position: the button acts wherever the last MoveMouse left the cursor.
void Button(DWORD flag)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flag;
    ::SendInput(1, &in, sizeof(in));
}

void Key(WORD vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &in, sizeof(in));
}

HGLOBAL TextBlock(const char* text)
{
    // Counts the terminating null, as CF_TEXT readers rely on it for the length.
    size_t n = strlen(text) + 1;
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, n);
    memcpy(::GlobalLock(h), text, n);
    ::GlobalUnlock(h);
    return h;
}

class CTextDropTarget : public COleDropTarget {
public:
    std::string m_text;
    int m_nDrops = 0;
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* pData, DWORD, CPoint) override
    {
        // Ignores the keys, so a completed drag must report a copy even though the source also
        // allows a move.
        return pData->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    BOOL OnDrop(CWnd*, COleDataObject* pData, DROPEFFECT, CPoint) override
    {
        // Counted before the data is fetched, so a drop that yields no text still shows up.
        ++m_nDrops;
        HGLOBAL h = pData->GetGlobalData(CF_TEXT);
        if (!h)
            return FALSE;
        m_text = (const char*)::GlobalLock(h);
        ::GlobalUnlock(h);
        ::GlobalFree(h);
        return TRUE;
    }
};

// Replaces the offered text the first time it is asked to go on; cancels
// by itself after cancelAfter calls when that is set.
class CReplacingSource : public COleDropSource {
public:
    // Not owned. Must be set before the drag starts, as the first QueryContinueDrag uses it
    // unchecked.
    COleDataSource* m_pData = nullptr;
    int m_nCalls = 0;
    int m_nCancelAfter = 0;
    SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState) override
    {
        // Caching the same format again replaces the first text. The target reads its data only at
        // the drop, so it must see the new one.
        if (++m_nCalls == 1)
            m_pData->CacheGlobalData(CF_TEXT, TextBlock("replaced while dragging"));
        // Zero turns the limit off; with 3 the third call cancels.
        if (m_nCancelAfter && m_nCalls >= m_nCancelAfter)
            return DRAGDROP_S_CANCEL;
        // The base class decides on Escape and on the released button.
        return COleDropSource::QueryContinueDrag(bEscapePressed, dwKeyState);
    }
};

enum class Ending { release, escape, none };

// Moves the mouse along the line given and ends the gesture as asked.
DWORD WINAPI DriveDrag(LPVOID p)
{
    // The rectangle is only a pair of points: left and top give the start, right and bottom the
    // end.
    auto* args = (std::pair<CRect, Ending>*)p;
    CRect a = args->first;
    ::Sleep(150);
    for (int i = 1; i <= 10; i++) {
        // Ten equal steps: from (140, 140) to (500, 140) x goes 176, 212 and so on up to 500.
        MoveMouse(a.left + (a.right - a.left) * i / 10, a.top + (a.bottom - a.top) * i / 10);
        ::Sleep(30);
    }
    ::Sleep(100);
    if (args->second == Ending::escape) {
        Key(VK_ESCAPE, false);
        ::Sleep(30);
        Key(VK_ESCAPE, true);
        ::Sleep(100);
    }
    // Done for every ending, since an injected press would otherwise stay down into the next case.
    Button(MOUSEEVENTF_LEFTUP);
    // The thread owns the pair allocated by DragBetween.
    delete args;
    return 0;
}

// Presses the left button over `from`, then on another thread moves to the
// target window's middle and ends the gesture as asked, while this thread
// runs the drag.
DROPEFFECT DragBetween(CWnd& from, CWnd& to, COleDataSource& data, COleDropSource* source, Ending ending)
{
    CRect a, b;
    from.GetWindowRect(&a);
    to.GetWindowRect(&b);
    MoveMouse(a.CenterPoint().x, a.CenterPoint().y);
    PumpFor(50);
    Button(MOUSEEVENTF_LEFTDOWN);
    PumpFor(50);
    // Started before DoDragDrop, which blocks this thread until the drag ends and so leaves it
    // unable to inject the moves.
    HANDLE driver = ::CreateThread(nullptr, 0, DriveDrag, new std::pair<CRect, Ending>(CRect(a.CenterPoint(), b.CenterPoint()), ending), 0, nullptr);
    DROPEFFECT effect = data.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr, source);
    ::WaitForSingleObject(driver, 5000);
    ::CloseHandle(driver);
    PumpFor(50);
    return effect;
}

}  // namespace

TEST_F(OleDrop, RealDragDeliversDataReplacedBySourceAndHonoursCancels)
{
    CWnd from, to;
    // Topmost and side by side without overlap, so that the cursor meets these two windows at
    // their centres, (140, 140) and (500, 140).
    ASSERT_TRUE(from.CreateEx(WS_EX_TOPMOST, nullptr, "from", WS_POPUP | WS_VISIBLE, 40, 40, 200, 200, nullptr, nullptr));
    ASSERT_TRUE(to.CreateEx(WS_EX_TOPMOST, nullptr, "to", WS_POPUP | WS_VISIBLE, 400, 40, 200, 200, nullptr, nullptr));
    CTextDropTarget target;
    ASSERT_TRUE(target.Register(&to));
    PumpFor(100);

    struct Case {
        Ending ending;
        int cancelAfter;
        DROPEFFECT expected;
        const char* text;   // what the target receives, or null for no drop
    } cases[] = {
        {Ending::release, 0, DROPEFFECT_COPY, "replaced while dragging"},
        {Ending::escape, 0, DROPEFFECT_NONE, nullptr},
        {Ending::none, 3, DROPEFFECT_NONE, nullptr},
    };
    for (const Case& c : cases) {
        // A new source for each case, so the text starts out unreplaced and the call count at
        // zero. The target is shared and has to be reset by hand.
        COleDataSource data;
        data.CacheGlobalData(CF_TEXT, TextBlock("offered at the start"));
        CReplacingSource source;
        source.m_pData = &data;
        source.m_nCancelAfter = c.cancelAfter;
        target.m_text.clear();
        target.m_nDrops = 0;
        DROPEFFECT effect = DragBetween(from, to, data, &source, c.ending);
        EXPECT_EQ(c.expected, effect) << (int)c.ending;
        EXPECT_GT(source.m_nCalls, 0);
        if (c.text) {
            EXPECT_EQ(1, target.m_nDrops);
            EXPECT_EQ(c.text, target.m_text);
        } else {
            EXPECT_EQ(0, target.m_nDrops);
        }
    }
    // Done while the window still exists, as the registration is tied to its handle.
    target.Revoke();
    from.DestroyWindow();
    to.DestroyWindow();
}
