// The samplers and the projections against NumPy's evaluation of the same
// formulas (tests/make_expected.py writes the expected values at build
// time into expected/).
#include <gtest/gtest.h>
#include <math.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "../sthimage.h"
#include "dotcentres.h"
#include "fixtures.h"

namespace {

struct Dot {
    double x, y;
};

// Centres of the bright dots of a projected picture, top-down coordinates.
std::vector<Dot> Centroids(const CSthImage* img)
{
    int w = img->GetWidth(), h = img->GetHeight();
    // The dots are white, so the lowest byte is enough, and 128 allows for edges softened by
    // resampling. Pixels with alpha 255 are empty and do not count.
    auto bright = [&](int x, int y) { return (img->GetPixel(x, y) & 0xFF) > 128 && (img->GetPixel(x, y) >> 24) != 255; };
    std::vector<Dot> dots;
    for (const auto& c : BrightDotCentres(w, h, bright))
        dots.push_back({c.first, c.second});
    return dots;
}

// Dot centres as x, y from the top, far enough apart that their 3 x 3 blocks stay separate
// regions.
const int kDots[6][2] = {{20, 20}, {80, 60}, {140, 100}, {30, 100}, {130, 15}, {80, 10}};

// Draws each dot as a 3 x 3 white block on black, so its centroid is exactly the listed point. The
// caller must release the picture.
CSthImage* Markers()
{
    return MakePicture(160, 120, [](int x, int y) {
        for (auto& d : kDots)
            if (abs(x - d[0]) <= 1 && abs(y - d[1]) <= 1)
                return (DWORD)0x00FFFFFF;
        return (DWORD)0;
    });
}

// Each line of the expected file gives a mode, a point, a validity flag and four bytes, which are
// compared exactly with the sampler's output.
TEST(SthFormulas, SamplersMatchNumPy)
{
    std::ifstream in("expected/samplers.txt");
    ASSERT_TRUE(in) << "expected/samplers.txt";
    // The expected bytes belong to this seed, this size and MakePicture's row by row filling;
    // changing any of them changes the picture they describe.
    Lcg rnd(99);
    ImagePtr img(MakePicture(7, 6, [&](int, int) { return (DWORD)rnd.Next(); }));
    // The mode read from the file is the index here, so the order must stay nearest, bilinear,
    // bicubic.
    STHSAMPLER samplers[3] = {sth::SampleNearest, sth::SampleBilinear, sth::SampleBicubic};
    int mode, valid, b[4], lines = 0;
    double x, y;
    while (in >> mode >> x >> y >> valid >> b[0] >> b[1] >> b[2] >> b[3]) {
        // Passed as def: for a point marked invalid the sampler must return these four distinct
        // bytes.
        const BYTE marker[4] = {1, 2, 3, 4};
        BYTE got[4];
        samplers[mode](got, img->GetBits(), x, y, 7, 6, img->GetStride(), 4, marker);
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(got[c], valid ? b[c] : marker[c]) << "mode " << mode << " at " << x << "," << y << " byte " << c;
        lines++;
    }
    // Reading stops at the first line that does not parse, so the count catches a short or damaged
    // file.
    EXPECT_EQ(lines, 54);
}

// Reads the matrix, picture sizes and dot positions first, then projects a fresh marker picture
// for each name and compares size and dots.
TEST(SthFormulas, ProjectionsPutTheDotsWhereNumPyDoes)
{
    std::ifstream in("expected/markers.txt");
    ASSERT_TRUE(in) << "expected/markers.txt";
    std::string line, kind, name;
    double matrix[9] = {};
    std::map<std::string, std::pair<int, int>> sizes;
    std::map<std::string, std::vector<Dot>> expected;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        s >> kind;
        if (kind == "matrix") {
            for (double& v : matrix)
                s >> v;
        } else if (kind == "size") {
            int w, h;
            s >> name >> w >> h;
            sizes[name] = {w, h};
        } else if (kind == "dot") {
            Dot d;
            s >> name >> d.x >> d.y;
            expected[name].push_back(d);
        }
    }
    // Guards against a file with missing projections, which the loop below would pass over
    // silently.
    ASSERT_EQ(expected.size(), 3u);
    for (auto& [proj, dots] : expected) {
        ImagePtr img(Markers());
        if (proj == "cylindrical") {
            img->SetAngle(0.6);
            ASSERT_TRUE(img->ProjectCylindrical());
        } else if (proj == "spherical") {
            img->SetAngle(0.6);
            ASSERT_TRUE(img->ProjectSpherical());
        } else {
            // Any name other than the two above is taken as the perspective case, the only one
            // that uses the matrix.
            img->SetAngle(0.5);
            CSthPerspective m;
            ASSERT_TRUE(img->BuildPerspective(&m, 300, 200, 180, 230, 220, 170, 1.0));
            // The tolerance grows with the entry, and the added 1 keeps it usable for entries near
            // 0.
            for (int i = 0; i < 9; i++)
                EXPECT_NEAR(m.m[i], matrix[i], 1e-9 * (1 + fabs(matrix[i]))) << i;
            RECT r;
            ASSERT_TRUE(img->ProjectPerspective(m, &r));
        }
        EXPECT_EQ(img->GetWidth(), sizes[proj].first) << proj;
        EXPECT_EQ(img->GetHeight(), sizes[proj].second) << proj;
        std::vector<Dot> got = Centroids(img.get());
        for (const Dot& e : dots) {
            // Each expected dot needs a found one within a pixel. If none was found, best stays at
            // 1e9 and the check fails; extra dots are not reported.
            double best = 1e9;
            for (const Dot& g : got)
                best = std::min(best, hypot(g.x - e.x, g.y - e.y));
            EXPECT_LE(best, 1.0) << proj << " dot at " << e.x << "," << e.y;
        }
    }
}

}  // namespace
