// Calendar Print: its frame, pane and setting view, the calendar settings
// dialog and the calendar values kept in the registry.
#include "tmplmodes.h"
#include "dialogform.h"
#include "tipdlg.h"
#include "textdlg.h"
#include <fnputil.h>
#include <kemlwapi.h>
#include <kemuictl/draw.h>
#include <kemuifrw/global.h>
#include <stdio.h>
#include <string.h>

IMPLEMENT_DYNCREATE(CCalSettingView, CTmplPrintSettingView)
IMPLEMENT_DYNCREATE(CCalChildFrame, CChildFrame)
IMPLEMENT_DYNCREATE(CCalMainFrame, CTmplPrintMainFrame)

namespace {
const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
const LCID kDateLocale = 0x0800;   // the system's default locale
// Saving and loading must use the same flags and locale, or a stored date may not read back.
// Ignoring the user's own format changes keeps the text stable when those are edited.
const DWORD kDateFlags = VAR_DATEVALUEONLY | LOCALE_NOUSEROVERRIDE;

// Numbers a registry value with at least four digits: entry 7 of Cal_SelDateDate becomes
// Cal_SelDateDate_0007.
CString EntryName(const char* base, DWORD entry)
{
    CString name;
    name.Format("%s_%04d", base, (int)entry);
    return name;
}
}  // namespace

// ---- Registry values ------------------------------------------------------------

CString CalendarDateText(const COleDateTime& date)
{
    // Rebuilding the value from year, month and day drops the time of day before it is formatted.
    COleDateTime day;
    day.SetDate(date.GetYear(), date.GetMonth(), date.GetDay());
    return day.Format(kDateFlags, kDateLocale);
}

// Empty, unreadable or invalid text gives FALSE and leaves the target as it was. The target may be
// NULL when only the check is wanted.
BOOL ParseCalendarDate(const char* text, COleDateTime* date)
{
    COleDateTime parsed;
    if (!text || !*text || !parsed.ParseDateTime(text, kDateFlags, kDateLocale) ||
        parsed.GetStatus() != COleDateTime::valid)
        return FALSE;
    if (date)
        *date = parsed;
    return TRUE;
}

// A failed write does not stop the rest; it only turns the result to FALSE. Each result is
// compared with 0 first because the bitwise AND needs plain 0 or 1: a success reported as 2 would
// otherwise clear the flag.
BOOL SaveCalendarSettings(const char* key, CCalSettingInfo* info)
{
    if (!key || !info)
        return FALSE;
    BOOL ok = TRUE;
    ok &= KemSetRegValue(HKEY_CURRENT_USER, key, "Cal_Language", (DWORD)info->m_nLanguage) != 0;
    ok &= KemSetRegValue(HKEY_CURRENT_USER, key, "Cal_MonthStyle", (DWORD)info->m_nMonthStyle) != 0;
    // The length is bounded by the field, so a name that fills all 32 characters without a
    // terminator is not read past its end.
    CString face(info->m_szFaceName, (int)strnlen(info->m_szFaceName, sizeof info->m_szFaceName));
    ok &= KemSetRegValue(HKEY_CURRENT_USER, key, "Cal_FontName", face) != 0;
    ok &= KemSetRegValue(HKEY_CURRENT_USER, key, "Cal_FontWeight", (DWORD)info->m_nWeight) != 0;
    ok &= KemSetRegValue(HKEY_CURRENT_USER, key, "Cal_FontItalic", (DWORD)info->m_bItalic) != 0;
    ok &= KemSetRegValue(HKEY_CURRENT_USER, key, "Cal_BasicColSun", (DWORD)info->m_crSunday) != 0;
    ok &= KemSetRegValue(HKEY_CURRENT_USER, key, "Cal_BasicColSat", (DWORD)info->m_crSaturday) != 0;
    ok &= KemSetRegValue(HKEY_CURRENT_USER, key, "Cal_BasicColWeekday", (DWORD)info->m_crWeekday) != 0;
    int count = info->GetDateCount();
    // The count tells the loader where to stop. Numbered entries left from an earlier, longer list
    // stay in the registry but are not read.
    ok &= KemSetRegValue(HKEY_CURRENT_USER, key, "Cal_SelDateCount", (DWORD)count) != 0;
    for (int i = 0; i < count; ++i) {
        CAL_DATE_COLOR* entry = info->GetDateAt(i);
        if (!entry)
            continue;
        ok &= KemSetRegValue(HKEY_CURRENT_USER, key, EntryName("Cal_SelDateDate", i), CalendarDateText(entry->date)) != 0;
        ok &= KemSetRegValue(HKEY_CURRENT_USER, key, EntryName("Cal_SelDateColor", i), (DWORD)entry->colour) != 0;
    }
    return ok;
}

