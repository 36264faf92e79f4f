/*
 * Runs the setting pane of the template modes: a catalogue of templates and commands that edit the
 * texts, stamps, frames and background of the page. The pane reaches the page window through the
 * main frame above it and gives up quietly when either is absent. Choosing a catalogue item hands
 * its record to the page; a command shows a dialog, passes the result to the page's object manager
 * and then pushes the mode settings through the frame. The view owns the template records while
 * the catalogue and the page only refer to them, so a reload has to keep the old records until the
 * page has let go of them.
 */
#include "tmplset.h"
#include "dialogform.h"
#include "imgutil.h"
#include "matdlg.h"
#include "textdlg.h"
#include "tmplpage.h"
#include <kemgloss.h>
#include <kemuictl/draw.h>
#include <kemuifrw/global.h>

IMPLEMENT_DYNCREATE(CTmplPrintSettingView, CPrintSettingView)

namespace {
const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

// The material dialog opened on the object's material (without an object,
// on none); after OK the material chosen, FALSE on Cancel.
template <class Object>
BOOL ChooseMaterial(CMaterialDlg& dialog, Object* existing, CString* path, int* category)
{
    if (existing) {
        CString current;
        int currentCategory = 255;
        existing->GetMaterial(&current, &currentCategory);
        dialog.SetSelection(current, currentCategory);
    }
    // The output arguments are written only after OK, so on Cancel the caller's path and category
    // keep the values they had.
    if (dialog.DoModal() != IDOK)
        return FALSE;
    dialog.GetSelection(path, category);
    return TRUE;
}
}  // namespace

// Passes the known type codes through unchanged and turns any other into 255, the value the view
// also starts with as its template type. For example 22 stays 22, while 16 gives 255.
int MapTemplateTypeCode(int type)
{
    switch (type) {
    case 11: case 12: case 13: case 14: case 15:
    case 21: case 22: case 29: case 30: case 60:
        return type;
    }
    return 255;
}

// ---- Catalogue ------------------------------------------------------------------

TEMPLATE_INFO* CTemplateCatalogCtrl::GetTemplateAt(int item)
{
    // The item data, not the item position, is the index into the template array, because
    // ReloadTemplates leaves out records that don't match. Both the position and the stored index
    // are range checked, so a stale item gives NULL instead of a read past the array.
    if (!m_pTemplates || item < 0 || item >= GetItemCount())
        return NULL;
    DWORD index = GetItemData(item);
    return index < (DWORD)m_pTemplates->GetSize() ? (TEMPLATE_INFO*)(*m_pTemplates)[index] : NULL;
}

int CTemplateCatalogCtrl::InsertItem(int nIndex, tagKemICItem item, BOOL bRedraw)
{
    // The record is looked up through the data of the item being inserted, since the item is not
    // in the control yet and GetTemplateAt could not find it. Without a record or a sample name
    // the item simply has no picture.
    const TEMPLATE_INFO* record =
        m_pTemplates && item.dwData < (DWORD)m_pTemplates->GetSize() ? (TEMPLATE_INFO*)(*m_pTemplates)[item.dwData]
                                                                     : NULL;
    if (nIndex < 0)
        return -1;
    HBITMAP sample = NULL;
    if (record && record->szSampleImageName[0]) {
        int w = 0, h = 0;
        sample = LoadLibraryBitmap(record->szPath, record->szSampleImageName, &w, &h);
    }
    // The pictures are kept by item position. A slot that is already filled is overwritten, not
    // shifted, so items are expected in ascending order from 0, as ReloadTemplates inserts them.
    // The old bitmap is deleted first, or its GDI handle would leak.
    if ((size_t)nIndex >= m_bitmaps.size())
        m_bitmaps.resize(nIndex + 1, NULL);
    else if (m_bitmaps[nIndex])
        DeleteObject(m_bitmaps[nIndex]);
    m_bitmaps[nIndex] = sample;
    return CPrintCatalogCtrl::InsertItem(nIndex, item, bRedraw);
}

void CTemplateCatalogCtrl::ChooseItem(int item)
{
    SetItemFocus(item);
    SetItemSingleSelect(item);
    EnsureVisible(item, FALSE);
}

