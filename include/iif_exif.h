// The TIFF structure as it lies in a file (header, image file directory,
// directory entry) and the key paths that name an entry in it. Every
// multi-byte field is in the file's byte order; read it through CTiffFormat.
#ifndef IIF_EXIF_H
#define IIF_EXIF_H

#include <windows.h>
#include <deque>
#include <list>
#include <stack>

// A key below the top of a key path that moves to the next IFD of a chain.
#define IFDKEY_NEXTIFD 0x10000

// Field types of a directory entry.
enum {
    IFDE_TYPE_BYTE = 1, IFDE_TYPE_ASCII = 2, IFDE_TYPE_SHORT = 3, IFDE_TYPE_LONG = 4,
    IFDE_TYPE_RATIONAL = 5, IFDE_TYPE_SBYTE = 6, IFDE_TYPE_UNDEFINED = 7, IFDE_TYPE_SSHORT = 8,
    IFDE_TYPE_SLONG = 9, IFDE_TYPE_SRATIONAL = 10, IFDE_TYPE_FLOAT = 11, IFDE_TYPE_DOUBLE = 12,
};

namespace IIF_EXIF {

#pragma pack(push, 1)
struct tagTIFFHEADER {
    WORD wByteOrder;        // "II" little-endian, "MM" big-endian
    WORD wMagic;            // 42
    DWORD dwIFDOffset;      // IFD0, from the start of this header
};

struct tagIFDE {
    WORD wTag;
    WORD wType;
    DWORD dwCount;
    DWORD dwValue;          // the value when it fits 4 bytes, else its offset
};

struct tagIFD {
    WORD wEntryCount;
    tagIFDE entries[1];     // wEntryCount entries, then the next IFD's offset
};
#pragma pack(pop)

// A key path: the bottom is the first step from IFD0, the top the tag.
typedef std::stack<DWORD, std::deque<DWORD> > KEYPATH;
// The keys that lead from IFD0 to the IFD that holds a traced entry, first
// key first.
typedef std::list<DWORD> KEYLIST;

} // namespace IIF_EXIF

#endif
