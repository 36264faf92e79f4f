// The send options pane: message size, Reduce (resize, convert to JPEG,
// quality), Connection (network or dial-up) and the Send button.
#include "mailer.h"
#include <kemgloss.h>
#include <stdio.h>

namespace {

// These ids come back in the low word of wParam in WM_COMMAND, where OnWndMsg and OnCommand switch
// on them, so each must stay unique within the pane.
enum {
    ID_SEND = 2007,
    ID_SIZE = 7932,
    ID_QUALITY = 7934,
    ID_CHK_SIZE = 7935,
    ID_CHK_RESIZE = 7936,
    ID_CHK_CONVERT = 7937,
    ID_WIDTH = 7939,
    ID_HEIGHT = 7940,
    ID_NETWORK = 7941,
    ID_DIALUP = 7942,
};

const DWORD kCheckStyle = 0x5600000B;

CString Number(int value)
{
    CString text;
    text.Format("%d", value);
    return text;
}

// The raw number, with no clamping: atoi gives 0 for empty text. The Apply methods use it while
// the user is still typing.
int EditValue(CWnd& edit)
{
    CString text;
    edit.GetWindowText(text);
    return atoi(text);
}

// The counterpart of EditValue for values that must be final: SaveOptions and ApplyAll read the
// edits through it.
int ClampedEditValue(CWnd& edit)
{
    CString text;
    edit.GetWindowText(text);
    return ClampOptionText(text);
}

} // namespace

// ---- spin edit ----

void CMailSpinEdit::FluctuateText(int delta)
{
    // One step is 100. With "300" and a delta of -4 the sum is -100, which is replaced by 0 before
    // the cast; as a DWORD it would reach ClampOptionSize as 4294967196.
    int value = EditValue(*this) + 100 * delta;
    SetWindowText(Number(ClampOptionSize(value < 0 ? 0 : (DWORD)value)));
}

BOOL CMailSpinEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Returning TRUE here keeps the character from the base class, so only digits and backspace
    // reach the edit. Other control characters are dropped as well.
    if (message == WM_CHAR && !((wParam >= '0' && wParam <= '9') || wParam == VK_BACK)) {
        *pResult = 0;
        return TRUE;
    }
    if (message == WM_KILLFOCUS) {
        // The base class finishes its own focus handling first, and the text is corrected only
        // afterwards. Clamping waits until focus leaves because a half-typed number may well be
        // out of range.
        BOOL handled = CKemSpinEdit::OnWndMsg(message, wParam, lParam, pResult);
        CString text;
        GetWindowText(text);
        CString clamped = Number(ClampOptionText(text));
        // Comparing as text also catches spelling: "0500" differs from any string Number can
        // produce, so it is rewritten. An unchanged text is left alone, which avoids a needless
        // change notification.
        if (clamped != text) SetWindowText(clamped);
        return handled;
    }
    return CKemSpinEdit::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- pane ----

CMailDocument* CMailOptionsPane::Document()
{
    // Null when the pane has no CMainFrame above it, so callers test the result before writing to
    // the document.
    CMainFrame* frame = FnpFrameOf<CMainFrame>(this);
    return frame ? frame->GetDocument() : nullptr;
}

