// How the plug-in managers call into a plug-in: a fault thrown by the
// plug-in never escapes into the caller (a worker thread would end the
// program) and never leaves the plug-in call lock held; the call answers
// its failure value with ERROR_UNHANDLED_EXCEPTION. The media managers hold
// the lock around the call (plglocked.h).
#ifndef PLGCALL_H
#define PLGCALL_H

#include <classlib/core.h>

#ifndef ERROR_UNHANDLED_EXCEPTION
#define ERROR_UNHANDLED_EXCEPTION 574L
#endif

// Runs call() and answers its result, or failure when it throws.
template <class R, class F>
R PlgGuardedCall(R failure, F&& call)
{
    try {
        return call();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    SetLastError(ERROR_UNHANDLED_EXCEPTION);
    return failure;
}

#endif
