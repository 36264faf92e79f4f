// The album control: the album groups of the album root and the calendar
// group as a stack of rounded panels. An expanded group shows its albums as
// icons, or the calendar as a month with the days that hold albums marked.
// Choosing an album or a day records it as "CurrentAlbum" (when the frame
// agrees); albums and groups are created, renamed, copied, cut, pasted,
// deleted, dragged out and dropped on; a monitor thread watches the folders
// so that the control follows changes made on disk.
//
// Coordinates: "virtual" points are client points plus the vertical scroll
// position; group-relative points have the group's top-left as (0, 0).
#ifndef KEMUIFRW_ALBUMCTRL_H
#define KEMUIFRW_ALBUMCTRL_H

#include <kemuifrw/defs.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/droptarget.h>
#include <kemuifrw/shellop.h>
#include <kemuictl.h>
#include <commctrl.h>

// Display kinds of SetDispGroupKind.
#define KEM_ALBUMDISP_CALENDAR_ALWAYS 1   // the calendar group always
#define KEM_ALBUMDISP_CALENDAR_TYPE3  2   // the calendar group when its root has type 3
#define KEM_ALBUMDISP_GROUPS          4   // the album groups

// Group states.
#define KEM_GROUP_SELECTED   0x0001
#define KEM_GROUP_EXPANDED   0x0002
#define KEM_GROUP_DAYPRESSED 0x0004
#define KEM_GROUP_CALENDAR   0x8000

// The shell operator's folder (second base) is the folder of the selected
// album or calendar day, kept with the control's folder path.
class KEMUIFRW_API CKemAlbumCtrl : public CKemCtrlWnd, public CKemShellOperator {
    DECLARE_DYNAMIC(CKemAlbumCtrl)
public:
    // One panel: an album group, or the calendar group (state bit 0x8000).
    class KEMUIFRW_API CAlbumGroup : public CKemDrawCalendar {
    public:
        explicit CAlbumGroup(CKemAlbumCtrl* owner);
        CAlbumGroup();
        CAlbumGroup(const CAlbumGroup& other);
        CAlbumGroup& operator=(const CAlbumGroup& other);
        ~CAlbumGroup() override;

        DWORD GetState() const { return m_dwState; }
        void SetState(DWORD state);
        BOOL IsCalendar() const { return (m_dwState & KEM_GROUP_CALENDAR) != 0; }
        // The group's folder (full path), or from an absolute item-ID list
        // allocated by the shell, which the group takes (and frees).
        BOOL SetFolder(const CString& folder);
        BOOL SetFolder(LPITEMIDLIST folder);
        const CString& GetFolder() const { return m_strFolder; }
        BOOL GetGroupName(CString& name) const;
        CString GetGroupFolderPath() const;
        // The albums' folder names in name order (read from disk).
        void GetAlbumNames(CStringArray& names) const;
        BOOL GetItemFolder(int index, CString& name) const;
        // The selected album's folder, or the calendar's selected day folder.
        BOOL GetSelectedItemFolder(CString& folder) const;
        BOOL GetSelectedItemFolder(CKemShellOperator::CItemIDList& folder) const;
        // Makes the album with this folder the selected one (album groups).
        BOOL SelectAlbum(const CString& folder);
        BOOL SelectAlbum(const CKemShellOperator::CItemIDList& folder);
        // The albums' absolute item-ID lists (shell-allocated) in name
        // order; the caller frees them with DeleteContents, which also
        // empties the array. FALSE when a folder has no list.
        BOOL GetAlbumIdlArray(CPtrArray& lists) const;
        static void DeleteContents(CPtrArray& lists);
        int GetSelectedAlbum() const { return m_nSelected; }
        void SetSelectedAlbum(int index) { m_nSelected = index; }
        int GetPressedAlbum() const { return m_nPressed; }

        // The calendar: selects a date (0/0/0 clears), marks its month's days.
        BOOL SetCurSel(int year, int month, int day);
        const CDate& GetCaretDate() const { return m_caret; }
        int GetDayMark(int day) const { return day >= 0 && day < 32 ? m_days[day] : 0; }
        // TRUE when the marks of the shown month are complete; FALSE while
        // the media plug-ins were not ready (the owner asks again later).
        BOOL MarksComplete() const { return m_marksPending == 0; }
        virtual BOOL RetryMarks();
        BOOL IsValidCalendarAlbum(const CString& path);
        CString GetCurrentDateString() const;
        int GetMaxCalHeaderYMWidth(int year) const;

