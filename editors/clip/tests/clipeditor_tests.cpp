// The movie editor with real windows, the movie import plug-in and the test
// filter (Plugins of the test folder), on the toolbox's test movies.
#include <gtest/gtest.h>
#include "ceframe.h"
#include <edithost.h>
#include <modal.h>
#include <kemuictl/combo.h>
#include <kemeditor.h>
#include <fstream>
#include <string>
#include <vector>

using namespace edittest;

namespace {

std::string OutFolder() { return TestFolder("edited"); }

// A fresh copy of a test movie in the output folder.
std::string Fresh(const char* movie, const char* name)
{
    return FreshCopy(Here() + "\\..\\fixtures\\kemmovie_movies\\" + movie, "edited", name);
}

// True for a folder as well as for a file.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The movies left in the temporary folder.
std::vector<std::string> TempMovies()
{
    std::vector<std::string> found;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((const char*)(TempMovieFolder() + "\\*.mov"), &fd);
    // No match and a missing folder both give an empty list.
    if (h != INVALID_HANDLE_VALUE) {
        // FindFirstFileA has already filled fd with the first match, so that name is stored before
        // FindNextFileA overwrites it.
        do
            found.push_back(fd.cFileName);
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return found;
}

// An editor without an extension module; the tests use it without calling Initialize.
class TestEditor : public CClipEditor {
public:
    TestEditor() : CClipEditor(nullptr) {}
};

// One editor serves all the tests, made at the first call. Since Create refuses a second frame
// while the current one has a window, each test has to close its frame or the next Open returns
// nullptr.
TestEditor& Editor()
{
    static TestEditor editor;
    return editor;
}

// Goes through the path overload of Create, so the host's window is hidden and disabled when this
// succeeds. The result is nullptr when the editor refuses or cannot open the movie, and the tests
// check for that themselves.
CCEFrameWnd* Open(Host& host, const std::string& path, int mode = EDITOR_MODE_STANDALONE)
{
    CREATESTRUCT cs = host.Cs();
    CCEFrameWnd* frame = (CCEFrameWnd*)Editor().Create(path.c_str(), &cs, mode);
    Pump();
    return frame;
}

void CloseAndWait(CCEFrameWnd* frame, size_t notices)
{
    // The handle is read before the close is posted, because the frame object may be gone by the
    // time the loop below looks at the window.
    HWND hwnd = frame->GetSafeHwnd();
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    // Waits for the window's end and for the notice to the host. The count is the total since the
    // list was last empty, not the number of new notices, so a second close under the same host
    // passes 2.
    PumpUntil([&] { return !IsWindow(hwnd) && Host::s_notices.size() >= notices; });
}

// Opens the pane of a filter kind and applies it.
void Apply(CCEFrameWnd* frame, UINT kind, UINT command = ID_FLT_APPLY)
{
    // SendMessage returns after the command was handled, so the pane can be checked at once on the
    // next line.
    frame->SendMessage(WM_COMMAND, PLGFLT_MENU_COMMAND_BASE + kind);
    // A failed ASSERT in a helper leaves only the helper; the calling test goes on and fails at
    // its own checks.
    ASSERT_TRUE(frame->GetOpenFilter());
    frame->SendMessage(WM_COMMAND, command);
    Pump();
}

// Facts of a movie file as the toolbox reads it.
struct Facts {
    // The defaults are what a movie that cannot be opened reports, so a test that reads such a
    // file fails on its values.
    bool opened = false;
    LONG width = 0, height = 0;
    LONGLONG ms = 0;
    LONG videoFrames = 0;
    bool sound = false;
    COLORREF middle = 0;
};

Facts Read(const std::string& path)
{
    Facts f;
    KemMovie m = nullptr;
    if (KemNewMovieFromFile(path.c_str(), &m) != KEMMOVIE_OK)
        return f;
    f.opened = true;
    KemMovieInfo mi;
    KemGetMovieInfo(m, &mi);
    RECT b;
    KemGetMovieDisplayBounds(m, &b);
    f.width = b.right - b.left;
    f.height = b.bottom - b.top;
    // Rounded down to whole milliseconds: 1200 units at time scale 600 give 2000. A time scale of
    // 0 gives 0 instead of a division by zero.
    f.ms = mi.timeScale ? mi.duration * 1000 / mi.timeScale : 0;
    KemTrackInfo ti;
    LONG video = KemGetMovieIndTrackType(m, 1, KEM_MEDIA_VIDEO);
    if (video && KemGetTrackInfo(m, video, &ti) == KEMMOVIE_OK)
        f.videoFrames = ti.sampleCount;
    f.sound = KemGetMovieIndTrackType(m, 1, KEM_MEDIA_SOUND) != 0;
    HGLOBAL dib = nullptr;
    // The frame at half the duration is taken, away from the first and the last picture.
    if (KemGetMovieFrame(m, mi.duration / 2, 0, 0, &dib) == KEMMOVIE_OK) {
        const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)GlobalLock(dib);
        // Half the rows down and half a row across, at four bytes a pixel: for 160 x 120 that is
        // (60 x 160 + 80) x 4 = 38720 bytes after the header. It relies on a 32-bit picture with a
        // positive height.
        const BYTE* p = (const BYTE*)(h + 1) + ((size_t)(h->biHeight / 2) * h->biWidth + h->biWidth / 2) * 4;
        // The DIB stores blue, green, red, so the bytes are turned round for RGB.
        f.middle = RGB(p[2], p[1], p[0]);
        GlobalUnlock(dib);
        GlobalFree(dib);
    }
    KemDisposeMovie(m);
    return f;
}

// The static object keeps the toolbox initialized from before the first test until the program
// ends, because Read and the tests call the toolbox directly without initializing it themselves.
struct Toolbox {
    Toolbox() { KemMovieInitialize(); }
    ~Toolbox() { KemMovieTerminate(); }
} s_toolbox;

}  // namespace

