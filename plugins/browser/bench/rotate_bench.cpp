// Benchmark program (not a test): the time the rotate command takes for one
// camera-sized picture, by the pixels (decode turned, encode, replace) and
// by the orientation tag (rewrite the tag, replace). Usage:
// rotate_bench <picture without orientation> <picture with orientation>
// [rounds]; each round turns each file once clockwise. run_rotate_bench.sh
// runs it beside ImageMagick and exiftool doing the same work.
#include "browser.h"
#include <stdio.h>
#include <stdlib.h>
#include "bench_util.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: rotate_bench <pixels file> <tagged file> [rounds]\n");
        return 2;
    }
    int rounds = argc > 3 ? atoi(argv[3]) : 5;
    // The frame's window is not needed to turn files; only an error would
    // show a message.
    CMainFrame* frame = new CMainFrame;
    const char* labels[2] = {"pixels", "tag"};
    int status = 0;
    for (int kind = 0; kind < 2; ++kind) {
        double best = 1e9, sum = 0;
        for (int i = 0; i < rounds; ++i) {
            double start = Now();
            int ok = frame->RotateFile(argv[1 + kind], 100, FALSE);
            double t = Now() - start;
            if (!ok) {
                fprintf(stderr, "%s: rotation failed\n", argv[1 + kind]);
                status = 1;
            }
            best = t < best ? t : best;
            sum += t;
        }
        printf("  ours, %s: best %.0f ms, mean %.0f ms over %d rounds\n", labels[kind], best, sum / rounds, rounds);
    }
    delete frame;
    return status;
}
