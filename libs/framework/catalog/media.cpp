// Questions to the media import manager shared by the catalogue's threads.
#include "media.h"
#include "../global/media_open.h"
#include <plghub1.h>
#include <string.h>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace kemcat {

// Asks the import plug-ins for a file's kind, date, number mark, thumbnail and linked sound.
// ReadPicture takes flags, thumbnail and date from one open handle, with PictureNumberFlags giving
// the mark; GetMediaDateText opens the file itself, for the date alone. SoundFiles keeps folder
// listings keyed through LowerKey, so one object does not notice sounds added to a folder it has
// listed. WaitForImportManager supplies the manager the reading functions need.
void CopyDate(char* date, LPCSTR text)
{
    if (!text)
        return;
    // A full date such as "2021:01:02 10:00:00" has 19 characters, so its zero lands at date[19]
    // and the buffer needs 20 bytes.
    size_t n = strnlen(text, KEM_EXIF_DATE_LENGTH);
    memcpy(date, text, n);
    date[n] = 0;
}

// Values 3 and 7 give KEM_STORE_NUMBERED | 0x07000000; only the number's low byte is kept, so 263
// would also give 7.
DWORD PictureNumberFlags(CMediaImportPlgMgr* mgr, void* hImage)
{
    PLGIIP_EXIFINFO info = {};
    if (!mgr->GetExifInfo(hImage, 0x0200, &info) || info.dwCount < 2)
        return 0;
    DWORD first, second;
    // The type picks the union member: the SHORTs 3 and 7 read as one DWORD would be 0x00070003
    // and fail the test for 3.
    if (info.dwType == 3 || info.dwType == 8) {          // SHORT, SSHORT
        first = info.value.w[0];
        second = info.value.w[1];
    } else if (info.dwType == 4 || info.dwType == 9) {   // LONG, SLONG
        first = info.value.dw[0];
        second = info.value.dw[1];
    } else if (info.dwType == 1 || info.dwType == 7) {   // BYTE, UNDEFINED
        first = info.value.b[0];
        second = info.value.b[1];
    } else {
        return 0;
    }
    if (first != 3)
        return 0;
    return KEM_STORE_NUMBERED | ((second & 0xFF) << 24);
}

void GetMediaDateText(char* date, int size, LPCSTR path, CMediaImportPlgMgr* mgr)
{
    if (size < KEM_EXIF_DATE_LENGTH + 1)
        return;
    DWORD kind = mgr->IsSupported(KEM_STORE_KINDS, path, nullptr, 0);
    if (kind == KEM_STORE_PICTURE) {
        void* h = mgr->OpenImage(path, nullptr, 0);
        if (!h)
            return;
        PLGIIP_EXIFINFO info = {};
        // Type 2 is Exif text; for the numeric types the union holds values, not a pointer to
        // follow.
        if (mgr->GetExifInfo(h, 36867, &info) && info.dwType == 2 && info.value.psz)
            CopyDate(date, info.value.psz);
        mgr->CloseImage(h);
    } else if (kind == KEM_STORE_MOVIE) {
        void* h = mgr->OpenMovie(path, nullptr, 0);
        if (!h)
            return;
        PLGMIP_MOVIEINFO info = {};
        if (mgr->GetMovieInfo(h, &info) && info.lpszCreationDate)
            CopyDate(date, info.lpszCreationDate);
        mgr->CloseMovie(h);
    }
}

