// Tag access in TIFF structures: key paths, value readers in both byte
// orders, value writing, the IFD walk, and damaged structures.
#include "testutil.h"
#include <algorithm>
#include <cmath>

using IIF_EXIF::tagIFDE;

namespace {

// Checks CTiffFormat's tag side against two fixture photographs and against small TIFF structures
// that TiffBlob builds in memory. A test gives the format a buffer, looks up an entry with a key
// path, then reads or writes the value through that entry pointer. The format works on the
// caller's bytes and keeps no copy, so the buffer has to stay alive and unmoved while the format
// and its entries are in use; ExifFile holds both together for that reason. TracedIfds records the
// walk as one IFD name per entry visited, which the tests on order, loops and damage compare.
struct ExifFile {
    std::vector<BYTE> data;
    CTiffFormat tiff;
    explicit ExifFile(const char* name) : data(ReadFixture(name))
    {
        CImgFormat(data.data(), data.size()).GetTiffFormat(tiff);
    }
};

// Numeric values come back with a space after each one, the last included, so expected texts such
// as "1/60 " end in a space while ASCII texts do not.
std::string Text(const CTiffFormat& t, const tagIFDE* e, BOOL quote = FALSE)
{
    CString s;
    return t.GetValueString(s, e, quote);
}

TEST(TiffTags, PathsInBothByteOrders)
{
    // The two fixtures carry the same tags in opposite byte orders, so one set of expected values
    // must hold for both.
    for (const char* name : { "exif_ii.jpg", "exif_mm.jpg" }) {
        SCOPED_TRACE(name);
        ExifFile f(name);
        EXPECT_EQ(!strcmp(name, "exif_ii.jpg"), !!f.tiff.IsIntel());
        const tagIFDE* e;
        // The keys before the last one name pointer entries to step through, and the last names
        // the entry wanted: 0x829A is looked up in the IFD that 0x8769 points to.
        ASSERT_EQ(S_OK, f.tiff.GetIFDEAddr(&e, Path({ 0x8769, 0x829A })));
        EXPECT_NEAR(1.0 / 60, f.tiff.GetValueFloat(e), 1e-12);
        EXPECT_EQ("1/60 ", Text(f.tiff, e));
        ASSERT_EQ(S_OK, f.tiff.GetIFDEAddr(&e, Path({ 0x0112 })));
        EXPECT_EQ(6, f.tiff.GetValueInteger(e));
        ASSERT_EQ(S_OK, f.tiff.GetIFDEAddr(&e, Path({ 0x8825, 0x0002 })));
        EXPECT_EQ("35/1 39/1 2950/100 ", Text(f.tiff, e));
        ASSERT_EQ(S_OK, f.tiff.GetIFDEAddr(&e, Path({ 0x8769, 0xA005, 0x0001 })));
        EXPECT_EQ("R98", Text(f.tiff, e));
        ASSERT_EQ(S_OK, f.tiff.GetIFDEAddr(&e, Path({ 0x8769, 0x927C, 0x1017 })));
        EXPECT_EQ("1 16384 ", Text(f.tiff, e));
        // IFDKEY_NEXTIFD is a step along the chain and not a tag, so 0x0202 is looked up in IFD1
        // here.
        ASSERT_EQ(S_OK, f.tiff.GetIFDEAddr(&e, Path({ IFDKEY_NEXTIFD, 0x0202 })));
        EXPECT_GT(f.tiff.GetValueInteger(e), 1000);
        ASSERT_EQ(S_OK, f.tiff.GetIFDEAddr(&e, Path({ 0x8769, 0x9204 })));
        EXPECT_EQ("-1/3 ", Text(f.tiff, e));
        EXPECT_NEAR(-1.0 / 3, f.tiff.GetValueFloat(e), 1e-12);
        ASSERT_EQ(S_OK, f.tiff.GetIFDEAddr(&e, Path({ 0x0110 })));
        EXPECT_EQ("\"KX-500 Zoom\"", Text(f.tiff, e, TRUE));
        EXPECT_EQ("KX-500 Zoom", Text(f.tiff, e, FALSE));
        void* data;
        EXPECT_EQ(S_OK, f.tiff.GetIFDEDataAddr(&data, e));
        // 12 bytes take in the 11 characters and the terminating zero.
        EXPECT_EQ(0, memcmp(data, "KX-500 Zoom", 12));

        EXPECT_EQ(E_FAIL, f.tiff.GetIFDEAddr(&e, Path({ 0x8769, 0x1234 })));
        // A failed lookup also clears the pointer, so the entry found before it cannot be used by
        // mistake.
        EXPECT_TRUE(e == NULL);
        // The chain has two IFDs, so the second step has nowhere to go.
        EXPECT_EQ(E_FAIL, f.tiff.GetIFDEAddr(&e, Path({ IFDKEY_NEXTIFD, IFDKEY_NEXTIFD, 0x0202 })));
        DWORD version;
        ASSERT_EQ(S_OK, f.tiff.GetExifVersion(&version));
        // The version is four characters with no terminating zero, hence memcmp over 4 bytes and
        // no string compare.
        EXPECT_EQ(0, memcmp(&version, "0220", 4));
    }
}

// Each field type's readers, on entries made for the purpose.
TEST(TiffTags, ValueReadersByType)
{
    for (bool intel : { true, false }) {
        SCOPED_TRACE(intel);
        TiffBlob b(intel);
        float f = 1.5f;
        DWORD fbits;
        // Copies the bit pattern of 1.5f, 0x3FC00000, so that the entry can be written as a plain
        // 32-bit value.
        memcpy(&fbits, &f, 4);
        b.SetIfd0(b.Ifd({
            E(1, 1, 1, { 200 }),                               // BYTE
            E(2, 6, 1, { 0xC8 }),                              // SBYTE
            E(3, 7, 4, { 1, 2, 3, 0 }),                        // UNDEFINED
            E(4, 8, 2, b.Words({ 0xFFFE, 5 }, 2)),             // SSHORT
            E(5, 9, 1, b.Words({ 0xFFFFFFF0 }, 4)),            // SLONG
            Raw(6, 11, 1, fbits),                              // FLOAT
            E(7, 4, 3, b.Words({ 7, 8, 4000000000u }, 4)),     // LONG out of line
            E(8, 2, 6, { 'a', 'b', 0, 'c', 'd', 0 }),          // ASCII with an inner zero
            E(9, 3, 0, {}),                                    // no values
        }));
        CTiffFormat t;
        ASSERT_EQ(S_OK, t.SetImgFormat(b.Data().data(), b.Data().size()));
        // Indexed by tag number, 1 to 9; slot 0 stays unused.
        const tagIFDE* e[10];
        for (int i = 1; i <= 9; i++)
            ASSERT_EQ(S_OK, t.GetIFDEAddr(&e[i], Path({ (DWORD)i })));
        EXPECT_EQ(200, t.GetValueInteger(e[1]));
        // 0xC8 is 200 unsigned; as a signed byte it is 200 - 256 = -56.
        EXPECT_EQ(-56, t.GetValueInteger(e[2]));
        EXPECT_EQ("0x01 0x02 0x03 0x00 ", Text(t, e[3]));
        // UNDEFINED has no integer reading: the result is 0 although the first byte is 1.
        EXPECT_EQ(0, t.GetValueInteger(e[3]));
        EXPECT_EQ(-2, t.GetValueInteger(e[4]));
        EXPECT_EQ("-2 5 ", Text(t, e[4]));
        EXPECT_EQ(-16, t.GetValueInteger(e[5]));
        char want[16];
        // A FLOAT is shown as its raw bits in hex, here "0x3fc00000", and the two checks below
        // expect no size and no number for it.
        sprintf(want, "0x%.8lx", (unsigned long)fbits);
        EXPECT_EQ(want, Text(t, e[6]));
        EXPECT_EQ(0, t.GetEntryValueSize(e[6]));
        EXPECT_EQ(0.0, t.GetValueFloat(e[6]));
        EXPECT_EQ("7 8 4000000000 ", Text(t, e[7]));
        // Three LONGs take 3 x 4 = 12 bytes, more than the 4 an entry can hold itself, so this
        // also covers values reached through an offset.
        EXPECT_EQ(12, t.GetEntryValueSize(e[7]));
        // The text ends at the first zero, although the count of 6 covers "cd" as well.
        EXPECT_EQ("ab", Text(t, e[8]));
        EXPECT_EQ("", Text(t, e[9]));
    }
}

TEST(TiffTags, ExifVersionIsTheSameInBothOrders)
{
    DWORD v[2];
    int i = 0;
    for (bool intel : { true, false }) {
        TiffBlob b(intel);
        DWORD exif = b.Ifd({ E(0x9000, 7, 4, { '0', '2', '1', '0' }) });
        b.SetIfd0(b.Ifd({ Raw(0x8769, 4, 1, exif) }));
        CTiffFormat t;
        t.SetImgFormat(b.Data().data(), b.Data().size());
        ASSERT_EQ(S_OK, t.GetExifVersion(&v[i++]));
    }
    // The DWORD holds the four characters as they lie in the file. Swapping it by byte order, like
    // a LONG, would make the two values differ.
    EXPECT_EQ(v[0], v[1]);
    EXPECT_EQ(0, memcmp(&v[0], "0210", 4));
}

// The maker note is followed only behind its own header ("NORVA" in any
// case and a nonzero word).
TEST(TiffTags, MakerNoteHeader)
{
    const struct { const char* head; WORD word; bool followed; } cases[] = {
        { "NORVA", 1, true }, { "norva", 1, true }, { "OTHER", 1, false }, { "NORVA", 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        TiffBlob b(true);
        // Six bytes are the five letters and their terminating zero. With the two-byte word after
        // them the header is 8 bytes long, and the note's IFD starts right behind it.
        std::vector<BYTE> note(c.head, c.head + 6);
        note.push_back((BYTE)c.word);
        note.push_back(0);
        // The note's IFD: one SHORT entry 0x0201 = 7.
        std::vector<BYTE> ifd = { 1, 0, 0x01, 0x02, 3, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0 };
        note.insert(note.end(), ifd.begin(), ifd.end());
        DWORD exif = b.Ifd({ E(0x927C, 7, (DWORD)note.size(), note) });
        b.SetIfd0(b.Ifd({ Raw(0x8769, 4, 1, exif) }));
        CTiffFormat t;
        t.SetImgFormat(b.Data().data(), b.Data().size());
        const tagIFDE* e;
        EXPECT_EQ(c.followed ? S_OK : E_FAIL, t.GetIFDEAddr(&e, Path({ 0x8769, 0x927C, 0x0201 })));
        int seen = 0;
        // The callback has no captures, so the counter travels through the const context pointer
        // and the const is cast away to raise it.
        t.TraceIFD([](const CTiffFormat*, tagIFDE*, const IIF_EXIF::KEYLIST& path, const void* ctx) {
            // The path names the IFD the entry is in, so this counts entries inside the maker
            // note. Its IFD has one entry, which gives 1 when it is followed.
            if (!path.empty() && path.back() == 0x927C)
                ++*(int*)const_cast<void*>(ctx);
            return 1;
        }, &seen);
        EXPECT_EQ(c.followed ? 1 : 0, seen);
    }
}

TEST(TiffTags, WritingValuesInPlace)
{
    TiffBlob b(false);
    b.SetIfd0(b.Ifd({ E(1, 3, 2, b.Words({ 0, 0 }, 2)), E(2, 2, 5, { 'x', 'x', 'x', 'x', 0 }),
                      E(3, 5, 1, b.Words({ 0, 0 }, 4)), E(4, 7, 4, { 0, 0, 0, 0 }) }));
    // Copied before the writes. The loop at the end compares 8 bytes of each entry (tag, type and
    // count) from offset 10, which is the 8-byte header plus the 2-byte entry count, in steps of
    // 12.
    std::vector<BYTE> before = b.Data();
    CTiffFormat t;
    t.SetImgFormat(b.Data().data(), b.Data().size());
    const tagIFDE *shorts, *ascii, *rational, *undef;
    t.GetIFDEAddr(&shorts, Path({ 1 }));
    t.GetIFDEAddr(&ascii, Path({ 2 }));
    t.GetIFDEAddr(&rational, Path({ 3 }));
    t.GetIFDEAddr(&undef, Path({ 4 }));
    // The entry's count of 2 limits the write: 3, 4 and 5 are dropped and do not run into the next
    // entry.
    t.SetValueString("1 2 3 4 5", shorts);
    EXPECT_EQ("1 2 ", Text(t, shorts));
    // The count of 5 includes the terminating zero, so four characters of the seven fit.
    t.SetValueString("abcdefg", ascii);
    EXPECT_EQ("abcd", Text(t, ascii));
    t.SetValueString("72/1", rational);
    EXPECT_EQ("72/1 ", Text(t, rational));
    // The prefix picks the base: 0x is hex and a leading 0 is octal, so 010 is stored as 8.
    t.SetValueString("0x30 0x32 0x31 010", undef);
    EXPECT_EQ("0x30 0x32 0x31 0x08 ", Text(t, undef));
    // Types and counts stay as they were.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(0, memcmp(&before[10 + 12 * i], &b.Data()[10 + 12 * i], 8));
}

// Lists the IFD name for each entry visited, so an IFD with five entries appears five times. A
// stopAt of 0 walks to the end; another value must not exceed the number of entries, or the check
// on the result fails.
std::vector<std::string> TracedIfds(const CTiffFormat& t, int stopAt = 0)
{
    struct Ctx { std::vector<std::string> names; int stopAt; } ctx{ {}, stopAt };
    int r = t.TraceIFD([](const CTiffFormat*, tagIFDE*, const IIF_EXIF::KEYLIST& path, const void* c) {
        Ctx* x = (Ctx*)const_cast<void*>(c);
        CString name;
        x->names.push_back(GetIFDNameString(name, path));
        // Returning 0 ends the walk. With stopAt 3 the first two calls return 1 and the third
        // returns 0, leaving three names.
        return (int)(x->stopAt == 0 || (int)x->names.size() < x->stopAt);
    }, &ctx);
    // TraceIFD reports 1 when the callback stopped it and 0 when it ran to the end.
    if (stopAt)
        EXPECT_EQ(1, r);
    else
        EXPECT_EQ(0, r);
    return ctx.names;
}

TEST(TiffTags, TraceVisitsEveryIfdInOrder)
{
    ExifFile f("exif_mm.jpg");
    std::vector<std::string> names = TracedIfds(f.tiff);
    std::vector<std::string> order;
    // Merges neighbouring repeats only, so a return to the parent after a sub-IFD still shows:
    // "Exif" stands before and after "MakerNote".
    for (const std::string& n : names)
        if (order.empty() || order.back() != n)
            order.push_back(n);
    std::vector<std::string> want = { "0th IFD", "Exif", "MakerNote", "Exif", "InterOpera", "0th IFD",
                                      "GPS", "1st IFD" };
    EXPECT_EQ(want, order);
    EXPECT_EQ(3u, TracedIfds(f.tiff, 3).size());
}

// An Exif pointer in IFD1 is reported but not followed; a chain that
// loops back and a sub-IFD that points at its parent end the walk.
TEST(TiffTags, LoopsAndStrayPointers)
{
    TiffBlob b(true);
    DWORD exif = b.Ifd({ E(0x9000, 7, 4, { '0', '2', '2', '0' }) });
    DWORD ifd1 = b.Ifd({ Raw(0x8769, 4, 1, exif) });
    DWORD ifd0 = b.Ifd({ E(0x0112, 3, 1, { 1, 0 }) }, ifd1);
    b.SetIfd0(ifd0);
    CTiffFormat t;
    t.SetImgFormat(b.Data().data(), b.Data().size());
    // One name per IFD, as each has one entry; the entry 0x9000 behind IFD1's pointer must not add
    // a third.
    EXPECT_EQ((std::vector<std::string>{ "0th IFD", "1st IFD" }), TracedIfds(t));

    // IFD1's next link back to IFD0, and an Exif pointer to IFD0 itself.
    TiffBlob loop(false);
    DWORD at = 8;
    // The next link is worked out ahead: this IFD starts at 8 and takes 2 bytes of count, 24 of
    // entries and 4 of link, so the second one lands at 38.
    DWORD first = loop.Ifd({ Raw(0x8769, 4, 1, at), Raw(0xA005, 4, 1, at) }, 8 + 2 + 24 + 4);
    loop.Ifd({ E(0x0112, 3, 1, { 0, 1 }) }, first);
    loop.SetIfd0(first);
    t.SetImgFormat(loop.Data().data(), loop.Data().size());
    // Two entries in IFD0 and one in IFD1, each visited once.
    EXPECT_EQ(3u, TracedIfds(t).size());
    const tagIFDE* e;
    // A lookup takes one step per key, so it ends with the path even where the pointers form a
    // loop.
    EXPECT_EQ(S_OK, t.GetIFDEAddr(&e, Path({ 0x8769, 0x8769, 0x8769, 0x8769 })));
    IIF_EXIF::KEYPATH many;
    for (int i = 0; i < 5001; i++)
        many.push(IFDKEY_NEXTIFD);
    // After an odd number of steps the path stands on IFD1, the one that has 0x0112; IFD0 does
    // not.
    many.push(0x0112);
    EXPECT_EQ(S_OK, t.GetIFDEAddr(&e, many));      // 5001 finite steps around the loop
}

// Offsets and counts that leave the data are refused, never followed.
TEST(TiffTags, OutOfRangeStructures)
{
    TiffBlob b(true);
    b.SetIfd0(b.Ifd({ Raw(1, 4, 3, 0x7FFFFFF0),            // values far past the end
                      Raw(2, 2, 0xFFFFFFFF, 0x10),         // a huge count
                      Raw(3, 5, 1, 0xFFFFFFFC),            // a rational at the last bytes of 4 GB
                      Raw(0x8769, 4, 1, 0x7FFFFFFF),       // an Exif IFD past the end
                      Raw(0x8825, 4, 1, 74) }));           // a GPS IFD of 65535 entries at the end
    // The GPS pointer above is written as 74, which is 8 + 2 + 5 x 12 + 4. The two bytes appended
    // next must land exactly there to be read as an entry count of 0xFFFF.
    ASSERT_EQ(74u, b.Data().size());
    b.Data().push_back(0xFF);
    b.Data().push_back(0xFF);
    CTiffFormat t;
    t.SetImgFormat(b.Data().data(), b.Data().size());
    const tagIFDE* e[4];
    for (int i = 1; i <= 3; i++)
        ASSERT_EQ(S_OK, t.GetIFDEAddr(&e[i], Path({ (DWORD)i })));
    void* p;
    EXPECT_EQ(0, t.GetValueInteger(e[1]));
    EXPECT_EQ("", Text(t, e[1]));
    EXPECT_EQ(E_FAIL, t.GetIFDEDataAddr(&p, e[1]));
    EXPECT_EQ("", Text(t, e[2]));
    EXPECT_EQ(E_FAIL, t.GetIFDEDataAddr(&p, e[2]));
    // 0xFFFFFFFC + 8 wraps to 4 in 32 bits, so a range check on that sum would wrongly accept the
    // offset.
    EXPECT_EQ(0.0, t.GetValueFloat(e[3]));
    // The values lie outside the data, so there is nothing to read back; the call just has to
    // return without writing there.
    t.SetValueString("1 2 3", e[1]);
    const tagIFDE* x;
    EXPECT_EQ(E_FAIL, t.GetIFDEAddr(&x, Path({ 0x8769, 0x9000 })));
    EXPECT_EQ(E_FAIL, t.GetIFDEAddr(&x, Path({ 0x8825, 0x0001 })));
    // The five entries of IFD0 itself; the two bad sub-IFDs add none.
    EXPECT_EQ(5u, TracedIfds(t).size());
    // The header's own IFD offset past the end.
    BYTE bad[] = { 'M', 'M', 0, 42, 0x7F, 0, 0, 0 };
    t.SetImgFormat(bad, sizeof(bad));
    EXPECT_EQ(E_FAIL, t.GetIFDEAddr(&x, Path({ 0x0112 })));
    EXPECT_TRUE(TracedIfds(t).empty());
}

// FLOAT values are 4 bytes and DOUBLE values 8, as for the writers and
// tagread: a DOUBLE whose last bytes leave the data is not there.
TEST(TiffTags, FloatAndDoubleValuesHaveTheirSize)
{
    TiffBlob b(true);
    b.SetIfd0(b.Ifd({ Raw(1, 12, 1, 0), Raw(2, 12, 1, 0), Raw(3, 11, 2, 0) }));
    DWORD end = (DWORD)b.Data().size();
    // The data grows to 50 + 12 = 62 bytes. This comes before the pointer into the buffer is
    // taken, since growing the vector may move it.
    b.Data().insert(b.Data().end(), 12, 0x40);
    // 1: a DOUBLE of which 4 bytes lie inside; 2: one wholly inside;
    // 3: two FLOATs wholly inside.
    BYTE* ifd = b.Data().data() + 8;
    // Here i counts from 0: skip the 2-byte count and i entries, then 8 bytes to the value field.
    // The offsets could not be given above because the end was not known until the IFD was built.
    auto setValue = [&](int i, DWORD v) { memcpy(ifd + 2 + 12 * i + 8, &v, 4); };
    setValue(0, end + 8);
    setValue(1, end);
    // Two FLOATs at 54 end at 62, exactly the end of the data, which must still be accepted.
    setValue(2, end + 4);
    CTiffFormat t;
    ASSERT_EQ(S_OK, t.SetImgFormat(b.Data().data(), b.Data().size()));
    const tagIFDE* e;
    void* p;
    ASSERT_EQ(S_OK, t.GetIFDEAddr(&e, Path({ 1 })));
    EXPECT_EQ(E_FAIL, t.GetIFDEDataAddr(&p, e));
    ASSERT_EQ(S_OK, t.GetIFDEAddr(&e, Path({ 2 })));
    ASSERT_EQ(S_OK, t.GetIFDEDataAddr(&p, e));
    // The address points into the caller's buffer, not to a copy.
    EXPECT_EQ((void*)(b.Data().data() + end), p);
    ASSERT_EQ(S_OK, t.GetIFDEAddr(&e, Path({ 3 })));
    EXPECT_EQ(S_OK, t.GetIFDEDataAddr(&p, e));
}

TEST(TiffTags, SetImgFormatRefusesOtherData)
{
    std::vector<BYTE> tif = ReadFixture("strips_ii.tif"), jpg = ReadFixture("exif_ii.jpg");
    CTiffFormat t;
    ASSERT_EQ(S_OK, t.SetImgFormat(tif.data(), tif.size()));
    // A refused buffer leaves the format on the one it had, as the header pointer shows.
    EXPECT_EQ(E_FAIL, t.SetImgFormat(jpg.data(), jpg.size()));
    EXPECT_EQ((const void*)tif.data(), (const void*)t.GetTiffHeader());
    CTiffFormat copy(t);
    EXPECT_EQ(t.GetDataSize(), copy.GetDataSize());
    EXPECT_EQ(t.IsIntel(), copy.IsIntel());
}

} // namespace
