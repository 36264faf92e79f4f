#include <gtest/gtest.h>
#include <stitchcore.h>
TEST(SthImage, Creates) { CSthImage* i = CreateSthImage(); ASSERT_TRUE(i); i->Release(); }
