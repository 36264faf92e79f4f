// The SMTP client: see smtp.h.
#include <windows.h>
#include <kemgloss.h>
#include "smtp.h"

// Sends one finished mail over SMTP and reports how it ended. SendOneMessage sets up a CSendSocket
// and calls SendMail, which goes through greeting, HELO, sender, recipients and data in that order
// and stops at the first failure. SendText and ReceiveText do the blocking traffic, and
// OnMessagePending breaks a wait on a cancel or a timeout. The cause is kept in m_bUserCancelled,
// m_bTimedOut and m_nFault, from which Broken picks its message. Timer ticks and cancel messages
// come through the queue of the sending thread.
IMPLEMENT_DYNAMIC(CRuvaSocket, CSocket)
IMPLEMENT_DYNAMIC(CSendSocket, CRuvaSocket)

namespace {

BOOL IsDigit(char c) { return c >= '0' && c <= '9'; }

// QUIT is a courtesy: a server that does not take it is not waited for.
const int kQuitTimeout = 5000;

} // namespace

CRuvaSocket::CRuvaSocket()
    : m_nTimeout(0), m_bUserCancelled(FALSE), m_bTimedOut(FALSE), m_nTimer(0), m_pCancel(nullptr),
      m_nFault(0)
{
}

CRuvaSocket::~CRuvaSocket()
{
    StopTimeout();
}

// Given no window, SetTimer makes a thread timer: it picks the id itself, and its ticks come to
// this thread's queue, where OnMessagePending finds them. A running timer is stopped first, so one
// socket has one at most. 0 sets no limit.
void CRuvaSocket::StartTimeout(UINT ms)
{
    StopTimeout();
    m_nTimeout = ms;
    m_bTimedOut = FALSE;
    if (ms) m_nTimer = SetTimer(nullptr, 0, ms, nullptr);
}

void CRuvaSocket::StopTimeout()
{
    if (m_nTimer) {
        KillTimer(nullptr, m_nTimer);
        // A tick already queued must not end a later wait.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE) && msg.wParam == m_nTimer)
            PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE);
        m_nTimer = 0;
    }
    m_nTimeout = 0;
}

// CSocket calls this while a blocking call waits. A cancel is looked for before the timer, so it
// wins when both are due. CancelBlockingCall makes the waiting call fail with WSAEINTR, and the
// flag set just before tells which of the two it was.
BOOL CRuvaSocket::OnMessagePending()
{
    MSG msg;
    if (PeekMessageA(&msg, nullptr, WM_MAIL_CANCELSEND, WM_MAIL_CANCELSEND, PM_REMOVE) ||
        (m_pCancel && m_pCancel->load())) {
        m_bUserCancelled = TRUE;
        CancelBlockingCall();
        return FALSE;
    }
    if (m_nTimer && PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE) && msg.hwnd == nullptr &&
        msg.wParam == m_nTimer) {
        PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE);
        m_bTimedOut = TRUE;
        CancelBlockingCall();
        return FALSE;
    }
    return CSocket::OnMessagePending();
}

int CRuvaSocket::SendText(const char* text, int length, int timeout, int flags)
{
    if (m_pCancel && m_pCancel->load()) { m_bUserCancelled = TRUE; return -1; }
    if (timeout) StartTimeout(timeout);
    int sent = Send(text, length, flags);
    // The error and the timeout flag are saved before StopTimeout, whose system calls can
    // overwrite the last error.
    int err = sent < 0 ? GetLastError() : 0;
    BOOL timed = m_bTimedOut;
    if (timeout) StopTimeout();
    if (sent < 0) {
        // WSAEINTR alone does not tell a cancel from a timeout; the saved flag does.
        m_nFault = err == WSAEINTR && timed ? WSAETIMEDOUT : err;
        WSASetLastError(m_nFault);
        return -1;
    }
    return sent;
}

