// Atom containers, image effects and transitions through the public calls:
// containers against hand-written bytes and forged ones, each image effect
// against ImageMagick's rendering (within 1 in 255, borders included), the
// tone values of monochrome and sepia, transitions at both ends and in
// between, and the errors that leave the destination untouched.
#include <gtest/gtest.h>
#include <kemmovie.h>
#include "effect_helpers.h"
#include <guardedblock.h>
#include <mutate.h>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each test builds a description as container bytes, draws into offscreen worlds and compares
// pixels or result codes. Render carries most of them through the whole life of a sequence: image
// description, begin, sources, one frame, end. Tests that need a window, a DIB section, a time
// base or a call in the wrong state walk through those steps themselves. Worlds are read and
// written directly as four bytes a pixel in the order blue, green, red, alpha, while the fixture
// files hold red, green, blue. The fixture path is relative, so the working directory matters.
const std::string DIR = "fixtures\\kemmovie_effects\\";

// Owns one atom container for the length of a test, so that a failed ASSERT, which returns early,
// still disposes it.
struct Container {
    KemAtomContainer c = nullptr;
    // EXPECT and not ASSERT, because ASSERT returns from the function it stands in and a
    // constructor can't be left that way.
    Container() { EXPECT_EQ(KEMMOVIE_OK, KemNewAtomContainer(&c)); }
    ~Container() { KemDisposeAtomContainer(c); }
    // Appends a top-level atom with a 4-byte big-endian value; index 0 puts it after those already
    // there. A failed ASSERT leaves only this method, so the test itself goes on.
    void Long(const char* type, LONG id, DWORD value)
    {
        std::vector<BYTE> v = Be32(value);
        ASSERT_EQ(KEMMOVIE_OK, KemInsertChild(c, KEM_ATOM_CONTAINER, Four(type), id, 0, 4, v.data(), nullptr));
    }
    std::vector<BYTE> Bytes() const { return ContainerBytes(c); }
};

// One frame of an effect from the worlds given into dst; the result code.
KemMovieErr Render(const char* type, const std::vector<BYTE>& desc, World* a, World* b, World* dst,
                   LONGLONG step = 0, LONG steps = 1)
{
    // The description takes its size from dst, so a begin through this helper can't fail on a size
    // mismatch; tests of that case call KemBeginEffectSequence themselves.
    KemEffectImageDescription d;
    KemMovieErr err = KemMakeEffectImageDescription(Four(type), dst->width, dst->height, &d);
    if (err != KEMMOVIE_OK)
        return err;
    KemEffectSequence seq = nullptr;
    err = KemBeginEffectSequence(&d, desc.data(), (DWORD)desc.size(), dst->w, NULL, &seq);
    if (err != KEMMOVIE_OK)
        return err;
    // A null world is skipped, not reported: the frame call is then the one to answer
    // KEMMOVIE_NO_SOURCE, which StepsOutsideTheRangeFail relies on. The first error is kept and
    // stops the later steps.
    err = a ? KemSetEffectSourceGWorld(seq, KEM_EFFECT_SOURCE_A, a->w) : KEMMOVIE_OK;
    if (err == KEMMOVIE_OK && b)
        err = KemSetEffectSourceGWorld(seq, KEM_EFFECT_SOURCE_B, b->w);
    if (err == KEMMOVIE_OK) {
        KemFrameTimeRecord when = StepRecord(step, steps);
        err = KemDecompressEffectFrame(seq, nullptr, 0, &when);
    }
    // Reached by every path once the sequence exists, so a refused source or frame doesn't leak
    // it.
    KemEndEffectSequence(seq);
    return err;
}

// Binary mode matters on Windows, where text mode would turn CR LF pairs into LF and could stop at
// a 0x1A byte. A file that can't be opened gives an empty vector, not an error, so callers check
// the size.
std::vector<BYTE> ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Fills a world from packed top-down RGB with no row padding; rgb must hold at least width *
// height * 3 bytes. The fixtures carry no alpha, so each pixel is made opaque.
void LoadRgb(World* w, const std::vector<BYTE>& rgb)
{
    for (LONG y = 0; y < w->height; y++)
        for (LONG x = 0; x < w->width; x++) {
            // In a world 10 wide, pixel (2, 1) is number 12 and starts at byte 36.
            const BYTE* s = &rgb[(size_t)(y * w->width + x) * 3];
            BYTE* p = w->At(x, y);
            p[0] = s[2], p[1] = s[1], p[2] = s[0], p[3] = 255;
        }
}

// ---------------------------------------------------------------------------

