// Mutations of raw test files aimed at their structure: the entries of the
// first IFD, the Exif IFD and the maker note (counts, offsets, types,
// values), the IFDs' entry counts, plus flipped bytes and cut files.
#ifndef CAMRAW_ROBUSTNESS_H
#define CAMRAW_ROBUSTNESS_H

#include "testfiles.h"
#include <random>

// One unreadable file empties the whole list, so a caller finds a lacking fixture with a single
// test for empty.
inline std::vector<std::vector<BYTE>> RobustnessSources()
{
    std::vector<std::vector<BYTE>> sources;
    for (const char* name : DEVELOPED_FILES) {
        sources.push_back(ReadKrf(name));
        if (sources.back().empty())
            return std::vector<std::vector<BYTE>>();
    }
    return sources;
}

// Where the IFDs of an intact test file lie: their count words.
inline std::vector<size_t> IfdPositions(const std::vector<BYTE>& d)
{
    bool mm = d.size() > 1 && d[0] == 'M';
    auto u16 = [&](size_t at) { return mm ? WORD(d[at] << 8 | d[at + 1]) : WORD(d[at + 1] << 8 | d[at]); };
    auto u32 = [&](size_t at) {
        return mm ? DWORD(u16(at)) << 16 | u16(at + 2) : DWORD(u16(at + 2)) << 16 | u16(at);
    };
    std::vector<size_t> ifds;
    size_t at = 8;
    // Each pass records one IFD and looks in it for the tag leading to the next: 34665 for the
    // Exif IFD, then 37500 for the maker note, whose IFD begins 8 bytes into the note, so an
    // offset of 200 gives 208. The 0 of the last pass looks for nothing and ends the walk.
    for (WORD pointer : {WORD(34665), WORD(37500), WORD(0)}) {
        if (at + 2 > d.size())
            break;
        ifds.push_back(at);
        size_t next = 0;
        // Entry i ends at at + 14 + 12 * i, so a count word larger than the data can hold stops at
        // the last whole entry.
        for (WORD i = 0, n = u16(at); i < n && at + 14 + 12 * i <= d.size(); ++i)
            if (pointer && u16(at + 2 + 12 * i) == pointer)
                next = u32(at + 2 + 12 * i + 8) + (pointer == 37500 ? 8 : 0);
        if (!next)
            break;
        at = next;
    }
    return ifds;
}

// Makes one to three random changes to its own copy. The IFD and entry positions are gathered
// once, before the first change; they stay within the data because only the cut alters the size,
// and it returns at once.
inline std::vector<BYTE> MutateKrf(std::vector<BYTE> d, std::mt19937& rng)
{
    bool mm = d.size() > 1 && d[0] == 'M';
    // Follows the file's byte order: 0x1234 is stored as 12 34 in an MM file, else as 34 12. A
    // write that would cross the end is dropped.
    auto put16 = [&](size_t at, DWORD v) {
        if (at + 2 <= d.size()) {
            d[at + (mm ? 1 : 0)] = BYTE(v);
            d[at + (mm ? 0 : 1)] = BYTE(v >> 8);
        }
    };
    auto put32 = [&](size_t at, DWORD v) {
        if (at + 4 <= d.size())
            for (int i = 0; i < 4; ++i)
                d[at + (mm ? 3 - i : i)] = BYTE(v >> (8 * i));
    };
    std::vector<size_t> ifds = IfdPositions(d);
    std::vector<size_t> entries;
    for (size_t ifd : ifds) {
        WORD n = WORD(mm ? d[ifd] << 8 | d[ifd + 1] : d[ifd + 1] << 8 | d[ifd]);
        for (WORD i = 0; i < n && ifd + 14 + 12 * i <= d.size(); ++i)
            entries.push_back(ifd + 2 + 12 * i);
    }
    static const DWORD counts[] = {0, 1, 2, 3, 4, 9, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
    static const WORD values[] = {0, 1, 2, 3, 7, 8, 9, 12, 16, 17, 40, 4095, 0x7FFF, 0x8000, 0xFFFF};
    for (int k = 0, n = 1 + rng() % 3; k < n && !d.empty(); ++k) {
        size_t e = entries.empty() ? 8 : entries[rng() % entries.size()];
        DWORD size = DWORD(d.size());
        switch (rng() % 8) {
        case 0: put32(e + 4, counts[rng() % 9]); break;
        case 1: {
            const DWORD offsets[] = {0, size - 1, size, size + 100, 0xFFFFFFFF, 0x7FFFFFFE, 8, size - 8};
            put32(e + 8, offsets[rng() % 8]);
            break;
        }
        case 2: put16(e + 2, rng() % 14); break;
        case 3: put16(e + 8 + 2 * (rng() % 2), values[rng() % 15]); break;
        case 4:
            if (!ifds.empty())
                put16(ifds[rng() % ifds.size()], values[rng() % 15]);
            break;
        case 5:
            // Keeps between 0 and size - 1 bytes, so the result may be empty.
            d.resize(rng() % d.size());
            return d;
        case 6:
            // The XOR value is 1 to 255, not 0, so a flip does change its byte.
            for (int i = 0, m = 1 + rng() % 8; i < m; ++i)
                d[rng() % std::min<size_t>(d.size(), 1024)] ^= BYTE(1 + rng() % 255);
            break;
        default: put32(e + 8, rng()); break;
        }
    }
    return d;
}

#endif