// Reads until m_strPending holds one whole reply and returns its length with the line ends, or -1.
// Later bytes stay for the next call. With "250-a" and "250 b", each ended by CR LF, the first
// line moves start to 7, the second completes the reply, and 14 is returned. A refusal such as 550
// also counts as a reply; the callers judge the code.
int CRuvaSocket::ReceiveText(CString& reply, int timeout, int flags)
{
    reply.Empty();
    m_nFault = 0;
    if (timeout) StartTimeout(timeout);
    int result = -1;
    for (;;) {
        // A whole reply in the pending bytes: its last line is "ddd" or
        // "ddd " followed by text; "ddd-" lines continue it.
        int start = 0;
        BOOL bad = FALSE, done = FALSE;
        for (;;) {
            int eol = m_strPending.Find('\n', start);
            if (eol < 0) break;
            const char* line = (LPCSTR)m_strPending + start;
            int lineLen = eol - start;
            if (lineLen < 3 || !IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[2]) ||
                (lineLen > 3 && line[3] != ' ' && line[3] != '-' && line[3] != '\r')) {
                bad = TRUE;
                break;
            }
            start = eol + 1;
            if (lineLen == 3 || line[3] != '-') { done = TRUE; break; }
        }
        if (bad) { m_nFault = WSAEINVAL; break; }
        if (done) {
            reply = m_strPending.Left(start);
            m_strPending = m_strPending.Mid(start);
            result = reply.GetLength();
            break;
        }
        // Reached only while no reply is complete, so an endless line or an endless run of "ddd-"
        // lines stops here.
        if (m_strPending.GetLength() > kMaxReply) { m_nFault = WSAEINVAL; break; }
        char buffer[256];
        int got = Receive(buffer, sizeof(buffer), flags);
        if (got <= 0) {
            int err = got == 0 ? WSAEDISCON : GetLastError();
            m_nFault = err == WSAEINTR && m_bTimedOut ? WSAETIMEDOUT : err;
            break;
        }
        // A NUL byte would end the reply text early: it is no reply.
        if (memchr(buffer, 0, got)) { m_nFault = WSAEINVAL; break; }
        m_strPending += CString(buffer, got);
    }
    int err = result < 0 ? GetLastError() : 0;
    BOOL timed = m_bTimedOut;
    if (timeout) StopTimeout();
    if (result < 0) {
        // The caller gets the beginning of what did arrive. The rest is dropped, because after a
        // failure leftover bytes could be taken as the answer to a later command.
        if (reply.IsEmpty()) reply = m_strPending.Left(256);
        m_strPending.Empty();
        if (m_bUserCancelled) {
            // Bounded: a server that takes nothing more is not waited for.
            StartTimeout(kQuitTimeout);
            Send("QUIT\r\n", 6, 0);
            StopTimeout();
            WSASetLastError(-1);
        } else {
            WSASetLastError(err == WSAEINTR && timed ? WSAETIMEDOUT : err);
        }
    }
    return result;
}

void CSendSocket::Setup(CMailMessage* message, const char* server, int port, const char* address,
                        const char* name)
{
    m_pMessage = message;
    m_strServer = server;
    m_nPort = port;
    m_strAddress = address;
    m_strName = name;
}

// OnMessagePending runs only during a blocking wait, so the data loop also asks here between two
// pieces whether the user has cancelled.
void CSendSocket::PollCancel()
{
    MSG msg;
    if ((m_pCancel && m_pCancel->load()) ||
        PeekMessageA(&msg, nullptr, WM_MAIL_CANCELSEND, WM_MAIL_CANCELSEND, PM_REMOVE)) {
        m_bUserCancelled = TRUE;
        if (IsBlocking()) CancelBlockingCall();
    }
}

