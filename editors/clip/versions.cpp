// The movie editor's versions, their history and the base version's writer.
#include "versions.h"
#include <kemdefs.h>
#include <kemlwapi.h>
#include <moviefile.h>

CString TempMovieFolder()
{
    CString work;
    KemGetFolderPath(KEM_FOLDER_WORK, work);
    return work + "movie";
}

CString TempMoviePath()
{
    // The folder is created on demand. CreateDirectoryA's result is ignored because it also fails
    // when the folder already exists; a folder that really is absent shows up as a
    // GetTempFileNameA failure below.
    CString folder = TempMovieFolder();
    CreateDirectoryA(folder, nullptr);
    for (int tries = 0; tries < 64; ++tries) {
        char name[MAX_PATH];
        if (!GetTempFileNameA(folder, "med", 0, name))
            break;
        CString path = name;
        // Only the extension changes, so med1A.tmp gives med1A.mov. The .tmp file stays behind to
        // hold the name, which also makes the next try get a different one.
        int dot = path.ReverseFind('.');
        if (dot >= 0)
            path = path.Left(dot);
        path += ".mov";
        // A movie left under this name (still open somewhere) keeps it.
        if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
            return path;
    }
    // An empty string means that no name could be made or that all 64 tries met an existing .mov.
    return CString();
}

