// COleDataSource: cached data offered through IDataObject to a drag or
// the clipboard.
#include "winstate.h"
#include <shlobj.h>

// Supplies the sending side of an OLE transfer: a cache of formats and media served through
// IDataObject, and a drop source that decides when a drag starts, drops or cancels. Callers fill
// the cache first, then offer it with DoDragDrop or SetClipboard; a receiver's request goes
// through Lookup and is answered with a copy or an added reference. m_dwRef counts references, but
// reaching zero deletes the object only once SetClipboard has set m_bDeleteOnRelease. DoDragDrop
// lets OnBeginDrag wait for real movement, then runs the OLE loop, which calls back into the
// source.
IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)

COleDataSource::COleDataSource()
    : m_pCache(nullptr), m_nCacheSize(0), m_nCacheMax(0), m_dwRef(0), m_bDeleteOnRelease(FALSE)
{
    m_xDataObject.m_pThis = this;
}

COleDataSource::~COleDataSource()
{
    Empty();
    free(m_pCache);
}

void COleDataSource::Empty()
{
    for (UINT i = 0; i < m_nCacheSize; i++) {
        ::ReleaseStgMedium(&m_pCache[i].stgMedium);
        if (m_pCache[i].formatEtc.ptd)
            ::CoTaskMemFree(m_pCache[i].formatEtc.ptd);
    }
    m_nCacheSize = 0;
}

// The first entry that fits wins. Media types need only overlap: a request for TYMED_HGLOBAL |
// TYMED_ISTREAM finds an entry held as TYMED_HGLOBAL. Aspect 0 and index -1 in the request match
// anything, while the target device is not compared. The pointer is good only until the cache next
// grows or is emptied, since realloc can move the array.
COleDataSource::CacheEntry* COleDataSource::Lookup(LPFORMATETC lpFormatEtc)
{
    for (UINT i = 0; i < m_nCacheSize; i++) {
        FORMATETC& f = m_pCache[i].formatEtc;
        if (f.cfFormat == lpFormatEtc->cfFormat && (f.tymed & lpFormatEtc->tymed) &&
            (f.dwAspect == lpFormatEtc->dwAspect || lpFormatEtc->dwAspect == 0) &&
            (lpFormatEtc->lindex == -1 || f.lindex == lpFormatEtc->lindex))
            return &m_pCache[i];
    }
    return nullptr;
}

