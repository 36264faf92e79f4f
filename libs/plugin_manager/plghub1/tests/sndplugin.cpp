// A sound import plug-in for the tests: takes "*.tss" files; Play and Stop
// change the status that GetStatus reports.
#include <plghub1.h>
#include "plgtestlog.h"

// One is allocated for each opened sound and deleted by CloseSound; it starts as not playing.
struct TestSound {
    DWORD dwPlaying = 0;
};

static bool IsSound(const char* lpszPath)
{
    // A null path gets length 0 and fails the length test, which also keeps the pointer to the
    // last four characters inside the string.
    size_t n = lpszPath ? strlen(lpszPath) : 0;
    return n >= 4 && lstrcmpiA(lpszPath + n - 4, ".tss") == 0;
}

class CTestSndPlugin : public CPSndImpBase {
public:
    bool Init(const PLG_CLIENTINFO*) override
    {
        // Lives until the method returns, so the whole operation counts as running, whichever way
        // it ends.
        PlgTestCall call;
        PlgTestNote("snd:init");
        return true;
    }
    bool Exit() override
    {
        PlgTestCall call;
        PlgTestNote("snd:exit");
        return true;
    }
    bool GetSupportFormatInfo(int& nCount, void** ppRecords) override
    {
        PlgTestCall call;
        // The caller is handed the address of this record, so it must outlast the call.
        static PLGSIP_FORMATINFO record = {sizeof(record), 5, "Test Sound", "TSS", "*.tss", "TSS", "audio/x-tss", 0};
        nCount = 1;
        *ppRecords = &record;
        return true;
    }
    bool IsSupported(const char* lpszPath, const BYTE*, DWORD) override
    {
        PlgTestCall call;
        return IsSound(lpszPath);
    }
    void* OpenSound(const char* lpszPath, const BYTE*, DWORD) override
    {
        PlgTestCall call;
        return IsSound(lpszPath) ? new TestSound : nullptr;
    }
    bool CloseSound(void* hSound) override
    {
        PlgTestCall call;
        delete static_cast<TestSound*>(hSound);
        return true;
    }
    bool GetSoundInfo(void*, PLGSIP_SOUNDINFO* pInfo) override
    {
        PlgTestCall call;
        *pInfo = {5, 1500, 16, 44100, 3, "title", nullptr, nullptr, nullptr, 0};
        return true;
    }
    bool Play(void* hSound, PLGPLAYPROC pfnPlay, LONG_PTR lUser) override
    {
        PlgTestCall call;
        static_cast<TestSound*>(hSound)->dwPlaying = 1;
        // The callback is optional. It runs once, before Play returns and while this operation
        // still counts as running, so a plug-in operation started from inside it would be logged
        // as an overlap.
        if (pfnPlay)
            pfnPlay(0, 1500, lUser);
        return true;
    }
    bool Stop(void* hSound) override
    {
        PlgTestCall call;
        // The handle stays open, so the sound can be played again.
        static_cast<TestSound*>(hSound)->dwPlaying = 0;
        return true;
    }
    bool GetStatus(void* hSound, PLGSIP_SOUNDSTATUS* pStatus) override
    {
        PlgTestCall call;
        pStatus->dwPlaying = static_cast<TestSound*>(hSound)->dwPlaying;
        return true;
    }
};

static CTestSndPlugin s_plugin;

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* pType)
{
    *pType = PLGTYPE_SOUNDIMPORT;
    return &s_plugin;
}
