// ID3 version 1 and 2 tags and the MPEG audio frame-header check.
#include "soundtags.h"
#include "textconv.h"
#include <string.h>

namespace {

// Joins four bytes of seven bits each, high byte first. The top bit of each byte is masked off, so
// 00 00 02 01 gives 2 * 128 + 1 = 257 and the result stays below 2^28.
DWORD Synchsafe(const BYTE* p)
{
    return ((DWORD)(p[0] & 0x7F) << 21) | ((DWORD)(p[1] & 0x7F) << 14) | ((DWORD)(p[2] & 0x7F) << 7) |
           (DWORD)(p[3] & 0x7F);
}

// Copies n bytes into a buffer of n + 1, ends it there and drops trailing
// spaces.
void CopyField(char* out, const BYTE* in, size_t n)
{
    // The caller's buffer must hold n + 1 bytes, as the 31-byte fields do for n = 30. A zero
    // inside the field is copied as it is and ends the text early for C string readers.
    memcpy(out, in, n);
    out[n] = 0;
    // Zeros are dropped along with spaces, so padding that mixes the two is removed completely.
    for (size_t i = n; i > 0 && (out[i - 1] == ' ' || out[i - 1] == 0); --i)
        out[i - 1] = 0;
}

// The offset is absolute, so callers need not care where an earlier read left the file pointer.
// Fewer than n bytes, as at the end of the file, counts as failure.
bool ReadExactly(HANDLE file, UINT64 offset, void* buffer, DWORD n)
{
    LARGE_INTEGER to;
    to.QuadPart = (LONGLONG)offset;
    DWORD got = 0;
    return SetFilePointerEx(file, to, NULL, FILE_BEGIN) && ::ReadFile(file, buffer, n, &got, NULL) &&
           got == n;
}

// An empty file and a failed query both give 0, which callers refuse as too short.
UINT64 FileLength(HANDLE file)
{
    LARGE_INTEGER size;
    return GetFileSizeEx(file, &size) && size.QuadPart > 0 ? (UINT64)size.QuadPart : 0;
}

// Failure, including a null or empty path, is INVALID_HANDLE_VALUE and not NULL, so callers must
// compare with that. The caller closes the handle.
HANDLE OpenShared(const char* path)
{
    if (!path || !*path)
        return INVALID_HANDLE_VALUE;
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, NULL);
}

// UTF-16 text with or without a byte-order mark (little-endian without one).
std::string FromUtf16(const BYTE* p, size_t bytes)
{
    bool big = false;
    // The mark is stripped so that it does not become a character of the text: FF FE 41 00 is
    // decoded as the little-endian pair 41 00.
    if (bytes >= 2 && ((p[0] == 0xFE && p[1] == 0xFF) || (p[0] == 0xFF && p[1] == 0xFE))) {
        big = p[0] == 0xFE;
        p += 2;
        bytes -= 2;
    }
    return Utf16ToMultiByte(p, bytes, big);
}

// Where the text ends: the first zero (a zero pair at an even place for
// UTF-16); npos when it does not end inside.
size_t TextEnd(const BYTE* p, size_t bytes, bool wide)
{
    if (!wide) {
        const void* z = memchr(p, 0, bytes);
        return z ? (size_t)((const BYTE*)z - p) : std::string::npos;
    }
    // Stepping by two keeps zeros of neighbouring characters apart. In 41 00 00 01 the two zeros
    // in the middle belong to different characters and do not end the text.
    for (size_t i = 0; i + 1 < bytes; i += 2)
        if (!p[i] && !p[i + 1])
            return i;
    return std::string::npos;
}

// The bytes are taken over unconverted up to the first zero, or all of them when there is none.
std::string Latin1(const BYTE* p, size_t bytes)
{
    size_t end = TextEnd(p, bytes, false);
    return std::string((const char*)p, end == std::string::npos ? bytes : end);
}

}

// ID3 version 1 ------------------------------------------------------------

