// CKemFolderTree's file operations: delete, rename, copy, cut, paste and
// new folder on the highlighted node.
#include <kemuifrw/foldertree.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/albumdlgs.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <kemuifrw/messages.h>
#include <kemuifrw/renamefolder.h>
#include <kemgloss.h>
#include "../core/resources.h"
#include <string>

typedef CKemHierarchyCtrl::CNode CNode;

HGLOBAL CKemFolderTree::GetFolderHDrop(const CString& path)
{
    CStringArray paths;
    paths.Add(path);
    return KemBuildHDrop(paths);
}

DROPEFFECT CKemFolderTree::PasteEffect()
{
    COleDataObject data;
    if (!data.AttachClipboard())
        return DROPEFFECT_NONE;
    CStringArray files;
    if (!CKemDropTarget::GetDropFiles(&data, files))
        return DROPEFFECT_NONE;
    DROPEFFECT effect = DROPEFFECT_COPY;
    HGLOBAL preferred = data.GetGlobalData(KemDropEffectClipFormat());
    if (preferred) {
        if (::GlobalSize(preferred) >= sizeof(DWORD)) {
            effect = *(DWORD*)::GlobalLock(preferred);
            ::GlobalUnlock(preferred);
        }
        ::GlobalFree(preferred);
    }
    return effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE);
}

BOOL CKemFolderTree::DoDelete(const CString& path)
{
    CNode* node = GetNextItem(nullptr, TVGN_DROPHILITE);
    CString stored;
    KemGetAlbumValue("CurrentFolder", stored);
    CNode* next = nullptr;
    if (node && stored == path) {
        next = node->GetNextSibling(node);
        if (!next)
            next = GetNextItem(node, TVGN_PREVIOUSVISIBLE);
    }
    std::string from((LPCSTR)path);
    from.append(2, '\0');
    SHFILEOPSTRUCTA op = {};
    op.hwnd = m_hWnd;
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT;
    // The watch on the folder (or its parent) holds it open: let it go.
    CloseThreadFolderMonitor();
    int result;
    {
        CKemWaitCursor wait;
        result = KemSHFileOperation(&op);
    }
    CString caret = NodePath(GetNextItem(nullptr, TVGN_CARET));
    if (!caret.IsEmpty() && caret != path && m_hWnd)
        CreateThreadFolderMonitor(caret);
    // An operation the shell calls aborted, or a folder still there, changed
    // nothing: the node and the stored folder stay.
    if (result != 0 || op.fAnyOperationsAborted || ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        return FALSE;
    if (next)
        KemSetAlbumValue("CurrentFolder", NodePath(next));
    if (node && node->GetParent()) {
        CNode* parent = node->GetParent();
        for (int i = 0; i < parent->GetSize(); ++i)
            if (parent->GetAt(i) == node)
                parent->RemoveAt(i);
        if (m_hWnd)
            Invalidate(FALSE);
    }
    return TRUE;
}

int CKemFolderTree::DoManualOperate(int operation)
{
    CNode* node = GetNextItem(nullptr, TVGN_DROPHILITE);
    CFolderNode* data = node ? static_cast<CFolderNode*>(node->GetData()) : nullptr;
    if (!data)
        return 0;
    CString path;
    ResolvePath(path, data->m_list);
    const BOOL desktop = data->m_list.GetSize() <= 2;
    int result = 0;
    switch (operation) {
    case KEM_OP_DELETE: {
        if (desktop || path.IsEmpty())
            break;
        CKemMessageBoxDlg box(this, KemFrwText(10018), KemFrwText(20160), MB_OKCANCEL);
        tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 18};
        box.SetAppIcon(&icon);
        if (box.DoModal() == IDOK) {
            DoDelete(path);
            PostMessage(WM_KEM_DETECTFOLDERCHANGED, 0, 0);
        }
        break;
    }
    case KEM_OP_RENAME: {
        if (path.IsEmpty())
            break;
        CKemRenameFolderDlg dlg(this);
        result = dlg.DoModal(path, *data->GetText()) == IDOK;
        if (result)
            PostMessage(WM_KEM_DETECTFOLDERCHANGED, 0, 0);
        break;
    }
    case KEM_OP_COPY:
    case KEM_OP_CUT: {
        if (desktop || path.IsEmpty() || !::OpenClipboard(m_hWnd))
            break;
        ::EmptyClipboard();
        ::SetClipboardData(CF_HDROP, GetFolderHDrop(path));
        if (operation == KEM_OP_CUT)
            ::SetClipboardData(KemDropEffectClipFormat(), KemDwordBlock(DROPEFFECT_MOVE));
        ::CloseClipboard();
        if (operation == KEM_OP_CUT) {
            data->SetState(data->GetState() | KEMTN_GHOSTED);
            PostMessage(WM_KEM_DETECTFOLDERCHANGED, 0, 0);
        }
        break;
    }
    case KEM_OP_PASTE: {
        DROPEFFECT effect = PasteEffect();
        COleDataObject clip;
        if (effect && !path.IsEmpty() && clip.AttachClipboard()) {
            m_dropTarget.DoDrop(this, &clip, effect);
            PostMessage(WM_KEM_DETECTFOLDERCHANGED, 0, 0);
        }
        break;
    }
    case KEM_OP_CANPASTE:
        result = PasteEffect() != DROPEFFECT_NONE;
        break;
    case KEM_OP_NEW: {
        if (path.IsEmpty())
            break;
        CKemCreateAlbumDlg dlg(this);
        result = dlg.DoModal(0, path) == IDOK;
        if (result)
            PostMessage(WM_KEM_DETECTFOLDERCHANGED, 0, 0);
        break;
    }
    case KEM_OP_CANDELETE:
        result = !desktop && QueryCapability(data->m_list, SFGAO_CANDELETE) != 0;
        break;
    case KEM_OP_CANCOPY:
        result = !desktop && QueryCapability(data->m_list, SFGAO_CANCOPY) != 0;
        break;
    case KEM_OP_CANRENAME:
        result = QueryCapability(data->m_list, SFGAO_CANRENAME) != 0;
        break;
    case KEM_OP_CANNEW:
        result = QueryCapability(data->m_list, SFGAO_FILESYSTEM) != 0;
        break;
    default:
        return 0;
    }
    if (m_hWnd)
        SetFocus();
    return result;
}
