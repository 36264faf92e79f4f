// A log shared by the test plug-ins and the test programs: events in call
// order, a test plug-in's own module, and the checks that every media
// plug-in call runs under the plug-in call lock and never beside another
// one.
#ifndef PLGTESTLOG_H
#define PLGTESTLOG_H

#include <windows.h>
#include <string>
#include <vector>

#ifdef PLGTESTLOG_BUILD
#define PLGTESTLOG_API __declspec(dllexport)
#else
#define PLGTESTLOG_API __declspec(dllimport)
#endif

PLGTESTLOG_API void PlgTestNote(const std::string& strEvent);
// How many events equal strEvent.
PLGTESTLOG_API int PlgTestCount(const std::string& strEvent);
PLGTESTLOG_API std::vector<std::string> PlgTestEvents();
PLGTESTLOG_API void PlgTestClear();

// Called at the start and end of every media plug-in operation.
PLGTESTLOG_API void PlgTestEnter();
PLGTESTLOG_API void PlgTestLeave();
// Operations entered without the lock held, and entered while another
// operation ran.
PLGTESTLOG_API LONG PlgTestUnlockedCalls();
PLGTESTLOG_API LONG PlgTestOverlaps();
PLGTESTLOG_API LONG PlgTestCalls();

// The module that holds the calling code: a test plug-in's own instance.
static inline HINSTANCE PlgTestThisModule()
{
    HMODULE hModule = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCSTR)&PlgTestThisModule, &hModule);
    return hModule;
}

// Marks one media plug-in operation.
struct PlgTestCall {
    PlgTestCall() { PlgTestEnter(); }
    ~PlgTestCall() { PlgTestLeave(); }
};

#endif
