/*
 * Checks the media import manager against small test plug-ins that write events to a shared log.
 * The fixture loads the plug-ins before a test and releases the supervisor after it, so each test
 * works on a fresh load through m_pImport. Which plug-in served a call is seen from the index kept
 * for a handle, from answers that differ by plug-in, or from the log. The log's counts run on over
 * the tests, so a test that needs an exact number reads the count first and compares the
 * difference.
 */
#include <memory>
#include <thread>
#include "plgtestutil.h"

// Every media plug-in call of the whole run came under the lock, one at a
// time.
class LockEnvironment : public ::testing::Environment {
public:
    // Runs once, after the last test. Without the first check a run that never reached a plug-in
    // would pass, as the other two counters would be zero as well.
    void TearDown() override
    {
        EXPECT_GT(PlgTestCalls(), 0);
        EXPECT_EQ(PlgTestUnlockedCalls(), 0);
        EXPECT_EQ(PlgTestOverlaps(), 0);
    }
};
// Registered while the program's statics are set up, so before the tests run. The test framework
// owns the object from then on and deletes it, so nothing here may.
static ::testing::Environment* const s_lockEnvironment =
    ::testing::AddGlobalTestEnvironment(new LockEnvironment);

using ImportTest = MediaTest;

TEST_F(ImportTest, LoadsRanksAndSkipsPlugins)
{
    int nRefuse = IndexOf(PLGTYPE_IMAGEIMPORT, "Test picture plug-in refuse");
    int nThrow = IndexOf(PLGTYPE_IMAGEIMPORT, "Test picture plug-in throw");
    int nHi = IndexOf(PLGTYPE_IMAGEIMPORT, "Test picture plug-in hi");
    int nLo = IndexOf(PLGTYPE_IMAGEIMPORT, "Test picture plug-in lo");
    // IndexOf gives -1 for a plug-in that is missing, and only the first index is checked for
    // that. The strict order carries it on: were the throwing plug-in absent, its -1 would not be
    // above nRefuse and the next check would fail.
    ASSERT_GE(nRefuse, 0);
    EXPECT_LT(nRefuse, nThrow);
    EXPECT_LT(nThrow, nHi);
    EXPECT_LT(nHi, nLo);

    // Refused, failing and broken plug-ins are unloaded at once and never
    // called again.
    for (const char* lpszName : {"IIP_TestInitFail.kpl", "IIP_TestInitThrow.kpl", "IIP_TestNull.kpl",
                                 "IIP_TestWrongKind.kpl", "IIP_TestNotALibrary.kpl"})
        EXPECT_EQ(GetModuleHandleA(lpszName), nullptr) << lpszName;
    EXPECT_NE(GetModuleHandleA("IIP_TestHi.kpl"), nullptr);
    EXPECT_GT(PlgTestCount("initfail:init"), 0);
    EXPECT_GT(PlgTestCount("initthrow:init"), 0);
    EXPECT_GT(PlgTestCount("null:getinstance"), 0);
    // A plug-in whose Init refused or threw gets no Exit call. Counts cannot be negative, so a sum
    // of 0 means 0 for both.
    EXPECT_EQ(PlgTestCount("initfail:exit") + PlgTestCount("initthrow:exit"), 0);
    EXPECT_EQ(PlgTestCount("wrongkind:init"), 0);

    EXPECT_GE(m_pImport->GetPluginCount(PLGTYPE_MOVIEIMPORT), 1);
    EXPECT_GE(m_pImport->GetPluginCount(PLGTYPE_SOUNDIMPORT), 1);
    // The answer -1 marks a type this manager does not serve, unlike the 0 it gives for a served
    // type with nothing loaded.
    EXPECT_EQ(m_pImport->GetPluginCount(PLGTYPE_IMAGEEXPORT), -1);
    EXPECT_EQ(m_pImport->GetSupportFormatCount(5), -1);
    PLG_PLGINFO info;
    EXPECT_FALSE(m_pImport->GetPluginInfo(PLGTYPE_IMAGEIMPORT, m_pImport->GetPluginCount(PLGTYPE_IMAGEIMPORT), &info));
    EXPECT_FALSE(m_pImport->GetPluginInfo(PLGTYPE_IMAGEIMPORT, -1, &info));
}

