/*
 * Keeps the event list under a mutex and the call counters in interlocked variables, so that
 * several threads can report at once; PlgTestEnter and PlgTestLeave must come in pairs, or the
 * count of running operations stays wrong.
 */
#include "plgtestlog.h"
#include <plghub1.h>
#include <algorithm>
#include <mutex>

static std::mutex s_lock;
static std::vector<std::string> s_events;
static LONG s_nUnlocked, s_nOverlaps, s_nInside, s_nCalls;

void PlgTestNote(const std::string& strEvent)
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_events.push_back(strEvent);
}

int PlgTestCount(const std::string& strEvent)
{
    std::lock_guard<std::mutex> lock(s_lock);
    return (int)std::count(s_events.begin(), s_events.end(), strEvent);
}

std::vector<std::string> PlgTestEvents()
{
    std::lock_guard<std::mutex> lock(s_lock);
    return s_events;
}

void PlgTestClear()
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_events.clear();
}

void PlgTestEnter()
{
    InterlockedIncrement(&s_nCalls);
    // Taking the lock here succeeds only when nobody holds it.
    HANDLE hLock = GetPlgCallLock();
    if (WaitForSingleObject(hLock, 0) == WAIT_OBJECT_0) {
        ReleaseSemaphore(hLock, 1, nullptr);
        InterlockedIncrement(&s_nUnlocked);
    }
    // The increment gives the new value: 1 for an operation running alone, 2 when it enters beside
    // another one.
    if (InterlockedIncrement(&s_nInside) > 1)
        InterlockedIncrement(&s_nOverlaps);
}

void PlgTestLeave()
{
    InterlockedDecrement(&s_nInside);
}

LONG PlgTestUnlockedCalls() { return s_nUnlocked; }
LONG PlgTestOverlaps() { return s_nOverlaps; }
LONG PlgTestCalls() { return s_nCalls; }
