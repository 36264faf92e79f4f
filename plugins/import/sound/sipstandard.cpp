// SIP_Standard: the sound import plug-in. It accepts Wave, MIDI and MPEG
// audio files, reports their format, length, sample format and tag texts,
// and plays them through the movie toolbox: each open sound is a movie with
// a controller on a hidden window of the opening thread.
#include <plghub1.h>
#include <importplugin.h>
#include <playcontrol.h>
#include <soundtags.h>

namespace {

// Sniffs an offered file or block, opens it as a movie with a controller on a hidden window, and
// answers calls about it until it is closed. The plug-in object keeps no state per sound:
// OpenSound returns a CSoundCtrl as an opaque handle, and later calls cast it back. The playing
// state comes from the controller, whose actions pass through ActionFilter; that sets the flag and
// calls the caller's position callback. The FORMAT_ values serve as format IDs, record indexes and
// positions in kFormats at once, so all three must change together.
enum { FORMAT_COUNT = 3, FORMAT_MP3 = 0, FORMAT_WAVE = 1, FORMAT_MIDI = 2 };

const MediaFormatText kFormats[FORMAT_COUNT] = {
    {30220, "MP3", "MP3", "*.mp3", "audio/x-mpeg"},
    {30227, "Wave", "WAV", "*.wav", "audio/wav"},
    {30219, "MIDI", "MID", "*.mid", "audio/midi"},
};

const char kWindowClass[] = "SIP_Standard";

// Copies at most length characters and stops early at a zero byte, so the source needs no
// terminator. Null text or a negative length gives null; the result is released with delete[] in
// FreeTexts.
char* CopyText(const char* text, int length)
{
    if (!text || length < 0)
        return nullptr;
    size_t n = strnlen(text, (size_t)length);
    char* out = new char[n + 1];
    memcpy(out, text, n);
    out[n] = 0;
    return out;
}

// One open sound: its tags, the hidden window, the movie and its controller.
class CSoundCtrl : public CObject {
public:
    CSoundCtrl() = default;
    // Takes things down in the reverse order of Open: the controller refers to both the movie and
    // the window, so it goes first. Each member is tested because Open can fail halfway. Windows
    // lets only the creating thread destroy a window, so a sound has to be closed on the thread
    // that opened it.
    ~CSoundCtrl()
    {
        if (m_mc)
            KemDisposeMovieController(m_mc);
        if (m_movie)
            KemDisposeMovie(m_movie);
        FreeTexts();
        if (m_hWnd)
            DestroyWindow(m_hWnd);
    }

