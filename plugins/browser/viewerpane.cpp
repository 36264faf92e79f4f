// The viewer panes: the film strip (a thumbnail pane over the browser's
// catalogue) and the pane that shows the film strip's current file large,
// a picture or a movie with its transport, position and volume, with its
// name and date, zoom buttons, Back and Next with a counter and the slide
// show button.
#include "browser.h"
#include <kemdefs.h>
#include <kemlwapi.h>
#include <kemuictl/draw.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <mbstring.h>

// Lets the user step through the files of a folder and see the current one large. The catalogue's
// hot item is the state both panes share: the film strip turns the catalogue's notifications into
// ShowFile calls, and ShowFile asks for the media kind and brings up the picture view, the movie
// view or neither. The buttons arrive in OnCmdMsg and move the hot item, drive the movie or zoom
// the view. Whenever a view is shown, hidden, moved or zoomed, the clip region has to be rebuilt
// before the pane is repainted. The viewer finds the strip through its splitter parent, so the
// strip has to sit in cell (0, 0).
IMPLEMENT_DYNCREATE(CViewerLeftPaneWnd, CKemThumbnailPaneWnd)
IMPLEMENT_DYNCREATE(CViewerPaneWnd, CKemPaneWnd)

namespace {

const DWORD kButton = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | BS_OWNERDRAW;
// The first number of each pair is the control id that OnCreatePane gives a button and OnCmdMsg
// switches on; the pair of zeros ends the table. Both the pane and the panel get this table,
// because the buttons are divided between them. The slide show button, 111, has no entry.
tagKemToolTipID kTips[] = {{100, 20600}, {101, 20599}, {102, 20217}, {103, 20008}, {104, 20035},
                           {105, 20356}, {106, 20410}, {107, 20534}, {108, 20403}, {109, 20000},
                           {110, 20001}, {112, 20588}, {0, 0}};

// The mark of a picture with a linked sound, right of the file caption.
const tagKemImageListIndex kLinkSoundIcon = {{nullptr, "KEMUIB_ICON24", 0, 0}, 10};

// Shows `view` in place of `other`, which `empty` then empties; true when
// that changed what the pane shows.
template <class Empty>
bool SwapViews(CWnd& view, CWnd& other, Empty empty)
{
    // IsWindowVisible also looks at the parents, so this counts as a change whenever the pane
    // itself is hidden, even if the view has its own visible style.
    bool changed = !view.IsWindowVisible();
    if (changed)
        view.ShowWindow(SW_SHOW);
    // The other view is emptied only when it was on screen, and after it is hidden, so a repeated
    // call for the same kind of file costs nothing and returns false.
    if (other.IsWindowVisible()) {
        other.ShowWindow(SW_HIDE);
        empty();
        changed = true;
    }
    return changed;
}

}  // namespace

// ---------------------------------------------------------------- film strip

CViewerLeftPaneWnd::CViewerLeftPaneWnd() : CKemThumbnailPaneWnd(new CBrowserCatalogCtrl)
{
    // The base class was handed this very object in the initializer list, so the cast only gives
    // the pointer its real type back. Replacing the catalogue in the base class would leave this
    // copy behind.
    m_pBrowserCatalog = (CBrowserCatalogCtrl*)m_pCatalog;
}

// The order matters: while the pane's window goes down, OnNotify may still use the catalogue
// pointer, so the object is deleted last. The catalogue's own window is destroyed separately in
// case it did not go with the pane.
CViewerLeftPaneWnd::~CViewerLeftPaneWnd()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_pBrowserCatalog->GetSafeHwnd())
        m_pBrowserCatalog->DestroyWindow();
    delete m_pBrowserCatalog;
}

// Null without a frame, in browse mode, or when this strip is not the frame's own film strip. Each
// caller has to test the result.
CViewerPaneWnd* CViewerLeftPaneWnd::Viewer()
{
    // The viewer is told only while the frame shows the view layout.
    CMainFrame* frame = CMainFrame::GetCurrent();
    if (!frame || frame->IsBrowseMode() || frame->GetFilmStripPane() != this)
        return nullptr;
    return frame->GetViewerPane();
}

