// The HTML album's dialogs: the Text dialog (title and description with
// their style), the Comments dialog, Save As, and the Background dialog
// with its material catalogue and preview.
#include "webalbumui.h"
#include "albumpath.h"

#include <fnpimage.h>
#include <kemuictl/draw.h>
#include <kemuictl/hierarchy.h>
#include <kemuifrw/albumdlgs.h>
#include <kemuifrw/global.h>

#include <string.h>

namespace {

// Styles common to the controls built in code below. The dialogs all start from the same
// WebAlbumDialogForm template, and each sets its own size, title and controls in OnInitDialog.
const DWORD kChild = WS_CHILD | WS_VISIBLE;
const DWORD kButton = KEM_BUTTON_STYLE | WS_TABSTOP;
const tagKemImageListIndex kHelpIcon = {{nullptr, "KEMUIB_ICON16", 0, 0}, 62};

// The separator line over the dialog's skin background.
void PaintSeparator(CWnd* dialog, const POINT& from, const POINT& to, int width)
{
    // Draws through a client DC instead of a paint DC, because the callers run this after the base
    // class has already handled WM_PAINT. Called earlier, the skin background would be painted
    // over the line.
    CClientDC dc(dialog);
    HPEN pen = CreatePen(PS_SOLID, width, RGB(180, 180, 180));
    HGDIOBJ old = SelectObject(dc.GetSafeHdc(), pen);
    MoveToEx(dc.GetSafeHdc(), from.x, from.y, nullptr);
    LineTo(dc.GetSafeHdc(), to.x, to.y);
    // The old pen goes back first, as GDI does not delete a pen that is still selected into a DC.
    SelectObject(dc.GetSafeHdc(), old);
    DeleteObject(pen);
}

void Resize(CWnd* dialog, int width, int height)
{
    // The size is that of the whole window, frame and caption included, so the client area is
    // smaller than the numbers passed. Position, Z-order and activation stay as they are.
    dialog->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// ---- Text dialog -------------------------------------------------------------

CTextStyleDlg::CTextStyleDlg(CWnd* owner) : m_pEdit(nullptr), m_crColor(0), m_font(), m_nLevel(3), m_nPoints(12)
{
    InitModalIndirect(WebAlbumDialogForm(), owner);
}

CTextStyleDlg::~CTextStyleDlg()
{
    // The edit control is owned here. It is null until OnInitDialog has run, which delete accepts.
    delete m_pEdit;
}

// Call this before the dialog is shown, since OnInitDialog fills the controls from these members.
// A null style keeps the font already held, but the level and point size are still worked out
// again from it.
void CTextStyleDlg::SetTextStyle(const CString& text, const LOGFONTA* style, COLORREF color)
{
    m_strText = text;
    m_crColor = color;
    if (style)
        m_font = *style;
    m_nLevel = GetSizeLevel(m_font.lfHeight);
    // lfHeight is held in tenths of a point here, not in logical units: 120 gives 12 points, and
    // 125 also gives 12 because the division drops the rest.
    m_nPoints = m_font.lfHeight / 10;
}

// Hands back what OnOK stored. Colour and size level change as soon as the user picks them, even
// if the dialog is then cancelled, so use the values only after IDOK.
void CTextStyleDlg::GetTextStyle(CString& text, LOGFONTA* style, COLORREF* color) const
{
    text = m_strText;
    if (color)
        *color = m_crColor;
    if (style) {
        // Only face, height, italic and weight are written. The other LOGFONT fields, such as the
        // character set, keep whatever the caller had in them.
        memcpy(style->lfFaceName, m_font.lfFaceName, sizeof style->lfFaceName);
        style->lfHeight = m_font.lfHeight;
        style->lfItalic = m_font.lfItalic;
        style->lfWeight = m_font.lfWeight;
    }
}

BOOL CTextStyleDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    static const tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 0, 0}, 24};
    SetAppIcon(&icon);
    Resize(this, 450, 316);
    SetWindowText(WebAlbumText(20543));
    static const struct {
        UINT text;
        RECT place;
        DWORD align;
    } labels[5] = {{20226, {8, 19, 57, 34}, SS_RIGHT},    {20536, {206, 19, 274, 34}, SS_RIGHT},
                   {20504, {8, 51, 57, 66}, SS_RIGHT},    {20089, {206, 51, 274, 66}, SS_RIGHT},
                   {20544, {16, 89, 116, 104}, SS_LEFT}};
    // 0xFFFF is the usual id for static controls that are never looked up or notified.
    for (int i = 0; i < 5; ++i)
        m_wndLabels[i].Create(WebAlbumText(labels[i].text), kChild | labels[i].align, labels[i].place, this, 0xFFFF);
    m_wndFace.CreateKem(65, 13, 141, this, 104, kChild | WS_TABSTOP);
    // An exact match is needed so that "Arial" does not pick "Arial Black". If the face is not in
    // the list nothing is selected, and UpdatePreview falls back to the name in m_font.
    int face = m_wndFace.FindStringExact(-1, m_font.lfFaceName);
    if (face >= 0)
        m_wndFace.SetCurSel(face);
    m_wndStyle.CreateKem(282, 13, 143, this, 103, kChild | WS_TABSTOP);
    m_wndStyle.Fill();
    // The :: is required: inside this class the plain name finds the member GetTextStyle, which
    // hides the free function.
    m_wndStyle.SelectStyle(::GetTextStyle(m_font.lfItalic, m_font.lfWeight));
    m_wndSize.CreateKem(65, 45, 91, this, 101, kChild | WS_TABSTOP);
    for (char level = '1'; level <= '7'; ++level)
        m_wndSize.AddString(CString(level, 1));
    // The list holds "1" to "7", so level n sits at index n - 1: level 3 selects index 2. The size
    // case in OnWndMsg does the reverse.
    m_wndSize.SetCurSel(m_nLevel - 1);
    m_wndColor.CreateKem(281, 45, 90, this, 102, kChild | WS_TABSTOP);
    m_wndColor.AddDefaultColor();
    // No entry is chosen unless one is the colour itself.
    if (m_wndColor.GetList())
        m_wndColor.GetList()->m_selected = -1;
    // The first entry with the same colour wins. Without a match the combo shows no choice, yet
    // m_crColor keeps its value and is returned unless the user picks another.
    for (int i = 0; i < m_wndColor.GetCount(); ++i)
        if (m_wndColor.GetColor(i) == m_crColor) {
            m_wndColor.SetCurSel(i);
            break;
        }
    m_wndOK.CreateKem(WebAlbumText(20378), CPoint(276, 257), 74, this, IDOK, KEMBS_DEFPUSH, kButton);
    m_wndCancel.CreateKem(WebAlbumText(20071), CPoint(366, 257), 74, this, IDCANCEL, KEMBS_PUSH, kButton);
    m_wndHelp.CreateKem("", CPoint(10, 261), 20, this, 106, KEMBS_PUSH, kButton);
    m_wndHelp.SetImage(&kHelpIcon);
    // The control takes its colour at construction, so a fresh one is made each time the dialog is
    // initialised, and one left from an earlier showing is released first.
    delete m_pEdit;
    m_pEdit = new CTextStyleEdit(m_crColor);
    // ES_WANTRETURN makes Enter start a new line in the text instead of pressing the default OK
    // button.
    m_pEdit->CreateKem(CRect(16, 109, 429, 251), this, (UINT)-1,
                       kChild | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL |
                           ES_WANTRETURN);
    m_pEdit->SetText(m_strText);
    UpdatePreview();
    return TRUE;
}

