// CMediaTypeSniffer: the media kind of a file or of a block of file data,
// told by magic numbers and a few structural markers at the start of the
// data. Nothing is decoded. Every media import plug-in that carries it
// creates one sniffer per question:
//
//     CMediaTypeSniffer sniffer;
//     WORD kind = sniffer.Identify(path, NULL, 0);       // a file
//     WORD kind = sniffer.Identify(NULL, data, size);    // a memory block
//
// A path that cannot be opened falls back to the block when one is given;
// with neither, the answer is MEDIA_NOTHING. The file is opened once,
// read-only with reading and writing shared, and is closed again before
// Identify returns. No exception leaves Identify.
//
// Link the static library "mediasniff" (it brings tagread2, which reads the
// TIFF header, and the class library).
#ifndef MEDIASNIFFER_H
#define MEDIASNIFFER_H

#include <windows.h>
#include <classlib/core.h>

class CMediaTypeSniffer {
public:
    // The codes Identify answers; 10 to 16 are never produced.
    enum {
        MEDIA_UNKNOWN = 0,
        MEDIA_AVI = 1,
        MEDIA_WAVE = 2,
        MEDIA_MIDI = 3,
        MEDIA_BMP = 4,
        MEDIA_PNG = 5,
        MEDIA_JPEG = 6,
        MEDIA_TIFF = 7,          // a TIFF whose first IFD says it is not LZW-compressed
        MEDIA_PHOTOSHOP = 8,
        MEDIA_QUICKTIME = 9,
        MEDIA_CAMERARAW = 17,    // ".krf"
        MEDIA_NOTHING = 0xFFFF,  // the path could not be opened and no block was given
    };

    CMediaTypeSniffer();
    ~CMediaTypeSniffer();

    // The tests run in this order, the first match answering: TIFF, JPEG,
    // BMP, PNG, Photoshop, camera raw, AVI, QuickTime, Wave, MIDI.
    WORD Identify(const char* path, const BYTE* block, DWORD size);
    // Closes the file and forgets path and block.
    void Reset();

    // TIFF through the tag library: the file mapped (or the block when no
    // file can be mapped) must be a TIFF whose first IFD has a Compression
    // entry other than 5 (LZW).
    static bool IsTiffNotLzw(const char* path, const BYTE* block, DWORD size);

    // The single tests on what Identify stored (file mode when the file is
    // open, else block mode).
    bool IsJpeg();
    bool IsBmp();
    bool IsPng();
    bool IsPhotoshop();
    bool IsCameraRaw();
    bool IsAvi();
    bool IsQuickTimeMovie();
    bool IsWave();
    bool IsMidi();

private:
    CMediaTypeSniffer(const CMediaTypeSniffer&);
    CMediaTypeSniffer& operator=(const CMediaTypeSniffer&);

    UINT64 DataLength() const;
    // Exactly n bytes at offset, from the file or the block.
    bool ReadAt(UINT64 offset, void* buffer, DWORD n) const;
    // The first n bytes, when the data is at least n bytes long.
    bool ReadHead(void* buffer, DWORD n) const;
    WORD Finish(WORD code);

    CString m_strPath;
    const BYTE* m_pBlock;
    DWORD m_dwBlockSize;
    HANDLE m_hFile;
    bool m_bFileOpen;
};

#endif
