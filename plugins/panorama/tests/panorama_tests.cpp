// The panorama plug-in: the plug-in object, the image strip's acceptance and
// shooting order, the frames' checks, the auto and free stitch, saving, and
// the VR movie writer. Pictures come from make_pano_fixtures.py; message
// boxes are answered through the panorama's hook.
#include <gtest/gtest.h>
#include <panorama.h>
#include <kemdefs.h>
#include <kemlwapi.h>
#include <kemmovie.h>
#include <plghub1.h>
#include <vrmaker.h>
#include <math.h>
#include <shlobj.h>
#include <functional>
#include "fixtures.h"
#include "exportformat.h"
#include <string>
#include <vector>

namespace {

std::string Here()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.rfind('\\'));
}

std::string Fixture(const std::string& name)
{
    return Here() + "\\fixtures\\" + name;
}

std::string Scratch()
{
    return Here() + "\\scratch";
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> FilesLike(const std::string& pattern)
{
    std::vector<std::string> out;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do
            out.push_back(fd.cFileName);
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return out;
}

std::string WorkFolder()
{
    CString folder;
    KemGetFolderPath(KEM_FOLDER_WORK, folder);
    return (const char*)folder;
}

void WriteText(const std::string& path, const std::string& text)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done;
    WriteFile(h, text.data(), (DWORD)text.size(), &done, nullptr);
    CloseHandle(h);
}

std::string ReadText(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string s(GetFileSize(h, nullptr), '\0');
    DWORD done = 0;
    if (!s.empty())
        ReadFile(h, &s[0], (DWORD)s.size(), &done, nullptr);
    CloseHandle(h);
    return s;
}

// The message boxes shown, answered from a list (OK when it runs out).
struct Boxes {
    std::vector<std::string> texts;
    std::vector<int> answers;
    static Boxes*& Current()
    {
        static Boxes* b = nullptr;
        return b;
    }
    static int Answer(CWnd*, const char* text, UINT)
    {
        Boxes* b = Current();
        b->texts.push_back(text);
        size_t i = b->texts.size() - 1;
        return i < b->answers.size() ? b->answers[i] : IDOK;
    }
    Boxes() { Current() = this, SetPanoMessageBox(&Answer); }
    ~Boxes() { SetPanoMessageBox(nullptr), Current() = nullptr; }
    bool Shows(UINT id) const
    {
        for (const std::string& t : texts)
            if (t == (const char*)PanoText(id))
                return true;
        return false;
    }
};

struct Files : CStringArray {
    Files(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            Add(Fixture(n).c_str());
    }
};

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A work folder of our own, so that the "Sth" files can be counted.
        CreateDirectoryA(Scratch().c_str(), nullptr);
        std::string temp = Scratch() + "\\temp";
        CreateDirectoryA(temp.c_str(), nullptr);
        SetEnvironmentVariableA("TMP", (temp + "\\").c_str());
        SetEnvironmentVariableA("TEMP", (temp + "\\").c_str());
    }
};
::testing::Environment* const s_env = ::testing::AddGlobalTestEnvironment(new Environment);

// ---- the plug-in object ----------------------------------------------------

TEST(PanoramaPlugin, CommandsAndInformation)
{
    std::string path = Here() + "\\..\\..\\bin\\Plugins\\FNP_Panorama.kpl";
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_TRUE(module) << path;
    typedef CPBase* (*GetInstanceProc)(PLG_PLGTYPE*);
    GetInstanceProc get = (GetInstanceProc)(void*)GetProcAddress(module, "GetInstance");
    ASSERT_TRUE(get);
    PLG_PLGTYPE type = (PLG_PLGTYPE)0;
    CPFncBase* plugin = (CPFncBase*)get(&type);
    EXPECT_EQ(type, PLGTYPE_FUNCTION);
    ASSERT_TRUE(plugin->Init(nullptr, nullptr, nullptr));
    PLG_PLGINFO info;
    ASSERT_TRUE(plugin->GetPluginInfo(&info));
    EXPECT_EQ(info.hInstance, module);
    int count = 0;
    PLGFNC_COMMANDINFO* list = nullptr;
    ASSERT_TRUE(plugin->GetCommandInfoList(&count, &list));
    ASSERT_EQ(count, 2);
    struct {
        int id, image;
        const char* name;
    } expected[] = {{1300, 16, "Auto Panorama"}, {1400, 15, "Free Stitch Panorama"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list[i].nIndex, i);
        EXPECT_EQ(list[i].nCommandID, expected[i].id);
        EXPECT_EQ(list[i].nGroup, PLGFNC_GROUP_CREATE);
        EXPECT_EQ(list[i].nImageIndex, expected[i].image);
        EXPECT_STREQ(list[i].lpszName, expected[i].name);
        EXPECT_STREQ(list[i].lpszLongName, expected[i].name);
        EXPECT_STREQ(list[i].lpszImageList, "KEMUIB_TOOLMENU");
    }
    plugin->Exit();
}

TEST(PanoramaHelpers, QualityAndSize)
{
    EXPECT_EQ(PanoQualityOfCompRatio(0), 97);
    EXPECT_EQ(PanoQualityOfCompRatio(1), 91);
    EXPECT_EQ(PanoQualityOfCompRatio(2), 85);
    EXPECT_EQ(PanoSizeFactor(PANO_SIZE_LARGE), 1.0);
    EXPECT_EQ(PanoSizeFactor(PANO_SIZE_MEDIUM), 0.7);
    EXPECT_EQ(PanoSizeFactor(PANO_SIZE_SMALL), 0.5);
    EXPECT_EQ(PanoSizeFactor(4), 0.0);
}

// ---- the image strip ---------------------------------------------------------

