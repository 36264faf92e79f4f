// Import plug-ins for the catalogue tests. Built once as a picture plug-in
// and once (CAT_SOUND) as a sound plug-in that takes "*.wav" files of any
// content and plays them silently.
//
// The picture plug-in It takes "*.kct" files:
//   "KCT1", orientation (1 byte), picture number (1 byte, 0 none),
//   date text (20 bytes).
// Its thumbnail is stored turned by the orientation, so that the upright
// picture is red in its upper half and blue in its lower half. A file that
// does not begin with "KCT1" is not taken when the file is read.
#include <plghub1.h>
#include <string.h>

namespace {

struct KctFile {
    BYTE orientation;
    BYTE number;
    char date[20];
};

bool HasKctExtension(const char* path)
{
    size_t n = path ? strlen(path) : 0;
    return n >= 4 && lstrcmpiA(path + n - 4, ".kct") == 0;
}

bool ReadKct(const char* path, KctFile* out)
{
    if (!HasKctExtension(path))
        return false;
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BYTE buf[26] = {};
    DWORD got = 0;
    BOOL ok = ReadFile(h, buf, sizeof buf, &got, nullptr);
    CloseHandle(h);
    if (!ok || got != sizeof buf || memcmp(buf, "KCT1", 4) != 0)
        return false;
    out->orientation = buf[4];
    out->number = buf[5];
    memcpy(out->date, buf + 6, 20);
    out->date[19] = 0;
    return true;
}

// Upright: red upper half, blue lower half. Stored as the camera saw it.
bool UprightIsRed(int orientation, int x, int y, int w, int h)
{
    switch (orientation) {
    case 3: return y >= h / 2;     // upside down
    case 6: return x < w / 2;      // turned a quarter counter-clockwise
    case 8: return x >= w / 2;     // turned a quarter clockwise
    default: return y < h / 2;
    }
}

// What both test plug-ins answer alike: nothing to set up, their
// description, the default priority.
template <class Base>
class CCatTestBase : public Base {
public:
    explicit CCatTestBase(const char* description) : m_description(description) {}
    bool Init(const PLG_CLIENTINFO*) override { return true; }
    bool Exit() override { return true; }
    bool GetPluginInfo(PLG_PLGINFO* pInfo) override
    {
        *pInfo = {{1, 0, 0}, m_description, "Test", nullptr};
        return true;
    }
    int GetPluginPriority() override { return PLG_PRIORITY_DEFAULT; }

private:
    const char* m_description;
};

class CCatTestPlugin : public CCatTestBase<CPImgImpBase> {
public:
    CCatTestPlugin() : CCatTestBase("Catalogue test pictures") {}
    bool GetSupportFormatInfo(int& nCount, void** ppRecords) override
    {
        static PLGIP_FORMATINFO record = {sizeof(record), 0, "Catalogue test", "KCT", "*.kct", "KCT", "image/x-kct"};
        nCount = 1;
        *ppRecords = &record;
        return true;
    }
    bool IsSupported(const char* lpszPath, const BYTE*, DWORD) override
    {
        KctFile f;
        return ReadKct(lpszPath, &f);
    }
    void* OpenImage(const char* lpszPath, const BYTE*, DWORD) override
    {
        KctFile f;
        if (!ReadKct(lpszPath, &f))
            return nullptr;
        return new KctFile(f);
    }
    bool CloseImage(void* hImage) override
    {
        delete (KctFile*)hImage;
        return true;
    }
    bool GetImageInfo(void* hImage, PLGIIP_IMAGEINFO* pInfo) override
    {
        KctFile* f = (KctFile*)hImage;
        bool turned = f->orientation == 6 || f->orientation == 8;
        *pInfo = {0, turned ? 48u : 64u, turned ? 64u : 48u, 24, PLGIIP_INFO_EXIF};
        return true;
    }
    bool GetExifInfo(void* hImage, PLG_EXIFTAGID tag, PLGIIP_EXIFINFO* pExif) override
    {
        KctFile* f = (KctFile*)hImage;
        memset(pExif, 0, sizeof *pExif);
        pExif->dwTag = tag;
        if (tag == 274) {
            pExif->dwType = 3;
            pExif->dwCount = 1;
            pExif->value.w[0] = f->orientation;
            return true;
        }
        if (tag == 36867 && f->date[0]) {
            pExif->dwType = 2;
            pExif->dwCount = 20;
            pExif->value.psz = f->date;
            return true;
        }
        if (tag == 0x0200 && f->number) {
            pExif->dwType = 4;
            pExif->dwCount = 3;
            pExif->value.dw[0] = 3;
            pExif->value.dw[1] = f->number;
            return true;
        }
        return false;
    }
    HGLOBAL GetThumbnailFast(void* hImage, int cx, int cy) override
    {
        KctFile* f = (KctFile*)hImage;
        int stride = (cx * 3 + 3) & ~3;
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + (SIZE_T)stride * cy);
        if (!g)
            return nullptr;
        BITMAPINFOHEADER* bi = (BITMAPINFOHEADER*)GlobalLock(g);
        bi->biSize = sizeof *bi;
        bi->biWidth = cx;
        bi->biHeight = cy;
        bi->biPlanes = 1;
        bi->biBitCount = 24;
        BYTE* bits = (BYTE*)(bi + 1);
        for (int row = 0; row < cy; ++row) {
            int y = cy - 1 - row;   // bottom-up
            for (int x = 0; x < cx; ++x) {
                BYTE* px = bits + row * stride + x * 3;
                bool red = UprightIsRed(f->orientation, x, y, cx, cy);
                px[0] = red ? 0 : 255;   // blue
                px[1] = 0;
                px[2] = red ? 255 : 0;   // red
            }
        }
        GlobalUnlock(g);
        return g;
    }
};

