// CKemMessageBoxDlg: the skinned message box. The text is measured in the
// skin's 12-pixel font, the box grows around it (wrapping at the screen's
// width), and the buttons of the style word are centred in a row at the
// bottom.
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include "../core/resources.h"

namespace {

// The icon's rectangle ends at 46, so the text begins 16 pixels to its right.
const int kTextLeft = 62;
const int kIconWidth = 32;
const int kButtonWidth = 90;
const int kButtonGap = 14;
const int kBottomMargin = 16;

// The buttons of each button set (style & 0xF), left to right: id and
// glossary id.
struct ButtonSpec {
    int id;
    UINT text;
};
const ButtonSpec kOk = {IDOK, 20378}, kCancel = {IDCANCEL, 20071}, kAbort = {IDABORT, 20003},
                 kRetry = {IDRETRY, 20450}, kIgnore = {IDIGNORE, 20261}, kYes = {IDYES, 20597},
                 kNo = {IDNO, 20357};

// Fills `out`, which needs room for three entries, and returns how many are used. An unknown set
// gives 0, and the box then has no buttons.
int ButtonsOf(UINT type, ButtonSpec* out)
{
    switch (type) {
    case MB_OK: out[0] = kOk; return 1;
    case MB_OKCANCEL: out[0] = kOk; out[1] = kCancel; return 2;
    case MB_ABORTRETRYIGNORE: out[0] = kAbort; out[1] = kRetry; out[2] = kIgnore; return 3;
    case MB_YESNOCANCEL: out[0] = kYes; out[1] = kNo; out[2] = kCancel; return 3;
    case MB_YESNO: out[0] = kYes; out[1] = kNo; return 2;
    case MB_RETRYCANCEL: out[0] = kRetry; out[1] = kCancel; return 2;
    default: return 0;
    }
}

LPCSTR IconOf(UINT bits)
{
    switch (bits) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    case 0x80: return IDI_WINLOGO;
    default: return nullptr;
    }
}

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

}  // namespace

// Null text becomes an empty string, and a null caption is replaced by glossary text 30100. The
// rectangles are starting values: OnInitDialog lets the text's one grow, while the height of 16 in
// m_rcButton is the button height that the layout reckons with.
CKemMessageBoxDlg::CKemMessageBoxDlg(CWnd* owner, const char* text, const char* caption, UINT style)
    : CKemDialog(KEMUIFRW_IDD_MESSAGEBOX, owner),
      m_strText(text ? text : ""),
      m_strCaption(caption ? CString(caption) : KemFrwText(30100)),
      m_nStyle(style),
      m_rcText{kTextLeft, 16, 92, 48},
      m_rcIcon{14, 10, 46, 42},
      m_rcButton{0, 0, kButtonWidth, 16},
      m_hIcon(nullptr),
      m_pButtons{},
      m_pFirst(nullptr),
      m_pSecond(nullptr),
      m_pThird(nullptr)
{
}

CKemMessageBoxDlg::~CKemMessageBoxDlg()
{
    // The array owns the buttons; m_pFirst to m_pThird only point at the same objects.
    for (CKemPushButton*& b : m_pButtons) {
        delete b;
        b = nullptr;
    }
}

BOOL CKemMessageBoxDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    SetIcon(KemFrwAppIcon(TRUE), FALSE);

    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    int maxTrackX = GetSystemMetrics(SM_CXMAXTRACK);
    int maxTrackY = GetSystemMetrics(SM_CYMAXTRACK);
    {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(font);
        UINT format = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
        // DT_CALCRECT draws nothing and sets the rectangle to the text's size, at first without
        // wrapping.
        dc.DrawText(m_strText, &m_rcText, format);
        int needed = kIconWidth + (m_rcText.right - m_rcText.left);
        if (needed + kTextLeft > maxTrackX) {
            // Too wide for the screen: the width is cut and the text measured again with wrapping,
            // which sets the new height. With a limit of 1940 the width becomes 1846, the right
            // edge 1908, and cx below exactly 1940.
            m_rcText.right = m_rcText.left + (maxTrackX - kTextLeft - kIconWidth);
            dc.DrawText(m_strText, &m_rcText, format | DT_WORDBREAK);
        } else if (needed + 14 < 3 * kButtonWidth + 28) {
            // Text narrower than 252 pixels is widened to 260, so that cx becomes 354 and three
            // buttons fit. For text 100 pixels wide, 132 + 14 = 146 is less than 298.
            m_rcText.right = 322;
        }
        dc.SelectObject(old);
    }
    int buttonHeight = Height(m_rcButton);
    if (buttonHeight + Height(m_rcText) + 46 > maxTrackY)
        m_rcText.bottom = m_rcText.top + (maxTrackY - 46 - buttonHeight);
    else if (m_rcText.bottom < m_rcIcon.bottom)
        m_rcText.bottom = m_rcIcon.bottom;

    int cx = std::max(280, (int)m_rcText.right + 32);
    int cy = std::max(100, buttonHeight + Height(m_rcText) + 46);

    m_wndText.Create(m_strText, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, m_rcText, this);
    m_wndText.SetFont(font, FALSE);

    // Without its buttons the box could not be answered, so it ends at once with IDABORT.
    if (!CreateButtons(cx, cy)) {
        EndDialog(IDABORT);
        return FALSE;
    }
    // The icons are the system's own and shared, so m_hIcon is never destroyed.
    if (LPCSTR icon = IconOf(m_nStyle & MB_ICONMASK))
        m_hIcon = ::LoadIconA(nullptr, icon);
    if (m_nStyle & MB_SYSTEMMODAL)
        SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    SetWindowText(m_strCaption);
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // cx and cy are client sizes; the difference between window and client adds the frame and
    // caption. CenterWindow has to come after this resize.
    SetWindowPos(nullptr, 0, 0, cx + window.Width() - client.Width(), cy + window.Height() - client.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    return FALSE;   // the focus is on the default button
}