TEST(PanoramaStrip, AcceptsOnlyPanoramaShots)
{
    struct Case {
        std::vector<const char*> files;
        int added;
        UINT message;   // 0 none
    } cases[] = {
        {{"dir1\\shot1.jpg", "dir1\\shot2.jpg", "dir1\\shot3.jpg", "dir1\\shot4.jpg"}, 4, 0},
        {{"bad\\seq0.jpg"}, 0, 10154},
        {{"bad\\seq256.jpg"}, 0, 10154},
        {{"bad\\seqm1.jpg"}, 0, 10154},
        {{"bad\\short.jpg"}, 0, 10154},
        {{"bad\\mode2.jpg"}, 0, 10154},
        {{"bad\\plain.jpg", "dir1\\shot1.jpg"}, 1, 10154},
        // A sound and a plain picture among shots: only the first message.
        {{"bad\\sound.wav", "bad\\plain.jpg", "dir1\\shot1.jpg", "dir1\\shot2.jpg"}, 2, 10032},
        // Damaged angle data does not stop a shot.
        {{"bad\\zero_den.jpg", "bad\\unterminated.jpg"}, 2, 0},
    };
    for (const Case& c : cases) {
        Boxes boxes;
        CPanoImageStrip strip;
        CStringArray files;
        for (const char* f : c.files)
            files.Add(Fixture(f).c_str());
        BOOL all = strip.AddFiles(files);
        SCOPED_TRACE(c.files[0]);
        EXPECT_EQ(strip.GetCount(), c.added);
        EXPECT_EQ(all, c.added == (int)c.files.size());
        ASSERT_EQ(boxes.texts.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_TRUE(boxes.Shows(c.message));
        }
        if (c.added) {
            EXPECT_EQ(strip.GetCurSel(), strip.GetCount() - 1);
        }
    }
}

// The strip picture's grey level at a point (x, y from the top) of its width.
double Level(const CSthImage* p, double fx, double fy)
{
    int x = (int)(fx * (p->GetWidth() - 1)), y = p->GetHeight() - 1 - (int)(fy * (p->GetHeight() - 1));
    const BYTE* px = p->GetBits() + (size_t)y * p->GetStride() + x * 4;
    return (px[0] + px[1] + px[2]) / 3.0;
}

