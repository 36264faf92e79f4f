// Helpers shared by the collection templates: element construction and
// destruction, comparison and hashing, and the node blocks of lists and maps.
#ifndef CLASSLIB_COLLECTIONS_BASE_H
#define CLASSLIB_COLLECTIONS_BASE_H

#include <classlib/object.h>
#include <classlib/cstring.h>
#include <classlib/exceptions.h>
#include <utility>
#include <algorithm>
#include <stdlib.h>

// New elements start zero-filled and then default-constructed, so that
// plain records are all zero as callers expect.
template <class TYPE> inline void ConstructElements(TYPE* pElements, INT_PTR nCount)
{
    memset((void*)pElements, 0, nCount * sizeof(TYPE));
    for (; nCount--; pElements++)
        ::new ((void*)pElements) TYPE;
}

template <class TYPE> inline void DestructElements(TYPE* pElements, INT_PTR nCount)
{
    for (; nCount--; pElements++)
        pElements->~TYPE();
}

template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2)
{
    return *pElement1 == *pElement2;
}

template <class ARG_KEY> inline UINT HashKey(ARG_KEY key)
{
    return (UINT)(((ULONG_PTR)key) >> 4);
}

template <> inline UINT HashKey<LPCSTR>(LPCSTR key)
{
    UINT nHash = 0;
    while (*key)
        nHash = (nHash << 5) + nHash + (BYTE)*key++;
    return nHash;
}

template <> inline UINT HashKey<const CString&>(const CString& key)
{
    return HashKey<LPCSTR>((LPCSTR)key);
}

template <> inline UINT HashKey<CString>(CString key)
{
    return HashKey<LPCSTR>((LPCSTR)key);
}

// A chain of memory blocks from which lists and maps take their nodes.
struct CLASSLIB_API CPlex {
    CPlex* pNext;

    // The nodes start 16 bytes in, aligned for any element type.
    enum { kHeaderSize = 16 };
    void* data() { return (char*)this + kHeaderSize; }
    // Adds a block of nMax elements of cbElement bytes in front of head.
    static CPlex* PASCAL Create(CPlex*& head, UINT_PTR nMax, UINT_PTR cbElement);
    void FreeDataChain();
};

// Adds a block of nodes to the free list of a list or map. Blocks hold at
// least nBlockSize nodes and grow with the collection, so that a large one
// is not built from a great many small allocations.
template <class NODE> inline void AddNodeBlock(CPlex*& pBlocks, NODE*& pFree, INT_PTR nBlockSize, INT_PTR nCount)
{
    INT_PTR n = std::max<INT_PTR>(nBlockSize, std::min<INT_PTR>(nCount / 2, 4096));
    CPlex* pNewBlock = CPlex::Create(pBlocks, n, sizeof(NODE));
    NODE* pNode = (NODE*)pNewBlock->data() + n - 1;
    for (INT_PTR i = n - 1; i >= 0; i--, pNode--) {
        pNode->pNext = pFree;
        pFree = pNode;
    }
}

#endif
