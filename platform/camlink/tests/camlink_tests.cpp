// Without a camera protocol the library finds no port and no camera, and
// every item query fails without touching the caller's buffers beyond a
// terminating zero.
#include <gtest/gtest.h>
#include <camlink.h>

TEST(Camlink, FindsNoCamera)
{
    EXPECT_EQ(_Cam_reset_dll(), 0);
    EXPECT_EQ(_Cam_set_port(0), -1);
    EXPECT_NE(_Cam_session_enabled(1), 0);
    EXPECT_EQ(_Cam_session_enabled(0), 0);
    EXPECT_EQ(_Cam_get_picture_count(), 0);
    EXPECT_EQ(_Cam_get_folder_number(), 0);
    char text[16] = "xxxxxxxxxxxxxxx";
    EXPECT_NE(_Cam_get_cam_type(text), 0);
    EXPECT_STREQ(text, "");
    BYTE buffer[92] = {};
    EXPECT_NE(_Cam_get_picture_buffer(buffer, 1), 0);
    EXPECT_NE(_Cam_get_thumbnail_buffer(buffer, 1), 0);
    EXPECT_NE(_Cam_set_folder_name("\\"), 0);
}