CId3v1Tag::CId3v1Tag()
    : m_nGenre(0), m_nTrack(0), m_dwTrackFlag(0)
{
    m_szTitle[0] = m_szArtist[0] = m_szAlbum[0] = m_szYear[0] = m_szComment[0] = 0;
}

// The trailer has fixed places: title at 3, artist at 33, album at 63, year at 93, comment at 97
// and genre at 127. The block must be 128 bytes long, since only the "TAG" mark is checked here.
bool CId3v1Tag::Read(const BYTE* t)
{
    if (!t || memcmp(t, "TAG", 3) != 0)
        return false;
    CopyField(m_szTitle, t + 3, 30);
    CopyField(m_szArtist, t + 33, 30);
    CopyField(m_szAlbum, t + 63, 30);
    memcpy(m_szYear, t + 93, 4);
    m_szYear[4] = 0;
    // A zero at 125 followed by a non-zero byte marks a version 1.1 trailer, whose comment is two
    // bytes shorter. With 0 and 7 there, the comment has 28 bytes and the track is 7; otherwise
    // all 30 bytes are comment.
    if (t[125] == 0 && t[126] != 0) {
        CopyField(m_szComment, t + 97, 28);
        m_nTrack = t[126];
        m_dwTrackFlag = TRACK_FLAG;
    } else {
        CopyField(m_szComment, t + 97, 30);
        m_nTrack = 0;
        m_dwTrackFlag = 0;
    }
    m_nGenre = t[127];
    return true;
}

// ID3 version 2 frames ----------------------------------------------------

CId3v2Frame::CId3v2Frame()
    : m_wVersion(0), m_wFlags(0)
{
    m_szId[0] = 0;
}

// The version word is the major number times 256 plus the revision. For a version it does not
// list, the 0 makes Parse refuse every frame.
size_t CId3v2Frame::HeaderSize() const
{
    return m_wVersion == 0x0300 ? 10 : m_wVersion == 0x0200 ? 6 : 0;
}

bool CId3v2Frame::Parse(const BYTE* p, size_t remaining, size_t* used)
{
    size_t header = HeaderSize();
    if (!header || remaining < header)
        return false;
    size_t idLength = header == 10 ? 4 : 3;
    size_t size;
    // Frame sizes are plain big-endian numbers with eight bits a byte, unlike the tag's own size:
    // 00 00 02 01 is 513 here, where Synchsafe gives 257.
    if (header == 10)
        size = ((size_t)p[4] << 24) | ((size_t)p[5] << 16) | ((size_t)p[6] << 8) | p[7];
    else
        size = ((size_t)p[3] << 16) | ((size_t)p[4] << 8) | p[5];
    // A zero where the id should start is padding after the last frame. The subtraction cannot
    // wrap because remaining was checked against the header above, and the size must pass before
    // the content is copied.
    if (!p[0] || size > remaining - header)
        return false;
    memcpy(m_szId, p, idLength);
    m_szId[idLength] = 0;
    m_wFlags = header == 10 ? (WORD)((p[8] << 8) | p[9]) : 0;
    // The content is copied, so the frame stays usable after FindFrame unlocks the tag's memory.
    m_content.assign(p + header, p + header + size);
    m_strDecoded.clear();
    *used = header + size;
    return true;
}