TEST(PanoramaStrip, ShootingOrder)
{
    Boxes boxes;
    CPanoImageStrip ref;
    ref.AddFiles(Files({"dir1\\shot1.jpg", "dir1\\shot2.jpg", "dir1\\shot3.jpg", "dir1\\shot4.jpg"}));
    ASSERT_EQ(ref.GetCount(), 4);
    for (const char* dir : {"dir1", "dir2", "dir3", "dir4"}) {
        SCOPED_TRACE(dir);
        CPanoImageStrip strip;
        CStringArray files;
        // Added in reverse: the strip sorts them.
        for (int i = 4; i >= 1; --i)
            files.Add((Fixture(dir) + "\\shot" + std::to_string(i) + ".jpg").c_str());
        ASSERT_TRUE(strip.AddFiles(files));
        ASSERT_EQ(strip.GetCount(), 4);
        for (int i = 0; i < 4; ++i) {
            // Left to right is the scene's order: direction 2 lays out the
            // highest sequence number first, 3 and 4 are turned upright.
            std::string name = strip.GetItem(i)->path;
            EXPECT_EQ(name.substr(name.size() - 9), "shot" + std::to_string(i + 1) + ".jpg");
            const CSthImage* p = strip.GetItem(i)->picture;
            const CSthImage* r = ref.GetItem(i)->picture;
            ASSERT_EQ(p->GetWidth(), r->GetWidth());
            ASSERT_EQ(p->GetHeight(), r->GetHeight());
            EXPECT_GT(p->GetWidth(), p->GetHeight());
            for (double fx : {0.2, 0.5, 0.8}) {
                for (double fy : {0.2, 0.8}) {
                    EXPECT_NEAR(Level(p, fx, fy), Level(r, fx, fy), 24) << i << " " << fx << " " << fy;
                }
            }
        }
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(PanoramaStrip, RemoveAt)
{
    Boxes boxes;
    CPanoImageStrip strip;
    strip.AddFiles(Files({"dir1\\shot1.jpg", "dir1\\shot2.jpg"}));
    ASSERT_EQ(strip.GetCount(), 2);
    EXPECT_FALSE(strip.RemoveAt(2));
    EXPECT_TRUE(boxes.Shows(10147));
    strip.SetCurSel(1);
    EXPECT_TRUE(strip.RemoveAt(1));
    EXPECT_EQ(strip.GetCurSel(), 0);
    EXPECT_TRUE(strip.RemoveAt(0));
    EXPECT_EQ(strip.GetCurSel(), -1);
    EXPECT_EQ(strip.GetCount(), 0);
}

TEST(PanoramaCanvas, RingSlope)
{
    struct {
        CSthPoint first, last;
        double slope;
    } cases[] = {{{0, 0}, {100, 10}, -0.1}, {{0, 5}, {200, -15}, 0.1}, {{0, 0}, {300, 0}, 0.0},
                 // First and last at one x: no shear rather than a division by zero.
                 {{40, 0}, {40, 25}, 0.0}};
    for (auto& c : cases)
        EXPECT_DOUBLE_EQ(CAutoStitchCanvas::RingSlope(c.first, c.last), c.slope);
}

// ---- the frames ------------------------------------------------------------------

// A frame of the plug-in, opened as the launcher opens it.
template <class Frame>
Frame* OpenFrame(const char* title)
{
    Frame* frame = new Frame;
    if (!frame->CreateFnpWnd(title, nullptr))
        return nullptr;
    frame->ShowWindow(SW_SHOW);
    return frame;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

TEST(PanoramaFrame, StitchChecks)
{
    Boxes boxes;
    CPanoFrame* frame = OpenFrame<CPanoFrame>("Auto Panorama");
    ASSERT_TRUE(frame);
    CPanoImageStrip& strip = frame->m_pSourcePane->m_wndStrip;
    struct Case {
        std::vector<const char*> files;
        UINT message;
        int selected;
    } cases[] = {
        {{"dir1\\shot1.jpg"}, 10163, 0},
        {{"dir1\\shot1.jpg", "bad\\zero_den.jpg"}, 10191, 0},
        {{"dir1\\shot1.jpg", "dir1\\shot2.jpg", "dir2\\shot1.jpg"}, 10125, 1},
    };
    for (const Case& c : cases) {
        while (strip.GetCount())
            strip.RemoveAt(0);
        CStringArray files;
        for (const char* f : c.files)
            files.Add(Fixture(f).c_str());
        strip.AddFiles(files);
        boxes.texts.clear();
        frame->SendMessage(WM_COMMAND, 1102, 0);
        EXPECT_TRUE(boxes.Shows(c.message)) << c.message;
        EXPECT_EQ(strip.GetCurSel(), c.selected) << c.message;
        EXPECT_EQ(frame->GetRightPane()->GetShownView(), frame->m_pSourcePane);
        EXPECT_FALSE(frame->IsUnsaved());
    }

    // Properties: enabled only for exactly one catalogue item while the
    // catalogue has the focus.
    CKemThumbnailCatalogCtrl* catalog = frame->GetLeftPane()->GetCatalog();
    ASSERT_TRUE(catalog && catalog->GetSafeHwnd());
    frame->SetForegroundWindow();
    catalog->SetFocus();
    NMHDR header = {catalog->GetSafeHwnd(), 0, (UINT)NM_SETFOCUS};
    struct {
        WPARAM selected;
        bool focused, enabled;
    } states[] = {{1, true, true}, {2, true, false}, {0, true, false}, {1, false, false}};
    for (auto& c : states) {
        if (!c.focused)
            frame->m_pSourcePane->m_wndStrip.SetFocus();
        frame->SendMessage(WM_PANO_CATALOGSELCHANGE, c.selected, (LPARAM)&header);
        EXPECT_EQ((frame->GetToolBar()->GetMenuState(0) & 2) == 0, c.enabled) << c.selected << c.focused;
    }
    frame->DestroyWindow();
}

std::string OutFile(const std::string& name)
{
    std::string dir = Scratch() + "\\out";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir + "\\" + name;
}

CSize PictureSize(const std::string& path)
{
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    sv->InitPluginManager();
    CMediaImportPlgMgr* mgr = sv->GetMediaImportPlgMgrPtr(INFINITE);
    CSize size(0, 0);
    void* image = mgr ? mgr->OpenImage(path.c_str(), nullptr, 0) : nullptr;
    PLGIIP_IMAGEINFO info = {};
    if (image && mgr->GetImageInfo(image, &info))
        size = CSize((int)info.dwWidth, (int)info.dwHeight);
    if (image)
        mgr->CloseImage(image);
    sv->Release();
    return size;
}

BOOL CALLBACK FindShownDialog(HWND w, LPARAM out)
{
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (IsWindowVisible(w) && strcmp(cls, "#32770") == 0) {
        *(HWND*)out = w;
        return FALSE;
    }
    return TRUE;
}

// Cancels the first progress dialog this thread shows.
void CALLBACK CancelProgress(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindShownDialog, (LPARAM)&dialog);
    if (dialog) {
        KillTimer(nullptr, id);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
}

TEST(PanoramaFrame, AutoStitchAndSave)
{
    Boxes boxes;
    CPanoFrame* frame = OpenFrame<CPanoFrame>("Auto Panorama");
    ASSERT_TRUE(frame);
    CPanoImageStrip& strip = frame->m_pSourcePane->m_wndStrip;
    strip.AddFiles(Files({"dir1\\shot1.jpg", "dir1\\shot2.jpg", "dir1\\shot3.jpg", "dir1\\shot4.jpg"}));
    frame->SendMessage(WM_COMMAND, 1102, 0);
    CAutoStitchCanvas& canvas = frame->m_pSavePane->m_wndCanvas;
    EXPECT_EQ(frame->GetRightPane()->GetShownView(), frame->m_pSavePane);
    ASSERT_EQ(canvas.m_pList->GetCount(), 4);
    EXPECT_EQ(canvas.m_nMouseMode, CANVAS_MODE_CROP);
    EXPECT_EQ(canvas.m_crCrop, 0xFF0000u);
    CSthRect area = canvas.m_pList->GetMinimumInclusionArea();
    EXPECT_EQ(canvas.m_rcCrop.left, area.left);
    EXPECT_EQ(canvas.m_rcCrop.right, area.right);
    // The shots follow one another from left to right.
    int last = INT_MIN;
    for (POSITION pos = canvas.m_pList->GetHeadPosition(); pos;) {
        int x = canvas.m_pList->GetNext(pos).GetPosition().x;
        EXPECT_GT(x, last);
        last = x;
    }
    EXPECT_TRUE(frame->IsUnsaved());

    // Medium: each picture at 0.7 of its full size, the crop at 0.7 of the
    // full-size coordinates (G = 480 x 0.003125 x 0.7).
    int jpeg = ExportFormat("jpg");
    ASSERT_GE(jpeg, 0);
    std::string out = OutFile("auto_medium.jpg");
    DeleteFileA(out.c_str());
    ASSERT_TRUE(canvas.SaveTo(PANO_SIZE_MEDIUM, out.c_str(), jpeg, 91));
    double g = 480 * 0.003125 * 0.7;
    CSthRect crop = canvas.m_rcCrop;
    CSize size = PictureSize(out);
    EXPECT_EQ(size.cx, (int)(crop.right * g) - (int)(crop.left * g));
    EXPECT_EQ(size.cy, (int)(crop.bottom * g) - (int)(crop.top * g));
    EXPECT_FALSE(frame->IsUnsaved());
    EXPECT_EQ(canvas.m_pList->GetCount(), 4);   // the preview is back
    EXPECT_TRUE(FilesLike(OutFile("cms*")).empty());
    EXPECT_TRUE(FilesLike(OutFile("pns*")).empty());

    // A cancelled save and a save onto a read-only file leave the user's
    // file as it was, and the result unsaved.
    canvas.m_bUnsaved = 1;
    std::string kept = OutFile("kept.jpg");
    SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteText(kept, "the user's own file");
    boxes.texts.clear();
    SetTimer(nullptr, 0, 1, CancelProgress);
    canvas.SaveTo(PANO_SIZE_SMALL, kept.c_str(), jpeg, 97);
    EXPECT_EQ(ReadText(kept), "the user's own file");
    EXPECT_TRUE(frame->IsUnsaved());
    EXPECT_TRUE(boxes.texts.empty());
    SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_READONLY);
    canvas.SaveTo(PANO_SIZE_SMALL, kept.c_str(), jpeg, 97);
    EXPECT_EQ(ReadText(kept), "the user's own file");
    EXPECT_TRUE(frame->IsUnsaved());
    EXPECT_EQ(boxes.texts.size(), 1u);
    SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(FilesLike(OutFile("pns*")).empty());

    // Closing unsaved: Cancel keeps the frame; No closes it.
    boxes.texts.clear();
    boxes.answers = {IDCANCEL};
    frame->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_TRUE(boxes.Shows(10155));
    ASSERT_TRUE(IsWindow(frame->GetSafeHwnd()));

    // Try again: back to the strip, the result no longer counts as unsaved.
    frame->SendMessage(WM_COMMAND, 1201, 0);
    EXPECT_EQ(frame->GetRightPane()->GetShownView(), frame->m_pSourcePane);
    EXPECT_FALSE(frame->IsUnsaved());
    EXPECT_EQ(strip.GetCount(), 4);
    frame->DestroyWindow();
}

TEST(PanoramaFrame, RingStitchAndVR)
{
    Boxes boxes;
    CPanoFrame* frame = OpenFrame<CPanoFrame>("Auto Panorama");
    ASSERT_TRUE(frame);
    CStringArray files;
    for (int i = 1; i <= 5; ++i)
        files.Add((Fixture("ring\\ring") + std::to_string(i) + ".jpg").c_str());
    frame->m_pSourcePane->m_wndStrip.AddFiles(files);
    frame->m_pSourcePane->m_wndMode.SetCurSel(PANO_MODE_360);
    frame->SendMessage(WM_COMMAND, 1102, 0);
    CAutoStitchCanvas& canvas = frame->m_pSavePane->m_wndCanvas;
    // n + 1 components: the first picture closes the ring; the crop runs
    // from the middle of the first to the middle of its repetition.
    ASSERT_EQ(canvas.m_pList->GetCount(), 6);
    EXPECT_EQ(canvas.m_nStitchMode, PANO_MODE_360);
    EXPECT_EQ(canvas.m_nMouseMode, CANVAS_MODE_NONE);
    CSthRect area = canvas.m_pList->GetMinimumInclusionArea();
    int half = canvas.m_pList->GetHead().GetImage()->GetWidth() / 2;
    EXPECT_EQ(canvas.m_rcCrop.left, area.left + half);
    EXPECT_EQ(canvas.m_rcCrop.right, area.right - half);
    EXPECT_TRUE(std::isfinite(canvas.m_dSlope));
    EXPECT_STREQ(canvas.m_pList->GetTail().GetFileName(), canvas.m_pList->GetHead().GetFileName());

    std::string out = OutFile("ring.mov");
    DeleteFileA(out.c_str());
    size_t workFiles = FilesLike(WorkFolder() + "*").size();
    ASSERT_TRUE(canvas.SaveTo(PANO_SIZE_SMALL, out.c_str(), 0, 97));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_TRUE(Exists(out));
    EXPECT_FALSE(frame->IsUnsaved());
    // The writer's input bitmap and its work movies are gone.
    EXPECT_EQ(FilesLike(WorkFolder() + "*").size(), workFiles);
    EXPECT_TRUE(FilesLike(WorkFolder() + "Vr*").empty());
    frame->DestroyWindow();
}

// Files dropped at a point of a window, as the shell hands them over.
void Drop(CWnd* target, std::initializer_list<const char*> names, POINT pt)
{
    std::string list;
    for (const char* n : names)
        list += Fixture(n) + '\0';
    list += '\0';
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size());
    DROPFILES* d = (DROPFILES*)GlobalLock(block);
    d->pFiles = sizeof(DROPFILES);
    d->pt = pt;
    memcpy((BYTE*)d + sizeof(DROPFILES), list.data(), list.size());
    GlobalUnlock(block);
    target->SendMessage(WM_DROPFILES, (WPARAM)block, 0);
}

TEST(PanoramaFrame, DroppedFiles)
{
    Boxes boxes;
    CPanoFrame* pano = OpenFrame<CPanoFrame>("Auto Panorama");
    ASSERT_TRUE(pano);
    Drop(&pano->m_pSourcePane->m_wndStrip, {"dir1\\shot2.jpg", "dir1\\shot1.jpg", "bad\\sound.wav"}, {20, 20});
    EXPECT_EQ(pano->m_pSourcePane->m_wndStrip.GetCount(), 2);
    EXPECT_TRUE(boxes.Shows(10032));
    pano->DestroyWindow();

    CStitchFrame* free = OpenFrame<CStitchFrame>("Free Stitch Panorama");
    ASSERT_TRUE(free);
    CFreeStitchCanvas* arrange = free->GetArrangeCanvas();
    Drop(arrange, {"dir1\\shot1.jpg", "dir1\\shot2.jpg"}, {116, 66});
    ASSERT_EQ(arrange->m_pList->GetCount(), 2);
    // Cascaded from the drop point, the last one on top.
    CSthPoint top = arrange->m_pList->GetHead().GetPosition(), below = arrange->m_pList->GetTail().GetPosition();
    EXPECT_EQ(top.x - below.x, arrange->m_nScale * 128 / 100);
    EXPECT_EQ(top.y - below.y, arrange->m_nScale * 128 / 100);
    free->DestroyWindow();
}

// ---- the free stitch ----------------------------------------------------------------

TEST(FreeStitch, ArrangeStitchAndFiles)
{
    Boxes boxes;
    std::string foreign = WorkFolder() + "Sth9999.tmp";
    WriteText(foreign, "another frame's file");
    CStitchFrame* frame = OpenFrame<CStitchFrame>("Free Stitch Panorama");
    ASSERT_TRUE(frame);
    CFreeStitchCanvas* arrange = frame->GetArrangeCanvas();
    arrange->AddFiles(Files({"sizes\\a1.jpg", "sizes\\a2.jpg", "sizes\\small.jpg"}), 0, 0);
    ASSERT_EQ(arrange->m_pList->GetCount(), 3);
    // Cascaded by 128 at working scale 100, the last added on top.
    CSthPoint top = arrange->m_pList->GetHead().GetPosition();
    CSthPoint below = arrange->m_pList->GetAt(arrange->m_pList->FindIndex(1)).GetPosition();
    EXPECT_EQ(top.x - below.x, arrange->m_nScale * 128 / 100);
    EXPECT_EQ(top.y - below.y, arrange->m_nScale * 128 / 100);
    EXPECT_EQ(arrange->m_arrMadeFiles.GetSize(), 3);
    frame->SendMessage(WM_COMMAND, 1102, 0);
    EXPECT_TRUE(boxes.Shows(10127));
    EXPECT_EQ(frame->GetRightPane()->GetShownView(), frame->m_pArrangePane);

    // Without the odd size, parallel mode; one picture's mapping cannot be
    // shared, so the stitch leaves it out: it keeps its place, and the
    // others take their own stitched places.
    arrange->RemoveSelected();
    arrange->AddFiles(Files({"dir1\\shot3.jpg"}), 0, 0);
    ASSERT_EQ(arrange->m_pList->GetCount(), 3);
    CSthImgComponent& odd = arrange->m_pList->GetHead();
    HANDLE mapping = odd.GetMappingHandle();
    odd.SetMapFile(odd.GetFileHandle(), nullptr, odd.GetView());
    CSthPoint oddBefore = odd.GetPosition();
    DWORD oddUid = odd.GetUID();
    frame->m_pArrangePane->m_wndMode.SetCurSel(STITCH_MODE_PARALLEL);
    boxes.texts.clear();
    frame->SendMessage(WM_COMMAND, 1102, 0);
    CFreeStitchCanvas* result = frame->GetResultCanvas();
    EXPECT_EQ(frame->GetRightPane()->GetShownView(), frame->m_pSavePane);
    ASSERT_EQ(result->m_pList->GetCount(), 2);
    EXPECT_EQ(result->m_nMouseMode, CANVAS_MODE_CROP);
    EXPECT_TRUE(frame->IsUnsaved());
    POSITION oddAt = arrange->m_pList->GetObj(oddUid);
    ASSERT_TRUE(oddAt);
    EXPECT_EQ(arrange->m_pList->GetAt(oddAt).GetPosition().x, oddBefore.x);
    EXPECT_EQ(arrange->m_pList->GetAt(oddAt).GetPosition().y, oddBefore.y);
    int scale = arrange->m_nScale;
    std::vector<CSthPoint> stitched;
    for (POSITION pos = result->m_pList->GetHeadPosition(); pos;)
        stitched.push_back(result->m_pList->GetNext(pos).GetPosition());
    int matched = 0;
    for (POSITION pos = arrange->m_pList->GetHeadPosition(); pos;) {
        CSthImgComponent& a = arrange->m_pList->GetNext(pos);
        for (const CSthPoint& p : stitched)
            if (a.GetUID() != oddUid && a.GetPosition().x == p.x * scale / 100 &&
                a.GetPosition().y == p.y * scale / 100)
                ++matched;
    }
    EXPECT_EQ(matched, 2);
    arrange->m_pList->GetAt(oddAt).SetMapFile(arrange->m_pList->GetAt(oddAt).GetFileHandle(), mapping,
                                               arrange->m_pList->GetAt(oddAt).GetView());

    // Saved as a bitmap at Medium: the crop at 0.7 of the full size.
    std::string out = OutFile("free_medium.bmp");
    DeleteFileA(out.c_str());
    int bmp = ExportFormat("bmp");
    ASSERT_GE(bmp, 0);
    ASSERT_TRUE(result->SaveTo(PANO_SIZE_MEDIUM, out.c_str(), bmp, 97));
    double g = 480 * 0.003125 * 0.7;
    CSize size = PictureSize(out);
    EXPECT_EQ(size.cx, (int)(result->m_rcCrop.right * g) - (int)(result->m_rcCrop.left * g));
    EXPECT_EQ(size.cy, (int)(result->m_rcCrop.bottom * g) - (int)(result->m_rcCrop.top * g));
    EXPECT_FALSE(frame->IsUnsaved());

    // Try again brings the arrangement back, every picture in view, with
    // the result emptied.
    frame->SendMessage(WM_COMMAND, 1201, 0);
    EXPECT_EQ(frame->GetRightPane()->GetShownView(), frame->m_pArrangePane);
    EXPECT_EQ(result->m_pList->GetCount(), 0);
    CRect client;
    arrange->GetClientRect(&client);
    CSthPoint scroll(arrange->KemScrollBarGetPos(SB_HORZ), arrange->KemScrollBarGetPos(SB_VERT));
    for (POSITION pos = arrange->m_pList->GetHeadPosition(); pos;) {
        CSthRect r = arrange->m_pList->GetNext(pos).GetClientRect(scroll, arrange->m_nZoom);
        CRect shown;
        EXPECT_TRUE(shown.IntersectRect(&client, &r)) << r.left << "," << r.top << " " << r.right << "," << r.bottom
                                                      << " in " << client.right << "x" << client.bottom;
    }

    // The frame's end removes its own work files, not another frame's.
    std::vector<std::string> made;
    for (INT_PTR i = 0; i < arrange->m_arrMadeFiles.GetSize(); ++i)
        made.push_back((const char*)arrange->m_arrMadeFiles[i]);
    frame->DestroyWindow();
    for (const std::string& f : made)
        EXPECT_FALSE(Exists(f)) << f;
    EXPECT_EQ(ReadText(foreign), "another frame's file");
    DeleteFileA(foreign.c_str());
}

// A Large save of a free stitch is the engine's own full-size render of the
// same placement: every picture read whole from its file, placed at twice
// its preview place (640 x 480 shots: a preview pixel is two), exposure
// compensated and blended alike.
TEST(FreeStitch, LargeSaveIsTheFullSizeRender)
{
    Boxes boxes;
    CStitchFrame* frame = OpenFrame<CStitchFrame>("Free Stitch Panorama");
    ASSERT_TRUE(frame);
    CFreeStitchCanvas* arrange = frame->GetArrangeCanvas();
    arrange->AddFiles(Files({"grid\\g1.bmp", "grid\\g2.bmp"}), 0, 0);
    ASSERT_EQ(arrange->m_pList->GetCount(), 2);
    // Laid out roughly where they belong (g2 is 500 pixels right of g1).
    int scale = arrange->m_nScale;
    arrange->m_pList->GetTail().SetPosition(CSthPoint(0, 0));
    arrange->m_pList->GetHead().SetPosition(CSthPoint(244 * scale / 100, 4 * scale / 100));
    frame->m_pArrangePane->m_wndMode.SetCurSel(STITCH_MODE_PARALLEL);
    frame->SendMessage(WM_COMMAND, 1102, 0);
    CFreeStitchCanvas* result = frame->GetResultCanvas();
    ASSERT_EQ(result->m_pList->GetCount(), 2);
    EXPECT_TRUE(boxes.texts.empty());

    std::string out = OutFile("free_large.bmp");
    DeleteFileA(out.c_str());
    int bmp = ExportFormat("bmp");
    ASSERT_TRUE(result->SaveTo(PANO_SIZE_LARGE, out.c_str(), bmp, 97));
    ASSERT_FALSE(frame->IsUnsaved());

    CStitchCanvas engine;
    engine.m_pause = [](DWORD) {};
    for (POSITION pos = result->m_pList->GetHeadPosition(); pos;) {
        const CSthImgComponent& r = result->m_pList->GetNext(pos);
        // The whole picture as the stitch keeps it in its mapped file.
        CSthImgComponent c;
        BITMAPINFOHEADER* info = (BITMAPINFOHEADER*)(r.GetView() + sizeof(BITMAPFILEHEADER));
        CSthImage* picture = CreateSthImage();
        picture->Create(info);
        memcpy(picture->GetBits(), (BYTE*)info + info->biSize, (size_t)picture->GetStride() * picture->GetHeight());
        picture->SetAlpha(0);
        c.SetImage(picture);
        c.SetPosition(CSthPoint(r.GetPosition().x * 2, r.GetPosition().y * 2));
        engine.m_pList->AddTail(c);
    }
    engine.CompensateExposure(nullptr);
    engine.SetBlendMode(STH_BLEND_SOFT);
    engine.SetBlendWidth(8);
    CSthRect crop = result->m_rcCrop;
    CSthImage* render =
        engine.RenderToImage(CSthRect(crop.left * 2, crop.top * 2, crop.right * 2, crop.bottom * 2), 100);
    ASSERT_TRUE(render);
    PanoFillEmptyBorder(render, 4);   // as the save does at twice the preview
    render->ConvertTo24(24);
    std::string saved = ReadText(out);
    ASSERT_GT(saved.size(), 54u);
    const BITMAPINFOHEADER* header = (const BITMAPINFOHEADER*)&saved[14];
    ASSERT_EQ(header->biWidth, render->GetWidth());
    ASSERT_EQ(abs(header->biHeight), render->GetHeight());
    size_t bytes = (size_t)render->GetStride() * render->GetHeight();
    ASSERT_GE(saved.size(), 54 + bytes);
    EXPECT_EQ(memcmp(saved.data() + *(const DWORD*)&saved[10], render->GetBits(), bytes), 0);
    render->Release();
    engine.RemoveAll();
    frame->DestroyWindow();
}

// A 24-bit bottom-up bitmap file whose pixel at (x, y from the top) is
// f(x, y) (0x00RRGGBB).
std::string WritePixels(const std::string& path, int width, int height, const std::function<DWORD(int, int)>& f)
{
    int stride = (width * 3 + 3) & ~3;
    std::string bytes(54 + (size_t)stride * height, '\0');
    BITMAPFILEHEADER* fh = (BITMAPFILEHEADER*)&bytes[0];
    fh->bfType = 0x4D42;
    fh->bfSize = (DWORD)bytes.size();
    fh->bfOffBits = 54;
    BITMAPINFOHEADER* bi = (BITMAPINFOHEADER*)&bytes[14];
    *bi = {sizeof *bi, width, height, 1, 24, BI_RGB};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            DWORD v = f(x, y);
            memcpy(&bytes[54 + (size_t)(height - 1 - y) * stride + x * 3], &v, 3);
        }
    WriteText(path, bytes);
    return path;
}

