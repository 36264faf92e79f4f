// The page view of every print function: pages of paper with cells that
// hold the listed pictures, the geometry between the printer's page and
// the screen, scrolling through the pages (one, two or four in view), the
// selection of cells and pages, dropping and moving pictures, headers and
// footers, and the print job. The mode page windows say how many cells a
// page has, where they lie and how a picture is drawn into one.
//
// A cell index counts cells over all pages: cell c lies on page c / cells
// per page. Screen rectangles are in window client pixels; printer
// rectangles in printer pixels from the printable area's origin.
#ifndef HARDCOPY_PAGEWND_H
#define HARDCOPY_PAGEWND_H

#include "imagelist.h"
#include "prnhelp.h"
#include <classlib/oledd.h>
#include <vector>

class CPrintMainFrame;
class CPrintProgressDlg;
class CPrintPageWnd;

// Clipboard format of a cell dragged between cells of one page window.
#define CF_NAME_IMAGEAREA "LM40 FNP_Hardcopy ImageArea"

// Header or footer record (400 bytes).
struct HEADERFOOTER {
    BYTE bEnable;
    BYTE reserved[3];
    int nKind[3];               // left, centre, right: HF_...
    char szText[3][128];        // custom texts (kind HF_TEXT)
};
static_assert(sizeof(HEADERFOOTER) == 400, "HEADERFOOTER");
enum { HF_NONE = 0, HF_DATE = 1, HF_PAGE = 2, HF_PAGE_TOTAL = 3, HF_TEXT = 4 };

// Copies `text` into a 128-byte field: at most 127 bytes, never half a
// double-byte character, the rest zero.
void CopyHeaderText(char (&field)[128], const char* text);
// The same for a field of `size` bytes.
void CopyWholeChars(char* field, size_t size, const char* text);

// The data of a cell drag: the cell and the token of the drag that the
// window started; a drop takes only its own window's current token.
struct IMAGEAREADRAG {
    int nCell;
    DWORD dwToken;
};

// A token no other drag carries (never 0): a drop takes only the drag
// that its window started.
DWORD NewDragToken(const void* owner);

class CImageAreaDropTarget : public COleDropTarget {
public:
    explicit CImageAreaDropTarget(CPrintPageWnd* owner) : m_pOwner(owner) {}
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keys, CPoint point) override;
    BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override;

private:
    CPrintPageWnd* m_pOwner;
};

class CPrintPageWnd : public CImageListWnd {
public:
    // `multiPage`: a vertical scroll bar and page numbers; without it one
    // page. `dragCells`: pictures can be moved between cells.
    CPrintPageWnd(BOOL multiPage, BOOL dragCells);
    ~CPrintPageWnd() override;

    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    BOOL GetMultiPage() const { return m_bMultiPage; }

    int AddFiles(const CStringList& paths, int cell, int page) override;
    BOOL DeleteSelection() override;
    HBITMAP GetPrintBitmap(const char* path, int flag) override;
    // 0 unknown, 1 JPG, 2 TIF, 3 another picture format.
    virtual int GetFileTypeCode(const char* path);
    // A dark picture of the maker's own camera, on another maker's printer
    // (code 4), which gets only the printer's output conversion.
    virtual BOOL IsDarkExposure(const char* path, int printerCode);
    virtual int AddImage(const char* path, int cell, int page);

