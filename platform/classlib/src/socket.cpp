// Sockets. CSocket keeps its handle non-blocking, tied to an event object
// for the network events, and turns each call into a wait on that event and
// on the thread's message queue (see socket.h).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <classlib/socket.h>
#include <climits>

IMPLEMENT_DYNAMIC(CAsyncSocket, CObject)
IMPLEMENT_DYNAMIC(CSocket, CAsyncSocket)

namespace {

INIT_ONCE s_socketInit = INIT_ONCE_STATIC_INIT;
WSADATA s_wsaData;
BOOL s_socketReady = FALSE;

BOOL CALLBACK StartSockets(PINIT_ONCE, PVOID, PVOID*)
{
    // The outcome is kept in s_socketReady, and TRUE is returned even on failure, so the start-up
    // is tried once and later calls to AfxSocketInit report the same result.
    s_socketReady = WSAStartup(MAKEWORD(2, 2), &s_wsaData) == 0;
    return TRUE;
}

// The IPv4 address of a dotted address or host name; FALSE with the
// resolver's error as the last error.
BOOL ResolveIPv4(LPCSTR host, UINT port, sockaddr_in& out)
{
    ZeroMemory(&out, sizeof(out));
    out.sin_family = AF_INET;
    out.sin_port = htons((u_short)port);
    // No host means any local address, which is what Bind needs when just a port is given.
    if (!host || !*host) {
        out.sin_addr.s_addr = htonl(INADDR_ANY);
        return TRUE;
    }
    addrinfo hints = {};
    // Limits the answer to IPv4, so the cast to sockaddr_in below holds. The first address found
    // is used, and the port set above stays.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(host, nullptr, &hints, &found);
    if (rc != 0 || !found) {
        WSASetLastError(rc ? rc : WSAHOST_NOT_FOUND);
        return FALSE;
    }
    out.sin_addr = ((const sockaddr_in*)found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return TRUE;
}

BOOL AddressText(const sockaddr_in& a, CString& text, UINT& port)
{
    char buf[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, (void*)&a.sin_addr, buf, sizeof(buf)))
        return FALSE;
    text = buf;
    port = ntohs(a.sin_port);
    return TRUE;
}

}  // namespace

BOOL AFXAPI AfxSocketInit(WSADATA* lpwsaData)
{
    InitOnceExecuteOnce(&s_socketInit, StartSockets, nullptr, nullptr);
    if (s_socketReady && lpwsaData)
        *lpwsaData = s_wsaData;
    return s_socketReady;
}

// --- CAsyncSocket: the handle, with the calls passed straight through ---------------

CAsyncSocket::CAsyncSocket() : m_hSocket(INVALID_SOCKET), m_lEvent(0) {}

CAsyncSocket::~CAsyncSocket()
{
    if (m_hSocket != INVALID_SOCKET)
        CAsyncSocket::Close();
}

BOOL CAsyncSocket::Create(UINT nSocketPort, int nSocketType, long lEvent, LPCSTR lpszSocketAddress)
{
    if (m_hSocket != INVALID_SOCKET) {
        WSASetLastError(WSAEISCONN);
        return FALSE;
    }
    m_hSocket = ::socket(AF_INET, nSocketType, 0);
    if (m_hSocket == INVALID_SOCKET)
        return FALSE;
    m_lEvent = lEvent;
    // Without a port or an address the socket is left unbound, and the system picks both on
    // connecting.
    if ((nSocketPort != 0 || lpszSocketAddress) && !Bind(nSocketPort, lpszSocketAddress)) {
        // Saved because closing the socket may replace the error that the caller should see.
        int error = WSAGetLastError();
        Close();
        WSASetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL CAsyncSocket::Bind(UINT nSocketPort, LPCSTR lpszSocketAddress)
{
    sockaddr_in a;
    if (!ResolveIPv4(lpszSocketAddress, nSocketPort, a))
        return FALSE;
    return ::bind(m_hSocket, (const sockaddr*)&a, sizeof(a)) != SOCKET_ERROR;
}

BOOL CAsyncSocket::Listen(int nConnectionBacklog)
{
    return ::listen(m_hSocket, nConnectionBacklog) != SOCKET_ERROR;
}

BOOL CAsyncSocket::Connect(LPCSTR lpszHostAddress, UINT nHostPort)
{
    sockaddr_in a;
    if (!ResolveIPv4(lpszHostAddress, nHostPort, a))
        return FALSE;
    return Connect((const SOCKADDR*)&a, sizeof(a));
}

BOOL CAsyncSocket::Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen)
{
    return ::connect(m_hSocket, (const sockaddr*)lpSockAddr, nSockAddrLen) != SOCKET_ERROR;
}

int CAsyncSocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
    return ::send(m_hSocket, (const char*)lpBuf, nBufLen, nFlags);
}