// Only the first letter of the id picks the layout: T is read as text, C as a comment, the rest as
// raw bytes. The text returned points into m_strDecoded, so the next Parse or GetContent on this
// frame invalidates it.
bool CId3v2Frame::GetContent(const char** text, int* length)
{
    if (!text || !length)
        return false;
    const BYTE* c = m_content.data();
    size_t n = m_content.size();
    if (m_szId[0] == 'T' || m_szId[0] == 'C') {
        if (n < 1)
            return false;
        // The first content byte names the encoding. Zero means single-byte text; any other value
        // is treated as UTF-16.
        bool wide = c[0] != 0;
        const BYTE* body = c + 1;
        size_t rest = n - 1;
        if (m_szId[0] == 'C') {
            // Language, a short description ended by a zero, the text.
            if (rest < 3)
                return false;
            body += 3;
            rest -= 3;
            // For the content 00 "eng" 00 "Hi", three bytes are left after the language, the empty
            // description ends at 0, one byte is skipped and "Hi" remains. Without an end to the
            // description the text cannot be located, so the call fails.
            size_t end = TextEnd(body, rest, wide);
            if (end == std::string::npos)
                return false;
            size_t skip = end + (wide ? 2 : 1);
            body += skip;
            rest -= skip;
        }
        m_strDecoded = wide ? FromUtf16(body, rest) : Latin1(body, rest);
        // Once decoded, the content holds the text as an ISO-8859-1 frame.
        if (wide && m_szId[0] == 'T') {
            // The leading zero is the new encoding byte. A later GetContent on the same frame then
            // takes the single-byte path instead of decoding converted text as UTF-16.
            m_content.assign(1, 0);
            m_content.insert(m_content.end(), m_strDecoded.begin(), m_strDecoded.end());
            m_content.push_back(0);
        }
    } else {
        // Raw content may hold zeros, so the returned length counts and not the first NUL.
        m_strDecoded.assign((const char*)c, n);
    }
    *text = m_strDecoded.c_str();
    *length = (int)m_strDecoded.size();
    return true;
}

// ID3 version 2 tags ------------------------------------------------------

CId3v2Tag::CId3v2Tag()
    : m_wVersion(0), m_hFrames(NULL), m_dwFramesSize(0)
{
    memset(m_header, 0, sizeof m_header);
}

CId3v2Tag::~CId3v2Tag()
{
    FreeFrames();
}

// Clearing the handle and size makes repeated calls harmless and makes FindFrame refuse until a
// read succeeds.
void CId3v2Tag::FreeFrames()
{
    if (m_hFrames)
        GlobalFree(m_hFrames);
    m_hFrames = NULL;
    m_dwFramesSize = 0;
}

// The size given back leaves out the ten header bytes. Header and version are stored before the
// frames are read, so a set version does not prove a loaded tag; m_hFrames does.
bool CId3v2Tag::TakeHeader(const BYTE* h, DWORD* size)
{
    if (memcmp(h, "ID3", 3) != 0)
        return false;
    WORD version = (WORD)((h[3] << 8) | h[4]);
    // A 2.4 tag arrives as 0x0400 and is refused. Lower versions pass, but FindFrame searches only
    // 0x0300 and 0x0200.
    if (version > 0x0300)
        return false;
    memcpy(m_header, h, HEADER_SIZE);
    m_wVersion = version;
    *size = Synchsafe(h + 6);
    return true;
}

bool CId3v2Tag::ReadFile(HANDLE file)
{
    FreeFrames();
    BYTE h[HEADER_SIZE];
    DWORD size;
    if (!ReadExactly(file, 0, h, HEADER_SIZE) || !TakeHeader(h, &size))
        return false;
    // This keeps a damaged size, which can reach 268435455, from causing a huge allocation. A size
    // that fits the file but not what follows the header fails in the read below.
    if ((UINT64)size > FileLength(file))
        return false;
    // A movable block of zero bytes could not be locked, so an empty tag gets one byte.
    // m_dwFramesSize still becomes 0, and no frame is found in it.
    m_hFrames = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
    if (!m_hFrames)
        return false;
    BYTE* p = (BYTE*)GlobalLock(m_hFrames);
    bool ok = p && ReadExactly(file, HEADER_SIZE, p, size);
    if (p)
        GlobalUnlock(m_hFrames);
    if (!ok) {
        FreeFrames();
        return false;
    }
    m_dwFramesSize = size;
    return true;
}

bool CId3v2Tag::ReadMemory(const BYTE* data, size_t length)
{
    FreeFrames();
    DWORD size;
    // The length test must come first: TakeHeader reads ten bytes, and the subtraction would wrap
    // for a shorter block.
    if (!data || length < HEADER_SIZE || !TakeHeader(data, &size) || size > length - HEADER_SIZE)
        return false;
    m_hFrames = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
    BYTE* p = m_hFrames ? (BYTE*)GlobalLock(m_hFrames) : NULL;
    if (!p) {
        FreeFrames();
        return false;
    }
    memcpy(p, data + HEADER_SIZE, size);
    GlobalUnlock(m_hFrames);
    m_dwFramesSize = size;
    return true;
}

