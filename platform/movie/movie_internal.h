// Private declarations of the movie reader: the bytes of a movie, its tracks
// and samples as the container readers leave them, and the decoders.
#ifndef MOVIE_INTERNAL_H
#define MOVIE_INTERNAL_H

#include <kemmovie.h>
#include "grimport_internal.h"
#include <ijl15.h>
#include <memory>
#include <string>
#include <vector>

// The bytes of an open movie: a read-only mapping of the file or a copy of
// the caller's block. Every read goes through Has/At, which check the range.
struct KemBytes {
    const BYTE* data = nullptr;
    ULONGLONG size = 0;
    bool Has(ULONGLONG offset, ULONGLONG n) const { return offset <= size && n <= size - offset; }
    const BYTE* At(ULONGLONG offset, ULONGLONG n) const { return Has(offset, n) ? data + offset : nullptr; }
};

inline DWORD KemBe16(const BYTE* p) { return ((DWORD)p[0] << 8) | p[1]; }
inline DWORD KemBe32(const BYTE* p) { return ((DWORD)p[0] << 24) | ((DWORD)p[1] << 16) | ((DWORD)p[2] << 8) | p[3]; }
inline ULONGLONG KemBe64(const BYTE* p) { return ((ULONGLONG)KemBe32(p) << 32) | KemBe32(p + 4); }
inline DWORD KemLe16(const BYTE* p) { return p[0] | ((DWORD)p[1] << 8); }
inline DWORD KemLe32(const BYTE* p) { return p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24); }
inline void KemPut16(std::vector<BYTE>& v, DWORD x)
{
    v.push_back((BYTE)(x >> 8));
    v.push_back((BYTE)x);
}
inline void KemPut32(std::vector<BYTE>& v, DWORD x)
{
    KemPut16(v, x >> 16);
    KemPut16(v, x & 0xFFFF);
}
inline void KemPut64(std::vector<BYTE>& v, ULONGLONG x)
{
    KemPut32(v, (DWORD)(x >> 32));
    KemPut32(v, (DWORD)x);
}
inline DWORD KemFourccLe(const BYTE* p) { return KemBe32(p); }  // chunk ids read as written

// a * b / c in 64 bits: exact while a * b fits, else through the quotient
// and remainder of a / c; saturates instead of wrapping; c <= 0 gives 0.
KemTimeValue KemScaleTime(KemTimeValue a, LONGLONG b, LONGLONG c);

struct KemSource;
struct KemFrameAhead;

// One sample: a video frame, or a chunk of sound (duration in audio frames).
struct KemSample {
    ULONGLONG offset;
    DWORD size;
    KemTimeValue start;         // in the media's time scale
    KemTimeValue duration;
    const KemSource* src = nullptr;     // where the bytes are; null: the movie's own bytes
    DWORD desc = 0;                     // its description (0-based)
};

// Where the bytes of samples of an edited movie are: the mapping or copy a
// movie was read from (taken over when it became editable), samples added
// in memory, or a movie file being written. Shared by every movie whose
// samples point into it.
struct KemSource {
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE mapping = nullptr;
    std::vector<BYTE> copy;
    KemBytes bytes;             // a mapping or a copy that no longer changes
    bool growing = false;       // copy grows as samples are added
    HANDLE out = INVALID_HANDLE_VALUE;  // a file being written: samples appended to it
    ULONGLONG outSize = 0;
    ~KemSource();
    // n bytes at offset, in place or read into scratch; null when missing.
    const BYTE* Read(ULONGLONG offset, DWORD n, std::vector<BYTE>* scratch) const;
};

// The stored bytes of a sample of a movie.
struct KemMovieRec;
const BYTE* KemSampleBytes(const KemMovieRec* m, const KemSample& s, std::vector<BYTE>* scratch);