int CAsyncSocket::Receive(void* lpBuf, int nBufLen, int nFlags)
{
    return ::recv(m_hSocket, (char*)lpBuf, nBufLen, nFlags);
}

BOOL CAsyncSocket::ShutDown(int nHow)
{
    return ::shutdown(m_hSocket, nHow) != SOCKET_ERROR;
}

void CAsyncSocket::Close()
{
    if (m_hSocket != INVALID_SOCKET) {
        ::closesocket(m_hSocket);
        // Marks the handle as gone, so a second Close, or the destructor after it, does nothing.
        m_hSocket = INVALID_SOCKET;
    }
}

BOOL CAsyncSocket::GetSockName(CString& rSocketAddress, UINT& rSocketPort)
{
    sockaddr_in a = {};
    int len = sizeof(a);
    if (::getsockname(m_hSocket, (sockaddr*)&a, &len) == SOCKET_ERROR)
        return FALSE;
    return AddressText(a, rSocketAddress, rSocketPort);
}

BOOL CAsyncSocket::GetPeerName(CString& rPeerAddress, UINT& rPeerPort)
{
    sockaddr_in a = {};
    int len = sizeof(a);
    if (::getpeername(m_hSocket, (sockaddr*)&a, &len) == SOCKET_ERROR)
        return FALSE;
    return AddressText(a, rPeerAddress, rPeerPort);
}

SOCKET CAsyncSocket::Detach()
{
    SOCKET s = m_hSocket;
    // The caller now owns the handle, and the destructor no longer closes it.
    m_hSocket = INVALID_SOCKET;
    return s;
}

int PASCAL CAsyncSocket::GetLastError()
{
    return WSAGetLastError();
}

// --- CSocket: blocking calls that keep the thread's messages moving -----------------

CSocket::CSocket() : m_hEvent(nullptr), m_bCancelled(0), m_bBlocking(FALSE), m_lOccurred(0) {}

CSocket::~CSocket()
{
    CSocket::Close();
}

BOOL CSocket::Create(UINT nSocketPort, int nSocketType, LPCSTR lpszSocketAddress)
{
    // The events that later waits may ask for; one left out here would not be signalled, and a
    // wait for it would not end.
    const long all = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;
    if (!CAsyncSocket::Create(nSocketPort, nSocketType, all, lpszSocketAddress))
        return FALSE;
    m_hEvent = WSACreateEvent();
    // Tying the handle to the event also makes it non-blocking.
    if (m_hEvent == WSA_INVALID_EVENT || WSAEventSelect(m_hSocket, m_hEvent, all) == SOCKET_ERROR) {
        int error = WSAGetLastError();
        Close();
        WSASetLastError(error);
        return FALSE;
    }
    m_lOccurred = 0;
    return TRUE;
}

void CSocket::Close()
{
    // The socket goes first, so the event is not closed while a live socket is still tied to it.
    CAsyncSocket::Close();
    if (m_hEvent) {
        WSACloseEvent(m_hEvent);
        m_hEvent = nullptr;
    }
    // The recorded events belong to the closed connection and would end the waits of a new one too
    // early.
    m_lOccurred = 0;
}

void CSocket::CancelBlockingCall()
{
    // The flag is set before the event is signalled. In the other order, the waiting thread could
    // wake, find no cancel and go back to waiting. Connect, Send and Receive clear the flag when
    // they start, so a cancel made between calls has no effect on the next one.
    InterlockedExchange(&m_bCancelled, 1);
    // Wakes the wait when the cancel comes from another thread.
    if (m_hEvent)
        WSASetEvent(m_hEvent);
}

// Empties the thread's message queue during a wait. Handlers run from here while the socket call
// is still in progress, and may cancel it. FALSE tells the loop in WaitFor that there is nothing
// more to do.
BOOL CSocket::OnMessagePending()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The thread's loop must still see it.
            PostQuitMessage((int)msg.wParam);
            // Ends the socket call so that the thread gets back to its own loop. The break matters
            // as well, since the reposted message would otherwise be picked up here again.
            CancelBlockingCall();
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return FALSE;
}

