// The Save As dialog's checks without its window.
#include <gtest/gtest.h>
#include <albumpath.h>
#include <fnputil.h>

#include <string>

TEST(SaveAs, NamesAndAlbumFolders)
{
    // The results are ignored because the folders may remain from an earlier run. The "taken"
    // cases need the second one to exist.
    CreateDirectoryA("saveas", NULL);
    CreateDirectoryA("saveas\\taken", NULL);
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    std::string parent = std::string(current) + "\\saveas";
    // Spaces around the name and its last extension are dropped, so taken.jpg collides with the
    // folder taken, while trip.2004.html keeps .2004. A name of 257 characters is refused before a
    // path is built; one of 256 fails too, but with the path filled in.
    struct Case {
        std::string parent, name;
        ALBUMPATH_CHECK result;
        std::string path;  // the album folder, when the name passed
    } cases[] = {
        {parent, "  trip  ", ALBUMPATH_OK, parent + "\\trip"},
        {parent, "trip.2004.html", ALBUMPATH_OK, parent + "\\trip.2004"},
        {parent + "\\", "trip", ALBUMPATH_OK, parent + "\\trip"},
        {"C:\\", "trip", ALBUMPATH_OK, "C:\\trip"},
        {parent, "   ", ALBUMPATH_NO_NAME, ""},
        {"", "trip", ALBUMPATH_NO_FOLDER, ""},
        {parent, "a:b", ALBUMPATH_BAD_NAME, ""},
        {parent, "..\\up", ALBUMPATH_BAD_NAME, ""},
        {parent, ".hidden", ALBUMPATH_BAD_NAME, ""},
        {parent, std::string(257, 'n'), ALBUMPATH_TOO_LONG, ""},
        {parent, std::string(256, 'n'), ALBUMPATH_TOO_LONG, parent + "\\" + std::string(256, 'n')},
        {parent, "taken", ALBUMPATH_EXISTS, parent + "\\taken"},
        {parent, "taken.jpg", ALBUMPATH_EXISTS, parent + "\\taken"},
    };
    for (const Case& c : cases) {
        // A new string in each pass, so a path that the check leaves alone compares as empty.
        CString path;
        EXPECT_EQ(CheckAlbumTarget(c.parent.c_str(), c.name.c_str(), &path), c.result) << c.name;
        EXPECT_STREQ(path, c.path.c_str()) << c.name;
    }
    // Each character is tried by itself, so a single one missing from the check shows up by name.
    for (const char* bad : {"?", "\"", "/", "\\", "<", ">", "*", "|", ":"}) {
        CString name = CString("a") + bad;
        int reason = 0;
        EXPECT_FALSE(CheckAlbumName(name, &reason)) << bad;
        EXPECT_EQ(reason, 1) << bad;
    }
}

TEST(SaveAs, RootsAndPaths)
{
    // A root ends in a backslash even when the path does not, as for the bare server and share. A
    // server without a share, or a drive without its backslash, has no root.
    struct Case {
        const char* path;
        const char* root;  // NULL: no root
    } cases[] = {
        {"C:\\a\\b", "C:\\"},
        {"\\\\server\\share\\a", "\\\\server\\share\\"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"\\\\server", NULL},
        {"C:", NULL},
        {"a\\b", NULL},
    };
    for (const Case& c : cases) {
        char root[MAX_PATH] = "";
        BOOL ok = GetRootPath(c.path, root);
        EXPECT_EQ(!!ok, c.root != NULL) << c.path;
        // Compared only when both sides have a root; a mismatch is already reported above.
        if (ok && c.root) {
            EXPECT_STREQ(root, c.root) << c.path;
        }
    }
    char root[MAX_PATH] = "";
    // The path has 3 + 260 = 263 characters, more than MAX_PATH, so it is refused although its
    // root would fit.
    EXPECT_FALSE(GetRootPath(("C:\\" + std::string(260, 'a')).c_str(), root));
    EXPECT_TRUE(PathExists("C:\\"));
    EXPECT_FALSE(PathExists(""));
    CString path("C:\\");
    // A path that already ends in a backslash gets no second one.
    AddBackslash(path);
    EXPECT_STREQ(path, "C:\\");
}
