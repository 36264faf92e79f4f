// Picture export plug-ins for the tests:
//   TEST_A      formats "Test Alpha" (TSA, id 10) and "Export Two" (id 11)
//   TEST_B      formats "Test Beta" (beta, id 20) and "Export Four" (id 21)
//   TEST_WRONG  reports an export plug-in but is an import object
// Every save and Exif call is noted as "<tag>:<operation>:<format id>".
#include <plghub1.h>
#include <string>
#include "plgtestlog.h"

#if defined(TEST_A)
#define TAG "xa"
#elif defined(TEST_B)
#define TAG "xb"
#else
#define TAG "xwrong"
#endif

// TAG is a literal, so it joins with the colon at compile time.
static void Note(const std::string& strWhat)
{
    PlgTestNote(TAG ":" + strWhat);
}

// Compiled for TEST_WRONG too, but that variant exports a CTestWrong object instead.
class CTestExpPlugin : public CPImgExpBase {
public:
    bool Init(const PLG_CLIENTINFO*) override
    {
        PlgTestCall call;
        Note("init");
        return true;
    }
    bool Exit() override
    {
        PlgTestCall call;
        Note("exit");
        return true;
    }
    // The records are static because the caller gets a pointer to them that has to outlive the
    // call.
    bool GetSupportFormatInfo(int& nCount, PLGIXP_FORMATINFO** ppRecords) override
    {
        PlgTestCall call;
#if defined(TEST_A)
        static PLGIXP_FORMATINFO records[2] = {
            {sizeof(PLGIXP_FORMATINFO), 10, "Test Alpha", "TSA", "*.tsa", "TSA", {0, 0}},
            {sizeof(PLGIXP_FORMATINFO), 11, "Export Two", "TWO", "*.two", "TWO", {0, 0}},
        };
#else
        // The lower-case "beta" differs on purpose of the match test from the "BETA" of the import
        // format.
        static PLGIXP_FORMATINFO records[2] = {
            {sizeof(PLGIXP_FORMATINFO), 20, "Test Beta", "beta", "*.tsb", "BETA", {0, 0}},
            {sizeof(PLGIXP_FORMATINFO), 21, "Export Four", "FOUR", "*.four", "BMP", {0, 0}},
        };
#endif
        nCount = 2;
        *ppRecords = records;
        return true;
    }
    // The buffer is just the address of m_exif, one for all loads. The other Exif methods compare
    // that address and never read the value.
    void* LoadExifInfoBuffer(const char*, const BYTE*, DWORD) override
    {
        PlgTestCall call;
        Note("load");
        return &m_exif;
    }
    bool SetExifInfoBuffer(void* pBuffer, PLG_EXIFTAGID tag, PLGIXP_EXIFINFO* pExif) override
    {
        PlgTestCall call;
        if (pBuffer != &m_exif || !pExif)
            return false;
        Note("set:" + std::to_string(tag));
        return true;
    }
    bool ReleaseExifInfoBuffer(void* pBuffer) override
    {
        PlgTestCall call;
        Note("release");
        return pBuffer == &m_exif;
    }
    bool SaveImage(DWORD dwFormatID, const char* lpszPath, const BITMAPINFO*, void* const*,
                   DWORD dwOption, int, void*, DWORD dwFlags, PLGPROGRESSPROC, LONG_PTR) override
    {
        PlgTestCall call;
        // For example "xa:save:11:X:\out.two:598:0" for id 11, option 598 and flags 0.
        Note("save:" + std::to_string(dwFormatID) + ":" + lpszPath + ":" + std::to_string(dwOption) +
             ":" + std::to_string(dwFlags));
        return true;
    }

private:
    int m_exif = 0;
};

#if defined(TEST_WRONG)
// An import object whose GetInstance still reports the export type. Its Init leaves a note, so a
// test can tell that it was never called.
class CTestWrong : public CPImgImpBase {
public:
    bool Init(const PLG_CLIENTINFO*) override
    {
        Note("init");
        return true;
    }
};
static CTestWrong s_plugin;
#else
static CTestExpPlugin s_plugin;
#endif

// Hands out the module's static object. The caller must not delete it, and the pointer dies with
// the module.
extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* pType)
{
    *pType = PLGTYPE_IMAGEEXPORT;
    return &s_plugin;
}
