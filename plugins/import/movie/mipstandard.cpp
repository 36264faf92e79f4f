// MIP_Standard: the movie import plug-in. It accepts QuickTime movies and
// AVI files and serves them through the movie toolbox: information,
// thumbnails and frames from separate instances of the movie, and playing
// in a child window of the caller.
#include <plghub1.h>
#include <kemgloss.h>
#include <kemmovie.h>
#include <mediasniffer.h>
#include <string.h>
#include "moviewnd.h"

namespace {

enum { FORMAT_COUNT = 2 };

struct MovieFormatText {
    UINT glossary;
    const char* english;
    const char* name;
    const char* patterns;
    const char* mime;
};

const MovieFormatText kFormats[FORMAT_COUNT] = {
    {30225, "QuickTime Movie", "MOV", "*.mov;*.qt", "video/quicktime"},
    {30213, "AVI", "AVI", "*.avi", "video/x-msvideo"},
};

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

class CHold {
public:
    explicit CHold(CMovieLock& lock) : m_lock(lock) { m_lock.Enter(); }
    ~CHold() { m_lock.Leave(); }

private:
    CMovieLock& m_lock;
};

class CStandardMovImpPlugin : public CPMovImpBase {
public:
    bool Init(const PLG_CLIENTINFO*) override
    {
        if (KemMovieInitialize() != KEMMOVIE_OK)
            return false;
        if (KemMovieGetVersion() < 0x04000000) {
            Exit();
            return false;
        }
        InitPluginInfo();
        return InitFormatInfo();
    }
    bool Exit() override
    {
        KemMovieTerminate();
        m_nFormats = 0;
        return true;
    }
    bool GetPluginInfo(PLG_PLGINFO* info) override
    {
        if (!info)
            return false;
        *info = m_info;
        return true;
    }
    bool ShowPluginDialog(HWND) override { return false; }
    bool IsSupported(const char* path, const BYTE* data, DWORD size) override
    {
        return CheckFileType(path, data, size, nullptr);
    }
    bool GetSupportFormatInfo(int& count, void** records) override
    {
        if (!records)
            return false;
        count = m_nFormats;
        *records = m_records;
        return true;
    }
    void* OpenMovie(const char* path, const BYTE* data, DWORD size) override
    {
        CHold hold(m_lock);
        WORD type = 0;
        if (!CheckFileType(path, data, size, &type))
            return nullptr;
        return new CMovieWnd(path, path && *path ? nullptr : data, size, type);
    }
    bool CloseMovie(void* h) override
    {
        CHold hold(m_lock);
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
        if (path && *path) {
            const char* name = strrchr(path, '\\');
            if (strlen(name ? name + 1 : path) >= 64)
                return false;
        }
        CMediaTypeSniffer sniffer;
        WORD kind = sniffer.Identify(path && *path ? path : nullptr, data, size);
        if (kind != CMediaTypeSniffer::MEDIA_AVI && kind != CMediaTypeSniffer::MEDIA_QUICKTIME)
            return false;
        if (type)
            *type = kind;
        return true;
    }
    virtual bool InitFormatInfo()
    {
        for (int i = 0; i < FORMAT_COUNT; ++i) {
            const MovieFormatText& t = kFormats[i];
            char text[256] = "";
            if (KemGetString(t.glossary, text, sizeof text) <= 0 || !text[0])
                strcpy(text, t.english);
            m_descriptions[i] = text;
            m_records[i] = {sizeof(PLGMIP_FORMATINFO), (DWORD)i, m_descriptions[i], t.name, t.patterns, t.name,
                            t.mime, {1, 0, 1}};
        }
        m_nFormats = FORMAT_COUNT;
        return true;
    }
    virtual void InitPluginInfo()
    {
        m_info = {{1, 1, 1}, "MovieFile Import Plug-in for QuickTime", "NORVANE ZEZARER CO,.LTD.", NULL};
    }

private:
    int m_nFormats = 0;
    PLGMIP_FORMATINFO m_records[FORMAT_COUNT] = {};
    PLG_PLGINFO m_info = {};
    CMovieLock m_lock;
    CString m_descriptions[FORMAT_COUNT];
};

CStandardMovImpPlugin g_plugin;

} // namespace

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type)
{
    if (type)
        *type = PLG_TYPE_MOVIE_IMPORT;
    return &g_plugin;
}
