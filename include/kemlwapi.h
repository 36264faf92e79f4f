// The helper API library kemlwapi: folders of the installation by code,
// registry values, system error texts, disk space, device access and window
// class registration.
#ifndef KEMLWAPI_H
#define KEMLWAPI_H

#include <windows.h>
#include <kemdefs.h>

class CString;

#ifdef KEMLWAPI_BUILD
#define KEMLWAPI_API __declspec(dllexport)
#else
#define KEMLWAPI_API __declspec(dllimport)
#endif

// The settings key, below HKEY_CURRENT_USER (user settings) and
// HKEY_LOCAL_MACHINE (installation values: "id", "lang", and below
// "Setting" the installation folder "Path" and the web page "WebPage").
#define KEM_REGISTRY_KEY        "Software\\NORVANE\\Lumetra Duvuzo 4"
#define KEM_REGISTRY_SETTING    "Setting"
// The settings file in the data folder, its section and keys.
#define KEM_SETTINGS_FILE       "lm.ini"
#define KEM_SETTINGS_ALBUM      "Album"
#define KEM_SETTINGS_MIGRATE    "Migrate"
#define KEM_SETTINGS_ROOTPATH   "RootPath"

// The path of a folder code (KEM_FOLDER_...): no trailing backslash except
// for the work folder. The work and data folders are created when missing.
// Nonzero on success; 0 for an unknown code or a missing web address.
KEMLWAPI_API int KemGetFolderPath(int code, CString& path);

// Read a DWORD or string value; nonzero when read. A missing key or value,
// or a value of another type, leaves `value` as it was.
KEMLWAPI_API int KemGetRegValue(HKEY root, const char* key, const char* name, DWORD* value);
KEMLWAPI_API int KemGetRegValue(HKEY root, const char* key, const char* name, CString& value);
// Write a value, creating the key when needed; nonzero on success.
KEMLWAPI_API int KemSetRegValue(HKEY root, const char* key, const char* name, DWORD value);
KEMLWAPI_API int KemSetRegValue(HKEY root, const char* key, const char* name, const char* value);

// The system's text for a Win32 error code, without the line end; returns
// its length, 0 (and an empty text) when the system has none.
KEMLWAPI_API DWORD KemFormatMessage(CString& text, DWORD code);

// Free bytes at `destination` (or its nearest existing parent) and the bytes
// that copying the folder `source` there needs; moving within one volume
// needs none. 0 on failure with the last error set.
KEMLWAPI_API int KemGetDiskSpace(const char* destination, const char* source,
                                 __int64* freeBytes, __int64* neededBytes, int move);

// Nonzero when the volume holding `path` answers; 0 with the last error set.
KEMLWAPI_API int KemDeviceQueryAccess(const char* path);

// Registers a window class unless it is registered already (that is no
// error). The fifth handle is the class icon, or its cursor when it is a
// cursor; the last one is then the class icon, else the small icon. Without
// a cursor the class gets the arrow.
KEMLWAPI_API int KemRegisterClass(const char* className, HINSTANCE instance, WNDPROC proc,
                                  UINT style, HICON icon, HBRUSH background, HICON smallIcon);

#endif
