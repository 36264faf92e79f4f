// Sockets: CAsyncSocket, a thin owner of one Windows Sockets handle, and
// CSocket, its blocking form. A blocking call of CSocket waits on the socket
// and on its thread's message queue at once; while it waits, every message
// that arrives is offered to OnMessagePending, which may cancel the call
// (CancelBlockingCall): the call then fails with WSAEINTR. A thread timer or
// a message posted to the thread can so bound or stop any send, receive or
// connect. Any thread may use sockets once AfxSocketInit has succeeded.
//
// Results follow the platform's socket classes: BOOL or a byte count, with
// SOCKET_ERROR and the reason in GetLastError().
#ifndef CLASSLIB_SOCKET_H
#define CLASSLIB_SOCKET_H

#include <classlib/object.h>
#include <classlib/cstring.h>

// Starts Windows Sockets 2.2 for the process, once; later calls answer the
// first one's result. lpwsaData, when given, receives the start-up data.
CLASSLIB_API BOOL AFXAPI AfxSocketInit(WSADATA* lpwsaData = nullptr);

class CLASSLIB_API CAsyncSocket : public CObject {
    DECLARE_DYNAMIC(CAsyncSocket)
public:
    CAsyncSocket();
    ~CAsyncSocket() override;

    // A socket of nSocketType on nSocketPort (0: any) of lpszSocketAddress
    // (null: any local address). lEvent names the network events the socket
    // watches (FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE
    // by default); the blocking class waits on them.
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM,
                long lEvent = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE,
                LPCSTR lpszSocketAddress = nullptr);
    // Connects to a host given by name or dotted address, on port nHostPort.
    virtual BOOL Connect(LPCSTR lpszHostAddress, UINT nHostPort);
    BOOL Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen);
    // Bytes sent or received, or SOCKET_ERROR; 0 from Receive means the peer
    // closed the connection.
    virtual int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    virtual int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    BOOL Bind(UINT nSocketPort, LPCSTR lpszSocketAddress = nullptr);
    BOOL Listen(int nConnectionBacklog = 5);
    BOOL ShutDown(int nHow = 1);
    virtual void Close();

    BOOL GetSockName(CString& rSocketAddress, UINT& rSocketPort);
    BOOL GetPeerName(CString& rPeerAddress, UINT& rPeerPort);

    SOCKET Detach();
    operator SOCKET() const { return m_hSocket; }

    static int PASCAL GetLastError();

    SOCKET m_hSocket;

protected:
    // The events named at Create.
    long m_lEvent;
};

class CLASSLIB_API CSocket : public CAsyncSocket {
    DECLARE_DYNAMIC(CSocket)
public:
    CSocket();
    ~CSocket() override;

    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM,
                LPCSTR lpszSocketAddress = nullptr);

    BOOL Connect(LPCSTR lpszHostAddress, UINT nHostPort) override;
    // Send blocks until every byte of lpBuf is sent (or the call fails or is
    // cancelled); Receive blocks until at least one byte arrives or the peer
    // closes.
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0) override;
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0) override;
    void Close() override;

    // TRUE while a blocking call of this socket waits.
    BOOL IsBlocking() const { return m_bBlocking; }
    // Makes the waiting call fail with WSAEINTR; called from
    // OnMessagePending (this thread) or from another thread.
    void CancelBlockingCall();

protected:
    // Runs whenever the waiting call's thread has messages. The base takes
    // every queued message off the queue and dispatches it (WM_QUIT is put
    // back and cancels the call). Return TRUE to have the queue looked at
    // again before the wait goes on, FALSE to wait.
    virtual BOOL OnMessagePending();

private:
    enum class Wait { ready, cancelled, failed };
    // Waits until one of the network events in lEvent has happened or the
    // call is cancelled, offering messages to OnMessagePending meanwhile.
    Wait WaitFor(long lEvent);

    void* m_hEvent;                   // the socket's event object (WSAEVENT)
    volatile LONG m_bCancelled;
    BOOL m_bBlocking;
    long m_lOccurred;                 // network events seen and not yet used
};

#endif
