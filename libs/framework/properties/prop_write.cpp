// The comment and shooting date of a picture, written through the image
// export plug-ins.
#include <kemuifrw/properties.h>
#include <plghub1.h>
#include <string.h>

// A failure leaves the thread's last error at the step's own error (the
// disk full, no tags the file could carry); ERROR_WRITE_FAULT when the step
// named none.
static BOOL WriteExifItem(const char* path, DWORD tag, DWORD type, const char* text, DWORD count, DWORD flags)
{
    if (!path || !text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    if (!sv) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    sv->InitPluginManager();
    CMediaExportPlgMgr* mgr = sv->GetMediaExportPlgMgrPtr(INFINITE);
    BOOL ok = FALSE;
    DWORD error = ERROR_NOT_SUPPORTED;
    if (mgr) {
        SetLastError(0);
        void* buffer = mgr->LoadExifInfoBuffer(0, path, nullptr, 0);
        error = GetLastError();
        if (buffer) {
            PLGIXP_EXIFINFO item = {};
            item.dwTag = tag;
            item.dwType = type;
            item.dwCount = count;
            item.value.psz = text;
            SetLastError(0);
            ok = mgr->SetExifInfoBuffer(0, buffer, tag, &item) &&
                 mgr->SaveImage(0, path, nullptr, nullptr, 0, 0, buffer, flags, nullptr, 0);
            error = GetLastError();
            mgr->ReleaseExifInfoBuffer(0, buffer);
        }
    }
    sv->Release();
    SetLastError(ok ? 0 : error ? error : ERROR_WRITE_FAULT);
    return ok;
}

BOOL KemWritePictureComment(const char* path, const char* comment)
{
    return WriteExifItem(path, 0x9286, 7, comment, comment ? (DWORD)strlen(comment) : 0, 9);
}

BOOL KemWritePictureDate(const char* path, const char* exifDate)
{
    char date[20] = "";
    if (!exifDate || strnlen(exifDate, 20) != 19) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    memcpy(date, exifDate, 19);
    return WriteExifItem(path, 0x9003, 2, date, 20, 5);
}
