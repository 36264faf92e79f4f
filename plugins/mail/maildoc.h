// The mail document: accounts, recipients, subject, body, prepared
// attachments, the messages and the sending thread. The thread talks to
// windows only by posted messages; the document cancels and joins it
// before it goes.
#ifndef MAILDOC_H
#define MAILDOC_H

#include <atomic>
#include <windows.h>
#include <kemmail.h>
#include <classlib/arrays.h>
#include <classlib/cstring.h>
#include "mailmsg.h"
#include "smtp.h"
#include "attach.h"
#include "mailmodel.h"

class CWnd;


class CMailDocument {
public:
    CMailDocument();
    ~CMailDocument();

    // Account.dat; a load keeps the bytes past the 1000th record for the
    // next save.
    BOOL LoadAccounts(const char* path);
    BOOL SaveAccounts(const char* path);
    CMailAccount* GetSelectedAccount() const;

    // Copies or converts `paths` into the Present folder by the send
    // options; the prepared list gets the new files. FALSE on Cancel
    // (error 0) or a failure (10115).
    BOOL PrepareAttachments(const CStringArray& paths, AttachProgressProc progress, void* user, UINT& error);

    // The prepared attachments spread over messages (old ones deleted).
    // FALSE when nothing may be sent: `error` is the glossary id to show
    // (10115: no Present folder for the attachments; 10142, or 10142 with
    // 10141) or 0 (a body over the limit); `text` the full message.
    BOOL SplitIntoMessages(UINT& error, CString& text);
    // "%s(%d/%d)" on each message's subject when there are several.
    void NumberSubjects();

    // Binds the document to its frame: the mail folders are made, the old
    // Unsent folder deleted and Account.dat loaded.
    void Attach(HWND frame);
    // A sender, a recipient and a subject; else FALSE and the glossary id
    // to show (10139, 10199, 10216).
    BOOL CheckReady(UINT& error) const;
    // Recipients, a subject, a body or one of `attachments` items.
    BOOL HasContent(int attachments) const;
    // The Unsent folder with everything in it.
    void DeleteUnsentFolder();
    // The whole road of Send on the main thread: checks, preparation,
    // splitting, dial-up, the sending dialog and the thread. Built with the
    // mail frame (mainframe.cpp).
    void StartSend();
    // Until the frame's dial-up connects, fails, is hung up or the frame
    // closes; the thread's messages are dispatched meanwhile (mainframe.cpp).
    void WaitForDialUp();
    // Starts the sending thread (cancel flag cleared); FALSE when it runs
    // already or cannot start.
    BOOL StartSendThread();
    // Cancel as the sending dialog does: the flag and the thread message.
    void CancelSend();
    // Waits for the sending thread to end.
    void JoinSend();
    BOOL IsSending() const;

    std::atomic<int> m_cancel;
    CStringArray m_prepared;          // prepared attachment paths, in order
    CStringArray m_unconverted;       // names of pictures Convert to JPEG sent unchanged
    CString m_strPresentFolder;       // where they were prepared
    HWND m_hSendDlg;                  // the sending dialog, or null
    int m_nSizeLimitKB;               // 0 = no limit
    AttachOptions m_options;          // resize, JPEG quality, convert
    HWND m_hFrame;                    // receives the thread's messages, or null
    CStringArray m_to, m_cc, m_bcc;
    CString m_strReplyTo, m_strSubject, m_strBody;
    CPtrArray m_messages;             // CMailMessage*
    CPtrArray m_accounts;             // CMailAccount*
    int m_nSelected;                  // -1 = none
    MailEnvironment m_env;            // the system's unless a test sets it
    int m_nDialup;                    // 1: connect by dial-up before sending
    CPtrArray m_recipients;           // CAddressEntry*, owned
    CStringArray m_attachFolders;     // message folders under Unsent
    CStringList m_dropped;            // dropped files waiting for the copy thread
    HWND m_hCopyResult;               // receives WM_MAIL_ATTACHFOLDER
    CWnd* m_pSendDlg;                 // the sending dialog, created on the first send; owned
    void* m_pFrame;                   // the mail frame (CMainFrame), or null
    // The last send's failure for the frame to show after WM_MAIL_SENDDONE:
    // its glossary id (0 none) and full text.
    // The text that names the pictures Convert to JPEG sent unchanged
    // (empty when none), shown with the end of the send.
    CString UnconvertedText() const;
    UINT m_nSendError;
    CString m_strSendError;
    // Set on the account before each send by tests (the account's port is
    // 25 and never stored); 0 keeps it.
    int m_nPortOverride;

private:
    static DWORD WINAPI SendThreadProc(void* param);
    void RunSend();
    void DeleteMessages();

    HANDLE m_hThread;
    DWORD m_nThreadId;
    HANDLE m_hQueueReady;             // the thread has its message queue
    CByteArray m_accountRest;
};

#endif
