// Dialogs from templates of another library through the resource chain,
// modal and modeless, and message maps that extend a class of another
// library.
#include <gtest/gtest.h>
#include "win_util.h"
#include "winprobe/winprobe.h"

// Extends the probe library's window: its own answer to one message and
// one command, the base's for the rest.
class CDerivedProbeWnd : public CProbeBaseWnd {
public:
    int m_nDerivedShared = 0;
protected:
    // The base answers the same message with 1, so the value tells which map was used.
    afx_msg LRESULT OnAsk(WPARAM, LPARAM) { return 2; }
    afx_msg void OnShared() { ++m_nDerivedShared; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedProbeWnd, CProbeBaseWnd)
    ON_MESSAGE(WM_PROBE_ASK, OnAsk)
    ON_COMMAND(ID_PROBE_SHAREDCMD, OnShared)
END_MESSAGE_MAP()

TEST(CrossModule, DerivedHandlersOverrideAndTheRestReachTheBase)
{
    CDerivedProbeWnd wnd;
    ASSERT_TRUE(CreateTopLevel(wnd, 100, 100, WS_POPUP));
    EXPECT_EQ(2, wnd.SendMessage(WM_PROBE_ASK));
    wnd.SendMessage(WM_COMMAND, ID_PROBE_SHAREDCMD);
    EXPECT_EQ(1, wnd.m_nDerivedShared);
    // The search starts in the derived map and ends at the first match, so the base's handler for
    // the same command stays untouched.
    EXPECT_EQ(0, wnd.m_nBaseShared);
    wnd.SendMessage(WM_COMMAND, ID_PROBE_BASECMD);
    EXPECT_EQ(1, wnd.m_nBaseCommands);
    wnd.SetWindowPos(nullptr, 0, 0, 60, 60, SWP_NOMOVE | SWP_NOZORDER);
    // Creating the window may already have sent a size message, hence at least one and not exactly
    // one.
    EXPECT_GE(wnd.m_nBaseSizes, 1);
    EXPECT_TRUE(wnd.IsKindOf(RUNTIME_CLASS(CProbeBaseWnd)));

    // The base class made by name in its own library answers with its own map.
    CWnd* pBase = (CWnd*)RUNTIME_CLASS(CProbeBaseWnd)->CreateObject();
    ASSERT_NE(nullptr, pBase);
    ASSERT_TRUE(CreateTopLevel(*pBase, 50, 50, WS_POPUP));
    EXPECT_EQ(1, pBase->SendMessage(WM_PROBE_ASK));
    // The object from CreateObject belongs to the caller, which deletes it through the base
    // pointer.
    delete pBase;
}

// A dialog that closes itself without a user: OnInitDialog arranges the end and records what can
// only be seen while the dialog is up.
class CProbeDialog : public CDialog {
public:
    explicit CProbeDialog(UINT nEndAs, BOOL bByTimer) : CDialog(IDD_PROBE_DIALOG), m_nEndAs(nEndAs), m_bByTimer(bByTimer) {}
    BOOL m_bSawEdit = FALSE;
    BOOL m_bParentDisabled = FALSE;
    // Optional: a window whose enabled state is looked at during initialisation. When null,
    // m_bParentDisabled stays FALSE.
    CWnd* m_pCheckDisabled = nullptr;
    UINT m_nEndAs;
    BOOL m_bByTimer;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_bSawEdit = GetDlgItem(IDC_PROBE_EDIT) != nullptr;
        // The owner is disabled only while the dialog runs modally, so its state is stored here
        // and checked after DoModal has returned.
        if (m_pCheckDisabled)
            m_bParentDisabled = !m_pCheckDisabled->IsWindowEnabled();
        // Neither way ends the dialog inside this call. The timer message or the posted command is
        // handled once messages are dispatched, so the test covers the modal loop too.
        if (m_bByTimer)
            SetTimer(1, 20);
        else
            PostMessage(WM_COMMAND, m_nEndAs);
        // TRUE leaves it to the system to set the initial focus.
        return TRUE;
    }

protected:
    afx_msg void OnTimer(UINT_PTR nIDEvent)
    {
        // Stopped first, so that no second tick arrives for a dialog that is already ending.
        KillTimer(nIDEvent);
        EndDialog((int)m_nEndAs);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeDialog, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(Dialog, ModalFromAnotherLibrarysTemplate)
{
    CWnd owner;
    ASSERT_TRUE(CreateTopLevel(owner, 100, 100, WS_OVERLAPPEDWINDOW));
    struct Case { UINT endAs; BOOL byTimer; INT_PTR expect; } cases[] = {
        { IDOK, FALSE, IDOK },          // the OK button's command runs OnOK
        { IDCANCEL, FALSE, IDCANCEL },  // and Cancel's OnCancel
        { 17, TRUE, 17 },               // EndDialog from a timer
    };
    for (const Case& c : cases) {
        CProbeDialog dlg(c.endAs, c.byTimer);
        // The constructor passes only the template id to CDialog, so the parent has to be set by
        // hand before DoModal.
        dlg.m_pParentWnd = &owner;
        dlg.m_pCheckDisabled = &owner;
        EXPECT_EQ(c.expect, dlg.DoModal());
        EXPECT_TRUE(dlg.m_bSawEdit);
        EXPECT_TRUE(dlg.m_bParentDisabled);
        // Once the loop is over the owner must accept input again and the dialog object must have
        // let go of its window.
        EXPECT_TRUE(owner.IsWindowEnabled());
        EXPECT_EQ(nullptr, dlg.m_hWnd);
    }
}

TEST(Dialog, MissingTemplateFailsDoModal)
{
    CDialog dlg(12345u);
    // -1 reports that no dialog was shown, distinct from the ids that buttons return.
    EXPECT_EQ(-1, dlg.DoModal());
}

TEST(Dialog, ModelessFromTheChainAndFromMemory)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_PROBE_DIALOG));
    EXPECT_NE(nullptr, dlg.GetDlgItem(IDC_PROBE_EDIT));
    // The window maps to the very object on the stack, not to a temporary wrapper.
    EXPECT_EQ(&dlg, CWnd::FromHandlePermanent(dlg.m_hWnd));
    dlg.DestroyWindow();

    // An empty template built in memory, run modally, ended at once.
    struct {
        // The three words have to follow the template header directly in memory. Zero in each
        // means no menu, the standard dialog class and an empty title; the zero item count in the
        // header means no controls.
        DLGTEMPLATE t;
        WORD menu, cls, title;
    } tmpl = {};
    tmpl.t.style = WS_POPUP | WS_CAPTION;
    tmpl.t.cx = 100;
    tmpl.t.cy = 50;
    class CEmptyDialog : public CDialog {
    public:
        BOOL OnInitDialog() override
        {
            // The posted Cancel command is picked up by the modal loop and gives DoModal its
            // result, IDCANCEL.
            PostMessage(WM_COMMAND, IDCANCEL);
            return TRUE;
        }
    } empty;
    empty.InitModalIndirect(&tmpl.t);
    EXPECT_EQ(IDCANCEL, empty.DoModal());
}

