// The movie controller: a window of the caller taken over by subclassing,
// a clock on the performance counter, frames drawn on WM_PAINT, sound fed
// to the wave output device when there is one.
#include "movie_internal.h"
#include <commctrl.h>
#include <string.h>

namespace {

const UINT_PTR kTimer = 0x4B4D;
// Milliseconds between idle actions. The clock does not count ticks, so a late or dropped timer
// message delays drawing and feeding but does not slow the movie down.
const UINT kTick = 15;
const UINT_PTR kSubclass = 0x4B4D4354;

LONGLONG Now()
{
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

LONGLONG Frequency()
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
}

} // namespace

// One per controlled window, handed to ControllerProc as the subclass data. It owns the sound and
// music objects but not the movie, which has to outlive it. Once the window is destroyed wnd is
// null and the record stays until KemDisposeMovieController.
struct KemMovieControllerRec {
    KemMovieRec* movie = nullptr;
    HWND wnd = nullptr;
    DWORD flags = 0;
    KemMCActionFilterProc filter = nullptr;
    LONG_PTR refCon = 0;
    // Negative plays backwards. Stopping leaves it alone, so the space key can start again at the
    // last speed; whether the movie runs is told by playing, not by a zero here.
    KemFixed rate = KEM_FIXED_ONE;
    bool playing = false;
    KemTimeValue time = 0;      // while stopped; the start time while playing
    // The counter value at which the clock stood at time. The two are a pair: changing one without
    // the other while playing makes the position jump.
    LONGLONG startCount = 0;
    short volume = 256;
    KemMCDisplay display{};
    // the frame last drawn
    size_t frameIndex = (size_t)-1;
    // Kept with the movie's own turn already applied but without the display's turn and mirroring,
    // so a new display setting needs no new decoding.
    KemPicture frame;
    // sound: decoded once, read at the play rate and fed to the device a
    // second ahead on each tick
    bool pcmTried = false;
    KemPcm pcm;
    KemWavePort* wave = nullptr;
    KemSoundFeeder* feeder = nullptr;
    // music: the song sent to the MIDI output as the clock runs
    bool songTried = false;
    KemMidiSong song;
    KemMidiPort* midiPort = nullptr;
    KemMidiPlayer* midiPlayer = nullptr;
    // The runner is built on the player and the player on the song and the port, so they are
    // deleted in the order runner, player, port.
    KemMidiRunner* midi = nullptr;
};