// The slivers that no picture covers at a panorama's edges take the colour
// beside them; an empty part wider than the reach stays empty.
TEST(Saves, EmptyBorderSliversAreFilled)
{
    // Covered: columns 2..17 of rows 3..9 from the top (coverage 1, grey
    // 100 + x); the rest of the 30 x 16 picture is empty.
    ImagePtr p(MakePicture(30, 16, [](int x, int y) {
        return x >= 2 && x < 18 && y >= 3 && y < 10 ? Grey(100 + x, 1) : Grey(0);
    }));
    PanoFillEmptyBorder(p.get(), 3);
    EXPECT_EQ(p->GetPixel(0, 5) & 0xFFFFFF, Grey(102)) << "left sliver from the row";
    EXPECT_EQ(p->GetPixel(20, 5) & 0xFFFFFF, Grey(117)) << "right, within reach";
    EXPECT_EQ(p->GetPixel(21, 5) & 0xFFFFFF, 0u) << "beyond the reach";
    EXPECT_EQ(p->GetPixel(5, 0) & 0xFFFFFF, Grey(105)) << "top rows from the column";
    EXPECT_EQ(p->GetPixel(5, 13) & 0xFFFFFF, 0u) << "four rows below: beyond the reach";
    EXPECT_EQ(p->GetPixel(0, 1) & 0xFFFFFF, Grey(102)) << "a corner, through the filled row";
    EXPECT_EQ(p->GetPixel(10, 5) & 0xFFFFFF, Grey(110)) << "covered pixels stay";
}

