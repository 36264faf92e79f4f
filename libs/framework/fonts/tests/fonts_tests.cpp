// The font combo box lists each TrueType family once, without
// vertical families; the JPEG dialog keeps its index on Cancel.
#include <gtest/gtest.h>
#include <kemuifrw/fonts.h>
#include "album_ui.h"
#include <set>

namespace {

struct FontWidgets : AlbumWindowTest {
    void SetUp() override { OpenWorld(640, 480); }
};

TEST_F(FontWidgets, FamiliesListedOnceAndDefaultChosen)
{
    CKemFontComboBox box;
    ASSERT_TRUE(box.CreateKem(10, 10, 200, frame, 100, WS_CHILD | WS_VISIBLE));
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
    int chosen = box.GetCurSel();
    LOGFONTA none = def;
    lstrcpynA(none.lfFaceName, "No Such Face Here", LF_FACESIZE);
    box.SetFont(&none);
    EXPECT_EQ(box.GetCurSel(), chosen);
    box.DestroyWindow();
}

TEST_F(FontWidgets, JpegQualityKeptOnCancel)
{
    for (int button : {IDCANCEL, IDOK}) {
        CKemJpegSettingDlg dlg(frame);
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

} // namespace
