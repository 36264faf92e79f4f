// The catalogue as a drop target: files dropped or pasted on it are copied
// or moved into its folder (the drop target of the album views does the
// work); while it drags its own files out, a move onto itself is refused.
#include <kemuifrw/catalog.h>
#include <kemuifrw/droptarget.h>

void CKemThumbnailCatalogCtrl::RegisterDropTarget()
{
    if (!m_pDropTarget)
        m_pDropTarget = new CKemDropTarget;
    m_pDropTarget->Register(this);
    m_pDropTarget->SetDropMenu(TRUE);
}

BOOL CKemThumbnailCatalogCtrl::IsDropTargetBusy()
{
    return m_pDropTarget && m_pDropTarget->IsDragging();
}

void CKemThumbnailCatalogCtrl::SetDragSource(BOOL bSource)
{
    m_bDragSource = bSource;
    if (m_pDropTarget)
        m_pDropTarget->SetCopyOnly(bSource);
}

void CKemThumbnailCatalogCtrl::DeleteDropTarget()
{
    delete m_pDropTarget;
    m_pDropTarget = nullptr;
}

BOOL CKemThumbnailCatalogCtrl::DropFiles(COleDataObject* pData, DROPEFFECT effect)
{
    if (m_pDropTarget)
        return m_pDropTarget->DoDrop(this, pData, effect);
    CKemDropTarget target;
    return target.DoDrop(this, pData, effect);
}
