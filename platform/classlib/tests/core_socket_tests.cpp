// Blocking sockets against a loopback server thread written with plain
// Windows Sockets.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <gtest/gtest.h>
#include <classlib/core.h>
#include <classlib/socket.h>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sent as a thread message with no window, and picked up by CancellableSocket::OnMessagePending.
const UINT WM_TEST_CANCEL = WM_USER + 1;

// A listening socket on 127.0.0.1 whose one connection is served by a
// function on its own thread.
class LoopbackServer {
public:
    // Binding and listening finish before the constructor returns, so a test may connect at once:
    // the connection queues until the thread reaches accept.
    explicit LoopbackServer(std::function<void(SOCKET)> serve)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, which lets the system pick a free one. getsockname then reads back
        // the number that Port() reports.
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, (sockaddr*)&a, sizeof(a));
        int len = sizeof(a);
        ::getsockname(m_listen, (sockaddr*)&a, &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_listen, 1);
        // The thread uses this object's members, so the object must stay in place until Join() has
        // returned. The serve function is copied into the thread.
        m_thread = std::thread([this, serve] {
            SOCKET s = ::accept(m_listen, nullptr, nullptr);
            // accept fails when the destructor closes the listening socket before a client came,
            // and the thread then ends without serving.
            if (s != INVALID_SOCKET) {
                serve(s);
                ::closesocket(s);
            }
        });
    }
    // Closing the listening socket first releases a thread still waiting in accept. Joining first
    // would hang when a test fails before it connects.
    ~LoopbackServer()
    {
        ::closesocket(m_listen);
        Join();
    }
    // Waits until the connection has been served.
    void Join()
    {
        // A thread can be joined once, so after an explicit Join() the destructor's call does
        // nothing.
        if (m_thread.joinable())
            m_thread.join();
    }
    UINT Port() const { return m_port; }

private:
    SOCKET m_listen;
    UINT m_port = 0;
    std::thread m_thread;
};

// The hook a caller writes to bound a call: a thread timer of its own and a
// posted cancel message both stop the waiting call.
class CancellableSocket : public CSocket {
public:
    // The id returned by SetTimer, or zero when no timer is in use.
    UINT_PTR timer = 0;
    int cancels = 0;

protected:
    // Runs while a blocking call waits. Cancelling makes that call fail with WSAEINTR, which the
    // tests check together with the number of cancels.
    BOOL OnMessagePending() override
    {
        MSG msg;
        // The handle -1 limits the peek to messages without a window. For WM_TIMER a null handle
        // matches the thread's windows too, so the message is first looked at without removing it,
        // and taken only if it has no window and carries this timer's id. Removing it straight
        // away could swallow another timer's message.
        if (PeekMessageA(&msg, (HWND)-1, WM_TEST_CANCEL, WM_TEST_CANCEL, PM_REMOVE) ||
            (timer && PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE) &&
             !msg.hwnd && msg.wParam == timer &&
             PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))) {
            cancels++;
            CancelBlockingCall();
            return FALSE;
        }
        return CSocket::OnMessagePending();
    }
};

class Sockets : public ::testing::Test {
protected:
    // Windows Sockets has to be started before a socket is created, and once for the suite is
    // enough.
    static void SetUpTestSuite() { ASSERT_TRUE(AfxSocketInit()); }
};

}  // namespace

TEST_F(Sockets, EchoByNameAndByAddress)
{
    // The two hosts cover name lookup and a dotted address, and both must end at the same peer.
    for (const char* host : {"localhost", "127.0.0.1"}) {
        LoopbackServer server([](SOCKET s) {
            char buf[64];
            int n;
            while ((n = ::recv(s, buf, sizeof(buf), 0)) > 0)
                ::send(s, buf, n, 0);
        });
        CSocket client;
        ASSERT_TRUE(client.Create()) << host;
        ASSERT_TRUE(client.Connect(host, server.Port())) << host << " " << CSocket::GetLastError();
        CString peer;
        UINT port = 0;
        EXPECT_TRUE(client.GetPeerName(peer, port));
        EXPECT_STREQ("127.0.0.1", (LPCSTR)peer);
        EXPECT_EQ(server.Port(), port);
        EXPECT_EQ(7, client.Send("HELO x\n", 7));
        char reply[16] = {};
        int got = 0;
        // TCP keeps no message boundaries, so the seven bytes may arrive in pieces. The size
        // passed leaves one byte of the zeroed buffer untouched as the terminator.
        while (got < 7) {
            int n = client.Receive(reply + got, sizeof(reply) - 1 - got);
            ASSERT_GT(n, 0);
            got += n;
        }
        EXPECT_STREQ("HELO x\n", reply);
        EXPECT_FALSE(client.IsBlocking());
        // Closing makes the server's recv return, which ends the echo loop and lets the server's
        // destructor join its thread.
        client.Close();
    }
}

