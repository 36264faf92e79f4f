// The slide show's plug-in object: one command, "Slide Show" (1700),
// opening the slide show frame with the files it is given.
#include "slideshow.h"
#include <plgfnc.h>
#include <plghub1.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <kemuifrw/global.h>
#include <fnputil.h>
#include "../common/fnpmodule.h"
#include "../common/fnpplugin.h"

namespace {

// Puts one command into the host's list and, when it runs, opens a slide show frame and hands it
// the given files one by one. The supervisor and its import and export managers are fetched once,
// by the command or by the manager functions further down, whichever comes first, and kept in
// these three pointers. Exit releases them, ends the movie library if it was started and empties
// the work folder. The managers are reached through the supervisor, so the three pointers are set
// and cleared together.
CPlgSupervisor* s_supervisor;
CMediaImportPlgMgr* s_import;
CMediaExportPlgMgr* s_export;

class CSlidePlayFncPlugin : public CFnpPluginObject {
public:
    CSlidePlayFncPlugin() : m_bMovie(false) {}

    bool Init(const PLG_CLIENTINFO*, const PLGFNC_CLIENTMGRPTR*, const PLGFNC_CLIENTFUNCPTR*) override
    {
        InitPluginInfo(SlideInstance(), "Function Plug-in");
        BuildCommandInfoList();
        m_bMovie = false;
        return true;
    }
    bool Exit() override
    {
        FreeCommands();
        // The managers are dropped with the supervisor they came from, so a later call fetches all
        // three anew instead of using stale pointers.
        if (s_supervisor) {
            s_supervisor->Release();
            s_supervisor = nullptr;
            s_import = nullptr;
            s_export = nullptr;
        }
        // Terminate is called only to match an initialisation that succeeded.
        if (m_bMovie) {
            KemMovieTerminate();
            m_bMovie = false;
        }
        DeleteSlideshowWorkFolder();
        return true;
    }
    bool ExecuteCommand(HWND host, int, int argc, const char** argv, DWORD) override
    {
        // Skipped when SlideImportMgr has already fetched the supervisor; both places fill the
        // same pointers.
        if (!s_supervisor) {
            s_supervisor = CPlgSupervisor::GetInstance();
            if (!s_supervisor)
                return false;
            s_supervisor->InitPluginManager();
            s_import = s_supervisor->GetMediaImportPlgMgrPtr(INFINITE);
            s_export = s_supervisor->GetMediaExportPlgMgrPtr(INFINITE);
        }
        // A result of 0 counts as success. A failure does not stop the command, and the next run
        // tries again.
        if (!m_bMovie && KemMovieInitialize() == 0)
            m_bMovie = true;
        CMainFrame* frame = new CMainFrame;
        // A frame whose window cannot be made deletes itself.
        if (!frame->CreateFnpWnd(m_strName, host))
            return false;
        CStoryboardCtrl* board = frame->GetStoryboard();
        if (!board)
            return false;
        HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        bool told = false;
        // With no arguments, or a null argv, the frame simply opens without slides.
        for (int i = 0; i < argc && argv; ++i) {
            if (!argv[i])
                continue;
            frame->UpdateWindow();
            DWORD kind = s_import ? s_import->IsSupported(7, argv[i], nullptr, 0) : 0;
            // Only the answers 1 and 2 make a slide. Without an import manager the answer is 0, so
            // the file is refused.
            if (kind == 1 || kind == 2) {
                if (!board->AddSlide(argv[i])) {
                    // A cancelled file is skipped and the loop goes on, while another failure ends
                    // it after a message. The error is read straight after AddSlide, before
                    // another call can change it.
                    if (::GetLastError() == ERROR_CANCELLED)
                        continue;
                    KemMessageBox(frame, SlideText(10083), nullptr, MB_ICONEXCLAMATION);
                    break;
                }
            } else if (!told) {
                // One message serves the whole run, however many files are refused.
                told = true;
                KemMessageBox(frame, SlideText(10032), nullptr, MB_ICONINFORMATION);
            }
        }
        ::SetCursor(old);
        return true;
    }

private:
    CString m_strName;
    bool m_bMovie;

    void BuildCommandInfoList() override
    {
        // Loaded before the record below is built, because the record points into this string.
        m_strName = SlideText(20510);
        const PLGFNC_COMMANDINFO command = {0, 1700, PLGFNC_GROUP_CREATE, m_strName, m_strName,
                                            nullptr, "KEMUIB_TOOLMENU", 0, 14, 0};
        SetCommands(&command, 1);
    }
};

CSlidePlayFncPlugin s_plugin;

} // namespace

CString SlideText(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

CMediaImportPlgMgr* SlideImportMgr()
{
    // If the supervisor is there but gave no import manager, it is not asked again until Exit has
    // cleared it.
    if (!s_import && !s_supervisor) {
        s_supervisor = CPlgSupervisor::GetInstance();
        if (s_supervisor) {
            s_supervisor->InitPluginManager();
            s_import = s_supervisor->GetMediaImportPlgMgrPtr(INFINITE);
            s_export = s_supervisor->GetMediaExportPlgMgrPtr(INFINITE);
        }
    }
    return s_import;
}

CMediaExportPlgMgr* SlideExportMgr()
{
    // Called for its side effect: it fills s_export along with s_import.
    SlideImportMgr();
    return s_export;
}

int GetSlideshowWorkFolder(CString& path)
{
    CString work = GetWorkFolder();
    if (work.IsEmpty())
        return 0;
    // Joined without a separator, so the work folder's path has to end with a backslash.
    path = work + "Slideshow";
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES && !::CreateDirectoryA(path, nullptr))
        return 0;
    return 1;
}

// Deletes the files directly inside the folder, then the folder itself. A subfolder is left alone,
// and then the folder stays too, since only an empty one can be removed. The result is 0 only when
// there is no work folder.
int DeleteSlideshowWorkFolder()
{
    CString work = GetWorkFolder();
    if (work.IsEmpty())
        return 0;
    CString folder = work + "Slideshow";
    WIN32_FIND_DATAA fd;
    HANDLE find = ::FindFirstFileA(folder + "\\*", &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ::DeleteFileA(folder + "\\" + fd.cFileName);
        } while (::FindNextFileA(find, &fd));
        ::FindClose(find);
    }
    ::RemoveDirectoryA(folder);
    return 1;
}

FNP_IMPLEMENT_MODULE(s_plugin, SlideInstance)
