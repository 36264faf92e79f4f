// CKemBaseComboBox: the item list shared by the combo boxes, with the
// system's combo box interface.
#include <kemuictl/combo.h>
#include <mbstring.h>
#include <cstring>

namespace {

// Gives the item its own heap copy, so the caller's string may go away after the call; null stays
// null.
char* CopyText(LPCSTR text)
{
    return text ? _strdup(text) : nullptr;
}

}  // namespace

CKemBaseComboBox::CKemBaseComboBox(CWnd* owner) : CKemBaseComboBox(owner, new CKemPopupListBox(owner))
{
}

// Takes over the list: the destructor deletes it, so it must come from new and not be shared.
CKemBaseComboBox::CKemBaseComboBox(CWnd* owner, CKemPopupListBox* list)
    : m_list(list), m_comboOwner(owner), m_maxDropHeight(0)
{
}

CKemBaseComboBox::~CKemBaseComboBox()
{
    delete m_list;
}

int CKemBaseComboBox::GetCount() const
{
    return m_list->GetCount();
}

int CKemBaseComboBox::GetCurSel() const
{
    return m_list->m_selected;
}

// An index out of range returns -1 and keeps the old selection. No notice is sent; callers that
// need one send it themselves.
int CKemBaseComboBox::SetCurSel(int i)
{
    if (i < 0 || i >= GetCount())
        return -1;
    if (m_comboOwner && m_comboOwner->GetSafeHwnd())
        ::InvalidateRect(m_comboOwner->GetSafeHwnd(), nullptr, TRUE);
    m_list->m_selected = i;
    return i;
}

int CKemBaseComboBox::AddString(LPCSTR text)
{
    tagKemComboItem item = {CBEIF_TEXT, CopyText(text), 0, 0, 0, 0};
    return m_list->Insert(GetCount(), item);
}

int CKemBaseComboBox::InsertString(int i, LPCSTR text)
{
    if (i < 0 || i >= GetCount())
        return -1;
    tagKemComboItem item = {CBEIF_TEXT, CopyText(text), 0, 0, 0, 0};
    return m_list->Insert(i + 1, item);
}

// Finds the first item that begins with the text, case-sensitively, starting at item 0 whatever
// the first argument is. _mbslen and _mbsncmp both count characters, not bytes, so double-byte
// text compares correctly. An empty text matches the first item that has text.
int CKemBaseComboBox::FindString(int, LPCSTR text) const
{
    if (!text)
        return -1;
    for (int i = 0; i < GetCount(); ++i) {
        const tagKemComboItem* item = m_list->Item(i);
        if ((item->mask & CBEIF_TEXT) && item->text &&
            _mbsncmp((const unsigned char*)item->text, (const unsigned char*)text, _mbslen((const unsigned char*)text)) == 0)
            return i;
    }
    return -1;
}

int CKemBaseComboBox::FindStringExact(int, LPCSTR text) const
{
    if (!text)
        return -1;
    for (int i = 0; i < GetCount(); ++i) {
        const tagKemComboItem* item = m_list->Item(i);
        if ((item->mask & CBEIF_TEXT) && item->text &&
            _mbscmp((const unsigned char*)item->text, (const unsigned char*)text) == 0)
            return i;
    }
    return -1;
}

// The length is in bytes without the closing zero, so a buffer for GetLBText needs one more.
int CKemBaseComboBox::GetLBTextLen(int i) const
{
    const tagKemComboItem* item = m_list->Item(i);
    return item && item->text ? (int)strlen(item->text) : -1;
}

int CKemBaseComboBox::GetLBText(int i, char* buffer, int size) const
{
    const tagKemComboItem* item = m_list->Item(i);
    if (!item || !item->text || !buffer || size <= 0)
        return -1;
    size_t n = std::min(strlen(item->text), (size_t)size - 1);
    // never end on the lead byte of a double-byte character
    size_t keep = 0;
    // Steps by whole characters. With size 4 and a text of two single-byte characters and one
    // double-byte character, n is 3; keep reaches 2, the next step would make 4, and so only the
    // first two are copied.
    while (keep < n) {
        size_t step = IsDBCSLeadByte((BYTE)item->text[keep]) ? 2 : 1;
        if (keep + step > n)
            break;
        keep += step;
    }
    memcpy(buffer, item->text, keep);
    buffer[keep] = 0;
    return -1;
}

void CKemBaseComboBox::GetLBText(int i, CString& text) const
{
    const tagKemComboItem* item = m_list->Item(i);
    if (item && item->text)
        text = item->text;
}

int CKemBaseComboBox::SetItemData(int i, DWORD_PTR data)
{
    tagKemComboItem* item = m_list->Item(i);
    if (!item)
        return -1;
    // GetItemData and GetItemDataPtr look at this bit and would ignore the value without it.
    item->mask |= CBEIF_LPARAM;
    item->data = (LPARAM)data;
    return i;
}

