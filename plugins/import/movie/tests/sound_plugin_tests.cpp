// SIP_Standard through the import manager: recognition, information and
// tags, and playing on the silent clock of a machine without sound output.
#include "msip_test.h"
#include <string.h>

namespace {

// Opens fixture sounds through the import manager and checks their information, their tag texts
// and their timing while they play. Open stores each handle that is not null, and TearDown closes
// them all before the base fixture finishes, because closing goes through the manager. The playing
// test compares the reported positions with the system tick count, so its limits leave room for a
// slow machine.
class SoundPlugin : public MediaPlugins {
protected:
    void TearDown() override
    {
        for (void* h : m_open)
            m_mgr->CloseSound(h);
        MediaPlugins::TearDown();
    }
    void* Open(const std::string& name)
    {
        void* h = m_mgr->OpenSound(Media(name).c_str(), nullptr, 0);
        if (h)
            m_open.push_back(h);
        return h;
    }
    std::vector<void*> m_open;
};

TEST_F(SoundPlugin, InformationOfEveryKind)
{
    // The format follows the coding, not the file type: mp3in.wav is a Wave file but reports 0,
    // the MP3 record. Mode 0 stands for two channels and 3 for one. The MIDI file has no sample
    // format to report, hence its zeros.
    struct {
        const char* name;
        DWORD format, length, bits, rate, mode;
    } cases[] = {
        {"pcm16.wav", 1, 3500, 16, 44100, 0},  {"pcm8.wav", 1, 2000, 8, 8000, 3},
        {"ulaw.wav", 1, 2000, 16, 8000, 3},    {"msadpcm.wav", 1, 2018, 16, 22050, 0},
        {"mp3in.wav", 0, 2025, 16, 44100, 0},  {"pcm96k.wav", 1, 2000, 16, 96000, 0},
        {"mpeg1_l3.mp3", 0, 2000, 16, 44100, 0}, {"tempo.mid", 2, 1500, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DWORD(PLGMEDIA_SOUND), m_mgr->IsSupported(PLGMEDIA_SOUND, Media(c.name).c_str(), nullptr, 0));
        void* h = Open(c.name);
        ASSERT_NE(nullptr, h);
        PLGSIP_SOUNDINFO si = {};
        ASSERT_TRUE(m_mgr->GetSoundInfo(h, &si));
        EXPECT_EQ(c.format, si.dwFormatID);
        EXPECT_EQ(c.length, si.dwLength);
        EXPECT_EQ(c.bits, si.dwBitsPerSample);
        EXPECT_EQ(c.rate, si.dwSampleRate);
        EXPECT_EQ(c.mode, si.dwChannelMode);
    }
    EXPECT_EQ(0u, m_mgr->IsSupported(PLGMEDIA_SOUND, Media("mjpeg_pcm.avi").c_str(), nullptr, 0));
    EXPECT_EQ(0u, m_mgr->IsSupported(PLGMEDIA_SOUND, Media("system.mpg").c_str(), nullptr, 0));
    // An MP3 behind a version 2.4 tag is a sound (its tag texts are not read).
    EXPECT_EQ(DWORD(PLGMEDIA_SOUND), m_mgr->IsSupported(PLGMEDIA_SOUND, Media("id3v24.mp3").c_str(), nullptr, 0));
    void* h = Open("id3v24.mp3");
    ASSERT_NE(nullptr, h);
    PLGSIP_SOUNDINFO si = {};
    ASSERT_TRUE(m_mgr->GetSoundInfo(h, &si));
    EXPECT_EQ(22050u, si.dwSampleRate);
    EXPECT_GT(si.dwLength, 900u);
}

TEST_F(SoundPlugin, TagTextsAndMemoryBlocks)
{
    void* h = Open("tagged.mp3");
    ASSERT_NE(nullptr, h);
    PLGSIP_SOUNDINFO si = {};
    ASSERT_TRUE(m_mgr->GetSoundInfo(h, &si));
    EXPECT_STREQ("Harbour Song", si.lpszTitle);
    EXPECT_STREQ("The Quay", si.lpszArtist);
    EXPECT_STREQ("Tides", si.lpszAlbum);
    EXPECT_STREQ("Recorded at dawn", si.lpszComment);
    void* w = Open("commented.wav");
    ASSERT_NE(nullptr, w);
    // The record is used again for another handle; the null title below shows that the call
    // overwrites the texts left from the MP3 file.
    ASSERT_TRUE(m_mgr->GetSoundInfo(w, &si));
    EXPECT_STREQ("Wave note", si.lpszComment);
    EXPECT_EQ(nullptr, si.lpszTitle);

    // A Wave block opens; an MP3 block is not taken.
    std::vector<BYTE> wav = ReadMedia("ulaw.wav"), mp3 = ReadMedia("mpeg1_l3.mp3");
    // This handle bypasses Open and is therefore closed by hand, while the vector that holds its
    // bytes is still alive.
    void* b = m_mgr->OpenSound(nullptr, wav.data(), (DWORD)wav.size());
    ASSERT_NE(nullptr, b);
    ASSERT_TRUE(m_mgr->GetSoundInfo(b, &si));
    EXPECT_EQ(2000u, si.dwLength);
    m_mgr->CloseSound(b);
    EXPECT_EQ(nullptr, m_mgr->OpenSound(nullptr, mp3.data(), (DWORD)mp3.size()));
}

TEST_F(SoundPlugin, PlaysItsLengthOnTheClock)
{
    void* h = Open("pcm8.wav");
    ASSERT_NE(nullptr, h);
    EXPECT_FALSE(m_mgr->SetSoundPlayPosition(h, 2100));
    // Starts at 7 so that the 0 checked below must come from the call, and shows that the refused
    // move to 2100 left the position alone.
    DWORD pos = 7;
    ASSERT_TRUE(m_mgr->GetSoundPlayPosition(h, &pos));
    EXPECT_EQ(0u, pos);
    PlayLog log;
    PLGSIP_SOUNDSTATUS st = {};
    DWORD start = GetTickCount();
    ASSERT_TRUE(m_mgr->PlaySound(h, PlayLog::Proc, (LONG_PTR)&log));
    // Asked before any message is dispatched: the playing state is already set when PlaySound
    // returns.
    ASSERT_TRUE(m_mgr->GetSoundStatus(h, &st));
    EXPECT_EQ(1u, st.dwPlaying);
    ASSERT_TRUE(PumpUntil([&] { return log.Ended(); }, 6000));
    DWORD took = GetTickCount() - start;
    // The sound lasts 2000 ms; the limits allow it to end 100 ms early or 600 ms late by the tick
    // count.
    EXPECT_GE(took, 1900u);
    EXPECT_LE(took, 2600u);
    EXPECT_EQ(2000u, log.calls.back().second);
    ASSERT_TRUE(m_mgr->GetSoundStatus(h, &st));
    EXPECT_EQ(0u, st.dwPlaying);

    // Stop and go to a time; Stop twice stops once.
    ASSERT_TRUE(m_mgr->SetSoundPlayPosition(h, 500));
    // Playing without a callback is allowed. From 500 ms, about 200 ms of pumping should end near
    // 700, inside the limits of 650 and 1200.
    ASSERT_TRUE(m_mgr->PlaySound(h, nullptr, 0));
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(m_mgr->StopSound(h));
    EXPECT_TRUE(m_mgr->StopSound(h));
    ASSERT_TRUE(m_mgr->GetSoundPlayPosition(h, &pos));
    EXPECT_GE(pos, 650u);
    EXPECT_LT(pos, 1200u);
    ASSERT_TRUE(m_mgr->GetSoundStatus(h, &st));
    EXPECT_EQ(0u, st.dwPlaying);
}

} // namespace
