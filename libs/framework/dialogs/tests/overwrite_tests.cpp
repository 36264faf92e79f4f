// The overwrite question: its answers in both forms, the refusal to
// overwrite read-only files and read-only linked sounds, the marks of the
// two files and the memory form. The test folder's import plug-ins take
// ".tsa" pictures (also as memory blocks starting "TSA"), ".tsm" movies,
// ".tss" and ".wav" sounds.
#include <gtest/gtest.h>
#include <kemuifrw.h>
#include <kemgloss.h>
#include "modal.h"
#include "../../../controls/tests/controls1/harness.h"
#include <string>
#include <vector>

namespace {

CString Text(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

// The directory may exist from an earlier call, so CreateDirectoryA failing for that reason is
// expected and not checked.
std::string Folder()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string dir = std::string(temp) + "kemfrw-overwrite";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir + "\\";
}

std::string MakeFile(const char* name, const char* bytes = "data")
{
    std::string path = Folder() + name;
    // CREATE_ALWAYS fails on a file that is read-only, so the attribute that an earlier case may
    // have left is cleared first.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, bytes, (DWORD)strlen(bytes), &written, nullptr);
    CloseHandle(f);
    return path;
}

void SetReadOnly(const std::string& path, bool on)
{
    SetFileAttributesA(path.c_str(), on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
}

CRect ChildRect(HWND dialog, int id)
{
    CRect r(-1, -1, -1, -1);
    if (HWND child = GetDlgItem(dialog, id)) {
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, dialog, (POINT*)&r, 2);
    }
    return r;
}

BOOL CALLBACK CollectText(HWND child, LPARAM lParam)
{
    // Longer texts are cut at 511 characters. Each child adds a line, even one without text, so an
    // empty result means that no child was read.
    char text[512] = "";
    GetWindowTextA(child, text, sizeof text);
    *(std::string*)lParam += std::string(text) + "\n";
    return TRUE;
}

std::string TextsOf(HWND window)
{
    std::string all;
    EnumChildWindows(window, CollectText, (LPARAM)&all);
    return all;
}

// Presses `id` in the question; when a message box comes up, its texts are
// stored and it is closed. Answers whether the question is still open.
bool Press(HWND dialog, UINT id, std::string* boxText = nullptr)
{
    std::string seen;
    // The step is set before the command is sent, since SendMessageA does not return while a
    // message box holds its loop open. The question itself is excluded, or it would be taken for
    // the box and cancelled.
    WhenDialogShows([&](HWND box) {
        seen = TextsOf(box);
        SendMessageA(box, WM_COMMAND, IDCANCEL, 0);
    }, dialog);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    // No box came: stop waiting for one (the step holds `seen`).
    WhenDialogShows([](HWND) {}, dialog);
    if (boxText)
        *boxText = seen;
    // Ending a modal dialog hides it first; the window lasts until DoModal unwinds, which cannot
    // happen while this runs inside its loop. A hidden question therefore counts as closed.
    return IsWindow(dialog) && IsWindowVisible(dialog);
}

}  // namespace

TEST(OverWriteDlg, FullFormAnswersAndLayout)
{
    std::string incoming = MakeFile("new.tsa"), existing = MakeFile("old.tsa");
    // The answers are checked as numbers: 0x9900 is 39168, and the next four follow it up to
    // 39172.
    struct Case {
        UINT press;
        int result;
    } cases[] = {
        {KEM_OVERWRITE_SKIP, 0x9900},     {KEM_OVERWRITE_THIS, 39169},  {KEM_OVERWRITE_ALL, 39170},
        {KEM_OVERWRITE_RENAME, 39171},    {KEM_OVERWRITE_RENAME_ALL, 39172}, {IDCANCEL, IDCANCEL},
    };
    for (const Case& c : cases) {
        CKemOverWriteDlg dlg(&Parent());
        CRect client, buttons[6], thisFile, allFiles;
        DWORD defId = 0;
        CString title, question;
        // Layout and texts are taken before Press, which closes the question with each of the six
        // answers.
        WhenDialogShows([&](HWND d) {
            GetClientRect(d, &client);
            const UINT ids[6] = {KEM_OVERWRITE_RENAME, KEM_OVERWRITE_THIS, KEM_OVERWRITE_SKIP,
                                 KEM_OVERWRITE_RENAME_ALL, KEM_OVERWRITE_ALL, IDCANCEL};
            for (int i = 0; i < 6; ++i)
                buttons[i] = ChildRect(d, ids[i]);
            defId = LOWORD(SendMessageA(d, DM_GETDEFID, 0, 0));
            char text[256];
            GetWindowTextA(d, text, sizeof text);
            title = text;
            question = TextsOf(d).c_str();
            EXPECT_FALSE(Press(d, c.press));
        }, Parent().m_hWnd);
        EXPECT_EQ(dlg.DoModal(incoming.c_str(), existing.c_str(), 0), c.result) << c.press;

        EXPECT_EQ(title, Text(20395));
        CString asked;
        asked.Format(Text(10003), "old.tsa");
        EXPECT_GE(question.Find(asked), 0) << (LPCSTR)question;
        EXPECT_EQ(defId, (DWORD)KEM_OVERWRITE_RENAME);
        // Six buttons of one width w, in two rows from the right.
        int w = buttons[0].Width();
        EXPECT_GE(w, 20);
        for (int i = 0; i < 6; ++i) {
            // The index runs along the upper row (0 to 2), then the lower (3 to 5), so i % 3 is
            // the column from the left.
            int column = i % 3;
            EXPECT_EQ(buttons[i].Width(), w) << i;
            // Columns are w wide and 8 apart, ending at 417. With w = 74 the left edges are 401 -
            // 222 = 179, 409 - 148 = 261 and 417 - 74 = 343.
            EXPECT_EQ(buttons[i].left, 401 + 8 * column - (3 - column) * w) << i;
            EXPECT_EQ(buttons[i].top, i >= 3 ? 298 : i == 0 ? 244 : 245) << i;
        }
    }
}

