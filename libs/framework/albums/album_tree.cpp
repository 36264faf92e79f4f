// CKemAlbumTree: the album control with its groups drawn as rows, and the
// calendar group as a tree of the years, months and days that hold media.
#include <kemuifrw/albumtree.h>
#include "album_info.h"
#include <kemgloss.h>
#include <kemlwapi.h>
#include <plghub1.h>
#include <algorithm>

// Draws the album control's groups as fixed-height rows and gives the calendar group a tree of
// nodes built from year, month and day folders. CAlbumTreeGroup owns the root node; Expand fills
// the tree, and RetryMarks repeats the fill while some day has not yet been settled as holding
// media. Rows are numbered from 0 through the visible nodes under expanded parents, and counting,
// hit testing, drawing and key handling all depend on that same order. A selection lives both in
// the node flags and in the group's current date, so SelectRow and SetAlbumFolder bring the two
// together.
IMPLEMENT_DYNAMIC(CKemAlbumTree, CKemAlbumCtrl)

namespace {

const COLORREF kAccent = RGB(0, 124, 127);
const tagKemImageList kIcon16 = {nullptr, "KEMUIB_ICON16", 16, 16};
// Header and row height are shared by GetHeight, GetItemRect and ItemHitTest, and the nodes take
// kRow as their own height; a change has to reach them all.
const int kHeader = 28;
const int kRow = 25;
// How long a day row may wait for the media plug-ins on the window thread.
const DWORD kDayWaitMs = 30;

void DrawRowText(CDC* pDC, const CString& text, CRect box, BOOL selected, BOOL active)
{
    // The text is measured so that the highlight covers the words and not the whole row, cut off
    // at the right edge of the box.
    CRect measured = box;
    pDC->DrawText(text, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    if (measured.right > box.right)
        measured.right = box.right;
    measured.top = box.top;
    measured.bottom = box.bottom;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    if (selected) {
        CRect back = measured;
        back.InflateRect(1, 1);
        if (active) {
            pDC->FillSolidRect(&back, kAccent);
            pDC->SetTextColor(RGB(255, 255, 255));
        } else {
            pDC->SetBkColor(RGB(255, 255, 255));
            pDC->DrawFocusRect(&back);
        }
    }
    // Drawn into the full box, which lets long text end in an ellipsis.
    pDC->DrawText(text, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

} // namespace

// ---- calendar nodes ----

CCalendarTreeNode::CCalendarTreeNode(int kind, CAlbumTreeGroup* group, CCalendarTreeNode* parent)
    : m_nKind(kind), m_nValue(0), m_nFlags(0), m_nRowHeight(kRow),
      m_nIndent(kind == ROOT ? 0 : kind == YEAR ? 16 : kind == MONTH ? 32 : 48), m_pParent(parent), m_pGroup(group)
{
}

// A node owns its children, so deleting one takes its whole branch along. The parent and group
// pointers are not owned.
CCalendarTreeNode::~CCalendarTreeNode()
{
    for (CCalendarTreeNode* c : m_children)
        delete c;
}

// The value is the number at the start of the folder's last path part, and 0 for the root. A path
// without a backslash is read from its beginning, as ReverseFind gives -1.
BOOL CCalendarTreeNode::Init(const CString& folder)
{
    m_strFolder = folder;
    m_nValue = m_nKind == ROOT ? 0 : AlbumLeadingNumber(folder.Mid(folder.ReverseFind('\\') + 1));
    return TRUE;
}

// Recomputes visibility from the days upward and returns FALSE while a day is still undecided, so
// that the caller can try again later.
BOOL CCalendarTreeNode::Refresh()
{
    m_nFlags &= ~VISIBLE;
    if (m_nKind == DAY) {
        CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
        if (sv)
            sv->InitPluginManager();
        // A positive answer shows the day. A negative one leaves it hidden and is reported as not
        // ready, unlike 0, which settles that there is nothing to show.
        int has = KemFolderHasMedia(m_strFolder, kDayWaitMs);
        if (sv)
            sv->Release();
        if (has > 0)
            m_nFlags |= VISIBLE;
        return has >= 0;
    }
    BOOL ready = TRUE;
    // The call stands before "ready" on purpose: the other way round, one unfinished child would
    // stop the following ones from being refreshed.
    for (CCalendarTreeNode* c : m_children)
        ready = c->Refresh() && ready;
    CStringArray names;
    KemListAlbumFolders(m_strFolder, m_nKind == MONTH ? KEM_ALBUMTYPE_ALBUM : KEM_ALBUMTYPE_GROUP, names);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        CString folder = m_strFolder + "\\" + names[i];
        bool known = false;
        // Known folders keep their nodes, and with them their expanded and selected flags; new
        // nodes are made for the others.
        for (CCalendarTreeNode* c : m_children)
            known = known || c->m_strFolder.CompareNoCase(folder) == 0;
        // Folders whose names yield no number of at least 1 are left out, so 0 stays free to mean
        // "no date part".
        if (known || AlbumLeadingNumber(names[i]) < 1)
            continue;
        // Relies on the kinds being numbered in the order root, year, month, day.
        CCalendarTreeNode* child = new CCalendarTreeNode(m_nKind + 1, m_pGroup, this);
        child->Init(folder);
        ready = child->Refresh() && ready;
        m_children.push_back(child);
    }
    // Sorted by number, since by name "10" would come before "9".
    std::stable_sort(m_children.begin(), m_children.end(),
                     [](const CCalendarTreeNode* a, const CCalendarTreeNode* b) { return a->m_nValue < b->m_nValue; });
    // A year or month shows only if something below it does, so a month without media in its days
    // disappears.
    for (CCalendarTreeNode* c : m_children)
        if (c->m_nFlags & VISIBLE)
            m_nFlags |= VISIBLE;
    // The root has no row of its own to click, so it opens by itself.
    if (m_nKind == ROOT && (m_nFlags & VISIBLE))
        m_nFlags |= EXPANDED;
    return ready;
}

BOOL CCalendarTreeNode::HasVisibleChildren() const
{
    for (CCalendarTreeNode* c : m_children)
        if (c->m_nFlags & VISIBLE)
            return TRUE;
    return FALSE;
}

// The root adds no row for itself. An expanded year with one expanded month of two days counts 1 +
// 1 + 2 = 4, and the same year collapsed counts 1 when expandedOnly is set.
int CCalendarTreeNode::CountRows(BOOL expandedOnly) const
{
    if (!(m_nFlags & VISIBLE))
        return 0;
    int rows = m_nKind == ROOT ? 0 : 1;
    if (m_nKind == DAY)
        return rows;
    if (m_nKind == ROOT || !expandedOnly || (m_nFlags & EXPANDED))
        for (CCalendarTreeNode* c : m_children)
            rows += c->CountRows(expandedOnly);
    return rows;
}

// Row -1 means the node itself, so callers that search for a row must reject negative numbers
// first. A row past the end gives null.
CCalendarTreeNode* CCalendarTreeNode::GetNodeAt(int row)
{
    if (row == -1)
        return this;
    int at = 0;
    // Children go onto the stack in reverse, so the first child is taken off first and the walk
    // runs in drawing order.
    std::vector<CCalendarTreeNode*> stack(m_children.rbegin(), m_children.rend());
    while (!stack.empty()) {
        CCalendarTreeNode* n = stack.back();
        stack.pop_back();
        if (!(n->m_nFlags & VISIBLE))
            continue;
        if (at++ == row)
            return n;
        if (n->m_nFlags & EXPANDED)
            stack.insert(stack.end(), n->m_children.rbegin(), n->m_children.rend());
    }
    return nullptr;
}

// Tries the rows in turn until GetNodeAt runs out. A node that is hidden or under a collapsed
// parent has no row and gives -1.
int CCalendarTreeNode::RowOf(const CCalendarTreeNode* node)
{
    for (int row = 0;; ++row) {
        CCalendarTreeNode* n = GetNodeAt(row);
        if (!n)
            return -1;
        if (n == node)
            return row;
    }
}

CCalendarTreeNode* CCalendarTreeNode::GetSelected()
{
    if (m_nFlags & SELECTED)
        return this;
    for (CCalendarTreeNode* c : m_children)
        if (CCalendarTreeNode* s = c->GetSelected())
            return s;
    return nullptr;
}

void CCalendarTreeNode::ClearSelection()
{
    m_nFlags &= ~SELECTED;
    for (CCalendarTreeNode* c : m_children)
        c->ClearSelection();
}

// 0 toggles, 1 collapses and other values expand. Days and the root are left as they are.
void CCalendarTreeNode::SetExpand(int how)
{
    if ((m_nKind != YEAR && m_nKind != MONTH) || !(m_nFlags & VISIBLE))
        return;
    if (how == 0)
        m_nFlags ^= EXPANDED;
    else if (how == 1)
        m_nFlags &= ~EXPANDED;
    else
        m_nFlags |= EXPANDED;
}

// Parts below the node's own level stay 0: the node for March 2024 gives 2024, 3, 0.
void CCalendarTreeNode::GetDate(int* y, int* m, int* d) const
{
    *y = *m = *d = 0;
    for (const CCalendarTreeNode* n = this; n; n = n->m_pParent) {
        if (n->m_nKind == YEAR)
            *y = n->m_nValue;
        else if (n->m_nKind == MONTH)
            *m = n->m_nValue;
        else if (n->m_nKind == DAY)
            *d = n->m_nValue;
    }
}

// Selects the deepest node that matches and expands the ones above it. For 9 March 2024 with no
// visible day 9, March is selected, 2024 is expanded and March stays as it was. An earlier
// selection is not cleared, so callers do that first.
BOOL CCalendarTreeNode::SelectDate(int y, int m, int d)
{
    // The level decides which part of the date is looked up among the children.
    int wanted = m_nKind == ROOT ? y : m_nKind == YEAR ? m : d;
    for (CCalendarTreeNode* c : m_children) {
        if (!(c->m_nFlags & VISIBLE) || c->m_nValue != wanted)
            continue;
        if (c->m_nKind != DAY && wanted && c->SelectDate(y, m, d)) {
            c->m_nFlags |= EXPANDED;
            return TRUE;
        }
        c->m_nFlags |= SELECTED;
        return TRUE;
    }
    return FALSE;
}

CCalendarTreeNode* CCalendarTreeNode::FindChild(int y, int m, int d)
{
    int wanted = m_nKind == ROOT ? y : m_nKind == YEAR ? m : d;
    for (CCalendarTreeNode* c : m_children)
        if ((c->m_nFlags & VISIBLE) && c->m_nValue == wanted)
            return c;
    return nullptr;
}

// Finds the row of the deepest date part that is on show. With 2024 open and March collapsed, a
// day in March gives the row of March; an unknown year gives -1.
int CCalendarTreeNode::RowOfDate(int y, int m, int d)
{
    CCalendarTreeNode* deepest = nullptr;
    for (CCalendarTreeNode* n = FindChild(y, m, d); n; n = n->m_nKind == DAY ? nullptr : n->FindChild(y, m, d)) {
        int row = RowOf(n);
        if (row < 0)
            break;   // below a collapsed node
        deepest = n;
    }
    return deepest ? RowOf(deepest) : -1;
}

int CCalendarTreeNode::GetSelectedRow()
{
    CCalendarTreeNode* selected = GetSelected();
    // A selected root has no row and is reported as -1.
    return selected && selected != this ? RowOf(selected) : -1;
}

// y counts from the top of the first row, not of the group: 60 falls into row 60 / 25 = 2. Below
// the last row the result is -1.
int CCalendarTreeNode::RowHitTest(int, int y)
{
    if (y < 0 || m_nRowHeight <= 0)
        return -1;
    int row = y / m_nRowHeight;
    return row < CountRows(TRUE) ? row : -1;
}

CCalendarTreeNode* CCalendarTreeNode::HitTest(int x, int y, int* top, int* row)
{
    int at = RowHitTest(x, y);
    CCalendarTreeNode* node = at >= 0 ? GetNodeAt(at) : nullptr;
    if (top)
        *top = node ? at * m_nRowHeight : -1;
    if (row)
        *row = node ? at : -1;
    return node;
}

BOOL CCalendarTreeNode::SelectRow(int row)
{
    // The test keeps -1 away from GetNodeAt, which would return the root for it. The old selection
    // is cleared only once a node is found.
    CCalendarTreeNode* node = row >= 0 ? GetNodeAt(row) : nullptr;
    if (!node)
        return FALSE;
    ClearSelection();
    node->m_nFlags |= SELECTED;
    return TRUE;
}

CKemShellOperator::CItemIDList CCalendarTreeNode::GetFolder() const
{
    CKemShellOperator::CItemIDList list;
    CKemShellOperator::ListOfPath(m_strFolder, list);
    return list;
}

// With a parent, item is relative to that shell folder; without one it must be a full list that
// can be turned into a path. On failure the node keeps its old folder.
BOOL CCalendarTreeNode::SetFolder(IShellFolder* parent, LPCITEMIDLIST item)
{
    CString path;
    if (parent) {
        STRRET name = {};
        if (FAILED(parent->GetDisplayNameOf(item, SHGDN_FORPARSING, &name)))
            return FALSE;
        // A STRRET may hold just an offset into the item it came from, so the item is needed for
        // the conversion.
        CKemShellOperator::CItemIDList owner(item);
        if (!owner.STRRET2STR(path, &name))
            return FALSE;
    } else if (!CKemShellOperator::CItemIDList(item).GetPath(path)) {
        return FALSE;
    }
    return Init(path);
}

BOOL CCalendarTreeNode::CompareFolder(LPCITEMIDLIST folder) const
{
    CString path;
    return CKemShellOperator::CItemIDList(folder).GetPath(path) && path.CompareNoCase(m_strFolder) == 0;
}

// On entry *y is the bottom of the node's own row. The root draws nothing and moves *y down by one
// row, which sets it up for the first child; each drawn node then does the same for the next.
void CCalendarTreeNode::Draw(CDC* pDC, int width, int* y, BOOL active, BOOL selectedGroup)
{
    if (!(m_nFlags & VISIBLE))
        return;
    if (m_nKind == ROOT) {
        *y += m_nRowHeight;
    } else {
        // If the group passes *y = 28, the root makes it 53 and the first row starts at 53 - 25 =
        // 28, right below the header.
        int top = *y - m_nRowHeight;
        int icon = m_nKind == DAY ? ((m_nFlags & SELECTED) ? 54 : 53) : ((m_nFlags & EXPANDED) ? 58 : 57);
        KemDrawIconImage(pDC, CPoint(m_nIndent + 8, top + (m_nRowHeight - 16) / 2), &kIcon16, icon);
        CString text;
        if (m_nKind == MONTH) {
            // The twelve month name constants are consecutive, so month 1 maps to the first. The
            // buffer starts empty in case the lookup fails.
            char name[80] = "";
            ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + m_nValue - 1, name, sizeof(name));
            text = name;
        } else {
            CString format;
            KemGetString(m_nKind == YEAR ? 20579 : 20564, format);
            // Falls back to the bare number when the string resource is missing.
            text.Format(format.IsEmpty() ? "%d" : (LPCSTR)format, m_nValue);
        }
        DrawRowText(pDC, text, CRect(m_nIndent + 32, top, width - 4, top + m_nRowHeight),
                    selectedGroup && (m_nFlags & SELECTED), active);
        *y += m_nRowHeight;
    }
    if (m_nKind == ROOT || (m_nFlags & EXPANDED))
        for (CCalendarTreeNode* c : m_children)
            c->Draw(pDC, width, y, active, selectedGroup);
}

// ---- tree groups ----

CAlbumTreeGroup::CAlbumTreeGroup(CKemAlbumCtrl* owner)
    : CKemAlbumCtrl::CAlbumGroup(owner), m_root(CCalendarTreeNode::ROOT, this, nullptr)
{
    m_nHeaderHeight = kHeader;
    m_nBandHeight = kHeader;
    m_nCellSize = kRow;
}

CAlbumTreeGroup::~CAlbumTreeGroup()
{
}

int CAlbumTreeGroup::RowCount()
{
    if (IsCalendar())
        return m_root.CountRows(TRUE);
    return (int)m_albums.GetSize();
}

int CAlbumTreeGroup::GetItemCount()
{
    if (IsCalendar())
        return m_root.CountRows(TRUE);
    return CAlbumGroup::GetItemCount();
}

BOOL CAlbumTreeGroup::GetMaxRawColumn(int* rows, int* columns)
{
    int n = (int)m_albums.GetSize();
    if (rows)
        *rows = n;
    if (columns)
        *columns = 1;
    return n > 0;
}

// Four albums in an expanded group give 28 + 4 * 25 = 128. GetItemCount is called with its result
// ignored, for its effect on the album list whose size RowCount reads.
int CAlbumTreeGroup::GetHeight(int)
{
    if (!(m_dwState & KEM_GROUP_EXPANDED))
        return kHeader;
    if (!IsCalendar())
        CAlbumGroup::GetItemCount();
    return kHeader + RowCount() * kRow;
}

BOOL CAlbumTreeGroup::GetItemRect(int index, CRect& rect)
{
    int w = 0;
    if (m_pOwner && m_pOwner->GetSafeHwnd()) {
        CRect client;
        m_pOwner->GetClientRect(&client);
        w = client.Width();
    }
    // Relative to the top of the group: index 2 spans 78 to 103. There is no check against the
    // number of rows, only against a negative index.
    rect.SetRect(8, kHeader + kRow * index, w - 8, kHeader + kRow * (index + 1));
    return index >= 0;
}

int CAlbumTreeGroup::ItemHitTest(CPoint pt)
{
    // The header claims y up to and including 28. Below it, y 78 gives row (78 - 28) / 25 = 2.
    if (pt.y <= kHeader)
        return -1;
    int row = (pt.y - kHeader) / kRow;
    return row < RowCount() ? row : -1;
}

// Opening the calendar reads its folders anew. If some day could not be settled in time, a mark is
// left for RetryMarks and timer 2 is started at 300 ms. Collapsing resets the current date.
BOOL CAlbumTreeGroup::Expand(BOOL expand)
{
    CAlbumGroup::Expand(expand);
    if (IsCalendar()) {
        if (expand) {
            m_root.Init(m_strFolder);
            if (!m_root.Refresh() && m_pOwner && m_pOwner->GetSafeHwnd()) {
                m_marksPending = 1;
                m_pOwner->SetTimer(2, 300, nullptr);
            }
        } else {
            SetCurSel(0, 0, 0);
        }
    }
    return TRUE;
}

// TRUE means there is nothing left to wait for; FALSE asks to be called again. The layout is
// redone at the end because newly visible days change the group's height.
BOOL CAlbumTreeGroup::RetryMarks()
{
    if (!IsCalendar() || !m_marksPending)
        return TRUE;
    if (!m_root.Refresh())
        return FALSE;
    m_marksPending = 0;
    if (m_pOwner && m_pOwner->GetSafeHwnd()) {
        m_pOwner->RecalcLayout();
        m_pOwner->Invalidate(FALSE);
    }
    return TRUE;
}

void CAlbumTreeGroup::DrawAlbumIcon(CDC* pDC, int index, const CRect& cell, const CString& name)
{
    BOOL selected = (m_dwState & KEM_GROUP_SELECTED) && index == m_nSelected;
    KemDrawIconImage(pDC, CPoint(16, cell.top + (cell.Height() - 16) / 2), &kIcon16, selected ? 54 : 53);
    DrawRowText(pDC, name, CRect(40, cell.top, cell.right, cell.bottom), selected,
                m_pOwner && m_pOwner->IsActive());
}

void CAlbumTreeGroup::Draw(CDC* pDC, int top, int width)
{
    BOOL expanded = (m_dwState & KEM_GROUP_EXPANDED) != 0;
    BOOL selected = (m_dwState & KEM_GROUP_SELECTED) != 0;
    BOOL active = m_pOwner && m_pOwner->IsActive();
    int height = GetHeight(width);
    if (expanded) {
        CBrush black(RGB(0, 0, 0));
        CRect frame(0, top, width, top + height);
        pDC->FrameRect(&frame, &black);
    }
    CString name;
    GetGroupName(name);
    // The name is highlighted only while the group is collapsed; once it is open, the selected row
    // shows the choice.
    DrawRowText(pDC, name, CRect(24, top + 2, width, top + 30), selected && !expanded, active);
    if (expanded) {
        if (IsCalendar()) {
            int y = top + kHeader;
            m_root.Draw(pDC, width, &y, active, selected);
        } else {
            for (INT_PTR i = 0; i < m_albums.GetSize(); ++i) {
                CRect cell;
                GetItemRect((int)i, cell);
                // GetItemRect counts from the top of the group, so the group's position is added
                // for drawing.
                cell.OffsetRect(0, top);
                DrawAlbumIcon(pDC, (int)i, cell, m_albums[i]);
            }
        }
    }
    int icon = IsCalendar() ? (expanded ? 58 : 57) : (expanded ? 56 : 55);
    KemDrawIconImage(pDC, CPoint(0, top), &kIcon16, icon);
}

// Moves flag and date together. With record FALSE the node is only highlighted; TRUE also makes
// its folder the control's folder and records it. The layout is redone because callers may just
// have expanded or collapsed the node.
void CAlbumTreeGroup::SelectRow(CCalendarTreeNode* node, BOOL record)
{
    m_root.ClearSelection();
    node->m_nFlags |= CCalendarTreeNode::SELECTED;
    int y, m, d;
    node->GetDate(&y, &m, &d);
    SetCurSel(y, m, d);
    if (m_pOwner) {
        m_pOwner->RecalcLayout();
        m_pOwner->Invalidate(FALSE);
        if (record) {
            m_pOwner->SetControlFolder(node->m_strFolder);
            m_pOwner->RecordChoice(node->m_strFolder);
        }
    }
}

void CAlbumTreeGroup::LButtonDown(CPoint pt)
{
    if (!IsCalendar()) {
        CAlbumGroup::LButtonDown(pt);
        return;
    }
    if (m_pOwner)
        m_pOwner->SetPressKeyFlags(m_pOwner->GetKeyFlags());
    int row = ItemHitTest(pt);
    CCalendarTreeNode* node = row >= 0 ? m_root.GetNodeAt(row) : nullptr;
    if (!node)
        return;
    // Clicking a year or month opens or closes it without recording a choice; a day is recorded at
    // once.
    if (node->m_nKind != CCalendarTreeNode::DAY)
        node->SetExpand(0);
    SelectRow(node, node->m_nKind == CCalendarTreeNode::DAY);
}

void CAlbumTreeGroup::LButtonUp(CPoint pt)
{
    if (!IsCalendar())
        CAlbumGroup::LButtonUp(pt);
}

// Returns 1 when the key was used up and 0 to leave it to the caller, as when Up is pressed on the
// first row.
int CAlbumTreeGroup::KeyDown(UINT key, UINT repeat, UINT keyFlags)
{
    if (!IsCalendar())
        return CAlbumGroup::KeyDown(key, repeat, keyFlags);
    CCalendarTreeNode* current = m_root.GetSelected();
    // -1 without a selection, so Down then goes to row 0 while Up finds no target.
    int row = m_root.GetSelectedRow();
    int target = row;
    BOOL popup = m_pOwner && m_pOwner->IsPopup();
    switch (key) {
    case VK_UP:
        target = row - 1;
        break;
    case VK_DOWN:
        target = row + 1;
        break;
    case VK_LEFT:
        // The first Left closes an open node; on a closed node or a day it moves one row up, which
        // need not be the parent.
        if (current && (current->m_nFlags & CCalendarTreeNode::EXPANDED)) {
            current->SetExpand(1);
            if (m_pOwner) {
                m_pOwner->RecalcLayout();
                m_pOwner->Invalidate(FALSE);
            }
            return 1;
        }
        target = row - 1;
        break;
    case VK_RIGHT:
        // Used up without effect on a day, or on a node with nothing to show below it.
        if (!current || !current->HasVisibleChildren())
            return 1;
        if (!(current->m_nFlags & CCalendarTreeNode::EXPANDED)) {
            current->SetExpand(2);
            if (m_pOwner) {
                m_pOwner->RecalcLayout();
                m_pOwner->Invalidate(FALSE);
            }
            return 1;
        }
        target = row + 1;
        break;
    case VK_RETURN:
        // In a popup the arrows merely move the highlight, and Enter records the choice.
        if (popup && current)
            SelectRow(current, TRUE);
        return 1;
    default:
        return 0;
    }
    // Target -1 would mean the root to GetNodeAt, hence the test.
    CCalendarTreeNode* next = target >= 0 ? m_root.GetNodeAt(target) : nullptr;
    if (!next)
        return 0;
    SelectRow(next, !popup);
    // Keys typed meanwhile would move on from a stale row.
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
    }
    return 1;
}

