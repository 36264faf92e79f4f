// Dial-up through Remote Access, loaded at run time by full path from the
// system folder (or a folder the caller names), with the record sizes of
// the oldest Remote Access the mailer supports. Nothing here opens a
// window: texts go to the windows named by SetDialNotifyTargets.
#ifndef MAILDIALUP_H
#define MAILDIALUP_H

#include <windows.h>
#include <classlib/arrays.h>
#include <classlib/cstring.h>

// Remote Access records as the mailer passes them (ANSI forms).
#pragma pack(push, 4)
struct RasEntryNameRecord { DWORD dwSize; char szEntryName[257]; };
struct RasConnRecord { DWORD dwSize; HANDLE hrasconn; char szEntryName[257]; char szDeviceType[17]; char szDeviceName[129]; };
struct RasDialParamsRecord {
    DWORD dwSize;
    char szEntryName[257];
    char szPhoneNumber[129];
    char szCallbackNumber[129];
    char szUserName[257];
    char szPassword[257];
    char szDomain[16];
};
struct RasConnStatusRecord { DWORD dwSize; DWORD rasconnstate; DWORD dwError; char szDeviceType[17]; char szDeviceName[129]; };
struct RasDialDlgRecord {
    DWORD dwSize;
    HWND hwndOwner;
    DWORD dwFlags;
    LONG xDlg, yDlg;
    DWORD dwSubEntry;
    DWORD dwError;
    ULONG_PTR reserved, reserved2;
};
#pragma pack(pop)
#ifndef _WIN64
static_assert(sizeof(RasEntryNameRecord) == 264 && sizeof(RasConnRecord) == 412 &&
              sizeof(RasDialParamsRecord) == 1052 && sizeof(RasConnStatusRecord) == 160 &&
              sizeof(RasDialDlgRecord) == 36, "Remote Access record sizes");
#endif

enum {
    RAS_STATE_CONNECTED = 8192,
    RAS_STATE_DISCONNECTED = 8193,
    RAS_BUFFER_TOO_SMALL = 603,
    RAS_ALREADY_DIALLING = 602,
};

// Results of the connect steps.
enum {
    DIAL_STARTED = 1,        // dialling started, or the mailer connected (NT)
    DIAL_CANCELLED = 2,      // cancelled or failed: no send
    DIAL_OPEN_NT = 0,        // an open connection of the entry is used (NT)
    DIAL_OPEN_95 = 16,       // the same on the Windows 95 family
};

class CRasDialer {
public:
    CRasDialer();
    virtual ~CRasDialer();

    // Loads rasapi32.dll from `folder` (null: the system folder). 0 or the
    // system error.
    virtual DWORD Load(HWND frame, const char* folder = nullptr);
    // The phone-book entries; 0 or the error.
    DWORD EnumEntries(CStringArray& names);
    BOOL GetEntryParams(const char* entry, CString& user, CString& password);
    // An open connection of the entry (exact name): its handle; 0 found,
    // else an error or ERROR_NOT_FOUND.
    DWORD FindConnection(HANDLE* handle, const char* entry);
    // Windows 95 family: 0 with no handle when the entry is connected
    // already; else dialling starts (notifications to RasDialNotify).
    virtual DWORD Connect(const char* entry, BOOL savePassword, BOOL changed, const char* user,
                          const char* password);
    // Hangs up the mailer's own connection and waits, polling every 500 ms
    // for at most `maxWaitMs`, until it is down.
    void HangUp(DWORD maxWaitMs = 10000);
    // The text of a Remote Access error.
    CString GetErrorText(DWORD error);

    HANDLE m_hConn;              // the mailer's connection, or null

protected:
    DWORD Dial(const char* entry, BOOL savePassword, BOOL changed, const char* user, const char* password);

    HMODULE m_hRas;
    HWND m_hFrame;
    typedef DWORD(WINAPI* EnumEntriesFn)(LPCSTR, LPCSTR, RasEntryNameRecord*, LPDWORD, LPDWORD);
    typedef DWORD(WINAPI* EnumConnectionsFn)(RasConnRecord*, LPDWORD, LPDWORD);
    typedef DWORD(WINAPI* GetParamsFn)(LPCSTR, RasDialParamsRecord*, LPBOOL);
    typedef DWORD(WINAPI* SetParamsFn)(LPCSTR, RasDialParamsRecord*, BOOL);
    typedef DWORD(WINAPI* DialFn)(void*, LPCSTR, RasDialParamsRecord*, DWORD, void*, HANDLE*);
    typedef DWORD(WINAPI* HangUpFn)(HANDLE);
    typedef DWORD(WINAPI* StatusFn)(HANDLE, RasConnStatusRecord*);
    typedef DWORD(WINAPI* ErrorStringFn)(UINT, LPSTR, DWORD);
    EnumEntriesFn m_pEnumEntries;
    EnumConnectionsFn m_pEnumConnections;
    GetParamsFn m_pGetParams;
    SetParamsFn m_pSetParams;
    DialFn m_pDial;
    HangUpFn m_pHangUp;
    StatusFn m_pStatus;
    ErrorStringFn m_pErrorString;
};

// The Windows NT family: the system's dial dialog does the dialling.
class CRasDialDlgDialer : public CRasDialer {
public:
    CRasDialDlgDialer();
    ~CRasDialDlgDialer() override;
    DWORD Load(HWND frame, const char* folder = nullptr) override;
    // 0 with no handle when the entry is connected already; 0 with the
    // handle when the dialog connected; else the dialog's error (2 when it
    // was cancelled or no connection appeared).
    DWORD Connect(const char* entry, BOOL savePassword, BOOL changed, const char* user,
                  const char* password) override;

private:
    typedef BOOL(WINAPI* DialDlgFn)(LPCSTR, LPCSTR, LPCSTR, RasDialDlgRecord*);
    HMODULE m_hRasDlg;
    DialDlgFn m_pDialDlg;
};

// What the frame does after CRasDialDlgDialer::Connect: DIAL_CANCELLED for
// a cancel or any dial error (nothing is sent), DIAL_OPEN_NT for an open
// connection, DIAL_STARTED when the mailer connected.
int DialUpOutcomeNT(DWORD result, BOOL haveHandle);
// The same after CRasDialer::Connect on the Windows 95 family.
int DialUpOutcome95(DWORD result, BOOL haveHandle);

// The status text of a connection state ("" when none); %s takes the entry.
CString DialStateText(DWORD state, const char* entry);
// Where RasDialNotify posts the state (WM_MAIL_DIALSTATE) and sends the
// texts (WM_MAIL_DIALTEXT, WM_MAIL_DIALERROR), and the entry it names.
void SetDialNotifyTargets(HWND frame, HWND progressDlg, const char* entry, CRasDialer* dialer);
// The entry of the connection made for sending (the hang-up question).
CString GetDialEntryName();
// The Remote Access notifier (type 1).
void WINAPI RasDialNotify(HANDLE conn, UINT message, DWORD state, DWORD error, DWORD extendedError);

#endif
