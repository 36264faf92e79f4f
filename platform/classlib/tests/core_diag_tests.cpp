/*
 * Drives the diagnostics channel through its environment variables and compares both the switches
 * and the log text with what is expected. Every change of KEMDEBUG is followed by KemDiagReset,
 * which makes the new setting count.
 */
#include "scratch_dir.h"
#include <classlib/diag.h>

// The diagnostics channel: KEMDEBUG switches channels and classes, a later
// item wins, messages go to the file KEMDEBUG_FILE names, and nothing is
// evaluated or written while a channel is off.
using DiagTest = ScratchDirTest;

namespace {

int g_evaluated = 0;
// Used as a message argument, so the counter shows whether a switched-off call evaluated its
// arguments.
int Counted(int v) { ++g_evaluated; return v; }

}

TEST_F(DiagTest, ChannelsClassesAndTheFile)
{
    CString log = Path("diag.log");
    SetEnvironmentVariableA("KEMDEBUG_FILE", log);
    // A prefix before the plus limits an item to one class: "warn+tiff" leaves trace off. Channel
    // names match in any case, and unknown items such as "nonsense" and "bogus+jpeg" switch
    // nothing on.
    const struct {
        const char* channels;
        bool tiffWarn, tiffTrace, jpegErr;
    } cases[] = {
        { "", false, false, false },
        { "+tiff", true, true, false },
        { "warn+tiff", true, false, false },
        { "+all,-jpeg", true, true, false },
        { "err+all", false, false, true },
        { "trace+TIFF,nonsense,bogus+jpeg", false, true, false },
        { "+all,-all,warn+tiff", true, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        SetEnvironmentVariableA("KEMDEBUG", c.channels);
        KemDiagReset();
        // The double negation turns any nonzero result into true before the comparison.
        EXPECT_EQ(c.tiffWarn, !!KemDiagEnabled(KEMDIAG_WARN, "tiff"));
        EXPECT_EQ(c.tiffTrace, !!KemDiagEnabled(KEMDIAG_TRACE, "tiff"));
        EXPECT_EQ(c.jpegErr, !!KemDiagEnabled(KEMDIAG_ERR, "jpeg"));
    }

    // Here "+trace" names the channel that TRACE writes to, not the trace class, so tiff traces
    // stay off.
    SetEnvironmentVariableA("KEMDEBUG", "warn+tiff,+trace");
    KemDiagReset();
    g_evaluated = 0;
    KemDiag(KEMDIAG_WARN, "tiff", "strip %d cut short", Counted(7));
    KemDiag(KEMDIAG_TRACE, "tiff", "not written %d", Counted(1));
    TRACE("through %s", "TRACE");
    EXPECT_EQ(1, g_evaluated);

    SetEnvironmentVariableA("KEMDEBUG", NULL);
    KemDiagReset();                     // closes the file
    KemDiag(KEMDIAG_ERR, "tiff", "off again %d", Counted(2));
    EXPECT_EQ(1, g_evaluated);
    EXPECT_FALSE(g_kemDiagActive);
    SetEnvironmentVariableA("KEMDEBUG_FILE", NULL);

    // Read only after the reset has closed the file. Comparing the whole text also proves that the
    // switched-off messages left nothing behind.
    std::string text = Bytes("diag.log");
    char want[128];
    sprintf(want, "%04lx:warn:tiff: strip 7 cut short\n%04lx:trace:trace: through TRACE\n",
            GetCurrentThreadId(), GetCurrentThreadId());
    EXPECT_EQ(want, text);
}
