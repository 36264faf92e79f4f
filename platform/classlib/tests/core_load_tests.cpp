// Where libraries are looked for, and a suite library copied with what it
// needs into another folder and loaded by a foreign host.
#include "scratch_dir.h"
#include <string>

namespace {

// Returns the folder with its trailing backslash, so a file name can be appended directly. A null
// handle stands for the running program.
CString FolderOf(HMODULE h)
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(h, path, MAX_PATH);
    char* slash = strrchr(path, '\\');
    if (slash)
        slash[1] = 0;
    return path;
}

// Runs a program with its standard output caught; returns its exit code.
DWORD RunProgram(const CString& commandLine, std::string& output)
{
    // The handles must be inheritable for the child to write into the pipe.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0))
        return (DWORD)-1;
    // The child has no use for the read end, so it is kept from inheriting it.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {sizeof(si)};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes a writable command line, so a copy is handed over instead of the
    // caller's string.
    CString cmd = commandLine;
    BOOL started = CreateProcessA(nullptr, cmd.GetBuffer(0), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    cmd.ReleaseBuffer();
    // The parent's copy of the write end has to go, or ReadFile would never see the end of the
    // pipe after the child exits.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return (DWORD)-1;
    }
    char buf[512];
    DWORD n;
    // The output is drained before waiting; a child facing a full pipe would block and never
    // finish.
    while (ReadFile(readEnd, buf, sizeof buf, &n, nullptr) && n)
        output.append(buf, n);
    // Waits at most 30 seconds. A child still running then reports STILL_ACTIVE, which is 259, so
    // a caller expecting 0 fails.
    WaitForSingleObject(pi.hProcess, 30000);
    DWORD code = (DWORD)-1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(readEnd);
    return code;
}

}  // namespace

class LibraryLoad : public ScratchDirTest {};

TEST_F(LibraryLoad, NamesAreLookedForBesideTheProgramNeverInTheCurrentFolder)
{
    CString program = FolderOf(nullptr);
    // The copy gets a name of its own, so it can be found only through the scratch folder, which
    // becomes the current one.
    ASSERT_TRUE(CopyFileA(program + "classlib_plain.dll", Path("cwd_only.dll"), FALSE));
    char oldDir[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, oldDir);
    ASSERT_TRUE(SetCurrentDirectoryA(m_dir));

    // Cleared so that the code checked below comes from the load attempt and not from an earlier
    // call.
    SetLastError(0);
    EXPECT_EQ(nullptr, AfxLoadLibrary("cwd_only.dll"));
    EXPECT_EQ((DWORD)ERROR_MOD_NOT_FOUND, GetLastError());
    // Spelling out the current folder must not help either; only the full path further down
    // succeeds.
    EXPECT_EQ(nullptr, AfxLoadLibrary(".\\cwd_only.dll"));
    EXPECT_EQ(nullptr, AfxLoadLibrary(""));
    EXPECT_EQ(nullptr, AfxLoadLibrary(nullptr));

    HINSTANCE byPath = AfxLoadLibrary(Path("cwd_only.dll"));
    ASSERT_NE(nullptr, byPath);
    EXPECT_NE(nullptr, GetProcAddress(byPath, "PlainAnswer"));
    AfxFreeLibrary(byPath);

    // The name is given without an extension, and the folder check shows that the library came
    // from beside the program.
    HINSTANCE byName = AfxLoadLibrary("classlib_plain");
    ASSERT_NE(nullptr, byName);
    EXPECT_STREQ(program, FolderOf(byName));
    AfxFreeLibrary(byName);
    // Windows cannot remove a folder that is a process's current directory, so the old one is
    // restored before the scratch folder is cleaned up.
    SetCurrentDirectoryA(oldDir);
}

TEST_F(LibraryLoad, CopiedGlossaryLoadsIntoAForeignHostAndUnloads)
{
    // The suite's libraries lie beside the class library.
    CString suite = FolderOf(GetModuleHandleA("classlib.dll"));
    ASSERT_TRUE(CopyFileA(suite + "kemgloss.dll", Path("kemgloss.dll"), FALSE));
    // The list ends with a null pointer. Everything on it is copied too, so that the library finds
    // what it needs in the new folder.
    for (const char* const* f = AfxGetSharedLibraryFiles(); *f; f++)
        ASSERT_TRUE(CopyFileA(suite + *f, Path(*f), FALSE)) << *f;

    std::string out;
    CString cmd;
    // 30100: the program's name, the caption of its message boxes.
    cmd.Format("\"%sclasslib_copy_host.exe\" \"%s\" 30100", (LPCSTR)FolderOf(nullptr), (LPCSTR)m_dir);
    // A separate process is used because this one already has the class library loaded. The host's
    // output is added to each failure message, since it alone tells what went wrong there.
    ASSERT_EQ(0u, RunProgram(cmd, out)) << out;
    EXPECT_NE(std::string::npos, out.find("text=Lumetra Duvuzo\r\n")) << out;
    EXPECT_NE(std::string::npos, out.find("classlib-from-copy=1")) << out;
    EXPECT_NE(std::string::npos, out.find("kemgloss-unloaded=1")) << out;
    EXPECT_NE(std::string::npos, out.find("classlib-unloaded=1")) << out;
}
