// CKemAlbumCtrl: the stack of album group panels. This file holds the
// group list (refresh from disk, selection, the current album), layout and
// scrolling, painting, the mouse and keys, and the one message dispatch.
// Operations, clipboard and drops are in album_ops.cpp, the folder monitor
// in album_monitor.cpp.
#include <kemuifrw/albumctrl.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <windowsx.h>

// Keeps a vertical stack of group panels in step with the album folders on disk and turns input
// into a current album. Refresh matches m_groups to the folders, SetAlbumFolder then selects the
// recorded group and album, and both call RecalcLayout to refit the scroll range. Group positions
// are content coordinates starting at 0; the scroll position is added to mouse points and
// subtracted when painting. OnPress stores the point that OnMove and OnRelease work from. Folder
// changes arrive as messages and are gathered by a timer before the list is rebuilt.
IMPLEMENT_DYNAMIC(CKemAlbumCtrl, CKemCtrlWnd)

namespace {

const UINT_PTR kChangeTimer = 1;   // debounces folder changes
const UINT_PTR kMarkTimer = 2;     // day marks that waited for the plug-ins
const UINT_PTR kScrollTimer = 50;  // drag scrolling while the mouse is captured
// Scroll steps in pixels, for a line and for a page.
const int kLine = 16;
const int kPage = 112;

CString Root(int code)
{
    CString path;
    KemGetFolderPath(code, path);
    return path;
}

} // namespace

CKemAlbumCtrl::CKemAlbumCtrl()
    : m_pDataSource(nullptr), m_groups(10), m_pPopupOwner(nullptr), m_nGroupGap(4), m_ptPress(0, 0),
      m_bDragging(FALSE), m_dwDispKinds(KEM_ALBUMDISP_CALENDAR_TYPE3 | KEM_ALBUMDISP_GROUPS), m_nKeyFlags(0),
      m_nChanges(0), m_nMenuContext(0), m_bRightPress(FALSE), m_bMarkTimer(FALSE)
{
    memset(&m_nmPress, 0, sizeof(m_nmPress));
    m_monitor.hWnd = nullptr;
    m_monitor.bRun = 0;
    // Both events are manual-reset. This one starts signalled, so a wait for it returns at once
    // while no monitor thread has run; the stop event starts unsignalled.
    m_monitor.hDone = ::CreateEventA(nullptr, TRUE, TRUE, nullptr);
    m_monitor.hStop = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_monitor.hThread = nullptr;
    m_dropTarget.m_pCtrl = this;
    SetFrameStyle(KEMFS_INNERBARS | KEMFS_FLATBORDER);
    SetInternalColor(RGB(255, 255, 255));
}

// The window has to go here, while this class still answers its WM_DESTROY. That handler already
// drops the groups and stops the monitor; the calls below cover an object that has no window. The
// monitor is stopped before its events are closed.
CKemAlbumCtrl::~CKemAlbumCtrl()
{
    if (m_hWnd)
        DestroyWindow();
    DeleteAllGroups();
    CloseThreadFolderMonitor();
    ::CloseHandle(m_monitor.hDone);
    ::CloseHandle(m_monitor.hStop);
    delete m_pDataSource;
}

LPCSTR CKemAlbumCtrl::GetWndClassName() const
{
    return "KemAlbumCtrl";
}

BOOL CKemAlbumCtrl::CreateKemPopup(const RECT& rect, CWnd* owner, DWORD style)
{
    // Stored before CreateEx, because WM_CREATE runs inside that call and GetFrameWnd starts from
    // this owner.
    m_pPopupOwner = owner;
    LPCSTR name = GetWndClassName();
    if (!KemRegisterCtrlClass(name))
        return FALSE;
    return CreateEx(0, name, nullptr, style, rect, owner, 0);
}

CKemAlbumCtrl::CAlbumGroup* CKemAlbumCtrl::CreateNewGroup()
{
    return new CAlbumGroup(this);
}

// Gives null for a negative index or one past the end, so the -1 of GetSelectedItem or ItemHitTest
// can be passed straight in.
CKemAlbumCtrl::CAlbumGroup* CKemAlbumCtrl::GetGroup(int index) const
{
    if (index < 0)
        return nullptr;
    POSITION pos = m_groups.FindIndex(index);
    return pos ? (CAlbumGroup*)m_groups.GetAt(pos) : nullptr;
}

void CKemAlbumCtrl::DeleteAllGroups()
{
    for (POSITION pos = m_groups.GetHeadPosition(); pos;)
        delete (CAlbumGroup*)m_groups.GetNext(pos);
    m_groups.RemoveAll();
}

// ---- groups and selection ----

CKemAlbumCtrl::CAlbumGroup* CKemAlbumCtrl::SearchGroup(const CString& folder)
{
    for (POSITION pos = m_groups.GetHeadPosition(); pos;) {
        CAlbumGroup* g = (CAlbumGroup*)m_groups.GetNext(pos);
        if (KemCompareAlbumNames(g->GetFolder(), folder) == 0)
            return g;
    }
    return nullptr;
}

CKemAlbumCtrl::CAlbumGroup* CKemAlbumCtrl::SearchGroup(const CKemShellOperator::CItemIDList& folder)
{
    CString path;
    return folder.GetPath(path) ? SearchGroup(path) : nullptr;
}

