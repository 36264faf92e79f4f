// Editing a picture of the page from the print frame.
#include <gtest/gtest.h>
#include "testmode.h"
#include <kemeditor.h>
#include <kemgloss.h>

namespace {



// A print frame of the test mode (it deletes itself when destroyed).
struct EditSetup {
    CTestHost host;
    CTestMainFrame* frame = new CTestMainFrame;
    CTestPageWnd* page = nullptr;
    EditSetup()
    {
        EXPECT_TRUE(frame->CreateFnpWnd("edit", host.Wnd()->m_hWnd));
        page = static_cast<CTestPageWnd*>(frame->GetPageWnd());
        EXPECT_NE(page, nullptr);
    }
    ~EditSetup()
    {
        if (::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
    }
    void Add(const char* fixture, int cell)
    {
        CStringList list;
        list.AddTail(Fixture(fixture));
        ASSERT_EQ(page->AddFiles(list, cell, -1), 1);
    }
};

bool HasEditor()
{
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    CString path(program);
    path = path.Left(path.ReverseFind('\\') + 1) + "PhotoEditor.dll";
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// The editor's verdict reaches the picture that was edited, even when a
// removal moved it to another index while the editor was open.
TEST(Edit, ClosedEditorGivesTheTurnBackToTheEditedPicture)
{
    if (!HasEditor() || !HasPrintQueue())
        GTEST_SKIP() << "needs the picture editor beside the program and the PDF queue";
    EditSetup s;
    s.Add("plain.jpg", 0);
    s.Add("orient_1.jpg", 1);
    ASSERT_TRUE(s.page->RotateImage(1, 90));
    s.page->SelectCell(1, TRUE);
    CDialogAnswers none({});
    s.frame->EditSelection();
    ASSERT_NE(s.frame->GetEditorId(), nullptr);
    PRINTIMAGE* edited = s.page->GetImage(1);
    EXPECT_EQ(edited->nRotation, 0);
    CString work = edited->strWorkPath;
    ASSERT_FALSE(work.IsEmpty());
    // The work copy holds the turned picture before the editor opens.
    int w = 0, h = 0;
    HBITMAP copy = LoadPictureFile(work, &w, &h);
    ASSERT_NE(copy, nullptr);
    DeleteObject(copy);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 400);

    ASSERT_TRUE(s.page->RemoveImage(0, TRUE));  // the edited picture is image 0 now
    CPhotoEditor* editor = (CPhotoEditor*)s.frame->GetEditorObject();
    ::PostMessageA(editor->GetWindowHandle(s.frame->GetEditorId()), WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return s.frame->GetEditorId() == nullptr; }));
    EXPECT_EQ(s.page->GetImage(0), edited);
    EXPECT_EQ(edited->nRotation, 90);
    EXPECT_TRUE(edited->strWorkPath.IsEmpty());
    EXPECT_EQ(GetFileAttributesA(work), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(none.Texts().empty());
}

// Without a picture editor beside the program, Edit says so; a turn
// without a rotate filter reports it (this runs from the folder without
// either).
TEST(BarePlugins, EditWithoutEditorOrRotateFilter)
{
    if (HasEditor() || !HasPrintQueue())
        GTEST_SKIP() << "runs where no picture editor is installed, with the PDF queue";
    EditSetup s;
    s.Add("plain.jpg", 0);
    s.page->SelectCell(0, TRUE);
    {
        CDialogAnswers answers({IDOK});
        s.frame->EditSelection();
        ASSERT_EQ(answers.Texts().size(), 1u);
        EXPECT_NE(answers.Texts()[0].find(Glossary(10046)), std::string::npos);
    }
    EXPECT_EQ(s.frame->GetEditorId(), nullptr);
}
