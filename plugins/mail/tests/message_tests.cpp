// The message text, the builder's headers per character set, the account
// file and the splitter.
#include <windows.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "mailmsg.h"

namespace {

// Copies by GetLength() instead of stopping at the first NUL, so a comparison covers the whole
// CString and a stray zero byte in built text shows up as a difference.
std::string Str(const CString& s) { return std::string((LPCSTR)s, s.GetLength()); }

// Fixes the clock, zone, tick count and host, so the tests can compare the Date and Message-ID
// headers with literal text. A test that needs another zone changes biasMinutes in its own copy.
MailEnvironment TestEnv(UINT codePage)
{
    MailEnvironment env;
    env.codePage = codePage;
    env.localTime = { 2026, 12, 5, 18, 9, 5, 7, 0 };   // Friday 18 December 2026 09:05:07
    // The bias is the number of minutes to add to local time to get UTC, so a zone ahead of UTC is
    // negative: -540 is nine hours ahead, written "+0900" in the Date header.
    env.biasMinutes = -540;
    // The last four digits, 3456, reappear in the Message-ID that HeadersPerCharset expects, so
    // changing this number breaks that test.
    env.tickCount = 123456;
    env.hostName = "testhost";
    return env;
}

// Leaves the port alone, so it keeps whatever the CMailAccount constructor gives it.
CMailAccount TestAccount()
{
    CMailAccount a;
    a.m_strServer = "127.0.0.1";
    a.m_strAddress = "me@example.org";
    a.m_strName = "Me";
    return a;
}

// Returns the first line that starts with the given name, together with its folded continuation
// lines, or "" when there is none. The match is case-sensitive and works for any line start, which
// is how " boundary=" can be looked up too.
std::string Header(const std::string& text, const std::string& name)
{
    size_t pos = text.find("\r\n" + name);
    // The search above needs a CR LF before the name and so misses a header on the very first
    // line. This test catches that one and takes precedence over a later match.
    if (text.compare(0, name.size(), name) == 0) pos = 0;
    else if (pos == std::string::npos) return "";
    else pos += 2;
    size_t end = text.find("\r\n", pos);
    // A line that begins with a space continues the header, so the end moves on to the next CR LF.
    // The size check keeps text[end + 2] inside the string when the text stops right after a line
    // break.
    while (end != std::string::npos && end + 2 < text.size() && text[end + 2] == ' ')
        end = text.find("\r\n", end + 2);
    return text.substr(pos, end - pos);
}

std::string TempPath(const char* name)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    // GetTempPathA returns the directory with its trailing backslash, so the name can be appended
    // directly.
    return std::string(dir) + name;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // An ASSERT macro returns from the function it stands in, so it needs a void helper and ends
    // only this helper; the calling test carries on.
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    DWORD put = 0;
    WriteFile(f, bytes.data(), (DWORD)bytes.size(), &put, nullptr);
    CloseHandle(f);
}

// Gives "" for a file that cannot be opened as well as for an empty one. Tests that must know
// whether a file exists ask GetFileAttributesA instead.
std::string ReadBytes(const std::string& path)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "";
    std::string out(GetFileSize(f, nullptr), '\0');
    DWORD got = 0;
    if (!out.empty()) ReadFile(f, &out[0], (DWORD)out.size(), &got, nullptr);
    CloseHandle(f);
    return out;
}

// Builds one account record as it lies in the file: name, address and server, each as a 4-byte
// little-endian length followed by the bytes without a terminator. Record("A", "a@x", "smtp.x") is
// 4+1 + 4+3 + 4+6 = 22 bytes.
std::string Record(const std::string& name, const std::string& address, const std::string& server)
{
    std::string out;
    for (const std::string* s : { &name, &address, &server }) {
        LONG len = (LONG)s->size();
        out.append((const char*)&len, 4);
        out += *s;
    }
    return out;
}

// CPtrArray holds plain void pointers and deletes nothing itself. The cast back to CMailAccount is
// what makes the destructor run, and RemoveAll drops the dangling pointers.
void FreeAccounts(CPtrArray& accounts)
{
    for (INT_PTR i = 0; i < accounts.GetSize(); ++i) delete (CMailAccount*)accounts[i];
    accounts.RemoveAll();
}

} // namespace