// Inserts before the first group whose name sorts later or which is a calendar, so calendars stay
// at the end. With A, C and a calendar, B goes before C and Z before the calendar; a name equal to
// an existing one goes after it.
void CKemAlbumCtrl::AddGroup(CAlbumGroup* group)
{
    CString name;
    group->GetGroupName(name);
    for (POSITION pos = m_groups.GetHeadPosition(); pos;) {
        // GetNext moves pos on, so the place of the group under test is kept for InsertBefore.
        POSITION at = pos;
        CAlbumGroup* g = (CAlbumGroup*)m_groups.GetNext(pos);
        CString other;
        g->GetGroupName(other);
        if (g->IsCalendar() || KemCompareAlbumNames(other, name) > 0) {
            m_groups.InsertBefore(at, group);
            return;
        }
    }
    m_groups.AddTail(group);
}

// A qsort-style callback that orders paths by their last part. Without a backslash ReverseFind
// gives -1, so Mid starts at 0 and takes the whole string.
int CKemAlbumCtrl::compare(const void* a, const void* b)
{
    const CString* x = (const CString*)a;
    const CString* y = (const CString*)b;
    CString nx = x->Mid(x->ReverseFind('\\') + 1), ny = y->Mid(y->ReverseFind('\\') + 1);
    return KemCompareAlbumNames(nx, ny);
}

