/*
 * Checks the arithmetic on item-ID lists and the folder operator that works with them. The list
 * tests build raw lists from string payloads, pass them through the list class and turn the
 * results back into strings for comparison. The folder tests run on a real directory tree below
 * the temp folder, which the fixture builds before each test and deletes after it. They follow an
 * operator through setting a folder, naming and querying its items, resolving a shortcut and
 * watching for changes from a second thread.
 */
#include <gtest/gtest.h>
#include <kemuifrw/shellop.h>
#include <string>
#include <vector>

typedef CKemShellOperator::CItemIDList CItemIDList;

// A raw item-ID list made of elements with the given payloads, allocated
// with the shell allocator.
static LPITEMIDLIST MakeList(const std::vector<std::string>& elements)
{
    std::vector<BYTE> bytes;
    for (const std::string& e : elements) {
        // The size field counts its own two bytes, so "abc" is stored with cb = 5, low byte first.
        // A payload may have at most 65533 bytes to fit.
        USHORT cb = (USHORT)(e.size() + 2);
        bytes.push_back((BYTE)(cb & 0xFF));
        bytes.push_back((BYTE)(cb >> 8));
        bytes.insert(bytes.end(), e.begin(), e.end());
    }
    // A zero size ends the list, so a list without elements is just these two bytes.
    bytes.push_back(0);
    bytes.push_back(0);
    LPITEMIDLIST pidl = (LPITEMIDLIST)CoTaskMemAlloc(bytes.size());
    memcpy(pidl, bytes.data(), bytes.size());
    return pidl;
}

static CItemIDList List(const std::vector<std::string>& elements)
{
    CItemIDList list;
    list.Attach(MakeList(elements));
    return list;
}

// The payloads of a list's elements.
static std::vector<std::string> Elements(const CItemIDList& list)
{
    std::vector<std::string> out;
    const BYTE* p = (const BYTE*)(LPCITEMIDLIST)list;
    // No list at all and a list without elements are different states. The marker keeps them apart
    // in the comparisons, as the latter gives an empty vector.
    if (!p)
        return {"<nothing>"};
    // Each size leads to the next element: for {"a", "bb"} the loop reads 3, then 4, then the
    // closing 0. The payload is what remains after the two size bytes.
    for (USHORT cb; (cb = (USHORT)(p[0] | p[1] << 8)) != 0; p += cb)
        out.push_back(std::string((const char*)p + 2, cb - 2));
    return out;
}

typedef std::vector<std::string> V;

TEST(ItemIDList, SizesAndEquality)
{
    CItemIDList nothing, nothing2;
    CItemIDList empty = List({}), empty2 = List({});
    EXPECT_EQ(0u, nothing.GetSize());
    EXPECT_EQ(2u, empty.GetSize());
    // The terminator takes 2 bytes, "abc" 5 and "de" 4.
    EXPECT_EQ(2u + 5 + 4, List({"abc", "de"}).GetSize());
    // Two lists that hold nothing do not compare equal, while two empty ones do.
    EXPECT_FALSE(nothing == nothing2);
    EXPECT_TRUE(empty == empty2);
    EXPECT_TRUE(List({"abc", "de"}) == List({"abc", "de"}));
    // Both sides have the same size here, so comparing sizes alone would not pass.
    EXPECT_TRUE(List({"abc", "de"}) != List({"abc", "dx"}));
    EXPECT_TRUE(List({"abc"}) != List({"abc", "de"}));
}

TEST(ItemIDList, Arithmetic)
{
    // The empty list shows the asymmetry: its parent and last element are empty lists, but its
    // first element is nothing.
    struct Case {
        V list, parent, last, first;
    } cases[] = {
        {{}, {}, {}, {"<nothing>"}},
        {{"a"}, {}, {"a"}, {"a"}},
        {{"a", "bb", "ccc"}, {"a", "bb"}, {"ccc"}, {"a"}},
    };
    for (const Case& c : cases) {
        CItemIDList l = List(c.list);
        EXPECT_EQ(c.parent, Elements(l.GetParent()));
        EXPECT_EQ(c.last, Elements(l.GetLast()));
        EXPECT_EQ(c.first, Elements(l.GetFirst()));
        EXPECT_EQ(c.list, Elements(l));   // the original is untouched
    }
    CItemIDList nothing;
    EXPECT_EQ(V{"<nothing>"}, Elements(nothing.GetParent()));
    EXPECT_EQ(V{"<nothing>"}, Elements(nothing.GetLast()));

    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ((V{"a", "bb", "c"}), Elements(List({"a", "bb"}) + List({"c"})));
    EXPECT_EQ((V{"a"}), Elements(List({"a"}) + nothing));
    EXPECT_EQ((V{"c"}), Elements(nothing + List({"c"})));
    EXPECT_EQ((V{"a"}), Elements(List({"a"}) + List({})));
}