// Makes the file named in the album value "SelectFile" the hot item and then has the viewer show
// the hot item. Returns TRUE only if that file was found, not when PickCurrentItem chose a
// substitute.
BOOL CViewerLeftPaneWnd::SelectStoredFile()
{
    CString name;
    KemGetAlbumValue("SelectFile", name);
    // The name is cleared as soon as it is read, so it counts once; a later refresh of the folder
    // does not jump back to it.
    KemSetAlbumValue("SelectFile", "");
    CBrowserCatalogCtrl* catalog = m_pBrowserCatalog;
    BOOL found = FALSE;
    if (!name.IsEmpty() && catalog->GetSafeHwnd()) {
        CString folder;
        KemGetFolderPath(KEM_FOLDER_CURRENT_FOLDER, folder);
        // Joined without a separator, so the folder path has to end in a backslash for the
        // comparison below to match.
        CString want = folder + name;
        char shortWant[MAX_PATH];
        // Both sides are reduced to their short form, so a long and a short spelling of one file
        // compare equal. The call returns 0 for a file that does not exist, and then the path is
        // compared as it stands.
        if (!::GetShortPathNameA(want, shortWant, MAX_PATH))
            lstrcpynA(shortWant, want, MAX_PATH);
        int index = -1;
        // The records are read under the lock, and only the index is carried out of it. Unlock has
        // to come before the hot item is changed, and every way out of the loop must reach it.
        CKemThumbnailCatalogCtrl::CStoreArray* records = catalog->GetDataStore()->Lock(0);
        for (INT_PTR i = 0; i < records->GetSize() && index < 0; ++i) {
            const char* path = records->GetAt(i).lpszPath;
            if (!path)
                continue;
            char shortPath[MAX_PATH];
            if (!::GetShortPathNameA(path, shortPath, MAX_PATH))
                lstrcpynA(shortPath, path, MAX_PATH);
            if (_mbscmp((const unsigned char*)shortPath, (const unsigned char*)shortWant) == 0)
                index = (int)i;
        }
        catalog->GetDataStore()->Unlock();
        // The index comes from the record array, while the calls below work on the control's
        // items, so it is checked against the item count as well.
        if (index >= 0 && index < catalog->GetItemCount()) {
            catalog->SetHotItem(index);
            catalog->EnsureVisible(index, FALSE);
            catalog->RestartFillUpStoreDataProc();
            found = TRUE;
        }
    }
    if (CViewerPaneWnd* viewer = Viewer()) {
        // Opened in view mode with nothing named: not an empty viewer.
        if (!found)
            PickCurrentItem();
        viewer->ShowFile(-1, FALSE);
    }
    return found;
}

// Makes sure there is a hot item: an existing one is kept, otherwise the first selected item is
// taken, otherwise the first picture. FALSE means that none of these exists, as in an empty
// folder.
BOOL CViewerLeftPaneWnd::PickCurrentItem()
{
    CBrowserCatalogCtrl* catalog = m_pBrowserCatalog;
    if (!catalog->GetSafeHwnd())
        return FALSE;
    if (catalog->GetHotItem() >= 0)
        return TRUE;
    int index = catalog->GetNextItem(-1, KEMIC_SELECTED);
    if (index < 0)
        index = catalog->SearchNextImage(-1);
    if (index < 0 || index >= catalog->GetItemCount())
        return FALSE;
    catalog->SetHotItem(index);
    catalog->EnsureVisible(index, FALSE);
    return TRUE;
}

BOOL CViewerLeftPaneWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        // The base class has to create the window before the panel can be hidden; a result of -1
        // means that creation failed and there is nothing to hide.
        CKemThumbnailPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        if (*pResult != -1)
            ShowPanel(FALSE);
        return TRUE;
    // Only now is the list of files complete enough to look for the stored name. Both messages end
    // here and are not passed to the base class.
    case WM_KEM_FOLDERSEARCHFINISHED:
    case WM_KEM_FOLDERREFRESHED:
        SelectStoredFile();
        *pResult = 0;
        return TRUE;
    }
    return CKemThumbnailPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// Keeps the viewer and the menu bar in step with the catalogue. Nothing is swallowed: after its
