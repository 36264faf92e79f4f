/*
 * Runs the modal dialog that picks a printer, its paper, the margin option and the compensation,
 * working on its own copy of the caller's device mode. Opening it fills the printer list, then the
 * papers of the selected printer, then sets the compensation controls from the driver settings
 * control. A new printer, paper or driver setting changes the device mode first and then refreshes
 * what depends on it. OK stores the choices in members, makes the adjusted device mode and lets
 * the driver complete the main one; the getters hand these out afterwards. Combo box positions
 * serve as indexes into the printer and paper lists, so both must keep the same order.
 */
#include "prnsetdlg.h"
#include "imgutil.h"
#include "dialogform.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>

namespace {
const int kWidth = 360, kHeight = 270;
const int kHelpTopic = 1302;
// DC_PAPERNAMES returns each name in a fixed field of 64 characters, which is the step between
// names in the buffer.
const int kPaperNameSize = 64;
const int kTypePim = EPDI_TYPE_PIM, kTypeNoPim = EPDI_TYPE_NOPIM, kTypeOther = EPDI_TYPE_OTHER;


}  // namespace

// The device mode is copied, so the caller keeps its own block and sees no change until it asks
// for the result. A NULL or too short device mode leaves m_pDevMode NULL.
CPrinterSettingsDlg::CPrinterSettingsDlg(const DEVMODEA* devMode, BYTE marginEquivalent, CWnd* parent,
                                         BYTE autoCompensation, int compensationKind, BOOL openProperties)
    : CKemDialog(), m_pDevMode(CopyDevMode(devMode)), m_pPimDevMode(NULL), m_bMargin(marginEquivalent),
      m_bCompensation(autoCompensation), m_nKind(compensationKind), m_bOpenProperties(openProperties),
      m_bPrinterOpen(FALSE), m_nPrinterType(0), m_hLogo(NULL), m_hLogoMask(NULL), m_template(EmptyDialogForm())
{
    // The template memory belongs to a member, so it stays valid for as long as the dialog object
    // does.
    InitModalIndirect((LPCDLGTEMPLATE)m_template.data(), parent);
}

CPrinterSettingsDlg::~CPrinterSettingsDlg()
{
    free(m_pDevMode);
    free(m_pPimDevMode);
    if (m_hLogo)
        DeleteObject(m_hLogo);
    if (m_hLogoMask)
        DeleteObject(m_hLogoMask);
}

INT_PTR CPrinterSettingsDlg::DoModal()
{
    return CKemDialog::DoModal();
}

// Each pointer receives a fresh malloc'ed copy that the caller must free, and its former value is
// overwritten without being freed. The adjusted device mode is NULL when MakePimDevMode made none.
BOOL CPrinterSettingsDlg::GetDevModes(DEVMODEA** devMode, DEVMODEA** pimDevMode)
{
    if (devMode)
        *devMode = CopyDevMode(m_pDevMode);
    if (pimDevMode)
        *pimDevMode = m_pPimDevMode ? CopyDevMode(m_pPimDevMode) : NULL;
    return TRUE;
}

// The names are filled in by OnOK; until then they are empty, even though the combo box shows a
// selection.
BOOL CPrinterSettingsDlg::GetPrinterNames(CString* name, CString* port, CString* driver)
{
    if (name)
        *name = m_strName;
    if (port)
        *port = m_strPort;
    if (driver)
        *driver = m_strDriver;
    return TRUE;
}

BOOL CPrinterSettingsDlg::GetMarginEquivalent(BYTE* margin)
{
    if (margin)
        *margin = m_bMargin;
    return TRUE;
}

BOOL CPrinterSettingsDlg::GetCompensation(BYTE* enabled, int* kind)
{
    if (enabled)
        *enabled = m_bCompensation;
    if (kind)
        *kind = m_nKind;
    return TRUE;
}

// Uses the type stored by the last UpdateCompensationControls and the settings control it left
// open. While that control is not open the answer is FALSE and *index is unchanged.
BOOL CPrinterSettingsDlg::GetPrinterKindIndex(int* index)
{
    if (!m_bPrinterOpen || !index)
        return FALSE;
    switch (m_nPrinterType & 0x0F) {
    case kTypePim: *index = m_epdi.IsPimReady() ? PRINTER_KIND_PIM_READY : PRINTER_KIND_PIM_NOT_READY; return TRUE;
    case kTypeNoPim: *index = PRINTER_KIND_NO_PIM; return TRUE;
    case kTypeOther: *index = PRINTER_KIND_OTHER; return TRUE;
    }
    return FALSE;
}

