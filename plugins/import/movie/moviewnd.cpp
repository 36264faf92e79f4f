// The movie handle: information, thumbnails, and playing in a child window.
#include "moviewnd.h"
#include <importplugin.h>
#include <playcontrol.h>
#include <stdio.h>
#include <string.h>

namespace {

const char kWindowClass[] = "MIP_Standard";
// 303 years with 72 leap days are 110667 days, times 86400 seconds.
const ULONGLONG kSeconds1601To1904 = 9561628800ull;

// Calendar text of a time in seconds since 1904, in 64 bits all the way.
void FormatDate(ULONGLONG seconds, char* out, size_t size)
{
    ULARGE_INTEGER t;
    // FILETIME counts units of 100 nanoseconds from 1601. For example, 2082844800 seconds come out
    // as 1970:01:01 00:00:00.
    t.QuadPart = (seconds + kSeconds1601To1904) * 10000000ull;
    FILETIME ft = {t.LowPart, t.HighPart};
    SYSTEMTIME st;
    // Far above this limit the product would wrap round in 64 bits and could give a false but
    // plausible date. Such values, and those the system call rejects, get the zero text.
    if (seconds > 0xFFFFFFFFFFull || !FileTimeToSystemTime(&ft, &st)) {
        snprintf(out, size, "0000:00:00 00:00:00");
        return;
    }
    snprintf(out, size, "%4d:%02d:%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
             st.wSecond);
}

// The video track with the first sample, or 0.
LONG VideoTrack(KemMovie m, KemTrackInfo* info)
{
    // info is overwritten for each track looked at, so it describes the video track only when the
    // result is not 0.
    KemMovieInfo mi;
    if (KemGetMovieInfo(m, &mi) != KEMMOVIE_OK)
        return 0;
    for (LONG t = 1; t <= mi.trackCount; ++t)
        if (KemGetTrackInfo(m, t, info) == KEMMOVIE_OK && info->mediaType == KEM_MEDIA_VIDEO && info->sampleCount)
            return t;
    return 0;
}

// The size of a picture of the movie's natural box fitted into cx by cy with
// one scale factor; 0 by 0 (the natural size) when no size is asked.
void FitSize(KemMovie m, int cx, int cy, LONG* tw, LONG* th)
{
    KemMovieInfo mi;
    KemGetMovieInfo(m, &mi);
    double w = mi.naturalBounds.right, h = mi.naturalBounds.bottom;
    *tw = *th = 0;
    if (cx > 0 && cy > 0 && w > 0 && h > 0) {
        // The tighter side sets the scale: 320 by 240 into 100 by 100 gives 100 / 320 and so 100
        // by 75. A side that would round to 0 becomes 1, since 0 by 0 stands for the natural size.
        double s = h > (double)cy / cx * w ? cy / h : cx / w;
        *tw = (LONG)(w * s + 0.5) < 1 ? 1 : (LONG)(w * s + 0.5);
        *th = (LONG)(h * s + 0.5) < 1 ? 1 : (LONG)(h * s + 0.5);
    }
}

ATOM RegisterClassOnce()
{
    static ATOM atom = RegisterPlainWindowClass(kWindowClass);
    return atom;
}

} // namespace

// Nothing is opened yet. The block is kept as a pointer and must outlive the object. View mode 2
// fits the picture into the window with its proportions kept.
CMovieWnd::CMovieWnd(const char* path, const BYTE* data, DWORD size, WORD type)
    : m_strPath(path ? path : ""), m_pBlock(data), m_dwBlockSize(size), m_wType(type), m_hWnd(nullptr),
      m_movie(nullptr), m_mc(nullptr), m_rate(KEM_FIXED_ONE), m_initial(), m_bPlaying(FALSE), m_pszDate(nullptr),
      m_hThumb(nullptr), m_thumbHeader(), m_pThumbBits(nullptr), m_hSnapshot(nullptr), m_dwViewMode(2),
      m_pfnPlay(nullptr), m_lUser(0)
{
}