struct KemDescription {
    KemSampleDescription d{};
    std::vector<BYTE> format;   // sound: the WAVEFORMATEX (with its extra bytes) when there is one
    DWORD bytesPerPacket = 0;   // sound: bytes of one packet of all channels (0: sampleSize * channels / 8)
    DWORD framesPerPacket = 1;  // sound: audio frames a packet
    bool bigEndian = false;     // sound: 16-bit samples stored big-end first
    bool bottomUp = false;      // video: uncompressed rows stored bottom row first
    std::vector<BYTE> entry;    // the description as stored in a QuickTime file, or as a caller gave it
};

// A segment of an edited track: from start for duration (the movie's time
// scale) the media from mediaTime (the media's, -1: nothing) at rate.
struct KemSegment {
    KemTimeValue start;
    KemTimeValue duration;
    KemTimeValue mediaTime;
    KemFixed rate = KEM_FIXED_ONE;
};

struct KemTrackRef {
    DWORD type;
    size_t track;               // 0-based index of the referenced track
};

// One entry of a track's edit list, all in the media's time scale: from
// presentation time start, for duration, the media from mediaTime plays at
// rate (duration x rate of it; rate 0 holds the media at mediaTime, a dwell);
// mediaTime -1 shows nothing (an empty edit).
struct KemEdit {
    KemTimeValue start;
    KemTimeValue mediaTime;
    KemTimeValue duration;
    KemFixed rate = KEM_FIXED_ONE;
};

