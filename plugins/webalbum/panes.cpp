// The preview pane (the canvas with its zoom slider, Remove and Add Page)
// and the settings pane (texts, thumbnail layout, picture size, captions,
// background, Confirm and Save).
#include "webalbumui.h"
#include "albumwriter.h"

#include <kemgloss.h>
#include <kemuictl/draw.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <fnpimage.h>
#include <fnpframe.h>
#include <fnpprogress.h>
#include <fnputil.h>

#include <stdio.h>
#include <stdlib.h>

// Turns clicks and edits in two panes into calls on one shared CWebAlbumCanvas. The preview pane
// creates and owns that canvas, while the settings pane looks it up through the frame for each
// action and does nothing if there is none. Notifications arrive in a pane's WindowProc; those of
// the preview's slider and buttons first pass through the panel that holds them. Layout and
// caption choices change the canvas at once. Save and Confirm both write the album through the
// canvas with a progress window, but Confirm writes to a temporary folder, named in m_szPreview
// until the next Confirm or the pane's end.
IMPLEMENT_DYNCREATE(CWebAlbumPreView, CKemPaneWnd)
IMPLEMENT_DYNAMIC(CWebAlbumSetView, CKemPaneWnd)

namespace {

const DWORD kChild = WS_CHILD | WS_VISIBLE;
const DWORD kButton = KEM_BUTTON_STYLE | WS_TABSTOP;

// Masking with 0x3FF keeps the primary language of the LANGID and drops the regional part, so
// variants of one language get the same answer. Callers leave the button images out when this is
// TRUE.
BOOL TextOnlyLanguage()
{
    LANGID lang = KemGetStringLangID() & 0x3FF;
    return lang == 7 || lang == 10 || lang == 12 || lang == 16;
}

}  // namespace

// ---- small controls ----------------------------------------------------------

BOOL CWebAlbumPanel::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Child controls notify their direct parent, which is this panel, so their messages are sent
    // on to the pane that handles them. A command ends here with the pane's result; a scroll
    // message goes on to the base class as well.
    if ((message == WM_HSCROLL || message == WM_COMMAND) && GetParent()) {
        *pResult = GetParent()->SendMessage(message, wParam, lParam);
        if (message == WM_COMMAND)
            return TRUE;
    }
    return CKemPanel::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CRangeSpinEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // A refused character is swallowed before the base class sees it, so it never reaches the
    // text.
    if (message == WM_CHAR && RefusesChar((UINT)wParam, LOWORD(lParam), !m_bFreeTyping, TRUE)) {
        *pResult = 0;
        return TRUE;
    }
    // The base class handles the message first; the number is corrected only afterwards, when the
    // focus has already left the field.
    BOOL handled = CKemSpinEdit::OnWndMsg(message, wParam, lParam, pResult);
    if (message == WM_KILLFOCUS) {
        // Clamping waits for the focus to leave, so a half-typed number is not replaced under the
        // user's hands. With a range of 2 to 5, a 9 becomes 5 and a 1 becomes 2.
        long v = TextNumber();
        v = v < m_nLow ? m_nLow : v > m_nHigh ? m_nHigh : v;
        SetValue((int)v);
    }
    return handled;
}

void CFontStyleComboBox::Fill()
{
    // Emptying the list first lets Fill run again without doubling the rows.
    ResetContent();
    // Regular, italic, bold, bold italic.
    static const struct {
        // The caption number is not the row number: italic is the second row but uses caption 2,
        // and bold the third with caption 1. The style travels as item data, so readers need not
        // know the row order.
        int caption;
        DWORD data;
    } styles[4] = {{0, TEXTSTYLE_REGULAR}, {2, TEXTSTYLE_ITALIC}, {1, TEXTSTYLE_BOLD}, {3, TEXTSTYLE_BOLDITALIC}};
    for (const auto& s : styles)
        AddItem(TextStyleCaption(s.caption), s.data);
    SetCurSel(0);
}