TEST(ClipEditor, OpensPlaysAndGivesTheCallerBack)
{
    Host host;
    std::string path = Fresh("mjpeg_pcm.mov", "open.mov");
    CCEFrameWnd* frame = Open(host, path);
    ASSERT_TRUE(frame);
    // Create hides and disables the caller once the frame exists; the end of this test checks that
    // both are undone.
    EXPECT_FALSE(IsWindowVisible(host.hwnd));
    EXPECT_FALSE(IsWindowEnabled(host.hwnd));
    // One editor at a time; ids.
    CREATESTRUCT cs = host.Cs();
    EXPECT_EQ(nullptr, Editor().Create(path.c_str(), &cs, 0));
    // The window is expected to outlive this call, and the rest of the test goes on using the
    // frame.
    EXPECT_EQ(0, Editor().Destroy(frame));
    EXPECT_TRUE(IsWindow(frame->GetSafeHwnd()));
    // The address of a local variable is a pointer that is not null and cannot be the frame. The
    // last error is cleared first, so the code found afterwards comes from IsChanged.
    int other;
    SetLastError(0);
    EXPECT_EQ(0, Editor().IsChanged(&other));
    EXPECT_EQ((DWORD)ERROR_INVALID_WINDOW_HANDLE, GetLastError());
    EXPECT_EQ(nullptr, Editor().GetWindowHandle(nullptr));
    EXPECT_EQ(frame->GetSafeHwnd(), Editor().GetWindowHandle(frame));
    char caption[64];
    frame->GetWindowText(caption, sizeof caption);
    EXPECT_STREQ("open.mov", caption);
    // Pictures and sound: Movie and Filter menus, the play buttons and Volume.
    CKemToolBar* bar = frame->GetMenuBar();
    for (UINT entry = 0; entry < 4; ++entry)
        EXPECT_FALSE(bar->GetMenuState(entry) & MF_GRAYED) << entry;
    CCEToolWnd* tool = frame->GetToolWnd();
    EXPECT_TRUE(tool->GetMemberButton(ID_CE_VOLUME)->IsWindowVisible());
    EXPECT_TRUE(tool->GetMemberButton(ID_CE_PLAY)->IsWindowEnabled());
    EXPECT_FALSE(tool->GetPushButton(ID_CE_UNDO)->IsWindowEnabled());
    // The base version is a flattened copy in the temporary folder.
    Facts base = Read(frame->GetHistory()->GetBase()->GetPath());
    EXPECT_TRUE(base.opened);
    // These 20 frames fill 2000 ms, which is where the step of 100 ms further down comes from.
    EXPECT_EQ(20, base.videoFrames);
    EXPECT_TRUE(base.sound);

    // Stepping, then playing to the end, which leaves the movie paused
    // with the slider at the end.
    CCEEditView* view = frame->GetView();
    EXPECT_TRUE(IsWindow(view->GetMovieWnd()));
    frame->SendMessage(WM_COMMAND, ID_CE_FRAMEFWD);
    EXPECT_EQ(100, view->GetPosition());
    frame->SendMessage(WM_COMMAND, ID_CE_FRAMEBACK);
    EXPECT_EQ(0, view->GetPosition());
    frame->SendMessage(WM_COMMAND, ID_CE_PLAY);
    // Checked before any messages are pumped, so the short movie cannot have reached its end yet.
    EXPECT_EQ(CCEEditView::PLAYING, view->GetPlayState());
    EXPECT_TRUE(PumpUntil([&] { return view->GetPlayState() == CCEEditView::PAUSED; }));
    EXPECT_EQ(2000, view->GetSlider().GetPos());
    char time[16];
    view->GetTimeDisplay().GetWindowText(time, sizeof time);
    // The 2000 ms at the end of the movie, shown as whole seconds.
    EXPECT_STREQ("00:00:02", time);
    frame->SendMessage(WM_COMMAND, ID_CE_STOP);
    EXPECT_EQ(0, view->GetSlider().GetPos());
    // Volume twice opens and closes its window.
    frame->SendMessage(WM_COMMAND, ID_CE_VOLUME);
    EXPECT_TRUE(view->GetVolumeWnd() && IsWindow(view->GetVolumeWnd()->GetSafeHwnd()));
    frame->SendMessage(WM_COMMAND, ID_CE_VOLUME);
    EXPECT_EQ(nullptr, view->GetVolumeWnd());
    // Fit to window scales the movie into the picture area.
    frame->SendMessage(WM_COMMAND, ID_CE_FIT);
    RECT r = view->GetMovieRect();
    // The movie is 160 wide by nature, so anything wider shows that it was scaled up.
    EXPECT_GT(r.right - r.left, 160);

    CloseAndWait(frame, 1);
    ASSERT_EQ(1u, Host::s_notices.size());
    // The pair is wParam and lParam. Here nothing was changed or saved, so both are 0; a saved
    // movie gives wParam 1, and changes dropped with No give lParam 1.
    EXPECT_EQ(std::make_pair((WPARAM)0, (LPARAM)0), Host::s_notices[0]);
    EXPECT_TRUE(IsWindowVisible(host.hwnd));
    EXPECT_TRUE(IsWindowEnabled(host.hwnd));
    // The frame is gone and its pointer is only compared. FrameGone has cleared m_pCurrent, so the
    // old id no longer matches.
    EXPECT_EQ(nullptr, Editor().GetWindowHandle(frame));
}

