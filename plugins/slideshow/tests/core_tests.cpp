// The slide show's rules: transition codes and their atoms, fitting, dates,
// rotation codes, thumbnails, linked sounds, the preview layout, timings and
// the background sound slots.
#include <gtest/gtest.h>
#include "slideshow.h"
#include <kemmovie.h>
#include <string.h>
#include <vector>
#include <slidedata.h>

namespace {

// Runs the slide show's calculations on fixed rows of input and expected result, and compares the
// two. The tests keep no state between them, so they can run in any order. Two of them follow
// longer paths: one builds a transition's atom container and reads its bytes back, and the slide
// data tests build a header, append pictures and then go through SlideDataCheck before
// SlideDataPicture. FourCC, which the transition tests use to spell atom and effect types, reads
// exactly four characters, so a shorter name needs its blank, as in "src ".
DWORD FourCC(const char* s)
{
    return KEMMOVIE_FOURCC(s[0], s[1], s[2], s[3]);
}

// One transition code with what the three lookup functions must give for it. The params stand in
// the order in which SlideEffectParams must fill its array, since they are compared index by
// index.
struct EffectRow {
    DWORD code;
    const char* type;
    int steps;
    std::vector<std::pair<const char*, DWORD>> params;
};

TEST(Transitions, CodesGiveTheirEffectStepsAndParameters)
{
    const EffectRow rows[] = {
        {0x10001, "smpt", 60, {{"wpID", 2}}},
        {0x10003, "smpt", 60, {{"wpID", 2}, {"vert", 16}}},
        {0x10004, "smpt", 60, {{"wpID", 1}, {"hori", 16}}},
        {0x10009, "smpt", 60, {{"wpID", 3}, {"vert", 8}, {"hori", 8}}},
        {0x10010, "smpt", 60, {{"wpID", 72}}},
        {0x10011, "smpt", 60, {}},                      // in the family, outside the table
        {0x20003, "smp4", 600, {{"wpID", 303}}},
        {0x20008, "smp4", 600, {{"wpID", 352}}},
        {0x40002, "slid", 60, {{"angl", 0x005A0000}}},
        {0x40003, "slid", 60, {{"angl", 0x002D0000}}},
        {0x80004, "push", 60, {{"from", 4}}},
        {0x100009, "smp2", 60, {{"wpID", 119}}},
        {0x200003, "smp3", 60, {{"wpID", 245}}},
        {0x400001, "dslv", 60, {}},
        {0x800001, "mplo", 60, {}},
        {0x1000001, "xplo", 60, {}},
        {0x7, "smpt", 60, {}},                          // no family at all
    };
    for (const EffectRow& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(SlideEffectType(r.code), FourCC(r.type));
        EXPECT_EQ(SlideStepCount(r.code), r.steps);
        // Three entries hold the longest row, 0x10009 with wpID, vert and hori. A code with more
        // parameters needs a larger array here.
        SlideEffectParam p[3];
        int n = SlideEffectParams(r.code, p);
        // Stops the test on a wrong count, because the loop below would otherwise index past the
        // end of r.params.
        ASSERT_EQ(n, (int)r.params.size());
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(p[i].atom, FourCC(r.params[i].first));
            EXPECT_EQ(p[i].value, r.params[i].second);
        }
    }
}

