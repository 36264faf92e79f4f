// Growable arrays: the CArray template and the typed arrays built on it.
// Indexes are not checked: an index outside 0..GetUpperBound() is the
// caller's fault, as with the platform's arrays.
#ifndef CLASSLIB_ARRAYS_H
#define CLASSLIB_ARRAYS_H

#include <classlib/collections_base.h>
#include <type_traits>

// Keeps elements of one type in a single malloc'ed block with spare room at the end. Growth goes
// through SetSize(), which picks a new capacity and has Reallocate() move the elements, then
// constructs the added slots. Add(), SetAtGrow(), Append(), Copy() and InsertAt() build on it and
// then assign into slots that are already constructed. Slots below m_nSize hold live objects, and
// those from there to m_nMaxSize are raw memory. A call that reallocates makes earlier element
// references and GetData() pointers invalid.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() : m_pData(nullptr), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}
    ~CArray() override
    {
        if (m_pData) {
            DestructElements(m_pData, m_nSize);
            free(m_pData);
        }
    }

    INT_PTR GetSize() const { return m_nSize; }
    INT_PTR GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    // Is -1 for an empty array, so a loop running while i <= GetUpperBound() does nothing,
    // provided i is signed.
    INT_PTR GetUpperBound() const { return m_nSize - 1; }

    // Resizes to nNewSize elements; new ones start zeroed and default-
    // constructed. nGrowBy >= 0 sets how many the array grows by at a time.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);
    // Gives back the spare capacity. An array emptied by RemoveAt() still has its block, and this
    // releases it.
    void FreeExtra();
    void RemoveAll() { SetSize(0, -1); }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_pData[nIndex]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_pData[nIndex]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_pData[nIndex] = newElement; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_pData[nIndex]; }
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement);
    INT_PTR Add(ARG_TYPE newElement);
    INT_PTR Append(const CArray& src);
    void Copy(const CArray& src);

    const TYPE& operator[](INT_PTR nIndex) const { return m_pData[nIndex]; }
    TYPE& operator[](INT_PTR nIndex) { return m_pData[nIndex]; }

    // Inserts nCount copies at nIndex, growing the array when nIndex is
    // past its end.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1);
    void InsertAt(INT_PTR nStartIndex, CArray* pNewArray);
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);

protected:
    // Null exactly when m_nMaxSize is 0.
    TYPE* m_pData;
    INT_PTR m_nSize;
    INT_PTR m_nMaxSize;
    // Elements to add per reallocation; 0 leaves the step to SetSize().
    INT_PTR m_nGrowBy;

