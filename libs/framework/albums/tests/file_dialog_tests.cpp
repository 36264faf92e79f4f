// The save dialog: formats from the filter, the Options button, names
// checked and given the format's extension, a calendar day made on saving,
// overwriting, and the browsing values given back when it ends.
#include "album_ui.h"
#include <kemuifrw/filedlg.h>
#include <gtest/gtest.h>

namespace {

struct FileDialog : AlbumWindowTest {
    void SetUp() override
    {
        // Album type 0 and the "Trip" album decide where the dialogs save, so the paths expected
        // below start from that folder.
        OpenWorld(300, 200);
        env.Group("Family", {"Trip"});
        KemSetAlbumValue("CurrentAlbum", (env.albums + "\\Family\\Trip").c_str());
        KemSetAlbumValue("AlbumType", (DWORD)0);
    }
    // Runs the dialog: types the name, chooses a format, presses Save and
    // answers message boxes with `answer`; the messages shown.
    INT_PTR Save(CKemFileDialog& dlg, const char* name, int format, std::vector<std::string>* messages,
                 int answer = IDOK)
    {
        // The action runs inside DoModal below, so the dialog and the message list it refers to
        // are still alive.
        WhenDialogShows([&, name, format, answer](HWND d) {
            CKemFileDialog* self = &dlg;
            // A negative format keeps the dialog's own choice. SetCurSel sends no notification, so
            // the selection change is sent by hand.
            if (format >= 0) {
                self->m_wndFormat.SetCurSel(format);
                ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(2001, CBN_SELCHANGE), 0);
            }
            self->m_wndFileName.SetWindowText(name);
            // Message boxes are answered; a dialog still open is cancelled.
            WhenDialogShows([&, answer](HWND box) {
                // Callers that don't look at the messages pass null.
                if (messages)
                    messages->push_back(DialogText(box));
                ::SendMessageA(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
            }, d);
            ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // The sent Save returns after any message box has been answered, so a dialog still
            // visible has refused the name. Visibility counts too, because an ended dialog can
            // exist hidden until DoModal returns.
            if (::IsWindow(d) && ::IsWindowVisible(d)) {
                // An empty action makes DialogTimer do nothing, so a box action left unused cannot
                // answer the dialog being cancelled.
                WhenDialogShows(nullptr);
                ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
        });
        // Gives IDOK when the name was accepted and IDCANCEL when it was refused and the action
        // above cancelled.
        return dlg.DoModal();
    }
};

// Pairs of label and pattern, closed by a double bar. JPEG is entry 0 of the format box but filter
// index 1 in the OFN structure.
const char kFilter[] = "JPEG (*.jpg)|*.jpg|Bitmap (*.bmp)|*.bmp||";

TEST_F(FileDialog, FormatsNamesAndExtension)
{
    CKemFileDialog dlg(FALSE, "jpg", "C:\\photos\\IMG_0001.JPG", OFN_OVERWRITEPROMPT, kFilter, frame);
    // Both start with the opposite of what is expected, so the checks fail if the action never
    // runs.
    BOOL optionsJpeg = FALSE, optionsBmp = TRUE;
    int count = 0;
    CString shown;
    WhenDialogShows([&](HWND d) {
        count = dlg.m_wndFormat.GetCount();
        dlg.m_wndFileName.GetWindowText(shown);
        optionsJpeg = dlg.m_wndOptions.IsWindowEnabled();
        dlg.m_wndFormat.SetCurSel(1);
        ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(2001, CBN_SELCHANGE), 0);
        optionsBmp = dlg.m_wndOptions.IsWindowEnabled();
        SaveScreen(d, "file-dialog");
        ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(count, 2);
    // Only the bare name is shown: the folder and the extension of the path given are left out.
    EXPECT_EQ(Str(shown), "IMG_0001");
    EXPECT_TRUE(optionsJpeg);
    EXPECT_FALSE(optionsBmp);
    // A typed extension gives way to the format's.
    CKemFileDialog save(FALSE, "jpg", nullptr, OFN_OVERWRITEPROMPT, kFilter, frame);
    EXPECT_EQ(Save(save, "holiday.bmp", 0, nullptr), IDOK);
    EXPECT_EQ(Str(save.GetPathName()), env.albums + "\\Family\\Trip\\holiday.jpg");
    EXPECT_EQ(save.GetOFN().nFilterIndex, 1u);
    // nFileExtension is the offset of the first character after the dot, so for "jpg" it is the
    // path length less 3.
    EXPECT_EQ(save.GetOFN().nFileExtension, (WORD)(save.GetPathName().GetLength() - 3));
    // Refused names keep the dialog open.
    struct Case {
        // Blanks alone, a forbidden colon, and blanks inside quotes, which count as no name at
        // all.
        const char* name;
        const char* message;
    } cases[] = {
        {"  ", "Please type in the file name."},
        {"a:b", "Unable to use following letters."},
        {"\"  \"", "Please type in the file name."},
    };
    for (const Case& c : cases) {
        CKemFileDialog d(FALSE, "jpg", nullptr, 0, kFilter, frame);
        std::vector<std::string> messages;
        EXPECT_EQ(Save(d, c.name, 0, &messages), IDCANCEL) << c.name;
        ASSERT_EQ(messages.size(), 1u) << c.name;
        // Only the start of the message is compared, as the text may go on after it.
        EXPECT_EQ(messages[0].substr(0, strlen(c.message)), c.message);
    }
}

TEST_F(FileDialog, ExistingFilesCalendarDaysAndBrowsingValues)
{
    env.File(env.albums + "\\Family\\Trip\\old.jpg");
    std::vector<std::string> messages;
    {
        // Without the overwrite flag an existing name is refused.
        CKemFileDialog d(FALSE, "jpg", nullptr, 0, kFilter, frame);
        // The name is typed without an extension, yet the message says "old.jpg": the extension is
        // added before the dialog looks for an existing file.
        EXPECT_EQ(Save(d, "old", 0, &messages), IDCANCEL);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "old.jpg is existing. Please specify another name.");
    }
    {
        // The list is shared with the block above and must be emptied for the count of one to
        // hold.
        messages.clear();
        CKemFileDialog d(FALSE, "jpg", nullptr, OFN_OVERWRITEPROMPT, kFilter, frame);
        // This box asks a question, so it is answered with IDYES instead of the default IDOK.
        EXPECT_EQ(Save(d, "old", 0, &messages, IDYES), IDOK);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "old.jpg is existing. Do you want to overwrite?");
    }
    // A calendar day without its folder gets year, month and day folders.
    KemSetAlbumValue("CurrentAlbum", KemCalendarDayPath(env.calendar.c_str(), 2003, 5, 7));
    {
        CKemFileDialog d(FALSE, "jpg", nullptr, 0, kFilter, frame);
        EXPECT_EQ(Save(d, "day", 0, nullptr), IDOK);
        // Month and day folders are padded to two digits, so May 7 becomes "05\07".
        EXPECT_EQ(Str(d.GetPathName()), env.calendar + "\\2003\\05\\07\\day.jpg");
        // The new folders are marked as albums too, with different types: 1 for the year and 2 for
        // the day.
        EXPECT_EQ(KemGetAlbumType((env.calendar + "\\2003").c_str()), 1u);
        EXPECT_EQ(KemGetAlbumType((env.calendar + "\\2003\\05\\07").c_str()), 2u);
    }
    // Browsing inside the dialog is undone when it ends, an empty album too.
    KemSetAlbumValue("CurrentAlbum", "");
    {
        CKemFileDialog d(FALSE, "jpg", nullptr, 0, kFilter, frame);
        WhenDialogShows([&](HWND dlg) {
            // While it is open the dialog answers the choice protocol itself, as a plug-in's frame
            // would.
            EXPECT_EQ(::SendMessageA(dlg, WM_KEM_REGISTERLASTFOLDER, 0, 0), 1);
            // These two writes stand in for the user browsing to another album and view; the
            // cancel that follows must take both back.
            KemSetAlbumValue("CurrentAlbum", (env.albums + "\\Family\\Trip").c_str());
            KemSetAlbumValue("AlbumType", (DWORD)1);
            ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        EXPECT_EQ(d.DoModal(), IDCANCEL);
    }
    CString current;
    KemGetAlbumValue("CurrentAlbum", current);
    EXPECT_EQ(Str(current), "");
    // Starts at 9 so that a failed read cannot pass for the restored 0.
    DWORD type = 9;
    KemGetAlbumValue("AlbumType", &type);
    EXPECT_EQ(type, 0u);
}

TEST_F(FileDialog, AFileClickedInThePaneGivesItsName)
{
    env.File(env.albums + "\\Family\\Trip\\Beach.tsa");
    CKemFileDialog dlg(FALSE, "jpg", nullptr, 0, kFilter, frame);
    CString name, apply;
    int items = 0;
    WhenDialogShows([&](HWND d) {
        CKemThumbnailCatalogCtrl* cat = dlg.m_wndPane.GetCatalog();
        // The catalog may fill after the dialog shows, so messages are pumped until an item
        // appears, for at most five seconds. The unsigned difference stays right even when the
        // tick count wraps.
        DWORD start = GetTickCount();
        while (cat->GetItemCount() == 0 && GetTickCount() - start < 5000)
            Pump(20);
        items = cat->GetItemCount();
        // A click on the first item is imitated by sending the pane the notification its list
        // would send. With one file in the album, item 0 is "Beach.tsa".
        NMLISTVIEW nm = {};
        nm.hdr.hwndFrom = cat->m_hWnd;
        nm.hdr.code = (UINT)NM_CLICK;
        nm.iItem = 0;
        dlg.m_wndPane.SendMessage(WM_NOTIFY, (WPARAM)(INT_PTR)NM_CLICK, (LPARAM)&nm);
        dlg.m_wndFileName.GetWindowText(name);
        dlg.m_wndPane.GetApplyButtonName(apply);
        ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    dlg.DoModal();
    // Also catches a wait that ran out, which would leave the count at 0.
    EXPECT_EQ(items, 1);
    // The extension is dropped even though ".tsa" is not among the filter's formats.
    EXPECT_EQ(Str(name), "Beach");
    EXPECT_EQ(Str(apply), "New Album");
}

} // namespace