int CMailOptionsPane::OnCreatePane()
{
    m_wndReduce.CreateKem(MailGloss(20440), CRect(5, 87, 209, 258), this, (UINT)-1);
    m_wndConnection.CreateKem(MailGloss(20251), CRect(5, 303, 209, 373), this, (UINT)-1);
    // The compression label reaches to the group's edge: a translation is
    // longer than "JPEG Compression :" and would wrap out of its one line.
    const MailLabel labels[4] = {{20316, {29, 44, 77, 60}, 0x50020000}, {20569, {160, 44, 210, 60}, 0x50020000}, {20306, {106, 131, 122, 147}, 0x50020000},
                   {20285, {24, 208, 204, 224}, 0x50020000}};
    MailCreateLabels(this, m_wndLabels, labels, 4);
    m_wndSend.CreateKem(MailGloss(20489), CPoint(8, 300), 198, this, ID_SEND, KEMBS_LARGEPUSH, 0x5601000B);
    tagKemImageListIndex send = {{nullptr, "KEMUIB_ICON16", 16, 16}, 52};
    m_wndSend.SetImage(&send);
    m_wndMsgSize.CreateKem(MailGloss(20323), CRect(10, 10, 130, 30), this, ID_CHK_SIZE, KEMBS_AUTOSIZE,
                           kCheckStyle | WS_GROUP);
    m_wndResize.CreateKem(MailGloss(20449), CRect(10, 105, 130, 125), this, ID_CHK_RESIZE, KEMBS_AUTOSIZE, kCheckStyle);
    m_wndConvert.CreateKem(MailGloss(20111), CRect(10, 169, 130, 189), this, ID_CHK_CONVERT, KEMBS_AUTOSIZE,
                           kCheckStyle);
    // This check and the texts, like the Dial-up check below, are only starting values;
    // LoadOptions sets them all again before this method returns.
    m_wndMsgSize.SetCheck(1);
    m_wndSize.CreateKem(77, 39, 70, this, ID_SIZE, 0x56010080);
    m_wndSize.SetWindowText("1000");
    m_wndWidth.CreateKem(30, 128, 70, this, ID_WIDTH, 0x56010080);
    m_wndWidth.SetWindowText("800");
    m_wndHeight.CreateKem(122, 128, 70, this, ID_HEIGHT, 0x56010080);
    m_wndHeight.SetWindowText("800");
    for (CMailSpinEdit* e : {&m_wndSize, &m_wndWidth, &m_wndHeight}) e->SetRange(100, 1000);
    m_wndNetwork.CreateKem(MailGloss(20348), CRect(16, 324, 136, 340), this, ID_NETWORK, KEMBS_AUTOSIZE,
                           kCheckStyle | WS_GROUP | WS_TABSTOP);
    m_wndDialup.CreateKem(MailGloss(20167), CRect(16, 348, 136, 364), this, ID_DIALUP, KEMBS_AUTOSIZE, kCheckStyle);
    m_wndDialup.SetCheck(1);
    m_wndQuality.CreateKem(24, 226, 162, this, ID_QUALITY, 0x56010000);
    // Each item is inserted at index 0 and pushes the earlier ones down, so the final order is
    // 20430, 20432, 20431. The stored CboConvert value is an index into that final order; changing
    // this list changes what saved settings select.
    for (UINT id : {20431u, 20432u, 20430u}) {
        CString text = MailGloss(id);
        COMBOBOXEXITEMA item = {};
        item.mask = CBEIF_TEXT;
        item.iItem = 0;
        item.pszText = (LPSTR)(LPCSTR)text;
        m_wndQuality.InsertItem(&item);
    }
    // The controls must be filled first, since the Apply methods read them to set enabled states
    // and the document. The dial-up flag has no Apply method of its own, so LoadOptions writes it
    // directly.
    LoadOptions();
    ApplyMessageSize();
    ApplyResize();
    ApplyQuality();
    ApplyConvert();
    return 0;
}

void CMailOptionsPane::OnSizePane(int, int cy)
{
    CMainFrame* frame = FnpFrameOf<CMainFrame>(this);
    // A minimised frame has no useful height; with cy at 0 the Connection box would move to -134.
    if (frame && frame->IsIconic()) return;
    const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    // These controls keep a fixed distance from the bottom edge. At a height of 500 the tops are
    // 366 for the box, 386 for Dial-up, 410 for Network and 452 for Send. The handle tests cover a
    // size message that comes before the controls exist.
    if (m_wndConnection.GetSafeHwnd()) m_wndConnection.SetWindowPos(nullptr, 5, cy - 134, 0, 0, flags);
    if (m_wndDialup.GetSafeHwnd()) m_wndDialup.SetWindowPos(nullptr, 16, cy - 114, 0, 0, flags);
    if (m_wndNetwork.GetSafeHwnd()) m_wndNetwork.SetWindowPos(nullptr, 16, cy - 90, 0, 0, flags);
    if (m_wndSend.GetSafeHwnd()) m_wndSend.SetWindowPos(nullptr, 8, cy - 48, 0, 0, flags);
    Invalidate();
}

