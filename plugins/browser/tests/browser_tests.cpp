// The browser in its test program: the plug-in object's commands, the frame
// switching between browsing and viewing with one catalogue, the viewer's
// stepping, zoom and upright pictures, the file search, the full-screen
// show and pictures that cannot be read.
#include <gtest/gtest.h>
#include <algorithm>
#include "browser.h"
#include <kemdefs.h>
#include <kemlwapi.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <shlobj.h>
#include "browser_harness.h"
#include "wave_fixture.h"
#include <string>

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type);

namespace {

std::string Pictures(const char* sub)
{
    return Here() + "\\pictures\\" + sub;
}

struct OpenFrame {
    CMainFrame* frame;
    HWND hwnd;
    explicit OpenFrame(const std::string& folder)
    {
        KemSetAlbumValue("AlbumType", (DWORD)1);
        frame = new CMainFrame;
        EXPECT_TRUE(frame->CreateFnpWnd("Browse", Host().m_hWnd));
        hwnd = frame->m_hWnd;
        Pump(50);
        if (!folder.empty())
            frame->GetCatalog()->SetFolder(folder.c_str());
    }
    ~OpenFrame()
    {
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
        Pump(20);
    }
};

HRESULT ListOf(const std::string& path, LPITEMIDLIST* list)
{
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    return SHParseDisplayName(wide, nullptr, list, 0, nullptr);
}

bool WaitForItems(CKemThumbnailCatalogCtrl* catalog, int n)
{
    return PumpUntil([&] { return catalog->GetItemCount() == n; });
}

// The picture is upright: sky at the top, ground at the bottom, the "F"'s
// stem on the left; decoded at 1/reduction of its 320 x 240.
::testing::AssertionResult Upright(HBITMAP bitmap, int reduction = 1)
{
    DIBSECTION ds = {};
    if (!bitmap || GetObject(bitmap, sizeof ds, &ds) != sizeof ds || !ds.dsBm.bmBits)
        return ::testing::AssertionFailure() << "no DIB section";
    int w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight, bpp = ds.dsBm.bmBitsPixel / 8;
    if (w != 320 / reduction || h != 240 / reduction)
        return ::testing::AssertionFailure() << "size " << w << "x" << h;
    auto px = [&](int x, int y) {
        int row = ds.dsBmih.biHeight > 0 ? h - 1 - y : y;
        return (const BYTE*)ds.dsBm.bmBits + row * ds.dsBm.bmWidthBytes + x * bpp;   // B, G, R
    };
    if (!(px(5 / reduction, 60 / reduction)[0] > 180 && px(5 / reduction, 235 / reduction)[0] < 110))
        return ::testing::AssertionFailure() << "not the sky on top";
    long sum = 0, count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const BYTE* p = px(x, y);
            if (p[2] > 140 && p[1] < 60 && p[0] < 60) {
                sum += x;
                ++count;
            }
        }
    if (!count || sum / count >= w / 2)
        return ::testing::AssertionFailure() << "the letter is mirrored";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(NavigatorPlugin, OneObjectThreeCommands)
{
    PLG_PLGTYPE type = (PLG_PLGTYPE)0;
    CPBase* first = GetInstance(&type);
    EXPECT_EQ(6, (int)type);
    EXPECT_EQ(first, GetInstance(&type));
    auto* plugin = dynamic_cast<CPFncBase*>(first);
    ASSERT_NE(nullptr, plugin);
    PLGFNC_CLIENTMGRPTR managers = {};
    ASSERT_TRUE(plugin->Init(nullptr, &managers, nullptr));
    int count = 0;
    PLGFNC_COMMANDINFO* list = nullptr;
    ASSERT_TRUE(plugin->GetCommandInfoList(&count, &list));
    ASSERT_EQ(3, count);
    const int ids[3] = {1900, 380, 360}, groups[3] = {0, 2, 2}, images[3] = {0, 24, 23};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(i, list[i].nIndex);
        EXPECT_EQ(ids[i], list[i].nCommandID);
        EXPECT_EQ(groups[i], list[i].nGroup);
        EXPECT_EQ(images[i], list[i].nImageIndex);
        EXPECT_STREQ(list[i].lpszName, list[i].lpszLongName);
        EXPECT_NE('\0', list[i].lpszName[0]);
    }
    PLG_PLGINFO info = {};
    ASSERT_TRUE(plugin->GetPluginInfo(&info));
    EXPECT_NE(nullptr, info.hInstance);
}

