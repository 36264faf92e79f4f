// The menu bar of the skinned frame: a row of large icon buttons with a
// caption below each, filled with a menu-like interface. A top-level item
// either sends its command at once or drops down a list of 42-pixel rows
// (CKemPopupMenuBox). Mouse and keyboard (Alt, arrows, Enter, Space, Esc)
// work it like a system menu bar.
#ifndef KEMUICTL_MENUBAR_H
#define KEMUICTL_MENUBAR_H

#include <classlib/window.h>
#include <kemuictl/defs.h>
#include <vector>
#include <list>
#include <string>

// One row of a drop-down list. A null or empty text makes it a separator.
// A row that is not shared owns its text (malloc, as _strdup makes it) and
// its image list (new, its string name copied as KemCopyImageList does);
// a shared row's strings belong to someone else (the menu bar).
struct tagKemPopupMenuItem {
    UINT nID;
    UINT nFlags;                  // MF_GRAYED: shown disabled, not selectable
    LPSTR pszText;
    tagKemImageList* pImageList;  // or null
    UINT nImage;                  // row of the image list
    BOOL bShared;
};

// The drop-down list of the menu bar. Row indexes of the interface count
// the rows that are not separators.
class KEMUICTL_API CKemPopupMenuBox : public CWnd {
public:
    explicit CKemPopupMenuBox(CWnd* owner);
    ~CKemPopupMenuBox() override;

    virtual LPCSTR GetWndClassName() const;

    BOOL AppendMenu(const tagKemPopupMenuItem& item);
    BOOL ModifyMenu(UINT row, UINT mask, UINT flags, UINT id, LPCSTR text, const tagKemImageList* images,
                    UINT image);
    BOOL GetItem(UINT row, tagKemPopupMenuItem& item) const;
    BOOL RemoveAll();
    int GetSelectedItem() const { return m_nSelected; }
    int SetSelectedItem(int row);
    int GetID() const { return m_nID; }

    // The list with its top-left at the point, or fitted into the desktop's
    // work area; style WS_POPUP | WS_VISIBLE for the menu bar.
    BOOL CreateKem(const POINT& pt, int id, DWORD style);
    BOOL CreateKem(const RECT& rect, int id, DWORD style);

    int GetWidth() const { return m_nWidth; }
    int GetItemCount() const;
    UINT GetItemID(int row) const;
    BOOL GetItemRect(int row, RECT* rect) const;
    BOOL GetSeparatorRect(int n, RECT* rect) const;
    int GetVirtualClientHeight() const;
    int ItemHitTest(POINT pt) const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    void KeyOperation(UINT key);

    int m_nID;                                // the menu index that opened it, -1 when gone
    CWnd* m_pOwner;
    std::vector<tagKemPopupMenuItem> m_rows;
    int m_nWidth;                             // widest row plus margins
    int m_nSelected;                          // among the rows that are not separators, -1 none
    BOOL m_bButtonDown;
    int m_nMarginLeft, m_nMarginTop, m_nMarginRight, m_nMarginBottom;

private:
    std::list<std::string> m_changedTexts;    // texts given to shared rows by ModifyMenu
    HBITMAP m_hUnder;                          // what the screen showed under the list
    int m_underW, m_underH;

    int RowIndex(int row) const;              // index in m_rows of a row, -1 none
    int ClientWidth() const;
    bool Enabled(int row) const;
    void FreeRow(tagKemPopupMenuItem& row);
    void FreeUnder();
    BOOL CreateAt(const RECT& screen, int id, DWORD style);
    void SnapUnder(const RECT& screen);
    void InvalidateRow(int row);
    void Select(int row);
    void Close();
    void Paint(HDC hdc, const RECT& update, bool erase);
    void DrawRow(HDC hdc, int index, int row, const RECT& rect);
    void OnCreated();
    void OnMouseMove(POINT pt);
    void OnLButtonDown(POINT pt);
    void OnLButtonUp(POINT pt);
    void OnKeyDown(UINT key);
};

// The menu bar. Index arguments count top-level items from 0.
class KEMUICTL_API CKemToolBar : public CWnd {
public:
    CKemToolBar();
    ~CKemToolBar() override;

    BOOL InsertMenu(UINT position, UINT flags, UINT id, LPCSTR text, const tagKemImageList* images, UINT image);
    BOOL AppendMenuItem(UINT index, UINT flags, UINT id, LPCSTR text, const tagKemImageList* images, UINT image);
    BOOL ModifyMenu(UINT index, UINT mask, UINT flags, UINT id, LPCSTR text, const tagKemImageList* images,
                    UINT image);
    // The flags of an item; (UINT)-1 when the index names no item.
    UINT GetMenuState(UINT index) const;
    BOOL RemoveAllMenuItem(int index);

    int GetMenuItemCount() const { return (int)m_items.size(); }
    int GetHotItem() const { return m_nHot; }
    int GetPressedItem() const { return m_nPressed; }
    int GetOpenItem() const { return m_nOpen; }
    CKemPopupMenuBox* GetDropDown() { return &m_box; }
    // The cell of an item in client coordinates.
    BOOL GetItemRect(int index, RECT* rect) const;
    int ItemHitTest(POINT pt) const;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    struct Item {
        UINT id;
        UINT flags;                               // MF_GRAYED, MF_POPUP, MF_RIGHTJUSTIFY
        std::string text;
        bool hasText;
        std::vector<tagKemPopupMenuItem> rows;   // strings owned by the bar
        tagKemImageList images;                   // name copied when it is a string
        bool hasImages;
        UINT image;
    };

    CKemPopupMenuBox m_box;
    std::vector<Item> m_items;
    HWND m_hWndOldFocus;        // where the focus goes back to
    int m_nHot, m_nPressed, m_nOpen;
    BOOL m_bKeepFocus;          // set while the bar itself closes a list to open another

private:
    bool ValidIndex(int index) const { return index >= 0 && index < (int)m_items.size(); }
    bool Enabled(int index) const;
    int NextEnabled(int from, int step) const;
    int FirstEnabled() const;
    void FreeItem(Item& item);
    static void FreeRows(std::vector<tagKemPopupMenuItem>& rows);
    void CloseList();
    void OpenList(int index, bool selectFirst);
    void ClearMarks();
    void GiveFocusBack();
    void InvalidateItem(int index);
    RECT ItemReach(int index) const;
    void Paint(HDC hdc, const RECT& update);
    void DrawItem(HDC hdc, int index, const RECT& cell);
    bool ListOpen() const;
    void OnMouseMove(POINT pt);
    void OnLButtonDown(POINT pt);
    void OnLButtonUp(POINT pt);
    void OnKeyDown(UINT key);
    void OnSysKeyUp(UINT key);
    void OnListDestroyed();
    void PostCommand(UINT id);
};

#endif