// Shows the text in the face, style and size now chosen, without touching m_font, which changes
// only in OnOK. The combo handlers call this too, so it does nothing while the edit control has no
// window.
void CTextStyleDlg::UpdatePreview()
{
    if (!m_pEdit || !m_pEdit->m_hWnd)
        return;
    CString face, style;
    int i = m_wndFace.GetCurSel();
    if (i >= 0)
        m_wndFace.GetLBText(i, face);
    else
        face = m_font.lfFaceName;
    // With no style chosen the string stays empty and is passed on like that.
    i = m_wndStyle.GetCurSel();
    if (i >= 0)
        m_wndStyle.GetLBText(i, style);
    m_pEdit->SetTextFont(m_nPoints, face, style);
    m_pEdit->Invalidate();
}

void CTextStyleDlg::OnOK()
{
    if (m_pEdit && m_pEdit->m_hWnd)
        m_pEdit->GetWindowText(m_strText);
    // Only the face name is taken from the enumerated font, as its height and weight describe the
    // list entry and not the user's choice. Without font data the earlier face stays.
    if (_tagFontData* data = m_wndFace.GetFontData()) {
        LOGFONTA chosen = data->elfex.elfLogFont;
        memcpy(m_font.lfFaceName, chosen.lfFaceName, sizeof m_font.lfFaceName);
    }
    // Style and level go into m_font last, so GetTextStyle returns a LOGFONT that agrees with the
    // three combos.
    ApplyTextStyle(&m_font, m_wndStyle.GetStyle(), m_nLevel);
    EndDialog(IDOK);
}