// Each search starts at the first frame and parses into the one m_frame, so it overwrites the
// current frame even when the id is not found.
bool CId3v2Tag::FindFrame(const char* id)
{
    if (!id || !m_hFrames || (m_wVersion != 0x0300 && m_wVersion != 0x0200))
        return false;
    const BYTE* area = (const BYTE*)GlobalLock(m_hFrames);
    if (!area)
        return false;
    size_t at = 0;
    if (m_wVersion == 0x0300 && (m_header[5] & 0x40)) {
        // The extended header: its size, then those bytes.
        at = m_dwFramesSize >= 4 ? (size_t)Synchsafe(area) + 4 : m_dwFramesSize + (size_t)1;
    }
    bool found = false;
    m_frame.SetVersion(m_wVersion);
    size_t used;
    // The position is tested before the subtraction, so an extended header reaching past the area
    // ends the search at once. Padding or a damaged frame ends it too, as the next frame can then
    // not be located.
    while (at < m_dwFramesSize && m_frame.Parse(area + at, m_dwFramesSize - at, &used)) {
        if (strcmp(m_frame.m_szId, id) == 0) {
            found = true;
            break;
        }
        at += used;
    }
    GlobalUnlock(m_hFrames);
    return found;
}

// Both tags of a file -----------------------------------------------------

CSoundTagReader::CSoundTagReader()
    : m_bId3v1(false), m_pId3v1(NULL), m_bId3v2(false), m_pId3v2(NULL)
{
}

CSoundTagReader::~CSoundTagReader()
{
    Clear();
}

// Every read starts here, so texts obtained from an earlier file or block are no longer valid
// after it.
void CSoundTagReader::Clear()
{
    delete m_pId3v1;
    delete m_pId3v2;
    m_pId3v1 = NULL;
    m_pId3v2 = NULL;
    m_bId3v1 = m_bId3v2 = false;
}

bool CSoundTagReader::ReadFile(const char* path)
{
    Clear();
    HANDLE file = OpenShared(path);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    UINT64 length = FileLength(file);
    // This also keeps the trailer offset below from wrapping. A file under 128 bytes is refused
    // even if it starts with "ID3", while ReadMemory does try such a short block.
    if (length <= 2 || length < CId3v1Tag::TRAILER_SIZE) {
        CloseHandle(file);
        return false;
    }
    BYTE head[3];
    if (ReadExactly(file, 0, head, 3) && memcmp(head, "ID3", 3) == 0) {
        m_pId3v2 = new CId3v2Tag;
        m_bId3v2 = m_pId3v2->ReadFile(file);
    }
    BYTE trailer[CId3v1Tag::TRAILER_SIZE];
    if (ReadExactly(file, length - CId3v1Tag::TRAILER_SIZE, trailer, sizeof trailer) &&
        memcmp(trailer, "TAG", 3) == 0) {
        m_pId3v1 = new CId3v1Tag;
        m_bId3v1 = m_pId3v1->Read(trailer);
    }
    CloseHandle(file);
    // A tag that failed to read is dropped, so each pointer is non-null exactly when its flag is
    // set. GetText relies on that.
    if (!m_bId3v2) {
        delete m_pId3v2;
        m_pId3v2 = NULL;
    }
    if (!m_bId3v1) {
        delete m_pId3v1;
        m_pId3v1 = NULL;
    }
    return m_bId3v1 || m_bId3v2;
}

