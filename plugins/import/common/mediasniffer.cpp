// The media file-type sniffer. Every test reads its own few bytes from the
// start of the data (at most 20 for a fixed test, 8 or 16 per header of the
// chunk and atom walks).
#include "mediasniffer.h"
#include <tagread2.h>
#include <string.h>

namespace {

// Built byte by byte, so p needs no alignment; the casts keep the top byte's shift out of signed
// arithmetic.
DWORD LE32(const BYTE* p)
{
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

DWORD BE32(const BYTE* p)
{
    return ((DWORD)p[0] << 24) | ((DWORD)p[1] << 16) | ((DWORD)p[2] << 8) | (DWORD)p[3];
}

// True for a TIFF whose first IFD has a Compression entry with a value other than 5, which is LZW.
// A TIFF without that entry gives false, as does a failure on the way to it.
bool TiffNotLzw(const CImgFormat& format)
{
    if (format.IsTiff() != S_OK)
        return false;
    CTiffFormat tiff;
    if (tiff.SetImgFormat(format) != S_OK)
        return false;
    IIF_EXIF::KEYPATH path;
    path.push(259);                 // Compression, in the first IFD
    const IIF_EXIF::tagIFDE* entry = NULL;
    if (tiff.GetIFDEAddr(&entry, path) != S_OK || !entry)
        return false;
    return tiff.GetValueInteger(entry) != 5;
}

}

CMediaTypeSniffer::CMediaTypeSniffer()
    : m_pBlock(NULL), m_dwBlockSize(0), m_hFile(INVALID_HANDLE_VALUE), m_bFileOpen(false)
{
}

CMediaTypeSniffer::~CMediaTypeSniffer()
{
    Reset();
}

// Can be called repeatedly: the handle is closed before it is overwritten, and a second call finds
// nothing open.
void CMediaTypeSniffer::Reset()
{
    if (m_bFileOpen && m_hFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    m_bFileOpen = false;
    m_strPath.Empty();
    m_pBlock = NULL;
    m_dwBlockSize = 0;
}

// Works from its arguments alone, before Identify has set the members. Once the file is mapped its
// answer is final and the block is not looked at; a null or empty path goes straight to the block.
bool CMediaTypeSniffer::IsTiffNotLzw(const char* path, const BYTE* block, DWORD size)
{
    try {
        if (path && *path) {
            CImgFile file;
            if (file.MapToMemory(path, 0) == S_OK) {
                bool yes = TiffNotLzw(file);
                file.UnMapMemory();
                return yes;
            }
        }
        // A path that cannot be mapped leaves the block, as for every other test.
        if (!block || !size)
            return false;
        CImgFormat format(const_cast<BYTE*>(block), size);
        return TiffNotLzw(format);
    } catch (...) {
        return false;
    }
}

// The common way out of Identify once the members are set: it closes the file and drops the
// pointer to the caller's block, which must not outlive the call.
WORD CMediaTypeSniffer::Finish(WORD code)
{
    Reset();
    return code;
}

// The file takes precedence over the block, which serves when the path is empty or cannot be
// opened. MEDIA_NOTHING means there was no source to read, MEDIA_UNKNOWN that no test matched or
// an exception was caught. The first matching test decides.
WORD CMediaTypeSniffer::Identify(const char* path, const BYTE* block, DWORD size)
{
    try {
        Reset();
        if (IsTiffNotLzw(path, block, size))
            return MEDIA_TIFF;
        m_strPath = path ? path : "";
        m_pBlock = block;
        m_dwBlockSize = size;
        if (!m_strPath.IsEmpty()) {
            m_hFile = CreateFileA(m_strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
            m_bFileOpen = m_hFile != INVALID_HANDLE_VALUE;
            if (!m_bFileOpen && (!block || !size))
                return Finish(MEDIA_NOTHING);
        } else if (!block || !size) {
            return Finish(MEDIA_NOTHING);
        }
        if (IsJpeg())
            return Finish(MEDIA_JPEG);
        if (IsBmp())
            return Finish(MEDIA_BMP);
        if (IsPng())
            return Finish(MEDIA_PNG);
        if (IsPhotoshop())
            return Finish(MEDIA_PHOTOSHOP);
        if (IsCameraRaw())
            return Finish(MEDIA_CAMERARAW);
        if (IsAvi())
            return Finish(MEDIA_AVI);
        if (IsQuickTimeMovie())
            return Finish(MEDIA_QUICKTIME);
        if (IsWave())
            return Finish(MEDIA_WAVE);
        if (IsMidi())
            return Finish(MEDIA_MIDI);
        return Finish(MEDIA_UNKNOWN);
    } catch (...) {
        return Finish(MEDIA_UNKNOWN);
    }
}

// Length of the source in use, the open file or else the block; 0 when there is none or its size
// cannot be had, which makes the reads fail.
UINT64 CMediaTypeSniffer::DataLength() const
{
    if (m_bFileOpen) {
        LARGE_INTEGER size;
        return GetFileSizeEx(m_hFile, &size) && size.QuadPart > 0 ? (UINT64)size.QuadPart : 0;
    }
    return m_pBlock ? m_dwBlockSize : 0;
}

bool CMediaTypeSniffer::ReadAt(UINT64 offset, void* buffer, DWORD n) const
{
    UINT64 length = DataLength();
    // The offset is compared first so that length - offset cannot wrap. With 100 bytes, 8 bytes at
    // offset 96 are refused, since only 4 remain.
    if (offset > length || n > length - offset)
        return false;
    if (!m_bFileOpen) {
        memcpy(buffer, m_pBlock + offset, n);
        return true;
    }
    LARGE_INTEGER to;
    to.QuadPart = (LONGLONG)offset;
    DWORD got = 0;
    // Seeks from the start each time, so reads do not depend on one another's order; a short read
    // counts as failure.
    return SetFilePointerEx(m_hFile, to, NULL, FILE_BEGIN) && ReadFile(m_hFile, buffer, n, &got, NULL) &&
           got == n;
}

// Fails when the data is shorter than n, so the n of a test is also the least size it accepts.
bool CMediaTypeSniffer::ReadHead(void* buffer, DWORD n) const
{
    return ReadAt(0, buffer, n);
}

bool CMediaTypeSniffer::IsJpeg()
{
    BYTE b[2];
    return ReadHead(b, 2) && b[0] == 0xFF && b[1] == 0xD8;
}

bool CMediaTypeSniffer::IsBmp()
{
    // Asks for the full 14-byte file header although two bytes decide.
    BYTE b[14];
    return ReadHead(b, 14) && b[0] == 'B' && b[1] == 'M';
}

bool CMediaTypeSniffer::IsPng()
{
    static const BYTE kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    BYTE b[8];
    return ReadHead(b, 8) && memcmp(b, kSignature, 8) == 0;
}

bool CMediaTypeSniffer::IsPhotoshop()
{
    BYTE b[4];
    return ReadHead(b, 4) && memcmp(b, "8BPS", 4) == 0;
}

bool CMediaTypeSniffer::IsCameraRaw()
{
    BYTE b[4];
    if (!ReadHead(b, 4))
        return false;
    // The 16-bit word at offset 2, in the announced byte order, is "OR" or "SR".
    WORD word;
    // In file order the accepted heads are IIRO and IIRS, or MMOR and MMSR: after II, the bytes 52
    // 4F read as 0x4F52.
    if (b[0] == 'I' && b[1] == 'I')
        word = (WORD)(b[2] | (b[3] << 8));
    else if (b[0] == 'M' && b[1] == 'M')
        word = (WORD)((b[2] << 8) | b[3]);
    else
        return false;
    return word == 0x4F52 || word == 0x5352;
}

bool CMediaTypeSniffer::IsAvi()
{
    BYTE b[12];
    return ReadHead(b, 12) && memcmp(b, "RIFF", 4) == 0 && memcmp(b + 8, "AVI ", 4) == 0;
}

bool CMediaTypeSniffer::IsMidi()
{
    BYTE b[16];
    return ReadHead(b, 16) && memcmp(b, "MThd", 4) == 0;
}

// A block passes on its RIFF and WAVE marks alone; a file must also lead to a data chunk that is
// not empty.
bool CMediaTypeSniffer::IsWave()
{
    BYTE head[20];
    if (!ReadHead(head, 20) || memcmp(head, "RIFF", 4) != 0 || memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    if (!m_bFileOpen)
        return true;
    // The chunks after the first: each is padded to an even length.
    UINT64 riffSize = LE32(head + 4);
    UINT64 first = LE32(head + 16);
    // The first chunk's body starts at 20 and is stepped over without a look at its type. A size
    // of 16 puts the next chunk at 36, a size of 17 at 38.
    UINT64 offset = 20 + first + (first & 1);
    // The form type (4) and the first chunk's header (8); that chunk's body is not counted.
    UINT64 count = 12;
    for (;;) {
        BYTE chunk[8];
        if (!ReadAt(offset, chunk, 8))
            return false;
        UINT64 size = LE32(chunk + 4);
        if (memcmp(chunk, "data", 4) == 0)
            return size != 0;
        if (size == 0)
            return false;
        UINT64 padded = size + (size & 1);
        // A chunk of 5 bytes is padded to 6 and adds 14, taking count from 12 to 26 and offset
        // from 36 to 50.
        count += padded + 8;
        if (count >= riffSize)
            return false;
        offset += 8 + padded;
    }
}

bool CMediaTypeSniffer::IsQuickTimeMovie()
{
    UINT64 length = DataLength();
    // Also keeps the memcmp below inside the block and length - 8 from wrapping in the loop.
    if (length < 8)
        return false;
    // A block may begin with the type itself, with no size word before it.
    if (!m_bFileOpen && memcmp(m_pBlock, "moov", 4) == 0)
        return true;
    UINT64 offset = 0;
    for (;;) {
        BYTE atom[16];
        if (!ReadAt(offset, atom, 8))
            return false;
        // Tested before the size, so a moov atom counts even if its size is 0 or runs past the
        // end.
        if (memcmp(atom + 4, "moov", 4) == 0)
            return true;
        UINT64 size = BE32(atom);
        if (size == 1) {
            // An extended size: the 64-bit size follows the type.
            if (!ReadAt(offset + 8, atom + 8, 8))
                return false;
            size = ((UINT64)BE32(atom + 8) << 32) | BE32(atom + 12);
        }
        if (size == 0 || size > length - offset)
            return false;
        // The next atom must lie further on and leave room for an 8-byte header, so the walk ends.
        // With 1000 bytes, a next of 992 is still read and 993 is not.
        UINT64 next = offset + size;
        if (next <= offset || next > length - 8)
            return false;
        offset = next;
    }
}
