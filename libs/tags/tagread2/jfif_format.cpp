// CJfifFormat: JFIF files that carry the camera's text information block
// in an APP12 segment ("[picture info]" sections of key=value entries).
#include "tagread2_internal.h"
#include <algorithm>
#include <limits.h>
#include <stdio.h>

CJfifFormat::CJfifFormat() {}
CJfifFormat::CJfifFormat(const CJfifFormat& other) = default;
CJfifFormat& CJfifFormat::operator=(const CJfifFormat& other) = default;
CJfifFormat::~CJfifFormat() {}

HRESULT CJfifFormat::IsJfif(const void* addr, UINT64 size)
{
    if (!addr)
        return E_INVALIDARG;
    const BYTE* b = (const BYTE*)addr;
    if (TooSmall(size, 11) || b[0] != 0xFF || b[1] != 0xD8 || b[2] != 0xFF || b[3] != 0xE0)
        return S_FALSE;
    return _strnicmp((const char*)b + 6, "JFIF", 4) == 0 && b[10] == 0 ? S_OK : S_FALSE;
}

static int ClampSize(UINT64 size)
{
    return size > INT_MAX ? INT_MAX : (int)size;
}

HRESULT CJfifFormat::IsSA_Jfif(const void* addr, UINT64 size)
{
    HRESULT hr = IsJfif(addr, size);
    if (hr != S_OK)
        return hr;
    return GetMarkerPos((const BYTE*)addr, ClampSize(size), 0xFFEC) ? S_OK : S_FALSE;
}

const BYTE* CJfifFormat::GetMarkerPos(const BYTE* data, int size, WORD marker)
{
    if (!data || size < 2)
        return NULL;
    INT64 pos = data[0] == 0xFF && data[1] == 0xD8 ? 2 : 0;
    while (pos < size) {
        if (data[pos] != 0xFF || pos + 2 > size)
            return NULL;
        if (GetBE16(data + pos) == marker)
            return data + pos;
        if (pos + 4 > size)
            return NULL;
        pos += 2 + GetBE16(data + pos + 2);
    }
    return NULL;
}

// The APP12 segment's payload [begin, end), or false when it is missing or
// runs past the data.
static bool App12(const BYTE* data, int size, const char** begin, const char** end)
{
    const BYTE* seg = CJfifFormat::GetMarkerPos(data, size, 0xFFEC);
    if (!seg || seg + 4 > data + size)
        return false;
    const BYTE* last = seg + 2 + GetBE16(seg + 2);
    if (last > data + size || last < seg + 4)
        return false;
    *begin = (const char*)seg + 4;
    *end = (const char*)last;
    return true;
}

const char* CJfifFormat::GetJFIFInfo(JFIFKEYPATH path) const
{
    return GetJFIFInfo((const BYTE*)m_pBaseAddr, ClampSize(m_nDataSize), path);
}

const char* CJfifFormat::GetJFIFInfo(const BYTE* data, int size, JFIFKEYPATH path)
{
    const char *begin, *end;
    if (!App12(data, size, &begin, &end))
        return NULL;
    if (path.empty())
        return begin;
    const char* text = std::find(begin, end, '\0');
    if (text == end)
        return NULL;
    const char* p = TraceJFIFInfo(text + 1, end, path);
    if (p && p < end && *p == '=')
        p++;
    return p && p < end ? p : NULL;
}

// The bottom key is searched first, each following key only behind the one
// before; the result lies just behind the top key.
const char* CJfifFormat::TraceJFIFInfo(const char* text, const char* end, JFIFKEYPATH path)
{
    if (path.empty() || !text)
        return NULL;
    std::string key = path.top();
    path.pop();
    if (!path.empty() && !(text = TraceJFIFInfo(text, end, path)))
        return NULL;
    const char* hit = std::search(text, end, key.begin(), key.end());
    return hit == end ? NULL : hit + key.size();
}

// "ImageSize" of the picture information as width-height, else the frame.
static bool InfoImageSize(const BYTE* data, UINT64 size, int* width, int* height)
{
    CJfifFormat::JFIFKEYPATH path;
    path.push("[picture info]");
    path.push("ImageSize");
    CJfifFormat view;
    view.SetImgFormat((void*)data, size);
    const char* value = view.GetJFIFInfo(path);
    const char *begin, *end;
    if (!value || !App12(data, ClampSize(size), &begin, &end))
        return false;
    char text[32];
    size_t n = std::min<size_t>(sizeof(text) - 1, end - value);
    memcpy(text, value, n);
    text[n] = 0;
    return text[0] && sscanf(text, "%d-%d", width, height) == 2;
}

// The camera's "ImageSize" when it reads as two numbers, else the frame's
// size (0 without the JPEG library); S_OK in every case.
static HRESULT InfoOrFrame(CJfifFormat* jfif, const BYTE* data, UINT64 size, int* value, bool height)
{
    int w, h;
    if (!value)
        return S_OK;
    if (InfoImageSize(data, size, &w, &h)) {
        *value = height ? h : w;
        return S_OK;
    }
    *value = 0;
    if (height)
        jfif->CJpegFormat::GetPrimaryImageHeight(value);
    else
        jfif->CJpegFormat::GetPrimaryImageWidth(value);
    return S_OK;
}

HRESULT CJfifFormat::GetPrimaryImageWidth(int* width)
{
    return InfoOrFrame(this, (const BYTE*)m_pBaseAddr, m_nDataSize, width, false);
}

HRESULT CJfifFormat::GetPrimaryImageHeight(int* height)
{
    return InfoOrFrame(this, (const BYTE*)m_pBaseAddr, m_nDataSize, height, true);
}
