// Dial-up through Remote Access: see dialup.h.
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include "dialup.h"
#include "maildoc.h"
#include "mailtext.h"

namespace {

// A null folder means the system directory. Returns NULL when the path does not fit or the library
// cannot be loaded.
HMODULE LoadFromFolder(const char* folder, const char* name)
{
    char path[MAX_PATH];
    if (folder) {
        snprintf(path, sizeof path, "%s\\%s", folder, name);
    } else {
        UINT n = GetSystemDirectoryA(path, MAX_PATH);
        // The 2 is for the backslash and the terminating zero: a directory of 19 characters and
        // "rasapi32.dll" (12) need 33 bytes.
        if (!n || n + strlen(name) + 2 > MAX_PATH) return NULL;
        strcat(path, "\\");
        strcat(path, name);
    }
    // A full path: the library is never taken from the current folder.
    return LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}

template <typename Fn> BOOL Bind(HMODULE module, const char* name, Fn& fn)
{
    fn = (Fn)(void*)GetProcAddress(module, name);
    return fn != nullptr;
}

// Cuts the text to size - 1 characters and terminates it; a null source gives an empty string.
void CopyText(char* dst, size_t size, const char* src)
{
    lstrcpynA(dst, src ? src : "", (int)size);
}

// Module-wide targets of the notifier.
struct NotifyTargets {
    HWND frame = NULL;
    HWND dialog = NULL;
    CString entry;
    CRasDialer* dialer = nullptr;
    BOOL connecting = TRUE;
};
// One set of targets for the whole process, because the RAS callback gets no object pointer.
// SetDialNotifyTargets fills it and RasDialNotify reads it.
NotifyTargets& Targets()
{
    static NotifyTargets targets;
    return targets;
}

} // namespace

CRasDialer::CRasDialer()
    : m_hConn(NULL), m_hRas(NULL), m_hFrame(NULL), m_pEnumEntries(nullptr), m_pEnumConnections(nullptr),
      m_pGetParams(nullptr), m_pSetParams(nullptr), m_pDial(nullptr), m_pHangUp(nullptr), m_pStatus(nullptr),
      m_pErrorString(nullptr)
{
}

CRasDialer::~CRasDialer()
{
    // Clears the shared pointer so that a late notification does not ask a destroyed object for
    // its error text.
    if (Targets().dialer == this) Targets().dialer = nullptr;
    if (m_hRas) FreeLibrary(m_hRas);
}

// Returns 0 only when the library is loaded and all eight functions are found. Where the system
// gives no error code a fixed one is returned, since 0 would read as success.
DWORD CRasDialer::Load(HWND frame, const char* folder)
{
    m_hFrame = frame;
    if (!m_hRas) m_hRas = LoadFromFolder(folder, "rasapi32.dll");
    if (!m_hRas) return GetLastError() ? GetLastError() : ERROR_MOD_NOT_FOUND;
    if (!Bind(m_hRas, "RasEnumEntriesA", m_pEnumEntries) || !Bind(m_hRas, "RasEnumConnectionsA", m_pEnumConnections) ||
        !Bind(m_hRas, "RasGetEntryDialParamsA", m_pGetParams) || !Bind(m_hRas, "RasSetEntryDialParamsA", m_pSetParams) ||
        !Bind(m_hRas, "RasDialA", m_pDial) || !Bind(m_hRas, "RasHangUpA", m_pHangUp) ||
        !Bind(m_hRas, "RasGetConnectStatusA", m_pStatus) || !Bind(m_hRas, "RasGetErrorStringA", m_pErrorString)) {
        // Read before FreeLibrary, which may change the last error.
        DWORD error = GetLastError() ? GetLastError() : ERROR_PROC_NOT_FOUND;
        FreeLibrary(m_hRas);
        m_hRas = NULL;
        return error;
    }
    return 0;
}

