// The rules of the mail windows without windows: rotation, menu states,
// the From combo, recipients, Address.dat, row selection, CSV sheets and
// the send options.
#include <windows.h>
#include <gtest/gtest.h>
#include "testfiles.h"
#include <string>
#include <vector>
#include "mailmodel.h"

namespace {

// Declared ahead of the include below so that the table can use it. The length is kept apart from
// the data because a sample may contain NUL bytes.
struct CsvSample {
    const char* data;
    size_t length;
    std::vector<std::vector<std::string>> rows;
};
#include "csv_table.inc"

std::string Le32(long v)
{
    std::string s(4, '\0');
    // Converting to unsigned before the shift makes negative numbers come out as their plain bit
    // pattern: Le32(-1) is four 0xFF bytes, which the damaged files below rely on.
    for (int i = 0; i < 4; ++i) s[i] = (char)((unsigned long)v >> (8 * i));
    return s;
}

// A string as Address.dat stores it: the 4-byte length, then the bytes without a terminator.
// Counted("Ann") is 7 bytes long.
std::string Counted(const std::string& text) { return Le32((long)text.size()) + text; }

// Turns the parser's CStrings into std::string so that whole tables can be compared with ==.
// Passing the length keeps a NUL inside a field from cutting it short.
std::vector<std::vector<std::string>> Rows(const CsvRows& rows)
{
    std::vector<std::vector<std::string>> out;
    for (const auto& row : rows) {
        out.emplace_back();
        for (const CString& f : row) out.back().emplace_back((LPCSTR)f, (size_t)f.GetLength());
    }
    return out;
}

// Writes each entry as "name|address" in array order, so one comparison checks content, order and
// count.
std::vector<std::string> Names(const CPtrArray& entries)
{
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        const CAddressEntry* e = (const CAddressEntry*)entries[i];
        out.push_back(std::string(e->m_strName) + "|" + std::string(e->m_strAddress));
    }
    return out;
}

} // namespace

TEST(MailModel, NextOrientationFollowsTheTurnAndRefusesMirrors)
{
    // The values are EXIF orientations. Clockwise turns run 1, 6, 3, 8 and back to 1,
    // counter-clockwise the same ring in reverse, and a half turn moves two places along it.
    struct Case { UINT command; int from; int to; } cases[] = {
        {MAIL_ID_ROTATE_CW, 1, 6}, {MAIL_ID_ROTATE_CW, 6, 3}, {MAIL_ID_ROTATE_CW, 3, 8}, {MAIL_ID_ROTATE_CW, 8, 1},
        {MAIL_ID_ROTATE_CCW, 1, 8}, {MAIL_ID_ROTATE_CCW, 8, 3}, {MAIL_ID_ROTATE_CCW, 3, 6}, {MAIL_ID_ROTATE_CCW, 6, 1},
        {MAIL_ID_ROTATE_180, 1, 3}, {MAIL_ID_ROTATE_180, 3, 1}, {MAIL_ID_ROTATE_180, 6, 8}, {MAIL_ID_ROTATE_180, 8, 6},
    };
    for (const Case& c : cases) {
        // Zero is not a valid orientation, so an output that was left unset fails the comparison
        // below.
        int to = 0;
        EXPECT_TRUE(NextOrientation(c.command, c.from, &to)) << c.command << " " << c.from;
        EXPECT_EQ(c.to, to) << c.command << " " << c.from;
    }
    // 2, 4, 5 and 7 are the mirrored orientations; the rest lie outside 1 to 8. The null pointer
    // shows that a caller may ask whether a turn is possible without taking the result.
    for (int from : {2, 4, 5, 7, 0, 9, -1, 274})
        for (UINT command : {MAIL_ID_ROTATE_CW, MAIL_ID_ROTATE_CCW, MAIL_ID_ROTATE_180})
            EXPECT_FALSE(NextOrientation(command, from, nullptr)) << command << " " << from;
    // Orientation 1 can be turned, so here it is the command that causes the refusal.
    EXPECT_FALSE(NextOrientation(104, 1, nullptr));
    EXPECT_EQ(90, RotationDegrees(MAIL_ID_ROTATE_CW));
    // Degrees count clockwise, so a quarter turn to the left is 270.
    EXPECT_EQ(270, RotationDegrees(MAIL_ID_ROTATE_CCW));
    EXPECT_EQ(180, RotationDegrees(MAIL_ID_ROTATE_180));
}

