// The mail document and its sending thread: see maildoc.h.
#include <windows.h>
#include <kemgloss.h>
#include "maildoc.h"
#include "mailfolders.h"

// Holds one outgoing mail and sends it from a worker thread. PrepareAttachments fills m_prepared,
// SplitIntoMessages turns that list and the text into CMailMessage objects, and StartSendThread
// runs RunSend, which builds and sends them in order. The thread works on this object through a
// raw pointer and without a lock, so messages, accounts and the selection must stay unchanged
// until JoinSend returns. Only the atomic m_cancel and a thread message reach it while it runs;
// results go back to the windows as posted messages.
CMailDocument::CMailDocument()
    : m_cancel(0), m_hSendDlg(nullptr), m_nSizeLimitKB(0), m_hFrame(nullptr), m_nSelected(-1),
      m_env(GetMailEnvironment()), m_nDialup(1), m_hCopyResult(nullptr), m_pSendDlg(nullptr), m_pFrame(nullptr),
      m_nSendError(0), m_nPortOverride(0), m_hThread(nullptr), m_nThreadId(0),
      m_hQueueReady(CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
}

CMailDocument::~CMailDocument()
{
    // The thread must have ended before anything below is freed: it reads the messages and
    // accounts and sets m_hQueueReady.
    CancelSend();
    JoinSend();
    DeleteMessages();
    delete m_pSendDlg;
    DeleteEntries(m_recipients);
    for (INT_PTR i = 0; i < m_accounts.GetSize(); ++i) delete (CMailAccount*)m_accounts[i];
    m_accounts.RemoveAll();
    if (m_hQueueReady) CloseHandle(m_hQueueReady);
}

void CMailDocument::DeleteMessages()
{
    // CPtrArray holds untyped pointers, so the cast is what makes the destructor of each message
    // run.
    for (INT_PTR i = 0; i < m_messages.GetSize(); ++i) delete (CMailMessage*)m_messages[i];
    m_messages.RemoveAll();
}

BOOL CMailDocument::LoadAccounts(const char* path)
{
    return LoadAccountFile(path, m_accounts, MAIL_MAX_ACCOUNTS, &m_accountRest);
}

BOOL CMailDocument::SaveAccounts(const char* path)
{
    return SaveAccountFile(path, m_accounts, &m_accountRest);
}

CMailAccount* CMailDocument::GetSelectedAccount() const
{
    // Covers both -1 and an index left too high by a shorter account list. The returned account
    // still belongs to m_accounts.
    if (m_nSelected < 0 || m_nSelected >= m_accounts.GetSize()) return nullptr;
    return (CMailAccount*)m_accounts[m_nSelected];
}

BOOL CMailDocument::PrepareAttachments(const CStringArray& paths, AttachProgressProc progress, void* user,
                                       UINT& error)
{
    return PrepareAttachmentFiles(paths, m_strPresentFolder, m_options, progress, user, m_prepared, error,
                                  &m_unconverted);
}

CString CMailDocument::UnconvertedText() const
{
    if (m_unconverted.GetSize() == 0) return CString();
    CString text = MailGloss(10243);
    for (INT_PTR i = 0; i < m_unconverted.GetSize(); ++i) text += "\r\n" + m_unconverted[i];
    return text;
}

BOOL CMailDocument::SplitIntoMessages(UINT& error, CString& text)
{
    error = 0;
    text.Empty();
    // The old messages go before any check, so a failed split leaves none behind to be sent by
    // mistake.
    DeleteMessages();
    // Attachments without the folder they were prepared in are never
    // dropped silently: the send stops.
    if (m_prepared.GetSize() && m_strPresentFolder.IsEmpty()) {
        error = 10115;
        text = MailGloss(10115);
        return FALSE;
    }
    CArray<ULONGLONG, ULONGLONG> sizes;
    for (INT_PTR i = 0; i < m_prepared.GetSize(); ++i) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(m_prepared[i], GetFileExInfoStandard, &data)) {
            error = 10105;
            text = MailGloss(10105);
            return FALSE;
        }
        // The cast comes before the shift because a 32-bit value cannot be shifted by 32. A high
        // half of 1 and a low half of 0 give 4294967296 bytes.
        sizes.Add(((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow);
    }
    CDWordArray firstOf;
    if (!PlanMessages(m_strBody.GetLength(), sizes.GetData(), (int)sizes.GetSize(), m_nSizeLimitKB, firstOf,
                      error)) {
        if (error == 10141) {
            error = 10142;
            text = MailGloss(10142) + "\r\n(" + MailGloss(10141) + ")";
        } else if (error) {
            text = MailGloss(error);
        }
        return FALSE;
    }
    int count = (int)firstOf.GetSize();
    for (int k = 0; k < count; ++k) {
        int first = (int)firstOf[k];
        // Each message takes the attachments up to the start of the next one, the last takes the
        // rest. With five attachments and firstOf {0, 3}, the first message gets 0 to 2 and the
        // second 3 and 4.
        int end = k + 1 < count ? (int)firstOf[k + 1] : (int)m_prepared.GetSize();
        CStringArray part;
        for (int a = first; a < end; ++a) part.Add(m_prepared[a]);
        CMailMessage* message = new CMailMessage;
        message->Assign(m_to, m_cc, m_bcc, m_strSubject, k == 0 ? (LPCSTR)m_strBody : "", part);
        m_messages.Add(message);
    }
    NumberSubjects();
    return TRUE;
}

void CMailDocument::NumberSubjects()
{
    int count = (int)m_messages.GetSize();
    if (count < 2) return;
    for (int k = 0; k < count; ++k) {
        CString subject;
        // Built from m_strSubject, not from the message's own subject, so a second call does not
        // add a second number. "Trip" in three messages starts with "Trip(1/3)".
        subject.Format("%s(%d/%d)", (LPCSTR)m_strSubject, k + 1, count);
        ((CMailMessage*)m_messages[k])->SetSubject(subject);
    }
}

