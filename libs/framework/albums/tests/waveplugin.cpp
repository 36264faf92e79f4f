// A sound import plug-in for the album tests: takes "*.wav" files, so that
// a picture ("*.tsa", taken by the test picture plug-ins) has a linked sound.
#include <plghub1.h>
#include <cstring>

namespace {

bool IsWave(const char* path)
{
    size_t n = path ? strlen(path) : 0;
    return n >= 4 && lstrcmpiA(path + n - 4, ".wav") == 0;
}

class CWavePlugin : public CPSndImpBase {
public:
    bool Init(const PLG_CLIENTINFO*) override { return true; }
    bool Exit() override { return true; }
    bool GetSupportFormatInfo(int& count, void** records) override
    {
        static PLGSIP_FORMATINFO record = {sizeof(record), 5, "Test Wave", "WAV", "*.wav", "WAV", "audio/wav", 0};
        count = 1;
        *records = &record;
        return true;
    }
    bool IsSupported(const char* path, const BYTE*, DWORD) override { return IsWave(path); }
    void* OpenSound(const char* path, const BYTE*, DWORD) override { return IsWave(path) ? this : nullptr; }
    bool CloseSound(void*) override { return true; }
};

CWavePlugin s_plugin;

} // namespace

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type)
{
    *type = PLGTYPE_SOUNDIMPORT;
    return &s_plugin;
}
