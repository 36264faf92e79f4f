// The document's splitter and sending thread against a small SMTP server
// on a thread of the test.
#include <windows.h>
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>
#include <classlib/socket.h>
#include "maildoc.h"

namespace {

// Answers every command with 250 (DATA with 354) and counts the messages
// whose end of data it acknowledged. With `hold`, the answer to the end of
// the data waits until the connection goes.
class FakeSmtpServer {
public:
    // Port 0 is left in the address, so the system picks a free port and getsockname reads it back
    // for Port(). The socket listens before the thread starts, so a client may connect before Run
    // reaches accept.
    explicit FakeSmtpServer(bool hold = false) : m_hold(hold)
    {
        m_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, (sockaddr*)&a, sizeof(a));
        int len = sizeof(a);
        getsockname(m_listen, (sockaddr*)&a, &len);
        m_port = ntohs(a.sin_port);
        listen(m_listen, 4);
        m_thread = std::thread([this]() { Run(); });
    }
    ~FakeSmtpServer()
    {
        // Closing the listening socket makes accept fail, which is how Run ends. If Serve is still
        // reading from a client, the join waits until that client disconnects, so the sender has
        // to be finished first.
        closesocket(m_listen);
        m_thread.join();
    }
    int Port() const { return m_port; }

    std::atomic<int> delivered{0};
    std::atomic<int> connections{0};
    std::atomic<int> holding{0};
    std::vector<std::string> subjects;

private:
    void Run()
    {
        // Connections are served one after another; the next one is accepted only after Serve
        // returns.
        for (;;) {
            SOCKET s = accept(m_listen, nullptr, nullptr);
            if (s == INVALID_SOCKET) return;
            ++connections;
            Serve(s);
            closesocket(s);
        }
    }
    // Returns one line without its CRLF and keeps the bytes after it in `buffer` for the next
    // call, since one recv may bring several lines or part of one. False means the peer closed the
    // connection or the read failed.
    bool ReadLine(SOCKET s, std::string& buffer, std::string& line)
    {
        for (;;) {
            size_t eol = buffer.find("\r\n");
            if (eol != std::string::npos) {
                line = buffer.substr(0, eol);
                buffer.erase(0, eol + 2);
                return true;
            }
            char chunk[4096];
            int got = recv(s, chunk, sizeof(chunk), 0);
            if (got <= 0) return false;
            buffer.append(chunk, got);
        }
    }
    void Say(SOCKET s, const char* text) { send(s, text, (int)strlen(text), 0); }
    void Serve(SOCKET s)
    {
        std::string buffer, line;
        Say(s, "220 fake\r\n");
        while (ReadLine(s, buffer, line)) {
            if (line == "QUIT") return;
            if (line != "DATA") { Say(s, "250 ok\r\n"); continue; }
            Say(s, "354 go\r\n");
            // The text after the colon is stored unchanged, so a space there would show in the
            // comparison of subjects.
            while (ReadLine(s, buffer, line) && line != ".")
                if (line.rfind("Subject:", 0) == 0) subjects.push_back(line.substr(8));
            if (m_hold) {
                // Tells the test thread that the end of data has arrived; the tests poll this
                // before they cancel or delete.
                ++holding;
                char c;
                // A line feed from the client ends the wait too, not only a close. Either way no
                // answer is given and `delivered` stays as it was.
                while (recv(s, &c, 1, 0) > 0 && c != '\n') {
                }
                return;
            }
            // Counted before the answer goes out, so a sender that has read its 250 is already
            // included.
            ++delivered;
            Say(s, "250 queued\r\n");
        }
    }

    bool m_hold;
    SOCKET m_listen;
    int m_port = 0;
    std::thread m_thread;
};

// Writes `size` bytes of 'p' and returns the full path. A file left by an earlier run is
// overwritten.
std::string TempFile(const char* name, size_t size)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    std::string path = std::string(dir) + name;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::string data(size, 'p');
    DWORD put = 0;
    WriteFile(f, data.data(), (DWORD)data.size(), &put, nullptr);
    CloseHandle(f);
    return path;
}

// A window that only collects what is posted to it.
struct Collector {
    // A message-only window of the test's thread. Nothing dispatches its messages, so even a
    // posted WM_CLOSE just waits in the queue for Take and does not destroy the window.
    Collector() { hwnd = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr); }
    ~Collector() { DestroyWindow(hwnd); }
    // The posted messages except progress, as (message, wParam, lParam).
    std::vector<std::vector<UINT_PTR>> Take()
    {
        std::vector<std::vector<UINT_PTR>> out;
        MSG msg;
        while (PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE))
            if (msg.message != WM_MAIL_SENDPROGRESS)
                out.push_back({ msg.message, msg.wParam, (UINT_PTR)msg.lParam });
        return out;
    }
    HWND hwnd;
};

// Fills in the least a document needs for sending: one selected account, a recipient and a
// subject. The Present folder is set because the splitter refuses attachments without it.
void Prepare(CMailDocument& doc, int port)
{
    CMailAccount* a = new CMailAccount;
    a->m_strServer = "127.0.0.1";
    a->m_strAddress = "me@example.org";
    doc.m_accounts.Add(a);
    doc.m_nSelected = 0;
    doc.m_nPortOverride = port;
    doc.m_to.Add("to@example.org");
    doc.m_strSubject = "pics";
    doc.m_strPresentFolder = "Present";
}

class Worker : public ::testing::Test {
protected:
    // Windows Sockets must be started before the fake server creates its socket.
    static void SetUpTestSuite() { AfxSocketInit(); }
};

} // namespace

