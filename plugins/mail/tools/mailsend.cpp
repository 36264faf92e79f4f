// The command-line test sender: builds and sends a message the way the
// mailer does, splitting it by the size limit.
//   mailsend --server H [--port N] --from ADDR [--name N] --to X [--cc X]
//            [--bcc X] [--subject S] [--body S] [--attach PATH]... [--cp N]
//            [--helo NAME] [--limit KB] [--reply-to X] [--data-timeout MS]
//            [--reply-timeout MS] [--cancel-after MS] [--print]
//            [--resize WxH] [--quality 0-2] [--convert 1] [--present FOLDER]
//            [--time]  (prints "prepare: N ms" and "send: N ms")
// With --resize or --convert the attachments are prepared into the present
// folder first (by default "present" in the current folder).
// A text given as "hex:..." is taken as its bytes, "file:PATH" as the
// file's bytes. Prints "sent N" or
// "error ID" and the message text; the exit code is 0 when all were sent.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <io.h>
#include <thread>
#include <classlib/socket.h>
#include <kemgloss.h>
#include "smtp.h"
#include "attach.h"

namespace {

CString Arg(const char* value)
{
    if (strncmp(value, "file:", 5) == 0) {
        CString out;
        FILE* f = fopen(value + 5, "rb");
        if (!f) return out;
        char buf[4096];
        size_t got;
        while ((got = fread(buf, 1, sizeof(buf), f)) > 0) out += CString(buf, (int)got);
        fclose(f);
        return out;
    }
    if (strncmp(value, "hex:", 4) != 0) return CString(value);
    CString out;
    for (const char* p = value + 4; p[0] && p[1]; p += 2) {
        char pair[3] = { p[0], p[1], 0 };
        out += (char)strtol(pair, nullptr, 16);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    CMailAccount account;
    CStringArray to, cc, bcc, attachments;
    CString subject, body, replyTo;
    MailEnvironment env = GetMailEnvironment();
    int limit = 0, cancelAfter = 0;
    UINT dataTimeout = 0, replyTimeout = 0;
    BOOL print = FALSE, timing = FALSE;
    AttachOptions options;
    BOOL prepare = FALSE;
    CString present("present");
    for (int i = 1; i < argc; ++i) {
        CString name(argv[i]);
        if (name == "--print") { print = TRUE; continue; }
        if (name == "--time") { timing = TRUE; continue; }
        if (i + 1 >= argc) { fprintf(stderr, "%s needs a value\n", argv[i]); return 2; }
        CString v = Arg(argv[++i]);
        if (name == "--server") account.m_strServer = v;
        else if (name == "--port") account.m_nPort = atoi(v);
        else if (name == "--from") account.m_strAddress = v;
        else if (name == "--name") account.m_strName = v;
        else if (name == "--to") to.Add(v);
        else if (name == "--cc") cc.Add(v);
        else if (name == "--bcc") bcc.Add(v);
        else if (name == "--subject") subject = v;
        else if (name == "--body") body = v;
        else if (name == "--attach") attachments.Add(v);
        else if (name == "--cp") env.codePage = (UINT)atoi(v);
        else if (name == "--helo") env.hostName = v;
        else if (name == "--limit") limit = atoi(v);
        else if (name == "--reply-to") replyTo = v;
        else if (name == "--data-timeout") dataTimeout = (UINT)atoi(v);
        else if (name == "--reply-timeout") replyTimeout = (UINT)atoi(v);
        else if (name == "--cancel-after") cancelAfter = atoi(v);
        else if (name == "--resize") {
            prepare = sscanf(v, "%dx%d", &options.resizeWidth, &options.resizeHeight) == 2;
        } else if (name == "--quality") options.qualityIndex = atoi(v);
        else if (name == "--convert") prepare = options.convertToJpeg = atoi(v) != 0;
        else if (name == "--present") present = v;
        else { fprintf(stderr, "unknown option %s\n", (LPCSTR)name); return 2; }
    }
    if (!AfxSocketInit()) { printf("error sockets\n"); return 1; }
    KemGlossInit();

    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    auto ms = [&]() { return (long)((t1.QuadPart - t0.QuadPart) * 1000 / freq.QuadPart); };
    QueryPerformanceCounter(&t0);
    if (prepare) {
        CStringArray prepared;
        UINT prepError = 0;
        CStringArray unconverted;
        if (!PrepareAttachmentFiles(attachments, present, options, nullptr, nullptr, prepared, prepError,
                                    &unconverted)) {
            printf("error %u\n", prepError);
            return 1;
        }
        for (INT_PTR i = 0; i < unconverted.GetSize(); ++i) printf("unconverted %s\n", (LPCSTR)unconverted[i]);
        attachments.RemoveAll();
        attachments.Append(prepared);
        QueryPerformanceCounter(&t1);
        if (timing) printf("prepare: %ld ms\n", ms());
    }
    CArray<ULONGLONG, ULONGLONG> sizes;
    for (INT_PTR i = 0; i < attachments.GetSize(); ++i) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(attachments[i], GetFileExInfoStandard, &data)) {
            printf("error 10105 %s\n", (LPCSTR)attachments[i]);
            return 1;
        }
        sizes.Add(((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow);
    }
    CDWordArray firstOf;
    UINT error = 0;
    if (!PlanMessages(body.GetLength(), sizes.GetData(), (int)sizes.GetSize(), limit, firstOf, error)) {
        printf("error %u\n", error);
        return 1;
    }
    int count = (int)firstOf.GetSize();

    // Cancel as the sending dialog does: the flag and a thread message.
    std::atomic<int> cancel(0);
    MSG queue;
    PeekMessageA(&queue, nullptr, 0, 0, PM_NOREMOVE);
    DWORD self = GetCurrentThreadId();
    std::thread canceller;
    if (cancelAfter > 0)
        canceller = std::thread([&]() {
            Sleep(cancelAfter);
            cancel = 1;
            PostThreadMessageA(self, WM_MAIL_CANCELSEND, 0, 0);
        });

    int rc = 0;
    QueryPerformanceCounter(&t0);
    for (int k = 0; k < count; ++k) {
        int first = (int)firstOf[k], end = k + 1 < count ? (int)firstOf[k + 1] : (int)attachments.GetSize();
        CStringArray part;
        for (int a = first; a < end; ++a) part.Add(attachments[a]);
        CString numbered = subject;
        if (count > 1) numbered.Format("%s(%d/%d)", (LPCSTR)subject, k + 1, count);
        CMailMessage message;
        message.Assign(to, cc, bcc, numbered, k == 0 ? (LPCSTR)body : "", part);
        StampMailClock(env);
        if (!CMimeBuilder(env).BuildMessage(account, replyTo, message, error)) {
            printf("error %u\n", error);
            rc = 1;
            break;
        }
        if (print) fwrite((LPCSTR)message.m_strText, 1, message.m_strText.GetLength(), stdout);
        CSendSocket socket;
        socket.Setup(&message, account.m_strServer, account.m_nPort, account.m_strAddress, account.m_strName);
        socket.SetCancelFlag(&cancel);
        if (dataTimeout) socket.m_nDataReplyTimeout = dataTimeout;
        if (replyTimeout)
            socket.m_nReplyTimeout = socket.m_nDataStartTimeout = socket.m_nBlockTimeout =
                socket.m_nConnectTimeout = replyTimeout;
        SmtpResult r;
        if (!socket.Create()) r.error = 10063;
        else r = socket.SendMail(message.m_strText, message.m_strText.GetLength(), env.hostName, nullptr);
        socket.Close();
        if (!r.sent) {
            printf("error %u%s %s\n", r.error, r.maybeSent ? " maybe" : "", (LPCSTR)r.text);
            rc = 1;
            break;
        }
        printf("sent %d/%d\n", k + 1, count);
    }
    QueryPerformanceCounter(&t1);
    if (timing && rc == 0) printf("send: %ld ms\n", ms());
    fflush(stdout);
    if (canceller.joinable()) canceller.join();
    return rc;
}