// A scene for 12-megapixel shots: the texture in 12-pixel blocks (its
// shapes then show on a preview of a 12.5th), with the texture's own grain.
DWORD LargeScene(int x, int y)
{
    DWORD coarse = Texture(x / 12, y / 12), fine = Texture(x, y), out = 0;
    for (int k = 0; k < 3; k++)
        out |= (((coarse >> (8 * k)) & 0xFF) * 3 + ((fine >> (8 * k)) & 0xFF)) / 4 << (8 * k);
    return out;
}

// Three 12-megapixel cuts of one scene, placed on their previews (a
// preview pixel is 12.5 of theirs) and saved Large: across each seam the
// saved picture continues the scene to within a pixel.
TEST(FreeStitch, LargeSaveOfTwelveMegapixelShotsMeetsAtTheSeams)
{
    const int w = 4000, h = 3000;
    const POINT cut[3] = {{0, 0}, {2613, 9}, {5227, -6}};
    Files files({});
    for (int i = 0; i < 3; i++) {
        std::string path = OutFile("mp12_" + std::to_string(i) + ".bmp");
        WritePixels(path, w, h, [&](int x, int y) { return LargeScene(cut[i].x + x, cut[i].y + y); });
        files.Add(path.c_str());
    }
    Boxes boxes;
    CStitchFrame* frame = OpenFrame<CStitchFrame>("Free Stitch Panorama");
    ASSERT_TRUE(frame);
    CFreeStitchCanvas* arrange = frame->GetArrangeCanvas();
    arrange->AddFiles(files, 0, 0);
    ASSERT_EQ(arrange->m_pList->GetCount(), 3);
    // Roughly in a row, as a user lays them out.
    int scale = arrange->m_nScale, k = 0;
    for (POSITION pos = arrange->m_pList->GetTailPosition(); pos; k++)
        arrange->m_pList->GetPrev(pos).SetPosition(CSthPoint((int)(k * 215 * scale / 100), 0));
    frame->m_pArrangePane->m_wndMode.SetCurSel(STITCH_MODE_PARALLEL);
    frame->SendMessage(WM_COMMAND, 1102, 0);
    CFreeStitchCanvas* result = frame->GetResultCanvas();
    ASSERT_EQ(result->m_pList->GetCount(), 3);
    ASSERT_TRUE(boxes.texts.empty());
    // Where the first cut's preview lies, scaled: the saved picture's
    // origin in the texture is known to within the preview's error.
    const double g = w * 0.003125;
    CSthPoint first;
    for (POSITION pos = result->m_pList->GetHeadPosition(); pos;) {
        const CSthImgComponent& c = result->m_pList->GetNext(pos);
        if (c.GetWorldRect().left <= result->m_pList->GetMinimumInclusionArea().left)
            first = c.GetPosition();
    }
    CSthRect crop = result->m_rcCrop;
    int ox = (int)(crop.left * g) - (int)(first.x * g), oy = (int)(crop.top * g) - (int)(first.y * g);

    std::string out = OutFile("mp12_large.bmp");
    DeleteFileA(out.c_str());
    ASSERT_TRUE(result->SaveTo(PANO_SIZE_LARGE, out.c_str(), ExportFormat("bmp"), 97));
    ASSERT_FALSE(frame->IsUnsaved());
    frame->DestroyWindow();
    std::string saved = ReadText(out);
    ASSERT_GT(saved.size(), 54u);
    const BITMAPINFOHEADER* bi = (const BITMAPINFOHEADER*)&saved[14];
    int W = bi->biWidth, H = abs(bi->biHeight), stride = (W * bi->biBitCount / 8 + 3) & ~3;
    ASSERT_EQ(bi->biBitCount, 24);
    ASSERT_GE(saved.size(), 54 + (size_t)stride * H);
    const BYTE* bits = (const BYTE*)saved.data() + *(const DWORD*)&saved[10];
    auto grey = [&](int x, int y) {
        const BYTE* p = bits + (size_t)(bi->biHeight > 0 ? H - 1 - y : y) * stride + x * 3;
        return p[0] + 2 * p[1] + p[2];
    };
    auto truth = [](int x, int y) {
        DWORD t = LargeScene(x, y);
        return (int)(t & 0xFF) + 2 * (int)((t >> 8) & 0xFF) + (int)((t >> 16) & 0xFF);
    };
    // Where a 48 x 48 patch of the saved picture at texture column tx lies
    // in the texture, relative to the expected origin (the best
    // correlation within 20 pixels).
    auto placeOf = [&](int tx) {
        int px = tx - ox, py = H / 2;
        POINT best = {0, 0};
        double top = -2;
        for (int dy = -20; dy <= 20; dy++)
            for (int dx = -20; dx <= 20; dx++) {
                double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
                for (int y = 0; y < 48; y++)
                    for (int x = 0; x < 48; x++) {
                        double a = grey(px + x, py + y), b = truth(tx + dx + x, py + oy + dy + y);
                        sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
                    }
                double n = 48 * 48, c = (sab - sa * sb / n) / sqrt((saa - sa * sa / n) * (sbb - sb * sb / n));
                if (c > top)
                    top = c, best = {dx, dy};
            }
        EXPECT_GT(top, 0.9) << tx;
        return best;
    };
    // Each cut's own part, and both sides of each seam.
    std::vector<POINT> at;
    for (int tx : {1300, 3200, 3420, 4600, 5810, 6030, 8000})
        if (tx - ox >= 0 && tx - ox + 48 <= W)
            at.push_back(placeOf(tx));
    ASSERT_EQ(at.size(), 7u) << "the saved picture is " << W << " x " << H;
    for (size_t i = 1; i < at.size(); i++)
        EXPECT_LE(hypot(at[i].x - at[0].x, at[i].y - at[0].y), 1.0)
            << "patch " << i << " off by (" << at[i].x - at[0].x << ", " << at[i].y - at[0].y << ")";
}