BOOL CTextStyleDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Combo changes are applied to the members and the preview before the base class sees the
    // message. The ids are the ones given in OnInitDialog: 101 size, 102 colour, 103 style, 104
    // face.
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        switch (LOWORD(wParam)) {
        case 101:
            m_nLevel = m_wndSize.GetCurSel() + 1;
            // GetLevelHeight gives tenths of a point, like lfHeight, so a height of 120 previews
            // at 12 points.
            m_nPoints = GetLevelHeight(m_nLevel) / 10;
            UpdatePreview();
            break;
        case 102: {
            int i = m_wndColor.GetCurSel();
            if (i >= 0) {
                m_crColor = m_wndColor.GetColor(i);
                if (m_pEdit)
                    m_pEdit->SetTextColor(m_crColor);
            }
            UpdatePreview();
            break;
        }
        case 103:
        case 104:
            UpdatePreview();
            break;
        }
    }
    if ((message == WM_COMMAND && LOWORD(wParam) == 106 && HIWORD(wParam) == BN_CLICKED) || message == WM_HELP)
        KemHelp(m_hWnd, WEBALBUM_TEXT_HELP);
    BOOL handled = CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
    // The line has to follow the base class's painting, which would otherwise cover it.
    if (message == WM_PAINT)
        PaintSeparator(this, POINT{8, 81}, POINT{438, 81}, 2);
    return handled;
}

// ---- Comments dialog ---------------------------------------------------------

CCommentDlg::CCommentDlg(CWnd* owner)
{
    InitModalIndirect(WebAlbumDialogForm(), owner);
}

BOOL CCommentDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    Resize(this, 430, 236);
    SetWindowText(WebAlbumText(20098));
    m_wndLabel.Create(WebAlbumText(20544), kChild, CRect(16, 10, 60, 25), this, 0xFFFF);
    m_wndOK.CreateKem(WebAlbumText(20378), CPoint(257, 177), 73, this, IDOK, KEMBS_DEFPUSH, kButton);
    m_wndCancel.CreateKem(WebAlbumText(20071), CPoint(345, 177), 73, this, IDCANCEL, KEMBS_PUSH, kButton);
    m_wndHelp.CreateKem("", CPoint(10, 178), 20, this, 100, KEMBS_PUSH, kButton);
    m_wndHelp.SetImage(&kHelpIcon);
    m_wndEdit.CreateKem(CRect(18, 28, 410, 170), this, (UINT)-1,
                        kChild | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
    // m_strText carries the comment both ways: it is shown here and overwritten only in OnOK, so
    // Cancel leaves it as it was.
    m_wndEdit.SetWindowText(m_strText);
    static const tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 0, 0}, 24};
    SetAppIcon(&icon);
    return TRUE;
}

void CCommentDlg::OnOK()
{
    m_wndEdit.GetWindowText(m_strText);
    EndDialog(IDOK);
}

BOOL CCommentDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The help button and WM_HELP open the same topic. The message still goes on to the base class
    // afterwards.
    if ((message == WM_COMMAND && LOWORD(wParam) == 100 && HIWORD(wParam) == BN_CLICKED) || message == WM_HELP)
        KemHelp(m_hWnd, WEBALBUM_COMMENT_HELP);
    return CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- Save As -----------------------------------------------------------------

CSaveAlbumDlg::CSaveAlbumDlg(const char* name, CWnd* parent) : m_strName(name ? name : "")
{
    InitModalIndirect(WebAlbumDialogForm(), parent);
}

// Joins the stored folder and name, for example "C:\Albums" and "Trip" to "C:\Albums\Trip". OnOK
// sets both only once the target has passed its checks, so call this after IDOK.
void CSaveAlbumDlg::GetAlbumPath(CString& path) const
{
    path = m_strFolder;
    AddBackslash(path);
    path += m_strName;
}

BOOL CSaveAlbumDlg::CheckName(CString& name, int* reason)
{
    return CheckAlbumName(name, reason);
}