TEST(OverWriteDlg, ShortFormOverwritesWithoutAskingAndRenames)
{
    std::string incoming = MakeFile("short-new.tsa"), existing = MakeFile("short-old.tsa");
    // The target is read-only on purpose: in this form IDOK closes the dialog with no message box
    // all the same.
    SetReadOnly(existing, true);
    for (UINT press : {(UINT)IDOK, (UINT)KEM_OVERWRITE_RENAME, (UINT)IDCANCEL}) {
        CKemOverWriteDlg dlg(&Parent());
        CRect client, overwrite, skip;
        WhenDialogShows([&](HWND d) {
            GetClientRect(d, &client);
            overwrite = ChildRect(d, IDOK);
            skip = ChildRect(d, KEM_OVERWRITE_SKIP);
            std::string box;
            EXPECT_FALSE(Press(d, press, &box));
            EXPECT_EQ(box, "");
        }, Parent().m_hWnd);
        EXPECT_EQ(dlg.DoModal(incoming.c_str(), existing.c_str(), 1), (int)press);
        // Comparing bottom with itself leaves the height open; left, top and the width of 74 are
        // fixed.
        EXPECT_EQ(overwrite, CRect(260, 245, 334, overwrite.bottom));
        EXPECT_EQ(skip.left, -1);   // no Skip and no answers for all files
    }
    SetReadOnly(existing, false);
}

TEST(OverWriteDlg, ReadOnlyTargetsAndReadOnlyLinkedSoundsAreNotOverwritten)
{
    std::string incoming = MakeFile("ro-new.tsa");
    std::string plain = MakeFile("ro-plain.tsa");
    std::string picture = MakeFile("ro-linked.tsa"), sound = MakeFile("ro-linked.wav");
    std::string writable = MakeFile("rw-linked.tsa");
    MakeFile("rw-linked.wav");
    // A picture and a .wav with the same base name count as linked, so ro-linked.wav alone can get
    // ro-linked.tsa refused.
    struct Case {
        std::string existing;
        std::string readOnly;   // the file made read-only
        bool refused;
    } cases[] = {
        {plain, plain, true},
        {picture, sound, true},   // the picture itself is writable
        {writable, "", false},
    };
    for (const Case& c : cases) {
        if (!c.readOnly.empty())
            SetReadOnly(c.readOnly, true);
        for (UINT press : {(UINT)KEM_OVERWRITE_THIS, (UINT)KEM_OVERWRITE_ALL}) {
            CKemOverWriteDlg dlg(&Parent());
            WhenDialogShows([&](HWND d) {
                std::string box;
                bool open = Press(d, press, &box);
                // A refusal shows text 10071 and leaves the question open; a writable target ends
                // it without that text.
                EXPECT_EQ(open, c.refused) << c.existing;
                EXPECT_EQ(box.find((LPCSTR)Text(10071)) != std::string::npos, c.refused) << box;
                // The question stays usable after the refusal.
                if (open) {
                    // Skip also ends DoModal, which would otherwise go on waiting; that is why a
                    // refused case returns 0x9900.
                    EXPECT_FALSE(Press(d, KEM_OVERWRITE_SKIP));
                }
            }, Parent().m_hWnd);
            int result = dlg.DoModal(incoming.c_str(), c.existing.c_str(), 2);
            EXPECT_EQ(result, c.refused ? 0x9900 : (int)press) << c.existing;
        }
        if (!c.readOnly.empty())
            SetReadOnly(c.readOnly, false);
    }
}

