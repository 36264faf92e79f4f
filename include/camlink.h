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
// A call made without an open session.
#define CAMLINK_ERROR_NOSESSION 2
// A picture or folder number, a folder name or a speed that the camera
// does not have.
#define CAMLINK_ERROR_BADARGUMENT 3
// The camera could not read the item.
#define CAMLINK_ERROR_READ 4

// The calls that answer a count or a size give minus the error code when
// they fail (-255: no camera).

// _Cam_get_picture_info fills this many bytes: the picture's size at byte
// 0 and its sound's at 8 (0: no sound); the rest is zero.
#define CAMLINK_INFO_SIZE 16
// _Cam_get_picture_info_tag fills this many bytes; the shooting time as an
// Exif date text ("YYYY:MM:DD HH:MM:SS", zero-ended) starts at byte 20,
// all zero when the camera does not know it.
#define CAMLINK_TAG_SIZE 92
#define CAMLINK_TAG_DATE 20
// _Cam_get_picture_file_name fills at most this many bytes; a name of this
// length has no terminating zero.
#define CAMLINK_NAME_SIZE 30

// Called during a download with progress 0 to 100: nonzero goes on. The
// user value is a pointer-sized integer, so that a caller may pass an
// address in both builds.
typedef int(WINAPI* CAMLINKPROGRESSPROC)(LONG_PTR user, int flag, int progress);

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
CAMLINK_API int WINAPI _Cam_setup_callback(CAMLINKPROGRESSPROC progress, LONG_PTR user);

#ifdef __cplusplus
}
#endif

#endif
