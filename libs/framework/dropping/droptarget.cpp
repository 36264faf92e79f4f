// CKemDropTarget: file lists dropped on a window go into the folder that
// the window names, copied or moved by the keys and the volume rule, in
// one shell operation.
#include <kemuifrw/droptarget.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include <kemuifrw/messages.h>
#include <kemuictl.h>
#include <kemgloss.h>
#include <string>
#include <vector>

namespace {

// The sound of the same title (".wav") beside a picture, or empty.
CString LinkedSound(const CString& path)
{
    // The attribute check comes first, so a folder or a path that does not exist is turned away
    // before KemImageHasLinkSound looks at it.
    DWORD a = GetFileAttributesA(path);
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY) || !KemImageHasLinkSound(path))
        return CString();
    int slash = path.ReverseFind('\\');
    int dot = path.ReverseFind('.');
    // A dot counts only after the last backslash: "C:\a.b\pic" has its dot at 4 and its last
    // backslash at 6, so nothing is cut and the result is "C:\a.b\pic.wav".
    return (dot > slash ? path.Left(dot) : path) + ".wav";
}

} // namespace

CKemDropTarget::CKemDropTarget()
    : m_bCopyOnly(FALSE), m_bDropMenu(FALSE), m_bAcceptFolders(FALSE), m_dwKeyStateAtEnter(0)
{
}

// Like the two setters below, this returns the previous setting, so a caller can put it back
// afterwards.
BOOL CKemDropTarget::SetCopyOnly(BOOL copyOnly)
{
    BOOL old = m_bCopyOnly;
    m_bCopyOnly = copyOnly;
    return old;
}

BOOL CKemDropTarget::SetDropMenu(BOOL dropMenu)
{
    BOOL old = m_bDropMenu;
    m_bDropMenu = dropMenu;
    return old;
}

BOOL CKemDropTarget::SetAcceptFolders(BOOL accept)
{
    BOOL old = m_bAcceptFolders;
    m_bAcceptFolders = accept;
    return old;
}

// The window answers by filling the CString behind lParam. That needs a synchronous SendMessage
// within this process, as the string lives on this stack. A window that does not answer leaves it
// empty, which callers treat as no destination.
CString CKemDropTarget::AskPath(CWnd* pWnd)
{
    CString path;
    if (pWnd && pWnd->GetSafeHwnd())
        ::SendMessageA(pWnd->GetSafeHwnd(), WM_KEM_GETPATH, 0, (LPARAM)&path);
    return path;
}

// Works on the text of the two paths alone. Both are taken by value, so making them upper case
// gives a comparison without case and leaves the caller's strings as they were.
DROPEFFECT CKemDropTarget::GetVolumeEffect(CString source, CString destination)
{
    source.MakeUpper();
    destination.MakeUpper();
    auto network = [](const CString& p) { return p.GetLength() >= 2 && p[0] == '\\' && p[1] == '\\'; };
    if (network(source)) {
        if (!network(destination))
            return DROPEFFECT_COPY;
        // Same server and share: equal up to the fourth backslash, or over
        // the whole of the shorter path.
        int n = source.GetLength() < destination.GetLength() ? source.GetLength() : destination.GetLength();
        // "\\SRV\PICS\A.JPG" and "\\SRV\PICS\NEW" agree up to the fourth backslash, at index 10,
        // and give a move. "\\SRV\DOCS" differs from them at index 6, before that backslash, and
        // gives a copy.
        int slashes = 0;
        for (int i = 0; i < n; ++i) {
            if (source[i] != destination[i])
                return DROPEFFECT_COPY;
            if (source[i] == '\\' && ++slashes == 4)
                return DROPEFFECT_MOVE;
        }
        return DROPEFFECT_MOVE;
    }
    if (network(destination) || source.GetLength() < 3 || source[1] != ':')
        return DROPEFFECT_COPY;
    // Two local paths are on the same volume when their drive letters match: "C:\A" to "C:\B"
    // moves, "C:\A" to "D:\B" copies.
    return destination.GetLength() >= 1 && destination[0] == source[0] ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}

