/*
 * Exercises CString from shared storage through buffers, formatting, extraction, searching,
 * editing, comparison, wide text and string resources. Strings share one text until one of them is
 * changed or hands out its buffer, and the first test checks this by comparing addresses. The
 * remaining tests concentrate on limits: positions outside the text, strings used as their own
 * source, and loads that fail.
 */
#include <gtest/gtest.h>
#include <classlib/core.h>

TEST(String, CopiesShareTextUntilOneChanges)
{
    CString a("photo");
    CString b = a;
    // Compares addresses, not characters: after a copy both strings point to the same text.
    EXPECT_EQ((LPCSTR)a, (LPCSTR)b);
    b.MakeUpper();
    EXPECT_STREQ(a, "photo");
    EXPECT_STREQ(b, "PHOTO");

    CString d;
    d = a;                          // assignment shares too
    EXPECT_EQ((LPCSTR)d, (LPCSTR)a);
    d += "!";
    EXPECT_STREQ(a, "photo");

    // A buffer handed out is the string's own, never shared.
    CString c = a;
    // Asking for a writable buffer gives c a text of its own even at size zero. Otherwise the
    // write below would change a as well.
    LPSTR p = c.GetBuffer(0);
    EXPECT_NE(p, (LPCSTR)a);
    p[0] = 'P';
    c.ReleaseBuffer();
    EXPECT_STREQ(a, "photo");
    EXPECT_STREQ(c, "Photo");
}

TEST(String, BufferRoundTrip)
{
    CString s;
    LPSTR p = s.GetBuffer(MAX_PATH);
    strcpy(p, "C:\\Pictures\\a.jpg");
    // strcpy went past the string's knowledge, so ReleaseBuffer has to set the length again from
    // the terminator.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 17);

    p = s.GetBuffer(4);          // at least the current length stays
    EXPECT_STREQ(p, "C:\\Pictures\\a.jpg");
    // An explicit length cuts the text there instead of searching for the terminator.
    s.ReleaseBuffer(2);
    EXPECT_STREQ(s, "C:");

    // The length becomes 3 at once, and the character at index 2 has to be filled in by the
    // caller.
    s.GetBufferSetLength(3)[2] = '\\';
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s[2], '\\');
}

TEST(String, FormatTakesStringsAndLongOutput)
{
    CString name("IMG_0001"), s;
    // The string object is passed as it is, without a cast to LPCSTR.
    s.Format("%s.%s (%d x %d) %.1f%%", name, "jpg", 640, 480, 12.5);
    EXPECT_STREQ(s, "IMG_0001.jpg (640 x 480) 12.5%");

    CString longText('x', 1000);
    s.Format("[%s]", longText);
    EXPECT_EQ(s.GetLength(), 1002);
    EXPECT_EQ(s.Right(2), "x]");

    s.Format("%04d:%02d:%02d %02d:%02d:%02d", 2004, 2, 29, 23, 5, 9);
    EXPECT_STREQ(s, "2004:02:29 23:05:09");

    // Formatting into itself reads the old text first.
    s = "abc";
    s.Format("%s-%s", s, s);
    EXPECT_STREQ(s, "abc-abc");
}

TEST(String, ExtractionClampsAtTheEdges)
{
    CString s("abcdef");
    // A start before the text counts as 0, so {-3, 2} gives "ab". A start at or past the end, or a
    // negative count, gives an empty string, and a count that is too large stops at the end.
    struct { int first, count; const char* want; } mids[] = {
        {0, 3, "abc"}, {2, 100, "cdef"}, {6, 1, ""}, {10, 2, ""}, {-3, 2, "ab"}, {1, -1, ""},
    };
    for (auto& m : mids)
        EXPECT_STREQ(s.Mid(m.first, m.count), m.want) << m.first << "," << m.count;
    EXPECT_STREQ(s.Mid(4), "ef");
    EXPECT_STREQ(s.Mid(-1), "abcdef");
    EXPECT_STREQ(s.Left(-1), "");
    EXPECT_STREQ(s.Left(99), "abcdef");
    EXPECT_STREQ(s.Right(2), "ef");
    EXPECT_STREQ(s.Right(99), "abcdef");
    // The argument is a set of characters, so its order doesn't matter. The span runs from the
    // left and stops at the first character that breaks it, here the d in both calls.
    EXPECT_STREQ(s.SpanIncluding("cba"), "abc");
    EXPECT_STREQ(s.SpanExcluding("ed"), "abc");
}

