// Centres of the bright dots of a picture, for the tests that find where a
// projection or a stitch put the dots of a test chart.
#ifndef STH_TESTS_DOTCENTRES_H
#define STH_TESTS_DOTCENTRES_H

#include <stddef.h>
#include <utility>
#include <vector>

// The 8-connected regions of the pixels of a w x h picture that bright(x, y)
// picks, each as the mean of its pixels' coordinates, in the order their
// first pixel comes row by row.
template <class Bright>
std::vector<std::pair<double, double>> BrightDotCentres(int w, int h, Bright bright)
{
    std::vector<char> seen((size_t)w * h, 0);
    std::vector<std::pair<double, double>> dots;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            if (seen[(size_t)y * w + x] || !bright(x, y))
                continue;
            std::vector<std::pair<int, int>> stack{{x, y}};
            seen[(size_t)y * w + x] = 1;
            double sx = 0, sy = 0;
            int n = 0;
            while (!stack.empty()) {
                auto [a, b] = stack.back();
                stack.pop_back();
                sx += a, sy += b, n++;
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) {
                        int aa = a + dx, bb = b + dy;
                        if (aa >= 0 && bb >= 0 && aa < w && bb < h && !seen[(size_t)bb * w + aa] && bright(aa, bb)) {
                            seen[(size_t)bb * w + aa] = 1;
                            stack.push_back({aa, bb});
                        }
                    }
            }
            dots.push_back({sx / n, sy / n});
        }
    return dots;
}

#endif
