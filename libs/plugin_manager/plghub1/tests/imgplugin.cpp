// Picture import plug-ins for the tests, one file per variant:
//   TEST_HI        takes "*.tsa" files and "TSA" blocks, priority 0x8400;
//                  its thumbnails of "enc*" files come as encoded data
//   TEST_LO        takes "*.tsa", "*.tsb" and "*.tsb2", priority 0x8000, with
//                  format records of two different sizes
//   TEST_REFUSE    refuses everything, priority 0xFFFF
//   TEST_THROW     throws for paths holding "throw" and "THR" blocks
//   TEST_INITFAIL, TEST_INITTHROW: Init fails, Init throws
//   TEST_NULL      GetInstance gives no object
//   TEST_WRONGKIND reports a picture plug-in but is an export object
#include <plghub1.h>
#include <stdexcept>
#include <string>
#include <vector>
#include "plgtestlog.h"

#if defined(TEST_HI)
#define TAG "hi"
#elif defined(TEST_LO)
#define TAG "lo"
#elif defined(TEST_REFUSE)
#define TAG "refuse"
#elif defined(TEST_THROW)
#define TAG "throw"
#elif defined(TEST_INITFAIL)
#define TAG "initfail"
#elif defined(TEST_INITTHROW)
#define TAG "initthrow"
#elif defined(TEST_NULL)
#define TAG "null"
#else
#define TAG "wrongkind"
#endif

static void Note(const char* lpszWhat)
{
    PlgTestNote(std::string(TAG ":") + lpszWhat);
}

// Compares the end of the path without regard to case. "a.tsb2" does not end in ".tsb", so the two
// extensions stay distinct.
static bool HasExtension(const char* lpszPath, const char* lpszExt)
{
    size_t n = strlen(lpszPath), nExt = strlen(lpszExt);
    return n >= nExt && lstrcmpiA(lpszPath + n - nExt, lpszExt) == 0;
}

// The object behind an image handle: OpenImage creates it and CloseImage deletes it. Bits pointers
// given out point into it, so they end with the handle, and those into pixels already with the
// next fill.
struct TestImage {
    std::string strName;
    DWORD dwFormat;
    int nWidth, nHeight;
    std::vector<BYTE> pixels;
    BYTE encoded[5];
};

// A null path, as with a memory block, gives an empty name, so the "slow" and "enc" checks do not
// match it.
static std::string LowerName(const char* lpszPath)
{
    std::string s = lpszPath ? lpszPath : "";
    CharLowerBuffA(&s[0], (DWORD)s.size());
    return s;
}

// The first record is two DWORDs longer than the second. A reader must step by the size stored in
// each record; a fixed step of sizeof(PLGIP_FORMATINFO) would land in dwExtra.
struct LoRecords {
    struct {
        PLGIP_FORMATINFO head;
        DWORD dwExtra[2];
    } alpha;
    PLGIP_FORMATINFO beta;
};

