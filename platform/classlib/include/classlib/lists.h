// Doubly linked lists: the CList template and the typed lists built on it.
// Nodes come from blocks of nBlockSize nodes; a POSITION names a node and
// stays valid until that node is removed.
#ifndef CLASSLIB_LISTS_H
#define CLASSLIB_LISTS_H

#include <classlib/collections_base.h>

// Keeps elements in nodes that are linked both ways and recycled through a free list. Every
// insertion takes its node from NewNode, which constructs the element, and then patches the
// neighbours or the head and tail pointers. Single removals unlink the node first and then pass it
// to FreeNode, which destroys the element. When the count falls to zero, RemoveAll gives the
// blocks back, so an emptied list holds no node memory. A POSITION is the node pointer itself,
// cast, and is not checked when it is used.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
protected:
    // While a node is in the list its data is a live object; on the free list data is raw memory
    // and pNext links to the next free node.
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    // Allocates nothing until the first element is added. A block size of zero or less is replaced
    // by 10.
    explicit CList(INT_PTR nBlockSize = 10)
        : m_pNodeHead(nullptr), m_pNodeTail(nullptr), m_nCount(0),
          m_pNodeFree(nullptr), m_pBlocks(nullptr), m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // The list must not be empty for these.
    TYPE& GetHead() { return m_pNodeHead->data; }
    const TYPE& GetHead() const { return m_pNodeHead->data; }
    TYPE& GetTail() { return m_pNodeTail->data; }
    const TYPE& GetTail() const { return m_pNodeTail->data; }
    TYPE RemoveHead();
    TYPE RemoveTail();

    POSITION AddHead(ARG_TYPE newElement);
    POSITION AddTail(ARG_TYPE newElement);
    void AddHead(CList* pNewList);
    void AddTail(CList* pNewList);
    void RemoveAll();

    POSITION GetHeadPosition() const { return (POSITION)m_pNodeHead; }
    POSITION GetTailPosition() const { return (POSITION)m_pNodeTail; }
    // The element at rPosition; rPosition moves on (null past the end).
    TYPE& GetNext(POSITION& rPosition)
    {
        CNode* p = (CNode*)rPosition;
        // Moves on before the element is returned, so a loop that kept the old position may remove
        // that node and carry on. rPosition must not be null on entry.
        rPosition = (POSITION)p->pNext;
        return p->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        CNode* p = (CNode*)rPosition;
        rPosition = (POSITION)p->pNext;
        return p->data;
    }
    // Mirror of GetNext: rPosition becomes null once the head has been returned.
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* p = (CNode*)rPosition;
        rPosition = (POSITION)p->pPrev;
        return p->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        CNode* p = (CNode*)rPosition;
        rPosition = (POSITION)p->pPrev;
        return p->data;
    }

    TYPE& GetAt(POSITION position) { return ((CNode*)position)->data; }
    const TYPE& GetAt(POSITION position) const { return ((CNode*)position)->data; }
    // Assigns over the existing element; the node and its position stay the same.
    void SetAt(POSITION pos, ARG_TYPE newElement) { ((CNode*)pos)->data = newElement; }
    void RemoveAt(POSITION position);

    POSITION InsertBefore(POSITION position, ARG_TYPE newElement);
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement);

    // The first node after startAfter (or from the head) holding a value
    // equal to searchValue, or null.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const;
    // The node at a 0-based index, or null when out of range.
    POSITION FindIndex(INT_PTR nIndex) const;

protected:
    CNode* m_pNodeHead;
    CNode* m_pNodeTail;
    // Counts linked nodes only. Reaching zero in FreeNode is what releases the blocks.
    INT_PTR m_nCount;
    CNode* m_pNodeFree;
    CPlex* m_pBlocks;
    INT_PTR m_nBlockSize;

    CNode* NewNode(CNode* pPrev, CNode* pNext, ARG_TYPE value);
    void FreeNode(CNode* pNode);
};