TEST(AppendLine, WrapsAndStuffsDots)
{
    struct Case { std::string in; std::string out; };
    // Text without a space is cut hard after 96 characters. The 78-character line is broken
    // earlier, at the space behind its 76 letters, and that space stays as the first character of
    // the next line.
    const Case cases[] = {
        { ".start", "..start\r\n" },
        { std::string(100, 'x'), std::string(96, 'x') + "\r\n" + std::string(4, 'x') + "\r\n" },
        // A wrapped piece that begins with "." is stuffed too.
        { std::string(96, 'x') + ".end", std::string(96, 'x') + "\r\n..end\r\n" },
        { std::string(76, 'a') + " b", std::string(76, 'a') + "\r\n b\r\n" },
        { "", "\r\n" },
    };
    for (const Case& c : cases) {
        CMailMessage m;
        m.AppendLine(c.in.c_str(), TRUE, 1252);
        EXPECT_EQ(c.out, Str(m.m_strText)) << c.in;
    }
    CMailMessage m;
    // With FALSE the dot is not doubled. The lone "." that ends a message has to go out this way,
    // since stuffing would turn it into "..".
    m.AppendLine(".", FALSE);
    EXPECT_EQ(".\r\n", Str(m.m_strText));
}

TEST(Builder, DateCarriesTheZone)
{
    struct Case { int bias; const char* zone; };
    // The sign flips between bias and header, and minutes are split into hours and minutes: 300
    // becomes "-0500", and -330 is 5 hours 30 minutes, so "+0530".
    const Case cases[] = { { -540, "+0900" }, { 0, "+0000" }, { 300, "-0500" }, { -330, "+0530" }, { 240, "-0400" } };
    for (const Case& c : cases) {
        MailEnvironment env = TestEnv(1252);
        // Only the bias changes while localTime stays, and 09:05:07 is expected in each case: the
        // header prints local time as it is and adds the zone, without converting.
        env.biasMinutes = c.bias;
        EXPECT_EQ(std::string("Date:Fri, 18 Dec 2026 09:05:07 ") + c.zone, Str(CMimeBuilder(env).GetDateLine()));
    }
}

TEST(Builder, HeadersPerCharset)
{
    struct Case { UINT cp; const char* subject; const char* expected; };
    // The comparison is exact down to the blank after the colon, which the rows for 950, 936 and
    // 949 have and the others lack. Code page 932 is sent as ISO-2022-JP, so there the encoded
    // bytes differ from the subject's own.
    const Case cases[] = {
        { 1252, "Hello", "Subject:Hello" },
        { 932, "\x93\xfa\x96\x7b\x8c\xea", "Subject:=?ISO-2022-JP?B?GyRCRnxLXDhsGyhK?=" },
        { 950, "\xa4\xa4\xa4\xe5", "Subject: =?BIG5?B?pKSk5Q==?=" },
        { 936, "\xd6\xd0\xce\xc4", "Subject: =?gb2312?B?1tDOxA==?=" },
        { 949, "\xc7\xd1\xb1\xdb", "Subject: =?ks_c_5601_1987?B?x9Gx2w==?=" },
        { 1252, "caf\xe9", "Subject:=?windows-1252?B?Y2Fm6Q==?=" },
        // Slovak: its own code page, not Latin-1 ("\xe8" is c with caron).
        { 1250, "\xe8o", "Subject:=?windows-1250?B?6G8=?=" },
    };
    for (const Case& c : cases) {
        CMailMessage m;
        m.m_strSubject = c.subject;
        m.m_to.Add("to@example.org");
        m.m_bcc.Add("hidden@example.org");
        // Mixes LF, CR LF and a bare CR, has a line starting with a dot and no line break at the
        // end, so one body exercises each rule for line ends.
        m.m_strBody = "line one\nline two\r\n.dot\rend";
        UINT error = 1;
        ASSERT_TRUE(CMimeBuilder(TestEnv(c.cp)).BuildMessage(TestAccount(), "", m, error));
        std::string text = Str(m.m_strText);
        EXPECT_EQ(c.expected, Header(text, "Subject:")) << c.cp;
        EXPECT_EQ("", Header(text, "Bcc:")) << "Bcc stays in the envelope";
        // Searches the whole text for the address, because a hidden recipient could also leak
        // through a header other than Bcc.
        EXPECT_EQ(std::string::npos, text.find("hidden@")) << c.cp;
        EXPECT_EQ("To: to@example.org", Header(text, "To:"));
        EXPECT_EQ("From:\"Me\" <me@example.org>", Header(text, "From:"));
        // Every line ends in CR LF; the body's dot line is stuffed.
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') {
                ASSERT_EQ('\r', text[i - 1]) << c.cp;
            }
        // The unterminated last line gets its CR LF before the closing dot. The body's own ".dot"
        // is doubled while the closing "." is not, so a receiver can tell them apart.
        EXPECT_NE(std::string::npos, text.find("\r\nline one\r\nline two\r\n..dot\r\nend\r\n.\r\n"));
        // The build time, then a part of its own on every message.
        std::string id = Header(text, "Message-ID:");
        // The digits are 20261218090507 from TestEnv's local time, then 3456 from the tick count
        // 123456. With "Message-ID:<" (12), 18 digits and the dot, that makes 31 characters.
        EXPECT_EQ("Message-ID:<202612180905073456.", id.substr(0, 31));
        EXPECT_EQ(".me@example.org>", id.substr(id.size() - 16));
    }
}

