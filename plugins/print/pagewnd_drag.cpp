// CPrintPageWnd's cell drag: the clipboard format and token of a drag in
// progress, starting a drag from a cell, and the drop target that takes
// only the window's own drag and swaps the two cells.
#include "pagewnd.h"
#include <string.h>

DWORD NewDragToken(const void* owner)
{
    static LONG counter = 0;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    DWORD token = (DWORD)InterlockedIncrement(&counter) ^ (DWORD)now.LowPart ^ (DWORD)(UINT_PTR)owner;
    return token ? token : 1;
}

DROPEFFECT CImageAreaDropTarget::OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint point)
{
    if (!data->IsDataAvailable(CPrintPageWnd::GetImageAreaFormat()) || !m_pOwner->GetSafeHwnd() ||
        m_pOwner->HitTestCell(point.x, point.y) < 0)
        return DROPEFFECT_NONE;
    return DROPEFFECT_MOVE;
}

BOOL CImageAreaDropTarget::OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point)
{
    CLIPFORMAT format = CPrintPageWnd::GetImageAreaFormat();
    if (!data->IsDataAvailable(format))
        return FALSE;
    if (!(effect & DROPEFFECT_MOVE))
        return TRUE;
    int target = m_pOwner->HitTestCell(point.x, point.y);
    if (target < 0)
        return FALSE;
    HGLOBAL memory = data->GetGlobalData(format);
    if (!memory)
        return FALSE;
    IMAGEAREADRAG drag = {-1, 0};
    bool read = false;
    if (GlobalSize(memory) >= sizeof drag) {
        const void* p = GlobalLock(memory);
        if (p) {
            memcpy(&drag, p, sizeof drag);
            GlobalUnlock(memory);
            read = true;
        }
    }
    GlobalFree(memory);
    // Only this window's own drag in progress, from a cell that holds a
    // picture, is taken.
    if (!read || drag.dwToken == 0 || drag.dwToken != m_pOwner->GetDragToken() || drag.nCell < 0 ||
        m_pOwner->GetImageAtCell(drag.nCell) < 0)
        return FALSE;
    if (m_pOwner->SwapCells(target, drag.nCell))
        m_pOwner->Redraw();
    return TRUE;
}

CLIPFORMAT CPrintPageWnd::GetImageAreaFormat()
{
    static CLIPFORMAT format = (CLIPFORMAT)RegisterClipboardFormatA(CF_NAME_IMAGEAREA);
    return format;
}

BOOL CPrintPageWnd::StartCellDrag(int cell)
{
    if (!m_bDragCells || GetImageAtCell(cell) < 0)
        return FALSE;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(IMAGEAREADRAG));
    if (!memory)
        return FALSE;
    IMAGEAREADRAG* drag = (IMAGEAREADRAG*)GlobalLock(memory);
    drag->nCell = cell;
    drag->dwToken = NewDragToken(this);
    m_dwDragToken = drag->dwToken;
    GlobalUnlock(memory);
    COleDataSource source;
    source.CacheGlobalData(GetImageAreaFormat(), memory);
    source.DoDragDrop(DROPEFFECT_MOVE);
    source.Empty();
    m_dwDragToken = 0;
    return TRUE;
}