BOOL CPrinterSettingsDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    CFont* font = KemGetFont(NULL, 12, 0, FALSE);
    // The chain stops at the first control that cannot be created, so one test covers them all.
    // The order of creation is also the tab order.
    bool ok = m_wndPrinterLabel.Create(GlossaryText(20426), child | SS_LEFT | SS_NOPREFIX, CRect(24, 25, 83, 41), this) &&
              m_wndPrinter.CreateKem(83, 19, 190, this, IDC_PRN_PRINTER, child | WS_TABSTOP) &&
              m_wndProperties.CreateKem(GlossaryText(20429), CPoint(279, 20), 72, this, IDC_PRN_PROPERTIES, KEMBS_PUSH,
                                        KEM_BUTTON_STYLE | WS_TABSTOP) &&
              m_wndPaperLabel.Create(GlossaryText(20399), child | SS_LEFT | SS_NOPREFIX, CRect(24, 69, 83, 85), this) &&
              m_wndPaper.CreateKem(83, 63, 190, this, IDC_PRN_PAPER, child | WS_TABSTOP) &&
              m_wndMargin.CreateKem(GlossaryText(20315), CRect(83, 102, 340, 120), this, IDC_PRN_MARGIN, KEMBS_CHECKBOX,
                                    KEM_BUTTON_STYLE | WS_TABSTOP) &&
              m_wndCompensation.CreateKem(GlossaryText(20181), CRect(83, 134, 340, 152), this, IDC_PRN_COMPENSATION,
                                          KEMBS_CHECKBOX, KEM_BUTTON_STYLE | WS_TABSTOP) &&
              m_wndPim.CreateKem(GlossaryText(20423), CRect(99, 156, 285, 174), this, IDC_PRN_PIM, KEMBS_RADIO,
                                 KEM_BUTTON_STYLE | WS_TABSTOP | WS_GROUP) &&
              m_wndExif.CreateKem(GlossaryText(20183), CRect(99, 178, 285, 196), this, IDC_PRN_EXIF, KEMBS_RADIO,
                                  KEM_BUTTON_STYLE) &&
              m_wndOK.CreateKem(GlossaryText(20378), CPoint(187, 216), 74, this, IDOK, KEMBS_DEFPUSH,
                                KEM_BUTTON_STYLE | WS_TABSTOP) &&
              m_wndCancel.CreateKem(GlossaryText(20071), CPoint(277, 216), 74, this, IDCANCEL, KEMBS_PUSH,
                                    KEM_BUTTON_STYLE | WS_TABSTOP) &&
              m_wndHelp.CreateKem("", CPoint(7, 216), 20, this, IDC_PRN_HELP, KEMBS_PUSH, KEM_BUTTON_STYLE);
    if (!ok)
        return FALSE;
    tagKemImageListIndex help = {{NULL, "KEMUIB_ICON16", 16, 16}, 62};
    m_wndHelp.SetImage(&help);
    m_wndPrinterLabel.SetFont(font, FALSE);
    m_wndPaperLabel.SetFont(font, FALSE);
    m_wndMargin.SetCheck(m_bMargin == 1);
    m_wndCompensation.SetCheck(m_bCompensation == 1);
    // A kind that is neither of the two leaves both radio buttons clear, which OnOK reads back as
    // COMPENSATION_NONE.
    m_wndPim.SetCheck(m_nKind == COMPENSATION_PIM);
    m_wndExif.SetCheck(m_nKind == COMPENSATION_EXIF);
    return TRUE;
}

BOOL CPrinterSettingsDlg::EnumPrinterEntries(std::vector<PrinterEntry>* entries)
{
    return EnumPrinterList(entries);
}

BOOL CPrinterSettingsDlg::LoadPrinterList()
{
    return EnumPrinterEntries(&m_printers);
}

