// The glossary as callers see it: the built-in table, "glossaries.txt"
// beside the library, the language and the life cycle. Each test loads a
// copy of the library from a scratch folder, so that its override file
// touches no other test.
#include <gtest/gtest.h>
#include <classlib/core.h>
#include <kemgloss.h>
#include <thread>
#include <vector>
#include "gloss_fixture.h"

namespace {

class Glossary : public ::testing::Test {
protected:
    void SetUp() override
    {
        char self[MAX_PATH];
        GetModuleFileNameA(GetModuleHandleA("kemgloss.dll"), self, MAX_PATH);
        ASSERT_TRUE(CopyFileA(self, m_folder.File("glosscopy.dll").c_str(), FALSE));
        m_lib = LoadLibraryA(m_folder.File("glosscopy.dll").c_str());
        ASSERT_NE(m_lib, nullptr);
        ASSERT_NE(m_lib, GetModuleHandleA("kemgloss.dll"));
        Bind(init, 1);
        Bind(reset, 2);
        Bind(exit, 3);
        Bind(getLangName, 5);
        Bind(setLangName, 6);
        Bind(getLangId, 7);
        Bind(setLangId, 8);
        Bind(getText, 11);
        Bind(getA, 12);
        Bind(getW, 13);
        ASSERT_EQ((void*)GetProcAddress(m_lib, "KemGetStringA"), (void*)getA);
        setLangId(0x0409);
    }
    void TearDown() override
    {
        if (m_lib) {
            exit();
            FreeLibrary(m_lib);
        }
    }
    template <class F> void Bind(F& f, int ordinal)
    {
        f = (F)GetProcAddress(m_lib, MAKEINTRESOURCEA(ordinal));
        ASSERT_NE((void*)f, nullptr) << ordinal;
    }
    // The file is mapped while the glossary is loaded: end it first.
    void Override(const std::wstring& text, bool bom = true)
    {
        exit();
        WriteTable(m_folder.File("glossaries.txt"), text, bom);
    }
    std::string Text(UINT id)
    {
        CString s("unchanged");
        CString copy = getText(id, s);
        EXPECT_EQ(std::string(copy), std::string(s));
        return std::string(s);
    }

