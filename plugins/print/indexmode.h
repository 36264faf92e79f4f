// Index print and contact sheet print: pictures in a grid of 4:3 boxes
// with lines of picture details under them (or beside them, in a contact
// sheet of one column), a header and footer on every page. Index print
// can repeat one picture over every cell of its page.
#ifndef HARDCOPY_INDEXMODE_H
#define HARDCOPY_INDEXMODE_H

#include "mainframe.h"
#include "views.h"
#include "pagewnd.h"
#include "printctl.h"
#include "photomode.h"
#include <vector>

// The detail lines, in the order both modes list them.
enum {
    DETAIL_FILENAME,
    DETAIL_DATE,
    DETAIL_SIZE,
    DETAIL_SHUTTER,
    DETAIL_APERTURE,
    DETAIL_ISO,
    DETAIL_FOCAL,
    DETAIL_MAKER,
    DETAIL_MODEL,
    DETAIL_COMMENT,
    DETAIL_COUNT
};

// Control ids of the two settings panes.
enum {
    IDC_GRID_PORTRAIT = 101,
    IDC_GRID_LANDSCAPE = 102,
    IDC_GRID_ROWS = 301,
    IDC_GRID_COLUMNS = 302,
    IDC_INDEX_SAME = 311,
    IDC_INDEX_DIFFERENT = 312,
    IDC_DETAIL_FIRST = 501,     // to 510, in the order of the detail lines
};

struct INDEX_SETTINGS {
    int nOrientation;           // 1 portrait, 2 landscape
    int nColumns;               // 1 to 12
    int nRows;                  // 1 to 12
    BYTE bSameImage;            // every cell of page p shows picture p
    BYTE bDetails[DETAIL_COUNT];    // file name and date; the others stay 0 here
};
void InitIndexSettings(INDEX_SETTINGS* settings);

struct CONTACT_SETTINGS {
    int nOrientation;
    int nColumns;               // 1 to 3 portrait, 1 to 4 landscape
    int nRows;                  // 1 to 4 portrait, 1 to 3 landscape
    BYTE bDetails[DETAIL_COUNT];
};
void InitContactSettings(CONTACT_SETTINGS* settings);

// The grid both modes lay their cells on: cells twenty units wide, one
// unit apart, the outer ones on the edges of `area`.
struct PRINTGRID {
    double unitX, unitY, cellW, cellH;
    int left, top;
    int CellLeft(int column) const { return left + (int)(column * (cellW + unitX)); }
    int CellTop(int row) const { return top + (int)(row * (cellH + unitY)); }
};
// FALSE without columns or rows.
BOOL CalcPrintGrid(const RECT& area, int columns, int rows, PRINTGRID* grid);
// How many of the detail flags are set.
int CountDetails(const BYTE* details);
// One page of boxes drawn for the preview: header and footer, the frames,
// the pictures whole in their boxes and their details (drawn into the
// detail rectangles, or under the boxes when there are none), then the
// selection marks.
BOOL DrawGridPage(CPrintPageWnd* page, CDC* dc, int slot, const std::vector<RECT>& boxes,
                  const std::vector<RECT>* details);

class CIndexPageWnd : public CPrintPageWnd {
public:
    CIndexPageWnd();

    virtual BOOL SetIndexSettings(const INDEX_SETTINGS* settings);
    virtual BOOL CalcCells(const RECT& printable, std::vector<RECT>& boxes, int headerHeight, int lineHeight);
    virtual BOOL DrawDetails(CDC* dc, const RECT& box, int image, int lineHeight);
    virtual BOOL GetDetailLineRect(int line, const RECT& box, int lineHeight, RECT* rect);
    virtual void UpdatePageCount();
    virtual int GetDetailLineCount();

    void GetPreviewSize(int* width, int* height) override;
    int GetCellsPerPage() override;
    // Pages follow the pictures; none is added by hand.
    BOOL CanAddPages() override { return FALSE; }
    int AddFiles(const CStringList& paths, int cell, int page) override;
    int AddImage(const char* path, int cell, int page) override;
    int HitTestCell(int x, int y) override;
    BOOL GetCellRect(int cell, RECT* rect) override;
    int GetImageAtCell(int cell) override;
    int GetProgressTotal() override;
    BOOL RemoveSelectedImages() override;
    BOOL RemovePage(int page) override;
    BOOL IsPageEmpty(int page) override;
    BOOL LayoutCells() override;
    BOOL DrawPageContents(CDC* dc, int slot) override;
    BOOL PrintPageContents(CDC* dc, int page, const RECT& printable) override;

    const INDEX_SETTINGS* GetSettings() const { return m_pSettings; }
    const std::vector<RECT>& GetPreviewBoxes() const { return m_previewBoxes; }
    const std::vector<RECT>& GetPrinterBoxes() const { return m_printerBoxes; }

protected:
    const INDEX_SETTINGS* m_pSettings;
    std::vector<RECT> m_previewBoxes, m_printerBoxes;
    BOOL IsSameImage() const { return m_pSettings && m_pSettings->bSameImage; }
};

class CContactPageWnd : public CPrintPageWnd {
public:
    CContactPageWnd();

    virtual BOOL SetContactSettings(const CONTACT_SETTINGS* settings);
    virtual BOOL CalcCells(const RECT& printable, std::vector<RECT>& boxes, std::vector<RECT>& texts,
                           int headerHeight, int lineHeight);
    virtual int GetDetailLineCount();
    virtual BOOL DrawDetails(CDC* dc, const RECT& block, int image, int lineHeight);
    virtual BOOL DrawDetailLine(CDC* dc, const RECT& block, int lineHeight, int line, const char* text);

