// A copy of a block that ends right at an inaccessible page, so that a
// reader that reads one byte past the block's end faults at once.
#ifndef TAGREAD_GUARDEDBLOCK_H
#define TAGREAD_GUARDEDBLOCK_H

#include <windows.h>
#include <cstring>
#include "testblocks.h"

class GuardedBlock {
public:
    explicit GuardedBlock(size_t capacity)
    {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        m_page = si.dwPageSize;
        m_room = (capacity + m_page - 1) / m_page * m_page;
        m_base = static_cast<BYTE*>(
            VirtualAlloc(nullptr, m_room + m_page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(m_base + m_room, m_page, PAGE_NOACCESS, &old);
    }
    ~GuardedBlock() { VirtualFree(m_base, 0, MEM_RELEASE); }
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    // The first n bytes of data, placed to end at the guard page.
    BYTE* Place(const BYTE* data, size_t n)
    {
        BYTE* at = m_base + m_room - n;
        memcpy(at, data, n);
        return at;
    }
    BYTE* Place(const Bytes& data) { return Place(data.data(), data.size()); }

private:
    size_t m_page, m_room;
    BYTE* m_base;
};

// One piece of data in a block of its own size, ending at the guard page.
class GuardedCopy {
public:
    explicit GuardedCopy(const Bytes& data)
        : m_block(data.size()), m_data(m_block.Place(data)), m_size(data.size())
    {
    }
    BYTE* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    GuardedBlock m_block;
    BYTE* m_data;
    size_t m_size;
};

#endif
