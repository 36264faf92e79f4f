/*
 * Makes strings, raw memory and exceptions inside the library for a caller in another module to
 * use, free or catch. The define has to precede the include, since it turns RTPROBE_API into an
 * export.
 */
#define RTPROBE_BUILD
#include "probe.h"
#include <cstdlib>
#include <vector>

RtProbeError::RtProbeError(const std::string& what, int code)
    : std::runtime_error(what), code_(code) {}

std::string* RtProbeMakeString(const char* text, int repeat)
{
    auto* s = new std::string;
    for (int i = 0; i < repeat; ++i)
        s->append(text);
    return s;
}

std::string RtProbeJoin(const std::string& a, const std::string& b)
{
    return a + "/" + b;
}

void RtProbeFreeString(std::string* s) { delete s; }

void RtProbeThrow(int code)
{
    throw RtProbeError("probe failure", code);
}

void RtProbeThrowStd()
{
    // The vector is empty, so at(3) throws std::out_of_range.
    std::vector<int> v;
    (void)v.at(3);
}

void* RtProbeAlloc(size_t n) { return std::malloc(n); }