// Returns the position in m_printers, which is also the combo box position, or -1. A whole-name
// match, ignoring case, wins over the match by beginning below.
int CPrinterSettingsDlg::FindPrinter(const char* name)
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_printers.size(); ++i)
        if (m_printers[i].strName.CompareNoCase(name) == 0)
            return (int)i;
    // A device mode holds at most 31 characters of a printer's name: a
    // name of that length may be the start of a longer one.
    size_t length = strlen(name);
    // CCHDEVICENAME is 32, so just a name of exactly 31 characters gets this second search. A
    // 10-character name that merely begins a longer one is not matched, as it was not cut.
    if (length == CCHDEVICENAME - 1)
        for (size_t i = 0; i < m_printers.size(); ++i)
            if (m_printers[i].strName.GetLength() > (int)length &&
                _strnicmp(m_printers[i].strName, name, length) == 0)
                return (int)i;
    return -1;
}

BOOL CPrinterSettingsDlg::FillPrinterCombo()
{
    m_wndPrinter.ResetContent();
    for (const PrinterEntry& e : m_printers)
        m_wndPrinter.AddString(e.strName);
    char device[CCHDEVICENAME + 1] = "";
    // The name field may fill all its 32 bytes without a terminator. The buffer has 33, so
    // lstrcpynA stops after 32 characters and still ends the string.
    if (m_pDevMode)
        lstrcpynA(device, (const char*)m_pDevMode->dmDeviceName, sizeof device);
    // An unknown printer gives -1, which becomes 0 and selects the first one. The selection must
    // be made before the papers are loaded, because PaperCapability reads it.
    m_wndPrinter.SetCurSel(std::max(FindPrinter(device), 0));
    return ReloadPapers();
}

int CPrinterSettingsDlg::PaperCapability(WORD what, std::vector<BYTE>* data, int itemSize)
{
    int sel = m_wndPrinter.GetCurSel();
    if (sel < 0 || sel >= (int)m_printers.size())
        return 0;
    const PrinterEntry& e = m_printers[sel];
    int n = DeviceCapabilitiesA(e.strName, e.strPort, what, NULL, m_pDevMode);
    // A failed query returns -1. The upper limit keeps a nonsensical count from a driver from
    // leading to a huge allocation.
    if (n <= 0 || n > 4096)
        return 0;
    // The first call gave the count and the second fills the buffer. Three paper names take 3 * 64
    // + 1 = 193 bytes, the last being a spare zero.
    data->assign((size_t)n * itemSize + 1, 0);
    return DeviceCapabilitiesA(e.strName, e.strPort, what, (LPSTR)data->data(), m_pDevMode) > 0 ? n : 0;
}

BOOL CPrinterSettingsDlg::GetPaperNames()
{
    m_paperNames.clear();
    std::vector<BYTE> names;
    int n = PaperCapability(DC_PAPERNAMES, &names, kPaperNameSize);
    for (int i = 0; i < n; ++i) {
        const char* name = (const char*)&names[(size_t)i * kPaperNameSize];
        // A name of the full 64 characters has no terminator, so its length is limited to the
        // field; otherwise it would run on into the next name.
        m_paperNames.push_back(CString(name, (int)strnlen(name, kPaperNameSize)));
    }
    return n > 0;
}

BOOL CPrinterSettingsDlg::GetPaperIds()
{
    m_paperIds.clear();
    std::vector<BYTE> ids;
    int n = PaperCapability(DC_PAPERS, &ids, sizeof(WORD));
    for (int i = 0; i < n; ++i)
        m_paperIds.push_back(*(const WORD*)&ids[(size_t)i * sizeof(WORD)]);
    return n > 0;
}

BOOL CPrinterSettingsDlg::LoadPapers()
{
    // Both lists are loaded before the results are joined. Calling them inside the "||" would skip
    // the ids whenever the names succeed, leaving those of the previous printer.
    BOOL names = GetPaperNames();
    BOOL ids = GetPaperIds();
    return names || ids;
}

int CPrinterSettingsDlg::FindPaper(short paperId)
{
    // The driver reports ids as unsigned words while dmPaperSize is signed, so the id is cast
    // before comparing: 40000 matches a stored -25536.
    for (size_t i = 0; i < m_paperIds.size(); ++i)
        if ((short)m_paperIds[i] == paperId)
            return (int)i;
    return -1;
}

BOOL CPrinterSettingsDlg::FillPaperCombo()
{
    m_wndPaper.ResetContent();
    for (const CString& name : m_paperNames)
        m_wndPaper.AddString(name);
    // A paper the printer does not list shows the first entry, but dmPaperSize keeps its value
    // until OnPaperChosen writes another.
    int found = m_pDevMode ? FindPaper(m_pDevMode->dmPaperSize) : -1;
    m_wndPaper.SetCurSel(std::max(found, 0));
    return TRUE;
}

