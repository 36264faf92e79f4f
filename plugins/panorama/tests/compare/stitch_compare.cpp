// Runs the headless stitch engine on a set of shots whose true places are
// known (made by make_sets.py) and prints, per set, the alignment error in
// output pixels and the seam error against the true picture; writes the
// full-size panorama as ours.bmp beside the shots and its place in the true
// picture as ours.txt. With "bench" it times a
// set from files to the full-size render instead.
//
//   stitch_compare <set folder> ...
//   stitch_compare bench <set folder>
//   stitch_compare markers <folder>   the cylindrical projection of a dot
//                                     picture against nona's remap of it
#include <stitchcanvas.h>
#include <dotcentres.h>
#include <math.h>
#include <stdio.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Shot {
    std::string file;
    double x, y;   // true centre in the truth picture, full pixels
};

struct Set {
    std::string folder, mode;   // "cut" or "cyl"
    double focal = 35;          // 35 mm equivalent for the cylinder
    std::vector<Shot> shots;
    int truthW = 0, truthH = 0;
    std::vector<BYTE> truth;    // RGB, top-down
};

bool ReadPpm(const std::string& path, int& w, int& h, std::vector<BYTE>& rgb)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval;
    if (!(in >> magic >> w >> h >> maxval) || magic != "P6")
        return false;
    in.get();
    rgb.resize((size_t)w * h * 3);
    in.read((char*)rgb.data(), rgb.size());
    return (bool)in;
}

bool ReadSet(const std::string& folder, Set& s)
{
    s.folder = folder;
    std::ifstream in(folder + "\\set.txt");
    std::string line, key;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        l >> key;
        if (key == "mode")
            l >> s.mode;
        else if (key == "focal")
            l >> s.focal;
        else if (key == "shot") {
            Shot shot;
            l >> shot.file >> shot.x >> shot.y;
            s.shots.push_back(shot);
        }
    }
    return !s.shots.empty() && ReadPpm(folder + "\\truth.ppm", s.truthW, s.truthH, s.truth);
}

// Writes the picture as a 24-bit bitmap file (the picture is converted).
void WriteBmp(const std::string& path, CSthImage* img)
{
    img->ConvertTo24(24);
    int w = img->GetWidth(), h = img->GetHeight(), stride = img->GetStride();
    BITMAPFILEHEADER fh = {0x4D42, (DWORD)(54 + (size_t)stride * h), 0, 0, 54};
    BITMAPINFOHEADER ih = {sizeof ih, w, h, 1, 24, BI_RGB};
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&ih, sizeof ih, 1, f);
    fwrite(img->GetBits(), (size_t)stride, h, f);
    fclose(f);
}

struct Canvas : CStitchCanvas {
    Canvas() { m_pause = [](DWORD) {}; }
    CSthImgComponent& At(int i) { return m_pList->GetAt(m_pList->FindIndex(i)); }
};

struct Result {
    double alignMax = 0, alignMean = 0, seam = -1;
    double loadSeconds = 0, previewSeconds = 0, totalSeconds = 0;
    bool ok = false;
};

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b)
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return (double)(b.QuadPart - a.QuadPart) / f.QuadPart;
}

// Mean absolute difference from the truth within 16 pixels of each seam,
// after one gain and offset per channel (least squares).
double SeamError(const Set& s, CSthImage* pano, double tx, double ty, const std::vector<double>& seams,
                 const std::vector<std::pair<int, int>>& rows)
{
    std::vector<double> a[3], b[3];
    int w = pano->GetWidth(), h = pano->GetHeight();
    for (size_t k = 0; k < seams.size(); k++)
        for (int y = rows[k].first; y < rows[k].second; y++)
            for (int x = (int)seams[k] - 16; x <= (int)seams[k] + 16; x++) {
                int px = (int)lround(x - tx), py = (int)lround(y - ty);
                if (x < 0 || y < 0 || x >= s.truthW || y >= s.truthH || px < 0 || py < 0 || px >= w || py >= h)
                    continue;
                DWORD p = pano->GetPixel(px, py);
                if ((p & 0xFFFFFF) == 0)
                    continue;   // outside the panorama
                const BYTE* t = &s.truth[((size_t)y * s.truthW + x) * 3];
                for (int c = 0; c < 3; c++) {
                    a[c].push_back((p >> (8 * (2 - c))) & 0xFF);   // red, green, blue
                    b[c].push_back(t[c]);
                }
            }
    if (a[0].empty())
        return -1;
    double total = 0;
    size_t n = a[0].size();
    for (int c = 0; c < 3; c++) {
        double ma = 0, mb = 0, cov = 0, va = 0;
        for (size_t i = 0; i < n; i++)
            ma += a[c][i], mb += b[c][i];
        ma /= n, mb /= n;
        for (size_t i = 0; i < n; i++)
            cov += (a[c][i] - ma) * (b[c][i] - mb), va += (a[c][i] - ma) * (a[c][i] - ma);
        double g = va > 0 ? cov / va : 1, o = mb - g * ma;
        for (size_t i = 0; i < n; i++)
            total += fabs(g * a[c][i] + o - b[c][i]);
    }
    return total / (3.0 * n);
}

