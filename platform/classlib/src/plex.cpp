/*
 * Allocates blocks with malloc, each a header followed by room for elements, links them in front
 * of the caller's chain, and frees a chain from a given block onward.
 */
#include <classlib/collections_base.h>
#include <stdlib.h>

CPlex* PASCAL CPlex::Create(CPlex*& pHead, UINT_PTR nMax, UINT_PTR cbElement)
{
    // Dividing instead of multiplying keeps the check itself from overflowing.
    if (nMax == 0 || cbElement == 0 || nMax > ((UINT_PTR)-1 / 2 - kHeaderSize) / cbElement)
        AfxThrowMemoryException();
    CPlex* p = (CPlex*)malloc(kHeaderSize + nMax * cbElement);
    if (!p)
        AfxThrowMemoryException();
    p->pNext = pHead;
    pHead = p;
    return p;
}

void CPlex::FreeDataChain()
{
    CPlex* p = this;
    while (p) {
        // Read before the block that holds it is freed.
        CPlex* pNext = p->pNext;
        free(p);
        p = pNext;
    }
}
