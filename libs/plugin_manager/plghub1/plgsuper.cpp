// The plug-in call lock, the supervisor of the media managers and the
// library's entry point, which creates and destroys the process-wide lock
// objects.
#include <plghub1.h>

static HANDLE s_hCallLock;
// Per thread: how many holds of the call lock are open (the lock itself is
// taken by the first and given back by the last).
static DWORD s_dwHoldSlot = TLS_OUT_OF_INDEXES;
// Serialises creating, taking and tearing down the supervisor.
static CRITICAL_SECTION s_csSupervisor;

HANDLE GetPlgCallLock()
{
    return s_hCallLock;
}

CPlgCallLockHold::CPlgCallLockHold()
{
    UINT_PTR depth = (UINT_PTR)TlsGetValue(s_dwHoldSlot);
    if (depth == 0)
        WaitForSingleObject(s_hCallLock, INFINITE);
    TlsSetValue(s_dwHoldSlot, (void*)(depth + 1));
}

CPlgCallLockHold::~CPlgCallLockHold()
{
    // The plug-in's last error is the caller's to read.
    DWORD dwError = GetLastError();
    UINT_PTR depth = (UINT_PTR)TlsGetValue(s_dwHoldSlot);
    TlsSetValue(s_dwHoldSlot, (void*)(depth - 1));
    if (depth == 1)
        ReleaseSemaphore(s_hCallLock, 1, nullptr);
    SetLastError(dwError);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD dwReason, LPVOID)
{
    switch (dwReason) {
    case DLL_PROCESS_ATTACH:
        s_hCallLock = CreateSemaphoreA(nullptr, 1, 1, nullptr);
        s_dwHoldSlot = TlsAlloc();
        if (!s_hCallLock || s_dwHoldSlot == TLS_OUT_OF_INDEXES)
            return FALSE;
        InitializeCriticalSection(&s_csSupervisor);
        break;
    case DLL_PROCESS_DETACH:
        DeleteCriticalSection(&s_csSupervisor);
        CloseHandle(s_hCallLock);
        s_hCallLock = nullptr;
        TlsFree(s_dwHoldSlot);
        break;
    }
    return TRUE;
}

CPlgSupervisor* CPlgSupervisor::s_pInstance;

CPlgSupervisor::CPlgSupervisor()
    : m_nRef(0), m_pImport(nullptr), m_pExport(nullptr),
      m_hInitialized(CreateEventA(nullptr, TRUE, FALSE, nullptr)), m_bPending(TRUE)
{
}

CPlgSupervisor::~CPlgSupervisor()
{
    if (m_hInitialized)
        CloseHandle(m_hInitialized);
}

CPlgSupervisor* CPlgSupervisor::GetInstance()
{
    EnterCriticalSection(&s_csSupervisor);
    if (!s_pInstance) {
        CPlgSupervisor* p = new (std::nothrow) CPlgSupervisor;
        if (p && !p->m_hInitialized) {
            delete p;
            p = nullptr;
        }
        s_pInstance = p;
    }
    CPlgSupervisor* pResult = s_pInstance;
    if (pResult)
        InterlockedIncrement(&pResult->m_nRef);
    LeaveCriticalSection(&s_csSupervisor);
    return pResult;
}

LONG CPlgSupervisor::AddRef()
{
    return InterlockedIncrement(&m_nRef);
}

LONG CPlgSupervisor::Release()
{
    EnterCriticalSection(&s_csSupervisor);
    LONG nLeft = InterlockedDecrement(&m_nRef);
    if (nLeft > 0) {
        LeaveCriticalSection(&s_csSupervisor);
        return nLeft + 1;
    }
    // The last reference: let a load running on another thread finish,
    // then end the managers. GetInstance waits meanwhile, so nobody can
    // take a reference to a supervisor being torn down.
    if (!m_bPending)
        WaitForSingleObject(m_hInitialized, INFINITE);
    if (m_pExport) {
        m_pExport->EndManager();
        delete m_pExport;
        m_pExport = nullptr;
    }
    if (m_pImport) {
        m_pImport->EndManager();
        delete m_pImport;
        m_pImport = nullptr;
    }
    if (s_pInstance == this)
        s_pInstance = nullptr;
    delete this;
    LeaveCriticalSection(&s_csSupervisor);
    return 0;
}

void CPlgSupervisor::InitPluginManager()
{
    // Only the first caller loads; the others find the flag cleared and
    // wait in the getters.
    if (!InterlockedExchange(&m_bPending, FALSE))
        return;
    try {
        if (!m_pImport) {
            CMediaImportPlgMgr* p = new CMediaImportPlgMgr;
            p->InitManager(nullptr, nullptr, PLG_PREFIX_IMPORT);
            m_pImport = p;
        }
        if (!m_pExport) {
            CMediaExportPlgMgr* p = new CMediaExportPlgMgr;
            p->InitManager(nullptr, nullptr, PLG_PREFIX_EXPORT);
            m_pExport = p;
        }
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    // Waiters must never hang, whatever happened above.
    SetEvent(m_hInitialized);
}

HANDLE CPlgSupervisor::GetInitializedEventHandle()
{
    return m_hInitialized;
}

CMediaImportPlgMgr* CPlgSupervisor::GetMediaImportPlgMgrPtr(DWORD dwMilliseconds)
{
    if (WaitForSingleObject(m_hInitialized, dwMilliseconds) != WAIT_OBJECT_0)
        return nullptr;
    return m_pImport;
}

CMediaExportPlgMgr* CPlgSupervisor::GetMediaExportPlgMgrPtr(DWORD dwMilliseconds)
{
    if (WaitForSingleObject(m_hInitialized, dwMilliseconds) != WAIT_OBJECT_0)
        return nullptr;
    return m_pExport;
}
