// Benchmark (not a test): the exports of a show of pictures: the movie at
// 640 x 480 and the screen saver's data file, each timed once.
//   export_bench.exe MOVIE DATAFILE PICTURE...   (MOVIE "-": the data file only)
#include "slideshow.h"
#include <stdio.h>
#include <string.h>

namespace {

double Now()
{
    LARGE_INTEGER f, t;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&t);
    return (double)t.QuadPart * 1000.0 / (double)f.QuadPart;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: export_bench MOVIE DATAFILE PICTURE...\n");
        return 2;
    }
    if (!SlideImportMgr() || KemMovieInitialize() != KEMMOVIE_OK) {
        fprintf(stderr, "no plug-ins or no movie toolbox\n");
        return 1;
    }
    CSlideMovieMaker movie;
    movie.SetOptions({105, 203});
    CScreenSaverData saver;
    for (int i = 3; i < argc; ++i) {
        movie.AddPicture(argv[i]);
        saver.AddPicture(argv[i]);
    }
    bool movieWanted = strcmp(argv[1], "-") != 0;
    double t0 = Now();
    BOOL made = movieWanted ? movie.MakeMovie(argv[1], FALSE, nullptr, 0) : TRUE;
    double tm = Now();
    // A new file: the old one's removal (freeing its blocks) is not timed.
    ::DeleteFileA(argv[2]);
    double t1 = Now();
    BOOL written = saver.WriteSlideDataFile(argv[2]);
    double t2 = Now();
    // Again, now replacing the file: its data are flushed before the rename.
    BOOL replaced = saver.WriteSlideDataFile(argv[2]);
    double t3 = Now();
    if (movieWanted)
        printf("movie, %d slides at 640 x 480: %.0f ms%s\n", argc - 3, tm - t0, made ? "" : " (FAILED)");
    printf("SlideData.ksd, a new file: %.0f ms%s\n", t2 - t1, written ? "" : " (FAILED)");
    printf("SlideData.ksd replacing the old one: %.0f ms%s\n", t3 - t2, replaced ? "" : " (FAILED)");
    written = written && replaced;
    KemMovieTerminate();
    return made && written ? 0 : 1;
}
