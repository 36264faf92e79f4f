// The SMTP client: one message over a blocking socket on the sending
// thread. A thread timer bounds every wait; WM_MAIL_CANCELSEND posted to
// the thread, or the shared cancel flag, ends any wait at once.
#ifndef MAILSMTP_H
#define MAILSMTP_H

#include <atomic>
#include <classlib/socket.h>
#include "mailmsg.h"

#include <kemmail.h>

class CRuvaSocket : public CSocket {
    DECLARE_DYNAMIC(CRuvaSocket)
public:
    CRuvaSocket();
    ~CRuvaSocket() override;

    // Bytes sent, or -1. With a time-out (ms) the call is bounded by it;
    // a call ended by the time-out reports WSAETIMEDOUT.
    int SendText(const char* text, int length, int timeout, int flags = 0);
    // One reply, whole: every line of a multi-line reply, however the
    // bytes arrive; at most kMaxReply bytes. Bytes after the reply stay for
    // the next one. The reply ends the wait with its last line; -1 on
    // time-out, cancel, a closed connection or a reply too long or with a
    // line that does not start with a three-digit code.
    int ReceiveText(CString& reply, int timeout, int flags = 0);
    void StartTimeout(UINT ms);
    void StopTimeout();
    // The cancel flag shared with the window that offers Cancel.
    void SetCancelFlag(std::atomic<int>* flag) { m_pCancel = flag; }
    BOOL IsCancelled() const { return m_bUserCancelled; }

    enum { kMaxReply = 64 * 1024 };

protected:
    BOOL OnMessagePending() override;

    UINT m_nTimeout;           // ms, 0 = none
    BOOL m_bUserCancelled;     // a blocking call was ended by a cancel or time-out
    BOOL m_bTimedOut;
    UINT_PTR m_nTimer;         // thread timer id, 0 = none
    std::atomic<int>* m_pCancel;
    CString m_strPending;      // received bytes not yet part of a reply
    // Why the last send or receive failed: 0, WSAETIMEDOUT, WSAEDISCON (closed by
    // the server), WSAEINVAL (bytes that are no reply) or another error.
    int m_nFault;
};

// The outcome of one exchange. `error` is the glossary id of the message
// to show (0: none) and `text` that message in full.
struct SmtpResult {
    BOOL sent = FALSE;
    // The end of the data went out but its reply never came (a time-out,
    // a closed connection, or Cancel): the server may hold the message.
    BOOL maybeSent = FALSE;
    UINT error = 0;
    CString text;
};

class CSendSocket : public CRuvaSocket {
    DECLARE_DYNAMIC(CSendSocket)
public:
    void Setup(CMailMessage* message, const char* server, int port, const char* address,
               const char* name);
    // The exchange; `progressWnd` (may be null) gets WM_MAIL_SENDPROGRESS.
    SmtpResult SendMail(const char* text, int length, const char* heloName, HWND progressWnd);
    void PollCancel();

    // The waits of RFC 5321 (4.5.3.2), in ms: the greeting and the replies
    // to HELO, MAIL and RCPT; the reply to DATA; each block of the data
    // (and each command) to be taken by the server; the reply to the end
    // of the data, long since the server may check the whole message
    // first. The connection attempt has a bound of its own.
    UINT m_nReplyTimeout = 5 * 60 * 1000;
    UINT m_nDataStartTimeout = 2 * 60 * 1000;
    UINT m_nBlockTimeout = 3 * 60 * 1000;
    UINT m_nDataReplyTimeout = 10 * 60 * 1000;
    UINT m_nConnectTimeout = 60 * 1000;

private:
    BOOL Command(const char* line, CString& reply, UINT timeout);
    SmtpResult Refuse(UINT id, const CString& reply, BOOL lineBreak);
    // A wait or a send that failed: nothing to show after a Cancel, else
    // the glossary text `id` with the reason (time-out, closed
    // connection, or what the server sent that is no reply).
    SmtpResult Broken(UINT id);
    // The entries of To, Cc and Bcc and the sender: each one mailbox.
    BOOL CheckAddresses(SmtpResult& result) const;

    CMailMessage* m_pMessage = nullptr;
    CString m_strServer;
    int m_nPort = 25;
    CString m_strAddress;
    CString m_strName;
};

// Sends one built message with the account; `cancel` may be null.
SmtpResult SendOneMessage(CMailMessage& message, const CMailAccount& account, const MailEnvironment& env,
                          std::atomic<int>* cancel, HWND progressWnd);

#endif
