// The hierarchy control: items kept as a reference-counted multiway tree of
// node payloads, with the geometry of rows, tree-view navigation codes,
// three-state check boxes pushed down to children and up to parents, and
// the highlighted item. The tree control draws and handles input.
// Coordinates are content coordinates (no scrolling applied).
#ifndef KEMUICTL_HIERARCHY_H
#define KEMUICTL_HIERARCHY_H

#include <kemuictl/ctrlwnd.h>
#include <commctrl.h>
#include <mbstring.h>
#include <cstring>

// <windowsx.h> has macros of these names for window handles.
#undef GetNextSibling
#undef GetPrevSibling

// Node state bits.
#define KEMTN_CHECKMASK   0x03   // 0 unchecked, 1 checked, 2 third state
#define KEMTN_SELECTED    0x04   // the caret item
#define KEMTN_HIGHLIGHTED 0x08   // drawn as selected
#define KEMTN_EXPANDED    0x10
#define KEMTN_GHOSTED     0x20

// Style bits of the hierarchy control.
#define KEMHS_INDENTTOP   0x004   // top-level items indented by one level
#define KEMHS_CHECKBOXES  0x100

#define KEMTVHT_ONCHECKBOX 0x1000

class KEMUICTL_API CKemHierarchyCtrl : public CKemCtrlWnd {
    DECLARE_DYNAMIC(CKemHierarchyCtrl)
public:
    // The payload of a node: what a tree-view item carries.
    class KEMUICTL_API CNodeData {
    public:
        CNodeData() : m_dwState(0), m_nImage(0), m_nSelectedImage(0), m_nChildren(-1), m_dwValue(0),
                      m_nItemHeight(16), m_nRef(1), m_hLabelFont(nullptr)
        {
            m_sizeLabel.cx = m_sizeLabel.cy = 0;
        }
        virtual ~CNodeData() {}
        virtual DWORD GetState() const { return m_dwState; }
        virtual void SetState(DWORD state) { m_dwState = state; }
        virtual CString* GetText() { return &m_strText; }
        virtual void SetText(const CString& text) { m_strText = text; }
        virtual int DodOruru() const { return m_nImage; }   // the image
        int GetImage() const { return DodOruru(); }
        virtual void SetImage(int image) { m_nImage = image; }
        virtual int GetSelectedImage() const { return m_nSelectedImage; }
        virtual void SetSelectedImage(int image) { m_nSelectedImage = image; }
        virtual DWORD GetValue() const { return m_dwValue; }
        virtual void SetValue(DWORD value) { m_dwValue = value; }
        virtual int GetItemHeight() const { return m_nItemHeight; }
        virtual void SetItemHeight(int height) { m_nItemHeight = height; }
        virtual int GetChildren() const { return m_nChildren; }
        virtual void SetChildren(int children) { m_nChildren = children; }
        virtual int Release()
        {
            int left = --m_nRef;
            if (left == 0)
                delete this;
            return left;
        }
        virtual int Compare(const CNodeData* other) const
        {
            return _mbsicmp((const unsigned char*)(LPCSTR)m_strText, (const unsigned char*)(LPCSTR)other->m_strText);
        }
        virtual int AddRef() { return ++m_nRef; }

        // The label's size in a font, kept with the node so that a text is
        // measured once: true with the size when the text and the font are
        // those of the last StoreLabelSize.
        bool LookupLabelSize(HFONT font, SIZE* size)
        {
            const CString& text = *GetText();
            if (!m_hLabelFont || font != m_hLabelFont || text.GetLength() != m_strLabel.GetLength() ||
                ((LPCSTR)text != (LPCSTR)m_strLabel && strcmp(text, m_strLabel) != 0))
                return false;
            *size = m_sizeLabel;
            return true;
        }
        void StoreLabelSize(HFONT font, SIZE size)
        {
            m_strLabel = *GetText();
            m_hLabelFont = font;
            m_sizeLabel = size;
        }

    protected:
        DWORD m_dwState;
        CString m_strText;
        int m_nImage, m_nSelectedImage;
        int m_nChildren;   // -1 unknown (counts as having children), 0 none
        DWORD m_dwValue;
        int m_nItemHeight;
        int m_nRef;

    private:
        CString m_strLabel;     // the text last measured
        HFONT m_hLabelFont;     // and its font
        SIZE m_sizeLabel;
    };

