// The window classes both editors build their main window from:
//
//   frame (CEditFrameWnd)
//     client pane (CClientFrameWnd), the whole client area
//       tool window (from CToolBarPane): (0, 0, W - 2 - 213, H)
//         edit view (from CRoundCtrlWnd): (8, 12, tool width - 16, H - 47)
//         button panel (CToolPanel) along the bottom edge
//       filter pane or placeholder: (W - 213, 0, 213, H)
//
// Commands that a child does not handle travel up to the frame: button
// panel -> tool window -> frame, filter pane -> client pane -> frame.
#ifndef EDITORS_EDITFRAME_H
#define EDITORS_EDITFRAME_H

#include <kemuictl.h>
#include <kemuictl/buttons.h>
#include <kemuictl/panes.h>
#include <kemuifrw/frame.h>
#include <plghub2.h>
#include <vector>

// Host kinds of CEditFrameWnd::SetHostFlags (the pane flags of the filter
// pane record).
#define EDITHOST_PHOTO 0x100
#define EDITHOST_CLIP  0x200

// The commands of both editors' menu bars.
#define ID_EDIT_CLOSE      32800
#define ID_EDIT_PROPERTIES 32810
#define ID_EDIT_SAVE       32811
#define ID_EDIT_SAVEAS     32812
#define ID_EDIT_HELP       32813
#define ID_EDIT_WEBPAGE    32815
#define ID_EDIT_ABOUT      32816

// The browser's place (album kind, current album and folder) as it was
// when made. The save dialogs' folder views record what the user looks at
// in them as the browser's place; a save that does not happen puts the
// browser's back with Restore.
class CBrowserPlace {
public:
    CBrowserPlace();
    void Restore() const;

private:
    CString m_strAlbum, m_strFolder;
    DWORD m_dwType;
    BOOL m_bAlbum, m_bFolder, m_bType;
};

class CEditFrameWnd : public CKemFnpFrameWnd {
    DECLARE_DYNCREATE(CEditFrameWnd)
public:
    explicit CEditFrameWnd(HINSTANCE hResource = nullptr);
    ~CEditFrameWnd() override;

    // Creates the frame over cs->hwndParent; the frame's window or NULL.
    virtual HWND CreateEditWnd(CREATESTRUCT* cs);
    virtual BOOL OpenWithBitmap(const char* path, HBITMAP hImage);
    virtual BOOL OpenFile(const char* path);
    virtual BOOL DestroyEditWnd();
    virtual int ReservedOperation2(WPARAM, LPARAM);
    virtual int ReservedOperation1(WPARAM);
    virtual void SetFilterManager(CImageFilterPlgMgr* pManager);
    virtual void SetHostFlags(DWORD dwFlags);

    // Appends the filter of `kind` to top-level menu `position` when a
    // filter plug-in offers one (command 57000 + kind).
    void AddFilterMenuItem(UINT kind, UINT position, const tagKemImageList* images, UINT image);
    void AddMenuSeparator(UINT position);
    // "name.ext - 50%"; without the zoom part when zoom is 0.
    void SetCaptionFromPath(const char* path, float zoom);
    static CString CaptionFromPath(const char* path, float zoom);
    // A filter's name as its menu item's text: shown as written, so an
    // "&" in it is doubled rather than taken as the mnemonic marker.
    static CString FilterMenuText(const char* name);

    // The top-level menus from `first` to `last` enabled or disabled (those
    // not so already), then the bar drawn again.
    void EnableTopMenus(UINT first, UINT last, BOOL bEnable);

    // The frame's commands (OnEditCommand), then the frame's routing, then
    // the edit view's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Creation builds the menus (OnCreateFrame), a close asks OnCloseQuery,
    // destruction tells OnDestroyFrame before and OnFrameGone after the
    // base's handling, F1 gives the help topic (not during a drag).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // What the derived frames do for the shared commands.
    virtual void OnSave() {}
    virtual void OnSaveAs() {}
    virtual void OnFilterCommand(UINT) {}
    virtual void OnApplyFilter() {}
    virtual void ClosePane() {}

    HINSTANCE GetResourceInstance() const { return m_hResource; }
    CImageFilterPlgMgr* GetFilterManager() const { return m_pFilterMgr; }
    void* GetOpenFilter() const { return m_hFilter; }
    CWnd* GetRightPane() const { return m_pRightPane; }

protected:
    HINSTANCE m_hResource;
    CImageFilterPlgMgr* m_pFilterMgr;
    DWORD m_dwHostFlags;
    class CClientFrameWnd* m_pClientPane;
    CREATESTRUCT m_cs;
    CWnd* m_pRightPane;             // the placeholder or the open filter's pane
    class CKemPaneWnd* m_pPlaceholder;
    void* m_hFilter;                // the filter whose pane is open

    // The client pane over the client area, the tool window at its left
    // (told its owner), the placeholder at its right and the view in the
    // tool window. FALSE when a window cannot be made.
    BOOL CreateClientWindows(class CToolBarPane* pToolWnd, class CRoundCtrlWnd* pView);
    // The same with a new tool window and view (the old ones deleted).
    template <class Tool, class View>
    BOOL CreateClientWindowsOf(Tool*& pToolWnd, View*& pView)
    {
        delete pToolWnd;
        pToolWnd = new Tool(m_hResource);
        delete pView;
        pView = new View;
        return CreateClientWindows(pToolWnd, pView);
    }
    // The view, the tool window, the open pane or the placeholder, and the
    // client pane are destroyed and deleted.
    void DestroyClientWindows(CWnd* pView, CWnd* pToolWnd);
    RECT RightPaneRect();
    // A new placeholder in the right column, which becomes the right pane.
    BOOL MakePlaceholder();

