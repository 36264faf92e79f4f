// The report: a skinned grid of text cells with an optional header row and
// header column, resizable columns, cell, row or column selection and two
// skinned scroll bars. It sends no notifications; users read the selection
// and texts back. Positions are data positions (row and column 0 are the
// first data row and column, -1 the header band); column widths are
// indexed by grid column.
#ifndef KEMUICTL_REPORT_H
#define KEMUICTL_REPORT_H

#include <kemuictl/ctrlwnd.h>

// Report styles.
#define KEMRS_HEADERROW   0x01
#define KEMRS_HEADERCOL   0x02
#define KEMRS_SELCOLUMNS  0x04
#define KEMRS_SELROWS     0x08
#define KEMRS_SINGLESEL   0x10

class KEMUICTL_API CKemReportCtrl : public CKemCtrlWnd {
    DECLARE_DYNAMIC(CKemReportCtrl)
public:
    enum { IDM_STATE = 1, IDM_TEXT = 2, IDM_DATA = 4, IDM_FORMAT = 8 };
    enum { STATE_SELECTED = 1, STATE_FILLER = 4 };

    struct tagItemData {
        UINT mask;
        DWORD state;
        char* pszText;
        int cchTextMax;
        UINT nFormat;
        DWORD lParam;
    };

    class KEMUICTL_API CItem {
    public:
        CItem();
        CItem(const CItem& other);
        virtual ~CItem();
        virtual void Release();
        virtual BOOL Copy(CItem** ppCopy) const;
        virtual void Draw(CDC* pDC, const CRect& rc, int nRow, int nCol, CKemReportCtrl* pCtrl);

        DWORD GetState() const { return m_data.state; }
        DWORD SetState(DWORD s);
        DWORD GetData() const { return m_data.lParam; }
        DWORD SetData(DWORD v);
        UINT GetFormat() const { return m_data.nFormat; }
        UINT SetFormat(UINT f);
        const char* GetText() const { return m_data.pszText; }
        void SetText(const char* text);

    protected:
        tagItemData m_data;

    private:
        void operator=(const CItem&) = delete;
    };

    class KEMUICTL_API CHeaderItem : public CItem {
    public:
        CHeaderItem();
        CHeaderItem(const CHeaderItem& other) : CItem(other) {}
        BOOL Copy(CItem** ppCopy) const override;
        void Draw(CDC* pDC, const CRect& rc, int nRow, int nCol, CKemReportCtrl* pCtrl) override;
    };

    // The grid of cells it owns, with a width per column and a height per
    // row. Widths and heights are only kept for columns and rows in use.
    class KEMUICTL_API CSpreadSheet {
    public:
        CSpreadSheet();
        ~CSpreadSheet();
        void SetSize(int nRows, int nCols);
        void GetSize(int& nRows, int& nCols) const;
        BOOL GetAt(int r, int c, CItem** pp) const;
        void SetAt(int r, int c, CItem* p, BOOL bCopy);
        BOOL RemoveAt(int r, int c);
        BOOL ClearAt(int r, int c);
        BOOL SetColumnWidth(int c, int w);
        int GetColumnWidth(int c) const;
        BOOL SetRowHeight(int r, int h);
        int GetRowHeight(int r) const;
        void RemoveData();

    private:
        int m_nRows, m_nCols;
        int m_nRowCapacity, m_nColCapacity;
        // Row -1 (the first) holds the column widths; every other row its
        // height followed by its cell pointers.
        INT_PTR* m_pBuffer;
        INT_PTR* Row(int r) const { return m_pBuffer + (INT_PTR)(r + 1) * (m_nColCapacity + 1); }
        bool InUse(int r, int c) const { return r >= 0 && r < m_nRows && c >= 0 && c < m_nCols; }
        CSpreadSheet(const CSpreadSheet&) = delete;
        void operator=(const CSpreadSheet&) = delete;
    };

    CKemReportCtrl();
    ~CKemReportCtrl() override;

    LPCSTR GetWndClassName() const override;
    virtual BOOL SelectItem(int nRow, int nCol);

    void SetReportStyle(DWORD style, BOOL bRedraw);
    DWORD GetReportStyle() const { return m_dwReportStyle; }
    BOOL SetSize(int nRows, int nCols);
    void GetSize(int& nRows, int& nCols) const;
    BOOL SetColumnWidth(int nGridCol, int cx, BOOL bRedraw);
    int GetColumnWidth(int nGridCol) const;
    void RecalcLayout(BOOL bRedraw);

    BOOL SetItem(int nRow, int nCol, tagItemData* pItem, BOOL bRedraw);
    BOOL GetItem(int nRow, int nCol, tagItemData* pItem) const;
    BOOL SetItemState(int nRow, int nCol, DWORD state, BOOL bRedraw);
    BOOL SetItemText(int nRow, int nCol, LPCSTR text, BOOL bRedraw);
    BOOL SetItemFormat(int nRow, int nCol, UINT format, BOOL bRedraw);
    DWORD GetItemState(int nRow, int nCol) const;
    UINT GetItemFormat(int nRow, int nCol) const;
    CString GetItemText(int nRow, int nCol) const;
    BOOL SetHeaderItem(int nIndex, BOOL bColumnHeader, tagItemData* pItem, BOOL bRedraw);
    BOOL GetHeaderItem(int nIndex, BOOL bColumnHeader, tagItemData* pItem) const;
    BOOL SetHeaderText(int nIndex, BOOL bColumnHeader, LPCSTR text, BOOL bRedraw);
    CString GetHeaderText(int nIndex, BOOL bColumnHeader) const;

    BOOL DeleteRow(int nRow, BOOL bShrink, BOOL bRedraw);
    BOOL DeleteColumn(int nCol, BOOL bShrink, BOOL bRedraw);
    BOOL SwapDatas(int a, int b, BOOL bRows, BOOL bWithHeader, BOOL bRedraw);

    BOOL HitTest(CPoint pt, int& nRow, int& nCol);
    BOOL HitTestSeps(CPoint pt, int& nRow, int& nCol, DWORD& dwFlags);

    int m_nRowHeight;
    CSpreadSheet m_sheet;
    CItem m_itemFiller;
    CHeaderItem m_itemHeader;
    int m_nDragWidth;
    int m_nDragColumn;
    int m_nLastSepColumn;
    POINT m_ptDrag;
    DWORD m_dwReportStyle;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void _OnLButtondDown(CPoint pt);
    void _OnMouseMove(CPoint pt);
    void _OnLButtonDblClk(CPoint pt);
    LRESULT _OnNcHitTest(CPoint screen, LRESULT def);
    void _OnPaint(HDC hdc);
    void _OnScroll(int nBar, UINT nCode, UINT nPos);

private:
    int HeaderRows() const { return (m_dwReportStyle & KEMRS_HEADERROW) ? 1 : 0; }
    int HeaderCols() const { return (m_dwReportStyle & KEMRS_HEADERCOL) ? 1 : 0; }
    bool GridPos(int nRow, int nCol, int& r, int& c) const;
    void Redraw(BOOL bRedraw);
    CPoint WindowPoint(LPARAM lParam, bool screen);
    CRect PaintArea();
};

#endif
