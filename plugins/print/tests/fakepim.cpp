// Fakes of the printer maker's libraries for the tests, one per build
// (FAKE_PIM, FAKE_EXIF, FAKE_TIFF, FAKE_EPSET). Their answers are known:
// - the print-matching library reads the data kind from the file name
//   ("pimexif" 6, "_pim" 4, "_exif" 2, else 1), samples two lines, and
//   corrects a row by inverting each byte (mode 1 keeps it as it is);
// - the decoders deliver a 4 x 3 picture whose pixel (x, y) is
//   red 10x + 50y, green 100, blue 200 - y; a name with "huge" claims
//   100000 x 100000, "endless" never says the last row came, "order0"
//   (TIFF) sends the rows top row first;
// - the driver settings library answers from KEM_FAKE_EPSET, e.g.
//   "auto=1 color=2 media=1,6", with "fail=1" (no automatic data),
//   "count=N esize=S" (the media range's claim) and "dmsize=N".
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT extern "C" __declspec(dllexport)

// The records of the libraries' calls, as the libraries declare them.
struct EP_IMAGEPARAM {
    int nHeight;
    int nWidth;
    BYTE* pRows;
    int nOutMode;
};
struct EPDM_AUTOINF {
    short iAuto, iRange, iMedia, iColor;
};
struct EPDM_RANGE {
    short nCount;
    short nSize;
    void* pValues;
};
const int EPDM_CMD_AUTO = 70, EPDM_CMD_MEDIA = 201;

#if defined(FAKE_EXIF) || defined(FAKE_TIFF)
namespace {

void PixelRow(int y, int width, BYTE* row)
{
    for (int x = 0; x < width; ++x) {
        row[3 * x] = (BYTE)(10 * x + 50 * y);
        row[3 * x + 1] = 100;
        row[3 * x + 2] = (BYTE)(200 - y);
    }
}

struct Decode {
    int width, height, delivered;
    bool endless;
} s_decode;

int Begin(const char* path, int* width, int* height)
{
    bool huge = path && strstr(path, "huge");
    s_decode = {huge ? 100000 : 4, huge ? 100000 : 3, 0, path && strstr(path, "endless")};
    *width = s_decode.width;
    *height = s_decode.height;
    return 0;
}

int Line(BYTE* row, int* more)
{
    PixelRow(s_decode.delivered % 3, s_decode.width, row);
    ++s_decode.delivered;
    *more = s_decode.endless || s_decode.delivered < s_decode.height;
    return 0;
}

}  // namespace
#endif

#ifdef FAKE_PIM
namespace {
struct Handle {
    int kind, mode, input, width, sampled;
    BYTE pending[4096];
};
int s_lastOutMode, s_lastMode;
}  // namespace

EXPORT int WINAPI Fake_LastOutMode()
{
    return s_lastOutMode;
}
EXPORT int WINAPI Fake_LastMode()
{
    return s_lastMode;
}
EXPORT int WINAPI EP_CreatePimHandle(const char* path, void** handle)
{
    Handle* h = new Handle{};
    h->kind = strstr(path, "pimexif") ? 6 : strstr(path, "_pim") ? 4 : strstr(path, "_exif") ? 2 : 1;
    *handle = h;
    return 0;
}
EXPORT int WINAPI EP_DeletePimHandle(void* handle)
{
    delete (Handle*)handle;
    return 4;
}
EXPORT int WINAPI EP_NotifyPIMMode(void* handle, int* kind)
{
    *kind = ((Handle*)handle)->kind;
    return 4;
}
EXPORT int WINAPI EP_SetCurrentPIMMode(void* handle, int mode)
{
    ((Handle*)handle)->mode = mode;
    return 4;
}
EXPORT int WINAPI EP_GetCurrentPIMMode(void* handle, int* mode)
{
    *mode = ((Handle*)handle)->mode;
    return 4;
}
EXPORT int WINAPI EP_SetInputDataType(void* handle, int type)
{
    if (type != 601 && type != 602)
        return 0;
    ((Handle*)handle)->input = type;
    return 4;
}
EXPORT int WINAPI EP_StartApfSampling(void* handle, EP_IMAGEPARAM*, int)
{
    ((Handle*)handle)->sampled = 0;
    return 2;
}
EXPORT int WINAPI EP_DoLineApfSampling(void* handle, void*)
{
    return ++((Handle*)handle)->sampled >= 2 ? 6 : 5;
}
EXPORT int WINAPI EP_EndApfSampling(void*)
{
    return 4;
}
EXPORT int WINAPI EP_StartEnhance(void* handle, EP_IMAGEPARAM* param, int outMode)
{
    Handle* h = (Handle*)handle;
    if (param->nOutMode != outMode || param->nWidth <= 0 || param->nWidth * 3 > (int)sizeof h->pending)
        return 0;
    h->width = param->nWidth;
    s_lastOutMode = outMode;
    s_lastMode = h->mode;
    return 4;
}
EXPORT int WINAPI EP_SetLineEnhance(void* handle, BYTE* row)
{
    Handle* h = (Handle*)handle;
    memcpy(h->pending, row, h->width * 3);
    return 1;
}
EXPORT int WINAPI EP_GetLineEnhance(void* handle, BYTE* row)
{
    Handle* h = (Handle*)handle;
    for (int i = 0; i < h->width * 3; ++i)
        row[i] = h->mode == 1 ? h->pending[i] : (BYTE)(255 - h->pending[i]);
    return 0;
}
EXPORT int WINAPI EP_EndEnhance(void*)
{
    return 4;
}
#endif

