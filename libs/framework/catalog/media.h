// What the catalogue asks the media import manager about one file, shared
// by the search and the fill-up threads. The caller holds the store (read
// or write) before it calls these, never the other way round.
#ifndef KEMUIFRW_CATALOG_MEDIA_H
#define KEMUIFRW_CATALOG_MEDIA_H

#include <kemuifrw/catalog.h>
#include <string>
#include <unordered_map>
#include <unordered_set>

class CPlgSupervisor;
class CMediaImportPlgMgr;

namespace kemcat {

// The numbered-picture mark of an open picture: KEM_STORE_NUMBERED and
// the number in bits 24-31, or 0.
DWORD PictureNumberFlags(CMediaImportPlgMgr* mgr, void* hImage);

// A picture's shooting date (Exif 36867) or a movie's creation date into
// `date` (20 bytes); an unknown date leaves it as it was.
void GetMediaDateText(char* date, int size, LPCSTR path, CMediaImportPlgMgr* mgr);

// Reads one file of the store for the fill-up, opening it once: its kind
// (`listed`, the kind its name gave, is tried first), the picture-number
// marks in *flags (or the "cannot read" mark), the thumbnail turned
// upright (a packed DIB) and the shooting or creation date into *date when
// known. FALSE for a sound, which has nothing to show.
BOOL ReadPicture(CMediaImportPlgMgr* mgr, LPCSTR path, DWORD listed, CSize size, DWORD* kind, DWORD* flags,
                 HGLOBAL* thumb, CString* date);

// Waits for the import manager while *run stays set, asking the window to
// initialise the plug-ins; null when stopped first.
CMediaImportPlgMgr* WaitForImportManager(CPlgSupervisor* sv, HWND hwnd, volatile LONG* run);

// The file names of the listing in lower case, the key files are matched by.
std::string LowerKey(const std::string& s);

// Whether pictures have linked sounds, for one pass over many pictures:
// each folder's ".wav" files are listed once, since asking for a file that
// does not exist can cost a scan of the whole folder.
class SoundFiles {
public:
    // Whether a file known to be a picture has a linked sound: the file of
    // its title with ".wav" beside it, taken by the manager as a sound.
    BOOL HasLinkSound(CMediaImportPlgMgr* mgr, LPCSTR picturePath);

private:
    std::unordered_map<std::string, std::unordered_set<std::string>> m_folders;
};

// Copies at most 19 characters of a date text with a terminating zero.
void CopyDate(char* date, LPCSTR text);

}

#endif