TEST(MailModel, MenuStates)
{
    // The first member is the input, before is the state Properties had until now, and want lists
    // what must be greyed afterwards. TRUE in want means greyed, not enabled.
    struct Case {
        MailMenuInput in;
        BOOL before;
        MailMenuState want;  // greyed: properties, rotate, edit, help
    } cases[] = {
        // Busy greys everything, whatever is selected.
        {{TRUE, TRUE, FALSE, 1, TRUE, TRUE, TRUE}, FALSE, {TRUE, TRUE, TRUE, TRUE}},
        // No notification: Properties keeps its state.
        {{FALSE, FALSE, FALSE, 0, FALSE, FALSE, FALSE}, FALSE, {FALSE, TRUE, TRUE, FALSE}},
        {{FALSE, FALSE, FALSE, 0, FALSE, TRUE, TRUE}, TRUE, {TRUE, FALSE, FALSE, FALSE}},
        // One picture selected in the focused picker.
        {{FALSE, TRUE, FALSE, 1, TRUE, FALSE, FALSE}, TRUE, {FALSE, TRUE, TRUE, FALSE}},
        // Two selected, or the picker not focused, or losing the focus.
        {{FALSE, TRUE, FALSE, 2, TRUE, FALSE, FALSE}, FALSE, {TRUE, TRUE, TRUE, FALSE}},
        {{FALSE, TRUE, FALSE, 1, FALSE, FALSE, FALSE}, FALSE, {TRUE, TRUE, TRUE, FALSE}},
        {{FALSE, TRUE, TRUE, 1, TRUE, FALSE, FALSE}, FALSE, {TRUE, TRUE, TRUE, FALSE}},
        // A movie attachment: editable, not turnable.
        {{FALSE, FALSE, FALSE, 0, FALSE, FALSE, TRUE}, TRUE, {TRUE, TRUE, FALSE, FALSE}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The old Properties state matters only when no notification came in. The second and third
        // rows have that flag off and get back FALSE and TRUE as passed, while the fourth passes
        // TRUE and gets FALSE, because the state is worked out anew.
        MailMenuState s = ComputeMenuState(c.in, c.before);
        EXPECT_EQ(c.want.properties, s.properties) << n;
        EXPECT_EQ(c.want.rotate, s.rotate) << n;
        EXPECT_EQ(c.want.edit, s.edit) << n;
        EXPECT_EQ(c.want.help, s.help) << n;
        ++n;
    }
}

TEST(MailModel, AccountComboAndRemapping)
{
    EXPECT_EQ(-1, AccountComboSelection(5, 3));
    // Valid indexes run from 0 to count - 1, so 3 of 3 is already outside and selects nothing.
    EXPECT_EQ(-1, AccountComboSelection(3, 3));
    EXPECT_EQ(2, AccountComboSelection(2, 3));
    EXPECT_EQ(0, AccountComboSelection(0, 1));
    EXPECT_EQ(-1, AccountComboSelection(0, 0));
    // A stored -1 reads as this value when unsigned and must count as out of range, not as a very
    // large valid index.
    EXPECT_EQ(-1, AccountComboSelection(0xFFFFFFFF, 3));
    EXPECT_EQ(255, AccountComboText(std::string(300, 'a').c_str()).GetLength());
    EXPECT_STREQ("x@y", AccountComboText("x@y"));
    // Accounts 0 and 2 of four removed, one added: the old 3 is now 1, the
    // removed 2 names nobody (never the account that moved into its place).
    std::vector<int> origins = {1, 3, -1};
    // The position in origins is the new index and the value the old one, with -1 for an added
    // account. Old index 3 stands at position 1, so the answer is 1.
    EXPECT_EQ(1, RemapAccountIndex(3, origins));
    EXPECT_EQ(0, RemapAccountIndex(1, origins));
    EXPECT_EQ(-1, RemapAccountIndex(2, origins));
    EXPECT_EQ(-1, RemapAccountIndex(0, origins));
    // The added account also has -1 in origins. A plain search for -1 would find position 2 and
    // pick that account, so "no account" has to be handled before the search.
    EXPECT_EQ(-1, RemapAccountIndex(-1, origins));
}

TEST(MailModel, RemovingRecipientsKeepsTheOthersInOrder)
{
    CPtrArray entries;
    for (const char* n : {"r0", "r1", "r2", "r3"}) entries.Add(new CAddressEntry(n, (std::string(n) + "@x").c_str()));
    // The indexes come unsorted and with 3 given twice. Both refer to the list as it was before
    // the call, so removing one entry must not shift the next target, and the repeat must not
    // remove another entry.
    RemoveEntriesAt(entries, {3, 1, 3});
    EXPECT_EQ((std::vector<std::string>{"r0|r0@x", "r2|r2@x"}), Names(entries));
    EXPECT_STREQ("r2<r2@x>", RecipientText(*(CAddressEntry*)entries[1]));
    // Also empties the array, which is why it can be filled again below and the count there starts
    // from zero.
    DeleteEntries(entries);
    // A selection of any size is acted on whole.
    for (int i = 0; i < 2500; ++i) entries.Add(new CAddressEntry("n", "a@b"));
    std::vector<int> all;
    // Picks every second row, 1250 of 2500, so that removals are spread over the whole list.
    for (int i = 0; i < 2500; i += 2) all.push_back(i);
    RemoveEntriesAt(entries, all);
    EXPECT_EQ(1250, entries.GetSize());
    DeleteEntries(entries);
}

TEST(MailModel, AddressFileBytesAndRoundTrip)
{
    CPtrArray entries;
    ASSERT_TRUE(SaveAddressFile("addr_empty.dat", entries));
    // An empty list is still written as a file: the 4-byte count of zero and nothing more.
    EXPECT_EQ(Le32(0), ReadBytes("addr_empty.dat"));
    entries.Add(new CAddressEntry("Ann", "ann@example.org"));
    entries.Add(new CAddressEntry("", "b@x"));
    ASSERT_TRUE(SaveAddressFile("addr_two.dat", entries));
    // Spells out the format: the number of entries, then name and address of each, all with 4-byte
    // lengths. An empty name is stored as a zero length, not left out.
    EXPECT_EQ(Le32(2) + Counted("Ann") + Counted("ann@example.org") + Counted("") + Counted("b@x"),
              ReadBytes("addr_two.dat"));
    // The file is written under the .tmp name first, and nothing of it may remain after a
    // successful save.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("addr_two.dat.tmp"));
    CPtrArray back;
    EXPECT_TRUE(LoadAddressFile("addr_two.dat", back));
    EXPECT_EQ(Names(entries), Names(back));
    DeleteEntries(back);
    // A save that cannot be written keeps the old file.
    CreateDirectoryA("addr_two.dat.tmp", nullptr);
    // back is empty at this point, so a save that went through in spite of the blocked temporary
    // name would leave just a zero count. The byte comparison below would show it.
    EXPECT_FALSE(SaveAddressFile("addr_two.dat", back));
    RemoveDirectoryA("addr_two.dat.tmp");
    EXPECT_EQ(Le32(2) + Counted("Ann") + Counted("ann@example.org") + Counted("") + Counted("b@x"),
              ReadBytes("addr_two.dat"));
    DeleteEntries(entries);
}

TEST(MailModel, DamagedAddressFilesKeepTheEntriesBefore)
{
    // 14 bytes in all: 4+3 for the name and 4+3 for the address.
    std::string good = Counted("Ann") + Counted("a@x");
    // An entry takes at least 8 bytes for its two lengths. A count of 3 needs 24 and cannot fit in
    // the 14 that follow, so nothing is read. A count of 2 needs 16 and passes with the longer
    // data, and the damage shows up only in the second entry.
    struct Case { std::string bytes; size_t kept; } cases[] = {
        {"", 0},
        {"\x01\x00", 0},
        {Le32(-1) + good, 0},
        {Le32(0x7FFFFFFF) + good, 0},
        {Le32(3) + good, 0},                                       // count past the file
        {Le32(2) + good + Le32(-5) + "x", 1},                      // negative length
        {Le32(2) + good + Le32(0x7FFFFFF0) + "xyz" + Le32(1), 1},  // length past the file
        {Le32(2) + good + Counted("Bob"), 1},                      // ends inside an entry
        {Le32(1) + good + "trailing", 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        WriteBytes("addr_bad.dat", c.bytes);
        CPtrArray entries;
        // The return value is left aside here; what matters is which entries remain in the array.
        LoadAddressFile("addr_bad.dat", entries);
        EXPECT_EQ(c.kept, (size_t)entries.GetSize()) << n;
        // The rows that keep nothing have no first name to compare, and indexing the empty vector
        // would be undefined.
        if (entries.GetSize()) {
            EXPECT_EQ("Ann|a@x", Names(entries)[0]) << n;
        }
        DeleteEntries(entries);
        ++n;
    }
    CPtrArray none;
    EXPECT_FALSE(LoadAddressFile("no_such_file.dat", none));
}

TEST(MailModel, RowSelectionWithCtrlShiftAndAnchor)
{
    CRowSelection s;
    s.SetRowCount(6);
    s.Apply(CRowSelection::SINGLE, 1);
    // A range runs from the anchor to the given row, both included, and leaves the anchor where it
    // is. The next range therefore starts at row 1 again and replaces this one instead of adding
    // to it.
    s.Apply(CRowSelection::RANGE, 4);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), s.Selected());
    s.Apply(CRowSelection::RANGE, 2);
    EXPECT_EQ((std::vector<int>{1, 2}), s.Selected());
    EXPECT_EQ(1, s.Anchor());
    // The row may also lie above the anchor: 0 to 1 is selected, not an empty range.
    s.Apply(CRowSelection::RANGE, 0);
    EXPECT_EQ((std::vector<int>{0, 1}), s.Selected());
    s.Apply(CRowSelection::TOGGLE, 4);
    EXPECT_EQ((std::vector<int>{0, 1, 4}), s.Selected());
    // Unlike a range, a toggle moves the anchor to its own row while keeping the rest of the
    // selection.
    EXPECT_EQ(4, s.Anchor());
    s.Apply(CRowSelection::TOGGLE, 0);
    EXPECT_EQ((std::vector<int>{1, 4}), s.Selected());
    EXPECT_EQ(2, s.Count());
    // After Add the list's selection is cleared: a Ctrl+click selects that row alone.
    s.Clear();
    s.Apply(CRowSelection::TOGGLE, 3);
    EXPECT_EQ((std::vector<int>{3}), s.Selected());
    // The first Shift+click without an anchor selects the row alone.
    s.SetRowCount(3);
    // The toggle above had left the anchor at row 3. Setting the row count must drop it, otherwise
    // this range would start from a row that no longer exists.
    s.Apply(CRowSelection::RANGE, 2);
    EXPECT_EQ((std::vector<int>{2}), s.Selected());
    // Rows below the deleted one move up, so the selected row 2 is now row 1.
    s.DeleteRow(0);
    EXPECT_EQ((std::vector<int>{1}), s.Selected());
    s.Apply(CRowSelection::SINGLE, 7);   // outside: nothing changes
    EXPECT_EQ((std::vector<int>{1}), s.Selected());
}