#ifdef FAKE_EXIF
EXPORT int WINAPI BeginYccDecode(const char* path, int* width, int* height)
{
    return Begin(path, width, height);
}
EXPORT int WINAPI GetYccLine(BYTE* row, int* more)
{
    return Line(row, more);
}
EXPORT void WINAPI EndYccDecode() {}
#endif

#ifdef FAKE_TIFF
namespace {
bool s_topFirst;
}
EXPORT int WINAPI BeginTiffDecode(const char* path, int* width, int* height, int* flag, int* order)
{
    s_topFirst = path && strstr(path, "order0");
    *flag = 0;
    *order = s_topFirst ? 0 : 1;
    return Begin(path, width, height);
}
EXPORT int WINAPI GetTiffLine(BYTE* row, int* more)
{
    return Line(row, more);
}
EXPORT void WINAPI EndTiffDecode() {}
#endif

#ifdef FAKE_EPSET
namespace {
struct Settings {
    DEVMODEA* devMode;
    short media;
};

int Setting(const char* name, int fallback)
{
    char text[256] = "";
    GetEnvironmentVariableA("KEM_FAKE_EPSET", text, sizeof text);
    char key[32];
    snprintf(key, sizeof key, "%s=", name);
    const char* at = strstr(text, key);
    return at ? atoi(at + strlen(key)) : fallback;
}

// The media ids listed after "media=".
int MediaIds(short* ids, int room)
{
    char text[256] = "";
    GetEnvironmentVariableA("KEM_FAKE_EPSET", text, sizeof text);
    const char* at = strstr(text, "media=");
    int n = 0;
    for (at = at ? at + 6 : NULL; at && *at && *at != ' ' && n < room;) {
        ids[n++] = (short)atoi(at);
        at = strchr(at, ',');
        at = at ? at + 1 : NULL;
    }
    return n;
}
}  // namespace

EXPORT int WINAPI EPDM_Open(const char* printer, const char* port, int mode, const DEVMODEA* devMode, HANDLE* out)
{
    if (!printer || !port || mode != 2 || !devMode || !out)
        return 1;
    Settings* s = new Settings{};
    size_t size = devMode->dmSize + devMode->dmDriverExtra;
    s->devMode = (DEVMODEA*)malloc(size);
    memcpy(s->devMode, devMode, size);
    *out = s;
    return 0;
}
EXPORT int WINAPI EPDM_Close(HANDLE handle)
{
    Settings* s = (Settings*)handle;
    free(s->devMode);
    delete s;
    return 1;
}
EXPORT int WINAPI EPDM_GetData(HANDLE, int item, EPDM_AUTOINF* info)
{
    if (item != EPDM_CMD_AUTO || Setting("fail", 0))
        return 1;
    info->iAuto = (short)Setting("auto", 1);
    info->iRange = 1;
    info->iMedia = 0;
    info->iColor = (short)Setting("color", 2);
    return 0;
}
EXPORT int WINAPI EPDM_GetRange(HANDLE, int item, EPDM_RANGE* range)
{
    short ids[16];
    int n = MediaIds(ids, 16);
    if (item != EPDM_CMD_MEDIA)
        return 1;
    if (!range->pValues) {
        range->nCount = (short)Setting("count", n);
        range->nSize = (short)Setting("esize", 2);
        return 0;
    }
    memcpy(range->pValues, ids, sizeof(short) * (range->nCount < n ? range->nCount : n));
    return 0;
}
EXPORT int WINAPI EPDM_SetData(HANDLE handle, int item, int value)
{
    if (item != EPDM_CMD_MEDIA)
        return 1;
    ((Settings*)handle)->media = (short)value;
    return 0;
}
// The adjusted device mode: the one given, with the chosen media as its
// media type.
EXPORT int WINAPI EPDM_GetDevMode(HANDLE handle, DEVMODEA* buffer)
{
    Settings* s = (Settings*)handle;
    int size = s->devMode->dmSize + s->devMode->dmDriverExtra;
    if (!buffer)
        return Setting("dmsize", size);
    memcpy(buffer, s->devMode, size);
    buffer->dmMediaType = DMMEDIA_USER + s->media;
    buffer->dmFields |= DM_MEDIATYPE;
    return 1;
}
EXPORT HDC WINAPI EPDM_CreateDC(HANDLE)
{
    return NULL;
}
EXPORT BOOL WINAPI EPDM_DeleteDC(HANDLE, HDC)
{
    return FALSE;
}
#endif
