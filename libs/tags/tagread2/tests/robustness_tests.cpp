// Damaged pictures: thousands of mutations of the fixtures (bytes flipped,
// files cut, lengths, counts and offsets changed) go through detection, tag
// reading, thumbnails and decoding, and through the writers as their
// sources (Save, the JPEG and TIFF copies, raw expansion). Each mutant lies
// at the very end of its memory, right before an inaccessible page, so a
// read past the data faults.
#include "testutil.h"
#include "getimage2param.h"
#include <tagwrite.h>
#include <guardedblock.h>
#include <mutate.h>
#include <random>

namespace {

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

// The fixtures named, and those the pattern finds.
std::vector<std::vector<BYTE>> Sources(std::initializer_list<const char*> names,
                                       std::initializer_list<const char*> patterns = {})
{
    std::vector<std::string> all(names.begin(), names.end());
    for (const char* pattern : patterns) {
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(FixturePath(pattern).c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        do
            all.push_back(fd.cFileName);
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    std::vector<std::vector<BYTE>> out;
    for (const std::string& n : all) {
        out.push_back(ReadFixture(n.c_str()));
        EXPECT_FALSE(out.back().empty()) << n;
    }
    return out;
}

std::vector<BYTE> Mutant(const std::vector<std::vector<BYTE>>& sources, std::mt19937& rng)
{
    std::vector<BYTE> mutant = Mutate(sources[rng() % sources.size()], rng);
    for (int extra = rng() % 3; extra > 0; extra--)
        mutant = Mutate(mutant, rng);
    return mutant;
}

TEST(Robustness, MutatedFixturesNeverCrash)
{
    // The ImageMagick variants (v_*) bring every TIFF and BMP layout the
    // decoders take or refuse.
    std::vector<std::vector<BYTE>> sources =
        Sources({ "exif_ii.jpg", "exif_mm.jpg", "exiftool_mm.jpg", "jfif_app12.jpg", "strips_ii.tif",
                  "strips_mm.tif", "exif.tif", "bmp4.bmp", "bmp8.bmp", "bmp16.bmp", "bmp24.bmp",
                  "camera_ii.krf", "camera_mm.krf", "gray.jpg", "icc_orient6.jpg" },
                { "v_*.tif", "v_*.bmp" });
    ASSERT_GT(sources.size(), 40u);
    std::mt19937 rng(20261217);
    const int kRounds = 4000;
    for (int i = 0; i < kRounds; i++) {
        std::vector<BYTE> mutant = Mutant(sources, rng);
        if (mutant.empty())
            continue;
        GuardedCopy copy(mutant);
        CImgFormat view(copy.Data(), copy.Size());
        // Decoding costs the most; every eighth mutant is decoded as well.
        Exercise(view, i % 8 == 0);
    }
    SUCCEED() << kRounds << " mutants read";
}

// A damaged source picture may make the writers drop what they cannot
// read, never crash or write outside their buffers; what they answer
// S_OK for is a file (or block) the readers take again.
TEST(Robustness, WritersOnMutatedSources)
{
    std::vector<std::vector<BYTE>> jpegs =
        Sources({ "exif_ii.jpg", "exif_mm.jpg", "exiftool_mm.jpg", "jfif_app12.jpg",
                  "icc_orient6.jpg", "app0s_first.jpg", "exif_badnote.jpg" });
    std::vector<std::vector<BYTE>> tiffs = Sources({ "strips_ii.tif", "strips_mm.tif", "exif.tif" });
    std::vector<std::vector<BYTE>> raws = Sources({ "camera_ii.krf", "camera_mm.krf" });
    // A 40 x 30 picture to save.
    const int w = 40, h = 30;
    BITMAPINFOHEADER bih = { sizeof(bih), w, h, 1, 24, BI_RGB };
    std::vector<BYTE> bits(((w * 3 + 3) & ~3) * h);
    for (size_t i = 0; i < bits.size(); i++)
        bits[i] = (BYTE)(i * 7);
    CreateDirectoryA("robust_out", NULL);
    const char* saved = "robust_out\\saved.pic";
    const char* expanded = "robust_out\\expanded.tif";
    std::mt19937 rng(20261218);
    int built = 0, copied = 0, expandedOk = 0;
    const int kRounds = 600;
    for (int i = 0; i < kRounds; i++) {
        const std::vector<std::vector<BYTE>>& pool = i % 3 == 0 ? jpegs : i % 3 == 1 ? tiffs : raws;
        std::vector<BYTE> mutant = Mutant(pool, rng);
        if (mutant.empty())
            continue;
        GuardedCopy copy(mutant);
        // Save with the mutant as the tag source, as a JPEG and a TIFF.
        CImgFile source;
        source.SetBaseAddr(copy.Data());
        source.SetDataSize(copy.Size());
        source.m_dwWriteFlags = i % 2 ? 3 : 0;
        strcpy(source.m_DateTimeOriginal.szDateTime, "2025:01:02 03:04:05");
        source.m_strUserComment = "robust";
        DWORD type = i % 4 < 2 ? 0 : 2;
        if (CImgFile::Save(saved, type, &bih, bits.data(), 80, &source) == S_OK) {
            built++;
            std::vector<BYTE> out;
            HANDLE f = CreateFileA(saved, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
            ASSERT_NE(INVALID_HANDLE_VALUE, f);
            out.resize(GetFileSize(f, NULL));
            DWORD got = 0;
            ReadFile(f, out.data(), (DWORD)out.size(), &got, NULL);
            CloseHandle(f);
            CImgFormat back(out.data(), out.size());
            int n = 0;
            EXPECT_EQ(S_OK, back.GetPrimaryImageWidth(&n)) << "round " << i;
            EXPECT_EQ(w, n) << "round " << i;
        }
        // The exported copies on the mutant.
        CImgFormat view(copy.Data(), copy.Size());
        IIF_EXIF::tagOUTBUF out = {};
        HRESULT hr = pool == tiffs ? InheritCopyTiffFile(&out, &view, NULL, NULL, NULL)
                                   : InheritCopyJpegFile(&out, &view, NULL, NULL, NULL);
        if (hr == S_OK) {
            copied++;
            CImgFormat back(out.pBase, out.dwUsed);
            Exercise(back, false);
        }
        if (out.pBase)
            VirtualFree(out.pBase, 0, MEM_RELEASE);
        // Raw expansion of a mutated raw header.
        CRawFormat raw;
        if (pool == raws && raw.SetImgFormat(copy.Data(), copy.Size()) == S_OK &&
            raw.ExpandRAWFormat(expanded) == S_OK)
            expandedOk++;
    }
    DeleteFileA(saved);
    DeleteFileA(expanded);
    RemoveDirectoryA("robust_out");
    // Most mutants keep enough to be written.
    EXPECT_GT(built, kRounds / 4);
    EXPECT_GT(copied, kRounds / 4);
    EXPECT_GT(expandedOk, 0);
}

} // namespace

// An embedded picture cut short at the very end of the data, fitted into
// boxes of several sizes: each fails or gives a picture, reading nothing
// past the data.
TEST(Robustness, EmbeddedPictureCutShortAtEveryReduction)
{
    View v("exif_ii.jpg");
    void* embedded = NULL;
    int bytes = 0;
    ASSERT_EQ(S_OK, v.f.GetSecondaryImagePtr(&embedded, &bytes));
    size_t at = (const BYTE*)embedded - v.data.data();
    for (int cut : {bytes / 5, bytes / 2, bytes - 2}) {
        SCOPED_TRACE(cut);
        std::vector<BYTE> head = v.data;
        CImgFormat view(head.data(), head.size());
        CTiffFormat tiff;
        ASSERT_EQ(S_OK, view.GetTiffFormat(tiff));
        const IIF_EXIF::tagIFDE* length = NULL;
        ASSERT_EQ(S_OK, tiff.GetIFDEAddr(&length, Path({IFDKEY_NEXTIFD, 0x0202})));
        const_cast<IIF_EXIF::tagIFDE*>(length)->dwValue = tiff.ToHost32((DWORD)cut);
        head.resize(at + cut);
        GuardedCopy copy(head);
        CImgFormat guarded(copy.Data(), copy.Size());
        for (int box : {160, 80, 40, 19}) {
            void* dib = NULL;
            if (guarded.GetThumbnailImage(&dib, box, box * 3 / 4) == S_OK)
                GlobalFree(dib);
        }
    }
}
