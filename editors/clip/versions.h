// The movie editor's versions: the base version written when a movie is
// opened, one version file for each movie filter applied, the history that
// switches between them, and the flattener that writes the base version.
#pragma once

#include <windows.h>
#include <kemmovie.h>
#include <classlib/window.h>
#include <list>

// What versions and the history ask of the editor's frame: show a movie
// file, and the state of the tool window's Undo and Redo buttons.
class CMovieVersionHost {
public:
    virtual ~CMovieVersionHost() {}
    virtual BOOL ReopenMovie(const char* path) = 0;
    virtual void EnableUndo(BOOL enable) = 0;
    virtual void EnableRedo(BOOL enable) = 0;
};

// The temporary movie folder: the work folder followed by "movie".
CString TempMovieFolder();
// A new unique path in that folder ("med", hex digits, ".mov"); the system
// keeps the name by an empty ".tmp" file of the same name. A name whose
// ".mov" is still there (a file that could not be deleted) is not taken.
CString TempMoviePath();

class CMovieVersion {
public:
    virtual ~CMovieVersion() {}
    virtual BOOL Activate(CMovieVersion* previous) { return TRUE; }
    virtual BOOL Undo() { return TRUE; }
    virtual BOOL Redo() { return TRUE; }
    virtual BOOL SaveAs(const char* path) { return FALSE; }
    virtual BOOL Discard() { return TRUE; }
    virtual const char* GetPath() { return nullptr; }
    virtual int GetKind() { return 0; }

    void SetOwner(CMovieVersionHost* frame, CWnd* view)
    {
        m_pFrame = frame;
        m_pView = view;
    }

protected:
    CMovieVersionHost* m_pFrame = nullptr;
    CWnd* m_pView = nullptr;
};

class CMovieFileVersion : public virtual CMovieVersion {
public:
    // A null path takes TempMoviePath.
    CMovieFileVersion(const char* path, BOOL temporary, int kind);
    BOOL Activate(CMovieVersion* previous) override;
    BOOL Undo() override;
    BOOL Redo() override;
    // Copies the version's file to path through a file beside it, renamed
    // over path when complete; TRUE at once when path is the version's own.
    BOOL SaveAs(const char* path) override;
    BOOL Discard() override;
    const char* GetPath() override { return m_strPath; }
    int GetKind() override { return m_nKind; }

private:
    CString m_strPath;
    CString m_strPrevious;
    int m_nKind;
    BOOL m_bTemporary;
};

class CCEEditHistory {
public:
    CCEEditHistory(CMovieVersionHost* frame, CWnd* view, CMovieVersion* base);
    ~CCEEditHistory();

    BOOL Add(CMovieVersion* version);
    BOOL Undo();
    BOOL Redo();
    BOOL SaveCurrent(const char* path);
    // Forgets every version and empties the temporary folder (but for the
    // new base's own file); the new base becomes the base.
    void ResetBase(CMovieVersion* base);
    BOOL IsChanged() const;
    BOOL HasCurrent() const { return m_current != m_versions.end(); }
    BOOL IsFilterApplied(int kind) const { return kind >= 0 && kind < 100 && m_counters[kind] != 0; }
    CMovieVersion* GetBase() const { return m_pBase; }
    // The version shown: the current one, else the base.
    CMovieVersion* GetShown() const { return HasCurrent() ? *m_current : m_pBase; }

private:
    void Count(CMovieVersion* v, int by);

    CMovieVersionHost* m_pFrame;
    CWnd* m_pView;
    std::list<CMovieVersion*> m_versions;       // newest first
    std::list<CMovieVersion*>::iterator m_current;
    CMovieVersion* m_pBase;
    DWORD m_dwFlags = 0;
    int m_counters[100] = {};
};

class CMovieFlattener {
public:
    // Writes the movie with all its data into one file at path (beside it
    // first) and puts the movie's creation time back into its header. A
    // movie whose data cannot be read as it stands (-223) is copied into a
    // new movie first.
    static BOOL Flatten(KemMovie movie, const char* path);
};