// Creates and places the buttons of the style in a client area of cx by cy and sets the default
// and the focus. FALSE means there is no room or a button could not be made; an unknown button set
// succeeds without any.
BOOL CKemMessageBoxDlg::CreateButtons(int cx, int cy)
{
    ButtonSpec buttons[3];
    int n = ButtonsOf(m_nStyle & MB_TYPEMASK, buttons);
    if (n == 0)
        return TRUE;
    if (cy - 32 < Height(m_rcButton))
        return FALSE;
    // Space for the row with 48 pixels to spare: one button needs 90, two need 194 and three need
    // 284.
    if (n == 1 ? cx - 48 < kButtonWidth : cx - 48 < n * kButtonWidth + 14)
        return FALSE;

    // With cx = 354 three buttons start at 28, 132 and 236, two at 80 and 184, each pair 14 pixels
    // apart.
    int left[3];
    if (n == 1) {
        left[0] = (cx - kButtonWidth) / 2;
    } else if (n == 2) {
        left[0] = (cx - kButtonGap) / 2 - kButtonWidth;
        left[1] = (cx + kButtonGap) / 2;
    } else {
        left[1] = (cx - kButtonWidth) / 2;
        left[0] = left[1] - kButtonGap - kButtonWidth;
        left[2] = left[1] + kButtonWidth + kButtonGap;
    }
    // Stays -1 for a default beyond the third button; then no button gets the default face.
    int def = -1;
    switch (m_nStyle & MB_DEFMASK) {
    case MB_DEFBUTTON1: def = 0; break;
    case MB_DEFBUTTON2: def = 1; break;
    case MB_DEFBUTTON3: def = 2; break;
    }
    CWnd** order[3] = {&m_pFirst, &m_pSecond, &m_pThird};
    for (int i = 0; i < n; ++i) {
        DWORD face = i == def ? KEMBS_DEFPUSH : KEMBS_PUSH;
        auto* b = new CKemPushButton;
        // The slot is the button's id less one, IDOK (1) in slot 0 up to IDNO (7) in slot 6, and
        // WindowProc looks buttons up this way. Storing it before CreateKem lets the destructor
        // free it if creation fails.
        m_pButtons[buttons[i].id - 1] = b;
        if (!b->CreateKem(KemFrwText(buttons[i].text), CPoint(0, 0), kButtonWidth, this, buttons[i].id, face,
                          KEM_BUTTON_STYLE | WS_TABSTOP))
            return FALSE;
        CRect r;
        b->GetWindowRect(&r);
        // The skin decides the real height, so the button is created at 0, 0 and placed only when
        // it can be measured.
        b->SetWindowPos(nullptr, left[i], cy - kBottomMargin - r.Height(), 0, 0, SWP_NOZORDER | SWP_NOSIZE);
        *order[i] = b;
    }
    // The default may name a button that is not there, such as the third of two. The focus then
    // goes to the first.
    if (def >= 0 && def < n) {
        SetDefID(buttons[def].id);
        GotoDlgCtrl(*order[def]);
    } else {
        GotoDlgCtrl(m_pFirst);
    }
    return TRUE;
}

void CKemMessageBoxDlg::PaintIcon()
{
    if (!m_hIcon)
        return;
    CClientDC dc(this);
    ::DrawIcon(dc.m_hDC, m_rcIcon.left, m_rcIcon.top, m_hIcon);
}

LRESULT CKemMessageBoxDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        // The base class paints first, otherwise its background would cover the icon.
        LRESULT r = CKemDialog::WindowProc(message, wParam, lParam);
        PaintIcon();
        return r;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // The range check also guards the array index. An id without a button, such as IDOK from
        // Enter in a Yes/No box, is swallowed here and leaves the box open.
        if (id >= IDOK && id <= IDNO && HIWORD(wParam) == BN_CLICKED) {
            // Only a button of the box ends it, and Cancel (Escape or the
            // caption's close button) always does.
            if (m_pButtons[id - 1] || id == IDCANCEL)
                EndDialog(id);
            return 0;
        }
        break;
    }
    }
    return CKemDialog::WindowProc(message, wParam, lParam);
}

int KemMessageBox(CWnd* owner, const char* text, const char* caption, UINT style)
{
    CKemMessageBoxDlg box(owner, text, caption, style);
    INT_PTR result = box.DoModal();
    // A result of zero or less is no button's id; the caller gets IDABORT, the same as when the
    // buttons could not be made.
    return result <= 0 ? IDABORT : (int)result;
}