// Applies the chosen record to the page. The template goes first, then the record's orientation,
// and the page count is fitted last because the number of cells on a page comes from the template.
// Returns FALSE and changes nothing when the record or the page window can't be found.
BOOL CTemplateCatalogCtrl::OnItemChosen(int index)
{
    TEMPLATE_INFO* record = GetTemplateAt(index);
    CTmplPrintMainFrame* frame = dynamic_cast<CTmplPrintMainFrame*>(FrameAbove(this));
    CTmplPrintPageWnd* page = frame ? dynamic_cast<CTmplPrintPageWnd*>(frame->GetPageWnd()) : NULL;
    if (!record || !page)
        return FALSE;
    page->SetTemplate(record);
    page->SetOrientation(record->nOrientation);
    page->FitPageCount();
    frame->SetModified(TRUE);
    return TRUE;
}

// ---- Setting view ---------------------------------------------------------------

CTmplPrintSettingView::CTmplPrintSettingView()
    : m_nOrientation(DMORIENT_LANDSCAPE), m_nTemplateType(255), m_modeSettings(), m_bInitialized(0),
      m_bScreenMode(0)
{
    // The catalogue keeps referring to this array, so reloading changes the contents of
    // m_templates in place and never swaps the array itself.
    m_wndCatalog.SetTemplates(&m_templates);
}

CTmplPrintSettingView::~CTmplPrintSettingView()
{
    // The catalogue window goes before the records, as its items refer to them by index.
    if (m_wndCatalog.GetSafeHwnd())
        m_wndCatalog.DestroyWindow();
    m_list.FreeAll(m_templates);
    m_list.FreeAll(m_retired);
}

CTmplPrintMainFrame* CTmplPrintSettingView::GetTmplFrame()
{
    return dynamic_cast<CTmplPrintMainFrame*>(FrameAbove(this));
}

CTmplPrintPageWnd* CTmplPrintSettingView::GetTmplPageWnd()
{
    CTmplPrintMainFrame* frame = GetTmplFrame();
    // The cast gives NULL when the frame's page window is of another class, so callers test one
    // pointer for both cases.
    return frame ? dynamic_cast<CTmplPrintPageWnd*>(frame->GetPageWnd()) : NULL;
}

CTemplateObjMgr* CTmplPrintSettingView::GetManager()
{
    CTmplPrintPageWnd* page = GetTmplPageWnd();
    return page ? page->GetManager() : NULL;
}

void CTmplPrintSettingView::SetModified(BOOL modified)
{
    if (CTmplPrintMainFrame* frame = GetTmplFrame())
        frame->SetModified(modified);
}

BOOL CTmplPrintSettingView::ApplySettings()
{
    CTmplPrintMainFrame* frame = GetTmplFrame();
    return frame && frame->SetModeSettings(&m_modeSettings);
}

BOOL CTmplPrintSettingView::LoadTemplates()
{
    return m_list.Load(m_nTemplateType, m_nOrientation, m_templates);
}

// Rebuilds the catalogue for the current type and orientation and chooses an item. With `keepHot`
// the previous position is kept if it still exists: position 3 stays 3 among five new items, but
// falls back to 0 among two. Returns FALSE only when an item could not be inserted; the items
// added before that stay usable.
BOOL CTmplPrintSettingView::ReloadTemplates(BOOL keepHot)
{
    CWaitCursor wait;
    // Read before the items are deleted, because the selection is lost with them.
    int hot = m_wndCatalog.GetSafeHwnd() ? m_wndCatalog.GetSelectedItem() : -1;
    if (m_wndCatalog.GetSafeHwnd())
        m_wndCatalog.DeleteAllItems(TRUE);
    // The page keeps pointing at the template it shows until the next one
    // is applied: the old records stay alive until then.
    m_retired.Append(m_templates);
    // This drops only the pointers; the records themselves now belong to m_retired. Freeing them
    // here would leave the page with a dangling template.
    m_templates.RemoveAll();
    LoadTemplates();
    int count = 0;
    BOOL ok = TRUE;
    // Without a catalogue window the loop ends at once, so the records are loaded but nothing is
    // listed.
    for (INT_PTR i = 0; i < m_templates.GetSize() && m_wndCatalog.GetSafeHwnd(); ++i) {
        const TEMPLATE_INFO* record = (const TEMPLATE_INFO*)m_templates[i];
        if (record->nOrientation != m_nOrientation || MapTemplateType(record->nType) != m_nTemplateType)
            continue;
        // The position is `count` and the data is the array index. If record 1 of three is
        // filtered out, record 2 becomes item 1 with data 2.
        tagKemICItem item = {0, 0, (DWORD)i};
        if (m_wndCatalog.InsertItem(count, item, FALSE) < 0) {
            ok = FALSE;
            break;
        }
        ++count;
    }
    if (m_wndCatalog.GetSafeHwnd())
        m_wndCatalog.Invalidate(TRUE);
    // When nothing matches, no item is chosen and the retired records are kept, since the page may
    // still show one of them.
    if (count > 0) {
        int target = keepHot && hot >= 0 && hot < count ? hot : 0;
        m_wndCatalog.ChooseItem(target);
        CTmplPrintPageWnd* page = GetTmplPageWnd();
        // The old records are freed only once the page holds the newly chosen template, or when
        // there is no page. Otherwise they wait for a later reload or the destructor.
        if (!page || page->GetTemplate() == m_wndCatalog.GetTemplateAt(target))
            m_list.FreeAll(m_retired);
    }
    return ok;
}

