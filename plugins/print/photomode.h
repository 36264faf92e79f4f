// Photo print: one picture in each cell of a fixed layout (a grid of 1 to
// 9 cells on ordinary paper or the cells of a pre-cut sheet), each in a
// 4:3 box, whole or filling it, optionally at a chosen size and with its
// shooting date. The frame, its right-hand pane, the page window, the
// settings pane with its layout catalogue.
#ifndef HARDCOPY_PHOTOMODE_H
#define HARDCOPY_PHOTOMODE_H

#include "mainframe.h"
#include "views.h"
#include "pagewnd.h"
#include "photolayout.h"
#include "printctl.h"
#include <functional>
#include <vector>

class CPhotoSettingView;

// Control ids of the settings pane.
enum {
    IDC_PHOTO_PAPER = 121,
    IDC_PHOTO_CATALOG = 122,
    IDC_PHOTO_SIZE = 201,
    IDC_PHOTO_UNIT = 202,
    IDC_PHOTO_WIDTH = 211,
    IDC_PHOTO_HEIGHT = 212,
    IDC_PHOTO_ASPECT = 213,
    IDC_PHOTO_FIT = 221,
    IDC_PHOTO_DATE = 231,
    IDC_PHOTO_DATEONLY = 232,
    IDC_PHOTO_DATETIME = 233,
};

// The registry values (below CPrintMainFrame::GetSettingsKey) that keep
// the paper kind and the layout between openings.
#define PHOTO_REG_LAYOUTTYPE "Photo_LayoutType"
#define PHOTO_REG_LAYOUTINDEX "Photo_LayoutIndex"

// The boxes of one page, as the preview shows them, hit and placed for
// every page in view (the modes' page windows share these).
int HitTestCellBoxes(CPrintPageWnd* page, const std::vector<RECT>& boxes, int x, int y);
BOOL GetCellBoxRect(CPrintPageWnd* page, const std::vector<RECT>& boxes, int cell, RECT* rect);
// Prints the pictures of one page's cells: for each box with a picture
// the progress names it, the picture is loaded at the size its box needs,
// whole inside it or filling it with `fill` (`shared` instead when given;
// a picture that cannot be loaded is left out) and handed to `draw`; the
// progress steps, and a cancelled job stops the page.
void PrintCellPictures(CPrintPageWnd* page, int at, const std::vector<RECT>& boxes, BOOL fill,
                       const BITMAPINFO* shared, const BYTE* sharedPixels,
                       const std::function<void(size_t box, int image, const BITMAPINFO*, const BYTE*)>& draw);
// A mode's page window as the child 190 of its operation view.
template <class Page>
CPrintPageWnd* CreateModePageWnd(CWnd* view)
{
    Page* page = new Page;
    if (!page->Create(CRect(0, 0, 100, 100), view, 190)) {
        delete page;
        return NULL;
    }
    return page;
}

class CPhotoPageWnd : public CPrintPageWnd {
public:
    CPhotoPageWnd();

    // Keeps the layout (may be NULL) and lays the page out again.
    virtual BOOL SetLayout(const PHOTO_LAYOUT* layout);
    // Keeps the pointer; the fill flag follows "Fit to Frame".
    virtual BOOL SetPhotoSettings(const PHOTO_SETTINGS* settings);
    virtual BOOL CalcStandardCells(const RECT& page, const RECT& printable, std::vector<RECT>& cells, BOOL printer);
    virtual BOOL CalcPrecutCells(const RECT& page, const RECT& printable, std::vector<RECT>& cells);
    // The shooting date in the box's lower right corner; FALSE when none is drawn.
    virtual BOOL DrawPrintDate(CDC* dc, const RECT& box, int image, int textHeight);

    int GetCellsPerPage() override;
    BOOL LayoutCells() override;
    BOOL DrawPageContents(CDC* dc, int slot) override;
    BOOL PrintPageContents(CDC* dc, int page, const RECT& printable) override;
    int HitTestCell(int x, int y) override;
    BOOL GetCellRect(int cell, RECT* rect) override;
    int AddImage(const char* path, int cell, int page) override;
    int GetProgressTotal() override { return GetImageCount(); }

    const PHOTO_LAYOUT* GetLayout() const { return m_pLayout; }
    const std::vector<RECT>& GetPreviewCells() const { return m_previewCells; }
    const std::vector<RECT>& GetPrinterCells() const { return m_printerCells; }

protected:
    const PHOTO_LAYOUT* m_pLayout;
    const PHOTO_SETTINGS* m_pSettings;
    std::vector<RECT> m_previewCells;
    std::vector<RECT> m_printerCells;