TEST_F(ImportTest, RoutesEveryCallToThePluginThatOpened)
{
    int nHi = IndexOf(PLGTYPE_IMAGEIMPORT, "Test picture plug-in hi");
    int nLo = IndexOf(PLGTYPE_IMAGEIMPORT, "Test picture plug-in lo");
    // Both take ".tsa"; the higher priority wins it.
    void* hA = m_pImport->OpenImage("X:\\pictures\\a.tsa", nullptr, 0);
    void* hB = m_pImport->OpenImage("X:\\pictures\\b.tsb", nullptr, 0);
    ASSERT_NE(hA, nullptr);
    ASSERT_NE(hB, nullptr);
    EXPECT_EQ(m_pImport->GetUsingImagePluginIndex(hA), nHi);
    EXPECT_EQ(m_pImport->GetUsingImagePluginIndex(hB), nLo);

    PLGIIP_IMAGEINFO info = {};
    ASSERT_TRUE(m_pImport->GetImageInfo(hA, &info));
    // Both handles are open together and the plug-ins report different widths, 100 and 200, so a
    // call sent to the wrong plug-in shows up in the value.
    EXPECT_EQ(info.dwWidth, 100u);
    ASSERT_TRUE(m_pImport->GetImageInfo(hB, &info));
    EXPECT_EQ(info.dwWidth, 200u);

    PLGIP_FORMATINFO format = {};
    ASSERT_TRUE(m_pImport->GetImageFormatInfo(hA, &format));
    EXPECT_STREQ(format.lpszDescription, "Test Alpha");
    ASSERT_TRUE(m_pImport->GetImageFormatInfo(hB, &format));
    EXPECT_STREQ(format.lpszDescription, "Test Beta");
    EXPECT_EQ(format.dwFormatID, 1u);

    PLGIIP_EXIFINFO exif = {};
    ASSERT_TRUE(m_pImport->GetExifInfo(hA, 0x0112, &exif));
    EXPECT_EQ(exif.value.w[0], 6);
    EXPECT_FALSE(m_pImport->GetExifInfo(hA, 0x9003, &exif));

    // The second close of a handle calls no plug-in.
    int nCloses = PlgTestCount("hi:close");
    EXPECT_TRUE(m_pImport->CloseImage(hA));
    EXPECT_FALSE(m_pImport->CloseImage(hA));
    EXPECT_EQ(PlgTestCount("hi:close"), nCloses + 1);
    // From here the total of plug-in calls must stand still: the manager itself has to turn down a
    // closed handle, and also hB, which is open but is a picture, when a movie is asked for.
    LONG nCalls = PlgTestCalls();
    EXPECT_FALSE(m_pImport->GetImageInfo(hA, &info));
    EXPECT_FALSE(m_pImport->GetImageFormatInfo(hA, &format));
    EXPECT_EQ(m_pImport->GetImageThumbnailFast(hA, 10, 10), nullptr);
    EXPECT_FALSE(m_pImport->GetMovieInfo(hB, nullptr));
    EXPECT_EQ(PlgTestCalls(), nCalls);
    EXPECT_EQ(m_pImport->GetUsingImagePluginIndex(hA), -1);
    EXPECT_TRUE(m_pImport->CloseImage(hB));
}

