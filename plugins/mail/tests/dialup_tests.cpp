// The dialler against the test-only Remote Access stand-ins in "ras".
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "dialup.h"
#include "maildoc.h"
#include "fakeras.h"

namespace {

// Drives the two dialler classes against fake Remote Access libraries, loaded by path from the
// "ras" folder below the current directory. What the fakes saw is read, and what they answer is
// set, through the structure they export. A message-only window collects the states and texts the
// notifier delivers while the test pumps messages. The counters and the connected flag belong to
// the library and not to a dialler, so tests that dial reset the flag first and compare counters
// by difference.
std::string RasFolder()
{
    char dir[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, dir);
    return std::string(dir) + "\\ras";
}

// Finds the library only if a dialler has loaded it already, and adds no reference: call it after
// Load, and use the pointer only while the library stays loaded. For exported data GetProcAddress
// gives the address of the variable itself.
FakeRasState* Fake()
{
    HMODULE fake = GetModuleHandleA((RasFolder() + "\\rasapi32.dll").c_str());
    return fake ? (FakeRasState*)GetProcAddress(fake, "g_fakeRas") : nullptr;
}

// A window on the test thread that records the notifier's messages.
struct Recorder {
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        // Null until the constructor has stored the pointer, so messages that arrive during
        // CreateWindowA take the default path.
        Recorder* self = (Recorder*)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
        if (self && (msg == WM_MAIL_DIALTEXT || msg == WM_MAIL_DIALERROR)) {
            // The text is copied at once, since the pointer need only be good while the message is
            // handled. The "error:" prefix lets both kinds share one list and keep their order.
            self->texts.push_back(std::string(msg == WM_MAIL_DIALERROR ? "error:" : "") + (const char*)lp);
            return 0;
        }
        if (self && msg == WM_MAIL_DIALSTATE) {
            self->states.push_back((DWORD)wp);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    Recorder()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "MailDialRecorder";
        // A second Recorder in the same process fails to register the name again; CreateWindowA
        // then uses the class already there.
        RegisterClassA(&wc);
        hwnd = CreateWindowA("MailDialRecorder", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)this);
    }
    ~Recorder() { DestroyWindow(hwnd); }
    // Dispatches until `done` holds.
    template <typename Pred> void PumpUntil(Pred done)
    {
        // PeekMessageA also delivers messages sent from other threads. A dialling thread that
        // sends a text waits until this loop gets there, so a plain sleep here would block it.
        while (!done()) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            // Asked again so that no wait follows the message that fulfilled it. The 50 ms make
            // the loop look again even if no new message wakes it.
            if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
    }
    HWND hwnd;
    std::vector<std::string> texts;
    std::vector<DWORD> states;
};

} // namespace

TEST(Dialup, LoadsByPathAndListsEntries)
{
    CRasDialer missing;
    EXPECT_NE(0u, missing.Load(nullptr, (RasFolder() + "\\nowhere").c_str()));
    CStringArray names;
    // A dialler whose Load failed has no functions to call and must answer with an error.
    EXPECT_NE(0u, missing.EnumEntries(names));

    CRasDialer dialer;
    ASSERT_EQ(0u, dialer.Load(nullptr, RasFolder().c_str()));
    ASSERT_EQ(0u, dialer.EnumEntries(names));
    // Number and order are those of kEntries in the fake library; an entry added there moves the
    // indexes used here.
    ASSERT_EQ(5, (int)names.GetSize());
    EXPECT_STREQ("Office", names[0]);
    EXPECT_STREQ("Cancel", names[4]);
    CString user, password;
    ASSERT_TRUE(dialer.GetEntryParams("Office", user, password));
    EXPECT_STREQ("alice", user);
    EXPECT_STREQ("secret", password);
    EXPECT_FALSE(dialer.GetEntryParams("Nobody", user, password));
}

TEST(Dialup, StateTexts)
{
    const struct { DWORD state; const char* text; } cases[] = {
        { 0, "Opening communication port..." },
        { 2, "Being connected to Office." },
        { 14, "Confirmation has been completed successfully." },
        { RAS_STATE_CONNECTED, "Connected to Office properly." },
        { RAS_STATE_DISCONNECTED, "Failed to connect with Office." },
        { 9, "" },
    };
    for (const auto& c : cases) EXPECT_STREQ(c.text, DialStateText(c.state, "Office")) << c.state;
    // The entry name is data, not part of a format: its percent sign must come out unchanged.
    EXPECT_STREQ("Being connected to 100%.", DialStateText(2, "100%"));
}