TEST(Builder, EveryMessageHasItsOwnIdentityAndBoundary)
{
    // The same environment, the same message: neither repeats.
    std::string path = TempPath("mailtest_id.txt");
    // The attachment is there to make the message multipart; without one there would be no
    // boundary to compare.
    WriteBytes(path, "x");
    std::set<std::string> ids, boundaries;
    for (int i = 0; i < 50; ++i) {
        CMailMessage m;
        m.m_attachments.Add(path.c_str());
        UINT error;
        ASSERT_TRUE(CMimeBuilder(TestEnv(1252)).BuildMessage(TestAccount(), "", m, error));
        std::string text = Str(m.m_strText);
        ids.insert(Header(text, "Message-ID:"));
        // Were the boundary line not found, Header would return "" each time and the set would
        // hold one element, so the count of 50 also proves that the line is present.
        boundaries.insert(Header(text, " boundary="));
    }
    EXPECT_EQ(50u, ids.size());
    EXPECT_EQ(50u, boundaries.size());
    DeleteFileA(path.c_str());
    // A boundary never appears in the body it delimits.
    for (int i = 0; i < 20; ++i) {
        CString body = MakeBoundary("");
        EXPECT_EQ(42, body.GetLength());
        // The body is itself a boundary, the likeliest text to collide with a new one. With both
        // 42 characters long, strstr could find a match only if the two were identical.
        EXPECT_EQ(nullptr, strstr(body, MakeBoundary(body)));
    }
}

TEST(Builder, DisplayNamesAreEncodedOrQuoted)
{
    struct Case { UINT cp; std::vector<std::string> to; std::string header; };
    // Names with a comma or quotes come out as a quoted string, while plain Bob stays bare. The
    // literal "\xc8" "ern" is split because a hex escape takes in every hex digit that follows,
    // and 'e' is one.
    const Case cases[] = {
        // The ASCII name with quotes beside a non-ASCII one: quoted as a
        // phrase, the other's text alone in encoded words.
        { 1252, { "Ann \"Nan\" O'Neil <ann@example.org>", "Zo\xeb <zoe@example.org>" },
          "To: \"Ann \\\"Nan\\\" O'Neil\" <ann@example.org>,\r\n =?windows-1252?B?Wm/r?= <zoe@example.org>" },
        { 1252, { "Smith, Ann<ann@example.org>", "plain@example.org", "Bob <bob@example.org>" },
          "To: \"Smith, Ann\" <ann@example.org>,\r\n plain@example.org,\r\n Bob <bob@example.org>" },
        // A name the user quoted is not quoted twice, nor its quotes encoded.
        { 1250, { "\"\xc8" "ern\xfd, Jan\" <jan@example.sk>" }, "To: =?windows-1250?B?yGVybv0sIEphbg==?= <jan@example.sk>" },
        { 950, { "\xa4\xa4 <a@example.tw>" }, "To: =?BIG5?B?pKQ=?= <a@example.tw>" },
    };
    for (const Case& c : cases) {
        CMailMessage m;
        for (const std::string& t : c.to) m.m_to.Add(t.c_str());
        UINT error;
        ASSERT_TRUE(CMimeBuilder(TestEnv(c.cp)).BuildMessage(TestAccount(), "", m, error));
        // Header returns folded lines as well, so this one comparison covers all recipients, their
        // order and the comma, CR LF and space between them.
        EXPECT_EQ(c.header, Header(Str(m.m_strText), "To:")) << c.to[0];
    }
}

