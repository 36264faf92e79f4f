// The album's windows in a real frame through the plug-in object: adding
// from the command, the canvas's clicks, drops and drags, the view modes,
// saving and the preview, closing with changes, the editor library; the
// messages the user would see are answered by the test.
#include <gtest/gtest.h>
#include <webalbumui.h>
#include <albumwriter.h>
#include <plgfnc.h>
#include <plghub1.h>
#include <kemdefs.h>
#include <kemeditor.h>
#include <kemlwapi.h>

#include "../../../libs/controls/tests/labelfit.h"

#include <limits.h>
#include <stdio.h>
#include <shlobj.h>
#include <string>
#include <vector>

extern "C" CPBase* GetInstance(PLG_PLGTYPE* type);

namespace {

const std::string FIX = "fixtures\\";

std::string Here()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.rfind('\\'));
}

std::string Full(const std::string& name) { return Here() + "\\fixtures\\" + name; }

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The messages shown, and the answers given in order (IDOK when none is left).
struct Boxes {
    std::vector<std::string> texts;
    std::vector<int> answers;
    static Boxes*& Current()
    {
        static Boxes* current;
        return current;
    }
    static int Answer(CWnd*, const char* text, UINT)
    {
        Boxes* b = Current();
        b->texts.push_back(text);
        size_t i = b->texts.size() - 1;
        return i < b->answers.size() ? b->answers[i] : IDOK;
    }
    Boxes() { Current() = this, SetWebAlbumMessageBox(&Answer); }
    ~Boxes() { SetWebAlbumMessageBox(nullptr), Current() = nullptr; }
    int Count(UINT id) const
    {
        int n = 0;
        for (const std::string& t : texts)
            n += t == (const char*)WebAlbumText(id);
        return n;
    }
};

std::vector<std::pair<std::string, int>>& Opened()
{
    static std::vector<std::pair<std::string, int>> opened;
    return opened;
}

BOOL RecordOpen(const char* path, int show)
{
    Opened().push_back({path, show});
    return TRUE;
}

// A data object holding a block in the canvas's cell format.
LPDATAOBJECT CellData(const void* bytes, SIZE_T size, COleDataSource* source)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
    if (size) {
        void* p = GlobalLock(block);
        memcpy(p, bytes, size);
        GlobalUnlock(block);
    }
    // A block of no bytes: an allocation of one byte shrunk to nothing.
    if (!size)
        block = GlobalReAlloc(block, 0, GMEM_MOVEABLE);
    source->CacheGlobalData((CLIPFORMAT)RegisterClipboardFormatA(WEBALBUM_CELL_FORMAT), block);
    LPDATAOBJECT data = nullptr;
    source->GetControllingUnknown()->QueryInterface(IID_IDataObject, (void**)&data);
    return data;
}

// Writes a bitmap as a 32-bit BMP file, for looking at the drawing.
void SaveBmp(HBITMAP bitmap, const std::string& path)
{
    BITMAP bm;
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm))
        return;
    BITMAPINFOHEADER h = {};
    h.biSize = sizeof h;
    h.biWidth = bm.bmWidth;
    h.biHeight = bm.bmHeight;
    h.biPlanes = 1;
    h.biBitCount = 32;
    std::vector<BYTE> pixels((size_t)bm.bmWidth * bm.bmHeight * 4);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, bitmap, 0, bm.bmHeight, pixels.data(), (BITMAPINFO*)&h, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    BITMAPFILEHEADER f = {};
    f.bfType = 0x4D42;
    f.bfOffBits = sizeof f + sizeof h;
    f.bfSize = f.bfOffBits + (DWORD)pixels.size();
    FILE* out = fopen(path.c_str(), "wb");
    if (!out)
        return;
    fwrite(&f, sizeof f, 1, out);
    fwrite(&h, sizeof h, 1, out);
    fwrite(pixels.data(), pixels.size(), 1, out);
    fclose(out);
}

class TestCanvas : public CWebAlbumCanvas {
public:
    void PretendDrag(int index)
    {
        m_bDragging = TRUE;
        m_nDragIndex = index;
    }
    void EndDrag() { m_bDragging = FALSE; }
};

class Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        OleInitialize(nullptr);
        Opened().clear();
        SetWebAlbumOpener(&RecordOpen);
        m_plugin = (CPFncBase*)GetInstance(nullptr);
        ASSERT_TRUE(m_plugin->Init(nullptr, nullptr, nullptr));
        m_host = CreateWindowA("STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        Close(IDOK);
        DestroyWindow(m_host);
        SetWebAlbumOpener(nullptr);
        m_plugin->Exit();
    }
    // Runs the command with the fixtures and finds its frame.
    CMainFrame* Open(std::vector<std::string> names)
    {
        std::vector<std::string> paths;
        for (const std::string& n : names)
            paths.push_back(Full(n));
        std::vector<const char*> argv;
        for (const std::string& p : paths)
            argv.push_back(p.c_str());
        EXPECT_TRUE(m_plugin->ExecuteCommand(m_host, 0, (int)argv.size(), argv.data(), 0));
        Pump();
        HWND top = nullptr;
        for (HWND w = GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
            CWnd* wnd = CWnd::FromHandlePermanent(w);
            if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CMainFrame)))
                top = w;
        }
        m_frame = top ? (CMainFrame*)CWnd::FromHandlePermanent(top) : nullptr;
        EXPECT_NE(m_frame, nullptr);
        if (m_frame) {
            m_frame->SetWindowPos(nullptr, 0, 0, 1024, 740, SWP_NOZORDER | SWP_NOMOVE);
            Pump();
        }
        return m_frame;
    }
    void Close(int answer)
    {
        if (!m_frame)
            return;
        Boxes boxes;
        boxes.answers = {answer};
        HWND w = m_frame->m_hWnd;
        m_frame->SendMessage(WM_CLOSE);
        Pump();
        if (!IsWindow(w))
            m_frame = nullptr;
    }
    // The client point in the middle of a cell of a shown page.
    CPoint CellPoint(CWebAlbumCanvas* canvas, int page, int position)
    {
        int slot = page - canvas->GetFirstPage();
        const WEBALBUM_CELL* cell = canvas->GetCell(page * canvas->GetCellsPerPage() + position);
        RECT frame = GetSelectionFrame(canvas->GetSlots()[slot], cell->rcCell,
                                       GetSheetSize(canvas->GetPageLayout().nPageWidth,
                                                    canvas->GetPageLayout().nPageHeight).cx);
        return CPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    }
    void Click(CWebAlbumCanvas* canvas, CPoint at, UINT keys = 0)
    {
        canvas->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(at.x, at.y));
        canvas->SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(at.x, at.y));
        Pump();
    }

    CPFncBase* m_plugin = nullptr;
    HWND m_host = nullptr;
    CMainFrame* m_frame = nullptr;
};

}  // namespace

// Pictures are added in order; a movie, a sound and a text file are told
// about once.
TEST_F(Frame, TheCommandAddsThePicturesAndTellsOnce)
{
    Boxes boxes;
    CMainFrame* frame = Open({"small.jpg", "IMG_1.WAV", "notes.txt", "orient6.jpg"});
    ASSERT_TRUE(frame);
    CWebAlbumCanvas* canvas = frame->GetCanvas();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(boxes.Count(10032), 1);
    EXPECT_EQ(canvas->GetImageCount(), 2);
    EXPECT_TRUE(canvas->CellHasImage(0));
    EXPECT_TRUE(canvas->CellHasImage(1));
    EXPECT_TRUE(canvas->GetViewBitmap() != nullptr);
    SaveBmp(canvas->GetViewBitmap(), "out\\canvas_view.bmp");
    // Closing with changes asks; Cancel keeps the frame.
    Close(IDCANCEL);
    EXPECT_TRUE(m_frame != nullptr);
    Close(IDOK);
    EXPECT_TRUE(m_frame == nullptr);
}

