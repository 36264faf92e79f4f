// Template pages printed on the PDF queue that the test command adds: an
// album page (a masked photo area, a framed one, the template's stamp and a
// text) and calendar pages. The jobs are listed in out/template_prints.txt;
// check_template_prints.py reads the PDFs back and composes the album page
// with ImageMagick from the template's source.
#include <gtest/gtest.h>
#include "tmplfixture.h"
#include <calendarobj.h>
#include <fnputil.h>
#include <stdio.h>
#include <time.h>

namespace {

const char kList[] = "out\\template_prints.txt";

}  // namespace

class TemplatePrints : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PDFs older than this run are not ours.
        static bool started = false;
        JoinPrintQueue(kList, "out\\template_prints_since.txt", &started);
    }
};

TEST_F(TemplatePrints, AlbumPage)
{
    TemplateJob job(kList);
    ASSERT_TRUE(job.page.Use("Album\\Portrait\\album2p.ktp"));
    CStringList files;
    files.AddTail(Fixture("upright.png"));
    files.AddTail(Fixture("upright.png"));
    ASSERT_EQ(job.page.wnd.AddFiles(files, 0, -1), 2);
    CTemplateObjMgr* m = job.page.wnd.GetManager();
    ASSERT_NE(m->AddFrame(Material("Frame\\Type1\\oval.kmt"), 21, 1), nullptr);
    LOGFONTA font = {};
    lstrcpyA(font.lfFaceName, "DejaVu Serif");
    CTextObj* text = m->AddText(&font, 20, RGB(20, 20, 120), "Summer by the sea", 0);
    ASSERT_NE(text, nullptr);
    text->MoveTo(60, 935);
    // The text keeps its printed size: 20 points at the printer's resolution.
    RECT r = text->GetRect();
    double height = (r.bottom - r.top) * job.page.wnd.GetPrintScale();
    EXPECT_GT(height, 20 * 300 / 72 * 0.9);
    EXPECT_LT(height, 20 * 300 / 72 * 1.6);
    ASSERT_TRUE(job.Print("album"));
    // For the check: the printable area and the text's place on the printer.
    const RECT& p = job.page.wnd.GetPrinterPrintableRect();
    RECT t = TmplScaleRect(text->GetRect(), job.page.wnd.GetPrintScale(), job.page.wnd.GetPrintOffset());
    FILE* f = fopen("out\\template_album.txt", "w");
    ASSERT_NE(f, nullptr);
    fprintf(f, "printable %ld %ld %ld %ld\ntext %ld %ld %ld %ld\n", p.left, p.top, p.right, p.bottom, t.left, t.top,
            t.right, t.bottom);
    fclose(f);
}

TEST_F(TemplatePrints, TwelveMonthCalendar)
{
    TemplateJob job(kList);
    ASSERT_TRUE(job.page.Use("Calendar\\12Month\\Portrait\\month12p.ktp"));
    CALENDAR_PAGE_SETTINGS settings = {2003, 12, nullptr};
    ASSERT_TRUE(job.page.wnd.SetModeSettings(&settings));
    job.AddPicture("upright.png", 0);
    ASSERT_TRUE(job.Print("calendar12"));
}

// One year label for both months: "2003 - 2004".
TEST_F(TemplatePrints, TwoMonthsAcrossTheYear)
{
    TemplateJob job(kList);
    ASSERT_TRUE(job.page.Use("Calendar\\02Month\\Portrait\\month2p.ktp"));
    CALENDAR_PAGE_SETTINGS settings = {2003, 12, nullptr};
    ASSERT_TRUE(job.page.wnd.SetModeSettings(&settings));
    job.AddPicture("upright.png", 0);
    ASSERT_TRUE(job.Print("calendar2"));
}