CMovieWnd::~CMovieWnd()
{
    // The window and the controller go first, since both were given a pointer to this object. The
    // kept blocks are still locked from KeepPicture and are unlocked before they are freed.
    Destroy();
    if (m_hThumb) {
        GlobalUnlock(m_hThumb);
        GlobalFree(m_hThumb);
    }
    if (m_hSnapshot) {
        GlobalUnlock(m_hSnapshot);
        GlobalFree(m_hSnapshot);
    }
    delete[] m_pszDate;
}

// Each call opens a new instance, which the caller must dispose of. Information and thumbnails
// therefore leave the movie playing in the window alone. A path wins over the block.
KemMovie CMovieWnd::OpenInstance() const
{
    KemMovie m = nullptr;
    if (!m_strPath.IsEmpty())
        KemNewMovieFromFile(m_strPath, &m);
    else if (m_pBlock)
        KemNewMovieFromMemory(m_pBlock, m_dwBlockSize, &m);
    return m;
}

bool CMovieWnd::GetMovieInfo(PLGMIP_MOVIEINFO* info)
{
    if (!info)
        return false;
    KemMovie m = OpenInstance();
    if (!m)
        return false;
    KemMovieInfo mi;
    KemGetMovieInfo(m, &mi);
    DWORD flags = 0, lastFormat = 0;
    short lastDepth = 0;
    bool anyDescription = false;
    KemTimeValue longest = 0;
    LONG longestScale = 0;
    for (LONG t = 1; t <= mi.trackCount; ++t) {
        KemTrackInfo ti;
        if (KemGetTrackInfo(m, t, &ti) != KEMMOVIE_OK)
            continue;
        DWORD type = ti.mediaType;
        bool video = type == KEM_MEDIA_VIDEO || type == KEMMOVIE_FOURCC('M', 'P', 'E', 'G');
        bool other = type == KEMMOVIE_FOURCC('S', 'T', 'p', 'n') || type == KEMMOVIE_FOURCC('c', 't', 'y', 'p') ||
                     type == KEMMOVIE_FOURCC('o', 'b', 'j', 'e') || type == KEMMOVIE_FOURCC('q', 't', 'v', 'r') ||
                     type == KEMMOVIE_FOURCC('s', 't', 'n', 'a');
        if (type == KEM_MEDIA_SOUND || type == KEM_MEDIA_MUSIC)
            flags |= PLGMIP_TRACK_SOUND;
        if (!video && !other)
            continue;
        flags |= video ? PLGMIP_TRACK_VIDEO : PLGMIP_TRACK_OTHER;
        // Each readable description replaces the one before, so depth and format come from the
        // last one among the video and other tracks.
        for (LONG d = 1; d <= ti.descriptionCount; ++d) {
            KemSampleDescription sd;
            if (KemGetSampleDescription(m, t, d, &sd) == KEMMOVIE_OK) {
                lastFormat = sd.dataFormat;
                lastDepth = sd.depth;
                anyDescription = true;
            }
        }
        KemTimeValue start, dur;
        if (video && KemGetSampleTime(m, t, 1, &start, &dur) == KEMMOVIE_OK && dur > longest) {
            longest = dur;
            longestScale = ti.timeScale;
        }
    }
    // A file the sniffer took for AVI stays 1 whatever its tracks say; otherwise the last sample
    // description decides.
    if (m_wType == 1)
        info->dwFormatID = 1;
    else if (anyDescription && lastFormat == KEMMOVIE_FOURCC('m', 'p', 'e', 'g'))
        info->dwFormatID = 2;
    else if (anyDescription && lastFormat == KEMMOVIE_FOURCC('m', 's', 'v', 'c'))
        info->dwFormatID = 1;
    else
        info->dwFormatID = 0;
    // The caller gets only a pointer to this text, so it lives in the object. The next call
    // rewrites it and the destructor frees it.
    if (!m_pszDate)
        m_pszDate = new char[50];
    if (m_wType != 1 && mi.creationTime)
        FormatDate(mi.creationTime, m_pszDate, 50);
    else
        strcpy(m_pszDate, "0000:00:00 00:00:00");
    info->dwWidth = (DWORD)mi.naturalBounds.right;
    info->dwHeight = (DWORD)mi.naturalBounds.bottom;
    if (flags & PLGMIP_TRACK_VIDEO)
        info->dwBitCount = (DWORD)lastDepth;
    info->dwLength = 0;
    info->dwFrameRate = 0;
    // Both stay 0 when a track of another kind is present or the duration is 0. The rate is in
    // thousandths of a frame per second: a sample of 40 units at 600 units a second gives 1000 *
    // 600 / 40 = 15000, or 15 frames.
    if (!(flags & PLGMIP_TRACK_OTHER) && mi.duration) {
        info->dwLength = (DWORD)(mi.duration * 1000 / mi.timeScale);
        info->dwFrameRate = longest ? (DWORD)(1000LL * longestScale / longest) : 0;
    }
    info->lpszCreationDate = m_pszDate;
    info->dwTracks = flags;
    KemDisposeMovie(m);
    return true;
}

