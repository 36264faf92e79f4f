// Template page benchmark: the shipped album page (a photo area blended
// through the template's soft photo mask over the background, a photo area
// under the oval frame, the template's stamp) with the same picture in
// both areas, drawn as the print job draws a page, on an A4 page at the
// resolution asked. The page goes to a context that keeps nothing (a
// one-pixel bitmap clips every output), so the time is the composition and
// the memory is the page's own. Prints the fastest and the median time and
// the peak working set beyond the decoded picture. With SAVE the page is
// drawn once more into a whole-page bitmap written there as a BMP file.
//   hardcopy_tmplbench.exe PICTURE DPI [RUNS [SAVE]]
#include "../tests/shipped.h"
#include <printjob.h>
#include <tmplpage.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>
#include <vector>

namespace {

class CBenchPage : public CTmplPrintPageWnd {
public:
    CBenchPage() : CTmplPrintPageWnd(FALSE) {}
    BOOL CanAddPages() override { return FALSE; }
    BOOL CreatePrinterDC(CDC* dc) override { return dc->CreateCompatibleDC(nullptr); }
    void SetProgress(CPrintProgressDlg* progress) { m_pProgress = progress; }
};

SIZE_T PeakWorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: hardcopy_tmplbench PICTURE DPI [RUNS]\n");
        return 2;
    }
    int dpi = atoi(argv[2]), runs = argc > 3 ? atoi(argv[3]) : 3;
    if (dpi < 72 || dpi > 2400 || runs < 1) {
        fprintf(stderr, "a resolution of 72 to 2400 dpi and at least one run\n");
        return 2;
    }
    CTemplateList list;
    TEMPLATE_INFO* info = ReadShippedTemplate(list, "Album\\Portrait\\album2p.ktp");
    if (!info) {
        fprintf(stderr, "the album template cannot be read\n");
        return 1;
    }
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), "template bench", WS_POPUP, 0, 0, 500, 700, nullptr, 0);
    CBenchPage page;
    if (!page.Create(CRect(0, 0, 500, 700), &host, 100))
        return 1;
    page.SetOrientation(DMORIENT_PORTRAIT);
    int w = (int)(8.27 * dpi), h = (int)(11.69 * dpi);
    PRINTERCAPS portrait = {w, h, 0, 0, w, h, dpi, dpi, 0, 1, 0};
    PRINTERCAPS landscape = {h, w, 0, 0, h, w, dpi, dpi, 0, 1, 0};
    page.SetPrinterCaps(&portrait, &landscape);
    page.SetTemplate(info);
    if (!page.GetManager()->AddFrame(Material("Frame\\Type1\\oval.kmt"), 21, 1)) {
        fprintf(stderr, "the frame cannot be added\n");
        return 1;
    }
    CStringList files;
    files.AddTail(argv[1]);
    files.AddTail(argv[1]);
    if (page.AddFiles(files, 0, -1) != 2) {
        fprintf(stderr, "the picture cannot be added\n");
        return 1;
    }
    PRINTIMAGE* picture = page.GetImage(0);
    SIZE_T pictureBytes = (SIZE_T)picture->nWidth * picture->nHeight * 4;
    CPrintProgressDlg progress;
    page.SetProgress(&progress);
    CDC sink;
    sink.CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP one = CreateDib(nullptr, 1, 1, 32, &bits);
    HGDIOBJ old = sink.SelectObject(one);
    RECT printable = {0, 0, w, h};
    SIZE_T before = PeakWorkingSet();
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QueryPerformanceCounter(&a);
        page.PrintPageContents(&sink, 0, printable);
        QueryPerformanceCounter(&b);
        times.push_back((b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart);
    }
    SIZE_T peak = PeakWorkingSet();
    std::sort(times.begin(), times.end());
    printf("album page at %d dpi (%d x %d), picture %d x %d: fastest %.0f ms, median %.0f ms (%d runs)\n", dpi, w, h,
           picture->nWidth, picture->nHeight, times.front(), times[times.size() / 2], runs);
    printf("peak working set: %.1f MB before drawing, %.1f MB after (grown by %.1f MB; the decoded picture alone "
           "takes %.1f MB)\n",
           before / 1048576.0, peak / 1048576.0, (peak - before) / 1048576.0, pictureBytes / 1048576.0);
    if (argc > 4) {
        void* pageBits = nullptr;
        HBITMAP whole = CreateDib(nullptr, w, h, 24, &pageBits);
        if (whole) {
            sink.SelectObject(whole);
            PatBlt(sink.GetSafeHdc(), 0, 0, w, h, WHITENESS);
            page.PrintPageContents(&sink, 0, printable);
            GdiFlush();
            DWORD size = (DWORD)(((w * 3 + 3) & ~3) * h);
            BITMAPINFOHEADER header = {sizeof header, w, h, 1, 24, BI_RGB, size, 0, 0, 0, 0};
            BITMAPFILEHEADER file = {0x4D42, (DWORD)(sizeof file + sizeof header + size), 0, 0,
                                     (DWORD)(sizeof file + sizeof header)};
            if (FILE* f = fopen(argv[4], "wb")) {
                fwrite(&file, sizeof file, 1, f);
                fwrite(&header, sizeof header, 1, f);
                fwrite(pageBits, size, 1, f);
                fclose(f);
            }
            sink.SelectObject(one);
            DeleteObject(whole);
        }
    }
    page.SetProgress(nullptr);
    sink.SelectObject(old);
    DeleteObject(one);
    page.DestroyWindow();
    host.DestroyWindow();
    list.FreeRecord(info);
    return 0;
}