TEST(AtomContainers, SlideDescriptionEqualsItsBytes)
{
    Container d;
    d.Long("what", 1, Four("slid"));
    d.Long("src ", 1, KEM_EFFECT_SOURCE_A);
    d.Long("src ", 2, KEM_EFFECT_SOURCE_B);
    // The angle is 16.16 fixed point: 90 << 16 is 0x005A0000, the last four bytes expected below.
    d.Long("angl", 1, 90 << 16);
    // Every size counts the atom's own 20-byte header. A leaf is 20 + 4 = 24, the root 20 + 4 * 24
    // = 116, and with the 12-byte container header the whole comes to 128 bytes.
    const BYTE want[] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                    // header, lock count 0
        0, 0, 0, 116, 's', 'e', 'a', 'n', 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0,  // root: 4 children
        0, 0, 0, 24, 'w', 'h', 'a', 't', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 's', 'l', 'i', 'd',
        0, 0, 0, 24, 's', 'r', 'c', ' ', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 's', 'r', 'c', 'A',
        0, 0, 0, 24, 's', 'r', 'c', ' ', 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 's', 'r', 'c', 'B',
        0, 0, 0, 24, 'a', 'n', 'g', 'l', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x5A, 0x00, 0x00,
    };
    EXPECT_EQ(std::vector<BYTE>(want, want + sizeof(want)), d.Bytes());
    EXPECT_EQ(sizeof(want), KemGetAtomContainerSize(d.c));

    // and read back from those bytes
    KemAtomContainer back = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewAtomContainerFromBytes(want, sizeof(want), &back));
    EXPECT_EQ(2, KemCountChildrenOfType(back, KEM_ATOM_CONTAINER, Four("src ")));
    // Type 0 matches children of every type, so this counts 'what', both 'src ' atoms and 'angl'.
    EXPECT_EQ(4, KemCountChildrenOfType(back, KEM_ATOM_CONTAINER, 0));
    KemAtom a = 0;
    short index = 0;
    ASSERT_EQ(KEMMOVIE_OK, KemFindChildByID(back, KEM_ATOM_CONTAINER, Four("src "), 2, &a, &index));
    // Indexes start at 1 and count within one type: the atom is third under the root but second
    // among the 'src ' atoms.
    EXPECT_EQ(2, index);
    // Zeroed, so that the two bytes copied below end as a C string.
    BYTE name[8] = {};
    DWORD len = 0;
    ASSERT_EQ(KEMMOVIE_OK, KemCopyAtomDataToPtr(back, a, 2, name, &len));
    EXPECT_EQ(4u, len);                                     // the full length, two bytes copied
    EXPECT_EQ(std::string("sr"), std::string((char*)name));
    KemDisposeAtomContainer(back);
}

