// The catalogue's items: insertion, deletion, lookups, sorting and every
// change of focus and selection. Each access to the list holds the item
// lock, and no lock is held while the parent is notified.
#include <kemuictl/catalog.h>
#include <commctrl.h>
#include <algorithm>
#include <functional>

namespace {

enum : LONG { kPendRange = 1, kPendRedraw = 2, kPendDeletedAll = 4 };

} // namespace

// Holds the item lock for a scope.
struct CatalogLock {
    explicit CatalogLock(CKemItemCatalogCtrl* c) : ctrl(c) { ctrl->Lock(); }
    ~CatalogLock() { ctrl->Unlock(); }
    CKemItemCatalogCtrl* ctrl;
};

// The registered message by which a worker's change reaches the window.
UINT CKemItemCatalogCtrl::ItemsChangedMessage()
{
    static UINT msg = ::RegisterWindowMessageA("KemCatalogItemsChanged");
    return msg;
}

int CKemItemCatalogCtrl::InsertItem(int nIndex, tagKemICItem item, BOOL bRedraw)
{
    {
        CatalogLock lock(this);
        if (nIndex < 0 || nIndex > (int)m_listItems.size())
            return -1;
        Entry e = {item, ++m_nNextSerial};
        m_listItems.insert(m_listItems.begin() + nIndex, e);
        ++m_nListGeneration;
    }
    ItemsChanged(bRedraw, FALSE);
    return nIndex;
}

int CKemItemCatalogCtrl::InsertItems(int nIndex, int nCount, tagKemICItem item, BOOL bRedraw)
{
    {
        CatalogLock lock(this);
        if (nIndex < 0 || nIndex > (int)m_listItems.size() || nCount < 0)
            return -1;
        std::vector<Entry> added((size_t)nCount);
        for (Entry& e : added)
            e = {item, ++m_nNextSerial};
        m_listItems.insert(m_listItems.begin() + nIndex, added.begin(), added.end());
        ++m_nListGeneration;
    }
    ItemsChanged(bRedraw, FALSE);
    return nIndex;
}

int CKemItemCatalogCtrl::DeleteItem(int nIndex, tagKemICItem* pItem, BOOL bRedraw)
{
    int count = GetItemCount();
    if (nIndex < 0 || nIndex >= count)
        return TRUE;
    if (nIndex == count - 1 && nIndex > 0)
        EnsureVisible(nIndex - 1, FALSE);
    tagKemICItem deleted;
    bool hasNext;
    DWORD nextState = 0;
    {
        CatalogLock lock(this);
        if (nIndex >= (int)m_listItems.size())
            return TRUE;   // emptied meanwhile by another thread
        deleted = m_listItems[nIndex].item;
        m_listItems.erase(m_listItems.begin() + nIndex);
        ++m_nListGeneration;
        hasNext = nIndex < (int)m_listItems.size();
        if (hasNext)
            nextState = m_listItems[nIndex].item.dwState;
    }
    if (hasNext) {
        ItemChange(nIndex, nextState | (deleted.dwState & KEMIC_FOCUSED));
    } else if (deleted.dwState & (KEMIC_SELECTED | KEMIC_FOCUSED)) {
        // The last item went with the selection and no item takes it over:
        // the parent hears of it all the same.
        NMLISTVIEW nm = {};
        nm.iItem = nIndex;
        nm.uOldState = deleted.dwState;
        NotifyParent(LVN_DELETEITEM, &nm.hdr);
    }
    ItemsChanged(bRedraw, FALSE);
    if (pItem)
        *pItem = deleted;
    return TRUE;
}

int CKemItemCatalogCtrl::DeleteAllItems(BOOL bRedraw)
{
    {
        CatalogLock lock(this);
        m_listItems.clear();
        ++m_nListGeneration;
    }
    ItemsChanged(bRedraw, TRUE);
    return TRUE;
}

bool CKemItemCatalogCtrl::OnWindowThread()
{
    return ::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId();
}

// After the list changed: on the window's thread the range, the redraw and
// the notification happen at once; another thread only posts a request
// (merged with any still waiting) and returns without waiting.
void CKemItemCatalogCtrl::ItemsChanged(BOOL bRedraw, BOOL bDeletedAll)
{
    HWND hwnd = m_hWnd;
    if (!hwnd || !::IsWindow(hwnd))
        return;
    if (OnWindowThread()) {
        OnPostedChange(kPendRange | (bRedraw ? kPendRedraw : 0) | (bDeletedAll ? kPendDeletedAll : 0));
        return;
    }
    LONG add = kPendRange | (bRedraw ? kPendRedraw : 0) | (bDeletedAll ? kPendDeletedAll : 0);
    LONG old = m_nPendingPost, seen;
    while ((seen = InterlockedCompareExchange(&m_nPendingPost, old | add, old)) != old)
        old = seen;
    if (!old)
        ::PostMessageA(hwnd, ItemsChangedMessage(), 0, 0);
}