bool CMovieWnd::KeepPicture(KemMovie movie, KemTimeValue time, LONG cx, LONG cy, HGLOBAL* block,
                            BITMAPINFO* header, void** bits)
{
    // The old block is given up only after the new frame is there, so a failure leaves the kept
    // picture usable. On success, pointers into the old block end. The new block stays locked,
    // which keeps the returned bits valid.
    HGLOBAL dib = nullptr;
    if (KemGetMovieFrame(movie, time, cx, cy, &dib) != KEMMOVIE_OK)
        return false;
    if (*block) {
        GlobalUnlock(*block);
        GlobalFree(*block);
    }
    *block = dib;
    BITMAPINFOHEADER* h = (BITMAPINFOHEADER*)GlobalLock(dib);
    // The description from the picture's real depth and colour table.
    BITMAPINFO copy[2] = {};
    copy[0].bmiHeader = *h;
    copy[0].bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    copy[0].bmiHeader.biCompression = BI_RGB;
    // Rows are filled up to 32 bits: 101 pixels of 24 bits need 303 bytes and take 304. A negative
    // height means rows from the top and counts by its absolute value.
    DWORD stride = (((DWORD)h->biWidth * h->biBitCount + 31) / 32) * 4;
    copy[0].bmiHeader.biSizeImage = stride * (DWORD)(h->biHeight < 0 ? -h->biHeight : h->biHeight);
    memcpy(header, copy, sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD));
    // Up to 8 bits, zero used colours means a full table. An 8-bit picture with a 40-byte header
    // then has its pixels at 40 + 256 * 4 = 1064.
    DWORD colours = h->biClrUsed;
    if (!colours && h->biBitCount <= 8)
        colours = 1u << h->biBitCount;
    size_t offset = h->biSize + colours * sizeof(RGBQUAD);
    if (h->biCompression == BI_BITFIELDS && (h->biBitCount == 16 || h->biBitCount == 32))
        offset += 3 * sizeof(DWORD);
    *bits = (BYTE*)h + offset;
    return true;
}

bool CMovieWnd::GetThumbnail(int cx, int cy, BITMAPINFO* header, void** bits)
{
    if (!header || !bits)
        return false;
    // The first success fixes the picture: later calls get the same one, whatever size they ask
    // for. After a failure m_hThumb is still null, so the next call tries again.
    if (!m_hThumb) {
        KemMovie m = OpenInstance();
        if (!m)
            return false;
        LONG tw, th;
        FitSize(m, cx, cy, &tw, &th);
        bool ok = KeepPicture(m, 0, tw, th, &m_hThumb, m_thumbHeader, &m_pThumbBits);
        KemDisposeMovie(m);
        if (!ok)
            return false;
    }
    memcpy(header, m_thumbHeader, sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD));
    *bits = m_pThumbBits;
    return true;
}

// Makes a fresh block at each call and keeps nothing; the caller has to free it.
HGLOBAL CMovieWnd::GetThumbnailFast(int cx, int cy)
{
    KemMovie m = OpenInstance();
    if (!m)
        return nullptr;
    LONG tw, th;
    FitSize(m, cx, cy, &tw, &th);
    HGLOBAL dib = nullptr;
    KemGetMovieFrame(m, 0, tw, th, &dib);
    KemDisposeMovie(m);
    return dib;
}