// The eight basic values are taken together or not at all: if one is missing, all go back to the
// defaults, so old and new values never mix. The date colours are read separately and may load
// even then.
BOOL LoadCalendarSettings(const char* key, CCalSettingInfo* info)
{
    if (!key || !info)
        return FALSE;
    DWORD language = 0, style = 0, weight = 0, italic = 0, sunday = 0, saturday = 0, weekday = 0;
    CString face;
    BOOL all = KemGetRegValue(HKEY_CURRENT_USER, key, "Cal_Language", &language) &&
               KemGetRegValue(HKEY_CURRENT_USER, key, "Cal_MonthStyle", &style) &&
               KemGetRegValue(HKEY_CURRENT_USER, key, "Cal_FontName", face) &&
               KemGetRegValue(HKEY_CURRENT_USER, key, "Cal_FontWeight", &weight) &&
               KemGetRegValue(HKEY_CURRENT_USER, key, "Cal_FontItalic", &italic) &&
               KemGetRegValue(HKEY_CURRENT_USER, key, "Cal_BasicColSun", &sunday) &&
               KemGetRegValue(HKEY_CURRENT_USER, key, "Cal_BasicColSat", &saturday) &&
               KemGetRegValue(HKEY_CURRENT_USER, key, "Cal_BasicColWeekday", &weekday);
    if (all) {
        info->m_nLanguage = language ? 1 : 0;
        info->m_nMonthStyle = style ? 1 : 0;
        // Clearing the field and copying at most 31 characters keeps the name terminated, however
        // long the stored text is.
        memset(info->m_szFaceName, 0, sizeof info->m_szFaceName);
        strncpy(info->m_szFaceName, face, sizeof info->m_szFaceName - 1);
        info->m_nWeight = (int)weight;
        info->m_bItalic = (BYTE)(italic & 0xFF);
        info->m_crSunday = sunday;
        info->m_crSaturday = saturday;
        info->m_crWeekday = weekday;
    } else
        info->Reset();
    DWORD count = 0;
    // The signed test also treats a count with the top bit set as no dates. In both cases the list
    // is emptied.
    if (!KemGetRegValue(HKEY_CURRENT_USER, key, "Cal_SelDateCount", &count) || (int)count < 1) {
        info->RemoveAllDates();
        return TRUE;
    }
    // The entry numbers have four digits: a larger count is not believed.
    if (count > CAL_MAX_DATE_ENTRIES)
        count = CAL_MAX_DATE_ENTRIES;
    for (DWORD i = 0; i < count; ++i) {
        CString text;
        DWORD colour = 0;
        COleDateTime date;
        // An entry with a missing value or an unreadable date is skipped and the following ones
        // are still read. SetDateColor merges repeated dates, the later colour winning. Dates
        // already in the object are kept, so a caller that wants just the stored ones resets it
        // first.
        if (KemGetRegValue(HKEY_CURRENT_USER, key, EntryName("Cal_SelDateDate", i), text) &&
            KemGetRegValue(HKEY_CURRENT_USER, key, EntryName("Cal_SelDateColor", i), &colour) &&
            ParseCalendarDate(text, &date))
            info->SetDateColor(date, colour);
    }
    return TRUE;
}

