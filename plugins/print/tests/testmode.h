// A print mode for the tests: a page holds `cells` cells side by side
// that together fill the printable area; a picture is fitted into its
// cell on screen and on paper; header and footer are printed.
#ifndef HARDCOPY_TESTMODE_H
#define HARDCOPY_TESTMODE_H

#include <pagewnd.h>
#include <mainframe.h>
#include <views.h>
#include <functional>
#include <string>
#include <vector>

class CTestPageWnd : public CPrintPageWnd {
public:
    CTestPageWnd(int cells, BOOL multiPage, CPrintMainFrame* frame = nullptr)
        : CPrintPageWnd(multiPage, TRUE), m_nCells(cells), m_pFrame(frame)
    {
    }

    int GetCellsPerPage() override { return m_nCells; }
    CPrintMainFrame* GetPrintMainFrame() override
    {
        return m_pFrame ? m_pFrame : CPrintPageWnd::GetPrintMainFrame();
    }
    BOOL CanAddPages() override { return m_bMultiPage; }
    BOOL GetCellRect(int cell, RECT* rect) override;
    int HitTestCell(int x, int y) override;
    BOOL DrawPageContents(CDC* dc, int slot) override;
    BOOL PrintPageContents(CDC* dc, int page, const RECT& printable) override;
    int GetProgressTotal() override { return GetImageCount(); }

    // The cell of a page inside a printable rectangle.
    RECT CellIn(const RECT& printable, int index) const;
    void SetDragToken(DWORD token) { m_dwDragToken = token; }

    // Called after each page is printed (page index).
    std::function<void(int)> m_afterPage;
    int m_nHeaderHeight = 60;

private:
    int m_nCells;
    CPrintMainFrame* m_pFrame;
};

// A parent window for page windows in the tests, whose client has the
// size asked.
// A print frame without windows that notes the print errors it would show.
class CTestPrintFrame : public CPrintMainFrame {
public:
    void ShowPrintError(int code) override
    {
        m_errors.push_back(code);
        m_lastErrors.push_back(GetLastError());
    }
    std::vector<int> m_errors;
    std::vector<DWORD> m_lastErrors;
};

// The test mode's views and frame: a frame of the print functions whose
// operation view holds a test page window of one cell per page.
class CTestOperationView : public CPrintOperationView {
public:
    CPrintPageWnd* CreatePageWnd() override;
};

class CTestChildFrame : public CChildFrame {
    DECLARE_DYNCREATE(CTestChildFrame)
protected:
    COperationView* NewOperationView() override { return new CTestOperationView; }
    CSettingView* NewSettingView() override { return new CPrintSettingView; }
};

class CTestMainFrame : public CPrintMainFrame {
public:
    CRuntimeClass* GetChildFrameClass() override { return RUNTIME_CLASS(CTestChildFrame); }
    void ShowPrintError(int code) override { m_errors.push_back(code); }
    std::vector<int> m_errors;
};

class CTestHost {
public:
    CTestHost();
    ~CTestHost();
    CWnd* Wnd() { return &m_wnd; }
    // Creates the page window to fill a client of width x height.
    BOOL Place(CPrintPageWnd* page, int width, int height);

private:
    CWnd m_wnd;
};

// Answers the next message boxes of this thread with the given buttons,
// one each (any further box with Cancel), and keeps their texts.
class CDialogAnswers {
public:
    explicit CDialogAnswers(std::vector<int> answers);
    ~CDialogAnswers();
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    std::vector<int> m_answers;
    std::vector<std::string> m_texts;
    UINT_PTR m_timer;
};

// Dispatches this thread's messages until the condition holds (or a
// generous limit passes, so a broken build cannot hang the suite).
bool PumpUntil(std::function<bool()> condition);

// Runs `action` once on the first visible dialog of this thread that
// `matches`, from a timer (so from inside a modal loop).
void WhenDialogShows(std::function<bool(CWnd*)> matches, std::function<void(CWnd*)> action);

// The full path of a test picture in "fixtures"; a glossary text.
CString Fixture(const char* name);
std::string Glossary(UINT id);

// Saves the window as the screen shows it into a BMP file.
void SaveWindow(HWND wnd, const char* path);

// The pixels darker than mid grey in a rectangle of the window's own
// WM_PRINTCLIENT drawing.
int DarkPixels(CWnd* wnd, const RECT& area);

// The test command added the PDF queue (KEM_PRINT_QUEUE=PDF).
bool HasPrintQueue();
// The mark printed on a job's pages, by which the check finds the job's
// PDF among those of other test runs.
std::string JobMark(const char* name);
// Lists a job for the check in `list`; 0 pages: the job must have left
// no PDF.
void ListJob(const char* name, int pages, const char* list = "out\\prints.txt");

// Waits until the system's default printer is the PDF queue: while another
// Wine process starts, the spooler may list the queue again for a moment.
bool WaitForDefaultPrinter();

#endif