// Marks and sweeps: the marks are cleared, a group whose folder is found is marked, and the
// unmarked ones are deleted at the end. Known groups are reused rather than rebuilt, so they keep
// their expanded and selected state.
BOOL CKemAlbumCtrl::Refresh(BOOL redraw)
{
    for (POSITION pos = m_groups.GetHeadPosition(); pos;)
        ((CAlbumGroup*)m_groups.GetNext(pos))->m_nKept = 0;
    if (m_dwDispKinds & KEM_ALBUMDISP_GROUPS) {
        CString root = Root(KEM_FOLDER_ALBUMS);
        CStringArray names;
        KemListAlbumFolders(root, KEM_ALBUMTYPE_GROUP, names);
        for (INT_PTR i = 0; i < names.GetSize(); ++i) {
            CString folder = root + "\\" + names[i];
            CAlbumGroup* g = SearchGroup(folder);
            if (!g) {
                g = CreateNewGroup();
                g->SetFolder(folder);
                AddGroup(g);
            }
            g->m_nKept = 1;
        }
    }
    if (m_dwDispKinds & (KEM_ALBUMDISP_CALENDAR_ALWAYS | KEM_ALBUMDISP_CALENDAR_TYPE3)) {
        CString root = Root(KEM_FOLDER_CALENDAR);
        // The calendar shows if it is always wanted, or else if its root folder has the calendar
        // type; in both cases the folder must exist.
        BOOL show = (m_dwDispKinds & KEM_ALBUMDISP_CALENDAR_ALWAYS) ||
                    KemGetAlbumType(root) == KEM_ALBUMTYPE_CALENDAR;
        DWORD a = ::GetFileAttributesA(root);
        if (show && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) {
            CAlbumGroup* g = SearchGroup(root);
            if (!g) {
                g = CreateNewGroup();
                g->SetFolder(root);
                g->SetState(g->GetState() | KEM_GROUP_CALENDAR);
                m_groups.AddTail(g);
            }
            g->m_nKept = 1;
        }
    }
    for (POSITION pos = m_groups.GetHeadPosition(); pos;) {
        // Kept because RemoveAt needs the position of the group that GetNext has just stepped
        // past.
        POSITION at = pos;
        CAlbumGroup* g = (CAlbumGroup*)m_groups.GetNext(pos);
        if (!g->m_nKept) {
            m_groups.RemoveAt(at);
            delete g;
        } else if (g->GetState() & KEM_GROUP_EXPANDED) {
            g->GetItemCount();
        }
    }
    // Runs after the sweep, so that deleted groups no longer count towards the height.
    RecalcLayout();
    if (redraw && m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
    return TRUE;
}

// Reads the recorded current album, finds the group and album or date it belongs to, and selects
// them. If no group matches, the selection and m_strFolder stay as they are.
BOOL CKemAlbumCtrl::SetAlbumFolder()
{
    CString current = Root(KEM_FOLDER_CURRENT_ALBUM);
    tagKemAlbumPlace place;
    KemFindAlbumPlace(current, Root(KEM_FOLDER_ALBUMS), Root(KEM_FOLDER_CALENDAR), &place);
    CString wanted = place.strGroup;
    // A calendar place is matched by the name from the string table instead of the group name in
    // the place.
    if (place.nKind == 2)
        KemGetString(20069, wanted);
    int index = 0;
    for (POSITION pos = m_groups.GetHeadPosition(); pos; ++index) {
        CAlbumGroup* g = (CAlbumGroup*)m_groups.GetNext(pos);
        CString name;
        g->GetGroupName(name);
        // Kind 0 matches no group. Otherwise both the name and the calendar flag must agree, so an
        // ordinary group that happens to carry the calendar's name is passed over.
        if (place.nKind == 0 || (place.nKind == 2) != (g->IsCalendar() != 0) ||
            KemCompareAlbumNames(name, wanted) != 0)
            continue;
        // Not exclusive, so other open groups stay open. This call also restarts the monitor; the
        // check after the loop covers the case where no group matched.
        SelectGroup(index, FALSE, FALSE, TRUE);
        if (g->IsCalendar()) {
            // A year or month of 0 is missing from the place and is taken from the group's present
            // date.
            int y = place.nYear ? place.nYear : g->GetCurDate().year;
            int m = place.nMonth ? place.nMonth : g->GetCurDate().month;
            g->SetCurSel(y, m, place.nDay);
            CString folder;
            if (g->GetSelectedItemFolder(folder))
                m_strFolder = folder;
        } else {
            g->GetItemCount();
            // Cleared first, so that an album no longer in the list leaves nothing selected
            // instead of the previous choice.
            g->SetSelectedAlbum(-1);
            for (INT_PTR i = 0; i < g->m_albums.GetSize(); ++i)
                if (KemCompareAlbumNames(g->m_albums[i], place.strAlbum) == 0)
                    g->SetSelectedAlbum((int)i);
            CString folder;
            if (g->GetSelectedItemFolder(folder))
                m_strFolder = folder;
        }
        break;
    }
    if (!IsMonitoring())
        RestartMonitor();
    RecalcLayout();
    if (m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

// Returns the old kinds. Refresh drops the groups of a kind that was switched off, and
// SetAlbumFolder then selects the current album again among those that remain.
DWORD CKemAlbumCtrl::SetDispGroupKind(DWORD kinds)
{
    DWORD old = m_dwDispKinds;
    m_dwDispKinds = kinds;
    Refresh(FALSE);
    SetAlbumFolder();
    if (m_hWnd)
        Invalidate(FALSE);
    return old;
}

// Selects one group and takes the selection from the others. With exclusive the others are
// collapsed as well; with toggle an expanded group closes instead of staying open. An index that
// matches no group leaves nothing selected.
BOOL CKemAlbumCtrl::SelectGroup(int index, BOOL exclusive, BOOL toggle, BOOL redraw)
{
    int i = 0;
    for (POSITION pos = m_groups.GetHeadPosition(); pos; ++i) {
        CAlbumGroup* g = (CAlbumGroup*)m_groups.GetNext(pos);
        DWORD s = g->GetState();
        if (i == index) {
            BOOL expand = toggle ? !(s & KEM_GROUP_EXPANDED) : TRUE;
            g->SetState(s | KEM_GROUP_SELECTED);
            g->Expand(expand);
            // Tested against the state before the change, so the album of m_strFolder is selected
            // when the group has just opened, not when it was open already.
            if (expand && !(s & KEM_GROUP_EXPANDED)) {
                g->GetItemCount();
                g->SelectAlbum(m_strFolder);
            }
        } else {
            g->SetState(s & ~KEM_GROUP_SELECTED);
            if (exclusive)
                g->Expand(FALSE);
        }
    }
    RecalcLayout();
    if (redraw && m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
    RestartMonitor();
    return TRUE;
}

// Moves the selection alone: m_dwState is written directly, no group opens or closes, and neither
// the layout nor the monitor is touched.
BOOL CKemAlbumCtrl::FocusGroup(int index)
{
    int i = 0;
    for (POSITION pos = m_groups.GetHeadPosition(); pos; ++i) {
        CAlbumGroup* g = (CAlbumGroup*)m_groups.GetNext(pos);
        DWORD s = g->GetState();
        g->m_dwState = i == index ? (s | KEM_GROUP_SELECTED) : (s & ~KEM_GROUP_SELECTED);
    }
    if (m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

BOOL CKemAlbumCtrl::Expand(int index, BOOL expand)
{
    CAlbumGroup* g = GetGroup(index);
    if (!g)
        return FALSE;
    BOOL r = g->Expand(expand);
    // An opened or closed group changes the height of the stack, so the scroll range is refitted.
    RecalcLayout();
    if (m_hWnd)
        Invalidate(FALSE);
    return r;
}

BOOL CKemAlbumCtrl::IsExpand(int index)
{
    CAlbumGroup* g = GetGroup(index);
    return g && (g->GetState() & KEM_GROUP_EXPANDED);
}

int CKemAlbumCtrl::GetSelectedItem()
{
    int i = 0;
    for (POSITION pos = m_groups.GetHeadPosition(); pos; ++i)
        if (((CAlbumGroup*)m_groups.GetNext(pos))->GetState() & KEM_GROUP_SELECTED)
            return i;
    return -1;
}

BOOL CKemAlbumCtrl::GetSelectedAlbumFolder(CString& folder) const
{
    folder = m_strFolder;
    return TRUE;
}

BOOL CKemAlbumCtrl::GetSelectedAlbumFolder(CKemShellOperator::CItemIDList& folder) const
{
    folder = m_folder;
    return TRUE;
}

void CKemAlbumCtrl::SetControlFolder(const CString& folder)
{
    // The text is kept as given even when the shell part below fails, so the two
    // GetSelectedAlbumFolder forms can differ: one gives a path, the other an empty list.
    m_strFolder = folder;
    // The shell operator's folder too; a folder the shell cannot parse
    // leaves it empty.
    if (!CKemShellOperator::SetFolder(folder))
        m_folder.Attach(nullptr);
}

// For a calendar the path is built from the date, or is the calendar root when there is no date;
// for other groups it is m_strFolder. With no group selected it is empty.
CString CKemAlbumCtrl::GetSelectedAlbumCtrlFolder()
{
    CAlbumGroup* g = GetGroup(GetSelectedItem());
    if (!g)
        return CString();
    if (g->IsCalendar()) {
        CString date = g->GetCurrentDateString();
        return date.IsEmpty() ? Root(KEM_FOLDER_CALENDAR) : Root(KEM_FOLDER_CALENDAR) + "\\" + date;
    }
    return m_strFolder;
}

// Takes the first calendar group in the list, whether or not it is selected.
BOOL CKemAlbumCtrl::GetSelectedCalendarDate(CKemDrawCalendar::CDate& date)
{
    for (POSITION pos = m_groups.GetHeadPosition(); pos;) {
        CAlbumGroup* g = (CAlbumGroup*)m_groups.GetNext(pos);
        if (g->IsCalendar()) {
            date = g->GetCurDate();
            return TRUE;
        }
    }
    return FALSE;
}

// A popup starts the climb from its owner rather than from itself. The result is null when the
// starting window does not exist.
CWnd* CKemAlbumCtrl::GetFrameWnd()
{
    CWnd* from = m_pPopupOwner ? m_pPopupOwner : this;
    if (!from->GetSafeHwnd())
        return nullptr;
    return from->GetParentOwner();
}

// The frame is asked first, and nothing is stored if it answers 0. The change is then posted, so
// the frame handles it after this call has returned, with wParam 1 if the choice came from disk.
BOOL CKemAlbumCtrl::RecordChoice(const CString& path, BOOL fromDisk)
{
    CWnd* frame = GetFrameWnd();
    if (!frame || !frame->GetSafeHwnd() || frame == this)
        return FALSE;
    if (!::SendMessageA(frame->GetSafeHwnd(), WM_KEM_REGISTERLASTFOLDER, 0, 0))
        return FALSE;
    KemSetAlbumValue("CurrentAlbum", path);
    ::PostMessageA(frame->GetSafeHwnd(), WM_KEM_FOLDERSELECTCHANGED, fromDisk ? 1 : 0, 0);
    return TRUE;
}

// ---- layout ----

BOOL CKemAlbumCtrl::GetItemRect(int index, CRect& rect)
{
    return GetItemRect(GetGroup(index), rect);
}

// Walks the stack and adds up heights and gaps. The result is in content coordinates: with groups
// 20 and 100 high and a gap of 4, the second spans 24 to 124 whatever the scroll position.
BOOL CKemAlbumCtrl::GetItemRect(CAlbumGroup* group, CRect& rect)
{
    if (!group || !m_hWnd)
        return FALSE;
    CRect client;
    GetClientRect(&client);
    int y = 0;
    for (POSITION pos = m_groups.GetHeadPosition(); pos;) {
        CAlbumGroup* g = (CAlbumGroup*)m_groups.GetNext(pos);
        int h = g->GetHeight(client.Width());
        if (g == group) {
            rect.SetRect(0, y, client.Width(), y + h);
            return TRUE;
        }
        y += h + m_nGroupGap;
    }
    return FALSE;
}

void CKemAlbumCtrl::GetVirtualClientRect(CRect& rect)
{
    GetClientRect(&rect);
    int y = 0, n = 0;
    for (POSITION pos = m_groups.GetHeadPosition(); pos; ++n)
        y += ((CAlbumGroup*)m_groups.GetNext(pos))->GetHeight(rect.Width());
    // Gaps lie between groups, one fewer than there are groups: three groups 20 high with a gap of
    // 4 give 60 + 8 = 68.
    if (n > 1)
        y += (n - 1) * m_nGroupGap;
    rect.bottom = rect.top + y;
}

// Expects a point in content coordinates, so callers add the scroll position first. A point in a
// gap gives -1.
int CKemAlbumCtrl::ItemHitTest(CPoint pt)
{
    int i = 0;
    CRect r;
    for (POSITION pos = m_groups.GetHeadPosition(); pos; ++i) {
        m_groups.GetNext(pos);
        if (GetItemRect(i, r) && r.PtInRect(pt))
            return i;
    }
    return -1;
}

// The range is the height that does not fit: 500 in a client of 300 gives 0 to 200. The bar is
// touched only when the range changes, and it is disabled when everything fits.
void CKemAlbumCtrl::RecalcLayout()
{
    if (!m_hWnd)
        return;
    CRect client, total;
    GetClientRect(&client);
    GetVirtualClientRect(total);
    int max = total.Height() - client.Height();
    if (max < 0)
        max = 0;
    int lo, hi;
    KemScrollBarGetRange(SB_VERT, &lo, &hi);
    if (lo != 0 || hi != max) {
        SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE, 0, max, 0, 0, 0};
        KemScrollBarSetInfo(SB_VERT, &si, TRUE);
        KemScrollBarEnable(SB_VERT, max > 0 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
        // Comes after the new range is set, because ScrollTo clamps to the range it reads from the
        // bar.
        if (KemScrollBarGetPos(SB_VERT) > max)
            ScrollTo(max);
    }
}

// Clamps to the range, so callers may overshoot: in a range of 0 to 200, a line down from 190 asks
// for 206 and ends at 200. A position that does not change costs no repaint.
void CKemAlbumCtrl::ScrollTo(int pos)
{
    int lo, hi;
    KemScrollBarGetRange(SB_VERT, &lo, &hi);
    pos = pos < lo ? lo : pos > hi ? hi : pos;
    if (pos == KemScrollBarGetPos(SB_VERT))
        return;
    KemScrollBarSetPos(SB_VERT, pos, TRUE);
    Invalidate(FALSE);
}

void CKemAlbumCtrl::OnScroll(UINT code, int pos)
{
    int now = KemScrollBarGetPos(SB_VERT);
    int lo, hi;
    KemScrollBarGetRange(SB_VERT, &lo, &hi);
    switch (code) {
    case SB_LINEUP: ScrollTo(now - kLine); break;
    case SB_LINEDOWN: ScrollTo(now + kLine); break;
    case SB_PAGEUP: ScrollTo(now - kPage); break;
    case SB_PAGEDOWN: ScrollTo(now + kPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(pos); break;
    case SB_TOP: ScrollTo(lo); break;
    case SB_BOTTOM: ScrollTo(hi); break;
    // Other codes, such as SB_ENDSCROLL, do not move the view.
    default: break;
    }
}

// Brings the nearer edge into view. With the view at 100 and 300 high, a group from 350 to 450
// moves it to 150, while a group starting at 40 moves it to 40.
void CKemAlbumCtrl::ScrollGroupIntoView(int index)
{
    CRect r, client;
    if (!GetItemRect(index, r))
        return;
    GetClientRect(&client);
    int pos = KemScrollBarGetPos(SB_VERT);
    if (r.top < pos)
        ScrollTo(r.top);
    else if (r.bottom > pos + client.Height())
        ScrollTo(r.bottom - client.Height());
}

// ---- painting ----

void CKemAlbumCtrl::Paint(HDC hdc)
{
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    void* bits = nullptr;
    HBITMAP dib = KemCreateDIBSection(client.Width(), client.Height(), 32, &bits);
    if (!dib)
        return;
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(mem.GetSafeHdc(), dib);
    mem.FillSolidRect(&client, RGB(255, 255, 255));
    CFont font;
    KemGetFont(&font, 12, 0, 0);
    CFont* oldFont = mem.SelectObject(&font);
    int scroll = KemScrollBarGetPos(SB_VERT);
    int y = 0;
    for (POSITION pos = m_groups.GetHeadPosition(); pos;) {
        CAlbumGroup* g = (CAlbumGroup*)m_groups.GetNext(pos);
        int h = g->GetHeight(client.Width());
        // Recorded in content coordinates for groups outside the view too, which are measured but
        // not drawn.
        g->m_nTop = y;
        if (y - scroll < client.bottom && y + h - scroll > 0)
            g->Draw(&mem, y - scroll, client.Width());
        y += h + m_nGroupGap;
    }
    // The font object is destroyed before the DC at the end of this function, so it must not still
    // be selected there.
    mem.SelectObject(oldFont);
    ::BitBlt(hdc, 0, 0, client.Width(), client.Height(), mem.GetSafeHdc(), 0, 0, SRCCOPY);
    ::SelectObject(mem.GetSafeHdc(), old);
    ::DeleteObject(dib);
}

// ---- mouse ----

UINT CKemAlbumCtrl::GetKeyFlags()
{
    UINT flags = 0;
    if (::GetAsyncKeyState(VK_MENU) < 0)
        flags |= 1;
    if (::GetAsyncKeyState(VK_CONTROL) < 0)
        flags |= 2;
    if (::GetAsyncKeyState(VK_SHIFT) < 0)
        flags |= 4;
    return flags;
}

void CKemAlbumCtrl::OnPress(CPoint pt, BOOL right)
{
    SetFocus();
    SetTimer(kScrollTimer, 50, nullptr);
    int scroll = KemScrollBarGetPos(SB_VERT);
    // Kept in content coordinates, so the point stays on the same item while a drag scrolls the
    // view.
    m_ptPress = CPoint(pt.x, pt.y + scroll);
    m_bRightPress = right;
    // A nonzero hwndFrom in this record also tells OnMove that a press is in progress; OnRelease
    // clears it.
    memset(&m_nmPress, 0, sizeof(m_nmPress));
    m_nmPress.hdr.hwndFrom = m_hWnd;
    m_nmPress.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
    m_nmPress.hdr.code = right ? (UINT)NM_RCLICK : (UINT)NM_CLICK;
    m_nmPress.action = 1;
    m_nmPress.ptDrag = pt;
    ClientToScreen(&m_nmPress.ptDrag);
    m_nKeyFlags = GetKeyFlags();
    int index;
    CRect r;
    CAlbumGroup* g = PressedGroup(index, r);
    if (!g)
        return;
    CPoint local(m_ptPress.x - r.left, m_ptPress.y - r.top);
    // A press on the header toggles the group and, without Ctrl, collapses the others. It takes no
    // capture, so no drag begins from a header and OnRelease leaves such a press alone.
    if (local.y < g->m_nHeaderHeight) {
        SelectGroup(index, !(m_nKeyFlags & 2), TRUE, TRUE);
        ScrollGroupIntoView(index);
        return;
    }
    SetCapture();
    g->LButtonDown(local);
}

// Finds the group under the stored press point, not under the present pointer, and looks it up
// anew because the list may have changed since. rect is left alone when there is no group.
CKemAlbumCtrl::CAlbumGroup* CKemAlbumCtrl::PressedGroup(int& index, CRect& rect)
{
    index = ItemHitTest(m_ptPress);
    CAlbumGroup* g = GetGroup(index);
    if (g)
        GetItemRect(index, rect);
    return g;
}

void CKemAlbumCtrl::OnRelease(CPoint)
{
    // A release counts only if the press took the capture or a drag is running.
    if (::GetCapture() != m_hWnd && !m_bDragging)
        return;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    KillTimer(kScrollTimer);
    int index;
    CRect r;
    if (CAlbumGroup* g = PressedGroup(index, r)) {
        // The group gets the press point rather than the release point, so the click belongs to
        // the item where it began.
        g->LButtonUp(CPoint(m_ptPress.x - r.left, m_ptPress.y - r.top));
        if (!m_bDragging && !(g->GetState() & KEM_GROUP_SELECTED))
            SelectGroup(index, (m_nKeyFlags & 2) != 0, FALSE, TRUE);
    }
    m_ptPress = CPoint(0, 0);
    m_bDragging = FALSE;
    memset(&m_nmPress, 0, sizeof(m_nmPress));
}

// Does nothing while the pointer is inside the client height. Outside it, kScrollTimer keeps
// posting mouse moves, so the view goes on scrolling while the pointer rests.
void CKemAlbumCtrl::DragScroll(CPoint client)
{
    CRect c;
    GetClientRect(&c);
    if (client.y < 0)
        OnScroll(-client.y < 10 ? SB_LINEUP : SB_PAGEUP, 0);
    else if (client.y >= c.bottom)
        OnScroll(client.y - c.bottom <= 10 ? SB_PAGEDOWN : SB_LINEDOWN, 0);
}

// Serves left presses; a right press neither scrolls nor drags.
void CKemAlbumCtrl::OnMove(CPoint pt)
{
    if ((::GetCapture() != m_hWnd && !m_bDragging) || m_bRightPress)
        return;
    DragScroll(pt);
    int index;
    CRect r;
    CAlbumGroup* g = PressedGroup(index, r);
    if (!g)
        return;
    int scroll = KemScrollBarGetPos(SB_VERT);
    // Relative to the group where the press began, so it may lie outside that group.
    CPoint local(pt.x - r.left, pt.y + scroll - r.top);
    g->MouseMove(local);
    if (g->IsCalendar() || m_bDragging || IsPopup() || !m_nmPress.hdr.hwndFrom)
        return;
    // A drag starts beyond 8 pixels on either axis: pressed at x 100, 108 is still a click and 109
    // starts it. The vertical distance is in content coordinates, so scrolling counts towards it.
    if (abs(pt.x - m_ptPress.x) > 8 || abs(pt.y + scroll - m_ptPress.y) > 8)
        g->_StartDragDrop(0, pt);
}

// ---- keys ----

void CKemAlbumCtrl::MoveCaret(UINT key, UINT repeat, UINT keyFlags)
{
    int index = GetSelectedItem();
    CAlbumGroup* g = GetGroup(index);
    if (g && (g->GetState() & KEM_GROUP_EXPANDED) && g->KeyDown(key, repeat, keyFlags)) {
        ScrollGroupIntoView(index);
        return;
    }
    // Move to the neighbouring group.
    int next = index;
    if (key == VK_UP || key == VK_LEFT)
        next = index < 0 ? 0 : index - 1;
    else if (key == VK_DOWN || key == VK_RIGHT)
        next = index + 1;
    // At either end next falls outside the list, and the selection stays where it is.
    if (next >= 0 && next < GetGroupCount() && next != index) {
        SelectGroup(next, FALSE, FALSE, TRUE);
        ScrollGroupIntoView(next);
    }
}

void CKemAlbumCtrl::OnKey(UINT key, UINT repeat, UINT)
{
    UINT flags = GetKeyFlags();
    int index = GetSelectedItem();
    CAlbumGroup* g = GetGroup(index);
    switch (key) {
    case VK_TAB:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_F1:
        break;
    case VK_RETURN:
        if (g)
            g->KeyDown(key, repeat, flags);
        break;
    case VK_ESCAPE:
        // The first Escape closes an open group; when the selected group is closed, or there is
        // none, the focus goes to the parent.
        if (g && (g->GetState() & KEM_GROUP_EXPANDED))
            Expand(index, FALSE);
        else if (GetParent())
            GetParent()->SetFocus();
        break;
    case VK_PRIOR:
    case VK_NEXT:
        // 6 is Ctrl or Shift. With one of them held, the page keys go to an open calendar instead
        // of scrolling the stack.
        if ((flags & 6) && g && g->IsCalendar() && (g->GetState() & KEM_GROUP_EXPANDED))
            g->KeyDown(key, repeat, flags);
        else
            OnScroll(key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0);
        break;
    case VK_END:
        OnScroll(SB_BOTTOM, 0);
        break;
    case VK_HOME:
        OnScroll(SB_TOP, 0);
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        MoveCaret(key, repeat, flags);
        break;
    case VK_DELETE:
        // Deleting and renaming by key are left to the owner window, and a popup does not pass
        // them on.
        if (!IsPopup() && GetParentOwner())
            GetParentOwner()->SendMessage(WM_KEM_ALBUMDELETE, 0, 0);
        break;
    case VK_F2:
        if (!IsPopup() && GetParentOwner())
            GetParentOwner()->SendMessage(WM_KEM_ALBUMRENAME, 1, 0);
        break;
    case VK_F5:
        Refresh(TRUE);
        break;
    default:
        _OnkeyAlpha(key, repeat, flags);
        break;
    }
}

void CKemAlbumCtrl::_OnkeyAlpha(UINT ch, UINT, UINT keyFlags)
{
    // Needs Ctrl held. Virtual key codes of letters equal their capitals, so 'C' and 'V' match
    // with or without Shift.
    if (IsPopup() || !(keyFlags & 2))
        return;
    if (ch == 'C')
        DoManualOperate(KEM_OP_COPY, FALSE);
    else if (ch == 'V')
        DoManualOperate(KEM_OP_PASTE, FALSE);
}

// ---- folder changes ----

void CKemAlbumCtrl::OnChangeTimer()
{
    if (m_nChanges) {
        m_nChanges = 0;
        SetTimer(kChangeTimer, 250, nullptr);
        return;
    }
    // The timer would repeat otherwise, so it is stopped before the work begins.
    KillTimer(kChangeTimer);
    Refresh(FALSE);
    SetAlbumFolder();
    CWnd* frame = GetFrameWnd();
    if (frame && frame != this && ::SendMessageA(frame->GetSafeHwnd(), WM_KEM_REGISTERLASTFOLDER, 0, 0))
        ::PostMessageA(frame->GetSafeHwnd(), WM_KEM_FOLDERSELECTCHANGED, 1, 0);
    Invalidate(FALSE);
}

// ---- dispatch ----

BOOL CKemAlbumCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_NOTIFY && lParam && ((NMHDR*)lParam)->code == (UINT)-407) {
        if (!m_bDragging)
            OnBeginDrag();
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CKemCtrlWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CKemAlbumCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // The first test guards against a message number of 0, which would otherwise match WM_NULL.
    if (WM_KEM_MOUSEWHEEL && message == WM_KEM_MOUSEWHEEL) {
        // This message carries the wheel distance in wParam itself, so it is moved to the high
        // word, where WM_MOUSEWHEEL has it.
        SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)wParam), lParam);
        *pResult = 0;
        return TRUE;
    }
    switch (message) {
    case WM_CREATE: {
        *pResult = DefWindowProc(message, wParam, lParam);
        // OLE has to be initialised on this thread before a window can be registered as a drop
        // target.
        AfxOleInit();
        m_dropTarget.Register(this);
        SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_POS | SIF_PAGE, 0, 0, 0, 0, 0};
        KemScrollBarSetInfo(SB_VERT, &si, FALSE);
        KemScrollBarEnable(SB_VERT, ESB_DISABLE_BOTH);
        KemScrollBarShow(SB_VERT, TRUE);
        // A popup fills itself here; another window stays empty until its owner calls Refresh or
        // SetDispGroupKind.
        if (IsPopup()) {
            Refresh(TRUE);
            SetAlbumFolder();
        }
        return TRUE;
    }
    case WM_DESTROY:
        // The groups and the monitor end while the window still exists; the destructor's own call
        // then finds an empty list.
        DeleteAllGroups();
        CloseThreadFolderMonitor();
        m_dropTarget.Revoke();
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(m_hWnd, &ps);
        Paint(hdc);
        ::EndPaint(m_hWnd, &ps);
        *pResult = 0;
        return TRUE;
    }
    case WM_PRINTCLIENT:
        Paint((HDC)wParam);
        *pResult = 0;
        return TRUE;
    // Reported as erased, since Paint fills the whole client.
    case WM_ERASEBKGND:
        *pResult = TRUE;
        return TRUE;
    // Keeps a dialog from using the arrow keys for its own navigation; Tab is not asked for.
    case WM_GETDLGCODE:
        *pResult = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return TRUE;
    case WM_SIZE:
        *pResult = DefWindowProc(message, wParam, lParam);
        // Group heights depend on the client width, so a resize can change the content height as
        // well as the view.
        RecalcLayout();
        Invalidate(FALSE);
        return TRUE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        CKemCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
        Invalidate(FALSE);
        return TRUE;
    case WM_NCACTIVATE:
        *pResult = DefWindowProc(message, wParam, lParam);
        // A popup closes when it loses activation, except while it has a menu open.
        if (!wParam && IsPopup() && !KemHasPopupMenu(m_hWnd))
            PostMessage(WM_CLOSE);
        return TRUE;
    case WM_VSCROLL:
        OnScroll(LOWORD(wParam), (short)HIWORD(wParam));
        *pResult = 0;
        return TRUE;
    case WM_MOUSEWHEEL:
        // Three lines of 16 pixels, 48 in all, for a wheel message of any size; the sign alone
        // gives the direction.
        for (int i = 0; i < 3; ++i)
            OnScroll((short)HIWORD(wParam) < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
        *pResult = 0;
        return TRUE;
    case WM_KEYDOWN:
        OnKey((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        *pResult = 0;
        return TRUE;
    case WM_LBUTTONDOWN:
    // The second press of a double-click is treated as another press, so fast clicks on a header
    // toggle it each time.
    case WM_LBUTTONDBLCLK:
        OnPress(pt, FALSE);
        *pResult = 0;
        return TRUE;
    case WM_RBUTTONDOWN:
        OnPress(pt, TRUE);
        *pResult = 0;
        return TRUE;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        BOOL right = message == WM_RBUTTONUP;
        // The release comes before the menu, so the capture and the press state are cleared before
        // the menu takes over the mouse.
        OnRelease(pt);
        *pResult = 0;
        if (right) {
            CPoint screen = pt;
            ClientToScreen(&screen);
            OpenPopupMenu(screen);
        }
        return TRUE;
    }
    case WM_MOUSEMOVE:
        OnMove(pt);
        *pResult = 0;
        return TRUE;
    case WM_TIMER:
        if (wParam == kChangeTimer)
            OnChangeTimer();
        else if (wParam == kMarkTimer) {
            // RetryMarks stands before && so that it runs for every group; the other order would
            // skip the rest after the first failure. The timer stops once all of them succeed.
            BOOL done = TRUE;
            for (POSITION pos = m_groups.GetHeadPosition(); pos;)
                done = ((CAlbumGroup*)m_groups.GetNext(pos))->RetryMarks() && done;
            if (done)
                KillTimer(kMarkTimer);
        } else if (wParam == kScrollTimer) {
            // A pointer resting outside the window sends no mouse moves, so one is posted here for
            // OnMove to keep scrolling.
            CPoint cursor;
            ::GetCursorPos(&cursor);
            ScreenToClient(&cursor);
            CRect client;
            GetClientRect(&client);
            if (::GetCapture() == m_hWnd && !client.PtInRect(cursor))
                PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y));
        } else {
            break;
        }
        *pResult = 0;
        return TRUE;
    case WM_CONTEXTMENU:
        // Position (-1, -1) marks a menu asked for from the keyboard. The mouse menu is opened on
        // the right button's release instead.
        if ((HWND)wParam == m_hWnd && pt.x == -1 && pt.y == -1)
            OpenPopupMenu(pt);
        *pResult = 0;
        return TRUE;
    case WM_KEM_QUERYCLOSE:
        // Answers through the pointer in lParam: 1 is written there while the drop target reports
        // a drag.
        if (lParam && m_dropTarget.IsDragging())
            *(LRESULT*)lParam = 1;
        *pResult = 0;
        return TRUE;
    case WM_KEM_GETPATH: {
        // wParam 1: a list of files only (into an album), 0: with folders
        // (into a group); lParam the client point.
        CPoint at(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) + KemScrollBarGetPos(SB_VERT));
        int index = ItemHitTest(at);
        CAlbumGroup* g = GetGroup(index);
        *pResult = 0;
        // A calendar takes no drops, so the answer stays 0 and the stored destination is not
        // changed.
        if (!g || g->IsCalendar())
            return TRUE;
        if (wParam == 1) {
            // The group's hit test expects a point relative to the group's own corner. If no album
            // folder is found there, the answer stays 0.
            CRect r;
            GetItemRect(index, r);
            CString name;
            if (!g->GetItemFolder(g->ItemHitTest(CPoint(at.x - r.left, at.y - r.top)), name))
                return TRUE;
            m_dropTarget.m_strDestination = g->GetFolder() + "\\" + name;
        } else {
            m_dropTarget.m_strDestination = g->GetFolder();
        }
        *pResult = 1;
        return TRUE;
    }
    case WM_KEM_DETECTFOLDERCHANGED:
        // Counted first, so that the first tick of OnChangeTimer sees the change and starts the
        // wait instead of refreshing at once.
        ++m_nChanges;
        SetTimer(kChangeTimer, 0, nullptr);
        *pResult = 0;
        return TRUE;
    case WM_KEM_DOMANUALOPERATE:
        *pResult = DoManualOperate((int)wParam, FALSE);
        return TRUE;
    case WM_COMMAND:
        // The ids of the popup menu. For 101 to 104 the second argument says whether
        // m_nMenuContext is 1; a new group does not depend on it.
        switch (LOWORD(wParam)) {
        case 100: DoManualOperate(KEM_OP_NEW, FALSE); break;
        case 101: DoManualOperate(KEM_OP_RENAME, m_nMenuContext == 1); break;
        case 102: DoManualOperate(KEM_OP_COPY, m_nMenuContext == 1); break;
        case 103: DoManualOperate(KEM_OP_PASTE, m_nMenuContext == 1); break;
        case 104: DoManualOperate(KEM_OP_DELETE, m_nMenuContext == 1); break;
        case 105:
        case 106: OnViewCommand(LOWORD(wParam)); break;
        default: return CKemCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
        }
        *pResult = 0;
        return TRUE;
    default:
        break;
    }
    return CKemCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
}