// ---- Setting view ---------------------------------------------------------------

CCalSettingView::CCalSettingView() : m_pInfo(new CCalSettingInfo)
{
    // Template type 11 is the first entry of the category list. The start month set here only
    // serves until CreateControls puts in today's.
    m_nTemplateType = 11;
    m_modeSettings.nStartYear = 2001;
    m_modeSettings.nStartMonth = 1;
    // The mode settings share the view's object rather than a copy, so whoever replaces m_pInfo
    // must update this pointer too.
    m_modeSettings.pSettings = m_pInfo;
}

CCalSettingView::~CCalSettingView()
{
    delete m_pInfo;
}

// The object is reset in place, so pointers to it stay valid.
void CCalSettingView::ResetSettings()
{
    m_pInfo->Reset();
}

BOOL CCalSettingView::SaveSettings()
{
    return SaveCalendarSettings(CPrintMainFrame::GetSettingsKey(), m_pInfo);
}

BOOL CCalSettingView::LoadSettings()
{
    return LoadCalendarSettings(CPrintMainFrame::GetSettingsKey(), m_pInfo);
}

BOOL CCalSettingView::CreateControls()
{
    CreateOrientation();
    CreateTemplatesLabel(CRect(7, 85, 205, 101));
    m_wndCombo.CreateKem(7, 101, 198, this, IDC_TMPL_COMBO, kChild | WS_TABSTOP);
    // The order matters: OnCategoryChosen turns entry 0 to 4 into template type 11 to 15.
    for (UINT name : {20057u, 20064u, 20063u, 20060u, 20058u})
        m_wndCombo.AddString(GlossaryText(name));
    m_wndCombo.SetCurSel(0);
    if (!CreateCatalog(7, 125))
        return FALSE;
    CFont* font = KemGetFont(NULL, 12, 0, FALSE);
    // The controls from here on are created at the origin with their final size; Layout moves them
    // to their places at the end.
    m_wndStartGroup.CreateKem(GlossaryText(20061), CRect(0, 0, 198, 81), this, (UINT)-1);
    m_wndYearLabel.Create(GlossaryText(20066), kChild | SS_LEFT | SS_NOPREFIX, CRect(0, 0, 42, 16), this);
    m_wndYearLabel.SetFont(font, FALSE);
    m_wndMonthLabel.Create(GlossaryText(20056), kChild | SS_LEFT | SS_NOPREFIX, CRect(0, 0, 42, 16), this);
    m_wndMonthLabel.SetFont(font, FALSE);
    m_wndYear.CreateKem(0, 0, 103, this, IDC_CAL_YEAR, kChild | WS_TABSTOP | ES_NUMBER);
    m_wndYear.SetLimitText(4);
    m_wndYear.SetRange(1970, 2050);
    m_wndYear.SetDelayedCommit(TRUE);
    m_wndMonth.CreateKem(0, 0, 103, this, IDC_CAL_MONTH, kChild | WS_TABSTOP);
    // The list is in calendar order, so entry 0 is month 1 and the selection is always one less
    // than the month.
    for (int m = 0; m < 12; ++m)
        m_wndMonth.AddString(GetMonthName(m, TRUE, FALSE));
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    COleDateTime today(now.wYear, now.wMonth, now.wDay, 0, 0, 0);
    int year = 2001, month = 1;
    if (today.GetStatus() == COleDateTime::valid) {
        year = today.GetYear();
        month = today.GetMonth();
    }
    m_wndYear.SetValue(year, TRUE);
    m_wndMonth.SetCurSel(month - 1);
    // Zero differs from a real start month, so the two calls below see a change, store the values
    // shown in the controls and apply them, even if filling the controls had already stored the
    // same ones.
    m_modeSettings.nStartYear = 0;
    m_modeSettings.nStartMonth = 0;
    OnYearEdited();
    OnMonthChosen();
    m_wndSettings.CreateKem(GlossaryText(20068), CPoint(0, 0), 114, this, IDC_CAL_SETTINGS, KEMBS_PUSH,
                            KEM_BUTTON_STYLE | WS_TABSTOP);
    CRect client;
    GetClientRect(&client);
    // Layout leaves these controls alone until the settings button exists, so it has to run once
    // more now that all are there.
    Layout(client.Width(), client.Height());
    return TRUE;
}