// Returns a node whose own links are set; making the neighbours, head or tail point to it is left
// to the caller.
template <class TYPE, class ARG_TYPE>
typename CList<TYPE, ARG_TYPE>::CNode* CList<TYPE, ARG_TYPE>::NewNode(CNode* pPrev, CNode* pNext, ARG_TYPE value)
{
    if (!m_pNodeFree)
        AddNodeBlock(m_pBlocks, m_pNodeFree, m_nBlockSize, m_nCount);
    CNode* pNode = m_pNodeFree;
    // Construct first: value may refer to an element of this list.
    memset((void*)&pNode->data, 0, sizeof(TYPE));
    ::new ((void*)&pNode->data) TYPE(value);
    // The node leaves the free list only after the element is constructed, so a throwing copy
    // constructor leaves the links and count as they were. This must also come before pNext is
    // overwritten below, because pNode is still the head of the free list.
    m_pNodeFree = m_pNodeFree->pNext;
    pNode->pPrev = pPrev;
    pNode->pNext = pNext;
    m_nCount++;
    return pNode;
}

// The node must already be unlinked. On the last element RemoveAll walks from m_pNodeHead, and a
// node still linked there would have its element destroyed twice.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::FreeNode(CNode* pNode)
{
    pNode->data.~TYPE();
    pNode->pNext = m_pNodeFree;
    m_pNodeFree = pNode;
    m_nCount--;
    if (m_nCount == 0)
        RemoveAll();
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::AddHead(ARG_TYPE newElement)
{
    CNode* pNewNode = NewNode(nullptr, m_pNodeHead, newElement);
    if (m_pNodeHead)
        m_pNodeHead->pPrev = pNewNode;
    else
        m_pNodeTail = pNewNode;
    m_pNodeHead = pNewNode;
    return (POSITION)pNewNode;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::AddTail(ARG_TYPE newElement)
{
    CNode* pNewNode = NewNode(m_pNodeTail, nullptr, newElement);
    if (m_pNodeTail)
        m_pNodeTail->pNext = pNewNode;
    else
        m_pNodeHead = pNewNode;
    m_pNodeTail = pNewNode;
    return (POSITION)pNewNode;
}

// Copies the other list in front of this one in its original order, which is why it walks from the
// tail: adding [A, B] to [C] inserts B, then A, giving [A, B, C]. The source list is not changed.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddHead(CList* pNewList)
{
    if (!pNewList || pNewList == this)
        return;
    POSITION pos = pNewList->GetTailPosition();
    while (pos)
        AddHead(pNewList->GetPrev(pos));
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddTail(CList* pNewList)
{
    // With two or more elements, a list appended to itself would keep reaching its own new nodes
    // and never end, so that call does nothing.
    if (!pNewList || pNewList == this)
        return;
    POSITION pos = pNewList->GetHeadPosition();
    while (pos)
        AddTail(pNewList->GetNext(pos));
}

// Destroys the elements of linked nodes only, since free nodes hold none. The blocks go last
// because the walk reads pNext from them. The list can be filled again afterwards with the same
// block size.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAll()
{
    for (CNode* p = m_pNodeHead; p; p = p->pNext)
        p->data.~TYPE();
    m_nCount = 0;
    m_pNodeHead = m_pNodeTail = m_pNodeFree = nullptr;
    if (m_pBlocks)
        m_pBlocks->FreeDataChain();
    m_pBlocks = nullptr;
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveHead()
{
    CNode* pOldNode = m_pNodeHead;
    // The value is moved out before FreeNode destroys the element and perhaps releases the memory
    // under it.
    TYPE returnValue(std::move(pOldNode->data));
    m_pNodeHead = pOldNode->pNext;
    if (m_pNodeHead)
        m_pNodeHead->pPrev = nullptr;
    else
        m_pNodeTail = nullptr;
    FreeNode(pOldNode);
    return returnValue;
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveTail()
{
    CNode* pOldNode = m_pNodeTail;
    TYPE returnValue(std::move(pOldNode->data));
    m_pNodeTail = pOldNode->pPrev;
    if (m_pNodeTail)
        m_pNodeTail->pNext = nullptr;
    else
        m_pNodeHead = nullptr;
    FreeNode(pOldNode);
    return returnValue;
}

// A null position means the front of the list here, and the end in InsertAfter.
template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertBefore(POSITION position, ARG_TYPE newElement)
{
    if (!position)
        return AddHead(newElement);
    CNode* pOldNode = (CNode*)position;
    CNode* pNewNode = NewNode(pOldNode->pPrev, pOldNode, newElement);
    if (pOldNode->pPrev)
        pOldNode->pPrev->pNext = pNewNode;
    else
        m_pNodeHead = pNewNode;
    // Changed last, because the code above still needs the old predecessor to link it to the new
    // node.
    pOldNode->pPrev = pNewNode;
    return (POSITION)pNewNode;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertAfter(POSITION position, ARG_TYPE newElement)
{
    if (!position)
        return AddTail(newElement);
    CNode* pOldNode = (CNode*)position;
    CNode* pNewNode = NewNode(pOldNode, pOldNode->pNext, newElement);
    if (pOldNode->pNext)
        pOldNode->pNext->pPrev = pNewNode;
    else
        m_pNodeTail = pNewNode;
    pOldNode->pNext = pNewNode;
    return (POSITION)pNewNode;
}

// A null position is ignored. For a sole node both the head and tail branches apply, leaving both
// pointers null before FreeNode empties the list.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAt(POSITION position)
{
    CNode* pOldNode = (CNode*)position;
    if (!pOldNode)
        return;
    if (pOldNode == m_pNodeHead)
        m_pNodeHead = pOldNode->pNext;
    else
        pOldNode->pPrev->pNext = pOldNode->pNext;
    if (pOldNode == m_pNodeTail)
        m_pNodeTail = pOldNode->pPrev;
    else
        pOldNode->pNext->pPrev = pOldNode->pPrev;
    FreeNode(pOldNode);
}

// The search starts behind startAfter, so passing the last result back steps through all matches.
// In [7, 3, 7] a search for 7 gives the first node, then the third, then null.
template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::Find(ARG_TYPE searchValue, POSITION startAfter) const
{
    CNode* pNode = startAfter ? ((CNode*)startAfter)->pNext : m_pNodeHead;
    for (; pNode; pNode = pNode->pNext)
        if (CompareElements<TYPE>(&pNode->data, &searchValue))
            return (POSITION)pNode;
    return nullptr;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::FindIndex(INT_PTR nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return nullptr;
    CNode* pNode = m_pNodeHead;
    // Takes exactly nIndex steps from the head, so the cost grows with the index; the range check
    // above keeps pNode from running off the end.
    while (nIndex--)
        pNode = pNode->pNext;
    return (POSITION)pNode;
}

// The destructor is only declared by the macro, so each typed list also needs one definition of it
// in a source file.
#define CLASSLIB_TYPED_LIST(name, TYPE, ARG_TYPE) \
    class CLASSLIB_API name : public CList<TYPE, ARG_TYPE> { \
        DECLARE_DYNAMIC(name) \
    public: \
        explicit name(INT_PTR nBlockSize = 10) : CList<TYPE, ARG_TYPE>(nBlockSize) {} \
        ~name() override; \
    };

// The pointer lists store bare pointers: removing an element does not delete the object it points
// to. CStringList holds its strings by value.
CLASSLIB_TYPED_LIST(CPtrList, void*, void*)
CLASSLIB_TYPED_LIST(CObList, CObject*, CObject*)
CLASSLIB_TYPED_LIST(CStringList, CString, const CString&)

#endif