namespace {

KemTimeValue Current(const KemMovieControllerRec* mc)
{
    if (!mc->playing)
        return mc->time;
    // Elapsed counts become movie units in one scaling, with rate and time scale on top and the
    // counter frequency below. At 600 units a second and half speed, 2 seconds after the start add
    // 2 * 600 / 2 = 600 units. The result is then held between 0 and the duration, so a late tick
    // cannot show a time outside the movie.
    KemTimeValue t = mc->time + KemScaleTime(Now() - mc->startCount, (LONGLONG)mc->rate * mc->movie->timeScale,
                                             Frequency() * KEM_FIXED_ONE);
    if (t < 0)
        t = 0;
    return t > mc->movie->duration ? mc->movie->duration : t;
}

void StopWave(KemMovieControllerRec* mc)
{
    delete mc->wave;        // first: the device lets go of the feeder's buffers
    mc->wave = nullptr;
    delete mc->feeder;
    mc->feeder = nullptr;
}

void FeedSound(KemMovieControllerRec* mc)
{
    if (mc->wave && mc->feeder)
        mc->feeder->Feed(mc->wave);
}

LONGLONG Microseconds(const KemMovieControllerRec* mc, KemTimeValue t)
{
    return KemScaleTime(t, 1000000, mc->movie->timeScale);
}

// Sends the song to the MIDI output from the current time on, when there is
// an output and the movie plays forwards.
void StartMusic(KemMovieControllerRec* mc)
{
    // The song is looked for and the output opened once per controller; a failure is remembered
    // too, so later starts do not try again.
    if (!mc->songTried) {
        mc->songTried = true;
        if (KemMovieSong(mc->movie, &mc->song) == KEMMOVIE_OK &&
            (mc->midiPort = KemOpenMidiOut()) != nullptr) {
            mc->midiPlayer = new KemMidiPlayer(&mc->song, mc->midiPort);
            mc->midi = new KemMidiRunner(mc->midiPlayer);
            mc->midi->SetVolume(mc->volume);
        }
    }
    if (!mc->midi || mc->rate <= 0)
        return;     // no output (the clock runs on in silence), or backwards
    mc->midi->Start((ULONGLONG)Microseconds(mc, Current(mc)), (double)mc->rate / KEM_FIXED_ONE);
}

// Plays the sound from the current time at the rate and volume set.
void StartWave(KemMovieControllerRec* mc)
{
    StopWave(mc);
    // At volume 0 no device is opened at all. Raising the volume during play comes back through
    // here and picks the sound up at the current time.
    if (mc->volume <= 0)
        return;
    const KemTrack* s = KemSoundTrack(mc->movie);
    if (!s)
        return;
    // Decoding the whole track is slow, so it is done on the first audible start and the samples
    // are kept. After a failure they are empty, and each later start ends at the test below.
    if (!mc->pcmTried) {
        mc->pcmTried = true;
        if (KemDecodeSound(mc->movie, *s, &mc->pcm) != KEMMOVIE_OK)
            mc->pcm.samples.clear();
    }
    if (mc->pcm.samples.empty() || !mc->pcm.rate || !mc->pcm.channels)
        return;
    mc->wave = KemOpenWaveOut(mc->pcm.rate, mc->pcm.channels);
    if (!mc->wave)
        return;     // no device: the clock runs on in silence
    // The feeder's frame k is the sound at the clock's place after k frames
    // of the sound's own rate: position + k * rate.
    mc->feeder = new KemSoundFeeder(&mc->pcm, (double)KemScaleTime(Current(mc), mc->pcm.rate, mc->movie->timeScale),
                                    (double)mc->rate / KEM_FIXED_ONE, mc->volume);
    // Fills the device at once instead of leaving it silent until the next timer tick.
    FeedSound(mc);
}

void StopSound(KemMovieControllerRec* mc)
{
    if (mc->midi)
        mc->midi->Stop();
    StopWave(mc);
}

// Restarts both outputs from Current, so the clock fields must already be set. Used whenever time
// or rate jumps, since what has been queued belongs to the old position.
void StartSound(KemMovieControllerRec* mc)
{
    StopSound(mc);
    StartMusic(mc);
    StartWave(mc);
}

// Asks the action filter; true when it consumed the action. Nothing of the
// toolbox is locked here.
bool Filtered(KemMovieControllerRec* mc, short action, void* param)
{
    return mc->filter && mc->filter(mc, action, param, mc->refCon);
}

void Redraw(KemMovieControllerRec* mc)
{
    if (mc->wnd && !(mc->flags & KEM_MC_FLAG_NO_DRAW) && KemVideoTrack(mc->movie)) {
        // Only the display box is invalidated, and without erasing, to avoid flicker. UpdateWindow
        // then sends WM_PAINT directly, so the frame is drawn before Redraw returns.
        InvalidateRect(mc->wnd, &mc->display.box, FALSE);
        UpdateWindow(mc->wnd);
    }
}

void SetPlaying(KemMovieControllerRec* mc, KemFixed rate)
{
    if (rate == 0) {
        // Must come before playing is cleared: once stopped, Current returns the stored time,
        // which is still the place where play began.
        mc->time = Current(mc);
        mc->playing = false;
        StopSound(mc);
        return;
    }
    // Taken under the old rate, before rate and startCount change. A switch from normal to double
    // speed at time 900 therefore goes on from 900 instead of applying the new rate to the time
    // already played.
    mc->time = Current(mc);
    mc->rate = rate;
    mc->startCount = Now();
    mc->playing = true;
    StartSound(mc);
}

KemMovieErr Perform(KemMovieControllerRec* mc, short action, void* param)
{
    // The filter is asked before anything is checked, so it also sees unknown actions and bad
    // parameters. What it consumes counts as success and leaves the controller unchanged here.
    if (Filtered(mc, action, param))
        return KEMMOVIE_OK;
    KemMovieRec* m = mc->movie;
    switch (action) {
    case KEM_MC_ACTION_IDLE:
        if (mc->playing) {
            KemTimeValue t = Current(mc);
            FeedSound(mc);
            Redraw(mc);
            if ((mc->rate > 0 && t >= m->duration) || (mc->rate < 0 && t <= 0)) {
                // The end: the movie stops itself and says so with a play action of rate 0.
                mc->time = mc->rate > 0 ? m->duration : 0;
                mc->playing = false;
                StopSound(mc);
                KemFixed zero = 0;
                // A notice after the fact: the movie has already stopped, so the filter's answer
                // is ignored.
                Filtered(mc, KEM_MC_ACTION_PLAY, (void*)(LONG_PTR)zero);
            }
        }
        return KEMMOVIE_OK;
    case KEM_MC_ACTION_DRAW:
        Redraw(mc);
        return KEMMOVIE_OK;
    case KEM_MC_ACTION_PLAY:
        // The rate travels in the pointer value itself, not behind it; 0 stops.
        SetPlaying(mc, (KemFixed)(LONG_PTR)param);
        Redraw(mc);
        return KEMMOVIE_OK;
    case KEM_MC_ACTION_SET_RATE: {
        KemFixed r = (KemFixed)(LONG_PTR)param;
        if (r == 0)
            return KEMMOVIE_BAD_ARGUMENT;
        // During play the clock has to be restarted at the current time for the new rate; while
        // stopped, storing the rate is enough for the next start by the space key.
        if (mc->playing)
            SetPlaying(mc, r);
        else
            mc->rate = r;
        return KEMMOVIE_OK;
    }
    case KEM_MC_ACTION_GOTO_TIME: {
        if (!param)
            return KEMMOVIE_BAD_ARGUMENT;
        KemTimeValue t = *(const KemTimeValue*)param;
        if (t < 0 || t > m->duration)
            return KEMMOVIE_BAD_ARGUMENT;
        // When playing, the new time also needs a fresh startCount; otherwise the time elapsed
        // since the old start would be added to it.
        mc->time = t;
        if (mc->playing) {
            mc->startCount = Now();
            StartSound(mc);
        }
        Redraw(mc);
        return KEMMOVIE_OK;
    }
    case KEM_MC_ACTION_STEP: {
        const KemTrack* v = KemVideoTrack(m);
        if (!v)
            return KEMMOVIE_NO_PICTURE;
        // Stops first, which also writes the current position into time for the lines below.
        SetPlaying(mc, 0);
        short n = (short)(LONG_PTR)param;
        KemTimeValue mt = KemScaleTime(mc->time, v->timeScale, m->timeScale);
        LONGLONG i = (LONGLONG)KemSampleAt(*v, mt) + n;
        // Steps past either end stay on the first or last frame: with 10 samples, a step of 1 from
        // index 9 gives 9 again.
        i = i < 0 ? 0 : i >= (LONGLONG)v->samples.size() ? (LONGLONG)v->samples.size() - 1 : i;
        // The first movie time inside that frame.
        KemTimeValue s = v->samples[(size_t)i].start;
        KemTimeValue t = KemScaleTime(s, m->timeScale, v->timeScale);
        // Scaling may round down into the frame before. A start of 1001 at 30000 a second is 20.02
        // units of 600, so 20, which is 1000 in the media and still the previous frame; 21 is the
        // first time inside.
        if (KemScaleTime(t, v->timeScale, m->timeScale) < s)
            ++t;
        mc->time = t > m->duration ? m->duration : t;
        Redraw(mc);
        return KEMMOVIE_OK;
    }
    case KEM_MC_ACTION_SET_VOLUME: {
        short v = (short)(LONG_PTR)param;
        mc->volume = v < 0 ? 0 : v > 256 ? 256 : v;
        if (mc->midi)
            mc->midi->SetVolume(mc->volume);
        // The music takes a new volume while running, but the feeder gets its volume when it is
        // built, so the wave output is restarted at the current place.
        if (mc->playing)
            StartWave(mc);
        return KEMMOVIE_OK;
    }
    case KEM_MC_ACTION_GET_VOLUME:
        if (!param)
            return KEMMOVIE_BAD_ARGUMENT;
        *(short*)param = mc->volume;
        return KEMMOVIE_OK;
    case KEM_MC_ACTION_SET_FLAGS:
        mc->flags = (DWORD)(LONG_PTR)param;
        return KEMMOVIE_OK;
    case KEM_MC_ACTION_GET_FLAGS:
        if (!param)
            return KEMMOVIE_BAD_ARGUMENT;
        *(DWORD*)param = mc->flags;
        return KEMMOVIE_OK;
    default:
        return KEMMOVIE_BAD_ARGUMENT;
    }
}

// A decoded frame copied into the controller's picture (its buffer kept).
void KeepFrame(const KemPicture& pic, void* context)
{
    KemPicture* frame = (KemPicture*)context;
    frame->width = pic.width;
    frame->height = pic.height;
    frame->bgra.assign(pic.bgra.begin(), pic.bgra.end());
}

// The picture of the frame showing now, turned and mirrored for display.
void Paint(KemMovieControllerRec* mc, HDC dc)
{
    const KemTrack* v = KemVideoTrack(mc->movie);
    if (!v || (mc->flags & KEM_MC_FLAG_NO_DRAW))
        return;
    size_t i = KemSampleAt(*v, KemScaleTime(Current(mc), v->timeScale, mc->movie->timeScale));
    // Ticks come more often than most frames change; a repaint of the same frame reuses the kept
    // picture. A failed decode returns before frameIndex is set, so the next paint tries again.
    if (i != mc->frameIndex) {
        if (!KemHasEffectTracks(mc->movie)) {
            // Played in order, the next frame is decoded while this one shows.
            if (KemDecodeFrameAhead(mc->movie, *v, i, KeepFrame, &mc->frame) != KEMMOVIE_OK)
                return;
            KemTurnPicture(&mc->frame, mc->movie->turn);
        } else {
            KemPicture p;
            if (KemShownFrame(mc->movie, *v, i, &p) != KEMMOVIE_OK)
                return;
            KemTurnPicture(&p, mc->movie->turn);
            mc->frame.width = p.width;
            mc->frame.height = p.height;
            mc->frame.bgra.swap(p.bgra);
        }
        mc->frameIndex = i;
    }
    const KemPicture& p = mc->frame;
    if (p.width <= 0)
        return;
    // Turn into a scratch picture; mirroring is done by StretchDIBits.
    LONG w = p.width, h = p.height;
    std::vector<BYTE> turned;
    const BYTE* px = p.bgra.data();
    int turn = mc->display.turn;
    if (turn != KEM_MC_TURN_NONE) {
        bool side = turn == KEM_MC_TURN_LEFT || turn == KEM_MC_TURN_RIGHT;
        LONG tw = side ? h : w, th = side ? w : h;
        turned.resize(p.bgra.size());
        // Walks the output and finds the source pixel for each place. For a 4 by 2 picture turned
        // left the output is 2 by 4 and its top left pixel comes from x = 3, y = 0, the old top
        // right; turned right it comes from x = 0, y = 1, the old bottom left.
        for (LONG y = 0; y < th; ++y)
            for (LONG x = 0; x < tw; ++x) {
                LONG sx, sy;
                if (turn == KEM_MC_TURN_LEFT)
                    sx = w - 1 - y, sy = x;
                else if (turn == KEM_MC_TURN_RIGHT)
                    sx = y, sy = h - 1 - x;
                else
                    sx = w - 1 - x, sy = h - 1 - y;
                memcpy(&turned[((size_t)y * tw + x) * 4], &p.bgra[((size_t)sy * w + sx) * 4], 4);
            }
        px = turned.data();
        w = tw;
        h = th;
    }
    BITMAPINFO bi = KemTopDownInfo(w, h);
    const RECT& r = mc->display.box;
    LONG dx = r.left, dy = r.top, dw = r.right - r.left, dh = r.bottom - r.top;
    // A negative extent makes StretchDIBits draw mirrored, starting from the far edge: a box from
    // 0 to 320 becomes start 319 and width -320.
    if (mc->display.mirror & KEM_MC_MIRROR_LEFTRIGHT)
        dx += dw - 1, dw = -dw;
    if (mc->display.mirror & KEM_MC_MIRROR_UPDOWN)
        dy += dh - 1, dh = -dh;
    SetStretchBltMode(dc, HALFTONE);
    StretchDIBits(dc, dx, dy, dw, dh, 0, 0, w, h, px, &bi, DIB_RGB_COLORS, SRCCOPY);
}

// Declared ahead because ControllerProc calls it and it needs ControllerProc to remove the
// subclass.
void Detach(KemMovieControllerRec* mc);

LRESULT CALLBACK ControllerProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data)
{
    KemMovieControllerRec* mc = (KemMovieControllerRec*)data;
    switch (msg) {
    case WM_TIMER:
        if (wp == kTimer) {
            Perform(mc, KEM_MC_ACTION_IDLE, nullptr);
            return 0;
        }
        break;
    case WM_PAINT: {
        // Without a picture to show, the message goes on to the window's own procedure, which then
        // does the painting. BeginPaint must not run first, as it would mark the area as painted.
        if (!KemVideoTrack(mc->movie) || (mc->flags & KEM_MC_FLAG_NO_DRAW))
            break;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        Paint(mc, dc);
        EndPaint(wnd, &ps);
        return 0;
    }
    case WM_KEYDOWN:
        if (mc->flags & KEM_MC_FLAG_KEYS) {
            if (wp == VK_SPACE) {
                Perform(mc, KEM_MC_ACTION_PLAY, (void*)(LONG_PTR)(mc->playing ? 0 : mc->rate));
                return 0;
            }
            if (wp == VK_LEFT || wp == VK_RIGHT) {
                Perform(mc, KEM_MC_ACTION_STEP, (void*)(LONG_PTR)(wp == VK_LEFT ? -1 : 1));
                return 0;
            }
        }
        break;
    case WM_NCDESTROY:
        // The last message of the window: timer and subclass must go now, and the message still
        // has to reach the procedures below. The record itself is left for its owner to dispose.
        Detach(mc);
        return DefSubclassProc(wnd, msg, wp, lp);
    }
    return DefSubclassProc(wnd, msg, wp, lp);
}