// The description's bytes: 'what', both sources, then the parameters, each
// a 4-byte big-endian value with id 1 (the sources 1 and 2).
TEST(Transitions, DescriptionHoldsTheBigEndianAtoms)
{
    // Derived to reach the class's own steps and m_effectType. Build sets the code first, then
    // selects the effect type, and last builds the description from m_effectType with both
    // sources.
    class Probe : public CTransitionEffect {
    public:
        KemAtomContainer Build(int code)
        {
            SetTransition(code, nullptr);
            SelectEffectType();
            return BuildEffectDescription(m_effectType, KEM_EFFECT_SOURCE_A, KEM_EFFECT_SOURCE_B);
        }
    } probe;
    KemAtomContainer c = probe.Build(0x40002);
    ASSERT_TRUE(c);
    auto read = [&](const char* type, LONG id) {
        KemAtom atom = 0;
        BYTE b[4] = {};
        // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda returns a
        // vector. After a failed search the atom stays 0 and the bytes stay zero unless the copy
        // fills them.
        EXPECT_EQ(KemFindChildByID(c, KEM_ATOM_CONTAINER, FourCC(type), id, &atom, nullptr), 0) << type;
        DWORD got = 0;
        KemCopyAtomDataToPtr(c, atom, 4, b, &got);
        return std::vector<BYTE>(b, b + 4);
    };
    EXPECT_EQ(read("what", 1), (std::vector<BYTE>{'s', 'l', 'i', 'd'}));
    EXPECT_EQ(read("src ", 1), (std::vector<BYTE>{'s', 'r', 'c', 'A'}));
    EXPECT_EQ(read("src ", 2), (std::vector<BYTE>{'s', 'r', 'c', 'B'}));
    // The value 0x005A0000 is stored high byte first, so the bytes read 00 5A 00 00; in the
    // processor's own order they would read 00 00 5A 00.
    EXPECT_EQ(read("angl", 1), (std::vector<BYTE>{0x00, 0x5A, 0x00, 0x00}));
    KemDisposeAtomContainer(c);
}

TEST(Transitions, SettingsAndRandomChoiceOfferTheNineNamedCodes)
{
    // The order matters as well as the set: 0x10004 stands before 0x10003. Both tables must agree
    // at each of the nine indexes, and the settings list has one more entry, Random, with code 0.
    const DWORD named[] = {0x10001, 0x10002, 0x10004, 0x10003, 0x10005, 0x10006, 0x100001, 0x100009, 0x10009};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(kSlideTransitionItems[i].code, named[i]);
        EXPECT_EQ(kSlideRandomCodes[i], named[i]);
    }
    EXPECT_EQ(kSlideTransitionItems[9].code, 0u);   // Random
    EXPECT_EQ(kSlideTransitionItems[9].text, 20433u);
}

// Each transition lasts about a second whatever its step count: the step
// follows the time since it began.
TEST(Transitions, StepFollowsElapsedTime)
{
    // The step is elapsed * steps / 1000, cut to a whole number: 999 * 60 / 1000 = 59.94 gives 59.
    // It never passes the step count, so 5000 ms still gives 60, and at 0 and 1 ms it is 2 and not
    // 0.
    const struct { DWORD elapsed; int steps; int step; } rows[] = {
        {0, 60, 2}, {1, 60, 2}, {500, 60, 30}, {999, 60, 59}, {1000, 60, 60}, {5000, 60, 60},
        {500, 600, 300}, {999, 600, 599}, {1000, 600, 600},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SlideStepAt(r.elapsed, 1000, r.steps), r.step) << r.elapsed << " " << r.steps;
}

TEST(Fitting, PicturesAreNeverEnlargedAndAreCentred)
{
    // W and H are the picture, w and h the area it is drawn in, SW and SH the screen. The preview
    // row fits a scale cut to whole percent: 352 of 1024 is 34 percent, so 640 x 480 becomes 217 x
    // 163, where the exact ratio would give 220 x 165. Its left edge is half the area less half
    // the width, each cut: 176 - 108 = 68.
    const struct { int W, H, w, h, SW, SH; RECT r; } rows[] = {
        {640, 480, 1024, 768, 1024, 768, {192, 144, 832, 624}},
        {2048, 1536, 1024, 768, 1024, 768, {0, 0, 1024, 768}},
        {640, 480, 352, 264, 1024, 768, {68, 51, 285, 214}},     // 217 x 163 in the preview
        {20000, 10, 1024, 768, 1024, 768, {0, 384, 1024, 385}},  // a panorama keeps one row
        {1, 1, 352, 264, 1024, 768, {176, 132, 177, 133}},       // never nothing
        {4000, 3000, 1920, 1080, 1920, 1080, {240, 0, 1680, 1080}},
    };
    for (const auto& r : rows) {
        RECT got = SlideFitRect(r.W, r.H, r.w, r.h, r.SW, r.SH);
        EXPECT_EQ(got.left, r.r.left) << r.W << "x" << r.H;
        EXPECT_EQ(got.top, r.r.top) << r.W << "x" << r.H;
        EXPECT_EQ(got.right, r.r.right) << r.W << "x" << r.H;
        EXPECT_EQ(got.bottom, r.r.bottom) << r.W << "x" << r.H;
    }
}

