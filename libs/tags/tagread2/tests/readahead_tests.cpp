// File heads read ahead for the thread that opens the files.
#include "testutil.h"
#include <thread>

namespace {

std::vector<BYTE> WriteFile(const std::string& path, size_t size, BYTE seed)
{
    std::vector<BYTE> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (BYTE)(seed + i * 7 + (i >> 9));
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD put = 0;
    ::WriteFile(h, bytes.data(), (DWORD)size, &put, NULL);
    CloseHandle(h);
    return bytes;
}

}

// Heads come in the order asked, the first kHeadBytes or the whole file;
// one passed over is dropped; a file that cannot be read, a path not asked
// for and another thread get nothing.
TEST(HeadReadAhead, TakenInOrderOnTheAskingThreadOnly)
{
    std::string small = FixturePath("ra_small.bin"), large = FixturePath("ra_large.bin"),
                skipped = FixturePath("ra_skipped.bin"), missing = FixturePath("ra_missing.bin");
    std::vector<BYTE> smallBytes = WriteFile(small, 100, 1);
    std::vector<BYTE> largeBytes = WriteFile(large, CImgHeadReadAhead::kHeadBytes + 5000, 2);
    WriteFile(skipped, 10, 3);
    DeleteFileA(missing.c_str());

    std::vector<BYTE> head;
    BOOL whole = TRUE;
    EXPECT_FALSE(CImgHeadReadAhead::TakeHead(small.c_str(), head, &whole));   // no read-ahead
    {
        CImgHeadReadAhead ahead;
        for (const std::string* p : {&skipped, &large, &missing, &small})
            ahead.Ask(p->c_str());
        EXPECT_EQ(4, ahead.Waiting());
        BOOL other = TRUE;
        std::thread([&] { other = CImgHeadReadAhead::TakeHead(large.c_str(), head, &whole); }).join();
        EXPECT_FALSE(other);

        ASSERT_TRUE(CImgHeadReadAhead::TakeHead(large.c_str(), head, &whole));
        EXPECT_FALSE(whole);
        EXPECT_TRUE(head == std::vector<BYTE>(largeBytes.begin(), largeBytes.begin() + CImgHeadReadAhead::kHeadBytes));
        EXPECT_FALSE(CImgHeadReadAhead::TakeHead(skipped.c_str(), head, &whole));
        EXPECT_FALSE(CImgHeadReadAhead::TakeHead(missing.c_str(), head, &whole));
        EXPECT_FALSE(CImgHeadReadAhead::TakeHead(FixturePath("not_asked.bin").c_str(), head, &whole));
        ASSERT_TRUE(CImgHeadReadAhead::TakeHead(small.c_str(), head, &whole));
        EXPECT_TRUE(whole);
        EXPECT_TRUE(head == smallBytes);
        EXPECT_EQ(0, ahead.Waiting());
        // Asked again after it was taken: read again.
        ahead.Ask(small.c_str());
        EXPECT_TRUE(CImgHeadReadAhead::TakeHead(small.c_str(), head, &whole));
        // Left untaken at the end: dropped with the object.
        ahead.Ask(large.c_str());
    }
    EXPECT_FALSE(CImgHeadReadAhead::TakeHead(large.c_str(), head, &whole));
    for (const std::string* p : {&small, &large, &skipped})
        DeleteFileA(p->c_str());
}

// With a thumbnail box, a JPEG file without an embedded thumbnail is
// decoded on the reading thread: the opener's reduced decode of the same
// bytes takes that picture (the same bytes as decoding it there), once;
// other bytes, another reduction and a file with an embedded thumbnail get
// nothing from the read-ahead.
TEST(HeadReadAhead, PictureWithoutThumbnailDecodedOnTheReadingThread)
{
    std::string plain = FixturePath("plain_1200x1600.jpg"), thumb = FixturePath("exif_ii.jpg");
    std::vector<BYTE> bytes = ReadFixture("plain_1200x1600.jpg"), thumbBytes = ReadFixture("exif_ii.jpg");
    ASSERT_FALSE(bytes.empty());
    ASSERT_FALSE(thumbBytes.empty());
    void* want = NULL;
    {
        CJpegFormat jpeg;
        ASSERT_EQ(S_OK, jpeg.SetImgFormat(bytes.data(), bytes.size()));
        ASSERT_EQ(S_OK, jpeg.GetThumbnailImageFromPrimaryImage(&want, 160, 120));
    }
    {
        CImgHeadReadAhead ahead;
        ahead.Ask(plain.c_str(), 160, 120);
        ahead.Ask(thumb.c_str(), 160, 120);
        ahead.Ask(plain.c_str(), 160, 120);
        ahead.Ask(plain.c_str(), 160, 120);     // left untaken: dropped with the object
        std::vector<BYTE> head;
        BOOL whole = FALSE;
        ASSERT_TRUE(CImgHeadReadAhead::TakeHead(plain.c_str(), head, &whole));
        HGLOBAL none = NULL;
        // 1200 wide into 160 x 120: decoded at a quarter
        EXPECT_FALSE(CImgHeadReadAhead::TakeReducedPicture(bytes.data(), bytes.size(), 8, &none));
        std::vector<BYTE> changed = bytes;
        changed[changed.size() / 2] ^= 1;
        EXPECT_FALSE(CImgHeadReadAhead::TakeReducedPicture(changed.data(), changed.size(), 4, &none));
        EXPECT_FALSE(CImgHeadReadAhead::TakeReducedPicture(bytes.data(), bytes.size() - 1, 4, &none));
        void* got = NULL;
        CJpegFormat jpeg;
        ASSERT_EQ(S_OK, jpeg.SetImgFormat(bytes.data(), bytes.size()));
        ASSERT_EQ(S_OK, jpeg.GetThumbnailImageFromPrimaryImage(&got, 160, 120));
        ASSERT_EQ(GlobalSize((HGLOBAL)want), GlobalSize((HGLOBAL)got));
        EXPECT_EQ(0, memcmp(want, got, GlobalSize((HGLOBAL)want)));
        GlobalFree((HGLOBAL)got);
        EXPECT_FALSE(CImgHeadReadAhead::TakeReducedPicture(bytes.data(), bytes.size(), 4, &none));  // taken once

        ASSERT_TRUE(CImgHeadReadAhead::TakeHead(thumb.c_str(), head, &whole));
        for (int f : {1, 2, 4, 8})
            EXPECT_FALSE(CImgHeadReadAhead::TakeReducedPicture(thumbBytes.data(), thumbBytes.size(), f, &none));
        ASSERT_TRUE(CImgHeadReadAhead::TakeHead(plain.c_str(), head, &whole));
        HGLOBAL again = NULL;
        ASSERT_TRUE(CImgHeadReadAhead::TakeReducedPicture(bytes.data(), bytes.size(), 4, &again));
        EXPECT_EQ(0, memcmp(want, again, GlobalSize((HGLOBAL)want)));
        GlobalFree(again);
    }
    GlobalFree((HGLOBAL)want);
}
