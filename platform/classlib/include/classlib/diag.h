// The suite's diagnostics channel: messages by named channel and class,
// switched on by the environment variable KEMDEBUG and written to the
// debugger output and, when KEMDEBUG_FILE names a file, appended to it.
// Everything is off by default; a message whose channel is off costs one
// test of a flag and evaluates none of its arguments.
//
// KEMDEBUG holds comma-separated items, read left to right, a later one
// winning: [class]+channel switches on, [class]-channel off; the class is
// err, warn or trace (none: all three); the channel "all" stands for every
// channel. Examples: "+tiff", "warn+all", "+all,-jpeg", "err+all,trace+save".
//
// A line reads "<thread id>:<class>:<channel>: <message>".
#ifndef CLASSLIB_DIAG_H
#define CLASSLIB_DIAG_H

#include "defs.h"

enum KemDiagClass { KEMDIAG_ERR = 0, KEMDIAG_WARN = 1, KEMDIAG_TRACE = 2 };

extern "C" {
// Nonzero once KEMDEBUG has switched on any channel.
CLASSLIB_API extern volatile LONG g_kemDiagActive;
// Whether the channel's class is on.
CLASSLIB_API BOOL KemDiagEnabled(int cls, const char* channel);
// Writes one message (a newline is added when missing).
CLASSLIB_API void KemDiagWrite(int cls, const char* channel, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Reads KEMDEBUG and KEMDEBUG_FILE again (the library reads them once on
// loading).
CLASSLIB_API void KemDiagReset();
}

#define KemDiag(cls, channel, ...)                                                     \
    ((g_kemDiagActive && KemDiagEnabled((cls), (channel)))                             \
         ? KemDiagWrite((cls), (channel), __VA_ARGS__) : (void)0)

// The class library's TRACE macros write to the channel "trace".
#undef TRACE
#undef TRACE0
#undef TRACE1
#undef TRACE2
#undef TRACE3
#define TRACE(...) KemDiag(KEMDIAG_TRACE, "trace", __VA_ARGS__)
#define TRACE0(s) TRACE(s)
#define TRACE1(s, a) TRACE(s, a)
#define TRACE2(s, a, b) TRACE(s, a, b)
#define TRACE3(s, a, b, c) TRACE(s, a, b, c)

#endif