// May run twice, once when the window dies and again on disposal; each pointer is cleared after
// use, so the second run finds nothing to do. Sound stops first, while its objects still exist.
void Detach(KemMovieControllerRec* mc)
{
    StopSound(mc);
    delete mc->midi;
    mc->midi = nullptr;
    delete mc->midiPlayer;
    mc->midiPlayer = nullptr;
    delete mc->midiPort;
    mc->midiPort = nullptr;
    if (mc->wnd) {
        KillTimer(mc->wnd, kTimer);
        RemoveWindowSubclass(mc->wnd, ControllerProc, kSubclass);
        mc->wnd = nullptr;
    }
}

} // namespace

KemMovieErr KemNewMovieController(KemMovie movie, HWND window, DWORD flags, KemMovieController* out)
{
    if (!out)
        return KEMMOVIE_BAD_ARGUMENT;
    *out = nullptr;
    // A window can be subclassed only from the thread that owns it, so windows of other threads
    // are refused.
    if (!movie || !IsWindow(window) || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return KEMMOVIE_BAD_ARGUMENT;
    KemMovieControllerRec* mc = new KemMovieControllerRec;
    mc->movie = movie;
    mc->wnd = window;
    mc->flags = flags;
    SetRect(&mc->display.box, 0, 0, KemShownWidth(movie), KemShownHeight(movie));
    if (!SetWindowSubclass(window, ControllerProc, kSubclass, (DWORD_PTR)mc) || !SetTimer(window, kTimer, kTick, nullptr)) {
        RemoveWindowSubclass(window, ControllerProc, kSubclass);
        delete mc;
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    *out = mc;
    return KEMMOVIE_OK;
}

void KemDisposeMovieController(KemMovieController mc)
{
    if (!mc)
        return;
    Detach(mc);
    delete mc;
}

KemMovieErr KemMCSetActionFilter(KemMovieController mc, KemMCActionFilterProc proc, LONG_PTR refCon)
{
    if (!mc)
        return KEMMOVIE_BAD_ARGUMENT;
    mc->filter = proc;
    mc->refCon = refCon;
    return KEMMOVIE_OK;
}

KemMovieErr KemMCDoAction(KemMovieController mc, short action, void* param)
{
    if (!mc)
        return KEMMOVIE_BAD_ARGUMENT;
    // The window has been destroyed. The time, the movie and the display can still be asked for,
    // but actions no longer run.
    if (!mc->wnd)
        return KEMMOVIE_NO_CONTROLLER;
    return Perform(mc, action, param);
}

KemTimeValue KemMCGetCurrentTime(KemMovieController mc, LONG* scale)
{
    if (scale)
        *scale = mc ? mc->movie->timeScale : 0;
    return mc ? Current(mc) : 0;
}

KemMovieErr KemMCSetDisplay(KemMovieController mc, const KemMCDisplay* d)
{
    if (!mc || !d || d->turn < 0 || d->turn > KEM_MC_TURN_HALF || (d->mirror & ~3))
        return KEMMOVIE_BAD_ARGUMENT;
    mc->display = *d;
    // The whole window with erasing, not just the box, because the old picture may have covered
    // places the new box leaves free.
    if (mc->wnd)
        InvalidateRect(mc->wnd, nullptr, TRUE);
    return KEMMOVIE_OK;
}

KemMovieErr KemMCGetDisplay(KemMovieController mc, KemMCDisplay* d)
{
    if (!mc || !d)
        return KEMMOVIE_BAD_ARGUMENT;
    *d = mc->display;
    return KEMMOVIE_OK;
}

KemMovie KemMCGetMovie(KemMovieController mc)
{
    return mc ? mc->movie : nullptr;
}