BOOL CPrinterSettingsDlg::ReloadPapers()
{
    return LoadPapers() && FillPaperCombo();
}

// Pass TRUE after the printer or the device mode has changed, since the settings control was
// opened on the former ones. FALSE is enough when just the check box changed, and saves reopening
// the driver.
void CPrinterSettingsDlg::UpdateCompensationControls(BOOL reopen)
{
    if (reopen) {
        CKemWaitCursor wait;
        if (m_epdi.IsOpen())
            m_epdi.Close();
        int sel = m_wndPrinter.GetCurSel();
        m_bPrinterOpen = sel >= 0 && sel < (int)m_printers.size() &&
                         m_epdi.Open(m_printers[sel].strName, m_printers[sel].strPort, m_printers[sel].strDriver,
                                     m_pDevMode);
        m_nPrinterType = m_bPrinterOpen ? m_epdi.GetPrinterType() : 0;
    }
    // Without a usable printer the check box is cleared as well as disabled, so OnOK stores
    // compensation as off. The radio buttons keep their marks.
    if ((m_nPrinterType & kTypeNoPim) || !m_bPrinterOpen) {
        m_wndCompensation.EnableWindow(FALSE);
        m_wndPim.EnableWindow(FALSE);
        m_wndExif.EnableWindow(FALSE);
        m_wndCompensation.SetCheck(0);
        return;
    }
    m_wndCompensation.EnableWindow(TRUE);
    if (m_wndCompensation.GetCheck()) {
        // The type is tested bit by bit: the first kind offers both choices, the second Exif
        // alone, and a type with neither bit is treated like a printer without compensation.
        if (m_nPrinterType & kTypePim) {
            m_wndPim.EnableWindow(TRUE);
            m_wndExif.EnableWindow(TRUE);
        } else if (m_nPrinterType & kTypeOther) {
            m_wndPim.EnableWindow(FALSE);
            m_wndExif.EnableWindow(TRUE);
        } else {
            m_wndCompensation.EnableWindow(FALSE);
            m_wndPim.EnableWindow(FALSE);
            m_wndExif.EnableWindow(FALSE);
            m_wndCompensation.SetCheck(0);
        }
    } else {
        m_wndPim.EnableWindow(FALSE);
        m_wndExif.EnableWindow(FALSE);
    }
    // The PIM choice is not offered for this type, so a mark left from an earlier printer moves to
    // Exif. This happens even while compensation is off, because OnOK reads the radio buttons
    // regardless.
    if ((m_nPrinterType & kTypeOther) && m_wndPim.GetCheck()) {
        m_wndPim.SetCheck(0);
        m_wndExif.SetCheck(1);
    }
}

BOOL CPrinterSettingsDlg::MakePimDevMode()
{
    // The old block goes first, so every refusal below leaves NULL and GetDevModes cannot return a
    // result made for other settings.
    free(m_pPimDevMode);
    m_pPimDevMode = NULL;
    // Only a print-matching printer set up for it has an adjusted device mode.
    if (!m_bCompensation || (m_nKind != COMPENSATION_PIM && m_nKind != COMPENSATION_EXIF) || !m_epdi.IsPimPrinter() ||
        !m_epdi.IsPimReady())
        return FALSE;
    return m_epdi.GetPimDevMode(&m_pPimDevMode);
}