TEST(String, Searching)
{
    CString s("C:\\Album\\2004\\IMG.JPG");
    EXPECT_EQ(s.Find('\\'), 2);
    // The result counts from the beginning of the string even when the search starts later. An
    // empty pattern is found at the start position, and a start past the end finds nothing.
    EXPECT_EQ(s.Find('\\', 3), 8);
    EXPECT_EQ(s.Find("2004"), 9);
    EXPECT_EQ(s.Find("2004", 10), -1);
    EXPECT_EQ(s.Find("", 3), 3);
    EXPECT_EQ(s.Find("x", 99), -1);
    EXPECT_EQ(s.ReverseFind('\\'), 13);
    EXPECT_EQ(s.ReverseFind('/'), -1);
    EXPECT_EQ(s.FindOneOf("."), 17);
    EXPECT_EQ(s.FindOneOf("?*"), -1);
}

TEST(String, Changing)
{
    CString s("  a b  ");
    s.TrimRight();
    EXPECT_STREQ(s, "  a b");
    s.TrimLeft();
    EXPECT_STREQ(s, "a b");

    s = "\"name\"";
    s.TrimLeft('"');
    s.TrimRight('"');
    EXPECT_STREQ(s, "name");
    s = "x.jpg..";
    // Characters from the set are removed until one isn't in it, so the dot inside "x.jpg" stays.
    s.TrimRight("./");
    EXPECT_STREQ(s, "x.jpg");

    s = "a-b-c";
    // Inserted text isn't searched again, or the new dashes would be replaced without end. The
    // result is the number of replacements.
    EXPECT_EQ(s.Replace("-", "--"), 2);
    EXPECT_STREQ(s, "a--b--c");
    EXPECT_EQ(s.Replace('-', '+'), 4);
    EXPECT_EQ(s.Remove('+'), 4);
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(s.Insert(1, "XY"), 5);
    // A position past the end appends. Insert and Delete both return the new length.
    EXPECT_EQ(s.Insert(99, '!'), 6);
    EXPECT_STREQ(s, "aXYbc!");
    EXPECT_EQ(s.Delete(1, 2), 4);
    // Index 3 is the exclamation mark, and the excess count is cut to the one character left.
    EXPECT_EQ(s.Delete(3, 99), 3);
    EXPECT_STREQ(s, "abc");
    s.MakeReverse();
    EXPECT_STREQ(s, "cba");
}

TEST(String, ComparisonAndConcatenation)
{
    // The underscore lies between the upper and lower case letters. Sorting before "a" shows that
    // case is ignored by comparing in lower case, as in upper case it would sort after.
    struct { const char* a; const char* b; int sign; } cases[] = {
        {"abc", "ABC", 0}, {"abc", "abd", -1}, {"B", "a", 1}, {"", "", 0}, {"a", "", 1}, {"_", "a", -1},
    };
    for (auto& c : cases) {
        int r = CString(c.a).CompareNoCase(c.b);
        // Reduces the result to -1, 0 or 1, as just the sign matters.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    CString a("Kem");
    EXPECT_TRUE(a == "Kem");
    EXPECT_TRUE("Kem" == a);
    EXPECT_TRUE(a < "Kez");
    EXPECT_TRUE(a != CString("kem"));
    EXPECT_STREQ(a + "\\" + CString("x") + '!', "Kem\\x!");
    EXPECT_STREQ('[' + a, "[Kem");

    CString grow;
    for (int i = 0; i < 1000; i++)
        grow += "ab";
    // Appending to itself needs the old text kept until it is copied, even if the buffer has to
    // grow. The 2000 characters become 4000.
    grow += grow;
    EXPECT_EQ(grow.GetLength(), 4000);
}

TEST(String, WideTextAndBstr)
{
    CString s(L"Caf\u00e9");
    EXPECT_EQ(s.GetLength(), 4);
    // The caller owns the returned BSTR and frees it with SysFreeString.
    BSTR b = s.AllocSysString();
    EXPECT_EQ(SysStringLen(b), 4u);
    EXPECT_EQ(b[3], L'\u00e9');
    SysFreeString(b);
}

TEST(String, LoadsTheClassLibraryTexts)
{
    struct { UINT id; const char* text; } styles[] = {
        {AFX_IDS_REGULAR, "Regular"}, {AFX_IDS_BOLD, "Bold"},
        {AFX_IDS_ITALIC, "Italic"}, {AFX_IDS_BOLDITALIC, "Bold Italic"},
    };
    for (auto& st : styles) {
        CString s;
        EXPECT_TRUE(s.LoadString(st.id));
        EXPECT_STREQ(s, st.text);
    }
    // A resource id in place of a pointer makes the constructor load the string with that number.
    EXPECT_STREQ(CString(MAKEINTRESOURCE(AFX_IDS_BOLD)), "Bold");

    // Starts with text in it to show that a failed load empties the string and doesn't leave the
    // old value.
    CString missing("keep");
    EXPECT_FALSE(missing.LoadString(64999));
    EXPECT_TRUE(missing.IsEmpty());
}