// A missing item or one without data gives -1, which cannot be told from a stored -1.
DWORD_PTR CKemBaseComboBox::GetItemData(int i) const
{
    const tagKemComboItem* item = m_list->Item(i);
    return item && (item->mask & CBEIF_LPARAM) ? (DWORD_PTR)item->data : (DWORD_PTR)-1;
}

void* CKemBaseComboBox::GetItemDataPtr(int i) const
{
    const tagKemComboItem* item = m_list->Item(i);
    return item && (item->mask & CBEIF_LPARAM) ? (void*)item->data : nullptr;
}

int CKemBaseComboBox::InsertItem(const COMBOBOXEXITEMA* from)
{
    if (!from)
        return -1;
    int at = (int)from->iItem;
    // Position 0 is accepted even in an empty list; any other needs an item just before it. With
    // three items, 3 appends and 4 is refused.
    if (at != 0 && !m_list->Item(at - 1))
        return -1;
    tagKemComboItem item = {from->mask & ~(UINT)CBEIF_OVERLAY, nullptr, 0, 0, 0, 0};
    // LPSTR_TEXTCALLBACKA is a marker and not a real string, so copying it would read a bad
    // address. The item then keeps its text bit with a null text, which is why readers test both.
    if ((from->mask & CBEIF_TEXT) && from->pszText && from->pszText != LPSTR_TEXTCALLBACKA)
        item.text = CopyText(from->pszText);
    if (from->mask & CBEIF_IMAGE)
        item.image = from->iImage;
    if (from->mask & CBEIF_SELECTEDIMAGE)
        item.selectedImage = from->iSelectedImage;
    if (from->mask & CBEIF_INDENT)
        item.indent = from->iIndent;
    if (from->mask & CBEIF_LPARAM)
        item.data = from->lParam;
    m_list->Insert(at, item);
    return at;
}

BOOL CKemBaseComboBox::GetItem(COMBOBOXEXITEMA* to) const
{
    if (!to)
        return FALSE;
    // An iItem of -1 asks for the selected item.
    int i = to->iItem == -1 ? GetCurSel() : (int)to->iItem;
    const tagKemComboItem* item = m_list->Item(i);
    if (!item)
        return FALSE;
    // Only fields that are both asked for and present in the item are written; the others keep the
    // caller's values.
    UINT both = to->mask & item->mask;
    if ((both & CBEIF_TEXT) && to->pszText && to->cchTextMax > 0) {
        to->pszText[0] = 0;
        if (item->text) {
            int length = GetLBTextLen(i);
            GetLBText(i, to->pszText, std::min(length + 1, to->cchTextMax));
        }
    }
    if (both & CBEIF_IMAGE)
        to->iImage = item->image;
    if (both & CBEIF_SELECTEDIMAGE)
        to->iSelectedImage = item->selectedImage;
    if (both & CBEIF_INDENT)
        to->iIndent = item->indent;
    if (both & CBEIF_LPARAM)
        to->lParam = item->data;
    return TRUE;
}

int CKemBaseComboBox::DeleteItem(int i)
{
    return m_list->Remove(i) ? GetCount() : -1;
}

void CKemBaseComboBox::ResetContent()
{
    m_list->RemoveAll();
}

// The list owns its image list, so a replaced one is destroyed, unless the same handle is passed
// again. Null removes the images. The old list no longer exists afterwards, so null is returned in
// place of it.
CImageList* CKemBaseComboBox::SetImageList(CImageList* list)
{
    HIMAGELIST incoming = list ? list->GetSafeHandle() : nullptr;
    if (m_list->m_imageList && m_list->m_imageList != incoming)
        ImageList_Destroy(m_list->m_imageList);
    if (list)
        list->Detach();   // the handle is ours now; the caller's object lets go of it
    m_list->m_imageList = incoming;
    return nullptr;
}

CImageList* CKemBaseComboBox::GetImageList() const
{
    // FromHandle gives a temporary MFC object: use it at once, do not keep or delete it.
    return m_list->m_imageList ? CImageList::FromHandle(m_list->m_imageList) : nullptr;
}

BOOL CKemBaseComboBox::IsPopupVisible() const
{
    return m_list->GetSafeHwnd() != nullptr;
}

void CKemBaseComboBox::ShowDropDown()
{
    if (IsPopupVisible() || !m_comboOwner || !m_comboOwner->GetSafeHwnd())
        return;
    // Each row takes 18 pixels: ten items need 181 plus the borders, cut down to the limit if that
    // is smaller. An empty list still opens, 27 high.
    int wanted = GetCount() ? GetCount() * 18 + m_list->BorderTop() + m_list->BorderBottom() + 1 : 27;
    RECT work = {0, 0, 1024, 768};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    int limit = m_maxDropHeight > 0 ? m_maxDropHeight : (int)(work.bottom - work.top);
    RECT owner;
    ::GetWindowRect(m_comboOwner->GetSafeHwnd(), &owner);
    RECT r = {owner.left, owner.bottom, owner.right, owner.bottom + std::min(wanted, limit)};
    m_list->ShowPopup(r, WS_POPUP | WS_VISIBLE);
}