TEST(ItemIDList, ContainmentAndAssignment)
{
    CItemIDList l = List({"a", "bb", "ccc"});
    // A list contains every list that is a leading part of it: its parent, itself and the empty
    // list. A list holding nothing does not contain even the empty one.
    EXPECT_TRUE(l.IsContain(l.GetParent()));
    EXPECT_TRUE(l.IsContain(l));
    EXPECT_TRUE(l.IsContain(List({})));
    EXPECT_FALSE(l.IsContain(List({"a", "bb", "ccc", "d"})));
    EXPECT_FALSE(l.IsContain(List({"a", "bx"})));
    EXPECT_FALSE(CItemIDList().IsContain(List({})));

    CItemIDList kept = List({"keep"});
    // Assigning a list that holds nothing leaves the target's old contents in place.
    kept = CItemIDList();
    EXPECT_EQ(V{"keep"}, Elements(kept));
    kept = l;
    EXPECT_EQ((V{"a", "bb", "ccc"}), Elements(kept));
    EXPECT_NE((LPCITEMIDLIST)kept, (LPCITEMIDLIST)l);   // a copy of its own

    // After Detach the list holds nothing and the buffer belongs to the caller, who must free it.
    LPITEMIDLIST raw = kept.Detach();
    EXPECT_EQ(nullptr, (LPCITEMIDLIST)kept);
    CoTaskMemFree(raw);
}

// ---------------------------------------------------------------------------
// On real folders

class ShellFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // COM has to be ready before the shell calls in the tests; TearDown balances this as its
        // last step.
        CoInitialize(nullptr);
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // GetTempPathA ends its result with a backslash, so none is added. The process ID
        // separates test runs going on at the same time.
        root = std::string(temp) + "kemshell" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(root.c_str(), nullptr);
        CreateDirectoryA((root + "\\sub1").c_str(), nullptr);
        CreateDirectoryA((root + "\\sub2").c_str(), nullptr);
        // The repeated name serves the containment test. It lies one level down, so the root still
        // counts two subfolders.
        CreateDirectoryA((root + "\\sub2\\sub2").c_str(), nullptr);
        Touch(root + "\\file.txt");
    }
    void TearDown() override
    {
        // SHFileOperation reads a list of names closed by a second null; c_str() supplies one and
        // this adds the other.
        std::string from = root + '\0';
        SHFILEOPSTRUCTA op = {};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
        SHFileOperationA(&op);
        CoUninitialize();
    }
    static void Touch(const std::string& path)
    {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
    }
    static CItemIDList Parse(const std::string& path)
    {
        IShellFolder* desktop = nullptr;
        SHGetDesktopFolder(&desktop);
        std::wstring wide(path.begin(), path.end());
        LPITEMIDLIST pidl = nullptr;
        desktop->ParseDisplayName(nullptr, nullptr, &wide[0], nullptr, &pidl, nullptr);
        desktop->Release();
        CItemIDList list;
        list.Attach(pidl);
        return list;
    }
    std::string root;
};

TEST_F(ShellFolder, NamesPathsAndAttributes)
{
    CKemShellOperator op;
    CString s;
    EXPECT_FALSE(op.GetFolderPath(s));
    EXPECT_EQ(0, op.GetCountSubfolder());
    EXPECT_FALSE(op.SetFolder((root + "\\missing").c_str()));
    ASSERT_TRUE(op.SetFolder(root.c_str()));
    ASSERT_TRUE(op.GetFolderPath(s));
    EXPECT_STREQ(root.c_str(), (LPCSTR)s);
    EXPECT_EQ(2, op.GetCountSubfolder());
    op.GetFolderName(s);
    EXPECT_STREQ(root.substr(root.rfind('\\') + 1).c_str(), (LPCSTR)s);

    // A failed SetFolder keeps the folder.
    EXPECT_FALSE(op.SetFolder((root + "\\missing").c_str()));
    op.GetFolderPath(s);
    EXPECT_STREQ(root.c_str(), (LPCSTR)s);

    CItemIDList file = Parse(root + "\\file.txt");
    ASSERT_TRUE((LPCITEMIDLIST)file);
    EXPECT_TRUE(op.GetFileName(s, file));
    // Only the stem is compared, because the shell may hide extensions in display names depending
    // on the user's settings.
    EXPECT_EQ(0, strncmp("file", s, 4));
    EXPECT_TRUE(op.GetFilePath(s, file));
    EXPECT_STREQ((root + "\\file.txt").c_str(), (LPCSTR)s);
    // Only those of the requested attributes that the item has come back, so the folder bit is
    // missing for a file.
    EXPECT_EQ((DWORD)SFGAO_FILESYSTEM, op.QueryCapability(file, SFGAO_FILESYSTEM | SFGAO_FOLDER));
    EXPECT_EQ((DWORD)(SFGAO_FILESYSTEM | SFGAO_FOLDER),
              op.QueryCapability(Parse(root + "\\sub1"), SFGAO_FILESYSTEM | SFGAO_FOLDER));

    // The desktop's empty list binds the desktop folder itself.
    CItemIDList desktop = List({});
    EXPECT_TRUE(op.SetFolder(desktop));
    EXPECT_EQ(2u, op.GetFolder().GetSize());
}

