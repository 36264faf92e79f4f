// The slide show as the system's screen saver: the saver program and its
// companions copied into the data folder's "Slideshow", every slide
// written as a JPEG stream into "SlideData.ksd", the saver named (in the
// registry, or in system.ini on the Windows 95 family) and switched on.
#include "slideexport.h"
#include "slideshow.h"
#include <plghub1.h>
#include <tagread2.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <kemuifrw/global.h>
#include <fnputil.h>
#include <classlib/module.h>
#include <algorithm>

namespace {

const char kSaverSource[] = "Lumetra.kst";
const char kSaverName[] = "Lumetra Duvuzo.scr";
const char kDataName[] = "SlideData.ksd";

CString FolderOf(const char* file)
{
    CString path = file;
    int slash = path.ReverseFind('\\');
    return slash > 0 ? path.Left(slash) : CString();
}

CString ModuleFolder(HMODULE module)
{
    char path[MAX_PATH] = "";
    DWORD n = ::GetModuleFileNameA(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return CString();
    return FolderOf(path);
}

// A new empty file beside path, for writing; its name goes to temp.
HANDLE CreateTempBeside(const char* path, CString& temp)
{
    char name[MAX_PATH] = "";
    CString folder = FolderOf(path);
    if (folder.IsEmpty() || !::GetTempFileNameA(folder, "sld", 0, name))
        return INVALID_HANDLE_VALUE;
    temp = name;
    // The file GetTempFileName made, new and empty, opened as it is: emptied
    // again (a create that truncates), it would start writing all its data
    // to the disk when closed, as a file rewritten in place does.
    HANDLE h = ::CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        ::DeleteFileA(name);
    return h;
}

BOOL WriteAll(HANDLE h, const void* data, DWORD size)
{
    DWORD wrote = 0;
    return ::WriteFile(h, data, size, &wrote, nullptr) && wrote == size;
}

// Closes the finished temporary file and puts it in place of path; the
// temporary file is gone either way. Its data reach the disk before it
// replaces an existing file (a first file has nothing old to protect).
BOOL CommitTemp(HANDLE h, const CString& temp, const char* path)
{
    BOOL ok = ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES || ::FlushFileBuffers(h);
    ok = ::CloseHandle(h) && ok;
    ok = ok && ::MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        DWORD e = ::GetLastError();
        ::DeleteFileA(temp);
        ::SetLastError(e ? e : ERROR_WRITE_FAULT);
    }
    return ok;
}

BOOL FileSize(const char* path, ULONGLONG* size)
{
    WIN32_FILE_ATTRIBUTE_DATA fa;
    if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &fa) || (fa.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return FALSE;
    *size = ((ULONGLONG)fa.nFileSizeHigh << 32) | fa.nFileSizeLow;
    return TRUE;
}

} // namespace

BOOL ReplaceFileBytes(const char* path, const void* data, size_t size)
{
    CString temp;
    HANDLE h = CreateTempBeside(path, temp);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    const BYTE* p = (const BYTE*)data;
    for (size_t done = 0; done < size;) {
        DWORD part = (DWORD)std::min<size_t>(size - done, 1 << 20);
        if (!WriteAll(h, p + done, part)) {
            DWORD e = ::GetLastError();
            ::CloseHandle(h);
            ::DeleteFileA(temp);
            ::SetLastError(e ? e : ERROR_WRITE_FAULT);
            return FALSE;
        }
        done += part;
    }
    return CommitTemp(h, temp, path);
}

CString SaverShortPath(const char* path)
{
    char buffer[MAX_PATH] = "";
    DWORD n = ::GetShortPathNameA(path, buffer, MAX_PATH);
    // The value holds no quotes: a blank would end the program's name.
    if (n == 0 || n >= MAX_PATH || strchr(buffer, ' '))
        return CString();
    return buffer;
}

CScreenSaverData::CScreenSaverData()
    : m_dwFrame(3000), m_dwTotal(0), m_dwTransition(0), m_pfnProgress(nullptr), m_lUser(0), m_nPos(0), m_nTotal(0)
{
}

CScreenSaverData::~CScreenSaverData()
{
    DeleteTemporaries();
}

