// COleDataSource: cached data offered through IDataObject to a drag or
// the clipboard.
#include "winstate.h"
#include <shlobj.h>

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

// Ends the drag when the button that started it is released; Esc or the
// other button cancels.
struct DropSource : public IDropSource {
    DWORD m_dwButton = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
            *ppv = static_cast<IDropSource*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) override
    {
        if (!m_dwButton)
            m_dwButton = grfKeyState & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
        DWORD dwOther = (MK_LBUTTON | MK_RBUTTON) & ~m_dwButton;
        if (fEscapePressed || (grfKeyState & dwOther))
            return DRAGDROP_S_CANCEL;
        if (!(grfKeyState & m_dwButton))
            return DRAGDROP_S_DROP;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT lpRectStartDrag)
{
    AfxOleInit();
    // With a start rectangle the drag begins only when the mouse leaves it
    // with the button still down.
    if (lpRectStartDrag) {
        HWND hWndCapture = ::GetCapture();
        for (;;) {
            MSG msg;
            if (!::GetMessageA(&msg, nullptr, 0, 0)) {
                ::PostQuitMessage((int)msg.wParam);
                return DROPEFFECT_NONE;
            }
            if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP ||
                (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
                return DROPEFFECT_NONE;
            if (msg.message == WM_MOUSEMOVE) {
                POINT pt;
                ::GetCursorPos(&pt);
                if (!::PtInRect(lpRectStartDrag, pt))
                    break;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (hWndCapture && ::GetCapture() == hWndCapture)
            ::ReleaseCapture();
    }
    DropSource source;
    DWORD dwEffect = DROPEFFECT_NONE;
    ++m_dwRef;
    HRESULT hr = ::DoDragDrop(&m_xDataObject, &source, dwEffects, &dwEffect);
    --m_dwRef;
    return hr == DRAGDROP_S_DROP ? dwEffect : DROPEFFECT_NONE;
}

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
    if (n <= 0 && pThis->m_bDeleteOnRelease) {
        delete pThis;
        return 0;
    }
    return (ULONG)std::max<LONG>(n, 0);
}

// A copy of a cached medium for a receiver, which will release it.
static HRESULT CopyMedium(const STGMEDIUM& src, STGMEDIUM* pDst)
{
    memset(pDst, 0, sizeof *pDst);
    pDst->tymed = src.tymed;
    switch (src.tymed) {
    case TYMED_HGLOBAL:
        pDst->hGlobal = AfxCopyGlobal(src.hGlobal);
        return pDst->hGlobal ? S_OK : E_OUTOFMEMORY;
    case TYMED_ISTREAM:
    case TYMED_ISTORAGE:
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
