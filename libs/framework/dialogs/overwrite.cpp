// CKemOverWriteDlg: the question asked when a copy meets an existing file,
// with both files shown as thumbnails and the answers for this file or for
// all of them.
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <kemuifrw/module.h>
#include <kemgloss.h>
#include <plghub1.h>
#include "../core/resources.h"

namespace {

enum { IDC_HELPBTN = 100 };

const CSize kThumbBox(160, 120);
const CRect kIncomingCell(13, 67, 186, 200);
const CRect kExistingCell(242, 67, 415, 200);
const CPoint kArrowAt(204, 117);

// Not loaded as shared, so the caller owns the bitmap; FreePictures deletes it.
HBITMAP LoadPicture(const char* name)
{
    return (HBITMAP)LoadImageA(KemFrameworkInstance(), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
}

// The kind of media that a file holds, asked of the import plug-ins.
DWORD MediaKind(const CString& path)
{
    // The manager is used only between GetInstance and Release, and the answer is copied out
    // before the release. Without a manager the kind stays 0, which SetIconFlag treats as no mark.
    CPlgSupervisor* super = CPlgSupervisor::GetInstance();
    super->InitPluginManager();
    DWORD kind = 0;
    if (CMediaImportPlgMgr* mgr = super->GetMediaImportPlgMgrPtr(INFINITE))
        kind = mgr->IsSupported(PLGMEDIA_IMAGE | PLGMEDIA_MOVIE | PLGMEDIA_SOUND, path, nullptr, 0);
    super->Release();
    return kind;
}

// A file whose attributes cannot be read, such as a missing one, does not count as read-only.
bool IsReadOnly(const CString& path)
{
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

}  // namespace

CKemOverWriteDlg::CKemOverWriteDlg(CWnd* owner)
    : CKemDialog(KEMUIFRW_IDD_DIALOG, owner), m_pData(nullptr), m_dwSize(0), m_nMode(0), m_nIncomingIcon(0),
      m_nExistingIcon(0), m_hIncomingThumb(nullptr), m_hExistingThumb(nullptr), m_hArrow(nullptr),
      m_hArrowMask(nullptr)
{
}

CKemOverWriteDlg::~CKemOverWriteDlg()
{
    FreePictures();
}

// Setting each handle to null makes a second call harmless; it runs on WM_DESTROY and again in the
// destructor.
void CKemOverWriteDlg::FreePictures()
{
    for (HBITMAP* b : {&m_hIncomingThumb, &m_hExistingThumb, &m_hArrow, &m_hArrowMask}) {
        if (*b)
            DeleteObject(*b);
        *b = nullptr;
    }
}

// Asks about an incoming file on disk. The null m_pData is what makes MakeThumbnails read the
// path, and the marks are worked out before the dialog opens because painting and CheckReadOnly
// use them.
int CKemOverWriteDlg::DoModal(const CString& incomingPath, const CString& existingPath, UINT mode)
{
    m_strIncoming = incomingPath;
    m_strExisting = existingPath;
    m_pData = nullptr;
    m_dwSize = 0;
    m_nMode = mode;
    m_nIncomingIcon = SetIconFlag(incomingPath);
    m_nExistingIcon = SetIconFlag(existingPath);
    return (int)CKemDialog::DoModal();
}

// Asks about incoming media held in memory. The block stays the caller's and must remain valid
// until this returns; the pointer is dropped afterwards. With null data the size is taken as 0 and
// the empty incoming path is used instead.
int CKemOverWriteDlg::DoModal(void* data, DWORD size, BOOL linkedSound, const CString& existingPath, UINT mode)
{
    m_strIncoming.Empty();
    m_strExisting = existingPath;
    m_pData = data;
    m_dwSize = data ? size : 0;
    m_nMode = mode;
    // A memory block has no path to examine, so the caller says whether sound is linked; only the
    // value 1 counts.
    m_nIncomingIcon = linkedSound == 1 ? KEM_THUMB_MOVIE2 : KEM_THUMB_NONE;
    m_nExistingIcon = KEM_THUMB_NONE;
    int result = (int)CKemDialog::DoModal();
    m_pData = nullptr;
    m_dwSize = 0;
    return result;
}

int CKemOverWriteDlg::SetIconFlag(const CString& path)
{
    if (path.IsEmpty())
        return KEM_THUMB_NONE;
    switch (MediaKind(path)) {
    case PLGMEDIA_IMAGE:
        // An image with linked sound gets its own mark, which later tells CheckReadOnly to look at
        // the sound file too.
        return KemImageHasLinkSound(path) ? KEM_THUMB_MOVIE2 : KEM_THUMB_NONE;
    case PLGMEDIA_MOVIE:
        return KEM_THUMB_MOVIE;
    case PLGMEDIA_SOUND:
        return KEM_THUMB_SOUND;
    default:
        return KEM_THUMB_NONE;
    }
}

// Swaps the extension for .wav, or adds it if there is none. A dot counts only after the last
// backslash: `a\pic.jpg` gives `a\pic.wav`, while `d.1\pic` has its dot in the folder name and
// gives `d.1\pic.wav`.
CString CKemOverWriteDlg::GetLinkSndPath(const CString& path)
{
    int slash = path.ReverseFind('\\');
    int dot = path.ReverseFind('.');
    return (dot > slash ? path.Left(dot) : path) + ".wav";
}

// Returns 0 when overwriting may go on, or 1 after telling the user that it may not.
int CKemOverWriteDlg::CheckReadOnly()
{
    bool refused = IsReadOnly(m_strExisting);
    if (!refused && m_nExistingIcon == KEM_THUMB_MOVIE2) {
        CString sound = GetLinkSndPath(m_strExisting);
        DWORD a = GetFileAttributesA(sound);
        // Here a file whose attributes cannot be read does refuse, unlike in IsReadOnly: the mark
        // says that a linked sound belongs to this image.
        refused = a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_READONLY);
    }
    if (!refused)
        return 0;
    KemMessageBox(this, KemFrwText(10071), nullptr, MB_ICONHAND);
    return 1;
}

BOOL CKemOverWriteDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    static const tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 45};
    SetAppIcon(&icon);
    SetWindowText(KemFrwText(20395));

    CString question;
    // Only the file name is shown. Without a backslash ReverseFind gives -1, so Mid starts at 0
    // and takes the whole string.
    question.Format(KemFrwText(10003), (LPCSTR)m_strExisting.Mid(m_strExisting.ReverseFind('\\') + 1));
    DWORD label = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
    m_wndQuestion.Create(question, label, CRect(21, 18, 400, 46), this);
    m_wndIncomingLabel.Create(KemFrwText(20133), label, CRect(19, 50, 186, 65), this);
    m_wndExistingLabel.Create(KemFrwText(20185), label, CRect(248, 50, 415, 65), this);

    // Mode 1 offers answers for this file only, any other mode also those for all files. Either
    // form sets the window's size, so it has to run before the help button is placed from the
    // client height.
    if (m_nMode == 1)
        InitShortForm();
    else
        InitFullForm();
    // Enter renames, so a hasty key press does not replace the existing file.
    SetDefID(KEM_OVERWRITE_RENAME);

    CRect client;
    GetClientRect(&client);
    static const tagKemImageListIndex help = {{nullptr, "KEMUIB_ICON16", 16, 16}, 62};
    m_wndHelp.CreateKem("", CPoint(8, client.Height() - 28), 20, this, IDC_HELPBTN, KEMBS_PUSH,
                        KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndHelp.SetImage(&help);

    MakeThumbnails();
    m_hArrow = LoadPicture("IDB_RIGHT_ARROW_I");
    m_hArrowMask = LoadPicture("IDB_RIGHT_ARROW_MASK");
    CenterWindow();
    m_wndRename.SetFocus();
    // FALSE keeps the focus on the Rename button, where it has just been set.
    return FALSE;
}