// Returns the new row, or the negative error of AddString, in which case no data is attached.
int CFontStyleComboBox::AddItem(const char* text, DWORD data)
{
    int i = AddString(text);
    if (i >= 0)
        SetItemData(i, data);
    return i;
}

// With no row selected this falls back to the regular style, so callers need no error check.
int CFontStyleComboBox::GetStyle() const
{
    int i = GetCurSel();
    return i >= 0 ? (int)GetItemData(i) : TEXTSTYLE_REGULAR;
}

// Looks for the style in the item data that AddItem stored. An unknown style returns -1 and leaves
// the selection as it was.
int CFontStyleComboBox::SelectStyle(int style)
{
    for (int i = 0; i < GetCount(); ++i)
        if ((int)GetItemData(i) == style) {
            SetCurSel(i);
            return i;
        }
    return -1;
}

// ---- preview pane ------------------------------------------------------------

CWebAlbumPreView::CWebAlbumPreView() : m_pCanvas(nullptr) {}

// The pane owns the canvas. The pointer is null if creation was never reached, which delete
// accepts.
CWebAlbumPreView::~CWebAlbumPreView()
{
    delete m_pCanvas;
}

// Returning -1 makes the window creation fail; the canvas object then stays in m_pCanvas for the
// destructor to free. Positions given here are provisional, since OnSize places the canvas, the
// panel and both buttons.
int CWebAlbumPreView::OnCreate()
{
    m_pCanvas = new CWebAlbumCanvas;
    if (!m_pCanvas->CreateCanvas(CRect(0, 0, 0, 0), this, (UINT)-1,
                                 kChild | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP))
        return -1;
    m_pCanvas->SetFrameStyle(KEMFS_INNERBARS);
    // The vertical bar is visible from the start but empty and disabled, until a scroll range is
    // set for it.
    m_pCanvas->KemScrollBarSetRange(SB_VERT, 0, 0, FALSE);
    m_pCanvas->KemScrollBarSetPos(SB_VERT, 0, FALSE);
    m_pCanvas->KemScrollBarEnable(SB_VERT, ESB_DISABLE_BOTH);
    m_pCanvas->KemScrollBarShow(SB_VERT, TRUE);
    m_wndPanel.CreateKem(0, 0, 10, this, 0, kChild);
    m_wndSlider.CreateKem(CRect(10, 3, 100, 24), &m_wndPanel, 1, kChild | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                                                   WS_TABSTOP);
    static const tagKemImageListIndex thumb = {{nullptr, "KEMUIB_ICON24", 0, 0}, 9};
    static const tagKemImageListIndex channel = {{nullptr, "KEMUIB_ICON24", 0, 0}, 8};
    m_wndSlider.SetImage(&thumb, &channel);
    // The positions 1 to 3 stand for the view modes 0 to 2; WindowProc subtracts the one.
    m_wndSlider.SetRange(1, 3, FALSE);
    m_wndSlider.SetLineSize(1);
    m_wndSlider.SetPageSize(1);
    m_wndSlider.SetTicFreq(1);
    m_wndSlider.SetPos(1, FALSE);
    // The ids 101 and 100 are the ones WindowProc tests for Remove and Add Page. The x of 0 is
    // replaced in OnSize, which aligns both buttons to the right.
    m_wndRemove.CreateKem(WebAlbumText(20445), CPoint(0, 3), 84, &m_wndPanel, 101, KEMBS_PUSH | KEMBS_AUTOSIZE,
                          kButton);
    m_wndAddPage.CreateKem(WebAlbumText(20012), CPoint(0, 2), 84, &m_wndPanel, 100,
                           KEMBS_DEFPUSH | KEMBS_AUTOSIZE, kButton);
    if (!TextOnlyLanguage()) {
        static const tagKemImageListIndex remove = {{nullptr, "KEMUIB_ICON12", 0, 0}, 1};
        static const tagKemImageListIndex add = {{nullptr, "KEMUIB_ICON12", 0, 0}, 0};
        m_wndRemove.SetImage(&remove);
        m_wndAddPage.SetImage(&add);
    }
    return 0;
}