CSocket::Wait CSocket::WaitFor(long lEvent)
{
    // Events stay recorded in m_lOccurred until a caller clears them, so one that arrived during
    // an earlier wait for something else counts at once.
    if (m_lOccurred & lEvent)
        return Wait::ready;
    m_bBlocking = TRUE;
    Wait result = Wait::failed;
    HANDLE event = m_hEvent;
    for (;;) {
        if (m_bCancelled) {
            result = Wait::cancelled;
            break;
        }
        // Wakes for the socket's event or for messages. MWMO_INPUTAVAILABLE makes input that is
        // already in the queue count too; without it, messages seen earlier but not removed would
        // not end the wait.
        DWORD r = MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (r == WAIT_OBJECT_0) {
            WSANETWORKEVENTS seen = {};
            // Reads and clears the socket's event record and resets the event object in one step.
            // What it returns must be added to m_lOccurred, as it won't be reported a second time.
            // After a cancel there may be no events, and the loop then comes round to the flag.
            if (WSAEnumNetworkEvents(m_hSocket, m_hEvent, &seen) == SOCKET_ERROR)
                break;
            m_lOccurred |= seen.lNetworkEvents;
            // A failed connection also arrives as FD_CONNECT, so its error code has to be checked
            // before the event counts as ready.
            if ((seen.lNetworkEvents & FD_CONNECT) && seen.iErrorCode[FD_CONNECT_BIT]) {
                WSASetLastError(seen.iErrorCode[FD_CONNECT_BIT]);
                break;
            }
            if (m_lOccurred & lEvent) {
                result = Wait::ready;
                break;
            }
        } else if (r == WAIT_OBJECT_0 + 1) {
            while (!m_bCancelled && OnMessagePending()) {
            }
        } else {
            break;
        }
    }
    m_bBlocking = FALSE;
    // Gives callers an error that tells a cancelled call from a failed one.
    if (result == Wait::cancelled)
        WSASetLastError(WSAEINTR);
    return result;
}

BOOL CSocket::Connect(LPCSTR lpszHostAddress, UINT nHostPort)
{
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    InterlockedExchange(&m_bCancelled, 0);
    sockaddr_in a;
    if (!ResolveIPv4(lpszHostAddress, nHostPort, a))
        return FALSE;
    if (::connect(m_hSocket, (const sockaddr*)&a, sizeof(a)) != SOCKET_ERROR)
        return TRUE;
    // On a non-blocking socket this error means that the connection is under way; others are
    // final.
    if (WSAGetLastError() != WSAEWOULDBLOCK)
        return FALSE;
    // Drops a mark left by an earlier attempt, which would end the wait at once. Nothing new is
    // lost, since events are added to m_lOccurred inside WaitFor alone.
    m_lOccurred &= ~FD_CONNECT;
    return WaitFor(FD_CONNECT) == Wait::ready;
}

// Sends the whole buffer, waiting whenever there is no room, and returns nBufLen. On an error or a
// cancel it returns SOCKET_ERROR, even though part of the data may already have gone out.
int CSocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    // A null buffer is accepted with length 0; the loop is then skipped and 0 is returned.
    if (nBufLen < 0 || (!lpBuf && nBufLen > 0)) {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    InterlockedExchange(&m_bCancelled, 0);
    const char* p = (const char*)lpBuf;
    int sent = 0;
    while (sent < nBufLen) {
        int n = ::send(m_hSocket, p + sent, nBufLen - sent, nFlags);
        if (n != SOCKET_ERROR) {
            sent += n;
            continue;
        }
        if (WSAGetLastError() != WSAEWOULDBLOCK)
            return SOCKET_ERROR;
        // Room to write is reported afresh after a send that would block.
        m_lOccurred &= ~FD_WRITE;
        if (WaitFor(FD_WRITE | FD_CLOSE) != Wait::ready)
            return SOCKET_ERROR;
        // The wait ended because the connection closed, not because there is room to write, and
        // this is reported as a reset.
        if (!(m_lOccurred & FD_WRITE)) {
            WSASetLastError(WSAECONNRESET);
            return SOCKET_ERROR;
        }
    }
    return sent;
}

// Returns as soon as some data is there, so the count may be less than nBufLen. A result of 0
// means that the other side has closed the connection.
int CSocket::Receive(void* lpBuf, int nBufLen, int nFlags)
{
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    InterlockedExchange(&m_bCancelled, 0);
    for (;;) {
        int n = ::recv(m_hSocket, (char*)lpBuf, nBufLen, nFlags);
        if (n != SOCKET_ERROR)
            return n;
        if (WSAGetLastError() != WSAEWOULDBLOCK)
            return SOCKET_ERROR;
        // A closed connection reads as 0 bytes above; once closed and still
        // empty there is nothing left to wait for.
        if (m_lOccurred & FD_CLOSE)
            return 0;
        // Cleared after a recv that found nothing, so the wait ends on data that arrives from now
        // on. If it ends on FD_CLOSE instead, the loop calls recv again and still picks up data
        // sent before the close.
        m_lOccurred &= ~FD_READ;
        if (WaitFor(FD_READ | FD_CLOSE) != Wait::ready)
            return SOCKET_ERROR;
    }
}