    virtual int AddPage();
    virtual BOOL CanAddPages();
    virtual BOOL SetPageCount(int count);
    virtual int GetPageCount() const { return m_nPageCount; }
    virtual BOOL FitPageCount();
    BOOL SetModeValue(int value);
    virtual BOOL SetPrinterCaps(const PRINTERCAPS* portrait, const PRINTERCAPS* landscape);
    virtual const PRINTERCAPS* GetCurrentCaps() const;
    virtual BOOL SetOrientation(int orientation);
    int GetOrientation() const { return m_nOrientation; }
    virtual BOOL SetHeaderFooter(HEADERFOOTER* header, HEADERFOOTER* footer);
    virtual BOOL SetCopies(int copies);
    int GetCopies() const { return m_nCopies; }
    virtual BOOL SetViewMode(int mode);
    int GetViewMode() const { return m_nViewMode; }
    virtual BOOL Print();
    virtual int GetSelectedImage();
    virtual int GetFirstSelectedPage();
    virtual int GetVisiblePageCount() const;
    virtual BOOL GetFillCells() const { return m_bFill; }
    virtual void SetFillCells(BOOL fill) { m_bFill = fill; }
    virtual int HitTestPage(int x, int y, POINT* slotOrigin);
    virtual int HitTestCell(int x, int y);
    virtual BOOL SwapCells(int a, int b);
    virtual BOOL IsPageVisible(int page) const;
    virtual BOOL IsCellVisible(int cell);
    int GetFirstVisiblePage() const { return m_nFirstPage; }
    virtual int GetFirstSelectedCell() const;
    virtual int GetNextSelectedCell(int cell) const;
    virtual int PageOfCell(int cell);
    virtual BOOL GetPageRect(int page, RECT* rect);
    virtual BOOL GetCellRect(int cell, RECT* rect);
    virtual BOOL GetPrintableRect(int page, RECT* rect);
    virtual BOOL CreatePrinterDC(CDC* dc);
    virtual BOOL RotateSelected(int degrees);
    virtual CPrintProgressDlg* GetProgressDlg() { return m_pProgress; }
    virtual BOOL RecalcLayout();
    virtual BOOL LayoutCells();
    virtual BOOL DrawPages(CDC* dc);
    virtual BOOL DrawPage(CDC* dc, int slot, const RECT& slotRect);
    virtual BOOL DrawPageContents(CDC* dc, int slot);
    virtual BOOL PrintPages(CDC* dc, int* printed, BOOL* failed, int* error);
    virtual BOOL PrintPage(CDC* dc, int page, const RECT& printable);
    virtual BOOL PrintPageContents(CDC* dc, int page, const RECT& printable);
    virtual BOOL CheckEmptyPages(BOOL templateMode);
    virtual void DrawPaper(CDC* dc, const RECT& paper, const RECT& printable, BOOL selected, BOOL showNumber,
                           int page, int count);
    virtual void DrawCellFrame(CDC* dc, const RECT& rect, BOOL filled, BOOL selected);
    virtual void DrawHeaderFooter(CDC* dc, const RECT& printable, int fontHeight, int page);
    virtual void FormatHeaderFooter(const HEADERFOOTER* record, int page, CString* left, CString* centre,
                                    CString* right);
    virtual CString FormatHeaderFooterField(int kind, int page, const char* text);
    virtual void UpdateScrollRange();
    virtual void ScrollToPage(int page);
    virtual void EnsurePageVisible(int page);
    virtual void EnsureSelectionVisible();
    virtual BOOL StartCellDrag(int cell);
    virtual BOOL IsValidPage(int page) const;
    virtual BOOL IsPageSelected(int page) const;
    virtual BOOL IsCellSelected(int cell) const;
    virtual BOOL SelectPage(int page, BOOL select);
    virtual BOOL SelectCell(int cell, BOOL select);
    virtual BOOL IsPageEmpty(int page);
    virtual CPrintMainFrame* GetPrintMainFrame();
    virtual double GetScale() const;
    virtual int RemoveUnsupportedFiles(CStringList& paths);
    virtual BOOL RemoveSelection();
    virtual BOOL RemoveSelectedImages();
    virtual BOOL RemoveSelectedPages();
    virtual int RemoveEmptyPages();
    virtual BOOL RemovePage(int page);
    virtual int GetImageAtCell(int cell);
    virtual int GetCellsPerPage();
    virtual int FirstCellOfPage(int page);
    virtual int GetLastUsedCell();
    virtual int GetNextFreeCell(int cell);
    virtual int GetProgressTotal();
    virtual BOOL CreateHeaderFont(CFont* font, int height, int weight, BOOL italic);
    virtual void GetDefaultFaceName(CString* face);
    virtual SIZE GetSlotSize();
    virtual RECT GetSlotRect(int slot);

    // While this window drags a cell: the token that a drop must carry.
    DWORD GetDragToken() const { return m_dwDragToken; }
    static CLIPFORMAT GetImageAreaFormat();
    // The printable area in printer pixels that each page is printed into.
    const RECT& GetPrinterPrintableRect() const { return m_rcPrintablePrinter; }
    const RECT& GetScreenPaperRect() const { return m_rcPaperScreen; }
    const RECT& GetScreenPrintableRect() const { return m_rcPrintableScreen; }
    const RECT& GetPrinterPaperRect() const { return m_rcPaperPrinter; }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    BOOL m_bMultiPage;
    BOOL m_bDragCells;
    short m_nOrientation;
    int m_nCopies;
    int m_nViewMode;
    int m_nPageCount;
    int m_nFirstPage;
    RECT m_rcPaperPrinter;
    RECT m_rcPaperScreen;
    RECT m_rcPrintableScreen;
    RECT m_rcPrintablePrinter;
    std::vector<int> m_selectedCells;
    std::vector<int> m_selectedPages;
    HEADERFOOTER* m_pHeader;
    HEADERFOOTER* m_pFooter;
    CImageAreaDropTarget* m_pDropTarget;
    CPrintProgressDlg* m_pProgress;
    PRINTERCAPS m_caps[2];      // portrait, landscape
    BOOL m_bFill;
    DWORD m_dwDragToken;

    void OnPaint();
    void OnVScroll(UINT code);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnDropFiles(HDROP drop);
    void OnKeyDown(UINT key);
    void InvalidateRing(const RECT& rect);
    BOOL SelectAll(std::vector<int>& list, int count, BOOL select);
    int AskUser(UINT id, UINT style);
    friend class CImageAreaDropTarget;
};

#endif
