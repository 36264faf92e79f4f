// Times ijl15 on JPEG files as the picture plug-in uses it: a params read
// and a decode on one record, from the file, into bottom-up 24-bit DIB rows,
// whole and at 1/2, 1/4 and 1/8; and the whole picture from memory.
// usage: ijl15_bench.exe ROUNDS FILE...
// Prints one line per file and mode: "ijl15 MODE FILE median min max" (ms).
#include <ijl15.h>
#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

// Measures the codec through its exported calls alone, loaded from a DLL at a path relative to the
// program. Each file is first read into memory, which feeds the memory mode and shows early that
// the file can be opened. Each mode then runs its rounds, and a round takes a fresh record through
// init, params read, decode and free. The timings of a mode are sorted before its line is printed.
// The first failure ends the run with exit code 1.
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
    // A short read drops what was read, so the caller's empty() test covers a missing, an empty
    // and a partly read file alike.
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
    // The altered search path makes Windows look for the DLL's own dependencies in the DLL's
    // folder rather than in this program's.
    HMODULE mod = LoadLibraryExA((dir + "\\..\\bin\\ijl15.dll").c_str(), NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!mod) {
        fprintf(stderr, "ijl15.dll not found\n");
        return 1;
    }
    auto init = (PFN_ijlInit)(void*)GetProcAddress(mod, "ijlInit");
    auto read = (PFN_ijlRead)(void*)GetProcAddress(mod, "ijlRead");
    auto done = (PFN_ijlFree)(void*)GetProcAddress(mod, "ijlFree");
    // Text that is no number gives 0 and is raised to 1, so times holds at least one entry when
    // front() and back() are read.
    int rounds = std::max(1, atoi(argv[1]));
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    for (int a = 2; a < argc; a++) {
        std::vector<BYTE> jpg = ReadAll(argv[a]);
        if (jpg.empty()) {
            fprintf(stderr, "cannot read %s\n", argv[a]);
            return 1;
        }
        const struct { const char* name; int params, type, factor; } modes[] = {
            {"full", IJL_JFILE_READPARAMS, IJL_JFILE_READWHOLEIMAGE, 1},
            {"half", IJL_JFILE_READPARAMS, IJL_JFILE_READONEHALF, 2},
            {"quarter", IJL_JFILE_READPARAMS, IJL_JFILE_READONEQUARTER, 4},
            {"eighth", IJL_JFILE_READPARAMS, IJL_JFILE_READONEEIGHTH, 8},
            {"memory", IJL_JBUFF_READPARAMS, IJL_JBUFF_READWHOLEIMAGE, 1},
        };
        for (const auto& m : modes) {
            std::vector<double> times;
            // Kept across the rounds, so only the first round of a mode pays for growing the
            // buffer.
            std::vector<BYTE> dib;
            for (int r = 0; r < rounds; r++) {
                LARGE_INTEGER t0, t1;
                // The clock also covers init, the layout of the DIB and the free, not just the two
                // reads.
                QueryPerformanceCounter(&t0);
                JPEG_CORE_PROPERTIES p = {};
                init(&p);
                // Both sources are set in each mode; the read type decides which one is used.
                p.JPGFile = argv[a];
                p.JPGBytes = jpg.data();
                p.JPGSizeBytes = (DWORD)jpg.size();
                if (read(&p, m.params) != IJL_OK) {
                    fprintf(stderr, "%s: not a JPEG\n", argv[a]);
                    return 1;
                }
                // Reduced sizes round up: a width of 1001 at 1/8 gives (1001 + 7) / 8 = 126.
                DWORD w = (p.JPGWidth + m.factor - 1) / m.factor, h = (p.JPGHeight + m.factor - 1) / m.factor;
                // Rows are padded to 4 bytes: 126 pixels take 378 bytes, the stride is 380 and
                // DIBPadBytes becomes 2.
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
                times.push_back((t1.QuadPart - t0.QuadPart) * 1000.0 / freq.QuadPart);
            }
            std::sort(times.begin(), times.end());
            // With an even number of rounds this is the upper of the two middle values, such as
            // index 2 of 4.
            printf("ijl15 %s %s %.2f %.2f %.2f\n", m.name, argv[a], times[times.size() / 2], times.front(),
                   times.back());
        }
    }
    return 0;
}