TEST_F(Sockets, SilentServerIsCancelledByAThreadTimer)
{
    // Keeps the server connected but silent until the test is done. The ten second limit in the
    // server bounds the wait if the event is never set.
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    LoopbackServer server([release](SOCKET) { WaitForSingleObject(release, 10000); });
    CancellableSocket client;
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
    // Without a window, the timer's messages go to this thread's queue and the returned id
    // identifies them. It starts after Connect, so the call it interrupts is the Receive.
    client.timer = SetTimer(nullptr, 0, 100, nullptr);
    DWORD start = GetTickCount();
    char buf[16];
    EXPECT_EQ(SOCKET_ERROR, client.Receive(buf, sizeof(buf)));
    EXPECT_EQ(WSAEINTR, CSocket::GetLastError());
    // Five seconds is well under the server's ten, so passing shows that the cancel ended the call
    // and not the server closing. The unsigned difference also holds when the tick count wraps.
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_EQ(1, client.cancels);
    KillTimer(nullptr, client.timer);
    // Lets the server thread finish now, since the server's destructor waits for it.
    SetEvent(release);
    CloseHandle(release);
}

TEST_F(Sockets, PostedCancelStopsAWaitingReceive)
{
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    LoopbackServer server([release](SOCKET) { WaitForSingleObject(release, 10000); });
    CancellableSocket client;
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
    // Taken here because inside the poster the call would return the poster's own id.
    DWORD self = GetCurrentThreadId();
    std::thread poster([self] {
        // Gives the test thread time to get into Receive before the message arrives.
        Sleep(100);
        PostThreadMessageA(self, WM_TEST_CANCEL, 0, 0);
    });
    char buf[16];
    EXPECT_EQ(SOCKET_ERROR, client.Receive(buf, sizeof(buf)));
    EXPECT_EQ(WSAEINTR, CSocket::GetLastError());
    EXPECT_EQ(1, client.cancels);
    // Destroying a std::thread that is still joinable would terminate the program.
    poster.join();
    SetEvent(release);
    CloseHandle(release);
}

TEST_F(Sockets, RefusedPortFailsWithItsReason)
{
    // A port that was just free and has no listener.
    SOCKET probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port zero again asks for a free port. The probe socket is closed before the connection
    // attempt, so the number is valid but nobody listens on it.
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, (sockaddr*)&a, sizeof(a));
    int len = sizeof(a);
    ::getsockname(probe, (sockaddr*)&a, &len);
    ::closesocket(probe);

    CSocket client;
    ASSERT_TRUE(client.Create());
    EXPECT_FALSE(client.Connect("127.0.0.1", ntohs(a.sin_port)));
    EXPECT_EQ(WSAECONNREFUSED, CSocket::GetLastError());
    CSocket unknown;
    ASSERT_TRUE(unknown.Create());
    // The .invalid domain is reserved and never resolves, so this fails at name lookup, before any
    // connection.
    EXPECT_FALSE(unknown.Connect("no-such-host.invalid", 25));
}

TEST_F(Sockets, SendWaitsForASlowReaderUntilAllIsSent)
{
    // One megabyte, meant to outrun the slow reader so that Send has to wait part of the way.
    const int size = 1 << 20;
    std::vector<char> data(size);
    // The first term repeats every 256 bytes, so on its own it would hide a lost or swapped block.
    // The second shifts each 4096-byte block by one: index 0 gives 0, index 4096 gives 28673,
    // which is 1 as a byte.
    for (int i = 0; i < size; i++)
        data[i] = (char)(i * 7 + i / 4096);
    std::vector<char> received;
    LoopbackServer server([&received](SOCKET s) {
        char buf[4096];
        int n;
        while ((n = ::recv(s, buf, sizeof(buf), 0)) > 0) {
            received.insert(received.end(), buf, buf + n);
            // Pauses through the first 256 KB to hold the sender back, then reads at full speed to
            // keep the test short.
            if (received.size() < (1u << 18))
                Sleep(1);
        }
    });
    {
        CSocket client;
        ASSERT_TRUE(client.Create());
        ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
        EXPECT_EQ(size, client.Send(data.data(), size));
        client.ShutDown();
    }
    // The server thread fills the vector, so it must have ended before the vector is read here.
    server.Join();
    ASSERT_EQ((size_t)size, received.size());
    EXPECT_TRUE(data == received);
}

TEST_F(Sockets, ServerClosingMidReplyEndsTheReceive)
{
    // Sends an unfinished line and then closes the sending direction, which reaches the client as
    // an orderly end and not as an error.
    LoopbackServer server([](SOCKET s) {
        ::send(s, "250 par", 7, 0);
        ::shutdown(s, SD_SEND);
    });
    CSocket client;
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
    std::string text;
    char buf[64];
    int n;
    while ((n = client.Receive(buf, sizeof(buf))) > 0)
        text.append(buf, n);
    EXPECT_EQ(0, n);
    EXPECT_EQ("250 par", text);
    // The end of the stream is lasting: asking again returns zero at once and doesn't wait.
    EXPECT_EQ(0, client.Receive(buf, sizeof(buf)));
}
