// The movie versions' history on a stand-in frame that records what it is
// asked to show and how the Undo and Redo buttons are set.
#include <gtest/gtest.h>
#include "versions.h"
#include <string>
#include <vector>

namespace {

struct FakeFrame : CMovieVersionHost {
    std::vector<std::string> shown;
    BOOL undo = FALSE, redo = FALSE;
    BOOL ReopenMovie(const char* path) override
    {
        shown.push_back(path ? path : "");
        return TRUE;
    }
    void EnableUndo(BOOL e) override { undo = e; }
    void EnableRedo(BOOL e) override { redo = e; }
};

bool Exists(const CString& path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// A version whose file a filter wrote.
CMovieFileVersion* Filtered(int kind)
{
    CMovieFileVersion* v = new CMovieFileVersion(nullptr, TRUE, kind);
    HANDLE h = CreateFileA(v->GetPath(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n;
    WriteFile(h, "movie", 5, &n, nullptr);
    CloseHandle(h);
    return v;
}

} // namespace

TEST(MovieHistory, ThreeFiltersUndoRedo)
{
    FakeFrame f;
    CMovieFileVersion* base = Filtered(0);
    CString basePath = base->GetPath();
    CCEEditHistory h(&f, nullptr, base);
    EXPECT_FALSE(h.IsChanged());
    CMovieFileVersion* a = Filtered(20);
    CMovieFileVersion* b = Filtered(22);
    CMovieFileVersion* c = Filtered(5);
    CString pa = a->GetPath(), pb = b->GetPath(), pc = c->GetPath();
    EXPECT_NE(pa, pb);                      // temporary names are unique
    h.Add(a);
    h.Add(b);
    h.Add(c);
    // The first filter's version is the base now; the old base's file went.
    EXPECT_EQ(pa, CString(h.GetBase()->GetPath()));
    EXPECT_FALSE(Exists(basePath));
    EXPECT_TRUE(h.IsFilterApplied(22));
    EXPECT_TRUE(h.IsChanged());
    EXPECT_TRUE(f.undo);
    EXPECT_FALSE(f.redo);
    EXPECT_EQ(std::string(pc), f.shown.back());
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(std::string(pb), f.shown.back());
    EXPECT_FALSE(f.undo);
    EXPECT_TRUE(f.redo);
    EXPECT_EQ(FALSE, h.IsFilterApplied(5));
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(std::string(pc), f.shown.back());
    EXPECT_FALSE(h.Redo());
    // A filter after Undo drops the undone version and its file.
    ASSERT_TRUE(h.Undo());
    CMovieFileVersion* d = Filtered(7);
    h.Add(d);
    EXPECT_FALSE(Exists(pc));
    EXPECT_TRUE(Exists(pb));
    EXPECT_EQ(std::string(d->GetPath()), f.shown.back());
}

TEST(MovieHistory, SavedFileStaysThroughLaterFilters)
{
    FakeFrame f;
    CCEEditHistory h(&f, nullptr, Filtered(0));
    h.Add(Filtered(20));
    CString work = TempMovieFolder();
    CString saved = work + "_saved.mov";       // beside the folder, not in it
    DeleteFileA(saved);
    ASSERT_TRUE(h.SaveCurrent(saved));
    EXPECT_TRUE(Exists(saved));
    // The frame shows the saved file, then makes it the base.
    f.ReopenMovie(saved);
    h.ResetBase(new CMovieFileVersion(saved, FALSE, 0));
    EXPECT_FALSE(h.IsChanged());
    EXPECT_FALSE(f.undo);
    for (int i = 0; i < 3; ++i)
        h.Add(Filtered(30 + i));
    EXPECT_TRUE(Exists(saved));
    EXPECT_TRUE(h.IsChanged());
    // Saving over a read-only file fails and keeps it.
    SetFileAttributesA(saved, FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(h.SaveCurrent(saved));
    SetFileAttributesA(saved, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(saved);
}
