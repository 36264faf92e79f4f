// The sound and picture fixtures as the shared sniffer and the sound tags see them.
#include "testutil.h"
#include <mediasniffer.h>
#include <soundtags.h>

// Checks how CMediaTypeSniffer, DetectMpegAudio and CSoundTagReader judge the fixtures. Wave files
// and pictures are told by the sniffer, MPEG audio by its own check, and the title, comment and
// track come from the tag reader once ReadFile has succeeded.
TEST(SoundFixtures, WaveAndMpegAudioAreRecognised)
{
    for (const char* name : {"plain.wav", "odd_chunk.wav"}) {
        CMediaTypeSniffer s;
        EXPECT_EQ(s.Identify(Fixture(name).c_str(), NULL, 0), CMediaTypeSniffer::MEDIA_WAVE) << name;
    }
    CMediaTypeSniffer s;
    // The sniffer has no kind for this MP3 and answers unknown; DetectMpegAudio is what recognises
    // it, and it must in turn refuse a wave file.
    EXPECT_EQ(s.Identify(Fixture("tagged.mp3").c_str(), NULL, 0), CMediaTypeSniffer::MEDIA_UNKNOWN);
    EXPECT_TRUE(DetectMpegAudio(Fixture("tagged.mp3").c_str()));
    EXPECT_FALSE(DetectMpegAudio(Fixture("plain.wav").c_str()));
    CSoundTagReader tags;
    ASSERT_TRUE(tags.ReadFile(Fixture("tagged.mp3").c_str()));
    const char* text;
    int length;
    ASSERT_TRUE(tags.GetTitle(&text, &length, CSoundTagReader::KIND_ID3V2));
    EXPECT_EQ(std::string(text, length), "Harbour bells");
    ASSERT_TRUE(tags.GetComment(&text, &length, CSoundTagReader::KIND_ID3V1));
    EXPECT_STREQ(text, "Recorded at dawn");
    EXPECT_EQ(tags.m_pId3v1->m_nTrack, 3);
}

TEST(SoundFixtures, PicturesAreSniffed)
{
    const struct { const char* name; WORD kind; } cases[] = {
        {"baseline.jpg", 6}, {"cmyk.jpg", 6}, {"bmp8rle.bmp", 4}, {"png_rgba.png", 5},
        {"picture.psd", 8}, {"plain.tif", 7}, {"exif.tif", 7}, {"lzw.tif", 0}, {"picture.gif", 0}};
    for (auto& c : cases) {
        CMediaTypeSniffer s;
        EXPECT_EQ(s.Identify(Fixture(c.name).c_str(), NULL, 0), c.kind) << c.name;
        Bytes data = ReadBytes(Fixture(c.name));
        // The same sniffer object is asked again, now with the bytes in memory, and must reach the
        // same kind.
        EXPECT_EQ(s.Identify(NULL, data.data(), (DWORD)data.size()), c.kind) << c.name;
    }
}
