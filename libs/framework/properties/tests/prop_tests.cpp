// The property dialog's texts (Exif dates, sizes, album locations), the
// linked-sound path, the writability test and the movie creation-date
// patch on atom layouts built here and on a movie made by ffmpeg.
#include <gtest/gtest.h>
#include <kemuifrw/properties.h>
#include <kemuifrw/global.h>
#include "album_ui.h"
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

TEST(PropertyTexts, ExifDates)
{
    // The test locale orders month-day-year with "/" and ":".
    struct Case {
        const char* text;
        const char* shown;
        int year;
    } cases[] = {
        {"2003:04:05 14:06:07", "04/05/2003 14:06:07", 2003},
        {"1965:12:31 23:59:59", "12/31/1965 23:59:59", 1965},   // outside 1970-2037, kept
        {"2040:01:02 00:00:00", "01/02/2040 00:00:00", 2040},
        {"0000:00:00 00:00:00", "", 0},
        {"2003-04-05 14:06:07", "", 0},
        {"2003:02:30 00:00:00", "", 0},
        {"2003:0", "", 0},
    };
    // Each date starts at 0.0. A readable text has to set the year, and a refused one has to leave
    // the 0.0 alone. "2003:02:30" has the right form but names no real day, so it is refused like
    // a malformed text.
    for (const Case& c : cases) {
        COleDateTime date(0.0);
        EXPECT_EQ(Str(KemExifDateToText(c.text, &date)), c.shown) << c.text;
        if (c.year)
            EXPECT_EQ(date.GetYear(), c.year) << c.text;
        else
            EXPECT_EQ((double)date, 0.0) << c.text;
    }
    // With null for both arguments the result is an empty text, and the missing date object must
    // not be written to.
    EXPECT_EQ(Str(KemExifDateToText(nullptr, nullptr)), "");
}

TEST(PropertyTexts, SizesAndLinkSounds)
{
    // Kilobytes are cut off, not rounded: 1023 * 1024 + 1023 is 1048575, one byte short of a
    // megabyte, and still reads "1023 KB". Megabytes are the largest unit, so 5 << 30 bytes become
    // 5120.00 MB.
    struct Size {
        ULONGLONG bytes;
        const char* text;
    } sizes[] = {{0, "0 KB"}, {1023 * 1024 + 1023, "1023 KB"}, {1024 * 1024, "1.00 MB"}, {5ull << 30, "5120.00 MB"}};
    for (const Size& s : sizes)
        EXPECT_EQ(Str(KemFileSizeText(s.bytes)), s.text);
    struct Sound {
        const char* path;
        const char* sound;
    } sounds[] = {
        {"C:\\p\\a.jpg", "C:\\p\\a.wav"},
        {"C:\\p.d\\a", "C:\\p.d\\a.wav"},   // a dot in a folder name is no extension
        {"C:\\p\\a.b.jpg", "C:\\p\\a.b.wav"},
    };
    for (const Sound& s : sounds)
        EXPECT_EQ(Str(KemLinkSoundCandidate(s.path)), s.sound);
}

TEST(PropertyTexts, ExifValueWords)
{
    // Eight bytes of character code come first, then the text. The two blanks at its end are
    // trimmed, and what follows the NUL is ignored. The -1 leaves out the terminator that the
    // compiler adds to the literal.
    const BYTE comment[] = "ASCII\0\0\0Hello world  \0junk";
    EXPECT_EQ(Str(KemExifUserCommentText(comment, sizeof comment - 1)), "Hello world");
    EXPECT_EQ(Str(KemExifUserCommentText(comment, 8)), "");   // the code alone
    // Ten bytes leave two after the code, so the text ends at the given length although no NUL has
    // been reached.
    EXPECT_EQ(Str(KemExifUserCommentText(comment, 10)), "He");
    // Four digits without a terminator being needed: two for the major number, two for the minor.
    // A last zero is dropped, so 0220 gives 2.2 and 0221 gives 2.21, but one minor digit stays, so
    // 0100 gives 1.0. A character that is no digit empties the text.
    const BYTE v220[] = "0220", v221[] = "0221", v100[] = "0100", bad[] = "02x0";
    EXPECT_EQ(Str(KemExifVersionText(v220)), "2.2");
    EXPECT_EQ(Str(KemExifVersionText(v221)), "2.21");
    EXPECT_EQ(Str(KemExifVersionText(v100)), "1.0");
    EXPECT_EQ(Str(KemExifVersionText(bad)), "");
    // The value is a set of bits. 0x5F is 0101 1111: bit 0 says fired, bits 1 and 2 the detected
    // return light, bits 3 and 4 auto mode, bit 6 red-eye reduction. 0x19 has just bit 0 and the
    // auto pair, and 0x20 is bit 5 alone.
    struct Flash {
        DWORD value;
        const char* text;
    } flashes[] = {
        {0x19, "Flash fired, Auto mode"},
        {0x20, "No flash function"},
        {0x5F, "Flash fired, Auto mode, Red-eye reduction supported, Strobe return light detected"},
        {0x00, "Flash did not fire"},
    };
    for (const Flash& f : flashes)
        EXPECT_EQ(Str(KemExifFlashText(f.value)), f.text) << f.value;
    // 255 has a word of its own, while a value without one, such as 7, is shown as its number.
    EXPECT_EQ(Str(KemExifEnumText(0x9207, 255)), "other");
    EXPECT_EQ(Str(KemExifEnumText(0x9207, 7)), "7");
    EXPECT_EQ(Str(KemExifEnumText(0xA408, 2)), "Hard");
}