    bool Open(const char* path, const BYTE* data, DWORD size)
    {
        // A path that is not empty wins over the block. The same test picks the movie's source
        // below, so tags and sound come from the same place.
        if (path && *path)
            m_tags.ReadFile(path);
        else if (data)
            m_tags.ReadMemory(data, size);
        // A static local, so the class is registered on the first open only and later sounds share
        // it.
        static ATOM atom = RegisterPlainWindowClass(kWindowClass);
        (void)atom;
        m_hWnd = CreateWindowExA(0, kWindowClass, kWindowClass, WS_POPUP, 0, 0, 320, 0, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        if (!m_hWnd)
            return false;
        KemMovieErr err = path && *path ? KemNewMovieFromFile(path, &m_movie)
                                        : KemNewMovieFromMemory(data, size, &m_movie);
        // On failure nothing is released here; OpenSound deletes the object and the destructor
        // frees whatever was already made.
        if (err != KEMMOVIE_OK || KemNewMovieController(m_movie, m_hWnd, KEM_MC_FLAG_NO_DRAW, &m_mc) != KEMMOVIE_OK)
            return false;
        KemMCDoAction(m_mc, KEM_MC_ACTION_SET_VOLUME, (void*)(LONG_PTR)256);
        // The filter gets this object's address, so the object must stay where it is for as long
        // as the controller exists.
        KemMCSetActionFilter(m_mc, ActionFilter, (LONG_PTR)this);
        m_bStopped = false;
        return true;
    }

    bool GetSoundInfo(PLGSIP_SOUNDINFO* info)
    {
        if (!info || !m_movie)
            return false;
        KemMovieInfo mi;
        KemGetMovieInfo(m_movie, &mi);
        // Only a starting value: a music track turns it into MIDI, and after the loop the sample
        // description decides between MP3 and Wave.
        DWORD format = FORMAT_MP3;
        KemSampleDescription last{};
        bool any = false;
        for (LONG t = 1; t <= mi.trackCount; ++t) {
            KemTrackInfo ti;
            if (KemGetTrackInfo(m_movie, t, &ti) != KEMMOVIE_OK)
                continue;
            if (ti.mediaType == KEM_MEDIA_MUSIC)
                format = FORMAT_MIDI;
            else if (ti.mediaType != KEM_MEDIA_SOUND)
                continue;
            // Tracks and descriptions are numbered from one. Each successful read overwrites last,
            // so with several descriptions the final one supplies the sample format.
            for (LONG d = 1; d <= ti.descriptionCount; ++d)
                if (KemGetSampleDescription(m_movie, t, d, &last) == KEMMOVIE_OK)
                    any = true;
        }
        // The texts are built anew on every call; without this the old copies would leak, and a
        // text that is now absent would still show.
        FreeTexts();
        bool mp3 = any && (last.dataFormat == KEMMOVIE_FOURCC('.', 'm', 'p', '3') ||
                           last.dataFormat == KEM_SOUND_MS(0x0055));
        if (mp3) {
            format = FORMAT_MP3;
            const char* text;
            int length;
            if (m_tags.GetAlbum(&text, &length, CSoundTagReader::KIND_ID3V1))
                m_pszAlbum = CopyText(text, length);
            if (m_tags.GetArtist(&text, &length, CSoundTagReader::KIND_ID3V1))
                m_pszArtist = CopyText(text, length);
            if (m_tags.GetComment(&text, &length, CSoundTagReader::KIND_ID3V1))
                m_pszComment = CopyText(text, length);
            if (m_tags.GetTitle(&text, &length, CSoundTagReader::KIND_ID3V1))
                m_pszTitle = CopyText(text, length);
        } else {
            if (format != FORMAT_MIDI)
                format = FORMAT_WAVE;
            const DWORD infoItem = KEMMOVIE_FOURCC(0xA9, 'i', 'n', 'f');
            LONG n = KemCountUserData(m_movie, infoItem);
            DWORD length = 0;
            // The index n picks the last of the items. The first call, with no buffer, only
            // fetches the length; the second fills a buffer with one more byte for the terminator.
            if (n > 0 && KemGetUserDataText(m_movie, infoItem, n, nullptr, 0, &length) == KEMMOVIE_OK) {
                m_pszComment = new char[length + 1];
                KemGetUserDataText(m_movie, infoItem, n, m_pszComment, length + 1, nullptr);
            }
        }
        info->dwFormatID = format;
        // Converts movie units to milliseconds: a duration of 1200 at 600 units a second gives
        // 2000. A time scale of zero gives 0 instead of a division by zero.
        info->dwLength = mi.timeScale > 0 ? (DWORD)(mi.duration * 1000 / mi.timeScale) : 0;
        info->dwBitsPerSample = any ? (DWORD)last.sampleSize : 0;
        info->dwSampleRate = any ? last.sampleRate : 0;     // the whole rate, above 65535 Hz too
        if (!any)
            info->dwChannelMode = 0;
        else if (last.channels == 2)
            info->dwChannelMode = 0;
        else if (last.channels == 1)
            info->dwChannelMode = 3;
        // The record receives the object's own pointers, not copies. They stay valid until the
        // next GetSoundInfo that gets this far or until the sound is closed, and the caller must
        // not free them.
        info->lpszTitle = m_pszTitle;
        info->lpszArtist = m_pszArtist;
        info->lpszAlbum = m_pszAlbum;
        info->lpszComment = m_pszComment;
        info->dwReserved = 0;
        return true;
    }

    bool Play(PLGPLAYPROC proc, LONG_PTR user)
    {
        if (!m_mc)
            return false;
        // Stored before the action is sent, because ActionFilter uses both members as soon as the
        // controller reports something.
        m_pfnPlay = proc;
        m_lUser = user;
        KemMCDoAction(m_mc, KEM_MC_ACTION_PLAY, (void*)(LONG_PTR)m_rate);
        m_bStopped = false;
        return true;
    }

    bool Stop()
    {
        // Nothing to do counts as success: no controller, already stopped, or run to the end.
        // Leaving early also spares the caller a second final report, since a play action with
        // rate 0 makes ActionFilter call back.
        if (!m_mc || m_bStopped || AtEnd())
            return true;
        KemMCDoAction(m_mc, KEM_MC_ACTION_PLAY, (void*)(LONG_PTR)0);
        m_bStopped = true;
        return true;
    }

    bool GetPlayPosition(DWORD* position)
    {
        if (!position)
            return false;
        *position = m_mc ? PositionMs() : 0;
        return true;
    }

    bool SetPlayPosition(DWORD ms)
    {
        if (!m_mc)
            return false;
        KemMovieInfo mi;
        KemGetMovieInfo(m_movie, &mi);
        // Milliseconds to movie units, rounded down: 500 ms at 600 units a second gives 300. The
        // end itself is a valid target; anything after it is refused before the controller is
        // touched.
        KemTimeValue t = (KemTimeValue)ms * mi.timeScale / 1000;
        return t <= mi.duration && KemMCDoAction(m_mc, KEM_MC_ACTION_GOTO_TIME, &t) == KEMMOVIE_OK;
    }

    bool GetVolume(int* volume) { return GetControllerVolume(m_mc, volume); }
    bool SetVolume(int volume) { return SetControllerVolume(m_mc, volume); }
    bool GetSpeedRate(float* rate) { return GetControllerRate(m_mc, m_rate, rate); }
    // m_rate goes in by address because it is also the rate that Play sends when it next starts
    // the sound.
    bool SetSpeedRate(float rate) { return SetControllerRate(m_mc, &m_rate, m_bPlaying, rate); }

    bool IsPlaying() const { return m_bPlaying; }

private:
    DWORD PositionMs() const { return ControllerPositionMs(m_mc); }
    DWORD LengthMs() const
    {
        KemMovieInfo mi;
        KemGetMovieInfo(m_movie, &mi);
        return mi.timeScale > 0 ? (DWORD)(mi.duration * 1000 / mi.timeScale) : 0;
    }
    bool AtEnd() const
    {
        KemMovieInfo mi;
        LONG scale;
        KemGetMovieInfo(m_movie, &mi);
        return KemMCGetCurrentTime(m_mc, &scale) >= mi.duration;
    }
    static BOOL CALLBACK ActionFilter(KemMovieController, short action, void* param, LONG_PTR ref)
    {
        CSoundCtrl* self = (CSoundCtrl*)ref;
        // Idle actions give the regular position reports, but only while playing, so a stopped
        // sound stays quiet.
        if (action == KEM_MC_ACTION_IDLE) {
            if (self->m_bPlaying && self->m_pfnPlay)
                self->m_pfnPlay(self->PositionMs(), self->LengthMs(), self->m_lUser);
        } else if (action == KEM_MC_ACTION_PLAY) {
            if ((KemFixed)(LONG_PTR)param != 0) {
                self->m_bPlaying = true;
            } else {
                // The last report goes out before the flag is cleared, so a callback that asks for
                // the status still sees the sound as playing.
                if (self->m_pfnPlay)
                    self->m_pfnPlay(self->PositionMs(), self->LengthMs(), self->m_lUser);
                self->m_bPlaying = false;
            }
        }
        return FALSE;
    }
    void FreeTexts()
    {
        delete[] m_pszComment;
        delete[] m_pszArtist;
        delete[] m_pszTitle;
        delete[] m_pszAlbum;
        m_pszComment = m_pszArtist = m_pszTitle = m_pszAlbum = nullptr;
    }

    KemFixed m_rate = KEM_FIXED_ONE;
    KemMovie m_movie = nullptr;
    KemMovieController m_mc = nullptr;
    // Not the opposite of m_bPlaying: this one records the caller's requests and changes only in
    // Open, Play and Stop, while m_bPlaying follows the controller's actions in ActionFilter.
    bool m_bStopped = false;
    bool m_bPlaying = false;
    CSoundTagReader m_tags;
    PLGPLAYPROC m_pfnPlay = nullptr;
    LONG_PTR m_lUser = 0;
    char* m_pszComment = nullptr;
    char* m_pszArtist = nullptr;
    char* m_pszTitle = nullptr;
    char* m_pszAlbum = nullptr;
    HWND m_hWnd = nullptr;
};

// Handles are CSoundCtrl pointers turned into void* by OpenSound, so the cast back must name
// exactly that type and not its base class.
CSoundCtrl* Sound(void* handle) { return static_cast<CSoundCtrl*>(handle); }

class CStandardSndImpPlugin
    : public CToolboxImportPluginT<CStandardSndImpPlugin, CPSndImpBase, PLGSIP_FORMATINFO, FORMAT_COUNT> {
public:
    bool IsSupported(const char* path, const BYTE* data, DWORD size) override
    {
        return CheckFileType(path, data, size);
    }
    void* OpenSound(const char* path, const BYTE* data, DWORD size) override
    {
        if (!IsSupported(path, data, size))
            return nullptr;
        CSoundCtrl* sound = new CSoundCtrl;
        bool ok = false;
        try {
            ok = sound->Open(path, data, size);
        } catch (CException* e) {
            // Toolkit exceptions are thrown as pointers and released with Delete. ok is still
            // false then, so the half-open sound is deleted and the caller gets null.
            e->Delete();
        }
        if (!ok) {
            delete sound;
            return nullptr;
        }
        return sound;
    }
    bool CloseSound(void* h) override
    {
        // Deleting a null pointer does nothing, so closing a null handle succeeds, unlike the
        // calls below, which answer false for it.
        delete Sound(h);
        return true;
    }
    bool GetSoundInfo(void* h, PLGSIP_SOUNDINFO* info) override { return h && Sound(h)->GetSoundInfo(info); }
    bool Play(void* h, PLGPLAYPROC proc, LONG_PTR user) override { return h && Sound(h)->Play(proc, user); }
    bool Stop(void* h) override { return h && Sound(h)->Stop(); }
    bool GetPlayPosition(void* h, DWORD* position) override { return h && Sound(h)->GetPlayPosition(position); }
    bool SetPlayPosition(void* h, DWORD ms) override { return h && Sound(h)->SetPlayPosition(ms); }
    bool GetVolume(void* h, int* volume) override { return h && Sound(h)->GetVolume(volume); }
    bool SetVolume(void* h, int volume) override { return h && Sound(h)->SetVolume(volume); }
    bool GetSpeedRate(void* h, float* rate) override { return h && Sound(h)->GetSpeedRate(rate); }
    bool SetSpeedRate(void* h, float rate) override { return h && Sound(h)->SetSpeedRate(rate); }
    bool GetStatus(void* h, PLGSIP_SOUNDSTATUS* status) override
    {
        if (!h || !status)
            return false;
        status->dwPlaying = Sound(h)->IsPlaying() ? 1 : 0;
        return true;
    }

    // Wave and MIDI by the sniffer; what it does not know, by the MPEG audio
    // check on the file (a memory block is never taken as MPEG audio).
    virtual bool CheckFileType(const char* path, const BYTE* data, DWORD size)
    {
        bool havePath = path && *path;
        WORD kind = IdentifyOfferedFile(havePath ? path : nullptr, data, size);
        if (kind == CMediaTypeSniffer::MEDIA_WAVE || kind == CMediaTypeSniffer::MEDIA_MIDI)
            return true;
        // Known kinds that are not sounds stop here, before the MPEG audio check could claim them.
        // The range test relies on the order of the sniffer's constants from MEDIA_AVI to
        // MEDIA_QUICKTIME.
        if (kind == CMediaTypeSniffer::MEDIA_NOTHING ||
            (kind >= CMediaTypeSniffer::MEDIA_AVI && kind <= CMediaTypeSniffer::MEDIA_QUICKTIME))
            return false;
        return havePath && DetectMpegAudio(path);
    }
    virtual bool InitFormatInfo()
    {
        for (int i = 0; i < FORMAT_COUNT; ++i) {
            // The loop index becomes the record's format ID, which lets a caller look up the
            // record with the dwFormatID from GetSoundInfo.
            SetFormatRecord(m_records[i], i, kFormats[i], m_descriptions[i], true);
            m_records[i].dwFlags = 0;
        }
        m_nFormats = FORMAT_COUNT;
        return true;
    }
    virtual void InitPluginInfo() { SetPluginInfo("SoundFile Import Plug-in for QuickTime"); }
};

CStandardSndImpPlugin g_plugin;

} // namespace

// Hands out the module's single static plug-in object, so the caller must not delete it. The type
// is optional: a null pointer just skips it.
extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type)
{
    if (type)
        *type = PLG_TYPE_SOUND_IMPORT;
    return &g_plugin;
}