BOOL CMailDocument::IsSending() const
{
    // A zero timeout only polls. The handle stays open after the thread ends, so a non-null
    // m_hThread alone does not mean that a send is running.
    return m_hThread && WaitForSingleObject(m_hThread, 0) == WAIT_TIMEOUT;
}

void CMailDocument::Attach(HWND frame)
{
    CString unsent, present;
    GetMailFolders(unsent, present);
    DeleteUnsentFolder();
    m_hFrame = frame;
    CString path = GetMailFilePath(0);
    if (!path.IsEmpty() && FileExists(path)) LoadAccounts(path);
}

BOOL CMailDocument::CheckReady(UINT& error) const
{
    // The first thing missing decides the id: sender, then recipients, then subject.
    error = !GetSelectedAccount() ? 10139 : m_recipients.GetSize() == 0 ? 10199 : m_strSubject.IsEmpty() ? 10216 : 0;
    return error == 0;
}

BOOL CMailDocument::HasContent(int attachments) const
{
    return m_recipients.GetSize() > 0 || !m_strSubject.IsEmpty() || !m_strBody.IsEmpty() || attachments > 0;
}

void CMailDocument::DeleteUnsentFolder()
{
    CString unsent, present;
    if (!GetMailFolders(unsent, present)) return;
    // Guards the recursive delete against an unexpected path. "C:\Unsent" has 9 characters and is
    // left alone; "C:\A\Unsent" has 11 and is deleted.
    if (unsent.GetLength() > 10 && unsent.Right(7).CompareNoCase("\\Unsent") == 0)
        DeletePath(unsent, nullptr, FALSE, TRUE, TRUE, TRUE);
}

BOOL CMailDocument::StartSendThread()
{
    if (IsSending()) return FALSE;
    // Closes the handle of a finished earlier send, which CreateThread's result would otherwise
    // overwrite.
    JoinSend();
    m_cancel = 0;
    m_nSendError = 0;
    m_strSendError.Empty();
    // The event is manual-reset and still set from the last send. Without this the wait below
    // would return before the new thread has its queue.
    ResetEvent(m_hQueueReady);
    m_hThread = CreateThread(nullptr, 0, SendThreadProc, this, 0, &m_nThreadId);
    if (!m_hThread) return FALSE;
    // A cancel posted from now on reaches the thread.
    HANDLE wait[2] = { m_hQueueReady, m_hThread };
    WaitForMultipleObjects(2, wait, FALSE, INFINITE);
    return TRUE;
}

void CMailDocument::CancelSend()
{
    if (!IsSending()) return;
    m_cancel = 1;
    PostThreadMessageA(m_nThreadId, WM_MAIL_CANCELSEND, 0, 0);
}

void CMailDocument::JoinSend()
{
    if (!m_hThread) return;
    // Dispatches no messages while it waits, so the thread must not use SendMessage on a window of
    // the waiting thread: both would block.
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
    m_nThreadId = 0;
}

DWORD WINAPI CMailDocument::SendThreadProc(void* param)
{
    CMailDocument* doc = (CMailDocument*)param;
    MSG msg;
    // Peeking makes the system create the thread's message queue; until then PostThreadMessage to
    // this thread fails.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    SetEvent(doc->m_hQueueReady);
    doc->RunSend();
    return 0;
}

void CMailDocument::RunSend()
{
    BOOL allSent = TRUE;
    const CMailAccount* selected = GetSelectedAccount();
    if (!selected) {
        allSent = FALSE;
    } else {
        // A copy, so that the port override never gets into the document's accounts.
        CMailAccount account(*selected);
        if (m_nPortOverride) account.m_nPort = m_nPortOverride;
        int count = (int)m_messages.GetSize();
        for (int i = 0; i < count && allSent; ++i) {
            CMailMessage* message = (CMailMessage*)m_messages[i];
            UINT error = 0;
            // Each message carries the time it is built at.
            MailEnvironment env = m_env;
            StampMailClock(env);
            if (!CMimeBuilder(env).BuildMessage(account, m_strReplyTo, *message, error)) {
                m_nSendError = error;
                m_strSendError = MailGloss(error);
                allSent = FALSE;
                break;
            }
            if (m_hSendDlg) PostMessageA(m_hSendDlg, WM_MAIL_SENDCOUNT, i + 1, count);
            SmtpResult r = SendOneMessage(*message, account, m_env, &m_cancel, m_hSendDlg);
            if (!r.sent) {
                m_nSendError = r.error;
                m_strSendError = r.text;
                // The first failure ends the loop; messages before it have already gone out.
                allSent = FALSE;
            }
        }
    }
    // Posted after the error id and text are stored, so the frame can read both. An id of 0 does
    // not prove success, since a missing account also leaves it 0; WM_MAIL_SENT does that.
    if (m_hFrame) PostMessageA(m_hFrame, WM_MAIL_SENDDONE, m_nSendError, 0);
    if (m_hSendDlg && IsWindow(m_hSendDlg)) PostMessageA(m_hSendDlg, WM_CLOSE, 0, 0);
    if (m_hFrame) {
        PostMessageA(m_hFrame, WM_MAIL_BUSY, WM_MAIL_BUSYOFF, MAIL_BUSY_SENDING);
        if (allSent) {
            // What was sent is not kept: the message folders go, and the
            // mail folders are made again for the next mail.
            DeleteUnsentFolder();
            CString unsent, present;
            GetMailFolders(unsent, present);
            PostMessageA(m_hFrame, WM_MAIL_SENT, 0, 0);
        }
    }
}
