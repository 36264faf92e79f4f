// What the parts of AutoPlay.dll share: the module, its object count, its
// own path, and the COM object shape both of its classes have.
#ifndef KEM_AUTOPLAY_MODULE_H
#define KEM_AUTOPLAY_MODULE_H

#include <windows.h>

// Set when the library is attached to a process.
extern HINSTANCE g_autoPlayModule;

// The module object count: live objects plus server locks.
void ModuleAddRef();
void ModuleRelease();

// Appends `tail` to the text in `buffer` (`size` characters with the
// terminator); false, with the text unchanged, when the result does not fit.
bool AppendText(wchar_t* buffer, size_t size, const wchar_t* tail);

// The full path of this file; false when it cannot be read whole.
bool OwnPath(wchar_t (&path)[MAX_PATH]);
// The folder of this file, without a trailing backslash.
bool OwnFolder(wchar_t (&folder)[MAX_PATH]);

// IUnknown of an object that answers IID_IUnknown and the one interface I.
// The count starts at 1 (the creation reference); each live object counts
// in the module object count.
template <class I>
class CAutoPlayObject : public I {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(I))) {
            *out = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return (ULONG)InterlockedIncrement(&m_refs); }
    STDMETHODIMP_(ULONG) Release() override
    {
        LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0)
            delete this;
        return (ULONG)refs;
    }

    // Makes an object of class T, asks it for `iid` into `out` (cleared
    // first) and releases the creation reference: the answer of the
    // question, or E_OUTOFMEMORY.
    template <class T>
    static HRESULT Create(REFIID iid, void** out)
    {
        *out = nullptr;
        T* object = new T;
        if (!object)
            return E_OUTOFMEMORY;
        HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }

    // From the process heap: the handler brings no C++ run-time support
    // of its own beyond what it uses. Null when the heap is exhausted.
    static void* operator new(size_t size) noexcept { return HeapAlloc(GetProcessHeap(), 0, size); }
    static void operator delete(void* p) { HeapFree(GetProcessHeap(), 0, p); }

protected:
    CAutoPlayObject() { ModuleAddRef(); }
    virtual ~CAutoPlayObject() { ModuleRelease(); }

private:
    LONG m_refs = 1;
};

// Makes a drop-target object and asks it for `iid` (drop_target.cpp).
HRESULT CreateDropTarget(REFIID iid, void** out);

#endif