// Asks first with room for one record. If that is too small the library writes the needed byte
// count to size, and the second call uses a buffer of that length, up to 64 MB. dwSize is set
// again because the first record tells the library which structure version is in use.
DWORD CRasDialer::EnumEntries(CStringArray& names)
{
    names.RemoveAll();
    if (!m_pEnumEntries) return ERROR_MOD_NOT_FOUND;
    CByteArray buffer;
    buffer.SetSize(sizeof(RasEntryNameRecord));
    DWORD size = sizeof(RasEntryNameRecord), count = 0;
    ((RasEntryNameRecord*)buffer.GetData())->dwSize = sizeof(RasEntryNameRecord);
    DWORD error = m_pEnumEntries(NULL, NULL, (RasEntryNameRecord*)buffer.GetData(), &size, &count);
    if (error == RAS_BUFFER_TOO_SMALL && size >= sizeof(RasEntryNameRecord) && size <= 64 * 1024 * 1024) {
        buffer.SetSize(size);
        ((RasEntryNameRecord*)buffer.GetData())->dwSize = sizeof(RasEntryNameRecord);
        error = m_pEnumEntries(NULL, NULL, (RasEntryNameRecord*)buffer.GetData(), &size, &count);
    }
    if (error) return error;
    // The count is the library's; never read past what was asked for.
    DWORD fit = (DWORD)(buffer.GetSize() / sizeof(RasEntryNameRecord));
    const RasEntryNameRecord* records = (const RasEntryNameRecord*)buffer.GetData();
    for (DWORD i = 0; i < count && i < fit; ++i)
        names.Add(CString(records[i].szEntryName, (int)strnlen(records[i].szEntryName, 257)));
    return 0;
}

// TRUE means the entry's settings were read, not that a password is stored: hasPassword is not
// passed on. The local copy of the password is wiped, while the caller's string still holds it.
BOOL CRasDialer::GetEntryParams(const char* entry, CString& user, CString& password)
{
    if (!m_pGetParams) return FALSE;
    RasDialParamsRecord params = {};
    params.dwSize = sizeof params;
    CopyText(params.szEntryName, sizeof params.szEntryName, entry);
    BOOL hasPassword = FALSE;
    if (m_pGetParams(NULL, &params, &hasPassword)) return FALSE;
    params.szUserName[256] = params.szPassword[256] = 0;
    user = params.szUserName;
    password = params.szPassword;
    SecureZeroMemory(params.szPassword, sizeof params.szPassword);
    return TRUE;
}

// Returns 0 and the handle of an open connection with this entry name, compared with case, or an
// error and a NULL handle. The buffer grows as in EnumEntries.
DWORD CRasDialer::FindConnection(HANDLE* handle, const char* entry)
{
    *handle = NULL;
    if (!m_pEnumConnections) return ERROR_MOD_NOT_FOUND;
    CByteArray buffer;
    buffer.SetSize(sizeof(RasConnRecord));
    DWORD size = sizeof(RasConnRecord), count = 0;
    ((RasConnRecord*)buffer.GetData())->dwSize = sizeof(RasConnRecord);
    DWORD error = m_pEnumConnections((RasConnRecord*)buffer.GetData(), &size, &count);
    if (error == RAS_BUFFER_TOO_SMALL && size >= sizeof(RasConnRecord) && size <= 64 * 1024 * 1024) {
        buffer.SetSize(size);
        ((RasConnRecord*)buffer.GetData())->dwSize = sizeof(RasConnRecord);
        error = m_pEnumConnections((RasConnRecord*)buffer.GetData(), &size, &count);
    }
    if (error) return error;
    DWORD fit = (DWORD)(buffer.GetSize() / sizeof(RasConnRecord));
    const RasConnRecord* records = (const RasConnRecord*)buffer.GetData();
    for (DWORD i = 0; i < count && i < fit; ++i)
        if (strncmp(records[i].szEntryName, entry, 257) == 0) {
            *handle = records[i].hrasconn;
            return 0;
        }
    return ERROR_NOT_FOUND;
}

