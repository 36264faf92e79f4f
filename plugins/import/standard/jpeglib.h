// The JPEG library "ijl15" as this plug-in uses it: loaded once from the
// program folder (never through the search path), its entry points kept
// for the process, and one decode that writes 24-bit DIB rows.
#ifndef IIPSTANDARD_JPEGLIB_H
#define IIPSTANDARD_JPEGLIB_H

#include <windows.h>

// Loads "ijl15.dll" from the folder of the program; false (and no entry
// points) when it or one of ijlInit, ijlRead and ijlFree is missing.
bool LoadJpegLibrary();
void UnloadJpegLibrary();
bool HaveJpegLibrary();

// Where a JPEG stream comes from: a memory block when data is set, else
// the file.
struct JpegSource {
    const char* path;
    const BYTE* data;
    DWORD size;
};

// One stream read through one library record: its frame on construction,
// then decodes. The library reads a file once for the record.
class JpegReader {
public:
    explicit JpegReader(const JpegSource& src);
    ~JpegReader();
    // False when the library cannot read the stream's frame.
    bool Ok() const { return m_ok; }
    int Width() const;
    int Height() const;
    int Channels() const;
    // Decodes at 1/scale (1, 2, 4 or 8) into bottom-up 24-bit rows of
    // width x height pixels padded to 4 bytes at rows.
    bool Read(int scale, BYTE* rows, int width, int height);

private:
    JpegReader(const JpegReader&);
    JpegReader& operator=(const JpegReader&);
    struct Record;
    Record* m_record;
    bool m_ok;
    bool m_buffer;
};

// The stream's frame; false when the library cannot read it.
bool JpegReadParams(const JpegSource& src, int* width, int* height, int* channels);

#endif