TEST(AtomContainers, InsertPlacesFindsAndRefuses)
{
    Container d;
    KemAtom parent = 0, leaf = 0;
    // Without data an atom can take children, which is what lets the next insert nest inside it.
    ASSERT_EQ(KEMMOVIE_OK, KemInsertChild(d.c, KEM_ATOM_CONTAINER, Four("in  "), 1, 0, 0, nullptr, &parent));
    std::vector<BYTE> v = Be32(Four("vide"));
    ASSERT_EQ(KEMMOVIE_OK, KemInsertChild(d.c, parent, Four("ty  "), 1, 0, 4, v.data(), &leaf));
    // ids: 0 takes the lowest free one; a used id is refused
    LONG ids[] = {3, 0, 0};
    // Id 3 is taken as given, then the two zeros become 1 and 2. Index 0 appends each, so the
    // order is 3, 1, 2.
    for (LONG id : ids)
        ASSERT_EQ(KEMMOVIE_OK, KemInsertChild(d.c, KEM_ATOM_CONTAINER, Four("abcd"), id, 0, 0, nullptr, nullptr));
    EXPECT_EQ(KEMMOVIE_DUPLICATE_ATOM, KemInsertChild(d.c, KEM_ATOM_CONTAINER, Four("abcd"), 2, 0, 0, nullptr, nullptr));
    // index 1 puts an atom first among its type
    ASSERT_EQ(KEMMOVIE_OK, KemInsertChild(d.c, KEM_ATOM_CONTAINER, Four("abcd"), 9, 1, 0, nullptr, nullptr));
    LONG order[4];
    for (short i = 1; i <= 4; i++)
        ASSERT_EQ(KEMMOVIE_OK, KemFindChildByIndex(d.c, KEM_ATOM_CONTAINER, Four("abcd"), i, &order[i - 1], nullptr));
    // Id 9 went in at index 1 and moved the others back, so the order follows position and not id.
    EXPECT_EQ((std::vector<LONG>{9, 3, 1, 2}), std::vector<LONG>(order, order + 4));
    EXPECT_EQ(KEMMOVIE_BAD_ATOM, KemFindChildByIndex(d.c, KEM_ATOM_CONTAINER, Four("abcd"), 5, nullptr, nullptr));

    // the nested atom is still found (atoms move as others are inserted)
    ASSERT_EQ(KEMMOVIE_OK, KemFindChildByID(d.c, KEM_ATOM_CONTAINER, Four("in  "), 1, &parent, nullptr));
    // Both offsets are looked up again, parent first, because the inserts above may have moved the
    // atoms and the old values would no longer point at them.
    ASSERT_EQ(KEMMOVIE_OK, KemFindChildByIndex(d.c, parent, Four("ty  "), 1, nullptr, &leaf));
    BYTE got[4];
    DWORD len = 0;
    ASSERT_EQ(KEMMOVIE_OK, KemCopyAtomDataToPtr(d.c, leaf, 4, got, &len));
    EXPECT_EQ(v, std::vector<BYTE>(got, got + 4));

    // refusals
    EXPECT_EQ(KEMMOVIE_BAD_ATOM, KemInsertChild(d.c, leaf, Four("more"), 1, 0, 0, nullptr, nullptr));  // has data
    // An atom is named by its offset, so a value that doesn't fall on the start of one has to be
    // refused. The same goes for 7 in the next check.
    EXPECT_EQ(KEMMOVIE_BAD_ATOM, KemInsertChild(d.c, leaf + 1, Four("more"), 1, 0, 0, nullptr, nullptr));
    EXPECT_EQ(KEMMOVIE_BAD_ATOM, KemCountChildrenOfType(d.c, 7, 0));
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemCopyAtomDataToPtr(d.c, KEM_ATOM_CONTAINER, 0, nullptr, &len));
    ASSERT_EQ(KEMMOVIE_OK, KemLockAtomContainer(d.c));
    EXPECT_EQ(KEMMOVIE_CONTAINER_LOCKED, KemInsertChild(d.c, KEM_ATOM_CONTAINER, Four("late"), 1, 0, 0, nullptr, nullptr));
    ASSERT_EQ(KEMMOVIE_OK, KemUnlockAtomContainer(d.c));
    // Locks are counted, and the one lock has already been given back, so a second unlock has
    // nothing to release.
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemUnlockAtomContainer(d.c));
    // The insert refused under the lock now succeeds with the same id, which also shows that the
    // refusal left no half-made atom: that would give KEMMOVIE_DUPLICATE_ATOM.
    EXPECT_EQ(KEMMOVIE_OK, KemInsertChild(d.c, KEM_ATOM_CONTAINER, Four("late"), 1, 0, 0, nullptr, nullptr));

    // what was built reads back whole
    std::vector<BYTE> bytes = d.Bytes();
    KemAtomContainer back = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewAtomContainerFromBytes(bytes.data(), (DWORD)bytes.size(), &back));
    // One 'in  ', four 'abcd' and one 'late' make six; the nested 'ty  ' isn't counted, as only
    // direct children are.
    EXPECT_EQ(6, KemCountChildrenOfType(back, KEM_ATOM_CONTAINER, 0));
    KemDisposeAtomContainer(back);
}