        // Geometry and drawing (top: the group's top in the drawing DC).
        virtual void Draw(CDC* pDC, int top, int width);
        virtual int GetHeight(int width);
        virtual int ItemHitTest(CPoint pt);
        virtual BOOL GetItemRect(int index, CRect& rect);
        virtual BOOL GetMaxRawColumn(int* rows, int* columns);
        virtual BOOL Expand(BOOL expand);
        virtual void DrawAlbumIcon(CDC* pDC, int index, const CRect& cell, const CString& name);
        virtual void DrawIconContent(CDC* pDC, int top, int width);
        virtual void DrawCalendarContent(CDC* pDC, int top, int width);
        virtual int GetItemCount();
        virtual void LButtonDown(CPoint pt);
        virtual void LButtonUp(CPoint pt);
        virtual int KeyDown(UINT key, UINT repeat, UINT keyFlags);
        virtual void MouseMove(CPoint pt);
        virtual int MoveCaret(UINT key, UINT repeat, UINT keyFlags);
        using CKemDrawCalendar::GetItemRect;

        void GetItemRowCalumn(int index, int* row, int* column);
        int ItemRowColumn(int row, int column);
        // 1 on the previous-month icon, -1 on the next-month icon, else 0.
        int _SpinHitTest(CPoint pt);
        void _StartDragDrop(int, CPoint);

        int m_nKept;            // set by the owner's refresh
        int m_nHeaderHeight;    // 40 (28 in the tree)
        int m_nCalTitleHeight;  // 42
        int m_nCellSize;        // 64 (row height 25 in the tree)
        int m_nBandHeight;      // 24

    protected:
        BOOL DrawWeek(CDC* pDC, int dayIndex, CRect cell) override;
        BOOL DrawDay(CDC* pDC, const CDate& date, CRect cell, BOOL inMonth) override;
        // The calendar grid's rectangle for a group top and width.
        CRect CalendarRect(int top, int width) const;
        BOOL SpinRect(int which, int top, int width, CRect& rect);
        // Records a choice through the owner control's frame.
        void Record(const CString& path);
        void RepaintDay(const CDate& date);

        int m_days[32];         // 0 none, 1 has an album, 2 lighter grey
        int m_marksPending;     // the marks still wait for the media plug-ins
        CDate m_caret;
        CDate m_first;
        CString m_strFolder;
        DWORD m_dwState;
        CKemAlbumCtrl* m_pOwner;
        int m_nSelected;
        int m_nPressed;
        mutable CStringArray m_albums;   // folder names, read by GetItemCount
        int m_nTop;                      // top of the group when last laid out (virtual)
        friend class CKemAlbumCtrl;
    };

    CKemAlbumCtrl();
    ~CKemAlbumCtrl() override;

    LPCSTR GetWndClassName() const override;
    BOOL CreateKemPopup(const RECT& rect, CWnd* owner, DWORD style);

    // Groups and selection.
    BOOL Refresh(BOOL redraw);
    virtual BOOL SetAlbumFolder();
    DWORD SetDispGroupKind(DWORD kinds);
    BOOL SelectGroup(int index, BOOL exclusive, BOOL toggle, BOOL redraw);
    BOOL FocusGroup(int index);
    BOOL Expand(int index, BOOL expand);
    BOOL IsExpand(int index);
    int GetSelectedItem();
    int GetGroupCount() const { return (int)m_groups.GetCount(); }
    CAlbumGroup* GetGroup(int index) const;
    CAlbumGroup* SearchGroup(const CString& folder);
    CAlbumGroup* SearchGroup(const CKemShellOperator::CItemIDList& folder);
    void AddGroup(CAlbumGroup* group);
    static int compare(const void* a, const void* b);
    // The control's folder: the selected album (or calendar day).
    BOOL GetSelectedAlbumFolder(CString& folder) const;
    BOOL GetSelectedAlbumFolder(CKemShellOperator::CItemIDList& folder) const;
    const CString& GetFolder() const { return m_strFolder; }
    void SetControlFolder(const CString& folder);
    CString GetSelectedAlbumCtrlFolder();
    BOOL GetSelectedCalendarDate(CKemDrawCalendar::CDate& date);
    // The control's folder follows the selection only: setting it does
    // nothing.
    BOOL SetFolder(const CString&) { return FALSE; }
    BOOL SetFolder(const CKemShellOperator::CItemIDList&) { return FALSE; }

    // Layout and hit testing (virtual coordinates).
    BOOL GetItemRect(int index, CRect& rect);
    BOOL GetItemRect(CAlbumGroup* group, CRect& rect);
    void GetVirtualClientRect(CRect& rect);
    int ItemHitTest(CPoint pt);
    void RecalcLayout();

    // Clipboard and drag.
    HGLOBAL GetAlbumHDrop(CString path);
    int GetSelectedCount();
    BOOL GetSelectedFilesArray(CStringArray& files);
    HGLOBAL GetSelectedFilesHDrop();
    HGLOBAL SetLMAlbumReg();

