// Times the backup engine on a tree of albums: counting (collecting with
// the import plug-ins' kinds and the records of earlier backups), the whole
// backup into a folder, and a second one of the differences only. Each
// figure is printed on a line of its own; the copy runs include the half
// second the engine waits before it closes its progress dialog.
// usage: backup_bench.exe count ROOT
//        backup_bench.exe backup ROOT BASE VOLUME [differences]
// (run from a folder whose Plugins hold the import plug-ins)
#include "engine.h"
#include <kemuifrw/albummodel.h>
#include <stdio.h>
#include <string.h>

namespace {

struct Owner : CBackupEngineOwner {
    CWnd wnd;
    Owner() { wnd.CreateEx(0, AfxRegisterWndClass(0), "backup", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
    CWnd* GetOwnerWnd() override { return &wnd; }
    BOOL IsStopped() override { return FALSE; }
};

int Answer(CWnd*, const char* text, UINT)
{
    fprintf(stderr, "message: %s\n", text);
    return IDCANCEL;
}

long long Ms(const LARGE_INTEGER& t0, const LARGE_INTEGER& t1)
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return (t1.QuadPart - t0.QuadPart) * 1000 / f.QuadPart;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (strcmp(argv[1], "backup") == 0 && argc < 5)) {
        fprintf(stderr, "usage: backup_bench.exe count ROOT | backup ROOT BASE VOLUME [differences]\n");
        return 2;
    }
    SetBackupMessageBox(Answer);
    Owner owner;
    CBackupEngine engine(&owner);
    CString root = argv[2];
    bool differences = argc > 5 && strcmp(argv[5], "differences") == 0;
    engine.SetDifferencesOnly(differences);
    LARGE_INTEGER t0, t1, t2;
    QueryPerformanceCounter(&t0);
    BOOL collected = engine.AddFolder(root, FALSE);
    QueryPerformanceCounter(&t1);
    printf("counting %d files (%d to copy): %lld ms\n", (int)engine.GetItems().size(), engine.GetCopyCount(),
           Ms(t0, t1));
    if (!collected)
        return 1;
    if (strcmp(argv[1], "count") == 0)
        return 0;
    int volume = atoi(argv[4]);
    int copies = engine.GetCopyCount();
    BOOL copied = engine.CopyFiles(root, argv[3], &volume);
    QueryPerformanceCounter(&t2);
    printf("%s of %d files: %lld ms (with counting %lld ms)\n", differences ? "differences only" : "backup", copies,
           Ms(t1, t2), Ms(t0, t2));
    return copied ? 0 : 1;
}
