// Timing of the blocking socket next to plain Windows Sockets on loopback:
// 64 MB sent through each, and the time from a posted cancel to the failed
// call. Not a test; run it under Wine from the test folder.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <classlib/core.h>
#include <classlib/socket.h>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// 67,108,864 bytes in chunks of 65,536 are exactly 1024 sends. SendClassLibrary steps by whole
// chunks and relies on the total being a multiple.
const int kTotal = 64 << 20;
const int kChunk = 64 << 10;
const UINT WM_BENCH_CANCEL = WM_USER + 1;

double Now()
{
    // The result is in seconds; main scales it to milliseconds for printing.
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart / f.QuadPart;
}

// A socket listening on a free loopback port (into *port) for one
// connection.
SOCKET LoopbackListener(UINT* port)
{
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which lets the system pick a free one at bind; getsockname then reads
    // back which it was.
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, (sockaddr*)&a, sizeof(a));
    int len = sizeof(a);
    ::getsockname(listener, (sockaddr*)&a, &len);
    *port = ntohs(a.sin_port);
    ::listen(listener, 1);
    return listener;
}

// A listening socket whose one connection is read to the end.
struct Sink {
    SOCKET listener;
    UINT port;
    std::thread reader;
    // Written by the reader thread and read by the senders only after Finish has joined it, so no
    // lock is needed.
    long long received = 0;
    Sink()
    {
        // The socket already listens before the thread starts, so a client may connect before
        // accept is reached. The thread keeps a pointer to this object, which therefore must stay
        // in place until Finish.
        listener = LoopbackListener(&port);
        reader = std::thread([this] {
            SOCKET s = ::accept(listener, nullptr, nullptr);
            std::vector<char> buf(kChunk);
            int n;
            // Zero means the sender has shut down its side and a negative value is an error; both
            // end the count.
            while ((n = ::recv(s, buf.data(), kChunk, 0)) > 0)
                received += n;
            ::closesocket(s);
        });
    }
    void Finish()
    {
        // Join comes first because the thread may still be using the listener. It returns only
        // once the client's connection has ended.
        reader.join();
        ::closesocket(listener);
    }
};

double SendPlain(const std::vector<char>& data)
{
    Sink sink;
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons((u_short)sink.port);
    ::connect(s, (sockaddr*)&a, sizeof(a));
    double t = Now();
    for (int sent = 0; sent < kTotal;) {
        int n = ::send(s, data.data() + sent % kChunk, std::min(kChunk, kTotal - sent), 0);
        if (n <= 0)
            break;
        sent += n;
    }
    ::shutdown(s, SD_SEND);
    ::closesocket(s);
    // The clock stops after the reader has seen the end of the stream, so the time covers delivery
    // and not just handing bytes to the send buffer.
    sink.Finish();
    t = Now() - t;
    return sink.received == kTotal ? t : -1;
}

// Same measurement through CSocket. A send that takes less than a whole chunk ends the loop, and
// the byte total then turns the result into -1.
double SendClassLibrary(const std::vector<char>& data)
{
    Sink sink;
    CSocket s;
    s.Create();
    s.Connect("127.0.0.1", sink.port);
    double t = Now();
    for (int sent = 0; sent < kTotal; sent += kChunk)
        if (s.Send(data.data(), kChunk) != kChunk)
            break;
    s.ShutDown();
    s.Close();
    sink.Finish();
    t = Now() - t;
    return sink.received == kTotal ? t : -1;
}

class CancelOnPost : public CSocket {
protected:
    BOOL OnMessagePending() override
    {
        MSG msg;
        // The handle -1 limits the search to messages posted to the thread itself, and the equal
        // bounds leave all others queued. Removing the message keeps one cancel from being found
        // again by a later call.
        if (PeekMessageA(&msg, (HWND)-1, WM_BENCH_CANCEL, WM_BENCH_CANCEL, PM_REMOVE)) {
            CancelBlockingCall();
            return FALSE;
        }
        return CSocket::OnMessagePending();
    }
};

// From the moment a cancel is posted to a waiting receive until the call
// has failed, in seconds.
double CancelLatency()
{
    UINT port;
    SOCKET listener = LoopbackListener(&port);
    CancelOnPost s;
    s.Create();
    s.Connect("127.0.0.1", port);
    // Connect can finish before this accept on the same thread, because the listening socket
    // queues the connection.
    SOCKET peer = ::accept(listener, nullptr, nullptr);
    volatile double posted = 0;
    // Taken here because inside the lambda it would name the posting thread instead of the
    // receiving one.
    DWORD self = GetCurrentThreadId();
    std::thread poster([&] {
        // Gives Receive time to be waiting. The peer never sends anything, so the wait lasts until
        // the cancel.
        Sleep(200);
        posted = Now();
        PostThreadMessageA(self, WM_BENCH_CANCEL, 0, 0);
    });
    char buf[16];
    int r = s.Receive(buf, sizeof buf);
    // Read straight after the call, before other socket calls can replace the error.
    int error = CSocket::GetLastError();
    double t = Now() - posted;
    poster.join();
    ::closesocket(peer);
    ::closesocket(listener);
    return r == SOCKET_ERROR && error == WSAEINTR ? t : -1;
}

}  // namespace

int main()
{
    // Must come before the plain sockets as well, since nothing else here starts Windows Sockets.
    if (!AfxSocketInit())
        return 1;
    std::vector<char> data(kChunk);
    for (int i = 0; i < kChunk; i++)
        data[i] = (char)(i * 31);
    double plain = 1e9, ours = 1e9, cancel = 1e9;
    for (int round = 0; round < 5; round++) {
        plain = std::min(plain, SendPlain(data));
        ours = std::min(ours, SendClassLibrary(data));
        cancel = std::min(cancel, CancelLatency());
    }
    // At 0.05 s the rate is 64 / 0.05 = 1280 MB/s; a ratio above 1 means CSocket took longer.
    printf("64 MB over loopback, best of 5: plain Winsock %.1f ms (%.0f MB/s), CSocket %.1f ms (%.0f MB/s), "
           "ratio %.2f\n",
           plain * 1000, 64 / plain, ours * 1000, 64 / ours, ours / plain);
    printf("posted cancel to failed receive, best of 5: %.2f ms\n", cancel * 1000);
    return 0;
}
