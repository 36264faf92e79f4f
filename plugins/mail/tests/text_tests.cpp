// The mail text routines: Shift-JIS to ISO-2022-JP against Python's codecs,
// encoded header words, base64 and addresses.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "mailtext.h"
#include "jis_table.inc"

namespace {

std::string Str(const CString& s) { return std::string((LPCSTR)s, s.GetLength()); }

std::string DecodeBase64(const std::string& in)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0, value = 0;
    for (char c : in) {
        if (c == '=') break;
        size_t v = alphabet.find(c);
        if (v == std::string::npos) { ADD_FAILURE() << "not base64: " << in; return out; }
        value = (value << 6) | (int)v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += (char)((value >> bits) & 0xFF);
        }
    }
    return out;
}

// The header cut into its lines (at CR LF).
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t eol = text.find("\r\n", start);
        lines.push_back(text.substr(start, eol == std::string::npos ? std::string::npos : eol - start));
        if (eol == std::string::npos) break;
        start = eol + 2;
    }
    return lines;
}

// Checks the encoded words of a header: none over 75 characters, none
// ending past column 76, and returns the concatenated decoded payloads of `charset`.
std::string CheckWords(const std::string& header, const std::string& charset, int firstColumn)
{
    std::string payload;
    std::vector<std::string> lines = Lines(header);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        size_t offset = i == 0 ? firstColumn : 0;
        if (i > 0) {
            EXPECT_EQ(' ', line[0]) << "a fold starts with a blank";
        }
        std::string prefix = "=?" + charset + "?B?";
        for (size_t pos = line.find(prefix); pos != std::string::npos; pos = line.find(prefix, pos)) {
            size_t end = line.find("?=", pos + prefix.size());
            EXPECT_NE(std::string::npos, end);
            if (end == std::string::npos) break;
            EXPECT_LE(end + 2 - pos, 75u) << "word too long in " << line;
            EXPECT_LE(offset + end + 2, 76u) << "word past column 76 in " << line;
            payload += DecodeBase64(line.substr(pos + prefix.size(), end - pos - prefix.size()));
            pos = end + 2;
        }
    }
    return payload;
}

} // namespace

TEST(SjisToJis, AgreesWithPythonCodecs)
{
    for (const auto& row : kJisTable)
        EXPECT_EQ(std::string(row.jis), Str(SjisToJis(row.sjis, FALSE))) << row.sjis;
}

TEST(SjisToJis, OddBytes)
{
    // A lead byte at the end is dropped; a pair outside the 94 x 94 set is
    // the middle dot; ConvertText knows only this one pair of codes.
    EXPECT_EQ("ab", Str(SjisToJis("ab\x88", FALSE)));
    EXPECT_EQ("\x1b$B!&\x1b(J", Str(SjisToJis("\xf0\x40", FALSE)));
    EXPECT_EQ(Str(SjisToJis("\x8a\xbf", FALSE)), Str(ConvertText("\x8a\xbf", MAIL_CODE_SJIS, MAIL_CODE_JIS, FALSE)));
    EXPECT_EQ("", Str(ConvertText("abc", MAIL_CODE_JIS, MAIL_CODE_SJIS, FALSE)));
}

TEST(SjisToJis, WrapsLongLines)
{
    // 60 kanji (120 columns): broken in kanji mode with ESC ( B at column 76.
    std::string kanji;
    for (int i = 0; i < 60; ++i) kanji += "\x8a\xbf";
    std::string out = Str(SjisToJis(kanji.c_str(), TRUE));
    size_t br = out.find("\r\n");
    ASSERT_NE(std::string::npos, br);
    EXPECT_EQ("\x1b(B", out.substr(br - 3, 3));
    EXPECT_EQ(3 + 76 + 3, (int)br);
    // ASCII without blanks breaks at 96.
    std::string ascii(120, 'x');
    out = Str(SjisToJis(ascii.c_str(), TRUE));
    EXPECT_EQ(96u, out.find("\r\n"));
}

TEST(Iso2022JpHeader, EveryColumnAndLengthEnds)
{
    // Runs of 1 to 40 kanji after 0 to 100 ASCII columns: every case ends,
    // every word is at most 75 characters, and the words carry the run.
    for (int column = 0; column <= 100; column += 3)
        for (int n = 1; n <= 40; n += 3) {
            std::string text(column, 'a');
            std::string kanji;
            for (int i = 0; i < n; ++i) kanji += "\x93\xfa";
            text += kanji;
            std::string out = Str(EncodeIso2022JpHeader(text.c_str()));
            std::string payload = CheckWords(out, "ISO-2022-JP", 0);
            std::string run = Str(SjisToJis(kanji.c_str(), FALSE));
            std::string joined;
            // Each word is ESC $ B ... ESC ( J; strip them.
            for (size_t p = 0; p < payload.size();) {
                ASSERT_EQ("\x1b$B", payload.substr(p, 3));
                size_t end = payload.find("\x1b(J", p + 3);
                ASSERT_NE(std::string::npos, end);
                ASSERT_GE(end - p - 3, 2u) << "a word without a character";
                joined += payload.substr(p + 3, end - p - 3);
                p = end + 3;
            }
            EXPECT_EQ(run.substr(3, run.size() - 6), joined) << column << " " << n;
        }
}

