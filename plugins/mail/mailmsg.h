// One outgoing message, the sender account, the MIME builder and the
// account file. Nothing here opens a window: failures come back as a
// glossary id the caller shows or posts.
#ifndef MAILMSG_H
#define MAILMSG_H

#include <windows.h>
#include <classlib/cstring.h>
#include <classlib/arrays.h>
#include <classlib/object.h>
#include "mailtext.h"

// What the builder and the SMTP client take from the system; tests set
// their own. GetMailEnvironment fills it from the running system.
struct MailEnvironment {
    UINT codePage = 1252;          // ANSI code page
    SYSTEMTIME localTime = {};     // the time stamped on the message
    int biasMinutes = 0;           // UTC = local time + bias (Windows' sense),
                                   // daylight saving included when in force
    DWORD tickCount = 0;           // for the Message-ID
    CString hostName;              // this computer, for HELO
    CString mailerVersion;         // " Lumetra Duvuzo Ver.x" after "X-Mailer:", or ""
};
MailEnvironment GetMailEnvironment();
// The environment's time, zone and tick count set to now: each message is
// stamped when it is built.
void StampMailClock(MailEnvironment& env);
// `size` bytes from the system's random generator.
void MailRandomBytes(void* buffer, DWORD size);
// "<time tick.counter random.address>": a new identity on every call;
// without an address in `address`, "mail@" and the host name.
CString MakeMessageId(const MailEnvironment& env, const char* address);
// "=_" and 40 random capitals, none of it found in `body`.
CString MakeBoundary(const char* body);

class CMailAccount : public CObject {
public:
    CMailAccount() : m_nPort(25) {}
    CMailAccount(const CMailAccount& other) : CObject() { *this = other; }
    CMailAccount& operator=(const CMailAccount& other)
    {
        m_strServer = other.m_strServer;
        m_nPort = other.m_nPort;
        m_strAddress = other.m_strAddress;
        m_strName = other.m_strName;
        return *this;
    }

    CString m_strServer;   // outgoing mail server, host name or address
    int m_nPort;           // 25; not stored in the file
    CString m_strAddress;  // sender's e-mail address
    CString m_strName;     // sender's display name
};

// Account.dat: records of (name, address, server), each a 32-bit
// little-endian length and that many bytes. Loading stops at the end of
// the file, after `maxRecords` records, or at a record whose lengths do not
// fit in the rest of the file (records before it are kept). Saving writes
// a temporary file beside the target and renames it over the target.
// The bytes after the last record read when `maxRecords` stopped the load
// go to `rest` (when given, up to 16 MB), and a save writes them after the
// accounts, so records past the limit are kept. Loading answers FALSE when
// the file cannot be read or ends inside a record.
enum { MAIL_MAX_ACCOUNTS = 1000 };
// File pieces the mail files share. A counted text is a 32-bit
// little-endian length and that many bytes; reading one checks the length
// against `left`, the bytes the file still holds, and lowers it.
BOOL MailReadAll(HANDLE file, void* buffer, DWORD size);
BOOL MailWriteAll(HANDLE file, const void* buffer, DWORD size);
BOOL ReadCountedText(HANDLE file, LONGLONG& left, CString& text);
BOOL WriteCountedText(HANDLE file, const CString& text);
// Writes "<path>.tmp" through `write`, then renames it over `path`; the
// old file stays when anything fails.
BOOL WriteFileReplacing(const char* path, BOOL (*write)(HANDLE file, void* user), void* user);
BOOL LoadAccountFile(const char* path, CPtrArray& accounts, int maxRecords = MAIL_MAX_ACCOUNTS,
                     CByteArray* rest = nullptr);
BOOL SaveAccountFile(const char* path, const CPtrArray& accounts, const CByteArray* rest = nullptr);

class CMailMessage {
public:
    // Appends the line and CR LF; with `wrap` the line is broken near
    // column 76 (at a blank) or 96 (anywhere), whole characters of
    // `codePage` kept, and every output line that begins with "." gets a
    // second one.
    void AppendLine(const char* line, BOOL wrap, UINT codePage = CP_ACP);
    void ClearText() { m_strText.Empty(); }
    void SetSubject(const char* subject) { m_strSubject = subject; }
    // The lists, subject, body and attachments of a message made by the
    // splitter; each recipient entry added with AddUniqueAddress.
    void Assign(const CStringArray& to, const CStringArray& cc, const CStringArray& bcc,
                const char* subject, const char* body, const CStringArray& attachments);
    // The envelope recipients: the bare addresses of To, Cc and Bcc in
    // that order; entries without an address are left out.
    void CollectRecipients(CStringArray& list) const;

    CString m_strText;
    CStringArray m_to, m_cc, m_bcc;
    CStringArray m_attachments;
    CString m_strSubject;
    CString m_strBody;
};

class CMimeBuilder {
public:
    explicit CMimeBuilder(const MailEnvironment& env);

    // Builds the message text anew. FALSE (text empty) when an attachment
    // cannot be read: `error` is then the glossary id to show (10105, or
    // 10033 when memory ran out).
    BOOL BuildMessage(const CMailAccount& account, const char* replyTo, CMailMessage& message,
                      UINT& error);

    BOOL GetContentTypeLine(const char* extension, CString& line) const;
    void GetCharsetParam(CString& line) const;
    void GetTransferEncodingLine(CString& line) const;
    // "Date:..." with the environment's time and zone.
    CString GetDateLine() const;
    MailCharsetKind GetCharsetKind() const { return m_kind; }

private:
    BOOL AppendAttachment(CMailMessage& message, const char* path, const CString& boundary,
                          UINT& error);
    void AppendBody(CMailMessage& message);

    MailEnvironment m_env;
    MailCharsetKind m_kind;
};

// The splitter: the attachments (with their sizes in bytes) spread over
// messages within `limitKB` (0 = no limit). FALSE when nothing can be sent:
// `error` is 0 (a body over the limit), 10142 (an attachment bigger than
// the limit) or 10141 (bigger once encoded: show 10142 with 10141).
// Message k takes the attachments from firstOf[k] up to firstOf[k + 1]
// (the last one up to `count`); a first message may hold the body alone.
BOOL PlanMessages(int bodyLength, const ULONGLONG* sizes, int count, int limitKB,
                  CDWordArray& firstOf, UINT& error);

#endif
