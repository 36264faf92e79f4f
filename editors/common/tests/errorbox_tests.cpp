#include <gtest/gtest.h>
#include "errorbox.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>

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
    ASSERT_FALSE(Gloss(10079).IsEmpty());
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

TEST(ErrorBox, NoWindowShowsNothing)
{
    EXPECT_EQ(-1, ShowErrorMessage(nullptr, nullptr, 5, (UINT)-1));
    CWnd gone;
    EXPECT_EQ(-1, FltShowErrorMessage(&gone, nullptr, 5, (UINT)-1));
}