TEST_F(ShellFolder, ContainmentByNames)
{
    CItemIDList sub2 = Parse(root + "\\sub2"), deeper = Parse(root + "\\sub2\\sub2");
    EXPECT_TRUE(sub2.IsContain2(sub2));
    EXPECT_TRUE(deeper.IsContain2(sub2));
    EXPECT_TRUE(deeper.IsContain(sub2));
    // Deeper than this list, although its last name repeats this list's.
    EXPECT_FALSE(sub2.IsContain2(deeper));
    EXPECT_FALSE(sub2.IsContain2(Parse(root + "\\sub1")));
}

TEST_F(ShellFolder, ResolvePath)
{
    CKemShellOperator op;
    CString s;
    EXPECT_TRUE(op.ResolvePath(s, Parse(root + "\\file.txt")));
    EXPECT_STREQ((root + "\\file.txt").c_str(), (LPCSTR)s);

    // A shortcut whose target is gone: 0, and the shortcut's own path.
    std::string target = root + "\\gone.txt", link = root + "\\gone.lnk";
    Touch(target);
    IShellLinkA* sl = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&sl));
    sl->SetPath(target.c_str());
    IPersistFile* pf = nullptr;
    sl->QueryInterface(IID_IPersistFile, (void**)&pf);
    std::wstring wlink(link.begin(), link.end());
    ASSERT_EQ(S_OK, pf->Save(wlink.c_str(), TRUE));
    pf->Release();
    sl->Release();
    // The target is deleted only after the shortcut is saved, which leaves a valid link to a
    // missing file.
    DeleteFileA(target.c_str());
    EXPECT_FALSE(op.ResolvePath(s, Parse(link)));
    EXPECT_STREQ(link.c_str(), (LPCSTR)s);
}

// The monitor reports a change on its own thread and stops at once.
class CountingOperator : public CKemShellOperator {
public:
    // Raised on the monitoring thread and polled by the test, hence volatile and the interlocked
    // increment.
    volatile LONG changes = 0;
    void DetectFolderChanged() override { InterlockedIncrement(&changes); }
    using CKemShellOperator::CloseFolderMonitoringThread;
    using CKemShellOperator::CreateFolderMonitoringThread;
};

TEST_F(ShellFolder, MonitoringThread)
{
    CountingOperator op;
    ASSERT_TRUE(op.SetFolder(root.c_str()));
    EXPECT_TRUE(op.CreateFolderMonitoringThread());
    // Gives the new thread time to start watching; a file made earlier could go unnoticed.
    Sleep(100);
    Touch(root + "\\new.txt");
    // Waits up to 200 × 10 ms, about two seconds, but leaves as soon as a change is counted.
    for (int i = 0; i < 200 && !op.changes; ++i)
        Sleep(10);
    EXPECT_GT(op.changes, 0);
    DWORD t0 = GetTickCount();
    EXPECT_TRUE(op.CloseFolderMonitoringThread());
    EXPECT_LT(GetTickCount() - t0, 500u);

    // A copy shares the shell folders with references of its own and does
    // not own the thread.
    {
        CKemShellOperator copy(op);
        CString s;
        EXPECT_TRUE(copy.GetFolderPath(s));
        EXPECT_EQ(2, copy.GetCountSubfolder());
    }
    // The copy has been destroyed by now, so this shows that its end did not take the original's
    // folders with it.
    EXPECT_EQ(2, op.GetCountSubfolder());
}