TEST(PropertyTexts, ExifSummary)
{
    // Builds an item of type 5 with one numerator and denominator pair, as the summary would get
    // it from a picture.
    auto rational = [](DWORD n, DWORD d) {
        PLGIIP_EXIFINFO e = {};
        e.dwType = 5;
        e.dwCount = 1;
        e.value.dw[0] = n;
        e.value.dw[1] = d;
        return e;
    };
    // Type 3 is a 16-bit value, so it goes into the first word and anything above 65535 would be
    // cut off.
    auto integer = [](DWORD v) {
        PLGIIP_EXIFINFO e = {};
        e.dwType = 3;
        e.dwCount = 1;
        e.value.w[0] = (WORD)v;
        return e;
    };
    // The -3 is stored as 0xFFFFFFFD under the unsigned type, so the summary has to read this item
    // as signed to show -0.3. The 38 mm come from 5.8 * (2000000 / 300000) = 38.67 with the
    // fraction cut off.
    std::map<DWORD, PLGIIP_EXIFINFO> items = {
        {0x8822, integer(2)},
        {0x829D, rational(28, 10)},
        {0x829A, rational(1, 125)},
        {0x9204, rational((DWORD)-3, 10)},
        {0x8827, integer(200)},
        // Raw numbers whose 32-bit product overflows.
        {0x920A, rational(5800000, 1000000)},
        {0x0205, rational(2000000, 300000)},
        {0xA404, rational(2, 1)},
        {0x9209, integer(0x19)},
        {0x0202, integer(0)},
    };
    // The lookup holds items by reference, so the changes made to the map further down reach the
    // next summary. It returns false for a missing tag and then leaves the output untouched.
    auto source = [&](DWORD tag, PLGIIP_EXIFINFO* e) {
        auto it = items.find(tag);
        if (it == items.end())
            return false;
        *e = it->second;
        e->dwTag = tag;
        return true;
    };
    CString rows[8];
    KemExifSummary(source, rows);
    // Times below a second are written as a fraction, so 1/125 gives "1/125.0 sec", while 2/1
    // below gives "2.0 sec". For the flash only On or Off remains, and 0x19 has its fired bit set.
    const char* expected[] = {"2", "F2.8", "1/125.0 sec", "-0.3", "200", "38 mm  ( Digital Zoom : 2.0 )", "On", "Off"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Str(rows[i]), expected[i]) << i;
    items[0x829A] = rational(2, 1);
    items[0x829D] = rational(28, 0);   // a zero denominator leaves the row empty
    items.erase(0x0205);               // no maker note: the file's 35 mm figure
    items.erase(0xA404);
    items[0xA405] = integer(35);
    // The same rows are passed in again, still holding the earlier texts. The empty aperture row
    // therefore also shows that the old "F2.8" was cleared. The focal length 0x920A is still in
    // the map, so "35 mm" shows that the 35 mm figure goes before it.
    KemExifSummary(source, rows);
    EXPECT_EQ(Str(rows[2]), "2.0 sec");
    EXPECT_EQ(Str(rows[1]), "");
    EXPECT_EQ(Str(rows[5]), "35 mm");
    items.erase(0xA405);               // nothing about the frame: the lens's own
    KemExifSummary(source, rows);
    EXPECT_EQ(Str(rows[5]), "5.8 mm");
    items.erase(0x920A);
    KemExifSummary(source, rows);
    EXPECT_EQ(Str(rows[5]), "");
    // Without a source the rows still have to be emptied: the first one held "2" until now.
    KemExifSummary(nullptr, rows);
    EXPECT_EQ(Str(rows[0]), "");
}