BOOL CKemDropTarget::GetDropFiles(COleDataObject* pDataObject, CStringArray& out)
{
    if (!pDataObject || !pDataObject->IsDataAvailable(CF_HDROP))
        return FALSE;
    STGMEDIUM medium = {};
    if (!pDataObject->GetData(CF_HDROP, &medium))
        return FALSE;
    // The result is kept in a variable because the medium has to be released whether or not the
    // list could be read. Callers use files[0] after TRUE, so TRUE must mean at least one path.
    BOOL any = medium.tymed == TYMED_HGLOBAL && KemReadHDrop(medium.hGlobal, out);
    ReleaseStgMedium(&medium);
    return any;
}

DROPEFFECT CKemDropTarget::GetDropEffect(CWnd* pWnd, COleDataObject* pDataObject, DWORD keyState)
{
    CString destination = AskPath(pWnd);
    if (destination.IsEmpty())
        return DROPEFFECT_NONE;
    // The keys are tested before the volume rule and override it. Control comes first, so Control
    // and Shift together mean copy.
    if (keyState & MK_CONTROL)
        return DROPEFFECT_COPY;
    if (keyState & MK_SHIFT)
        return DROPEFFECT_MOVE;
    CStringArray files;
    if (!GetDropFiles(pDataObject, files))
        return DROPEFFECT_NONE;
    // One folder in the list refuses the whole drop. A path whose attributes cannot be read does
    // not count as a folder.
    if (!m_bAcceptFolders) {
        for (INT_PTR i = 0; i < files.GetSize(); ++i) {
            DWORD a = GetFileAttributesA(files[i]);
            if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))
                return DROPEFFECT_NONE;
        }
    }
    // The first item decides for the whole list, even when the others come from another volume.
    return GetVolumeEffect(files[0], destination);
}

DROPEFFECT CKemDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint)
{
    // OnDropEx gets no key state, and by then the button has been let go, so the buttons held on
    // entry are kept here. Leaving or dropping clears them.
    m_dwKeyStateAtEnter = dwKeyState;
    return GetDropEffect(pWnd, pDataObject, dwKeyState);
}

DROPEFFECT CKemDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint)
{
    return GetDropEffect(pWnd, pDataObject, dwKeyState);
}

void CKemDropTarget::OnDragLeave(CWnd*)
{
    m_dwKeyStateAtEnter = 0;
}

BOOL CKemDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint)
{
    m_dwKeyStateAtEnter = 0;
    if (m_bCopyOnly && !(dropEffect & DROPEFFECT_COPY))
        return FALSE;
    if (!(dropEffect & (DROPEFFECT_COPY | DROPEFFECT_MOVE)))
        return FALSE;
    return DoDrop(pWnd, pDataObject, dropEffect);
}

DROPEFFECT CKemDropTarget::OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT, DROPEFFECT,
                                    CPoint)
{
    // For MFC, -1 means that no drop was handled here and that it should go on to OnDrop, so
    // left-button drags take the ordinary path.
    if (!m_bDropMenu || !(m_dwKeyStateAtEnter & MK_RBUTTON))
        return (DROPEFFECT)-1;
    m_dwKeyStateAtEnter = 0;
    // Key state 0 leaves the choice to the volume rule. The answer only picks which entry is shown
    // bold; the user may still choose the other.
    DROPEFFECT effect = GetDropEffect(pWnd, pDataObject, 0);
    static const tagKemImageList icons = {nullptr, "KEMUIB_POPUPMENUEX", 16, 16};
    tagKemPopupMenuExItem items[] = {
        {0, 100, 2, nullptr, 0, 20116, nullptr, &icons, 7},
        {0, 101, 2, nullptr, 0, 20335, nullptr, &icons, 8},
        {KEMPM_SEPARATOR, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0},
        {0, 102, 2, nullptr, 0, 20071, nullptr, &icons, 9},
        {KEMPM_END, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0},
    };
    items[effect == DROPEFFECT_MOVE ? 1 : 0].dwFlags |= KEMPM_BOLD;
    CKemPopupMenuBoxEx menu;
    menu.AttachMenu(items);
    POINT pt;
    ::GetCursorPos(&pt);
    // With TPM_RETURNCMD the chosen id comes back directly and no command is sent. Entry 102 and a
    // dismissed menu both fall through without a drop.
    int chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, pt.x, pt.y, pWnd);
    if (chosen == 100)
        DoDrop(pWnd, pDataObject, DROPEFFECT_COPY);
    else if (chosen == 101)
        DoDrop(pWnd, pDataObject, DROPEFFECT_MOVE);
    // The files have already been copied or moved by the shell, so the drag source is told of no
    // effect and has nothing left to delete.
    return DROPEFFECT_NONE;
}