Result Run(Set& s, bool writeOutput)
{
    Result r;
    LARGE_INTEGER t0, tl, t1, t2;
    QueryPerformanceCounter(&t0);
    Canvas canvas;
    canvas.m_dFocalLength = s.focal;
    std::vector<std::string> temps;
    int n = (int)s.shots.size(), full[2] = {0, 0};
    // Working pictures, arranged roughly in a row (as a user would).
    for (int i = 0; i < n; i++) {
        std::string path = s.folder + "\\" + s.shots[i].file;
        char temp[MAX_PATH], dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        GetTempFileNameA(dir, "Sth", 0, temp);
        HANDLE file, mapping;
        BYTE* view;
        double angle;
        if (!canvas.CreateImageFile(path.c_str(), temp, &file, &mapping, &view, &angle, full)) {
            fprintf(stderr, "cannot read %s\n", path.c_str());
            return r;
        }
        CSthImgComponent c;
        c.SetFileName(temp);
        c.SetFullSize(CSthPoint(full[0], full[1]));
        c.SetMapFile(file, mapping, view);
        c.ReloadFromMapFile(0);
        c.GetImage()->SetAngle(angle);
        int w = c.GetImage()->GetWidth();
        c.SetPosition(CSthPoint(i * w * 3 / 5, 0));
        canvas.m_pList->AddTail(c);
    }
    double factor = (double)full[0] / canvas.At(0).GetImage()->GetWidth();
    QueryPerformanceCounter(&tl);
    if (s.mode == "cyl")
        canvas.ApplyCylindrical();
    if (!canvas.AutoAlign(2))
        fprintf(stderr, "alignment stopped\n");
    canvas.CompensateExposure(nullptr);
    canvas.SetBlendMode(STH_BLEND_SOFT);
    canvas.SetBlendWidth(8);
    CSthImage* preview = canvas.RenderToImage(CSthRect(), 100);
    QueryPerformanceCounter(&t1);
    if (preview)
        preview->Release();

    // Alignment error: the centres found against the true ones, in
    // full-size pixels, after the one translation that fits them best.
    std::vector<CSthPoint> centres;
    for (int i = 0; i < n; i++)
        centres.push_back(canvas.At(i).GetWorldRect().Center());
    std::vector<double> dx(n), dy(n);
    double mx = 0, my = 0;
    for (int i = 0; i < n; i++) {
        dx[i] = (centres[i].x - centres[0].x) * factor - (s.shots[i].x - s.shots[0].x);
        dy[i] = (centres[i].y - centres[0].y) * factor - (s.shots[i].y - s.shots[0].y);
        mx += dx[i] / n, my += dy[i] / n;
    }
    double sum = 0;
    for (int i = 0; i < n; i++) {
        double e = hypot(dx[i] - mx, dy[i] - my);
        r.alignMax = std::max(r.alignMax, e);
        sum += e;
    }
    r.alignMean = sum / n;

    // The full-size render: each picture again from its file at full size,
    // centred where the working one was.
    for (int i = 0; i < n; i++) {
        CSthImgComponent& c = canvas.At(i);
        double angle = c.GetImage()->GetAngle();
        c.ReloadFromMapFile(1);
        c.GetImage()->SetAngle(angle);
        c.SetCenterPoint(CSthPoint((int)lround(centres[i].x * factor), (int)lround(centres[i].y * factor)));
    }
    canvas.m_dFocalLength = s.focal;
    if (s.mode == "cyl")
        canvas.ApplyCylindrical();
    // As the save does: the preview's placements refined at full size.
    canvas.RefinePlacements((int)ceil(factor) + 2);
    canvas.CompensateExposure(nullptr);
    canvas.SetBlendWidth((int)lround(8 * factor));
    CSthRect area = canvas.m_pList->GetMinimumInclusionArea();
    CSthImage* pano = canvas.RenderToImage(area, 100);
    QueryPerformanceCounter(&t2);
    r.loadSeconds = Seconds(t0, tl);
    r.previewSeconds = Seconds(tl, t1);
    r.totalSeconds = Seconds(t0, t2);
    if (!pano)
        return r;

    // Truth = panorama pixel + (tx, ty), from the first shot's true centre.
    CSthPoint c0 = canvas.At(0).GetWorldRect().Center();
    double tx = s.shots[0].x - mx - (c0.x - area.left), ty = s.shots[0].y - my - (c0.y - area.top);
    std::vector<double> seams;
    std::vector<std::pair<int, int>> rows;
    for (int i = 0; i + 1 < n; i++) {
        seams.push_back((s.shots[i].x + s.shots[i + 1].x) / 2);
        int top = (int)std::max(s.shots[i].y, s.shots[i + 1].y) - full[1] / 2 + 20;
        int bottom = (int)std::min(s.shots[i].y, s.shots[i + 1].y) + full[1] / 2 - 20;
        rows.push_back({top, bottom});
    }
    r.seam = SeamError(s, pano, tx, ty, seams, rows);
    if (writeOutput) {
        WriteBmp(s.folder + "\\ours.bmp", pano);
        // Where ours.bmp lies in the truth picture, for a check from outside.
        if (FILE* f = fopen((s.folder + "\\ours.txt").c_str(), "w")) {
            fprintf(f, "offset %.3f %.3f\n", tx, ty);
            fclose(f);
        }
    }
    pano->Release();
    canvas.RemoveAll();
    r.ok = true;
    return r;
}