struct KemTrack {
    DWORD mediaType = 0;
    LONG timeScale = 0;
    KemTimeValue duration = 0;
    LONG width = 0;
    LONG height = 0;
    std::vector<KemDescription> descs;
    std::vector<KemSample> samples;     // video: at their presentation times once edits are applied
    std::vector<KemEdit> edits;         // sound: applied to the decoded samples
    // editing (once the movie is editable): the media's samples in media
    // time and the segments; samples and edits above are made from them
    std::vector<KemSample> media;
    std::vector<KemSegment> segs;
    short layer = 0;
    short volume = 0;
    LONG matrix[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    std::vector<KemTrackRef> refs;
    std::vector<BYTE> inputMap;         // an atom container, as the caller set it
};

struct KemUserData {
    DWORD type;
    std::string text;
};

struct KemMovieRec {
    // the bytes
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE mapping = nullptr;
    std::vector<BYTE> copy;
    KemBytes bytes;
    // what the reader found
    DWORD container = 0;
    LONG timeScale = 600;
    KemTimeValue duration = 0;
    ULONGLONG creationTime = 0;
    LONG width = 0;
    LONG height = 0;
    std::vector<KemTrack> tracks;
    std::vector<KemUserData> userData;
    int turn = 0;                       // quarter turns clockwise its matrices show the video with
    // editing
    bool editable = false;
    LONG matrix[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    std::vector<std::pair<DWORD, std::vector<BYTE>>> rawUserData;  // items added that are no text
    std::vector<std::shared_ptr<KemSource>> sources;   // every source its samples point into
    std::shared_ptr<KemSource> added;   // where added samples go
    std::string target;                 // a movie file being made: its final path
    std::string temp;                   // and the file beside it being written
    // reading in order: the next frame decoded ahead (opened movies only)
    KemFrameAhead* ahead = nullptr;
};

// Edited tracks: puts a video track's samples at their presentation times
// (from its edits, in the media's time scale), as reading does.
void KemApplyVideoEdits(KemTrack* t);
// Makes samples, edits and durations of a track and the movie from the
// media and segments.
void KemRebuildTrack(KemMovieRec* m, KemTrack* t);
void KemRebuildMovie(KemMovieRec* m);
// Takes an opened movie's bytes over into a shared source and makes media
// and segments of every track from what was read (once).
KemMovieErr KemMakeEditable(KemMovieRec* m);
// A sample-description entry from the caller's fields (video; PCM sound).
KemMovieErr KemMakeDescription(DWORD mediaType, const KemSampleDescription& d, KemDescription* out);
// Writes a movie: header first or last; samples of the sources are copied
// into the file at out (positioned after what is written), or, for a file
// being made, the samples already in it are referenced where they are.
KemMovieErr KemWriteMovieFile(KemMovieRec* m, const char* path, DWORD flags);

// The container readers; each fills the movie from movie->bytes and checks
// every size, count and offset against the bytes it has.
KemMovieErr KemReadQuickTime(KemMovieRec* m);
KemMovieErr KemReadAvi(KemMovieRec* m);
KemMovieErr KemReadWave(KemMovieRec* m);
KemMovieErr KemReadMpegAudio(KemMovieRec* m);
KemMovieErr KemReadMidi(KemMovieRec* m);
bool KemLooksLikeQuickTime(const KemBytes& b);
bool KemLooksLikeMpegAudio(const KemBytes& b);

// Describes MPEG audio from a frame's header (bytes of its first frame):
// '.mp3', '.mp2' or '.mp1', the Wave format it is decoded by, a sample a
// frame (bytesPerPacket 0). False when the bytes start no frame.
bool KemDescribeMpegAudio(const BYTE* frame, DWORD size, KemDescription* d);
// The frames of an MPEG audio stream from pos to end, a sample each (in the
// rate and layer of the first frame found; what lies between frames is
// skipped, a frame cut off by the end dropped); the audio frames they hold.
KemTimeValue KemMpegFrameSamples(const KemBytes& b, ULONGLONG pos, ULONGLONG end, std::vector<KemSample>* out);
// Reads a QuickTime sound description entry (channels, sizes, rate, packet
// layout, a Wave format in its 'wave' atom) into d.
void KemReadSoundEntry(const BYTE* e, ULONGLONG len, KemDescription* d);
// Whether a sound description names MPEG audio ('.mp3', '.mp2', '.mp1' or
// the Wave tags of MPEG audio).
bool KemIsMpegSound(const KemDescription& d);

// Fills what an MPEG layer III Wave format leaves out (the byte rate, the
// block) from the first frame of its data when the frame agrees with it.
void KemFillMpegFormat(const KemBytes& b, ULONGLONG dataOff, std::vector<BYTE>* format);

// Tells the kind of movie from its bytes and reads it.
KemMovieErr KemReadMovie(KemMovieRec* m);
// Fills the movie's duration from its tracks when the container left it 0,
// and the natural size from its video track.
void KemFinishMovie(KemMovieRec* m);

// Quarter turns clockwise (0-3) of a track's matrix followed by the
// movie's; mirrors and other transformations count as none.
int KemMatrixTurn(const LONG* movie, const LONG* track);
// Turns a picture by quarter turns clockwise.
void KemTurnPicture(KemPicture* pic, int quarters);
// The size the movie is shown at: the natural size, turned.
LONG KemShownWidth(const KemMovieRec* m);
LONG KemShownHeight(const KemMovieRec* m);

// The one-source effects a video track's description may name: such a
// track is an effect track, whose sample is an effect description.
inline bool KemIsEffectFormat(DWORD f)
{
    static const DWORD kinds[] = {
        KEMMOVIE_FOURCC('b', 'l', 'u', 'r'), KEMMOVIE_FOURCC('s', 'h', 'r', 'p'), KEMMOVIE_FOURCC('e', 'd', 'g', 'e'),
        KEMMOVIE_FOURCC('h', 's', 'l', 'b'), KEMMOVIE_FOURCC('b', 'r', 'c', 'o'), KEMMOVIE_FOURCC('r', 'g', 'b', 'b'),
        KEMMOVIE_FOURCC('t', 'i', 'n', 't'), KEM_EFFECT_MONOCHROME,             KEM_EFFECT_SEPIA};
    for (DWORD k : kinds)
        if (k == f)
            return true;
    return false;
}
bool KemHasEffectTracks(const KemMovieRec* m);
// A video sample decoded as the movie shows it: changed by the effect
// tracks whose source it is, where they have media.
KemMovieErr KemShownFrame(const KemMovieRec* m, const KemTrack& t, size_t sample, KemPicture* out);
// The picture at a movie time, with its effects, turned.
KemMovieErr KemShownFrameAt(const KemMovieRec* m, KemTimeValue time, KemPicture* out);
// A new movie with the effects in its pictures and no effect track.
KemMovieErr KemBakeEffects(KemMovieRec* m, KemMovie* out);

// The first video track (effect tracks aside), or null.
const KemTrack* KemVideoTrack(const KemMovieRec* m);
// The index of the sample showing at media time t (clamped to the samples).
size_t KemSampleAt(const KemTrack& t, KemTimeValue mediaTime);
// The JPEG library's calls (loaded once by name); null without it.
struct KemIjl {
    PFN_ijlInit init = nullptr;
    PFN_ijlFree free = nullptr;
    PFN_ijlRead read = nullptr;
    PFN_ijlWrite write = nullptr;
};
const KemIjl* KemJpegLibrary();
// Decodes one video sample into a picture.
KemMovieErr KemDecodeFrame(const KemMovieRec* m, const KemTrack& t, size_t sample, KemPicture* out);
// Decodes a video sample as KemDecodeFrame does and hands the picture to
// use, which may not keep it. A movie opened from a file or memory that is
// read in order has its next Motion-JPEG frame decoded meanwhile on a
// thread of its own; other threads reading at the same time decode their
// own frames.
KemMovieErr KemDecodeFrameAhead(const KemMovieRec* m, const KemTrack& t, size_t sample,
                                void (*use)(const KemPicture& pic, void* context), void* context);
void KemStartFrameAhead(KemMovieRec* m);
void KemEndFrameAhead(KemMovieRec* m);
// The codecs decoded as Motion-JPEG, and one such frame from its bytes (two
// fields woven when a field is about half of frameHeight).
bool KemIsJpegCodec(DWORD dataFormat);
KemMovieErr KemDecodeJpegFrame(const BYTE* p, DWORD n, LONG frameHeight, KemPicture* out);
// The picture at a movie time.
KemMovieErr KemFrameAt(const KemMovieRec* m, KemTimeValue time, KemPicture* out);

// Sound of a track decoded to interleaved signed 16-bit samples.
struct KemPcm {
    DWORD rate = 0;
    WORD channels = 0;
    std::vector<short> samples;
};
// The track's edits are applied: the result runs on the movie's timeline.
KemMovieErr KemDecodeSound(const KemMovieRec* m, const KemTrack& t, KemPcm* out);
// The first sound track, or null.
const KemTrack* KemSoundTrack(const KemMovieRec* m);

// Decoded sound read at a play rate, forwards or backwards, and resampled
// back to its own sample rate, so that it keeps pace with a movie clock
// running at that rate. Each frame out is a windowed-sinc mean of the
// frames around its place (eight zeros either way), cut off at the band the
// rate leaves (no narrower than a sixteenth). The volume (0-256) is
// applied.
struct KemRateReader {
    const KemPcm* pcm = nullptr;
    double position = 0;        // in frames of the sound: where the clock stands
    double step = 1;            // frames of the sound a frame out: the rate, negative backwards
    int volume = 256;
    // Writes up to n frames; fewer once the sound's end (its start,
    // backwards) is passed.
    size_t Read(short* out, size_t n);
};

// Where sound buffers go: the system's wave output, or a stand-in in tests.
// A buffer is named by its index; its data stays in place until the port
// says it is done with it (or the port is gone).
struct KemWavePort {
    virtual ~KemWavePort() {}
    // Queues bytes of 16-bit samples after what is queued; false when refused.
    virtual bool Queue(size_t buffer, const short* data, size_t bytes) = 0;
    virtual bool Done(size_t buffer) = 0;
};
// The wave mapper for 16-bit sound of that rate and channel count; null
// when there is no device.
KemWavePort* KemOpenWaveOut(DWORD rate, WORD channels);

// Feeds a port the sound read at a rate, a second ahead: eight buffers of
// an eighth of a second, each refilled with what comes next once the port
// is done with it.
class KemSoundFeeder {
public:
    static constexpr size_t kBuffers = 8;
    KemSoundFeeder(const KemPcm* pcm, double position, double step, int volume);
    void Feed(KemWavePort* port);
    bool Finished() const { return finished_; }     // all of the sound queued
    size_t BufferFrames() const { return frames_; }

private:
    KemRateReader reader_;
    size_t frames_;
    std::vector<std::vector<short>> buffers_;
    std::vector<bool> queued_;
    bool finished_ = false;
};

// A standard MIDI file (formats 0 and 1) as a timed list of what to send.
struct KemMidiEvent {
    ULONGLONG us;               // from the start, through the tempo map
    DWORD message;              // a channel message packed as for midiOutShortMsg; 0: system exclusive
    DWORD sysexAt;              // system exclusive: its bytes in KemMidiSong::sysex (F0 first)
    DWORD sysexSize;
};
struct KemMidiSong {
    std::vector<KemMidiEvent> events;   // in time order; one time keeps the file's order
    std::vector<BYTE> sysex;
    ULONGLONG lengthUs = 0;             // the last event of any track, meta events too
};
KemMovieErr KemReadMidiSong(const KemBytes& b, KemMidiSong* song);
// The song a movie's music tracks play together: each sample a standard
// MIDI file, laid out along its track's edits (none: as stored).
// An edit that starts inside the media first sets every channel as the
// media has it there (system exclusive and channel messages other than
// notes, at the edit's start); the notes struck in an edit end with it;
// empty edits and dwells are silent.
KemMovieErr KemMovieSong(const KemMovieRec* m, KemMidiSong* out);

// Where MIDI messages go: the system's MIDI output, or a stand-in in tests.
struct KemMidiPort {
    virtual ~KemMidiPort() {}
    virtual void Send(DWORD message) = 0;
    virtual void SendLong(const BYTE* data, DWORD size) = 0;
};
// The MIDI mapper (else the first output device); null when there is none.
KemMidiPort* KemOpenMidiOut();

// Plays a song on a port as a clock advances. Start sets every channel as
// the song has it at the start time (system exclusive messages, programs,
// controllers, pitch bends and pressure sent before it; notes begun before
// it are not struck); Advance sends what falls due up to the time; Stop
// ends the notes that sound (note offs, sustain off, all notes off on
// every channel). The volume (0-256) scales each channel's volume
// controller (100 until the song sets it).
class KemMidiPlayer {
public:
    KemMidiPlayer(const KemMidiSong* song, KemMidiPort* port) : song_(song), port_(port) {}
    void Start(ULONGLONG us);
    void Advance(ULONGLONG us);
    void Stop();
    void SetVolume(int volume);
    bool Running() const { return running_; }

private:
    void Send(const KemMidiEvent& e);
    void SendVolume(int channel);

    const KemMidiSong* song_;
    KemMidiPort* port_;
    size_t next_ = 0;
    bool running_ = false;
    int volume_ = 256;
    BYTE channelVolume_[16] = {};
    bool sounding_[16][128] = {};
};

// Runs a player on a thread of its own and a clock of its own (the
// performance counter), so that notes keep their time while the window's
// thread is busy: every 2 ms it sends what has fallen due. Start, Stop and
// SetVolume may come from any one thread; the player (and through it the
// port) is used only under the runner's lock, which is held for nothing else.
class KemMidiRunner {
public:
    explicit KemMidiRunner(KemMidiPlayer* player);
    ~KemMidiRunner();
    // Plays from a time of the song, the clock running at rate (above 0).
    void Start(ULONGLONG us, double rate);
    void Stop();
    void SetVolume(int volume);

private:
    static DWORD WINAPI Run(void* self);

    KemMidiPlayer* player_;
    CRITICAL_SECTION lock_;
    HANDLE wake_ = nullptr;
    HANDLE thread_ = nullptr;
    bool quit_ = false;
    bool running_ = false;
    LONGLONG count0_ = 0;
    ULONGLONG us0_ = 0;
    double rate_ = 1;
};

#endif
