// The application object: the whole program runs inside its
// initialisation, from the single-instance check through the launcher's
// modal loop to the shut-down, and then ends.
#include "launcher.h"
#include <classlib/winmain.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemmovie.h>

namespace {

CLauncherApp s_app;

// Status texts handed to the splash before the step they name; the splash
// only repaints.
const char kStatusQuickTime[] = "QuickTimerのバージョンチェック中";
const char kStatusFirstStart[] = "初回起動処理中";
const char kStatusMedia[] = "メディアプラグインマネージャの初期化中";
const char kStatusFunctions[] = "ファンクションプラグインマネージャの初期化中";
const char kStatusWork[] = "テンポラリファイルの削除中";
const char kStatusMenu[] = "メニューの初期化中";

DWORD Setting(const CString& key, const char* name)
{
    DWORD value = 0;
    KemGetRegValue(HKEY_CURRENT_USER, key, name, &value);
    return value;
}

void Status(CWnd* splash, const char* text)
{
    if (splash && ::IsWindow(splash->m_hWnd))
        ((CKemAboutWnd*)splash)->SetStatusText(text);
}

}  // namespace

CLauncherApp::CLauncherApp() : m_hMutex(nullptr)
{
}

BOOL CLauncherApp::InitInstance()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    if (Setting(key, "AllowMultipleInstance") == 0 && CheckSingleInstance(&m_hMutex))
        return FALSE;

    if (!KemGlossInit())
        KemMessageBox(nullptr, "Error occurred in glossary management object.", nullptr, MB_OK | MB_ICONEXCLAMATION);

    if (Setting(key, "BypassDllCheck") == 0 && !CheckNecessaryFiles()) {
        KemGlossExit();
        return FALSE;
    }

    CWnd* splash = CKemAboutWnd::CreateAboutWnd(nullptr);

    Status(splash, kStatusQuickTime);
    if (!CheckQuickTimeVersion(FALSE)) {
        if (splash && ::IsWindow(splash->m_hWnd))
            splash->SendMessage(WM_CLOSE);
        MessageBeep(MB_ICONHAND);
        CString text;
        KemGetString(10171, text);
        KemMessageBox(nullptr, text, nullptr, MB_ICONHAND);
        KemGlossExit();
        return FALSE;
    }

    Status(splash, kStatusFirstStart);
    KemInitializeLM4();

    // The supervisor is held from here; its media plug-ins load once the
    // launcher has painted, or at a first use before that (a start command).
    Status(splash, kStatusMedia);
    CPlgSupervisor* supervisor = CPlgSupervisor::GetInstance();

    Status(splash, kStatusFunctions);
    CFunctionPlgMgr* functions = CreateFunctionPlgMgr();

    Status(splash, kStatusWork);
    DeleteWorkFolder();

    CLauncherCommandLineInfo commandLine;
    ParseCommandLine(commandLine);

    Status(splash, kStatusMenu);
    {
        CLauncherDlg launcher(functions, splash);
        m_pMainWnd = &launcher;
        launcher.DoModal();
        m_pMainWnd = nullptr;
    }

    DeleteWorkFolder();
    supervisor->Release();
    KemMovieTerminate();
    KemGlossExit();
    if (m_hMutex) {
        CloseHandle(m_hMutex);
        m_hMutex = nullptr;
    }
    return FALSE;
}
