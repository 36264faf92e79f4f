// The mail's folders and file operations, and the document's checks that
// stand on them.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <classlib/oledd.h>
#include <shlobj.h>
#include "mailfolders.h"
#include "testfolders.h"
#include "filedrop.h"
#include "maildoc.h"

namespace {

// Works on a real folder tree made anew for each test, with a data and a work part below one base.
// The tests go from building paths and numbering message folders to copying, deleting and reading
// a file drop, and end with the document checks that depend on them. The base folders are a
// setting of the module under test rather than of a test, so they are reset afterwards; one test
// points them at a drive path that cannot be had.
void Touch(const std::string& path)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(f, "x", 1, &put, nullptr);
    // The file was opened without sharing; until it is closed nothing else can copy or delete it.
    CloseHandle(f);
}

class MailFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_base = MakeMailTestFolders("mailfolders_");
        m_mail = m_base + "\\work\\Mail";
    }
    void TearDown() override
    {
        // Reset before the tree is deleted, so later code does not build on folders that are gone.
        SetMailBaseFolders(nullptr, nullptr);
        DeletePath(m_base.c_str(), nullptr, FALSE, TRUE, TRUE, TRUE);
    }
    std::string m_base, m_mail;
};

} // namespace

TEST_F(MailFolders, PathsBelowTheDataAndWorkFolders)
{
    EXPECT_STREQ((m_base + "\\data\\Mail\\Account.dat").c_str(), GetMailFilePath(0));
    EXPECT_STREQ((m_base + "\\data\\Mail\\Address.dat").c_str(), GetMailFilePath(1));
    EXPECT_TRUE(Exists(m_base + "\\data\\Mail"));
    CString unsent, present;
    ASSERT_TRUE(GetMailFolders(unsent, present));
    EXPECT_STREQ((m_mail + "\\Unsent").c_str(), unsent);
    EXPECT_STREQ((m_mail + "\\Present").c_str(), present);
    EXPECT_TRUE(Exists(m_mail + "\\Present"));
}

TEST_F(MailFolders, NumberedFoldersReuseTheLowestFreeNumber)
{
    // The call finds a free number and also creates the folder, so each call moves on by one.
    // Numbers have six digits.
    EXPECT_STREQ((m_mail + "\\Unsent\\000000").c_str(), CreateNumberedFolder());
    EXPECT_STREQ((m_mail + "\\Unsent\\000001").c_str(), CreateNumberedFolder());
    EXPECT_STREQ((m_mail + "\\Unsent\\000002").c_str(), CreateNumberedFolder());
    RemoveDirectoryA((m_mail + "\\Unsent\\000000").c_str());
    // 000001 and 000002 still exist, but the gap at 000000 is filled before 000003 is used.
    EXPECT_STREQ((m_mail + "\\Unsent\\000000").c_str(), CreateNumberedFolder());
    // A file of that name takes the number too.
    Touch(m_mail + "\\Unsent\\000003");
    EXPECT_STREQ((m_mail + "\\Unsent\\000004").c_str(), CreateNumberedFolder());
}

TEST_F(MailFolders, PresentPathOnlyForFilesOfAMessageFolder)
{
    CString unsent, present;
    ASSERT_TRUE(GetMailFolders(unsent, present));
    // "Unsent" becomes "Present", the number and the name stay, and the extension is replaced by
    // the one given: IMG_0001.TIF with ".jpg" gives IMG_0001.jpg.
    EXPECT_STREQ((m_mail + "\\Present\\000003\\IMG_0001.jpg").c_str(),
                 GetPresentPath((m_mail + "\\Unsent\\000003\\IMG_0001.TIF").c_str(), ".jpg"));
    EXPECT_STREQ((m_mail + "\\Present\\000003\\IMG_0001.TIF").c_str(),
                 GetPresentPath((m_mail + "\\Unsent\\000003\\IMG_0001.TIF").c_str(), ".TIF"));
    // Paths that must give an empty result: files elsewhere, a file directly in Unsent, a number
    // of five digits, one with a letter, a path already in Present, a file one level too deep, and
    // a folder without a file name.
    const std::string outside[] = {
        "C:\\Pictures\\IMG_0001.JPG",
        "C:\\a.jpg",
        "x.jpg",
        m_mail + "\\Unsent\\IMG_0001.JPG",
        m_mail + "\\Unsent\\00003\\IMG_0001.JPG",
        m_mail + "\\Unsent\\00000a\\IMG_0001.JPG",
        m_mail + "\\Present\\000003\\IMG_0001.JPG",
        m_mail + "\\Unsent\\000003\\sub\\IMG_0001.JPG",
        m_mail + "\\Unsent\\000003\\",
    };
    for (const std::string& path : outside) EXPECT_STREQ("", GetPresentPath(path.c_str(), ".jpg")) << path;
}

