// The tags of sound files and the MPEG audio check that the sound import
// plug-in uses for files the media sniffer does not know.
//
// CSoundTagReader reads both tags of one file or memory block: the 128-byte
// ID3 version 1 trailer and an ID3 version 2.2 or 2.3 tag at the start
// (2.4 tags are refused). Title, artist, album and comment come from the
// version 1 trailer when kind 1 is asked and the file has one, else from
// the version 2 frames.
//
// DetectMpegAudio tells MPEG audio by two consecutive frame headers at the
// start of the audio (after an ID3 version 2 tag of version 2.2 to 2.4, and
// its footer, when there is one).
#ifndef SOUNDTAGS_H
#define SOUNDTAGS_H

#include <windows.h>
#include <classlib/core.h>
#include <string>
#include <vector>

// The ID3 version 1 trailer, its texts NUL-terminated and without their
// trailing spaces.
class CId3v1Tag : public CObject {
public:
    enum { TRAILER_SIZE = 128, TRACK_FLAG = 256 };

    CId3v1Tag();
    // The last 128 bytes of the data; false unless they begin "TAG".
    bool Read(const BYTE* trailer);

    char m_szTitle[31];
    char m_szArtist[31];
    char m_szAlbum[31];
    char m_szYear[5];
    BYTE m_nGenre;
    char m_szComment[31];
    BYTE m_nTrack;             // 0 when the tag has none
    DWORD m_dwTrackFlag;       // TRACK_FLAG for a version 1.1 trailer
};

// One frame copied out of a tag's frames area.
class CId3v2Frame : public CObject {
public:
    CId3v2Frame();

    void SetVersion(WORD version) { m_wVersion = version; }
    // The header size of the stored version: 6 for 2.2, 10 for 2.3, 0 else.
    size_t HeaderSize() const;
    // Reads the frame at data; false for padding, a header that does not
    // fit or a frame longer than what remains. used: header plus content.
    bool Parse(const BYTE* data, size_t remaining, size_t* used);
    // The decoded content: the text of a text frame, the comment text of a
    // comment frame, the content of any other frame. The text stays the
    // frame's until it is parsed again.
    bool GetContent(const char** text, int* length);

    WORD m_wVersion;
    char m_szId[5];
    WORD m_wFlags;
    std::vector<BYTE> m_content;

private:
    std::string m_strDecoded;
};

// One ID3 version 2 tag.
class CId3v2Tag : public CObject {
public:
    enum { HEADER_SIZE = 10 };

    CId3v2Tag();
    ~CId3v2Tag();

    // The tag at the start of the file or block.
    bool ReadFile(HANDLE file);
    bool ReadMemory(const BYTE* data, size_t length);
    // The first frame of that id becomes the current frame.
    bool FindFrame(const char* id);
    CId3v2Frame& CurrentFrame() { return m_frame; }
    WORD Version() const { return m_wVersion; }

    BYTE m_header[HEADER_SIZE];
    WORD m_wVersion;

private:
    CId3v2Tag(const CId3v2Tag&);
    CId3v2Tag& operator=(const CId3v2Tag&);
    // Checks the header and sizes the frames area; false for a bad header.
    bool TakeHeader(const BYTE* header, DWORD* size);
    void FreeFrames();

    HGLOBAL m_hFrames;
    DWORD m_dwFramesSize;
    CId3v2Frame m_frame;
};

class CSoundTagReader : public CObject {
public:
    enum { KIND_ID3V1 = 1, KIND_ID3V2 = 2 };

    CSoundTagReader();
    ~CSoundTagReader();

    bool ReadFile(const char* path);
    bool ReadMemory(const BYTE* data, size_t length);

    // The text and its length; for kind 1 the version 1 field (length 30)
    // when there is a trailer, otherwise for kinds 1 and 2 the version 2
    // frame's text.
    bool GetTitle(const char** text, int* length, int kind);
    bool GetArtist(const char** text, int* length, int kind);
    bool GetAlbum(const char** text, int* length, int kind);
    bool GetComment(const char** text, int* length, int kind);

    bool m_bId3v1;
    CId3v1Tag* m_pId3v1;
    bool m_bId3v2;
    CId3v2Tag* m_pId3v2;

private:
    CSoundTagReader(const CSoundTagReader&);
    CSoundTagReader& operator=(const CSoundTagReader&);
    void Clear();
    bool GetText(const char* v1Field, const char* id23, const char* id22, const char** text,
                 int* length, int kind);
};

// One MPEG audio frame header.
struct MPEGAUDIOHEADER {
    int nVersion;          // 10 MPEG-1, 20 MPEG-2, 25 MPEG 2.5
    int nLayer;            // 1, 2 or 3
    bool bProtection;      // a CRC follows the header
    int nBitRate;          // bits per second
    int nSampleRate;       // Hz
    int nPadding;          // 0 or 1
    int nPrivate;
    int nChannelMode;      // 3: single channel
    int nFrameLength;      // bytes, header included
};

enum { MPEG_VERSION_1 = 10, MPEG_VERSION_2 = 20, MPEG_VERSION_25 = 25 };

// The four header bytes at b; false when they are no valid header.
bool ParseMpegAudioHeader(const BYTE* b, MPEGAUDIOHEADER* header);
// Whether the file is MPEG audio.
bool DetectMpegAudio(const char* path);

#endif
