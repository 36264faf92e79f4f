// OLE drag and drop: a drop target registered for a window, the data
// object it is handed, and a data source to drag from.
#ifndef CLASSLIB_OLEDD_H
#define CLASSLIB_OLEDD_H

#include <classlib/wnd.h>
#include <ole2.h>

typedef DWORD DROPEFFECT;

// Initialises OLE on the calling thread (once); FALSE when it fails.
CLASSLIB_API BOOL AFXAPI AfxOleInit();

// A data object received by a drop target or taken from the clipboard.
class CLASSLIB_API COleDataObject {
public:
    COleDataObject();
    ~COleDataObject();

    // Wraps the object; with bAutoRelease it is released with this wrapper.
    void Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease = TRUE);
    LPDATAOBJECT Detach();
    void Release();
    BOOL AttachClipboard();
    LPDATAOBJECT GetIDataObject(BOOL bAddRef);

    BOOL IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    // Fills the medium, which the caller frees with ReleaseStgMedium.
    BOOL GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
    // A global memory block of the data that the caller owns and frees, or null.
    HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);

    void BeginEnumFormats();
    BOOL GetNextFormat(LPFORMATETC lpFormatEtc);

protected:
    LPDATAOBJECT m_lpDataObject;
    LPENUMFORMATETC m_lpEnumerator;
    BOOL m_bAutoRelease;

private:
    COleDataObject(const COleDataObject&) = delete;
    void operator=(const COleDataObject&) = delete;
};

// A drop target for one window. Register it when the window exists; it is
// revoked when the window is destroyed. Derived classes override the
// OnDrag... and OnDrop operations; points are in the window's client
// coordinates.
class CLASSLIB_API COleDropTarget : public CCmdTarget {
    DECLARE_DYNAMIC(COleDropTarget)
public:
    COleDropTarget();
    ~COleDropTarget() override;

    BOOL Register(CWnd* pWnd);
    virtual void Revoke();

    // The base asks OnDragOver.
    virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    // (DROPEFFECT)-1 lets OnDrop handle the drop with the default effect.
    virtual DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                DROPEFFECT dropList, CPoint point);
    virtual void OnDragLeave(CWnd* pWnd);
    virtual DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point);

    // The object's IUnknown; its IDropTarget is what the system calls.
    LPUNKNOWN GetControllingUnknown();

    HWND m_hWnd;                    // the registered window
    LPDATAOBJECT m_lpDataObject;    // the data being dragged over the window, or null

protected:
    // The effect of the drag at pt through OnDragScroll and OnDragEnter or
    // OnDragOver, limited to what the source allows.
    DROPEFFECT QueryEffect(BOOL bEnter, DWORD dwKeyState, POINTL pt, DROPEFFECT dwAllowed);

    struct XDropTarget : public IDropTarget {
        COleDropTarget* m_pThis;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD*) override;
        HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD*) override;
        HRESULT STDMETHODCALLTYPE DragLeave() override;
        HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD*) override;
    } m_xDropTarget;
    friend struct XDropTarget;
};

// The source side of a drag: decides when the drag starts, goes on, drops
// or is cancelled, and which cursor shows. The base drops when the button
// that started the drag is released and cancels on Esc or the other button;
// it shows the system's cursors.
class CLASSLIB_API COleDropSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDropSource)
public:
    COleDropSource();
    ~COleDropSource() override;

    // S_OK to go on, DRAGDROP_S_DROP or DRAGDROP_S_CANCEL to end.
    virtual SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState);
    // DRAGDROP_S_USEDEFAULTCURSORS, or S_OK after setting a cursor itself.
    virtual SCODE GiveFeedback(DROPEFFECT dropEffect);
    // Called before the drag begins: TRUE when it should begin. The base
    // waits, with the mouse captured by pWnd, until the mouse leaves
    // m_rectStartDrag (screen coordinates; empty: begin at once); a release
    // of the button or Esc first means no drag.
    virtual BOOL OnBeginDrag(CWnd* pWnd);

    CRect m_rectStartDrag;
    BOOL m_bDragStarted;
    DWORD m_dwButtonCancel;         // MK_ flags that cancel the drag
    DWORD m_dwButtonDrop;           // MK_ flags whose release drops

    LPUNKNOWN GetControllingUnknown();

protected:
    struct XDropSource : public IDropSource {
        COleDropSource* m_pThis;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override;
        HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override;
    } m_xDropSource;
    friend struct XDropSource;
    friend class COleDataSource;
};

// Data offered to a drag or to the clipboard, kept by format.
class CLASSLIB_API COleDataSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDataSource)
public:
    COleDataSource();
    ~COleDataSource() override;

    // The source takes over the block and frees it.
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc = nullptr);
    // The source takes over the medium and releases it.
    void CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
    void Empty();

    // Runs a drag with this data until it is dropped or cancelled, with
    // pDropSource deciding (null: the base COleDropSource: Esc or the other
    // button cancels); returns the effect the target chose, DROPEFFECT_NONE
    // when cancelled. lpRectStartDrag (screen coordinates) delays the start
    // until the mouse leaves it. Data cached into this source while the drag
    // runs (from QueryContinueDrag, say) replaces what the target gets. The
    // thread's temporary wrappers are kept while the drag runs, so a modal
    // loop inside the source's calls frees nothing the caller still holds.
    DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT lpRectStartDrag = nullptr, COleDropSource* pDropSource = nullptr);
    // Puts the data on the clipboard, which then owns this object: create
    // it with new and do not delete it.
    void SetClipboard();

    LPUNKNOWN GetControllingUnknown();

protected:
    struct CacheEntry {
        FORMATETC formatEtc;
        STGMEDIUM stgMedium;
    };
    CacheEntry* m_pCache;
    UINT m_nCacheSize;
    UINT m_nCacheMax;
    LONG m_dwRef;
    BOOL m_bDeleteOnRelease;
    CacheEntry* Lookup(LPFORMATETC lpFormatEtc);

    struct XDataObject : public IDataObject {
        COleDataSource* m_pThis;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM*) override;
        HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override;
        HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override;
        HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override;
        HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override;
        HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override;
        HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override;
        HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override;
        HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override;
    } m_xDataObject;
    friend struct XDataObject;
};

#endif
