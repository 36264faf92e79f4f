// Pictures held as resources of material and template files, and pictures
// decoded from memory through the media import plug-ins (print, HTML album).
// A library is only ever mapped as data for the length of a call: no code
// of it runs. Pixel blocks handed to a caller are malloc'ed; the caller
// frees them.
#ifndef FNPIMAGE_H
#define FNPIMAGE_H

#include <windows.h>

class CMediaImportPlgMgr;
class CPlgSupervisor;

// The supervisor's media import manager for one scope: a supervisor
// reference is taken (and the plug-ins initialised) on construction and
// given back on destruction. Get() is NULL when no manager is available.
class CImportManagerScope {
public:
    CImportManagerScope();
    ~CImportManagerScope();
    CImportManagerScope(const CImportManagerScope&) = delete;
    CImportManagerScope& operator=(const CImportManagerScope&) = delete;
    bool HasSupervisor() const { return m_supervisor != NULL; }
    CMediaImportPlgMgr* operator->() const { return m_manager; }
    CMediaImportPlgMgr* Get() const { return m_manager; }

private:
    CPlgSupervisor* m_supervisor;
    CMediaImportPlgMgr* m_manager;
};

// A bitmap resource of a library (NULL: the module this code is linked
// into) as a DIB section; its width and height when asked. NULL when the
// library or the resource is missing.
HBITMAP LoadBitmapResource(const char* library, const char* name, int* width, int* height);
// A picture stored as a resource of the given type ("JPEG") of a library,
// decoded through the media import plug-ins into a 32-bit DIB section.
// NULL when the resource is missing or empty or does not decode.
HBITMAP LoadJpegResource(const char* library, const char* name, const char* type, int* width, int* height);

// Decodes a picture in memory: `header` (44 bytes) receives its header
// with biSizeImage set to the size of the pixel block, `pixels` a new
// block of that size. FALSE when the plug-ins take the data for no picture
// or cannot decode it, or give no plain bottom-up DIB of 1 to 32 bits.
BOOL DecodeImageMemory(const void* data, DWORD size, BITMAPINFO* header, void** pixels);
// The same; `opened` (may be NULL) is called with the open picture before
// it is closed, for what else the caller reads of it.
typedef void (*DECODEDIMAGEPROC)(CMediaImportPlgMgr* manager, void* image, void* user);
BOOL DecodeImageMemoryEx(const void* data, DWORD size, BITMAPINFO* header, void** pixels, DECODEDIMAGEPROC opened,
                         void* user);

// The byte size of the pixel block of a plain bottom-up DIB header; 0 for
// anything else (compressed, top-down, empty, more than 32 bits).
size_t GetDibBlockSize(const BITMAPINFOHEADER& header);
// A DIB section holding a copy of the block; NULL on failure.
HBITMAP CreateDibFromBlock(const BITMAPINFO* header, const void* pixels);
// 24-bit pixels become a new 32-bit block (the old one is freed) and the
// header says so; other depths stay. FALSE when memory runs out.
BOOL Widen24To32(BITMAPINFOHEADER* header, BYTE** pixels);

#endif