// Overwrite has the id IDOK here and so ends in OnOK; in the full form it has an id of its own,
// which WindowProc handles.
void CKemOverWriteDlg::InitShortForm()
{
    SetWindowPos(nullptr, 0, 0, 441, 312, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    DWORD style = KEM_BUTTON_STYLE | WS_TABSTOP;
    m_wndThisFile.CreateKem(KemFrwText(20132), CRect(163, 230, 432, 275), this, (UINT)-1);
    m_wndRename.CreateKem(KemFrwText(20446), CPoint(170, 244), 74, this, KEM_OVERWRITE_RENAME, KEMBS_DEFPUSH, style);
    m_wndOverwrite.CreateKem(KemFrwText(20395), CPoint(260, 245), 74, this, IDOK, KEMBS_PUSH, style);
    m_wndCancel.CreateKem(KemFrwText(20071), CPoint(350, 245), 74, this, IDCANCEL, KEMBS_PUSH, style);
}

void CKemOverWriteDlg::InitFullForm()
{
    SetWindowPos(nullptr, 0, 0, 441, 364, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    DWORD style = KEM_BUTTON_STYLE | WS_TABSTOP;
    struct Button {
        CKemPushButton* button;
        UINT text;
        UINT id;
        DWORD type;
    } buttons[] = {
        {&m_wndRename, 20446, KEM_OVERWRITE_RENAME, KEMBS_DEFPUSH},
        {&m_wndOverwrite, 20395, KEM_OVERWRITE_THIS, KEMBS_PUSH},
        {&m_wndSkip, 20507, KEM_OVERWRITE_SKIP, KEMBS_PUSH},
        {&m_wndRenameAll, 20446, KEM_OVERWRITE_RENAME_ALL, KEMBS_PUSH},
        {&m_wndOverwriteAll, 20395, KEM_OVERWRITE_ALL, KEMBS_PUSH},
        {&m_wndCancel, 20071, IDCANCEL, KEMBS_PUSH},
    };
    // Sized to their captions first, then all as wide as the widest.
    int w = 0;
    // The captions differ in length with the glossary's texts, so the common width is measured,
    // not fixed.
    for (Button& b : buttons) {
        b.button->CreateKem(KemFrwText(b.text), CPoint(0, 0), 0, this, b.id, b.type | KEMBS_AUTOSIZE, style);
        CRect r;
        b.button->GetWindowRect(&r);
        w = std::max(w, r.Width());
    }
    for (int i = 0; i < 6; ++i) {
        int column = i % 3, row = i / 3;
        // The last column always ends at 417 and the others grow to the left, 8 pixels apart. With
        // w = 80 the columns start at 161, 249 and 337.
        int x = 401 + 8 * column - (3 - column) * w;
        // The default button, first in the upper row, sits one pixel higher than its neighbours,
        // as in the short form.
        int y = row == 0 ? (column == 0 ? 244 : 245) : 298;
        CRect r;
        buttons[i].button->GetWindowRect(&r);
        buttons[i].button->SetWindowPos(nullptr, x, y, w, r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        // Has to follow the resize, because the button's width has just changed.
        buttons[i].button->ResetRgn();
    }
    // Both frames start 16 pixels left of the first column, at 145 when w is 80, so they widen
    // together with the buttons.
    m_wndThisFile.CreateKem(KemFrwText(20132), CRect(385 - 3 * w, 230, 433, 275), this, (UINT)-1);
    m_wndAllFiles.CreateKem(KemFrwText(20021), CRect(385 - 3 * w, 281, 433, 326), this, (UINT)-1);
    // The frames lie behind the buttons.
    for (CWnd* box : {(CWnd*)&m_wndThisFile, (CWnd*)&m_wndAllFiles})
        box->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CKemOverWriteDlg::MakeThumbnails()
{
    // A memory block takes precedence over the path.
    if (m_pData) {
        // A plug-in that fails on the block leaves the cell empty.
        try {
            m_hIncomingThumb = KemFrwBlockThumbnail(m_pData, m_dwSize, kThumbBox);
        } catch (...) {
            m_hIncomingThumb = nullptr;
        }
    } else {
        m_hIncomingThumb = KemGetThumbnail(m_strIncoming, kThumbBox, 0);
    }
    m_hExistingThumb = KemGetThumbnail(m_strExisting, kThumbBox, 0);
}

// Draws only the pictures that touch `update`. The arrow needs both its image and its mask and is
// left out if either failed to load.
void CKemOverWriteDlg::PaintPictures(CDC* dc, const CRect& update)
{
    CRect arrow(kArrowAt, CSize(18, 30)), meet;
    if (m_hArrow && m_hArrowMask && meet.IntersectRect(&arrow, &update))
        KemBitBltMask2(dc->m_hDC, kArrowAt.x, kArrowAt.y, m_hArrow, m_hArrowMask);
    if (meet.IntersectRect(&kIncomingCell, &update))
        KemDrawThumbnailImage(dc->m_hDC, &kIncomingCell, m_hIncomingThumb, (DWORD)m_nIncomingIcon, 0);
    if (meet.IntersectRect(&kExistingCell, &update))
        KemDrawThumbnailImage(dc->m_hDC, &kExistingCell, m_hExistingThumb, (DWORD)m_nExistingIcon, 0);
}

// Not calling the base class keeps the full form open if an IDOK arrives, as no button there has
// that id.
void CKemOverWriteDlg::OnOK()
{
    // Only the short form's Overwrite button is IDOK; it asks nothing more.
    if (m_nMode == 1)
        EndDialog(IDOK);
}

// F1 is caught before the dialog's own key handling, whichever control has the focus, and opens
// the same topic as the help button.
BOOL CKemOverWriteDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        KemHelp(m_hWnd, 1072);
        return TRUE;
    }
    return CKemDialog::PreTranslateMessage(msg);
}

LRESULT CKemOverWriteDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Ids not listed here, among them IDOK and IDCANCEL, go on to the base class.
        switch (LOWORD(wParam)) {
        case KEM_OVERWRITE_SKIP:
        case KEM_OVERWRITE_RENAME:
        case KEM_OVERWRITE_RENAME_ALL:
            EndDialog(LOWORD(wParam));
            return 0;
        case KEM_OVERWRITE_THIS:
        case KEM_OVERWRITE_ALL:
            // After a refusal the dialog stays open, so the user can still rename, skip or cancel.
            if (CheckReadOnly() == 0)
                EndDialog(LOWORD(wParam));
            return 0;
        case IDC_HELPBTN:
            KemHelp(m_hWnd, 1072);
            return 0;
        }
        break;
    case WM_PAINT: {
        CRect update;
        // The update rectangle must be read before the base class paints, since painting validates
        // the window and empties it.
        if (!GetUpdateRect(&update))
            break;
        LRESULT r = CKemDialog::WindowProc(message, wParam, lParam);
        // The paint cycle is over, so a client DC is used. It is no longer clipped to the update
        // area, hence the rectangle passed to PaintPictures.
        CClientDC dc(this);
        PaintPictures(&dc, update);
        return r;
    }
    case WM_PRINTCLIENT: {
        LRESULT r = CKemDialog::WindowProc(message, wParam, lParam);
        CRect client;
        GetClientRect(&client);
        // Printing has no update area: the whole client rectangle is drawn into the DC handed over
        // in wParam.
        PaintPictures(CDC::FromHandle((HDC)wParam), client);
        return r;
    }
    case WM_DESTROY:
        // Freed with the window, so that another DoModal on the same object starts with empty
        // handles and loads its own pictures without leaking the old ones.
        FreePictures();
        break;
    }
    return CKemDialog::WindowProc(message, wParam, lParam);
}