TEST(MainFrame, ModesShareOneCatalogueAndTheCurrentFrameGoesWithTheFrame)
{
    HKEY key;
    CString path;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, path);
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path + "\\Album", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "BrowseOrView");
        RegDeleteValueA(key, "ThumbSize");
        RegCloseKey(key);
    }
    {
        OpenFrame f(Pictures("camera"));
        CMainFrame* frame = f.frame;
        ASSERT_EQ(frame, CMainFrame::GetCurrent());
        EXPECT_TRUE(frame->IsBrowseMode());
        EXPECT_EQ(0, frame->GetModeSlider().GetPos());
        CBrowserCatalogCtrl* catalog = frame->GetCatalog();
        ASSERT_TRUE(WaitForItems(catalog, 8));
        // The size slider: 80 x 60 at first, 240 x 180 at the end, stored.
        SIZE size = {};
        catalog->GetThumbnailSize(size);
        EXPECT_EQ(80, size.cx);
        EXPECT_EQ(60, size.cy);
        frame->GetBrowsePane()->GetSizeSlider().SetPos(4);
        frame->GetBrowsePane()->ApplyThumbSize();
        catalog->GetThumbnailSize(size);
        EXPECT_EQ(240, size.cx);
        EXPECT_EQ(180, size.cy);
        DWORD stored = 0;
        EXPECT_TRUE(KemGetAlbumValue("ThumbSize", &stored));
        EXPECT_EQ(4u, stored);

        catalog->SetHotItem(2);
        for (int round = 0; round < 2; ++round) {
            frame->SwitchMode(false);
            EXPECT_EQ(frame->GetFilmStripPane()->m_hWnd, ::GetParent(catalog->m_hWnd));
            EXPECT_TRUE(KemGetAlbumValue("BrowseOrView", &stored));
            EXPECT_EQ(1u, stored);
            frame->SwitchMode(true);
            EXPECT_EQ(frame->GetBrowsePane()->m_hWnd, ::GetParent(catalog->m_hWnd));
            EXPECT_TRUE(KemGetAlbumValue("BrowseOrView", &stored));
            EXPECT_EQ(0u, stored);
            EXPECT_EQ(2, catalog->GetHotItem());
        }
    }
    // The frame is gone: nobody finds it through the module any more.
    EXPECT_EQ(nullptr, CMainFrame::GetCurrent());

    // Left in view mode, the next frame opens in the viewer and shows.
    KemSetAlbumValue("BrowseOrView", (DWORD)1);
    {
        OpenFrame f(Pictures("camera"));
        CMainFrame* frame = f.frame;
        EXPECT_FALSE(frame->IsBrowseMode());
        EXPECT_EQ(1, frame->GetModeSlider().GetPos());
        CBrowserCatalogCtrl* catalog = frame->GetCatalog();
        EXPECT_EQ(frame->GetFilmStripPane()->m_hWnd, ::GetParent(catalog->m_hWnd));
        ASSERT_TRUE(WaitForItems(catalog, 8));
        catalog->SetHotItem(0);
        CImageViewCtrl& view = frame->GetViewerPane()->GetImageView();
        EXPECT_TRUE(PumpUntil([&] { return !view.IsLoading() && view.GetBitmap(); }));
        EXPECT_TRUE(view.IsWindowVisible());
    }
    KemSetAlbumValue("BrowseOrView", (DWORD)0);
}

