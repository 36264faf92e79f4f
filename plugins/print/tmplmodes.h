// The template modes: Postcard and Album Print, Calendar Print with its
// settings dialog and the calendar values it keeps in the registry, and the
// wallpaper, whose page is shown on a monitor and rendered at the screen's
// size into the desktop wallpaper.
#ifndef HARDCOPY_TMPLMODES_H
#define HARDCOPY_TMPLMODES_H

#include "tmplset.h"
#include "tmplpage.h"
#include <kemuifrw/fonts.h>

// ---- Postcard and Album -----------------------------------------------------------

class CCardSettingView : public CTmplPrintSettingView {
    DECLARE_DYNCREATE(CCardSettingView)
public:
    CCardSettingView();
    BOOL CreateModeControls() override;
    void OnFirstShow() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The combo box's entry 0, 1 or 2 as a template type (21, 22, 29); 0 else.
    static int CategoryType(int entry);

protected:
    void Layout(int cx, int cy) override;
};

class CAlbumSettingView : public CTmplPrintSettingView {
    DECLARE_DYNCREATE(CAlbumSettingView)
public:
    CAlbumSettingView();
    BOOL CreateModeControls() override;
    void OnFirstShow() override;
    // Every album picture is fitted inside its area.
    BOOL LoadTemplates() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    void Layout(int cx, int cy) override;
};

class CCardChildFrame : public CChildFrame {
    DECLARE_DYNCREATE(CCardChildFrame)
protected:
    COperationView* NewOperationView() override { return new CTmplPrintOperationView(FALSE, TRUE); }
    CSettingView* NewSettingView() override { return new CCardSettingView; }
};

class CAlbumChildFrame : public CChildFrame {
    DECLARE_DYNCREATE(CAlbumChildFrame)
protected:
    COperationView* NewOperationView() override { return new CTmplPrintOperationView(TRUE, FALSE); }
    CSettingView* NewSettingView() override { return new CAlbumSettingView; }
};

