// Benchmark (not a test): the exports of a show of pictures: the movie at
// 640 x 480 and the screen saver's data file, each timed once; the data
// file's time split at its progress steps (the slides checked and converted,
// then measured and copied, then the file closed and put in place).
//   export_bench.exe MOVIE DATAFILE PICTURE...   (MOVIE "-": the data file only)
#include "slideshow.h"
#include <stdio.h>
#include <string.h>
#include <vector>

namespace {

double Now()
{
    LARGE_INTEGER f, t;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&t);
    return (double)t.QuadPart * 1000.0 / (double)f.QuadPart;
}

// The data file's writer with a clock on its progress: one step after
// each slide is checked, one after each is copied.
class CTimedSaverData : public CScreenSaverData {
public:
    std::vector<double> steps;
    void Start()
    {
        steps.clear();
        m_pfnProgress = &CTimedSaverData::OnStep;
        m_lUser = (LONG_PTR)this;
        m_nPos = 0;
        m_nTotal = 2 * (int)m_pictures.size();
    }
    void Report(const char* what, double start, double end, BOOL ok) const
    {
        size_t n = steps.size() / 2;
        if (steps.size() != 2 * n || n == 0) {
            printf("SlideData.ksd, %s: %.0f ms%s\n", what, end - start, ok ? "" : " (FAILED)");
            return;
        }
        printf("SlideData.ksd, %s: %.0f ms%s (checked %.0f, measured and first copied %.0f, copied %.0f, "
               "closed and renamed %.0f)\n",
               what, end - start, ok ? "" : " (FAILED)", steps[n - 1] - start, steps[n] - steps[n - 1],
               steps[2 * n - 1] - steps[n], end - steps[2 * n - 1]);
    }

private:
    static int OnStep(int, int, LONG_PTR user)
    {
        ((CTimedSaverData*)user)->steps.push_back(Now());
        return 0;
    }
};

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
    CTimedSaverData saver;
    for (int i = 3; i < argc; ++i) {
        movie.AddPicture(argv[i]);
        saver.AddPicture(argv[i]);
    }
    bool movieWanted = strcmp(argv[1], "-") != 0;
    double t0 = Now();
    BOOL made = movieWanted ? movie.MakeMovie(argv[1], FALSE, nullptr, 0) : TRUE;
    double tm = Now();
    if (movieWanted)
        printf("movie, %d slides at 640 x 480: %.0f ms%s\n", argc - 3, tm - t0, made ? "" : " (FAILED)");
    // A new file: the old one's removal (freeing its blocks) is not timed.
    ::DeleteFileA(argv[2]);
    saver.Start();
    double t1 = Now();
    BOOL written = saver.WriteSlideDataFile(argv[2]);
    double t2 = Now();
    saver.Report("a new file", t1, t2, written);
    // Again, now replacing the file: its data are flushed before the rename.
    saver.Start();
    t2 = Now();
    BOOL replaced = saver.WriteSlideDataFile(argv[2]);
    double t3 = Now();
    saver.Report("replacing the old one", t2, t3, replaced);
    written = written && replaced;
    KemMovieTerminate();
    return made && written ? 0 : 1;
}