TEST(MailModel, CsvAgreesWithPythonsCsvModule)
{
    int n = 0;
    for (const CsvSample& sample : kCsvSamples) {
        CsvRows rows;
        int width = ParseCsv(sample.data, sample.length, rows);
        EXPECT_EQ(sample.rows, Rows(rows)) << n;
        size_t widest = 0;
        for (const auto& r : sample.rows) widest = std::max(widest, r.size());
        // The return value is the width of the widest row, since rows may differ in length and are
        // not padded.
        EXPECT_EQ((int)widest, width) << n;
        ++n;
    }
}

TEST(MailModel, CsvSeparatorAndAddressColumn)
{
    // The comma stands inside quotes and does not count, which leaves the semicolon.
    EXPECT_EQ(';', DetectSeparator("\"Smith, Ann\";x\n", 15));
    // With one of each on the line, the comma wins the tie.
    EXPECT_EQ(',', DetectSeparator("a;b,c", 5));
    // Only the first line decides. The comma in the second line changes nothing here, and in the
    // next check separators that appear only in the second line give 0.
    EXPECT_EQ(';', DetectSeparator("a;b\nc,d", 7));
    EXPECT_EQ(0, DetectSeparator("abc\n,;", 6));
    CsvRows rows;
    const char text[] = "Name,E-mail\r\nAnn,ann@example.org\r\n";
    // sizeof counts the terminating NUL of the literal, so 1 is taken off to keep it out of the
    // last field.
    EXPECT_EQ(2, ParseCsv(text, sizeof text - 1, rows));
    EXPECT_EQ(1, FindAddressColumn(rows, 2));
    const char none[] = "a,b\nc,d\n";
    ParseCsv(none, sizeof none - 1, rows);
    // Without a column that looks like addresses the result is 0, the first column, so the caller
    // still gets an index it can use.
    EXPECT_EQ(0, FindAddressColumn(rows, 2));
}

