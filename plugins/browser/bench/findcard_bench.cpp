// Benchmark program (not a test) of the file search and the copy to card.
//   findcard_bench find <folder> <comment part>   searches the folder tree
//       for pictures whose user comment holds the part; prints the time and
//       the number found
//   findcard_bench card <folder> <card root> <w> <h>   copies every JPEG of
//       the folder onto the card at that size; prints the time
// run_findcard_bench.sh runs both beside outside tools doing the same work.
#include "cardcopy.h"
#include <plghub1.h>
#include <shlobj.h>
#include <stdio.h>
#include <stdlib.h>
#include <vector>
#include "bench_util.h"

namespace {

int Find(const char* folder, const char* comment)
{
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr);
    CBrowserCatalogCtrl catalog;
    if (!catalog.CreateKem(CRect(0, 0, 400, 300), &host, 1, WS_CHILD | WS_VISIBLE))
        return 1;
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, folder, -1, wide, MAX_PATH);
    LPITEMIDLIST* folders = new LPITEMIDLIST[1];
    if (FAILED(SHParseDisplayName(wide, nullptr, &folders[0], 0, nullptr))) {
        fprintf(stderr, "no folder %s\n", folder);
        return 1;
    }
    // The plug-ins are loaded before the clock starts, as in the program.
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    sv->InitPluginManager();
    sv->GetMediaImportPlgMgrPtr(INFINITE);
    catalog.m_dwSearchKinds = PLGMEDIA_IMAGE | PLGMEDIA_MOVIE | PLGMEDIA_SOUND;
    catalog.m_strComment = comment;
    double start = Now();
    catalog.StartSearch(folders, 1);
    while (catalog.IsSearching()) {
        Pump();
        Sleep(1);
    }
    double took = Now() - start;
    CKemThumbnailCatalogCtrl::CStoreArray* records = catalog.GetDataStore()->GetData();
    INT_PTR found = records->GetSize();
    catalog.GetDataStore()->Release();
    printf("search by comment: %.0f ms, %d found\n", took, (int)found);
    catalog.DestroyWindow();
    sv->Release();
    return 0;
}

int Card(const char* folder, const char* root, int w, int h)
{
    std::vector<CardItem> items;
    WIN32_FIND_DATAA f;
    HANDLE find = FindFirstFileA((CString(folder) + "\\*.JPG"), &f);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            CardItem item;
            item.path = CString(folder) + "\\" + f.cFileName;
            items.push_back(item);
        } while (FindNextFileA(find, &f));
        FindClose(find);
    }
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    sv->InitPluginManager();
    sv->GetMediaExportPlgMgrPtr(INFINITE);
    SYSTEMTIME today;
    GetLocalTime(&today);
    CString error;
    double start = Now();
    BOOL ok = CopyPicturesToCard(items, root, w, h, today, nullptr, error);
    double took = Now() - start;
    printf("copy to card: %d pictures at %d x %d in %.0f ms (%.0f ms each)%s%s\n", (int)items.size(), w, h, took,
           items.empty() ? 0.0 : took / items.size(), ok ? "" : ", failed: ", ok ? "" : (LPCSTR)error);
    sv->Release();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && strcmp(argv[1], "find") == 0)
        return Find(argv[2], argv[3]);
    if (argc >= 6 && strcmp(argv[1], "card") == 0)
        return Card(argv[2], argv[3], atoi(argv[4]), atoi(argv[5]));
    fprintf(stderr, "usage: findcard_bench find <folder> <comment> | card <folder> <root> <w> <h>\n");
    return 2;
}