class CTestImgPlugin : public CPImgImpBase {
public:
    bool Init(const PLG_CLIENTINFO* pClient) override
    {
        PlgTestCall call;
        Note("init");
#if defined(TEST_INITFAIL)
        return false;
#elif defined(TEST_INITTHROW)
        throw std::runtime_error("no");
#else
        // Succeeds only with the client data that CPlgMgr passes, so a wrong version or product
        // name keeps the plug-in from being registered.
        return pClient && pClient->dwVersion == PLG_CLIENT_VERSION &&
               strcmp(pClient->lpszProduct, "Lumetra Duvuzo") == 0;
#endif
    }
    bool Exit() override
    {
        PlgTestCall call;
        Note("exit");
        return true;
    }
    bool GetPluginInfo(PLG_PLGINFO* pInfo) override
    {
        PlgTestCall call;
        *pInfo = {{1, 1, 1}, "Test picture plug-in " TAG, "Test maker", nullptr};
        return true;
    }
    // From high to low the order is refuse 0xFFFF, throw 0x9000, hi 0x8400, and 0x8000 for the
    // rest. Sorted that way, the refusing and throwing variants stand before the two that take
    // files.
    int GetPluginPriority() override
    {
        PlgTestCall call;
#if defined(TEST_HI)
        return 0x8400;
#elif defined(TEST_REFUSE)
        return 0xFFFF;
#elif defined(TEST_THROW)
        return 0x9000;
#else
        return 0x8000;
#endif
    }
    bool GetSupportFormatInfo(int& nCount, void** ppRecords) override
    {
        PlgTestCall call;
#if defined(TEST_HI)
        static PLGIP_FORMATINFO record = {sizeof(record), 0, "Test Alpha", "TSA", "*.tsa", "TSA", "image/x-tsa"};
        nCount = 1;
        *ppRecords = &record;
        return true;
#elif defined(TEST_LO)
        // The sizes are those of the members, so alpha's includes dwExtra. The second record holds
        // two patterns in mixed case.
        static LoRecords records = {
            {{sizeof(records.alpha), 0, "Test Alpha Low", "TSA", "*.tsa", "TSA", "image/x-tsa"}, {7, 7}},
            {sizeof(records.beta), 1, "Test Beta", "BETA", "*.tsb;*.TSB2", "BETA", "image/x-tsb"},
        };
        nCount = 2;
        *ppRecords = &records;
        return true;
#else
        (void)nCount;
        (void)ppRecords;
        return false;
#endif
    }
    bool IsSupported(const char* lpszPath, const BYTE* pData, DWORD dwSize) override
    {
        PlgTestCall call;
        // Noted before Throws, so the question is on record even when it ends in an exception.
        Note(lpszPath ? "ask" : "askblock");
        Throws(lpszPath, pData, dwSize);
        return Takes(lpszPath, pData, dwSize);
    }
    void* OpenImage(const char* lpszPath, const BYTE* pData, DWORD dwSize) override
    {
        PlgTestCall call;
        Note(lpszPath ? "open" : "openblock");
        Throws(lpszPath, pData, dwSize);
        // Asks Takes again rather than relying on an earlier IsSupported. In TEST_HI this also
        // guarantees the five bytes read below.
        if (!Takes(lpszPath, pData, dwSize))
            return nullptr;
        TestImage* pImage = new TestImage;
        pImage->strName = LowerName(lpszPath);
        // Format 1 is the id of "Test Beta" in TEST_LO, used for paths that do not end in ".tsa".
        // Blocks get 0.
        pImage->dwFormat = lpszPath && !HasExtension(lpszPath, ".tsa") ? 1 : 0;
#if defined(TEST_HI)
        // A block carries its size in bytes 3 and 4: "TSA" followed by 0x10 and 0x08 gives 16 by
        // 8. Files are a fixed 100 by 50.
        pImage->nWidth = lpszPath ? 100 : pData[3];
        pImage->nHeight = lpszPath ? 50 : pData[4];
#else
        // Differs from the 100 by 50 of TEST_HI, so the size shows which plug-in opened a file.
        pImage->nWidth = 200;
        pImage->nHeight = 80;
#endif
        // Five bytes, without the terminator. They form a block that TEST_HI itself accepts, as a
        // 16 by 8 picture.
        memcpy(pImage->encoded, "TSA\x10\x08", 5);
        return pImage;
    }
    bool CloseImage(void* hImage) override
    {
        PlgTestCall call;
        Note("close");
        // The cast back to TestImage is needed so that the string and the pixel vector are
        // destroyed too.
        delete static_cast<TestImage*>(hImage);
        return true;
    }
    bool GetImageInfo(void* hImage, PLGIIP_IMAGEINFO* pInfo) override
    {
        PlgTestCall call;
        TestImage* pImage = static_cast<TestImage*>(hImage);
        // Keeps the call in progress a little longer, which gives calls from other threads time to
        // overlap with it.
        if (pImage->strName.find("slow") != std::string::npos)
            Sleep(1);
        *pInfo = {pImage->dwFormat, (DWORD)pImage->nWidth, (DWORD)pImage->nHeight, 24, 0};
        return true;
    }
    bool GetExifInfo(void*, PLG_EXIFTAGID tag, PLGIIP_EXIFINFO* pExif) override
    {
        PlgTestCall call;
        // Orientation is the one tag answered, as a single 16-bit value of 6.
        if (tag != 0x0112)
            return false;
        pExif->dwTag = tag;
        pExif->dwType = 3;
        pExif->dwCount = 1;
        pExif->value.w[0] = 6;
        return true;
    }
    bool GetThumbnail(void* hImage, int cx, int cy, int, BITMAPINFO* pHeader, void** ppBits,
                      DWORD& dwEncodedSize) override
    {
        PlgTestCall call;
        TestImage* pImage = static_cast<TestImage*>(hImage);
        // The search covers the whole lower-cased path, so a folder name holding "enc" matches
        // too. Encoded data is marked by a size above zero, and the header is then left untouched.
        if (pImage->strName.find("enc") != std::string::npos) {
            *ppBits = pImage->encoded;
            dwEncodedSize = sizeof(pImage->encoded);
            return true;
        }
        // Must run before data() is read, since assign may move the pixel buffer.
        FillHeader(pImage, pHeader, cx, cy);
        *ppBits = pImage->pixels.data();
        dwEncodedSize = 0;
        return true;
    }
    // Decodes at full size and never calls the progress procedure.
    bool DodOruru(void* hImage, PLGPROGRESSPROC, LONG_PTR, BITMAPINFO* pHeader, void** ppBits) override
    {
        PlgTestCall call;
        Note("decode");
        TestImage* pImage = static_cast<TestImage*>(hImage);
        FillHeader(pImage, pHeader, pImage->nWidth, pImage->nHeight);
        *ppBits = pImage->pixels.data();
        return true;
    }

private:
    static void FillHeader(TestImage* pImage, BITMAPINFO* pHeader, int cx, int cy)
    {
        memset(pHeader, 0, sizeof(*pHeader));
        pHeader->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        pHeader->bmiHeader.biWidth = cx;
        pHeader->bmiHeader.biHeight = cy;
        pHeader->bmiHeader.biPlanes = 1;
        pHeader->bmiHeader.biBitCount = 24;
        // Bitmap rows are padded to a multiple of four bytes: a width of 50 gives 150 bytes,
        // rounded up to 152. The result is multiplied by the height.
        pImage->pixels.assign((size_t)((cx * 3 + 3) & ~3) * cy, 0x80);
    }
    // Throws both kinds a caller has to cope with: a standard exception by value for paths and an
    // MFC exception by pointer for blocks. In the other variants it does nothing.
    static void Throws(const char* lpszPath, const BYTE* pData, DWORD dwSize)
    {
#if defined(TEST_THROW)
        if (lpszPath && LowerName(lpszPath).find("throw") != std::string::npos)
            throw std::runtime_error("thrown by a plug-in");
        if (!lpszPath && pData && dwSize >= 3 && memcmp(pData, "THR", 3) == 0)
            throw new CNotSupportedException;
#else
        (void)lpszPath;
        (void)pData;
        (void)dwSize;
#endif
    }
    static bool Takes(const char* lpszPath, const BYTE* pData, DWORD dwSize)
    {
#if defined(TEST_HI)
        // A path decides alone; the data counts only when there is none.
        if (lpszPath)
            return HasExtension(lpszPath, ".tsa");
        // Five bytes are asked for although three are compared, because OpenImage reads bytes 3
        // and 4.
        return pData && dwSize >= 5 && memcmp(pData, "TSA", 3) == 0;
#elif defined(TEST_LO)
        (void)pData;
        (void)dwSize;
        // Files only: a block comes with a null path and is refused.
        return lpszPath && (HasExtension(lpszPath, ".tsa") || HasExtension(lpszPath, ".tsb") ||
                            HasExtension(lpszPath, ".tsb2"));
#else
        (void)lpszPath;
        (void)pData;
        (void)dwSize;
        return false;
#endif
    }
};

#if defined(TEST_WRONGKIND)
// An export object behind an entry point that reports the import type. The note from Init would
// show that it had been accepted.
class CTestWrongKind : public CPImgExpBase {
public:
    bool Init(const PLG_CLIENTINFO*) override
    {
        Note("init");
        return true;
    }
};
static CTestWrongKind s_plugin;
#else
static CTestImgPlugin s_plugin;
#endif

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* pType)
{
    *pType = PLGTYPE_IMAGEIMPORT;
#if defined(TEST_NULL)
    // Shows that the entry point was reached although no object comes back. The type is set even
    // so.
    Note("getinstance");
    return nullptr;
#else
    return &s_plugin;
#endif
}
