// Skinned drop-down controls: the popup list, the item list the combo
// boxes share, the drop-down face, the combo box and the colour chooser.
#ifndef KEMUICTL_COMBO_H
#define KEMUICTL_COMBO_H

#include <classlib/window.h>
#include <kemuictl/ctrlwnd.h>
#include <commctrl.h>
#include <vector>

// One list entry: the members of COMBOBOXEXITEMA from the mask on.
struct tagKemComboItem {
    UINT mask;
    char* text;        // owned
    int image;
    int selectedImage;
    int indent;
    LPARAM data;
};

class KEMUICTL_API CKemPopupListBox : public CWnd, public CKemDrawFrame {
public:
    explicit CKemPopupListBox(CWnd* owner);
    ~CKemPopupListBox() override;
    // The frame part's filter; the messages then go to OnWndMsg.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    virtual LPCSTR GetWndClassName() const;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    BOOL ShowPopup(RECT rect, DWORD style);
    static int NavigateKey(int current, UINT key, int count);
    int NavigateKey(int current, UINT key) const { return NavigateKey(current, key, GetCount()); }

    int GetCount() const { return (int)m_items.size(); }
    tagKemComboItem* Item(int i);
    const tagKemComboItem* Item(int i) const;
    int Insert(int at, const tagKemComboItem& item);   // takes the text
    BOOL Remove(int i);
    void RemoveAll();
    int GetHotItem() const { return m_hot; }
    int m_selected;                // the combo box's current selection
    HIMAGELIST m_imageList;        // owned

protected:
    int m_hot;
    int m_openSelection;
    int m_itemHeight;
    CWnd* m_owner;
    std::vector<tagKemComboItem> m_items;

    void Paint(HDC target);
    virtual void PaintItem(HDC dc, int i, const RECT& cell);
    void Choose(int code);
    void ScrollTo(int pos);
    void UpdateScrollRange();
    int ScrollMax() const;
    void OnMove(int y);
    void OnRelease(POINT pt);
    void OnKey(UINT key);
    void OnScroll(UINT code);
};

class KEMUICTL_API CKemPopupColorListBox : public CKemPopupListBox {
public:
    explicit CKemPopupColorListBox(CWnd* owner) : CKemPopupListBox(owner) {}
    LPCSTR GetWndClassName() const override;

protected:
    void PaintItem(HDC dc, int i, const RECT& cell) override;
};

class KEMUICTL_API CKemBaseComboBox {
public:
    explicit CKemBaseComboBox(CWnd* owner);
    virtual ~CKemBaseComboBox();

    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int i);
    int AddString(LPCSTR text);
    int InsertString(int i, LPCSTR text);
    int FindString(int start, LPCSTR text) const;
    int FindStringExact(int start, LPCSTR text) const;
    // The length of an item's text, -1 when there is none.
    int GetLBTextLen(int i) const;
    // Copies the text into a buffer of `size` bytes, cut and terminated to
    // fit. The form without a size takes an array, whose size it knows.
    // Always -1.
    int GetLBText(int i, char* buffer, int size) const;
    template <size_t N>
    int GetLBText(int i, char (&buffer)[N]) const
    {
        return GetLBText(i, (char*)buffer, (int)N);
    }
    void GetLBText(int i, CString& text) const;
    int SetItemData(int i, DWORD_PTR data);
    int SetItemDataPtr(int i, void* data) { return SetItemData(i, (DWORD_PTR)data); }
    DWORD_PTR GetItemData(int i) const;
    // The pointer stored with SetItemDataPtr; null for an index out of
    // range or an item without data.
    void* GetItemDataPtr(int i) const;
    int InsertItem(const COMBOBOXEXITEMA* item);
    BOOL GetItem(COMBOBOXEXITEMA* item) const;
    int DeleteItem(int i);
    void ResetContent();
    // Takes over the list's handle: the CImageList object is detached from
    // it, so only the combo box destroys it.
    CImageList* SetImageList(CImageList* list);
    CImageList* GetImageList() const;
    CKemPopupListBox* GetList() const { return m_list; }

protected:
    CKemPopupListBox* m_list;
    CWnd* m_comboOwner;
    int m_maxDropHeight;

    BOOL IsPopupVisible() const;
    void ShowDropDown();
    CKemBaseComboBox(CWnd* owner, CKemPopupListBox* list);

private:
    CKemBaseComboBox(const CKemBaseComboBox&) = delete;
    void operator=(const CKemBaseComboBox&) = delete;
};

class KEMUICTL_API CKemDropDownCtrlWnd : public CWnd, public CKemDrawFrame {
public:
    CKemDropDownCtrlWnd();
    ~CKemDropDownCtrlWnd() override;
    BOOL CreateKem(int x, int y, int width, CWnd* parent, UINT id, DWORD style);
    BOOL AddStyle(DWORD style);
    BOOL ButtonHitTest(POINT screen) const;
    virtual void ShowDropDown() = 0;
    virtual BOOL IsPopupVisible() const = 0;
    virtual LPCSTR GetWndClassName() const = 0;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The frame part's filter; the messages then go to OnWndMsg.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    COLORREF m_faceColor;
    BYTE m_hot;
    BYTE m_pressed;
    void DrawDropButtonState();
    virtual void PaintFace(HDC dc, const RECT& client) = 0;
    // Keys on the face: moves the selection (and tells the parent).
    virtual BOOL FaceKey(UINT key) = 0;
    void NotifySelChange();
};

class KEMUICTL_API CKemComboBox : public CKemDropDownCtrlWnd, public CKemBaseComboBox {
public:
    CKemComboBox();
    BOOL CreateKem(int x, int y, int width, CWnd* parent, UINT id, DWORD style);
    BOOL CreateKem(int x, int y, int width, int dropHeight, CWnd* parent, UINT id, DWORD style);
    void ShowDropDown() override;
    BOOL IsPopupVisible() const override;
    LPCSTR GetWndClassName() const override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    using CKemBaseComboBox::GetCount;

protected:
    void PaintFace(HDC dc, const RECT& client) override;
    BOOL FaceKey(UINT key) override;
};

class KEMUICTL_API CKemColorCtrl : public CKemDropDownCtrlWnd {
public:
    static const COLORREF m_crDefaultPalette[16];
    CKemColorCtrl();
    ~CKemColorCtrl() override;
    void AddColor(COLORREF colour);
    void AddDefaultColor();
    COLORREF GetColor(int i) const;
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int i);
    void ShowDropDown() override;
    BOOL IsPopupVisible() const override;
    LPCSTR GetWndClassName() const override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    CKemPopupListBox* GetList() const { return m_colors; }

protected:
    CKemPopupColorListBox* m_colors;
    void PaintFace(HDC dc, const RECT& client) override;
    BOOL FaceKey(UINT key) override;
};

#endif
