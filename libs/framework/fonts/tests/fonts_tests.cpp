// The font combo box lists each TrueType family once, without
// vertical families; the JPEG dialog keeps its index on Cancel, also when
// the save dialog's Options button opens it.
#include <gtest/gtest.h>
#include <kemuifrw/fonts.h>
#include <kemuifrw/filedlg.h>
#include "album_ui.h"
#include <set>
#include <string>
#include <vector>

namespace {

// Drives the real controls on a test frame and compares what they hold with what was put in. The
// font test walks the filled list and the record behind each item. The two JPEG tests register a
// callback before the modal call, because that call returns only after the callback has pressed a
// button; each then checks which index survived.
struct FontWidgets : AlbumWindowTest {
    void SetUp() override { OpenWorld(640, 480); }
};

TEST_F(FontWidgets, FamiliesListedOnceAndDefaultChosen)
{
    CKemFontComboBox box;
    ASSERT_TRUE(box.CreateKem(10, 10, 200, frame, 100, WS_CHILD | WS_VISIBLE));
    // The list is filled while the window is created, so it can be checked at once. An empty list
    // would let the loop below pass without testing anything.
    ASSERT_GT(box.GetCount(), 0);
    std::set<std::string> seen;
    for (int i = 0; i < box.GetCount(); ++i) {
        CString text;
        box.GetLBText(i, text);
        EXPECT_NE(text[0], '@');
        EXPECT_TRUE(seen.insert(Str(text)).second) << Str(text);
        _tagFontData* data = (_tagFontData*)box.GetItemDataPtr(i);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->dwFontType, (DWORD)TRUETYPE_FONTTYPE);
        EXPECT_EQ(Str(text), std::string(data->elfex.elfLogFont.lfFaceName));
    }
    // The default face is chosen when installed; an unknown face selects
    // nothing new.
    LOGFONTA def;
    CKemFontComboBox::GetDefTextFont(&def);
    if (box.FindStringExact(-1, def.lfFaceName) >= 0) {
        EXPECT_EQ(box.GetCurSel(), box.FindStringExact(-1, def.lfFaceName));
    }
    // No listed item matches the made-up name, so SetFont must leave the selection alone rather
    // than clear it.
    int chosen = box.GetCurSel();
    LOGFONTA none = def;
    lstrcpynA(none.lfFaceName, "No Such Face Here", LF_FACESIZE);
    box.SetFont(&none);
    EXPECT_EQ(box.GetCurSel(), chosen);
    // WM_DESTROY reaches the box's own WindowProc here, which frees the font records while the
    // items still exist.
    box.DestroyWindow();
}

TEST_F(FontWidgets, JpegQualityKeptOnCancel)
{
    for (int button : {IDCANCEL, IDOK}) {
        CKemJpegSettingDlg dlg(frame);
        // The constructor's 1 comes back as the previous index. Starting from 0 and picking 2
        // keeps the outcomes apart: Cancel must leave 0, OK must give 2.
        EXPECT_EQ(dlg.SetIndex(0), 1);
        WhenDialogShows([&](HWND d) {
            dlg.m_wndQuality.SetCurSel(2);
            if (button == IDOK)
                SaveScreen(d, "jpeg-setting");
            Press(d, button);
        });
        EXPECT_EQ(dlg.DoModal(), button);
        EXPECT_EQ(dlg.GetIndex(), button == IDOK ? 2 : 0);
    }
}

// Options in the save dialog opens "JPEG Setting" at the dialog's quality
// and takes the choice only on OK.
TEST_F(FontWidgets, FileDialogOptionsOpensTheJpegSetting)
{
    env.Group("Family", {"Trip"});
    KemSetAlbumValue("CurrentAlbum", (env.albums + "\\Family\\Trip").c_str());
    CKemFileDialog dlg(FALSE, "jpg", "IMG_0001.JPG", OFN_OVERWRITEPROMPT, "JPEG (*.jpg)|*.jpg||", frame);
    dlg.SetCompRatio(1);
    std::vector<std::string> titles;
    std::vector<int> shownIndex;
    WhenDialogShows([&](HWND d) {
        for (int button : {IDCANCEL, IDOK}) {
            // Registered before the click is sent, since SendMessage does not return until the
            // JPEG dialog it opens has closed. That also makes the two rounds run one after the
            // other.
            WhenDialogShows(
                [&, button](HWND jpeg) {
                    char title[64] = "";
                    ::GetWindowTextA(jpeg, title, sizeof title);
                    titles.push_back(title);
                    auto* self = (CKemJpegSettingDlg*)CWnd::FromHandlePermanent(jpeg);
                    shownIndex.push_back(self ? self->m_wndQuality.GetCurSel() : -1);
                    // Both picks differ from the starting 1. If the cancelled 2 were taken, the
                    // second round would show 2 instead of 1.
                    if (self)
                        self->m_wndQuality.SetCurSel(button == IDOK ? 0 : 2);
                    Press(jpeg, button);
                },
                d);
            ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(2002, BN_CLICKED), (LPARAM)dlg.m_wndOptions.m_hWnd);
        }
        ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    dlg.DoModal();
    EXPECT_EQ(titles, (std::vector<std::string>{"JPEG Setting", "JPEG Setting"}));
    EXPECT_EQ(shownIndex, (std::vector<int>{1, 1}));   // Cancel kept 1
    // The 0 confirmed in the second round holds although the save dialog itself was cancelled
    // afterwards.
    EXPECT_EQ(dlg.GetCompRatio(), 0);
}

} // namespace
