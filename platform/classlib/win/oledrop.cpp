// COleDropTarget and COleDataObject.
#include "winstate.h"

// Holds the receiving side of OLE transfers, together with the thread's OLE start-up and a memory
// block copier. COleDropTarget registers a window, and its nested XDropTarget turns OLE's drag
// calls into calls of the On handlers, filtering their answers against the effects the source
// allows. The data object from DragEnter is held across the DragOver calls, and handlers see it
// through a short-lived COleDataObject that only borrows it. COleDataObject also reads the
// clipboard.
IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

BOOL AFXAPI AfxOleInit()
{
    // OLE is initialised per thread, so the flag is too. After a failure it stays FALSE and the
    // next call tries again.
    static thread_local BOOL bDone = FALSE;
    if (bDone)
        return TRUE;
    HRESULT hr = ::OleInitialize(nullptr);
    bDone = SUCCEEDED(hr);
    return bDone;
}

HGLOBAL AfxCopyGlobal(HGLOBAL hSrc)
{
    SIZE_T n = ::GlobalSize(hSrc);
    HGLOBAL hCopy = ::GlobalAlloc(GMEM_MOVEABLE, n);
    if (!hCopy)
        return nullptr;
    void* pDst = ::GlobalLock(hCopy);
    void* pSrc = ::GlobalLock(hSrc);
    if (pDst && pSrc)
        memcpy(pDst, pSrc, n);
    ::GlobalUnlock(hSrc);
    ::GlobalUnlock(hCopy);
    return hCopy;
}

COleDataObject::COleDataObject() : m_lpDataObject(nullptr), m_lpEnumerator(nullptr), m_bAutoRelease(TRUE)
{
}

COleDataObject::~COleDataObject()
{
    Release();
}

// With bAutoRelease FALSE the pointer is only borrowed, and the caller must keep it alive while
// attached. Release has to come first, because it reads the old m_bAutoRelease to decide about the
// old pointer.
void COleDataObject::Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease)
{
    Release();
    m_lpDataObject = lpDataObject;
    m_bAutoRelease = bAutoRelease;
}

// The enumerator goes because it belongs to the object being given up. The pointer itself is not
// released, so a reference held here passes to the caller.
LPDATAOBJECT COleDataObject::Detach()
{
    if (m_lpEnumerator) {
        m_lpEnumerator->Release();
        m_lpEnumerator = nullptr;
    }
    LPDATAOBJECT p = m_lpDataObject;
    m_lpDataObject = nullptr;
    return p;
}

void COleDataObject::Release()
{
    LPDATAOBJECT p = Detach();
    if (p && m_bAutoRelease)
        p->Release();
}

BOOL COleDataObject::AttachClipboard()
{
    AfxOleInit();
    LPDATAOBJECT p = nullptr;
    if (FAILED(::OleGetClipboard(&p)) || !p)
        return FALSE;
    Attach(p, TRUE);
    return TRUE;
}

LPDATAOBJECT COleDataObject::GetIDataObject(BOOL bAddRef)
{
    if (m_lpDataObject && bAddRef)
        m_lpDataObject->AddRef();
    return m_lpDataObject;
}

// tymed counts only when no FORMATETC is given; otherwise the caller's own media types stand and
// just the format is overwritten.
static FORMATETC MakeFormatEtc(CLIPFORMAT cf, LPFORMATETC lpFormatEtc, DWORD tymed)
{
    if (lpFormatEtc) {
        FORMATETC f = *lpFormatEtc;
        f.cfFormat = cf;
        return f;
    }
    FORMATETC f = { cf, nullptr, DVASPECT_CONTENT, -1, tymed };
    return f;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (!m_lpDataObject)
        return FALSE;
    FORMATETC f = MakeFormatEtc(cfFormat, lpFormatEtc, TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_GDI | TYMED_MFPICT | TYMED_ENHMF | TYMED_FILE | TYMED_ISTORAGE);
    // Compared with S_OK and not tested with SUCCEEDED, because S_FALSE is also a success code.
    return m_lpDataObject->QueryGetData(&f) == S_OK;
}

BOOL COleDataObject::GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc)
{
    if (!m_lpDataObject)
        return FALSE;
    FORMATETC f = MakeFormatEtc(cfFormat, lpFormatEtc, TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_GDI | TYMED_MFPICT | TYMED_ENHMF | TYMED_FILE | TYMED_ISTORAGE);
    memset(lpStgMedium, 0, sizeof *lpStgMedium);
    return SUCCEEDED(m_lpDataObject->GetData(&f, lpStgMedium));
}

