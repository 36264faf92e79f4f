// The editable combo box: a skinned edit with the drop button at its right
// end and the combo boxes' item list below it.
#ifndef KEMUICTL_COMBOEDIT_H
#define KEMUICTL_COMBOEDIT_H

#include <kemuictl/combo.h>
#include <kemuictl/edit.h>

class KEMUICTL_API CKemComboEdit : public CKemEdit, public CKemBaseComboBox {
public:
    CKemComboEdit();
    ~CKemComboEdit() override;
    BOOL CreateKem(int x, int y, int width, CWnd* parent, UINT id, DWORD style);
    BOOL CreateKem(int x, int y, int width, int dropHeight, CWnd* parent, UINT id, DWORD style);
    void _KemInitialize() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Selects an item and shows its text in the edit.
    int SetCurSel(int i);
    BOOL ButtonHitTest(CPoint screen) const;
    // The drop button alone: state 2 pushed, 1 hot, 0 normal.
    void DrawButton(CDC* pDC, DWORD state);

    virtual void ShowDropDown();
    virtual BOOL IsPopupVisible() const;
    virtual LPCSTR GetWndClassName() const;

protected:
    BYTE m_pressed;
    BYTE m_hot;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    // Shows the text of the selected item, when it has one.
    void ShowSelectedText();
};

#endif