TEST(AtomContainers, ForgedBytesFailWithoutReadingOutside)
{
    // Six children of 24 bytes make a root of 164 and 176 bytes in all. The offsets forged below
    // follow from that layout: root size at 12, its child count at 24, the first child's size at
    // 32.
    std::vector<BYTE> good = Describe("smpt", {{"wpID", 3}, {"vert", 8}, {"hori", 8}}, true);
    // Copies the good bytes and overwrites four of them with a big-endian value, so each case
    // differs from a valid container in one field only.
    auto forged = [&](size_t at, DWORD value) {
        std::vector<BYTE> b = good;
        std::vector<BYTE> v = Be32(value);
        std::copy(v.begin(), v.end(), b.begin() + at);
        return b;
    };
    struct {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"root larger than the bytes", forged(12, (DWORD)good.size())},
        {"root smaller", forged(12, (DWORD)good.size() - 16)},
        {"child past its parent", forged(32, 0x1000)},
        {"child below a header", forged(32, 8)},
        {"child count too high", forged(24, 7)},
        {"header not zero", forged(0, 1)},
        {"cut short", std::vector<BYTE>(good.begin(), good.end() - 1)},
        {"empty", {}},
    };
    for (auto& c : cases) {
        // Starts as a non-null value, so the check below proves that a failed call clears the
        // pointer and doesn't merely leave it alone.
        KemAtomContainer out = (KemAtomContainer)1;
        EXPECT_EQ(KEMMOVIE_BAD_ATOM, KemNewAtomContainerFromBytes(c.bytes.data(), (DWORD)c.bytes.size(), &out))
            << c.what;
        EXPECT_EQ(nullptr, out);
    }
    // nesting deeper than 64 levels
    std::vector<BYTE> deep(12, 0);
    // Makes a root with 70 atoms nested one in another, past the limit of 64.
    const int levels = 70;
    for (int i = 0; i <= levels; i++) {
        // Each size covers the atom and all those inside it: the root gets 20 * 71 = 1420, the
        // innermost 20. With one child in each but the last, sizes and counts all agree, and depth
        // is the only ground for refusal.
        std::vector<BYTE> atom = Be32(20 * (levels + 1 - i));
        std::vector<BYTE> rest = Be32(i ? Four("deep") : Four("sean"));
        atom.insert(atom.end(), rest.begin(), rest.end());
        std::vector<BYTE> tail = {0, 0, 0, 1, 0, 0, 0, (BYTE)(i < levels), 0, 0, 0, 0};
        atom.insert(atom.end(), tail.begin(), tail.end());
        deep.insert(deep.end(), atom.begin(), atom.end());
    }
    KemAtomContainer out = nullptr;
    EXPECT_EQ(KEMMOVIE_BAD_ATOM, KemNewAtomContainerFromBytes(deep.data(), (DWORD)deep.size(), &out));

    // mutants at the end of their memory: refused, or usable throughout
    std::mt19937 rng(36);
    GuardedBlock block(good.size() + 64);
    for (int i = 0; i < 3000; i++) {
        std::vector<BYTE> m = Mutate(good, rng, MUTATE_HEAD_AND_TAIL);
        const BYTE* at = block.Place(m.data(), m.size());
        KemAtomContainer c = nullptr;
        // Refusal is a good outcome for a mutant. One that is accepted must then hold up in all
        // the calls below.
        if (KemNewAtomContainerFromBytes(at, (DWORD)m.size(), &c) != KEMMOVIE_OK)
            continue;
        LONG n = KemCountChildrenOfType(c, KEM_ATOM_CONTAINER, 0);
        for (short k = 1; k <= n; k++) {
            KemAtom a = 0;
            DWORD len = 0;
            BYTE buf[16];
            // The count and the lookup must agree: each index from 1 to n has to give an atom,
            // whatever its type.
            ASSERT_EQ(KEMMOVIE_OK, KemFindChildByIndex(c, KEM_ATOM_CONTAINER, 0, k, nullptr, &a));
            // At most 16 bytes are copied, however long a mutant claims its data to be; len
            // receives the full length.
            EXPECT_EQ(KEMMOVIE_OK, KemCopyAtomDataToPtr(c, a, sizeof(buf), buf, &len));
        }
        KemEffectImageDescription d;
        KemMakeEffectImageDescription(Four("smpt"), 8, 8, &d);
        World dst(8, 8);
        KemEffectSequence seq = nullptr;
        DWORD size = 0;
        const void* bytes = KemGetAtomContainerData(c, &size);
        // Either result will do here, since a well-formed container may still describe a bad
        // effect. The bytes belong to c, so the sequence is ended before c is disposed.
        if (KemBeginEffectSequence(&d, bytes, size, dst.w, NULL, &seq) == KEMMOVIE_OK)
            KemEndEffectSequence(seq);
        KemDisposeAtomContainer(c);
    }
}

// ---------------------------------------------------------------------------

TEST(ImageEffects, MatchImageMagick)
{
    std::ifstream list(DIR + "list.txt");
    ASSERT_TRUE(list.good()) << "run kemmovie_effect_pictures first";
    std::string line;
    int cases = 0;
    while (std::getline(list, line)) {
        std::istringstream f(line);
        std::string name, kase, effect;
        LONG w, h, p[3];
        // A line holds picture name, width, height, case name, effect and three numbers. Only as
        // many numbers are used as the effect has atoms in the map below.
        f >> name >> w >> h >> kase >> effect >> p[0] >> p[1] >> p[2];
        // The atoms stand in the order of the numbers in the list: for 'hslb' p[0] goes to 'hmul',
        // p[1] to 'smul', p[2] to 'vmul', while 'blur' takes p[0] alone. An effect missing here
        // makes at() throw, which fails the test.
        static const std::map<std::string, std::vector<const char*>> atoms = {
            {"blur", {"ksiz"}}, {"shrp", {"ksiz"}}, {"edge", {"ksiz"}}, {"hslb", {"hmul", "smul", "vmul"}},
            {"brco", {"bryt", "cntr"}}, {"rgbb", {"rmul", "gmul", "bmul"}}, {"tint", {"tint"}}};
        std::vector<std::pair<const char*, LONG>> params;
        for (size_t i = 0; i < atoms.at(effect).size(); i++)
            params.push_back({atoms.at(effect)[i], p[i]});
        World src(w, h), dst(w, h);
        LoadRgb(&src, ReadFile(DIR + name + ".rgb"));
        ASSERT_EQ(KEMMOVIE_OK, Render(effect.c_str(), Describe(effect.c_str(), params, false), &src, nullptr, &dst))
            << kase;
        std::vector<BYTE> ref = ReadFile(DIR + name + "." + kase + ".rgb");
        // Catches a missing or cut reference file before the loop below indexes into it.
        ASSERT_EQ((size_t)w * h * 3, ref.size());
        // The largest difference over all pixels and channels. The world's bytes run blue, green,
        // red, so channel c of the reference is compared with byte 2 - c.
        int worst = 0;
        for (LONG y = 0; y < h; y++)
            for (LONG x = 0; x < w; x++)
                for (int c = 0; c < 3; c++)
                    worst = std::max(worst, std::abs(dst.At(x, y)[2 - c] - ref[(size_t)(y * w + x) * 3 + c]));
        EXPECT_LE(worst, 1) << name << " " << kase;
        EXPECT_EQ(255, dst.At(w - 1, h - 1)[3]) << "the source's alpha stays";
        cases++;
    }
    // A short or empty list would otherwise pass with little or nothing compared.
    EXPECT_GT(cases, 40);
}