// Returns the driver's answer, or -1 if the driver could not be asked. Mode 0 merges the settings
// silently and DM_IN_PROMPT shows the driver's dialog.
LONG CPrinterSettingsDlg::RunDocumentProperties(DWORD mode)
{
    if (!m_pDevMode)
        return -1;
    // The printer's full name from the list: the device mode's is cut to 31
    // characters, which names no printer when the name is longer.
    int sel = m_wndPrinter.GetSafeHwnd() ? m_wndPrinter.GetCurSel() : -1;
    CString device;
    if (sel >= 0 && sel < (int)m_printers.size())
        device = m_printers[sel].strName;
    else
        device = CString((const char*)m_pDevMode->dmDeviceName,
                         (int)strnlen((const char*)m_pDevMode->dmDeviceName, CCHDEVICENAME));
    HANDLE printer = NULL;
    if (!OpenPrinterA((LPSTR)(LPCSTR)device, &printer, NULL))
        return -1;
    LONG answer = -1;
    LONG size = DocumentPropertiesA(m_hWnd, printer, (LPSTR)(LPCSTR)device, NULL, NULL, 0);
    DEVMODEA* out = size > 0 ? (DEVMODEA*)calloc(size, 1) : NULL;
    // The driver reads m_pDevMode and writes to a separate block, so a cancelled or failed call
    // leaves the current settings as they were.
    if (out)
        answer = DocumentPropertiesA(m_hWnd, printer, (LPSTR)(LPCSTR)device, out, m_pDevMode,
                                     mode | DM_IN_BUFFER | DM_OUT_BUFFER);
    // On success the new block passes to m_pDevMode and the old one is freed. If the allocation
    // failed, the answer is still -1, so DevModeSize is not reached.
    if (answer == IDOK && DevModeSize(out) <= (DWORD)size)
        ReplaceDevMode(&m_pDevMode, out);
    else
        free(out);
    ClosePrinter(printer);
    return answer;
}

// Lets the driver bring its private data into line with public fields changed here, such as the
// paper size, without showing a dialog.
BOOL CPrinterSettingsDlg::CompleteDevMode()
{
    return RunDocumentProperties(0) == IDOK;
}

BOOL CPrinterSettingsDlg::ShowDriverProperties()
{
    CKemWaitCursor wait;
    LONG answer = RunDocumentProperties(DM_IN_PROMPT);
    return answer == IDOK || answer == IDCANCEL;  // Cancel keeps the settings
}

void CPrinterSettingsDlg::ShowError(UINT id)
{
    KemMessageBox(this, GlossaryText(id), NULL, MB_ICONSTOP);
}

BOOL CPrinterSettingsDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    tagKemImageListIndex icon = {{NULL, "KEMUIB_ICON16", 16, 16}, 28};
    SetAppIcon(&icon);
    SetWindowText(GlossaryText(20428));
    SetWindowPos(NULL, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    // The order matters: the combo boxes must exist before they are filled, and the printers must
    // be listed before one can be selected. A printer without any paper names or ids also ends the
    // dialog here.
    if (!CreateControls() || !LoadPrinterList() || !FillPrinterCombo()) {
        KemMessageBox(this, GlossaryText(10101), GlossaryText(30100), MB_ICONSTOP);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_hLogo = LoadModuleBitmap("IDB_PIM_LOGO_C", FALSE);
    m_hLogoMask = LoadModuleBitmap("IDB_PIM_LOGO_M", FALSE);
    // Reads the printer selection and the device mode, so it has to follow the filling of the
    // combo boxes.
    UpdateCompensationControls(TRUE);
    CenterWindow();
    return TRUE;
}

void CPrinterSettingsDlg::OnPrinterChosen()
{
    int sel = m_wndPrinter.GetCurSel();
    // The new printer's current device mode replaces the old one, so paper and driver settings
    // made for the previous printer are dropped. On failure m_pDevMode still belongs to that
    // printer, hence the disabled controls.
    BOOL ok = sel >= 0 && sel < (int)m_printers.size() && GetPrinterDevMode(m_printers[sel].strName, &m_pDevMode);
    m_wndOK.EnableWindow(ok);
    m_wndProperties.EnableWindow(ok);
    m_wndPaper.EnableWindow(ok);
    if (ok) {
        ReloadPapers();
        UpdateCompensationControls(TRUE);
    }
}

void CPrinterSettingsDlg::OnPaperChosen()
{
    int sel = m_wndPaper.GetCurSel();
    if (!m_pDevMode || sel < 0 || sel >= (int)m_paperIds.size())
        return;
    m_pDevMode->dmPaperSize = (short)m_paperIds[sel];
    // Without this bit the driver may ignore the new dmPaperSize. The settings control is then
    // reopened because it was given the device mode as it stood before.
    m_pDevMode->dmFields |= DM_PAPERSIZE;
    UpdateCompensationControls(TRUE);
}

void CPrinterSettingsDlg::OnOK()
{
    int sel = m_wndPrinter.GetCurSel();
    if (sel < 0 || sel >= (int)m_printers.size())
        return;
    m_strName = m_printers[sel].strName;
    m_strPort = m_printers[sel].strPort;
    m_strDriver = m_printers[sel].strDriver;
    m_bMargin = m_wndMargin.GetCheck() ? 1 : 0;
    // Declining the question keeps the dialog open. Accepting it turns compensation off before the
    // check box is read below; the printer is the same, so the settings control stays open.
    if (m_wndCompensation.GetCheck() && m_epdi.IsPimPrinter() && !m_epdi.IsPimReady()) {
        // A print-matching printer that is not set up for it.
        if (KemMessageBox(this, GlossaryText(10132), NULL, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
            return;
        m_wndCompensation.SetCheck(0);
        UpdateCompensationControls(FALSE);
    }
    m_bCompensation = m_wndCompensation.GetCheck() ? 1 : 0;
    // The kind is stored even with compensation off: a marked PIM button then gives
    // m_bCompensation 0 and m_nKind COMPENSATION_PIM.
    m_nKind = m_wndPim.GetCheck() ? COMPENSATION_PIM : m_wndExif.GetCheck() ? COMPENSATION_EXIF : COMPENSATION_NONE;
    // Must follow the two assignments above, as it decides by those members. Its result may be
    // ignored, since having no adjusted device mode is a normal outcome.
    MakePimDevMode();
    // If the driver cannot complete the device mode, the dialog ends as cancelled, so the caller
    // does not take up the settings.
    EndDialog(CompleteDevMode() ? IDOK : IDCANCEL);
}

void CPrinterSettingsDlg::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CPrinterSettingsDlg::PreTranslateMessage(MSG* msg)
{
    if (m_bOpenProperties) {
        // Cleared before posting, so the properties open once and not with each message. Posting
        // lets the message in hand finish before the driver's dialog appears.
        m_bOpenProperties = FALSE;
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_PRN_PROPERTIES, BN_CLICKED), 0);
    }
    return HelpOnF1(msg, m_hWnd, kHelpTopic) || CKemDialog::PreTranslateMessage(msg);
}

void CPrinterSettingsDlg::PaintLogo(HDC dc)
{
    if (!m_hLogo || !m_hLogoMask)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, m_hLogoMask);
    // ANDing the mask keeps the background where the mask is white and blacks it out where the
    // mask is black. ORing the picture then puts its colours into the blacked-out area.
    BitBlt(dc, 289, 150, 48, 48, memory, 0, 0, SRCAND);
    SelectObject(memory, m_hLogo);
    BitBlt(dc, 289, 150, 48, 48, memory, 0, 0, SRCPAINT);
    // A bitmap still selected into a device context cannot be deleted, so the old one is put back
    // before the context goes; the destructor deletes the logo bitmaps.
    SelectObject(memory, old);
    DeleteDC(memory);
}

