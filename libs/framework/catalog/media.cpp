// Questions to the media import manager shared by the catalogue's threads.
#include "media.h"
#include <plghub1.h>
#include <string.h>

namespace kemcat {

void CopyDate(char* date, LPCSTR text)
{
    if (!text)
        return;
    size_t n = strnlen(text, KEM_EXIF_DATE_LENGTH);
    memcpy(date, text, n);
    date[n] = 0;
}

DWORD PictureNumberFlags(CMediaImportPlgMgr* mgr, void* hImage)
{
    PLGIIP_EXIFINFO info = {};
    if (!mgr->GetExifInfo(hImage, 0x0200, &info) || info.dwCount < 2)
        return 0;
    DWORD first, second;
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

BOOL HasLinkSound(CMediaImportPlgMgr* mgr, LPCSTR picturePath)
{
    CString sound = CKemThumbnailCatalogCtrl::LinkSoundPath(picturePath);
    return GetFileAttributesA(sound) != INVALID_FILE_ATTRIBUTES &&
           mgr->IsSupported(KEM_STORE_SOUND, sound, nullptr, 0) == KEM_STORE_SOUND;
}

CMediaImportPlgMgr* WaitForImportManager(CPlgSupervisor* sv, HWND hwnd, volatile LONG* run)
{
    CMediaImportPlgMgr* mgr = sv->GetMediaImportPlgMgrPtr(0);
    if (mgr)
        return mgr;
    ::PostMessageA(hwnd, WM_KEM_INITPLGMGR, 0, 0);
    while (*run) {
        if ((mgr = sv->GetMediaImportPlgMgrPtr(20)) != nullptr)
            return mgr;
    }
    return nullptr;
}

}
