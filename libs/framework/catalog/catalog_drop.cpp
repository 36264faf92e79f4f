// The catalogue as a drop target. The library's drop target (the one of the
// album views) is not in the library yet: until it is, nothing is dropped
// or pasted onto the catalogue, and a paste reports that it did nothing.
#include <kemuifrw/catalog.h>

void CKemThumbnailCatalogCtrl::RegisterDropTarget()
{
}

BOOL CKemThumbnailCatalogCtrl::IsDropTargetBusy()
{
    return FALSE;
}

void CKemThumbnailCatalogCtrl::SetDragSource(BOOL bSource)
{
    m_bDragSource = bSource;
}

BOOL CKemThumbnailCatalogCtrl::DropFiles(COleDataObject*, DROPEFFECT)
{
    return FALSE;
}

void CKemThumbnailCatalogCtrl::DeleteDropTarget()
{
}
