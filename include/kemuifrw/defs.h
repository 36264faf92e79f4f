// The UI framework library kemuifrw: export macro shared by its headers.
#ifndef KEMUIFRW_DEFS_H
#define KEMUIFRW_DEFS_H

#include <windows.h>

#ifdef KEMUIFRW_BUILD
#define KEMUIFRW_API __declspec(dllexport)
#else
#define KEMUIFRW_API __declspec(dllimport)
#endif

#endif