TEST_F(MailFolders, NothingIsMadeOrDeletedWithoutAKnownFolder)
{
    // A work folder that cannot be had: no Unsent, no message folder, no
    // delete at the root of a drive.
    SetMailBaseFolders((m_base + "\\data").c_str(), "Q:\\no\\such\\work\\");
    CString unsent, present;
    EXPECT_FALSE(GetMailFolders(unsent, present));
    EXPECT_STREQ("", unsent);
    // The failure is an empty string, so callers have to test for it before they append a file
    // name.
    EXPECT_STREQ("", CreateNumberedFolder());
    EXPECT_STREQ("", GetPresentPath("Q:\\no\\such\\work\\Mail\\Unsent\\000000\\a.jpg", ".jpg"));
    EXPECT_FALSE(DeleteMailWorkFolder());
    EXPECT_FALSE(DeletePresentFolder());
    // Both spellings of a drive root have to be refused before any file operation starts, since
    // the request would cover the whole drive.
    EXPECT_EQ(-1, DeletePath("C:\\", nullptr, FALSE, TRUE, TRUE, TRUE));
    EXPECT_EQ(-1, DeletePath("C:", nullptr, FALSE, TRUE, TRUE, TRUE));
    CStringList one;
    one.AddTail((m_base + "\\x").c_str());
    EXPECT_EQ(-1, CopyFilesToFolder(one, "C:\\", nullptr));
    // An empty target is refused as well and not taken for the current folder.
    EXPECT_EQ(-1, CopyFilesToFolder(one, "", nullptr));
}