LRESULT CALLBACK CMovieWnd::WindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    CMovieWnd* self = (CMovieWnd*)GetWindowLongPtrA(wnd, GWLP_USERDATA);
    if (msg == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(wnd, &r);
        FillRect((HDC)wp, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
        return 1;
    }
    // Also reached when the parent takes the window down. The movie is released while its window
    // still exists, and clearing m_hWnd keeps Destroy from destroying it again.
    if (msg == WM_DESTROY && self) {
        self->ReleaseMovie();
        self->m_hWnd = nullptr;
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

HWND CMovieWnd::Create(const RECT* rect, HWND parent, PLGPLAYPROC proc, LONG_PTR user)
{
    if (!rect || m_hWnd)
        return m_hWnd;
    m_pfnPlay = proc;
    m_lUser = user;
    RegisterClassOnce();
    m_hWnd = CreateWindowExA(0, kWindowClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect->left, rect->top,
                             rect->right - rect->left, rect->bottom - rect->top, parent, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    if (!m_hWnd)
        return nullptr;
    // The object pointer is stored before WindowProc is installed, so WindowProc finds it from its
    // first message; messages sent during creation go to the class's own procedure.
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, (LONG_PTR)this);
    SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)WindowProc);
    m_movie = OpenInstance();
    if (!m_movie)
        return m_hWnd;      // the window stays, without a movie
    if (KemNewMovieController(m_movie, m_hWnd, KEM_MC_FLAG_USE_PALETTE | KEM_MC_FLAG_KEYS, &m_mc) != KEMMOVIE_OK) {
        KemDisposeMovie(m_movie);
        m_movie = nullptr;
        return m_hWnd;
    }
    KemMCSetActionFilter(m_mc, ActionFilter, (LONG_PTR)this);
    // The display as the controller first set it is the base for every view mode, so it must be
    // read before ApplyViewMode changes it.
    KemMCGetDisplay(m_mc, &m_initial);
    ApplyViewMode(m_dwViewMode);
    return m_hWnd;
}

void CMovieWnd::ReleaseMovie()
{
    // The controller was made on the movie and goes first. Cleared pointers make a second call
    // harmless, as happens when Destroy leads to WM_DESTROY.
    if (m_mc) {
        KemDisposeMovieController(m_mc);
        m_mc = nullptr;
    }
    if (m_movie) {
        KemDisposeMovie(m_movie);
        m_movie = nullptr;
    }
    m_bPlaying = FALSE;
}

bool CMovieWnd::Destroy()
{
    ReleaseMovie();
    if (m_hWnd) {
        HWND w = m_hWnd;
        m_hWnd = nullptr;
        DestroyWindow(w);
    }
    return true;
}

bool CMovieWnd::Move(int x, int y)
{
    if (!m_hWnd || !SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER))
        return false;
    Paint();
    return true;
}

bool CMovieWnd::Size(int cx, int cy)
{
    if (!m_hWnd || !SetWindowPos(m_hWnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER))
        return false;
    return !m_mc || ApplyViewMode(m_dwViewMode);
}

bool CMovieWnd::Paint()
{
    if (m_mc && m_hWnd) {
        InvalidateRect(m_hWnd, nullptr, TRUE);
        UpdateWindow(m_hWnd);
    }
    return true;
}

bool CMovieWnd::SetViewMode(DWORD mode)
{
    // Three hex digits: the lowest picks the box, the next the turn, the third the mirror. 0x212
    // is fitted, turned right and mirrored left to right. The limits also keep the table indexes
    // in ApplyViewMode in range.
    if ((mode & 0x0F) > 2 || ((mode >> 4) & 0x0F) > 3 || ((mode >> 8) & 0x0F) > 2 || (mode & ~0xFFFu))
        return false;
    // Kept even without a controller; Create applies it later.
    m_dwViewMode = mode;
    return !m_mc || ApplyViewMode(mode);
}