// Keeps every parameter it is given.
class CRecordCmdLine : public CCommandLineInfo {
public:
    CString m_strSeen;
    void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override
    {
        CString s;
        // Writes a "/" before switches, a "!" after the last parameter and a ";" after each one,
        // so that a single string shows order, kind and end.
        s.Format("%s%s%s;", bFlag ? "/" : "", pszParam, bLast ? "!" : "");
        m_strSeen += s;
        // The base still has to see the parameter, as it fills the fields that the test checks at
        // the end.
        CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
    }
};

TEST(Application, CommandLineParametersReachParseParamInOrder)
{
    class CTestApp : public CWinApp {} app;
    char arg0[] = "prog.exe", arg1[] = "-nologo", arg2[] = "/x", arg3[] = "C:\\pics\\a.jpg";
    char* argv[] = { arg0, arg1, arg2, arg3, nullptr };
    int savedArgc = __argc;
    char** savedArgv = __argv;
    // ParseCommandLine reads the C runtime's globals. They are swapped only around that call and
    // put back before the checks. The count of 4 includes the program name, which is not passed on
    // as a parameter.
    __argc = 4;
    __argv = argv;
    CRecordCmdLine info;
    app.ParseCommandLine(info);
    __argc = savedArgc;
    __argv = savedArgv;
    // The switch character is stripped before ParseParam: both "-nologo" and "/x" arrive as flags,
    // the path as a plain parameter marked last.
    EXPECT_STREQ("/nologo;/x;C:\\pics\\a.jpg!;", info.m_strSeen);
    EXPECT_FALSE(info.m_bShowSplash);
    EXPECT_STREQ("C:\\pics\\a.jpg", info.m_strFileName);
    EXPECT_EQ(CCommandLineInfo::FileOpen, info.m_nShellCommand);
    EXPECT_EQ(&app, AfxGetApp());
    EXPECT_EQ(nullptr, AfxGetMainWnd());
}