TEST(Iso2022JpHeader, ShortTextsAsTheyWere)
{
    EXPECT_EQ("Subject:Hello, world", Str(EncodeIso2022JpHeader("Subject:Hello, world")));
    // Three kanji: one word right after the colon, no fold after it.
    std::string out = Str(EncodeIso2022JpHeader("Subject:\x93\xfa\x96\x7b\x8c\xea"));
    EXPECT_EQ("Subject:=?ISO-2022-JP?B?" + Str(EncodeBase64("\x1b$BF|K\\8l\x1b(J", 12)) + "?=", out);
}

TEST(HeaderWords, LongSubjectsFoldBetweenCharacters)
{
    struct Case { UINT cp; const char* charset; };
    const Case cases[] = { { 950, "BIG5" }, { 936, "gb2312" }, { 949, "ks_c_5601_1987" }, { 1252, "iso-8859-1" } };
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < 70; ++i) text += c.cp == 1252 ? "\xe9" : "\xa4\x40";
        text += "x";
        std::string out = Str(EncodeHeaderWords(text.c_str(), c.charset, c.cp, 9));
        EXPECT_EQ(text, CheckWords(out, c.charset, 9)) << c.charset;
        // No word ends inside a character.
        for (size_t pos = out.find("?B?"); pos != std::string::npos; pos = out.find("?B?", pos + 1)) {
            std::string word = DecodeBase64(out.substr(pos + 3, out.find("?=", pos) - pos - 3));
            size_t i = 0;
            while (i < word.size()) i += IsMailLeadByte(c.cp, (BYTE)word[i]) ? 2 : 1;
            EXPECT_EQ(word.size(), i) << c.charset;
        }
    }
}

TEST(Base64, Rfc4648Vectors)
{
    const char* cases[][2] = { { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" },
                               { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" } };
    for (auto& c : cases) EXPECT_EQ(c[1], Str(EncodeBase64(c[0], (int)strlen(c[0]))));
    const BYTE high[] = { 0xFF, 0xFE, 0x00 };
    EXPECT_EQ("//4A", Str(EncodeBase64(high, 3)));
}

TEST(Addresses, ExtractAndSplit)
{
    struct Case { const char* entry; const char* bare; const char* name; const char* address; };
    const Case cases[] = {
        { "user+tag@x.org", "user+tag@x.org", "", "user+tag@x.org" },
        { "o'brien@x.ie", "o'brien@x.ie", "", "o'brien@x.ie" },
        { "Jo Bloggs <jo.b@mail.example>", "jo.b@mail.example", "Jo Bloggs ", "<jo.b@mail.example>" },
        { "\"Name\" <a{b}@c>", "a{b}@c", "\"Name\" ", "<a{b}@c>" },
        { "no address here", "", "", "" },
        { "a@b@c", "b@c", "a@", "b@c" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.bare, Str(ExtractAddress(c.entry))) << c.entry;
        CString name, address;
        SplitAddress(c.entry, name, address);
        EXPECT_EQ(c.name, Str(name)) << c.entry;
        EXPECT_EQ(c.address, Str(address)) << c.entry;
    }
}

TEST(Addresses, UniqueAndJoined)
{
    CStringArray list;
    AddUniqueAddress(list, "a@x");
    AddUniqueAddress(list, "Someone <a@x>");
    AddUniqueAddress(list, "b@x");
    ASSERT_EQ(2, (int)list.GetSize());
    EXPECT_EQ("a@x, b@x", Str(JoinList(list, ", ")));

    // A named entry: the Big5 word of the name with its blank, then the
    // bracketed address; a bare address gets no empty word.
    CStringArray two;
    two.Add("\xa4\x40\xa4\x41 <c@x>");
    two.Add("d@x");
    std::string joined = Str(JoinEncodedList(two, ",", MAIL_CHARSET_BIG5, 950));
    EXPECT_EQ("=?BIG5?B?" + Str(EncodeBase64("\xa4\x40\xa4\x41 ", 5)) + "?=<c@x>,d@x", joined);
}

TEST(Addresses, ControlsNeverReachAHeader)
{
    EXPECT_EQ("a  b c", Str(StripControls("a\r\nb\tc\x01\x7f")));
    std::string out = Str(EncodeHeaderText("Hi\r\nBcc: evil@x", MAIL_CHARSET_LATIN1, 1252, 8));
    EXPECT_EQ(std::string::npos, out.find_first_of("\r\n"));
}