TEST(Viewer, StepsWrapCountsAndShowsEveryOrientationUpright)
{
    OpenFrame f(Pictures("camera"));
    CMainFrame* frame = f.frame;
    CBrowserCatalogCtrl* catalog = frame->GetCatalog();
    ASSERT_TRUE(WaitForItems(catalog, 8));
    catalog->SetSortMode(1);
    catalog->SetHotItem(2);
    frame->SwitchMode(false);
    CViewerPaneWnd* viewer = frame->GetViewerPane();
    EXPECT_STREQ("3 / 8", viewer->CounterText());
    CImageViewCtrl& view = viewer->GetImageView();
    for (int i = 0; i < 8; ++i) {
        viewer->Next();
        int hot = catalog->GetHotItem();
        CString name;
        CKemThumbnailCatalogCtrl::GetFileName(name, catalog->GetItemIDList(hot));
        SCOPED_TRACE((LPCSTR)name);
        ASSERT_TRUE(PumpUntil([&] {
            return !view.IsLoading() && view.GetBitmap() && view.GetFilePath().Right(name.GetLength()) == name;
        }));
        // The orientations a camera writes (1, 3, 6, 8).
        int o = name[7] - '0';
        if (o == 1 || o == 3 || o == 6 || o == 8) {
            EXPECT_TRUE(Upright(view.GetBitmap()));
        }
    }
    // Eight steps from the third come back to the third; Back from the
    // first goes to the last, Next from the last to the first.
    EXPECT_STREQ("3 / 8", viewer->CounterText());
    catalog->SetHotItem(0);
    viewer->Back();
    EXPECT_STREQ("8 / 8", viewer->CounterText());
    viewer->Next();
    EXPECT_STREQ("1 / 8", viewer->CounterText());
    catalog->SetHotItem(-1);
    EXPECT_STREQ("0 / 8", viewer->CounterText());

    // Zoom in to the end of the table and out again.
    catalog->SetHotItem(0);
    ASSERT_TRUE(PumpUntil([&] { return !view.IsLoading() && view.GetBitmap(); }));
    for (int i = 0; i < 12; ++i)
        viewer->OnCmdMsg(101, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(400.0, view.GetZoom());
    EXPECT_FALSE(viewer->GetButton(101).IsWindowEnabled());
    viewer->OnCmdMsg(100, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(300.0, view.GetZoom());
    EXPECT_TRUE(viewer->GetButton(101).IsWindowEnabled());
    viewer->OnCmdMsg(103, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(100.0, view.GetZoom());
    viewer->OnCmdMsg(102, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(view.IsFit());
}

TEST(MovieView, PositionTextAndPlacement)
{
    EXPECT_STREQ("01:02:03", CMovieViewCtrl::PositionText(3723500));
    EXPECT_STREQ("00:00:00", CMovieViewCtrl::PositionText(999));
    struct {
        int cx, cy, w, h;
        BOOL fit, whole;
        CRect want;
    } cases[] = {
        {640, 240, 160, 120, TRUE, FALSE, CRect(160, 0, 480, 240)},    // fitted, enlarged
        {640, 240, 160, 120, FALSE, FALSE, CRect(240, 60, 400, 180)},  // natural, centred
        {100, 100, 400, 200, TRUE, FALSE, CRect(0, 25, 100, 75)},      // fitted, shrunk
        {640, 240, 160, 120, TRUE, TRUE, CRect(0, 0, 640, 240)},       // no time line: the whole area
        {640, 240, 160, 120, FALSE, TRUE, CRect(240, 60, 400, 180)},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.want, CMovieViewCtrl::MovieRect(c.cx, c.cy, c.w, c.h, c.fit, c.whole)) << c.w << "x" << c.h;
}

// Sorted by name: IMG_0001.JPG, mjpeg_pcm.avi (sound), raw.avi (no sound).
TEST(MovieView, PlaysInTheViewerWithTransportPositionAndVolume)
{
    OpenFrame f(Pictures("movies"));
    CBrowserCatalogCtrl* catalog = f.frame->GetCatalog();
    ASSERT_TRUE(WaitForItems(catalog, 3));
    catalog->SetSortMode(1);
    f.frame->SwitchMode(false);
    // Laid out here: a frame that opens at this size gets no WM_SIZE.
    f.frame->MoveWindow(0, 0, 1000, 700);
    f.frame->RecalcLayout();
    CViewerPaneWnd* viewer = f.frame->GetViewerPane();
    CMovieViewCtrl& movie = viewer->GetMovieView();
    CImageViewCtrl& image = viewer->GetImageView();
    catalog->SetHotItem(0);
    ASSERT_TRUE(PumpUntil([&] { return !image.IsLoading() && image.GetBitmap(); }));

    // Picture to movie: the picture goes, the transport comes, zoom goes.
    viewer->Next();
    ASSERT_TRUE(PumpUntil([&] { return movie.GetMovie() != nullptr; }));
    EXPECT_TRUE(movie.IsWindowVisible());
    EXPECT_FALSE(image.IsWindowVisible());
    EXPECT_EQ(nullptr, image.GetBitmap());
    EXPECT_FALSE(viewer->GetButton(101).IsWindowVisible());
    for (UINT id : {106u, 107u, 108u, 109u, 110u, 112u})
        EXPECT_TRUE(viewer->GetButton(id).IsWindowVisible()) << id;
    EXPECT_TRUE(viewer->GetMovieSlider().IsWindowVisible());
    int lo = 0, hi = 0;
    viewer->GetMovieSlider().GetRange(lo, hi);
    EXPECT_EQ(0, lo);
    EXPECT_NEAR(2000, hi, 100);
    // Natural size, centred in the view; fitted on Fit to Window.
    CRect client, placed;
    movie.GetClientRect(&client);
    ::GetWindowRect(movie.GetMovieWnd(), &placed);
    movie.ScreenToClient(&placed);
    EXPECT_EQ(CMovieViewCtrl::MovieRect(client.Width(), client.Height(), 160, 120, FALSE, FALSE), placed);
    viewer->OnCmdMsg(102, CN_COMMAND, nullptr, nullptr);
    ::GetWindowRect(movie.GetMovieWnd(), &placed);
    movie.ScreenToClient(&placed);
    EXPECT_EQ(CMovieViewCtrl::MovieRect(client.Width(), client.Height(), 160, 120, TRUE, FALSE), placed);
    EXPECT_GT(placed.Width(), 160);

    // The same unchanged movie is not opened again.
    void* handle = movie.GetMovie();
    DWORD tracks = 0;
    EXPECT_EQ(1, movie.OpenCurrentFile(&tracks));
    EXPECT_EQ(handle, movie.GetMovie());
    EXPECT_EQ(0u, tracks);

    // Playing moves the position, its text and the slider together.
    viewer->OnCmdMsg(106, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return movie.GetPosition() >= 500; }));
    viewer->OnCmdMsg(108, CN_COMMAND, nullptr, nullptr);
    Pump(100);
    DWORD paused = movie.GetPosition();
    Pump(300);
    EXPECT_EQ(paused, movie.GetPosition());
    EXPECT_NEAR((int)paused, viewer->GetMovieSlider().GetPos(), 1);
    CString text;
    viewer->GetPositionText().GetWindowText(text);
    EXPECT_STREQ(CMovieViewCtrl::PositionText(paused), text);
    // One frame forward while playing stops and moves one frame (100 ms).
    viewer->OnCmdMsg(106, CN_COMMAND, nullptr, nullptr);
    Pump(100);
    viewer->OnCmdMsg(110, CN_COMMAND, nullptr, nullptr);
    Pump(50);
    DWORD stepped = movie.GetPosition();
    Pump(300);
    EXPECT_EQ(stepped, movie.GetPosition());
    // Stop goes back to the start; the slider moves the movie. (Stop acts
    // only on the movie the view holds: it must still be the one opened.)
    ASSERT_EQ(handle, movie.GetMovie());
    viewer->OnCmdMsg(107, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(0u, movie.GetPosition());
    EXPECT_EQ(0, viewer->GetMovieSlider().GetPos());
    viewer->GetPositionText().GetWindowText(text);
    EXPECT_STREQ("00:00:00", text);
    viewer->GetMovieSlider().SetPos(1500);
    viewer->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1500),
                        (LPARAM)viewer->GetMovieSlider().m_hWnd);
    EXPECT_NEAR(1500, (int)movie.GetPosition(), 100);

    // Volume: the skinned popup opens above the button at the stored
    // volume, once; its slider sets the movie's volume, and closing it
    // stores the last volume for the next time.
    auto movieVolume = [&] {
        CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
        int volume = -1;
        sv->GetMediaImportPlgMgrPtr(INFINITE)->GetMovieVolume(movie.GetMovie(), &volume);
        sv->Release();
        return volume;
    };
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    KemSetRegValue(HKEY_CURRENT_USER, key, "Volume", (DWORD)70);
    CKemVolumeCtrlWnd& popup = viewer->GetVolumePopup();
    // The popup closes when it loses the activation: the frame's own
    // activation is settled first.
    HWND top = ::GetAncestor(f.hwnd, GA_ROOT);
    ::SetForegroundWindow(top);
    ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == top && ::GetActiveWindow() == top; }));
    viewer->OnCmdMsg(112, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return popup.GetSafeHwnd() && ::GetActiveWindow() == popup.m_hWnd; }, 5000));
    HWND popupWnd = popup.m_hWnd;
    char cls[64] = "";
    ::GetClassNameA(popupWnd, cls, sizeof cls);
    EXPECT_STREQ("KemVolumeCtrlWnd", cls);
    EXPECT_TRUE(popup.IsWindowVisible());
    CRect button, placedPopup;
    viewer->GetButton(112).GetWindowRect(&button);
    popup.GetWindowRect(&placedPopup);
    EXPECT_EQ(CRect(button.left - 40, button.top - 110, button.left + 5, button.top + 14), placedPopup);
    EXPECT_EQ(70, popup.GetPos());
    EXPECT_NEAR(70, movieVolume(), 1);   // the plug-in keeps it on its own scale
    viewer->OnCmdMsg(112, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(popupWnd, popup.m_hWnd);
    popup.m_wndSlider.SetPos(40);
    popup.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), (LPARAM)popup.m_wndSlider.m_hWnd);
    EXPECT_EQ(40, movieVolume());
    popup.PostMessage(WM_CLOSE);
    EXPECT_TRUE(PumpUntil([&] { return popup.GetSafeHwnd() == nullptr; }));
    EXPECT_EQ(40, KemGetSoundVolumeLevel());
    ::SetForegroundWindow(top);
    ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == top && ::GetActiveWindow() == top; }));
    viewer->OnCmdMsg(112, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return popup.GetSafeHwnd() && ::GetActiveWindow() == popup.m_hWnd; }, 5000));
    EXPECT_EQ(40, popup.GetPos());
    popup.SendMessage(WM_CLOSE);

    // A movie without a sound track has no Volume button.
    viewer->Next();
    Pump(50);
    ASSERT_NE(nullptr, movie.GetMovie());
    EXPECT_FALSE(viewer->GetButton(112).IsWindowVisible());
    EXPECT_TRUE(viewer->GetButton(106).IsWindowVisible());

    // Back to the picture: the movie is closed and its controls go.
    viewer->Next();
    Pump(50);
    EXPECT_EQ(nullptr, movie.GetMovie());
    EXPECT_FALSE(movie.IsWindowVisible());
    EXPECT_TRUE(image.IsWindowVisible());
    EXPECT_FALSE(viewer->GetButton(106).IsWindowVisible());
    EXPECT_FALSE(viewer->GetMovieSlider().IsWindowVisible());
    EXPECT_TRUE(viewer->GetButton(101).IsWindowVisible());

    // A touched movie is opened again (asked before the folder watch
    // lists the folder anew).
    catalog->SetHotItem(1);
    Pump(50);
    ASSERT_NE(nullptr, movie.GetMovie());
    {
        HANDLE h = CreateFileA(movie.GetFilePath(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        FILETIME t;
        GetSystemTimeAsFileTime(&t);
        SetFileTime(h, nullptr, nullptr, &t);
        CloseHandle(h);
    }
    EXPECT_EQ(3, movie.OpenCurrentFile(&tracks));
    EXPECT_TRUE(tracks & PLGMIP_TRACK_SOUND);
}

static void SaveBytes(const std::string& path, const std::string& bytes)
{
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    ::CloseHandle(h);
}

// A folder of a picture and a sound file of its own (not a linked sound).
static std::string SoundFolder()
{
    std::string dir = Pictures("sounds");
    ::CreateDirectoryA(dir.c_str(), nullptr);
    ::CopyFileA((Pictures("camera") + "\\IMG_0001.JPG").c_str(), (dir + "\\IMG_0001.JPG").c_str(), FALSE);
    SaveBytes(dir + "\\song.wav", SilentWave(3000));
    return dir;
}

// The middle of a catalogue cell in client coordinates.
static LPARAM CellMiddle(CKemThumbnailCatalogCtrl* catalog, int index)
{
    CRect cell;
    catalog->GetItemRect(&cell, index);
    CPoint middle = cell.CenterPoint();
    return MAKELPARAM(middle.x, middle.y - catalog->KemScrollBarGetPos(SB_VERT));
}

// A real double click on a catalogue cell.
static void DoubleClickItem(CKemThumbnailCatalogCtrl* catalog, int index)
{
    catalog->EnsureVisible(index, FALSE);
    LPARAM at = CellMiddle(catalog, index);
    catalog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    catalog->SendMessage(WM_LBUTTONUP, 0, at);
    catalog->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    catalog->SendMessage(WM_LBUTTONUP, 0, at);
    Pump(50);
}

// Sorted by name: IMG_0001.JPG, song.wav.
TEST(Sounds, PlayOnDoubleClickInTheSoundPlayerAndHideTheViews)
{
    OpenFrame f(SoundFolder());
    CBrowserCatalogCtrl* catalog = f.frame->GetCatalog();
    ASSERT_TRUE(WaitForItems(catalog, 2));
    catalog->SetSortMode(1);
    f.frame->MoveWindow(0, 0, 1000, 700);
    Pump(50);

    // Browsing: a double click plays the sound and the frame keeps browsing.
    f.frame->SwitchMode(true);
    f.frame->RecalcLayout();
    Pump(50);
    DoubleClickItem(catalog, 1);
    CKemSoundPlayerDlg* player = catalog->GetSoundPlayer();
    ASSERT_NE(nullptr, player);
    ASSERT_NE(nullptr, player->GetSafeHwnd());
    EXPECT_TRUE(player->IsWindowVisible());
    EXPECT_NE(nullptr, player->m_hSound);
    EXPECT_EQ(3000u, player->m_wndTime.m_dwLength);
    EXPECT_TRUE(f.frame->IsBrowseMode());
    // Let it play on: the film strip plays the sound again in that window.
    ASSERT_TRUE(PumpUntil([&] { return player->m_wndTime.m_dwPosition >= 300; }));
    HWND playerWnd = player->m_hWnd;

    // Viewing: a sound hides both views; a double click on it in the film
    // strip plays it and leaves the views hidden.
    f.frame->SwitchMode(false);
    f.frame->RecalcLayout();
    CViewerPaneWnd* viewer = f.frame->GetViewerPane();
    CImageViewCtrl& image = viewer->GetImageView();
    catalog->SetHotItem(0);
    ASSERT_TRUE(PumpUntil([&] { return !image.IsLoading() && image.GetBitmap(); }));
    EXPECT_TRUE(image.IsWindowVisible());
    viewer->Next();
    Pump(50);
    EXPECT_FALSE(image.IsWindowVisible());
    EXPECT_FALSE(viewer->GetMovieView().IsWindowVisible());
    EXPECT_EQ(nullptr, viewer->GetMovieView().GetMovie());
    EXPECT_FALSE(viewer->GetButton(101).IsWindowVisible());
    EXPECT_FALSE(viewer->GetButton(106).IsWindowVisible());
    // The film strip's catalogue reports the double click on the selected
    // sound to its pane.
    catalog->SetHotItem(1);
    NMHDR dbl = {catalog->m_hWnd, 0, (UINT)NM_DBLCLK};
    DWORD replayed = ::GetTickCount();
    ::SendMessageA(::GetParent(catalog->m_hWnd), WM_NOTIFY, 0, (LPARAM)&dbl);
    Pump(50);
    EXPECT_EQ(player, catalog->GetSoundPlayer());
    ASSERT_EQ(playerWnd, player->GetSafeHwnd());
    // From the start again: no further on than the time since the double
    // click (it stood at 300 ms or more before).
    EXPECT_LE(player->m_wndTime.m_dwPosition, ::GetTickCount() - replayed + 20);
    EXPECT_TRUE(player->IsWindowVisible());
    EXPECT_NE(nullptr, player->m_hSound);
    EXPECT_FALSE(f.frame->IsBrowseMode());
    EXPECT_FALSE(image.IsWindowVisible());
    EXPECT_FALSE(viewer->GetMovieView().IsWindowVisible());

    // Closing the player stops the sound; a double click on the picture
    // plays nothing.
    player->SendMessage(WM_CLOSE);
    Pump(20);
    EXPECT_EQ(nullptr, player->m_hSound);
    DoubleClickItem(catalog, 0);
    EXPECT_EQ(nullptr, player->GetSafeHwnd());

    // Closed by the user, with its own close button (a real click) or with
    // Esc, the player comes back on the next double click and plays again.
    f.frame->SwitchMode(true);
    f.frame->RecalcLayout();
    Pump(50);
    for (const char* way : {"close button", "Esc", "again"}) {
        SCOPED_TRACE(way);
        DoubleClickItem(catalog, 1);
        ASSERT_NE(nullptr, player->GetSafeHwnd());
        HWND shown = player->m_hWnd;
        EXPECT_TRUE(player->IsWindowVisible());
        ASSERT_NE(nullptr, player->m_hSound);
        EXPECT_TRUE(PumpUntil([&] { return player->m_wndTime.m_dwPosition > 0; }));
        if (way[0] == 'c') {
            CRect window;
            player->GetWindowRect(&window);
            CRect button = player->GetCloseButtonRect();
            POINT at = {window.left + (button.left + button.right) / 2, window.top + (button.top + button.bottom) / 2};
            ::SetForegroundWindow(shown);
            ASSERT_TRUE(PumpUntil([&] { return ::GetAncestor(::WindowFromPoint(at), GA_ROOT) == shown; }, 5000));
            ::SetCursorPos(at.x, at.y);
            INPUT click[2] = {};
            click[0].type = click[1].type = INPUT_MOUSE;
            click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
            click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
            ::SendInput(2, click, sizeof(INPUT));
        } else if (way[0] == 'E') {
            // As the program's message loop hands keys to a modeless dialog.
            MSG esc = {::GetFocus() ? ::GetFocus() : shown, WM_KEYDOWN, VK_ESCAPE, 0x00010001};
            EXPECT_TRUE(player->PreTranslateMessage(&esc));
        } else {
            player->SendMessage(WM_CLOSE);
        }
        ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(shown); }, 10000));
        EXPECT_EQ(nullptr, player->GetSafeHwnd());
        EXPECT_EQ(nullptr, player->m_hSound);
    }
}

