// Damaged pictures: thousands of mutations of the fixtures (bytes flipped,
// files cut, lengths, counts and offsets changed) go through detection, tag
// reading and thumbnails. Each mutant lies at the very end of its memory,
// right before an inaccessible page, so a read past the data faults.
#include "testutil.h"
#include "getimage2param.h"
#include <random>

namespace {

class GuardedCopy {
public:
    explicit GuardedCopy(const std::vector<BYTE>& data)
    {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        size_t page = si.dwPageSize, body = (data.size() + page - 1) / page * page;
        m_base = (BYTE*)VirtualAlloc(NULL, body + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD old;
        VirtualProtect(m_base + body, page, PAGE_NOACCESS, &old);
        m_data = m_base + body - data.size();
        memcpy(m_data, data.data(), data.size());
        m_size = data.size();
    }
    ~GuardedCopy() { VirtualFree(m_base, 0, MEM_RELEASE); }
    BYTE* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    BYTE* m_base;
    BYTE* m_data;
    size_t m_size;
};

std::vector<BYTE> Mutate(std::vector<BYTE> d, std::mt19937& rng)
{
    auto pick = [&](size_t n) { return n ? (size_t)(rng() % n) : 0; };
    // Most structure lies in the first few kilobytes.
    auto spot = [&]() { return pick(std::min<size_t>(d.size(), rng() % 4 ? 4096 : d.size())); };
    switch (rng() % 5) {
    case 0:                                          // flip bytes
        for (int i = 0, n = 1 + rng() % 8; i < n && !d.empty(); i++)
            d[spot()] ^= (BYTE)(1 + rng() % 255);
        break;
    case 1:                                          // cut the file
        d.resize(pick(d.size()));
        break;
    case 2: {                                        // an extreme 16-bit length or count
        static const WORD kWords[] = { 0, 1, 2, 0x7FFF, 0xFFFF, 0xFFFE, 12 };
        size_t at = spot();
        if (at + 2 <= d.size())
            memcpy(&d[at], &kWords[rng() % 7], 2);
        break;
    }
    case 3: {                                        // an extreme 32-bit offset or count
        static const DWORD kLongs[] = { 0, 8, 0xFFFFFFFF, 0x7FFFFFFF, 0xFFFFFFF8, 0x10000, 0x01000000 };
        size_t at = spot();
        if (at + 4 <= d.size())
            memcpy(&d[at], &kLongs[rng() % 7], 4);
        break;
    }
    default: {                                       // copy one stretch over another
        size_t from = spot(), to = spot(), n = 1 + rng() % 16;
        for (size_t i = 0; i < n && from + i < d.size() && to + i < d.size(); i++)
            d[to + i] = d[from + i];
        break;
    }
    }
    return d;
}

int ReadEverything(const CTiffFormat* t, IIF_EXIF::tagIFDE* e, const IIF_EXIF::KEYLIST& path, const void*)
{
    CString s, name;
    void* p;
    t->GetValueString(s, e, TRUE);
    t->GetValueInteger(e);
    t->GetValueFloat(e);
    t->GetIFDEDataAddr(&p, e);
    GetIFDNameString(name, path);
    GetIFDEString(name, name, t->ToHost16(e->wTag));
    return 1;
}

void Exercise(const CImgFormat& f, bool decode)
{
    int n;
    void* p;
    DWORD v;
    f.IsTiff(); f.IsExifJpeg(); f.IsSA_Jfif(); f.IsJpeg(); f.IsBmp(); f.IsRaw();
    f.GetPrimaryImageWidth(&n);
    f.GetPrimaryImageHeight(&n);
    f.GetColorDepth(&n);
    f.GetExifVersion(&v);
    f.GetExifIFDPtr(&p);
    f.GetSecondaryImagePtr(&p, &n);
    f.GetSecondaryImageWidth(&n);
    CTiffFormat tiff;
    if (f.GetTiffFormat(tiff) == S_OK) {
        tiff.TraceIFD(ReadEverything, NULL);
        const IIF_EXIF::tagIFDE* e;
        for (DWORD key : { 0x0112u, 0x0111u })
            if (tiff.GetIFDEAddr(&e, Path({ key })) == S_OK)
                ReadEverything(&tiff, const_cast<IIF_EXIF::tagIFDE*>(e), IIF_EXIF::KEYLIST(), NULL);
        tiff.GetIFDEAddr(&e, Path({ 0x8769, 0x927C, 0x0100 }));
        tiff.GetIFDEAddr(&e, Path({ IFDKEY_NEXTIFD, IFDKEY_NEXTIFD, 0x0201 }));
    }
    CJfifFormat jfif;
    jfif.SetImgFormat(f);
    CJfifFormat::JFIFKEYPATH path;
    path.push("[picture info]");
    path.push("ImageSize");
    jfif.GetJFIFInfo(path);
    if (!decode)
        return;
    if (f.GetThumbnailImage(&p, 160, 120) == S_OK)
        GlobalFree(p);
    PLGIIP_GETIMAGE2PARAM req = {};
    req.dwSize = sizeof(req);
    req.dwBitCount = 32;
    req.dwRotation = 1;
    HBITMAP bmp = NULL;
    if (f.GetPrimaryImage(&bmp, NULL, &req) == S_OK && bmp)
        DeleteObject(bmp);
}

TEST(Robustness, MutatedFixturesNeverCrash)
{
    const char* names[] = { "exif_ii.jpg", "exif_mm.jpg", "exiftool_mm.jpg", "jfif_app12.jpg",
                            "strips_ii.tif", "strips_mm.tif", "exif.tif", "bmp4.bmp", "bmp8.bmp",
                            "bmp16.bmp", "bmp24.bmp", "camera_ii.krf", "camera_mm.krf", "gray.jpg" };
    std::vector<std::vector<BYTE>> sources;
    for (const char* n : names) {
        sources.push_back(ReadFixture(n));
        ASSERT_FALSE(sources.back().empty()) << n;
    }
    std::mt19937 rng(20261217);
    const int kRounds = 3000;
    for (int i = 0; i < kRounds; i++) {
        size_t which = rng() % sources.size();
        std::vector<BYTE> mutant = Mutate(sources[which], rng);
        for (int extra = rng() % 3; extra > 0; extra--)
            mutant = Mutate(mutant, rng);
        if (mutant.empty())
            continue;
        GuardedCopy copy(mutant);
        CImgFormat view(copy.Data(), copy.Size());
        // Decoding costs the most; every eighth mutant is decoded as well.
        Exercise(view, i % 8 == 0);
    }
    SUCCEED() << kRounds << " mutants read";
}

} // namespace