bool CMovieWnd::ApplyViewMode(DWORD mode)
{
    if (!m_mc || !m_hWnd)
        return false;
    // Starts from the first display, not the current one, so modes replace each other and turns do
    // not add up.
    KemMCDisplay d = m_initial;
    static const int kTurns[4] = {KEM_MC_TURN_NONE, KEM_MC_TURN_RIGHT, KEM_MC_TURN_LEFT, KEM_MC_TURN_HALF};
    static const int kMirrors[3] = {0, KEM_MC_MIRROR_UPDOWN, KEM_MC_MIRROR_LEFTRIGHT};
    d.turn = kTurns[(mode >> 4) & 3];
    d.mirror = kMirrors[(mode >> 8) & 0x0F];
    LONG w = m_initial.box.right - m_initial.box.left, h = m_initial.box.bottom - m_initial.box.top;
    if (d.turn == KEM_MC_TURN_LEFT || d.turn == KEM_MC_TURN_RIGHT) {
        LONG t = w;
        w = h;
        h = t;
    }
    RECT client;
    GetClientRect(m_hWnd, &client);
    switch (mode & 0x0F) {
    case 0:
        SetRect(&d.box, m_initial.box.left, m_initial.box.top, m_initial.box.left + w, m_initial.box.top + h);
        break;
    case 1:
        d.box = client;
        break;
    default: {
        if (w <= 0 || h <= 0)
            return false;
        // The smaller ratio keeps the whole picture visible. 320 by 240 turned right is 240 by
        // 320; in a client area of 640 by 480 the ratios are 2.67 and 1.5, which gives 360 by 480
        // at x = 140, y = 0.
        double s = (double)client.right / w < (double)client.bottom / h ? (double)client.right / w
                                                                           : (double)client.bottom / h;
        LONG sw = (LONG)(w * s + 0.5), sh = (LONG)(h * s + 0.5);
        LONG x = (client.right - sw) / 2, y = (client.bottom - sh) / 2;
        SetRect(&d.box, x, y, x + sw, y + sh);
    }
    }
    return KemMCSetDisplay(m_mc, &d) == KEMMOVIE_OK;
}

DWORD CMovieWnd::PositionMs() const
{
    return ControllerPositionMs(m_mc);
}

DWORD CMovieWnd::LengthMs() const
{
    KemMovieInfo mi;
    if (!m_movie || KemGetMovieInfo(m_movie, &mi) != KEMMOVIE_OK || mi.timeScale <= 0)
        return 0;
    return (DWORD)(mi.duration * 1000 / mi.timeScale);
}

void CMovieWnd::Report()
{
    if (m_pfnPlay)
        m_pfnPlay(PositionMs(), LengthMs(), m_lUser);
}

BOOL CALLBACK CMovieWnd::ActionFilter(KemMovieController, short action, void* param, LONG_PTR ref)
{
    CMovieWnd* self = (CMovieWnd*)ref;
    if (action == KEM_MC_ACTION_IDLE) {
        if (self->m_bPlaying && self->m_pfnPlay)
            self->Report();
    } else if (action == KEM_MC_ACTION_PLAY) {
        // The parameter is the rate itself, not a pointer to it; 0 means stop. The flag is set
        // here rather than in Play, so play actions from elsewhere count as well. The last
        // position is reported before the flag falls.
        if ((KemFixed)(LONG_PTR)param != 0) {
            self->m_bPlaying = TRUE;
        } else {
            self->Report();
            self->m_bPlaying = FALSE;
        }
    }
    return FALSE;
}

bool CMovieWnd::Play()
{
    if (!m_mc)
        return true;
    KemMovieInfo mi;
    KemGetMovieInfo(m_movie, &mi);
    LONG scale;
    // At the end the movie is first wound back to 0, so that Play starts it over.
    if (KemMCGetCurrentTime(m_mc, &scale) >= mi.duration) {
        KemTimeValue zero = 0;
        KemMCDoAction(m_mc, KEM_MC_ACTION_GOTO_TIME, &zero);
        Paint();
    }
    KemMCDoAction(m_mc, KEM_MC_ACTION_PLAY, (void*)(LONG_PTR)m_rate);
    return true;
}

bool CMovieWnd::Stop()
{
    if (m_mc)
        KemMCDoAction(m_mc, KEM_MC_ACTION_PLAY, (void*)(LONG_PTR)0);
    return true;
}

