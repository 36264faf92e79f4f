/*
 * Checks that the version reads zero until the library is initialised and again once every user
 * has terminated.
 */
#include <gtest/gtest.h>
#include <kemmovie.h>

TEST(MovieStartup, VersionOnlyWhileInitialisedAndCountsUsers)
{
    EXPECT_EQ(0u, KemMovieGetVersion());
    KemMovieTerminate();  // unmatched: stays at zero users
    ASSERT_EQ(KEMMOVIE_OK, KemMovieInitialize());
    ASSERT_EQ(KEMMOVIE_OK, KemMovieInitialize());
    EXPECT_GE(KemMovieGetVersion(), 0x04000000u);
    KemMovieTerminate();
    // Two initialises less one terminate leave one user.
    EXPECT_EQ(KEMMOVIE_VERSION, KemMovieGetVersion());
    KemMovieTerminate();
    EXPECT_EQ(0u, KemMovieGetVersion());
}
