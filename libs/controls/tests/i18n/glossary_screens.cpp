// A skinned dialog whose every text comes from the glossary, shown in the
// installation language named by KEM_SHOT_LANG (JPN, DEU or CHS) under the
// matching Wine locale, and saved as screens/glossary-<LANG>.png. The
// language is set the way the install step sets it: the "lang" value of the
// installation key in HKLM, put back as it was afterwards.
#include <gtest/gtest.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include "../controls1/harness.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum { kCaption, kWidth, kHeight, kMessage, kOk, kCancel, kTexts };

// The ids the dialog shows, in the order above.
const UINT kIds[kTexts] = {20449, 20594, 20254, 10030, 20378, 20071};

// What each language shows for those ids (UTF-8).
struct Language {
    const char* name;
    const char* texts[kTexts];
};

const Language kLanguages[] = {
    {"JPN", {"サイズ変更", "幅", "高さ", "編集内容は失われます。\n続行してもよろしいですか？",
             "OK", "キャンセル"}},
    {"DEU", {"Größe ändern", "Breite", "Höhe",
             "Ihre Bearbeitungen gehen verloren.\nMöchten Sie wirklich fortfahren?", "OK",
             "Abbrechen"}},
    {"CHS", {"调整大小", "宽度", "高度", "所做的编辑将会丢失。\n确实要继续吗？", "确定", "取消"}},
};

std::wstring Wide(const char* utf8)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring w(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1)
        MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &w[0], n);
    return w;
}

std::wstring Shown(HWND hwnd)
{
    wchar_t text[512];
    int n = GetWindowTextW(hwnd, text, 512);
    return std::wstring(text, n > 0 ? n : 0);
}

CString Text(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

// Sets the installation's "lang" value for the life of the object and puts
// the earlier value (or its absence) back; the glossary is loaded afresh
// both times.
class InstallLanguage {
public:
    explicit InstallLanguage(const char* name)
    {
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, KEM_REGISTRY_KEY, 0, nullptr, 0,
                        KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr);
        DWORD type = 0, size = sizeof m_old - 1;
        m_had = RegQueryValueExA(m_key, "lang", nullptr, &type, (BYTE*)m_old, &size) ==
                    ERROR_SUCCESS && type == REG_SZ;
        m_old[m_had ? size : 0] = 0;
        RegSetValueExA(m_key, "lang", 0, REG_SZ, (const BYTE*)name, (DWORD)strlen(name) + 1);
        KemGlossReset();
    }
    ~InstallLanguage()
    {
        if (m_had)
            RegSetValueExA(m_key, "lang", 0, REG_SZ, (const BYTE*)m_old, (DWORD)strlen(m_old) + 1);
        else
            RegDeleteValueA(m_key, "lang");
        RegCloseKey(m_key);
        KemGlossReset();
    }
private:
    HKEY m_key = nullptr;
    bool m_had = false;
    char m_old[64];
};

std::vector<WORD> EmptyTemplate()
{
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / 2, 0);
    auto* d = (DLGTEMPLATE*)t.data();
    d->style = WS_POPUP | WS_CLIPCHILDREN;
    d->cx = 100;
    d->cy = 100;
    t.insert(t.end(), {0, 0, 0});  // no menu, no class, no title
    return t;
}

}  // namespace