TEST(MailModel, BadCsvFilesNeitherCrashNorHang)
{
    CsvRows rows;
    EXPECT_EQ(0, ParseCsv("", 0, rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(0, ParseCsv("no separator here\nat all\n", 24, rows));
    // The rows are emptied as well as the width being 0, so nothing from an earlier parse can be
    // taken for this file's content.
    EXPECT_TRUE(rows.empty());
    // UTF-16: its NUL bytes are left out, the BOM stays as two letters.
    std::string utf16;
    // Adds a zero byte after each letter, which is how UTF-16 little-endian stores ASCII.
    for (char c : std::string("Name,Mail\r\nAnn,a@x\r\n")) utf16 += std::string(1, c) + '\0';
    utf16 = "\xff\xfe" + utf16;
    EXPECT_EQ(2, ParseCsv(utf16.data(), utf16.size(), rows));
    ASSERT_EQ(2u, rows.size());
    EXPECT_STREQ("\xff\xfeName", rows[0][0]);
    EXPECT_STREQ("a@x", rows[1][1]);
    // An unclosed quote: the field is read unquoted, its quote kept.
    const char open[] = "\"abc,def\nx,y\n";
    // Because the quote never closes, the comma after abc still separates and the line break still
    // ends the row. One bad quote costs its own field, not the rest of the file.
    EXPECT_EQ(2, ParseCsv(open, sizeof open - 1, rows));
    EXPECT_STREQ("\"abc", rows[0][0]);
    EXPECT_STREQ("y", rows[1][1]);
    // CR-only lines.
    const char mac[] = "a,b\rc,d\r\re,f";
    EXPECT_EQ(2, ParseCsv(mac, sizeof mac - 1, rows));
    // Four lines are given but the empty one between the two CRs makes no row, so three remain.
    EXPECT_EQ(3u, rows.size());
    // 1,000 columns: 676 labelled columns, every field kept in its row.
    std::string wide;
    for (int i = 0; i < 1000; ++i) wide += (i ? "," : "") + std::to_string(i);
    wide += "\nlast@x\n";
    // The width is capped at the number of columns that have a label, while the row itself keeps
    // all 1000 fields. Code that walks a row must not take the width for its size.
    EXPECT_EQ(CSV_MAX_COLUMNS, ParseCsv(wide.data(), wide.size(), rows));
    EXPECT_EQ(1000u, rows[0].size());
    // 10 MB of rows.
    const std::string line = "\"Some Body\",some.body@example.org,\"x\"\"y\"\r\n";
    std::string big;
    big.reserve(10 * 1024 * 1024 + line.size());
    while (big.size() < 10 * 1024 * 1024) big += line;
    int width = ParseCsv(big.data(), big.size(), rows);
    EXPECT_EQ(3, width);
    // The text is made of whole copies of line, so the division has no remainder and gives the
    // exact number of rows.
    EXPECT_EQ(big.size() / line.size(), rows.size());
    EXPECT_STREQ("x\"y", rows.back()[2]);
}

TEST(MailModel, CsvInUtf8IsConverted)
{
    struct Case { std::string in; UINT cp; int converted; std::string out; std::vector<unsigned int> missing; };
    // converted tells whether the text was changed from UTF-8, and missing lists the code points
    // that became "?". The same character twice is listed once, and one outside the 16-bit range
    // gives a single "?", not one for each half. An encoded surrogate (ED A0 80) is not valid
    // UTF-8, so that text is left alone.
    const Case cases[] = {
        // A byte-order mark, or valid UTF-8 with more than ASCII: converted.
        { "\xef\xbb\xbfName,Mail\r\nM\xc3\xbcller,m@x\r\n", 1252, 1, "Name,Mail\r\nM\xfcller,m@x\r\n", {} },
        { "M\xc3\xbcller,m@x\n", 1252, 1, "M\xfcller,m@x\n", {} },
        { "\xc4\x8c" "ern\xc3\xbd,c@x\n", 1250, 1, "\xc8" "ern\xfd,c@x\n", {} },
        { "\xe5\xb1\xb1\xe7\x94\xb0,y@x\n", 932, 1, "\x8e\x52\x93\x63,y@x\n", {} },
        // A character the code page lacks is named, not replaced quietly.
        { "\xc4\x8c" "ern\xc3\xbd \xe2\x82\xac,c@x\n", 1252, 1, "?ern\xfd \x80,c@x\n", { 0x10C } },
        { "\xf0\x9f\x98\x80,\xf0\x9f\x98\x80\n", 1252, 1, "?,?\n", { 0x1F600 } },
        // ANSI text (not valid UTF-8) and plain ASCII stay as they are.
        { "M\xfcller,m@x\n", 1252, 0, "M\xfcller,m@x\n", {} },
        { "Name,Mail\n", 1252, 0, "Name,Mail\n", {} },
        { "\xef\xbb\xbfName,Mail\n", 1252, 1, "Name,Mail\n", {} },
        { "\xc3\x28,x\n", 1252, 0, "\xc3\x28,x\n", {} },
        { "\xed\xa0\x80,x\n", 1252, 0, "\xed\xa0\x80,x\n", {} },
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        std::vector<unsigned int> missing;
        // The text is converted in place, so a copy is passed and the case's input stays available
        // for the failure message.
        EXPECT_EQ(c.converted, CsvTextToAnsi(text, c.cp, missing)) << c.in;
        EXPECT_EQ(c.out, text) << c.in;
        EXPECT_EQ(c.missing, missing) << c.in;
    }
    // The notes column of several lines stays one field; the address column
    // is found where it is.
    std::string file = "\xef\xbb\xbfName,Notes,E-mail\r\n\"J\xc3\xbcrgen\",\"line one\r\nline two\nthree\",j@x\r\n";
    std::vector<unsigned int> missing;
    // Has to run before ParseCsv: it removes the byte-order mark, which would otherwise stick to
    // the first column's name.
    CsvTextToAnsi(file, 1252, missing);
    CsvRows rows;
    EXPECT_EQ(3, ParseCsv(file.data(), file.size(), rows));
    ASSERT_EQ(2u, rows.size());
    EXPECT_STREQ("J\xfcrgen", rows[1][0]);
    EXPECT_STREQ("line one\r\nline two\nthree", rows[1][1]);
    EXPECT_EQ(2, FindAddressColumn(rows, 3));
}

TEST(MailModel, ColumnLabels)
{
    // Two-letter labels start at 26, with k/26 - 1 for the first letter and k%26 for the second:
    // 29 gives 0 and 3, "AD", and 675 gives 24 and 25, "YZ". That is the last of the 676 labels;
    // anything beyond or negative gets an empty one.
    struct Case { int k; const char* label; } cases[] = {
        {0, "A"}, {25, "Z"}, {26, "AA"}, {29, "AD"}, {51, "AZ"}, {52, "BA"}, {675, "YZ"}, {676, ""}, {-1, ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.label, ColumnLabel(c.k)) << c.k;
}

TEST(MailModel, OptionValuesAreClamped)
{
    MailOptionValues raw;
    raw.chkMsgSize = 1;
    raw.edtMsgSize = 50;
    raw.edtSizeW = 5000;
    // The values are unsigned, so this counts as far too large and ends at the maximum of 1000,
    // not at the minimum.
    raw.edtSizeH = 0xFFFFFFFF;   // -1 as a signed number
    raw.cboConvert = 7;
    // Only 0 and 1 are valid for a check box. Other values become 0 and are not read as "checked".
    raw.chkDialup = 2;
    raw.chkResize = 3;
    raw.chkConvert = 1;
    MailOptionValues v = ClampOptionValues(raw);
    EXPECT_EQ(1u, v.chkMsgSize);
    EXPECT_EQ(100u, v.edtMsgSize);
    EXPECT_EQ(1000u, v.edtSizeW);
    EXPECT_EQ(1000u, v.edtSizeH);
    EXPECT_EQ(0u, v.cboConvert);
    EXPECT_EQ(0u, v.chkDialup);
    EXPECT_EQ(0u, v.chkResize);
    EXPECT_EQ(1u, v.chkConvert);
    // The constructor's defaults must already lie within the limits, so clamping hands them back
    // unchanged.
    MailOptionValues defaults = ClampOptionValues(MailOptionValues());
    EXPECT_EQ(1000u, defaults.edtMsgSize);
    EXPECT_EQ(800u, defaults.edtSizeW);
    EXPECT_EQ(1u, defaults.cboConvert);
    EXPECT_EQ(1u, defaults.chkDialup);
    // Text without a number gives the minimum of 100. The last entry does not fit in 32 bits and
    // must still end at 1000, not wrap round to some small or negative value.
    struct Text { const char* text; int value; } texts[] = {
        {"", 100}, {"abc", 100}, {"5", 100}, {"950", 950}, {"1000", 1000}, {"1050", 1000}, {"99999999999", 1000},
    };
    for (const Text& t : texts) EXPECT_EQ(t.value, ClampOptionText(t.text)) << t.text;
}
