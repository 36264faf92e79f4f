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
    size_t n = sizeof(DROPFILES) + 1;
    for (const auto& p : paths)
        n += p.size() + 1;
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
    DROPFILES* df = (DROPFILES*)::GlobalLock(h);
    df->pFiles = sizeof(DROPFILES);
    char* s = (char*)(df + 1);
    for (const auto& p : paths) {
        memcpy(s, p.c_str(), p.size() + 1);
        s += p.size() + 1;
    }
    ::GlobalUnlock(h);
    return h;
}

class CFileDropTarget : public COleDropTarget {
public:
    std::vector<std::string> m_files;
    DWORD m_dwPreferred = 0;
    DWORD m_dwKeysAtEnter = 0;
    CPoint m_ptDrop;
    int m_nLeaves = 0;
    BOOL m_bDraggingAtEnter = FALSE;
    UINT m_cfPreferred = ::RegisterClipboardFormatA(CFSTR_PREFERREDDROPEFFECT);

    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pData, DWORD dwKeyState, CPoint point) override
    {
        m_dwKeysAtEnter = dwKeyState;
        m_bDraggingAtEnter = m_lpDataObject != nullptr;
        return COleDropTarget::OnDragEnter(pWnd, pData, dwKeyState, point);
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* pData, DWORD dwKeyState, CPoint) override
    {
        if (!pData->IsDataAvailable(CF_HDROP))
            return DROPEFFECT_NONE;
        return (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    }
    BOOL OnDrop(CWnd*, COleDataObject* pData, DROPEFFECT, CPoint point) override
    {
        m_ptDrop = point;
        STGMEDIUM stg;
        if (!pData->GetData(CF_HDROP, &stg))
            return FALSE;
        HDROP hDrop = (HDROP)stg.hGlobal;
        UINT n = ::DragQueryFileA(hDrop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; i++) {
            char path[MAX_PATH];
            ::DragQueryFileA(hDrop, i, path, MAX_PATH);
            m_files.push_back(path);
        }
        ::ReleaseStgMedium(&stg);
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
    void SetUp() override { ASSERT_TRUE(AfxOleInit()); }
};

TEST_F(OleDrop, FileListDroppedOnARegisteredWindow)
{
    CWnd wnd;
    ASSERT_TRUE(CreateTopLevel(wnd, 200, 150, WS_POPUP | WS_VISIBLE));
    CFileDropTarget target;
    ASSERT_TRUE(target.Register(&wnd));
    EXPECT_EQ(&target, wnd.m_pDropTarget);

    COleDataSource source;
    source.CacheGlobalData(CF_HDROP, MakeDropFiles({ "C:\\pics\\a.jpg", "C:\\pics\\b.jpg" }));
    HGLOBAL hPref = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
    *(DWORD*)::GlobalLock(hPref) = DROPEFFECT_MOVE;
    ::GlobalUnlock(hPref);
    source.CacheGlobalData((CLIPFORMAT)target.m_cfPreferred, hPref);

    IDropTarget* pTarget = nullptr;
    ASSERT_EQ(S_OK, target.GetControllingUnknown()->QueryInterface(IID_IDropTarget, (void**)&pTarget));
    IDataObject* pData = nullptr;
    ASSERT_EQ(S_OK, source.GetControllingUnknown()->QueryInterface(IID_IDataObject, (void**)&pData));

    POINT ptClient = { 30, 40 };
    wnd.ClientToScreen(&ptClient);
    POINTL pt = { ptClient.x, ptClient.y };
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
    DWORD effect = DROPEFFECT_COPY;
    pTarget->DragEnter(pData, MK_LBUTTON, pt, &effect);
    EXPECT_EQ((DWORD)DROPEFFECT_NONE, effect);
    pTarget->DragLeave();
    EXPECT_EQ(1, target.m_nLeaves);
    EXPECT_EQ(nullptr, target.m_lpDataObject);

    // The registered format reads back through a data object wrapper.
    COleDataObject obj;
    obj.Attach(pData, FALSE);
    EXPECT_TRUE(obj.IsDataAvailable((CLIPFORMAT)cfOwn));
    EXPECT_FALSE(obj.IsDataAvailable(CF_HDROP));
    HGLOBAL hCopy = obj.GetGlobalData((CLIPFORMAT)cfOwn);
    ASSERT_NE(nullptr, hCopy);
    EXPECT_EQ(7u, *(DWORD*)::GlobalLock(hCopy));
    ::GlobalUnlock(hCopy);
    ::GlobalFree(hCopy);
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
    CFileDropTarget target;
    HWND hWnd;
    {
        CWnd wnd;
        ASSERT_TRUE(CreateTopLevel(wnd, 100, 100, WS_POPUP));
        ASSERT_TRUE(target.Register(&wnd));
        hWnd = wnd.m_hWnd;
        wnd.DestroyWindow();
    }
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(nullptr, target.m_hWnd);
}