namespace {

// Copies a file over path through a copy beside path, renamed when complete.
BOOL CopyReplacing(const char* from, const char* path)
{
    CString folder = path;
    int slash = folder.ReverseFind('\\');
    folder = slash >= 0 ? folder.Left(slash + 1) : CString(".");
    char temp[MAX_PATH];
    DWORD attr = GetFileAttributesA(path);
    if ((attr != INVALID_FILE_ATTRIBUTES && (attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) ||
        !GetTempFileNameA(folder, "kmc", 0, temp))
        return FALSE;
    if (CopyFileA(from, temp, FALSE) && MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return TRUE;
    // DeleteFileA may overwrite the last error, so the copy's or rename's own error is kept for
    // the caller.
    DWORD err = GetLastError();
    DeleteFileA(temp);
    SetLastError(err);
    return FALSE;
}

} // namespace

// ---------------------------------------------------------------------------

CMovieFileVersion::CMovieFileVersion(const char* path, BOOL temporary, int kind)
    : m_strPath(path ? CString(path) : TempMoviePath()), m_nKind(kind), m_bTemporary(temporary)
{
}

BOOL CMovieFileVersion::Activate(CMovieVersion* previous)
{
    // The path is copied, not the pointer, since the history may delete the previous version's
    // object while this one can still be undone.
    m_strPrevious = previous && previous->GetPath() ? previous->GetPath() : "";
    if (m_pFrame)
        m_pFrame->ReopenMovie(m_strPath);
    return TRUE;
}

BOOL CMovieFileVersion::Undo()
{
    if (m_pFrame)
        m_pFrame->ReopenMovie(m_strPrevious);
    return TRUE;
}

BOOL CMovieFileVersion::Redo()
{
    if (m_pFrame)
        m_pFrame->ReopenMovie(m_strPath);
    return TRUE;
}

BOOL CMovieFileVersion::SaveAs(const char* path)
{
    if (!path || !*path)
        return FALSE;
    if (m_strPath == path)
        return TRUE;
    return CopyReplacing(m_strPath, path);
}

BOOL CMovieFileVersion::Discard()
{
    // A file that is not temporary, such as a movie the user saved, outlives its version when
    // later filters push it out of the history.
    if (m_bTemporary)
        DeleteFileA(m_strPath);
    return TRUE;
}

// ---------------------------------------------------------------------------

CCEEditHistory::CCEEditHistory(CMovieVersionHost* frame, CWnd* view, CMovieVersion* base)
    : m_pFrame(frame), m_pView(view), m_current(m_versions.end()), m_pBase(base)
{
    if (m_pBase)
        m_pBase->SetOwner(frame, view);
}

CCEEditHistory::~CCEEditHistory()
{
    // ResetBase calls the frame, so the frame must outlive a history that still holds versions.
    if (!m_versions.empty())
        ResetBase(nullptr);
    delete m_pBase;
}

void CCEEditHistory::Count(CMovieVersion* v, int by)
{
    // Kind 0 and kinds outside the 100 counters are not counted, which also keeps the index in
    // range.
    int kind = v->GetKind();
    if (kind > 0 && kind < 100)
        m_counters[kind] += by;
}

BOOL CCEEditHistory::Add(CMovieVersion* version)
{
    // Takes ownership of version. With base B and versions b, a (newest first), adding c deletes B
    // and its file, makes a the base and leaves c, b. Dropped versions need no Count, as Undo
    // already took them off; a stays counted because its filter is still part of the movie.
    m_dwFlags |= 0x1;
    // Versions newer than the one shown go, with their files.
    while (m_versions.begin() != m_current) {
        CMovieVersion* v = m_versions.front();
        m_versions.pop_front();
        v->Discard();
        delete v;
    }
    // The base and at most two versions: the oldest becomes the base.
    if (m_versions.size() > 1) {
        if (m_pBase) {
            m_pBase->Discard();
            delete m_pBase;
        }
        m_pBase = m_versions.back();
        m_versions.pop_back();
        // From here on a filter lies in the base, where Undo cannot reach it, so the movie counts
        // as changed until ResetBase.
        m_dwFlags |= 0x2;
    }
    CMovieVersion* previous = m_versions.empty() ? m_pBase : m_versions.front();
    m_versions.push_front(version);
    m_current = m_versions.begin();
    version->SetOwner(m_pFrame, m_pView);
    version->Activate(previous);
    Count(version, 1);
    if (m_pFrame) {
        m_pFrame->EnableUndo(TRUE);
        m_pFrame->EnableRedo(FALSE);
    }
    return TRUE;
}

BOOL CCEEditHistory::Undo()
{
    // The list runs newest first, so stepping forward goes to an older version, and end() stands
    // for the base.
    if (m_current == m_versions.end())
        return FALSE;
    CMovieVersion* was = *m_current;
    ++m_current;
    if (!was->Undo())
        return FALSE;
    Count(was, -1);
    if (m_pFrame) {
        m_pFrame->EnableUndo(FALSE);
        m_pFrame->EnableRedo(TRUE);
    }
    return TRUE;
}

BOOL CCEEditHistory::Redo()
{
    if (m_versions.empty() || m_current == m_versions.begin())
        return FALSE;
    --m_current;
    CMovieVersion* now = *m_current;
    now->Redo();
    Count(now, 1);
    if (m_pFrame) {
        m_pFrame->EnableUndo(TRUE);
        m_pFrame->EnableRedo(FALSE);
    }
    return TRUE;
}

BOOL CCEEditHistory::IsChanged() const
{
    // One filter added and undone gives FALSE, as the base is shown again; three filters with one
    // undone give TRUE through flag 0x2.
    if (!m_dwFlags)
        return FALSE;
    if ((m_dwFlags & 0x2) || !(m_dwFlags & 0x1))
        return TRUE;
    return HasCurrent();
}

BOOL CCEEditHistory::SaveCurrent(const char* path)
{
    // The versions and change flags stay as they are; the caller follows a save with ResetBase to
    // make the saved file the new base.
    CMovieVersion* v = GetShown();
    if (!v || !v->SaveAs(path))
        return FALSE;
    if (m_pFrame) {
        m_pFrame->EnableUndo(FALSE);
        m_pFrame->EnableRedo(FALSE);
    }
    return TRUE;
}

void CCEEditHistory::ResetBase(CMovieVersion* base)
{
    // The objects go without Discard, because the sweep below deletes their files along with the
    // .tmp files that hold the names.
    for (CMovieVersion* v : m_versions)
        delete v;
    m_versions.clear();
    m_current = m_versions.end();
    // The temporary folder is emptied, but for the file the new base stands
    // for (which the frame may show already).
    CString folder = TempMovieFolder() + "\\";
    CString keep = base && base->GetPath() ? base->GetPath() : "";
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA(folder + "*", &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            CString file = folder + fd.cFileName;
            if (file.CompareNoCase(keep) != 0)
                DeleteFileA(file);
        } while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    // The current base may be passed in again and is then kept.
    if (m_pBase != base)
        delete m_pBase;
    m_pBase = base;
    if (m_pBase)
        m_pBase->SetOwner(m_pFrame, m_pView);
    for (int& c : m_counters)
        c = 0;
    if (m_pFrame) {
        m_pFrame->EnableUndo(FALSE);
        m_pFrame->EnableRedo(FALSE);
    }
    m_dwFlags = 0;
}

// ---------------------------------------------------------------------------

BOOL CMovieFlattener::Flatten(KemMovie movie, const char* path)
{
    // Read before writing: the duration bounds the fallback copy, and the creation time is taken
    // from the source movie, not from the copy.
    KemMovieInfo info = {};
    if (!movie || !path || KemGetMovieInfo(movie, &info) != KEMMOVIE_OK)
        return FALSE;
    KemMovieErr err = KemFlattenMovie(movie, path, KEM_FLATTEN_HEADER_FIRST);
    if (err == KEMMOVIE_DATA_UNREADABLE) {
        // A copy of the whole movie holds only the data it shows.
        KemMovie copy = nullptr;
        err = KemCopyMovieSelection(movie, 0, info.duration, &copy);
        if (err == KEMMOVIE_OK)
            err = KemFlattenMovie(copy, path, KEM_FLATTEN_HEADER_FIRST);
        KemDisposeMovie(copy);
    }
    if (err != KEMMOVIE_OK)
        return FALSE;
    return PatchMovieHeader(path, info.creationTime);
}
