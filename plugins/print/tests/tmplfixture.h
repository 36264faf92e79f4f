// A template page window for the tests: in a test host, with A4 printer
// capabilities at 300 dpi, a memory context in place of the printer's, the
// shipped templates and materials of the install folder, and a way to
// stand for a drag in progress.
#ifndef HARDCOPY_TMPLFIXTURE_H
#define HARDCOPY_TMPLFIXTURE_H

#include "shipped.h"
#include "testmode.h"
#include <kemdefs.h>
#include <kemlwapi.h>
#include <tmplpage.h>
#include <stdio.h>
#include <time.h>
#include <vector>

class CTestTmplPage : public CTmplPrintPageWnd {
public:
    explicit CTestTmplPage(BOOL multiPage, CPrintMainFrame* frame = nullptr)
        : CTmplPrintPageWnd(multiPage), m_pFrame(frame)
    {
    }
    BOOL CreatePrinterDC(CDC* dc) override
    {
        return m_pFrame ? CTmplPrintPageWnd::CreatePrinterDC(dc) : dc->CreateCompatibleDC(nullptr);
    }
    CPrintMainFrame* GetPrintMainFrame() override
    {
        return m_pFrame ? m_pFrame : CTmplPrintPageWnd::GetPrintMainFrame();
    }
    BOOL CanAddPages() override { return m_bMultiPage; }
    // Printed pages carry the job's mark in their footer.
    BOOL PrintPageContents(CDC* dc, int page, const RECT& printable) override
    {
        BOOL ok = CTmplPrintPageWnd::PrintPageContents(dc, page, printable);
        if (m_footer.bEnable)
            DrawHeaderFooter(dc, printable, 60, page);
        return ok;
    }
    void Mark(const char* name)
    {
        m_footer.bEnable = 1;
        m_footer.nKind[0] = HF_TEXT;
        CopyHeaderText(m_footer.szText[0], JobMark(name).c_str());
        SetHeaderFooter(&m_header, &m_footer);
    }
    // Stands for this window's drag of `object` (NULL: none).
    void FakeDrag(CFloatingObj* object, int mode, CPoint offset)
    {
        m_pDragObject = object;
        m_dwObjectToken = object ? 0x5A5A1234 : 0;
        if (object) {
            object->SetDragMode(mode);
            object->SetDragOffset(offset.x, offset.y);
        }
    }

private:
    CPrintMainFrame* m_pFrame;
    HEADERFOOTER m_header = {}, m_footer = {};
};

struct TemplatePage {
    CTestHost host;
    CTestTmplPage wnd;
    CTemplateList list;
    std::vector<TEMPLATE_INFO*> templates;

    explicit TemplatePage(BOOL multiPage = TRUE, CPrintMainFrame* frame = nullptr, int width = 500,
                          int height = 700)
        : wnd(multiPage, frame)
    {
        EXPECT_TRUE(host.Place(&wnd, width, height));
        wnd.SetOrientation(DMORIENT_PORTRAIT);
        if (!frame) {
            PRINTERCAPS a4 = {2480, 3508, 100, 120, 2320, 3308, 300, 300, 0, 99, 0};
            PRINTERCAPS a4l = {3508, 2480, 120, 100, 3308, 2320, 300, 300, 0, 99, 0};
            wnd.SetPrinterCaps(&a4, &a4l);
        }
    }
    ~TemplatePage()
    {
        wnd.DestroyWindow();
        for (TEMPLATE_INFO* t : templates)
            list.FreeRecord(t);
    }
    // Chooses a shipped template (its orientation too).
    bool Use(const char* relative)
    {
        TEMPLATE_INFO* t = ReadShippedTemplate(list, relative);
        if (!t)
            return false;
        templates.push_back(t);
        wnd.SetOrientation(t->nOrientation == 2 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
        return wnd.SetTemplate(t) != FALSE;
    }
};

// A template page of a print frame on the default printer: its jobs are
// marked and listed in `list` for the check that reads the PDFs back.
struct TemplateJob {
    CTestPrintFrame frame;
    TemplatePage page;
    const char* list;
    explicit TemplateJob(const char* jobList) : page(TRUE, &frame), list(jobList)
    {
        frame.SetPageWnd(&page.wnd);
        EXPECT_TRUE(frame.SelectPrinter(TRUE));
        EXPECT_TRUE(frame.ReadPrinterCaps());
    }
    ~TemplateJob()
    {
        frame.SetPageWnd(nullptr);
        for (size_t i = 0; i < frame.m_errors.size(); ++i)
            ADD_FAILURE() << "print error " << frame.m_errors[i] << ", last error " << frame.m_lastErrors[i];
    }
    void AddPicture(const char* fixture, int cell)
    {
        CStringList files;
        files.AddTail(Fixture(fixture));
        ASSERT_EQ(page.wnd.AddFiles(files, cell, -1), 1);
    }
    bool Print(const char* name)
    {
        page.wnd.Mark(name);
        CDialogAnswers none({});
        BOOL ok = frame.Print();
        EXPECT_TRUE(none.Texts().empty());
        if (ok)
            ListJob(name, 1, list);
        return ok != FALSE;
    }
};

// Starts a list of print jobs for a check: the list emptied and the time
// noted in `since` (PDFs older than it are not this run's). TRUE when done.
inline bool StartJobList(const char* list, const char* since)
{
    CreateDirectoryA("out", nullptr);
    DeleteFileA(list);
    FILE* f = fopen(since, "w");
    if (!f)
        return false;
    fprintf(f, "%lld\n", (long long)time(nullptr) - 2);
    fclose(f);
    return true;
}

// The SetUp of a test class that prints on the PDF queue: skipped without
// the queue, the default printer waited for; the first time, `stale` (when
// given) deleted and the job list started.
inline void JoinPrintQueue(const char* list, const char* since, bool* started, const char* stale = nullptr)
{
    if (!HasPrintQueue())
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    if (*started)
        return;
    if (stale)
        DeleteFileA(stale);
    ASSERT_TRUE(StartJobList(list, since));
    *started = true;
}

#endif
