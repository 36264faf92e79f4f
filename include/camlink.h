// The camera communication library camlink ("Plugins\camlink.dll"): a
// camera on a serial port or USB. Every call returns 0 for success unless
// said otherwise; other values are the library's error codes.
#ifndef CAMLINK_H
#define CAMLINK_H

#include <windows.h>

#ifdef CAMLINK_BUILD
#define CAMLINK_API __declspec(dllexport)
#else
#define CAMLINK_API __declspec(dllimport)
#endif

// The port number of USB.
#define CAMLINK_PORT_USB 160
// The error of a session that no camera answers.
#define CAMLINK_ERROR_NOCAMERA 255
// The result of a download stopped by the progress function.
#define CAMLINK_ERROR_CANCELLED 19

// Called during a download: nonzero goes on.
typedef int(WINAPI* CAMLINKPROGRESSPROC)(long user, int flag, int progress);

#ifdef __cplusplus
extern "C" {
#endif

CAMLINK_API int WINAPI _Cam_reset_dll(void);
// The port found (port 0: search every port) or set; -1 when none.
CAMLINK_API int WINAPI _Cam_set_port(int port);
CAMLINK_API int WINAPI _Cam_set_speed(int speed);            // 1 to 5, 5 fastest
CAMLINK_API int WINAPI _Cam_session_enabled(int open);       // 1 open, 0 close
CAMLINK_API int WINAPI _Cam_get_cam_type(char* type);        // 16 bytes
CAMLINK_API int WINAPI _Cam_get_picture_count(void);         // in the current folder
CAMLINK_API int WINAPI _Cam_get_picture_file_name(char* name, int number);
CAMLINK_API int WINAPI _Cam_get_picture_size(int number);
CAMLINK_API int WINAPI _Cam_get_picture_info(int number, BYTE* info);
CAMLINK_API int WINAPI _Cam_get_picture_info_tag(int number, BYTE* tag);   // 92 bytes
CAMLINK_API int WINAPI _Cam_get_folder_number(void);
CAMLINK_API int WINAPI _Cam_get_folder_name(char* name, int number);     // at least 10 bytes
CAMLINK_API int WINAPI _Cam_set_folder_name(const char* path);
CAMLINK_API int WINAPI _Cam_get_thumbnail_size(int number);
CAMLINK_API int WINAPI _Cam_get_thumbnail_buffer(BYTE* buffer, int number);
CAMLINK_API int WINAPI _Cam_get_audio_size(int number);
CAMLINK_API int WINAPI _Cam_get_picture_buffer(BYTE* buffer, int number);
CAMLINK_API int WINAPI _Cam_get_audio_buffer(BYTE* buffer, int number);
CAMLINK_API int WINAPI _Cam_setup_callback(CAMLINKPROGRESSPROC progress, long user);

#ifdef __cplusplus
}
#endif

#endif
