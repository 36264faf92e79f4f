// Real prints on the PDF queue that the test command adds. Each job that
// reaches the spooler is listed in out/prints.txt (its name and the pages
// it must have); check_prints.py reads the PDFs back.
#include <gtest/gtest.h>
#include "testmode.h"
#include <fnputil.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <printjob.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>

namespace {

// A print frame without its windows: the printer state and a page window
// of one cell per page that fills the printable area.
struct Job {
    CTestPrintFrame frame;
    CTestHost host;
    CTestPageWnd page;
    HEADERFOOTER header = {}, footer = {};
    Job() : page(1, TRUE, &frame)
    {
        frame.SetPageWnd(&page);
        EXPECT_TRUE(host.Place(&page, 500, 700));
        page.SetOrientation(DMORIENT_PORTRAIT);
        EXPECT_TRUE(frame.SelectPrinter(TRUE));
        EXPECT_TRUE(frame.ReadPrinterCaps());
        header.bEnable = 1;
        header.nKind[1] = HF_PAGE_TOTAL;
        page.SetHeaderFooter(&header, &footer);
    }
    ~Job()
    {
        frame.SetPageWnd(nullptr);
        for (size_t i = 0; i < frame.m_errors.size(); ++i)
            ADD_FAILURE() << "print error " << frame.m_errors[i] << ", last error " << frame.m_lastErrors[i];
    }
    void Add(const char* fixture, int cell)
    {
        CStringList list;
        list.AddTail(Fixture(fixture));
        ASSERT_EQ(page.AddFiles(list, cell, -1), 1);
    }
    // The job's mark in the left footer field.
    void Mark(const char* name)
    {
        footer.bEnable = 1;
        footer.nKind[0] = HF_TEXT;
        CopyHeaderText(footer.szText[0], JobMark(name).c_str());
        page.SetHeaderFooter(&header, &footer);
    }
};

}  // namespace

class Prints : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HasPrintQueue())
            GTEST_SKIP() << "no PDF print queue (the test command adds it)";
        ASSERT_TRUE(WaitForDefaultPrinter());
    }
};

TEST_F(Prints, FourCameraPicturesOnFourPages)
{
    Job job;
    const char* files[] = {"orient_1.jpg", "orient_3.jpg", "orient_6.jpg", "orient_8.jpg"};
    for (int i = 0; i < 4; ++i)
        job.Add(files[i], i);
    ASSERT_EQ(job.page.GetPageCount(), 4);
    ASSERT_TRUE(job.page.RotateImage(2, 90));  // a pending turn on page 3
    job.Mark("four");
    CDialogAnswers none({});
    EXPECT_TRUE(job.frame.Print());
    EXPECT_TRUE(none.Texts().empty());
    EXPECT_EQ(job.page.GetProgressDlg(), nullptr);
    ListJob("four", 4);
}

// Cancel while page 2 of 4 is drawn: the document is aborted, nothing
// more is drawn and no message is shown.
TEST_F(Prints, CancelAfterPageTwo)
{
    Job job;
    for (int i = 0; i < 4; ++i)
        job.Add("orient_1.jpg", i);
    std::vector<int> drawn;
    job.page.m_afterPage = [&](int page) {
        drawn.push_back(page);
        if (page == 1)
            job.page.GetProgressDlg()->PostMessage(WM_COMMAND, IDCANCEL, 0);
    };
    CDialogAnswers none({});
    job.Mark("cancelled");
    EXPECT_FALSE(job.frame.Print());
    EXPECT_EQ(drawn, (std::vector<int>{0, 1}));
    EXPECT_TRUE(none.Texts().empty());
    ListJob("cancelled", 0);
    // A later job of the same window starts without the old request.
    job.page.m_afterPage = nullptr;
    job.page.RemovePage(3);
    job.page.RemovePage(2);
    job.page.RemovePage(1);
    job.Mark("after-cancel");
    EXPECT_TRUE(job.frame.Print());
    ListJob("after-cancel", 1);
}

