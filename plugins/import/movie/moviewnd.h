// CMovieWnd: one movie handle of the movie import plug-in. It remembers the
// file or memory block, reads information and thumbnails from fresh
// instances of the movie, and owns the playback window with its movie and
// controller while the caller shows the movie.
#ifndef MOVIEWND_H
#define MOVIEWND_H

#include <windows.h>
#include <classlib/core.h>
#include <kemmovie.h>
#include <plgrec.h>

class CMovieWnd : public CObject {
public:
    CMovieWnd(const char* path, const BYTE* data, DWORD size, WORD type);
    ~CMovieWnd();

    bool GetMovieInfo(PLGMIP_MOVIEINFO* info);
    bool GetThumbnail(int cx, int cy, BITMAPINFO* header, void** bits);
    HGLOBAL GetThumbnailFast(int cx, int cy);
    HWND Create(const RECT* rect, HWND parent, PLGPLAYPROC proc, LONG_PTR user);
    bool Destroy();
    bool Move(int x, int y);
    bool Size(int cx, int cy);
    bool Paint();
    bool SetViewMode(DWORD mode);
    bool Play();
    bool Stop();
    bool GetPlayPosition(DWORD unit, DWORD* position);
    bool SetPlayPosition(DWORD unit, DWORD value);
    bool GetVolume(int* volume);
    bool SetVolume(int volume);
    bool GetSpeedRate(float* rate);
    bool SetSpeedRate(float rate);
    bool GetSnapshotImage(DWORD unit, DWORD value, BITMAPINFO* header, void** bits);
    KemMovie GetMovieObject() const { return m_movie; }

private:
    CMovieWnd(const CMovieWnd&);
    CMovieWnd& operator=(const CMovieWnd&);

    // A new instance of the movie for information and pictures; null on failure.
    KemMovie OpenInstance() const;
    // A picture of the movie at a time, scaled to cx by cy (0: natural size),
    // kept in *block and described in header and bits.
    static bool KeepPicture(KemMovie movie, KemTimeValue time, LONG cx, LONG cy, HGLOBAL* block,
                            BITMAPINFO* header, void** bits);
    bool ApplyViewMode(DWORD mode);
    void Report();
    DWORD PositionMs() const;
    DWORD LengthMs() const;
    void ReleaseMovie();
    static BOOL CALLBACK ActionFilter(KemMovieController mc, short action, void* param, LONG_PTR ref);
    static LRESULT CALLBACK WindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);

    CString m_strPath;
    const BYTE* m_pBlock;
    DWORD m_dwBlockSize;
    WORD m_wType;
    HWND m_hWnd;
    KemMovie m_movie;
    KemMovieController m_mc;
    KemFixed m_rate;
    KemMCDisplay m_initial;
    BOOL m_bPlaying;
    char* m_pszDate;
    HGLOBAL m_hThumb;
    BITMAPINFO m_thumbHeader[2];
    void* m_pThumbBits;
    HGLOBAL m_hSnapshot;
    DWORD m_dwViewMode;
    PLGPLAYPROC m_pfnPlay;
    LONG_PTR m_lUser;
};

#endif