    // Draws a picture into its box, filling or whole.
    void DrawPicture(HDC dc, const RECT& box, const BITMAPINFO* header, const void* pixels, BOOL printer);
    CPhotoSettingView* GetPhotoSettingView();
};

class CPhotoOperationView : public CPrintOperationView {
    DECLARE_DYNCREATE(CPhotoOperationView)
public:
    CPrintPageWnd* CreatePageWnd() override;
    virtual BOOL SetLayout(const PHOTO_LAYOUT* layout);
    virtual BOOL SetPhotoSettings(const PHOTO_SETTINGS* settings);
};

// The layouts of the chosen paper kind as pictures. An item's data is its
// index in the table the catalogue shows.
class CPhotoLayoutCatalog : public CPrintCatalogCtrl {
public:
    CPhotoLayoutCatalog() : m_pTable(NULL) {}
    // The table whose entries the items stand for.
    void SetTable(const std::vector<PHOTO_LAYOUT*>* table) { m_pTable = table; }
    // The item's layout, NULL for a bad index.
    const PHOTO_LAYOUT* GetLayoutAt(int item);
    // Inserts the layout of `index` with its picture.
    int InsertLayout(int item, int index);
    // Focuses and selects the item, which chooses its layout.
    void ChooseItem(int item);
    BOOL OnItemChosen(int index) override;

protected:
    const std::vector<PHOTO_LAYOUT*>* m_pTable;
    void DrawItem(CDC* pDC, tagKemICDrawItem* pDraw, const CPoint& ptScroll) override;
};

class CPhotoSettingView : public CPrintSettingView {
    DECLARE_DYNCREATE(CPhotoSettingView)
public:
    CPhotoSettingView();
    ~CPhotoSettingView() override;

    // The largest box size in millimetres: the size edits' maxima.
    virtual void SetSizeRange(double maxWidth, double maxHeight);
    virtual void EnablePrintDate(BOOL enable);
    virtual BOOL CreateControls();
    virtual void BuildLayouts();
    virtual void BuildStandardLayouts();
    virtual void BuildPrecutLayouts();
    virtual void OnSizeEdited(BOOL widthChanged);
    virtual BOOL IsKeepAspect();
    virtual BOOL FillLayoutCatalog();
    virtual void FreeLayouts(std::vector<PHOTO_LAYOUT*>& table);
    virtual BOOL ApplySettings();

    const PHOTO_SETTINGS& GetSettings() const { return m_settings; }
    BOOL IsPrecut() const { return m_bPrecut; }
    const std::vector<PHOTO_LAYOUT*>& GetStandardLayouts() const { return m_standard; }
    const std::vector<PHOTO_LAYOUT*>& GetPrecutLayouts() const { return m_precut; }
    CPhotoLayoutCatalog* GetCatalog() { return &m_wndCatalog; }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    PHOTO_SETTINGS m_settings;
    BOOL m_bPrecut;
    BOOL m_bInch;
    BOOL m_bQuiet;      // edits written by the pane itself
    std::vector<PHOTO_LAYOUT*> m_standard, m_precut;

    CKemStatic m_wndLayoutLabel, m_wndTimes;
    CKemComboBox m_wndPaper, m_wndUnit;
    CPhotoLayoutCatalog m_wndCatalog;
    CKemCheckButton m_wndSize, m_wndAspect, m_wndFit, m_wndDate;
    CKemRadioButton m_wndDateOnly, m_wndDateTime;
    CSizeSpinEdit m_wndWidth, m_wndHeight;

    int OnCreateView() override;
    void Layout(int cx, int cy) override;
    void OnPaperChosen();
    void OnSizeBox();
    void OnUnitChosen();
    void OnFitBox();
    void OnDateBox();
    void OnDateKind();
    void RestoreChoice();
    void SaveChoice();
    void DrawPaneMarks(CDC* dc) override;
    BOOL IsChecked(UINT id);
};

class CPhotoChildFrame : public CChildFrame {
    DECLARE_DYNCREATE(CPhotoChildFrame)
protected:
    COperationView* NewOperationView() override { return new CPhotoOperationView; }
    CSettingView* NewSettingView() override { return new CPhotoSettingView; }
};

class CPhotoMainFrame : public CPrintMainFrame {
    DECLARE_DYNCREATE(CPhotoMainFrame)
public:
    virtual BOOL SetLayout(const PHOTO_LAYOUT* layout);
    virtual BOOL SetPhotoSettings(const PHOTO_SETTINGS* settings);
    virtual BOOL EnablePrintDate(BOOL enable);
    // The catalogue emptied: no layout.
    BOOL SetModeValue(int value) override;
    CRuntimeClass* GetChildFrameClass() override { return RUNTIME_CLASS(CPhotoChildFrame); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

#endif
