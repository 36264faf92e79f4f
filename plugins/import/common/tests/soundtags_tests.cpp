// ID3 tags and MPEG audio detection over sound files made here byte by
// byte.
#include <gtest/gtest.h>
#include <soundtags.h>
#include <string>
#include <vector>
#include "testfiles.h"

namespace {


void Append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// Builds the 128-byte ID3v1 block that ends a sound file. Texts are copied to fixed offsets
// without a length check, so title, artist and comment must stay within 30 bytes or they run into
// the next field.
Bytes Trailer(const std::string& title, const std::string& artist, const std::string& comment,
              int track)
{
    // Spaces pad the fields, so the reader has to trim them: a title left blank must come back
    // empty.
    Bytes t(128, ' ');
    memcpy(&t[0], "TAG", 3);
    memcpy(&t[3], title.data(), title.size());
    memcpy(&t[33], artist.data(), artist.size());
    memcpy(&t[63], "Album", 5);
    memcpy(&t[93], "2024", 4);
    memcpy(&t[97], comment.data(), comment.size());
    // A zero at 125 and the track at 126 make it version 1.1 and leave 28 bytes of comment; track
    // 0 leaves all 30.
    if (track) {
        t[125] = 0;
        t[126] = (BYTE)track;
    }
    t[127] = 12;
    return t;
}

// A frame of version 2.3 (10-byte header) or 2.2 (6-byte header).
Bytes Frame(int version, const std::string& id, const Bytes& content)
{
    // The size is big-endian and counts the content alone. The id must have four characters for
    // version 3 and three otherwise; nothing here checks it.
    Bytes f;
    Append(f, id);
    size_t n = content.size();
    if (version == 3) {
        f.push_back((BYTE)(n >> 24));
        f.push_back((BYTE)(n >> 16));
        f.push_back((BYTE)(n >> 8));
        f.push_back((BYTE)n);
        f.push_back(0);
        f.push_back(0);
    } else {
        f.push_back((BYTE)(n >> 16));
        f.push_back((BYTE)(n >> 8));
        f.push_back((BYTE)n);
    }
    f.insert(f.end(), content.begin(), content.end());
    return f;
}

Bytes Latin(const std::string& s)
{
    // The leading 0 is the encoding byte for Latin-1. No zero ends the text; only the frame's size
    // does.
    Bytes b(1, 0);
    Append(b, s);
    return b;
}

Bytes Tag(int major, const std::vector<Bytes>& frames, size_t padding = 16)
{
    Bytes body;
    for (auto& f : frames)
        body.insert(body.end(), f.begin(), f.end());
    body.resize(body.size() + padding, 0);
    // The tag size leaves out the 10 header bytes and is written seven bits to a byte, high part
    // first: a body of 200 bytes gives 0, 0, 1, 72, since 128 + 72 = 200.
    size_t n = body.size();
    Bytes t = {'I', 'D', '3', (BYTE)major, 0, 0,
               (BYTE)((n >> 21) & 0x7F), (BYTE)((n >> 14) & 0x7F), (BYTE)((n >> 7) & 0x7F), (BYTE)(n & 0x7F)};
    t.insert(t.end(), body.begin(), body.end());
    return t;
}

// MPEG frames: each a header followed by zero bytes up to its length.
Bytes Frames(BYTE b1, BYTE b2, int length, int count)
{
    // length has to be the one b1 and b2 imply, as a reader finds the next header by it; 0xFB,
    // 0x90 goes with 417.
    Bytes b;
    for (int i = 0; i < count; ++i) {
        size_t at = b.size();
        b.resize(at + length, 0);
        b[at] = 0xFF;
        b[at + 1] = b1;
        b[at + 2] = b2;
        b[at + 3] = 0x40;
    }
    return b;
}


std::string Get(CSoundTagReader& r, bool (CSoundTagReader::*get)(const char**, int*, int), int kind)
{
    const char* text = NULL;
    int length = -1;
    if (!(r.*get)(&text, &length, kind))
        return "<none>";
    return std::string(text, strnlen(text, length));
}

}