TEST(Dates, ShotDatesInTheThreeOrders)
{
    // Order 0 puts the month first, 1 the day and 2 the year; -1 gives the year first too.
    COleDateTime d = ParseShotDateText("2003/05/01");
    ASSERT_EQ(d.GetStatus(), COleDateTime::valid);
    EXPECT_STREQ(FormatShotDateIn(d, 0, "/"), "05/01/2003");
    EXPECT_STREQ(FormatShotDateIn(d, 1, "/"), "01/05/2003");
    EXPECT_STREQ(FormatShotDateIn(d, 2, "/"), "2003/05/01");
    EXPECT_STREQ(FormatShotDateIn(d, -1, "."), "2003.05.01");
    EXPECT_STREQ(FormatShotDateIn(d, 1, ""), "01/05/2003");   // an empty separator reads "/"
    // Colons are accepted between the date parts, and blanks after the time do no harm.
    EXPECT_EQ(ParseShotDateText("2003:05:12 10:20:30  ").GetHour(), 10);
}

TEST(Dates, BadTextsGiveNoDate)
{
    // Besides zero and cut-off dates: the year 99 lies below COleDateTime's first year, 100, and
    // the last text has the 19 characters of a full date and time but no digit.
    const char* bad[] = {"0000:00:00 00:00:00", "0099:05:01 00:00:00", "2003", "", "2003/13/01", "2003/05/xx",
                         "2003/05/01 1", "abcdefghijklmnopqrs"};
    for (const char* t : bad) {
        COleDateTime d = ParseShotDateText(t);
        EXPECT_NE(d.GetStatus(), COleDateTime::valid) << t;
        EXPECT_STREQ(FormatShotDateIn(d, 2, "/"), "") << t;
    }
}

TEST(Dates, ExifDateKeptWithTheSlide)
{
    // The kept text has slashes and no time. Years 1899 and 3001 are refused, as are month 0 and
    // day 32, while a date without a time is enough.
    const struct { const char* exif; const char* kept; } rows[] = {
        {"2003:05:12 10:20:30", "2003/05/12"}, {"1899:12:31 00:00:00", ""}, {"3001:01:01 00:00:00", ""},
        {"2003", ""}, {"2003:05", ""}, {"2003:00:10 00:00:00", ""}, {"2003:05:32 00:00:00", ""},
        {"2003:05:12", "2003/05/12"}, {"", ""},
    };
    for (const auto& r : rows)
        EXPECT_STREQ(SlideDateFromExif(r.exif), r.kept) << r.exif;
}

TEST(Slides, RotationsCompose)
{
    // Each row holds a code and then the code after a further 90, 180 and 270 degrees. Starting
    // from 6, a quarter turn gives 3, a half turn 8, and three quarters lead back to 0.
    const int table[4][4] = {{0, 6, 3, 8}, {6, 3, 8, 0}, {3, 8, 0, 6}, {8, 0, 6, 3}};
    for (const auto& row : table) {
        EXPECT_EQ(ComposeOrientation(row[0], 90), row[1]);
        EXPECT_EQ(ComposeOrientation(row[0], 180), row[2]);
        EXPECT_EQ(ComposeOrientation(row[0], 270), row[3]);
    }
    EXPECT_EQ(ComposeOrientation(ComposeOrientation(0, 90), 90), 3);
    // Codes outside the table and angles that are no quarter turns give -1, so a caller must test
    // for it before storing the result.
    EXPECT_EQ(ComposeOrientation(5, 90), -1);
    EXPECT_EQ(ComposeOrientation(0, 45), -1);
}