BOOL CScreenSaverData::AddPicture(const char* path)
{
    if (!path || !*path)
        return FALSE;
    try {
        m_pictures.push_back({path, std::string(), false});
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

void CScreenSaverData::SetTiming(DWORD frameMs, DWORD totalMs, DWORD transition)
{
    m_dwFrame = frameMs;
    m_dwTotal = totalMs;
    m_dwTransition = transition;
}

BOOL CScreenSaverData::Step()
{
    if (m_nPos < m_nTotal)
        ++m_nPos;
    return m_pfnProgress && m_pfnProgress(m_nPos, m_nTotal, m_lUser) != 0;
}

CString CScreenSaverData::GetSaverFolder()
{
    CString data;
    if (!KemGetFolderPath(KEM_FOLDER_DATA, data) || data.IsEmpty())
        return CString();
    return data + "\\Slideshow";
}

DWORD CScreenSaverData::GetPlatformId()
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    return ::GetVersionExA(&info) ? info.dwPlatformId : (DWORD)-1;
}

CString CScreenSaverData::GetWindowsFolder()
{
    char path[MAX_PATH] = "";
    UINT n = ::GetWindowsDirectoryA(path, MAX_PATH);
    return n && n < MAX_PATH ? CString(path) : CString();
}

CString CScreenSaverData::GetPluginFolder()
{
    return ModuleFolder(SlideInstance());
}

CString CScreenSaverData::GetProgramFolder()
{
    return ModuleFolder(nullptr);
}

BOOL CScreenSaverData::CopyProgramFiles(const CString& folder)
{
    CString plugin = GetPluginFolder();
    if (plugin.IsEmpty())
        return FALSE;
    CString source = plugin + "\\" + kSaverSource;
    if (::GetFileAttributesA(source) == INVALID_FILE_ATTRIBUTES ||
        !::CopyFileA(source, folder + "\\" + kSaverName, FALSE))
        return FALSE;
    // The companions: the glossary for the saver's texts and the libraries
    // the glossary needs. A missing one is not reported.
    CString program = GetProgramFolder();
    if (program.IsEmpty())
        return TRUE;
    ::CopyFileA(program + "\\kemgloss.dll", folder + "\\kemgloss.dll", FALSE);
    ::DeleteFileA(folder + "\\glossaries.txt");
    ::CopyFileA(program + "\\glossaries.txt", folder + "\\glossaries.txt", FALSE);
    for (const char* const* f = AfxGetSharedLibraryFiles(); *f; ++f)
        ::CopyFileA(program + "\\" + *f, folder + "\\" + *f, FALSE);
    return TRUE;
}

BOOL CScreenSaverData::ConvertPicture(Picture& picture)
{
    CMediaImportPlgMgr* imp = SlideImportMgr();
    const char* path = picture.path.c_str();
    if (!imp)
        return FALSE;
    // The first bytes, read rather than mapped (a mapping costs the system
    // three more calls for each slide).
    BYTE head[4] = {};
    DWORD got = 0;
    {
        HANDLE h = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return FALSE;
        BOOL read = ::ReadFile(h, head, sizeof head, &got, nullptr);
        ::CloseHandle(h);
        if (!read || got == 0)
            return FALSE;
    }
    // A JPEG is known by its first bytes, so the import plug-ins judge those
    // (offered its path, a plug-in maps the whole file for each slide);
    // anything else, or a head they refuse, is offered by its path.
    bool jpeg = CJpegFormat::IsJpeg(head, got) == S_OK;
    bool known = jpeg && imp->IsSupported(1 | 2 | 4, nullptr, head, got) == 1;
    if (!known && imp->IsSupported(1 | 2 | 4, path, nullptr, 0) != 1)
        return FALSE;
    if (jpeg) {
        // Stored as it is, straight from the file.
        picture.jpeg = picture.path;
        picture.temporary = false;
        return TRUE;
    }
    HBITMAP bitmap = KemGetImage(path, FALSE, TRUE, nullptr, FALSE);
    if (!bitmap)
        return FALSE;
    CString temp = SaveTempJpeg(bitmap);
    ::DeleteObject(bitmap);
    if (temp.IsEmpty())
        return FALSE;
    picture.jpeg = (const char*)temp;
    picture.temporary = true;
    return TRUE;
}

BOOL CScreenSaverData::ConvertPictures()
{
    for (Picture& p : m_pictures) {
        if (!ConvertPicture(p)) {
            ::SetLastError(ERROR_BAD_FORMAT);
            return FALSE;
        }
        if (Step()) {
            ::SetLastError(ERROR_CANCELLED);
            return FALSE;
        }
    }
    return TRUE;
}

void CScreenSaverData::DeleteTemporaries()
{
    for (Picture& p : m_pictures)
        if (p.temporary) {
            ::DeleteFileA(p.jpeg.c_str());
            p.temporary = false;
            p.jpeg.clear();
        }
}

BOOL CScreenSaverData::WriteSlideDataFile(const char* path)
{
    if (!path || !*path || m_pictures.empty()) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct Cleanup {
        CScreenSaverData* self;
        ~Cleanup() { self->DeleteTemporaries(); }
    } cleanup{this};
    if (!ConvertPictures())
        return FALSE;
    std::vector<ULONGLONG> lengths;
    for (const Picture& p : m_pictures) {
        ULONGLONG size = 0;
        if (!FileSize(p.jpeg.c_str(), &size)) {
            ::SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        lengths.push_back(size);
    }
    std::vector<BYTE> header;
    if (!BuildSlideDataHeader(lengths, m_dwFrame, m_dwTotal, m_dwTransition, &header)) {
        ::SetLastError(ERROR_FILE_TOO_LARGE);
        return FALSE;
    }
    CString temp;
    HANDLE out = CreateTempBeside(path, temp);
    if (out == INVALID_HANDLE_VALUE)
        return FALSE;
    auto fail = [&](DWORD error) {
        ::CloseHandle(out);
        ::DeleteFileA(temp);
        ::SetLastError(error);
        return FALSE;
    };
    if (!WriteAll(out, header.data(), (DWORD)header.size()))
        return fail(::GetLastError() ? ::GetLastError() : ERROR_WRITE_FAULT);
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        Picture& p = m_pictures[i];
        HANDLE in = ::CreateFileA(p.jpeg.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (in == INVALID_HANDLE_VALUE)
            return fail(ERROR_FILE_NOT_FOUND);
        // Exactly the length the index gives: a file that became shorter
        // since it was measured fails the write.
        DWORD e = 0;
        BOOL ok = CopyFileData(in, out, lengths[i], &e, COPY_STEP_STREAM) == FILE_COPY_DONE;
        ::CloseHandle(in);
        if (!ok)
            return fail(e);
        if (p.temporary) {
            ::DeleteFileA(p.jpeg.c_str());
            p.temporary = false;
        }
        if (Step())
            return fail(ERROR_CANCELLED);
    }
    return CommitTemp(out, temp, path);
}

BOOL CScreenSaverData::SetScreenSaverNT(const CString& program)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return FALSE;
    LONG r = ::RegSetValueExA(key, "SCRNSAVE.EXE", 0, REG_SZ, (const BYTE*)(const char*)program,
                              (DWORD)program.GetLength() + 1);
    ::RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

BOOL CScreenSaverData::SetScreenSaver9x(const CString& program)
{
    CString windows = GetWindowsFolder();
    if (windows.IsEmpty())
        return FALSE;
    CString ini = windows + "\\system.ini";
    HANDLE h = ::CreateFileA(ini, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    LARGE_INTEGER size = {};
    std::string text;
    BOOL ok = ::GetFileSizeEx(h, &size) && size.QuadPart < (16 << 20);
    if (ok) {
        text.resize((size_t)size.QuadPart);
        DWORD got = 0;
        ok = text.empty() || (::ReadFile(h, &text[0], (DWORD)text.size(), &got, nullptr) && got == text.size());
    }
    ::CloseHandle(h);
    if (!ok)
        return FALSE;
    std::string rewritten = RewriteSystemIni(text, std::string("scrnsave.exe=") + (const char*)program);
    return ReplaceFileBytes(ini, rewritten.data(), rewritten.size());
}

BOOL CScreenSaverData::Install(SlideProgressProc progress, LONG_PTR user)
{
    m_pfnProgress = progress;
    m_lUser = user;
    m_nPos = 0;
    m_nTotal = 2 * (int)m_pictures.size() + 1;
    if (progress)
        progress(0, m_nTotal, user);
    ::SetLastError(ERROR_SUCCESS);
    CString folder = GetSaverFolder();
    if (GetPluginFolder().IsEmpty() || folder.IsEmpty())
        return FALSE;
    if (::GetFileAttributesA(folder) == INVALID_FILE_ATTRIBUTES && !::CreateDirectoryA(folder, nullptr))
        return FALSE;
    if (!CopyProgramFiles(folder))
        return FALSE;
    if (Step())
        return TRUE;
    if (!WriteSlideDataFile(folder + "\\" + kDataName))
        return FALSE;
    ::SetLastError(ERROR_SUCCESS);
    CString program = SaverShortPath(folder + "\\" + kSaverName);
    if (program.IsEmpty()) {
        ::SetLastError(ERROR_BAD_PATHNAME);
        return FALSE;
    }
    BOOL named;
    switch (GetPlatformId()) {
    case VER_PLATFORM_WIN32_NT:
        named = SetScreenSaverNT(program);
        break;
    case VER_PLATFORM_WIN32_WINDOWS:
        named = SetScreenSaver9x(program);
        break;
    default:
        named = FALSE;
        break;
    }
    if (!named)
        return FALSE;
    // Switched on only once it names the new program, so a failed
    // installation leaves the old settings alone. The setting is stored even
    // when the system already calls the saver active: that answer may come
    // from elsewhere (an X server's own saver under Wine) while the stored
    // setting still says off.
    if (!::SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
        return FALSE;
    ::SetLastError(ERROR_SUCCESS);
    return TRUE;
}