    // The menu bar of both editors: Properties, the Save menu (Save, Save
    // As), the editor's own menu (text `ownMenu`) and Filter, disabled,
    // and Help at the right (Help, the web page, About), under the caption
    // image `captionImage`. The editor adds its filters to menus 2 and 3.
    // FALSE when the bar cannot be made.
    BOOL CreateMenuBar(UINT captionImage, UINT ownMenu);
    // Tells the caller's window that the frame goes (WM_KEM_EDITORCLOSED).
    void NotifyCallerClosed(BOOL bSaved, BOOL bChanged);

    // The commands of the menus and the filter panes: Close, Properties,
    // Save (when there are changes), Save As, Help, the web page, About,
    // the filter pane's Apply, Cancel and Close, and the filter items. TRUE
    // when the command was the frame's.
    virtual BOOL OnEditCommand(UINT nID);
    virtual void OnCloseCommand() { PostMessage(WM_CLOSE); }
    virtual void OnProperties() {}
    virtual BOOL HasChanges() const { return FALSE; }
    // The view, which gets the commands that the frame leaves.
    virtual CWnd* GetEditView() const { return nullptr; }
    // The help topic of the frame (bPane FALSE) or of the open filter's kind.
    virtual DWORD EditorHelpTopic(BOOL, UINT) const { return 0; }
    void OnHelpTopic();

    // -1 stops the creation.
    virtual int OnCreateFrame() { return 0; }
    // FALSE keeps the frame open.
    virtual BOOL OnCloseQuery() { return TRUE; }
    virtual void OnDestroyFrame() {}
    virtual void OnFrameGone() {}
};

// Fills the frame's client area: the tool window (holding the view) at the
// left, the filter pane or its placeholder 213 pixels wide at the right.
class CClientFrameWnd : public CKemFnpPaneWnd {
    DECLARE_DYNCREATE(CClientFrameWnd)
public:
    CClientFrameWnd();
    ~CClientFrameWnd() override;

    virtual void SetPanes(CWnd* pView, CWnd* pRightPane, CWnd* pToolWnd);
    virtual void ClearPanes();

    // Where each window goes for a client size (the layout above).
    static void LayoutRects(int cx, int cy, RECT* tool, RECT* view, RECT* right);

    BOOL GetChildren(CWnd** left, CWnd** right) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CWnd* m_pToolWnd;
    CWnd* m_pCommandTarget;
    int m_nBottomStrip;

protected:
    void Layout(int cx, int cy);
};

// The skinned button band along the bottom of a tool window.
class CToolPanel : public CKemPanel {
public:
    CToolPanel() : m_pOwner(nullptr) {}
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    CWnd* m_pOwner;
};

// The tool window: the edit view and a row of buttons in the panel.
class CToolBarPane : public CKemPaneWnd {
    DECLARE_DYNCREATE(CToolBarPane)
public:
    explicit CToolBarPane(HINSTANCE hResource = nullptr);
    ~CToolBarPane() override;

    // A button of the pane by its command (the push buttons; a derived
    // pane adds its own).
    virtual CWnd* FindButton(UINT command) { return GetPushButton(command); }
    // The button of `command` enabled or disabled, when it is not so.
    void EnablePush(UINT command, BOOL bEnable);

    BOOL SetOwner(CWnd* pOwner, CImageFilterPlgMgr* pManager, DWORD dwHostFlags);
    // Push buttons use a cell of the bitmap button's built-in list, toggle
    // buttons a cell of "KEMUIB_TOOLBTN". Each button is 30 pixels on.
    BOOL AddPushButton(UINT image, UINT command);
    BOOL AddToggleButton(UINT image, UINT command);
    BOOL AddSeparator();
    BOOL ApplySeparators();
    RECT GetPanelRect(int cx, int cy);

    CKemBitmapButton* GetPushButton(UINT command) const;
    CKemBumpyButton* GetToggleButton(UINT command) const;
    const std::vector<UINT>& GetSeparators() const { return m_separators; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    HINSTANCE m_hResource;
    CWnd* m_pOwner;
    CImageFilterPlgMgr* m_pFilterMgr;
    DWORD m_dwHostFlags;
    int m_nNextX;
    int m_nPushY;
    CToolPanel m_wndPanel;
    std::vector<CKemBitmapButton*> m_pushButtons;
    std::vector<CKemBumpyButton*> m_toggleButtons;
    std::vector<UINT> m_separators;

    void DestroyButtons();
    // The derived pane's buttons, made once the panel is there; -1 stops
    // the creation.
    virtual int CreateButtons() { return 0; }
};

// A control window whose content lies in a rounded rectangle: the derived
// view draws inside `m_rgnInside`, this class the border and what lies
// outside it.
class CRoundCtrlWnd : public CKemCtrlWnd {
public:
    CRoundCtrlWnd();
    ~CRoundCtrlWnd() override;

    virtual void BuildRegions();
    // The rectangle whose rounding is the inside region (InsideRect).
    virtual RECT InsideBox(int cx, int cy) { return InsideRect(cx, cy); }
    virtual void SetFilterPane(CWnd* pPane, DWORD dwFlags);
    virtual void ClearFilterPane() { SetFilterPane(nullptr, 0); }

    // The inside rectangle for a client size (before rounding the corners).
    static RECT InsideRect(int cx, int cy);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CRgn m_rgnInside;
    CRgn m_rgnOutside;
    CRgn m_rgnCorner;
    CWnd* m_pFilterPane;
    DWORD m_dwPaneFlags;

protected:
    BOOL EraseBorder(HDC hdc);
};

#endif
