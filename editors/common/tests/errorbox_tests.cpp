/*
 * Checks how an error code becomes the text a user sees. ErrorMessageText chooses by code and
 * fallback, SaveRefusalText finds why a write to a path was refused, and SaveErrorText combines
 * the two for a failed save. Expected texts are looked up in the glossary or asked of the system,
 * so the glossary has to be available.
 */
#include <gtest/gtest.h>
#include "errorbox.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <string>

namespace {

CString Gloss(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

}  // namespace

TEST(ErrorBox, TextByCode)
{
    // With an empty glossary the comparisons below could match empty texts and prove nothing.
    ASSERT_FALSE(Gloss(10079).IsEmpty());
    // A fallback of (UINT)-1 means none. Codes from 0xE0000000 up carry a glossary number in their
    // low part: 0x27E9 is 10217. A code with a text of its own beats the fallback, as
    // ERROR_OUTOFMEMORY does against 10103.
    const struct { DWORD code; UINT fallback; CString expect; } cases[] = {
        {0, (UINT)-1, Gloss(10079)},
        {0, 10103, Gloss(10103)},
        {ERROR_NOT_ENOUGH_MEMORY, (UINT)-1, Gloss(10033)},
        {ERROR_OUTOFMEMORY, 10103, Gloss(10033)},
        {ERROR_DISK_FULL, (UINT)-1, Gloss(10044)},
        {ERROR_ACCESS_DENIED, (UINT)-1, GetSystemErrMsg(ERROR_ACCESS_DENIED)},
        {0xE00027E9, (UINT)-1, Gloss(10217)},
        {0xE0002740, (UINT)-1, Gloss(10048)},
        // No glossary text for 17: the fallback, then the unexpected error.
        {0xE0000011, 10103, Gloss(10103)},
        {0xE0000011, (UINT)-1, Gloss(10079)},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.expect, ErrorMessageText(c.code, c.fallback)) << std::hex << c.code;
    EXPECT_FALSE(GetSystemErrMsg(ERROR_ACCESS_DENIED).IsEmpty());
}

// A refused save names why: the read-only file, the write-protected place,
// the system's text for other refusals; other failures have no reason and
// keep the text of their code.
TEST(ErrorBox, SaveFailuresNameTheirReason)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string locked = std::string(folder) + "errorbox_readonly.jpg";
    const std::string plain = std::string(folder) + "errorbox_plain.jpg";
    for (const std::string& p : {locked, plain}) {
        // CREATE_ALWAYS fails on a read-only file, so one left by an aborted run is made writable
        // first.
        SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
        HANDLE h = CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        CloseHandle(h);
    }
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string nowhere = std::string(folder) + "no such folder\\x.jpg";
    // The file's read-only state outranks the code: ERROR_WRITE_PROTECT gives 10118 for locked but
    // 10170 for plain, and even 0xE0000011 gets a reason there. A cancelled save gets none, even
    // for locked.
    const struct {
        DWORD code;
        std::string path;
        CString reason;
    } cases[] = {
        {ERROR_ACCESS_DENIED, locked, Gloss(10118)},
        {ERROR_WRITE_PROTECT, locked, Gloss(10118)},
        {ERROR_WRITE_PROTECT, plain, Gloss(10170)},
        {ERROR_ACCESS_DENIED, nowhere, GetSystemErrMsg(ERROR_ACCESS_DENIED)},
        {0xE0000011, locked, Gloss(10118)},
        {ERROR_CANCELLED, locked, CString()},
        {ERROR_ACCESS_DENIED, plain, GetSystemErrMsg(ERROR_ACCESS_DENIED)},
        {ERROR_SHARING_VIOLATION, plain, GetSystemErrMsg(ERROR_SHARING_VIOLATION)},
        {ERROR_DISK_FULL, plain, CString()},
        {0xE00027E9, plain, CString()},
        {0, plain, CString()},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.reason, SaveRefusalText(c.code, c.path.c_str())) << c.code << " " << c.path;
        const CString text = SaveErrorText(c.code, c.path.c_str());
        // Without a reason the text is the usual one with 10115 as fallback; with one, 10115 leads
        // and the reason follows after a blank line.
        if (c.reason.IsEmpty())
            EXPECT_STREQ(ErrorMessageText(c.code, 10115), text) << c.code;
        else
            EXPECT_STREQ(Gloss(10115) + "\n\n" + c.reason, text) << c.code;
    }
    EXPECT_STREQ(Gloss(10115), SaveErrorText(0, plain.c_str()));
    EXPECT_STREQ(Gloss(10044), SaveErrorText(ERROR_DISK_FULL, plain.c_str()));
    // DeleteFileA refuses a read-only file.
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(locked.c_str());
    DeleteFileA(plain.c_str());
}

TEST(ErrorBox, NoWindowShowsNothing)
{
    EXPECT_EQ(-1, ShowErrorMessage(nullptr, nullptr, 5, (UINT)-1));
    // A CWnd object whose window was never created counts as no window, just like a null pointer.
    CWnd gone;
    EXPECT_EQ(-1, FltShowErrorMessage(&gone, nullptr, 5, (UINT)-1));
}
