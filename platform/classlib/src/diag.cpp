// The diagnostics channel (diag.h).
#include <classlib/core.h>
#include <classlib/diag.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

// Nonzero while at least one rule is loaded. KemDiagEnabled() reads it without the lock, so
// switched-off diagnostics cost one test.
volatile LONG g_kemDiagActive = 0;

namespace {

const int kMaxRules = 64;

// One item of KEMDEBUG: the classes it switches on and off for a channel.
struct Rule {
    char channel[32];
    unsigned on, off;       // bit n: class n
};

struct DiagState {
    CRITICAL_SECTION lock;
    Rule rules[kMaxRules];
    int count = 0;
    HANDLE file = INVALID_HANDLE_VALUE;

    // The lock must exist before Load() enters it, and file must already hold its initial value,
    // since Load() closes any other handle.
    DiagState() { InitializeCriticalSection(&lock); Load(); }

    void Load()
    {
        EnterCriticalSection(&lock);
        count = 0;
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
        char channels[1024], path[MAX_PATH];
        DWORD n = GetEnvironmentVariableA("KEMDEBUG", channels, sizeof(channels));
        // A value too long for the buffer returns the size it needs, so it is treated as unset.
        if (n == 0 || n >= sizeof(channels))
            channels[0] = 0;
        for (char* item = strtok(channels, ","); item && count < kMaxRules; item = strtok(NULL, ",")) {
            char* sign = strpbrk(item, "+-");
            if (!sign)
                continue;
            // With nothing before the sign the rule covers classes 0 to 2 together: +disk sets all
            // three bits, while warn+disk sets just the KEMDIAG_WARN bit. Items with no sign or an
            // unknown class name are skipped.
            unsigned classes = 7;
            if (sign != item) {
                size_t len = sign - item;
                if (len == 3 && _strnicmp(item, "err", 3) == 0) classes = 1u << KEMDIAG_ERR;
                else if (len == 4 && _strnicmp(item, "warn", 4) == 0) classes = 1u << KEMDIAG_WARN;
                else if (len == 5 && _strnicmp(item, "trace", 5) == 0) classes = 1u << KEMDIAG_TRACE;
                else continue;
            }
            Rule& r = rules[count++];
            lstrcpynA(r.channel, sign + 1, sizeof(r.channel));
            r.on = *sign == '+' ? classes : 0;
            r.off = *sign == '-' ? classes : 0;
        }
        n = GetEnvironmentVariableA("KEMDEBUG_FILE", path, sizeof(path));
        if (count && n && n < sizeof(path))
            file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        // Raised last, once the rules and the file are in place.
        InterlockedExchange(&g_kemDiagActive, count > 0);
        LeaveCriticalSection(&lock);
    }

    bool Enabled(int cls, const char* channel)
    {
        if (cls < 0 || cls > 2 || !channel)
            return false;
        bool on = false;
        EnterCriticalSection(&lock);
        // Rules apply in the order given and a later one wins: +all,-disk leaves disk off, while
        // -disk,+all turns it on again.
        for (int i = 0; i < count; ++i) {
            const Rule& r = rules[i];
            if (strcmp(r.channel, "all") != 0 && _stricmp(r.channel, channel) != 0)
                continue;
            if (r.on & (1u << cls)) on = true;
            if (r.off & (1u << cls)) on = false;
        }
        LeaveCriticalSection(&lock);
        return on;
    }

    void Write(const char* line, DWORD length)
    {
        OutputDebugStringA(line);
        EnterCriticalSection(&lock);
        // The lock keeps a concurrent Load() from closing the handle in the middle of a write.
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written;
            WriteFile(file, line, length, &written, NULL);
        }
        LeaveCriticalSection(&lock);
    }
};

DiagState& State()
{
    static DiagState state;
    return state;
}

// The library reads the environment as it loads.
struct LoadAtStart {
    // Building the state here sets g_kemDiagActive. Otherwise KemDiagEnabled() would see 0 and
    // return without building it, and the rules would stay unread until a write or a reset.
    LoadAtStart() { State(); }
} loadAtStart;

}

BOOL KemDiagEnabled(int cls, const char* channel)
{
    return g_kemDiagActive && State().Enabled(cls, channel);
}

// Does not consult the rules itself; a caller that wants them obeyed asks KemDiagEnabled() first.
void KemDiagWrite(int cls, const char* channel, const char* format, ...)
{
    static const char* const kClass[] = { "err", "warn", "trace" };
    char line[1024];
    int head = _snprintf(line, sizeof(line), "%04lx:%s:%s: ", GetCurrentThreadId(),
                         kClass[cls >= 0 && cls <= 2 ? cls : 0], channel ? channel : "");
    if (head < 0 || head >= (int)sizeof(line) - 2)
        return;
    va_list args;
    va_start(args, format);
    // Two bytes are held back for the newline and the terminator.
    int n = _vsnprintf(line + head, sizeof(line) - head - 2, format, args);
    va_end(args);
    // Cut text fills the line up to index 1021. Setting length to 1021 lets the newline replace
    // that last character and puts the terminator at 1022.
    size_t length = n < 0 || n >= (int)(sizeof(line) - head - 2) ? sizeof(line) - 3 : head + (size_t)n;
    if (length == 0 || line[length - 1] != '\n')
        line[length++] = '\n';
    line[length] = 0;
    State().Write(line, (DWORD)length);
}

void KemDiagReset()
{
    State().Load();
}