BOOL ReadPicture(CMediaImportPlgMgr* mgr, LPCSTR path, DWORD listed, CSize size, DWORD* kind, DWORD* flags,
                 HGLOBAL* thumb, CString* date)
{
    // The file is opened as the kind the listing gave it (the plug-ins
    // look at the content when they open it); only when that fails is the
    // content asked for its kind.
    void* image = listed == KEM_STORE_PICTURE ? mgr->OpenImage(path, nullptr, 0) : nullptr;
    void* movie = listed == KEM_STORE_MOVIE ? mgr->OpenMovie(path, nullptr, 0) : nullptr;
    // A successful open settles the kind. After a failed one the answer may be the listed kind
    // again; the checks below then skip a second try, and the missing thumbnail marks the file
    // unreadable.
    DWORD k = image ? KEM_STORE_PICTURE : movie ? KEM_STORE_MOVIE : mgr->IsSupported(KEM_STORE_KINDS, path, nullptr, 0);
    if (k == KEM_STORE_PICTURE && !image && listed != KEM_STORE_PICTURE)
        image = mgr->OpenImage(path, nullptr, 0);
    else if (k == KEM_STORE_MOVIE && !movie && listed != KEM_STORE_MOVIE)
        movie = mgr->OpenMovie(path, nullptr, 0);
    *kind = k;
    *thumb = nullptr;
    // Old marks go first because the new number is ORed in: 9 over a leftover 7 would read as 15.
    if (k == KEM_STORE_PICTURE) {
        *flags &= ~(KEM_STORE_NUMBERED | KEM_STORE_NUMBERMASK | KEM_STORE_LINKSOUND);
        if (image) {
            *flags |= PictureNumberFlags(mgr, image);
            *thumb = (HGLOBAL)kemmedia::PictureThumbnail(mgr, image, date, size, 1);
            mgr->CloseImage(image);
        }
    } else if (k == KEM_STORE_MOVIE) {
        *flags |= KEM_STORE_MOVIE;
        if (movie) {
            *thumb = (HGLOBAL)kemmedia::MovieThumbnail(mgr, movie, date, size, 1);
            mgr->CloseMovie(movie);
        }
    } else if (k == KEM_STORE_SOUND) {
        return FALSE;
    } else {
        *flags = KEM_STORE_INVALID;
        return TRUE;
    }
    // Only the kind bits survive, so a picture that opened but gave no thumbnail loses its number
    // mark too.
    if (!*thumb)
        *flags = (*flags & KEM_STORE_KINDS) | KEM_STORE_INVALID;
    return TRUE;
}

std::string LowerKey(const std::string& s)
{
    std::string k = s;
    if (!k.empty())
        CharLowerBuffA(&k[0], (DWORD)k.size());
    return k;
}

BOOL SoundFiles::HasLinkSound(CMediaImportPlgMgr* mgr, LPCSTR picturePath)
{
    std::string sound = LowerKey((LPCSTR)CKemThumbnailCatalogCtrl::LinkSoundPath(picturePath));
    size_t slash = sound.rfind('\\');
    if (slash == std::string::npos)
        return FALSE;
    std::string folder = sound.substr(0, slash);
    auto listed = m_folders.find(folder);
    if (listed == m_folders.end()) {
        // The entry is made before the search, so a folder without sounds stays as an empty set
        // and is not listed again.
        std::unordered_set<std::string>& names = m_folders[folder];
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA((folder + "\\*.wav").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    names.insert(LowerKey(found.cFileName));
            } while (FindNextFileA(find, &found));
            FindClose(find);
        }
        listed = m_folders.find(folder);
    }
    if (!listed->second.count(sound.substr(slash + 1)))
        return FALSE;
    // The path is built again because the lookup key was lowered.
    CString path = CKemThumbnailCatalogCtrl::LinkSoundPath(picturePath);
    return mgr->IsSupported(KEM_STORE_SOUND, path, nullptr, 0) == KEM_STORE_SOUND;
}

CMediaImportPlgMgr* WaitForImportManager(CPlgSupervisor* sv, HWND hwnd, volatile LONG* run)
{
    CMediaImportPlgMgr* mgr = sv->GetMediaImportPlgMgrPtr(0);
    if (mgr)
        return mgr;
    ::PostMessageA(hwnd, WM_KEM_INITPLGMGR, 0, 0);
    // The request was posted, not sent, so a window thread that is stopping this one can clear
    // *run and end the loop without answering.
    while (*run) {
        if ((mgr = sv->GetMediaImportPlgMgrPtr(20)) != nullptr)
            return mgr;
    }
    return nullptr;
}

}
