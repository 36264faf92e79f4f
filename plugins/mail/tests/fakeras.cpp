// Test-only stand-ins for rasapi32 and rasdlg with known answers. Entries:
// "Office" (user alice, dials and connects), "Home" (connected already),
// "Bad" (dialling fails with 651; the dial dialog fails with 691), "Stuck"
// (never reports disconnected after a hang-up), "Cancel" (the dial dialog
// is cancelled).
#include <windows.h>
#include <string.h>
#include "dialup.h"
#include "fakeras.h"

extern "C" {
// Answers the Remote Access calls from a fixed table of entries and notes in one exported
// structure what it was asked. Dialling runs on a thread of its own that steps through the states
// and calls the notifier, so callers meet real asynchronous behaviour. The connected flag links
// the parts: a finished dial or the dial dialog sets it, and the list of connections reads it.
// Each library built from this code has its own copy of the structure, and the one in rasapi32 is
// the one that counts.
__declspec(dllexport) FakeRasState g_fakeRas = {};

// The form of a type 1 notifier (RasDialFunc1): connection, message, state, error, extended error.
typedef void(WINAPI* Notifier)(HANDLE, UINT, DWORD, DWORD, DWORD);

static const char* const kEntries[] = { "Office", "Home", "Bad", "Stuck", "Cancel" };
// Made-up values that stand for connections; they are compared or handed back, never followed as
// pointers.
static HANDLE const kHome = (HANDLE)0x1001, kOffice = (HANDLE)0x1002, kBad = (HANDLE)0x1003, kStuck = (HANDLE)0x1004;

__declspec(dllexport) DWORD WINAPI RasEnumEntriesA(LPCSTR, LPCSTR, RasEntryNameRecord* names, LPDWORD size,
                                                   LPDWORD count)
{
    DWORD need = sizeof(kEntries) / sizeof(kEntries[0]) * sizeof(RasEntryNameRecord);
    // The caller states the record size in the first element, as the real call demands; 632 is the
    // RAS error for a wrong structure size.
    if (!names || names->dwSize != sizeof(RasEntryNameRecord)) return 632;
    // 603 means the buffer is too small. `size` then holds the bytes for all entries, so the
    // caller can allocate and ask again.
    if (*size < need) { *size = need; return 603; }
    for (size_t i = 0; i < sizeof(kEntries) / sizeof(kEntries[0]); ++i) {
        names[i].dwSize = sizeof(RasEntryNameRecord);
        strcpy(names[i].szEntryName, kEntries[i]);
    }
    *count = sizeof(kEntries) / sizeof(kEntries[0]);
    return 0;
}

__declspec(dllexport) DWORD WINAPI RasEnumConnectionsA(RasConnRecord* conns, LPDWORD size, LPDWORD count)
{
    // "Home" is in the list at all times; "Office" comes second, and only while the flag is set.
    DWORD n = g_fakeRas.officeConnected ? 2 : 1;
    if (!conns || conns->dwSize != sizeof(RasConnRecord)) return 632;
    if (*size < n * sizeof(RasConnRecord)) { *size = n * sizeof(RasConnRecord); return 603; }
    memset(conns, 0, n * sizeof(RasConnRecord));
    // The memset has just wiped the size the caller put in, so it is written again.
    conns[0].dwSize = sizeof(RasConnRecord);
    conns[0].hrasconn = kHome;
    strcpy(conns[0].szEntryName, "Home");
    if (n == 2) {
        conns[1].dwSize = sizeof(RasConnRecord);
        conns[1].hrasconn = kOffice;
        strcpy(conns[1].szEntryName, "Office");
    }
    *count = n;
    return 0;
}

// Only "Office" fills in a user and password. For the other entries both fields stay as the caller
// passed them, and the password flag follows from that. An unknown entry gives 623.
__declspec(dllexport) DWORD WINAPI RasGetEntryDialParamsA(LPCSTR, RasDialParamsRecord* params, LPBOOL hasPassword)
{
    if (params->dwSize != sizeof(RasDialParamsRecord)) return 632;
    for (const char* e : kEntries)
        if (strcmp(params->szEntryName, e) == 0) {
            if (strcmp(e, "Office") == 0) {
                strcpy(params->szUserName, "alice");
                strcpy(params->szPassword, "secret");
            }
            *hasPassword = params->szPassword[0] != 0;
            return 0;
        }
    return 623;
}

__declspec(dllexport) DWORD WINAPI RasSetEntryDialParamsA(LPCSTR, RasDialParamsRecord* params, BOOL removePassword)
{
    strcpy(g_fakeRas.lastUser, params->szUserName);
    strcpy(g_fakeRas.lastPassword, removePassword ? "" : params->szPassword);
    g_fakeRas.removedPassword = removePassword;
    return 0;
}

// Allocated by RasDialA and deleted by the thread that receives it. `self` is a counted reference
// to this library, which the thread gives back.
struct DialJob { Notifier notify; HANDLE conn; BOOL fail; HMODULE self; };

static void RunDial(const DialJob& job);

// The thread keeps this library loaded until it ends.
static DWORD WINAPI DialThread(void* param)
{
    // Copied to the stack and freed at once, because the thread ends in a call that does not
    // return.
    DialJob job = *(DialJob*)param;
    delete (DialJob*)param;
    RunDial(job);
    // Drops the reference and ends the thread in one step. After a separate FreeLibrary the thread
    // might return into code that is no longer mapped.
    FreeLibraryAndExitThread(job.self, 0);
    return 0;
}

static void RunDial(const DialJob& job)
{
    static const DWORD states[] = { 0, 1, 2, 3, 4, 5, 14, RAS_STATE_CONNECTED };
    for (DWORD s : states) {
        // "Bad" gets states 0 and 1 normally, then 651 at state 2 and nothing after it.
        if (job.fail && s == 2) {
            job.notify(job.conn, 0, s, 651, 0);
            return;
        }
        // Set before the notifier runs, so whoever reacts to the connected state already finds the
        // entry in the list.
        if (s == RAS_STATE_CONNECTED) InterlockedExchange(&g_fakeRas.officeConnected, 1);
        job.notify(job.conn, 0, s, 0, 0);
    }
}

__declspec(dllexport) DWORD WINAPI RasDialA(void*, LPCSTR, RasDialParamsRecord* params, DWORD type, void* notifier,
                                            HANDLE* conn)
{
    // Only dialling with a type 1 notifier is supported; 87 is the Windows code for an invalid
    // parameter.
    if (type != 1 || !notifier) return 87;
    BOOL bad = strcmp(params->szEntryName, "Bad") == 0;
    *conn = bad ? kBad : strcmp(params->szEntryName, "Stuck") == 0 ? kStuck : kOffice;
    // `conn` was filled in before the thread exists, since the notifier may be called before
    // RasDialA returns.
    DialJob* job = new DialJob{ (Notifier)notifier, *conn, bad, NULL };
    // Without the flag that leaves the count alone, this call adds a reference to the library. It
    // must happen before the thread starts, as the caller may unload the library at any time
    // after.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, (LPCSTR)(void*)DialThread, &job->self);
    HANDLE thread = CreateThread(NULL, 0, DialThread, job, 0, NULL);
    // Closing the handle does not end the thread. If there is no thread, nobody else will free the
    // job or the reference, so both go here.
    if (thread) CloseHandle(thread);
    else { FreeLibrary(job->self); delete job; return 8; }
    return 0;
}

// Counts the call and no more: the connected flag stays set, so "Office" remains in the list until
// a test clears it.
__declspec(dllexport) DWORD WINAPI RasHangUpA(HANDLE)
{
    InterlockedIncrement(&g_fakeRas.hangUps);
    return 0;
}

__declspec(dllexport) DWORD WINAPI RasGetConnectStatusA(HANDLE conn, RasConnStatusRecord* status)
{
    if (status->dwSize != sizeof(RasConnStatusRecord)) return 632;
    InterlockedIncrement(&g_fakeRas.statusPolls);
    // A loop that polls for the end of "Stuck" never sees it, while every other handle reports it
    // at the first poll.
    status->rasconnstate = conn == kStuck ? RAS_STATE_CONNECTED : RAS_STATE_DISCONNECTED;
    return 0;
}

__declspec(dllexport) DWORD WINAPI RasGetErrorStringA(UINT error, LPSTR text, DWORD size)
{
    wsprintfA(text, "Fake error %u", error);
    (void)size;
    return 0;
}

__declspec(dllexport) BOOL WINAPI RasDialDlgA(LPCSTR, LPCSTR entry, LPCSTR, RasDialDlgRecord* info)
{
    if (info->dwSize != sizeof(RasDialDlgRecord)) return FALSE;
    if (strcmp(entry, "Office") == 0) {
        // The connection appears in the other stand-in's list.
        HMODULE ras = GetModuleHandleA("rasapi32.dll");
        // The copy in this library would not do: RasEnumConnectionsA reads the one in rasapi32, so
        // that module must be loaded already.
        FakeRasState* state = ras ? (FakeRasState*)GetProcAddress(ras, "g_fakeRas") : nullptr;
        if (!state) return FALSE;
        InterlockedExchange(&state->officeConnected, 1);
        return TRUE;
    }
    // FALSE with error 0 means the user cancelled; FALSE with a code means dialling failed.
    info->dwError = strcmp(entry, "Bad") == 0 ? 691 : 0;
    return FALSE;
}

} // extern "C"