int CTmplPrintSettingView::OnCreateView()
{
    // The mode's controls must exist before the templates are loaded, because ReloadTemplates
    // fills the catalogue window.
    if (CPrintSettingView::OnCreateView() == -1 || !CreateModeControls())
        return -1;
    ReloadTemplates(FALSE);
    // Choosing the first template marks the page as modified through OnItemChosen, so the flag is
    // cleared after the reload; before it, the clearing would have no effect.
    SetModified(FALSE);
    // Posted, not sent, so that OnFirstShow runs from the message loop after this creation step
    // has returned.
    PostMessage(WM_TMPL_FIRSTSHOW);
    return 0;
}

int CTmplPrintSettingView::Message(UINT id, UINT style)
{
    CString text;
    KemGetString(id, text);
    return KemMessageBox(this, text, NULL, style);
}

// The page that new texts and stamps go to: the first selected page, else the first visible one,
// and 0 without a page window.
int CTmplPrintSettingView::TargetPage()
{
    CTmplPrintPageWnd* page = GetTmplPageWnd();
    if (!page)
        return 0;
    int selected = page->GetFirstSelectedPage();
    return selected >= 0 ? selected : page->GetFirstVisiblePage();
}

void CTmplPrintSettingView::OnOrientation(int orientation)
{
    if (orientation == m_nOrientation)
        return;
    // Set before the reload, which filters the records by this member.
    m_nOrientation = orientation;
    ReloadTemplates(TRUE);
    if (CTmplPrintMainFrame* frame = GetTmplFrame())
        frame->SetOrientation(orientation);
}

