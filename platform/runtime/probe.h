// A library that hands memory and exceptions across its boundary.
#ifndef RTPROBE_H
#define RTPROBE_H
#include <stdexcept>
#include <string>

#ifdef RTPROBE_BUILD
#define RTPROBE_API __declspec(dllexport)
#else
#define RTPROBE_API __declspec(dllimport)
#endif

// The whole class is exported because the constructor is defined in the library while the program
// catches the type.
class RTPROBE_API RtProbeError : public std::runtime_error {
public:
    explicit RtProbeError(const std::string& what, int code);
    int code() const { return code_; }
private:
    int code_;
};

// The caller owns the string and ends it with delete or RtProbeFreeString; a repeat of 0 or less
// gives an empty one.
RTPROBE_API std::string* RtProbeMakeString(const char* text, int repeat);
RTPROBE_API std::string RtProbeJoin(const std::string& a, const std::string& b);
RTPROBE_API void RtProbeFreeString(std::string* s);
RTPROBE_API void RtProbeThrow(int code);
RTPROBE_API void RtProbeThrowStd();
// The caller releases the block with free.
RTPROBE_API void* RtProbeAlloc(size_t n);

#endif
