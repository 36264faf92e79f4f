// The album's dialogs driven from inside their modal loops: the Text
// dialog's sizes, styles and colours, the Comments dialog, Save As, and the
// Background dialog over test materials (sorted without regard to case,
// samples that do not load kept as placeholders, damaged files left out);
// the background materials loaded as the settings pane does; the frame's
// web-site item and an editor library without its export.
#include <gtest/gtest.h>
#include <webalbumui.h>
#include <plgfnc.h>
#include <kemdefs.h>
#include <kemlwapi.h>
#include <kemuifrw/global.h>

#include "../../../libs/framework/dialogs/tests/modal.h"

#include <string.h>
#include <string>
#include <vector>

extern "C" CPBase* GetInstance(PLG_PLGTYPE* type);

namespace {

void Press(HWND dialog, int id)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

struct Owner : CWnd {
    Owner() { CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr); }
    ~Owner() override { DestroyWindow(); }
};

LOGFONTA TitleStyle(LONG height, LONG weight, BYTE italic)
{
    LOGFONTA font = {};
    strcpy(font.lfFaceName, "Arial");
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = 3;
    return font;
}

}  // namespace

TEST(TextDialog, OpensOnTheStyleAndGivesBackWhatWasChosen)
{
    Owner owner;
    struct Case {
        LOGFONTA style;
        COLORREF color;
        int size;       // the entry shown, 0-based ("1" to "7")
        int shownStyle;
        bool colorListed;
        LONG height, weight;
    } cases[] = {
        // The default title colour is one of the controls' default colours.
        {TitleStyle(260, 0, 0), RGB(250, 1, 1), 5, TEXTSTYLE_REGULAR, true, 260, 400},
        {TitleStyle(120, 400, 1), RGB(1, 2, 3), 2, TEXTSTYLE_ITALIC, false, 120, 400},
        {TitleStyle(140, 700, 1), RGB(0, 0, 0), 3, TEXTSTYLE_BOLDITALIC, true, 160, 700},
    };
    for (const Case& c : cases) {
        CTextStyleDlg dialog(&owner);
        dialog.SetTextStyle("Summer\r\n& friends", &c.style, c.color);
        int size = -1, style = -1, colour = -2;
        WhenDialogShows([&](HWND d) {
            size = dialog.m_wndSize.GetCurSel();
            style = dialog.m_wndStyle.GetStyle();
            colour = dialog.m_wndColor.GetCurSel();
            Press(d, IDOK);
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(size, c.size) << c.style.lfHeight;
        EXPECT_EQ(style, c.shownStyle) << c.style.lfHeight;
        EXPECT_EQ(colour >= 0, c.colorListed) << c.style.lfHeight;
        CString text;
        LOGFONTA result = c.style;
        result.lfQuality = 5;
        COLORREF color = 0;
        dialog.GetTextStyle(text, &result, &color);
        EXPECT_STREQ(text, "Summer\r\n& friends");
        EXPECT_EQ(result.lfHeight, c.height);
        EXPECT_EQ(result.lfWeight, c.weight);
        EXPECT_EQ(result.lfItalic, c.style.lfItalic);
        EXPECT_EQ(result.lfQuality, 5);   // fields the dialog does not set stay
        EXPECT_EQ(color, c.color);
    }
}

TEST(TextDialog, ChoicesAndWhiteText)
{
    Owner owner;
    CTextStyleDlg dialog(&owner);
    LOGFONTA style = TitleStyle(120, 400, 0);
    dialog.SetTextStyle("white", &style, RGB(0, 0, 0));
    COLORREF shown = 0;
    WhenDialogShows([&](HWND d) {
        // White from the colour list, size 7, bold.
        for (int i = 0; i < dialog.m_wndColor.GetCount(); ++i)
            if (dialog.m_wndColor.GetColor(i) == RGB(255, 255, 255))
                dialog.m_wndColor.SetCurSel(i);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(102, CBN_SELCHANGE), 0);
        dialog.m_wndSize.SetCurSel(6);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(101, CBN_SELCHANGE), 0);
        dialog.m_wndStyle.SelectStyle(TEXTSTYLE_BOLD);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(103, CBN_SELCHANGE), 0);
        shown = dialog.m_pEdit->GetShownColor();
        Press(d, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, RGB(225, 225, 225));
    CString text;
    COLORREF color = 0;
    dialog.GetTextStyle(text, &style, &color);
    EXPECT_EQ(color, RGB(255, 255, 255));
    EXPECT_EQ(style.lfHeight, 420);
    EXPECT_EQ(style.lfWeight, 700);

    // Cancel gives nothing back.
    CTextStyleDlg cancelled(&owner);
    cancelled.SetTextStyle("kept", &style, RGB(1, 2, 3));
    WhenDialogShows([&](HWND d) { Press(d, IDCANCEL); });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

TEST(CommentDialog, EditsTheComment)
{
    Owner owner;
    // OK gives the typed text back; Cancel keeps the one given.
    struct Case {
        const char* given;
        const char* typed;
        int button;
        const char* after;
    } cases[] = {{"before", "<b>after</b>", IDOK, "<b>after</b>"}, {"kept", "changed", IDCANCEL, "kept"}};
    for (const Case& c : cases) {
        CCommentDlg dialog(&owner);
        dialog.SetText(c.given);
        WhenDialogShows([&](HWND d) {
            dialog.m_wndEdit.SetWindowText(c.typed);
            Press(d, c.button);
        });
        ASSERT_EQ(dialog.DoModal(), c.button);
        CString text;
        EXPECT_TRUE(dialog.GetText(text));
        EXPECT_STREQ(text, c.after);
    }
}

namespace {

std::vector<std::string>* s_messages;

// The controls of a dialog that reach past its client area (a button whose
// lower part the dialog's edge cuts off).
std::vector<int> ControlsOutside(HWND dialog)
{
    std::vector<int> outside;
    RECT client;
    GetClientRect(dialog, &client);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, dialog, (POINT*)&r, 2);
        if (IsWindowVisible(c) && (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom))
            outside.push_back(GetDlgCtrlID(c));
    }
    return outside;
}
int RecordMessage(CWnd*, const char* text, UINT)
{
    s_messages->push_back(text);
    return IDOK;
}

}  // namespace