// own work each case breaks out of the switch, and the base class gets the notification too.
BOOL CViewerLeftPaneWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* hdr = (NMHDR*)lParam;
    if (hdr && hdr->hwndFrom == m_pBrowserCatalog->GetSafeHwnd()) {
        CMainFrame* frame = CMainFrame::GetCurrent();
        const NMLISTVIEW* nm = (const NMLISTVIEW*)lParam;
        switch (hdr->code) {
        case LVN_DELETEALLITEMS:
        case LVN_DELETEITEM:
            if (frame)
                frame->UpdateMenuBarState();
            // After a single deletion the item's old index may stand for another file, so -1 is
            // passed and ShowFile asks for the hot item afresh.
            if (CViewerPaneWnd* viewer = Viewer())
                viewer->ShowFile(hdr->code == (UINT)LVN_DELETEITEM ? -1 : nm->iItem, FALSE);
            break;
        case LVN_ITEMCHANGED:
            if (frame)
                frame->UpdateMenuBarState();
            // Changes that do not leave the item focused, such as a lost selection, do not reload
            // the viewer.
            if (nm->iItem >= 0 && (nm->uNewState & KEMIC_FOCUSED))
                if (CViewerPaneWnd* viewer = Viewer())
                    viewer->ShowFile(nm->iItem, FALSE);
            break;
        case NM_DBLCLK: {
            CStringArray files;
            m_pBrowserCatalog->GetSelectedFilesArray(files, FALSE);
            // The first selected file decides: the viewer has no view for sounds, so a sound is
            // handed to the catalogue's player instead.
            if (files.GetSize() > 0 && BrowserMediaKind(files[0], PLGMEDIA_SOUND) == PLGMEDIA_SOUND)
                m_pBrowserCatalog->DoManualOperate(KEM_CATOP_SOUNDPLAYER);
            if (m_pBrowserCatalog->GetHotItem() >= 0)
                if (CViewerPaneWnd* viewer = Viewer())
                    viewer->ShowFile(m_pBrowserCatalog->GetHotItem(), TRUE);
            break;
        }
        }
    }
    return CKemThumbnailPaneWnd::OnNotify(wParam, lParam, pResult);
}

// ---------------------------------------------------------------- viewer

CViewerPaneWnd::CViewerPaneWnd() : m_bEnabled(TRUE), m_bUnreadable(FALSE) {}

CViewerPaneWnd::~CViewerPaneWnd() {}

// The casts give null when the parent is not a splitter or when cell (0, 0) holds another kind of
// pane; GetCatalog passes that null on to its callers.
CViewerLeftPaneWnd* CViewerPaneWnd::GetFilmStripPane()
{
    CWnd* splitter = GetParent();
    if (auto* sp = dynamic_cast<CSplitterWnd*>(splitter))
        return dynamic_cast<CViewerLeftPaneWnd*>(sp->GetPane(0, 0));
    return nullptr;
}

CKemThumbnailCatalogCtrl* CViewerPaneWnd::GetCatalog()
{
    CViewerLeftPaneWnd* strip = GetFilmStripPane();
    return strip ? strip->GetCatalog() : nullptr;
}

CKemBitmapButton& CViewerPaneWnd::GetButton(UINT id)
{
    switch (id) {
    case 100: return m_wndZoomOut;
    case 101: return m_wndZoomIn;
    case 102: return m_wndFit;
    case 103: return m_wndActual;
    case 104: return m_wndBack;
    case 106: return m_wndPlay;
    case 107: return m_wndStop;
    case 108: return m_wndPause;
    case 109: return m_wndFrameBack;
    case 110: return m_wndFrameForward;
    case 112: return m_wndVolume;
    }
    // 105 has no case of its own: it and any id not listed above end here, since a reference
    // cannot be null.
    return m_wndNext;
}

