// CKemFindProgDlg: the find-progress window. A 250 ms timer steps a
// three-frame animation; Cancel hands the cancel to the window that
// started the search and hides the window, which later searches reuse.
#include <kemuifrw/dialogs.h>
#include <kemuidrw.h>
#include "../core/resources.h"

namespace {

const int kWidth = 366;
const int kHeight = 144;
const UINT kTimer = 0;
// Its size must equal one frame: 297 - 93 = 204 wide and 59 - 37 = 22 high. The timer invalidates
// exactly this area.
const RECT kAnimation = {93, 37, 297, 59};   // one frame of IDB_FINDPROG
const int kFrameWidth = 204;
const int kFrameHeight = 22;

}  // namespace

CKemFindProgDlg::CKemFindProgDlg(CWnd* owner) : CKemDialog(KEMUIFRW_IDD_DIALOG, owner), m_nFrame(0), m_hReceiver(nullptr)
{
}

// Destroying the window here, while the object is still of this class, lets WM_DESTROY reach its
// WindowProc, which stops the timer.
CKemFindProgDlg::~CKemFindProgDlg()
{
    if (m_hWnd)
        DestroyWindow();
}

// Makes and shows the window on the first call. While a window exists, later calls only replace
// the receiver and return TRUE; they do not show a hidden window again.
BOOL CKemFindProgDlg::Create(CWnd* receiver)
{
    BOOL result = TRUE;
    if (!m_hWnd) {
        result = CKemDialog::Create(KEMUIFRW_IDD_DIALOG, receiver);
        if (result) {
            ShowWindow(SW_SHOW);
            UpdateWindow();
        }
    }
    // The handle is kept, not the pointer, so OnCancel can ask whether the receiver's window still
    // exists. A null receiver means that nobody is told.
    m_hReceiver = receiver ? receiver->GetSafeHwnd() : nullptr;
    return result;
}

BOOL CKemFindProgDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    CenterWindow();
    SetWindowText(KemFrwText(20213));
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 46};
    SetAppIcon(&icon);
    m_wndCancel.CreateKem(KemFrwText(20071), CPoint(276, 88), 74, this, IDCANCEL, KEMBS_PUSH,
                          KEM_BUTTON_STYLE | WS_TABSTOP);
    // Runs until WM_DESTROY, also while the window is hidden, so a reused window needs no new
    // timer.
    SetTimer(kTimer, 250, nullptr);
    return TRUE;
}

void CKemFindProgDlg::OnCancel()
{
    // Sent, not posted: the receiver has dealt with the cancel before the window disappears.
    if (m_hReceiver && ::IsWindow(m_hReceiver))
        ::SendMessageA(m_hReceiver, WM_COMMAND, IDCANCEL, 0);
    ShowWindow(SW_HIDE);
}

// Left empty so that Enter does not end the dialog, as the default handling of IDOK would.
void CKemFindProgDlg::OnOK()
{
}

// Composes the picture in a memory bitmap of the update rectangle's size and copies it in one
// step, which avoids flicker. Everything is drawn shifted by the rectangle's left and top, so that
// its corner lands at 0, 0 of the buffer.
void CKemFindProgDlg::Paint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    RECT update = ps.rcPaint;
    int cx = update.right - update.left, cy = update.bottom - update.top;
    if (cx > 0 && cy > 0) {
        HBITMAP buffer = KemCreateDIBSection(cx, cy, 32, nullptr);
        CDC mem;
        mem.Attach(::CreateCompatibleDC(nullptr));
        HGDIOBJ oldBuffer = ::SelectObject(mem.m_hDC, buffer);
        tagKemBkGroundInfo info = {mem.m_hDC, {0, 0, cx, cy}, {update.left, update.top}};
        // The window draws its own skin background into the buffer through this message; the icon
        // and the animation go on top.
        SendMessage(WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);

        tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON28", 28, 28}, 13};
        KemDrawIconImage(&mem, CPoint(48 - update.left, 35 - update.top), &icon);

        if (HBITMAP frames = KemLoadBitmap("IDB_FINDPROG", LR_CREATEDIBSECTION | LR_SHARED)) {
            CDC source;
            source.Attach(::CreateCompatibleDC(nullptr));
            HGDIOBJ oldFrames = ::SelectObject(source.m_hDC, frames);
            // The frames lie one below the other, each with its image on the left and its mask on
            // the right. Frame 2 starts at row 44: image from 0 to 204 across, mask from 204 to
            // 408. The bitmap is loaded shared, so it is not deleted here.
            int top = m_nFrame * kFrameHeight;
            RECT image = {0, top, kFrameWidth, top + kFrameHeight};
            RECT mask = {kFrameWidth, top, 2 * kFrameWidth, top + kFrameHeight};
            KemDrawPartsFromBitmap(&mem, kAnimation.left - update.left, kAnimation.top - update.top, kFrameWidth,
                                   kFrameHeight, &source, mask, image, TRUE);
            ::SelectObject(source.m_hDC, oldFrames);
        }
        ::BitBlt(hdc, update.left, update.top, cx, cy, mem.m_hDC, 0, 0, SRCCOPY);
        ::SelectObject(mem.m_hDC, oldBuffer);
        ::DeleteObject(buffer);
    }
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CKemFindProgDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (wParam == kTimer) {
            // Runs 0, 1, 2 and back to 0, so a full round takes 750 ms.
            m_nFrame = (m_nFrame + 1) % 3;
            // No erasing is asked for, since Paint covers the whole area from its buffer.
            InvalidateRect(&kAnimation, FALSE);
            return 0;
        }
        break;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_DESTROY:
        KillTimer(kTimer);
        break;
    }
    return CKemDialog::WindowProc(message, wParam, lParam);
}