TEST(Builder, NonAsciiFileNamesAsParameters)
{
    // Windows-1250 "\xe8" (c with caron) and Shift-JIS kanji: the RFC 2231
    // form with the bytes' charset, then encoded words for old readers.
    struct Case { UINT cp; std::string name; std::string extended; std::string words; };
    // For 932 the two forms differ in charset: the extended one percent-encodes the Shift-JIS
    // bytes, the encoded word carries ISO-2022-JP. A plain ASCII name gets no extended form,
    // marked here by an empty string.
    const Case cases[] = {
        { 1250, "\xe8" "aj.txt", " name*=windows-1250''%E8aj.txt;", " name=\"=?windows-1250?B?6GFqLnR4dA==?=\"" },
        { 932, "\x93\xfa.txt", " name*=shift_jis''%93%FA.txt;", " name=\"=?ISO-2022-JP?B?GyRCRnwbKEoudHh0?=\"" },
        { 1252, "a b.txt", "", " name=\"a b.txt\"" },
    };
    for (const Case& c : cases) {
        std::string path = TempPath(c.name.c_str());
        WriteBytes(path, "x");
        CMailMessage m;
        m.m_attachments.Add(path.c_str());
        UINT error;
        ASSERT_TRUE(CMimeBuilder(TestEnv(c.cp)).BuildMessage(TestAccount(), "", m, error));
        std::string text = Str(m.m_strText);
        EXPECT_NE(std::string::npos, text.find("Content-Type: text/plain;\r\n" + (c.extended.empty() ? "" : c.extended + "\r\n") +
                                                c.words + "\r\n")) << text;
        // Dropping the leading space of words and putting " file" before it turns " name=..." into
        // " filename=...", so both parameters are checked against the same text.
        EXPECT_NE(std::string::npos, text.find(" file" + c.words.substr(1) + "\r\n")) << text;
        DeleteFileA(path.c_str());
    }
}

TEST(Addresses, OneMailboxEach)
{
    struct Case { const char* entry; BOOL ok; const char* bare; };
    const Case cases[] = {
        { "ann@example.org", TRUE, "ann@example.org" },
        { "Ann Lee <ann@example.org>", TRUE, "ann@example.org" },
        { "Ann<ann@example.org>", TRUE, "ann@example.org" },
        { " <o'brien+tag@example.org> ", TRUE, "o'brien+tag@example.org" },
        { "\"Lee, Ann\" <ann@example.org>", TRUE, "ann@example.org" },
        // A line break typed into the entry: the envelope would take the
        // address after it.
        { "ann@example.org\r\nevil@example.net", FALSE, "" },
        { "Ann <ann@example.org>\r\nRCPT TO:<evil@example.net>", FALSE, "" },
        { "Ann\t<ann@example.org>", FALSE, "" },
        { "no address", FALSE, "" },
        { "ann@", FALSE, "" },
        { "a..b@example.org", FALSE, "" },
        { ".a@example.org", FALSE, "" },
        { "ann lee@example.org", FALSE, "" },
        { "a@b@example.org", FALSE, "" },
        { "Ann <ann@example.org> x", FALSE, "" },
        { "<a@x> <b@y>", FALSE, "" },
    };
    for (const Case& c : cases) {
        CString bare;
        // BOOL values are compared as numbers, so CheckMailboxEntry has to return exactly TRUE,
        // not just something nonzero.
        EXPECT_EQ(c.ok, CheckMailboxEntry(c.entry, bare)) << c.entry;
        if (c.ok) {
            // The bare address comes without display name, angle brackets or surrounding blanks.
            // For refused entries the output is not compared.
            EXPECT_STREQ(c.bare, bare) << c.entry;
        }
    }
}