// Builds the views, the panel and the controls; -1 reports failure in the way WM_CREATE does. The
// views receive the catalogue here, so the film strip must already be in the splitter when the
// viewer is created.
int CViewerPaneWnd::OnCreatePane()
{
    SetToolTipIDTable(kTips);
    EnableToolTips(TRUE);
    m_wndImage.SetCatalog(GetCatalog());
    if (!m_wndImage.CreateKem(CRect(0, 0, 0, 0), this, (UINT)-1, WS_CHILD))
        return -1;
    m_wndMovie.SetCatalog(GetCatalog());
    m_wndMovie.SetSlider(&m_wndSlider);
    if (!m_wndMovie.CreateKem(CRect(0, 0, 0, 0), this, (UINT)-1, WS_CHILD))
        return -1;
    if (!m_wndPanel.CreateKem(0, 0, 0, this, (UINT)-1, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN))
        return -1;
    // From here on the panel's WM_PAINT can draw the counter through this pointer; while it is
    // null the panel paints as a plain one.
    m_wndPanel.m_pPane = this;
    UINT separator = 80;
    m_wndPanel.SetSeparatorPos(&separator, 1);
    m_wndPanel.SetToolTipIDTable(kTips);
    m_wndPanel.EnableToolTips(TRUE);
    m_wndFit.CreateKem(7, 10, 2, &m_wndPanel, 102, kButton);
    m_wndActual.CreateKem(8, 42, 2, &m_wndPanel, 103, kButton);
    m_wndZoomOut.CreateKem(5, 90, 2, &m_wndPanel, 100, kButton);
    m_wndZoomIn.CreateKem(6, 122, 2, &m_wndPanel, 101, kButton);
    // Back, Next and the slide show button start at x = 0, because their places depend on the
    // width; Layout sets them.
    m_wndBack.CreateKem(15, 0, 2, &m_wndPanel, 104, kButton);
    m_wndNext.CreateKem(22, 0, 2, &m_wndPanel, 105, kButton);
    m_wndSlideShow.CreateKem(BrowserText(20509), CPoint(0, 2), 102, &m_wndPanel, 111, 0x100003, kButton);
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 0, 0}, 60};
    m_wndSlideShow.SetImage(&icon);
    struct {
        CKemBitmapButton* button;
        int cell;
        UINT id;
    } transport[] = {{&m_wndPlay, 0, 106},       {&m_wndPause, 1, 108}, {&m_wndFrameBack, 2, 109},
                     {&m_wndFrameForward, 3, 110}, {&m_wndStop, 4, 107}};
    for (auto& b : transport) {
        tagKemImageListIndex cell = {{nullptr, "KEMUIB_MOVBTN", 52, 20}, b.cell};
        b.button->CreateKem(&cell, 0, 0, this, b.id, kButton);
    }
    m_wndVolume.CreateKem(30, 0, 0, this, 112, kButton);
    m_wndPosition.Create("", WS_CHILD, CRect(0, 0, 0, 0), this, 0xFFFF);
    // The skin's font: the system's is too wide for "00:00:00" in 60 pixels.
    KemGetFont(&m_fontPosition, 12, FW_NORMAL, FALSE);
    // The control keeps only the font's handle, so the font is a member that lives as long as the
    // control and not a local variable.
    m_wndPosition.SetFont(&m_fontPosition, FALSE);
    m_wndMovie.m_pPosText = &m_wndPosition;
    m_wndSlider.CreateKem(CRect(0, 0, 0, 0), this, (UINT)-1, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP);
    m_wndSlider.SetRange(0, 1);
    m_wndSlider.SetPos(0);
    m_wndSlider.SetLineSize(0);
    m_wndSlider.SetPageSize(0);
    // Has to come last, as it hides controls created above; the pane then stays blank until the
    // first ShowFile.
    HideAll();
    return 0;
}

// Places everything from the bottom up: c is the top of the panel and r the top of the transport
// row. With cy = 600 and a panel 36 high, c is 558 and r is 516; the picture then runs from 44 to
// 550 and the movie from 44 to 516. Sizes are held at 0 in a pane too small for them.
void CViewerPaneWnd::Layout(int cx, int cy)
{
    // A WM_SIZE can arrive before the panel exists, and then there is nothing to place.
    if (!m_wndPanel.GetSafeHwnd())
        return;
    CRect panel;
    m_wndPanel.GetWindowRect(&panel);
    int P = panel.Height();
    int c = cy - P - 6;
    int r = c - 42;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    m_wndImage.SetWindowPos(nullptr, 8, 44, std::max(0, cx - 16), std::max(0, c - 52), flags);
    m_wndMovie.SetWindowPos(nullptr, 8, 44, std::max(0, cx - 14), std::max(0, r - 44), flags);
    CWnd* row[] = {&m_wndPlay, &m_wndPause, &m_wndFrameBack, &m_wndFrameForward, &m_wndStop};
    // With cx = 800 the five buttons start at 512, 564, 616, 668 and 720 and the volume button at
    // 770. The slider covers 8 to 433 and the position text 452 to 512, right up to the Play
    // button.
    for (int i = 0; i < 5; ++i)
        row[i]->SetWindowPos(nullptr, cx - 288 + 52 * i, r + 4, 0, 0, flags | SWP_NOSIZE);
    m_wndVolume.SetWindowPos(nullptr, cx - 30, r + 4, 0, 0, flags | SWP_NOSIZE);
    m_wndSlider.SetWindowPos(nullptr, 8, r, std::max(0, cx - 375), 24, flags);
    m_wndPosition.SetWindowPos(nullptr, cx - 348, r + 8, 60, 30, flags);
    m_wndPanel.SetWindowPos(nullptr, 6, c, std::max(0, cx - 14), P, flags);
    // d is the panel's width, and the three buttons below are placed in the panel's own
    // coordinates. With cx = 800, d is 786, Back starts at 321 and Next at 441; the counter goes
    // between them.
    int d = cx - 14;
    CRect show;
    m_wndSlideShow.GetWindowRect(&show);
    m_wndSlideShow.SetWindowPos(nullptr, d - 17 - show.Width(), 2, 0, 0, flags | SWP_NOSIZE);
    m_wndBack.SetWindowPos(nullptr, d / 2 - 72, 2, 0, 0, flags | SWP_NOSIZE);
    m_wndNext.SetWindowPos(nullptr, d / 2 + 48, 2, 0, 0, flags | SWP_NOSIZE);
    UpdateClipRgn();
}

