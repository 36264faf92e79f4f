/*
 * Runs worker threads through AfxBeginThread and checks the synchronization classes they use. In
 * the first test four workers wait on one start event, add to a shared counter under a lock, and
 * each sets its own done event. The second keeps a thread object past its end to read the exit
 * code. The last covers semaphores, named mutexes and auto-reset events, with a plain thread as
 * the second party.
 */
#include <gtest/gtest.h>
#include <classlib/core.h>
#include <atomic>
#include <process.h>

namespace {

struct Job {
    CEvent* start;
    CEvent* done;
    CCriticalSection* lock;
    long* counter;
    // Filled in by the worker, so it may be read once done has been signalled.
    CWinThread* seenThread;
};

UINT CountUnderLock(LPVOID p)
{
    Job* job = static_cast<Job*>(p);
    job->seenThread = AfxGetThread();
    {
        CSingleLock wait(job->start, TRUE);   // waits for the go signal
        for (int i = 0; i < 10000; i++) {
            // Taken and released on every pass, so the workers interleave. Without it, increments
            // would be lost and the total could fall short of 4 times 10000.
            CSingleLock guard(job->lock, TRUE);
            ++*job->counter;
        }
    }
    // The test's objects may be gone once this is set.
    job->done->SetEvent();
    return 7;
}

UINT ExitEarly(LPVOID p)
{
    static_cast<CEvent*>(p)->SetEvent();
    // Ends the thread on the spot, so no return value is needed. FALSE leaves the thread object
    // for the test to delete.
    AfxEndThread(42, FALSE);
}

}

TEST(Threads, WorkersRunUnderLockAndSignalEvents)
{
    CEvent start(FALSE, TRUE);                 // manual reset: releases all
    CCriticalSection lock;
    long counter = 0;
    CEvent done[4];
    Job jobs[4];
    for (int i = 0; i < 4; i++) {
        jobs[i] = Job{&start, &done[i], &lock, &counter, nullptr};
        ASSERT_NE(AfxBeginThread(CountUnderLock, &jobs[i]), nullptr);
    }
    EXPECT_EQ(WaitForSingleObject(done[0], 50), (DWORD)WAIT_TIMEOUT);   // not started yet
    start.SetEvent();
    // Waiting for several objects takes an array of plain handles, so they are collected here.
    HANDLE handles[4] = {done[0], done[1], done[2], done[3]};
    // The workers use events, a lock and a counter on this stack, so the test has to wait for all
    // four before it goes on.
    ASSERT_EQ(WaitForMultipleObjects(4, handles, TRUE, 10000), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(counter, 40000);
    for (auto& j : jobs)
        EXPECT_NE(j.seenThread, nullptr);
    EXPECT_EQ(AfxGetThread(), nullptr);          // the test's own thread
}

TEST(Threads, ExitCodeOfAThreadKeptForWaiting)
{
    CEvent started;
    // Created suspended so that m_bAutoDelete can be cleared before the thread runs. A running
    // thread could finish and delete its object before the test waits on it.
    CWinThread* t = AfxBeginThread(ExitEarly, &started, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_EQ(WaitForSingleObject(started, 50), (DWORD)WAIT_TIMEOUT);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    EXPECT_TRUE(started.Lock(10000));
    ASSERT_EQ(WaitForSingleObject(*t, 10000), (DWORD)WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(*t, &code);
    EXPECT_EQ(code, 42u);
    // With automatic deletion off, the object and its handle belong to the test, which needed both
    // until the exit code was read.
    delete t;
}


// A mutex can be taken again by the thread that owns it, so another thread has to show that it was
// released.
static unsigned __stdcall TakeTestMutex(void* p)
{
    CMutex other(FALSE, "classlib test mutex");
    *static_cast<std::atomic<bool>*>(p) = other.Lock(1000) && other.Unlock();
    return 0;
}

TEST(Sync, SemaphoreMutexAndLocks)
{
    CSemaphore sem(1, 1);
    CSingleLock first(&sem, TRUE);
    EXPECT_TRUE(first.IsLocked());
    CSingleLock second(&sem);
    EXPECT_FALSE(second.Lock(10));
    EXPECT_TRUE(first.Unlock());
    EXPECT_FALSE(first.IsLocked());
    EXPECT_TRUE(second.Lock(10));

    CMutex mutex(FALSE, "classlib test mutex");
    {
        CSingleLock held(&mutex, TRUE);
        EXPECT_TRUE(held.IsLocked());
        CMutex same(FALSE, "classlib test mutex");
        // Creating a mutex under an existing name succeeds and opens the same one. The error code
        // is the sole sign of that, so it is read at once.
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    }   // released here
    std::atomic<bool> got{false};
    HANDLE h = (HANDLE)_beginthreadex(nullptr, 0, TakeTestMutex, &got, 0, nullptr);
    WaitForSingleObject(h, 10000);
    CloseHandle(h);
    EXPECT_TRUE(got);

    CEvent autoReset;
    autoReset.SetEvent();
    // A zero timeout tests the state without waiting.
    EXPECT_TRUE(autoReset.Lock(0));
    EXPECT_FALSE(autoReset.Lock(0));            // consumed by the first wait
}