BOOL CSaveAlbumDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    SetWindowText(WebAlbumText(20466));
    Resize(this, 452, 440);
    static const tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 0, 0}, 17};
    SetAppIcon(&icon);
    const DWORD child = kChild | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    CString media = WebAlbumText(20318);
    CKemAlbumTabCtrl::tagInfo info = {media, nullptr, {nullptr, "KEMUIB_ICON28", 0, 0}, 11, -1};
    m_wndTab.CreateKem(&info, 10, 12, 220, this, (UINT)-1, child);
    m_wndSave.CreateKem(WebAlbumText(20463), CPoint(279, 384), 74, this, IDOK, KEMBS_DEFPUSH, kButton);
    m_wndCancel.CreateKem(WebAlbumText(20071), CPoint(370, 384), 74, this, IDCANCEL, KEMBS_PUSH, kButton);
    m_wndHelp.CreateKem("", CPoint(243, 384), 20, this, 103, KEMBS_PUSH, kButton);
    m_wndHelp.SetImage(&kHelpIcon);
    m_wndName.CreateKem(244, 49, 198, this, (UINT)-1, child | WS_TABSTOP | ES_AUTOHSCROLL);
    m_wndName.SetWindowText(m_strName);
    m_wndLabel.Create(WebAlbumText(20203), kChild, CRect(244, 32, 344, 47), this, 0xFFFF);
    m_wndTree.SetStyle(4);
    m_wndTree.CreateKem(CRect(7, 49, 230, 379), this, 100, child);
    // The start folder is set before Refresh, so that the tree is filled with it already known. An
    // empty folder leaves the tree to its own default.
    if (!m_strFolder.IsEmpty())
        m_wndTree.SetStartFolder(m_strFolder);
    m_wndTree.Refresh();
    m_wndPanel.CreateKem(7, 383, 223, this, 0, child);
    // This button is a child of the panel and not of the dialog, so its click goes to the panel
    // first. OnWndMsg relies on the panel passing command 102 on.
    m_wndNewFolder.CreateKem(WebAlbumText(20352), CPoint(0, 3), 78, &m_wndPanel, 102, KEMBS_PUSH | KEMBS_AUTOSIZE,
                             kButton);
    CRect button;
    m_wndNewFolder.GetWindowRect(&button);
    // KEMBS_AUTOSIZE lets the caption decide the width, so the button is measured after creation
    // and then moved to end at x = 210 in the panel. A button 90 wide starts at 120.
    m_wndNewFolder.SetWindowPos(nullptr, 210 - button.Width(), 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
}

// Checks the folder and the typed name together before anything is stored. Each failure shows its
// message and returns without EndDialog, so the dialog stays open with the user's input and the
// members keep their old values.
void CSaveAlbumDlg::OnOK()
{
    CString folder;
    m_wndTree.GetFolderPath(folder);
    CString typed;
    m_wndName.GetWindowText(typed);
    CString album;
    switch (CheckAlbumTarget(folder, typed, &album)) {
    case ALBUMPATH_NO_NAME:
        WebAlbumMessage(this, 10213, MB_ICONEXCLAMATION);
        return;
    case ALBUMPATH_NO_FOLDER:
        WebAlbumMessage(this, GetSystemErrMsg(55), MB_ICONEXCLAMATION);
        return;
    case ALBUMPATH_BAD_NAME:
        WebAlbumMessage(this, GetSystemErrMsg(123), MB_ICONEXCLAMATION);
        return;
    case ALBUMPATH_TOO_LONG:
        WebAlbumMessage(this, GetSystemErrMsg(206), MB_ICONEXCLAMATION);
        return;
    // An existing target is refused, not overwritten: the message names the album and the user has
    // to choose another name or folder.
    case ALBUMPATH_EXISTS: {
        CString text;
        text.Format(WebAlbumText(10081), (LPCSTR)album);
        WebAlbumMessage(this, text, 0);
        return;
    }
    // A result without a case of its own would also leave the switch and be accepted, so any code
    // added to CheckAlbumTarget needs a case here.
    case ALBUMPATH_OK:
        break;
    }
    m_strFolder = folder;
    m_strName = typed;
    // The raw text was what CheckAlbumTarget received. The stored name loses its surrounding
    // blanks here, so " Trip " is kept as "Trip".
    m_strName.Trim();
    int reason = 0;
    CheckAlbumName(m_strName, &reason);
    EndDialog(IDOK);
}

