// The binding of the JPEG library, compiled into this test from its source
// so that it looks for "ijl15.dll" beside the test program: absent, present
// again, and the encoder's quality.
#define TAGREAD2_BUILD
#include "tagread2_internal.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Beside(const char* name)
{
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string dir(path);
    return dir.substr(0, dir.find_last_of('\\') + 1) + name;
}

// The first luminance quantiser of the stream's first DQT segment.
int FirstQuantiser(const std::vector<BYTE>& jpg)
{
    for (size_t i = 2; i + 5 < jpg.size(); i++)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xDB)
            return jpg[i + 5];
    return -1;
}

TEST(IjlBinding, AbsentThenInstalled)
{
    std::string here = Beside("ijl15.dll"), program = Beside("..\\..\\bin\\ijl15.dll");
    DeleteFileA(here.c_str());
    ReleaseIJLWrapper();
    EXPECT_TRUE(GetIJLWrapper() == NULL);
    EXPECT_TRUE(GetIJLWrapper() == NULL);         // tried again, still nothing left behind
    ASSERT_TRUE(CopyFileA(program.c_str(), here.c_str(), FALSE));
    CIjlWrapper* w = GetIJLWrapper();
    ASSERT_TRUE(w != NULL);
    EXPECT_EQ(w, GetIJLWrapper());

    // Quality 0 means 91: the first luminance quantiser is 16 scaled by the quality.
    const int W = 48, H = 32;
    std::vector<BYTE> rows(DibStride(W, 4) * H, 0x80), out(64 * 1024);
    for (size_t i = 0; i < rows.size(); i += 7)
        rows[i] = (BYTE)i;
    ASSERT_EQ(S_OK, w->EncodeDIB(out.data(), (DWORD)out.size(), W, H, 0, rows.data(), 32));
    EXPECT_EQ((16 * (200 - 2 * 91) + 50) / 100, FirstQuantiser(out));
    ASSERT_EQ(S_OK, w->EncodeDIB(out.data(), (DWORD)out.size(), W, H, 75, rows.data(), 24));
    EXPECT_EQ((16 * 50 + 50) / 100, FirstQuantiser(out));
    EXPECT_EQ(E_FAIL, w->EncodeDIB(out.data(), 200, W, H, 75, rows.data(), 24));

    ReleaseIJLWrapper();
    DeleteFileA(here.c_str());
}

} // namespace