struct PropertyFiles : ::testing::Test {
    AlbumEnv env;
    void SetUp() override { env.Open(); }
    void TearDown() override { env.Close(); }
};

TEST_F(PropertyFiles, WritabilityNeverTouchesTheFile)
{
    env.File("a.jpg", "picture bytes");
    std::string path = env.Path("a.jpg");
    // Starts as TRUE so that the FALSE checked below must have been written by the call.
    BOOL readOnly = TRUE;
    EXPECT_TRUE(KemIsFileWritable(path.c_str(), &readOnly));
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(env.Read("a.jpg"), "picture bytes");
    // Share mode 0 shuts out every other open while the handle lives, which is the sharing
    // violation the call has to report. The output pointer may be null.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(KemIsFileWritable(path.c_str(), nullptr));
    CloseHandle(held);
    EXPECT_EQ(env.Read("a.jpg"), "picture bytes");
    env.File("r.jpg", "ro", FILE_ATTRIBUTE_READONLY);
    // Only the flag is checked for a read-only file; the return value is left open.
    KemIsFileWritable(env.Path("r.jpg").c_str(), &readOnly);
    EXPECT_TRUE(readOnly);
    // The double negation means that a missing file counts as writable, since FALSE stands for a
    // file that somebody else holds open.
    EXPECT_FALSE(KemIsFileWritable(env.Path("missing.jpg").c_str(), nullptr) == FALSE);   // not a sharing violation
}

TEST_F(PropertyFiles, LocationNamesAlbumsOnly)
{
    env.Group("Family", {"Trip"});
    env.File(env.albums + "\\Family\\Trip\\a.jpg");
    env.Folder("plain");
    env.File("plain\\b.jpg");
    // With 0 an album picture is located by its group and album names under "My Albums". With 1,
    // set further down, the same picture shows its real folder. The plain folder is no album and
    // shows its path even under 0.
    KemSetAlbumValue("AlbumType", (DWORD)0);
    EXPECT_EQ(Str(KemFileLocationText((env.albums + "\\Family\\Trip\\a.jpg").c_str())), "My Albums\\Family\\Trip");
    EXPECT_EQ(Str(KemFileLocationText(env.Path("plain\\b.jpg").c_str())), env.Path("plain"));
    KemSetAlbumValue("AlbumType", (DWORD)1);
    EXPECT_EQ(Str(KemFileLocationText((env.albums + "\\Family\\Trip\\a.jpg").c_str())), env.albums + "\\Family\\Trip");
}

// Atom builders.
std::string Be(unsigned long long v, int n)
{
    // Filled from the last byte to the first, so the most significant byte comes first: Be(258, 4)
    // gives 00 00 01 02. Bits that don't fit into n bytes are dropped.
    std::string s(n, '\0');
    for (int i = n - 1; i >= 0; --i, v >>= 8)
        s[i] = (char)(v & 0xFF);
    return s;
}
// The size counts the eight header bytes too, so an empty "trak" is written with size 8.
std::string AtomOf(const char* type, const std::string& body) { return Be(body.size() + 8, 4) + type + body; }
std::string Mvhd(int version)
{
    // One version byte and three zero bytes come before the creation time 111 and the second time
    // 222, which take 8 bytes each in version 1 and 4 otherwise. The creation time thus lies 12
    // bytes into the atom. The distinct 222 and the 0x55 filler make a write at a wrong place
    // visible.
    std::string body(1, (char)version);
    body += std::string(3, '\0');
    body += version == 1 ? Be(111, 8) + Be(222, 8) : Be(111, 4) + Be(222, 4);
    body += std::string(80, '\x55');
    return AtomOf("mvhd", body);
}