TEST(ImageEffects, MonochromeAndSepiaTones)
{
    // grey g through the tone curve: C[0] 0, C[64] 56, C[128] 136, C[192] 211, C[255] 255
    struct {
        // Bytes expected for a grey input. mono is also the green of sepia; a red of 0 means that
        // red and blue aren't checked for that row.
        BYTE grey, mono, red, blue;
    } cases[] = {{0, 0, 0, 0}, {64, 56, 0, 0}, {128, 136, 151, 116}, {192, 211, 0, 0}, {255, 255, 255, 255}};
    for (auto& c : cases) {
        World src(3, 2), dst(3, 2);
        // An alpha of 77 is unlike any tone expected here, so finding it in the result shows that
        // it came through from the source.
        src.Fill(c.grey, c.grey, c.grey, 77);
        ASSERT_EQ(KEMMOVIE_OK, Render("cmme", Describe("cmme", {}, false), &src, nullptr, &dst));
        EXPECT_EQ((std::vector<BYTE>{c.mono, c.mono, c.mono, 77}), std::vector<BYTE>(dst.At(2, 1), dst.At(2, 1) + 4));
        ASSERT_EQ(KEMMOVIE_OK, Render("cmse", Describe("cmse", {}, false), &src, nullptr, &dst));
        EXPECT_EQ(c.mono, dst.At(1, 1)[1]) << (int)c.grey;
        // Holds for greys 128 and 255. At 128 sepia gives red 151, green 136, blue 116: the mono
        // tone stays in green, with red above it and blue below.
        if (c.red) {
            EXPECT_EQ((std::vector<BYTE>{c.blue, c.mono, c.red}), std::vector<BYTE>(dst.At(0, 0), dst.At(0, 0) + 3));
        }
    }
    // colour goes through its luma index: y = 0.114 b + 0.299 r + 0.587 g
    World src(1, 1), dst(1, 1);
    // Fill takes blue, green, red, so this is blue 200, green 100, red 50.
    src.Fill(200, 100, 50);
    ASSERT_EQ(KEMMOVIE_OK, Render("cmme", Describe("cmme", {}, false), &src, nullptr, &dst));
    World ref(1, 1), out(1, 1);
    ref.Fill(96, 96, 96);       // trunc(22.8 + 14.95 + 58.7) = 96
    ASSERT_EQ(KEMMOVIE_OK, Render("cmme", Describe("cmme", {}, false), &ref, nullptr, &out));
    EXPECT_EQ(out.Pixels(), dst.Pixels());
}

TEST(ImageEffects, BadInputFailsAndWritesNothing)
{
    World src(16, 12), dst(16, 12), small(15, 12), same(16, 12);
    src.Fill(10, 200, 90);
    // Four different bytes, alpha included, so that a write to any one channel shows in the
    // comparison with before.
    dst.Fill(1, 2, 3, 4);
    const std::vector<BYTE> before = dst.Pixels();
    struct {
        const char* what;
        const char* type;
        std::vector<BYTE> desc;
        World* dest;
        KemMovieErr want;
    } cases[] = {
        {"kernel 4", "blur", Describe("blur", {{"ksiz", 4}}, false), &dst, KEMMOVIE_BAD_PARAMETER},
        {"kernel 17", "shrp", Describe("shrp", {{"ksiz", 17}}, false), &dst, KEMMOVIE_BAD_PARAMETER},
        {"kernel -1", "edge", Describe("edge", {{"ksiz", -1}}, false), &dst, KEMMOVIE_BAD_PARAMETER},
        {"saturation below 0", "hslb", Describe("hslb", {{"smul", -5}}, false), &dst, KEMMOVIE_BAD_PARAMETER},
        {"contrast 101", "brco", Describe("brco", {{"cntr", 101}}, false), &dst, KEMMOVIE_BAD_PARAMETER},
        {"unknown effect", "zzzz", Describe("zzzz", {}, false), &dst, KEMMOVIE_UNKNOWN_EFFECT},
        {"push from 5", "push", Describe("push", {{"from", 5}}, true), &dst, KEMMOVIE_BAD_PARAMETER},
        {"no description", "blur", {1, 2, 3}, &dst, KEMMOVIE_BAD_ATOM},
    };
    for (auto& c : cases) {
        // Both sources are offered in the right size, so 'push' can't fail for want of B and hide
        // the parameter error.
        EXPECT_EQ(c.want, Render(c.type, c.desc, &src, &same, c.dest)) << c.what;
        EXPECT_EQ(before, dst.Pixels()) << c.what;
    }

    // a destination of another size than the description, a source of another size or depth
    KemEffectImageDescription d;
    ASSERT_EQ(KEMMOVIE_OK, KemMakeEffectImageDescription(Four("blur"), 16, 12, &d));
    std::vector<BYTE> blur = Describe("blur", {{"ksiz", 3}}, false);
    KemEffectSequence seq = nullptr;
    // small is 15 wide and the description says 16; one column is enough for a refusal, and seq
    // must stay null.
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemBeginEffectSequence(&d, blur.data(), (DWORD)blur.size(), small.w, NULL, &seq));
    EXPECT_EQ(nullptr, seq);
    ASSERT_EQ(KEMMOVIE_OK, KemBeginEffectSequence(&d, blur.data(), (DWORD)blur.size(), dst.w, NULL, &seq));
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemSetEffectSourceGWorld(seq, KEM_EFFECT_SOURCE_A, small.w));
    BITMAPINFO bmi = {};
    // Same 16 x 12 as the description, so the depth of 24 bits is the only reason left to refuse
    // it.
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, 12, 1, 24, BI_RGB};
    void* bits = nullptr;
    HBITMAP dib24 = CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &bits, NULL, 0);
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemSetEffectSourceDIB(seq, KEM_EFFECT_SOURCE_A, dib24));
    DeleteObject(dib24);
    // Both sources were refused above, so the sequence still has none.
    EXPECT_EQ(KEMMOVIE_NO_SOURCE, KemDecompressEffectFrame(seq, nullptr, 0, nullptr));
    EXPECT_EQ(before, dst.Pixels());
    KemEndEffectSequence(seq);
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemDecompressEffectFrame(nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemMakeEffectImageDescription(Four("blur"), 0, 12, &d));
}

