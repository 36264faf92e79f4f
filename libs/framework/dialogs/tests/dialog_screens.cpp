// The message box, the progress dialog and the overwrite question in the
// installation language named by KEM_SHOT_LANG (JPN, DEU, CHS, ENU) under
// the matching Wine locale, saved as screens/framework-msgbox-<LANG>.png,
// screens/framework-progress-<LANG>.png and
// screens/framework-overwrite-<LANG>.png. The language is set as the
// install step sets it (HKLM "lang"), and put back afterwards.
#include <gtest/gtest.h>
#include <kemuifrw.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include "modal.h"
#include "../../../controls/tests/controls1/harness.h"
#include <stdlib.h>
#include <string.h>
#include <string>

namespace {

CString Text(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

class InstallLanguage {
public:
    explicit InstallLanguage(const char* name)
    {
        m_had = KemGetRegValue(HKEY_LOCAL_MACHINE, KEM_REGISTRY_KEY, "lang", m_old);
        KemSetRegValue(HKEY_LOCAL_MACHINE, KEM_REGISTRY_KEY, "lang", name);
        KemGlossReset();
    }
    ~InstallLanguage()
    {
        if (m_had)
            KemSetRegValue(HKEY_LOCAL_MACHINE, KEM_REGISTRY_KEY, "lang", m_old);
        else
            RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, KEM_REGISTRY_KEY, "lang");
        KemGlossReset();
    }

private:
    bool m_had;
    CString m_old;
};

std::string Shot(const char* what, const char* lang)
{
    return std::string("framework-") + what + "-" + lang + ".png";
}

}  // namespace

TEST(DialogScreens, MessageBoxAndProgressInTheInstallationLanguage)
{
    const char* lang = getenv("KEM_SHOT_LANG");
    if (!lang || !*lang)
        GTEST_SKIP() << "runs once per language (KEM_SHOT_LANG)";
    InstallLanguage install(lang);
    CString name;
    ASSERT_TRUE(KemGetStringLangName(&name));
    EXPECT_STREQ(name, lang);

    // The QuickTime notice of the start, with Yes, No and Cancel.
    WhenDialogShows([&](HWND d) {
        char text[64];
        GetWindowTextA(GetDlgItem(d, IDNO), text, sizeof text);
        EXPECT_EQ(CString(text), Text(20357));
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump(150);
        EXPECT_TRUE(SaveScreen(Grab(d, true), Shot("msgbox", lang).c_str()));
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    }, Parent().m_hWnd);
    EXPECT_EQ(KemMessageBox(nullptr, Text(10171), nullptr, MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2),
              IDCANCEL);

    CKemProgressDlg progress;
    ASSERT_TRUE(progress.Create(&Parent()));
    progress.SetStatus(Text(10138));
    progress.SetRange(0, 200);
    progress.SetPos(90);
    progress.ShowWindow(SW_SHOW);
    progress.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(150);
    EXPECT_TRUE(SaveScreen(Grab(progress.m_hWnd, true), Shot("progress", lang).c_str()));
    progress.DestroyWindow();
}

// The overwrite question's six answers share the width of the longest
// caption of the language, and the frames around them grow to the left.
TEST(DialogScreens, OverwriteQuestionInTheInstallationLanguage)
{
    const char* lang = getenv("KEM_SHOT_LANG");
    if (!lang || !*lang)
        GTEST_SKIP() << "runs once per language (KEM_SHOT_LANG)";
    InstallLanguage install(lang);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string existing = std::string(temp) + "IMG_0001.JPG";
    CloseHandle(CreateFileA(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    CKemOverWriteDlg dlg(&Parent());
    WhenDialogShows([&](HWND d) {
        const UINT ids[6] = {KEM_OVERWRITE_RENAME, KEM_OVERWRITE_THIS, KEM_OVERWRITE_SKIP,
                             KEM_OVERWRITE_RENAME_ALL, KEM_OVERWRITE_ALL, IDCANCEL};
        int w = -1;
        for (UINT id : ids) {
            auto* button = (CKemPushButton*)CWnd::FromHandlePermanent(GetDlgItem(d, id));
            ASSERT_TRUE(button);
            CRect r;
            button->GetWindowRect(&r);
            if (w < 0)
                w = r.Width();
            EXPECT_EQ(r.Width(), w) << id;
            EXPECT_GE(w, button->MeasureWidth()) << id;
        }
        // The group boxes are the dialog's only buttons without an id.
        int frames = 0;
        for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char name[32];
            GetClassNameA(c, name, sizeof name);
            if ((WORD)GetDlgCtrlID(c) != 0xFFFF || lstrcmpiA(name, "Button") != 0)
                continue;
            CRect r;
            GetWindowRect(c, &r);
            MapWindowPoints(nullptr, d, (POINT*)&r, 2);
            EXPECT_EQ(r.left, 385 - 3 * w);
            ++frames;
        }
        EXPECT_EQ(frames, 2);
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump(150);
        EXPECT_TRUE(SaveScreen(Grab(d, true), Shot("overwrite", lang).c_str()));
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    }, Parent().m_hWnd);
    EXPECT_EQ(dlg.DoModal(existing.c_str(), existing.c_str(), 0), IDCANCEL);
    DeleteFileA(existing.c_str());
}