BOOL CPrinterSettingsDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == IDC_PRN_PRINTER && code == CBN_SELCHANGE) {
            OnPrinterChosen();
            *pResult = 0;
            return TRUE;
        }
        if (id == IDC_PRN_PAPER && code == CBN_SELCHANGE) {
            OnPaperChosen();
            *pResult = 0;
            return TRUE;
        }
        if (id == IDC_PRN_PROPERTIES && (code == BN_CLICKED)) {
            // Cancel in the driver's dialog counts as success too; the refresh then just repeats
            // the present state.
            if (ShowDriverProperties()) {
                ReloadPapers();
                UpdateCompensationControls(TRUE);
            } else {
                ShowError(10068);
            }
            *pResult = 0;
            return TRUE;
        }
        if (id == IDC_PRN_COMPENSATION && (code == BN_CLICKED || code == BN_DOUBLECLICKED)) {
            // The base class handles the click first, so the update reads the check state it
            // leaves. The second of two quick clicks arrives as BN_DOUBLECLICKED and needs the
            // same treatment.
            BOOL handled = CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
            UpdateCompensationControls(FALSE);
            return handled;
        }
        if (id == IDC_PRN_HELP && code == BN_CLICKED) {
            KemHelp(m_hWnd, kHelpTopic);
            *pResult = 0;
            return TRUE;
        }
    }
    BOOL handled = CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
    // The logo goes on after the base class has painted, or the background would cover it. Drawing
    // it again over itself gives the same pixels, so repeated paints do no harm.
    if (message == WM_PAINT && m_hLogo) {
        HDC dc = ::GetDC(m_hWnd);
        PaintLogo(dc);
        ::ReleaseDC(m_hWnd, dc);
    }
    return handled;
}