TEST(ImageEffects, DibSectionsBottomUpAndInPlace)
{
    // a bottom-up DIB section as the source gives what a world with its rows gives
    const LONG w = 9, h = 7;
    BITMAPINFO bmi = {};
    // A positive height makes the DIB section bottom-up: its first row in memory is the lowest of
    // the picture.
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 32, BI_RGB};
    BYTE* bits = nullptr;
    HBITMAP dib = CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, (void**)&bits, NULL, 0);
    ASSERT_TRUE(dib);
    World top(w, h), fromDib(w, h), fromWorld(w, h);
    for (LONG y = 0; y < h; y++)
        for (LONG x = 0; x < w; x++) {
            // The factors keep every channel within a byte (at most 200, 180 and 192), so the
            // values don't wrap, and a picture turned upside down would differ.
            BYTE px[4] = {(BYTE)(x * 25), (BYTE)(y * 30), (BYTE)((x * y) * 4), 255};
            memcpy(top.At(x, y), px, 4);
            // Row y of the picture goes to row h - 1 - y in memory, so row 0 lands in row 6. At 32
            // bits a pixel the rows need no padding, and w * 4 is the whole row.
            memcpy(bits + ((h - 1 - y) * w + x) * 4, px, 4);
        }
    std::vector<BYTE> desc = Describe("edge", {{"ksiz", 3}}, false);
    KemEffectImageDescription d;
    ASSERT_EQ(KEMMOVIE_OK, KemMakeEffectImageDescription(Four("edge"), w, h, &d));
    KemEffectSequence seq = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemBeginEffectSequence(&d, desc.data(), (DWORD)desc.size(), fromDib.w, NULL, &seq));
    ASSERT_EQ(KEMMOVIE_OK, KemSetEffectSourceDIB(seq, KEM_EFFECT_SOURCE_A, dib));
    // No time record is needed, since an image effect doesn't change over time; a transition
    // without any time is refused, as StepsOutsideTheRangeFail checks.
    ASSERT_EQ(KEMMOVIE_OK, KemDecompressEffectFrame(seq, nullptr, 0, nullptr));
    KemEndEffectSequence(seq);
    ASSERT_EQ(KEMMOVIE_OK, Render("edge", desc, &top, nullptr, &fromWorld));
    EXPECT_EQ(fromWorld.Pixels(), fromDib.Pixels());
    // the world as its own source and destination
    ASSERT_EQ(KEMMOVIE_OK, Render("edge", desc, &top, nullptr, &top));
    EXPECT_EQ(fromWorld.Pixels(), top.Pixels());
    DeleteObject(dib);
}

// ---------------------------------------------------------------------------

struct Transition {
    const char* type;
    std::vector<std::pair<const char*, LONG>> params;
};

