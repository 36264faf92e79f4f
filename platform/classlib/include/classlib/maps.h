// Hash maps: the CMap template and the typed maps built on it. The hash
// table has 17 buckets unless InitHashTable sets another size; iteration
// visits the buckets in order and, within one, the newest entry first.
#ifndef CLASSLIB_MAPS_H
#define CLASSLIB_MAPS_H

#include <classlib/collections_base.h>

// Stores each entry in a node chained to the bucket that its hash selects. GetAssocAt does the
// searching for Lookup and operator[]; the latter also creates the table and the entry when they
// are missing, and SetAt goes through it. RemoveKey unlinks an entry and FreeAssoc recycles its
// node, or clears the whole map when it was the last. The table never grows by itself, so chains
// lengthen with the number of entries, and a large map should get its size from InitHashTable
// first.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
protected:
    struct CAssoc {
        CAssoc* pNext;
        // The bucket index, already reduced by the table size, not the full hash. GetNextAssoc
        // uses it to find where to go on.
        UINT nHashValue;
        KEY key;
        VALUE value;
    };

public:
    explicit CMap(INT_PTR nBlockSize = 10)
        : m_pHashTable(nullptr), m_nHashTableSize(17), m_nCount(0),
          m_pFreeList(nullptr), m_pBlocks(nullptr), m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // Copies the value out; when the key is missing, rValue is left untouched.
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const;
    // The value of key, added (zeroed and default-constructed) when missing.
    VALUE& operator[](ARG_KEY key);
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key);
    void RemoveAll();

    // For a map with entries this is a marker, not a node; GetNextAssoc turns it into the first
    // entry. An empty map gives null, so a loop on the position ends at once.
    POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const;

    UINT GetHashTableSize() const { return m_nHashTableSize; }
    // Sets the number of buckets; only before the first entry is added.
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);

protected:
    // Null until the first insertion or an allocating InitHashTable, and again after RemoveAll. It
    // is null only while the map is empty.
    CAssoc** m_pHashTable;
    // Never zero, so the modulo on it is defined, and kept by RemoveAll for the next table.
    UINT m_nHashTableSize;
    INT_PTR m_nCount;
    CAssoc* m_pFreeList;
    CPlex* m_pBlocks;
    INT_PTR m_nBlockSize;

    CAssoc* GetAssocAt(ARG_KEY key, UINT& nHash) const;
    CAssoc* NewAssoc(ARG_KEY key);
    void FreeAssoc(CAssoc* pAssoc);
};

// Does nothing for a size of zero or a map with entries, whose nodes would sit in buckets worked
// out with the old size. Without bAllocNow only the size is recorded and operator[] allocates the
// table later.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::InitHashTable(UINT nHashSize, BOOL bAllocNow)
{
    if (m_nCount != 0 || nHashSize == 0)
        return;
    free(m_pHashTable);
    m_pHashTable = nullptr;
    if (bAllocNow) {
        // calloc makes every bucket an empty chain. If it fails, the old size stays in force and
        // the map remains empty.
        m_pHashTable = (CAssoc**)calloc(nHashSize, sizeof(CAssoc*));
        if (!m_pHashTable)
            AfxThrowMemoryException();
    }
    m_nHashTableSize = nHashSize;
}

// Destroys keys and values through the chains first, since the nodes lie in the blocks released at
// the end.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll()
{
    if (m_pHashTable) {
        for (UINT i = 0; i < m_nHashTableSize; i++)
            for (CAssoc* p = m_pHashTable[i]; p; p = p->pNext) {
                p->key.~KEY();
                p->value.~VALUE();
            }
        free(m_pHashTable);
        m_pHashTable = nullptr;
    }
    m_nCount = 0;
    m_pFreeList = nullptr;
    if (m_pBlocks)
        m_pBlocks->FreeDataChain();
    m_pBlocks = nullptr;
}

// Returns an entry with key and value constructed but not yet in a bucket; operator[] fills in
// nHashValue and pNext.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc*
CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::NewAssoc(ARG_KEY key)
{
    if (!m_pFreeList)
        AddNodeBlock(m_pBlocks, m_pFreeList, m_nBlockSize, m_nCount);
    CAssoc* pAssoc = m_pFreeList;
    ::new ((void*)&pAssoc->key) KEY(key);
    // Default construction leaves plain types such as pointers and WORD unset, so the zeroing is
    // what makes a new value read as null or 0.
    memset((void*)&pAssoc->value, 0, sizeof(VALUE));
    ::new ((void*)&pAssoc->value) VALUE;
    m_pFreeList = m_pFreeList->pNext;
    m_nCount++;
    return pAssoc;
}