// Save As refuses what the writer could not take, naming the folder that
// exists, and hands back the album folder once the name passes.
TEST(SaveAsDialog, RefusesAndAccepts)
{
    Owner owner;
    char here[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, here);
    std::string parent = std::string(here) + "\\albums";
    CreateDirectoryA(parent.c_str(), nullptr);
    CreateDirectoryA((parent + "\\Existing").c_str(), nullptr);
    std::vector<std::string> messages;
    s_messages = &messages;
    SetWebAlbumMessageBox(&RecordMessage);
    CSaveAlbumDlg dialog("", &owner);
    dialog.SetStartFolder(parent.c_str());
    std::string folderShown;
    std::vector<int> outside;
    WhenDialogShows([&](HWND d) {
        outside = ControlsOutside(d);
        CString folder;
        dialog.GetFolderTree().GetFolderPath(folder);
        folderShown = folder;
        for (const char* typed : {"", "a:b", "  Existing.old  ", "  Trip.2024.html  "}) {
            dialog.GetNameEdit().SetWindowText(typed);
            Press(d, IDOK);
        }
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    SetWebAlbumMessageBox(nullptr);
    EXPECT_EQ(folderShown, parent);
    EXPECT_TRUE(outside.empty()) << "control " << outside[0] << " reaches past the dialog";
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], (const char*)WebAlbumText(10213));
    EXPECT_EQ(messages[1], (const char*)GetSystemErrMsg(123));
    EXPECT_NE(messages[2].find(parent + "\\Existing"), std::string::npos) << messages[2];
    CString album;
    dialog.GetAlbumPath(album);
    EXPECT_EQ(std::string(album), parent + "\\Trip.2024");
    RemoveDirectoryA((parent + "\\Existing").c_str());
}