TEST(Slides, ThumbnailSizes)
{
    // The box is 80 x 60 and smaller pictures keep their size. 480 x 640 is bound by its height:
    // 480 * 60 / 640 = 45. For 20000 x 10 the height comes to 0.04 and is raised to 1.
    const struct { int W, H, cx, cy; } rows[] = {
        {640, 480, 80, 60}, {480, 640, 45, 60}, {1000, 500, 80, 40}, {80, 60, 80, 60}, {10, 10, 10, 10},
        {20000, 10, 80, 1}, {10, 20000, 1, 60}, {1, 1, 1, 1},
    };
    for (const auto& r : rows) {
        SIZE s = SlideThumbSize(r.W, r.H);
        EXPECT_EQ(s.cx, r.cx) << r.W << "x" << r.H;
        EXPECT_EQ(s.cy, r.cy) << r.W << "x" << r.H;
    }
}

TEST(Slides, LinkedSoundReplacesTheFileNamesExtension)
{
    // The dot in the folder a.b must not be taken for the extension, which would lose the file
    // name in the second call. With two dots in the name, the text after the last one is replaced.
    EXPECT_STREQ(LinkedSoundPath("C:\\a.b\\pic.jpg"), "C:\\a.b\\pic.wav");
    EXPECT_STREQ(LinkedSoundPath("C:\\a.b\\pic"), "C:\\a.b\\pic.wav");
    EXPECT_STREQ(LinkedSoundPath("C:\\pics\\x.y.jpeg"), "C:\\pics\\x.y.wav");
}

TEST(Layout, PreviewOf772x760)
{
    SlidePreviewLayout l = SlidePreviewLayoutFor(772, 760, 100);
    EXPECT_EQ(l.picture.left, 103);
    EXPECT_EQ(l.picture.top, 30);
    EXPECT_EQ(l.picture.right - l.picture.left, 567);
    EXPECT_EQ(l.picture.bottom - l.picture.top, 540);
    EXPECT_EQ(l.player.left, 150);
    EXPECT_EQ(l.player.top, 71);
    EXPECT_EQ(l.player.right - l.player.left, 475);
    EXPECT_EQ(l.player.bottom - l.player.top, 356);
    // The third argument, 100, is taken off the player's right edge: 150 + 475 - 100 = 525.
    EXPECT_EQ(l.buttons.x, l.player.right - 100);
}

TEST(Timing, TotalDurationShares)
{
    EXPECT_LT(SlideFrameTimeForTotal(60000, 59), 1000);   // asks the user
    // Dividing 60000 by 29 would give 2068, so a slide's share is more than its frame time. 1000
    // is the smallest value that passes without a question.
    EXPECT_EQ(SlideFrameTimeForTotal(60000, 29), 1000);
    // A number outside 1 to 60 falls back to 3 and is not moved to the nearer limit: 61 gives 3,
    // not 60.
    const struct { const char* text; int v; } rows[] = {{"5", 5}, {"60", 60}, {"61", 3}, {"-1", 3}, {"", 3}, {"0", 3}};
    for (const auto& r : rows)
        EXPECT_EQ(SlideDurationFromText(r.text), r.v) << r.text;
}