void CKemItemCatalogCtrl::OnPostedChange(WPARAM flags)
{
    flags |= (WPARAM)InterlockedExchange(&m_nPendingPost, 0);
    if (flags & kPendDeletedAll) {
        NMLISTVIEW nm = {};
        nm.iItem = -1;
        NotifyParent(LVN_DELETEALLITEMS, &nm.hdr);
    }
    if (!::IsWindow(m_hWnd))
        return;
    ResetRange(FALSE);
    if (flags & kPendRedraw) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

int CKemItemCatalogCtrl::GetItemCount()
{
    CatalogLock lock(this);
    return (int)m_listItems.size();
}

DWORD CKemItemCatalogCtrl::GetItemData(int nIndex)
{
    CatalogLock lock(this);
    return nIndex >= 0 && nIndex < (int)m_listItems.size() ? m_listItems[nIndex].item.dwData : 0;
}

UINT CKemItemCatalogCtrl::GetItemState(int nIndex, UINT nMask)
{
    CatalogLock lock(this);
    return nIndex >= 0 && nIndex < (int)m_listItems.size() ? m_listItems[nIndex].item.dwState & nMask : 0;
}

UINT CKemItemCatalogCtrl::GetSelectedCount()
{
    CatalogLock lock(this);
    UINT n = 0;
    for (const Entry& e : m_listItems)
        n += (e.item.dwState & KEMIC_SELECTED) ? 1 : 0;
    return n;
}

int CKemItemCatalogCtrl::GetNextItem(int nStart, int nFlags)
{
    if (nFlags != KEMIC_FOCUSED && nFlags != KEMIC_SELECTED)
        return -1;
    CatalogLock lock(this);
    if (nStart + 1 < 0)
        return -1;
    for (int i = nStart + 1; i < (int)m_listItems.size(); ++i)
        if (m_listItems[i].item.dwState & (DWORD)nFlags)
            return i;
    return -1;
}

int CKemItemCatalogCtrl::GetHotItem()
{
    return GetNextItem(-1, KEMIC_FOCUSED);
}

int CKemItemCatalogCtrl::FindItem(long lData)
{
    CatalogLock lock(this);
    for (size_t i = 0; i < m_listItems.size(); ++i)
        if (m_listItems[i].item.dwData == (DWORD)lData)
            return (int)i;
    return -1;
}

// Selection sort; of equal items the earliest wins each round.
int CKemItemCatalogCtrl::SortItems(KEMICCOMPARE compare, DWORD lParam)
{
    if (!compare)
        return TRUE;
    CatalogLock lock(this);
    size_t n = m_listItems.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < n; ++j)
            if (compare(&m_listItems[best].item, &m_listItems[j].item, (long)lParam) > 0)
                best = j;
        if (best != i)
            std::swap(m_listItems[i], m_listItems[best]);
    }
    ++m_nListGeneration;
    return TRUE;
}

void CKemItemCatalogCtrl::NotifyParent(int code, NMHDR* hdr)
{
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!parent)
        return;
    hdr->hwndFrom = m_hWnd;
    hdr->idFrom = (UINT_PTR)::GetDlgCtrlID(m_hWnd);
    hdr->code = (UINT)code;
    ::SendMessageA(parent, WM_NOTIFY, (WPARAM)(INT_PTR)code, (LPARAM)hdr);
}