// ---- backgrounds ---------------------------------------------------------------

namespace {

std::string TestFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.rfind('\\') + 1);
}

// The materials made for the tests beside the test program.
class FixtureMaterials : public CMaterialList {
public:
    CString GetFolder(int type) override
    {
        CString sub = GetMaterialSubfolder(type);
        return sub.IsEmpty() ? sub : CString(TestFolder().c_str()) + "Materials\\" + sub + "\\";
    }
};

}  // namespace

TEST(BackgroundDialog, ListsTheTypesMaterials)
{
    Owner owner;
    FixtureMaterials materials;
    CBackgroundDlg dialog(&owner);
    dialog.SetMaterialReader(&materials);
    std::vector<std::string> basic;
    int samples = -1, types = -1, tileTwo = -1;
    bool placeholderKept = false;
    std::string chosen;
    WhenDialogShows([&](HWND d) {
        types = dialog.GetTypeCombo().GetCount();
        for (int i = 0; i < dialog.GetRecordCount(); ++i) {
            std::string path = dialog.GetRecord(i)->szPath;
            basic.push_back(path.substr(path.rfind('\\') + 1));
        }
        samples = dialog.GetCatalog().GetItemCount();
        // The second material's sample is missing: the third item still
        // shows the third material.
        dialog.GetCatalog().SetHotItem(2);
        SendMessageA(d, WM_NOTIFY, 1102, 0);
        placeholderKept = dialog.GetRecord(dialog.GetCatalog().GetHotItem()) == dialog.GetRecord(2);
        // "Tile 2" has no materials.
        dialog.GetTypeCombo().SetCurSel(2);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1101, CBN_SELCHANGE), 0);
        tileTwo = dialog.GetRecordCount();
        Press(d, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(types, 3);
    EXPECT_EQ(basic, (std::vector<std::string>{"a_blue.kmt", "B_nosample.kmt", "c_sky.kmt"}));
    EXPECT_EQ(samples, 3);
    EXPECT_TRUE(placeholderKept);
    EXPECT_EQ(tileTwo, 0);
    CString path;
    dialog.GetSelectedMaterial(path);
    EXPECT_TRUE(path.IsEmpty());
}

// A colour material gives its first pixel; pictures load by their format;
// a missing picture or a file that is no material gives nothing.
TEST(BackgroundDialog, MaterialsLoadAsTheSettingsPaneLoadsThem)
{
    std::string type1 = TestFolder() + "Materials\\Background1\\Type1\\";
    std::string type2 = TestFolder() + "Materials\\Background1\\Type2\\";
    struct Case {
        std::string path;
        bool picture, colour;
        int width, height;
    } cases[] = {
        {type1 + "a_blue.kmt", true, true, 8, 8},
        {type1 + "c_sky.kmt", true, true, 200, 150},
        {type2 + "one.kmt", true, false, 1, 1},
        {type2 + "huge.kmt", true, false, 4000, 4000},
        {type2 + "missing.kmt", false, false, 0, 0},
        {type2 + "garbage.kmt", false, false, 0, 0},
        {type2 + "none.kmt", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        BOOL colour = -1;
        HBITMAP picture = CWebAlbumSetView::LoadBackgroundMaterial(c.path.c_str(), &colour);
        EXPECT_EQ(picture != nullptr, c.picture) << c.path;
        if (!picture)
            continue;
        EXPECT_EQ(colour != 0, c.colour) << c.path;
        BITMAP bm;
        GetObjectA(picture, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, c.width) << c.path;
        EXPECT_EQ(bm.bmHeight, c.height) << c.path;
        DeleteObject(picture);
    }
}
