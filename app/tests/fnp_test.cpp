// Function plug-ins that the launcher tests load from the test folder's
// "Plugins":
//   FNP_TEST_SET 1   1900 browse and 1001 photo print open a frame; 1500
//                    e-mail opens nothing; 7777 has no launcher row
//   FNP_TEST_SET 2   1700 slide show opens a frame; 1102 card transfer
//                    fails to create its frame
// Each frame is a plain CKemFnpFrameWnd titled with the command's long name.
// Each command sets FNP_TEST_MEDIA_READY to 1 when the media import manager
// was ready as it ran (it would be loaded on the command's own threads
// otherwise), else 0.
#include <kemuifrw.h>
#include <plghub1.h>
#include <plghub2.h>

namespace {

struct Command {
    int id;
    const char* name;
    const char* title;
    bool opens;
};

#if FNP_TEST_SET == 1
const Command kCommands[] = {
    {1900, "Browse", "Test browser", true},
    {1001, "Photo print", "Test photo print", true},
    {1500, "E-mail", "Test mail", false},
    {7777, "Nowhere", "Test nowhere", true},
};
#else
const Command kCommands[] = {
    {1700, "Slide show", "Test slide show", true},
    {1102, "From card", "Test card", true},
};
#endif
const int kCount = sizeof kCommands / sizeof kCommands[0];

// A frame whose window cannot be made.
struct BrokenFrame : CKemFnpFrameWnd {
    BOOL PreCreateWindow(CREATESTRUCT&) override { return FALSE; }
};

class CLaunchTestPlugin : public CPFncBase {
public:
    bool Init(const PLG_CLIENTINFO*, const PLGFNC_CLIENTMGRPTR*, const PLGFNC_CLIENTFUNCPTR*) override
    {
        return true;
    }
    bool Exit() override { return true; }
    bool GetPluginInfo(PLG_PLGINFO* pInfo) override
    {
        *pInfo = {{1, 1, 1}, "Launcher test commands", "Test maker", nullptr};
        return true;
    }
    bool GetCommandInfoList(int* pnCount, PLGFNC_COMMANDINFO** ppList) override
    {
        static PLGFNC_COMMANDINFO list[kCount];
        for (int i = 0; i < kCount; ++i)
            list[i] = {i, kCommands[i].id, PLGFNC_GROUP_NONE, kCommands[i].name, kCommands[i].title, nullptr,
                       "KEMUIB_TOOLMENU", 24, 0, 0};
        *pnCount = kCount;
        *ppList = list;
        return true;
    }
    bool ExecuteCommand(HWND hHost, int nIndex, int, const char**, DWORD) override
    {
        CPlgSupervisor* supervisor = CPlgSupervisor::GetInstance();
        bool ready = supervisor && supervisor->GetMediaImportPlgMgrPtr(0) != nullptr;
        if (supervisor)
            supervisor->Release();
        SetEnvironmentVariableA("FNP_TEST_MEDIA_READY", ready ? "1" : "0");
        if (nIndex < 0 || nIndex >= kCount || !kCommands[nIndex].opens)
            return false;
        CKemFnpFrameWnd* frame = kCommands[nIndex].id == 1102 ? new BrokenFrame : new CKemFnpFrameWnd;
        // A frame that fails deletes itself.
        return frame->CreateFnpWnd(kCommands[nIndex].title, hHost) != FALSE;
    }
};

CLaunchTestPlugin s_plugin;

}  // namespace

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* pType)
{
    *pType = PLGTYPE_FUNCTION;
    return &s_plugin;
}
