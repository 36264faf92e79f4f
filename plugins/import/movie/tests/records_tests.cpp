// The information and format records of MIP_Standard and SIP_Standard as
// the import manager hands them out to the open dialog and the catalogue.
#include "msip_test.h"

namespace {

// Compares the plug-in and format records from the import manager with tables of expected texts.
// FormatText holds the texts of one format, and ExpectRecord checks them together with the size
// and ID that movie and sound records have in common. The test first looks at the one plug-in of
// each type, then walks both format lists, where the position in the table is also the expected
// format ID.
struct FormatText {
    const char* description;
    const char* name;
    const char* filter;
    const char* mime;
};

// The seven fields every import record begins with.
template <class TRecord>
void ExpectRecord(const TRecord& r, int id, const FormatText& t)
{
    EXPECT_EQ(sizeof(TRecord), r.dwSize);
    EXPECT_EQ(DWORD(id), r.dwFormatID);
    EXPECT_STREQ(t.description, r.lpszDescription);
    EXPECT_STREQ(t.name, r.lpszFormatName);
    EXPECT_STREQ(t.filter, r.lpszExtension);
    // The type name repeats the short format name, so both are compared with t.name.
    EXPECT_STREQ(t.name, r.lpszTypeName);
    EXPECT_STREQ(t.mime, r.lpszMimeType);
}

} // namespace

TEST_F(MediaPlugins, InformationAndFormatRecords)
{
    const struct {
        PLG_PLGTYPE type;
        const char* description;
    } plugins[] = {
        {PLG_TYPE_MOVIE_IMPORT, "MovieFile Import Plug-in for QuickTime"},
        {PLG_TYPE_SOUND_IMPORT, "SoundFile Import Plug-in for QuickTime"},
    };
    for (const auto& p : plugins) {
        SCOPED_TRACE(p.description);
        // Exactly one plug-in of the type must be loaded, which makes index 0 below the one under
        // test.
        ASSERT_EQ(1, m_mgr->GetPluginCount(p.type));
        PLG_PLGINFO info = {};
        ASSERT_TRUE(m_mgr->GetPluginInfo(p.type, 0, &info));
        EXPECT_EQ(1u, info.dwValue[0]);
        EXPECT_EQ(1u, info.dwValue[1]);
        EXPECT_EQ(1u, info.dwValue[2]);
        EXPECT_STREQ(p.description, info.lpszDescription);
        EXPECT_STREQ("NORVANE ZEZARER CO,.LTD.", info.lpszMaker);
        EXPECT_EQ(nullptr, info.hInstance);
        EXPECT_FALSE(m_mgr->GetPluginInfo(p.type, 0, nullptr));
        EXPECT_FALSE(m_mgr->ShowPluginDialog(p.type, 0, nullptr));
    }

    const FormatText movies[] = {
        {"QuickTime Movie", "MOV", "*.mov;*.qt", "video/quicktime"},
        {"AVI", "AVI", "*.avi", "video/x-msvideo"},
    };
    ASSERT_EQ(2, m_mgr->GetSupportFormatCount(PLG_TYPE_MOVIE_IMPORT));
    for (int i = 0; i < 2; ++i) {
        PLGMIP_FORMATINFO r = {};
        // The type of the record passed selects the movie list here and the sound list further
        // down.
        ASSERT_TRUE(m_mgr->GetSupportFormatInfo(i, &r));
        ExpectRecord(r, i, movies[i]);
        EXPECT_EQ(1u, r.dwFlags[0]);
        EXPECT_EQ(0u, r.dwFlags[1]);
        EXPECT_EQ(1u, r.dwFlags[2]);
    }

    const FormatText sounds[] = {
        {"MP3", "MP3", "*.mp3", "audio/x-mpeg"},
        {"Wave", "WAV", "*.wav", "audio/wav"},
        {"MIDI", "MID", "*.mid", "audio/midi"},
    };
    ASSERT_EQ(3, m_mgr->GetSupportFormatCount(PLG_TYPE_SOUND_IMPORT));
    for (int i = 0; i < 3; ++i) {
        PLGSIP_FORMATINFO r = {};
        // Set to a nonzero value first, so the zero checked below must have been written by the
        // call.
        r.dwFlags = 7;
        ASSERT_TRUE(m_mgr->GetSupportFormatInfo(i, &r));
        ExpectRecord(r, i, sounds[i]);
        EXPECT_EQ(0u, r.dwFlags);
    }
}
