// Start-up and shut-down of the toolbox, counted across every user.
#include <kemmovie.h>

static LONG s_users = 0;

KemMovieErr KemMovieInitialize(void)
{
    InterlockedIncrement(&s_users);
    return KEMMOVIE_OK;
}

void KemMovieTerminate(void)
{
    // Never below zero: an unmatched terminate changes nothing.
    LONG now = s_users;
    while (now > 0) {
        LONG seen = InterlockedCompareExchange(&s_users, now - 1, now);
        if (seen == now)
            break;
        now = seen;
    }
}

DWORD KemMovieGetVersion(void)
{
    return InterlockedCompareExchange(&s_users, 0, 0) > 0 ? KEMMOVIE_VERSION : 0;
}