TEST_F(Prints, EmptyPageAnswers)
{
    struct Case {
        const char* name;
        int answer;
        int pagesSent;
    } cases[] = {{"empty-kept", IDNO, 3}, {"empty-removed", IDYES, 2}};
    for (const Case& c : cases) {
        Job job;
        job.Add("orient_1.jpg", 0);
        job.Add("orient_3.jpg", 1);
        job.Add("orient_6.jpg", 2);
        ASSERT_EQ(job.page.GetPageCount(), 3);
        ASSERT_TRUE(job.page.RemoveImage(1, TRUE));  // page 2 is empty now
        CDialogAnswers answers({c.answer});
        job.Mark(c.name);
        EXPECT_TRUE(job.frame.Print()) << c.name;
        EXPECT_EQ(answers.Texts().size(), 1u);
        EXPECT_EQ(job.page.GetPageCount(), c.pagesSent) << c.name;
        ListJob(c.name, c.pagesSent);
    }
    Job empty;
    empty.page.SetPageCount(2);
    CDialogAnswers answers({IDOK});
    EXPECT_FALSE(empty.frame.Print());
    ASSERT_EQ(answers.Texts().size(), 1u);
    CString nothing;
    KemGetString(10149, nothing);
    EXPECT_NE(answers.Texts()[0].find((const char*)nothing), std::string::npos);
}

TEST_F(Prints, CopiesGoIntoTheDeviceMode)
{
    Job job;
    job.Add("orient_1.jpg", 0);
    job.page.SetCopies(3);
    EXPECT_FALSE(job.page.SetCopies(0));
    job.Mark("copies");
    EXPECT_TRUE(job.frame.Print());
    DEVMODEA* mode = nullptr;
    job.frame.GetPrinter(nullptr, nullptr, nullptr, &mode, nullptr, nullptr, nullptr);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->dmCopies, 3);
    EXPECT_TRUE(mode->dmFields & DM_COPIES);
    ListJob("copies", 1);
}

// The saved printer: taken while it exists, even when the work folder (and
// the settings file in it) was emptied; replaced by the default when the
// spooler no longer has it; the file refines only its own printer's mode.
TEST_F(Prints, SavedPrinterAtTheNextStart)
{
    CString key = CPrintMainFrame::GetSettingsKey();
    CString name, port, driver;
    {
        CPrintMainFrame frame;
        ASSERT_TRUE(frame.SelectPrinter(TRUE));
        frame.GetPrinter(&name, &port, &driver, nullptr, nullptr, nullptr, nullptr);
        DEVMODEA* mode = nullptr;
        frame.GetPrinter(nullptr, nullptr, nullptr, &mode, nullptr, nullptr, nullptr);
        mode->dmPaperSize = DMPAPER_LEGAL;
        ASSERT_TRUE(frame.SavePrinterSettings());
    }
    struct Case {
        const char* what;
        const char* savedName;
        bool keepFile;
        bool fileFromOtherDriver;
        BOOL loaded;
        bool fromFile;  // the file's paper, else the driver's current one
    } cases[] = {
        {"saved printer with its file", "PDF", true, false, TRUE, true},
        {"file of another driver version", "PDF", true, true, TRUE, false},
        {"work folder emptied", "PDF", false, false, TRUE, false},
        {"printer gone", "Gone Printer", true, false, FALSE, false},
    };
    CPrinterSettingFile file;
    DEVMODEA* saved = nullptr;
    ASSERT_TRUE(file.Read(&saved));
    for (const Case& c : cases) {
        KemSetRegValue(HKEY_CURRENT_USER, key, "Print_PrinterName", c.savedName);
        DEVMODEA* copy = CopyDevMode(saved);
        if (c.fileFromOtherDriver)
            copy->dmDriverVersion++;
        if (c.keepFile)
            ASSERT_TRUE(file.Write(copy));
        else
            DeleteFileA(CPrinterSettingFile::GetPath());
        free(copy);
        CPrintMainFrame frame;
        EXPECT_EQ(frame.LoadPrinterSettings(), c.loaded) << c.what;
        EXPECT_TRUE(frame.SelectPrinter(FALSE)) << c.what;
        CString chosen;
        DEVMODEA* mode = nullptr;
        frame.GetPrinter(&chosen, nullptr, nullptr, &mode, nullptr, nullptr, nullptr);
        EXPECT_STREQ(chosen, "PDF") << c.what;
        ASSERT_NE(mode, nullptr);
        // Without the file: the driver's current device mode of the saved
        // printer, or the default printer's.
        DEVMODEA* current = nullptr;
        CString n, p, d;
        ASSERT_TRUE(c.loaded ? GetPrinterDevMode("PDF", &current) : GetDefaultPrinter(n, p, d, &current));
        ASSERT_NE(current->dmPaperSize, DMPAPER_LEGAL);
        EXPECT_EQ(mode->dmPaperSize, c.fromFile ? DMPAPER_LEGAL : current->dmPaperSize) << c.what;
        free(current);
    }
    free(saved);
    DeleteFileA(CPrinterSettingFile::GetPath());
}
