// MIP_Standard: the movie import plug-in. It accepts QuickTime movies and
// AVI files and serves them through the movie toolbox: information,
// thumbnails and frames from separate instances of the movie, and playing
// in a child window of the caller.
#include <plghub1.h>
#include <importplugin.h>
#include "moviewnd.h"

namespace {

enum { FORMAT_COUNT = 2 };

// An entry's index is also its index in m_records and m_descriptions. The table only describes the
// formats; which files are accepted is decided in CheckFileType.
const MediaFormatText kFormats[FORMAT_COUNT] = {
    {30225, "QuickTime Movie", "MOV", "*.mov;*.qt", "video/quicktime"},
    {30213, "AVI", "AVI", "*.avi", "video/x-msvideo"},
};

// The cast is unchecked: handle must be a pointer that OpenMovie returned and CloseMovie has not
// yet deleted.
CMovieWnd* Movie(void* handle) { return static_cast<CMovieWnd*>(handle); }

// Serialises the movie calls made through the plug-in object. A critical
// section rather than a semaphore: a position callback that calls back
// into the plug-in on the same thread must not wait for itself.
class CMovieLock {
public:
    CMovieLock() { InitializeCriticalSection(&m_cs); }
    ~CMovieLock() { DeleteCriticalSection(&m_cs); }
    void Enter() { EnterCriticalSection(&m_cs); }
    void Leave() { LeaveCriticalSection(&m_cs); }

private:
    CRITICAL_SECTION m_cs;
};

// Holds the lock for a scope. In a method that returns a call's result, the call finishes before
// the destructor leaves the section, and early returns release it too.
class CHold {
public:
    explicit CHold(CMovieLock& lock) : m_lock(lock) { m_lock.Enter(); }
    ~CHold() { m_lock.Leave(); }

private:
    CMovieLock& m_lock;
};

// The handle given to the caller is a CMovieWnd made in OpenMovie. The methods that forward to it
// answer a null handle with false or null. The lock belongs to the plug-in and not to a movie, so
// a slow call that holds it for one movie also keeps back such calls for the others.
class CStandardMovImpPlugin
    : public CToolboxImportPluginT<CStandardMovImpPlugin, CPMovImpBase, PLGMIP_FORMATINFO, FORMAT_COUNT> {
public:
    bool IsSupported(const char* path, const BYTE* data, DWORD size) override
    {
        return CheckFileType(path, data, size, nullptr);
    }
    void* OpenMovie(const char* path, const BYTE* data, DWORD size) override
    {
        CHold hold(m_lock);
        WORD type = 0;
        if (!CheckFileType(path, data, size, &type))
            return nullptr;
        // With a path the block is dropped. Without one only its pointer is kept and read again at
        // each opening, so the caller must keep the block alive until CloseMovie. The movie is not
        // opened here; a handle does not yet prove that the toolbox can read the file.
        return new CMovieWnd(path, path && *path ? nullptr : data, size, type);
    }
    bool CloseMovie(void* h) override
    {
        CHold hold(m_lock);
        // This also closes the child window and frees the kept pictures and the date text, so
        // pointers to them handed out earlier end here. Deleting a null handle does nothing.
        delete Movie(h);
        return true;
    }
    bool GetMovieInfo(void* h, PLGMIP_MOVIEINFO* info) override
    {
        CHold hold(m_lock);
        return h && Movie(h)->GetMovieInfo(info);
    }
    bool GetThumbnail(void* h, int cx, int cy, BITMAPINFO* header, void** bits) override
    {
        CHold hold(m_lock);
        return h && Movie(h)->GetThumbnail(cx, cy, header, bits);
    }
    // The block belongs to the caller, unlike the bits GetThumbnail gives out, which stay with the
    // handle.
    HGLOBAL GetThumbnailFast(void* h, int cx, int cy) override
    {
        CHold hold(m_lock);
        return h ? Movie(h)->GetThumbnailFast(cx, cy) : nullptr;
    }
    HWND CreateMovieCtrl(void* h, const RECT* rect, HWND parent, UINT, PLGPLAYPROC proc, LONG_PTR user) override
    {
        CHold hold(m_lock);
        return h ? Movie(h)->Create(rect, parent, proc, user) : nullptr;
    }
    bool DestroyMovieCtrl(void* h) override
    {
        CHold hold(m_lock);
        return h && Movie(h)->Destroy();
    }
    bool MoveMovieCtrl(void* h, int x, int y) override
    {
        CHold hold(m_lock);
        return h && Movie(h)->Move(x, y);
    }
    bool SizeMovieCtrl(void* h, int cx, int cy) override
    {
        CHold hold(m_lock);
        return h && Movie(h)->Size(cx, cy);
    }
    bool PaintMovieCtrl(void* h) override
    {
        CHold hold(m_lock);
        return h && Movie(h)->Paint();
    }
    bool SetViewMode(void* h, DWORD mode) override
    {
        CHold hold(m_lock);
        return h && Movie(h)->SetViewMode(mode);
    }
    bool Play(void* h) override
    {
        CHold hold(m_lock);
        return h && Movie(h)->Play();
    }
    bool Stop(void* h) override
    {
        CHold hold(m_lock);
        return h && Movie(h)->Stop();
    }
    bool GetPlayPosition(void* h, DWORD unit, DWORD* position) override
    {
        CHold hold(m_lock);
        return h && Movie(h)->GetPlayPosition(unit, position);
    }
    bool SetPlayPosition(void* h, DWORD unit, DWORD value) override
    {
        CHold hold(m_lock);
        return h && Movie(h)->SetPlayPosition(unit, value);
    }
    bool GetVolume(void* h, int* volume) override
    {
        CHold hold(m_lock);
        return h && Movie(h)->GetVolume(volume);
    }
    bool SetVolume(void* h, int volume) override
    {
        CHold hold(m_lock);
        return h && Movie(h)->SetVolume(volume);
    }
    bool GetSpeedRate(void* h, float* rate) override
    {
        CHold hold(m_lock);
        return h && Movie(h)->GetSpeedRate(rate);
    }
    bool SetSpeedRate(void* h, float rate) override
    {
        CHold hold(m_lock);
        return h && Movie(h)->SetSpeedRate(rate);
    }
    bool GetSnapshotImage(void* h, DWORD unit, DWORD value, BITMAPINFO* header, void** bits) override
    {
        return h && Movie(h)->GetSnapshotImage(unit, value, header, bits);
    }
    void* GetMovieObjectHandle(void* h) override { return h ? Movie(h)->GetMovieObject() : nullptr; }

    // The file name part must be shorter than 64 characters and the sniffer
    // must find an AVI file or a QuickTime movie.
    virtual bool CheckFileType(const char* path, const BYTE* data, DWORD size, WORD* type)
    {
        // An empty path counts as none, so that the block decides.
        WORD kind = IdentifyOfferedFile(path && *path ? path : nullptr, data, size);
        if (kind != CMediaTypeSniffer::MEDIA_AVI && kind != CMediaTypeSniffer::MEDIA_QUICKTIME)
            return false;
        // Written only on success. The kind travels into CMovieWnd, which compares it with 1, the
        // value the sniffer gives for AVI.
        if (type)
            *type = kind;
        return true;
    }
    virtual bool InitFormatInfo()
    {
        for (int i = 0; i < FORMAT_COUNT; ++i) {
            SetFormatRecord(m_records[i], i, kFormats[i], m_descriptions[i], true);
            m_records[i].dwFlags[0] = 1;
            m_records[i].dwFlags[1] = 0;
            m_records[i].dwFlags[2] = 1;
        }
        m_nFormats = FORMAT_COUNT;
        return true;
    }
    virtual void InitPluginInfo() { SetPluginInfo("MovieFile Import Plug-in for QuickTime"); }

private:
    CMovieLock m_lock;
};

CStandardMovImpPlugin g_plugin;

} // namespace

// Exported under its plain C name. Each call returns the same static object, which the caller must
// not delete; type may be null.
extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type)
{
    if (type)
        *type = PLG_TYPE_MOVIE_IMPORT;
    return &g_plugin;
}