// Rebuilds m_rgnClip from the panel and whichever view is visible; with neither view visible only
// the panel counts. Call it after the views have changed, since it reads their state as it is now.
void CViewerPaneWnd::UpdateClipRgn()
{
    CWnd* view = m_wndImage.IsWindowVisible() ? (CWnd*)&m_wndImage
                 : m_wndMovie.IsWindowVisible() ? (CWnd*)&m_wndMovie
                                                : nullptr;
    CWnd* parts[2] = {&m_wndPanel, view};
    if (HRGN united = UnitedChildShapes(this, parts, 2)) {
        // The old region is deleted first because Attach needs an empty object; after it m_rgnClip
        // owns the new handle. If no region could be made, the old one stays.
        m_rgnClip.DeleteObject();
        m_rgnClip.Attach(united);
    }
}

// The pane's background is painted around the views and the panel only, so
// the controls on it are repainted with it.
void CViewerPaneWnd::RepaintAll()
{
    // This only marks the windows for painting. Code that needs the pane painted at once has to
    // call UpdateWindow afterwards, as ShowMovie does.
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Returns the previous setting so that a caller can put it back. While disabled, ShowFile does
// nothing and what is on screen stays.
BOOL CViewerPaneWnd::EnableView(BOOL enable)
{
    BOOL old = m_bEnabled;
    m_bEnabled = enable;
    return old;
}

// An index of -1 means the hot item. Another index decides only which kind of view is chosen:
// ShowImage, ShowMovie and the caption are not given it, and the caption reads the hot item.
// Returns 1 for any valid index, even if no view can show the file, and 0 otherwise.
int CViewerPaneWnd::ShowFile(int index, BOOL force)
{
    if (!m_bEnabled || !m_hWnd)
        return 0;
    CKemThumbnailCatalogCtrl* catalog = GetCatalog();
    if (!catalog || !catalog->GetSafeHwnd())
        return 0;
    // Done before the index is checked, so the button is also switched off when the last picture
    // has gone.
    m_wndSlideShow.EnableWindow(catalog->SearchNextImage(-1) >= 0);
    if (index == -1)
        index = catalog->GetHotItem();
    if (index < 0 || index >= catalog->GetItemCount()) {
        HideAll();
        m_wndPanel.Invalidate();
        return 0;
    }
    CString path;
    CKemThumbnailCatalogCtrl::GetFilePath(path, catalog->GetItemIDList(index));
    DWORD kind = BrowserMediaKind(path, PLGMEDIA_IMAGE | PLGMEDIA_MOVIE);
    if (kind == PLGMEDIA_IMAGE)
        ShowImage(force);
    else if (kind == PLGMEDIA_MOVIE)
        ShowMovie();
    else {
        HideAll();
        // A file no plug-in takes at all (not a sound, which the views do not
        // show) says so instead of leaving the viewer blank.
        DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
            BrowserMediaKind(path, PLGMEDIA_SOUND) == 0) {
            // Set after HideAll, which clears it. HideAll has also marked the pane for painting,
            // so WM_PAINT uses the flag to draw the notice again over the fresh background.
            m_bUnreadable = TRUE;
            DrawFileCaption();
            DrawUnreadable();
        }
    }
    m_wndPanel.Invalidate();
    return 1;
}

void CViewerPaneWnd::DrawUnreadable()
{
    if (!m_bUnreadable || !m_wndImage.GetSafeHwnd())
        return;
    // The picture view is hidden at this point, but Layout moves it all the same, so its rectangle
    // still marks the middle of the pane.
    CRect area;
    m_wndImage.GetWindowRect(&area);
    ScreenToClient(&area);
    CClientDC dc(this);
    BrowserDrawNotice(dc.m_hDC, area, 10105);
}