// Starts from the stored settings of the entry. If changed is FALSE these are dialled as they are;
// otherwise the given user and password replace them and are stored before dialling.
DWORD CRasDialer::Dial(const char* entry, BOOL savePassword, BOOL changed, const char* user, const char* password)
{
    RasDialParamsRecord params = {};
    params.dwSize = sizeof params;
    CopyText(params.szEntryName, sizeof params.szEntryName, entry);
    BOOL hasPassword = FALSE;
    DWORD error = m_pGetParams(NULL, &params, &hasPassword);
    if (!error && changed) {
        CopyText(params.szUserName, sizeof params.szUserName, user);
        CopyText(params.szPassword, sizeof params.szPassword, password);
        // Without "Save Password" the stored password is removed.
        error = m_pSetParams(NULL, &params, !savePassword);
    }
    if (!error) {
        HANDLE conn = NULL;
        Targets().connecting = TRUE;
        // With a notifier RasDial returns at once, so 0 means only that dialling has begun;
        // progress and later errors arrive in RasDialNotify.
        error = m_pDial(NULL, NULL, &params, 1, (void*)RasDialNotify, &conn);
        // Kept even after an error, because RasDial can fail and still hand back a handle that has
        // to be hung up.
        m_hConn = conn;
    }
    SecureZeroMemory(params.szPassword, sizeof params.szPassword);
    return error;
}

// If the entry is already connected this returns 0 and leaves m_hConn NULL. That is how callers
// tell an existing connection from one begun here, and HangUp then leaves it alone.
DWORD CRasDialer::Connect(const char* entry, BOOL savePassword, BOOL changed, const char* user, const char* password)
{
    if (m_hConn) return RAS_ALREADY_DIALLING;
    if (!m_pDial) return ERROR_MOD_NOT_FOUND;
    HANDLE open = NULL;
    if (FindConnection(&open, entry) == 0) return 0;
    return Dial(entry, savePassword, changed, user, password);
}

void CRasDialer::HangUp(DWORD maxWaitMs)
{
    if (!m_hConn || !m_pHangUp) return;
    if (m_pHangUp(m_hConn) == 0) {
        // Hanging up goes on in the background, so the state is polled every 500 ms until the line
        // is closed or the handle no longer answers. With maxWaitMs = 2000 there are at most four
        // sleeps; with 0 there is no wait.
        for (DWORD waited = 0; waited < maxWaitMs; waited += 500) {
            RasConnStatusRecord status = {};
            status.dwSize = sizeof status;
            if (m_pStatus(m_hConn, &status) || status.rasconnstate == RAS_STATE_DISCONNECTED) break;
            Sleep(500);
        }
    }
    m_hConn = NULL;
}

CString CRasDialer::GetErrorText(DWORD error)
{
    char text[513] = "";
    if (!m_pErrorString || m_pErrorString(error, text, sizeof text - 1)) return CString();
    text[512] = 0;
    return CString(text);
}

CRasDialDlgDialer::CRasDialDlgDialer() : m_hRasDlg(NULL), m_pDialDlg(nullptr)
{
}

CRasDialDlgDialer::~CRasDialDlgDialer()
{
    if (m_hRasDlg) FreeLibrary(m_hRasDlg);
}

// The base class has to load first, because Connect needs its connection list to find the handle.
DWORD CRasDialDlgDialer::Load(HWND frame, const char* folder)
{
    DWORD error = CRasDialer::Load(frame, folder);
    if (error) return error;
    if (!m_hRasDlg) m_hRasDlg = LoadFromFolder(folder, "rasdlg.dll");
    if (!m_hRasDlg || !Bind(m_hRasDlg, "RasDialDlgA", m_pDialDlg))
        return GetLastError() ? GetLastError() : ERROR_MOD_NOT_FOUND;
    return 0;
}