TEST(Sounds, ValueNamesSlotsAndPaths)
{
    // Names count from 1 and slots from 0, so Sound1 to Sound10 map to 0 to 9. Case is ignored,
    // and a missing or outside number gives -1.
    const struct { const char* name; int slot; } rows[] = {
        {"Sound1", 0}, {"sound2", 1}, {"SOUND10", 9}, {"Sound11", -1}, {"Sound0", -1}, {"Sounds", -1},
        {"Volume", -1}, {"Sound", -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SoundSlotOfValueName(r.name), r.slot) << r.name;
    int a, b, c;
    // The addresses serve as distinct marks and are not read through. Compacting keeps their
    // order, clears what follows them and returns how many there are.
    void* slots[10] = {nullptr, &a, nullptr, nullptr, &b, nullptr, nullptr, nullptr, nullptr, &c};
    EXPECT_EQ(CompactSlots(slots, 10), 3);
    EXPECT_EQ(slots[0], &a);
    EXPECT_EQ(slots[1], &b);
    EXPECT_EQ(slots[2], &c);
    EXPECT_EQ(slots[3], nullptr);
    EXPECT_TRUE(SoundPathFits(std::string(255, 'a').c_str()));
    EXPECT_FALSE(SoundPathFits(std::string(256, 'a').c_str()));
    EXPECT_FALSE(SoundPathFits(""));
    // 3725 seconds are 3600 + 2 * 60 + 5.
    EXPECT_STREQ(FormatSoundTime(3725000), "01:02:05");
}

TEST(Exports, MovieChoicesAndTarget)
{
    // Durations count 600 to the second: 1800 shows a picture for 3 seconds, 20 makes 30 pictures
    // a second. Codes outside 101 to 108 give one second.
    const int rates[][2] = {{101, 1800}, {102, 1200}, {103, 600}, {104, 300}, {105, 120},
                            {106, 60},   {107, 40},   {108, 20},  {100, 600}, {0, 600}};
    for (const auto& r : rates)
        EXPECT_EQ(SlideSampleDuration(r[0]), r[1]) << r[0];
    SIZE size = {1, 1};
    EXPECT_TRUE(SlideFrameSizeOf(201, &size));
    // Packs both sides into one number to compare them at once, 160 x 120 as 160120. This works
    // while the height stays below 1000.
    EXPECT_EQ(size.cx * 1000 + size.cy, 160120);
    EXPECT_TRUE(SlideFrameSizeOf(203, &size));
    EXPECT_EQ(size.cx * 1000 + size.cy, 640480);
    for (int bad : {0, 200, 204})
        EXPECT_FALSE(SlideFrameSizeOf(bad, &size)) << bad;
    EXPECT_STREQ(SlideMovieTargetPath("C:\\a\\trip"), "C:\\a\\trip.mov");
    EXPECT_STREQ(SlideMovieTargetPath("C:\\a\\trip.MOV"), "C:\\a\\trip.MOV");
    EXPECT_STREQ(SlideMovieTargetPath("C:\\a.mov\\trip"), "C:\\a.mov\\trip.mov");
    // A name shorter than ".mov" itself: a look at its last four characters must not begin before
    // the text.
    EXPECT_STREQ(SlideMovieTargetPath("ov"), "ov.mov");
}

TEST(Exports, SoundSchedule)
{
    // One list of start times for each sound, in 600ths of a second. The sounds play in turn and
    // the round repeats while a start lies before the end of the pictures; a start exactly at the
    // end is left out.
    typedef std::vector<std::vector<LONGLONG>> Starts;
    // 4 s and 6 s under 30 s: 0, 10, 20 and 4, 14, 24.
    EXPECT_EQ(SlideSoundSchedule({2400, 3600}, 18000), (Starts{{0, 6000, 12000}, {2400, 8400, 14400}}));
    // Under 27 s the last start of the second still comes before the end.
    EXPECT_EQ(SlideSoundSchedule({2400, 3600}, 16200), (Starts{{0, 6000, 12000}, {2400, 8400, 14400}}));
    // Sounds already past the pictures: the later ones are left out.
    EXPECT_EQ(SlideSoundSchedule({3600, 2400, 600}, 1200), (Starts{{0}, {}, {}}));
    EXPECT_EQ(SlideSoundSchedule({600, 600}, 1200), (Starts{{0}, {600}}));
    EXPECT_EQ(SlideSoundSchedule({}, 1200), Starts{});
    // One sound with no start, unlike the line above, where there is no sound and so no list.
    EXPECT_EQ(SlideSoundSchedule({600}, 0), (Starts{{}}));
}

TEST(Exports, SlideDataHeader)
{
    std::vector<BYTE> h;
    ASSERT_TRUE(BuildSlideDataHeader({1000, 2000, 3000}, 5000, 0, 0x100009, &h));
    // 32 fixed bytes, then 8 for each picture, its offset and its length: 32 + 3 * 8 = 56.
    ASSERT_EQ(h.size(), 56u);
    const tagSlideDataHeader* head = nullptr;
    std::vector<BYTE> file(h);
    for (ULONGLONG n : {1000, 2000, 3000}) {
        file.push_back(0xFF);
        file.push_back(0xD8);
        file.resize(file.size() + (size_t)n - 2, 0);
    }
    ASSERT_EQ(file.size(), 6056u);
    ASSERT_TRUE(SlideDataCheck(file.data(), file.size(), &head));
    EXPECT_EQ(memcmp(head->magic, "slid", 4), 0);
    EXPECT_EQ(head->dwHeaderSize, 56u);
    EXPECT_EQ(head->dwFrameTime, 5000u);
    EXPECT_EQ(head->dwTotalTime, 0u);
    EXPECT_EQ(head->dwTransition, 0x100009u);
    EXPECT_EQ(head->dwCount, 3u);
    // The pictures follow the header without gaps: 56, 56 + 1000 = 1056, 1056 + 2000 = 3056.
    const DWORD offsets[3] = {56, 1056, 3056}, lengths[3] = {1000, 2000, 3000};
    for (DWORD i = 0; i < 3; ++i) {
        DWORD len = 0;
        EXPECT_EQ(SlideDataPicture(file.data(), file.size(), head, i, &len), file.data() + offsets[i]);
        EXPECT_EQ(len, lengths[i]);
    }
    // No picture, or pictures past 4 GB: refused.
    EXPECT_FALSE(BuildSlideDataHeader({}, 5000, 0, 0, &h));
    // The sum must be made in 64 bits: in 32 it would wrap to 0x100 and look small. In the next
    // line the single length would be cut to 0.
    EXPECT_FALSE(BuildSlideDataHeader({0xFFFFFF00ull, 0x200}, 5000, 0, 0, &h));
    EXPECT_FALSE(BuildSlideDataHeader({0x100000000ull}, 5000, 0, 0, &h));
    // 40 is the header for one picture, 32 + 8, so the whole file comes to 0xFFFFFF00 bytes and
    // still fits.
    EXPECT_TRUE(BuildSlideDataHeader({0xFFFFFF00ull - 40}, 5000, 0, 0, &h));
}

// Forged files for the saver: every one refused or its bad pictures left
// out, nothing read outside the bytes.
TEST(Exports, ForgedSlideDataIsChecked)
{
    // The base file has 64 bytes: a 48-byte header, then the pictures at 48 and 56.
    std::vector<BYTE> good;
    ASSERT_TRUE(BuildSlideDataHeader({8, 8}, 1000, 0, 0, &good));
    for (int i = 0; i < 2; ++i) {
        const BYTE jpeg[8] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0xFF, 0xD9};
        good.insert(good.end(), jpeg, jpeg + 8);
    }
    const tagSlideDataHeader* h = nullptr;
    ASSERT_TRUE(SlideDataCheck(good.data(), good.size(), &h));
    // Takes the vector by value, so each case changes its own copy and good stays whole for the
    // next.
    auto patch = [](std::vector<BYTE> v, size_t at, DWORD value) {
        memcpy(&v[at], &value, 4);
        return v;
    };
    struct Case {
        const char* what;
        std::vector<BYTE> data;
        bool header;
        int pictures;
    };
    std::vector<BYTE> notJpeg = good;
    notJpeg[48] = 'G';
    // Patched places: 0 magic, 4 header size, 20 count, 32 the first picture's offset, 40 and 44
    // the second's offset and length. Length 9 at 56 ends at 65, one byte past the file. The huge
    // count times 8 does not fit in 32 bits, so a size check made there would be misled. A bad
    // header refuses the file, a bad entry costs one picture.
    const Case cases[] = {
        {"good", good, true, 2},
        {"truncated header", std::vector<BYTE>(good.begin(), good.begin() + 20), false, 0},
        {"bad magic", patch(good, 0, 0x64696C73 + 1), false, 0},
        {"huge count", patch(good, 20, 0x7FFFFFFF), false, 0},
        {"count 0", patch(good, 20, 0), false, 0},
        {"header size off", patch(good, 4, 40), false, 0},
        {"offset past the end", patch(good, 32, 0xFFFFFFF0), true, 1},
        {"length past the end", patch(good, 44, 9), true, 1},
        {"offset in the header", patch(good, 40, 8), true, 1},
        {"not JPEG", notJpeg, true, 1},
        {"cut short", std::vector<BYTE>(good.begin(), good.end() - 4), true, 1},
    };
    for (const Case& c : cases) {
        // Each case in memory of exactly its size, so a read past it shows.
        std::vector<BYTE> copy(c.data);
        const tagSlideDataHeader* head = nullptr;
        EXPECT_EQ(SlideDataCheck(copy.data(), copy.size(), &head), c.header) << c.what;
        int usable = 0;
        // The test of head keeps the loop from running when the header was refused and no pointer
        // was given.
        for (DWORD i = 0; head && i < head->dwCount; ++i)
            usable += SlideDataPicture(copy.data(), copy.size(), head, i, nullptr) != nullptr;
        EXPECT_EQ(usable, c.pictures) << c.what;
    }
}