TEST_F(Frame, ClicksSelectCellsAndPages)
{
    Boxes boxes;
    CMainFrame* frame = Open({"small.jpg"});
    ASSERT_TRUE(frame);
    CWebAlbumCanvas* canvas = frame->GetCanvas();
    Click(canvas, CellPoint(canvas, 0, 4));
    ASSERT_EQ(canvas->GetSelection().size(), 1u);
    EXPECT_EQ(canvas->GetSelection()[0].nCell, 4);
    EXPECT_FALSE(frame->IsMenuEnabled(1));   // an empty cell: nothing to turn
    EXPECT_FALSE(canvas->IsPageSelection());
    Click(canvas, CellPoint(canvas, 0, 0), MK_CONTROL);
    EXPECT_EQ(canvas->GetSelection().size(), 2u);
    EXPECT_TRUE(frame->IsMenuEnabled(1));   // the picture in cell 0 is the selected one
    Click(canvas, CellPoint(canvas, 0, 0), MK_CONTROL);
    EXPECT_EQ(canvas->GetSelection().size(), 1u);
    EXPECT_FALSE(frame->IsMenuEnabled(1));
    // A click on the page off its cells selects the page; off every page
    // keeps it.
    const RECT& slot = canvas->GetSlots()[0];
    Click(canvas, CPoint(slot.left + (slot.right - slot.left) / 2, slot.bottom - 4));
    EXPECT_TRUE(canvas->IsPageSelection());
    Click(canvas, CPoint(2, 2));
    EXPECT_TRUE(canvas->IsPageSelection());
    // Ctrl+A selects every cell even from a page selection.
    canvas->SetFocus();
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    canvas->SendMessage(WM_KEYDOWN, 'A', 0);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_FALSE(canvas->IsPageSelection());
    EXPECT_EQ((int)canvas->GetSelection().size(), canvas->GetCellCount());
    // Delete empties the selected cells.
    canvas->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(canvas->GetImageCount(), 0);
}

// The title is found where it is drawn.
TEST_F(Frame, TheTitleAndDescriptionAreHit)
{
    CMainFrame* frame = Open({});
    ASSERT_TRUE(frame);
    CWebAlbumCanvas* canvas = frame->GetCanvas();
    const RECT& slot = canvas->GetSlots()[0];
    const RECT& title = canvas->GetTitleRect();
    SIZE sheet = GetSheetSize(canvas->GetPageLayout().nPageWidth, canvas->GetPageLayout().nPageHeight);
    RECT frameRect = GetSelectionFrame(slot, title, sheet.cx);
    int page, cell, onTitle, onDescription;
    EXPECT_EQ(canvas->HitTest((frameRect.left + frameRect.right) / 2, (frameRect.top + frameRect.bottom) / 2, &page,
                              &cell, &onTitle, &onDescription),
              0);
    EXPECT_EQ(onTitle, 1);
    EXPECT_EQ(onDescription, 0);
}

// The replace question names exactly the cells the pictures fill.
TEST_F(Frame, DroppingAsksAboutTheCellsItFills)
{
    Boxes boxes;
    CMainFrame* frame = Open({"base.jpg", "base.jpg", "base.jpg", "base.jpg"});
    ASSERT_TRUE(frame);
    CWebAlbumCanvas* canvas = frame->GetCanvas();
    canvas->ClearCell(1);
    canvas->ClearCell(2);
    // IMG_1.JPG, IMG_1.WAV, IMG_2.JPG on cell 1: cells 1 and 2, both empty:
    // no question, the sound takes no cell and is not told about.
    CStringArray files;
    files.Add(Full("IMG_1.JPG").c_str());
    files.Add(Full("IMG_1.WAV").c_str());
    files.Add(Full("IMG_2.JPG").c_str());
    canvas->AddFiles(files, 1, TRUE, frame);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_TRUE(canvas->CellHasImage(1));
    EXPECT_TRUE(canvas->CellHasImage(2));
    EXPECT_TRUE(canvas->CellHasImage(3));   // left as it was
    EXPECT_EQ(canvas->GetImageCount(), 4);
    // Again on cell 2: cells 2 and 3 hold pictures: asked once; Cancel
    // changes nothing.
    boxes.answers = {IDCANCEL};
    std::string before = canvas->GetCell(2)->lpszSourcePath;
    canvas->AddFiles(files, 2, TRUE, frame);
    EXPECT_EQ(boxes.Count(10001), 1);
    EXPECT_EQ(before, canvas->GetCell(2)->lpszSourcePath);
    // A text file among pictures dropped off the cells: told once, the
    // pictures take the first empty cells.
    boxes.texts.clear();
    boxes.answers.clear();
    CStringArray mixed;
    mixed.Add(Full("notes.txt").c_str());
    mixed.Add(Full("small.jpg").c_str());
    mixed.Add(Full("notes.txt").c_str());
    mixed.Add(Full("small.jpg").c_str());
    canvas->AddFiles(mixed, 0, FALSE, frame);
    EXPECT_EQ(boxes.Count(10032), 1);
    EXPECT_EQ(canvas->GetImageCount(), 6);
    EXPECT_TRUE(canvas->CellHasImage(4));
    EXPECT_TRUE(canvas->CellHasImage(5));
}