// Takes over the medium: the structure is copied as it stands, and Empty or a later replacement
// releases what it refers to. The caller must not release it afterwards, not even when this
// throws, because the failure path has released it already.
void COleDataSource::CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc)
{
    FORMATETC f = { cfFormat, nullptr, DVASPECT_CONTENT, -1, lpStgMedium->tymed };
    if (lpFormatEtc) {
        f = *lpFormatEtc;
        f.cfFormat = cfFormat;
        f.ptd = nullptr;
    }
    // A second entry for the same format replaces the first.
    CacheEntry* pOld = Lookup(&f);
    if (pOld) {
        ::ReleaseStgMedium(&pOld->stgMedium);
        pOld->formatEtc = f;
        pOld->stgMedium = *lpStgMedium;
        return;
    }
    if (m_nCacheSize == m_nCacheMax) {
        // Capacity goes 4, 8, 16 and so on. The new pointer goes to a local first, so a failed
        // realloc leaves the old array and its entries intact.
        UINT nNew = m_nCacheMax ? m_nCacheMax * 2 : 4;
        CacheEntry* p = (CacheEntry*)realloc(m_pCache, nNew * sizeof(CacheEntry));
        if (!p) {
            ::ReleaseStgMedium(lpStgMedium);
            AfxThrowMemoryException();
        }
        m_pCache = p;
        m_nCacheMax = nNew;
    }
    m_pCache[m_nCacheSize].formatEtc = f;
    m_pCache[m_nCacheSize].stgMedium = *lpStgMedium;
    ++m_nCacheSize;
}

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc)
{
    // Zeroed so that pUnkForRelease is null, which makes ReleaseStgMedium free the memory block
    // itself.
    STGMEDIUM stg = {};
    stg.tymed = TYMED_HGLOBAL;
    stg.hGlobal = hGlobal;
    FORMATETC f = { cfFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    if (lpFormatEtc) {
        f = *lpFormatEtc;
        f.tymed = TYMED_HGLOBAL;
    }
    CacheData(cfFormat, &stg, &f);
}

LPUNKNOWN COleDataSource::GetControllingUnknown()
{
    return &m_xDataObject;
}

// --- COleDropSource ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(COleDropSource, CCmdTarget)

COleDropSource::COleDropSource()
    : m_rectStartDrag(0, 0, 0, 0), m_bDragStarted(FALSE), m_dwButtonCancel(0), m_dwButtonDrop(0)
{
    m_xDropSource.m_pThis = this;
}

COleDropSource::~COleDropSource() {}

LPUNKNOWN COleDropSource::GetControllingUnknown()
{
    return &m_xDropSource;
}

SCODE COleDropSource::QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState)
{
    // The button held when the drag began drops; the other one cancels.
    if (!m_dwButtonDrop) {
        // Settled on the first call of a drag, as DoDragDrop zeroes m_dwButtonDrop. With the left
        // button down, drop becomes MK_LBUTTON and cancel MK_RBUTTON; with only the middle one
        // down, either left or right cancels.
        m_dwButtonDrop = dwKeyState & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
        if (!m_dwButtonDrop)
            m_dwButtonDrop = MK_LBUTTON;
        m_dwButtonCancel = (MK_LBUTTON | MK_RBUTTON) & ~m_dwButtonDrop;
    }
    if (bEscapePressed || (dwKeyState & m_dwButtonCancel))
        return DRAGDROP_S_CANCEL;
    if (!(dwKeyState & m_dwButtonDrop))
        return DRAGDROP_S_DROP;
    return S_OK;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// Runs a small message loop until the cursor leaves m_rectStartDrag, which is in screen
// coordinates because it is tested against GetCursorPos. Button release, Escape, WM_QUIT or loss
// of capture ends the wait with FALSE. An empty rectangle means no wait at all.
BOOL COleDropSource::OnBeginDrag(CWnd* pWnd)
{
    m_bDragStarted = FALSE;
    if (m_rectStartDrag.IsRectEmpty()) {
        m_bDragStarted = TRUE;
        return TRUE;
    }
    // Only the handle is kept: a wrapper from FromHandle may not outlive
    // the messages dispatched below.
    HWND hWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    if (hWnd)
        ::SetCapture(hWnd);
    while (!m_bDragStarted) {
        MSG msg;
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP ||
            (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
            break;
        if (msg.message == WM_MOUSEMOVE) {
            POINT pt;
            ::GetCursorPos(&pt);
            if (!::PtInRect(&m_rectStartDrag, pt)) {
                m_bDragStarted = TRUE;
                break;
            }
        }
        if (hWnd && ::GetCapture() != hWnd)
            break;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    if (hWnd && ::GetCapture() == hWnd)
        ::ReleaseCapture();
    return m_bDragStarted;
}

HRESULT COleDropSource::XDropSource::QueryInterface(REFIID riid, void** ppv)
{
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
        *ppv = static_cast<IDropSource*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// The object's life is its owner's; the drag holds no count of its own.
ULONG COleDropSource::XDropSource::AddRef()
{
    return 2;
}

ULONG COleDropSource::XDropSource::Release()
{
    return 1;
}

HRESULT COleDropSource::XDropSource::QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState)
{
    return m_pThis->QueryContinueDrag(fEscapePressed, grfKeyState);
}

HRESULT COleDropSource::XDropSource::GiveFeedback(DWORD dwEffect)
{
    return m_pThis->GiveFeedback(dwEffect);
}

// --- the drag -----------------------------------------------------------------------

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT lpRectStartDrag,
                                      COleDropSource* pDropSource)
{
    AfxOleInit();
    COleDropSource defaultSource;
    COleDropSource* source = pDropSource ? pDropSource : &defaultSource;
    // Without a rectangle the source keeps the one it has; for defaultSource that is empty, so the
    // drag starts at once.
    if (lpRectStartDrag)
        source->m_rectStartDrag = *lpRectStartDrag;
    source->m_dwButtonDrop = 0;

    // A modal loop run by the source (a progress dialog, say) would
    // otherwise free the thread's temporary wrappers while the caller and
    // the drag still hold them.
    AfxWinThreadState* st = AfxGetWinThreadState();
    st->tempLock++;
    // The data stays alive however the target or the source treat their
    // references during the drag.
    ++m_dwRef;
    DROPEFFECT result = DROPEFFECT_NONE;
    if (source->OnBeginDrag(CWnd::FromHandle(::GetCapture()))) {
        DWORD dwEffect = DROPEFFECT_NONE;
        HRESULT hr = ::DoDragDrop(&m_xDataObject, &source->m_xDropSource, dwEffects, &dwEffect);
        // Only a completed drop reports an effect; a cancelled or failed drag returns
        // DROPEFFECT_NONE.
        if (hr == DRAGDROP_S_DROP)
            result = dwEffect;
    }
    --m_dwRef;
    st->tempLock--;
    return result;
}

// The object must come from new, for it now deletes itself on its last release. From a count of 0,
// the increment makes 1, the clipboard's own reference makes 2 and the Release below leaves 1. If
// the clipboard refuses the object, that Release reaches 0 and deletes it, so callers must not
// touch it after this call.
void COleDataSource::SetClipboard()
{
    AfxOleInit();
    m_bDeleteOnRelease = TRUE;
    ++m_dwRef;
    ::OleSetClipboard(&m_xDataObject);
    m_xDataObject.Release();
}

HRESULT COleDataSource::XDataObject::QueryInterface(REFIID riid, void** ppv)
{
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
        *ppv = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG COleDataSource::XDataObject::AddRef()
{
    return (ULONG)++m_pThis->m_dwRef;
}

ULONG COleDataSource::XDataObject::Release()
{
    COleDataSource* pThis = m_pThis;
    LONG n = --pThis->m_dwRef;
    // Without m_bDeleteOnRelease the object belongs to its creator and outlives a count of zero.
    if (n <= 0 && pThis->m_bDeleteOnRelease) {
        delete pThis;
        return 0;
    }
    return (ULONG)std::max<LONG>(n, 0);
}

// A copy of a cached medium for a receiver, which will release it.
static HRESULT CopyMedium(const STGMEDIUM& src, STGMEDIUM* pDst)
{
    // Clearing also leaves pUnkForRelease null, so the receiver's ReleaseStgMedium frees the copy
    // and not the cached original.
    memset(pDst, 0, sizeof *pDst);
    pDst->tymed = src.tymed;
    switch (src.tymed) {
    case TYMED_HGLOBAL:
        pDst->hGlobal = AfxCopyGlobal(src.hGlobal);
        return pDst->hGlobal ? S_OK : E_OUTOFMEMORY;
    case TYMED_ISTREAM:
    case TYMED_ISTORAGE:
        // Not a copy: the receiver shares the object, and with a stream the seek position too.
        // pstm and pstg share storage in a union, so this serves both cases.
        pDst->pstm = src.pstm;
        if (src.pstm)
            src.pstm->AddRef();
        return S_OK;
    case TYMED_GDI:
        pDst->hBitmap = (HBITMAP)::CopyImage(src.hBitmap, IMAGE_BITMAP, 0, 0, 0);
        return pDst->hBitmap ? S_OK : E_OUTOFMEMORY;
    }
    return DV_E_TYMED;
}

HRESULT COleDataSource::XDataObject::GetData(FORMATETC* pFormatEtc, STGMEDIUM* pMedium)
{
    if (!pFormatEtc || !pMedium)
        return E_INVALIDARG;
    CacheEntry* p = m_pThis->Lookup(pFormatEtc);
    if (!p)
        return DV_E_FORMATETC;
    return CopyMedium(p->stgMedium, pMedium);
}

HRESULT COleDataSource::XDataObject::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return E_NOTIMPL;
}

HRESULT COleDataSource::XDataObject::QueryGetData(FORMATETC* pFormatEtc)
{
    if (!pFormatEtc)
        return E_INVALIDARG;
    return m_pThis->Lookup(pFormatEtc) ? S_OK : DV_E_FORMATETC;
}

HRESULT COleDataSource::XDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pOut)
{
    if (pOut)
        pOut->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT COleDataSource::XDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL)
{
    return E_NOTIMPL;
}

HRESULT COleDataSource::XDataObject::EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppEnum)
{
    if (!ppEnum)
        return E_INVALIDARG;
    *ppEnum = nullptr;
    if (dwDirection != DATADIR_GET)
        return E_NOTIMPL;
    // The array is only scratch space for building the enumerator; the extra element keeps it from
    // being empty when nothing is cached.
    FORMATETC* pFormats = new FORMATETC[m_pThis->m_nCacheSize + 1];
    for (UINT i = 0; i < m_pThis->m_nCacheSize; i++)
        pFormats[i] = m_pThis->m_pCache[i].formatEtc;
    HRESULT hr = ::SHCreateStdEnumFmtEtc(m_pThis->m_nCacheSize, pFormats, ppEnum);
    delete[] pFormats;
    return hr;
}

HRESULT COleDataSource::XDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT COleDataSource::XDataObject::DUnadvise(DWORD)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT COleDataSource::XDataObject::EnumDAdvise(IEnumSTATDATA**)
{
    return OLE_E_ADVISENOTSUPPORTED;
}