std::vector<Transition> EveryTransition()
{
    std::vector<Transition> all;
    for (LONG id : {1, 2, 3, 7, 8, 21, 22, 41, 42, 43, 44, 47, 48, 72, 999})
        all.push_back({"smpt", {{"wpID", id}}});
    all.push_back({"smpt", {{"wpID", 2}, {"vert", 16}}});
    all.push_back({"smpt", {{"wpID", 3}, {"vert", 8}, {"hori", 8}}});
    // No parameters at all, so the effect has to run on its defaults.
    all.push_back({"smpt", {}});
    for (LONG id : {301, 302, 303, 310, 320, 328, 350, 352})
        all.push_back({"smp4", {{"wpID", id}}});
    for (LONG id : {101, 102, 103, 107, 111, 119, 128, 130, 131})
        all.push_back({"smp2", {{"wpID", id}}});
    for (LONG id : {201, 207, 223, 231, 233, 245})
        all.push_back({"smp3", {{"wpID", id}}});
    // Angles in 16.16 fixed point, two along an axis and two slanting.
    for (LONG a : {0, 90, 45, 200})
        all.push_back({"slid", {{"angl", a << 16}}});
    // These four values must all work; BadInputFailsAndWritesNothing checks that 5 is refused.
    for (LONG f : {1, 2, 3, 4})
        all.push_back({"push", {{"from", f}}});
    all.push_back({"dslv", {}});
    all.push_back({"mplo", {}});
    all.push_back({"xplo", {}});
    return all;
}

TEST(Transitions, StartAtAEndAtBAndNeverGoBack)
{
    // Both sizes are odd and neither is a multiple of n, so halves and steps don't fall on whole
    // pixels and rounding gets tested.
    const LONG w = 41, h = 29, n = 12;
    World a(w, h), b(w, h), dst(w, h);
    a.Fill(0, 0, 0);
    b.Fill(255, 255, 255);
    for (const Transition& t : EveryTransition()) {
        std::vector<BYTE> desc = Describe(t.type, t.params, true);
        std::string name = std::string(t.type) + (t.params.empty() ? "" : " " + std::to_string(t.params[0].second));
        // From the second transition on, dst still holds the white B of the one before, so
        // matching A at step 0 means that every pixel was written anew.
        ASSERT_EQ(KEMMOVIE_OK, Render(t.type, desc, &a, &b, &dst, 0, n)) << name;
        EXPECT_EQ(a.Pixels(), dst.Pixels()) << name << " at 0";
        ASSERT_EQ(KEMMOVIE_OK, Render(t.type, desc, &a, &b, &dst, n, n)) << name;
        EXPECT_EQ(b.Pixels(), dst.Pixels()) << name << " at n";
        // how much shows B never shrinks
        long last = -1;
        for (LONG i = 0; i <= n; i++) {
            ASSERT_EQ(KEMMOVIE_OK, Render(t.type, desc, &a, &b, &dst, i, n));
            long covered = 0;
            for (BYTE v : dst.Pixels())
                covered += v;
            // Equal sums are allowed, as a step may be too small to change a pixel.
            EXPECT_GE(covered, last) << name << " step " << i;
            last = covered;
        }
    }
}

TEST(Transitions, StraightWipesCoverTheirShare)
{
    // One step is 2 pixels of the width or 1.5 of the height. The 0.02 allowed below is 2.4
    // columns or 1.8 rows, enough for rounding but not for being two steps out.
    const LONG w = 120, h = 90, n = 60;
    World a(w, h), b(w, h), dst(w, h);
    a.Fill(0, 0, 0);
    b.Fill(255, 255, 255);
    for (LONG id : {1, 2}) {
        for (LONG i = 0; i <= n; i += 7) {
            ASSERT_EQ(KEMMOVIE_OK, Render("smpt", Describe("smpt", {{"wpID", id}}, true), &a, &b, &dst, i, n));
            // Counts the pixels that are fully B. At step 7 of 60 the share should be about 0.117,
            // which is 14 of 120 columns.
            double covered = 0;
            for (LONG y = 0; y < h; y++)
                for (LONG x = 0; x < w; x++)
                    covered += dst.At(x, y)[0] == 255;
            EXPECT_NEAR((double)i / n, covered / (w * h), 0.02) << "wpID " << id << " step " << i;
        }
    }
}