// Asks the parent, then stores the state. The lock is let go while the
// parent answers; if the list changed meanwhile the item is found again
// by its serial number (and a deleted item is left alone).
BOOL CKemItemCatalogCtrl::ItemChange(int nIndex, DWORD dwNewState)
{
    if (!m_hWnd || !::IsWindow(m_hWnd) || !::IsWindow(::GetParent(m_hWnd)))
        return FALSE;
    Entry before;
    UINT generation;
    {
        CatalogLock lock(this);
        if (nIndex < 0 || nIndex >= (int)m_listItems.size())
            return FALSE;
        before = m_listItems[nIndex];
        generation = m_nListGeneration;
    }
    NMLISTVIEW nm = {};
    nm.iItem = nIndex;
    nm.uNewState = dwNewState;
    nm.uOldState = before.item.dwState;
    nm.lParam = (LPARAM)before.item.dwData;
    HWND parent = ::GetParent(m_hWnd);
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = (UINT_PTR)::GetDlgCtrlID(m_hWnd);
    nm.hdr.code = (UINT)LVN_ITEMCHANGING;
    if (::SendMessageA(parent, WM_NOTIFY, (WPARAM)(INT_PTR)LVN_ITEMCHANGING, (LPARAM)&nm))
        return FALSE;
    {
        CatalogLock lock(this);
        int at = nIndex;
        if (generation != m_nListGeneration) {
            at = -1;
            for (size_t i = 0; i < m_listItems.size(); ++i)
                if (m_listItems[i].serial == before.serial) {
                    at = (int)i;
                    break;
                }
        }
        if (at < 0)
            return FALSE;
        m_listItems[at].item.dwState = dwNewState;
    }
    nm.hdr.code = (UINT)LVN_ITEMCHANGED;
    ::SendMessageA(parent, WM_NOTIFY, (WPARAM)(INT_PTR)LVN_ITEMCHANGED, (LPARAM)&nm);
    return TRUE;
}

// Gives every item the state that `rule` makes of its current one, in list
// order, each change asked of and told to the parent. The changed cells that
// show are repainted together afterwards, so that a change of thousands of
// items costs their notifications and one repaint, not a repaint each.
void CKemItemCatalogCtrl::ApplyStates(const std::function<DWORD(int, DWORD)>& rule)
{
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;   // no window: no change can be stored (ItemChange)
    std::vector<DWORD> states;
    {
        CatalogLock lock(this);
        states.resize(m_listItems.size());
        for (size_t i = 0; i < states.size(); ++i)
            states[i] = m_listItems[i].item.dwState;
    }
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    int n = GetCountPerLine(), pos = ScrollPos(), stepY = m_nItemHeight + m_nSpaceY;
    bool changed = false;
    for (size_t i = 0; i < states.size(); ++i) {
        DWORD now = rule((int)i, states[i]);
        if (now == states[i])
            continue;
        ItemChange((int)i, now);
        changed = true;
        int top = m_nMarginY + ((int)i / n) * stepY - pos;
        if (top < client.bottom && top + m_nItemHeight > client.top) {
            CRect cell = CellClient((int)i);
            InvalidateRect(&cell, FALSE);
        }
    }
    if (changed)
        UpdateWindow();
}

int CKemItemCatalogCtrl::SetItemFocus(int nIndex)
{
    ApplyStates([&](int i, DWORD s) { return i == nIndex ? s | KEMIC_FOCUSED : s & ~KEMIC_FOCUSED; });
    return TRUE;
}

int CKemItemCatalogCtrl::SetItemSingleSelect(int nIndex)
{
    ApplyStates([&](int i, DWORD s) { return i == nIndex ? s | KEMIC_SELECTED : s & ~KEMIC_SELECTED; });
    return TRUE;
}

int CKemItemCatalogCtrl::SetItemSelectInvert(int nIndex)
{
    DWORD state;
    {
        CatalogLock lock(this);
        if (nIndex < 0 || nIndex >= (int)m_listItems.size())
            return TRUE;
        state = m_listItems[nIndex].item.dwState;
    }
    ItemChange(nIndex, state ^ KEMIC_SELECTED);
    Update(nIndex);
    return TRUE;
}

int CKemItemCatalogCtrl::SelectAll(BOOL bSelect)
{
    ApplyStates([&](int, DWORD s) { return bSelect ? s | KEMIC_SELECTED : s & ~KEMIC_SELECTED; });
    return TRUE;
}

int CKemItemCatalogCtrl::SetItemRectSelect(int nFrom, int nTo)
{
    int n = GetCountPerLine();
    int c0 = std::min(nFrom % n, nTo % n), c1 = std::max(nFrom % n, nTo % n);
    int r0 = std::min(nFrom / n, nTo / n), r1 = std::max(nFrom / n, nTo / n);
    ApplyStates([&](int i, DWORD s) {
        int c = i % n, r = i / n;
        bool inside = c >= c0 && c <= c1 && r >= r0 && r <= r1;
        return inside ? s | KEMIC_SELECTED : s & ~KEMIC_SELECTED;
    });
    return TRUE;
}

int CKemItemCatalogCtrl::SetHotItem(int nIndex)
{
    int old = GetHotItem();
    const DWORD both = KEMIC_FOCUSED | KEMIC_SELECTED;
    ApplyStates([&](int i, DWORD s) { return i == nIndex ? s | both : s & ~both; });
    return old;
}