TEST(OverWriteDlg, MarksOfBothFilesAndTheMemoryForm)
{
    // The sound must exist before SetIconFlag is asked, because the linked mark 3 depends on a
    // .wav beside the picture.
    MakeFile("mark-linked.wav");
    struct Case {
        const char* name;
        int mark;
    } cases[] = {
        {"mark-linked.tsa", 3}, {"mark-alone.tsa", 0}, {"mark.tsm", 1}, {"mark.tss", 2}, {"mark.txt", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKemOverWriteDlg::SetIconFlag(MakeFile(c.name).c_str()), c.mark) << c.name;
    EXPECT_EQ(CKemOverWriteDlg::SetIconFlag(""), 0);

    // The last extension is replaced; a dot in a folder name is not one. So C:\a.b\IMG_1 gets .wav
    // appended, and pic.tar.tsa loses only .tsa.
    EXPECT_EQ(CKemOverWriteDlg::GetLinkSndPath("C:\\a.b\\IMG_1.JPG"), CString("C:\\a.b\\IMG_1.wav"));
    EXPECT_EQ(CKemOverWriteDlg::GetLinkSndPath("C:\\a.b\\IMG_1"), CString("C:\\a.b\\IMG_1.wav"));
    EXPECT_EQ(CKemOverWriteDlg::GetLinkSndPath("C:\\x\\pic.tar.tsa"), CString("C:\\x\\pic.tar.wav"));

    // A picture in memory with its sound, over a picture with a sound: only
    // the incoming file is marked, and both have thumbnails.
    std::string existing = MakeFile("mark-linked.tsa");
    char block[] = "TSA\x40\x30....";
    // The linked flag decides the incoming mark, 3 or 0, even for data that yields no picture; the
    // thumbnail depends on the data itself.
    struct Memory {
        void* data;
        DWORD size;
        BOOL linked;
        int mark;
        bool thumb;
    } blocks[] = {
        {block, sizeof block, 1, 3, true},
        {block, sizeof block, 0, 0, true},
        {(void*)"nothing known", 13, 1, 3, false},   // an empty cell, no error
    };
    for (const Memory& m : blocks) {
        CKemOverWriteDlg dlg(&Parent());
        // -1 is none of the marks, so a step that never ran would show up below.
        int incomingMark = -1, existingMark = -1;
        bool incomingThumb = false, existingThumb = false;
        WhenDialogShows([&](HWND d) {
            incomingMark = dlg.GetIncomingIconFlag();
            existingMark = dlg.GetExistingIconFlag();
            incomingThumb = dlg.GetIncomingThumbnail() != nullptr;
            existingThumb = dlg.GetExistingThumbnail() != nullptr;
            EXPECT_FALSE(Press(d, KEM_OVERWRITE_SKIP));
        }, Parent().m_hWnd);
        EXPECT_EQ(dlg.DoModal(m.data, m.size, m.linked, existing.c_str(), 0), 0x9900);
        EXPECT_EQ(incomingMark, m.mark);
        EXPECT_EQ(existingMark, 0);
        EXPECT_EQ(incomingThumb, m.thumb);
        EXPECT_TRUE(existingThumb);
    }
}

TEST(OverWriteDlg, Screen)
{
    std::string incoming = MakeFile("IMG_0002.tsa"), existing = MakeFile("IMG_0001.tsa");
    MakeFile("IMG_0001.wav");
    CKemOverWriteDlg dlg(&Parent());
    WhenDialogShows([&](HWND d) {
        // Gives the dialog time to paint before the screen is grabbed.
        Pump(200);
        Image shot = Grab(d, true);
        SaveScreen(shot, "framework-overwrite.png");
        // The arrow is drawn between the two cells.
        CRect frame;
        GetWindowRect(d, &frame);
        POINT origin = {0, 0};
        ClientToScreen(d, &origin);
        // The grabbed image starts at the window's corner, frame included, so client coordinates
        // are shifted by the width of the border and the height of the caption.
        int dx = origin.x - frame.left, dy = origin.y - frame.top;
        // The pixel read below is client point (213, 132); these bounds keep it inside the image.
        ASSERT_GT(shot.w, 230 + dx);
        ASSERT_GT(shot.h, 150 + dy);
        EXPECT_EQ(shot.at(204 + 9 + dx, 117 + 15 + dy), 0x007C7Fu);
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    }, Parent().m_hWnd);
    EXPECT_EQ(dlg.DoModal(incoming.c_str(), existing.c_str(), 0), IDCANCEL);
}