TEST(ClipEditor, SoundAloneHasNoMovieOrFilterMenu)
{
    Host host;
    CCEFrameWnd* frame = Open(host, Here() + "\\sound.mov");
    ASSERT_TRUE(frame);
    CKemToolBar* bar = frame->GetMenuBar();
    EXPECT_FALSE(bar->GetMenuState(1) & MF_GRAYED);
    // Entries 2 and 3 are enabled for a movie with pictures, as the test above checks; without
    // pictures they are grayed while entry 1 stays usable.
    EXPECT_TRUE(bar->GetMenuState(2) & MF_GRAYED);
    EXPECT_TRUE(bar->GetMenuState(3) & MF_GRAYED);
    EXPECT_TRUE(frame->GetToolWnd()->GetMemberButton(ID_CE_VOLUME)->IsWindowVisible());
    EXPECT_TRUE(frame->GetToolWnd()->GetMemberButton(ID_CE_PLAY)->IsWindowVisible());
    CloseAndWait(frame, 1);
}

TEST(ClipEditor, MoviesThatCannotBeOpenedAreReported)
{
    // Not a movie; a movie whose base version cannot be written (a file
    // stands where the temporary folder goes), which is not opened either:
    // an undo could not come back to it.
    std::string text = OutFolder() + "\\text.mov";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // editor reads the file.
    std::ofstream(text) << "not a movie at all";
    std::string movie = Fresh("mjpeg_pcm.mov", "no_base.mov");
    std::string folder = (const char*)TempMovieFolder(), away = folder + ".away";
    for (const std::string& path : {text, movie}) {
        SCOPED_TRACE(path);
        bool blocked = path == movie;
        if (blocked) {
            // The folder is renamed, not deleted, so its contents survive. The plain file that
            // takes its name keeps anything from being created below it.
            MoveFileA(folder.c_str(), away.c_str());
            std::ofstream(folder) << "in the way";
        }
        Host host;
        // Has to exist before Open, because Create shows the error before it returns.
        Boxes boxes;
        EXPECT_EQ(nullptr, Open(host, path));
        PumpUntil([&] { return !boxes.texts.empty(); });
        EXPECT_EQ(1u, boxes.texts.size());
        EXPECT_TRUE(IsWindowVisible(host.hwnd));
        EXPECT_TRUE(IsWindowEnabled(host.hwnd));
        // A notice that came late would be missed without this wait, and the empty list would
        // prove nothing.
        Pump(50);
        EXPECT_TRUE(Host::s_notices.empty());
        if (blocked) {
            // The file goes first, since MoveFileA does not replace an existing name. The checks
            // above are EXPECT and not ASSERT, so a failure among them still reaches this step and
            // later tests find their temporary folder again.
            DeleteFileA(folder.c_str());
            MoveFileA(away.c_str(), folder.c_str());
        }
    }
}