TEST(Builder, HeaderInjectionIsRemoved)
{
    CMailMessage m;
    m.m_strSubject = "Hi\r\nBcc: victim@example.org";
    m.m_to.Add("to@example.org\r\nX-Evil: 1");
    CMailAccount a = TestAccount();
    a.m_strName = "Me\r\nX-Evil: 2";
    UINT error;
    // The build is expected to succeed: unlike CheckMailboxEntry, which refuses such an entry, the
    // builder drops the line breaks and goes on. The second argument tries a bare LF where the
    // others use CR LF.
    ASSERT_TRUE(CMimeBuilder(TestEnv(1252)).BuildMessage(a, "r@x\nX-Evil: 3", m, error));
    std::string text = Str(m.m_strText);
    // Looks for the text at the start of a line only. It may survive inside a header's value,
    // where it has no effect as a header.
    EXPECT_EQ(std::string::npos, text.find("\r\nX-Evil")) << text;
    EXPECT_EQ(std::string::npos, text.find("\r\nBcc:"));
}

TEST(Builder, Attachments)
{
    // 57 bytes: one full base64 line and an empty one; a JPEG in capitals
    // gets image/jpeg and a lower-case extension.
    std::string path = TempPath("MAILTEST.JPEG");
    // 57 bytes are 19 groups of three, which base64 turns into 76 characters, exactly one full
    // line.
    WriteBytes(path, std::string(57, 'z'));
    CMailMessage m;
    m.m_attachments.Add(path.c_str());
    UINT error;
    ASSERT_TRUE(CMimeBuilder(TestEnv(1252)).BuildMessage(TestAccount(), "", m, error));
    std::string text = Str(m.m_strText);
    EXPECT_NE(std::string::npos, text.find("Content-Type: image/jpeg;\r\n name=\"MAILTEST.jpeg\"\r\n"));
    EXPECT_NE(std::string::npos, text.find(" filename=\"MAILTEST.jpeg\"\r\n\r\n" + Str(EncodeBase64(std::string(57, 'z').data(), 57)) +
                                            "\r\n\r\n--=_"));
    // These seven characters are the "--" that closes the last boundary, CR LF, the final dot and
    // CR LF.
    EXPECT_EQ("--\r\n.\r\n", text.substr(text.size() - 7));
    DeleteFileA(path.c_str());

    // A file that is gone: 10105 and no text.
    CMailMessage gone;
    gone.m_attachments.Add(TempPath("no-such-file.jpg").c_str());
    EXPECT_FALSE(CMimeBuilder(TestEnv(1252)).BuildMessage(TestAccount(), "", gone, error));
    EXPECT_EQ(10105u, error);
    // A failed build must leave no text, or a caller could send half a message.
    EXPECT_TRUE(gone.m_strText.IsEmpty());

    // An empty body and no attachments: headers, empty line and ".".
    CMailMessage empty;
    ASSERT_TRUE(CMimeBuilder(TestEnv(1252)).BuildMessage(TestAccount(), "", empty, error));
    std::string e = Str(empty.m_strText);
    EXPECT_EQ("Content-Transfer-Encoding: 8bit\r\n\r\n.\r\n", e.substr(e.size() - 38));
}

