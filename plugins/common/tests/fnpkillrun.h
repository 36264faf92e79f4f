// Runs killed at random moments, for the tests that check what a killed run
// leaves behind (backup, camera transfer): the test program started again as
// the child that runs, and the kill once it has begun to write. Headers only.
#ifndef FNPKILLRUN_H
#define FNPKILLRUN_H

#include <windows.h>
#include <stdlib.h>
#include <functional>
#include <string>
#include <vector>

// This test program once more, running only the tests of `filter`, with the
// environment variable `name` set to `value` for it (and for it alone): the
// child's process handle, null when it could not start.
inline HANDLE FnpStartTestChild(const char* filter, const char* name, const char* value)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string command = std::string("\"") + exe + "\" --gtest_brief=1 --gtest_filter=" + filter;
    SetEnvironmentVariableA(name, value);
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableA(name, nullptr);
    if (!started)
        return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Waits until the child has written (`files` counts more than `before`) or
// ended, then lets it run up to `maxDelayMs` more (rand()) and kills it.
// True when it was killed; the child has ended on return (its handle stays
// open).
inline bool FnpKillOnceWriting(HANDLE child, const std::function<size_t()>& files, size_t before, int maxDelayMs)
{
    while (files() <= before && WaitForSingleObject(child, 2) == WAIT_TIMEOUT) {
    }
    bool killed = false;
    if (WaitForSingleObject(child, rand() % maxDelayMs) == WAIT_TIMEOUT) {
        TerminateProcess(child, 9);
        killed = true;
    }
    WaitForSingleObject(child, INFINITE);
    return killed;
}

#endif