void CMailOptionsPane::LoadOptions()
{
    MailOptionValues raw;
    raw.chkMsgSize = GetMailRegValue("ChkMsgSize", raw.chkMsgSize);
    raw.edtMsgSize = GetMailRegValue("EdtMsgSize", raw.edtMsgSize);
    raw.chkResize = GetMailRegValue("ChkResize", raw.chkResize);
    raw.edtSizeW = GetMailRegValue("EdtSizeW", raw.edtSizeW);
    raw.edtSizeH = GetMailRegValue("EdtSizeH", raw.edtSizeH);
    raw.chkConvert = GetMailRegValue("ChkConvert", raw.chkConvert);
    raw.cboConvert = GetMailRegValue("CboConvert", raw.cboConvert);
    raw.chkDialup = GetMailRegValue("ChkDialup", raw.chkDialup);
    // Stored values can be anything, so they are clamped together before a control or the document
    // sees them.
    MailOptionValues v = ClampOptionValues(raw);
    m_wndMsgSize.SetCheck(v.chkMsgSize);
    m_wndSize.SetWindowText(Number(v.edtMsgSize));
    m_wndResize.SetCheck(v.chkResize);
    m_wndHeight.SetWindowText(Number(v.edtSizeH));
    m_wndWidth.SetWindowText(Number(v.edtSizeW));
    m_wndConvert.SetCheck(v.chkConvert);
    // An index beyond the end of the list falls back to the first item.
    m_wndQuality.SetCurSel((int)v.cboConvert < m_wndQuality.GetCount() ? (int)v.cboConvert : 0);
    m_wndDialup.SetCheck(v.chkDialup ? 1 : 0);
    m_wndNetwork.SetCheck(v.chkDialup ? 0 : 1);
    if (CMailDocument* doc = Document()) doc->m_nDialup = v.chkDialup ? 1 : 0;
}

void CMailOptionsPane::SaveOptions()
{
    // Without a window there are no controls to read, and the stored settings stay as they are.
    if (!GetSafeHwnd()) return;
    SetMailRegValue("ChkMsgSize", m_wndMsgSize.GetCheck() ? 1 : 0);
    SetMailRegValue("EdtMsgSize", (DWORD)ClampedEditValue(m_wndSize));
    SetMailRegValue("ChkResize", m_wndResize.GetCheck() ? 1 : 0);
    SetMailRegValue("EdtSizeH", (DWORD)ClampedEditValue(m_wndHeight));
    SetMailRegValue("EdtSizeW", (DWORD)ClampedEditValue(m_wndWidth));
    SetMailRegValue("ChkConvert", m_wndConvert.GetCheck() ? 1 : 0);
    int quality = m_wndQuality.GetCurSel();
    // GetCurSel is negative when nothing is selected; index 1 is stored then, the same fallback as
    // in ApplyQuality.
    SetMailRegValue("CboConvert", quality >= 0 ? (DWORD)quality : 1);
    SetMailRegValue("ChkDialup", m_wndDialup.GetCheck() ? 1 : 0);
}

void CMailOptionsPane::ApplyMessageSize()
{
    CMailDocument* doc = Document();
    BOOL on = m_wndMsgSize.GetCheck() != 0;
    m_wndSize.EnableWindow(on);
    // Runs on every edit change, so typing 500 passes 5 and 50 to the document on the way.
    // ApplyAll writes the clamped number before a send.
    if (doc) doc->m_nSizeLimitKB = on ? EditValue(m_wndSize) : 0;
}

void CMailOptionsPane::ApplyResize()
{
    CMailDocument* doc = Document();
    BOOL on = m_wndResize.GetCheck() != 0;
    m_wndWidth.EnableWindow(on);
    m_wndHeight.EnableWindow(on);
    if (doc) {
        // Both dimensions become 0 when the box is off, whatever the disabled edits still show.
        doc->m_options.resizeWidth = on ? EditValue(m_wndWidth) : 0;
        doc->m_options.resizeHeight = on ? EditValue(m_wndHeight) : 0;
    }
}