TEST(Dialup, Windows95Family)
{
    Recorder rec;
    CRasDialer dialer;
    ASSERT_EQ(0u, dialer.Load(rec.hwnd, RasFolder().c_str()));
    FakeRasState* fake = Fake();
    ASSERT_NE(nullptr, fake);
    // With the flag left set, the fake would list "Office" as connected, and Connect would find it
    // open instead of dialling.
    fake->officeConnected = 0;

    // An entry that is connected already: used, no handle, never hung up.
    EXPECT_EQ(0u, dialer.Connect("Home", TRUE, FALSE, "", ""));
    // Result 0 has two meanings, told apart by the handle: without one the connection was there
    // before, with one, as for "Office" below, dialling has begun.
    EXPECT_EQ(DIAL_OPEN_95, DialUpOutcome95(0, dialer.m_hConn != nullptr));

    // Dialling with a changed password and "Save Password" cleared: the
    // user name is stored, the password removed; the states reach the
    // frame and the texts the progress dialog.
    SetDialNotifyTargets(rec.hwnd, rec.hwnd, "Office", &dialer);
    ASSERT_EQ(0u, dialer.Connect("Office", FALSE, TRUE, "bob", "newpass"));
    EXPECT_EQ(DIAL_STARTED, DialUpOutcome95(0, dialer.m_hConn != nullptr));
    EXPECT_STREQ("bob", fake->lastUser);
    // The fake records an empty password whenever removal is asked for, so "newpass" must not show
    // up here.
    EXPECT_STREQ("", fake->lastPassword);
    EXPECT_EQ(TRUE, fake->removedPassword);
    // The state is posted before the text is sent: wait for both.
    rec.PumpUntil([&]() {
        return !rec.states.empty() && rec.states.back() == RAS_STATE_CONNECTED && rec.texts.size() >= 8;
    });
    EXPECT_EQ((std::vector<DWORD>{ 0, 1, 2, 3, 4, 5, 14, RAS_STATE_CONNECTED }), rec.states);
    ASSERT_EQ(8u, rec.texts.size());
    EXPECT_EQ("Connected to Office properly.", rec.texts.back());
    // The handle of the first dial is still held, so a second one is refused until HangUp.
    EXPECT_EQ(RAS_ALREADY_DIALLING, dialer.Connect("Office", FALSE, FALSE, "", ""));
    LONG before = fake->hangUps;
    dialer.HangUp();
    EXPECT_EQ(before + 1, fake->hangUps);
    EXPECT_EQ(nullptr, dialer.m_hConn);

    // A dialling error: its text goes to the dialog.
    rec.texts.clear();
    SetDialNotifyTargets(rec.hwnd, rec.hwnd, "Bad", &dialer);
    ASSERT_EQ(0u, dialer.Connect("Bad", TRUE, FALSE, "", ""));
    // rfind with start position 0 can match only at the beginning, which makes it a prefix test.
    rec.PumpUntil([&]() { return !rec.texts.empty() && rec.texts.back().rfind("error:", 0) == 0; });
    // The fake reports 651 at state 2, so the text of that state comes first and the library's
    // error text follows after a blank line.
    EXPECT_EQ("error:Being connected to Bad.\r\n\r\nFake error 651", rec.texts.back());
    dialer.HangUp();
    // The window and the dialler end with this test; the notifier must not keep pointing at them.
    SetDialNotifyTargets(nullptr, nullptr, "", nullptr);
}

TEST(Dialup, HangUpPollingIsBounded)
{
    CRasDialer dialer;
    ASSERT_EQ(0u, dialer.Load(nullptr, RasFolder().c_str()));
    ASSERT_NE(nullptr, Fake());
    Fake()->officeConnected = 0;
    ASSERT_EQ(0u, dialer.Connect("Stuck", TRUE, FALSE, "", ""));
    LONG polls = Fake()->statusPolls;
    // "Stuck" reports connected at every poll, so only the limit of 1500 ms can end the wait. The
    // handle is given up all the same, after at most three polls.
    dialer.HangUp(1500);
    EXPECT_EQ(nullptr, dialer.m_hConn);
    EXPECT_LE(Fake()->statusPolls - polls, 3);
}

TEST(Dialup, WindowsNtFamily)
{
    CRasDialDlgDialer dialer;
    ASSERT_EQ(0u, dialer.Load(nullptr, RasFolder().c_str()));
    ASSERT_NE(nullptr, Fake());
    Fake()->officeConnected = 0;
    struct Case { const char* entry; int outcome; };
    const Case cases[] = { { "Bad", DIAL_CANCELLED }, { "Cancel", DIAL_CANCELLED }, { "Home", DIAL_OPEN_NT }, { "Office", DIAL_STARTED } };
    for (const Case& c : cases) {
        DWORD result = dialer.Connect(c.entry, FALSE, FALSE, "", "");
        EXPECT_EQ(c.outcome, DialUpOutcomeNT(result, dialer.m_hConn != nullptr)) << c.entry;
    }
    // A dial error is no connection: nothing may be sent.
    EXPECT_EQ(DIAL_CANCELLED, DialUpOutcomeNT(691, FALSE));
}