TEST(ClipEditor, FiltersUndoRedoAndSave)
{
    Host host;
    std::string path = Fresh("mjpeg_pcm.avi", "filtered.avi");
    CCEFrameWnd* frame = Open(host, path);
    ASSERT_TRUE(frame);
    CCEEditHistory* history = frame->GetHistory();
    // A movie filter: the turned movie is shown.
    Apply(frame, PLGFLT_KIND_ROTATE);
    EXPECT_EQ(nullptr, frame->GetOpenFilter());
    // The movie is 160 x 120, so one turn swaps the sides.
    EXPECT_EQ(120u, frame->GetView()->GetMovieInfo().dwWidth);
    EXPECT_EQ(160u, frame->GetView()->GetMovieInfo().dwHeight);
    EXPECT_TRUE(frame->GetToolWnd()->GetPushButton(ID_CE_UNDO)->IsWindowEnabled());
    // Frame by frame: sepia, without the sound.
    Apply(frame, PLGFLT_KIND_SEPIA);
    // The path is kept now because the save further down is expected to delete this file.
    std::string sepia = history->GetShown()->GetPath();
    Facts f = Read(sepia);
    // All 20 frames are kept at 10 a second: 20 x 60 units at time scale 600 are 1200 units, or
    // 2000 ms.
    EXPECT_EQ(20, f.videoFrames);
    EXPECT_EQ(2000, f.ms);
    EXPECT_FALSE(f.sound);
    // Only the order of the channels is checked, red over green over blue, because JPEG
    // compression shifts the exact values.
    EXPECT_TRUE(GetRValue(f.middle) >= GetGValue(f.middle) && GetGValue(f.middle) >= GetBValue(f.middle));
    {
        // Sepia once is enough.
        Boxes boxes;
        // Sent directly and not through Apply, which requires a pane to open; here a message is
        // expected in its place.
        frame->SendMessage(WM_COMMAND, PLGFLT_MENU_COMMAND_BASE + PLGFLT_KIND_SEPIA);
        PumpUntil([&] { return !boxes.texts.empty(); });
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_TRUE(boxes.Said(0, 10002));
    }
    frame->SendMessage(WM_COMMAND, ID_CE_UNDO);
    // The applied mark follows Undo and Redo: it goes with the undone version and comes back with
    // the redone one.
    EXPECT_FALSE(history->IsFilterApplied(PLGFLT_KIND_SEPIA));
    EXPECT_TRUE(frame->GetToolWnd()->GetPushButton(ID_CE_REDO)->IsWindowEnabled());
    frame->SendMessage(WM_COMMAND, ID_CE_REDO);
    EXPECT_TRUE(history->IsFilterApplied(PLGFLT_KIND_SEPIA));
    EXPECT_TRUE(history->IsChanged());

    // Save of an AVI file asks for a ".mov" name: QuickTime movies only,
    // neither Options nor help. Cancelled, nothing changes.
    {
        // Both start as true, so the checks below also fail when the dialog never showed.
        bool options = true, help = true;
        std::vector<std::string> formats;
        // Set up before the Save command, because the dialog is modal and SendMessage does not
        // return until it has closed. For the same reason the locals captured by reference are
        // still alive when this runs.
        WhenDialogShows([&](HWND d) {
            options = IsWindowVisible(GetDlgItem(d, 2002));
            help = IsWindowVisible(GetDlgItem(d, 9));
            // FromHandlePermanent gives null when no window object is attached to the handle; the
            // list then stays empty and the count check below fails.
            if (auto* combo = static_cast<CKemComboBox*>(CWnd::FromHandlePermanent(GetDlgItem(d, 2001))))
                for (int i = 0; i < combo->GetCount(); ++i) {
                    CString text;
                    combo->GetLBText(i, text);
                    formats.push_back((const char*)text);
                }
            // Posted, so the dialog ends only after this function has returned.
            PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        });
        frame->SendMessage(WM_COMMAND, ID_CE_SAVE);
        EXPECT_FALSE(options);
        EXPECT_FALSE(help);
        ASSERT_EQ(1u, formats.size());
        EXPECT_NE(std::string::npos, formats[0].find("*.mov")) << formats[0];
        EXPECT_TRUE(history->IsChanged());
        EXPECT_FALSE(frame->IsSaved());
    }
    // Saved under a new name: the editor shows the saved file before the
    // temporary versions go.
    std::string saved = OutFolder() + "\\filtered_saved.mov";
    // A file left by an earlier run must not pass for the one saved here.
    DeleteFileA(saved.c_str());
    // Saves to a given path without the dialog.
    ASSERT_TRUE(frame->SaveInto(saved.c_str()));
    EXPECT_STREQ(saved.c_str(), frame->GetPath());
    EXPECT_FALSE(history->IsChanged());
    EXPECT_TRUE(frame->IsSaved());
    EXPECT_TRUE(IsWindow(frame->GetView()->GetMovieWnd()));
    EXPECT_TRUE(TempMovies().empty());
    EXPECT_FALSE(Exists(sepia));
    Facts s = Read(saved);
    // The turn came before the sepia filter, so the saved file has to carry both; 120 x 160 shows
    // that the turn was not lost.
    EXPECT_EQ(120, s.width);
    EXPECT_EQ(160, s.height);
    EXPECT_EQ(20, s.videoFrames);
    // Another filter, and Save writes into the saved file itself.
    Apply(frame, PLGFLT_KIND_ROTATE);
    // The path now ends in ".mov", so this time no dialog is expected and the command writes at
    // once.
    frame->SendMessage(WM_COMMAND, ID_CE_SAVE);
    EXPECT_FALSE(history->IsChanged());
    // A second turn swaps the sides again, from 120 back to 160, which shows that the file was
    // rewritten.
    EXPECT_EQ(160, Read(saved).width);
    CloseAndWait(frame, 1);
    ASSERT_EQ(1u, Host::s_notices.size());
    EXPECT_EQ(std::make_pair((WPARAM)1, (LPARAM)0), Host::s_notices[0]);
    EXPECT_TRUE(Exists(saved));
}