// The entry must be out of its chain already. Otherwise RemoveAll, run for the last entry, would
// destroy its key and value again.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::FreeAssoc(CAssoc* pAssoc)
{
    pAssoc->key.~KEY();
    pAssoc->value.~VALUE();
    pAssoc->pNext = m_pFreeList;
    m_pFreeList = pAssoc;
    m_nCount--;
    if (m_nCount == 0)
        RemoveAll();
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc*
CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetAssocAt(ARG_KEY key, UINT& nHash) const
{
    // Set before the table is checked, because operator[] needs the bucket even when nothing
    // exists yet. A hash of 40 with 17 buckets gives 40 % 17 = 6.
    nHash = HashKey<ARG_KEY>(key) % m_nHashTableSize;
    if (!m_pHashTable)
        return nullptr;
    // The two pointers may have different types: in the string maps a stored CString is compared
    // with an LPCSTR argument.
    for (CAssoc* p = m_pHashTable[nHash]; p; p = p->pNext)
        if (CompareElements(&p->key, &key))
            return p;
    return nullptr;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Lookup(ARG_KEY key, VALUE& rValue) const
{
    UINT nHash;
    CAssoc* pAssoc = GetAssocAt(key, nHash);
    if (!pAssoc)
        return FALSE;
    rValue = pAssoc->value;
    return TRUE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
VALUE& CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::operator[](ARG_KEY key)
{
    UINT nHash;
    CAssoc* pAssoc = GetAssocAt(key, nHash);
    if (!pAssoc) {
        // Allocates with the recorded size, so the nHash found above still names the right bucket.
        if (!m_pHashTable)
            InitHashTable(m_nHashTableSize);
        pAssoc = NewAssoc(key);
        pAssoc->nHashValue = nHash;
        pAssoc->pNext = m_pHashTable[nHash];
        m_pHashTable[nHash] = pAssoc;
    }
    return pAssoc->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY key)
{
    if (!m_pHashTable)
        return FALSE;
    // Points at the link that leads to p, first the bucket slot and later the previous node's
    // pNext, so the first and later entries are unlinked by the same assignment.
    CAssoc** ppAssocPrev = &m_pHashTable[HashKey<ARG_KEY>(key) % m_nHashTableSize];
    for (CAssoc* p = *ppAssocPrev; p; p = p->pNext) {
        if (CompareElements(&p->key, &key)) {
            *ppAssocPrev = p->pNext;
            FreeAssoc(p);
            return TRUE;
        }
        ppAssocPrev = &p->pNext;
    }
    return FALSE;
}

// Returns the current entry and looks up the following one in advance, so the entry just returned
// may be removed before the next call. With entries in buckets 2 and 5, the first call returns
// bucket 2 and scans from 3 to 5; the second returns bucket 5, finds nothing further and sets the
// position to null.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetNextAssoc(POSITION& rNextPosition, KEY& rKey,
                                                        VALUE& rValue) const
{
    CAssoc* pAssocRet = (CAssoc*)rNextPosition;
    if (pAssocRet == (CAssoc*)BEFORE_START_POSITION) {
        pAssocRet = nullptr;
        for (UINT i = 0; i < m_nHashTableSize && !pAssocRet; i++)
            pAssocRet = m_pHashTable[i];
    }
    CAssoc* pAssocNext = pAssocRet->pNext;
    if (!pAssocNext) {
        for (UINT i = pAssocRet->nHashValue + 1; i < m_nHashTableSize && !pAssocNext; i++)
            pAssocNext = m_pHashTable[i];
    }
    rNextPosition = (POSITION)pAssocNext;
    rKey = pAssocRet->key;
    rValue = pAssocRet->value;
}

// The typed maps, each with its run-time class. The string-keyed maps take
// their keys as text.
#define CLASSLIB_TYPED_MAP(name, KEY, ARG_KEY, VALUE, ARG_VALUE) \
    class CLASSLIB_API name : public CMap<KEY, ARG_KEY, VALUE, ARG_VALUE> { \
        DECLARE_DYNAMIC(name) \
    public: \
        explicit name(INT_PTR nBlockSize = 10) : CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>(nBlockSize) {} \
        ~name() override; \
    };

// Maps with pointer values do not own the objects: removing an entry drops only the pointer.
CLASSLIB_TYPED_MAP(CMapWordToPtr, WORD, WORD, void*, void*)
CLASSLIB_TYPED_MAP(CMapPtrToWord, void*, void*, WORD, WORD)
CLASSLIB_TYPED_MAP(CMapPtrToPtr, void*, void*, void*, void*)
CLASSLIB_TYPED_MAP(CMapWordToOb, WORD, WORD, CObject*, CObject*)
CLASSLIB_TYPED_MAP(CMapStringToPtr, CString, LPCSTR, void*, void*)
CLASSLIB_TYPED_MAP(CMapStringToOb, CString, LPCSTR, CObject*, CObject*)
CLASSLIB_TYPED_MAP(CMapStringToString, CString, LPCSTR, CString, LPCSTR)

#endif