private:
    // Moves the elements into a block of exactly nNewMax (>= m_nSize).
    void Reallocate(INT_PTR nNewMax);
};

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Reallocate(INT_PTR nNewMax)
{
    // Limits the block to half the address range, so the byte count below can't wrap. A negative
    // nNewMax becomes huge as size_t and throws here too.
    if ((size_t)nNewMax > ((size_t)-1 / 2) / sizeof(TYPE))
        AfxThrowMemoryException();
    // realloc moves raw bytes, which is valid only for trivially copyable types. A new capacity of
    // 0 takes the path below, which frees the block and leaves m_pData null instead of relying on
    // realloc with size 0.
    if (std::is_trivially_copyable<TYPE>::value && nNewMax) {
        TYPE* p = (TYPE*)realloc((void*)m_pData, nNewMax * sizeof(TYPE));
        // On failure realloc leaves the old block alone, and m_pData is not yet changed, so the
        // array stays intact when this throws.
        if (!p)
            AfxThrowMemoryException();
        m_pData = p;
        m_nMaxSize = nNewMax;
        return;
    }
    TYPE* pNew = nullptr;
    if (nNewMax) {
        pNew = (TYPE*)malloc(nNewMax * sizeof(TYPE));
        if (!pNew)
            AfxThrowMemoryException();
    }
    // Each element is move-constructed into raw memory and its old object destroyed at once, so
    // free() below releases a block without live objects.
    for (INT_PTR i = 0; i < m_nSize; i++) {
        ::new ((void*)(pNew + i)) TYPE(std::move(m_pData[i]));
        m_pData[i].~TYPE();
    }
    free(m_pData);
    m_pData = pNew;
    m_nMaxSize = nNewMax;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy)
{
    if (nGrowBy >= 0)
        m_nGrowBy = nGrowBy;
    if (nNewSize < 0)
        nNewSize = 0;
    // Size 0 releases the block as well, unlike other reductions, which keep the capacity.
    // m_nGrowBy survives.
    if (nNewSize == 0) {
        if (m_pData) {
            DestructElements(m_pData, m_nSize);
            free(m_pData);
            m_pData = nullptr;
        }
        m_nSize = m_nMaxSize = 0;
        return;
    }
    if (nNewSize <= m_nSize) {
        DestructElements(m_pData + nNewSize, m_nSize - nNewSize);
        m_nSize = nNewSize;
        return;
    }
    if (nNewSize > m_nMaxSize) {
        // Without a growth step of the caller's, grow by half again, so
        // that adding one element at a time stays linear.
        INT_PTR grow = m_nGrowBy;
        if (grow == 0)
            grow = std::max<INT_PTR>(4, m_nSize / 2);
        // The first allocation is exact unless m_nGrowBy is larger; later ones add the step. With
        // m_nGrowBy 0, adding one by one gives capacities 1, 5, 9, 13, then 19, as 13 / 2 = 6
        // exceeds the minimum of 4.
        Reallocate(m_pData ? std::max(nNewSize, m_nMaxSize + grow) : std::max(nNewSize, m_nGrowBy));
    }
    ConstructElements(m_pData + m_nSize, nNewSize - m_nSize);
    m_nSize = nNewSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::FreeExtra()
{
    if (m_nSize != m_nMaxSize)
        Reallocate(m_nSize);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
{
    if (nIndex < 0)
        return;
    // Growing may leave a gap: with 3 elements, index 5 makes the size 6, and elements 3 and 4 are
    // left as SetSize() constructed them.
    if (nIndex >= m_nSize) {
        TYPE copy(newElement);   // newElement may live in this array
        SetSize(nIndex + 1, -1);
        m_pData[nIndex] = std::move(copy);
        return;
    }
    m_pData[nIndex] = newElement;
}

template <class TYPE, class ARG_TYPE>
INT_PTR CArray<TYPE, ARG_TYPE>::Add(ARG_TYPE newElement)
{
    INT_PTR nIndex = m_nSize;
    SetAtGrow(nIndex, newElement);
    return nIndex;
}

template <class TYPE, class ARG_TYPE>
INT_PTR CArray<TYPE, ARG_TYPE>::Append(const CArray& src)
{
    INT_PTR nOldSize = m_nSize;
    INT_PTR n = src.m_nSize;
    // Appending an array to itself works from a temporary copy. The nested call gets a different
    // object as its source, so it goes only one level deep.
    if (this == &src) {
        CArray copy;
        copy.Copy(src);
        return Append(copy);
    }
    SetSize(m_nSize + n, -1);
    for (INT_PTR i = 0; i < n; i++)
        m_pData[nOldSize + i] = src.m_pData[i];
    // The index of the first appended element, or the unchanged size if src was empty.
    return nOldSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src)
{
    if (this == &src)
        return;
    // Existing slots are kept and assigned over, so a shorter, non-empty source reuses the block.
    // The growth step of src is not taken over.
    SetSize(src.m_nSize, -1);
    for (INT_PTR i = 0; i < m_nSize; i++)
        m_pData[i] = src.m_pData[i];
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount)
{
    if (nIndex < 0 || nCount <= 0)
        return;
    // Taken before anything moves, since newElement may refer to an element of this array that
    // SetSize() relocates.
    TYPE copy(newElement);
    if (nIndex >= m_nSize) {
        SetSize(nIndex + nCount, -1);
    } else {
        INT_PTR nOldSize = m_nSize;
        SetSize(m_nSize + nCount, -1);
        // Runs from the end so that no element is overwritten before it has moved. Inserting 2 at
        // index 1 of 4 elements moves 3 to 5, 2 to 4 and 1 to 3, leaving 1 and 2 to be filled.
        for (INT_PTR i = nOldSize - 1; i >= nIndex; i--)
            m_pData[i + nCount] = std::move(m_pData[i]);
    }
    for (INT_PTR i = 0; i < nCount; i++)
        m_pData[nIndex + i] = copy;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nStartIndex, CArray* pNewArray)
{
    if (!pNewArray || pNewArray->GetSize() == 0 || nStartIndex < 0)
        return;
    // The copy lets an array be inserted into itself.
    CArray copy;
    copy.Copy(*pNewArray);
    // Opens the whole gap in one move, filled with element 0; the loop then overwrites the rest
    // from element 1 on.
    InsertAt(nStartIndex, copy.GetAt(0), copy.GetSize());
    for (INT_PTR i = 1; i < copy.GetSize(); i++)
        m_pData[nStartIndex + i] = copy.GetAt(i);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(INT_PTR nIndex, INT_PTR nCount)
{
    if (nIndex < 0 || nCount <= 0 || nIndex >= m_nSize)
        return;
    // Cuts the count to what is left after nIndex; subtracting instead of adding nIndex + nCount
    // can't overflow.
    if (nCount > m_nSize - nIndex)
        nCount = m_nSize - nIndex;
    for (INT_PTR i = nIndex; i + nCount < m_nSize; i++)
        m_pData[i] = std::move(m_pData[i + nCount]);
    // After the move down the surplus objects are at the end. Removing 2 at index 1 of 6 moves 3,
    // 4 and 5 to 1, 2 and 3, then destroys 4 and 5. The capacity stays.
    DestructElements(m_pData + m_nSize - nCount, nCount);
    m_nSize -= nCount;
}

// The typed arrays, each with its run-time class.
#define CLASSLIB_TYPED_ARRAY(name, TYPE, ARG_TYPE) \
    class CLASSLIB_API name : public CArray<TYPE, ARG_TYPE> { \
        DECLARE_DYNAMIC(name) \
    public: \
        name() {} \
        ~name() override; \
    };

// Scalars and pointers are passed by value, strings by reference. The pointer arrays don't own
// what they point to: removing an element or destroying the array deletes no object.
CLASSLIB_TYPED_ARRAY(CByteArray, BYTE, BYTE)
CLASSLIB_TYPED_ARRAY(CWordArray, WORD, WORD)
CLASSLIB_TYPED_ARRAY(CDWordArray, DWORD, DWORD)
CLASSLIB_TYPED_ARRAY(CUIntArray, UINT, UINT)
CLASSLIB_TYPED_ARRAY(CPtrArray, void*, void*)
CLASSLIB_TYPED_ARRAY(CObArray, CObject*, CObject*)
CLASSLIB_TYPED_ARRAY(CStringArray, CString, const CString&)

#endif