// TRUE means only that a well-formed reply came, not that the server agreed. The timeout bounds
// the wait for the reply, while sending has m_nBlockTimeout. The line end is added after
// StripControls, as the server needs it to see the command as complete.
BOOL CSendSocket::Command(const char* line, CString& reply, UINT timeout)
{
    CString text = StripControls(line) + "\r\n";
    if (SendText(text, text.GetLength(), m_nBlockTimeout) < 0) return FALSE;
    return ReceiveText(reply, timeout) >= 0;
}

namespace {

// RFC 5321: any 2yz reply is a success.
BOOL Positive(const CString& reply) { return reply.GetLength() >= 3 && reply[0] == '2'; }

} // namespace

SmtpResult CSendSocket::Refuse(UINT id, const CString& reply, BOOL lineBreak)
{
    SmtpResult r;
    r.error = id;
    r.text = MailGloss(id) + (lineBreak ? "\r\n" : "") + reply;
    SendText("QUIT\r\n", 6, kQuitTimeout);
    return r;
}

// Used when an exchange failed without a usable reply. After a cancel the result carries no error
// id or text from here. QUIT is tried only after a timeout, when the connection may still be up.
SmtpResult CSendSocket::Broken(UINT id)
{
    SmtpResult r;
    if (m_bUserCancelled) return r;
    r.error = id;
    r.text = MailGloss(id);
    if (m_nFault == WSAETIMEDOUT) {
        r.text += "\r\n" + MailGloss(10240);
        // Inside the data a QUIT would be taken as part of the message.
        if (id != 10053) SendText("QUIT\r\n", 6, kQuitTimeout);
    } else if (m_nFault == WSAEINVAL) {
        r.text += "\r\n" + MailGloss(10076);
    } else {
        r.text += "\r\n" + MailGloss(10241);
    }
    return r;
}

// Stops at the first entry that is not a mailbox: 10074 stands for the sender, 10069 for a
// recipient. Setup has to come first, since the lists are read through m_pMessage.
BOOL CSendSocket::CheckAddresses(SmtpResult& result) const
{
    CString bare;
    if (!CheckMailboxEntry(m_strAddress, bare)) {
        result.error = 10074;
        result.text = MailGloss(10074) + "\r\n" + StripControls(m_strAddress);
        return FALSE;
    }
    const CStringArray* lists[3] = { &m_pMessage->m_to, &m_pMessage->m_cc, &m_pMessage->m_bcc };
    for (const CStringArray* list : lists)
        for (INT_PTR i = 0; i < list->GetSize(); ++i)
            if (!CheckMailboxEntry((*list)[i], bare)) {
                result.error = 10069;
                result.text = MailGloss(10069) + "\r\n" + StripControls((*list)[i]);
                return FALSE;
            }
    return TRUE;
}