// Shows the text dialog until the text fits the page or the user gives up. An object that is NULL
// or not a text starts a new one. Each OK puts the text on the page first and measures it there;
// if it sticks out, OK in the question reopens the dialog on that text, and Cancel withdraws it.
BOOL CTmplPrintSettingView::EditText(CTemplateObj* object)
{
    CTmplPrintPageWnd* page = GetTmplPageWnd();
    CTemplateObjMgr* manager = page ? page->GetManager() : NULL;
    if (!manager)
        return FALSE;
    CTextObj* existing = object ? DYNAMIC_DOWNCAST(CTextObj, object) : NULL;
    // The text as it was, to bring back when a too large one is withdrawn.
    LOGFONTA oldFont = {};
    int oldSize = 0;
    COLORREF oldColour = 0;
    CString oldText;
    int oldPage = 0;
    POINT oldCorner = {0, 0};
    const BOOL edited = existing != NULL;
    if (existing) {
        existing->GetFont(&oldFont, &oldSize, &oldColour, &oldText);
        // A non-zero initial size is preferred to the size reported by GetFont, here and when the
        // dialog is filled, so both start from the same value.
        if (existing->GetInitialSize())
            oldSize = existing->GetInitialSize();
        oldPage = existing->GetPage();
        oldCorner = existing->GetTopLeft();
    }
    CTextObj* current = existing;
    for (;;) {
        CTextDlg dialog(this);
        if (current) {
            LOGFONTA font = {};
            int size = 0;
            COLORREF colour = 0;
            CString text;
            current->GetFont(&font, &size, &colour, &text);
            int initial = current->GetInitialSize();
            dialog.SetTextInfo(&font, initial ? initial : size, colour, text);
        } else
            dialog.SetTextInfo(NULL, 20, 0, "");
        if (dialog.DoModal() != IDOK)
            return FALSE;
        LOGFONTA font = {};
        int size = 0;
        COLORREF colour = 0;
        CString text;
        dialog.GetTextInfo(&font, &size, &colour, &text);
        // On a second round `current` is the text made in the first, so it is replaced and no
        // duplicate is added.
        CTextObj* made = current ? manager->ReplaceText(&font, size, colour, text, current)
                                 : manager->AddText(&font, size, colour, text, TargetPage());
        if (!made) {
            Message(10085, MB_ICONSTOP);
            return FALSE;
        }
        ApplySettings();
        RECT r;
        if (!made->GetDeviceRect(&r) || made->IsInsidePage(r))
            return TRUE;
        if (Message(IsScreenMode() ? 10157 : 10156, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK) {
            current = made;
            continue;
        }
        // ReplaceText has taken the place of the edited text, so the old one is rebuilt from the
        // saved values as a new object and moved to its former corner. Pointers to the earlier
        // object must not be used after this.
        if (edited) {
            if (CTextObj* back = manager->AddText(&oldFont, oldSize, oldColour, oldText, oldPage))
                back->MoveTo(oldCorner.x, oldCorner.y);
        }
        manager->Remove(made);
        ApplySettings();
        return FALSE;
    }
}

BOOL CTmplPrintSettingView::EditStamp(CTemplateObj* object)
{
    CTemplateObjMgr* manager = GetManager();
    if (!manager)
        return FALSE;
    CStampObj* existing = object ? DYNAMIC_DOWNCAST(CStampObj, object) : NULL;
    CStampDlg dialog(this);
    CString path;
    int category = 255;
    if (!ChooseMaterial(dialog, existing, &path, &category))
        return FALSE;
    // Nothing chosen: nothing changes (an empty path would stand for the
    // template's own stamp).
    if (path.IsEmpty())
        return FALSE;
    // An existing stamp is replaced; a new one goes to the target page.
    CStampObj* made = existing ? manager->ReplaceStamp(path, category, existing)
                               : manager->AddStamp(path, category, TargetPage());
    if (!made) {
        Message(10084, MB_ICONSTOP);
        return FALSE;
    }
    ApplySettings();
    return TRUE;
}

// Puts a frame on the selected photos, or on all cells if the dialog says so. It needs a selected
// image, which also supplies the preview; the dialog opens on the frame of the first selected
// cell, if that has one.
BOOL CTmplPrintSettingView::AddFrame()
{
    CTmplPrintPageWnd* page = GetTmplPageWnd();
    CTemplateObjMgr* manager = page ? page->GetManager() : NULL;
    int image = page ? page->GetSelectedImage() : -1;
    PRINTIMAGE* info = page && image >= 0 ? page->GetImage(image) : NULL;
    if (!manager || !info) {
        Message(10130, MB_ICONSTOP);
        return FALSE;
    }
    CString path;
    int category = 255;
    int first = page->GetFirstSelectedCell();
    if (CFrameObj* frame = manager->GetFrame(first))
        frame->GetMaterial(&path, &category);
    CFrameDlg dialog(this);
    dialog.SetFrameInfo(path, category, NULL, info->pPreviewBits ? &info->bmiPreview : NULL, info->pPreviewBits,
                        FALSE);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    BOOL all = FALSE;
    dialog.GetFrameInfo(&path, &category, &all);
    if (path.IsEmpty())
        return FALSE;
    if (all) {
        // Cell -1 stands for all cells.
        if (!manager->AddFrame(path, category, -1)) {
            Message(10054, MB_ICONSTOP);
            return FALSE;
        }
        ApplySettings();
        return TRUE;
    }
    int done = 0;
    // Selected cells without an image are skipped. A failure is reported for its own cell and the
    // loop goes on, so the settings are applied if at least one frame was added.
    for (int cell = first; cell >= 0; cell = page->GetNextSelectedCell(cell)) {
        if (page->GetImageAtCell(cell) < 0)
            continue;
        if (manager->AddFrame(path, category, cell))
            ++done;
        else
            Message(10054, MB_ICONSTOP);
    }
    if (done)
        ApplySettings();
    return done > 0;
}

BOOL CTmplPrintSettingView::EditBackground(CTemplateObj* object, BOOL screenMode)
{
    CTemplateObjMgr* manager = GetManager();
    if (!manager)
        return FALSE;
    CBackgroundObj* existing = object ? DYNAMIC_DOWNCAST(CBackgroundObj, object) : NULL;
    CBackgroundDlg dialog(screenMode, this);
    CString path;
    int category = 255;
    if (!ChooseMaterial(dialog, existing, &path, &category))
        return FALSE;
    // An empty path would stand for the template's own background.
    if (path.IsEmpty() || !manager->AddBackground(path, category))
        return FALSE;
    ApplySettings();
    return TRUE;
}

void CTmplPrintSettingView::OnCommand(UINT id)
{
    CWaitCursor wait;
    CTemplateObjMgr* manager = GetManager();
    switch (id) {
    case IDC_TMPL_TEXT:
    case IDC_TMPL_STAMP: {
        if (!manager)
            return;
        BOOL text = id == IDC_TMPL_TEXT;
        // Counts the selected objects of the class: none makes a new one, exactly one is edited,
        // and several give only a message because the dialog handles a single object.
        int count = manager->Count(text ? RUNTIME_CLASS(CTextObj) : RUNTIME_CLASS(CStampObj), TRUE);
        if (count > 1)
            Message(text ? 10061 : 10060, MB_ICONEXCLAMATION);
        else if (text)
            EditText(count == 1 ? manager->GetSelectedText() : NULL);
        else
            EditStamp(count == 1 ? manager->GetSelectedStamp() : NULL);
        return;
    }
    case IDC_TMPL_FRAME:
        AddFrame();
        return;
    case IDC_TMPL_BACKGROUND: {
        CBackgroundObj* background = manager ? manager->GetBackground() : NULL;
        // The template's own background is not offered as the current material, so the dialog then
        // opens with nothing selected.
        if (background && background->IsFromTemplate())
            background = NULL;
        EditBackground(background, IsScreenMode());
        return;
    }
    }
}

// ---- Controls the derived panes make -----------------------------------------------------

void CTmplPrintSettingView::CreateOrientation()
{
    const DWORD button = KEM_BUTTON_STYLE | WS_TABSTOP;
    m_wndOrientationGroup.CreateKem(GlossaryText(20386), CRect(7, 13, 205, 77), this, (UINT)-1);
    // Only the first radio button carries WS_GROUP, which puts both into one group.
    m_wndPortrait.CreateKem(GlossaryText(20413), CRect(13, 33, 96, 49), this, IDC_TMPL_PORTRAIT,
                            KEMBS_RADIO | 0x30000, button | WS_GROUP);
    m_wndLandscape.CreateKem(GlossaryText(20287), CRect(13, 53, 96, 69), this, IDC_TMPL_LANDSCAPE, KEMBS_RADIO,
                             button);
    (m_nOrientation == DMORIENT_PORTRAIT ? m_wndPortrait : m_wndLandscape).SetCheck(1);
}

void CTmplPrintSettingView::CreateTemplatesLabel(const RECT& rect)
{
    m_wndTemplatesLabel.Create(GlossaryText(20540), kChild | SS_LEFT | SS_NOPREFIX, rect, this);
    m_wndTemplatesLabel.SetFont(KemGetFont(NULL, 12, 0, FALSE), FALSE);
}

BOOL CTmplPrintSettingView::CreateCatalog(int x, int y)
{
    // The catalogue is 198 wide and 100 high; placed at x = 7 it ends at 205, level with the
    // orientation group.
    if (!m_wndCatalog.CreateKem(CRect(x, y, x + 198, y + 100), this, IDC_TMPL_CATALOG, kChild | WS_TABSTOP))
        return FALSE;
    m_wndCatalog.SetFrameStyle(0x20000002);
    m_wndCatalog.SetInternalColor(0xFFFFFF);
    m_wndCatalog.KemScrollBarSetRange(SB_VERT, 0, 100, FALSE);
    m_wndCatalog.KemScrollBarSetPos(SB_VERT, 0, FALSE);
    // The scroll bar is shown but disabled, with its position at the top.
    m_wndCatalog.KemScrollBarEnable(SB_VERT, ESB_DISABLE_BOTH);
    m_wndCatalog.KemScrollBarShow(SB_VERT, TRUE);
    return TRUE;
}

void CTmplPrintSettingView::CreateCommand(UINT id, UINT text)
{
    // The buttons are stored by their distance from IDC_TMPL_TEXT, so the command ids must stay
    // consecutive and the array must cover them; other ids are ignored. A button is made at (0, 0)
    // and gets its place from PlaceCommand.
    if (id < IDC_TMPL_TEXT || id > IDC_TMPL_BACKGROUND)
        return;
    m_wndCommands[id - IDC_TMPL_TEXT].CreateKem(GlossaryText(text), CPoint(0, 0), 113, this, id, KEMBS_PUSH,
                                                KEM_BUTTON_STYLE | WS_TABSTOP);
}

void CTmplPrintSettingView::PlaceCommand(UINT id, int x, int y)
{
    if (id < IDC_TMPL_TEXT || id > IDC_TMPL_BACKGROUND)
        return;
    CKemPushButton& button = m_wndCommands[id - IDC_TMPL_TEXT];
    // A button the pane never created has no window and is passed over.
    if (button.GetSafeHwnd())
        button.SetWindowPos(NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTmplPrintSettingView::PaintOrientationIcons(HDC dc)
{
    CDC cdc;
    cdc.Attach(dc);
    tagKemImageListIndex portrait = {{NULL, "KEMUIB_ICON24", 24, 24}, 14};
    tagKemImageListIndex landscape = {{NULL, "KEMUIB_ICON24", 24, 24}, 13};
    KemDrawIconImage(&cdc, CPoint(96, 31), &portrait);
    KemDrawIconImage(&cdc, CPoint(96, 51), &landscape);
    // The DC belongs to the caller. Without Detach the CDC destructor would delete it.
    cdc.Detach();
}

void CTmplPrintSettingView::PaintIcon28(HDC dc, int index, int x, int y)
{
    CDC cdc;
    cdc.Attach(dc);
    tagKemImageListIndex icon = {{NULL, "KEMUIB_ICON28", 28, 28}, index};
    KemDrawIconImage(&cdc, CPoint(x, y), &icon);
    cdc.Detach();
}

// Draws the icons straight onto the window with a DC of its own, which doesn't validate the update
// region as BeginPaint would. `above` is measured from the bottom edge: in a client area 400 high,
// 60 gives y = 340.
void CTmplPrintSettingView::PaintPaneIcons(BOOL orientation, std::initializer_list<PANEICON> icons)
{
    CRect client;
    GetClientRect(&client);
    HDC dc = ::GetDC(m_hWnd);
    if (orientation)
        PaintOrientationIcons(dc);
    for (const PANEICON& icon : icons)
        PaintIcon28(dc, icon.index, icon.x, client.bottom - icon.above);
    ::ReleaseDC(m_hWnd, dc);
}

BOOL CTmplPrintSettingView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_TMPL_FIRSTSHOW) {
        if (!m_bInitialized) {
            // Set before the call, so that a second message arriving while OnFirstShow runs can't
            // start it again.
            m_bInitialized = 1;
            OnFirstShow();
        }
        *pResult = 0;
        return TRUE;
    }
    if (message == WM_COMMAND) {
        UINT id = LOWORD(wParam), code = HIWORD(wParam);
        // The radio buttons also accept a double click; a repeated report does no harm, as
        // OnOrientation returns when nothing changes. The command buttons react to BN_CLICKED
        // alone.
        BOOL click = code == BN_CLICKED || code == BN_DOUBLECLICKED;
        if ((id == IDC_TMPL_PORTRAIT || id == IDC_TMPL_LANDSCAPE) && click) {
            OnOrientation(id == IDC_TMPL_PORTRAIT ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE);
            *pResult = 0;
            return TRUE;
        }
        if (id >= IDC_TMPL_TEXT && id <= IDC_TMPL_BACKGROUND && code == BN_CLICKED) {
            OnCommand(id);
            *pResult = 0;
            return TRUE;
        }
    }
    return CPrintSettingView::OnWndMsg(message, wParam, lParam, pResult);
}