// The reset comes before loading so that stored dates go into an empty list. LoadSettings fills
// the same object that m_modeSettings already points to, so that pointer needs no update
// afterwards.
BOOL CCalSettingView::CreateModeControls()
{
    if (!CreateControls())
        return FALSE;
    ResetSettings();
    ApplySettings();
    LoadSettings();
    return TRUE;
}

void CCalSettingView::OnFirstShow()
{
    COpeningTipDlg(20069, "NoOpeningMsg_Cal", this).DoModal();
}

// The catalog takes up the spare height while the start group and the controls below stay at a
// fixed distance from the bottom. With a height of 600 the catalog is 282 high and ends at 407, 10
// above the group at 417. A low window leaves it 10 high instead of a negative size.
void CCalSettingView::Layout(int cx, int cy)
{
    CTmplPrintSettingView::Layout(cx, cy);
    // The view can be sized before its controls are made. The settings button is created last, so
    // its window means the others exist as well.
    if (!m_wndSettings.GetSafeHwnd())
        return;
    const int h = cy;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    m_wndCatalog.SetWindowPos(NULL, 7, 125, 198, std::max(h - 318, 10), flags);
    m_wndStartGroup.SetWindowPos(NULL, 7, h - 183, 0, 0, flags | SWP_NOSIZE);
    m_wndYearLabel.SetWindowPos(NULL, 20, h - 155, 0, 0, flags | SWP_NOSIZE);
    m_wndMonthLabel.SetWindowPos(NULL, 20, h - 127, 0, 0, flags | SWP_NOSIZE);
    m_wndYear.SetWindowPos(NULL, 63, h - 162, 0, 0, flags | SWP_NOSIZE);
    m_wndMonth.SetWindowPos(NULL, 63, h - 134, 0, 0, flags | SWP_NOSIZE);
    m_wndSettings.SetWindowPos(NULL, 81, h - 86, 0, 0, flags | SWP_NOSIZE);
}

void CCalSettingView::OnCategoryChosen()
{
    int entry = m_wndCombo.GetCurSel();
    if (entry < 0 || entry > 4)
        return;
    int type = 11 + entry;
    // Choosing the current category again does not reload the catalog.
    if (type != m_nTemplateType) {
        m_nTemplateType = type;
        ReloadTemplates(FALSE);
    }
}

// Comparing with the stored year keeps a change notice without a new value from applying the
// settings again.
void CCalSettingView::OnYearEdited()
{
    int year = m_wndYear.GetValue();
    if (year != m_modeSettings.nStartYear) {
        m_modeSettings.nStartYear = year;
        ApplySettings();
    }
}

void CCalSettingView::OnMonthChosen()
{
    int entry = m_wndMonth.GetCurSel();
    // Without a selection the index is negative, and the last month stays in force.
    if (entry < 0)
        return;
    if (entry + 1 != m_modeSettings.nStartMonth) {
        m_modeSettings.nStartMonth = entry + 1;
        ApplySettings();
    }
}

// The dialog works on its own copy, so leaving it by anything but OK changes nothing here.
BOOL CCalSettingView::OnCalendarSettings()
{
    CCalSettingDlg dialog(this);
    dialog.SetSettings(m_pInfo, m_modeSettings.nStartYear, m_modeSettings.nStartMonth);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    CCalSettingInfo fresh;
    dialog.GetSettings(&fresh);
    // The replacement is complete before the old object is deleted, and the shared pointer is
    // switched before ApplySettings runs. Applying earlier would hand on an address that is
    // already freed.
    CCalSettingInfo* replacement = new CCalSettingInfo;
    replacement->Copy(fresh);
    delete m_pInfo;
    m_pInfo = replacement;
    m_modeSettings.pSettings = m_pInfo;
    ApplySettings();
    return TRUE;
}

