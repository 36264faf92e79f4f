/*
 * Builds a wide string byte by byte in the given order, then converts it in two calls, the first
 * only measuring the result.
 */
#include "textconv.h"

std::string Utf16ToMultiByte(const BYTE* p, size_t bytes, bool big)
{
    std::wstring wide;
    // An odd last byte is ignored.
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        wchar_t c = big ? (wchar_t)((p[i] << 8) | p[i + 1]) : (wchar_t)(p[i] | (p[i + 1] << 8));
        if (!c)
            break;
        wide += c;
    }
    if (wide.empty())
        return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), NULL, 0, NULL, NULL);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), &out[0], n, NULL, NULL);
    return out;
}
