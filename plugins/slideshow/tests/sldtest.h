// Helpers shared by the slide show's tests.
#ifndef SLDTEST_H
#define SLDTEST_H

#include <windows.h>
#include <string>

// The folder of the test program.
inline std::string Here()
{
    char path[MAX_PATH];
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.rfind('\\'));
}

#endif