TEST(Viewer, DoubleClickOpensTheClickedPictureAndReopeningShowsOne)
{
    // The remembered folder is not the one shown: the double click must not
    // send the catalogue there.
    CString savedFolder;
    KemGetAlbumValue("CurrentFolder", savedFolder);
    KemSetAlbumValue("CurrentFolder", Pictures("bad").c_str());
    {
        OpenFrame f(Pictures("camera"));
        CMainFrame* frame = f.frame;
        CBrowserCatalogCtrl* catalog = frame->GetCatalog();
        ASSERT_TRUE(WaitForItems(catalog, 8));
        catalog->SetSortMode(1);
        frame->MoveWindow(0, 0, 1000, 700);
        CViewerPaneWnd* viewer = frame->GetViewerPane();
        CImageViewCtrl& view = viewer->GetImageView();
        // Without an earlier click, after a click on another picture, and
        // on the last picture.
        struct {
            int earlier, item;
            const char* counter;
        } cases[] = {{-1, 5, "6 / 8"}, {0, 2, "3 / 8"}, {3, 7, "8 / 8"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.counter);
            frame->SwitchMode(true);
            frame->RecalcLayout();
            Pump(50);
            if (c.earlier >= 0) {
                catalog->EnsureVisible(c.earlier, FALSE);
                LPARAM at = CellMiddle(catalog, c.earlier);
                catalog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
                catalog->SendMessage(WM_LBUTTONUP, 0, at);
            }
            DoubleClickItem(catalog, c.item);
            EXPECT_FALSE(frame->IsBrowseMode());
            EXPECT_EQ(8, catalog->GetItemCount());
            EXPECT_STREQ(c.counter, viewer->CounterText());
            CString name;
            CKemThumbnailCatalogCtrl::GetFileName(name, catalog->GetItemIDList(c.item));
            EXPECT_TRUE(PumpUntil([&] {
                return !view.IsLoading() && view.GetBitmap() && view.GetFilePath().Right(name.GetLength()) == name;
            })) << (LPCSTR)name;
        }
    }
    // Left in view mode with nothing named to show, the browser opens on
    // the first picture rather than on none.
    KemSetAlbumValue("BrowseOrView", (DWORD)1);
    {
        OpenFrame f(Pictures("camera"));
        CBrowserCatalogCtrl* catalog = f.frame->GetCatalog();
        CImageViewCtrl& view = f.frame->GetViewerPane()->GetImageView();
        EXPECT_TRUE(PumpUntil([&] {
            return !f.frame->IsBrowseMode() && catalog->GetItemCount() == 8 && !view.IsLoading() && view.GetBitmap();
        }));
        EXPECT_STRNE("0 / 8", f.frame->GetViewerPane()->CounterText());
    }
    KemSetAlbumValue("BrowseOrView", (DWORD)0);
    KemSetAlbumValue("CurrentFolder", savedFolder);
}