TEST(ClipEditor, CompressedSoundIsSavedAsStored)
{
    // ADPCM sound under pictures, and MP3 sound under pictures (laid
    // together here), turned and saved as a ".mov": the sound stays as it
    // was stored.
    {
        std::string fixtures = Here() + "\\..\\fixtures\\kemmovie_movies\\";
        KemMovie pictures = nullptr, song = nullptr, both = nullptr;
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((fixtures + "mjpeg_pcm.mov").c_str(), &pictures));
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((fixtures + "mpeg1_l3.mp3").c_str(), &song));
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovie(600, &both));
        KemMovieInfo pi = {}, si = {};
        KemGetMovieInfo(pictures, &pi);
        KemGetMovieInfo(song, &si);
        LONG v = 0, a = 0;
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieTrack(both, 160, 120, 0, &v));
        ASSERT_EQ(KEMMOVIE_OK, KemNewTrackMedia(both, v, KEM_MEDIA_VIDEO, 600));
        // The pictures keep their full length from time 0, and the sound below starts at 0 too, so
        // the two tracks run side by side.
        ASSERT_EQ(KEMMOVIE_OK, KemInsertTrackSegment(pictures, KemGetMovieIndTrackType(pictures, 1, KEM_MEDIA_VIDEO),
                                                     0, pi.duration, both, v, 0));
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieTrack(both, 0, 0, 0x100, &a));
        ASSERT_EQ(KEMMOVIE_OK, KemNewTrackMedia(both, a, KEM_MEDIA_SOUND, 44100));
        // The song is opened from an MP3 file, whose sound is its track 1.
        ASSERT_EQ(KEMMOVIE_OK, KemInsertTrackSegment(song, 1, 0, si.duration, both, a, 0));
        ASSERT_EQ(KEMMOVIE_OK, KemFlattenMovie(both, (OutFolder() + "\\mjpeg_mp3.mov").c_str(), 0));
        // All three are closed before the editor opens the joined file.
        KemDisposeMovie(both);
        KemDisposeMovie(song);
        KemDisposeMovie(pictures);
    }
    const struct {
        std::string path;
        DWORD format;
    } cases[] = {
        {Fresh("mjpeg_adpcm.avi", "mjpeg_adpcm.avi"), KEM_SOUND_MS(2)},
        {OutFolder() + "\\mjpeg_mp3.mov", KEMMOVIE_FOURCC('.', 'm', 'p', '3')},
    };
    for (const auto& c : cases) {
        Host host;
        const std::string& path = c.path;
        // The part after the last backslash names the case in messages and in the output:
        // "mjpeg_adpcm.avi" is saved as "saved_mjpeg_adpcm.avi.mov".
        const char* name = path.c_str() + path.rfind('\\') + 1;
        CCEFrameWnd* frame = Open(host, path);
        ASSERT_TRUE(frame) << name;
        Apply(frame, PLGFLT_KIND_ROTATE);
        std::string saved = OutFolder() + "\\saved_" + name + ".mov";
        DeleteFileA(saved.c_str());
        ASSERT_TRUE(frame->SaveInto(saved.c_str())) << name;
        // One more than the notices collected so far, so the wait is right whatever an earlier
        // pass has left in the list.
        CloseAndWait(frame, Host::s_notices.size() + 1);
        KemMovie a = nullptr, b = nullptr;
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile(path.c_str(), &a));
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile(saved.c_str(), &b)) << name;
        LONG sa = KemGetMovieIndTrackType(a, 1, KEM_MEDIA_SOUND), sb = KemGetMovieIndTrackType(b, 1, KEM_MEDIA_SOUND);
        ASSERT_TRUE(sa && sb) << name;
        KemSampleDescription d = {};
        ASSERT_EQ(KEMMOVIE_OK, KemGetSampleDescription(b, sb, 1, &d));
        // The format in the saved file has to be the stored one; sound that had been decoded on
        // the way would show a different code here.
        EXPECT_EQ(c.format, d.dataFormat) << name;
        LONG na = 0, nb = 0;
        ASSERT_EQ(KEMMOVIE_OK, KemGetMediaInfo(a, sa, nullptr, &na));
        ASSERT_EQ(KEMMOVIE_OK, KemGetMediaInfo(b, sb, nullptr, &nb));
        DWORD bytesA = 0, bytesB = 0, len = 0;
        // Without a buffer the call only reports the sample's length, and a failed call adds 0.
        // Total bytes are compared and not the sample counts, so the saved file may divide the
        // same data differently.
        for (LONG i = 1; i <= na; ++i)
            bytesA += KemGetMediaSample(a, sa, i, nullptr, 0, &len, nullptr) == KEMMOVIE_OK ? len : 0;
        for (LONG i = 1; i <= nb; ++i)
            bytesB += KemGetMediaSample(b, sb, i, nullptr, 0, &len, nullptr) == KEMMOVIE_OK ? len : 0;
        EXPECT_EQ(bytesA, bytesB) << name;
        EXPECT_NEAR((double)Read(path).ms, (double)Read(saved).ms, 2) << name;   // (a 600th of a second)
        KemDisposeMovie(a);
        KemDisposeMovie(b);
    }
}

