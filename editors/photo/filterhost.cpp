// The picture editor frame as the host of the image filters: a filter's
// pane in the right column, Apply on the whole picture or the selection,
// the text filter's Apply, closing the pane.
#include "peframe.h"
#include <errorbox.h>
#include <kemgloss.h>
#include <kemuifrw/global.h>

// The pane gets an empty path and no media handle when no file is open. The bitmap and region
// handles set further down are the view's own, lent and not copied.
void CPEFrameWnd::FillPaneRecord(_tagFltPaneWndInfo* record)
{
    record->lpszImagePath = m_pFile ? (const char*)m_pFile->GetPath() : "";
    record->hMedia = m_pFile ? m_pFile->GetHandle() : nullptr;
    if (m_pFile) {
        record->formatInfo = m_pFile->GetFormatInfo();
        record->imageInfo = m_pFile->GetImageInfo();
    }
    record->dwPaneFlags = FLTPANE_FLAG_IMAGEHOST;
    record->pParentWnd = m_pClientPane;
    CRect client;
    GetClientRect(&client);
    // A strip 215 wide at the right edge: a client width of 1000 gives 785 to 1000.
    SetRect(&record->rcPane, client.Width() - 215, 0, client.Width(), client.Height());
    record->fltImage.hImage = m_pView->GetShownImage();
    record->fltImage.hSelImage = m_pView->GetFloatingImage();
    record->fltImage.hSelRgn = m_pView->GetImageSelection();
    record->pViewWnd = m_pView;
}

void CPEFrameWnd::OnFilterCommand(UINT command)
{
    if (!m_pFilterMgr || !m_pView)
        return;
    PLGFLT_FILTERINFO info = {};
    void* filter = m_pFilterMgr->EnumFilter(&info, command - PLGFLT_MENU_COMMAND_BASE, 1);
    if (!filter)
        return;
    UINT kind = info.dwKind;
    // These three kinds are refused while the history counts one as applied. Undo lowers the
    // count, so the filter becomes available again.
    if ((kind == PLGFLT_KIND_SEPIA || kind == PLGFLT_KIND_MONOCHROME || kind == PLGFLT_KIND_AUTOFIX) &&
        m_history.IsFilterApplied(kind)) {
        CString text;
        KemGetString(10002, text);
        KemMessageBox(this, text, nullptr, MB_ICONWARNING);
        return;
    }
    // The old pane has to go first. If it refuses to close, nothing has been changed yet and the
    // old filter stays in place.
    if (m_hFilter) {
        if (!m_pFilterMgr->DestroyPane(m_hFilter))
            return;
    } else if (m_pPlaceholder) {
        m_pPlaceholder->DestroyWindow();
        delete m_pPlaceholder;
        m_pPlaceholder = nullptr;
    }
    m_pView->ClearFilterPane();
    m_pView->ClearPaintHook();
    m_pClientPane->ClearPanes();
    m_hFilter = nullptr;
    m_pRightPane = nullptr;
    m_pView->SetToolMode(m_pView->GetToolMode() & 0xFFFF);
    if (m_pView->GetTextObject()) {
        // A floating text is settled: the empty record's picture is replayed with the text painted
        // in, so the view can then drop its text object.
        m_history.AddEmpty();
        m_pView->SetTextObject(nullptr, TRUE);
    } else if (info.dwFlags & PLGFLT_FLAG_WHOLEIMAGE) {
        // A filter for the whole picture ends the selection in the history as well, so
        // OnApplyFilter later gets an empty region.
        m_history.AddEmpty();
        m_pView->SetSelectionRegion(nullptr, TRUE);
    }
    _tagFltPaneWndInfo record = {};
    m_pFilterMgr->QueryPane(filter, &record);
    // Filled after QueryPane, so the host's values win over anything the query put in the same
    // fields.
    FillPaneRecord(&record);
    HWND pane = m_pFilterMgr->CreatePane(filter, &record);
    if (!pane)
        return;
    m_hFilter = filter;
    m_pRightPane = CWnd::FromHandle(pane);
    m_pClientPane->SetPanes(m_pView, m_pRightPane, m_pToolWnd);
    m_pView->SetFilterPane(m_pRightPane, info.dwFlags & 0xFFFF0000);
    m_pView->SetPaintHook(record.pfnPaintHook, record.lPaintHookValue,
                          (info.dwFlags & PLGFLT_FLAG_VIEWOVERLAY) != 0);
    m_pView->NotifyPane();
    m_pView->RepaintView();
}