SmtpResult CSendSocket::SendMail(const char* text, int length, const char* heloName, HWND progressWnd)
{
    SmtpResult fail;
    // Nothing goes to the server before every address is one mailbox.
    if (!CheckAddresses(fail)) return fail;
    // Each connection attempt has its bound.
    auto connect = [this]() {
        StartTimeout(m_nConnectTimeout);
        BOOL ok = Connect(m_strServer, m_nPort);
        StopTimeout();
        return ok;
    };
    if (!connect()) {
        if (m_bUserCancelled) return fail;
        // One more try after a second. The socket whose connect failed is not used again but
        // closed and created anew.
        Sleep(1000);
        Close();
        if (!Create() || !connect()) {
            if (m_bUserCancelled) return fail;
            fail.error = 10039;
            fail.text = MailGloss(10039);
            return fail;
        }
    }
    CString reply;
    if (ReceiveText(reply, m_nReplyTimeout) < 0) return Broken(10039);
    if (strncmp(reply, "220", 3) != 0) return Refuse(10076, reply, FALSE);
    if (!Command(CString("HELO ") + heloName, reply, m_nReplyTimeout)) return Broken(10039);
    if (!Positive(reply)) return Refuse(10076, reply, FALSE);
    CString from = ExtractAddress(m_strAddress);
    if (!Command("MAIL FROM:<" + from + ">", reply, m_nReplyTimeout)) return Broken(10039);
    if (!Positive(reply)) return Refuse(10074, reply, FALSE);
    CStringArray recipients;
    m_pMessage->CollectRecipients(recipients);
    // One refused recipient ends the send before DATA, so nobody gets the mail rather than only
    // some of them.
    for (INT_PTR i = 0; i < recipients.GetSize(); ++i) {
        if (!Command("RCPT TO:<" + recipients[i] + ">", reply, m_nReplyTimeout)) return Broken(10039);
        if (!Positive(reply)) return Refuse(10069, reply, FALSE);
    }
    if (!Command("DATA", reply, m_nDataStartTimeout)) return Broken(10039);
    if (strncmp(reply, "354", 3) != 0) return Refuse(10040, reply, FALSE);

    int lastPercent = -1;
    // The text goes out as it stands, so the closing line with a lone dot and any dot stuffing
    // have to be in it already. A text of 2500 bytes goes in pieces of 1024, 1024 and 452, and the
    // window is sent 40, 81 and 100.
    for (int pos = 0; pos < length;) {
        int piece = length - pos < 1024 ? length - pos : 1024;
        if (SendText(text + pos, piece, m_nBlockTimeout) < 0) {
            if (m_bUserCancelled) {
                SendText("QUIT\r\n", 6, kQuitTimeout);
                return fail;
            }
            return Broken(10053);
        }
        pos += piece;
        // Once the end of the data is out the server may hold the message:
        // a Cancel no longer takes it back.
        if (pos < length) {
            PollCancel();
            if (m_bUserCancelled) {
                SendText("QUIT\r\n", 6, kQuitTimeout);
                return fail;
            }
        }
        // Calculated in double, as pos * 100 would overflow an int from about 21 million bytes on.
        int percent = (int)((double)pos * 100.0 / length);
        if (progressWnd && percent != lastPercent) {
            PostMessageA(progressWnd, WM_MAIL_SENDPROGRESS, percent, 0);
            lastPercent = percent;
        }
    }
    if (ReceiveText(reply, m_nDataReplyTimeout) < 0) {
        // A Cancel now only ends the wait: the user is told that the
        // message may have arrived, so as not to send it twice unknowingly.
        SmtpResult r;
        r.maybeSent = TRUE;
        r.error = 10242;
        r.text = MailGloss(10242);
        if (!m_bUserCancelled && m_nFault == WSAETIMEDOUT) SendText("QUIT\r\n", 6, kQuitTimeout);
        return r;
    }
    // Here the server did answer, so the mail is known to be refused, and maybeSent is not set as
    // it is for a lost reply.
    if (!Positive(reply)) {
        SmtpResult r;
        r.error = 10053;
        r.text = MailGloss(10053) + "\r\n" + reply;
        SendText("QUIT\r\n", 6, kQuitTimeout);
        return r;
    }
    // The server has accepted the mail by now, so a failing QUIT does not change the result.
    SendText("QUIT\r\n", 6, kQuitTimeout);
    SmtpResult ok;
    ok.sent = TRUE;
    return ok;
}

// Uses a new socket for each mail, so no pending bytes or flags carry over to the next.
// message.m_strText has to be built beforehand, and the cancel flag has to stay alive until the
// return.
SmtpResult SendOneMessage(CMailMessage& message, const CMailAccount& account, const MailEnvironment& env,
                          std::atomic<int>* cancel, HWND progressWnd)
{
    CSendSocket socket;
    socket.Setup(&message, account.m_strServer, account.m_nPort, account.m_strAddress, account.m_strName);
    socket.SetCancelFlag(cancel);
    if (!socket.Create()) {
        SmtpResult r;
        r.error = 10063;
        r.text = MailGloss(10063);
        return r;
    }
    SmtpResult r = socket.SendMail(message.m_strText, message.m_strText.GetLength(), env.hostName, progressWnd);
    socket.Close();
    return r;
}
