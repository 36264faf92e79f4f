// A movie import plug-in for the tests: takes "*.tsm" files, 4 s long; its
// play position and volume are kept per handle.
#include <plghub1.h>
#include "plgtestlog.h"

// The state behind a movie handle: OpenMovie allocates one and CloseMovie deletes it, so each open
// clip has its own position.
struct TestMovie {
    DWORD dwPosition = 0;
    int nVolume = 100;
};

static bool IsMovie(const char* lpszPath)
{
    // A null path counts as length 0. The test for four characters comes first, since a shorter
    // path would put the pointer before its start; letter case does not matter.
    size_t n = lpszPath ? strlen(lpszPath) : 0;
    return n >= 4 && lstrcmpiA(lpszPath + n - 4, ".tsm") == 0;
}

class CTestMovPlugin : public CPMovImpBase {
public:
    bool Init(const PLG_CLIENTINFO*) override
    {
        PlgTestCall call;
        PlgTestNote("mov:init");
        return true;
    }
    bool Exit() override
    {
        PlgTestCall call;
        PlgTestNote("mov:exit");
        return true;
    }
    bool GetSupportFormatInfo(int& nCount, void** ppRecords) override
    {
        PlgTestCall call;
        // Static, because the caller gets a pointer that is still read after the return. The first
        // field is the record's own size.
        static PLGMIP_FORMATINFO record = {
            sizeof(record), 3, "Test Movie", "TSM", "*.tsm", "MOVT", "video/x-tsm", {1, 0, 1}};
        nCount = 1;
        *ppRecords = &record;
        return true;
    }
    bool IsSupported(const char* lpszPath, const BYTE*, DWORD) override
    {
        PlgTestCall call;
        return IsMovie(lpszPath);
    }
    void* OpenMovie(const char* lpszPath, const BYTE*, DWORD) override
    {
        PlgTestCall call;
        // Just the path decides, so a clip given as a memory block without a path gets no handle.
        return IsMovie(lpszPath) ? new TestMovie : nullptr;
    }
    bool CloseMovie(void* hMovie) override
    {
        PlgTestCall call;
        delete static_cast<TestMovie*>(hMovie);
        return true;
    }
    bool GetMovieInfo(void*, PLGMIP_MOVIEINFO* pInfo) override
    {
        PlgTestCall call;
        *pInfo = {3, 4000, 25000, 64, 48, 24, KEM_EXIF_DATE_NONE, PLGMIP_TRACK_VIDEO};
        return true;
    }
    bool GetPlayPosition(void* hMovie, DWORD dwUnit, DWORD* pdwPosition) override
    {
        PlgTestCall call;
        *pdwPosition = dwUnit == PLGPOS_TIME ? static_cast<TestMovie*>(hMovie)->dwPosition : 0;
        return true;
    }
    bool SetPlayPosition(void* hMovie, DWORD dwUnit, DWORD dwValue) override
    {
        PlgTestCall call;
        // A value of 4000 is still accepted and 4001 is refused, with the stored position left as
        // it was.
        if (dwUnit != PLGPOS_TIME || dwValue > 4000)
            return false;
        static_cast<TestMovie*>(hMovie)->dwPosition = dwValue;
        return true;
    }
};

static CTestMovPlugin s_plugin;

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* pType)
{
    *pType = PLGTYPE_MOVIEIMPORT;
    return &s_plugin;
}
