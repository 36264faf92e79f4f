// The linked sound of the property dialog (play, record without a capture
// device, the recording kept on OK and dropped on Cancel, the copy that
// never replaces an unrelated file) and the movie and sound pages.
#include <gtest/gtest.h>
#include <kemuifrw/properties.h>
#include "album_ui.h"
#include "wave_fixture.h"
#include <mmsystem.h>
#include <fstream>
#include <string>

namespace {

// The stream is a temporary that is destroyed at the end of the statement, so the bytes are
// flushed and the file is closed before anything else opens it. Binary mode keeps 0x0A bytes of
// waves and pictures from growing into CR LF. A path that can't be opened is passed over silently.
void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

struct RecordedSound : ::testing::Test {
    AlbumEnv env;
    void SetUp() override { env.Open(); }
    void TearDown() override { env.Close(); }
};

TEST_F(RecordedSound, CopiedBesideThePictureOnlyAsItsLinkedSound)
{
    // The layout sets up one obstacle for each row of the table. For "p.d\c", cutting the whole
    // path at its last dot would give "p.wav", which is why an unrelated sound lies there and is
    // read again after the loop.
    env.Folder("p");
    env.Folder("p.d");
    env.File("take.wav", "new recording");
    env.File("p\\b.jpg", "picture");
    env.File("p\\b.wav", "old sound");
    env.File("p.d\\c", "picture without an extension");
    env.File("p.wav", "an unrelated sound beside the dotted folder");
    env.File("p\\x.wav", "a picture named like a sound");
    env.File("p\\d.jpg", "picture");
    // A folder takes the name the sound of d.jpg would need, so the copy has to fail and the
    // folder has to stay.
    env.Folder("p\\d.wav");
    env.File("p\\r.jpg", "picture");
    env.File("p\\r.wav", "read-only sound", FILE_ATTRIBUTE_READONLY);
    struct Case {
        const char* picture;
        const char* temp;
        bool ok;
        const char* sound;       // what lies at the sound's place afterwards
        const char* soundBytes;  // null: a folder
    } cases[] = {
        {"p\\a.jpg", "take.wav", true, "p\\a.wav", "new recording"},            // none before: created
        {"p\\b.jpg", "take.wav", true, "p\\b.wav", "new recording"},            // replaced
        {"p.d\\c", "take.wav", true, "p.d\\c.wav", "new recording"},            // a dot in the folder name
        {"p\\x.wav", "take.wav", false, "p\\x.wav", "a picture named like a sound"},
        {"p\\d.jpg", "take.wav", false, "p\\d.wav", nullptr},
        {"p\\e.jpg", "missing.wav", false, "p\\e.wav", ""},                     // nothing made
        {"p\\r.jpg", "take.wav", false, "p\\r.wav", "read-only sound"},
    };
    // The rows run in order in one folder tree. "take.wav" is the source of several of them, so
    // the call has to copy the recording and leave it in place; a move would make the second row
    // fail.
    for (const Case& c : cases) {
        BOOL ok = KemCopyRecordedSound(env.Path(c.temp).c_str(), env.Path(c.picture).c_str());
        EXPECT_EQ(!!ok, c.ok) << c.picture;
        if (!c.soundBytes)
            EXPECT_TRUE(GetFileAttributesA(env.Path(c.sound).c_str()) & FILE_ATTRIBUTE_DIRECTORY) << c.picture;
        else if (!*c.soundBytes)
            EXPECT_FALSE(env.Exists(c.sound)) << c.picture;
        else
            EXPECT_EQ(env.Read(c.sound), c.soundBytes) << c.picture;
        // The neighbour with ".kemtmp" appended to the sound's name must be gone after a refused
        // copy just as after a successful one.
        EXPECT_FALSE(env.Exists(std::string(c.sound) + ".kemtmp")) << c.picture;
    }
    EXPECT_EQ(env.Read("p.wav"), "an unrelated sound beside the dotted folder");
    EXPECT_EQ(env.Read("p\\b.jpg"), "picture");
}

struct PropertySound : AlbumWindowTest {
    void SetUp() override
    {
        OpenWorld(640, 480);
        env.Folder("p");
        // The fixture is found relative to the working directory. Read gives an empty string for a
        // file it can't open, so a wrong directory shows up as an empty shot.jpg and not as an
        // error here.
        Write(env.Path("p\\shot.jpg"), Read("..\\tagread2_fixtures\\exif_ii.jpg"));
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    // The file name is appended without a separator, so the path is right only if the folder text
    // ends in a backslash.
    std::string TempSound()
    {
        CString work;
        KemGetFolderPath(KEM_FOLDER_WORK, work);
        return Str(work) + "SNDTemp.wav";
    }
};

TEST_F(PropertySound, PlaysTheLinkedSoundToItsEnd)
{
    Write(env.Path("p\\shot.wav"), SilentWave(1200));
    CKemPropertyDlg dlg(frame);
    // The page is reached before DoModal and again after it returns: it exists from the dialog's
    // construction and its members stay readable until dlg goes out of scope.
    CKemPropertyPage& page = *dlg.m_pGeneral;
    bool playing = false, stopShown = false, barShown = false, playHidden = false;
    // The callback has to be registered before DoModal, which doesn't return until the dialog is
    // closed. What it sees is kept in the outer flags and checked afterwards.
    WhenDialogShows([&](HWND d) {
        EXPECT_TRUE(page.m_wndPlay.IsWindowEnabled());
        EXPECT_TRUE(page.m_wndVolume.IsWindowVisible());
        EXPECT_TRUE(page.m_wndRecord.IsWindowEnabled());
        EXPECT_FALSE(page.m_wndStop.IsWindowVisible());
        // Command 10011 starts playing. SendMessage returns only when the page has handled it, and
        // the pumping then lets the playback timer and the bar move on.
        page.SendMessage(WM_COMMAND, 10011);
        Pump(500);
        playing = page.m_bPlaying;
        stopShown = page.m_wndStop.IsWindowVisible();
        barShown = page.m_pPlayBar->IsWindowVisible();
        playHidden = !page.m_wndPlay.IsWindowVisible() && !page.m_wndRecord.IsWindowVisible();
        EXPECT_GT(page.m_pPlayBar->GetPos(), 1);
        SaveScreen(d, "props-sound-playing");
        // The wait is limited to 60 rounds, so a sound that never reports its end fails the last
        // check and doesn't hang the run.
        for (int i = 0; i < 60 && page.m_bPlaying; ++i)
            Pump(50);
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(CString(env.Path("p\\shot.jpg").c_str())), IDCANCEL);
    EXPECT_TRUE(playing);
    EXPECT_TRUE(stopShown);
    EXPECT_TRUE(barShown);
    EXPECT_TRUE(playHidden);
    // At the end the buttons are back.
    EXPECT_FALSE(page.m_bPlaying);
}

TEST_F(PropertySound, StopEndsPlayingAndOkClosesTheSound)
{
    // A much longer wave than in the test above, so that playing ends through command 10013 or
    // through OK and not because the sound ran out.
    Write(env.Path("p\\shot.wav"), SilentWave(5000));
    CKemPropertyDlg dlg(frame);
    CKemPropertyPage& page = *dlg.m_pGeneral;
    bool idle = false;
    WhenDialogShows([&](HWND d) {
        page.SendMessage(WM_COMMAND, 10011);
        Pump(200);
        EXPECT_TRUE(page.m_bPlaying);
        page.SendMessage(WM_COMMAND, 10013);
        Pump(50);
        idle = !page.m_bPlaying && page.m_wndPlay.IsWindowVisible() && !page.m_wndStop.IsWindowVisible() &&
               !page.m_pPlayBar->IsWindowVisible();
        // Playing starts a second time after the stop, so OK is pressed while the sound is open.
        page.SendMessage(WM_COMMAND, 10011);
        Pump(100);
        Press(d, IDOK);   // OK stops it
    });
    EXPECT_EQ(dlg.DoModal(CString(env.Path("p\\shot.jpg").c_str())), IDOK);
    EXPECT_TRUE(idle);
    EXPECT_FALSE(page.m_bPlaying);
    // The dialog has returned but dlg still exists, so the null handle shows that closing the
    // dialog released the sound, not the page's destructor.
    EXPECT_EQ(page.m_hSound, nullptr);
}

TEST_F(PropertySound, RecordingWithoutACaptureDeviceSaysSo)
{
    // With a capture device the command would begin a real recording and no message box would come
    // up to be answered.
    if (waveInGetNumDevs() != 0)
        GTEST_SKIP() << "this machine can record";
    CKemPropertyDlg dlg(frame);
    CKemPropertyPage& page = *dlg.m_pGeneral;
    std::string message;
    bool restored = false;
    WhenDialogShows([&](HWND d) {
        EXPECT_FALSE(page.m_wndPlay.IsWindowEnabled());   // no linked sound yet
        EXPECT_FALSE(page.m_wndVolume.IsWindowVisible());
        // The inner watch is set before command 10012 is sent, because SendMessage stays inside
        // the page until the message box has been answered.
        WhenDialogShows(
            [&](HWND box) {
                message = DialogText(box);
                Press(box, IDOK);
            },
            d);
        page.SendMessage(WM_COMMAND, 10012);
        // By now the box is closed and the page is idle again. Play is expected to be enabled
        // here, although it was disabled when the dialog opened.
        restored = !page.m_bRecording && page.m_wndRecord.IsWindowVisible() && page.m_wndPlay.IsWindowVisible() &&
                   page.m_wndPlay.IsWindowEnabled() && !page.m_wndStop.IsWindowVisible() &&
                   !page.m_pRecordBar->IsWindowVisible();
        Press(d, IDCANCEL);
    });
    // The unsigned difference of two tick counts stays right even if the counter wraps in between.
    // The whole dialog, box included, has to finish within ten seconds.
    DWORD start = GetTickCount();
    EXPECT_EQ(dlg.DoModal(CString(env.Path("p\\shot.jpg").c_str())), IDCANCEL);
    EXPECT_LT(GetTickCount() - start, 10000u);
    EXPECT_EQ(message, "Failed to open the recording device.");
    EXPECT_TRUE(restored);
    EXPECT_FALSE(env.Exists("p\\shot.wav"));
}

// The recording's way from the work folder: OK copies it beside the
// picture (replacing a linked sound), Cancel leaves the folder as it was;
// either way "SNDTemp.wav" is gone when the dialog is. The recorded state is
// set as a finished recording leaves it.
TEST_F(PropertySound, RecordingKeptOnOkAndDroppedOnCancel)
{
    Write(env.Path("p\\shot.wav"), "old sound");
    // Cancel goes first because it must find and keep "old sound". After the OK pass the file
    // holds the new wave, and nothing would be left to show that Cancel changed nothing.
    for (int button : {IDCANCEL, IDOK}) {
        std::string temp = TempSound();
        {
            // The inner block destroys the dialog before the checks, so the temporary file may be
            // removed as late as the destructor.
            CKemPropertyDlg dlg(frame);
            CKemPropertyPage& page = *dlg.m_pGeneral;
            WhenDialogShows([&](HWND d) {
                // Cutting the path at its last backslash gives the work folder. Where it exists
                // already, the call fails and the result is ignored.
                CreateDirectoryA(temp.substr(0, temp.rfind('\\')).c_str(), nullptr);
                Write(temp, SilentWave(300));
                page.m_strTempSound = temp.c_str();
                page.m_bRecorded = TRUE;
                Press(d, button);
            });
            EXPECT_EQ(dlg.DoModal(CString(env.Path("p\\shot.jpg").c_str())), button);
        }
        EXPECT_FALSE(env.Exists(temp)) << button;
        EXPECT_EQ(env.Read("p\\shot.wav"), button == IDOK ? SilentWave(300) : "old sound") << button;
    }
}

TEST_F(PropertySound, MovieAndSoundPages)
{
    std::string movie = env.Path("p\\clip.mov"), sound = env.Path("p\\song.mp3");
    Write(movie, Read("..\\fixtures\\kemmovie_movies\\mjpeg_pcm.mov"));
    Write(sound, Read("..\\fixtures\\kemmovie_movies\\tagged.mp3"));
    // Each pass builds a new dialog, and ShowModify is called before DoModal, in time for the page
    // to decide whether it creates the button. A null GetSafeHwnd means that no window was made.
    for (BOOL modify : {TRUE, FALSE}) {
        CKemPropertyDlg dlg(frame);
        dlg.ShowModify(modify);
        WhenDialogShows([&](HWND d) {
            EXPECT_EQ(!!dlg.m_movie.m_wndModify.GetSafeHwnd(), !!modify);
            EXPECT_FALSE(dlg.m_wndTab1.GetSafeHwnd());   // one page only
            if (modify)
                SaveScreen(d, "props-movie");
            Press(d, IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(CString(movie.c_str())), IDCANCEL);
        // Kind 3 is what the page reports for the movie; the sound page below reports 4.
        EXPECT_EQ(dlg.m_movie.m_nKind, 3);
        EXPECT_TRUE(dlg.m_movie.DrawsHeader());   // the dialog draws the name above it
        EXPECT_NE(Str(dlg.m_movie.m_values[0]), "");
        EXPECT_EQ(Str(dlg.m_movie.m_values[1]), "160 x 120");
    }
    CKemPropertyDlg dlg(frame);
    WhenDialogShows([&](HWND d) {
        EXPECT_FALSE(dlg.m_sound.m_wndModify.GetSafeHwnd());
        EXPECT_FALSE(dlg.m_sound.m_wndPlay.GetSafeHwnd());
        SaveScreen(d, "props-sound");
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(CString(sound.c_str())), IDCANCEL);
    EXPECT_EQ(dlg.m_sound.m_nKind, 4);
    // These two texts come from the tags inside tagged.mp3, as the file itself is named song.mp3.
    // The next value only has to be filled.
    EXPECT_EQ(Str(dlg.m_sound.m_values[1]), "Harbour Song");
    EXPECT_EQ(Str(dlg.m_sound.m_values[2]), "The Quay");
    EXPECT_NE(Str(dlg.m_sound.m_values[3]), "");
}

} // namespace
