// The translated columns of the built-in table, as the library ships them:
// every cell converts to its language's ANSI code page without loss, and a
// language chosen by name reaches the caller in that code page. The
// GlossaryCodePage tests run once more under each code page of the table's
// languages (932, 936, 949, 950, 1250).
#include <gtest/gtest.h>
#include <kemgloss.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Language {
    const char* name;
    UINT codePage;
};

const Language kLanguages[] = {
    {"ENU", 1252}, {"JPN", 932}, {"DEU", 1252}, {"FRA", 1252}, {"ITA", 1252},
    {"ESP", 1252}, {"CHT", 950}, {"CHS", 936}, {"KOR", 949}, {"SKY", 1250},
};

using Cells = std::vector<std::wstring>;

// The built-in table resource of kemgloss, split into lines and cells.
std::vector<Cells> BuiltInTable()
{
    HMODULE lib = GetModuleHandleA("kemgloss.dll");
    HRSRC res = FindResourceA(lib, MAKEINTRESOURCEA(KEM_GLOSSARY_RESOURCE),
                              KEM_GLOSSARY_RESOURCE_TYPE);
    if (!res)
        return {};
    const wchar_t* data = (const wchar_t*)LockResource(LoadResource(lib, res));
    size_t units = SizeofResource(lib, res) / sizeof(wchar_t);
    std::vector<Cells> lines;
    Cells cells(1);
    for (size_t i = (units && data[0] == 0xFEFF) ? 1 : 0; i < units; i++) {
        wchar_t c = data[i];
        if (c == L'\n') {
            lines.push_back(cells);
            cells.assign(1, std::wstring());
        } else if (c == L'\t') {
            cells.emplace_back();
        } else if (c != L'\r') {
            cells.back() += c;
        }
    }
    return lines;
}

int Column(const Cells& header, const char* name)
{
    for (size_t i = 0; i < header.size(); i++)
        if (header[i] == std::wstring(name, name + 3))
            return (int)i;
    return -1;
}

// True when `text` goes to `codePage` and back unchanged, with no character
// replaced by a default or by a best-fit look-alike.
bool ConvertsWithoutLoss(const std::wstring& text, UINT codePage)
{
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), (int)text.size(),
                                nullptr, 0, nullptr, &usedDefault);
    if (n <= 0 || usedDefault)
        return false;
    std::string bytes(n, '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), (int)text.size(),
                        &bytes[0], n, nullptr, &usedDefault);
    int back = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), n, nullptr, 0);
    std::wstring again(back > 0 ? back : 0, L'\0');
    if (back > 0)
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), n, &again[0], back);
    return !usedDefault && again == text;
}

TEST(GlossaryTranslations, EveryCellConvertsToItsCodePage)
{
    std::vector<Cells> table = BuiltInTable();
    ASSERT_GT(table.size(), 1u);
    std::string faults;
    for (const Language& lang : kLanguages) {
        int col = Column(table[0], lang.name);
        ASSERT_GT(col, 0) << lang.name;
        int filled = 0;
        for (size_t i = 1; i < table.size(); i++) {
            if ((int)table[i].size() <= col || table[i][col].empty())
                continue;
            filled++;
            if (!ConvertsWithoutLoss(table[i][col], lang.codePage))
                faults += std::string(" ") + lang.name + ":" +
                          std::string(table[i][0].begin(), table[i][0].end());
        }
        // Every language carries its texts, not only the English fallback.
        EXPECT_GT(filled, 700) << lang.name;
    }
    EXPECT_EQ(faults, "") << "cells that lose characters in their code page";
}

// A language set by name gives its own texts in the ANSI code page; the
// tests run with code page 1252, so a Western column shows it exactly.
TEST(GlossaryTranslations, ChosenLanguageReachesTheCaller)
{
    ASSERT_EQ(GetACP(), 1252u);
    struct {
        const char* lang;
        UINT id;
        const char* text;
    } cases[] = {
        {"DEU", 20076, "Schlie\xdf" "en"},
        {"FRA", 20004, "\xc0 propos de"},
        {"ESP", 20597, "S\xed"},
        {"ENU", 20076, "Close"},
        {"ITA", 10082, "%s esiste gi\xe0. Sovrascrivere?"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(KemSetStringLangName(c.lang)) << c.lang;
        ASSERT_TRUE(KemGlossReset());
        char buf[256] = "";
        EXPECT_GT(KemGetString(c.id, buf, sizeof buf), 0) << c.lang << " " << c.id;
        EXPECT_STREQ(buf, c.text) << c.lang << " " << c.id;
    }
    KemSetStringLangID(0);
    KemGlossExit();
}

// Every text of the languages that use the system code page comes out of
// KemGetString as the table's cell converted to that code page.
TEST(GlossaryCodePage, TextsOfTheSystemLanguageArriveIntact)
{
    std::vector<Cells> table = BuiltInTable();
    ASSERT_GT(table.size(), 1u);
    UINT acp = GetACP();
    // The runs under other locales name the code page they expect.
    if (const char* expect = getenv("KEM_EXPECT_ACP")) {
        ASSERT_EQ(acp, (UINT)atoi(expect));
    }
    int languages = 0;
    std::string faults;
    for (const Language& lang : kLanguages) {
        if (lang.codePage != acp)
            continue;
        languages++;
        int col = Column(table[0], lang.name);
        ASSERT_GT(col, 0) << lang.name;
        ASSERT_TRUE(KemSetStringLangName(lang.name)) << lang.name;
        ASSERT_TRUE(KemGlossReset());
        for (size_t i = 1; i < table.size(); i++) {
            if ((int)table[i].size() <= col || table[i][col].empty() ||
                table[i][col].find(L'\\') != std::wstring::npos)
                continue;
            const std::wstring& cell = table[i][col];
            char want[1024] = "";
            WideCharToMultiByte(acp, 0, cell.data(), (int)cell.size(), want, sizeof want - 1,
                                nullptr, nullptr);
            UINT id = (UINT)_wtoi(table[i][0].c_str());
            char got[1024] = "";
            KemGetString(id, got, sizeof got);
            if (strcmp(want, got) != 0)
                faults += std::string(" ") + lang.name + ":" + std::to_string(id);
        }
    }
    KemSetStringLangID(0);
    KemGlossExit();
    if (!languages)
        GTEST_SKIP() << "no language of the table uses code page " << acp;
    EXPECT_EQ(faults, "") << "texts that differ from their cell in code page " << acp;
}

}  // namespace