BOOL CKemDropTarget::ShellCopyOrMove(CWnd* pWnd, const CStringArray& files, const CString& folder,
                                     DROPEFFECT effect, BOOL quietMove)
{
    CKemWaitCursor wait;
    // A picture's linked sound travels with it.
    CStringArray all;
    all.Copy(files);
    // The search runs over the growing list, so a sound the user dropped as well, or one shared by
    // two pictures of the same title, is listed once.
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        CString sound = LinkedSound(files[i]);
        bool listed = sound.IsEmpty();
        for (INT_PTR j = 0; !listed && j < all.GetSize(); ++j)
            listed = all[j].CompareNoCase(sound) == 0;
        if (!listed)
            all.Add(sound);
    }
    // Every item is given its own destination name: the shell of our
    // platform cancels a move of several files into one folder, while a list
    // of destinations works everywhere.
    std::string list, to;
    // The two lists must stay in step, entry for entry. Mid keeps the leading backslash, so
    // "C:\In\a.jpg" for the folder "D:\Pics" gives "D:\Pics\a.jpg".
    for (INT_PTR i = 0; i < all.GetSize(); ++i) {
        list.append((LPCSTR)all[i]);
        list.push_back('\0');
        to.append((LPCSTR)folder);
        to.append((LPCSTR)all[i].Mid(all[i].ReverseFind('\\')));
        to.push_back('\0');
    }
    // The shell reads each list up to an empty string, so a second NUL has to close it.
    // std::string is used because it can hold the NULs in between.
    list.push_back('\0');
    to.push_back('\0');
    SHFILEOPSTRUCTA op = {};
    op.hwnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    // When both bits are set, copy wins, so the sources stay in place.
    op.wFunc = (effect & DROPEFFECT_COPY) ? FO_COPY : FO_MOVE;
    op.pFrom = list.c_str();
    op.pTo = to.c_str();
    op.fFlags = FOF_MULTIDESTFILES;
    int rc;
    if (op.wFunc == FO_COPY) {
        // A copy into the folder the first item comes from gets a new name.
        CString source = files[0];
        int slash = source.ReverseFind('\\');
        if (slash >= 0 && source.Left(slash).CompareNoCase(folder) == 0)
            op.fFlags |= FOF_RENAMEONCOLLISION;
        rc = KemSHFileOperation(&op);
    } else {
        // The suite's move flags (undo), with the destination list.
        op.fFlags |= FOF_ALLOWUNDO | (quietMove ? FOF_NOCONFIRMATION | FOF_SILENT : 0);
        rc = SHFileOperationA(&op);
    }
    // A cancelled operation can still return 0, so the aborted flag has to be checked as well.
    return rc == 0 && !op.fAnyOperationsAborted;
}

BOOL CKemDropTarget::DoDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT effect)
{
    if (!pDataObject || !pDataObject->IsDataAvailable(CF_HDROP))
        return TRUE;
    // The window is asked again at the moment of the drop; no path is carried over from the drag.
    CString destination = AskPath(pWnd);
    if (destination.IsEmpty())
        return FALSE;
    if (pWnd && pWnd->GetSafeHwnd())
        ::SetForegroundWindow(pWnd->GetSafeHwnd());
    CStringArray files;
    if (!GetDropFiles(pDataObject, files))
        return FALSE;
    return ShellCopyOrMove(pWnd, files, destination, effect);
}