BOOL CSaveAlbumDlg::PreTranslateMessage(MSG* msg)
{
    // F5 is caught before it is dispatched, so it refreshes the tree whichever child has the
    // focus. Returning TRUE keeps the key from reaching that control.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F5) {
        m_wndTree.Refresh();
        return TRUE;
    }
    return CKemDialog::PreTranslateMessage(msg);
}

BOOL CSaveAlbumDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == 102) {
            // The new folder is created from the one now selected in the tree, which is read at
            // the click because the selection may have moved since the dialog opened.
            CString folder;
            m_wndTree.GetFolderPath(folder);
            CKemCreateAlbumDlg create(this);
            create.DoModal(0, folder);
            *pResult = 0;
            return TRUE;
        }
        if (LOWORD(wParam) == 103) {
            KemHelp(m_hWnd, WEBALBUM_SAVE_HELP);
            *pResult = 0;
            return TRUE;
        }
    }
    if (message == WM_HELP)
        KemHelp(m_hWnd, WEBALBUM_SAVE_HELP);
    BOOL handled = CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
    // The divider is drawn after the base class has painted, as in the other dialogs, but its
    // length follows the client height.
    if (message == WM_PAINT) {
        CRect client;
        GetClientRect(&client);
        CClientDC dc(this);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(180, 180, 180));
        HGDIOBJ old = SelectObject(dc.GetSafeHdc(), pen);
        // Two one-pixel lines side by side make a divider two pixels wide. LineTo leaves out its
        // end point, so a client height of 400 covers y = 8 to 391.
        for (int x : {235, 236}) {
            MoveToEx(dc.GetSafeHdc(), x, 8, nullptr);
            LineTo(dc.GetSafeHdc(), x, client.Height() - 8);
        }
        SelectObject(dc.GetSafeHdc(), old);
        DeleteObject(pen);
    }
    return handled;
}

// ---- material catalogue and preview --------------------------------------------

void CFocusImgCatalogCtrl::DrawItem(CDC* pDC, tagKemICDrawItem* pDraw, const CPoint& ptScroll)
{
    // Only the focused item may look selected. The flag is cleared in the item itself, not in a
    // copy, so the change outlasts this drawing pass.
    if (pDraw && pDraw->pItem && !(pDraw->pItem->dwState & KEMIC_FOCUSED))
        pDraw->pItem->dwState &= ~KEMIC_SELECTED;
    CKemImgCatalogCtrl::DrawItem(pDC, pDraw, ptScroll);
}

// Supplies an item's picture on demand. The item's data is its index into the sample list, as
// FillCatalog stores it. The bitmap is only lent: the dialog owns it and deletes it in
// FreeSamples.
int CMaterialCatalogCtrl::GetItemInfo(int index, tagKemICItem* item, tagKemICCItemInfo* info)
{
    DWORD sample = item ? item->dwData : (DWORD)GetItemData(index);
    // The bounds check matters because the list is emptied and rebuilt while the control exists. A
    // null entry is valid and stands for a sample that did not load.
    if (info && m_pSamples && sample < m_pSamples->size())
        info->hBitmap = (*m_pSamples)[sample];
    if (info)
        info->szText[0] = 0;
    return 1;
}