TEST(Viewer, TheLinkedSoundMarkPlaysThePicturesSound)
{
    std::string dir = Pictures("linked");
    ::CreateDirectoryA(dir.c_str(), nullptr);
    ::CopyFileA((Pictures("camera") + "\\IMG_0001.JPG").c_str(), (dir + "\\IMG_0001.JPG").c_str(), FALSE);
    SaveBytes(dir + "\\IMG_0001.wav", SilentWave(3000));
    OpenFrame f(dir);
    CBrowserCatalogCtrl* catalog = f.frame->GetCatalog();
    ASSERT_TRUE(WaitForItems(catalog, 1));
    f.frame->MoveWindow(0, 0, 1000, 700);
    catalog->SetHotItem(0);
    f.frame->SwitchMode(false);
    f.frame->RecalcLayout();
    CKemThumbnailCatalogCtrl::tagStore record = {};
    ASSERT_TRUE(PumpUntil([&] {
        return catalog->GetItemStore(0, record) && (record.dwFlags & KEM_STORE_LINKSOUND);
    }));
    CViewerPaneWnd* viewer = f.frame->GetViewerPane();
    CRect mark = viewer->LinkSoundIconRect();
    ASSERT_FALSE(mark.IsRectEmpty());
    LPARAM at = MAKELPARAM(mark.CenterPoint().x, mark.CenterPoint().y);
    viewer->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    viewer->SendMessage(WM_LBUTTONUP, 0, at);
    // The click started the sound: asked again, the catalogue stops it.
    EXPECT_EQ(0, catalog->DoManualOperate(KEM_CATOP_PLAYLINKSOUND));
}

