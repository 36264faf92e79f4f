/*
 * Builds the text for a failed operation from an error code, the glossary and the system's
 * messages, and can show it in a box. For a failed save, SaveErrorText first asks SaveRefusalText,
 * which examines the target on disk, and chooses by the code alone only when no reason comes back.
 * Between these steps an empty string means that nothing has been found to say yet.
 */
#include "errorbox.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>

CString EditorGloss(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

CString ErrorMessageText(DWORD code, UINT fallback)
{
    CString text;
    if (code == 0)
        ;
    else if (code == ERROR_NOT_ENOUGH_MEMORY || code == ERROR_OUTOFMEMORY)
        text = EditorGloss(10033);
    else if (code == ERROR_DISK_FULL)
        text = EditorGloss(10044);
    else if (code < 0x20000000)
        text = GetSystemErrMsg(code);
    else
        text = EditorGloss(code & 0x1FFFFFFF);
    if (text.IsEmpty() && fallback != (UINT)-1)
        text = EditorGloss(fallback);
    if (text.IsEmpty())
        text = EditorGloss(10079);
    return text;
}

CString SaveRefusalText(DWORD code, const char* path)
{
    if (code == ERROR_CANCELLED)
        return CString();
    // The place is asked whatever code the writer gave (an export plug-in
    // may answer with its own).
    const DWORD attributes = path && *path ? ::GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return EditorGloss(10118);
    if (code == ERROR_WRITE_PROTECT)
        return EditorGloss(10170);
    if (path && *path) {
        // An existing folder that takes no file at all is a write-protected
        // place.
        CString folder(path);
        // The backslash stays in the folder: "C:\pics\a.jpg" gives "C:\pics\". A bare "a.jpg" has
        // no slash (-1) and is looked up in ".\".
        const int slash = folder.ReverseFind('\\');
        folder = slash > 0 ? folder.Left(slash + 1) : CString(".\\");
        const DWORD kind = ::GetFileAttributesA(folder);
        char probe[MAX_PATH];
        // With a unique number of 0, GetTempFileNameA really creates the file, so its success
        // shows that the folder can be written to. The probe must then be deleted, or each failed
        // save would leave one behind.
        if (kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY)) {
            // (some systems answer with the name of a file they could not
            // make: it must be there)
            if (!::GetTempFileNameA(folder, "$$$", 0, probe) ||
                ::GetFileAttributesA(probe) == INVALID_FILE_ATTRIBUTES)
                return EditorGloss(10170);
            ::DeleteFileA(probe);
        }
    }
    if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
        code == ERROR_NETWORK_ACCESS_DENIED)
        return GetSystemErrMsg(code);
    return CString();
}

CString SaveErrorText(DWORD code, const char* path)
{
    const CString reason = SaveRefusalText(code, path);
    if (reason.IsEmpty())
        return ErrorMessageText(code, 10115);
    return EditorGloss(10115) + "\n\n" + reason;
}

int FltShowErrorMessage(CWnd* parent, HINSTANCE, DWORD code, UINT fallback)
{
    if (!parent || !::IsWindow(parent->GetSafeHwnd()))
        return -1;
    CString text = ErrorMessageText(code, fallback);
    ::ReleaseCapture();
    return KemMessageBox(parent, text, nullptr, MB_ICONERROR);
}

int ShowLastErrorMessage(CWnd* parent)
{
    // The last error is read here, so call this right after the failing call, before anything else
    // can overwrite it.
    return ShowErrorMessage(parent, nullptr, GetLastError(), (UINT)-1);
}