// The base class takes the material first, then the background picture is loaded from the file
// named by szPath. Format 1 is read as a bitmap resource and any other format as a "JPEG"
// resource.
BOOL CBackgroundPreview::SetMaterial(const MATERIAL_INFO* material, LPCSTR text)
{
    CMaterialPreviewCtrl::SetMaterial(material, text);
    if (material && material->szPath[0] && material->szBackgroundImageName[0]) {
        int width = 0, height = 0;
        m_hPicture = material->nBackgroundFormat == 1
                         ? LoadBitmapResource(material->szPath, material->szBackgroundImageName, &width, &height)
                         : LoadJpegResource(material->szPath, material->szBackgroundImageName, "JPEG", &width,
                                            &height);
        // Size, raster operation and type are replaced only when a picture was loaded, so they
        // always describe a real bitmap.
        if (m_hPicture) {
            m_rcPicture = CRect(0, 0, width, height);
            m_dwRop = SRCCOPY;
            m_nBackgroundType = material->nBackgroundType;
        }
    }
    // A material may be set before the window is created, when there is nothing to redraw yet.
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

BOOL CBackgroundPreview::Draw(CDC* pDC)
{
    // FALSE reports that nothing was drawn because there is no material or no picture.
    if (!m_pMaterial || !m_hPicture)
        return FALSE;
    CRect client;
    GetClientRect(&client);
    POINT origin = {0, 0};
    // The skin background goes down first, so it shows wherever the picture does not cover the
    // client area. Type 1 is fitted to the area, other types are tiled.
    KemDrawBkGround(pDC, -1, &client, &origin);
    if (m_nBackgroundType == 1)
        return DrawFitted(m_hPicture, m_rcPicture, FALSE);
    return DrawTiled(m_hPicture, m_rcPicture);
}

// ---- material selection --------------------------------------------------------

CMaterialSelectDlg::CMaterialSelectDlg(CWnd* owner)
    : m_nInitialType(0), m_pReader(&m_reader), m_wndCatalog(&m_samples), m_pPreview(nullptr)
{
    InitModalIndirect(WebAlbumDialogForm(), owner);
}

CMaterialSelectDlg::~CMaterialSelectDlg()
{
    // The records belong to the reader that loaded them and must go back through FreeAll. The
    // sample bitmaps are the dialog's own and are freed separately.
    m_pReader->FreeAll(m_records);
    FreeSamples();
}

void CMaterialSelectDlg::FreeSamples()
{
    for (HBITMAP b : m_samples)
        if (b)
            DeleteObject(b);
    m_samples.clear();
}

// Remembers what to preselect. SelectInitial reads it while the dialog is being set up, so call
// this before showing the dialog.
void CMaterialSelectDlg::SetInitialMaterial(const char* path, int type)
{
    m_strInitialPath = path ? path : "";
    m_nInitialType = type;
}

BOOL CMaterialSelectDlg::GetSelectedMaterial(CString& path) const
{
    // The result is TRUE even when nothing was chosen. An empty path is the sign for that.
    path = m_strSelected;
    return TRUE;
}

void CMaterialSelectDlg::GetTitle(CString& title) const
{
    title.Empty();
}

const MATERIAL_INFO* CMaterialSelectDlg::GetRecord(int i) const
{
    // Turns any index outside the list into null, including the negative one for no hot item, so
    // callers need only test the pointer.
    return i >= 0 && i < m_records.GetSize() ? (const MATERIAL_INFO*)m_records[i] : nullptr;
}

void CMaterialSelectDlg::CreateControls()
{
    Resize(this, 462, 440);
    CString title;
    GetTitle(title);
    SetWindowText(title);
    m_wndType.CreateKem(8, 9, 228, this, 1101, kChild | WS_TABSTOP);
    m_wndCatalog.CreateKem(CRect(8, 37, 236, 403), this, 1102, kChild | WS_TABSTOP | WS_CLIPSIBLINGS);
    // The preview comes from the derived class, and without one the dialog works as a plain list.
    if (m_pPreview)
        m_pPreview->CreateKem(CRect(263, 100, 443, 280), this, 1103, kChild);
    m_wndOK.CreateKem(WebAlbumText(20378), CPoint(288, 380), 74, this, IDOK, KEMBS_DEFPUSH, kButton);
    m_wndCancel.CreateKem(WebAlbumText(20071), CPoint(378, 381), 74, this, IDCANCEL, KEMBS_PUSH, kButton);
    m_wndHelp.CreateKem("", CPoint(252, 381), 20, this, 9, KEMBS_PUSH, kButton);
    m_wndHelp.SetImage(&kHelpIcon);
}

BOOL CMaterialSelectDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    CreateControls();
    return TRUE;
}

void CMaterialSelectDlg::AddType(UINT textId, int type)
{
    CString text = WebAlbumText(textId);
    if (text.IsEmpty())
        return;
    // m_types runs parallel to the combo, so a type is stored only if its text was really added.
    // Otherwise FillCatalog would look up the wrong type for every later entry.
    if (m_wndType.AddString(text) >= 0)
        m_types.push_back(type);
}