BOOL CCalSettingView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        UINT id = LOWORD(wParam), code = HIWORD(wParam);
        BOOL handled = TRUE;
        if (id == IDC_TMPL_COMBO && code == CBN_SELCHANGE)
            OnCategoryChosen();
        else if (id == IDC_CAL_YEAR && code == EN_CHANGE)
            OnYearEdited();
        else if (id == IDC_CAL_MONTH && code == CBN_SELCHANGE)
            OnMonthChosen();
        else if (id == IDC_CAL_SETTINGS && code == BN_CLICKED)
            OnCalendarSettings();
        else
            handled = FALSE;
        // Commands handled here stop at this point and do not reach the base class; others fall
        // through to it.
        if (handled) {
            *pResult = 0;
            return TRUE;
        }
    }
    // The settings are written after the base class has dealt with the message. They live in
    // m_pInfo rather than in the controls, so the window being torn down does not matter.
    if (message == WM_DESTROY) {
        BOOL handled = CTmplPrintSettingView::OnWndMsg(message, wParam, lParam, pResult);
        SaveSettings();
        return handled;
    }
    BOOL handled = CTmplPrintSettingView::OnWndMsg(message, wParam, lParam, pResult);
    // The icons are painted after the base class, as its own painting would otherwise cover them.
    if (message == WM_PAINT)
        PaintPaneIcons(TRUE, {{9, 34, 90}});
    return handled;
}

// ---- Settings dialog ------------------------------------------------------------

CCalSettingDlg::CCalSettingDlg(CWnd* parent)
    : CKemDialog(), m_nStartYear(-1), m_nStartMonth(-1), m_pFont(NULL), m_pStyle(NULL),
      m_template(EmptyDialogForm())
{
    // The dialog keeps a pointer to this template until DoModal uses it, so the data is held in a
    // member and not in a local variable.
    InitModalIndirect((LPCDLGTEMPLATE)m_template.data(), parent);
}

CCalSettingDlg::~CCalSettingDlg()
{
    delete m_pFont;
    delete m_pStyle;
}

// Has to be called before DoModal, because OnInitDialog fills the controls from these values, and
// only once per dialog, because Copy appends the dates. Without a call the start date stays -1 and
// no day is preselected.
BOOL CCalSettingDlg::SetSettings(CCalSettingInfo* info, int startYear, int startMonth)
{
    if (info)
        m_info.Copy(*info);
    m_nStartYear = startYear;
    m_nStartMonth = startMonth;
    return TRUE;
}

// Date colours enter m_info as they are picked, but the other choices get there only in OnOK, so
// the result is complete only after the dialog was closed with OK.
BOOL CCalSettingDlg::GetSettings(CCalSettingInfo* info)
{
    if (!info)
        return FALSE;
    info->Copy(m_info);
    return TRUE;
}