    // One node: parent, child slots (null slots allowed), payload and a
    // reference count that the creator raises once.
    template <class T>
    class CMultiwayTree {
    public:
        CMultiwayTree() : m_pParent(nullptr), m_pData(nullptr), m_nRef(0) {}
        virtual ~CMultiwayTree()
        {
            if (m_pData)
                m_pData->Release();
            m_pData = nullptr;
            for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
                RemoveAt((int)i);
            m_children.RemoveAll();
        }
        virtual T* GetData() const { return m_pData; }
        virtual T* SetData(T* data)
        {
            T* old = m_pData;
            m_pData = data;
            return old;
        }
        virtual CMultiwayTree* SetParent(CMultiwayTree* parent)
        {
            CMultiwayTree* old = m_pParent;
            m_pParent = parent;
            return old;
        }
        virtual CMultiwayTree* GetParent() const { return m_pParent; }
        // Every slot becomes null; the children that were there are
        // released, as RemoveAt does.
        virtual void SetSize(int n)
        {
            for (int i = 0; i < GetSize(); ++i)
                RemoveAt(i);
            m_children.SetSize(n < 0 ? 0 : n);
            for (int i = 0; i < n; ++i)
                m_children[i] = nullptr;
        }
        virtual int GetSize() const { return (int)m_children.GetSize(); }
        virtual CMultiwayTree* GetAt(int i) const
        {
            return i >= 0 && i < GetSize() ? (CMultiwayTree*)m_children[i] : nullptr;
        }
        virtual void Append(CMultiwayTree* node) { m_children.Add(node); }
        virtual void RemoveAt(int i)
        {
            CMultiwayTree* child = GetAt(i);
            if (!child)
                return;
            m_children[i] = nullptr;
            if (child->GetParent() == this)
                child->SetParent(nullptr);   // a holder of another reference sees no stale parent
            child->Release();
        }
        virtual void RemoveAll()
        {
            for (int i = 0; i < GetSize(); ++i)
                RemoveAt(i);
            m_children.RemoveAll();
        }
        virtual void Sort()
        {
            int n = GetSize();
            for (int i = 0; i < n; ++i) {
                if (!GetAt(i))
                    continue;
                int best = i;
                for (int j = i + 1; j < n; ++j) {
                    CMultiwayTree* c = GetAt(j);
                    CMultiwayTree* b = GetAt(best);
                    if (c && b->m_pData && c->m_pData && b->m_pData->Compare(c->m_pData) > 0)
                        best = j;
                }
                if (best != i) {
                    void* t = m_children[i];
                    m_children[i] = m_children[best];
                    m_children[best] = t;
                }
            }
        }
        virtual CMultiwayTree* GetNextSibling(const CMultiwayTree* item) const
        {
            if (!m_pParent)
                return nullptr;
            int n = m_pParent->GetSize();
            for (int i = 0; i < n; ++i)
                if (m_pParent->GetAt(i) == item) {
                    for (int j = i + 1; j < n; ++j)
                        if (m_pParent->GetAt(j))
                            return m_pParent->GetAt(j);
                    return nullptr;
                }
            return nullptr;
        }
        virtual CMultiwayTree* GetPrevSibling(const CMultiwayTree* item) const
        {
            if (!m_pParent)
                return nullptr;
            CMultiwayTree* last = nullptr;
            for (int i = 0; i < m_pParent->GetSize(); ++i) {
                CMultiwayTree* c = m_pParent->GetAt(i);
                if (c == item)
                    return last;
                if (c)
                    last = c;
            }
            return last;
        }
        virtual int AddRef() { return ++m_nRef; }
        virtual int Release()
        {
            int left = --m_nRef;
            if (left == 0)
                delete this;
            return left;
        }

    protected:
        CMultiwayTree* m_pParent;
        CPtrArray m_children;
        T* m_pData;
        int m_nRef;

    private:
        CMultiwayTree(const CMultiwayTree&) = delete;
        void operator=(const CMultiwayTree&) = delete;
    };

    typedef CMultiwayTree<CNodeData> CNode;

    // A reference on a node for as long as it is in scope. A parent that
    // handles a notification may rebuild the tree; the node asked about
    // then stays readable, and HasNode tells whether it is still shown.
    class CNodeHold {
    public:
        explicit CNodeHold(CNode* node) : m_pNode(node)
        {
            if (m_pNode)
                m_pNode->AddRef();
        }
        ~CNodeHold()
        {
            if (m_pNode)
                m_pNode->Release();
        }

    private:
        CNode* m_pNode;
        CNodeHold(const CNodeHold&) = delete;
        void operator=(const CNodeHold&) = delete;
    };

    CKemHierarchyCtrl();
    ~CKemHierarchyCtrl() override;

    virtual DWORD GetStyle() const;
    virtual void SetStyle(DWORD style);
    virtual int GetCheck(CNode* node) const;
    virtual void SetCheck(CNode* node, int nCheck);
    virtual CNode* HitTest(TVHITTESTINFO* pInfo);
    virtual BOOL GetItemRect(CNode* node, RECT* pRect, int unused = 0);
    virtual BOOL GetVirtualClientRect(RECT* pRect);
    virtual CNode* GetNextItem(CNode* node, UINT nCode);
    // Whether the node hangs in the tree: searched from the root down, so
    // the pointer is only compared, never read, and may be one of a node
    // that a rebuild has dropped.
    BOOL HasNode(const CNode* node) const;

    CNode m_root;
    int m_nIndent;
    int m_nSpacing;
    int m_nTextMargin;
    HIMAGELIST m_hImageList;
    const tagKemImageList* m_pImageList;
    DWORD m_dwStyle;

protected:
    virtual CNode* HitTestRecursive(CNode* parent, TVHITTESTINFO* pInfo, int x, int& y);
    virtual BOOL GetItemRectRecursive(CNode* parent, CNode* node, RECT* pRect, int x, int& y);
    virtual void GetVirtualClientSize(CNode* parent, int level, SIZE* size);

public:
    virtual CNode* GetHotItem();
    virtual BOOL SetHotItem(CNode* node);

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The label's size in the shared 12-pixel font; (0, 0) for no text.
    static SIZE MeasureText(const CString& text, UINT format);
    // The same for a node's label on one line, measured once per text and
    // font and kept with the node; with multiLine a text with line breaks
    // is measured as lines.
    static SIZE LabelSize(CNodeData* data, bool multiLine = false);
    // The icon's size from the image list in use; (0, 0) for none.
    SIZE IconSize(CNodeData* data) const;
    // The row content (check box, icon, label) of a node whose row starts
    // at (x, y).
    RECT RowRect(CNodeData* data, int x, int y);
    POINT ScrollOffset();   // the scroll bars' positions

private:
    void SetCheckRecursive(CNode* node, BOOL bDown);
    static CNode* FindState(CNode* from, DWORD bit, bool includeSelf);
};

#endif