// Returns the whole file, or an empty string if it can't be opened, which is why the fixtures are
// checked for being empty before use.
std::string Load(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
void Save(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Seconds from 1904-01-01 to 2003-04-05 12:00:00 wall-clock, and to a
// summer date of the same year.
const unsigned long long kApril = 3132388800ull;
// The two differ by 8467200, exactly 98 days of 86400 seconds, so no daylight-saving hour may slip
// into the July value.
const unsigned long long kJuly = 3140856000ull;

TEST_F(PropertyFiles, MovieCreationDateLayouts)
{
    std::string mdat = AtomOf("mdat", std::string(40, 'm'));
    // A size field of 1 means that the real size follows the type in 8 bytes. It counts the 16
    // header bytes and the 8 of the body, 24 in all, and has to be used to find the moov behind
    // it.
    std::string big = Be(1, 4) + "wide" + Be(16 + 8, 8) + std::string(8, 'w');   // 64-bit size
    struct Case {
        const char* name;
        std::string file;
        const char* date;
        bool ok;
        // Without an atom in front it is 20: 8 for the moov header, 8 for the mvhd header and 4
        // for version and flags. The 48 bytes of mdat move it to 68.
        size_t at;   // offset of the creation time
        int bytes;
        // For 2050 this is 4607452800, more than the 4294967295 that four bytes can hold. So
        // version 0 has to refuse that date while version 1 takes it.
        unsigned long long value;
    } cases[] = {
        {"v0 first", AtomOf("moov", Mvhd(0)), "2003:04:05 12:00:00", true, 20, 4, kApril},
        {"mdat first", mdat + AtomOf("moov", Mvhd(0)), "2003:07:12 12:00:00", true, mdat.size() + 20, 4, kJuly},
        {"64-bit size", big + AtomOf("moov", Mvhd(1)), "2003:04:05 12:00:00", true, big.size() + 20, 8, kApril},
        {"to the end", mdat + Be(0, 4) + "moov" + Mvhd(1), "1960:01:01 00:00:00", true, mdat.size() + 20, 8,
         1767225600ull},
        {"v0 after 2040", AtomOf("moov", Mvhd(0)), "2050:01:01 00:00:00", false, 0, 0, 0},
        {"v1 after 2040", AtomOf("moov", Mvhd(1)), "2050:01:01 00:00:00", true, 20, 8, 4607452800ull},
        {"other first child", AtomOf("moov", AtomOf("trak", "") + Mvhd(0)), "2003:04:05 12:00:00", false, 0, 0, 0},
        {"size below 8", Be(4, 4) + "free" + AtomOf("moov", Mvhd(0)), "2003:04:05 12:00:00", false, 0, 0, 0},
        {"size past the end", Be(1000, 4) + "moov" + Mvhd(0), "2003:04:05 12:00:00", false, 0, 0, 0},
        {"mvhd cut short", AtomOf("moov", Be(10, 4) + "mvhd" + std::string(2, '\0')), "2003:04:05 12:00:00", false, 0, 0,
         0},
        {"bad date", AtomOf("moov", Mvhd(0)), "2003-04-05", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::string path = env.Path("m.mov");
        Save(path, c.file);
        EXPECT_EQ(KemPatchMovieCreationDate(path.c_str(), c.date) != FALSE, c.ok) << c.name;
        // The expected file is the original with just the creation time replaced. For a refused
        // case it is the original itself, so a failure may not leave half a change behind.
        std::string expected = c.file;
        if (c.ok)
            expected.replace(c.at, c.bytes, Be(c.value, c.bytes));
        EXPECT_EQ(Load(path), expected) << c.name;   // nothing else changed
    }
}

TEST_F(PropertyFiles, MovieMadeByFfmpeg)
{
    // The folder comes from a macro that the build has to define; the other fixtures are found
    // relative to the working directory.
    std::string source = std::string(PROPS_FIXTURES) + "/movie_mdat_first.mov";
    std::string original = Load(source);
    ASSERT_FALSE(original.empty());
    std::string path = env.Path("f.mov");
    Save(path, original);
    ASSERT_TRUE(KemPatchMovieCreationDate(path.c_str(), "2003:07:12 12:00:00"));
    std::string patched = Load(path);
    size_t moov = patched.find("moov"), mvhd = patched.find("mvhd");
    ASSERT_NE(moov, std::string::npos);
    // Eight bytes between the two type texts, four of "moov" and four for the size of the child,
    // mean that mvhd is the first child, the only place where the patch accepts it.
    ASSERT_EQ(mvhd, moov + 8);
    // Four type bytes and four of version and flags precede the time. ffmpeg wrote the short form
    // here, so four bytes are compared.
    EXPECT_EQ(patched.substr(mvhd + 8, 4), Be(kJuly, 4));
    // Putting the four old bytes back must restore the original, so the patch changed nothing
    // else.
    patched.replace(mvhd + 8, 4, original.substr(mvhd + 8, 4));
    EXPECT_EQ(patched, original);
    // Read back by ffprobe: a summer and a winter date.
    Save("..\\props_out\\summer.mov", Load(path));
    // Patches the file a second time, so an already changed date can be replaced as well.
    ASSERT_TRUE(KemPatchMovieCreationDate(path.c_str(), "2003:01:12 12:00:00"));
    Save("..\\props_out\\winter.mov", Load(path));
}

TEST_F(PropertyFiles, CommentAndDateThroughTheExportPlugin)
{
    std::string original = Load("..\\tagread2_fixtures\\exif_ii.jpg");
    ASSERT_FALSE(original.empty());
    std::string path = env.Path("p.jpg");
    Save(path, original);
    EXPECT_TRUE(KemWritePictureComment(path.c_str(), "Lake shore, evening"));
    EXPECT_TRUE(KemWritePictureDate(path.c_str(), "1965:07:12 18:30:05"));   // before 1970, kept
    // KemWritePictureDate wants exactly 19 characters. These 10 are refused before the picture is
    // opened, so the date written above stays.
    EXPECT_FALSE(KemWritePictureDate(path.c_str(), "1965:07:12"));
    Save("..\\props_out\\written.jpg", Load(path));
    // A file that is not a picture, or a picture without tags to carry, is
    // refused, left as it was, and the last error says why.
    env.File("n.jpg", "not a picture");
    // Cleared first, so that a value other than 0 can only come from the call below.
    SetLastError(0);
    EXPECT_FALSE(KemWritePictureComment(env.Path("n.jpg").c_str(), "x"));
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(env.Read("n.jpg"), "not a picture");
    std::string plain = env.Path("plain.jpg");
    Save(plain, Load("..\\tagread2_fixtures\\jfif_plain.jpg"));
    // Both writers run through the same helper, so both have to give the same error. The date has
    // its 19 characters and gets past the length check, which leaves the missing tags as the
    // cause.
    for (bool date : {false, true}) {
        SetLastError(0);
        EXPECT_FALSE(date ? KemWritePictureDate(plain.c_str(), "2003:07:12 18:30:05")
                          : KemWritePictureComment(plain.c_str(), "x"));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
    }
    // Compared once after both refused writes, so neither may have touched the picture.
    EXPECT_EQ(Load(plain), Load("..\\tagread2_fixtures\\jfif_plain.jpg"));
}

// A picture on T:, the 4 MB memory volume of the test prefix, filled up
// behind it; null when T: is no such volume here.
struct FullVolume {
    std::string folder, picture, filler;
    // Turns true only at the end of the constructor. Until then the test has to skip, whatever the
    // early return was.
    bool ready = false;
    explicit FullVolume(const std::string& source)
    {
        ULARGE_INTEGER free, total;
        // 8 << 20 is 8 MB. A larger T: is taken for a real drive and left alone, as filling it up
        // would harm whoever uses it.
        if (!GetDiskFreeSpaceExA("T:\\", &free, &total, nullptr) || total.QuadPart > (8u << 20))
            return;
        // The process id keeps runs at the same time from sharing a folder or a filler.
        folder = "T:\\props-" + std::to_string(GetCurrentProcessId());
        picture = folder + "\\shot.jpg";
        filler = "T:\\props-filler-" + std::to_string(GetCurrentProcessId()) + ".bin";
        CreateDirectoryA(folder.c_str(), nullptr);
        // The picture has to be written before the filler, since afterwards there is no room for
        // it.
        Save(picture, source);
        HANDLE h = CreateFileA(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return;
        std::vector<char> zeros(4096);
        DWORD wrote = 0;
        // Fills the volume in 4096-byte blocks until a write fails or takes nothing. The halving
        // sizes from 2048 down to 1 then use up what is smaller than a block, so not even a short
        // temporary file fits.
        while (WriteFile(h, zeros.data(), (DWORD)zeros.size(), &wrote, nullptr) && wrote > 0) {
        }
        for (DWORD n = 2048; n > 0; n /= 2)
            while (WriteFile(h, zeros.data(), n, &wrote, nullptr) && wrote > 0) {
            }
        CloseHandle(h);
        // Reading the picture back shows that it was stored in full; a volume that was nearly full
        // before leaves ready false.
        ready = Load(picture) == source;
    }
    // The picture goes before its folder, because RemoveDirectory takes only empty folders. After
    // the first early return the names are empty and the calls simply fail.
    ~FullVolume()
    {
        DeleteFileA(filler.c_str());
        DeleteFileA(picture.c_str());
        RemoveDirectoryA(folder.c_str());
    }
};

TEST_F(PropertyFiles, AFullDiskSaysSoAndKeepsThePicture)
{
    std::string original = Load("..\\tagread2_fixtures\\exif_ii.jpg");
    ASSERT_FALSE(original.empty());
    // Declared in the test's own scope, so the filler is deleted on every way out, the skip
    // included.
    FullVolume volume(original);
    if (!volume.ready)
        GTEST_SKIP() << "T: is not the 4 MB volume here";
    // Reset before each writer, so that the second disk-full error can't be left over from the
    // first.
    SetLastError(0);
    EXPECT_FALSE(KemWritePictureComment(volume.picture.c_str(), "Lake shore, evening"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
    SetLastError(0);
    EXPECT_FALSE(KemWritePictureDate(volume.picture.c_str(), "2003:07:12 18:30:05"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
    EXPECT_EQ(Load(volume.picture), original);
    // No temporary file is left beside it.
    WIN32_FIND_DATAA fd;
    // Finding nothing is the success here: the search then returns INVALID_HANDLE_VALUE. The name
    // in fd is printed only when a file was found.
    HANDLE find = FindFirstFileA((volume.folder + "\\*.tmp").c_str(), &fd);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE) << fd.cFileName;
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
}

} // namespace

namespace {

// Report rows as "label<TAB>value" lines, for exiftool to check.
void DumpReport(const std::string& file, const std::string& out)
{
    // The two arrays run in parallel: the value at an index belongs to the label at the same
    // index.
    CStringArray labels, values;
    EXPECT_TRUE(KemExifReport(file.c_str(), labels, values)) << file;
    std::string text;
    for (INT_PTR i = 0; i < labels.GetSize(); ++i)
        text += Str(labels[i]) + "\t" + Str(values[i]) + "\n";
    Save(out, text);
}

TEST_F(PropertyFiles, DetailReport)
{
    // These reports are only written out here; the one check made on them is that each file gives
    // a report at all.
    for (const char* name : {"exif_ii", "exif_mm", "exiftool_mm", "exif_badnote", "exif_noifd1"})
        DumpReport(std::string("..\\tagread2_fixtures\\") + name + ".jpg",
                   std::string("..\\props_out\\") + name + ".report");
    CStringArray labels, values;
    // Looking up a missing label adds an empty text, so a row the report lacks fails its
    // comparison instead of crashing. If a label occurs twice, the later value stays.
    std::map<std::string, std::string> rows;
    // The report of a file as label -> value.
    auto read = [&](const std::string& file) {
        // Emptied first, so that a row of the file read before can't satisfy a check on this one.
        rows.clear();
        bool ok = KemExifReport(file.c_str(), labels, values) != FALSE;
        for (INT_PTR i = 0; i < labels.GetSize(); ++i)
            rows[Str(labels[i])] = Str(values[i]);
        return ok;
    };
    ASSERT_TRUE(read("..\\tagread2_fixtures\\exif_ii.jpg"));
    EXPECT_EQ(rows["Exif version"], "2.2");
    EXPECT_EQ(rows["Supported Flashpix version"], "1.0");
    EXPECT_EQ(rows["Metering mode"], "Pattern");
    EXPECT_EQ(rows["User comments"], "fixture comment");
    EXPECT_EQ(rows["Flash"], "Flash did not fire, Compulsory flash suppression");
    EXPECT_FALSE(KemExifReport(env.Path("none.jpg").c_str(), labels, values));

    // A little-endian TIFF whose UserComment claims far more bytes than the
    // file holds, and an entry of a wrong type: what is there is shown.
    std::string t = std::string("II*\0", 4) + std::string("\x08\0\0\0", 4);
    // The counterpart of Be for TIFF, lowest byte first: le(38, 4) gives 26 00 00 00 in hex.
    auto le = [](unsigned v, int n) {
        std::string b;
        for (int i = 0; i < n; ++i)
            b += (char)((v >> (8 * i)) & 0xFF);
        return b;
    };
    // IFD0 at 8: two entries, Make (ASCII) and the Exif pointer -> 38.
    t += le(2, 2) + le(0x010F, 2) + le(2, 2) + le(4, 4) + std::string("Abc\0", 4);
    // The directory takes 2 + 2 * 12 + 4 = 30 bytes, so from 8 it ends at 38, where the pointer
    // leads. The closing zero says that no further directory follows.
    t += le(0x8769, 2) + le(4, 2) + le(1, 4) + le(38, 4) + le(0, 4);
    // Exif IFD at 38: UserComment with a huge count -> 68, Flash as ASCII.
    t += le(2, 2) + le(0x9286, 2) + le(7, 2) + le(0xFFFFFF00u, 4) + le(68, 4);
    // The offset 5000 lies far behind the end of the 84-byte file, so following this entry would
    // read outside it.
    t += le(0x9209, 2) + le(2, 2) + le(0x7FFFFFFF, 4) + le(5000, 4) + le(0, 4);
    // Placed at 38 + 30 = 68 as the last 16 bytes: eight of code and eight of text. No NUL
    // follows, so the reader has to stop at the end of the file and not at the claimed count.
    t += std::string("ASCII\0\0\0Hi there", 16);
    std::string path = env.Path("hostile.tif");
    Save(path, t);
    ASSERT_TRUE(read(path));
    EXPECT_EQ(rows["Image input equipment manufacturer"], "Abc");
    EXPECT_EQ(rows["User comments"], "Hi there");

    // An exposure stored unreduced and the widest aperture in APEX units:
    // shown as 1/75 and as the f-number.
    t = std::string("II*\0", 4) + le(8, 4) + le(1, 2) + le(0x8769, 2) + le(4, 2) + le(1, 4) + le(26, 4) + le(0, 4);
    // The first directory has one entry and ends at 8 + 18 = 26. This one has three, 2 + 36 + 4 =
    // 42 bytes, and ends at 68, where the values start, 8 bytes each: 68, 76 and 84.
    t += le(3, 2) + le(0x829A, 2) + le(5, 2) + le(1, 4) + le(68, 4) + le(0x9205, 2) + le(5, 2) + le(1, 4) + le(76, 4);
    t += le(0x920A, 2) + le(5, 2) + le(1, 4) + le(84, 4) + le(0, 4);
    // 4/300 reduces to 1/75. The aperture 2.9 is turned into an f-number by 2 to the power of 2.9
    // / 2, about 2.73, shown as F2.7. 63/10 gives the 6.30 mm.
    t += le(4, 4) + le(300, 4) + le(29, 4) + le(10, 4) + le(63, 4) + le(10, 4);
    Save(path, t);
    ASSERT_TRUE(read(path));
    EXPECT_EQ(rows["Exposure time"], "1/75sec");
    EXPECT_EQ(rows["Maximum lens aperture"], "F2.7");
    EXPECT_EQ(rows["Lens focal length"], "6.30 mm");
}

} // namespace

namespace {

struct PropertyDialog : AlbumWindowTest {
    void SetUp() override { OpenWorld(640, 480); }
};

TEST_F(PropertyDialog, GeneralAndDetailPagesAndTheComment)
{
    env.Folder("p");
    std::string path = env.Path("p\\shot.jpg");
    Save(path, Load("..\\tagread2_fixtures\\exif_ii.jpg"));
    CKemPropertyDlg dlg(frame);
    CString shown;
    WhenDialogShows([&](HWND d) {
        // The old comment is read before it is overwritten; it is compared after the dialog has
        // closed.
        dlg.m_pGeneral->m_wndComment.GetWindowText(shown);
        dlg.m_pGeneral->m_wndComment.SetWindowText("Harbour at dawn");
        SaveScreen(d, "props-general");
        // The General page draws the picture's name itself; the Detail page
        // holds the report of every item.
        EXPECT_EQ(dlg.m_pPage, dlg.m_pGeneral);
        EXPECT_FALSE(dlg.m_pGeneral->DrawsHeader());
        // Page 2 is the Detail page, and it stays in front until OK is pressed. The comment typed
        // on the General page must be saved although that page is no longer the current one.
        dlg.ShowPage(2);
        EXPECT_EQ(dlg.m_pPage, dlg.m_pDetail);
        EXPECT_EQ(dlg.m_pDetail->m_labels.GetSize(), 8);
        int rows = 0, columns = 0;
        dlg.m_pDetail->m_wndReport.GetSize(rows, columns);
        EXPECT_GT(rows, 0);
        SaveScreen(d, "props-detail");
        Press(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(CString(path.c_str())), IDOK);
    EXPECT_EQ(Str(shown), "fixture comment");
    CStringArray labels, values;
    ASSERT_TRUE(KemExifReport(path.c_str(), labels, values));
    // Without this flag a report that lacks the comment row would pass, as the comparison inside
    // the loop would never run.
    bool found = false;
    for (INT_PTR i = 0; i < labels.GetSize(); ++i)
        if (Str(labels[i]) == "User comments") {
            EXPECT_EQ(Str(values[i]), "Harbour at dawn");
            found = true;
        }
    EXPECT_TRUE(found);
    // A file no plug-in takes shows nothing.
    env.File("p\\x.zzz", "?");
    CKemPropertyDlg none(frame);
    // DoModal returns 0 at once, neither IDOK nor IDCANCEL. No callback is registered, so a dialog
    // that did appear would wait with nobody to close it.
    EXPECT_EQ(none.DoModal(CString(env.Path("p\\x.zzz").c_str())), 0);
}

// Answers the message boxes shown over the dialog d one after another,
// keeping their texts, until count were answered; then runs then.
void AnswerBoxes(HWND d, std::vector<std::string>& texts, size_t count, std::function<void()> then,
                 HWND last = nullptr)
{
    // Each watch catches one box, so the function registers itself again until count is reached.
    // The texts are held by reference and have to outlive the dialog; the rest is copied, because
    // this call has returned by the time the box appears.
    WhenDialogShows(
        [&texts, d, count, then, last](HWND box) {
            if (box == last) {      // the one answered is still closing
                AnswerBoxes(d, texts, count, then, last);
                return;
            }
            texts.push_back(DialogText(box));
            if (texts.size() == 1)
                SaveScreen(box, "props-disk-full");
            // The next watch is set before this box gets its OK, since the following box may come
            // up as soon as this one closes. This box is passed along so that it isn't counted
            // twice.
            if (texts.size() < count)
                AnswerBoxes(d, texts, count, then, box);
            else
                then();
            Press(box, IDOK);
        },
        d);
}

// A comment and a date that a full disk refuses: the system's disk-full
// message, then the page's own, and the dialog stays open.
TEST_F(PropertyDialog, AFullDiskShowsTheDiskFullMessage)
{
    std::string original = Load("..\\tagread2_fixtures\\exif_ii.jpg");
    FullVolume volume(original);
    if (!volume.ready)
        GTEST_SKIP() << "T: is not the 4 MB volume here";
    // The expected text is fetched from the system, so the comparison holds in any language of
    // Windows.
    const std::string full = Str(GetSystemErrMsg(ERROR_DISK_FULL));
    ASSERT_FALSE(full.empty());
    std::vector<std::string> comment, date;
    CKemPropertyDlg dlg(frame);
    CKemPropertyPage& page = *dlg.m_pGeneral;
    WhenDialogShows([&](HWND d) {
        page.m_wndComment.SetWindowText("Harbour at dawn");
        // Two boxes are expected, so the watch has to stand before OK starts the save. What is
        // passed as the last step runs while the second box is still open.
        AnswerBoxes(d, comment, 2, [&, d] {
            // The dialog stayed; the date next, through Modify and the
            // date dialog's OK.
            WhenDialogShows(
                [&, d](HWND dates) {
                    // The date dialog is named as the window to pass over, as it is still closing
                    // when the watch for the first box begins.
                    AnswerBoxes(d, date, 2, [d] { Press(d, IDCANCEL); }, dates);
                    Press(dates, IDOK);
                },
                d);
            // Posted and not sent: the second box is still waiting for its OK, and sending would
            // stay inside the date dialog before that OK could be pressed.
            page.PostMessage(WM_COMMAND, 10014);
        });
        Press(d, IDOK);
    });
    // IDCANCEL shows that the failed OK didn't close the dialog and that only the Cancel after the
    // fourth box did.
    EXPECT_EQ(dlg.DoModal(CString(volume.picture.c_str())), IDCANCEL);
    ASSERT_EQ(comment.size(), 2u);
    EXPECT_EQ(comment[0], full);
    EXPECT_EQ(comment[1], "Failed to save the comments.");
    ASSERT_EQ(date.size(), 2u);
    EXPECT_EQ(date[0], full);
    EXPECT_EQ(date[1], "Failed to change the shooting date.");
    EXPECT_EQ(Load(volume.picture), original);
}

} // namespace