TEST(ClipEditor, FrameByFrameShowsProgressAndCancelStopsIt)
{
    Host host;
    CCEFrameWnd* frame = Open(host, Here() + "\\long.mov");
    ASSERT_TRUE(frame);
    // Compared after the cancel, to show that the half-finished movie was removed and the earlier
    // versions were kept.
    std::vector<std::string> before = TempMovies();
    {
        // The progress dialog is the one window that shows: Cancel on it,
        // and the cancel itself is not reported.
        Boxes boxes;
        // The answer has to be ready before Apply, since the dialog appears while the filter runs.
        boxes.answers = {IDCANCEL};
        Apply(frame, PLGFLT_KIND_SEPIA);
        // Gives an unwanted second box, such as a report of the cancel, time to appear before the
        // count is checked.
        Pump(100);
        EXPECT_EQ(1u, boxes.texts.size());
    }
    EXPECT_FALSE(frame->GetHistory()->IsChanged());
    EXPECT_FALSE(frame->GetHistory()->IsFilterApplied(PLGFLT_KIND_SEPIA));
    EXPECT_EQ(before, TempMovies());
    // The frame must accept input again once the progress dialog has gone.
    EXPECT_TRUE(IsWindowEnabled(frame->GetSafeHwnd()));
    CloseAndWait(frame, 1);
    EXPECT_EQ(std::make_pair((WPARAM)0, (LPARAM)0), Host::s_notices.back());
}

