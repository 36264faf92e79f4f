// UTF-16 text from a file (Exif user comments, ID3 frames) in the system's
// multi-byte code page.
#ifndef TEXTCONV_H
#define TEXTCONV_H

#include <windows.h>
#include <string>

// The text up to its first zero character or the end of the bytes; big
// says the byte order.
std::string Utf16ToMultiByte(const BYTE* p, size_t bytes, bool big);

#endif