// Centres of the bright dots of a picture (8-connected), top-down pixels.
std::vector<std::pair<double, double>> DotCentres(const CSthImage* img)
{
    int w = img->GetWidth(), h = img->GetHeight();
    auto bright = [&](int x, int y) {
        DWORD p = img->GetPixel(x, y);
        return (p >> 24) != STH_ALPHA_EMPTY && ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 3 > 128;
    };
    return BrightDotCentres(w, h, bright);
}

int Markers(const std::string& folder)
{
    std::ifstream in(folder + "\\markers.txt");
    std::string key;
    double angle = 0, x, y;
    std::vector<std::pair<double, double>> expected;
    while (in >> key) {
        if (key == "angle")
            in >> angle;
        else if (key == "dot" && in >> x >> y)
            expected.push_back({x, y});
    }
    Canvas canvas;
    int size[2];
    CSthImage* img = canvas.LoadWorkingImage((folder + "\\markers.bmp").c_str(), 1, size, TRUE);
    if (!img || expected.empty()) {
        fprintf(stderr, "cannot read the markers in %s\n", folder.c_str());
        return 1;
    }
    img->SetAngle(angle);
    img->ProjectCylindrical();
    std::vector<std::pair<double, double>> found = DotCentres(img);
    img->Release();
    // Nearest found dot for each expected one; the mean offset (pixel
    // centre conventions differ by half a pixel) is taken out.
    std::vector<std::pair<double, double>> d;
    for (auto& e : expected) {
        double best = 1e9;
        std::pair<double, double> bd;
        for (auto& f : found)
            if (hypot(f.first - e.first, f.second - e.second) < best)
                best = hypot(f.first - e.first, f.second - e.second), bd = {f.first - e.first, f.second - e.second};
        d.push_back(bd);
    }
    double mx = 0, my = 0, worst = 0;
    for (auto& v : d)
        mx += v.first / d.size(), my += v.second / d.size();
    for (auto& v : d)
        worst = std::max(worst, hypot(v.first - mx, v.second - my));
    printf("cylindrical projection against nona: %zu dots, %zu found, offset (%.2f, %.2f), largest deviation %.2f px\n",
           expected.size(), found.size(), mx, my, worst);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "markers")
        return Markers(argv[2]);
    bool bench = argc > 1 && std::string(argv[1]) == "bench";
    // load: files to working pictures and mapped full-size files; preview:
    // projection, alignment, exposure and render of the working pictures;
    // total: from the files to the full-size render.
    printf("%-8s %10s %10s %8s %8s %9s %8s\n", "set", "align max", "align mean", "seam", "load s", "preview s",
           "total s");
    for (int i = bench ? 2 : 1; i < argc; i++) {
        Set s;
        if (!ReadSet(argv[i], s)) {
            fprintf(stderr, "cannot read the set in %s\n", argv[i]);
            return 1;
        }
        Result r = Run(s, !bench);
        if (!r.ok)
            return 1;
        std::string name = argv[i];
        name = name.substr(name.find_last_of("\\/") + 1);
        printf("%-8s %10.2f %10.2f %8.2f %8.3f %9.3f %8.3f\n", name.c_str(), r.alignMax, r.alignMean, r.seam,
               r.loadSeconds, r.previewSeconds, r.totalSeconds);
    }
    return 0;
}
