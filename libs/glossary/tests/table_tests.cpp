// One glossary table read from a file: format, escapes and output forms.
#include <gtest/gtest.h>
#include <classlib/core.h>
#include <kemgloss.h>
#include "gloss_fixture.h"

namespace {

class GlossaryTable : public ::testing::Test {
protected:
    void SetUp() override { KemSetStringLangID(0x0409); }
    void TearDown() override
    {
        if (m_table)
            m_table->Release();
        KemSetStringLangID(0);
    }
    HRESULT Load(const std::wstring& text, bool bom = true)
    {
        WriteTable(m_path, text, bom);
        if (!m_table)
            m_table = KemGetGlossInstance();
        return m_table->Load(nullptr, m_path.c_str());
    }
    std::string Text(UINT id)
    {
        CString s("unchanged");
        m_table->GetCString(id, s);
        return std::string((const char*)s, s.GetLength());
    }

    ScratchFolder m_folder{"glosstable"};
    std::string m_path = m_folder.File("table.txt");
    IGlossaryTable* m_table = nullptr;
};

const wchar_t kTable[] =
    L"ID\tENU\tDEU\r\n"
    L"100\tplain\tschlicht\r\n"
    L"101\tone\\ntwo\n"
    L"102\tkeep \\q here\n"
    L"103\t\\\\n is no line feed\n"
    L"104\tcut\\0off\n"
    L"105\tends in \\\n"
    L"106\t\\\"\\'\\?\\a\\b\\c\\t\\v\\r\n"
    L"107\tfirst\n"
    L"107\tsecond\n"
    L"65644\tfolded\n"
    L"109\n"
    L"x110\tno digits\n"
    L"111\ttab\tcell\t\t\t\n"
    L"112\tlast line";

TEST_F(GlossaryTable, LookupsInTheEnglishColumn)
{
    ASSERT_EQ(Load(kTable), S_OK);
    struct { UINT id; const char* text; } cases[] = {
        {100, "plain"},                 // CR ends the cell of a CRLF line
        {101, "one\ntwo"},
        {102, "keep \\q here"},         // unknown escape stays
        {103, "\\n is no line feed"},   // one pass: "\\\\" then "n"
        {104, "cut"},                   // "\\0" ends the text
        {105, "ends in \\"},            // trailing backslash stays
        {106, "\"'?\a\b\x0F\t\v\r"},
        {107, "second"},                // the later line of an id counts
        {108, "folded"},                // 65644 & 0xFFFF
        {108 + 0x10000, "folded"},      // the id asked for is folded too
        {111, "tab"},
        {112, "last line"},             // no line end at the end of the data
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.id), c.text) << c.id;
    for (UINT id : {109u, 110u, 0u, 113u}) {
        EXPECT_EQ(m_table->Lookup(id), nullptr) << id;
        EXPECT_EQ(Text(id), "") << id;
    }
}

TEST_F(GlossaryTable, ChosenLanguageColumn)
{
    KemSetStringLangID(0x0407);
    ASSERT_EQ(Load(kTable), S_OK);
    EXPECT_EQ(Text(100), "schlicht");
    // The table alone answers for its chosen column only.
    EXPECT_EQ(m_table->Lookup(101), nullptr);

    // A header without the language: column 1.
    KemSetStringLangID(0x0411);
    ASSERT_EQ(m_table->Parse(), S_OK);
    EXPECT_EQ(Text(100), "plain");
}

TEST_F(GlossaryTable, TablesThatDoNotLoad)
{
    EXPECT_EQ(Load(L"ID\tENU\n100\tno mark\n", false), E_FAIL);
    EXPECT_EQ(Load(L"ID\tENU\n"), E_FAIL);                 // no entry
    EXPECT_EQ(Load(L""), E_FAIL);                          // mark only
    EXPECT_EQ(Load(L"ID\tENU\nabc\tno id\n"), E_FAIL);
    EXPECT_EQ(m_table->Close(), E_FAIL);
    EXPECT_EQ(m_table->Load(nullptr, m_folder.File("missing.txt").c_str()), E_FAIL);
    EXPECT_EQ(Load(L"ID\tENU\n1\tx\n"), S_OK);
    EXPECT_EQ(m_table->Close(), S_OK);
    EXPECT_EQ(m_table->Close(), E_FAIL);
}

TEST_F(GlossaryTable, NarrowBuffer)
{
    ASSERT_EQ(Load(L"ID\tENU\n1\tseven..\n2\teight...\n3\t\n4\ta\\nb\n"), S_OK);
    char buf[8];
    EXPECT_EQ(m_table->GetA(1, buf, 8), 7);
    EXPECT_STREQ(buf, "seven..");
    memset(buf, 'z', sizeof(buf));
    EXPECT_EQ(m_table->GetA(2, buf, 8), 0);
    EXPECT_STREQ(buf, "");
    memset(buf, 'z', sizeof(buf));
    EXPECT_EQ(m_table->GetA(3, buf, 8), 0);
    EXPECT_STREQ(buf, "");
    // Counted before the escape is resolved.
    EXPECT_EQ(m_table->GetA(4, buf, 8), 4);
    EXPECT_STREQ(buf, "a\nb");
    memset(buf, 'z', sizeof(buf));
    EXPECT_EQ(m_table->GetA(9, buf, 8), 0);
    EXPECT_EQ(m_table->GetA(1, buf, 0), 0);
    EXPECT_EQ(buf[0], 'z');
}

TEST_F(GlossaryTable, WideBuffer)
{
    ASSERT_EQ(Load(L"ID\tENU\n1\tten chars.\n2\tx\\ty\n"), S_OK);
    WORD buf[5];
    m_table->GetW(1, buf, 4);
    EXPECT_EQ(std::wstring((const wchar_t*)buf), L"ten");
    m_table->GetW(2, buf, 5);
    EXPECT_EQ(std::wstring((const wchar_t*)buf), L"x\ty");
    // Cut to size-1 units before the escapes are resolved.
    m_table->GetW(2, buf, 4);
    EXPECT_EQ(std::wstring((const wchar_t*)buf), L"x\t");
    buf[0] = 'z';
    EXPECT_EQ(m_table->GetW(9, buf, 4), 0);
    EXPECT_EQ(buf[0], 'z');
}

} // namespace
