// Timing of the album views at the sizes users have (not a test): a tree of
// 40 groups with 50 albums each and a calendar of three years with a day
// album every other day, each holding 60 files. Prints, in milliseconds:
// reading all group and album types, the album control's refresh with the
// current album placed, a paint of the control, and marking the days of a
// month. Before that, the day albums of a dated import of 300 pictures (84
// days of one year, each asked for once as the transfer does) into an
// empty calendar and again into the same one, five times over (best and
// median). The tree is left in place (its path printed last) so that an
// outside tool can read the same information files in the same run; run
// with "--clean <path>" to remove it, or with "--import" to time the
// dated import alone.
#include "../tests/album_env.h"
#include <kemuifrw.h>
#include <kemlwapi.h>
#include <plghub1.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double Ms(LARGE_INTEGER a, LARGE_INTEGER b)
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return (b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart;
}

LARGE_INTEGER Now()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t;
}

void Touch(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
}

// The day albums of 300 pictures dated as the transfer benchmark's card
// (make_camera.py): each day's album asked for once, as a transfer does.
double DatedImport(const CString& calendar, int* days)
{
    bool seen[13][32] = {};
    *days = 0;
    LARGE_INTEGER t0 = Now();
    for (int n = 1; n <= 300; ++n) {
        int m = 1 + n % 12, d = 1 + n % 28;
        if (seen[m][d])
            continue;
        seen[m][d] = true;
        CString day;
        if (KemCreateCalendarAlbum(calendar, 2024, m, d, day))
            ++*days;
    }
    return Ms(t0, Now());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && !strcmp(argv[1], "--clean")) {
        AlbumEnv::RemoveTree(argv[2]);
        return 0;
    }
    // A private user whose album root lies in a scratch folder.
    AlbumEnv env;
    env.Open();
    const int groups = 40, albums = 50, files = 60;
    CString root;
    KemGetFolderPath(KEM_FOLDER_ALBUMS, root);
    CString calendar;
    KemGetFolderPath(KEM_FOLDER_CALENDAR, calendar);
    std::string base = (LPCSTR)root;
    std::vector<double> first, again;
    int made = 0;
    for (int round = 0; round < 5; ++round) {
        CString import;
        import.Format("%s\\Import%d", env.scratch.c_str(), round);
        CreateDirectoryA(import, nullptr);
        first.push_back(DatedImport(import, &made));
        again.push_back(DatedImport(import, &made));
    }
    for (auto* times : {&first, &again}) {
        std::sort(times->begin(), times->end());
        printf("day albums of a dated import %s: %d, best %.1f ms (%.2f ms each), median %.1f ms\n",
               times == &first ? "into an empty calendar" : "again", made, (*times)[0], (*times)[0] / made,
               (*times)[2]);
    }
    if (argc == 2 && !strcmp(argv[1], "--import")) {
        env.Close();
        return 0;
    }
    CreateDirectoryA(base.c_str(), nullptr);
    CreateDirectoryA(calendar, nullptr);
    LARGE_INTEGER t0 = Now();
    for (int g = 0; g < groups; ++g) {
        std::string gp = base + "\\Group " + std::to_string(g);
        CreateDirectoryA(gp.c_str(), nullptr);
        KemSetAlbumType(gp.c_str(), 1);
        for (int a = 0; a < albums; ++a) {
            std::string ap = gp + "\\Album " + std::to_string(a);
            CreateDirectoryA(ap.c_str(), nullptr);
            KemSetAlbumType(ap.c_str(), 2);
        }
    }
    for (int y = 2001; y <= 2003; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 28; d += 2) {
                CString day;
                KemCreateCalendarAlbum(calendar, y, m, d, day);
                for (int f = 0; f < files; ++f)
                    Touch(std::string((LPCSTR)day) + "\\IMG_" + std::to_string(f) + (f == files - 1 ? ".tsa" : ".txt"));
            }
    LARGE_INTEGER t1 = Now();
    printf("built tree: %.0f ms\n", Ms(t0, t1));
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    sv->InitPluginManager();
    sv->GetMediaImportPlgMgrPtr(INFINITE);

    t0 = Now();
    int count = 0;
    CStringArray names, inner;
    KemListAlbumFolders(root, 1, names);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        KemListAlbumFolders(root + "\\" + names[i], 2, inner);
        count += (int)inner.GetSize();
    }
    t1 = Now();
    printf("types of %d groups and %d albums: %.1f ms\n", (int)names.GetSize(), count, Ms(t0, t1));

    KemSetAlbumType(calendar, 3);
    KemSetRegValue(HKEY_CURRENT_USER, KEM_REGISTRY_KEY "\\Album", "CurrentAlbum",
                   (base + "\\Group 20\\Album 25").c_str());
    CWnd frame;
    frame.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 320, 700),
                   nullptr, 0);
    CKemAlbumCtrl ctrl;
    ctrl.CreateKem(CRect(0, 0, 300, 660), &frame, 1, WS_CHILD | WS_VISIBLE);
    t0 = Now();
    ctrl.Refresh(FALSE);
    ctrl.SetAlbumFolder();
    t1 = Now();
    printf("album control refresh and current album: %.1f ms\n", Ms(t0, t1));
    t0 = Now();
    ctrl.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    t1 = Now();
    printf("album control paint: %.1f ms\n", Ms(t0, t1));
    int days[32];
    t0 = Now();
    KemMarkCalendarDays(calendar, 2002, 6, days, 1000);
    t1 = Now();
    int marked = 0;
    for (int d = 1; d <= 31; ++d)
        marked += days[d];
    printf("marking a month (%d days of %d files): %.1f ms\n", marked, files, Ms(t0, t1));
    ctrl.DestroyWindow();
    frame.DestroyWindow();
    sv->Release();
    // The tree stays for the outside tool; "--clean" removes it.
    std::string tree = env.scratch;
    env.scratch = "";
    env.Close();
    printf("tree: %s\n", tree.c_str());
    return 0;
}