class CCardMainFrame : public CTmplPrintMainFrame {
    DECLARE_DYNCREATE(CCardMainFrame)
public:
    CRuntimeClass* GetChildFrameClass() override { return RUNTIME_CLASS(CCardChildFrame); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CAlbumMainFrame : public CTmplPrintMainFrame {
    DECLARE_DYNCREATE(CAlbumMainFrame)
public:
    CRuntimeClass* GetChildFrameClass() override { return RUNTIME_CLASS(CAlbumChildFrame); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// ---- Calendar ----------------------------------------------------------------------

enum {
    IDC_CAL_YEAR = 401,
    IDC_CAL_MONTH = 402,
    IDC_CAL_SETTINGS = 411,
    IDC_CALDLG_COMBO = 1301,
    IDC_CALDLG_FONT = 1201,
    IDC_CALDLG_STYLE = 1203,
    IDC_CALDLG_SUNDAY = 1311,
    IDC_CALDLG_SATURDAY = 1312,
    IDC_CALDLG_WEEKDAY = 1313,
    IDC_CALDLG_MONTHCAL = 1321,
    IDC_CALDLG_DATECOLOR = 1331,
    IDC_CALDLG_RESET = 1341,
    IDC_CALDLG_HELP = 9,
};

// The most date colours read back: the entry numbers have four digits.
const DWORD CAL_MAX_DATE_ENTRIES = 10000;

// The calendar values below a registry key (the print settings key).
// Saving writes the eight basic values, the count and every entry; loading
// takes the defaults when any basic value is missing and reads at most
// CAL_MAX_DATE_ENTRIES entries, skipping missing or unparsable ones.
BOOL SaveCalendarSettings(const char* key, CCalSettingInfo* info);
BOOL LoadCalendarSettings(const char* key, CCalSettingInfo* info);
// A date as the registry keeps it (the system's default locale, without
// the user's overrides), and back; FALSE when the text is no date.
CString CalendarDateText(const COleDateTime& date);
BOOL ParseCalendarDate(const char* text, COleDateTime* date);

class CCalSettingView : public CTmplPrintSettingView {
    DECLARE_DYNCREATE(CCalSettingView)
public:
    CCalSettingView();
    ~CCalSettingView() override;

    virtual BOOL CreateControls();
    virtual void ResetSettings();
    virtual BOOL SaveSettings();
    virtual BOOL LoadSettings();
    virtual CCalSettingInfo* GetCalSettingInfo() { return m_pInfo; }

    BOOL CreateModeControls() override;
    void OnFirstShow() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnCategoryChosen();
    void OnYearEdited();
    void OnMonthChosen();
    // Runs the settings dialog; TRUE when it ended with Apply.
    BOOL OnCalendarSettings();
    CIntSpinEdit& GetYearEdit() { return m_wndYear; }
    CKemComboBox& GetMonthBox() { return m_wndMonth; }

protected:
    CCalSettingInfo* m_pInfo;
    CKemGroupBox m_wndStartGroup;
    CKemStatic m_wndYearLabel, m_wndMonthLabel;
    CIntSpinEdit m_wndYear;
    CKemComboBox m_wndMonth;
    CKemPushButton m_wndSettings;
    void Layout(int cx, int cy) override;
};

class CCalSettingDlg : public CKemDialog {
public:
    explicit CCalSettingDlg(CWnd* parent);
    ~CCalSettingDlg() override;

    virtual BOOL SetSettings(CCalSettingInfo* info, int startYear, int startMonth);
    virtual BOOL GetSettings(CCalSettingInfo* info);
    virtual void CreateControls();
    virtual void FillColorLists();
    virtual void SelectStartDate();
    virtual void UpdateControls();
    virtual void UpdateDateColor();
    virtual COLORREF GetBasicColor(const COleDateTime& date);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // A change of the selected date's colour control.
    void OnDateColorChosen();

    CCalSettingInfo& GetWorking() { return m_info; }
    CKemColorCtrl& GetColorCtrl(int index) { return m_wndColors[index]; }  // 0 Sun, 1 Sat, 2 weekday, 3 date
    CKemMonthCalCtrl& GetMonthCal() { return m_wndMonthCal; }
    CKemComboBox& GetLanguageBox() { return m_wndLanguage; }
    CKemComboBox& GetMonthStyleBox() { return m_wndMonthStyle; }

protected:
    CCalSettingInfo m_info;
    int m_nStartYear, m_nStartMonth;
    CKemComboBox m_wndLanguage, m_wndMonthStyle;
    CKemFontComboBox* m_pFont;
    CFontStyleCombo* m_pStyle;
    CKemColorCtrl m_wndColors[4];
    CKemMonthCalCtrl m_wndMonthCal;
    CKemGroupBox m_wndBasicGroup, m_wndDateGroup;
    CKemStatic m_wndLabels[7];
    CKemPushButton m_wndApply, m_wndCancel, m_wndReset, m_wndHelp;
    std::vector<BYTE> m_template;
    // Selects the first entry of the colour; FALSE (selection kept) when none.
    static BOOL SelectColor(CKemColorCtrl& control, COLORREF colour);
};

class CCalChildFrame : public CChildFrame {
    DECLARE_DYNCREATE(CCalChildFrame)
protected:
    COperationView* NewOperationView() override { return new CTmplPrintOperationView(FALSE, TRUE); }
    CSettingView* NewSettingView() override { return new CCalSettingView; }
};

class CCalMainFrame : public CTmplPrintMainFrame {
    DECLARE_DYNCREATE(CCalMainFrame)
public:
    CRuntimeClass* GetChildFrameClass() override { return RUNTIME_CLASS(CCalChildFrame); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// ---- Wallpaper ---------------------------------------------------------------------

#define IDC_WALL_APPLY 904

// Where the monitor picture lies in a window, and its screen area: the
// picture scaled by the smaller of (cw - 30) / width and (ch - 30) / height
// and centred; the screen area (70, 61, 770, 586) of an 840 x 800 picture
// scaled with it. FALSE when the scale is 0.
BOOL MonitorLayout(const RECT& client, int pictureWidth, int pictureHeight, RECT* monitor, RECT* screenArea);

class CWallpaperPageWnd : public CTmplPrintPageWnd {
public:
    explicit CWallpaperPageWnd(BOOL multiPage);
    ~CWallpaperPageWnd() override;

    BOOL Print() override;
    BOOL CreatePrinterDC(CDC* dc) override;
    BOOL RecalcLayout() override;
    BOOL PrintPageContents(CDC* dc, int page, const RECT& printable) override;
    void DrawPaper(CDC* dc, const RECT& paper, const RECT& printable, BOOL selected, BOOL showNumber, int page,
                   int count) override;

    virtual BOOL GetScreenRect(RECT* rect);
    virtual BOOL LoadMonitorBitmaps();
    virtual CString GetWallpaperPath();
    virtual BOOL SetWallpaper(const char* path);

    const RECT& GetMonitorRect() const { return m_rcMonitor; }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    BITMAPINFOHEADER* m_pMonitorHeader;
    RGBQUAD* m_pMonitorColours;
    BYTE* m_pMonitorBits;
    BITMAPINFOHEADER* m_pMaskHeader;
    RGBQUAD* m_pMaskColours;
    BYTE* m_pMaskBits;
    RECT m_rcMonitor;
    void FreeMonitorBitmaps();
};

class CWallpaperOperationView : public CTmplPrintOperationView {
    DECLARE_DYNCREATE(CWallpaperOperationView)
public:
    CWallpaperOperationView() : CTmplPrintOperationView(FALSE, TRUE) {}
    CWallpaperOperationView(BOOL multiPage, BOOL fill) : CTmplPrintOperationView(multiPage, fill) {}
    CPrintPageWnd* CreatePageWnd() override;
};

class CWallpaperSettingView : public CTmplPrintSettingView {
    DECLARE_DYNCREATE(CWallpaperSettingView)
public:
    CWallpaperSettingView();
    BOOL CreateModeControls() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    CKemPushButton m_wndApply;
    int OnCreateView() override;
    void Layout(int cx, int cy) override;
};

class CWallpaperChildFrame : public CChildFrame {
    DECLARE_DYNCREATE(CWallpaperChildFrame)
protected:
    COperationView* NewOperationView() override { return new CWallpaperOperationView(FALSE, TRUE); }
    CSettingView* NewSettingView() override { return new CWallpaperSettingView; }
};

class CWallpaperMainFrame : public CTmplPrintMainFrame {
    DECLARE_DYNCREATE(CWallpaperMainFrame)
public:
    CRuntimeClass* GetChildFrameClass() override { return RUNTIME_CLASS(CWallpaperChildFrame); }
    BOOL BuildMenus() override;
    BOOL ReadPrinterCaps() override;
    BOOL Print() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

#endif