TEST(GlossaryScreens, DialogShowsTheInstallationLanguage)
{
    const char* want = getenv("KEM_SHOT_LANG");
    if (!want || !*want)
        GTEST_SKIP() << "runs once per language (KEM_SHOT_LANG)";
    const Language* lang = nullptr;
    for (const Language& l : kLanguages)
        if (strcmp(l.name, want) == 0)
            lang = &l;
    ASSERT_NE(lang, nullptr) << want;

    InstallLanguage install(lang->name);
    CString name;
    ASSERT_TRUE(KemGetStringLangName(&name));
    EXPECT_STREQ((const char*)name, lang->name);

    std::vector<WORD> t = EmptyTemplate();
    CKemDialog d;
    ASSERT_TRUE(d.CreateIndirect((LPCDLGTEMPLATE)t.data(), nullptr));
    d.SetWindowPos(nullptr, 0, 0, 420, 230, SWP_NOZORDER);
    d.SetWindowText(Text(kIds[kCaption]));

    CKemStatic width, height, message;
    width.Create(Text(kIds[kWidth]), WS_CHILD | WS_VISIBLE, CRect(20, 20, 150, 40), &d, 101);
    height.Create(Text(kIds[kHeight]), WS_CHILD | WS_VISIBLE, CRect(20, 48, 150, 68), &d, 102);
    message.Create(Text(kIds[kMessage]), WS_CHILD | WS_VISIBLE, CRect(20, 80, 400, 120), &d, 103);
    CKemPushButton ok, cancel;
    ok.CreateKem(Text(kIds[kOk]), CPoint(190, 150), 90, &d, IDOK, KEMBS_DEFPUSH,
                 KEM_BUTTON_STYLE | WS_GROUP);
    cancel.CreateKem(Text(kIds[kCancel]), CPoint(300, 150), 90, &d, IDCANCEL, KEMBS_PUSH,
                     KEM_BUTTON_STYLE);

    // Each window shows its language's text, unchanged by the trip through
    // the ANSI code page.
    const HWND shown[kTexts] = {d.m_hWnd, width.m_hWnd, height.m_hWnd, message.m_hWnd,
                                ok.m_hWnd, cancel.m_hWnd};
    for (int i = 0; i < kTexts; i++)
        EXPECT_TRUE(Shown(shown[i]) == Wide(lang->texts[i])) << "id " << kIds[i];

    d.ShowWindow(SW_SHOW);
    d.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    d.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(100);
    std::string file = std::string("glossary-") + lang->name + ".png";
    EXPECT_TRUE(SaveScreen(Grab(d.m_hWnd, true), file.c_str()));
    d.DestroyWindow();
}

// Buttons laid out for the English caption, at the widths their windows
// give them: a translated caption, with its icon, keeps inside the face
// (drawn a step smaller or ended with an ellipsis), never past its ends.
// Run plain, it checks the languages of the western code page; in a
// language's own locale, that language.
TEST(GlossaryScreens, ButtonCaptionsKeepInsideTheirFaces)
{
    struct Case {
        UINT id;
        int width;
        bool icon;
    };
    const Case cases[] = {
        {20350, 80, false},  // New Album (album pane)
        {20352, 80, false},  // New Folder (folder pane)
        {20330, 74, false},  // Modify (property dialog)
        {20410, 74, true},   // Play (property dialog)
        {20434, 74, true},   // Record (property dialog)
        {20009, 74, false},  // Add
        {20071, 74, false},  // Cancel
    };
    const char* shot = getenv("KEM_SHOT_LANG");
    std::vector<const char*> languages = {"ENU", "DEU", "FRA", "ITA", "ESP"};
    if (shot && *shot)
        languages = {shot};
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON12", 12, 12}, 4};
    for (const char* language : languages) {
        InstallLanguage install(language);
        for (const Case& c : cases) {
            CString text = Text(c.id);
            ASSERT_FALSE(text.IsEmpty()) << c.id;
            const int h = 22;
            RECT r = {0, 0, c.width, h};
            Canvas bare(c.width, h), drawn(c.width, h);
            KemDrawButton(bare.hdc(), &r, "", KEMBS_PUSH, nullptr, 0);
            KemDrawButton(drawn.hdc(), &r, text, KEMBS_PUSH, c.icon ? &icon : nullptr, 0);
            int first = c.width, last = -1;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < c.width; x++)
                    if (bare.at(x, y) != drawn.at(x, y)) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            ASSERT_GE(last, 0) << language << " " << c.id << ": nothing drawn";
            EXPECT_GE(first, 2) << language << " " << c.id << " \"" << (const char*)text << "\"";
            EXPECT_LT(last, c.width - 2) << language << " " << c.id << " \"" << (const char*)text << "\"";
        }
    }
}