TEST_F(Worker, SplitsAndSendsInOrder)
{
    FakeSmtpServer server;
    Collector frame;
    {
        CMailDocument doc;
        Prepare(doc, server.Port());
        // One window serves as both frame and dialog, so the posts to the two arrive in a single
        // list whose order can be checked.
        doc.m_hFrame = frame.hwnd;
        doc.m_hSendDlg = frame.hwnd;
        doc.m_nSizeLimitKB = 1000;
        // Base64 makes 400 KB about 533 KB. Two such files would pass the limit of 1000 KB, so
        // each gets a message of its own.
        for (int i = 0; i < 3; ++i)
            doc.m_prepared.Add(TempFile(("worker_split" + std::to_string(i) + ".bin").c_str(), 400 * 1024).c_str());
        UINT error;
        CString text;
        ASSERT_TRUE(doc.SplitIntoMessages(error, text));
        ASSERT_EQ(3, (int)doc.m_messages.GetSize());
        ASSERT_TRUE(doc.StartSendThread());
        // The error fields are read only after the thread has ended.
        doc.JoinSend();
        EXPECT_EQ(0u, doc.m_nSendError) << (LPCSTR)doc.m_strSendError;
    }
    EXPECT_EQ(3, server.delivered.load());
    EXPECT_EQ((std::vector<std::string>{ "pics(1/3)", "pics(2/3)", "pics(3/3)" }), server.subjects);
    // Each entry is message, wParam, lParam; { WM_MAIL_SENDCOUNT, 2, 3 } is the second message of
    // three.
    const std::vector<std::vector<UINT_PTR>> expected = {
        { WM_MAIL_SENDCOUNT, 1, 3 }, { WM_MAIL_SENDCOUNT, 2, 3 }, { WM_MAIL_SENDCOUNT, 3, 3 },
        { WM_MAIL_SENDDONE, 0, 0 }, { WM_CLOSE, 0, 0 }, { WM_MAIL_BUSY, WM_MAIL_BUSYOFF, MAIL_BUSY_SENDING },
        { WM_MAIL_SENT, 0, 0 },
    };
    EXPECT_EQ(expected, frame.Take());
}

// The server holds the message after its end of data and does not answer:
// Cancel ends the wait, the user is told it may have arrived (not that it
// was not sent), and the rest is not sent.
TEST_F(Worker, CancelAfterTheEndOfDataStopsTheRest)
{
    FakeSmtpServer server(true);
    Collector frame;
    CMailDocument doc;
    Prepare(doc, server.Port());
    doc.m_hFrame = frame.hwnd;
    doc.m_nSizeLimitKB = 1000;
    // About 800 KB each after encoding: one fits the limit, two do not, so a second message is
    // waiting when the first is cancelled.
    for (int i = 0; i < 2; ++i)
        doc.m_prepared.Add(TempFile(("worker_cancel" + std::to_string(i) + ".bin").c_str(), 600 * 1024).c_str());
    UINT error;
    CString text;
    ASSERT_TRUE(doc.SplitIntoMessages(error, text));
    ASSERT_TRUE(doc.StartSendThread());
    while (!server.holding.load()) Sleep(20);
    // Called only once the server holds a message, so the cancel is certain to fall after the end
    // of data.
    doc.CancelSend();
    doc.JoinSend();
    EXPECT_EQ(1, server.connections.load()) << "the second message is not sent";
    EXPECT_EQ(0, server.delivered.load());
    const std::vector<std::vector<UINT_PTR>> expected = {
        { WM_MAIL_SENDDONE, 10242, 0 }, { WM_MAIL_BUSY, WM_MAIL_BUSYOFF, MAIL_BUSY_SENDING },
    };
    EXPECT_EQ(expected, frame.Take());
    EXPECT_NE(-1, doc.m_strSendError.Find("may have been delivered"));
}

TEST_F(Worker, DocumentEndsItsThread)
{
    // Deleting the document while the thread waits for the server's answer
    // cancels the wait and joins the thread.
    FakeSmtpServer server(true);
    // On the heap so that the test picks the moment of destruction, while the thread is still
    // waiting for its answer.
    CMailDocument* doc = new CMailDocument;
    Prepare(*doc, server.Port());
    doc->m_strBody = "hello";
    UINT error;
    CString text;
    ASSERT_TRUE(doc->SplitIntoMessages(error, text));
    ASSERT_TRUE(doc->StartSendThread());
    while (!server.holding.load()) Sleep(20);
    delete doc;
    EXPECT_EQ(0, server.delivered.load());
}

TEST_F(Worker, SplitRefusals)
{
    CMailDocument doc;
    // No thread is started in this test, so the port is never contacted.
    Prepare(doc, 25);
    UINT error;
    CString text;
    doc.m_nSizeLimitKB = 1000;
    // 800 KB is below the limit as a file but about 1067 KB once encoded, which shows that the
    // encoded size is what counts.
    doc.m_prepared.Add(TempFile("worker_800.bin", 800 * 1024).c_str());
    EXPECT_FALSE(doc.SplitIntoMessages(error, text));
    EXPECT_EQ(10142u, error);
    EXPECT_NE(-1, text.Find("bigger than the selected message size.\r\n(The file size after encoding"));
    // Attachments without their Present folder are not dropped.
    doc.m_strPresentFolder.Empty();
    // The oversized file is still attached, so the different error shows that the folder is
    // checked before the sizes.
    EXPECT_FALSE(doc.SplitIntoMessages(error, text));
    EXPECT_EQ(10115u, error);
    EXPECT_EQ(0, (int)doc.m_messages.GetSize());
}
