// Benchmark program (not a test) of the HTML album, run by run_bench.sh:
//   webalbum_bench album FOLDER FILE...   the pictures added to a model and
//                                         the album written (turns, fits,
//                                         thumbnails, pages)
//   webalbum_bench drop FILE...           the files dropped on a canvas of
//                                         1600 x 1200 until every thumbnail
//                                         is drawn
//   webalbum_bench refresh ROUNDS         one Refresh of the four-page view
//                                         of 5 x 5 pages at 1600 x 1200
// Each prints its times in milliseconds.
#include <webalbumui.h>
#include <albumwriter.h>
#include <plghub1.h>

#include <stdio.h>
#include <string.h>
#include <string>

namespace {

// Tick count over frequency, scaled to milliseconds; as a double it keeps fractions of one. The
// start point is arbitrary, so just the difference of two calls means something.
double Now()
{
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return (double)t.QuadPart * 1000.0 / (double)f.QuadPart;
}

// Replaces the message box so that a run never waits for a click. The text goes to stderr, away
// from the times on stdout, and a question gets IDOK as its answer.
int Quiet(CWnd*, const char* text, UINT)
{
    fprintf(stderr, "message: %s\n", text);
    return IDOK;
}

// A popup without border or caption, so its client area is the full 1600 x 1200 and the canvas
// fits it exactly. It must be visible, or the canvas inside would have nothing to paint.
struct Parent : CWnd {
    Parent()
    {
        CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1600, 1200, nullptr, nullptr);
    }
};

int Album(int argc, char** argv)
{
    CWebAlbumModel model;
    LOGFONTA font = {};
    strcpy(font.lfFaceName, "Arial");
    model.Init("Bench", "Twelve megapixels", font);
    model.SetManagers(WebAlbumImportMgr(), WebAlbumExportMgr());
    model.SetResourceModule(GetModuleHandleA(nullptr));
    double t0 = Now();
    // Pictures start at argv[3], after the program, the mode and the folder. The first failure
    // ends the run, so a printed time covers the full set of files.
    for (int i = 3; i < argc; ++i)
        if (model.AddImageFile(argv[i], 0, FALSE) < 0) {
            fprintf(stderr, "not added: %s (%lu)\n", argv[i], GetLastError());
            return 1;
        }
    double t1 = Now();
    // Runs after t1 is taken, so clearing the folder counts towards the writing time.
    CWebAlbumWriter(nullptr, nullptr).DeleteAlbumFolder(argv[2]);
    if (!model.WriteAlbum(argv[2], nullptr, 0)) {
        fprintf(stderr, "not written (%lu)\n", GetLastError());
        return 1;
    }
    double t2 = Now();
    printf("add %d pictures: %.0f ms\nwrite the album: %.0f ms\ntotal: %.0f ms\n", argc - 3, t1 - t0, t2 - t1,
           t2 - t0);
    fflush(stdout);
    return 0;
}

int Drop(int argc, char** argv)
{
    Parent parent;
    CWebAlbumCanvas canvas;
    canvas.CreateCanvas(CRect(0, 0, 1600, 1200), &parent, 1, WS_CHILD | WS_VISIBLE);
    CStringArray files;
    for (int i = 2; i < argc; ++i)
        files.Add(argv[i]);
    double t0 = Now();
    // AddFiles ends in a Refresh that paints before it returns, so the interval includes the
    // drawing and its short pause.
    canvas.AddFiles(files, 0, FALSE, &parent);
    double t1 = Now();
    printf("drop %d pictures until drawn: %.0f ms (%.1f ms a picture), %d added\n", argc - 2, t1 - t0,
           (t1 - t0) / (argc - 2), canvas.GetImageCount());
    fflush(stdout);
    canvas.DestroyWindow();
    parent.DestroyWindow();
    return 0;
}

int Refresh(int rounds, const char* picture)
{
    Parent parent;
    CWebAlbumCanvas canvas;
    canvas.CreateCanvas(CRect(0, 0, 1600, 1200), &parent, 1, WS_CHILD | WS_VISIBLE);
    canvas.SetRows(5);
    canvas.SetColumns(5);
    // Four pages of 5 x 5 cells need 100 pictures; the same file goes into cells 0 to 99.
    for (int k = 0; k < 100; ++k)
        if (canvas.AddImageFile(picture, k, TRUE) < 0)
            return 1;
    // The selected page decides where a new view mode starts, so this makes the four-page view
    // begin at page 0.
    canvas.SelectPage(0);
    canvas.SetViewMode(2);
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        double t0 = Now();
        canvas.Refresh();
        double t = Now() - t0 - 10;   // less the pause after painting
        best = t < best ? t : best;
    }
    printf("Refresh of the four-page view of 5 x 5 pages at 1600 x 1200: %.1f ms (best of %d)\n", best, rounds);
    fflush(stdout);
    canvas.DestroyWindow();
    parent.DestroyWindow();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Creating a canvas registers an OLE drop target, which requires OLE to be initialised on this
    // thread first.
    OleInitialize(nullptr);
    SetWebAlbumMessageBox(&Quiet);
    // The argument counts guarantee at least one file, which Drop relies on when it divides by
    // argc - 2. Exit codes: 0 done, 1 failed, 2 wrong usage.
    if (argc >= 4 && strcmp(argv[1], "album") == 0)
        return Album(argc, argv);
    if (argc >= 3 && strcmp(argv[1], "drop") == 0)
        return Drop(argc, argv);
    if (argc >= 4 && strcmp(argv[1], "refresh") == 0)
        return Refresh(atoi(argv[2]), argv[3]);
    fprintf(stderr, "usage: webalbum_bench album FOLDER FILE... | drop FILE... | refresh ROUNDS PICTURE\n");
    return 2;
}