bool CMovieWnd::GetPlayPosition(DWORD unit, DWORD* position)
{
    if (!position || !m_mc)
        return false;
    if (unit == PLGPOS_TIME) {
        *position = PositionMs();
        return true;
    }
    if (unit != PLGPOS_FRAME)
        return false;
    KemTrackInfo ti;
    LONG video = VideoTrack(m_movie, &ti);
    if (!video) {
        *position = 1;
        return true;
    }
    LONG scale;
    KemTimeValue now = KemMCGetCurrentTime(m_mc, &scale);
    // From movie units to the track's: 1200 at 600 a second is 60000 at 30000.
    KemTimeValue mediaNow = scale > 0 ? now * ti.timeScale / scale : 0;
    KemTimeValue sum = 0;
    DWORD n = 0;
    // Frames count from 1. The first sample whose summed durations pass the time is current: with
    // samples of 1000 units, time 2000 gives frame 3. A time past the end gives the last sample.
    for (LONG s = 1; s <= ti.sampleCount; ++s) {
        KemTimeValue start, dur;
        if (KemGetSampleTime(m_movie, video, s, &start, &dur) != KEMMOVIE_OK)
            break;
        sum += dur;
        ++n;
        if (sum > mediaNow)
            break;
    }
    *position = n ? n : 1;
    return true;
}

bool CMovieWnd::SetPlayPosition(DWORD unit, DWORD value)
{
    if (!m_mc)
        return false;
    if (unit == PLGPOS_TIME) {
        KemMovieInfo mi;
        KemGetMovieInfo(m_movie, &mi);
        KemTimeValue t = (KemTimeValue)value * mi.timeScale / 1000;
        // A time beyond the duration is refused before the controller moves; the end itself is
        // allowed.
        if (t < 0 || t > mi.duration || KemMCDoAction(m_mc, KEM_MC_ACTION_GOTO_TIME, &t) != KEMMOVIE_OK)
            return false;
    } else if (unit == PLGPOS_FRAME) {
        // Here value is a step, not a frame number, and is cut to 16 signed bits: 0xFFFFFFFF is
        // passed as -1.
        if (KemMCDoAction(m_mc, KEM_MC_ACTION_STEP, (void*)(LONG_PTR)(short)value) != KEMMOVIE_OK)
            return false;
    } else {
        return false;
    }
    Report();
    return true;
}

bool CMovieWnd::GetVolume(int* volume)
{
    return GetControllerVolume(m_mc, volume);
}

bool CMovieWnd::SetVolume(int volume)
{
    return SetControllerVolume(m_mc, volume);
}

bool CMovieWnd::GetSpeedRate(float* rate)
{
    return GetControllerRate(m_mc, m_rate, rate);
}

bool CMovieWnd::SetSpeedRate(float rate)
{
    return SetControllerRate(m_mc, &m_rate, m_bPlaying != FALSE, rate);
}

bool CMovieWnd::GetSnapshotImage(DWORD unit, DWORD value, BITMAPINFO* header, void** bits)
{
    if (!header || !bits)
        return false;
    // Without a controller the kept thumbnail serves; if there is none yet, it is made in natural
    // size and then stays the thumbnail.
    if (!m_mc)
        return GetThumbnail(0, 0, header, bits);
    KemMovieInfo mi;
    KemGetMovieInfo(m_movie, &mi);
    void* p = nullptr;
    BITMAPINFO h[2] = {};
    if (unit == PLGPOS_TIME) {
        if (!KeepPicture(m_movie, (KemTimeValue)value * mi.timeScale / 1000, 0, 0, &m_hSnapshot, h, &p))
            return false;
    } else if (unit == PLGPOS_FRAME) {
        LONG scale;
        // The step moves the playing movie itself, so its time is saved and put back, also when
        // the picture fails.
        KemTimeValue was = KemMCGetCurrentTime(m_mc, &scale);
        if (value)
            KemMCDoAction(m_mc, KEM_MC_ACTION_STEP, (void*)(LONG_PTR)(short)value);
        bool ok = KeepPicture(m_movie, KemMCGetCurrentTime(m_mc, &scale), 0, 0, &m_hSnapshot, h, &p);
        KemMCDoAction(m_mc, KEM_MC_ACTION_GOTO_TIME, &was);
        if (!ok)
            return false;
    } else {
        return false;
    }
    // The caller's header is filled only on success. The bits belong to this object and last until
    // the next snapshot replaces them or the object is deleted.
    memcpy(header, h, sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD));
    *bits = p;
    return true;
}