void BrowserDrawNotice(HDC dc, const RECT& area, UINT id)
{
    CString text = BrowserText(id);
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    // Falls back to the system's GUI font if the skin gives none. The caller's font is put back at
    // the end; the text colour and background mode stay changed in its device context.
    HGDIOBJ old = ::SelectObject(dc, font && font->GetSafeHandle() ? font->GetSafeHandle() : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    RECT r = area;
    ::DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
}

// The file is loaded before the views are exchanged and before the zoom limits are asked for.
// Going from one picture to the next changes no view, which spares the pane a full repaint.
void CViewerPaneWnd::ShowImage(BOOL force)
{
    m_wndImage.UpdateFile(force);
    DrawFileCaption();
    if (SwapViews(m_wndImage, m_wndMovie, [&] { m_wndMovie.CloseMovie(); })) {
        UpdateClipRgn();
        RepaintAll();
    }
    m_wndZoomIn.ShowWindow(SW_SHOW);
    m_wndZoomOut.ShowWindow(SW_SHOW);
    m_wndZoomIn.EnableWindow(m_wndImage.CanZoomIn());
    m_wndZoomOut.EnableWindow(m_wndImage.CanZoomOut());
    ShowMovieControls(FALSE, FALSE);
}

int CViewerPaneWnd::ShowMovie()
{
    DWORD tracks = 0;
    // The result is a set of bits: 0 means that nothing was opened, and without bit 2 the views
    // and controls are left as they are. So 1 returns early, while 3 goes on to exchange the
    // views.
    int opened = m_wndMovie.OpenCurrentFile(&tracks);
    if (opened == 0)
        return 0;
    if (!(opened & 2))
        return 1;
    DrawFileCaption();
    if (SwapViews(m_wndMovie, m_wndImage, [&] { m_wndImage.Clear(); })) {
        UpdateClipRgn();
        RepaintAll();
    }
    // A track of the kind PLGMIP_TRACK_OTHER takes away the transport controls, and the volume
    // button needs a sound track.
    ShowMovieControls(!(tracks & PLGMIP_TRACK_OTHER), (tracks & PLGMIP_TRACK_SOUND) != 0);
    m_wndZoomIn.ShowWindow(SW_HIDE);
    m_wndZoomOut.ShowWindow(SW_HIDE);
    // The frame, once the pane around it has painted.
    UpdateWindow();
    m_wndMovie.RecalcLayout();
    return 1;
}

void CViewerPaneWnd::ShowMovieControls(BOOL transport, BOOL volume)
{
    CWnd* parts[] = {&m_wndPlay, &m_wndStop, &m_wndPause, &m_wndFrameBack, &m_wndFrameForward, &m_wndPosition,
                     &m_wndSlider};
    // Compares each control's own style and not IsWindowVisible, which would be false for all of
    // them while the pane is hidden. Controls already in the wanted state are not touched.
    for (CWnd* part : parts)
        if (part->GetSafeHwnd() && ((part->GetStyle() & WS_VISIBLE) != 0) != (transport != 0))
            part->ShowWindow(transport ? SW_SHOW : SW_HIDE);
    if (m_wndVolume.GetSafeHwnd())
        m_wndVolume.ShowWindow(volume ? SW_SHOW : SW_HIDE);
}

// Both views are hidden before they are emptied, and the clip region is rebuilt after that, so
// that it covers the panel alone.
void CViewerPaneWnd::HideAll()
{
    m_bUnreadable = FALSE;
    if (!m_wndImage.GetSafeHwnd())
        return;
    if (m_wndMovie.GetSafeHwnd()) {
        m_wndMovie.ShowWindow(SW_HIDE);
        m_wndMovie.CloseMovie();
    }
    m_wndImage.ShowWindow(SW_HIDE);
    m_wndImage.Clear();
    UpdateClipRgn();
    RepaintAll();
    m_wndZoomIn.ShowWindow(SW_HIDE);
    m_wndZoomOut.ShowWindow(SW_HIDE);
    ShowMovieControls(FALSE, FALSE);
}

// Draws the hot item's name, and its date on a second line if it has one, straight into the band
// above the views. ShowFile uses it for an immediate result and WM_PAINT to restore it. With no
// hot item it leaves the band as it is.
void CViewerPaneWnd::DrawFileCaption()
{
    CKemThumbnailCatalogCtrl* catalog = GetCatalog();
    if (!catalog || !m_hWnd)
        return;
    int hot = catalog->GetHotItem();
    if (hot < 0)
        return;
    CKemThumbnailCatalogCtrl::tagStore record = {};
    if (!catalog->GetItemStore(hot, record))
        return;
    CString name;
    CKemThumbnailCatalogCtrl::GetFileName(name, catalog->GetItemIDList(hot));
    CString caption = name;
    CString date = KemGetDateTimeFormat(record.szDate, KEM_DTF_NOTIME);
    if (!date.IsEmpty())
        caption.Format("%s\n%s", (LPCSTR)name, (LPCSTR)date);
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    CRect band(0, 0, client.Width(), 40);
    // The band is filled first, or a shorter caption would leave parts of the previous one
    // standing.
    KemDrawBkGround(&dc, -1, &band, nullptr);
    CFont font;
    KemGetFont(&font, 12, FW_NORMAL, FALSE);
    CFont* old = dc.SelectObject(&font);
    CRect measure(0, 0, client.Width(), 40);
    dc.DrawText(caption, &measure, DT_CALCRECT | DT_NOPREFIX);
    // The text is set against the bottom of the band and ends 42 pixels from the right. In a pane
    // 800 wide, a caption of 120 by 24 fills 638 to 758 across and 16 to 40 down, and the sound
    // mark starts at 758.
    CRect place(client.Width() - 42 - measure.Width(), 40 - measure.Height(), client.Width() - 42, 40);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.DrawText(caption, &place, DT_RIGHT | DT_NOPREFIX);
    dc.SelectObject(old);
    if (record.dwFlags & KEM_STORE_LINKSOUND)
        KemDrawIconImage(&dc, LinkSoundIconRect().TopLeft(), &kLinkSoundIcon);
}

// Serves both the drawing and the mouse click, so the mark and its sensitive area cannot drift
// apart. The 42 has to match the margin in DrawFileCaption.
CRect CViewerPaneWnd::LinkSoundIconRect()
{
    CRect client;
    GetClientRect(&client);
    SIZE size = KemGetImageListIconSize(&kLinkSoundIcon.list);
    CPoint at(client.Width() - 42, 16);
    return CRect(at, size);
}

CString CViewerPaneWnd::CounterText()
{
    CKemThumbnailCatalogCtrl* catalog = GetCatalog();
    int count = catalog && catalog->GetSafeHwnd() ? catalog->GetItemCount() : 0;
    int hot = catalog && catalog->GetSafeHwnd() ? catalog->GetHotItem() : -1;
    CString text;
    // The hot index counts from 0 and its default is -1: index 2 of 12 files gives "3 / 12", no
    // hot item gives "0 / 12", and no catalogue gives "0 / 0".
    text.Format("%d / %d", hot + 1, count);
    return text;
}

// Expects a device context of the panel. The frame is measured from where Back and Next really
// are, so it follows Layout; before the first layout both are at x = 0, the width is negative and
// nothing is drawn.
void CViewerPaneWnd::PaintCounter(CDC* dc)
{
    CRect back, next;
    m_wndBack.GetWindowRect(&back);
    m_wndNext.GetWindowRect(&next);
    m_wndPanel.ScreenToClient(&back);
    m_wndPanel.ScreenToClient(&next);
    CRect panel;
    m_wndPanel.GetClientRect(&panel);
    CRect r(back.right + 14, 5, next.left - 14, panel.Height() - 5);
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    CFont font;
    KemGetFont(&font, 12, FW_NORMAL, FALSE);
    CFont* old = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    CString text = CounterText();
    dc->DrawText(text, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The local font must be out of the device context before it is destroyed at the end of the
    // method.
    dc->SelectObject(old);
    dc->Draw3dRect(&r, RGB(96, 136, 141), RGB(255, 255, 255));
}

bool CViewerPaneWnd::StepCurrent(bool forward)
{
    CKemThumbnailCatalogCtrl* catalog = GetCatalog();
    if (!catalog || !catalog->GetSafeHwnd())
        return false;
    int count = catalog->GetItemCount();
    if (count <= 0)
        return false;
    int hot = catalog->GetHotItem();
    // Steps around the ends: with 5 files, forward from 4 or from no hot item goes to 0, and back
    // from 0 or from none goes to 4. ShowFile is not called here; the film strip does that when
    // the catalogue reports a newly focused item.
    int to = forward ? (hot < 0 || hot >= count - 1 ? 0 : hot + 1) : (hot <= 0 ? count - 1 : hot - 1);
    catalog->SetHotItem(to);
    catalog->EnsureVisible(to, FALSE);
    return true;
}

void CViewerPaneWnd::Back()
{
    if (!StepCurrent(false))
        return;
    RepaintAll();
    m_wndPanel.Invalidate();
}

void CViewerPaneWnd::Next()
{
    if (!StepCurrent(true))
        return;
    if (m_wndImage.IsWindowVisible())
        UpdateClipRgn();
    RepaintAll();
    m_wndPanel.Invalidate();
}

void CViewerPaneWnd::OnVolume()
{
    // A second click while the popup is open must not create it again on the same object.
    if (m_wndVolumePopup.GetSafeHwnd())
        return;
    CRect button;
    m_wndVolume.GetWindowRect(&button);
    // The popup's scroll messages go to the movie view, which turns them
    // into the movie's volume.
    if (!m_wndVolumePopup.CreateKem(CPoint(button.left - 40, button.top - 110), &m_wndMovie, 0, 0))
        return;
    // The movie and the popup start from the same level, on a scale of 0 to 100, so the popup's
    // knob agrees with what is heard.
    int volume = KemGetSoundVolumeLevel();
    m_wndMovie.SetVolume(volume);
    m_wndVolumePopup.SetRange(0, 100);
    m_wndVolumePopup.SetPos(volume, TRUE);
}

void CViewerPaneWnd::OnZoom(UINT id)
{
    // For a movie only fit and actual size have a meaning; the other zoom ids are dropped.
    if (m_wndMovie.IsWindowVisible()) {
        if (id == 102)
            m_wndMovie.FitToWindow();
        else if (id == 103)
            m_wndMovie.ActualSize();
        return;
    }
    if (!m_wndImage.IsWindowVisible())
        return;
    // Holds back drawing while the size and the clip region disagree. No return may be added
    // before UnlockWindowUpdate, or the pane would stay frozen.
    LockWindowUpdate();
    switch (id) {
    case 101: m_wndImage.ZoomIn(); break;
    case 100: m_wndImage.ZoomOut(); break;
    case 102: m_wndImage.FitToWindow(); break;
    case 103: m_wndImage.ActualSize(); break;
    }
    UpdateClipRgn();
    UnlockWindowUpdate();
    m_wndImage.Invalidate();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    m_wndZoomIn.EnableWindow(m_wndImage.CanZoomIn());
    m_wndZoomOut.EnableWindow(m_wndImage.CanZoomOut());
}

BOOL CViewerPaneWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // All the ids from 100 to 112 end here with TRUE, even when there was nothing to do; 100 to
    // 103 reach OnZoom through the default case. Other codes for the same ids go on to the base
    // class.
    if (nCode == CN_COMMAND && nID >= 100 && nID <= 112) {
        switch (nID) {
        case 104: Back(); break;
        case 105: Next(); break;
        case 106: m_wndMovie.Play(); break;
        case 107: m_wndMovie.Stop(); break;
        case 108: m_wndMovie.Pause(); break;
        case 109: m_wndMovie.StepBack(); break;
        case 110: m_wndMovie.StepForward(); break;
        case 112: OnVolume(); break;
        case 111: {
            CKemThumbnailCatalogCtrl* catalog = GetCatalog();
            if (catalog && catalog->GetItemCount() > 0)
                CFullScreenViewWnd::Open(this);
            break;
        }
        default: OnZoom(nID); break;
        }
        return TRUE;
    }
    return CKemPaneWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CViewerPaneWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        *pResult = KemCreatePane(this, message, wParam, lParam, [&] { return OnCreatePane(); });
        return TRUE;
    case WM_SIZE:
        *pResult = DefWindowProc(message, wParam, lParam);
        // The children are placed after the default handling, from the client size that the
        // message carries.
        Layout(LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_PAINT:
        // The pane's own painting validates the window; the caption is
        // drawn over it.
        if (!CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult))
            *pResult = DefWindowProc(message, wParam, lParam);
        DrawFileCaption();
        DrawUnreadable();
        return TRUE;
    // The coordinates go through short so that negative ones stay negative. The click is passed on
    // to the base class in either case.
    case WM_LBUTTONDOWN:
        // The linked-sound mark plays the picture's sound, or stops it.
        if (LinkSoundIconRect().PtInRect(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)))) {
            CKemThumbnailCatalogCtrl* catalog = GetCatalog();
            CKemThumbnailCatalogCtrl::tagStore record = {};
            int hot = catalog && catalog->GetSafeHwnd() ? catalog->GetHotItem() : -1;
            // The rectangle is there whether or not the mark is drawn, so the record's flag is
            // checked before anything is played.
            if (hot >= 0 && catalog->GetItemStore(hot, record) && (record.dwFlags & KEM_STORE_LINKSOUND))
                catalog->DoManualOperate(KEM_CATOP_PLAYLINKSOUND);
        }
        break;
    case WM_SHOWWINDOW:
        // Hidden, the views hide; the movie stays open.
        if (!wParam && m_wndImage.GetSafeHwnd()) {
            m_wndImage.ShowWindow(SW_HIDE);
            m_wndMovie.ShowWindow(SW_HIDE);
        }
        break;
    case WM_HSCROLL:
        if ((HWND)lParam == m_wndSlider.GetSafeHwnd()) {
            // Negative positions are held at 0; cast directly, -1 would become 4294967295.
            m_wndMovie.SeekTo((DWORD)std::max(0, m_wndSlider.GetPos()));
            *pResult = 0;
            return TRUE;
        }
        break;
    }
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// The panel paints itself first, which also validates it, and the counter is then drawn on top;
// the other way round the background would cover it.
BOOL CViewerPanel::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_PAINT && m_pPane) {
        if (!CKemPanel::OnWndMsg(message, wParam, lParam, pResult))
            *pResult = DefWindowProc(message, wParam, lParam);
        CClientDC dc(this);
        m_pPane->PaintCounter(&dc);
        return TRUE;
    }
    return CKemPanel::OnWndMsg(message, wParam, lParam, pResult);
}
