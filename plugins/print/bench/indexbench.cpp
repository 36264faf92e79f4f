// Index print benchmark: every picture of a folder added to a 4 x 6 index
// on A4 of the PDF queue and printed, timed from adding the pictures
// (each decoded for its preview) to the end of the document (each decoded
// again at full size). Usage: hardcopy_index_bench.exe FOLDER
#include "../tests/testmode.h"
#include <indexmode.h>
#include <stdio.h>
#include <stdlib.h>

namespace {
// An index page window printing through the given frame.
class CBenchIndexPage : public CIndexPageWnd {
public:
    explicit CBenchIndexPage(CPrintMainFrame* frame) : m_pFrame(frame) {}
    CPrintMainFrame* GetPrintMainFrame() override { return m_pFrame; }

private:
    CPrintMainFrame* m_pFrame;
};

double Since(const LARGE_INTEGER& start)
{
    LARGE_INTEGER now, f;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&f);
    return (now.QuadPart - start.QuadPart) * 1000.0 / f.QuadPart;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: hardcopy_index_bench FOLDER\n");
        return 2;
    }
    if (!WaitForDefaultPrinter()) {
        fprintf(stderr, "no default printer\n");
        return 1;
    }
    CStringList files;
    WIN32_FIND_DATAA found;
    CString folder = argv[1];
    HANDLE search = FindFirstFileA(folder + "\\*.jpg", &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found))
        files.AddTail(folder + "\\" + found.cFileName);
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
    CTestPrintFrame frame;
    CTestHost host;
    CBenchIndexPage page(&frame);
    frame.SetPageWnd(&page);
    host.Place(&page, 500, 700);
    INDEX_SETTINGS settings;
    InitIndexSettings(&settings);
    page.SetIndexSettings(&settings);
    page.SetOrientation(DMORIENT_PORTRAIT);
    if (!frame.SelectPrinter(TRUE) || !frame.ReadPrinterCaps()) {
        fprintf(stderr, "the printer's page cannot be read\n");
        return 1;
    }
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    int added = page.AddFiles(files, -1, -1);
    double adding = Since(start);
    BOOL ok = frame.Print();
    double total = Since(start);
    if (!ok || !frame.m_errors.empty() || added != (int)files.GetCount()) {
        fprintf(stderr, "the index print failed (%d of %d added)\n", added, (int)files.GetCount());
        return 1;
    }
    printf("%d pictures on %d pages: adding %.0f ms, Add All to the end of the document %.0f ms\n", added,
           page.GetPageCount(), adding, total);
    frame.SetPageWnd(nullptr);
    return 0;
}