bool CSoundTagReader::ReadMemory(const BYTE* data, size_t length)
{
    Clear();
    if (!data || length <= 2)
        return false;
    if (length >= 3 && memcmp(data, "ID3", 3) == 0) {
        m_pId3v2 = new CId3v2Tag;
        m_bId3v2 = m_pId3v2->ReadMemory(data, length);
        if (!m_bId3v2) {
            delete m_pId3v2;
            m_pId3v2 = NULL;
        }
    }
    if (length >= CId3v1Tag::TRAILER_SIZE) {
        const BYTE* trailer = data + length - CId3v1Tag::TRAILER_SIZE;
        if (memcmp(trailer, "TAG", 3) == 0) {
            m_pId3v1 = new CId3v1Tag;
            m_bId3v1 = m_pId3v1->Read(trailer);
            if (!m_bId3v1) {
                delete m_pId3v1;
                m_pId3v1 = NULL;
            }
        }
    }
    return m_bId3v1 || m_bId3v2;
}

// Version 2 texts all live in the tag's single current frame, so a GetArtist answered from it
// invalidates the text of an earlier GetTitle. Version 1 texts last until the next read.
bool CSoundTagReader::GetText(const char* v1Field, const char* id23, const char* id22,
                              const char** text, int* length, int kind)
{
    if (!text || !length)
        return false;
    if (kind == KIND_ID3V1 && m_bId3v1) {
        *text = v1Field;
        *length = 30;
        return true;
    }
    if ((kind != KIND_ID3V1 && kind != KIND_ID3V2) || !m_bId3v2)
        return false;
    // Version 2.2 frame ids have three letters and 2.3 ids four, so the same field is searched
    // under a different name.
    const char* id = m_pId3v2->Version() == 0x0200 ? id22 : id23;
    return m_pId3v2->FindFrame(id) && m_pId3v2->CurrentFrame().GetContent(text, length);
}

bool CSoundTagReader::GetTitle(const char** text, int* length, int kind)
{
    // The pointer is evaluated before GetText checks the flags, so a missing trailer must be
    // caught here.
    return GetText(m_pId3v1 ? m_pId3v1->m_szTitle : NULL, "TIT2", "TT2", text, length, kind);
}

bool CSoundTagReader::GetArtist(const char** text, int* length, int kind)
{
    return GetText(m_pId3v1 ? m_pId3v1->m_szArtist : NULL, "TPE1", "TP1", text, length, kind);
}

bool CSoundTagReader::GetAlbum(const char** text, int* length, int kind)
{
    return GetText(m_pId3v1 ? m_pId3v1->m_szAlbum : NULL, "TALB", "TAL", text, length, kind);
}

bool CSoundTagReader::GetComment(const char** text, int* length, int kind)
{
    return GetText(m_pId3v1 ? m_pId3v1->m_szComment : NULL, "COMM", "COM", text, length, kind);
}

// MPEG audio --------------------------------------------------------------