TEST(Transitions, StepsOutsideTheRangeFail)
{
    const LONG w = 8, h = 6;
    World a(w, h), b(w, h), dst(w, h);
    a.Fill(9, 9, 9);
    b.Fill(200, 0, 0);
    dst.Fill(1, 1, 1, 1);
    const std::vector<BYTE> before = dst.Pixels();
    std::vector<BYTE> desc = Describe("dslv", {}, true);
    struct {
        LONGLONG step;
        LONG n;
    } bad[] = {{-1, 60}, {61, 60}, {0, 0}, {1, 0}};
    for (auto& c : bad) {
        EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, Render("dslv", desc, &a, &b, &dst, c.step, c.n)) << c.step << "/" << c.n;
        EXPECT_EQ(before, dst.Pixels());
    }
    // a sequence without B
    EXPECT_EQ(KEMMOVIE_NO_SOURCE, Render("dslv", desc, &a, nullptr, &dst, 3, 60));
    EXPECT_EQ(before, dst.Pixels());

    // a time base at rate 0 gives the frame its time record would
    KemEffectImageDescription d;
    ASSERT_EQ(KEMMOVIE_OK, KemMakeEffectImageDescription(Four("dslv"), w, h, &d));
    KemEffectSequence seq = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemBeginEffectSequence(&d, desc.data(), (DWORD)desc.size(), dst.w, NULL, &seq));
    KemSetEffectSourceGWorld(seq, KEM_EFFECT_SOURCE_A, a.w);
    KemSetEffectSourceGWorld(seq, KEM_EFFECT_SOURCE_B, b.w);
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemDecompressEffectFrame(seq, nullptr, 0, nullptr));   // no time at all
    KemTimeBase tb = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewTimeBase(&tb));
    // At rate 0 the clock stays where it is set; running, it would move on between setting and
    // drawing, and the frame couldn't be compared.
    KemSetTimeBaseRate(tb, 0);
    // 20 at scale 60 is a third of the way, the same as step 20 of 60. The 61 set further down
    // lies past the end and fails as it does in a record.
    KemSetTimeBaseValue(tb, 20, 60);
    KemSetEffectSequenceTimeBase(seq, tb);
    ASSERT_EQ(KEMMOVIE_OK, KemDecompressEffectFrame(seq, nullptr, 0, nullptr));
    // Copied out, because the Render below draws into the same world.
    std::vector<BYTE> byClock = dst.Pixels();
    KemSetTimeBaseValue(tb, 61, 60);
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemDecompressEffectFrame(seq, nullptr, 0, nullptr));
    // The sequence refers to the time base, so it is ended first.
    KemEndEffectSequence(seq);
    KemDisposeTimeBase(tb);
    ASSERT_EQ(KEMMOVIE_OK, Render("dslv", desc, &a, &b, &dst, 20, 60));
    EXPECT_EQ(dst.Pixels(), byClock);
    EXPECT_EQ(73, dst.At(0, 0)[0]);     // 9 + (200 - 9) / 3, rounded
}

TEST(Transitions, DrawIntoAWindow)
{
    const LONG w = 40, h = 30, n = 60;
    World a(w, h), b(w, h), ref(w, h);
    // Gradients that stay within a byte in both worlds, so that a picture moved by a pixel, or
    // taken from the wrong source, differs from ref.
    for (LONG y = 0; y < h; y++)
        for (LONG x = 0; x < w; x++) {
            BYTE* p = a.At(x, y);
            p[0] = (BYTE)(x * 6), p[1] = (BYTE)(y * 8), p[2] = 40, p[3] = 255;
            p = b.At(x, y);
            p[0] = 250, p[1] = (BYTE)(x * 5), p[2] = (BYTE)(y * 7), p[3] = 255;
        }
    std::vector<BYTE> desc = Describe("push", {{"from", 3}}, true);
    // The offscreen frame is the reference: drawing the same step into a window must give the same
    // colours.
    ASSERT_EQ(KEMMOVIE_OK, Render("push", desc, &a, &b, &ref, 20, n));

    // A popup has no border, so its client area is exactly w x h, and topmost keeps other windows
    // from covering the pixels read back later.
    HWND wnd = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(nullptr, wnd);
    UpdateWindow(wnd);
    MSG msg;
    // Handles the messages already waiting, painting among them, before the frame is drawn, so
    // that the control doesn't paint over it. None are dispatched between drawing and reading
    // back.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    KemEffectImageDescription d;
    ASSERT_EQ(KEMMOVIE_OK, KemMakeEffectImageDescription(Four("push"), w, h, &d));
    KemEffectSequence seq = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemBeginEffectSequence(&d, desc.data(), (DWORD)desc.size(), nullptr, wnd, &seq));
    KemSetEffectSourceGWorld(seq, KEM_EFFECT_SOURCE_A, a.w);
    KemSetEffectSourceGWorld(seq, KEM_EFFECT_SOURCE_B, b.w);
    KemFrameTimeRecord when = StepRecord(20, n);
    ASSERT_EQ(KEMMOVIE_OK, KemDecompressEffectFrame(seq, nullptr, 0, &when));

    // the window's pixels read back
    World back(w, h);
    HDC wdc = GetDC(wnd);
    BitBlt(KemGetGWorldDC(back.w), 0, 0, w, h, wdc, 0, 0, SRCCOPY);
    ReleaseDC(wnd, wdc);
    // GDI may batch its calls; the flush makes sure the copy is finished before the pixels are
    // read through memory.
    GdiFlush();
    // Three bytes a pixel are compared, since a window doesn't keep alpha.
    for (LONG y = 0; y < h; y++)
        for (LONG x = 0; x < w; x++)
            ASSERT_EQ(0, memcmp(ref.At(x, y), back.At(x, y), 3)) << x << "," << y;
    KemEndEffectSequence(seq);
    DestroyWindow(wnd);
    // The handle no longer names a window and no world is given either, so there is nothing to
    // draw into.
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemBeginEffectSequence(&d, desc.data(), (DWORD)desc.size(), nullptr, wnd, &seq));
}

}  // namespace