// The system dialog asks for the user and password itself, so those arguments are unused. It
// returns FALSE with dwError 0 when the user cancels, which becomes DIAL_CANCELLED.
DWORD CRasDialDlgDialer::Connect(const char* entry, BOOL, BOOL, const char*, const char*)
{
    if (m_hConn) return RAS_ALREADY_DIALLING;
    if (!m_pDialDlg) return ERROR_MOD_NOT_FOUND;
    HANDLE open = NULL;
    if (FindConnection(&open, entry) == 0) return 0;
    RasDialDlgRecord dlg = {};
    dlg.dwSize = sizeof dlg;
    dlg.hwndOwner = m_hFrame;
    if (!m_pDialDlg(NULL, entry, NULL, &dlg)) return dlg.dwError ? dlg.dwError : DIAL_CANCELLED;
    HANDLE conn = NULL;
    // The dialog does not hand back a connection handle, so it is looked up by entry name.
    if (FindConnection(&conn, entry) != 0 || !conn) return DIAL_CANCELLED;
    m_hConn = conn;
    return 0;
}

// Result 0 without a handle means that Connect found the entry already open; with a handle the
// connection was begun here.
int DialUpOutcomeNT(DWORD result, BOOL haveHandle)
{
    if (result == 0) return haveHandle ? DIAL_STARTED : DIAL_OPEN_NT;
    // A dial error means no connection: nothing is sent over it.
    return DIAL_CANCELLED;
}

// Differs from DialUpOutcomeNT only in the value for a connection that was already open.
int DialUpOutcome95(DWORD result, BOOL haveHandle)
{
    if (result == 0 && !haveHandle) return DIAL_OPEN_95;
    if (result == 0) return DIAL_STARTED;
    return DIAL_CANCELLED;
}

CString DialStateText(DWORD state, const char* entry)
{
    static const struct { DWORD state; UINT id; } texts[] = {
        { 0, 10182 }, { 1, 10183 }, { 2, 10178 }, { 3, 10179 }, { 4, 10181 }, { 5, 10173 }, { 6, 10175 },
        { 7, 10177 }, { 10, 10176 }, { 14, 10174 }, { RAS_STATE_CONNECTED, 10180 }, { RAS_STATE_DISCONNECTED, 10090 },
    };
    for (const auto& t : texts)
        if (t.state == state) {
            CString format = MailGloss(t.id), text;
            if (format.Find("%s") >= 0) {
                // Only "%s" may act as a placeholder, so it is set aside while other percent signs
                // are doubled: "50% of %s" becomes "50%% of %s", and Format prints the single sign
                // again.
                format.Replace("%s", "\x01");
                format.Replace("%", "%%");
                format.Replace("\x01", "%s");
                text.Format(format, entry ? entry : "");
            } else {
                text = format;
            }
            return text;
        }
    return CString();
}

void SetDialNotifyTargets(HWND frame, HWND progressDlg, const char* entry, CRasDialer* dialer)
{
    NotifyTargets& t = Targets();
    t.frame = frame;
    t.dialog = progressDlg;
    t.entry = entry ? entry : "";
    t.dialer = dialer;
    t.connecting = TRUE;
}

CString GetDialEntryName()
{
    return Targets().entry;
}

// Called by RAS as dialling proceeds. The state is posted to the frame, but the text is sent to
// the dialog, because it lives in a local string that must last until the dialog has read it.
void WINAPI RasDialNotify(HANDLE, UINT, DWORD state, DWORD error, DWORD)
{
    NotifyTargets& t = Targets();
    if (t.frame) PostMessageA(t.frame, WM_MAIL_DIALSTATE, state, 0);
    // Cleared before the messages below, so the text for the connected state and anything after it
    // carries FALSE; a new dial sets it again.
    if (state == RAS_STATE_CONNECTED) t.connecting = FALSE;
    CString text = DialStateText(state, t.entry);
    if (error) {
        CString reason = t.dialer ? t.dialer->GetErrorText(error) : CString();
        text += "\r\n\r\n" + reason;
        if (t.dialog) SendMessageA(t.dialog, WM_MAIL_DIALERROR, t.connecting, (LPARAM)(LPCSTR)text);
    } else if (!text.IsEmpty() && t.dialog) {
        SendMessageA(t.dialog, WM_MAIL_DIALTEXT, t.connecting, (LPARAM)(LPCSTR)text);
    }
}
