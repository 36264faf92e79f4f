// A call into a media plug-in under the plug-in call lock: the lock is
// taken just before the call and given back just after it, also when the
// plug-in throws; a thread that holds it already (CPlgCallLockHold) keeps
// holding it.
#ifndef PLGLOCKED_H
#define PLGLOCKED_H

#include <plghub1.h>
#include "../common/plgcall.h"

template <class R, class F>
R PlgLockedCall(R failure, F&& call)
{
    CPlgCallLockHold lock;
    return PlgGuardedCall(failure, call);
}

#endif
