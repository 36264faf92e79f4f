// Benchmark (not a test): opening a movie and grabbing its first frame, and
// decoding every frame in order as playing does, with the frames per second
// against the movie's own rate. usage: movie_bench <movie> [repeats]
#include <kemmovie.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

// Measures two things about the movie named on the command line. The first loop opens it afresh
// each time and grabs the frame at time 0, keeping the fastest run. The movie is then opened once
// more, its first video track is found, and a frame is fetched for each sample in order. Now gives
// the seconds for both.
double Now()
{
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return (double)c.QuadPart / (double)f.QuadPart;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: movie_bench <movie> [repeats]\n");
        return 2;
    }
    int repeats = argc > 2 ? atoi(argv[2]) : 5;
    KemMovieInitialize();
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        double t0 = Now();
        KemMovie m = nullptr;
        HGLOBAL dib = nullptr;
        if (KemNewMovieFromFile(argv[1], &m) != KEMMOVIE_OK || KemGetMovieFrame(m, 0, 0, 0, &dib) != KEMMOVIE_OK) {
            fprintf(stderr, "cannot open or grab %s\n", argv[1]);
            return 1;
        }
        // Read before the frame and movie are released, so clean-up is not counted.
        double t = Now() - t0;
        best = t < best ? t : best;
        GlobalFree(dib);
        KemDisposeMovie(m);
    }
    printf("open and first frame: %.1f ms (best of %d)\n", best * 1000, repeats);

    KemMovie m = nullptr;
    KemNewMovieFromFile(argv[1], &m);
    KemMovieInfo mi;
    KemGetMovieInfo(m, &mi);
    LONG video = 0;
    KemTrackInfo ti = {};
    // Tracks count from 1. The loop stops at the first video track, which leaves its details in ti
    // for the code below.
    for (LONG t = 1; t <= mi.trackCount && !video; ++t)
        if (KemGetTrackInfo(m, t, &ti) == KEMMOVIE_OK && ti.mediaType == KEM_MEDIA_VIDEO)
            video = t;
    if (!video) {
        fprintf(stderr, "no video\n");
        return 1;
    }
    double t0 = Now();
    LONG frames = 0;
    for (LONG s = 1; s <= ti.sampleCount; ++s) {
        KemTimeValue start, dur;
        KemGetSampleTime(m, video, s, &start, &dur);
        HGLOBAL dib = nullptr;
        // Sample times are in the track's scale and are converted to the movie's. Division
        // truncates, so 1 is added to land inside the sample: 1001 at 30000 is 20.02 at 600, where
        // 20 would still be the previous frame.
        if (KemGetMovieFrame(m, start * mi.timeScale / ti.timeScale + 1, 0, 0, &dib) == KEMMOVIE_OK)
            ++frames;
        GlobalFree(dib);
    }
    double took = Now() - t0;
    double fps = frames / took;
    // A duration of 3000 at scale 600 is 5000 ms, so 150 samples make 30 frames/s.
    double movieFps = ti.sampleCount * 1000.0 / (double)(mi.duration * 1000 / mi.timeScale) ;
    printf("decoded %ld frames %ldx%ld in %.2f s: %.1f frames/s, %.1fx the movie's %.1f frames/s\n", frames,
           mi.naturalBounds.right, mi.naturalBounds.bottom, took, fps, fps / movieFps, movieFps);
    KemDisposeMovie(m);
    KemMovieTerminate();
    return 0;
}