void CCalSettingDlg::CreateControls()
{
    SetWindowPos(NULL, 0, 0, 430, 376, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    SetWindowText(GlossaryText(20068));
    CFont* font = KemGetFont(NULL, 12, 0, FALSE);
    struct Label {
        UINT text;
        RECT rect;
        DWORD align;
    } labels[7] = {{20289, {16, 8, 98, 24}, SS_LEFT},     {20333, {16, 52, 98, 68}, SS_LEFT},
                   {20226, {16, 97, 98, 113}, SS_LEFT},   {20536, {16, 141, 98, 157}, SS_LEFT},
                   {20062, {8, 223, 80, 255}, SS_RIGHT},  {20059, {8, 255, 80, 287}, SS_RIGHT},
                   {20065, {8, 287, 80, 319}, SS_RIGHT}};
    m_wndBasicGroup.CreateKem(GlossaryText(20045), CRect(6, 199, 190, 313), this, (UINT)-1);
    for (int i = 0; i < 7; ++i) {
        m_wndLabels[i].Create(GlossaryText(labels[i].text), kChild | labels[i].align | SS_NOPREFIX, labels[i].rect,
                              this);
        m_wndLabels[i].SetFont(font, FALSE);
    }
    m_wndLanguage.CreateKem(18, 25, 160, this, IDC_CALDLG_COMBO, kChild | WS_TABSTOP);
    m_wndLanguage.AddString(GlossaryText(20134));
    m_wndLanguage.AddString(GlossaryText(20070));
    m_wndMonthStyle.CreateKem(18, 69, 160, this, IDC_CALDLG_COMBO, kChild | WS_TABSTOP);
    m_wndMonthStyle.AddString(GlossaryText(20303));
    m_wndMonthStyle.AddString(GlossaryText(20501));
    delete m_pFont;
    m_pFont = new CKemFontComboBox;
    m_pFont->CreateKem(18, 113, 160, this, IDC_CALDLG_FONT, kChild | WS_TABSTOP);
    delete m_pStyle;
    m_pStyle = new CFontStyleCombo;
    m_pStyle->CreateKem(18, 157, 160, this, IDC_CALDLG_STYLE, kChild | WS_TABSTOP);
    m_pStyle->FillStyles();
    const UINT colourIds[3] = {IDC_CALDLG_SUNDAY, IDC_CALDLG_SATURDAY, IDC_CALDLG_WEEKDAY};
    // Pickers 0 to 2 are Sunday, Saturday and weekday, an order that UpdateControls, GetBasicColor
    // and OnOK share. Picker 3 is for the date selected in the calendar.
    for (int i = 0; i < 3; ++i)
        m_wndColors[i].CreateKem(88, 219 + 32 * i, 90, this, colourIds[i], kChild | WS_TABSTOP);
    int W = CKemDrawCalendar::GetCalenderWidth(198);
    int E = 0;
    // A calendar wider than 198 widens the dialog, and what stands right of or around it moves by
    // the excess. With a width of 230 the excess is 32: the dialog becomes 462 wide, the group
    // ends at 452 and so does the Cancel button, 378 + 74.
    if (W >= 199) {
        SetWindowPos(NULL, 0, 0, W + 232, 376, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
        E = W - 198;
    }
    m_wndDateGroup.CreateKem(GlossaryText(20091), CRect(199, 10, 420 + E, 313), this, (UINT)-1);
    if (m_wndMonthCal.CreateKem(CRect(211, 47, 211 + W, 243), this, IDC_CALDLG_MONTHCAL, kChild | WS_TABSTOP)) {
        m_wndMonthCal.SetFrameStyle(2);
        m_wndMonthCal.SetInternalColor(0xFFFFFF);
    }
    // Half the excess keeps the picker centred below the calendar.
    m_wndColors[3].CreateKem(264 + E / 2, 253, 90, this, IDC_CALDLG_DATECOLOR, kChild | WS_TABSTOP);
    m_wndApply.CreateKem(GlossaryText(20026), CPoint(256 + E, 319), 74, this, IDOK, KEMBS_DEFPUSH,
                         KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndCancel.CreateKem(GlossaryText(20071), CPoint(346 + E, 320), 74, this, IDCANCEL, KEMBS_PUSH,
                          KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndReset.CreateKem(GlossaryText(20448), CPoint(115, 320), 74, this, IDC_CALDLG_RESET, KEMBS_PUSH,
                         KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndHelp.CreateKem("", CPoint(6, 320), 20, this, IDC_CALDLG_HELP, KEMBS_PUSH, KEM_BUTTON_STYLE);
    tagKemImageListIndex help = {{NULL, "KEMUIB_ICON16", 16, 16}, 62};
    m_wndHelp.SetImage(&help);
}

// Has to run before UpdateControls, since SelectColor can only find colours that are already in
// the lists.
void CCalSettingDlg::FillColorLists()
{
    for (CKemColorCtrl& control : m_wndColors)
        control.AddDefaultColor();
}

void CCalSettingDlg::SelectStartDate()
{
    if (m_nStartYear >= 0 && m_nStartMonth >= 0)
        m_wndMonthCal.SetCurSel(m_nStartYear, m_nStartMonth, 1);
}

// When the colour is not in the list, the selection stays as it was and the caller decides: the
// three basic pickers fall back to entry 0, the date picker is left alone.
BOOL CCalSettingDlg::SelectColor(CKemColorCtrl& control, COLORREF colour)
{
    for (int i = 0; i < control.GetCount(); ++i)
        if (control.GetColor(i) == colour) {
            control.SetCurSel(i);
            return TRUE;
        }
    return FALSE;
}

void CCalSettingDlg::UpdateControls()
{
    m_wndLanguage.SetCurSel(m_info.m_nLanguage == 1 ? 1 : 0);
    // The list has the long names first, so its index is the reverse of the setting: style 1 is
    // entry 0 and style 0 is entry 1.
    m_wndMonthStyle.SetCurSel(m_info.m_nMonthStyle ? 0 : 1);
    if (m_pFont) {
        LOGFONTA lf = {};
        lstrcpynA(lf.lfFaceName, m_info.m_szFaceName, LF_FACESIZE);
        lf.lfCharSet = DEFAULT_CHARSET;
        m_pFont->SetFont(&lf);
    }
    if (m_pStyle) {
        // Bold adds 1 and italic adds 2, so bold italic is entry 3. A weight other than normal or
        // bold selects entry 0.
        int style = 0;
        if (m_info.m_nWeight == FW_NORMAL)
            style = m_info.m_bItalic ? 2 : 0;
        else if (m_info.m_nWeight == FW_BOLD)
            style = m_info.m_bItalic ? 3 : 1;
        m_pStyle->SetCurSel(style);
    }
    const COLORREF basics[3] = {m_info.m_crSunday, m_info.m_crSaturday, m_info.m_crWeekday};
    for (int i = 0; i < 3; ++i)
        if (!SelectColor(m_wndColors[i], basics[i]))
            m_wndColors[i].SetCurSel(0);
    // Comes last because the colour of a date without its own entry is read from the pickers set
    // just above.
    UpdateDateColor();
}

// Reads the pickers and not m_info, so a basic colour just changed counts at once, before OK
// stores it. The weekday numbers differ from the rest of the calendar code, where Sunday is 6.
COLORREF CCalSettingDlg::GetBasicColor(const COleDateTime& date)
{
    int weekday = date.GetDayOfWeek();   // 1 Sunday to 7 Saturday
    CKemColorCtrl& control = weekday == 1 ? m_wndColors[0] : weekday == 7 ? m_wndColors[1] : m_wndColors[2];
    int i = control.GetCurSel();
    return i >= 0 ? control.GetColor(i) : 0;
}

void CCalSettingDlg::UpdateDateColor()
{
    COleDateTime date;
    if (!m_wndMonthCal.GetSafeHwnd() || !m_wndMonthCal.GetCurSel(date))
        return;
    COLORREF colour = m_info.GetDateColor(date);
    if (colour == (COLORREF)-1)
        colour = GetBasicColor(date);
    SelectColor(m_wndColors[3], colour);
}

// Only exceptions are stored. If Sundays are red, picking red for a Sunday removes its entry, so
// the day follows the Sunday colour again when that is changed later; picking blue adds an entry.
void CCalSettingDlg::OnDateColorChosen()
{
    COleDateTime date;
    int i = m_wndColors[3].GetCurSel();
    if (i < 0 || !m_wndMonthCal.GetCurSel(date))
        return;
    COLORREF colour = m_wndColors[3].GetColor(i);
    if (colour != GetBasicColor(date))
        m_info.SetDateColor(date, colour);
    else if (m_info.FindDate(date))
        m_info.RemoveDateColor(date);
}

BOOL CCalSettingDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    tagKemImageListIndex icon = {{NULL, "KEMUIB_ICON16", 16, 16}, 43};
    SetAppIcon(&icon);
    // The controls must exist and have their colours before the start date and the settings are
    // shown in them. Centring waits until CreateControls has fixed the final size.
    CreateControls();
    FillColorLists();
    SelectStartDate();
    UpdateControls();
    CenterWindow();
    return TRUE;
}

// A list without a selection leaves its setting as it was. The date colours need no step here, as
// OnDateColorChosen has already stored them.
void CCalSettingDlg::OnOK()
{
    int language = m_wndLanguage.GetCurSel();
    if (language == 0 || language == 1)
        m_info.m_nLanguage = (BYTE)language;
    int style = m_wndMonthStyle.GetCurSel();
    if (style == 0 || style == 1)
        m_info.m_nMonthStyle = style == 0 ? 1 : 0;
    if (m_pFont && m_pFont->GetCurSel() >= 0) {
        memset(m_info.m_szFaceName, 0, sizeof m_info.m_szFaceName);
        strncpy(m_info.m_szFaceName, ComboText(*m_pFont), sizeof m_info.m_szFaceName - 1);
    }
    if (m_pStyle && m_pStyle->GetCurSel() >= 0) {
        int weight = FW_NORMAL;
        BOOL italic = FALSE;
        // The weight and slant are derived from the caption of the chosen style, not from its
        // index.
        TextStyleFromCaption(ComboText(*m_pStyle), &weight, &italic);
        m_info.m_nWeight = weight;
        m_info.m_bItalic = (BYTE)(italic ? 1 : 0);
    }
    COLORREF* basics[3] = {&m_info.m_crSunday, &m_info.m_crSaturday, &m_info.m_crWeekday};
    for (int i = 0; i < 3; ++i) {
        int entry = m_wndColors[i].GetCurSel();
        if (entry >= 0)
            *basics[i] = m_wndColors[i].GetColor(entry);
    }
    EndDialog(IDOK);
}

BOOL CCalSettingDlg::PreTranslateMessage(MSG* msg)
{
    return HelpOnF1(msg, m_hWnd, 1332) || CKemDialog::PreTranslateMessage(msg);
}

BOOL CCalSettingDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        UINT id = LOWORD(wParam), code = HIWORD(wParam);
        BOOL handled = TRUE;
        if (id == IDC_CALDLG_HELP && code == BN_CLICKED)
            KemHelp(m_hWnd, 1332);
        else if (id == IDC_CALDLG_RESET && code == BN_CLICKED) {
            // This also drops the date colours, but only in the dialog's copy; Cancel still brings
            // back the view's settings.
            m_info.Reset();
            UpdateControls();
        } else if ((id == IDC_CALDLG_SUNDAY || id == IDC_CALDLG_SATURDAY || id == IDC_CALDLG_WEEKDAY) &&
                   code == CBN_SELCHANGE)
            UpdateDateColor();
        else if (id == IDC_CALDLG_DATECOLOR && code == CBN_SELCHANGE)
            OnDateColorChosen();
        else
            handled = FALSE;
        if (handled) {
            *pResult = 0;
            return TRUE;
        }
    }
    if (message == WM_NOTIFY && lParam) {
        const NMHDR* hdr = (const NMHDR*)lParam;
        // Moving to another day updates the date picker, so it shows that day's colour and the
        // next choice in it applies to that day.
        if (hdr->idFrom == IDC_CALDLG_MONTHCAL && (hdr->code == (UINT)MCN_SELCHANGE || hdr->code == (UINT)MCN_SELECT)) {
            UpdateDateColor();
            *pResult = 0;
            return TRUE;
        }
    }
    return CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- Frame ----------------------------------------------------------------------

LRESULT CCalMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class handles the message first, and its result is passed through the helper, so on
    // creation the frame is already set up when the caption image is dealt with.
    return CaptionImageOnCreate(message, CTmplPrintMainFrame::WindowProc(message, wParam, lParam), 6);
}