// Whichever way the block arrives, the caller gets one of its own and must free it.
HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (!m_lpDataObject)
        return nullptr;
    FORMATETC f = MakeFormatEtc(cfFormat, lpFormatEtc, TYMED_HGLOBAL);
    STGMEDIUM stg = {};
    if (FAILED(m_lpDataObject->GetData(&f, &stg)))
        return nullptr;
    if (stg.tymed != TYMED_HGLOBAL) {
        ::ReleaseStgMedium(&stg);
        return nullptr;
    }
    if (!stg.pUnkForRelease)
        return stg.hGlobal;   // ours to keep
    // The source keeps its block: hand out a copy.
    HGLOBAL hCopy = AfxCopyGlobal(stg.hGlobal);
    ::ReleaseStgMedium(&stg);
    return hCopy;
}

void COleDataObject::BeginEnumFormats()
{
    if (m_lpEnumerator) {
        m_lpEnumerator->Release();
        m_lpEnumerator = nullptr;
    }
    if (m_lpDataObject)
        m_lpDataObject->EnumFormatEtc(DATADIR_GET, &m_lpEnumerator);
}

// Needs BeginEnumFormats first; without an enumerator it returns FALSE at once, the same answer as
// at the end of the list. The device description is freed here, so callers get ptd null and have
// nothing to clean up.
BOOL COleDataObject::GetNextFormat(LPFORMATETC lpFormatEtc)
{
    if (!m_lpEnumerator)
        return FALSE;
    ULONG n = 0;
    if (m_lpEnumerator->Next(1, lpFormatEtc, &n) != S_OK || n != 1)
        return FALSE;
    if (lpFormatEtc->ptd) {
        ::CoTaskMemFree(lpFormatEtc->ptd);
        lpFormatEtc->ptd = nullptr;
    }
    return TRUE;
}

COleDropTarget::COleDropTarget() : m_hWnd(nullptr), m_lpDataObject(nullptr)
{
    m_xDropTarget.m_pThis = this;
}

COleDropTarget::~COleDropTarget()
{
    if (m_hWnd)
        Revoke();
    if (m_lpDataObject) {
        m_lpDataObject->Release();
        m_lpDataObject = nullptr;
    }
}

// One target serves one window at a time: a second Register fails until Revoke clears m_hWnd. Both
// links are set only after OLE accepts, so a failed call leaves them as they were.
BOOL COleDropTarget::Register(CWnd* pWnd)
{
    if (!pWnd || !::IsWindow(pWnd->m_hWnd) || m_hWnd)
        return FALSE;
    AfxOleInit();
    if (FAILED(::RegisterDragDrop(pWnd->m_hWnd, &m_xDropTarget)))
        return FALSE;
    m_hWnd = pWnd->m_hWnd;
    pWnd->m_pDropTarget = this;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (!m_hWnd)
        return;
    ::RevokeDragDrop(m_hWnd);
    // The window object may be gone or have another target by now, so the back pointer is cleared
    // only if it still names this one.
    CWnd* pWnd = CWnd::FromHandlePermanent(m_hWnd);
    if (pWnd && pWnd->m_pDropTarget == this)
        pWnd->m_pDropTarget = nullptr;
    m_hWnd = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    return OnDragOver(pWnd, pDataObject, dwKeyState, point);
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    // -1 is no valid effect; it tells Drop to fall back on OnDrop.
    return (DROPEFFECT)-1;
}

void COleDropTarget::OnDragLeave(CWnd*)
{
}