TEST(ClipEditor, TheCutPaneGetsTheLengthAndTheMarks)
{
    Host host;
    CCEFrameWnd* frame = Open(host, Fresh("mjpeg_pcm.mov", "cut.mov"));
    ASSERT_TRUE(frame);
    frame->SendMessage(WM_COMMAND, PLGFLT_MENU_COMMAND_BASE + PLGFLT_KIND_CUT);
    CWnd* pane = frame->GetRightPane();
    ASSERT_TRUE(pane && frame->GetOpenFilter());
    char text[96];
    pane->GetWindowText(text, sizeof text);
    // The pane of the test filter writes what it was told into its window text: the length, the
    // marks and the number of frames received. The marks start at the whole movie.
    EXPECT_STREQ("length 2000 marks 0-2000 frames 1", text);
    // The user moves the marks: the pane hears of them.
    CCEEditView* view = frame->GetView();
    view->GetSlider().SetMark(500, 1500);
    // The scroll message is sent by hand, standing for the one that a user's drag would cause.
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(5, 500), 0);
    pane->GetWindowText(text, sizeof text);
    // Values of -1 lie outside both tolerances, so a text that cannot be parsed fails the checks.
    int in = -1, out = -1;
    sscanf(text, "length %*d marks %d-%d", &in, &out);
    EXPECT_NEAR(500, in, 40);
    EXPECT_NEAR(1500, out, 40);
    // A step sends a new frame.
    frame->SendMessage(WM_COMMAND, ID_CE_FRAMEFWD);
    pane->GetWindowText(text, sizeof text);
    // Opening the pane brought the first frame and the step brings the second; the moved marks
    // sent none.
    EXPECT_NE(nullptr, strstr(text, "frames 2")) << text;
    // Sent directly because the pane is already open; Apply would send the menu command again.
    frame->SendMessage(WM_COMMAND, ID_FLT_SAVE);
    Pump();
    Facts f = Read(frame->GetHistory()->GetShown()->GetPath());
    // The marks leave 1500 - 500 = 1000 ms. The tolerance of 100 ms is one frame at 10 frames a
    // second.
    EXPECT_NEAR(1000, f.ms, 100);
    EXPECT_NEAR(1000, (int)view->GetMovieInfo().dwLength, 100);
    {
        Boxes boxes;
        boxes.answers = {IDNO};
        CloseAndWait(frame, 1);
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_TRUE(boxes.Said(0, 10144));
    }
    ASSERT_EQ(1u, Host::s_notices.size());
    // The cut was never saved and was dropped with No: wParam 0, lParam 1.
    EXPECT_EQ(std::make_pair((WPARAM)0, (LPARAM)1), Host::s_notices[0]);
}

TEST(ClipEditor, AKindWithoutAFilterStopsAfterItsError)
{
    Host host;
    CCEFrameWnd* frame = Open(host, Fresh("mjpeg_pcm.mov", "nofilter.mov"));
    ASSERT_TRUE(frame);
    // Kept to show by comparison that the failed command did not put another pane in its place.
    CWnd* placeholder = frame->GetRightPane();
    {
        Boxes boxes;
        // Apply cannot be used, as it requires an open filter afterwards.
        frame->SendMessage(WM_COMMAND, PLGFLT_MENU_COMMAND_BASE + PLGFLT_KIND_MONOCHROME);
        PumpUntil([&] { return !boxes.texts.empty(); });
        // A second message would come after the first, so the count is checked only after a
        // further wait.
        Pump(100);
        EXPECT_EQ(1u, boxes.texts.size());
    }
    EXPECT_EQ(placeholder, frame->GetRightPane());
    EXPECT_EQ(nullptr, frame->GetOpenFilter());
    CloseAndWait(frame, 1);
}

