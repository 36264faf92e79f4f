// Times ijl15 on JPEG files as the picture plug-in uses it: the whole
// picture into bottom-up 24-bit DIB rows, and the 1/8 read, from memory.
// usage: ijl15_bench.exe ROUNDS FILE...
// Prints one line per file and mode: "ijl15 full|eighth FILE ms-per-decode".
#include <ijl15.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

static std::vector<BYTE> ReadAll(const char* path)
{
    std::vector<BYTE> d;
    FILE* f = fopen(path, "rb");
    if (!f)
        return d;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    d.resize(n > 0 ? (size_t)n : 0);
    if (n > 0 && fread(d.data(), 1, d.size(), f) != d.size())
        d.clear();
    fclose(f);
    return d;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: ijl15_bench ROUNDS FILE...\n");
        return 2;
    }
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, MAX_PATH);
    std::string dir(self);
    dir = dir.substr(0, dir.find_last_of('\\'));
    HMODULE mod = LoadLibraryExA((dir + "\\..\\bin\\ijl15.dll").c_str(), NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!mod) {
        fprintf(stderr, "ijl15.dll not found\n");
        return 1;
    }
    auto init = (PFN_ijlInit)(void*)GetProcAddress(mod, "ijlInit");
    auto read = (PFN_ijlRead)(void*)GetProcAddress(mod, "ijlRead");
    auto done = (PFN_ijlFree)(void*)GetProcAddress(mod, "ijlFree");
    int rounds = atoi(argv[1]);
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    for (int a = 2; a < argc; a++) {
        std::vector<BYTE> jpg = ReadAll(argv[a]);
        if (jpg.empty()) {
            fprintf(stderr, "cannot read %s\n", argv[a]);
            return 1;
        }
        const struct { const char* name; int type, factor; } modes[] = {
            {"full", IJL_JBUFF_READWHOLEIMAGE, 1},
            {"eighth", IJL_JBUFF_READONEEIGHTH, 8},
        };
        for (const auto& m : modes) {
            double best = 1e30;
            std::vector<BYTE> dib;
            for (int r = 0; r < rounds; r++) {
                LARGE_INTEGER t0, t1;
                QueryPerformanceCounter(&t0);
                JPEG_CORE_PROPERTIES p = {};
                init(&p);
                p.JPGBytes = jpg.data();
                p.JPGSizeBytes = (DWORD)jpg.size();
                if (read(&p, IJL_JBUFF_READPARAMS) != IJL_OK) {
                    fprintf(stderr, "%s: not a JPEG\n", argv[a]);
                    return 1;
                }
                DWORD w = p.JPGWidth / m.factor, h = p.JPGHeight / m.factor;
                DWORD stride = (w * 3 + 3) & ~3u;
                dib.resize((size_t)stride * h);
                p.DIBBytes = dib.data();
                p.DIBWidth = w;
                p.DIBHeight = -(int)h;
                p.DIBPadBytes = stride - w * 3;
                p.DIBChannels = 3;
                p.DIBColor = IJL_BGR;
                int rc = read(&p, m.type);
                done(&p);
                QueryPerformanceCounter(&t1);
                if (rc != IJL_OK) {
                    fprintf(stderr, "%s: decode failed (%d)\n", argv[a], rc);
                    return 1;
                }
                double ms = (t1.QuadPart - t0.QuadPart) * 1000.0 / freq.QuadPart;
                if (ms < best)
                    best = ms;
            }
            printf("ijl15 %s %s %.2f\n", m.name, argv[a], best);
        }
    }
    return 0;
}
