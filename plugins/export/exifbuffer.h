// The Exif buffer of the export plug-in: a picture's bytes (from a file or
// a memory block) and the items set in it. Setting an item on a buffer
// loaded from a file writes the item into that file at once.
#ifndef IXP_EXIFBUFFER_H
#define IXP_EXIFBUFFER_H

#include <plgbase.h>
#include <tagwrite.h>
#include <string>
#include <vector>

class CExifBuffer {
public:
    // A buffer of a picture that carries tags (Exif JPEG, TIFF, camera raw,
    // JFIF with camera text); null for anything else.
    static CExifBuffer* FromFile(const char* path);
    static CExifBuffer* FromMemory(const BYTE* data, DWORD size);

    // Orientation (SHORT), date taken (ASCII, 19 characters) or user
    // comment (the text): kept, and written into the file when there is one.
    bool SetItem(PLG_EXIFTAGID tag, const PLGIXP_EXIFINFO* item);
    // The items written into the picture at path (re-read first).
    bool ApplyToFile(const char* path);

    const std::vector<BYTE>& Bytes() const { return m_data; }
    const std::string& Path() const { return m_path; }

private:
    CExifBuffer() {}

    std::string m_path;
    std::vector<BYTE> m_data;
    bool m_hasOrientation = false;
    WORD m_orientation = 1;
    bool m_hasDate = false;
    char m_date[20] = {};
    bool m_hasComment = false;
    std::string m_comment;
};

// The picture of the format (the tag library's save type) built in memory
// with the buffer's tags (or none), finished as the PLGIXP_SAVE_ flags ask
// and written once through a temporary file beside path and a rename. A
// source whose segments cannot be walked leaves the picture as built; a mark
// that does not take fails. False with the last error set.
bool SaveFinished(const char* path, DWORD format, const BITMAPINFOHEADER* header, const void* bits, int quality,
                  const CExifBuffer* buffer, DWORD flags);

// Reads a whole file of at most 512 MB; false with the last error set.
bool ReadWholeFile(const char* path, std::vector<BYTE>& data);
// Writes through a temporary file beside the target and a rename.
bool ReplaceFile(const char* path, const std::vector<BYTE>& data);

#endif
