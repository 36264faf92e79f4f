// The comment and shooting date of a picture, written through the image
// export plug-ins.
#include <kemuifrw/properties.h>
#include <plghub1.h>
#include <string.h>

static BOOL WriteExifItem(const char* path, DWORD tag, DWORD type, const char* text, DWORD count, DWORD flags)
{
    if (!path || !text)
        return FALSE;
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    if (!sv)
        return FALSE;
    sv->InitPluginManager();
    CMediaExportPlgMgr* mgr = sv->GetMediaExportPlgMgrPtr(INFINITE);
    BOOL ok = FALSE;
    if (mgr) {
        void* buffer = mgr->LoadExifInfoBuffer(0, path, nullptr, 0);
        if (buffer) {
            PLGIXP_EXIFINFO item = {};
            item.dwTag = tag;
            item.dwType = type;
            item.dwCount = count;
            item.value.psz = text;
            ok = mgr->SetExifInfoBuffer(0, buffer, tag, &item) &&
                 mgr->SaveImage(0, path, nullptr, nullptr, 0, 0, buffer, flags, nullptr, 0);
            mgr->ReleaseExifInfoBuffer(0, buffer);
        }
    }
    sv->Release();
    return ok;
}

BOOL KemWritePictureComment(const char* path, const char* comment)
{
    return comment && WriteExifItem(path, 0x9286, 7, comment, (DWORD)strlen(comment), 9);
}

BOOL KemWritePictureDate(const char* path, const char* exifDate)
{
    char date[20] = "";
    if (!exifDate || strnlen(exifDate, 20) != 19)
        return FALSE;
    memcpy(date, exifDate, 19);
    return WriteExifItem(path, 0x9003, 2, date, 20, 5);
}