TEST(AccountFile, LoadsWhatFitsAndSavesSafely)
{
    std::string path = TempPath("mailtest_account.dat");
    struct Case { std::string bytes; int loaded; BOOL whole; };
    // The second record has an empty name, which is valid: a length of zero with no bytes after
    // it.
    std::string two = Record("A", "a@x", "smtp.x") + Record("", "b@x", "s");
    std::string huge = Record("A", "a@x", "smtp.x") + std::string("\xff\xff\xff\x7f", 4) + "abc";
    std::string negative = Record("A", "a@x", "smtp.x") + std::string("\xff\xff\xff\xff", 4);
    // Records before the damage are kept and the result is FALSE. An empty file counts as whole,
    // with no accounts in it. Cutting the last byte of two spoils only the second record.
    const Case cases[] = {
        { two, 2, TRUE },
        { "abc", 0, FALSE },
        { huge, 1, FALSE },
        { negative, 1, FALSE },
        { two.substr(0, two.size() - 1), 1, FALSE },
        { "", 0, TRUE },
    };
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        CPtrArray accounts;
        EXPECT_EQ(c.whole, LoadAccountFile(path.c_str(), accounts));
        EXPECT_EQ(c.loaded, (int)accounts.GetSize());
        // The record has no field for the port, so each loaded account must have the default of
        // 25.
        for (INT_PTR i = 0; i < accounts.GetSize(); ++i)
            EXPECT_EQ(25, ((CMailAccount*)accounts[i])->m_nPort);
        FreeAccounts(accounts);
    }

    // 1002 records: 1000 loaded, the rest kept through a save.
    std::string many;
    for (int i = 0; i < 1002; ++i) many += Record("n" + std::to_string(i), "a@x", "s");
    WriteBytes(path, many);
    CPtrArray accounts;
    CByteArray rest;
    // Reaching the limit is not damage, so the result is still TRUE. The bytes of records n1000
    // and n1001 go into rest unparsed.
    ASSERT_TRUE(LoadAccountFile(path.c_str(), accounts, MAIL_MAX_ACCOUNTS, &rest));
    ASSERT_EQ(1000, (int)accounts.GetSize());
    EXPECT_EQ("n999", Str(((CMailAccount*)accounts[999])->m_strName));
    ASSERT_TRUE(SaveAccountFile(path.c_str(), accounts, &rest));
    // Comparing all bytes shows that the save writes the accounts first and rest after them, so
    // accounts beyond the limit survive.
    EXPECT_EQ(many, ReadBytes(path));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((path + ".tmp").c_str()));
    FreeAccounts(accounts);

    // A save that cannot write leaves the old file whole.
    std::string dirPath = TempPath("mailtest_dir_account");
    CreateDirectoryA(dirPath.c_str(), nullptr);
    // A directory under the temporary name prevents a file of that name from being created, which
    // makes the save fail.
    CreateDirectoryA((dirPath + ".tmp").c_str(), nullptr);
    CPtrArray one;
    one.Add(new CMailAccount);
    EXPECT_FALSE(SaveAccountFile(dirPath.c_str(), one));
    FreeAccounts(one);
    RemoveDirectoryA((dirPath + ".tmp").c_str());
    RemoveDirectoryA(dirPath.c_str());
    DeleteFileA(path.c_str());
}

TEST(Splitter, Table)
{
    const ULONGLONG kb = 1024;
    // body is in bytes, limit in units of 1024 bytes with 0 for no limit, and firstOf holds for
    // each message the index of its first attachment.
    struct Case { int body; std::vector<ULONGLONG> sizes; int limit; BOOL ok; UINT error; std::vector<DWORD> firstOf; };
    // The sizes count as they grow in base64, by a third. Two 400 KB pictures need about 1067 KB
    // and must be parted, while 400 and 300 need about 933 and fit together. 800 KB fits raw but
    // not encoded, and gets a different error from 1100 KB, which does not fit even raw.
    const Case cases[] = {
        { 0, { 400 * kb, 400 * kb, 400 * kb }, 1000, TRUE, 0, { 0, 1, 2 } },
        { 0, { 800 * kb }, 1000, FALSE, 10141, {} },
        { 0, { 1100 * kb }, 1000, FALSE, 10142, {} },
        { 0, { 400 * kb, 400 * kb, 400 * kb }, 0, TRUE, 0, { 0 } },
        { 2000 * 1024, {}, 1000, FALSE, 0, {} },
        { 100, {}, 1000, TRUE, 0, { 0 } },
        // A body that fills the first message sends the pictures after it.
        { 900 * 1024, { 300 * kb }, 1000, TRUE, 0, { 0, 0 } },
        { 0, { 400 * kb, 300 * kb, 100 * kb }, 1000, TRUE, 0, { 0, 2 } },
    };
    for (const Case& c : cases) {
        CDWordArray firstOf;
        // Starts at a value no case expects, so PlanMessages has to set error itself, to 0 on
        // success too.
        UINT error = 99;
        EXPECT_EQ(c.ok, PlanMessages(c.body, c.sizes.data(), (int)c.sizes.size(), c.limit, firstOf, error));
        EXPECT_EQ(c.error, error);
        std::vector<DWORD> got(firstOf.GetData(), firstOf.GetData() + firstOf.GetSize());
        EXPECT_EQ(c.firstOf, got);
    }
}