    ScratchFolder m_folder{"glossary"};
    HMODULE m_lib = nullptr;
    BOOL (*init)();
    BOOL (*reset)();
    void (*exit)();
    BOOL (*getLangName)(CString*);
    BOOL (*setLangName)(const char*);
    LANGID (*getLangId)();
    BOOL (*setLangId)(LANGID);
    CString (*getText)(UINT, CString&);
    int (*getA)(UINT, char*, int);
    int (*getW)(UINT, WORD*, int);
};

TEST_F(Glossary, BuiltInTable)
{
    EXPECT_TRUE(init());
    EXPECT_EQ(Text(10079), "An unexpected error occurred.");
    EXPECT_EQ(Text(30104), "kemalbum.inf");
    EXPECT_EQ(Text(20370), "365");
    EXPECT_EQ(Text(10022), "The changes you have made will be discarded.\n"
                           "Are you sure you would like to continue?");
    EXPECT_EQ(Text(0), "");
    EXPECT_EQ(Text(29999), "");
    char buf[16] = "untouched";
    EXPECT_EQ(getA(29999, buf, sizeof(buf)), 0);
    EXPECT_STREQ(buf, "untouched");
    WORD w[4] = {'u', 0};
    EXPECT_EQ(getW(29999, w, 4), 0);
    EXPECT_EQ(w[0], 'u');
    EXPECT_EQ(getA(20378, buf, sizeof(buf)), 2);
    EXPECT_STREQ(buf, "OK");

    // Modules that load the library by name take these two.
    auto byName = (PFN_KemGetStringA)GetProcAddress(m_lib, "KemGetStringA");
    ASSERT_NE(byName, nullptr);
    char big[1000];
    EXPECT_EQ(byName(20071, big, sizeof(big)), 6);
    EXPECT_STREQ(big, "Cancel");
    EXPECT_EQ((void*)GetProcAddress(m_lib, "KemGlossExit"), (void*)exit);
}

TEST_F(Glossary, FileOverridesSingleIds)
{
    Override(L"ID\tENU\n10079\tOverridden\n");
    EXPECT_TRUE(init());
    EXPECT_EQ(Text(10079), "Overridden");
    EXPECT_EQ(Text(10071), "Existing file is a read-only file and cannot be overwritten.");

    // A file whose header lacks the language answers from its column 1.
    Override(L"ID\tJPN\n10079\tfirst column\n");
    EXPECT_TRUE(reset());
    EXPECT_EQ(Text(10079), "first column");

    // A file without the byte-order mark is not used.
    Override(L"ID\tENU\n10079\tno mark\n", false);
    EXPECT_TRUE(reset());
    EXPECT_EQ(Text(10079), "An unexpected error occurred.");
}

TEST_F(Glossary, MissingTranslationsFallBackToEnglish)
{
    // Ids the built-in table does not hold, so that only the file answers.
    Override(L"ID\tENU\tDEU\n"
             L"30500\tEnglish\tDeutsch\n"
             L"30501\tEnglish only\t\n"
             L"30502\tshort line\n"
             L"30503\t\t\n");
    EXPECT_TRUE(setLangId(0x0407));
    EXPECT_TRUE(reset());
    EXPECT_EQ(Text(30500), "Deutsch");
    EXPECT_EQ(Text(30501), "English only");
    EXPECT_EQ(Text(30502), "short line");
    char buf[64] = "untouched";
    EXPECT_EQ(getA(30501, buf, sizeof(buf)), 12);
    EXPECT_STREQ(buf, "English only");
    // An id whose every cell is empty exists with an empty text.
    EXPECT_EQ(getA(30503, buf, sizeof(buf)), 0);
    EXPECT_STREQ(buf, "");
    // Not in the file: the built-in table, in German or else in English.
    EXPECT_NE(Text(10033), "");
}

TEST_F(Glossary, LanguageSetting)
{
    CString name;
    EXPECT_TRUE(setLangName("FRA"));
    EXPECT_EQ(getLangId(), 0x040C);
    EXPECT_TRUE(getLangName(&name));
    EXPECT_EQ(std::string(name), "FRA");
    EXPECT_FALSE(setLangName("fra"));       // exact comparison
    EXPECT_FALSE(setLangName("NEU"));
    EXPECT_TRUE(setLangId(0x0407));
    EXPECT_FALSE(setLangId(0x0C07));         // not in the table: kept
    EXPECT_EQ(getLangId(), 0x0407);
    EXPECT_FALSE(setLangName("XYZ"));       // clears the setting
    EXPECT_NE(getLangId(), 0x0407);
    EXPECT_TRUE(setLangId(0x0419));
    EXPECT_TRUE(setLangId(0));               // "NEU": not set
    EXPECT_NE(getLangId(), 0x0419);
}

TEST_F(Glossary, LifeCycle)
{
    exit();
    EXPECT_EQ(Text(20071), "Cancel");        // loaded again on demand
    exit();
    char buf[8];
    EXPECT_EQ(getA(20071, buf, sizeof(buf)), 6);
    EXPECT_TRUE(init());
    EXPECT_TRUE(init());
    EXPECT_TRUE(reset());
    EXPECT_EQ(Text(20071), "Cancel");
}

// Lookups on several threads while the glossary is loaded, reset and
// ended underneath them.
TEST_F(Glossary, LookupsRaceWithResetAndExit)
{
    Override(L"ID\tENU\n10079\tfrom the file\n");
    std::vector<std::thread> readers;
    volatile bool stop = false;
    volatile LONG wrong = 0;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                CString s;
                getText(t & 1 ? 10079 : 20071, s);
                char buf[32];
                int n = getA(20071, buf, sizeof(buf));
                if ((std::string(s) != "from the file" && std::string(s) != "Cancel") ||
                    n != 6 || strcmp(buf, "Cancel") != 0)
                    InterlockedIncrement(&wrong);
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        if (i % 3 == 0)
            exit();
        else
            reset();
    }
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(wrong, 0);
}

// The installation's language comes from the value "lang" below the
// installation key of HKEY_LOCAL_MACHINE, redirected here to a key of the
// test.
TEST_F(Glossary, LanguageFromTheInstallation)
{
    const char* testKey = "Software\\KemGlossTest";
    HKEY root;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, testKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &root, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, root), ERROR_SUCCESS);
    HKEY install;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\NORVANE\\Lumetra Duvuzo 4", 0, nullptr,
                    0, KEY_ALL_ACCESS, nullptr, &install, nullptr);
    setLangId(0);

    RegSetValueExA(install, "lang", 0, REG_SZ, (const BYTE*)"DEU", 4);
    EXPECT_EQ(getLangId(), 0x0407);
    Override(L"ID\tENU\tDEU\n10079\tEnglish\tDeutsch\n");
    EXPECT_TRUE(reset());
    EXPECT_EQ(Text(10079), "Deutsch");

    RegSetValueExA(install, "lang", 0, REG_SZ, (const BYTE*)"XYZ", 4);
    EXPECT_EQ(getLangId(), 0);

    DWORD number = 1;
    RegSetValueExA(install, "lang", 0, REG_DWORD, (const BYTE*)&number, 4);
    CString name("kept");
    EXPECT_FALSE(getLangName(&name));
    EXPECT_EQ(std::string(name), "kept");
    EXPECT_EQ(getLangId(), 0);
    // With no language, column 1: "ENU" in the built-in table.
    EXPECT_TRUE(reset());
    EXPECT_EQ(Text(10079), "English");
    EXPECT_EQ(Text(10033), "Cannot allocate sufficient memory.");

    RegCloseKey(install);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegCloseKey(root);
    RegDeleteTreeA(HKEY_CURRENT_USER, testKey);
}

} // namespace