// Rebuilds records, samples and catalogue items for the chosen type, in that order, because each
// is indexed by the one before. Record pointers fetched earlier are invalid after this. With no
// valid choice the type is -1 and all three end up empty.
void CMaterialSelectDlg::FillCatalog()
{
    int choice = m_wndType.GetCurSel();
    int type = choice >= 0 && choice < (int)m_types.size() ? m_types[choice] : -1;
    m_pReader->FreeAll(m_records);
    if (type >= 0)
        m_pReader->Load(type, m_records);
    FreeSamples();
    // One sample per record, a placeholder where it does not load, so that
    // each item stays the material it shows.
    for (int i = 0; i < m_records.GetSize(); ++i) {
        const MATERIAL_INFO* m = (const MATERIAL_INFO*)m_records[i];
        HBITMAP sample = m->szSampleImageName[0] ? LoadBitmapResource(m->szPath, m->szSampleImageName, nullptr, nullptr)
                                                 : nullptr;
        m_samples.push_back(sample);
    }
    m_wndCatalog.DeleteAllItems(FALSE);
    for (int i = 0; i < (int)m_samples.size(); ++i) {
        // The item's data is its index. If the third of four records has no sample, item 2 shows
        // no picture but still leads to record 2.
        tagKemICItem item = {0, 0, (DWORD)i};
        m_wndCatalog.InsertItem(i, item, i + 1 == (int)m_samples.size());
    }
    m_wndCatalog.Invalidate();
}

void CMaterialSelectDlg::UpdatePreview()
{
    // The hot item is what counts as the choice here and in OnOK. With no record the preview keeps
    // what it shows, so a caller that wants it blank must clear it.
    const MATERIAL_INFO* record = GetRecord(m_wndCatalog.GetHotItem());
    if (record && m_pPreview)
        m_pPreview->SetMaterial(record, "");
}

// Picks the remembered type, loads its materials and then picks the remembered path. Either one
// falls back to the first entry if not found. With types 11, 12 and 13 added, an initial type of
// 12 selects entry 1.
void CMaterialSelectDlg::SelectInitial()
{
    int entry = 0;
    for (int i = 0; i < (int)m_types.size(); ++i)
        if (m_types[i] == m_nInitialType) {
            entry = i;
            break;
        }
    if (!m_types.empty())
        m_wndType.SetCurSel(entry);
    FillCatalog();
    int item = 0;
    for (int i = 0; i < m_records.GetSize(); ++i)
        if (m_strInitialPath == ((const MATERIAL_INFO*)m_records[i])->szPath) {
            item = i;
            break;
        }
    if (m_records.GetSize() > 0)
        m_wndCatalog.SetHotItem(item);
    UpdatePreview();
}

void CMaterialSelectDlg::OnOK()
{
    const MATERIAL_INFO* record = GetRecord(m_wndCatalog.GetHotItem());
    m_strSelected = record ? record->szPath : "";
    EndDialog(IDOK);
}

BOOL CMaterialSelectDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && LOWORD(wParam) == 1101 && HIWORD(wParam) == CBN_SELCHANGE) {
        FillCatalog();
        // Another type means another list, so the choice returns to the first material, or to none
        // if the list is empty.
        m_wndCatalog.SetHotItem(m_records.GetSize() > 0 ? 0 : -1);
        if (m_pPreview)
            m_pPreview->SetMaterial(nullptr, "");
        UpdatePreview();
    }
    if (message == WM_NOTIFY) {
        NMHDR* header = (NMHDR*)lParam;
        if (header && header->idFrom == 1102 && header->code == (UINT)LVN_ITEMCHANGED)
            UpdatePreview();
    }
    if ((message == WM_COMMAND && LOWORD(wParam) == 9 && HIWORD(wParam) == BN_CLICKED) || message == WM_HELP)
        KemHelp(m_hWnd, WEBALBUM_BACKGROUND_HELP);
    BOOL handled = CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
    if (message == WM_PAINT)
        PaintSeparator(this, POINT{244, 4}, POINT{244, 400}, 2);
    return handled;
}

CBackgroundDlg::CBackgroundDlg(CWnd* owner) : CMaterialSelectDlg(owner)
{
    m_pPreview = new CBackgroundPreview;
}

CBackgroundDlg::~CBackgroundDlg()
{
    // This runs before the base destructor frees the records, so the preview is gone before the
    // material it was given.
    delete m_pPreview;
}

void CBackgroundDlg::GetTitle(CString& title) const
{
    title = WebAlbumText(20036);
}

BOOL CBackgroundDlg::OnInitDialog()
{
    // The base class creates the combo and the catalogue, so it must run before AddType.
    // SelectInitial comes last because it searches the types just added.
    CMaterialSelectDlg::OnInitDialog();
    static const tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 0, 0}, 27};
    SetAppIcon(&icon);
    AddType(20044, 11);
    AddType(20548, 12);
    AddType(20549, 13);
    SelectInitial();
    return TRUE;
}