// A cell drag is taken only from this canvas's own drag with a block of 4
// bytes naming a cell.
TEST_F(Frame, OnlyOwnCellDragsAreTaken)
{
    CWnd parent;
    parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr);
    TestCanvas own;
    ASSERT_TRUE(own.CreateCanvas(CRect(0, 0, 700, 500), &parent, 1, WS_CHILD | WS_VISIBLE));
    TestCanvas* canvas = &own;
    struct Case {
        std::vector<BYTE> bytes;
        int dragging;   // -1: no drag of ours
        int expected;
    } cases[] = {
        {{}, 3, -1},
        {{3, 0}, 3, -1},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 3, -1},   // -1
        {{0xFF, 0xFF, 0xFF, 0x7F}, 3, -1},   // 2^31 - 1
        {{3, 0, 0, 0}, -1, -1},              // another program's block
        {{3, 0, 0, 0}, 4, -1},               // not the cell being dragged
        {{3, 0, 0, 0}, 3, 3},
    };
    for (const Case& c : cases) {
        COleDataSource source;
        LPDATAOBJECT raw = CellData(c.bytes.data(), c.bytes.size(), &source);
        ASSERT_TRUE(raw);
        COleDataObject data;
        data.Attach(raw, TRUE);
        if (c.dragging >= 0)
            canvas->PretendDrag(c.dragging);
        EXPECT_EQ(canvas->ReadDraggedCell(&data), c.expected) << c.bytes.size() << " " << c.dragging;
        canvas->EndDrag();
    }
    own.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(Frame, ViewModesAndScrolling)
{
    CMainFrame* frame = Open({"small.jpg"});
    ASSERT_TRUE(frame);
    CWebAlbumCanvas* canvas = frame->GetCanvas();
    for (int i = 0; i < 4; ++i)
        canvas->AddPage();
    canvas->UpdateScrollRange();
    canvas->Refresh();
    ASSERT_EQ(canvas->GetPageCount(), 5);
    canvas->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(canvas->GetFirstPage(), 1);
    canvas->SendMessage(WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(canvas->GetFirstPage(), 4);
    // The selected cell on page 0 is not shown: its page becomes the focus
    // of the two-page view.
    canvas->SelectCell(2);
    canvas->SetViewMode(1);
    EXPECT_EQ(canvas->GetFirstPage(), 0);
    // With nothing selected the first shown page stays.
    canvas->SendMessage(WM_VSCROLL, SB_LINEDOWN);
    ASSERT_EQ(canvas->GetFirstPage(), 1);
    canvas->SelectCells({});
    canvas->SetViewMode(0);
    EXPECT_EQ(canvas->GetFirstPage(), 1);
    // The four-page view of three pages leaves the lower right slot empty.
    canvas->SelectPage(4);
    canvas->RemoveSelection();
    canvas->SelectPage(3);
    canvas->RemoveSelection();
    canvas->SelectPage(0);
    canvas->SetViewMode(2);
    EXPECT_EQ(canvas->GetPageCount(), 3);
    EXPECT_FALSE(IsRectEmpty(&canvas->GetSlots()[2]));
    EXPECT_TRUE(IsRectEmpty(&canvas->GetSlots()[3]));
}

// Only an album written whole clears the modified flag; the preview opens
// shown, and only the last preview folder is kept.
TEST_F(Frame, SavingAndConfirming)
{
    Boxes boxes;
    CMainFrame* frame = Open({"small.jpg"});
    ASSERT_TRUE(frame);
    CWebAlbumCanvas* canvas = frame->GetCanvas();
    CWebAlbumSetView* settings = frame->GetSettingsView();
    settings->OnConfirm();
    ASSERT_EQ(Opened().size(), 1u);
    EXPECT_EQ(Opened()[0].second, SW_SHOWNORMAL);
    std::string first = settings->GetPreviewFolder();
    EXPECT_NE(GetFileAttributesA((first + "\\index.html").c_str()), INVALID_FILE_ATTRIBUTES);
    settings->OnConfirm();
    EXPECT_EQ(GetFileAttributesA(first.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(canvas->m_bModified);   // a preview saves nothing

    // A failed write is told and keeps the changes to be asked about; a
    // written album clears them.
    CreateDirectoryA("albums", nullptr);
    CreateDirectoryA("albums\\taken", nullptr);
    EXPECT_FALSE(settings->SaveAlbumTo((Here() + "\\albums\\taken").c_str()));
    EXPECT_EQ(boxes.Count(10095), 1);
    EXPECT_TRUE(canvas->m_bModified);
    RemoveDirectoryA("albums\\taken");
    std::string saved = Here() + "\\albums\\saved";
    CWebAlbumWriter(nullptr, nullptr).DeleteAlbumFolder(saved.c_str());
    EXPECT_TRUE(settings->SaveAlbumTo(saved.c_str()));
    EXPECT_FALSE(canvas->m_bModified);
    EXPECT_EQ(boxes.Count(10095), 1);
    CWebAlbumWriter(nullptr, nullptr).DeleteAlbumFolder(saved.c_str());
}

// Every label of the frame shows its whole text on its one line.
TEST_F(Frame, LabelsHoldTheirTexts)
{
    CMainFrame* frame = Open({"small.jpg"});
    ASSERT_TRUE(frame);
    int labels = 0;
    EXPECT_EQ(LabelsCutOff(frame->m_hWnd, &labels), std::vector<std::string>());
    EXPECT_GE(labels, 5);
}

// A library that loads but is no editor is told about, never called.
TEST_F(Frame, AnEditorWithoutItsExportIsRefused)
{
    Boxes boxes;
    CMainFrame* frame = Open({"small.jpg"});
    ASSERT_TRUE(frame);
    CWebAlbumCanvas* canvas = frame->GetCanvas();
    canvas->SelectCell(0);
    frame->OnEdit();
    EXPECT_EQ(boxes.Count(10046), 1);
    EXPECT_STREQ(canvas->GetEditCopyPath(), "");
}

// The web-site item hands only a web address to the shell.
TEST_F(Frame, TheWebSiteItemOpensOnlyWebAddresses)
{
    CMainFrame* frame = Open({});
    ASSERT_TRUE(frame);
    const char* key = KEM_REGISTRY_KEY "\\" KEM_REGISTRY_SETTING;
    for (const char* value : {"calc.exe", "file:///C:/windows/notepad.exe", "https://example.com/album"}) {
        KemSetRegValue(HKEY_LOCAL_MACHINE, key, "WebPage", value);
        frame->SendMessage(WM_COMMAND, 108);
    }
    HKEY opened;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_SET_VALUE, &opened) == ERROR_SUCCESS) {
        RegDeleteValueA(opened, "WebPage");
        RegCloseKey(opened);
    }
    ASSERT_EQ(Opened().size(), 1u);
    EXPECT_EQ(Opened()[0].first, "https://example.com/album");
    EXPECT_EQ(Opened()[0].second, SW_SHOWNORMAL);
}
