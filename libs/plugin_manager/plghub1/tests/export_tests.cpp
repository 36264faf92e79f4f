/*
 * Tests the export manager against the small export plug-ins: how their formats are numbered, how
 * saves and Exif buffers reach the owner, how an import format is matched and how the save filter
 * is built. The tests look up a format's index by its description, then call the manager and
 * compare the notes the plug-ins wrote. A save note reads tag, operation, format id, path, option
 * and flags.
 */
#include "plgtestutil.h"

class ExportTest : public MediaTest {
protected:
    // The format index with that description, -1 if none.
    int FormatOf(const char* lpszDescription)
    {
        PLGIXP_FORMATINFO info;
        for (int i = 0; i < m_pExport->GetSupportImageFormatCount(); i++) {
            // The strings in info are read only after the call succeeded, as it starts out
            // uninitialised.
            if (m_pExport->GetSupportImageFormatInfo(i, &info) &&
                strcmp(info.lpszDescription, lpszDescription) == 0)
                return i;
        }
        return -1;
    }
};

TEST_F(ExportTest, FormatsOfAPluginLieTogetherAndReachIt)
{
    int nAlpha = FormatOf("Test Alpha"), nTwo = FormatOf("Export Two");
    int nBeta = FormatOf("Test Beta"), nFour = FormatOf("Export Four");
    ASSERT_GE(nAlpha, 0);
    ASSERT_GE(nBeta, 0);
    // Only the first format of each plug-in needs the check above. A missing second one gives -1,
    // which cannot equal nAlpha + 1.
    EXPECT_EQ(nTwo, nAlpha + 1);
    EXPECT_EQ(nFour, nBeta + 1);
    PLGIXP_FORMATINFO info;
    ASSERT_TRUE(m_pExport->GetSupportImageFormatInfo(nFour, &info));
    EXPECT_STREQ(info.lpszTypeName, "BMP");

    // Each save reaches the owning plug-in with the record's own format id.
    EXPECT_TRUE(m_pExport->SaveImage(nTwo, "X:\\out.two", nullptr, nullptr, 598, 0, nullptr, 0, nullptr, 0));
    EXPECT_TRUE(m_pExport->SaveImage(nBeta, "X:\\out.tsb", nullptr, nullptr, 598, 0, nullptr, 0, nullptr, 0));
    // The index nTwo has become 11, the plug-in's own id; 598 is the option and 0 the flags.
    EXPECT_EQ(PlgTestCount("xa:save:11:X:\\out.two:598:0"), 1);
    EXPECT_EQ(PlgTestCount("xb:save:20:X:\\out.tsb:598:0"), 1);

    // The unchanged call count at the end shows that bad indexes and the wrong type are turned
    // away before a plug-in is entered.
    LONG nCalls = PlgTestCalls();
    int nCount = m_pExport->GetSupportImageFormatCount();
    EXPECT_FALSE(m_pExport->SaveImage(nCount, "X:\\no", nullptr, nullptr, 598, 0, nullptr, 0, nullptr, 0));
    EXPECT_FALSE(m_pExport->SaveImage(-1, "X:\\no", nullptr, nullptr, 598, 0, nullptr, 0, nullptr, 0));
    EXPECT_EQ(m_pExport->LoadExifInfoBuffer(nCount, "X:\\no", nullptr, 0), nullptr);
    EXPECT_FALSE(m_pExport->GetSupportImageFormatInfo(nCount, &info));
    EXPECT_FALSE(m_pExport->ShowPluginDialog(PLGTYPE_IMAGEIMPORT, 0, nullptr));
    EXPECT_EQ(PlgTestCalls(), nCalls);

    // An import object posing as an export plug-in is refused.
    EXPECT_EQ(PlgTestCount("xwrong:init"), 0);
    // No module handle means the file was unloaded again, not just left unused.
    EXPECT_EQ(GetModuleHandleA("IXP_TestWrong.kpl"), nullptr);
}

TEST_F(ExportTest, WritesExifBackThroughOneFormat)
{
    int nAlpha = FormatOf("Test Alpha");
    ASSERT_GE(nAlpha, 0);
    void* pBuffer = m_pExport->LoadExifInfoBuffer(nAlpha, "X:\\p.tsa", nullptr, 0);
    ASSERT_NE(pBuffer, nullptr);
    // The Exif orientation tag: type 3 is a 16-bit value, count 1.
    PLGIXP_EXIFINFO exif = {0x0112, 3, 1, {}};
    exif.value.w[0] = 1;
    EXPECT_TRUE(m_pExport->SetExifInfoBuffer(nAlpha, pBuffer, 0x0112, &exif));
    EXPECT_TRUE(m_pExport->SaveImage(nAlpha, "X:\\p.tsa", nullptr, nullptr, 0, 0, pBuffer, 3, nullptr, 0));
    EXPECT_TRUE(m_pExport->ReleaseExifInfoBuffer(nAlpha, pBuffer));
    // The note is decimal, and 0x0112 is 274.
    EXPECT_EQ(PlgTestCount("xa:set:274"), 1);
    EXPECT_EQ(PlgTestCount("xa:save:10:X:\\p.tsa:0:3"), 1);
    EXPECT_GE(PlgTestCount("xa:release"), 1);
}

TEST_F(ExportTest, FindsTheFormatToSaveAnImportFormatIn)
{
    int nBeta = FormatOf("Test Beta");
    ASSERT_GE(nBeta, 0);
    // The description must match exactly, the name in any case.
    PLGIP_FORMATINFO import = {sizeof(import), 1, "Test Beta", "BETA", "*.tsb", "BETA", nullptr};
    // The plug-in spells the name "beta", so this match also covers the difference in case.
    EXPECT_EQ(m_pExport->GetImageFormatIndexForSave(&import), nBeta);
    import.lpszDescription = "test beta";
    EXPECT_EQ(m_pExport->GetImageFormatIndexForSave(&import), -1);
    PLGIP_FORMATINFO empty = {};
    EXPECT_EQ(m_pExport->GetImageFormatIndexForSave(&empty), -1);
    EXPECT_EQ(m_pExport->GetImageFormatIndexForSave(nullptr), -1);
}

TEST_F(ExportTest, BuildsTheSaveFilter)
{
    CString strFilter, strExtensions;
    ASSERT_TRUE(m_pExport->GetSupportFileTypeString(PLGMEDIA_IMAGE, strFilter, strExtensions));
    EXPECT_GE(strFilter.Find("Export Two (*.two)|*.two|"), 0);
    // Both extensions come from one plug-in, so they stand side by side.
    EXPECT_GE(strExtensions.Find("*.tsa;*.two"), 0);
    EXPECT_NE(strExtensions.Right(1), ";");

    // A refused media type must leave both strings as they were.
    CString strKeepFilter = "keep|", strKeep = "keep";
    EXPECT_FALSE(m_pExport->GetSupportFileTypeString(PLGMEDIA_MOVIE, strKeepFilter, strKeep));
    EXPECT_STREQ(strKeep, "keep");
    EXPECT_STREQ(strKeepFilter, "keep|");
}
