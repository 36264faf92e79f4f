// The SMTP client: see smtp.h.
#include <windows.h>
#include <kemgloss.h>
#include "smtp.h"

IMPLEMENT_DYNAMIC(CRuvaSocket, CSocket)
IMPLEMENT_DYNAMIC(CSendSocket, CRuvaSocket)

namespace {

BOOL IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

CRuvaSocket::CRuvaSocket()
    : m_nTimeout(0), m_bUserCancelled(FALSE), m_bTimedOut(FALSE), m_nTimer(0), m_pCancel(nullptr)
{
}

CRuvaSocket::~CRuvaSocket()
{
    StopTimeout();
}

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
    int err = sent < 0 ? GetLastError() : 0;
    BOOL timed = m_bTimedOut;
    if (timeout) StopTimeout();
    if (sent < 0) {
        WSASetLastError(err == WSAEINTR && timed ? WSAETIMEDOUT : err);
        return -1;
    }
    return sent;
}

int CRuvaSocket::ReceiveText(CString& reply, int timeout, int flags)
{
    reply.Empty();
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
        if (bad) break;
        if (done) {
            reply = m_strPending.Left(start);
            m_strPending = m_strPending.Mid(start);
            result = reply.GetLength();
            break;
        }
        if (m_strPending.GetLength() > kMaxReply) break;
        char buffer[256];
        int got = Receive(buffer, sizeof(buffer), flags);
        if (got <= 0) break;
        // A NUL byte would end the reply text early: it is no reply.
        if (memchr(buffer, 0, got)) break;
        m_strPending += CString(buffer, got);
    }
    int err = result < 0 ? GetLastError() : 0;
    BOOL timed = m_bTimedOut;
    if (timeout) StopTimeout();
    if (result < 0) {
        if (reply.IsEmpty()) reply = m_strPending.Left(256);
        m_strPending.Empty();
        if (m_bUserCancelled) {
            Send("QUIT\r\n", 6, 0);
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
    m_strAddress = StripControls(address);
    m_strName = name;
}

void CSendSocket::PollCancel()
{
    MSG msg;
    if ((m_pCancel && m_pCancel->load()) ||
        PeekMessageA(&msg, nullptr, WM_MAIL_CANCELSEND, WM_MAIL_CANCELSEND, PM_REMOVE)) {
        m_bUserCancelled = TRUE;
        if (IsBlocking()) CancelBlockingCall();
    }
}

BOOL CSendSocket::Command(const char* line, CString& reply, UINT timeout)
{
    CString text = StripControls(line) + "\r\n";
    if (SendText(text, text.GetLength(), 0) < 0) return FALSE;
    return ReceiveText(reply, timeout) >= 0;
}

SmtpResult CSendSocket::Refuse(UINT id, const CString& reply, BOOL lineBreak)
{
    SmtpResult r;
    r.error = id;
    r.text = MailGloss(id) + (lineBreak ? "\r\n" : "") + reply;
    SendText("QUIT\r\n", 6, 0);
    return r;
}

SmtpResult CSendSocket::SendMail(const char* text, int length, const char* heloName, HWND progressWnd)
{
    SmtpResult fail;
    // Each connection attempt is bounded by the reply time-out.
    auto connect = [this]() {
        StartTimeout(m_nReplyTimeout);
        BOOL ok = Connect(m_strServer, m_nPort);
        StopTimeout();
        return ok;
    };
    if (!connect()) {
        if (m_bUserCancelled) return fail;
        Sleep(1000);
        Close();
        if (!Create() || !connect()) {
            fail.error = 10039;
            fail.text = MailGloss(10039);
            return fail;
        }
    }
    CString reply;
    if (ReceiveText(reply, m_nReplyTimeout) < 0) return fail;
    if (strncmp(reply, "220", 3) != 0) return Refuse(10076, reply, FALSE);
    if (!Command(CString("HELO ") + heloName, reply, m_nReplyTimeout)) return fail;
    if (strncmp(reply, "250", 3) != 0) return Refuse(10076, reply, FALSE);
    if (!Command("MAIL FROM:<" + m_strAddress + ">", reply, m_nReplyTimeout)) return fail;
    if (strncmp(reply, "250", 3) != 0) return Refuse(10074, reply, FALSE);
    CStringArray recipients;
    m_pMessage->CollectRecipients(recipients);
    for (INT_PTR i = 0; i < recipients.GetSize(); ++i) {
        if (!Command("RCPT TO:<" + recipients[i] + ">", reply, m_nReplyTimeout)) return fail;
        if (strncmp(reply, "250", 3) != 0) return Refuse(10069, reply, FALSE);
    }
    if (!Command("DATA", reply, m_nReplyTimeout)) return fail;
    if (strncmp(reply, "354", 3) != 0) return Refuse(10040, reply, FALSE);

    int lastPercent = -1;
    for (int pos = 0; pos < length;) {
        int piece = length - pos < 1024 ? length - pos : 1024;
        if (SendText(text + pos, piece, 0) < 0) {
            if (m_bUserCancelled) SendText("QUIT\r\n", 6, 0);
            return fail;
        }
        pos += piece;
        PollCancel();
        if (m_bUserCancelled) {
            SendText("QUIT\r\n", 6, 0);
            return fail;
        }
        int percent = (int)((double)pos * 100.0 / length);
        if (progressWnd && percent != lastPercent) {
            PostMessageA(progressWnd, WM_MAIL_SENDPROGRESS, percent, 0);
            lastPercent = percent;
        }
    }
    if (ReceiveText(reply, m_nDataReplyTimeout) < 0) return fail;
    if (strncmp(reply, "250", 3) != 0) {
        SmtpResult r;
        r.error = 10053;
        r.text = MailGloss(10053) + "\r\n" + reply;
        SendText("QUIT\r\n", 6, 0);
        return r;
    }
    SendText("QUIT\r\n", 6, 0);
    SmtpResult ok;
    ok.sent = TRUE;
    return ok;
}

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