// ---- the VR movie writer ---------------------------------------------------------------

// A bottom-up 24-bit bitmap file of width x height with a pattern that
// differs from strip to strip.
std::string WriteBitmap(const std::string& name, int width, int height)
{
    return WritePixels(OutFile(name), width, height, [&](int x, int y) {
        return (DWORD)(x * 255 / std::max(width - 1, 1)) | (DWORD)(y * 255 / std::max(height - 1, 1)) << 8 |
               (DWORD)((x / 40 + y / 40) % 2 ? 200 : 40) << 16;
    });
}

// Counts the writer's progress messages and cancels at a given one.
struct ProgressWindow {
    HWND hwnd;
    static int& Count() { static int n; return n; }
    static int& CancelAt() { static int n; return n; }
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m == WM_USER + 2)
            return ++Count() == CancelAt() ? 1 : 0;
        return DefWindowProcA(w, m, wp, lp);
    }
    explicit ProgressWindow(int cancelAt)
    {
        Count() = 0;
        CancelAt() = cancelAt;
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "PanoProgressWindow";
        RegisterClassA(&wc);
        hwnd = CreateWindowA("PanoProgressWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~ProgressWindow() { DestroyWindow(hwnd); }
};

TEST(VRMaker, WritesTheMovie)
{
    std::string bmp = WriteBitmap("turned.bmp", 2400, 7200);
    std::string out = OutFile("vr_2400.mov");
    DeleteFileA(out.c_str());
    ProgressWindow progress(0);
    ASSERT_EQ(MakeVR(out.c_str(), bmp.c_str(), progress.hwnd), VR_OK);
    EXPECT_EQ(ProgressWindow::Count(), 10);
    KemMovieInitialize();
    KemMovie movie = nullptr;
    ASSERT_EQ(KemNewMovieFromFile(out.c_str(), &movie), KEMMOVIE_OK);
    LONG video = KemGetMovieIndTrackType(movie, 1, KEM_MEDIA_VIDEO);
    KemTrackInfo info = {};
    ASSERT_EQ(KemGetTrackInfo(movie, video, &info), KEMMOVIE_OK);
    EXPECT_EQ(info.width, 2400);
    EXPECT_EQ(info.height, 300);
    EXPECT_EQ(info.sampleCount, 25);
    KemDisposeMovie(movie);
    KemMovieTerminate();
    EXPECT_TRUE(FilesLike(WorkFolder() + "Vr*").empty());
    EXPECT_TRUE(FilesLike(OutFile("vr_2400.mo?")).size() == 1u);

    // The bitmap form writes the second form.
    HBITMAP handle = (HBITMAP)LoadImageA(nullptr, WriteBitmap("small.bmp", 96, 480).c_str(), IMAGE_BITMAP, 0, 0,
                                         LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_TRUE(handle);
    std::string out2 = OutFile("vr2.mov");
    EXPECT_EQ(MakeVR(out2.c_str(), handle, nullptr), VR_OK);
    DeleteObject(handle);
    EXPECT_TRUE(Exists(out2));
}

TEST(VRMaker, RefusalsKeepTheUsersFiles)
{
    std::string out = OutFile("Trip.mov");
    std::string mot = OutFile("Trip.mot"), mos = OutFile("Trip.mos");
    WriteText(out, "old movie");
    WriteText(mot, "the user's mot");
    WriteText(mos, "the user's mos");
    // Fewer than 24 rows: no strip would hold a row.
    EXPECT_EQ(MakeVR(out.c_str(), WriteBitmap("thin.bmp", 96, 23).c_str(), nullptr), VR_FAILED);
    // Not a picture.
    WriteText(OutFile("not_a_picture.bmp"), "BM but not a picture");
    EXPECT_EQ(MakeVR(out.c_str(), OutFile("not_a_picture.bmp").c_str(), nullptr), VR_FAILED);
    // A cancel is a cancel: nothing kept.
    std::string bmp = WriteBitmap("cancel.bmp", 192, 480);
    for (int at : {1, 3, 10}) {
        ProgressWindow progress(at);
        EXPECT_EQ(MakeVR(out.c_str(), bmp.c_str(), progress.hwnd), VR_CANCELLED) << at;
        EXPECT_EQ(ProgressWindow::Count(), at);
    }
    EXPECT_EQ(ReadText(out), "old movie");
    // A read-only output stays.
    SetFileAttributesA(out.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(MakeVR(out.c_str(), bmp.c_str(), nullptr), VR_FAILED);
    SetFileAttributesA(out.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadText(out), "old movie");
    // A successful movie replaces the output and nothing beside it.
    EXPECT_EQ(MakeVR(out.c_str(), bmp.c_str(), nullptr), VR_OK);
    EXPECT_NE(ReadText(out), "old movie");
    EXPECT_EQ(ReadText(mot), "the user's mot");
    EXPECT_EQ(ReadText(mos), "the user's mos");
    EXPECT_EQ(FilesLike(OutFile("Trip*")).size(), 3u);
    EXPECT_TRUE(FilesLike(WorkFolder() + "Vr*").empty());
}

}  // namespace