void CPEFrameWnd::OnApplyFilter()
{
    if (!m_hFilter || !m_pFilterMgr)
        return;
    CKemWaitCursor wait;
    PLGFLT_FILTERINFO info = {};
    m_pFilterMgr->GetFilterInfo(m_hFilter, &info);
    // A fresh bitmap that this method must delete, unless the filter returns the same handle as
    // its result; then it is deleted as the result.
    HBITMAP picture = m_history.GetCurrentImage();
    if (!picture) {
        ShowLastErrorMessage(this);
        return;
    }
    HBITMAP result = m_pFilterMgr->ApplyFilter(m_hFilter, picture, nullptr, nullptr, 0);
    if (!result) {
        DWORD error = GetLastError();
        // Cancelling, or a filter that found nothing to change, is a normal end and shows no
        // message.
        if (error != FLT_E_NOCHANGE && error != ERROR_CANCELLED)
            ShowErrorMessage(this, nullptr, error, (UINT)-1);
        if (!(info.dwFlags & PLGFLT_FLAG_KEEPPANE))
            ClosePane();
        ::DeleteObject(picture);
        return;
    }
    if (result != picture)
        ::DeleteObject(picture);
    if (!(info.dwFlags & PLGFLT_FLAG_KEEPPANE))
        ClosePane();
    CRgn region;
    m_history.GetSelectionRegion(&region);
    RECT box = {0, 0, 0, 0};
    bool selected = region.GetSafeHandle() && region.GetRgnBox(&box) != NULLREGION && !IsRectEmpty(&box);
    if (!selected || (info.dwFlags & PLGFLT_FLAG_WHOLEIMAGE)) {
        if (!m_history.AddFilterResult(result, info.dwKind))
            ShowLastErrorMessage(this);
        ::DeleteObject(result);
        return;
    }
    // Only the selected part changes: the result's pixels under the
    // selection are drawn into the current picture.
    HBITMAP part = DibCopyRegionBox(result, &region);
    if (!part) {
        ShowLastErrorMessage(this);
        ::DeleteObject(result);
        return;
    }
    HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(copy, (HRGN)region.GetSafeHandle(), nullptr, RGN_COPY);
    CFloatPicture floating(part, copy);
    // Fetched anew, because the first copy is deleted or was itself turned into the result. Pixels
    // outside the selection must come from the unfiltered picture.
    HBITMAP current = m_history.GetCurrentImage();
    if (!current) {
        ShowLastErrorMessage(this);
        ::DeleteObject(result);
        return;
    }
    if (CDC* dc = DibOpenMemoryDC(current)) {
        DrawFloatingPicture(dc, &floating, nullptr);
        DibCloseMemoryDC(dc);
    }
    // The history stores its own copy of the picture, so both bitmaps are deleted afterwards.
    if (!m_history.AddFilterResult(current, info.dwKind))
        ShowLastErrorMessage(this);
    ::DeleteObject(current);
    ::DeleteObject(result);
}

void CPEFrameWnd::OnApplyTextFilter()
{
    if (!m_hFilter || !m_pFilterMgr)
        return;
    _tagFltTextInfo* text = new _tagFltTextInfo;
    memset(&text->lfFont, 0, sizeof text->lfFont);
    text->crText = 0;
    SetRect(&text->rcText, -1, 0, 0, 0);
    // The text record travels through the bitmap parameter by a cast, and the returned handle is
    // only tested as a sign of success.
    HBITMAP result = m_pFilterMgr->ApplyFilter(m_hFilter, (HBITMAP)text, nullptr, nullptr, 0);
    // Read before ClosePane, whose calls could overwrite the thread's last error.
    DWORD error = GetLastError();
    ClosePane();
    if (result) {
        m_history.AddEmpty();
        m_pView->SetToolMode(PE_TOOL_NONE);
        // The view takes the text over here, hence the return before the delete below.
        m_pView->PlaceTextObject(text);
        return;
    }
    if (!result && error != FLT_E_NOCHANGE && error != ERROR_CANCELLED)
        ShowErrorMessage(this, nullptr, error, (UINT)-1);
    delete text;
}

void CPEFrameWnd::ClosePane()
{
    if (m_hFilter && m_pFilterMgr) {
        if (!m_pFilterMgr->DestroyPane(m_hFilter))
            return;
        m_pView->ClearFilterPane();
        m_pView->ClearPaintHook();
        m_pClientPane->ClearPanes();
        m_hFilter = nullptr;
        m_pRightPane = nullptr;
        // Clears only PE_STATE_PANEMOUSE (0x1000000); the tool and the other state bits stay.
        m_pView->SetToolMode(m_pView->GetToolMode() & 0xFEFFFFFF);
        if (!MakePlaceholder())
            return;
        m_pClientPane->SetPanes(m_pView, m_pPlaceholder, m_pToolWnd);
    }
    if (m_pView) {
        m_pView->InvalidateRect(nullptr, TRUE);
        SetFocus();
    }
}