    // Operations (codes KEM_OP_...).
    int DoManualOperate(int operation, BOOL groupOnly);
    void DoDelete(CString path, CAlbumGroup* group, BOOL isAlbum);
    void OpenPopupMenu(POINT screen);
    virtual UINT GetKeyFlags();
    UINT GetPressKeyFlags() const { return m_nKeyFlags; }
    void SetPressKeyFlags(UINT flags) { m_nKeyFlags = flags; }
    BOOL IsPopup() const { return m_pPopupOwner != nullptr; }

    // The window asked before a choice is recorded: the parent owner (of the
    // popup owner for a popup). TRUE when it agrees; then the value is
    // written and WM_KEM_FOLDERSELECTCHANGED posted with `fromDisk`.
    BOOL RecordChoice(const CString& path, BOOL fromDisk = FALSE);
    CWnd* GetFrameWnd();

    // The folder monitor: a thread that waits for folder-name changes of
    // up to 63 folders and posts WM_KEM_DETECTFOLDERCHANGED.
    virtual BOOL CreateThreadFolderMonitor(CStringArray& folders);
    virtual void CloseThreadFolderMonitor();
    BOOL IsMonitoring() const;
    static void __cdecl FolderMonitorThreadProc(void* record);

    // Called by the control's drop target.
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD keyState, CPoint point);
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT effect, CPoint point);

    // The drop target with the control's own operations.
    class KEMUIFRW_API CAlbumDropTarget : public CKemDropTarget {
    public:
        CString m_strDestination;
        DROPEFFECT GetDragEffect(COleDataObject* pDataObject, DWORD keyState, CPoint point);
        DROPEFFECT GetPasteEffect(COleDataObject* pDataObject, BOOL* filesOnly);
        BOOL Perform(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT effect);
        DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
        DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
        BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
        void OnDragLeave(CWnd* pWnd) override;
        CKemAlbumCtrl* m_pCtrl = nullptr;
    };

    // Scroll position and group list access for derived views.
    int GetScrollY() { return KemScrollBarGetPos(SB_VERT); }
    CPtrList& GetGroupList() { return m_groups; }

protected:
    // The group under the press point, with its index and rectangle; null
    // when none lies there.
    CAlbumGroup* PressedGroup(int& index, CRect& rect);
    virtual CAlbumGroup* CreateNewGroup();
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The begin-drag notification that the parent hands back.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    void Paint(HDC hdc);
    void OnPress(CPoint pt, BOOL right);
    void OnRelease(CPoint pt);
    void OnMove(CPoint pt);
    void OnKey(UINT key, UINT repeat, UINT flags);
    void _OnkeyAlpha(UINT ch, UINT repeat, UINT keyFlags);
    void MoveCaret(UINT key, UINT repeat, UINT keyFlags);
    void OnChangeTimer();
    void OnScroll(UINT code, int pos);
    void ScrollTo(int pos);
    void DragScroll(CPoint client);
public:
    void OnBeginDrag();
protected:
    void OnViewCommand(UINT id);
    BOOL PasteFromClipboard(BOOL queryOnly, BOOL groupOnly);
    void RestartMonitor();
    void DeleteAllGroups();
    void ScrollGroupIntoView(int index);
    void OnUpdateCommands(CKemPopupMenuBoxEx* menu, tagKemPopupMenuExItem* items, int count);
    // The target of an operation: the selected album (album TRUE) or group.
    CAlbumGroup* OperationTarget(BOOL groupOnly, CString& path, CString& name, BOOL* album);

    COleDataSource* m_pDataSource;
    CAlbumDropTarget m_dropTarget;
    struct MonitorRecord {
        HWND hWnd;
        volatile LONG bRun;
        HANDLE hDone;          // manual reset, signalled while no thread runs
        HANDLE hStop;          // wakes the thread to end
        CStringArray folders;
        CString calendarRoot;
        HANDLE hThread;
    } m_monitor;
    CPtrList m_groups;         // CAlbumGroup*, display order; owned
    CWnd* m_pPopupOwner;
    int m_nGroupGap;
    CPoint m_ptPress;          // virtual point of the last press
    BOOL m_bDragging;
    DWORD m_dwDispKinds;
    UINT m_nKeyFlags;
    NMTREEVIEW m_nmPress;      // the press record; zero after a release
    int m_nChanges;
    int m_nMenuContext;        // 0 empty area, 1 group, 2 album
    CString m_strFolder;       // the selected album's folder
    BOOL m_bRightPress;
    BOOL m_bMarkTimer;
    friend class CAlbumGroup;
};

#endif