// ---- the tree control ----

CKemAlbumTree::CKemAlbumTree()
{
}

CKemAlbumTree::~CKemAlbumTree()
{
    if (m_hWnd)
        DestroyWindow();
}

LPCSTR CKemAlbumTree::GetWndClassName() const
{
    return "KemAlbumTree";
}

// Makes the control's groups CAlbumTreeGroup objects, which the cast in SetAlbumFolder depends on.
CKemAlbumCtrl::CAlbumGroup* CKemAlbumTree::CreateNewGroup()
{
    return new CAlbumTreeGroup(this);
}

BOOL CKemAlbumTree::SetAlbumFolder()
{
    BOOL r = CKemAlbumCtrl::SetAlbumFolder();
    CAlbumGroup* g = GetGroup(GetSelectedItem());
    if (g && g->IsCalendar()) {
        CAlbumTreeGroup* t = static_cast<CAlbumTreeGroup*>(g);
        // SelectDate adds its flag without removing an older one, so the tree is cleared first. It
        // may also expand nodes, which is why the layout follows.
        t->GetRoot()->ClearSelection();
        CKemDrawCalendar::CDate d = g->GetCurDate();
        t->GetRoot()->SelectDate(d.year, d.month, d.day);
        RecalcLayout();
        if (m_hWnd)
            Invalidate(FALSE);
    }
    return r;
}
