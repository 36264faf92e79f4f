// The sound player: time texts, playing one sound after another in the same
// window, pause and stop, a file no plug-in opens, and the volume popup that
// stores its level for the next sound.
#include <gtest/gtest.h>
#include <kemuifrw/sound.h>
#include <kemuifrw/global.h>
#include <kemlwapi.h>
#include <plghub1.h>
#include "album_ui.h"
#include "wave_fixture.h"
#include <fstream>
#include <string>

namespace {

void Save(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

void WriteWave(const std::string& path, DWORD ms)
{
    Save(path, SilentWave(ms));
}

void SetStoredVolume(DWORD level)
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    KemSetRegValue(HKEY_CURRENT_USER, key, "Volume", level);
}

CMediaImportPlgMgr* Manager()
{
    return CPlgSupervisor::GetInstance()->GetMediaImportPlgMgrPtr(INFINITE);
}

TEST(SoundTime, TextsAndCallback)
{
    struct Case {
        DWORD ms;
        const char* text;
    } cases[] = {{0, "00:00:00"}, {4000, "00:00:04"}, {3723000, "01:02:03"}, {3599999, "00:59:59"},
                 {100 * 3600000u, "100:00:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(Str(CSoundTimeWnd::TimeText(c.ms)), c.text) << c.ms;
    CSoundTimeWnd display;
    EXPECT_EQ(CKemSoundPlayerDlg::PlayProc(4000, 3723000, (LONG_PTR)&display), 0);
    EXPECT_EQ(display.m_dwPosition, 4000u);
    EXPECT_EQ(display.m_dwLength, 3723000u);
}

struct SoundPlayer : AlbumWindowTest {
    void SetUp() override
    {
        OpenWorld(400, 300);
        SetStoredVolume(100);
        WriteWave(env.Path("one.wav"), 3000);
        WriteWave(env.Path("two.wav"), 5000);
        env.File("bad.wav", "RIFF....not a wave at all");
    }
};

TEST_F(SoundPlayer, PlaysOneSoundAfterAnotherInOneWindow)
{
    CKemSoundPlayerDlg player(nullptr);
    ASSERT_TRUE(player.Play(env.Path("one.wav").c_str(), frame));
    HWND window = player.m_hWnd;
    ASSERT_TRUE(::IsWindowVisible(window));
    CRect r;
    player.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 304);
    EXPECT_EQ(r.Height(), 68);
    CString title;
    player.GetWindowText(title);
    EXPECT_EQ(Str(title), "Sound Player");
    void* first = player.m_hSound;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(player.m_wndTime.m_dwLength, 3000u);
    Pump(400);
    EXPECT_GT(player.m_wndTime.m_dwPosition, 0u);
    SaveScreen(window, "sound-player");

    // The second sound closes the first and plays in the same window.
    ASSERT_TRUE(player.Play(env.Path("two.wav").c_str(), frame));
    EXPECT_EQ(player.m_hWnd, window);
    EXPECT_EQ(player.m_wndTime.m_dwLength, 5000u);
    PLGSIP_SOUNDSTATUS status = {};
    CMediaImportPlgMgr* mgr = Manager();
    ASSERT_TRUE(mgr->GetSoundStatus(player.m_hSound, &status));
    EXPECT_EQ(status.dwPlaying, 1u);
    Pump(300);

    // Play while playing pauses; the position stays, and play resumes.
    player.SendMessage(WM_COMMAND, 1000);
    Pump(100);
    ASSERT_TRUE(mgr->GetSoundStatus(player.m_hSound, &status));
    EXPECT_EQ(status.dwPlaying, 0u);
    DWORD paused = 0, later = 0;
    mgr->GetSoundPlayPosition(player.m_hSound, &paused);
    EXPECT_GT(paused, 0u);
    Pump(200);
    mgr->GetSoundPlayPosition(player.m_hSound, &later);
    EXPECT_EQ(later, paused);
    player.SendMessage(WM_COMMAND, 1000);
    Pump(200);
    mgr->GetSoundPlayPosition(player.m_hSound, &later);
    EXPECT_GT(later, paused);

    // Stop goes back to the start; play then starts from there.
    player.SendMessage(WM_COMMAND, 1001);
    Pump(50);
    EXPECT_EQ(player.m_wndTime.m_dwPosition, 0u);
    mgr->GetSoundPlayPosition(player.m_hSound, &later);
    EXPECT_EQ(later, 0u);
    player.SendMessage(WM_COMMAND, 1000);
    Pump(200);
    mgr->GetSoundPlayPosition(player.m_hSound, &later);
    EXPECT_GT(later, 0u);
    EXPECT_LT(later, paused + 100);

    // Closing the window closes the sound; the object stays for the next.
    player.SendMessage(WM_CLOSE);
    Pump(50);
    EXPECT_EQ(player.m_hWnd, nullptr);
    EXPECT_EQ(player.m_hSound, nullptr);
    ASSERT_TRUE(player.Play(env.Path("one.wav").c_str(), frame));
    EXPECT_NE(player.m_hWnd, nullptr);
    EXPECT_NE(player.m_hSound, nullptr);
}

TEST_F(SoundPlayer, AFileThePlugInsCannotOpenShowsNothing)
{
    CKemSoundPlayerDlg player(nullptr);
    ASSERT_TRUE(player.Play(env.Path("one.wav").c_str(), frame));
    Pump(200);
    ASSERT_TRUE(player.Play(env.Path("bad.wav").c_str(), frame));
    EXPECT_EQ(player.m_hSound, nullptr);
    for (UINT command : {1000, 1001})
        player.SendMessage(WM_COMMAND, command);
    Pump(100);
    EXPECT_EQ(player.m_wndTime.m_dwPosition, 0u);
    EXPECT_EQ(player.m_wndTime.m_dwLength, 0u);
    // The display shows it: the text is drawn in orange on black.
    RECT inside;
    player.m_wndTime.GetClientRect(&inside);
    EXPECT_GT(CountColour(player.m_wndTime.m_hWnd, inside, 0xFF9614), 10);
}

TEST_F(SoundPlayer, VolumePopupStoresTheLevelForTheNextSound)
{
    SetStoredVolume(60);
    CKemSoundPlayerDlg player(nullptr);
    ASSERT_TRUE(player.Play(env.Path("two.wav").c_str(), frame));
    CMediaImportPlgMgr* mgr = Manager();
    int volume = -1;
    ASSERT_TRUE(mgr->GetSoundVolume(player.m_hSound, &volume));
    EXPECT_NEAR(volume, 60, 1);

    player.SendMessage(WM_COMMAND, 1002);
    Pump(100);
    CKemVolumeCtrlWnd& popup = player.m_wndVolumeCtrl;
    ASSERT_TRUE(popup.GetSafeHwnd());
    CRect dialog, pop;
    player.GetWindowRect(&dialog);
    popup.GetWindowRect(&pop);
    EXPECT_EQ(pop.TopLeft(), CPoint(dialog.left - 40, dialog.top - 110));
    EXPECT_EQ(pop.Size(), CSize(45, 124));
    int lo = -1, hi = -1;
    popup.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    EXPECT_EQ(popup.GetPos(), 60);
    EXPECT_EQ(::GetFocus(), popup.m_wndSlider.m_hWnd);
    // The speaker icon and the frame are drawn; the shading darkens the
    // screen below the popup's bottom right.
    SaveScreen(popup.m_hWnd, "sound-volume");

    // A key on the slider: the owner hears it and sets the sound's volume.
    popup.m_wndSlider.SendMessage(WM_KEYDOWN, VK_HOME, 0);
    popup.m_wndSlider.SendMessage(WM_KEYUP, VK_HOME, 0);
    Pump(50);
    int pos = popup.GetPos();
    EXPECT_NE(pos, 60);
    ASSERT_TRUE(mgr->GetSoundVolume(player.m_hSound, &volume));
    EXPECT_NEAR(volume, pos, 1);

    // Clicking elsewhere closes it and stores the level.
    frame->SetForegroundWindow();
    frame->SetActiveWindow();
    Pump(150);
    EXPECT_FALSE(popup.GetSafeHwnd());
    EXPECT_EQ(KemGetSoundVolumeLevel(), pos);
    ASSERT_TRUE(player.Play(env.Path("one.wav").c_str(), frame));
    ASSERT_TRUE(mgr->GetSoundVolume(player.m_hSound, &volume));
    EXPECT_NEAR(volume, pos, 1);
}

} // namespace