DROPEFFECT COleDropTarget::OnDragScroll(CWnd*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

LPUNKNOWN COleDropTarget::GetControllingUnknown()
{
    return &m_xDropTarget;
}

// An effect the source allows: the one asked for, or copy and move
// standing in for each other; otherwise none.
static DROPEFFECT FilterDropEffect(DROPEFFECT dropEffect, DROPEFFECT dwAllowed)
{
    // Scroll is a flag beside the real effect, so it is set aside and put back on every path. With
    // copy asked and move and link allowed, the result is move; with link asked and only copy
    // allowed, none.
    DROPEFFECT scroll = dropEffect & DROPEFFECT_SCROLL;
    dropEffect &= ~DROPEFFECT_SCROLL;
    if (dropEffect == DROPEFFECT_NONE || (dropEffect & dwAllowed) == dropEffect)
        return dropEffect | scroll;
    if (dropEffect == DROPEFFECT_COPY && (dwAllowed & DROPEFFECT_MOVE))
        return DROPEFFECT_MOVE | scroll;
    if (dropEffect == DROPEFFECT_MOVE && (dwAllowed & DROPEFFECT_COPY))
        return DROPEFFECT_COPY | scroll;
    return DROPEFFECT_NONE | scroll;
}

static CPoint ClientPoint(HWND hWnd, POINTL pt)
{
    POINT p = { pt.x, pt.y };
    ::ScreenToClient(hWnd, &p);
    return p;
}

// Scrolling goes first: when OnDragScroll returns the scroll bit, the enter or over handler is
// skipped for this call. The data object is attached without auto-release, so the local's
// destructor leaves the reference in m_lpDataObject alone.
DROPEFFECT COleDropTarget::QueryEffect(BOOL bEnter, DWORD dwKeyState, POINTL pt, DROPEFFECT dwAllowed)
{
    CWnd* pWnd = CWnd::FromHandle(m_hWnd);
    CPoint point = ClientPoint(m_hWnd, pt);
    COleDataObject data;
    data.Attach(m_lpDataObject, FALSE);
    DROPEFFECT de = OnDragScroll(pWnd, dwKeyState, point);
    if (!(de & DROPEFFECT_SCROLL))
        de = bEnter ? OnDragEnter(pWnd, &data, dwKeyState, point) : OnDragOver(pWnd, &data, dwKeyState, point);
    return FilterDropEffect(de, dwAllowed);
}

HRESULT COleDropTarget::XDropTarget::QueryInterface(REFIID riid, void** ppv)
{
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
        *ppv = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// The target lives as long as its C++ object; the count is not an owner.
ULONG COleDropTarget::XDropTarget::AddRef() { return 2; }
ULONG COleDropTarget::XDropTarget::Release() { return 1; }

HRESULT COleDropTarget::XDropTarget::DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect)
{
    COleDropTarget* pThis = m_pThis;
    if (!pdwEffect)
        return E_INVALIDARG;
    if (pThis->m_lpDataObject)
        pThis->m_lpDataObject->Release();
    // DragOver is not given the data object, so this reference keeps it at hand until the drag
    // ends.
    pThis->m_lpDataObject = pDataObj;
    if (pDataObj)
        pDataObj->AddRef();
    *pdwEffect = pThis->QueryEffect(TRUE, grfKeyState, pt, *pdwEffect);
    return S_OK;
}

HRESULT COleDropTarget::XDropTarget::DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect)
{
    COleDropTarget* pThis = m_pThis;
    if (!pdwEffect)
        return E_INVALIDARG;
    *pdwEffect = pThis->QueryEffect(FALSE, grfKeyState, pt, *pdwEffect);
    return S_OK;
}

HRESULT COleDropTarget::XDropTarget::DragLeave()
{
    COleDropTarget* pThis = m_pThis;
    pThis->OnDragLeave(CWnd::FromHandle(pThis->m_hWnd));
    if (pThis->m_lpDataObject) {
        pThis->m_lpDataObject->Release();
        pThis->m_lpDataObject = nullptr;
    }
    return S_OK;
}

HRESULT COleDropTarget::XDropTarget::Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect)
{
    COleDropTarget* pThis = m_pThis;
    if (!pdwEffect)
        return E_INVALIDARG;
    CWnd* pWnd = CWnd::FromHandle(pThis->m_hWnd);
    CPoint point = ClientPoint(pThis->m_hWnd, pt);
    COleDataObject data;
    data.Attach(pDataObj, FALSE);

    DROPEFFECT dropList = *pdwEffect;
    // OnDragOver is asked once more at the drop point. If it answers move and the source allows
    // copy and link, dropDefault is copy, and OnDropEx gets it with the full list.
    DROPEFFECT dropDefault = FilterDropEffect(pThis->OnDragOver(pWnd, &data, grfKeyState, point), dropList) &
                             ~DROPEFFECT_SCROLL;
    DROPEFFECT de = pThis->OnDropEx(pWnd, &data, dropDefault, dropList, point);
    if (de == (DROPEFFECT)-1) {
        de = dropDefault;
        if (de != DROPEFFECT_NONE && !pThis->OnDrop(pWnd, &data, de, point))
            de = DROPEFFECT_NONE;
    } else {
        de = FilterDropEffect(de, dropList) & ~DROPEFFECT_SCROLL;
    }
    *pdwEffect = de;
    // A drop ends the drag without a DragLeave call, so the held reference is released here too.
    if (pThis->m_lpDataObject) {
        pThis->m_lpDataObject->Release();
        pThis->m_lpDataObject = nullptr;
    }
    return S_OK;
}
