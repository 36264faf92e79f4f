// Double-byte handling. These tests run twice: in the default single-byte
// code page and in the Japanese code page 932 (see CMakeLists.txt), where
// the trail byte of a character may look like a backslash or a letter.
#include <gtest/gtest.h>
#include <classlib/core.h>
#include <stdlib.h>

// 0x95 0x5C is one character whose trail byte is a backslash; 0x83 0x41
// and 0x83 0x61 are two characters whose trail bytes are 'A' and 'a'.
static const char kPath[] = "C:\\\x95\x5C\\x";
static const char kUpperTrail[] = "\x83\x41";
static const char kLowerTrail[] = "\x83\x61";

TEST(MbcsText, RunsInTheCodePageAskedFor)
{
    const char* lang = getenv("KEM_LANG");
    if (lang && strncmp(lang, "ja", 2) == 0)
        EXPECT_EQ(GetACP(), 932u);
    else
        EXPECT_EQ(GetACP(), 1252u);
}

TEST(MbcsText, CaseMappingLeavesTrailBytesAlone)
{
    if (GetACP() != 932) {
        CString s("\xe9t\xe9");          // e acute, single-byte letters here
        s.MakeUpper();
        EXPECT_STREQ(s, "\xc9T\xc9");
        EXPECT_EQ(s.CompareNoCase("\xe9t\xe9"), 0);
        return;
    }
    CString s = CString(kLowerTrail) + "a" + kUpperTrail;
    s.MakeUpper();
    EXPECT_STREQ(s, CString(kLowerTrail) + "A" + kUpperTrail);
    s.MakeLower();
    EXPECT_STREQ(s, CString(kLowerTrail) + "a" + kUpperTrail);
    EXPECT_NE(CString(kUpperTrail).CompareNoCase(kLowerTrail), 0);
    EXPECT_EQ(CString("x" + CString(kUpperTrail)).CompareNoCase("X" + CString(kUpperTrail)), 0);
}

TEST(MbcsText, SearchesFindWholeCharactersOnly)
{
    CString s(kPath);
    if (GetACP() != 932) {
        EXPECT_EQ(s.ReverseFind('\\'), 5);
        EXPECT_EQ(s.Find('\\', 3), 4);
        return;
    }
    EXPECT_EQ(s.ReverseFind('\\'), 5);
    EXPECT_EQ(s.Find('\\', 3), 5);
    EXPECT_EQ(s.Find("\\x"), 5);
    EXPECT_EQ(s.Find("\x5C\\"), -1);        // the trail byte does not start a match
    EXPECT_EQ(CString("\x95\x5C").FindOneOf("\\"), -1);
    EXPECT_EQ(CString(kUpperTrail).Find('A'), -1);
}

TEST(MbcsText, EditingKeepsCharactersWhole)
{
    if (GetACP() != 932)
        GTEST_SKIP() << "needs a double-byte code page";
    CString s("C:\\\x95\x5C");
    s.TrimRight('\\');
    EXPECT_STREQ(s, "C:\\\x95\x5C");
    s = "\x95\x5C\\\\";
    s.TrimRight("\\");
    EXPECT_STREQ(s, "\x95\x5C");
    s = "\x95\x5C\\";
    EXPECT_EQ(s.Remove('\\'), 1);
    EXPECT_STREQ(s, "\x95\x5C");
    s = "a\x95\x5C";
    s.MakeReverse();
    EXPECT_STREQ(s, "\x95\x5C" "a");
    s = "\x95\x5C\\";
    EXPECT_EQ(s.Replace('\\', '/'), 1);
    EXPECT_STREQ(s, "\x95\x5C/");
    EXPECT_STREQ(CString("\x95\x5C" "ab").SpanExcluding("\\b"), "\x95\x5C" "a");
}