TEST(ClipEditor, YesToTheCloseQuestionKeepsTheEditorWhenTheSaveFails)
{
    // Apply mode on a read-only lent movie: the save fails, the error is
    // shown and the editor stays; No then closes without having written it.
    Host host;
    std::string lent = Fresh("mjpeg_pcm.mov", "lent_readonly.mov");
    CCEFrameWnd* frame = Open(host, lent, EDITOR_MODE_APPLY);
    ASSERT_TRUE(frame);
    // Apply mode keeps Properties and Save disabled and the caption.
    EXPECT_TRUE(frame->GetMenuBar()->GetMenuState(1) & MF_GRAYED);
    Apply(frame, PLGFLT_KIND_ROTATE);
    // Set after opening and filtering, so that only the save can run into it.
    SetFileAttributesA(lent.c_str(), FILE_ATTRIBUTE_READONLY);
    HWND hwnd = frame->GetSafeHwnd();
    {
        Boxes boxes;
        // Yes answers the question whether to save, OK the error box that follows.
        boxes.answers = {IDYES, IDOK};
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        // Waiting for the second box makes sure the save was really tried before the window is
        // checked.
        PumpUntil([&] { return boxes.texts.size() >= 2; });
        Pump(100);
        // Apply mode asks with its own text, 10143; the standalone editor in the cut test asks
        // with 10144.
        EXPECT_TRUE(boxes.Said(0, 10143));
        EXPECT_TRUE(IsWindow(hwnd));
        EXPECT_TRUE(frame->GetHistory()->IsChanged());
    }
    // Cancel stays open too.
    {
        Boxes boxes;
        boxes.answers = {IDCANCEL};
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        PumpUntil([&] { return !boxes.texts.empty(); });
        Pump(100);
        EXPECT_TRUE(IsWindow(hwnd));
    }
    // Saved somewhere else: the lent file was not written, so the caller
    // hears wParam 0.
    std::string elsewhere = OutFolder() + "\\lent_elsewhere.mov";
    ASSERT_TRUE(frame->SaveInto(elsewhere.c_str()));
    EXPECT_FALSE(frame->IsSaved());
    CloseAndWait(frame, 1);
    ASSERT_EQ(1u, Host::s_notices.size());
    EXPECT_EQ(0u, Host::s_notices[0].first);
    // The file must be writable again for the second half, which saves into it.
    SetFileAttributesA(lent.c_str(), FILE_ATTRIBUTE_NORMAL);
    // The lent movie itself: Yes writes it, wParam 1.
    frame = Open(host, lent, EDITOR_MODE_APPLY);
    ASSERT_TRUE(frame);
    Apply(frame, PLGFLT_KIND_ROTATE);
    {
        Boxes boxes;
        boxes.answers = {IDYES};
        // The same host has already had one notice from the first close, so the total is 2.
        CloseAndWait(frame, 2);
    }
    ASSERT_EQ(2u, Host::s_notices.size());
    EXPECT_EQ(std::make_pair((WPARAM)1, (LPARAM)0), Host::s_notices[1]);
    // One turn gives 120. Had the first editor's dropped turn reached the file, this second one
    // would have brought the width back to 160.
    EXPECT_EQ(120, Read(lent).width);
}

TEST(ClipEditorView, PlaceAndTime)
{
    const RECT box = {0, 0, 600, 400};
    // The box is 600 x 400. In mode 0 a 320 x 240 movie fits and keeps its size. Scaled, the
    // height is the limit: 400 / 240 x 320 = 533, and 800 x 600 shrinks by 400 / 600 to the same
    // 533 x 400.
    const struct { int w, h, mode, cx, cy; } places[] = {
        {320, 240, 0, 320, 240}, {320, 240, 1, 533, 400}, {800, 600, 0, 533, 400}, {800, 600, 1, 533, 400},
    };
    for (const auto& p : places) {
        RECT r = CCEEditView::MovieRect(box, p.w, p.h, p.mode);
        EXPECT_EQ(p.cx, r.right - r.left) << p.w << " " << p.mode;
        EXPECT_EQ(p.cy, r.bottom - r.top) << p.w << " " << p.mode;
        // Centred across the box: a width of 533 leaves 67, of which 33 lie on the left.
        EXPECT_EQ((600 - p.cx) / 2, r.left);
    }
    // 3725400 ms are 1 hour, 2 minutes and 5.4 seconds. Parts of a second are dropped, not
    // rounded, so 999 ms still shows zero and 59999 ms does not become a minute.
    EXPECT_STREQ("01:02:05", CCEEditView::TimeText(3725400));
    EXPECT_STREQ("00:00:00", CCEEditView::TimeText(999));
    EXPECT_STREQ("00:00:59", CCEEditView::TimeText(59999));
}