TEST(Exports, SystemIniRewrite)
{
    const std::string L = "scrnsave.exe=C:\\USERS\\ME\\SLIDES~1\\LUMETR~1.SCR";
    // The new line takes the place of the first old one in [boot], and further old ones are
    // dropped. Without an old one it goes right after the header, and without [boot] a new section
    // is added at the end. The same key in other sections stays. Line ends of each kind come out
    // as CR LF, and a last line without one gets it.
    const struct {
        const char* what;
        const char* in;
        std::string out;
    } rows[] = {
        {"no [boot]", "[386Enh]\r\nx=1\r\n", "[386Enh]\r\nx=1\r\n[boot]\r\n" + L + "\r\n"},
        {"empty file", "", "[boot]\r\n" + L + "\r\n"},
        {"no final line break", "[386Enh]\r\nx=1", "[386Enh]\r\nx=1\r\n[boot]\r\n" + L + "\r\n"},
        {"old line in any case replaced", "[boot]\r\nshell=a\r\nSCRNSAVE.EXE=C:\\OLD.SCR\r\nb=2\r\n",
         "[boot]\r\nshell=a\r\n" + L + "\r\nb=2\r\n"},
        {"blank lines before the old line", "[boot]\r\n\r\n\r\nscrnsave.exe=old\r\n[x]\r\n",
         "[boot]\r\n\r\n\r\n" + L + "\r\n[x]\r\n"},
        {"none in [boot]: after the header", "[boot]\r\nshell=a\r\n\r\n[drivers]\r\nscrnsave.exe=keep\r\n",
         "[boot]\r\n" + L + "\r\nshell=a\r\n\r\n[drivers]\r\nscrnsave.exe=keep\r\n"},
        {"two old lines: one left", "[boot]\nscrnsave.exe=a\nscrnsave.exe = b\n", "[boot]\r\n" + L + "\r\n"},
        {"CR-only lines", "[boot]\rshell=a\rscrnsave.exe=old\r[x]\ry=1", "[boot]\r\nshell=a\r\n" + L + "\r\n[x]\r\ny=1\r\n"},
        {"[Boot] header", "[Boot]\r\nscrnsave.exe=old\r\n", "[Boot]\r\n" + L + "\r\n"},
        {"[boot.description] is another section", "[boot.description]\r\nscrnsave.exe=x\r\n",
         "[boot.description]\r\nscrnsave.exe=x\r\n[boot]\r\n" + L + "\r\n"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(RewriteSystemIni(r.in, L), r.out) << r.what;
}

} // namespace