TEST_F(MailFolders, ShellOperations)
{
    CStringList none;
    // Nothing to do is reported as -1, apart from the 0 of an operation that was carried out.
    EXPECT_EQ(-1, DeletePaths(none, nullptr, FALSE, TRUE, TRUE, TRUE));
    EXPECT_EQ(-1, CopyFilesToFolder(none, m_base.c_str(), nullptr));
    EXPECT_EQ(-1, DeletePath((m_base + "\\missing.jpg").c_str(), nullptr, FALSE, TRUE, TRUE, TRUE));
    // One file and one subfolder: only the file is listed.
    std::string folder = m_base + "\\list\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "sub").c_str(), nullptr);
    Touch(folder + "a.jpg");
    CStringList files;
    EXPECT_TRUE(ListFolderFiles(files, folder.c_str()));
    ASSERT_EQ(1, files.GetCount());
    EXPECT_STREQ((folder + "a.jpg").c_str(), files.GetHead());
    // Copied into a message folder, then deleted.
    CString target = CreateNumberedFolder();
    EXPECT_EQ(0, CopyFilesToFolder(files, target, nullptr));
    EXPECT_TRUE(Exists(std::string(target) + "\\a.jpg"));
    // `files` still holds the source paths, so this deletes the originals and leaves the copies in
    // the message folder.
    EXPECT_EQ(0, DeletePaths(files, nullptr, FALSE, TRUE, TRUE, TRUE));
    EXPECT_FALSE(Exists(folder + "a.jpg"));
    // A read-only file gets writable.
    Touch(folder + "ro.jpg");
    SetFileAttributesA((folder + "ro.jpg").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(ClearReadOnly((folder + "ro.jpg").c_str()));
    EXPECT_FALSE(GetFileAttributesA((folder + "ro.jpg").c_str()) & FILE_ATTRIBUTE_READONLY);
    // A missing file is a failure, not a file that is already writable.
    EXPECT_FALSE(ClearReadOnly((folder + "gone.jpg").c_str()));
    // The joined list ends in two NULs.
    CStringList two;
    two.AddTail("a");
    two.AddTail("bc");
    CString joined = JoinPathList(two);
    // "a", NUL, "bc", NUL make 5 characters. The second closing NUL is the string's own
    // terminator, which GetLength does not count. The explicit lengths keep the comparison from
    // stopping at the first NUL.
    EXPECT_EQ(std::string("a\0bc\0", 5), std::string((LPCSTR)joined, (size_t)joined.GetLength()));
}

TEST_F(MailFolders, DroppedFileNamesAndTheirEffect)
{
    // The data source and data object below are OLE objects, so OLE must be started on this thread
    // first.
    AfxOleInit();
    COleDataSource source;
    COleDataObject data;
    // Each NUL is added as a single character, because one inside a literal would end the text
    // there.
    ASSERT_TRUE(MakeFileDrop(std::string("C:\\a.jpg") + '\0' + "C:\\b c.jpg" + '\0', source, data));
    CStringList list;
    // No "Preferred DropEffect": 0.
    EXPECT_EQ(0u, GetDroppedFiles(list, TRUE, &data));
    ASSERT_EQ(2, list.GetCount());
    EXPECT_STREQ("C:\\a.jpg", list.GetHead());
    EXPECT_STREQ("C:\\b c.jpg", list.GetTail());
    HGLOBAL effect = GlobalAlloc(GHND, sizeof(DWORD));
    *(DWORD*)GlobalLock(effect) = DROPEFFECT_MOVE;
    GlobalUnlock(effect);
    // The format has no fixed number; registering the same name gives the writer and the reader
    // the same id.
    source.CacheGlobalData((CLIPFORMAT)RegisterClipboardFormatA("Preferred DropEffect"), effect);
    EXPECT_EQ((DWORD)DROPEFFECT_MOVE, GetDroppedFiles(list, TRUE, &data));
    data.Release();
}

TEST_F(MailFolders, DocumentChecksAndTheUnsentFolder)
{
    CMailDocument doc;
    UINT error = 0;
    // The conditions are met one at a time, and each check names the first one still open: 10139
    // without an account, 10199 without a recipient, 10216 without a subject. The body is not
    // among them.
    EXPECT_FALSE(doc.CheckReady(error));
    EXPECT_EQ(10139u, error);
    doc.m_accounts.Add(new CMailAccount);
    doc.m_nSelected = 0;
    EXPECT_FALSE(doc.CheckReady(error));
    EXPECT_EQ(10199u, error);
    doc.m_recipients.Add(new CAddressEntry("Ann", "ann@x"));
    EXPECT_FALSE(doc.CheckReady(error));
    EXPECT_EQ(10216u, error);
    doc.m_strSubject = "Hello";
    EXPECT_TRUE(doc.CheckReady(error));
    EXPECT_EQ(0u, error);

    CMailDocument empty;
    EXPECT_FALSE(empty.HasContent(0));
    // A nonzero argument is enough by itself, even for an empty document; with 0 the document's
    // own fields decide, and a body alone will do.
    EXPECT_TRUE(empty.HasContent(1));
    empty.m_strBody = "x";
    EXPECT_TRUE(empty.HasContent(0));
    EXPECT_TRUE(doc.HasContent(0));

    // Binding to a frame clears the Unsent folder of an earlier frame.
    CString folder = CreateNumberedFolder();
    Touch(std::string(folder) + "\\left.jpg");
    CMailDocument next;
    // A null frame is accepted here and the clearing still takes place.
    next.Attach(nullptr);
    EXPECT_FALSE(Exists(std::string(folder)));
    // Numbering starts at 000000 again, which also shows that Unsent can be used after the
    // clearing.
    EXPECT_STREQ((m_mail + "\\Unsent\\000000").c_str(), CreateNumberedFolder());
}
