// The process-wide binding of the JPEG library "ijl15.dll", loaded by full
// path from the folder of this library (the program folder), never through
// the search path.
#include "tagread2_internal.h"
#include <classlib/diag.h>
#include <vector>

// Loads the JPEG library once for the process and wraps its calls for encoding a DIB and decoding
// a stream. GetIJLWrapper creates the binding on first use under s_lock and hands the same pointer
// to later callers until ReleaseIJLWrapper deletes it. An IjlSession keeps one set of library
// properties between calls: ReadParams points it at the stream, ReadInto at the destination rows.
static CIjlWrapper* s_pWrapper;
static SRWLOCK s_lock = SRWLOCK_INIT;

CIjlWrapper::CIjlWrapper()
    : m_hModule(NULL), m_pfnInit(NULL), m_pfnRead(NULL), m_pfnWrite(NULL), m_pfnFree(NULL)
{
    HMODULE self = NULL;
    char path[MAX_PATH + 16];
    // The address of a static variable identifies the module this code lives in, whatever its file
    // is called. The reference count is left alone, so there is no handle to give back.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)&s_pWrapper, &self))
        return;
    DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut short. A path that passes has at most 259
    // characters, so even with the 10 bytes of the DLL name and its null it fits the 276-byte
    // buffer.
    if (n == 0 || n >= MAX_PATH)
        return;
    char* slash = strrchr(path, '\\');
    if (!slash)
        return;
    strcpy(slash + 1, "ijl15.dll");
    HMODULE mod = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!mod) {
        KemDiag(KEMDIAG_ERR, "jpeg", "%s not loaded (error %lu)", path, GetLastError());
        return;
    }
    m_pfnInit = (PFN_ijlInit)(void*)GetProcAddress(mod, "ijlInit");
    m_pfnRead = (PFN_ijlRead)(void*)GetProcAddress(mod, "ijlRead");
    m_pfnWrite = (PFN_ijlWrite)(void*)GetProcAddress(mod, "ijlWrite");
    m_pfnFree = (PFN_ijlFree)(void*)GetProcAddress(mod, "ijlFree");
    // The module handle is kept only when all four functions were found, so a partial binding is
    // undone below and leaves the destructor nothing to free.
    if (m_pfnInit && m_pfnRead && m_pfnWrite && m_pfnFree) {
        m_hModule = mod;
        return;
    }
    KemDiag(KEMDIAG_ERR, "jpeg", "%s lacks the JPEG library's functions", path);
    FreeLibrary(mod);
    m_pfnInit = NULL;
    m_pfnRead = NULL;
    m_pfnWrite = NULL;
    m_pfnFree = NULL;
}

CIjlWrapper::~CIjlWrapper()
{
    if (m_hModule)
        FreeLibrary(m_hModule);
}

CIjlWrapper* GetIJLWrapper()
{
    AcquireSRWLockExclusive(&s_lock);
    if (!s_pWrapper) {
        s_pWrapper = new CIjlWrapper;
        // A failed load is not remembered: this caller gets NULL and the next call tries again.
        if (!s_pWrapper->IsLoaded()) {
            delete s_pWrapper;
            s_pWrapper = NULL;
        }
    }
    CIjlWrapper* w = s_pWrapper;
    ReleaseSRWLockExclusive(&s_lock);
    return w;
}

void ReleaseIJLWrapper()
{
    AcquireSRWLockExclusive(&s_lock);
    // Pointers handed out earlier die here, so their users must have finished.
    delete s_pWrapper;
    s_pWrapper = NULL;
    ReleaseSRWLockExclusive(&s_lock);
}

HRESULT CIjlWrapper::EncodeDIB(void* out, DWORD outSize, int width, int height, int quality,
                               const void* rows, int bitCount)
{
    JPEG_CORE_PROPERTIES props;
    memset(&props, 0, sizeof(props));
    if (Init(&props) != IJL_OK)
        return E_FAIL;
    // 32-bit rows go to the encoder as they are (the fourth byte unread).
    const BYTE* src = (const BYTE*)rows;
    if (bitCount == 32)
        props.DIBChannels = 4;
    props.DIBBytes = const_cast<BYTE*>(src);
    props.DIBWidth = width;
    // The negative height tells the library that the rows run bottom-up.
    props.DIBHeight = -height;
    // The bytes between the end of a row's pixels and the next row: with rows rounded up to four
    // bytes, 5 pixels of 3 channels take 15 bytes and leave 1.
    props.DIBPadBytes = (DWORD)(DibStride(width, props.DIBChannels) - (size_t)width * props.DIBChannels);
    props.JPGFile = NULL;
    props.JPGBytes = (BYTE*)out;
    props.JPGSizeBytes = outSize;
    props.JPGWidth = width;
    props.JPGHeight = height;
    props.JPGSubsampling = IJL_422;
    props.jquality = quality ? quality : 91;
    HRESULT hr = Write(&props, IJL_JBUFF_WRITEWHOLEIMAGE) == IJL_OK ? S_OK : E_FAIL;
    Free(&props);
    return hr;
}

int IjlSession::ReadParams(const void* data, UINT64 size)
{
    // Only the pointer is stored, so the stream must stay in place until decoding is done.
    props.JPGBytes = (BYTE*)const_cast<void*>(data);
    props.JPGSizeBytes = (DWORD)size;
    int rc = m_ijl->Read(&props, IJL_JBUFF_READPARAMS);
    if (rc != IJL_OK)
        KemDiag(KEMDIAG_WARN, "jpeg", "stream of %llu bytes: no frame read (library code %d)",
                (unsigned long long)size, rc);
    return rc;
}

int IjlSession::ReadInto(BYTE* rows, int width, int height, bool bottomUp, int ioType)
{
    props.DIBBytes = rows;
    props.DIBWidth = width;
    props.DIBHeight = bottomUp ? -height : height;
    props.DIBPadBytes = (DWORD)(DibStride(width, 3) - (size_t)width * 3);
    props.DIBChannels = 3;
    props.DIBColor = IJL_BGR;
    int rc = m_ijl->Read(&props, ioType);
    if (rc != IJL_OK)
        KemDiag(KEMDIAG_WARN, "jpeg", "picture of %d x %d not decoded (library code %d)", width, height, rc);
    return rc;
}