TEST(SoundTags, VersionOneWinsOverVersionTwo)
{
    // The tag stands at the front and the trailer in the last 128 bytes. Kind 1 has to answer from
    // the trailer, kind 2 from the frames, and kind 3 gives nothing.
    Bytes file = Tag(3, {Frame(3, "TIT2", Latin("Frame title")), Frame(3, "TPE1", Latin("Frame artist"))});
    Bytes audio = Frames(0xFB, 0x90, 417, 3);
    file.insert(file.end(), audio.begin(), audio.end());
    Bytes trailer = Trailer("", "Trailer artist   ", "Comment", 7);
    file.insert(file.end(), trailer.begin(), trailer.end());
    for (int fromFile = 0; fromFile < 2; ++fromFile) {
        CSoundTagReader r;
        ASSERT_TRUE(fromFile ? r.ReadFile(WriteTestFile("both.mp3", file).c_str()) : r.ReadMemory(file.data(), file.size()));
        EXPECT_EQ(Get(r, &CSoundTagReader::GetTitle, 1), "");          // even an empty one
        EXPECT_EQ(Get(r, &CSoundTagReader::GetArtist, 1), "Trailer artist");
        EXPECT_EQ(Get(r, &CSoundTagReader::GetTitle, 2), "Frame title");
        EXPECT_EQ(Get(r, &CSoundTagReader::GetAlbum, 2), "<none>");
        EXPECT_EQ(Get(r, &CSoundTagReader::GetTitle, 3), "<none>");
        ASSERT_NE(r.m_pId3v1, nullptr);
        EXPECT_EQ(r.m_pId3v1->m_nTrack, 7);                           // version 1.1
        EXPECT_EQ(r.m_pId3v1->m_dwTrackFlag, 256u);
        EXPECT_STREQ(r.m_pId3v1->m_szComment, "Comment");
        EXPECT_STREQ(r.m_pId3v1->m_szYear, "2024");
        EXPECT_EQ(r.m_pId3v1->m_nGenre, 12);
    }
    // Without a track number the comment has all 30 bytes.
    CId3v1Tag v1;
    // The 30 characters fill bytes 97 to 126, so byte 125 is '2' and not the zero that marks a
    // track.
    ASSERT_TRUE(v1.Read(Trailer("T", "A", "abcdefghijklmnopqrstuvwxyz0123", 0).data()));
    EXPECT_STREQ(v1.m_szComment, "abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(v1.m_dwTrackFlag, 0u);
}

TEST(SoundTags, FramesOfVersionsTwoAndThree)
{
    // Encoding byte, language, a description ended by a zero, then the text, which alone is
    // expected back.
    Bytes comment = {0, 'e', 'n', 'g'};
    Append(comment, "abc");
    comment.push_back(0);
    Append(comment, "The comment");
    Bytes v22 = Tag(2, {Frame(2, "TT2", Latin("Title 22")), Frame(2, "TAL", Latin("Album 22")),
                        Frame(2, "TP1", Latin("Artist 22")), Frame(2, "COM", comment)});
    Bytes v23 = Tag(3, {Frame(3, "TALB", Latin("Album 23")), Frame(3, "COMM", comment)});
    // With 200 zeros behind the tag the last 128 bytes hold no trailer, so kind 1 must fall back
    // to the frames.
    v22.resize(v22.size() + 200, 0);
    v23.resize(v23.size() + 200, 0);
    CSoundTagReader r;
    ASSERT_TRUE(r.ReadMemory(v22.data(), v22.size()));
    EXPECT_EQ(Get(r, &CSoundTagReader::GetTitle, 1), "Title 22");
    EXPECT_EQ(Get(r, &CSoundTagReader::GetAlbum, 2), "Album 22");
    EXPECT_EQ(Get(r, &CSoundTagReader::GetArtist, 2), "Artist 22");
    EXPECT_EQ(Get(r, &CSoundTagReader::GetComment, 2), "The comment");
    ASSERT_TRUE(r.ReadFile(WriteTestFile("v23.mp3", v23).c_str()));
    EXPECT_EQ(Get(r, &CSoundTagReader::GetAlbum, 1), "Album 23");
    EXPECT_EQ(Get(r, &CSoundTagReader::GetComment, 2), "The comment");
    // The same reader held "Title 22" before; a new read has to drop the old texts.
    EXPECT_EQ(Get(r, &CSoundTagReader::GetTitle, 2), "<none>");

    // UTF-16 texts in either byte order, and a comment in UTF-16.
    Bytes le = {1, 0xFF, 0xFE, 'H', 0, 'i', 0, 0, 0};
    Bytes be = {1, 0xFE, 0xFF, 0, 'Y', 0, 'o', 0, 0};
    // Two zero bytes end the description here, and the text has a byte order mark of its own. It
    // ends with the frame.
    Bytes wideComment = {1, 'e', 'n', 'g', 0xFF, 0xFE, 'd', 0, 0, 0, 0xFF, 0xFE, 'O', 0, 'k', 0};
    Bytes wide = Tag(3, {Frame(3, "TIT2", le), Frame(3, "TPE1", be), Frame(3, "COMM", wideComment)});
    wide.resize(wide.size() + 200, 0);
    ASSERT_TRUE(r.ReadMemory(wide.data(), wide.size()));
    EXPECT_EQ(Get(r, &CSoundTagReader::GetTitle, 2), "Hi");
    EXPECT_EQ(Get(r, &CSoundTagReader::GetArtist, 2), "Yo");
    EXPECT_EQ(Get(r, &CSoundTagReader::GetComment, 2), "Ok");

    // A version 2.4 tag is refused; a frame longer than the tag ends the walk;
    // a comment without a description's end gives nothing.
    Bytes v24 = Tag(4, {Frame(3, "TIT2", Latin("x"))});
    v24.resize(v24.size() + 200, 0);
    EXPECT_FALSE(r.ReadMemory(v24.data(), v24.size()));
    Bytes longFrame = Tag(3, {Frame(3, "TIT2", Latin("Title"))}, 0);
    // Byte 17 is the low byte of the first frame's size, behind 10 bytes of tag header, 4 of id
    // and 3 higher size bytes. It now claims 127 bytes where the tag has 6 left, though the buffer
    // itself is long enough.
    longFrame[17] = 0x7F;
    longFrame.resize(longFrame.size() + 200, 0);
    ASSERT_TRUE(r.ReadMemory(longFrame.data(), longFrame.size()));
    EXPECT_EQ(Get(r, &CSoundTagReader::GetTitle, 2), "<none>");
    Bytes open = {0, 'e', 'n', 'g', 'a', 'b'};
    Bytes unended = Tag(3, {Frame(3, "COMM", open)}, 0);
    unended.resize(unended.size() + 200, 0);
    ASSERT_TRUE(r.ReadMemory(unended.data(), unended.size()));
    EXPECT_EQ(Get(r, &CSoundTagReader::GetComment, 2), "<none>");
}

TEST(SoundTags, MpegFrameHeaders)
{
    // Lengths follow 144 * bit rate / sample rate, cut to a whole number: 144 * 128000 / 44100
    // gives 417, plus 1 when padded. Layer 3 of versions 2 and 2.5 uses 72, so 64000 at 22050
    // gives 208. Layer 1 counts in units of 4 bytes: 12 * 288000 / 44100 gives 78, times 4 is 312.
    struct {
        BYTE b1, b2;
        int version, layer, bitRate, sampleRate, length;
    } cases[] = {
        {0xFB, 0x90, MPEG_VERSION_1, 3, 128000, 44100, 417},
        {0xFB, 0x92, MPEG_VERSION_1, 3, 128000, 44100, 418},   // padded
        {0xF5, 0x80, MPEG_VERSION_2, 2, 64000, 22050, 417},
        {0xFD, 0x94, MPEG_VERSION_1, 2, 160000, 48000, 480},
        {0xFF, 0x90, MPEG_VERSION_1, 1, 288000, 44100, 312},
        {0xF3, 0x80, MPEG_VERSION_2, 3, 64000, 22050, 208},
        {0xE3, 0x80, MPEG_VERSION_25, 3, 64000, 11025, 417},
    };
    for (auto& c : cases) {
        BYTE h[4] = {0xFF, c.b1, c.b2, 0xC0};
        MPEGAUDIOHEADER m;
        ASSERT_TRUE(ParseMpegAudioHeader(h, &m)) << std::hex << int(c.b1);
        EXPECT_EQ(m.nVersion, c.version);
        EXPECT_EQ(m.nLayer, c.layer);
        EXPECT_EQ(m.nBitRate, c.bitRate);
        EXPECT_EQ(m.nSampleRate, c.sampleRate);
        EXPECT_EQ(m.nFrameLength, c.length) << std::hex << int(c.b1) << " " << int(c.b2);
        EXPECT_EQ(m.nChannelMode, 3);
    }
    // One broken rule a row: first sync byte, sync bits in the second byte, reserved layer, bit
    // rate index 0, bit rate index 15, reserved sample rate index.
    const BYTE bad[][4] = {{0xFE, 0xFB, 0x90, 0}, {0xFF, 0xDB, 0x90, 0}, {0xFF, 0xF9, 0x90, 0},
                           {0xFF, 0xFB, 0x00, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xFF, 0xFB, 0x9C, 0}};
    MPEGAUDIOHEADER m;
    for (auto& b : bad)
        EXPECT_FALSE(ParseMpegAudioHeader(b, &m)) << std::hex << int(b[1]) << " " << int(b[2]);
}

TEST(SoundTags, MpegAudioDetection)
{
    Bytes plain = Frames(0xFB, 0x90, 417, 4);
    Bytes tagged = Tag(3, {Frame(3, "TIT2", Latin("T"))});
    tagged.insert(tagged.end(), plain.begin(), plain.end());
    Bytes tagged24 = tagged;
    tagged24[3] = 4;
    // A 2.4 tag with a footer: ten more bytes ("3DI" and the header's copy)
    // before the audio.
    Bytes footed24 = Tag(3, {Frame(3, "TIT2", Latin("T"))});
    footed24[3] = 4;
    // The tag's size field does not count the footer, so this flag alone tells that the audio
    // starts ten bytes later.
    footed24[5] |= 0x10;
    Bytes footer(footed24.begin(), footed24.begin() + 10);
    footer[0] = '3', footer[1] = 'D', footer[2] = 'I';
    footed24.insert(footed24.end(), footer.begin(), footer.end());
    footed24.insert(footed24.end(), plain.begin(), plain.end());
    Bytes tagged5 = tagged;
    tagged5[3] = 5;
    // Ten stray bytes come before the first header; audio must stand at the very start or right
    // behind a tag.
    Bytes late = Bytes(10, 0);
    late.insert(late.end(), plain.begin(), plain.end());
    // The second header stands exactly where the first frame ends and is valid by itself, yet this
    // mix of versions must be refused.
    Bytes mpeg25Second = Frames(0xFB, 0x90, 417, 1);
    Bytes second = Frames(0xE3, 0x80, 417, 2);
    mpeg25Second.insert(mpeg25Second.end(), second.begin(), second.end());
    Bytes cut = Bytes(plain.begin(), plain.begin() + 419);   // the second header is cut
    struct {
        const char* name;
        Bytes bytes;
        bool mpeg;
    } cases[] = {
        {"plain.mp3", plain, true},
        {"tagged.mp3", tagged, true},
        {"mpeg2.mp2", Frames(0xF5, 0x80, 417, 3), true},
        {"tagged24.mp3", tagged24, true},
        {"footed24.mp3", footed24, true},
        {"tagged25.mp3", tagged5, false},
        {"late.mp3", late, false},
        {"mpeg25_second.mp3", mpeg25Second, false},
        {"cut.mp3", cut, false},
        {"tiny.mp3", Bytes{0xFF, 0xFB}, false},
    };
    for (auto& c : cases)
        EXPECT_EQ(DetectMpegAudio(WriteTestFile(c.name, c.bytes).c_str()), c.mpeg) << c.name;
    EXPECT_FALSE(DetectMpegAudio("mediasniff_files\\missing.mp3"));
}
