#include <gtest/gtest.h>
#include <windows.h>
#include <cstdlib>
#include "../probe.h"

TEST(SharedRuntime, StringFromLibraryFreedInProgram)
{
    std::string* s = RtProbeMakeString("abc", 1000);
    ASSERT_EQ(s->size(), 3000u);
    s->append("tail");         // grows with the program's allocator
    EXPECT_EQ(s->substr(2999), "ctail");
    delete s;                  // frees memory the library allocated
}

TEST(SharedRuntime, StringFromProgramFreedInLibrary)
{
    auto* s = new std::string(5000, 'x');
    RtProbeFreeString(s);
    EXPECT_EQ(RtProbeJoin(std::string(300, 'a'), "b").size(), 302u);
}

TEST(SharedRuntime, MallocAcrossModules)
{
    void* p = RtProbeAlloc(1 << 16);
    ASSERT_NE(p, nullptr);
    p = std::realloc(p, 1 << 20);
    ASSERT_NE(p, nullptr);
    std::free(p);
}

TEST(SharedRuntime, LibraryExceptionCaughtInProgram)
{
    try {
        RtProbeThrow(42);
        FAIL() << "no exception";
    } catch (const RtProbeError& e) {
        EXPECT_EQ(e.code(), 42);
        EXPECT_STREQ(e.what(), "probe failure");
    }
    EXPECT_THROW(RtProbeThrowStd(), std::out_of_range);
}

TEST(SharedRuntime, OneRuntimeLoaded)
{
    // The program and the library bind the same runtime DLLs from the
    // program folder rather than a static copy each.
    HMODULE cxx = GetModuleHandleA("libstdc++-6.dll");
    ASSERT_NE(cxx, nullptr);
    char path[MAX_PATH] = {};
    GetModuleFileNameA(cxx, path, MAX_PATH);
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string dir(self, strrchr(self, '\\') - self);
    EXPECT_EQ(_strnicmp(path, dir.c_str(), dir.size()), 0) << path;
}
