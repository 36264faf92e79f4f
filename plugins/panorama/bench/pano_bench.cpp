// Times the panorama's two long jobs (not a test; run_bench.sh runs it
// beside the outside tools):
//   pano_bench save <set folder> <out.bmp>   a free stitch of the set's
//       shots in cylindrical mode, then Save at Large as a bitmap; prints
//       the seconds of the save alone
//   pano_bench vr <picture.bmp> <out.mov>    MakeVR of a turned panorama
#include <panorama.h>
#include <plghub1.h>
#include <vrmaker.h>
#include "../tests/exportformat.h"
#include <stdio.h>
#include <string.h>
#include <fstream>
#include <sstream>
#include <string>

namespace {

double Now()
{
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return (double)t.QuadPart / f.QuadPart;
}

int Answer(CWnd*, const char* text, UINT)
{
    fprintf(stderr, "message: %s\n", text);
    return IDOK;
}

int Save(const std::string& folder, const char* out)
{
    std::ifstream in(folder + "\\set.txt");
    std::string line, key;
    double focal = 35;
    CStringArray files;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        l >> key;
        if (key == "focal")
            l >> focal;
        else if (key == "shot") {
            std::string file;
            l >> file;
            files.Add((folder + "\\" + file).c_str());
        }
    }
    if (files.GetSize() == 0)
        return 1;
    SetPanoMessageBox(&Answer);
    CFreeStitchCanvas* canvas = new CFreeStitchCanvas;
    canvas->m_pause = [](DWORD) {};
    canvas->m_dFocalLength = focal;
    canvas->m_nMouseMode = CANVAS_MODE_MOVE;
    double t0 = Now();
    canvas->AddFiles(files, 1, 1);
    // Roughly in a row, as a user would lay them out.
    int i = 0;
    for (POSITION pos = canvas->m_pList->GetTailPosition(); pos; ++i) {
        CSthImgComponent& c = canvas->m_pList->GetPrev(pos);
        c.SetPosition(CSthPoint(i * c.GetImage()->GetWidth() * 3 / 5, 0));
    }
    double t1 = Now();
    canvas->Stitch(STITCH_MODE_CYLINDRICAL);
    double t2 = Now();
    canvas->SaveTo(PANO_SIZE_LARGE, out, ExportFormat("bmp"), 97);
    double t3 = Now();
    BOOL saved = !canvas->m_bUnsaved;
    printf("add %.3f s, stitch %.3f s, save at Large %.3f s (%s)\n", t1 - t0, t2 - t1, t3 - t2,
           saved ? "written" : "FAILED");
    canvas->RemoveAll();
    delete canvas;
    return saved ? 0 : 1;
}

int Vr(const char* picture, const char* out)
{
    double t0 = Now();
    int r = MakeVR(out, picture, nullptr);
    printf("MakeVR %.3f s (result %d)\n", Now() - t0, r);
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && strcmp(argv[1], "save") == 0)
        return Save(argv[2], argv[3]);
    if (argc == 4 && strcmp(argv[1], "vr") == 0)
        return Vr(argv[2], argv[3]);
    fprintf(stderr, "usage: pano_bench save <set folder> <out.bmp> | vr <picture.bmp> <out.mov>\n");
    return 2;
}