bool ParseMpegAudioHeader(const BYTE* b, MPEGAUDIOHEADER* h)
{
    // Kilobits per second, one row for each version and layer group. Columns 0 and 15 are
    // placeholders, as those indexes are refused below.
    static const int kBitRates[5][16] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // 1, I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // 1, II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // 1, III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // 2, I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},          // 2, II/III
    };
    static const int kSampleRates[3][3] = {
        {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    if (!b || !h || b[0] != 0xFF)
        return false;
    MPEGAUDIOHEADER r = {};
    // The sync pattern runs into the second byte. From F0 up, bit 3 tells MPEG-1 from MPEG-2; E0
    // to EF is taken as MPEG 2.5.
    if (b[1] >= 0xF0)
        r.nVersion = (b[1] & 0x08) ? MPEG_VERSION_1 : MPEG_VERSION_2;
    else if (b[1] >= 0xE0)
        r.nVersion = MPEG_VERSION_25;
    else
        return false;
    // The layer is stored in reverse, 3 for layer 1 down to 1 for layer 3. FB holds 1 here and
    // gives layer 3; 0 is refused.
    int layerBits = (b[1] >> 1) & 3;
    if (!layerBits)
        return false;
    r.nLayer = 4 - layerBits;
    r.bProtection = (b[1] & 1) == 0;
    int rateIndex = b[2] >> 4, sampleIndex = (b[2] >> 2) & 3;
    // Refusing these indexes also keeps the sample rate lookup inside its table and both rates
    // above zero for the division below.
    if (rateIndex == 0 || rateIndex == 15 || sampleIndex == 3)
        return false;
    r.nPadding = (b[2] >> 1) & 1;
    r.nPrivate = b[2] & 1;
    r.nChannelMode = b[3] >> 6;
    // MPEG-1 has a row for each layer (0 to 2). The other versions share row 3 for layer 1 and row
    // 4 for layers 2 and 3.
    int table = r.nVersion == MPEG_VERSION_1 ? r.nLayer - 1 : (r.nLayer == 1 ? 3 : 4);
    r.nBitRate = kBitRates[table][rateIndex] * 1000;
    r.nSampleRate = kSampleRates[r.nVersion == MPEG_VERSION_1 ? 0 : r.nVersion == MPEG_VERSION_2 ? 1 : 2]
                                [sampleIndex];
    // Layer 1 counts in four-byte slots, so the division is truncated before the multiplication.
    // For FF FB 90 00, MPEG-1 layer 3 at 128000 bits and 44100 Hz, the length is 144 * 128000 /
    // 44100 = 417 bytes without padding.
    if (r.nLayer == 1)
        r.nFrameLength = (12 * r.nBitRate / r.nSampleRate + r.nPadding) * 4;
    else if (r.nLayer == 2 || r.nVersion == MPEG_VERSION_1)
        r.nFrameLength = 144 * r.nBitRate / r.nSampleRate + r.nPadding;
    else
        r.nFrameLength = 72 * r.nBitRate / r.nSampleRate + r.nPadding;
    *h = r;
    return true;
}

bool DetectMpegAudio(const char* path)
{
    HANDLE file = OpenShared(path);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool detected = false;
    UINT64 length = FileLength(file);
    BYTE head[CId3v2Tag::HEADER_SIZE];
    UINT64 start = 0;
    bool ok = length > 2 && ReadExactly(file, 0, head, 3);
    if (ok && memcmp(head, "ID3", 3) == 0) {
        // Only the tag's length matters here, so a version 2.4 tag (which the
        // tag reader leaves unread) is stepped over like the older ones;
        // refusing it would take most of today's MP3 files for non-sound.
        ok = length > CId3v2Tag::HEADER_SIZE - 1 && ReadExactly(file, 0, head, CId3v2Tag::HEADER_SIZE) &&
             head[3] >= 2 && head[3] <= 4;
        // The size excludes the header, so size bytes 00 00 02 01 put the audio at 10 + 257 = 267.
        start = CId3v2Tag::HEADER_SIZE + (UINT64)Synchsafe(head + 6);
        if (ok && head[3] == 4 && (head[5] & 0x10))
            start += CId3v2Tag::HEADER_SIZE;   // the 2.4 footer repeats the header
    } else if (ok) {
        ok = length > 3;
    }
    if (ok && start < length) {
        BYTE bytes[1024];
        // Both headers must lie within these first 1024 bytes, so a first frame longer than 1020
        // bytes is not detected.
        DWORD n = (DWORD)(length - start < sizeof bytes ? length - start : sizeof bytes);
        // One header can match by chance in other data, so a second must follow exactly where the
        // first frame ends, at byte 417 for a 417-byte frame. The second must be MPEG-1 or MPEG-2;
        // a 2.5 header there answers false.
        MPEGAUDIOHEADER first, second;
        if (n >= 4 && ReadExactly(file, start, bytes, n) && ParseMpegAudioHeader(bytes, &first) &&
            first.nFrameLength > 0 && (DWORD)first.nFrameLength < n &&
            (DWORD)first.nFrameLength + 4 <= n && ParseMpegAudioHeader(bytes + first.nFrameLength, &second))
            detected = second.nVersion == MPEG_VERSION_1 || second.nVersion == MPEG_VERSION_2;
    }
    CloseHandle(file);
    return detected;
}
