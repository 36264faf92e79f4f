// Private messages of the e-mail frame, its sending thread, its dialogs
// and the attachment list (all WM_USER based), and the frame's busy bits.
#ifndef KEMMAIL_H
#define KEMMAIL_H

#include <windows.h>

#define WM_MAIL_CANCELSEND    (WM_USER + 1)    // sending dialog -> sending thread (thread message)
#define WM_MAIL_SENDPROGRESS  (WM_USER + 2)    // thread -> sending dialog; wParam percent
#define WM_MAIL_SENDDONE      (WM_USER + 3)    // thread -> frame; wParam the glossary id of a failure, 0 none
#define WM_MAIL_DIALSTATE     (WM_USER + 4)    // dial notifier -> frame; wParam connection state
#define WM_MAIL_SENDCOUNT     (WM_USER + 5)    // thread -> sending dialog; wParam message number, lParam count
#define WM_MAIL_HANGUP        (WM_USER + 9)    // dial progress dialog -> frame; wParam 1 = without asking
#define WM_MAIL_ATTACHFOLDER  (WM_USER + 33)   // copy thread -> attachment list (sent); lParam folder path (char*)
#define WM_MAIL_SENT          (WM_USER + 48)   // thread -> frame: every message went
#define WM_MAIL_BUSY          (WM_USER + 49)   // -> frame; wParam WM_MAIL_BUSYOFF clears, else sets; lParam bits
#define WM_MAIL_BUSYOFF       (WM_USER + 50)
#define WM_MAIL_COPYTHREADEND (WM_USER + 53)   // copy thread -> attachment list (posted)
#define WM_MAIL_DIALTEXT      (WM_USER + 120)  // dial notifier -> dial progress dialog; wParam 0 once connected; lParam text
#define WM_MAIL_DIALERROR     (WM_USER + 121)  // dial notifier -> dial progress dialog; lParam text

// Busy bits of the frame.
#define MAIL_BUSY_SENDING   1   // a send is prepared or runs
#define MAIL_BUSY_ATTACHING 2   // dropped files are being copied
// Not a bit the Parts name: the frame waits for a dial-up connection.
#define MAIL_BUSY_DIALING   4

#endif