    void GetPreviewSize(int* width, int* height) override;
    int GetCellsPerPage() override;
    int HitTestCell(int x, int y) override;
    BOOL GetCellRect(int cell, RECT* rect) override;
    int GetProgressTotal() override { return GetImageCount(); }
    BOOL LayoutCells() override;
    BOOL DrawPageContents(CDC* dc, int slot) override;
    BOOL PrintPageContents(CDC* dc, int page, const RECT& printable) override;

    const CONTACT_SETTINGS* GetSettings() const { return m_pSettings; }
    BOOL IsListMode() const { return m_bList; }
    const std::vector<RECT>& GetPreviewBoxes() const { return m_previewBoxes; }
    const std::vector<RECT>& GetPrinterBoxes() const { return m_printerBoxes; }
    const std::vector<RECT>& GetPreviewTexts() const { return m_previewTexts; }
    const std::vector<RECT>& GetPrinterTexts() const { return m_printerTexts; }

protected:
    const CONTACT_SETTINGS* m_pSettings;
    std::vector<RECT> m_previewBoxes, m_printerBoxes, m_previewTexts, m_printerTexts;
    BOOL m_bList;
};

class CIndexOperationView : public CPrintOperationView {
    DECLARE_DYNCREATE(CIndexOperationView)
public:
    CPrintPageWnd* CreatePageWnd() override;
    virtual BOOL SetIndexSettings(const INDEX_SETTINGS* settings);

protected:
    int OnCreateView() override;
};

class CContactOperationView : public CPrintOperationView {
    DECLARE_DYNCREATE(CContactOperationView)
public:
    CPrintPageWnd* CreatePageWnd() override;
};

// What the two settings panes share: orientation, rows and columns,
// detail check boxes, header and footer, and the two orientation icons.
class CGridSettingView : public CPrintSettingView {
    DECLARE_DYNAMIC(CGridSettingView)
public:
    CGridSettingView();
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void DrawPaneMarks(CDC* dc) override;
    virtual BOOL CreateControls() = 0;
    virtual BOOL ApplySettings() = 0;

protected:
    CKemGroupBox m_wndOrientationGroup, m_wndLayoutGroup, m_wndDetailsGroup;
    CKemRadioButton m_wndPortrait, m_wndLandscape;
    CKemStatic m_wndRowsLabel, m_wndColumnsLabel;
    CIntSpinEdit m_wndRows, m_wndColumns;
    CKemCheckButton m_wndDetails[DETAIL_COUNT];
    BOOL m_bQuiet;

    // Made quietly (the edits' first values are not taken as typed), then
    // the header and footer and the settings applied.
    int OnCreateView() override;
    void CreateOrientation(int orientation);
    void CreateGridEdits(int left, int top, int limit);
    void CreateDetails(int count, int top);
    void CreateHeaderFooter(int checkTop, int buttonTop, int step);
    // The detail flags as the check boxes show them; TRUE when they differ.
    BOOL ReadDetails(BYTE* details);
    // Writes both edits without their change notice.
    void ShowGrid(int rows, int columns);
    virtual void OnOrientation(int orientation) = 0;
    virtual void OnGridEdited() = 0;
    virtual void OnDetails() = 0;
    virtual void OnOtherCommand(UINT, UINT) {}
};

class CIndexSettingView : public CGridSettingView {
    DECLARE_DYNCREATE(CIndexSettingView)
public:
    CIndexSettingView();
    virtual BOOL CreateControls();
    virtual BOOL ApplySettings();
    const INDEX_SETTINGS& GetSettings() const { return m_settings; }

protected:
    INDEX_SETTINGS m_settings;
    CKemRadioButton m_wndSame, m_wndDifferent;
    void OnOrientation(int orientation) override;
    void OnGridEdited() override;
    void OnDetails() override;
    void OnOtherCommand(UINT id, UINT code) override;
};

class CContactSettingView : public CGridSettingView {
    DECLARE_DYNCREATE(CContactSettingView)
public:
    CContactSettingView();
    virtual BOOL CreateControls();
    virtual BOOL ApplySettings();
    virtual void GetGridRanges(int* minRows, int* maxRows, int* minColumns, int* maxColumns);
    const CONTACT_SETTINGS& GetSettings() const { return m_settings; }

protected:
    CONTACT_SETTINGS m_settings;
    void OnOrientation(int orientation) override;
    void OnGridEdited() override;
    void OnDetails() override;
    void SetEditRanges();
};

class CIndexChildFrame : public CChildFrame {
    DECLARE_DYNCREATE(CIndexChildFrame)
protected:
    COperationView* NewOperationView() override { return new CIndexOperationView; }
    CSettingView* NewSettingView() override { return new CIndexSettingView; }
};

class CContactChildFrame : public CChildFrame {
    DECLARE_DYNCREATE(CContactChildFrame)
protected:
    COperationView* NewOperationView() override { return new CContactOperationView; }
    CSettingView* NewSettingView() override { return new CContactSettingView; }
};

class CIndexMainFrame : public CPrintMainFrame {
    DECLARE_DYNCREATE(CIndexMainFrame)
public:
    virtual BOOL SetLayout(const INDEX_SETTINGS* settings);
    CRuntimeClass* GetChildFrameClass() override { return RUNTIME_CLASS(CIndexChildFrame); }
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CContactMainFrame : public CPrintMainFrame {
    DECLARE_DYNCREATE(CContactMainFrame)
public:
    CRuntimeClass* GetChildFrameClass() override { return RUNTIME_CLASS(CContactChildFrame); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

#endif