struct Sound {
    bool playing;
};

class CCatTestSound : public CCatTestBase<CPSndImpBase> {
public:
    CCatTestSound() : CCatTestBase("Catalogue test sounds") {}
    bool GetSupportFormatInfo(int& nCount, void** ppRecords) override
    {
        static PLGSIP_FORMATINFO record = {sizeof(record), 0, "Catalogue test", "WAV", "*.wav", "WAV", "audio/wav", 0};
        nCount = 1;
        *ppRecords = &record;
        return true;
    }
    bool IsSupported(const char* lpszPath, const BYTE*, DWORD) override
    {
        size_t n = lpszPath ? strlen(lpszPath) : 0;
        return n >= 4 && lstrcmpiA(lpszPath + n - 4, ".wav") == 0 &&
               GetFileAttributesA(lpszPath) != INVALID_FILE_ATTRIBUTES;
    }
    void* OpenSound(const char* lpszPath, const BYTE* pData, DWORD dwSize) override
    {
        return IsSupported(lpszPath, pData, dwSize) ? new Sound{false} : nullptr;
    }
    bool CloseSound(void* hSound) override
    {
        delete (Sound*)hSound;
        return true;
    }
    bool Play(void* hSound, PLGPLAYPROC, LONG_PTR) override
    {
        ((Sound*)hSound)->playing = true;
        return true;
    }
    bool Stop(void* hSound) override
    {
        ((Sound*)hSound)->playing = false;
        return true;
    }
    bool GetStatus(void* hSound, PLGSIP_SOUNDSTATUS* pStatus) override
    {
        pStatus->dwPlaying = ((Sound*)hSound)->playing ? 1 : 0;
        return true;
    }
};

#ifdef CAT_SOUND
CCatTestSound s_plugin;
const PLG_PLGTYPE kType = PLGTYPE_SOUNDIMPORT;
#else
CCatTestPlugin s_plugin;
const PLG_PLGTYPE kType = PLGTYPE_IMAGEIMPORT;
#endif

}

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* pType)
{
    *pType = kType;
    return &s_plugin;
}
