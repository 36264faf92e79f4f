// Damaged files: mutations of the picture and sound fixtures (bytes
// flipped, files cut, extreme lengths, counts and offsets) go through the
// import manager as files and as memory blocks, and through the sniffer,
// the sound tags and the MPEG audio check. Blocks end right at an
// inaccessible page, so a read past their end faults; every pointer an
// Exif item hands out is read to its last byte.
#include "testutil.h"
#include "guardedblock.h"
#include "mutate.h"
#include <mediasniffer.h>
#include <soundtags.h>
#include <random>

namespace {

const DWORD kItems[] = {270, 271, 272, 274, 512, 514, 517, 518, 519, 33434, 33437, 34855, 36864,
                        36867, 37380, 37383, 37385, 37386, 37510, 41985, 41988, 0xA002};

// Reads every byte an item points to; a pointer outside the data faults.
unsigned Touch(const PLGIIP_EXIFINFO& e)
{
    static const BYTE kUnit[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    size_t bytes = e.dwType < 13 ? (size_t)kUnit[e.dwType] * e.dwCount : 0;
    if (bytes <= 12 && e.dwType != 2 && e.dwType != 7 && e.dwType != 1 && e.dwType != 6)
        return 0;
    if (!e.value.p)
        return 0;
    unsigned sum = 0;
    for (size_t i = 0; i < bytes; ++i)
        sum += ((const BYTE*)e.value.p)[i];
    return sum;
}

// One picture handle asked everything the catalogue and the viewer ask.
void Exercise(CMediaImportPlgMgr* mgr, void* h, bool decode)
{
    PLGIIP_IMAGEINFO info;
    PLGIP_FORMATINFO format;
    mgr->GetImageInfo(h, &info);
    mgr->GetImageFormatInfo(h, &format);
    for (DWORD tag : kItems) {
        PLGIIP_EXIFINFO e = {};
        if (mgr->GetExifInfo(h, tag, &e))
            Touch(e);
    }
    HGLOBAL fast = mgr->GetImageThumbnailFast(h, 160, 120);
    if (fast)
        GlobalFree(fast);
    if (!decode)
        return;
    BITMAPINFO header;
    void* bits;
    mgr->GetThumbnail(h, 160, 120, 2, &header, &bits);
    PLGIIP_GETIMAGE2PARAM p = {sizeof p, 0, NULL, 0, 32, 3, 1};
    HBITMAP bmp = mgr->GetImage2(h, &p);
    if (bmp)
        DeleteObject(bmp);
}

}

TEST_F(ImportManager, MutatedFilesNeverCrash)
{
    const char* names[] = {"orient1.jpg", "orient6.jpg", "jfif_info.jpg", "progressive.jpg", "restart.jpg",
                           "exif.tif", "plain.tif", "palette.tif", "bmp8.bmp", "bmp8rle.bmp", "bmp16.bmp",
                           "png_rgba.png", "png_palette.png", "picture.gif", "picture.psd", "plain.wav",
                           "odd_chunk.wav", "tagged.mp3"};
    std::vector<Bytes> sources;
    for (const char* n : names) {
        sources.push_back(ReadBytes(Fixture(n)));
        ASSERT_FALSE(sources.back().empty()) << n;
    }
    CreateDirectoryA("iip_mutants", NULL);
    GuardedBlock guard(1 << 20);
    std::mt19937 rng(20261217);
    const int kRounds = 1200;
    int opened = 0, refused = 0;
    for (int i = 0; i < kRounds; i++) {
        size_t which = rng() % sources.size();
        Bytes mutant = Mutate(sources[which], rng);
        for (int extra = rng() % 3; extra > 0; extra--)
            mutant = Mutate(mutant, rng);
        if (mutant.empty() || mutant.size() > (1 << 20))
            continue;
        SCOPED_TRACE(std::string(names[which]) + " round " + std::to_string(i));
        // As a file.
        std::string path = "iip_mutants\\m" + std::to_string(i % 8) + names[which];
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD done;
        WriteFile(f, mutant.data(), (DWORD)mutant.size(), &done, NULL);
        CloseHandle(f);
        {
            CMediaTypeSniffer s;
            s.Identify(path.c_str(), NULL, 0);
        }
        DetectMpegAudio(path.c_str());
        CSoundTagReader tags;
        tags.ReadFile(path.c_str());
        m_mgr->IsSupported(PLGMEDIA_IMAGE | PLGMEDIA_MOVIE | PLGMEDIA_SOUND, path.c_str(), NULL, 0);
        if (void* h = m_mgr->OpenImage(path.c_str(), NULL, 0)) {
            ++opened;
            Exercise(m_mgr, h, i % 4 == 0);
            m_mgr->CloseImage(h);
        } else {
            ++refused;
        }
        // As a block ending at the guard page.
        const BYTE* block = guard.Place(mutant.data(), mutant.size());
        DWORD size = (DWORD)mutant.size();
        {
            CMediaTypeSniffer s;
            s.Identify(NULL, block, size);
        }
        tags.ReadMemory(block, size);
        const char* text;
        int length;
        tags.GetTitle(&text, &length, 2);
        tags.GetComment(&text, &length, 2);
        m_mgr->IsSupported(PLGMEDIA_IMAGE, NULL, block, size);
        if (void* h = m_mgr->OpenImage(NULL, block, size)) {
            Exercise(m_mgr, h, i % 4 == 2);
            m_mgr->CloseImage(h);
        }
    }
    // Damage is found: many mutants are refused, many still open.
    EXPECT_GT(opened, kRounds / 10);
    EXPECT_GT(refused, kRounds / 20);
}
