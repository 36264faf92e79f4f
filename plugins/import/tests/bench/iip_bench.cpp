// Benchmark program (not a test): fast thumbnails of camera JPEGs through
// the picture import plug-ins, as the catalogue asks for them.
//
// usage: iip_bench.exe FOLDER [SIZE]
// Every "*.jpg" of FOLDER\with_thumb and FOLDER\without_thumb is opened,
// asked for a SIZE x SIZE*3/4 fast thumbnail (160 x 120 by default) and
// closed: once through the import manager (which hands JPEGs to the tag
// library's plug-in) and once through IIP_Standard itself. The time per
// file of each pass is printed; run_bench.sh runs the outside tools on the
// same files beside it.
#include <plghub1.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

double Now()
{
    static LARGE_INTEGER f = {};
    if (!f.QuadPart)
        QueryPerformanceFrequency(&f);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / f.QuadPart;
}

std::vector<std::string> Files(const std::string& folder)
{
    std::vector<std::string> out;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*.jpg").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return out;
    do
        out.push_back(folder + "\\" + fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return out;
}

CPImgImpBase* Standard()
{
    HMODULE module = GetModuleHandleA("IIP_Standard.kpl");
    PLGGETINSTANCEPROC get = module ? (PLGGETINSTANCEPROC)(void*)GetProcAddress(module, PLG_GETINSTANCE_NAME) : NULL;
    PLG_PLGTYPE type;
    return get ? static_cast<CPImgImpBase*>(get(&type)) : NULL;
}

struct Result {
    double msPerFile;
    int done;
    long width, height;
};

template <typename OPEN, typename FAST, typename CLOSE>
Result Pass(const std::vector<std::string>& files, int cx, int cy, OPEN open, FAST fast, CLOSE close)
{
    Result r = {0, 0, 0, 0};
    double start = Now();
    for (const std::string& f : files) {
        void* h = open(f.c_str());
        if (!h)
            continue;
        HGLOBAL packed = fast(h, cx, cy);
        if (packed) {
            const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)packed;
            r.width = bih->biWidth;
            r.height = bih->biHeight;
            ++r.done;
            GlobalFree(packed);
        }
        close(h);
    }
    r.msPerFile = files.empty() ? 0 : (Now() - start) * 1000.0 / files.size();
    return r;
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: iip_bench FOLDER [SIZE]\n");
        return 2;
    }
    int cx = argc > 2 ? atoi(argv[2]) : 160, cy = cx * 3 / 4;
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    sv->InitPluginManager();
    CMediaImportPlgMgr* m = sv->GetMediaImportPlgMgrPtr(INFINITE);
    CPImgImpBase* standard = Standard();
    if (!m || !standard) {
        fprintf(stderr, "the import plug-ins are not loaded\n");
        return 1;
    }
    for (const char* set : {"with_thumb", "without_thumb"}) {
        std::vector<std::string> files = Files(std::string(argv[1]) + "\\" + set);
        // One untimed pass brings the files into the system's cache.
        Pass(files, cx, cy, [&](const char* p) { return m->OpenImage(p, NULL, 0); },
             [&](void* h, int x, int y) { return m->GetImageThumbnailFast(h, x, y); },
             [&](void* h) { m->CloseImage(h); });
        Result viaManager = Pass(files, cx, cy, [&](const char* p) { return m->OpenImage(p, NULL, 0); },
                                 [&](void* h, int x, int y) { return m->GetImageThumbnailFast(h, x, y); },
                                 [&](void* h) { m->CloseImage(h); });
        Result viaStandard = Pass(files, cx, cy, [&](const char* p) { return standard->OpenImage(p, NULL, 0); },
                                  [&](void* h, int x, int y) { return standard->GetThumbnailFast(h, x, y); },
                                  [&](void* h) { standard->CloseImage(h); });
        printf("%-14s %5zu files  import manager (IIP_Standard2): %7.3f ms/file (%d made, %ldx%ld)\n", set,
               files.size(), viaManager.msPerFile, viaManager.done, viaManager.width, viaManager.height);
        printf("%-14s %5zu files  IIP_Standard:                   %7.3f ms/file (%d made, %ldx%ld)\n", set,
               files.size(), viaStandard.msPerFile, viaStandard.done, viaStandard.width, viaStandard.height);
    }
    sv->Release();
    return 0;
}
