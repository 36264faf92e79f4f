// Small controls the print functions' setting panes share: a whole-number
// edit with range clamping and delayed commit, a size edit in millimetres
// or inches, and a combo box of the four font styles.
#ifndef HARDCOPY_PRINTCTL_H
#define HARDCOPY_PRINTCTL_H

#include <classlib/window.h>
#include <kemuictl/edit.h>
#include <kemuictl/combo.h>
#include <kemuictl/catalog.h>
#include <vector>

#define INTSPIN_COMMIT_TIMER 101

// The text an edit will hold when `ch`, `repeat` times over, replaces its
// selection (or goes in at the caret).
CString TextAfterTyping(CEdit* edit, char ch, int repeat);

class CIntSpinEdit : public CKemSpinEdit {
public:
    CIntSpinEdit();
    // Clamps to the range; stores and shows when forced or changed.
    virtual void SetValue(int value, BOOL force);
    virtual int GetValue() const;
    // Drops a pending commit and moves the value by `delta`.
    virtual void Step(int delta);
    // Shows the value when the text differs.
    virtual void ShowValue();
    // Ignored when either bound is negative; the value is clamped into it.
    void SetRange(int minimum, int maximum);
    // With the flag a typed value is shown 500 ms after the last digit.
    void SetDelayedCommit(BOOL delayed);
    void FluctuateText(int delta) override { Step(delta); }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    int m_nValue;
    int m_nMin;
    int m_nMax;
    BOOL m_bDelayedCommit;
    UINT_PTR m_nTimer;

    void DropPendingCommit();
};

// A length edit: the value is kept in millimetres and shown in millimetres
// ("%.1f") or inches ("%.2f").
class CSizeSpinEdit : public CKemSpinEdit {
public:
    CSizeSpinEdit();
    // n millimetres, or n tenths of an inch in inches.
    virtual void Step(int n);
    // Clamps (the maximum wins over a larger minimum); stores and shows a change.
    virtual void SetValue(double mm);
    virtual double GetValue() const { return m_dValue; }
    virtual void SetInchUnit(BOOL inch);
    virtual BOOL IsInchUnit() const { return m_bInch; }
    // Ignored when either bound is negative. The value becomes the maximum
    // when `takeMax` or when the maximum is below the larger of the minimum
    // and the value, else that larger one.
    virtual void SetRange(double minimum, double maximum, BOOL takeMax);
    virtual BOOL GetRange(double* minimum, double* maximum) const;
    virtual void UpdateText();
    virtual double InchToMm(double inch) const { return inch * 25.4; }
    virtual double MmToInch(double mm) const { return mm * 0.03937007874015748; }
    void FluctuateText(int delta) override { Step(delta); }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    double m_dValue;
    double m_dMin;
    double m_dMax;
    BOOL m_bInch;
};

// 0 regular, 1 bold, 2 italic, 3 bold italic.
class CFontStyleCombo : public CKemComboBox {
public:
    CFontStyleCombo(int weight = FW_NORMAL, BOOL italic = FALSE);
    static int StyleOf(int weight, BOOL italic);
    int GetStyle() const { return m_nStyle; }
    // The four styles, with their style bits as item data; the current one selected.
    void FillStyles();

protected:
    int m_nStyle;
};

// A catalogue of pictures, one bitmap per item, which the derived
// catalogues fill together with their items (`m_bitmaps` follows the item
// order). A chosen item goes to OnItemChosen; Delete and F5 reach the frame.
class CPrintCatalogCtrl : public CKemItemCatalogCtrl {
public:
    CPrintCatalogCtrl();
    ~CPrintCatalogCtrl() override;
    // The base's window with the picture cells' sizes.
    BOOL CreateKem(const RECT& rect, CWnd* parent, UINT id, DWORD style);
    LPCSTR GetWndClassName() const override;
    // Empties the items and the bitmaps; the frame hears that nothing is chosen.
    int DeleteAllItems(BOOL bRedraw) override;
    // The first item both focused and selected, or -1.
    virtual int GetSelectedItem();
    // The bitmap of the drawn item; NULL for a bad request or index.
    virtual HBITMAP GetItemBitmap(const tagKemICDrawItem* draw);
    // An item became focused and selected; nothing here.
    virtual BOOL OnItemChosen(int index);
    int GetBitmapCount() const { return (int)m_bitmaps.size(); }

protected:
    std::vector<HBITMAP> m_bitmaps;

    void DrawBkGround(CDC* pDC, const CRect& rcClient, const CPoint& ptOrigin) override;
    void DrawItem(CDC* pDC, tagKemICDrawItem* pDraw, const CPoint& ptScroll) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void FreeBitmaps();
};

#endif
