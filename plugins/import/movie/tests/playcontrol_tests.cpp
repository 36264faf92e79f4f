// Volume and play rate as the movie and sound handles drive their movie
// controllers: the percent conversion both ways, the range of rates, and
// the refusals of a handle with no controller.
#include "msip_test.h"

TEST_F(MediaPlugins, SoundVolumeAndPlayRate)
{
    void* h = m_mgr->OpenSound(Media("pcm8.wav").c_str(), nullptr, 0);
    ASSERT_NE(nullptr, h);
    const struct {
        int set, got;   // percent; the controller keeps percent * 255 / 100 in 8 bits
    } volumes[] = {{100, 100}, {50, 49}, {0, 0}};
    for (const auto& v : volumes) {
        int volume = -1;
        EXPECT_TRUE(m_mgr->SetSoundVolume(h, v.set)) << v.set;
        ASSERT_TRUE(m_mgr->GetSoundVolume(h, &volume));
        EXPECT_EQ(v.got, volume) << v.set;
    }
    float rate = 0;
    ASSERT_TRUE(m_mgr->GetSoundSpeedRate(h, &rate));
    EXPECT_EQ(1.0f, rate);
    const struct {
        float set;
        bool ok;
        float kept;     // the rate afterwards
    } rates[] = {{2.0f, true, 2.0f}, {0.5f, true, 0.5f}, {0.0f, false, 0.5f}, {-1.0f, false, 0.5f},
                 {32768.0f, false, 0.5f}, {32767.0f, true, 32767.0f}};
    for (const auto& r : rates) {
        EXPECT_EQ(r.ok, m_mgr->SetSoundSpeedRate(h, r.set)) << r.set;
        ASSERT_TRUE(m_mgr->GetSoundSpeedRate(h, &rate));
        EXPECT_EQ(r.kept, rate) << r.set;
    }
    EXPECT_FALSE(m_mgr->GetSoundSpeedRate(h, nullptr));
    EXPECT_FALSE(m_mgr->GetSoundVolume(h, nullptr));
    m_mgr->CloseSound(h);
}

TEST_F(MediaPlugins, MovieWithoutPlayingWindowRefusesVolumeAndRate)
{
    void* h = m_mgr->OpenMovie(Media("mjpeg_pcm.mov").c_str(), nullptr, 0);
    ASSERT_NE(nullptr, h);
    int volume = -1;
    float rate = -1;
    EXPECT_FALSE(m_mgr->GetMovieVolume(h, &volume));
    EXPECT_FALSE(m_mgr->SetMovieVolume(h, 50));
    EXPECT_FALSE(m_mgr->GetMovieSpeedRate(h, &rate));
    EXPECT_FALSE(m_mgr->SetMovieSpeedRate(h, 2.0f));
    EXPECT_EQ(-1, volume);
    EXPECT_EQ(-1.0f, rate);
    m_mgr->CloseMovie(h);
}