TEST_F(ImportTest, JudgesFilesAndBlocksByKind)
{
    // Sixty characters, to reach the limit on the file name. With ".tsa" the name has 64
    // characters and is refused; with one letter less it has 63 and is accepted. The directory
    // does not count: a drive prefix of three characters before the 63 makes 66 and still passes.
    const std::string strLong(60, 'n');
    // The flags are a mask of the kinds asked for, and the answer is the single kind that matched,
    // or 0 when the file is of a kind not asked for.
    const struct {
        DWORD dwFlags;
        std::string strPath;
        DWORD dwKind;
    } cases[] = {
        {PLGMEDIA_IMAGE, "a.tsa", PLGMEDIA_IMAGE},
        {PLGMEDIA_IMAGE | PLGMEDIA_MOVIE, "X:\\m.tsm", PLGMEDIA_MOVIE},
        {7, "s.tss", PLGMEDIA_SOUND},
        {PLGMEDIA_MOVIE, "a.tsa", 0},
        {0, "a.tsa", 0},
        {7, "file.xyz", 0},
        {7, strLong + ".tsb2", 0},
        {7, strLong + ".tsa", 0},
        {7, "X:\\" + strLong.substr(1) + ".tsa", PLGMEDIA_IMAGE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_pImport->IsSupported(c.dwFlags, c.strPath.c_str(), nullptr, 0), c.dwKind) << c.strPath;

    // By extension alone no plug-in is asked.
    const struct {
        DWORD dwFlags;
        std::string strPath;
        DWORD dwKind;
    } byExtension[] = {
        {0x8001, "X:\\dir.tsm\\A.TSA", PLGMEDIA_IMAGE},
        {0x8001, "b.Tsb2", PLGMEDIA_IMAGE},
        {0x8007, "s.tss", PLGMEDIA_SOUND},
        {0x8006, "a.tsa", 0},
        {0x8007, "noextension", 0},
        {0x8007, "a.tsa.txt", 0},
        {0x8007, strLong + ".tsb2", 0},
        {0x8007, strLong + ".tsa", 0},
        {0x8001, strLong.substr(1) + ".tsa", PLGMEDIA_IMAGE},
    };
    // Bit 0x8000 asks for this judgement, and an unchanged call count proves that no plug-in took
    // part. Letter case is ignored and just the last extension of the file name counts: A.TSA is a
    // picture although its directory is named dir.tsm, while a.tsa.txt matches nothing.
    LONG nCalls = PlgTestCalls();
    for (const auto& c : byExtension)
        EXPECT_EQ(m_pImport->IsSupported(c.dwFlags, c.strPath.c_str(), nullptr, 0), c.dwKind) << c.strPath;
    EXPECT_EQ(PlgTestCalls(), nCalls);

    // A memory block is judged by the plug-ins, with or without 0x8000.
    const BYTE tsa[] = {'T', 'S', 'A', 4, 4};
    const BYTE other[] = {'N', 'O', 'P', 'E', 0};
    EXPECT_EQ(m_pImport->IsSupported(PLGMEDIA_IMAGE, nullptr, tsa, sizeof(tsa)), PLGMEDIA_IMAGE);
    EXPECT_EQ(m_pImport->IsSupported(0x8001, nullptr, tsa, sizeof(tsa)), PLGMEDIA_IMAGE);
    EXPECT_EQ(m_pImport->IsSupported(7, nullptr, other, sizeof(other)), 0u);
    EXPECT_EQ(m_pImport->IsSupported(7, nullptr, nullptr, 0), 0u);
}

TEST_F(ImportTest, PassesOverARefusingAndAThrowingPlugin)
{
    // The refusing and the throwing plug-in rank above this one, so it can get the picture only
    // after both were tried and passed over.
    int nHi = IndexOf(PLGTYPE_IMAGEIMPORT, "Test picture plug-in hi");
    int nAsks = PlgTestCount("refuse:ask");
    int nOpens = PlgTestCount("refuse:open");
    EXPECT_EQ(m_pImport->IsSupported(PLGMEDIA_IMAGE, "X:\\throw.tsa", nullptr, 0), (DWORD)PLGMEDIA_IMAGE);
    void* hImage = m_pImport->OpenImage("X:\\throw.tsa", nullptr, 0);
    ASSERT_NE(hImage, nullptr);
    EXPECT_EQ(m_pImport->GetUsingImagePluginIndex(hImage), nHi);
    EXPECT_TRUE(m_pImport->CloseImage(hImage));
    // Two host calls make one ask and one open: OpenImage lets a plug-in try the file directly,
    // without asking it first whether the file is supported.
    EXPECT_EQ(PlgTestCount("refuse:ask"), nAsks + 1);
    EXPECT_EQ(PlgTestCount("refuse:open"), nOpens + 1);

    // A class-library exception object is caught and freed too.
    const BYTE block[] = {'T', 'H', 'R', 1, 1};
    EXPECT_EQ(m_pImport->OpenImage(nullptr, block, sizeof(block)), nullptr);
    EXPECT_EQ(m_pImport->IsSupported(PLGMEDIA_IMAGE, nullptr, block, sizeof(block)), 0u);

    EXPECT_EQ(m_pImport->OpenImage("X:\\nobody.xyz", nullptr, 0), nullptr);
    EXPECT_EQ(m_pImport->OpenMovie("X:\\nobody.xyz", nullptr, 0), nullptr);
    EXPECT_EQ(m_pImport->OpenSound("X:\\nobody.xyz", nullptr, 0), nullptr);

    // Nothing is left holding the lock.
    ASSERT_EQ(WaitForSingleObject(GetPlgCallLock(), 0), (DWORD)WAIT_OBJECT_0);
    ReleaseSemaphore(GetPlgCallLock(), 1, nullptr);
}

TEST_F(ImportTest, DecodesAnEncodedThumbnailOncePerHandle)
{
    void* hImage = m_pImport->OpenImage("X:\\enc.tsa", nullptr, 0);
    ASSERT_NE(hImage, nullptr);
    int nBlocks = PlgTestCount("hi:openblock");
    int nCloses = PlgTestCount("hi:close");
    BITMAPINFO bmi = {};
    void* pBits = nullptr;
    // The thumbnail comes as an encoded block, which is opened like a picture to get the bitmap.
    // The result stays with the handle, so the second request gives the same pointer and adds no
    // further block open.
    ASSERT_TRUE(m_pImport->GetThumbnail(hImage, 160, 120, 2, &bmi, &pBits));
    EXPECT_EQ(bmi.bmiHeader.biWidth, 16);
    EXPECT_EQ(bmi.bmiHeader.biHeight, 8);
    ASSERT_NE(pBits, nullptr);
    EXPECT_EQ(static_cast<BYTE*>(pBits)[0], 0x80);
    void* pFirst = pBits;
    ASSERT_TRUE(m_pImport->GetThumbnail(hImage, 160, 120, 2, &bmi, &pBits));
    EXPECT_EQ(pBits, pFirst);
    EXPECT_EQ(PlgTestCount("hi:openblock"), nBlocks + 1);
    // Closing the picture closes its decoded thumbnail too.
    EXPECT_TRUE(m_pImport->CloseImage(hImage));
    // Two closes for one CloseImage: one for the picture and one for the picture opened from its
    // thumbnail block.
    EXPECT_EQ(PlgTestCount("hi:close"), nCloses + 2);

    // A thumbnail given as a bitmap is passed on as it is.
    hImage = m_pImport->OpenImage("X:\\plain.tsa", nullptr, 0);
    nBlocks = PlgTestCount("hi:openblock");
    ASSERT_TRUE(m_pImport->GetThumbnail(hImage, 32, 24, 1, &bmi, &pBits));
    EXPECT_EQ(bmi.bmiHeader.biWidth, 32);
    EXPECT_EQ(PlgTestCount("hi:openblock"), nBlocks);
    EXPECT_TRUE(m_pImport->CloseImage(hImage));
}

TEST_F(ImportTest, FormatTablesAndFilterStrings)
{
    // Records of different sizes are walked by their size fields.
    bool bBeta = false;
    PLGIP_FORMATINFO format;
    int nFormats = m_pImport->GetSupportFormatCount(PLGTYPE_IMAGEIMPORT);
    for (int i = 0; i < nFormats; i++) {
        ASSERT_TRUE(m_pImport->GetSupportFormatInfo(i, &format));
        if (strcmp(format.lpszDescription, "Test Beta") == 0)
            bBeta = strcmp(format.lpszTypeName, "BETA") == 0 && format.dwFormatID == 1;
    }
    EXPECT_TRUE(bBeta);
    EXPECT_FALSE(m_pImport->GetSupportFormatInfo(nFormats, &format));
    EXPECT_FALSE(m_pImport->GetSupportFormatInfo(-1, &format));

    PLGMIP_FORMATINFO movie = {};
    bool bMovie = false;
    for (int i = 0; i < m_pImport->GetSupportFormatCount(PLGTYPE_MOVIEIMPORT); i++) {
        ASSERT_TRUE(m_pImport->GetSupportFormatInfo(i, &movie));
        if (strcmp(movie.lpszDescription, "Test Movie") == 0)
            bMovie = movie.dwFlags[0] == 1 && movie.dwFlags[2] == 1;
    }
    EXPECT_TRUE(bMovie);

    CString strFilter, strExtensions;
    ASSERT_TRUE(m_pImport->GetSupportFileTypeString(PLGMEDIA_IMAGE, strFilter, strExtensions));
    int nAlpha = strFilter.Find("Test Alpha (*.tsa)|*.tsa|");
    int nLow = strFilter.Find("Test Alpha Low (*.tsa)|*.tsa|");
    // Both plug-ins take "*.tsa" and both entries are kept, the higher priority first. The bracket
    // in the search text keeps "Test Alpha" from matching "Test Alpha Low".
    ASSERT_GE(nAlpha, 0);
    EXPECT_GT(nLow, nAlpha);
    EXPECT_GE(strFilter.Find("Test Beta (*.tsb;*.TSB2)|*.tsb;*.TSB2|"), 0);
    EXPECT_GE(strExtensions.Find("*.tsa;"), 0);
    EXPECT_NE(strExtensions.Right(1), ";");

    CString strMovieFilter, strMovieExtensions;
    EXPECT_TRUE(m_pImport->GetSupportFileTypeString(PLGMEDIA_MOVIE, strMovieFilter, strMovieExtensions));
    EXPECT_GE(strMovieExtensions.Find("*.tsm"), 0);
    EXPECT_NE(strMovieExtensions.Right(1), ";");
    EXPECT_EQ(strMovieExtensions.Find("*.tsa"), -1);

    // No kind asked: the caller's strings stay as they were.
    CString strKeepFilter = "keep|", strKeep = "keep";
    EXPECT_FALSE(m_pImport->GetSupportFileTypeString(0x8000, strKeepFilter, strKeep));
    EXPECT_STREQ(strKeep, "keep");
    EXPECT_STREQ(strKeepFilter, "keep|");
}

TEST_F(ImportTest, RoutesMoviesAndSounds)
{
    void* hMovie = m_pImport->OpenMovie("X:\\clip.tsm", nullptr, 0);
    ASSERT_NE(hMovie, nullptr);
    PLGMIP_MOVIEINFO info = {};
    ASSERT_TRUE(m_pImport->GetMovieInfo(hMovie, &info));
    EXPECT_EQ(info.dwLength, 4000u);
    PLGMIP_FORMATINFO format = {};
    ASSERT_TRUE(m_pImport->GetMovieFormatInfo(hMovie, &format));
    EXPECT_STREQ(format.lpszTypeName, "MOVT");
    EXPECT_TRUE(m_pImport->SetMoviePlayPosition(hMovie, PLGPOS_TIME, 1500));
    // The clip is 4000 long, so 5000 is refused. Reading back 1500 afterwards shows that the
    // refused call left the earlier position alone.
    EXPECT_FALSE(m_pImport->SetMoviePlayPosition(hMovie, PLGPOS_TIME, 5000));
    DWORD dwPosition = 0;
    EXPECT_TRUE(m_pImport->GetMoviePlayPosition(hMovie, PLGPOS_TIME, &dwPosition));
    EXPECT_EQ(dwPosition, 1500u);
    EXPECT_FALSE(m_pImport->PlayMovie(hMovie));   // not offered by the plug-in
    EXPECT_GE(m_pImport->GetUsingMoviePluginIndex(hMovie), 0);
    EXPECT_TRUE(m_pImport->CloseMovie(hMovie));
    EXPECT_FALSE(m_pImport->CloseMovie(hMovie));

    void* hSound = m_pImport->OpenSound("X:\\voice.tss", nullptr, 0);
    ASSERT_NE(hSound, nullptr);
    PLGSIP_SOUNDSTATUS status = {};
    EXPECT_TRUE(m_pImport->PlaySound(hSound, nullptr, 0));
    EXPECT_TRUE(m_pImport->GetSoundStatus(hSound, &status));
    EXPECT_EQ(status.dwPlaying, 1u);
    EXPECT_TRUE(m_pImport->StopSound(hSound));
    EXPECT_TRUE(m_pImport->GetSoundStatus(hSound, &status));
    EXPECT_EQ(status.dwPlaying, 0u);
    PLGSIP_FORMATINFO soundFormat = {};
    ASSERT_TRUE(m_pImport->GetSoundFormatInfo(hSound, &soundFormat));
    EXPECT_STREQ(soundFormat.lpszDescription, "Test Sound");
    // A sound handle is not a movie or picture handle.
    EXPECT_FALSE(m_pImport->StopMovie(hSound));
    EXPECT_FALSE(m_pImport->CloseImage(hSound));
    // This close still succeeds, which shows that CloseImage did not end the sound while refusing
    // its handle.
    EXPECT_TRUE(m_pImport->CloseSound(hSound));
}

// One thread calls plainly, the other in groups of calls that hold the lock
// (nested holds too): the plug-ins are still entered one call at a time and
// always under the lock, and no hold leaves the lock taken.
TEST_F(ImportTest, TwoThreadsCallThroughTheLockOneAtATime)
{
    LONG nUnlocked = PlgTestUnlockedCalls();
    LONG nOverlaps = PlgTestOverlaps();
    LONG nCalls = PlgTestCalls();
    auto work = [this](const char* lpszPath, bool bHold, int* pnDone) {
        void* hImage = m_pImport->OpenImage(lpszPath, nullptr, 0);
        if (!hImage)
            return;
        for (int i = 0; i < 100; i++) {
            // The hold ends with its round, which lets the other thread in between rounds. For the
            // plain thread the pointer is null and no lock is held across the calls.
            std::unique_ptr<CPlgCallLockHold> hold(bHold ? new CPlgCallLockHold : nullptr);
            PLGIIP_IMAGEINFO info;
            if (m_pImport->GetImageInfo(hImage, &info)) {
                // In the holding thread odd rounds add a second hold inside the first, so 50 of
                // its 100 rounds nest. The inner hold is destroyed first.
                std::unique_ptr<CPlgCallLockHold> inner(bHold && i % 2 ? new CPlgCallLockHold : nullptr);
                if (m_pImport->IsSupported(PLGMEDIA_IMAGE, lpszPath, nullptr, 0) == PLGMEDIA_IMAGE)
                    (*pnDone)++;
            }
        }
        m_pImport->CloseImage(hImage);
    };
    int nDoneA = 0, nDoneB = 0;
    std::thread a(work, "X:\\slow-a.tsa", false, &nDoneA);
    std::thread b(work, "X:\\slow-b.tsb", true, &nDoneB);
    a.join();
    b.join();
    EXPECT_EQ(nDoneA, 100);
    EXPECT_EQ(nDoneB, 100);
    // Two threads make 100 rounds with two manager calls each, which is 400. Opens, closes and
    // plug-ins that are asked and passed over add to that, so this is a lower bound.
    EXPECT_GE(PlgTestCalls() - nCalls, 400);
    EXPECT_EQ(PlgTestUnlockedCalls(), nUnlocked);
    EXPECT_EQ(PlgTestOverlaps(), nOverlaps);
    ASSERT_EQ(WaitForSingleObject(GetPlgCallLock(), 0), (DWORD)WAIT_OBJECT_0);
    ReleaseSemaphore(GetPlgCallLock(), 1, nullptr);
}