TEST(ImageView, ZoomTableAndFitting)
{
    CImageViewCtrl view;
    view.ActualSize();
    for (int i = 0; i < 20; ++i)
        view.ZoomIn();
    EXPECT_EQ(400.0, view.GetZoom());
    EXPECT_FALSE(view.CanZoomIn());
    for (int i = 0; i < 20; ++i)
        view.ZoomOut();
    EXPECT_EQ(13.0, view.GetZoom());
    EXPECT_FALSE(view.CanZoomOut());
    view.ZoomIn();
    EXPECT_EQ(25.0, view.GetZoom());
}

// The view decodes a picture no larger than it shows it: reduced in the
// decoder while the zoom is below what the reduction still covers, whole
// at 1:1 and beyond; sizes, zoom and frame follow the whole picture.
TEST(ImageView, DecodesNoLargerThanItShows)
{
    const struct { CSize full, shown; int want; } cases[] = {
        {{4000, 3000}, {988, 741}, 4},  {{4000, 3000}, {1001, 741}, 2}, {{4001, 3001}, {1001, 751}, 4},
        {{4000, 3000}, {500, 375}, 8},  {{4000, 3000}, {2000, 1500}, 2}, {{4000, 3000}, {2001, 1500}, 1},
        {{7, 5}, {1, 1}, 8},            {{7, 5}, {2, 1}, 4},             {{0, 0}, {0, 0}, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, KemReductionToCover(c.full, c.shown)) << c.full.cx << "x" << c.full.cy << " shown "
                                                                << c.shown.cx << "x" << c.shown.cy;
    double used = 0;
    EXPECT_EQ(CSize(400, 300), KemShownSize(CSize(4000, 3000), 0, CSize(500, 300), &used));
    EXPECT_EQ(10.0, used);
    EXPECT_EQ(CSize(1320, 990), KemShownSize(CSize(4000, 3000), 33, CSize(500, 300), &used));

    OpenFrame f(Pictures("camera"));
    CBrowserCatalogCtrl* catalog = f.frame->GetCatalog();
    ASSERT_TRUE(WaitForItems(catalog, 8));
    catalog->SetSortMode(1);
    f.frame->SwitchMode(false);
    f.frame->RecalcLayout();
    CImageViewCtrl& view = f.frame->GetViewerPane()->GetImageView();
    for (int item : {0, 5}) {   // IMG_0001 as stored, IMG_0006 stored turned a quarter
        SCOPED_TRACE(item);
        CSize full(320, 240);
        // Opened at 25%: a quarter of the 320 x 240 picture covers it.
        catalog->SetHotItem(-1);
        view.ActualSize();
        while (view.GetZoom() > 25.0)
            view.ZoomOut();
        catalog->SetHotItem(item);
        ASSERT_TRUE(PumpUntil([&] { return !view.IsLoading() && view.GetBitmap(); }));
        EXPECT_EQ(full, view.GetPictureSize());
        EXPECT_EQ(4, view.GetReduction());
        EXPECT_TRUE(Upright(view.GetBitmap(), 4));
        EXPECT_EQ(full.cx / 4 + 14, view.FrameRect().Width());
        // At 33% a quarter no longer covers it: it comes again at a half.
        view.ZoomIn();
        ASSERT_TRUE(PumpUntil([&] { return !view.IsLoading() && view.GetReduction() == 2; }));
        EXPECT_TRUE(Upright(view.GetBitmap(), 2));
        EXPECT_EQ((int)(full.cx * 0.33) + 14, view.FrameRect().Width());
        // At 1:1 the whole picture comes; zooming out again keeps it.
        view.ActualSize();
        ASSERT_TRUE(PumpUntil([&] { return !view.IsLoading() && view.GetReduction() == 1; }));
        EXPECT_EQ(full.cx + 14, view.FrameRect().Width());
        EXPECT_TRUE(Upright(view.GetBitmap()));
        view.ZoomOut();
        Pump(150);
        EXPECT_FALSE(view.IsLoading());
        EXPECT_EQ(1, view.GetReduction());
    }
    view.FitToWindow();
}

TEST(FullScreen, PictureRectangles)
{
    EXPECT_EQ(CRect(0, 0, 1024, 768), CFullScreenViewWnd::PictureRect(4000, 3000, 1024, 768));
    EXPECT_EQ(CRect(192, 144, 832, 624), CFullScreenViewWnd::PictureRect(640, 480, 1024, 768));
    EXPECT_EQ(CRect(0, 0, 0, 0), CFullScreenViewWnd::PictureRect(0, 0, 1024, 768));
}

TEST(FullScreen, NothingToShowWaitsInsteadOfSpinning)
{
    // An empty folder, and a folder of files that give no picture.
    std::string empty = Here() + "\\empty_folder";
    CreateDirectoryA(empty.c_str(), nullptr);
    for (std::string folder : {empty, Pictures("bad")}) {
        SCOPED_TRACE(folder);
        OpenFrame f(folder);
        CBrowserCatalogCtrl* catalog = f.frame->GetCatalog();
        if (folder != empty) {
            ASSERT_TRUE(PumpUntil([&] { return catalog->GetItemCount() >= 4; }));
            Pump(300);
        }
        CFullScreenViewWnd* show = CFullScreenViewWnd::Open(f.frame->GetBrowsePane());
        ASSERT_NE(nullptr, show);
        HWND hwnd = show->m_hWnd;
        Pump(1500);
        if (folder == empty) {
            ASSERT_TRUE(::IsWindow(hwnd));
            EXPECT_FALSE(show->IsAuto());
            EXPECT_TRUE(show->IsEmptyShow());
            EXPECT_EQ(0, show->GetIndex());
            // Keys move nowhere and read nothing.
            show->SendMessage(WM_KEYDOWN, VK_RIGHT);
            show->SendMessage(WM_KEYDOWN, VK_END);
            EXPECT_EQ(0, show->GetIndex());
        } else if (::IsWindow(hwnd)) {
            // The one good picture stays; the show did not loop on the rest.
            EXPECT_NE(nullptr, show->GetBitmap());
        }
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
        Pump(20);
    }
}

TEST(Viewer, PicturesThatCannotBeReadAndAHugeOneKeepTheViewerAnswering)
{
    OpenFrame f(Pictures("bad"));
    CBrowserCatalogCtrl* catalog = f.frame->GetCatalog();
    ASSERT_TRUE(PumpUntil([&] { return catalog->GetItemCount() >= 4; }));
    Pump(500);
    catalog->SetSortMode(1);
    f.frame->SwitchMode(false);
    CViewerPaneWnd* viewer = f.frame->GetViewerPane();
    CImageViewCtrl& view = viewer->GetImageView();
    for (int i = 0; i < catalog->GetItemCount(); ++i) {
        catalog->SetHotItem(i);
        CString name;
        CKemThumbnailCatalogCtrl::GetFileName(name, catalog->GetItemIDList(i));
        SCOPED_TRACE((LPCSTR)name);
        // Every file, the huge one too, ends its loading (the window thread
        // keeps running messages meanwhile; browser_bench measures the
        // longest stall).
        EXPECT_TRUE(PumpUntil([&] { return !view.IsLoading(); }, 120000));
        // A cut-off JPEG shows what it holds; an empty file shows no
        // picture but a notice.
        if (name == "empty.jpg") {
            EXPECT_EQ(nullptr, view.GetBitmap());
            EXPECT_TRUE(viewer->IsUnreadable());
        } else if (name == "fine.jpg") {
            EXPECT_NE(nullptr, view.GetBitmap());
        }
    }
}

// A camera raw picture develops on the loading thread under a progress
// window that the frame owns (and that keeps the frame disabled while it
// shows); Cancel stops the development and leaves the view empty, without
// the notice of a picture that cannot be read; uncancelled it shows the
// picture and the window goes.
namespace {
// Notes the popups this thread makes that a given window owns (caught as
// they are made, however briefly they show) and, when asked, presses
// Cancel of each as soon as it is made.
struct OwnedWindows {
    static HWND owner;
    static std::vector<HWND> made;
    static bool ownerDisabled, cancel;
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const CREATESTRUCTA* cs = code == HCBT_CREATEWND ? ((CBT_CREATEWNDA*)lParam)->lpcs : nullptr;
        if (cs && cs->hwndParent == owner && (cs->style & WS_POPUP)) {
            made.push_back((HWND)wParam);
            ownerDisabled = !::IsWindowEnabled(owner);
            if (cancel)
                ::PostMessageA((HWND)wParam, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
};
HWND OwnedWindows::owner;
std::vector<HWND> OwnedWindows::made;
bool OwnedWindows::ownerDisabled, OwnedWindows::cancel;
}  // namespace

TEST(Viewer, ARawPictureDevelopsUnderAProgressWindowWithCancel)
{
    OpenFrame f(Pictures("raw"));
    CBrowserCatalogCtrl* catalog = f.frame->GetCatalog();
    ASSERT_TRUE(WaitForItems(catalog, 1));
    f.frame->SwitchMode(false);
    CImageViewCtrl& view = f.frame->GetViewerPane()->GetImageView();
    catalog->SetHotItem(0);
    ASSERT_TRUE(PumpUntil([&] { return !view.IsLoading(); }, 120000));
    HWND top = ::GetAncestor(view.m_hWnd, GA_ROOT);
    OwnedWindows::owner = top;
    HHOOK hook = ::SetWindowsHookExA(WH_CBT, OwnedWindows::Hook, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    // Developed to the end; then cancelled at once (a development that
    // ended before the cancel came is asked for again, a few times).
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "developed");
        for (int attempt = 0; attempt < 5; ++attempt) {
            OwnedWindows::made.clear();
            OwnedWindows::ownerDisabled = false;
            OwnedWindows::cancel = cancel;
            view.UpdateFile(TRUE);
            ASSERT_TRUE(PumpUntil([&] { return !view.IsLoading(); }, 120000));
            Pump(50);
            ASSERT_EQ(OwnedWindows::made.size(), 1u) << "one progress window while developing";
            EXPECT_TRUE(OwnedWindows::ownerDisabled);
            EXPECT_FALSE(::IsWindow(OwnedWindows::made[0]));
            EXPECT_TRUE(::IsWindowEnabled(top));
            if (!cancel || !view.GetBitmap())
                break;
        }
        if (cancel) {
            EXPECT_EQ(nullptr, view.GetBitmap());
            EXPECT_FALSE(view.ShowsFailure());
        } else {
            ASSERT_NE(nullptr, view.GetBitmap());
            EXPECT_EQ(CSize(2000, 1500), view.GetPictureSize());
            EXPECT_TRUE(view.ShowsFailure() == FALSE);
        }
    }
    ::UnhookWindowsHookEx(hook);
}

TEST(Search, EachCatalogueHoldsOneSupervisorReferenceWhileItLives)
{
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    auto references = [&] {
        LONG n = sv->AddRef();
        sv->Release();
        return n;
    };
    LONG before = references(), plain, browser;
    {
        CKemThumbnailCatalogCtrl base;
        plain = references() - before;
    }
    {
        CBrowserCatalogCtrl a, b;
        browser = references() - before;
    }
    // One reference of its own beside the base catalogue's, for each one,
    // and none left behind.
    EXPECT_EQ(2 * (plain + 1), browser);
    EXPECT_EQ(before, references());
    sv->Release();
}

TEST(Search, MatchesArriveByMessageAndLoopsEnd)
{
    CBrowserCatalogCtrl catalog;
    ASSERT_TRUE(catalog.CreateKem(CRect(0, 0, 400, 300), &Parent(), 1, WS_CHILD | WS_VISIBLE));
    catalog.m_dwSearchKinds = PLGMEDIA_IMAGE;
    catalog.m_strName = "img_000";
    LPITEMIDLIST* folders = new LPITEMIDLIST[1];
    ASSERT_EQ(S_OK, ListOf(Pictures("camera"), &folders[0]));
    catalog.StartSearch(folders, 1);
    // Without the window thread's messages the search adds records but
    // never a cell: cells come only from the posted matches.
    DWORD end = GetTickCount() + 30000;
    while (catalog.IsSearching() && GetTickCount() < end) {
        CKemThumbnailCatalogCtrl::CStoreArray* records = catalog.GetDataStore()->GetData();
        INT_PTR n = records->GetSize();
        catalog.GetDataStore()->Release();
        if (n == 8)
            break;
        Sleep(20);
    }
    EXPECT_EQ(0, catalog.GetItemCount());
    ASSERT_TRUE(WaitForItems(&catalog, 8));

    // A date range picks the pictures of the 3rd to the 5th of May.
    catalog.m_strName.Empty();
    catalog.m_dtFrom.SetDate(2026, 5, 3);
    catalog.m_dtTo.SetDate(2026, 5, 5);
    folders = new LPITEMIDLIST[1];
    ASSERT_EQ(S_OK, ListOf(Pictures("camera"), &folders[0]));
    catalog.StartSearch(folders, 1);
    ASSERT_TRUE(PumpUntil([&] { return !catalog.IsSearching(); }, 30000));
    Pump(100);
    EXPECT_EQ(3, catalog.GetItemCount());

    // A link that leads back up the tree: the walk stops at its depth limit.
    catalog.m_dtFrom.SetStatus(COleDateTime::null);
    catalog.m_strName = "img_0001";
    folders = new LPITEMIDLIST[1];
    ASSERT_EQ(S_OK, ListOf(Pictures(""), &folders[0]));
    catalog.StartSearch(folders, 1);
    ASSERT_TRUE(PumpUntil([&] { return !catalog.IsSearching(); }, 120000));
    Pump(100);
    EXPECT_GE(catalog.GetItemCount(), 1);
    EXPECT_LE(catalog.GetItemCount(), BROWSER_SEARCH_MAXDEPTH);
    catalog.DestroyWindow();
}

TEST(Search, DatesAndFolderLimits)
{
    struct {
        const char* text;
        bool valid;
    } dates[] = {{"2026:05:03 10:00:00", true}, {"2026:05:03", true}, {"2026-05-03 10", false},
                 {"", false},                  {"0000:00:00 00:00:00", false}};
    COleDateTime from, to;
    from.SetDate(2026, 1, 1);
    to.SetDate(2026, 12, 31);
    for (auto& d : dates) {
        SCOPED_TRACE(d.text);
        EXPECT_EQ(d.valid, (bool)CBrowserCatalogCtrl::MatchDate(CBrowserCatalogCtrl::ParseExifDate(d.text), from, to));
    }
    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    EXPECT_TRUE(CBrowserCatalogCtrl::MatchDate(CBrowserCatalogCtrl::ParseExifDate(""), none, to));
    EXPECT_TRUE(CBrowserCatalogCtrl::MaySearchFolder(Pictures("camera").c_str(), 3));
    EXPECT_FALSE(CBrowserCatalogCtrl::MaySearchFolder(Pictures("camera").c_str(), BROWSER_SEARCH_MAXDEPTH));
}