// Gives the bottom 36 pixels to the panel and the rest to the canvas. A pane of 500 by 400 gets a
// canvas of 500 by 364 and a panel at (9, 364), 482 wide. Each part is tested for a window first,
// as a size can arrive before it exists.
void CWebAlbumPreView::OnSize(int cx, int cy)
{
    if (m_pCanvas && m_pCanvas->m_hWnd) {
        // In a pane lower than 36 pixels the canvas height becomes 0 instead of negative.
        m_pCanvas->MoveWindow(0, 0, cx, cy - 36 > 0 ? cy - 36 : 0);
        m_pCanvas->ShowWindow(SW_SHOW);
    }
    if (m_wndPanel.m_hWnd) {
        m_wndPanel.MoveWindow(9, cy - 36, cx - 18, 26);
        CRect add, remove;
        // The widths are measured because the buttons size themselves to their captions.
        m_wndAddPage.GetWindowRect(&add);
        m_wndRemove.GetWindowRect(&remove);
        // Counted in the panel, which is cx - 18 wide, so Add Page ends 8 pixels before its right
        // edge. Remove stands another 8 pixels to the left of it.
        int x = cx - add.Width() - 26;
        m_wndAddPage.SetWindowPos(nullptr, x, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_wndRemove.SetWindowPos(nullptr, x - remove.Width() - 8, 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

LRESULT CWebAlbumPreView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // When the helper has dealt with the message through OnCreate or OnSize, its result is final
    // and nothing below runs.
    if (FnpPaneCreateAndSize<CKemPaneWnd>(this, message, wParam, lParam, &CWebAlbumPreView::OnCreate, &CWebAlbumPreView::OnSize, &result))
        return result;
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && m_pCanvas) {
            if (LOWORD(wParam) == 100) {
                CKemWaitCursor wait;
                m_pCanvas->AddPage();
                // The scroll range is brought up to date after the page is added and before the
                // redraw, so that the bar and the picture agree.
                m_pCanvas->UpdateScrollRange();
                m_pCanvas->Refresh();
                return 0;
            }
            if (LOWORD(wParam) == 101) {
                CKemWaitCursor wait;
                m_pCanvas->RemoveSelection();
                return 0;
            }
        }
        break;
    case WM_HSCROLL:
        // Waits for the end of the scroll, so dragging the slider changes the view once and not at
        // each step on the way. Position 3, for example, selects mode 2.
        if (LOWORD(wParam) == SB_ENDSCROLL && m_pCanvas) {
            int position = m_wndSlider.GetPos();
            if (position >= 1 && position <= 3)
                m_pCanvas->SetViewMode(position - 1);
        }
        break;
    }
    return CKemPaneWnd::WindowProc(message, wParam, lParam);
}

// ---- settings pane -----------------------------------------------------------

CWebAlbumSetView::CWebAlbumSetView() : m_pProgress(nullptr)
{
    // An empty string means that no preview folder exists; DeletePreview relies on this.
    m_szPreview[0] = 0;
}

// The preview folder lives no longer than the pane, so a page opened from it loses its files here.
CWebAlbumSetView::~CWebAlbumSetView()
{
    CloseProgress();
    DeletePreview();
}

// Found anew on each call, and null when the pane has no frame or the frame no canvas; callers
// must test it. The cast is needed because the frame lookup takes a non-const window.
CWebAlbumCanvas* CWebAlbumSetView::Canvas() const
{
    CMainFrame* frame = FnpFrameOf<CMainFrame>(const_cast<CWebAlbumSetView*>(this));
    return frame ? frame->GetCanvas() : nullptr;
}

void CWebAlbumSetView::DeletePreview()
{
    if (!m_szPreview[0])
        return;
    // The writer serves only to delete here, so it is built with null arguments.
    CWebAlbumWriter writer(nullptr, nullptr);
    writer.DeleteAlbumFolder(m_szPreview);
    // Removes the folder itself if it is still there. Windows removes only an empty directory, so
    // one with files left in it stays, yet its name is forgotten below.
    RemoveDirectoryA(m_szPreview);
    m_szPreview[0] = 0;
}

// Runs before a new progress window is made, after each write and from the destructor, so it has
// to cope with a null m_pProgress.
void CWebAlbumSetView::CloseProgress()
{
    FnpCloseProgress(m_pProgress);
}

// Ignored while the comments box is unchecked: OnCommand has disabled the button then, and
// selecting a picture must not enable it.
void CWebAlbumSetView::EnableCommentsButton(BOOL enable)
{
    if (m_wndCommentsButton.m_hWnd && m_wndComments.GetCheck())
        m_wndCommentsButton.EnableWindow(enable);
}

int CWebAlbumSetView::OnCreate()
{
    // Rows and Columns reach to their edits (x 107): "Columns :" is wider
    // than 52 pixels in the labels' font and would wrap out of sight.
    static const struct {
        UINT text;
        RECT place;
    } labels[5] = {{20551, {10, 13, 100, 26}}, {20163, {10, 54, 100, 69}}, {20505, {23, 124, 75, 135}},
                   {20458, {23, 152, 105, 175}}, {20097, {23, 180, 105, 200}}};
    for (int i = 0; i < 5; ++i)
        m_wndLabels[i].Create(WebAlbumText(labels[i].text), kChild, labels[i].place, this, 0xFFFF);
    static const tagKemImageListIndex pencil = {{nullptr, "KEMUIB_ICON16", 0, 0}, 0};
    m_wndTitle.CreateKem("", CPoint(100, 10), 70, this, 108, KEMBS_PUSH, kButton);
    m_wndTitle.SetImage(&pencil);
    m_wndDescription.CreateKem("", CPoint(100, 50), 70, this, 109, KEMBS_PUSH, kButton);
    m_wndDescription.SetImage(&pencil);
    m_wndBackground.CreateKem(WebAlbumText(20036), CPoint(70, 395), 120, this, 110, KEMBS_PUSH, kButton);
    m_wndCommentsButton.CreateKem(WebAlbumText(20098), CPoint(70, 365), 120, this, 112, KEMBS_PUSH, kButton);
    // Stays disabled until comments are switched on and a picture is selected.
    m_wndCommentsButton.EnableWindow(FALSE);
    // The y of 0 for Confirm and Save is provisional; OnSize ties both to the bottom edge.
    m_wndConfirm.CreateKem(WebAlbumText(20101), CPoint(6, 0), 73, this, 111, KEMBS_PUSH | KEMBS_AUTOSIZE, kButton);
    BOOL textOnly = TextOnlyLanguage();
    // The caption offset makes room for the disk image, so the style and the 30 pixels below are
    // used only when the image is.
    m_wndSave.CreateKem(WebAlbumText(20463), CPoint(89, 0), 117, this, 100,
                        KEMBS_LARGEPUSH | KEMBS_AUTOSIZE | (textOnly ? 0 : KEMBS_CAPTIONOFFSET), kButton);
    if (!textOnly) {
        static const tagKemImageListIndex disk = {{nullptr, "KEMUIB_ICON16", 0, 0}, 17};
        m_wndSave.SetImage(&disk);
        m_wndSave.SetCaptionOffset(30);
    }
    m_wndSize.CreateKem(83, 119, 104, this, 106, kChild | WS_TABSTOP);
    // The order of the three texts must match the sizes table in OnCommand, which is indexed by
    // the selected row. Row 1, selected at the start, means 120 by 90.
    m_wndSize.AddString(WebAlbumText(20512));
    m_wndSize.AddString(WebAlbumText(20320));
    m_wndSize.AddString(WebAlbumText(20290));
    m_wndSize.SetCurSel(1);
    const DWORD edit = kChild | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | ES_AUTOHSCROLL;
    // The picture sizes allow free typing because a number such as 640 starts with digits that are
    // below the minimum of 400. Rows and columns are single digits, so a key can be judged by
    // itself.
    struct Number {
        CRangeSpinEdit* edit;
        int x, y, width, id, low, high, value;
        BOOL free;
    } numbers[4] = {{&m_wndImageWidth, 25, 240, 70, 115, 400, 800, 800, TRUE},
                    {&m_wndImageHeight, 119, 240, 70, 116, 400, 800, 800, TRUE},
                    {&m_wndColumns, 107, 175, 55, 102, 2, 5, 3, FALSE},
                    {&m_wndRows, 107, 147, 55, 103, 2, 5, 3, FALSE}};
    for (const Number& n : numbers) {
        n.edit->CreateKem(n.x, n.y, n.width, this, n.id, edit);
        // The range and typing mode are set before the first value, so the field has its limits
        // from the start.
        n.edit->SetRangeValues(n.low, n.high);
        n.edit->SetFreeTyping(n.free);
        n.edit->SetValue(n.value);
    }
    m_wndShootingDate.CreateKem(WebAlbumText(20499), CRect(10, 306, 160, 322), this, 114, KEMBS_CHECKBOX, kButton);
    m_wndComments.CreateKem(WebAlbumText(20098), CRect(10, 326, 160, 340), this, 113, KEMBS_CHECKBOX, kButton);
    m_wndGroups[0].CreateKem(WebAlbumText(20546), CRect(5, 102, 208, 207), this, (UINT)-1);
    m_wndGroups[1].CreateKem(WebAlbumText(20269), CRect(5, 224, 208, 272), this, (UINT)-1);
    m_wndGroups[2].CreateKem(WebAlbumText(20165), CRect(5, 289, 208, 349), this, (UINT)-1);
    return 0;
}

// Keeps both buttons at the bottom whatever the width: at a height of 450 Confirm goes to y 425
// and Save to y 410.
void CWebAlbumSetView::OnSize(int, int cy)
{
    if (m_wndConfirm.m_hWnd)
        m_wndConfirm.SetWindowPos(nullptr, 6, cy - 25, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (m_wndSave.m_hWnd)
        m_wndSave.SetWindowPos(nullptr, 89, cy - 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CWebAlbumSetView::OnPaint()
{
    // The base class has already handled WM_PAINT when this runs, so the drawing uses a client DC;
    // BeginPaint would find no invalid area left to draw in.
    CClientDC dc(this);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(43, 47, 51));
    HGDIOBJ old = SelectObject(dc.GetSafeHdc(), pen);
    // Draws a multiplication cross in the gap between the width field, which ends at x 95, and the
    // height field, which starts at 119. LineTo leaves out its end point, so the ends given lie
    // one pixel beyond the strokes.
    MoveToEx(dc.GetSafeHdc(), 103, 245, nullptr);
    LineTo(dc.GetSafeHdc(), 111, 254);
    MoveToEx(dc.GetSafeHdc(), 110, 245, nullptr);
    LineTo(dc.GetSafeHdc(), 102, 254);
    // The pen is taken out of the DC before it is deleted, as GDI does not delete a selected pen.
    SelectObject(dc.GetSafeHdc(), old);
    DeleteObject(pen);
    static const tagKemImageListIndex comments = {{nullptr, "KEMUIB_ICON28", 0, 0}, 5};
    static const tagKemImageListIndex background = {{nullptr, "KEMUIB_ICON28", 0, 0}, 8};
    KemDrawIconImage(&dc, CPoint(10, 361), &comments);
    KemDrawIconImage(&dc, CPoint(10, 391), &background);
}

// Returns what sscanf returns: 1 when a number was read, 0 for other text, EOF for an empty field.
// Only after 1 is the value set. Text after the digits is ignored, so "12x" gives 12.
int CWebAlbumSetView::ReadNumber(CWnd& edit, int* value)
{
    char text[65] = "";
    *(WORD*)text = 64;
    // EM_GETLINE takes the buffer size from the first word of the buffer and adds no terminating
    // null, so the end is set from the returned count. The 65th byte leaves room for it after 64
    // characters.
    int n = (int)edit.SendMessage(EM_GETLINE, 0, (LPARAM)text);
    text[n >= 0 && n < 65 ? n : 64] = 0;
    return sscanf(text, "%d", value);
}

// The user value is the pane that SaveAlbumTo or OnConfirm passed to WriteAlbum, which gives this
// static function its progress window.
int CWebAlbumSetView::SaveProgressProc(int step, int total, LONG_PTR user)
{
    CWebAlbumSetView* pane = (CWebAlbumSetView*)user;
    return pane ? FnpProgressStep(pane->m_pProgress, step, total) : 0;
}

void CWebAlbumSetView::OnSave()
{
    CWebAlbumCanvas* canvas = Canvas();
    if (!canvas)
        return;
    CWnd* owner = GetParentOwner();
    // An empty album is turned down before the user is asked for a folder.
    if (canvas->GetImageCount() == 0) {
        WebAlbumMessage(owner, 10056, MB_ICONEXCLAMATION);
        return;
    }
    CSaveAlbumDlg dialog("", owner);
    if (dialog.DoModal() != IDOK)
        return;
    CString folder;
    dialog.GetAlbumPath(folder);
    SaveAlbumTo(folder);
}

// Writes to the given folder without asking and returns whether the whole album was written. An
// error message is shown here, so the caller need not show another.
BOOL CWebAlbumSetView::SaveAlbumTo(const char* folder)
{
    CWebAlbumCanvas* canvas = Canvas();
    if (!canvas)
        return FALSE;
    CloseProgress();
    m_pProgress = new CKemProgressDlg;
    // The progress window is only a help: if it cannot be created, the album is still written.
    if (m_pProgress->Create(this))
        m_pProgress->SetStatus(WebAlbumText(10196));
    BOOL written = canvas->WriteAlbum(folder, &CWebAlbumSetView::SaveProgressProc, (LONG_PTR)this);
    // The last error is read before CloseProgress, because destroying a window can overwrite it. A
    // cancelled write is told apart so that it ends without an error message.
    BOOL cancelled = !written && GetLastError() == ERROR_CANCELLED;
    CloseProgress();
    // Only an album written whole counts as saved: after a failure the
    // user is told and the changes are still asked about on closing.
    if (written)
        canvas->m_bModified = FALSE;
    else if (!cancelled)
        WebAlbumMessage(GetParentOwner(), 10095, MB_ICONEXCLAMATION);
    return written;
}

void CWebAlbumSetView::OnConfirm()
{
    CWebAlbumCanvas* canvas = Canvas();
    if (!canvas)
        return;
    // The earlier preview goes first, since m_szPreview can remember one folder only. This happens
    // even if the album turns out to be empty.
    DeletePreview();
    CString work;
    char name[MAX_PATH] = "";
    // GetTempFileName reserves a unique name by creating an empty file. The file is deleted and
    // the extension cut off, so a name like hta1A2B.tmp becomes the folder name hta1A2B. On
    // failure m_szPreview stays empty, which is reported below.
    if (GetWebAlbumWorkFolder(work) && GetTempFileNameA(work, "hta", 0, name)) {
        DeleteFileA(name);
        char* dot = strrchr(name, '.');
        if (dot)
            *dot = 0;
        lstrcpynA(m_szPreview, name, sizeof m_szPreview);
    }
    CWnd* owner = GetParentOwner();
    if (canvas->GetImageCount() == 0) {
        WebAlbumMessage(owner, 10056, MB_ICONEXCLAMATION);
        return;
    }
    if (!m_szPreview[0]) {
        WebAlbumMessage(owner, 10095, MB_ICONEXCLAMATION);
        return;
    }
    CloseProgress();
    m_pProgress = new CKemProgressDlg;
    if (m_pProgress->Create(this))
        m_pProgress->SetStatus(WebAlbumText(20418));
    // A preview does not count as saving, so m_bModified is left alone. After a failure
    // m_szPreview keeps its name, and the next Confirm or the destructor clears what is there.
    BOOL written = canvas->WriteAlbum(m_szPreview, &CWebAlbumSetView::SaveProgressProc, (LONG_PTR)this);
    BOOL cancelled = !written && GetLastError() == ERROR_CANCELLED;
    CloseProgress();
    if (written) {
        CString index = CString(m_szPreview) + "\\index.html";
        if (GetFileAttributesA(index) != INVALID_FILE_ATTRIBUTES)
            WebAlbumOpen(index, SW_SHOWNORMAL);
    } else if (!cancelled) {
        WebAlbumMessage(owner, 10095, MB_ICONEXCLAMATION);
    }
}

void CWebAlbumSetView::OnEditText(BOOL title)
{
    if (CWebAlbumCanvas* canvas = Canvas())
        canvas->EditText(title, GetParentOwner());
}

void CWebAlbumSetView::OnComments()
{
    CWebAlbumCanvas* canvas = Canvas();
    // Stays null for a picture without a comment, and the dialog then starts empty. The text
    // belongs to the canvas and is not freed here.
    char* comment = nullptr;
    if (!canvas || !canvas->GetSelectedComment(&comment))
        return;
    CCommentDlg dialog(GetParentOwner());
    dialog.SetText(comment ? comment : "");
    if (dialog.DoModal() != IDOK)
        return;
    CString text;
    dialog.GetText(text);
    canvas->SetSelectedComment(text);
}

// Returns a bitmap that the caller must delete or pass on, or null if the path is empty, the file
// cannot be read or it names no loadable picture. The colour flag is set for material type 11 and
// may be TRUE even when null is returned.
HBITMAP CWebAlbumSetView::LoadBackgroundMaterial(const char* path, BOOL* colour)
{
    *colour = FALSE;
    CMaterialList reader;
    MATERIAL_INFO* material = path && *path ? reader.ReadFile(path, MATERIAL_ANY_TYPE) : nullptr;
    if (!material)
        return nullptr;
    *colour = material->nType == 11;
    HBITMAP picture = nullptr;
    if (material->szBackgroundImageName[0]) {
        if (material->nBackgroundFormat == 1)
            picture = LoadBitmapResource(material->szPath, material->szBackgroundImageName, nullptr, nullptr);
        else if (material->nBackgroundFormat == 2)
            picture = LoadJpegResource(material->szPath, material->szBackgroundImageName, "JPEG", nullptr, nullptr);
    }
    // Freed only now, because the path and picture name used for loading are part of the record.
    reader.FreeRecord(material);
    return picture;
}

void CWebAlbumSetView::OnBackground()
{
    CWebAlbumCanvas* canvas = Canvas();
    if (!canvas)
        return;
    CBackgroundDlg dialog(GetParentOwner());
    if (dialog.DoModal() != IDOK)
        return;
    CString path;
    dialog.GetSelectedMaterial(path);
    BOOL colour = FALSE;
    HBITMAP picture = LoadBackgroundMaterial(path, &colour);
    // Without a picture the present background stays.
    if (!picture)
        return;
    DIBSECTION dib;
    // GetObject fills a whole DIBSECTION only for a DIB section, whose bits can be read directly.
    // Below 24 bits per pixel the bytes would not be plain colour values, so such a bitmap is used
    // as a picture instead. The bytes 00 80 FF give RGB(255, 128, 0).
    if (colour && GetObjectA(picture, sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBits &&
        dib.dsBm.bmBitsPixel >= 24) {
        // The first pixel's bytes (blue, green, red) as a colour.
        const BYTE* b = (const BYTE*)dib.dsBm.bmBits;
        canvas->SetBackgroundColor(RGB(b[2], b[1], b[0]));
        // Only the colour was needed, so the bitmap is deleted here; in the other branch it is
        // handed to the canvas.
        DeleteObject(picture);
    } else {
        canvas->SetBackgroundImage(picture);
    }
    canvas->Refresh();
}

// A listed id returns TRUE even when its notification code is ignored, which keeps it from the
// base class.
BOOL CWebAlbumSetView::OnCommand(UINT id, UINT code)
{
    CWebAlbumCanvas* canvas = Canvas();
    int value = 0;
    switch (id) {
    case 100:
        if (code == BN_CLICKED)
            OnSave();
        return TRUE;
    case 102:
    case 103:
        // Empty, unreadable or out-of-range text leaves the layout as it is, so a field being
        // edited does not disturb the preview.
        if (code == EN_CHANGE && canvas && ReadNumber(id == 102 ? (CWnd&)m_wndColumns : (CWnd&)m_wndRows, &value) == 1 &&
            value >= 2 && value <= 5) {
            CKemWaitCursor wait;
            if (id == 102)
                canvas->SetColumns(value);
            else
                canvas->SetRows(value);
            canvas->UpdateScrollRange();
            canvas->Refresh();
        }
        return TRUE;
    case 106:
        if (code == CBN_SELCHANGE && canvas) {
            static const SIZE sizes[3] = {{80, 60}, {120, 90}, {160, 120}};
            int i = m_wndSize.GetCurSel();
            if (i >= 0 && i < 3) {
                canvas->GetSettings()->nThumbWidth = sizes[i].cx;
                canvas->GetSettings()->nThumbHeight = sizes[i].cy;
                canvas->Refresh();
            }
        }
        return TRUE;
    case 108:
    case 109:
        if (code == BN_CLICKED)
            OnEditText(id == 108);
        return TRUE;
    case 110:
        if (code == BN_CLICKED)
            OnBackground();
        return TRUE;
    case 111:
        if (code == BN_CLICKED)
            OnConfirm();
        return TRUE;
    case 112:
        if (code == BN_CLICKED)
            OnComments();
        return TRUE;
    case 113:
        // A quick second click can arrive as a double click; ignoring it would leave the flag out
        // of step with the box.
        if ((code == BN_CLICKED || code == BN_DOUBLECLICKED) && canvas) {
            BYTE& flags = canvas->GetSettings()->byCaptionFlags;
            if (m_wndComments.GetCheck()) {
                flags |= WEBALBUM_CAPTION_COMMENT;
                // Checking the box enables the button only if there is a selected picture to
                // comment on.
                m_wndCommentsButton.EnableWindow(canvas->HasSelectedImage());
            } else {
                flags &= ~WEBALBUM_CAPTION_COMMENT;
                m_wndCommentsButton.EnableWindow(FALSE);
            }
        }
        return TRUE;
    case 114:
        if ((code == BN_CLICKED || code == BN_DOUBLECLICKED) && canvas) {
            BYTE& flags = canvas->GetSettings()->byCaptionFlags;
            if (m_wndShootingDate.GetCheck())
                flags |= WEBALBUM_CAPTION_DATE;
            else
                flags &= ~WEBALBUM_CAPTION_DATE;
            canvas->Refresh();
        }
        return TRUE;
    case 115:
    case 116:
        // One handler serves both fields: the id picks the field to read and the setting that is
        // assigned, 115 for the width and 116 for the height.
        if (code == EN_CHANGE && canvas &&
            ReadNumber(id == 115 ? (CWnd&)m_wndImageWidth : (CWnd&)m_wndImageHeight, &value) == 1)
            (id == 115 ? canvas->GetSettings()->nImageWidth : canvas->GetSettings()->nImageHeight) = value;
        return TRUE;
    }
    return FALSE;
}

LRESULT CWebAlbumSetView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (FnpPaneCreateAndSize<CKemPaneWnd>(this, message, wParam, lParam, &CWebAlbumSetView::OnCreate, &CWebAlbumSetView::OnSize, &result))
        return result;
    switch (message) {
    case WM_PAINT: {
        // The base class paints first, so the cross and the icons end up on top of its drawing.
        LRESULT r = CKemPaneWnd::WindowProc(message, wParam, lParam);
        OnPaint();
        return r;
    }
    case WM_COMMAND:
        if (OnCommand(LOWORD(wParam), HIWORD(wParam)))
            return 0;
        break;
    }
    return CKemPaneWnd::WindowProc(message, wParam, lParam);
}