void CMailOptionsPane::ApplyConvert()
{
    if (CMailDocument* doc = Document()) doc->m_options.convertToJpeg = m_wndConvert.GetCheck() ? 1 : 0;
}

void CMailOptionsPane::ApplyQuality()
{
    m_wndQuality.EnableWindow(TRUE);
    int quality = m_wndQuality.GetCurSel();
    if (CMailDocument* doc = Document()) doc->m_options.qualityIndex = quality >= 0 ? quality : 1;
}

// Brings the document fully in line with the controls just before a send, replacing the unclamped
// numbers left by typing.
void CMailOptionsPane::ApplyAll()
{
    CMailDocument* doc = Document();
    if (!doc) return;
    doc->m_nSizeLimitKB = m_wndMsgSize.GetCheck() ? ClampedEditValue(m_wndSize) : 0;
    BOOL resize = m_wndResize.GetCheck() != 0;
    doc->m_options.resizeWidth = resize ? ClampedEditValue(m_wndWidth) : 0;
    doc->m_options.resizeHeight = resize ? ClampedEditValue(m_wndHeight) : 0;
    ApplyConvert();
    ApplyQuality();
    doc->m_nDialup = m_wndDialup.GetCheck() ? 1 : 0;
}

void CMailOptionsPane::OnSend()
{
    CMainFrame* frame = FnpFrameOf<CMainFrame>(this);
    if (!frame) return;
    frame->m_bStopWaiting = 0;
    // The compose texts and the options must both be in the document before StartSend runs.
    if (CMailComposePane* compose = frame->GetComposePane()) compose->StoreTexts();
    ApplyAll();
    frame->GetDocument()->StartSend();
}

BOOL CMailOptionsPane::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Code 1 is CBN_SELCHANGE when it comes from a combo box. Accelerators also carry code 1 but
    // have a zero lParam, so the second test lets them through to the base class.
    if (HIWORD(wParam) == 1 && lParam) {
        if (LOWORD(wParam) == ID_QUALITY) ApplyQuality();
        return TRUE;
    }
    return CKemPaneWnd::OnCommand(wParam, lParam);
}

BOOL CMailOptionsPane::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        // A result of -1 means that window creation failed in the base class, so no child controls
        // are made.
        if (*pResult != -1) *pResult = OnCreatePane();
        return TRUE;
    case WM_SIZE:
        CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        OnSizePane(LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_COMMAND: {
        UINT id = LOWORD(wParam), code = HIWORD(wParam);
        // A quick second click can arrive as BN_DOUBLECLICKED; the check boxes accept both codes
        // so the document follows their state.
        BOOL click = code == BN_CLICKED || code == BN_DOUBLECLICKED;
        switch (id) {
        case ID_SEND:
            // Only a plain click sends, so the double-click code does not start a second send. The
            // command ends here, while the other cases go on to the base class.
            if (code == BN_CLICKED) OnSend();
            *pResult = 0;
            return TRUE;
        case ID_CHK_SIZE:
            if (click) ApplyMessageSize();
            break;
        case ID_SIZE:
            if (code == EN_CHANGE) ApplyMessageSize();
            break;
        case ID_CHK_RESIZE:
            if (click) ApplyResize();
            break;
        case ID_WIDTH:
        case ID_HEIGHT:
            if (code == EN_CHANGE) ApplyResize();
            break;
        case ID_CHK_CONVERT:
            if (click) ApplyConvert();
            break;
        case ID_NETWORK:
            if (code == BN_CLICKED)
                if (CMailDocument* doc = Document()) doc->m_nDialup = 0;
            break;
        case ID_DIALUP:
            if (code == BN_CLICKED)
                if (CMailDocument* doc = Document()) doc->m_nDialup = 1;
            break;
        }
        break;
    }
    }
    // The quality list has no case above; its selection change is handled in OnCommand.
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}
