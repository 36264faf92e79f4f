// The camera library without a camera protocol: it resets, finds no port
// and no camera answers a session, so there is nothing to list or fetch.
#include <camlink.h>

int WINAPI _Cam_reset_dll(void) { return 0; }
int WINAPI _Cam_set_port(int) { return -1; }
int WINAPI _Cam_set_speed(int) { return CAMLINK_ERROR_NOCAMERA; }
int WINAPI _Cam_session_enabled(int open) { return open ? CAMLINK_ERROR_NOCAMERA : 0; }

int WINAPI _Cam_get_cam_type(char* type)
{
    if (type)
        type[0] = '\0';
    return CAMLINK_ERROR_NOCAMERA;
}

int WINAPI _Cam_get_picture_count(void) { return 0; }

int WINAPI _Cam_get_picture_file_name(char* name, int)
{
    if (name)
        name[0] = '\0';
    return CAMLINK_ERROR_NOCAMERA;
}

int WINAPI _Cam_get_picture_size(int) { return 0; }
int WINAPI _Cam_get_picture_info(int, BYTE*) { return CAMLINK_ERROR_NOCAMERA; }
int WINAPI _Cam_get_picture_info_tag(int, BYTE*) { return CAMLINK_ERROR_NOCAMERA; }
int WINAPI _Cam_get_folder_number(void) { return 0; }

int WINAPI _Cam_get_folder_name(char* name, int)
{
    if (name)
        name[0] = '\0';
    return CAMLINK_ERROR_NOCAMERA;
}

int WINAPI _Cam_set_folder_name(const char*) { return CAMLINK_ERROR_NOCAMERA; }
int WINAPI _Cam_get_thumbnail_size(int) { return 0; }
int WINAPI _Cam_get_thumbnail_buffer(BYTE*, int) { return CAMLINK_ERROR_NOCAMERA; }
int WINAPI _Cam_get_audio_size(int) { return 0; }
int WINAPI _Cam_get_picture_buffer(BYTE*, int) { return CAMLINK_ERROR_NOCAMERA; }
int WINAPI _Cam_get_audio_buffer(BYTE*, int) { return CAMLINK_ERROR_NOCAMERA; }
int WINAPI _Cam_setup_callback(CAMLINKPROGRESSPROC, long) { return 0; }
