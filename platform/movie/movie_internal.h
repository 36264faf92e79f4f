// Private declarations of the movie reader: the bytes of a movie, its tracks
// and samples as the container readers leave them, and the decoders.
#ifndef MOVIE_INTERNAL_H
#define MOVIE_INTERNAL_H

#include <kemmovie.h>
#include "grimport_internal.h"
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
inline DWORD KemFourccLe(const BYTE* p) { return KemBe32(p); }  // chunk ids read as written

// a * b / c in 64 bits: exact while a * b fits, else through the quotient
// and remainder of a / c; saturates instead of wrapping; c <= 0 gives 0.
KemTimeValue KemScaleTime(KemTimeValue a, LONGLONG b, LONGLONG c);

// One sample: a video frame, or a chunk of sound (duration in audio frames).
struct KemSample {
    ULONGLONG offset;
    DWORD size;
    KemTimeValue start;         // in the media's time scale
    KemTimeValue duration;
};

struct KemDescription {
    KemSampleDescription d{};
    std::vector<BYTE> format;   // sound: the WAVEFORMATEX (with its extra bytes) when there is one
    DWORD bytesPerPacket = 0;   // sound: bytes of one packet of all channels (0: sampleSize * channels / 8)
    DWORD framesPerPacket = 1;  // sound: audio frames a packet
    bool bigEndian = false;     // sound: 16-bit samples stored big-end first
    bool bottomUp = false;      // video: uncompressed rows stored bottom row first
};

// One entry of a track's edit list, all in the media's time scale: the
// stretch [mediaTime, mediaTime + duration) of the media shows from
// presentation time start; mediaTime -1 shows nothing (an empty edit).
struct KemEdit {
    KemTimeValue start;
    KemTimeValue mediaTime;
    KemTimeValue duration;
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
};

// The container readers; each fills the movie from movie->bytes and checks
// every size, count and offset against the bytes it has.
KemMovieErr KemReadQuickTime(KemMovieRec* m);
KemMovieErr KemReadAvi(KemMovieRec* m);
KemMovieErr KemReadWave(KemMovieRec* m);
KemMovieErr KemReadMpegAudio(KemMovieRec* m);
KemMovieErr KemReadMidi(KemMovieRec* m);
bool KemLooksLikeQuickTime(const KemBytes& b);
bool KemLooksLikeMpegAudio(const KemBytes& b);

// Fills what an MPEG layer III Wave format leaves out (the byte rate, the
// block) from the first frame of its data when the frame agrees with it.
void KemFillMpegFormat(const KemBytes& b, ULONGLONG dataOff, std::vector<BYTE>* format);

// Tells the kind of movie from its bytes and reads it.
KemMovieErr KemReadMovie(KemMovieRec* m);
// Fills the movie's duration from its tracks when the container left it 0,
// and the natural size from its video track.
void KemFinishMovie(KemMovieRec* m);

// The first video track, or null.
const KemTrack* KemVideoTrack(const KemMovieRec* m);
// The index of the sample showing at media time t (clamped to the samples).
size_t KemSampleAt(const KemTrack& t, KemTimeValue mediaTime);
// Decodes one video sample into a picture.
KemMovieErr KemDecodeFrame(const KemMovieRec* m, const KemTrack& t, size_t sample, KemPicture* out);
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

#endif
