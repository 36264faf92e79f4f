// Writing QuickTime movie files: flattening a movie into one file, and
// movie files whose samples are written as they are added. Every file is
// written beside its target and renamed over it once complete.
#include "movie_internal.h"
#include <mmreg.h>
#include <algorithm>
#include <new>
#include <string.h>

namespace {

// Turns a movie held in memory into 'ftyp', 'mdat' and 'moov' atoms. Moov numbers the tracks and
// calls Track for each numbered one, and Track describes samples through Entry and takes a file
// offset for each media sample. KemFlattenMovie works those offsets out before it writes anything
// and can put 'moov' ahead of the samples. KemCreateMovieFile instead opens a file with a
// provisional 'mdat' header, samples gather behind it, and KemAddMovieToFile appends 'moov',
// patches that header and moves the file into place.
const ULONGLONG k32 = 0xFFFFFFFFull;
// The first sample byte of a file begun by KemCreateMovieFile. The sum must match the atoms
// written there, because the 'mdat' header is later patched at positions counted back from this
// one.
const ULONGLONG kDataStart = 36;        // ftyp (20), wide (8), mdat header (8)

// Atoms built in memory, sizes filled in when each closes.
struct Atoms {
    std::vector<BYTE> v;
    // Returns an offset and not a pointer, since the vector may move as it grows. The size stays 0
    // until Close gets the same offset.
    size_t Open(DWORD type)
    {
        size_t at = v.size();
        KemPut32(v, 0);
        KemPut32(v, type);
        return at;
    }
    // Measures from the atom's start to the present end of the vector, so an atom is closed after
    // its contents and before anything that follows it. With 'ftyp' opened at 0 and 20 bytes in
    // the vector, the size bytes become 00 00 00 14.
    void Close(size_t at)
    {
        DWORD n = (DWORD)(v.size() - at);
        v[at] = (BYTE)(n >> 24);
        v[at + 1] = (BYTE)(n >> 16);
        v[at + 2] = (BYTE)(n >> 8);
        v[at + 3] = (BYTE)n;
    }
    void Zeros(size_t n) { v.insert(v.end(), n, 0); }
    void Bytes(const void* p, size_t n) { v.insert(v.end(), (const BYTE*)p, (const BYTE*)p + n); }
    void Matrix(const LONG* m)
    {
        for (int i = 0; i < 9; ++i)
            KemPut32(v, (DWORD)m[i]);
    }
};

// Must stay 20 bytes long (an 8-byte header and three 4-byte values), as kDataStart counts on it.
void Ftyp(Atoms* a)
{
    size_t f = a->Open(KEMMOVIE_FOURCC('f', 't', 'y', 'p'));
    KemPut32(a->v, KEMMOVIE_FOURCC('q', 't', ' ', ' '));
    KemPut32(a->v, 0x20050300);
    KemPut32(a->v, KEMMOVIE_FOURCC('q', 't', ' ', ' '));
    a->Close(f);
}

// The track's length on the movie's time line, used for 'tkhd'. It reads the last segment alone,
// so the segments must be in time order; a track without segments has length 0.
KemTimeValue SegsEnd(const KemTrack& t)
{
    return t.segs.empty() ? 0 : t.segs.back().start + t.segs.back().duration;
}

// The length of the media in the track's own time scale, used for 'mdhd'. It can differ from
// SegsEnd, because edits may leave out or repeat parts of the media.
KemTimeValue MediaEnd(const KemTrack& t)
{
    return t.media.empty() ? 0 : t.media.back().start + t.media.back().duration;
}

bool IsJpeg(DWORD f)
{
    return f == KEM_CODEC_JPEG || f == KEMMOVIE_FOURCC('M', 'J', 'P', 'G') || f == KEMMOVIE_FOURCC('m', 'j', 'p', 'g');
}

// A version 1 sound description: the common fields, then the packet
// layout (framesPerPacket audio frames in bytesPerPacket bytes of all
// channels; 0 bytes: packets differ in size, a sample each).
void SoundEntryV1(const KemDescription& d, DWORD format, std::vector<BYTE>* e)
{
    // At least 1, because the packet size is divided by it below.
    DWORD channels = d.d.channels > 0 ? (DWORD)d.d.channels : 1;
    // Left at 0 because SoundEntry may still append a 'wave' atom; the caller sets it with SetSize
    // once the entry is whole.
    KemPut32(*e, 0);                    // its size, below
    KemPut32(*e, format);
    e->insert(e->end(), 6, 0);
    KemPut16(*e, 1);                    // data reference
    KemPut16(*e, 1);                    // version
    KemPut16(*e, 0);
    KemPut32(*e, 0);                    // vendor
    KemPut16(*e, channels);
    KemPut16(*e, 16);
    KemPut16(*e, d.bytesPerPacket ? 0 : 0xFFFE);   // compression id: variable packets
    KemPut16(*e, 0);                    // packet size
    // 16.16 fixed point: 44100 (0xAC44) becomes 0xAC440000. The whole part has 16 bits, so the
    // rate must not exceed 65535.
    KemPut32(*e, d.d.sampleRate << 16);
    KemPut32(*e, d.framesPerPacket);
    // Bytes a packet for one channel: a stereo packet of 2048 bytes gives 1024 here and 2048 in
    // the next field. Both are 0 when packets differ in size.
    KemPut32(*e, d.bytesPerPacket / channels);
    KemPut32(*e, d.bytesPerPacket);
    KemPut32(*e, 2);                    // bytes a decoded sample
}

// Does for a plain byte vector what Atoms::Close does: the size runs from the given offset to the
// vector's end, so it is called before anything is appended behind that atom.
void SetSize(std::vector<BYTE>* e, size_t at)
{
    DWORD n = (DWORD)(e->size() - at);
    for (int k = 0; k < 4; ++k)
        (*e)[at + k] = (BYTE)(n >> (24 - 8 * k));
}

// Sound read without a QuickTime description (Wave, AVI, MPEG audio files):
// PCM as 'sowt' or 'raw ', mu-law and A-law as 'ulaw' and 'alaw', MPEG
// audio as '.mp3', '.mp2' or '.mp1' (a sample a frame), other Wave formats
// with a fixed packet (the ADPCM kinds) under their Wave tag with the Wave
// format in a 'wave' atom. The bytes are stored as they are.
KemMovieErr SoundEntry(const KemDescription& d, std::vector<BYTE>* out)
{
    WORD tag = d.d.formatTag;
    // Null when the stored format is too short to hold the fixed fields. It points into d.format,
    // so it is good for as long as d is.
    const WAVEFORMATEX* w = d.format.size() >= sizeof(WAVEFORMATEX) ? (const WAVEFORMATEX*)d.format.data() : nullptr;
    std::vector<BYTE> e;
    if (KemIsMpegSound(d)) {
        if (!w || w->wFormatTag == WAVE_FORMAT_PCM)
            return KEMMOVIE_BAD_DATA;
        DWORD f = d.d.dataFormat;
        // A code whose upper half is 'ms' does not name the layer, so one of the dotted MPEG codes
        // takes its place. Other codes are kept.
        if ((f >> 16) == (('m' << 8) | 's')) {
            // The size is tested before the cast is read, since fwHeadLayer lies beyond the plain
            // WAVEFORMATEX. Without that field, sound that is not layer III is written as '.mp2'.
            bool one = w->wFormatTag == WAVE_FORMAT_MPEG && d.format.size() >= sizeof(MPEG1WAVEFORMAT) &&
                       ((const MPEG1WAVEFORMAT*)w)->fwHeadLayer == ACM_MPEG_LAYER1;
            f = tag == WAVE_FORMAT_MPEGLAYER3 ? KEMMOVIE_FOURCC('.', 'm', 'p', '3')
              : one ? KEMMOVIE_FOURCC('.', 'm', 'p', '1') : KEMMOVIE_FOURCC('.', 'm', 'p', '2');
        }
        // A copy, because the caller's description is const. Zero bytes a packet makes
        // SoundEntryV1 mark the packets as variable.
        KemDescription v = d;
        v.bytesPerPacket = 0;
        // A count of 0 or 1 cannot be an MPEG frame's length, so the usual one is put in: 384
        // audio frames for layer I, otherwise 1152.
        if (v.framesPerPacket <= 1)
            v.framesPerPacket = f == KEMMOVIE_FOURCC('.', 'm', 'p', '1') ? 384 : 1152;
        SoundEntryV1(v, f, &e);
        SetSize(&e, 0);
    } else if (tag == WAVE_FORMAT_MULAW || tag == WAVE_FORMAT_ALAW) {
        // A version 0 entry has a fixed length: 16 bytes up to and including the data reference,
        // then 20 bytes of sound fields, 36 in all.
        KemPut32(e, 36);
        KemPut32(e, tag == WAVE_FORMAT_MULAW ? KEMMOVIE_FOURCC('u', 'l', 'a', 'w') : KEMMOVIE_FOURCC('a', 'l', 'a', 'w'));
        e.insert(e.end(), 6, 0);
        KemPut16(e, 1);
        KemPut16(e, 0);
        KemPut16(e, 0);
        KemPut32(e, 0);
        KemPut16(e, (DWORD)(d.d.channels > 0 ? d.d.channels : 1));
        KemPut16(e, 16);
        KemPut16(e, 0);
        KemPut16(e, 0);
        KemPut32(e, d.d.sampleRate << 16);
    } else if (tag && tag != WAVE_FORMAT_PCM && tag != WAVE_FORMAT_EXTENSIBLE) {
        // A fixed packet is needed: readers count the packets of a chunk
        // from its audio frames.
        if (!w || !d.bytesPerPacket || d.framesPerPacket < 1 || d.d.sampleRate > 0xFFFF)
            return KEMMOVIE_BAD_DATA;
        // The same code is used three times: as the entry's format, inside 'frma', and as the type
        // of the atom that holds the Wave format. Readers match them to find the decoder's
        // settings.
        DWORD f = KEM_SOUND_MS(tag);
        SoundEntryV1(d, f, &e);
        size_t wave = e.size();
        KemPut32(e, 0);
        KemPut32(e, KEMMOVIE_FOURCC('w', 'a', 'v', 'e'));
        KemPut32(e, 12);
        KemPut32(e, KEMMOVIE_FOURCC('f', 'r', 'm', 'a'));
        KemPut32(e, f);
        size_t fmt = e.size();
        KemPut32(e, 0);
        KemPut32(e, f);
        // Takes the fixed fields and the cbSize extra bytes, but no more than the description
        // holds. With cbSize 2 that is 18 + 2 = 20 bytes; a cbSize larger than the stored data is
        // cut to what is there.
        size_t n = std::min<size_t>(d.format.size(), sizeof(WAVEFORMATEX) + w->cbSize);
        e.insert(e.end(), d.format.begin(), d.format.begin() + (ptrdiff_t)n);
        // Closed before the terminator is appended, or the 8 terminator bytes would count as part
        // of the Wave format. The sizes are then set from the inside out: this atom, 'wave', the
        // entry.
        SetSize(&e, fmt);
        KemPut32(e, 8);                 // the terminator
        KemPut32(e, 0);
        SetSize(&e, wave);
        SetSize(&e, 0);
    } else {
        // PCM, and sound without a Wave tag, goes through the general builder. Of its result, the
        // finished entry bytes are what is used here.
        KemDescription made;
        KemMovieErr err = KemMakeDescription(KEM_MEDIA_SOUND, d.d, &made);
        if (err != KEMMOVIE_OK)
            return err;
        e.swap(made.entry);
    }
    // The result is handed over only here, so a failure above leaves the caller's vector as it
    // was.
    out->swap(e);
    return KEMMOVIE_OK;
}

// The description entry as it goes into the file.
KemMovieErr Entry(const KemTrack& t, const KemDescription& d, std::vector<BYTE>* out)
{
    // An entry that is already in file form is copied byte for byte, which keeps extensions that
    // the plain fields cannot express.
    if (!d.entry.empty()) {
        *out = d.entry;
        return KEMMOVIE_OK;
    }
    if (t.mediaType == KEM_MEDIA_SOUND)
        return SoundEntry(d, out);
    KemSampleDescription s = d.d;
    // The JPEG spellings that IsJpeg knows are written under one code. The change is made in a
    // copy, so the movie keeps its own code.
    if (t.mediaType != KEM_MEDIA_SOUND && IsJpeg(s.dataFormat))
        s.dataFormat = KEM_CODEC_JPEG;
    KemDescription made;
    KemMovieErr err = KemMakeDescription(t.mediaType, s, &made);
    if (err == KEMMOVIE_OK)
        *out = made.entry;
    return err;
}

// A version 0 header with 32-bit times, or version 1 when a value needs 64.
void Times(Atoms* a, bool wide, ULONGLONG created, DWORD scaleOrId, ULONGLONG duration, bool scaleFirst)
{
    // The version is the top byte of this word and the flags are the lower three. It decides the
    // width of the dates and the duration together, so one large value widens them all.
    KemPut32(a->v, wide ? 0x01000000 : 0);
    if (wide) {
        // Written twice: as the creation and as the modification time.
        KemPut64(a->v, created);
        KemPut64(a->v, created);
    } else {
        KemPut32(a->v, (DWORD)created);
        KemPut32(a->v, (DWORD)created);
    }
    // 'mvhd' and 'mdhd' have a time scale directly before the duration, while 'tkhd' has the track
    // id and a reserved zero there.
    if (scaleFirst)
        KemPut32(a->v, scaleOrId);
    else {
        KemPut32(a->v, scaleOrId);
        KemPut32(a->v, 0);
    }
    if (wide)
        KemPut64(a->v, duration);
    else
        KemPut32(a->v, (DWORD)duration);
}

// Appends one 'trak'. The offsets must match t.media one to one and in order, as each media sample
// becomes a chunk. On an error the atoms opened so far stay unclosed, so the caller has to drop
// the whole buffer.
KemMovieErr Track(Atoms* a, const KemMovieRec* m, const KemTrack& t, DWORD id, const std::vector<DWORD>& ids,
                  const std::vector<ULONGLONG>& offsets, bool co64)
{
    bool sound = t.mediaType == KEM_MEDIA_SOUND, video = t.mediaType == KEM_MEDIA_VIDEO;
    KemTimeValue duration = SegsEnd(t), mediaDuration = MediaEnd(t);
    size_t trak = a->Open(KEMMOVIE_FOURCC('t', 'r', 'a', 'k'));
    size_t tkhd = a->Open(KEMMOVIE_FOURCC('t', 'k', 'h', 'd'));
    bool wide = (ULONGLONG)duration > k32 || m->creationTime > k32;
    Times(a, wide, m->creationTime, id, (ULONGLONG)duration, false);
    // Byte 11 is the last flags byte: size and type take bytes 0 to 7, the version is byte 8 and
    // the flags are 9 to 11. The version set by Times is left alone.
    a->v[tkhd + 11] = 0x0F;             // enabled, in movie, preview, poster
    a->Zeros(8);
    // Going through WORD keeps a negative layer's two's complement bits: -1 is stored as 0xFFFF.
    KemPut16(a->v, (DWORD)(WORD)t.layer);
    KemPut16(a->v, 0);                  // alternate group
    KemPut16(a->v, (DWORD)(WORD)t.volume);
    KemPut16(a->v, 0);
    a->Matrix(t.matrix);
    // 16.16 fixed point: a width of 640 becomes 0x02800000. Sound has no picture area.
    KemPut32(a->v, (DWORD)(sound ? 0 : t.width) << 16);
    KemPut32(a->v, (DWORD)(sound ? 0 : t.height) << 16);
    a->Close(tkhd);
    if (!t.refs.empty()) {
        size_t tref = a->Open(KEMMOVIE_FOURCC('t', 'r', 'e', 'f'));
        // 'tref' holds one child atom for each type, listing the ids of all tracks referred to in
        // that way, so the types are gathered first, in the order they first appear.
        std::vector<DWORD> types;
        for (const KemTrackRef& r : t.refs)
            if (std::find(types.begin(), types.end(), r.type) == types.end())
                types.push_back(r.type);
        for (DWORD type : types) {
            size_t one = a->Open(type);
            // References hold track indexes and the file wants ids, so they go through the ids
            // table. An index past the end of the table is skipped.
            for (const KemTrackRef& r : t.refs)
                if (r.type == type && r.track < ids.size())
                    KemPut32(a->v, ids[r.track]);
            a->Close(one);
        }
        a->Close(tref);
    }
    if (!t.segs.empty()) {
        // One large entry makes the whole list version 1. The two limits differ because durations
        // are unsigned while media times are signed, a negative one marking an empty edit.
        bool wideEdits = false;
        for (const KemSegment& s : t.segs)
            wideEdits = wideEdits || (ULONGLONG)s.duration > k32 || s.mediaTime > 0x7FFFFFFF;
        size_t edts = a->Open(KEMMOVIE_FOURCC('e', 'd', 't', 's'));
        size_t elst = a->Open(KEMMOVIE_FOURCC('e', 'l', 's', 't'));
        KemPut32(a->v, wideEdits ? 0x01000000 : 0);
        KemPut32(a->v, (DWORD)t.segs.size());
        for (const KemSegment& s : t.segs) {
            if (wideEdits) {
                KemPut64(a->v, (ULONGLONG)s.duration);
                KemPut64(a->v, (ULONGLONG)s.mediaTime);
            } else {
                KemPut32(a->v, (DWORD)s.duration);
                KemPut32(a->v, (DWORD)s.mediaTime);
            }
            // An empty edit shows no media, so it gets the normal rate whatever the segment holds.
            KemPut32(a->v, (DWORD)(s.mediaTime < 0 ? KEM_FIXED_ONE : s.rate));
        }
        a->Close(elst);
        a->Close(edts);
    }
    size_t mdia = a->Open(KEMMOVIE_FOURCC('m', 'd', 'i', 'a'));
    size_t mdhd = a->Open(KEMMOVIE_FOURCC('m', 'd', 'h', 'd'));
    // This duration is counted in the track's time scale, unlike the one in 'tkhd', which is in
    // the movie's.
    Times(a, (ULONGLONG)mediaDuration > k32 || m->creationTime > k32, m->creationTime, (DWORD)t.timeScale,
          (ULONGLONG)mediaDuration, true);
    KemPut16(a->v, 0);                  // language
    KemPut16(a->v, 0);                  // quality
    a->Close(mdhd);
    // Writes into whichever atom is open at the call: the first use lands in 'mdia' and names the
    // kind of media, the second lands in 'minf' and names the kind of data reference.
    auto handler = [&](DWORD component, DWORD subtype) {
        size_t h = a->Open(KEMMOVIE_FOURCC('h', 'd', 'l', 'r'));
        KemPut32(a->v, 0);
        KemPut32(a->v, component);
        KemPut32(a->v, subtype);
        a->Zeros(12);
        a->v.push_back(0);              // empty name
        a->Close(h);
    };
    handler(KEMMOVIE_FOURCC('m', 'h', 'l', 'r'), t.mediaType);
    size_t minf = a->Open(KEMMOVIE_FOURCC('m', 'i', 'n', 'f'));
    if (video) {
        size_t h = a->Open(KEMMOVIE_FOURCC('v', 'm', 'h', 'd'));
        KemPut32(a->v, 1);
        KemPut16(a->v, 0x40);
        for (int i = 0; i < 3; ++i)
            KemPut16(a->v, 0x8000);
        a->Close(h);
    } else if (sound) {
        size_t h = a->Open(KEMMOVIE_FOURCC('s', 'm', 'h', 'd'));
        a->Zeros(8);
        a->Close(h);
    } else {
        // Media that are neither video nor sound, such as music, get the generic header.
        size_t g = a->Open(KEMMOVIE_FOURCC('g', 'm', 'h', 'd'));
        size_t h = a->Open(KEMMOVIE_FOURCC('g', 'm', 'i', 'n'));
        KemPut32(a->v, 0);
        KemPut16(a->v, 0x40);
        for (int i = 0; i < 3; ++i)
            KemPut16(a->v, 0x8000);
        a->Zeros(4);
        a->Close(h);
        a->Close(g);
    }
    handler(KEMMOVIE_FOURCC('d', 'h', 'l', 'r'), KEMMOVIE_FOURCC('a', 'l', 'i', 's'));
    size_t dinf = a->Open(KEMMOVIE_FOURCC('d', 'i', 'n', 'f'));
    size_t dref = a->Open(KEMMOVIE_FOURCC('d', 'r', 'e', 'f'));
    KemPut32(a->v, 0);
    KemPut32(a->v, 1);
    size_t alis = a->Open(KEMMOVIE_FOURCC('a', 'l', 'i', 's'));
    KemPut32(a->v, 1);                  // the data are in this file
    a->Close(alis);
    a->Close(dref);
    a->Close(dinf);
    size_t stbl = a->Open(KEMMOVIE_FOURCC('s', 't', 'b', 'l'));
    size_t stsd = a->Open(KEMMOVIE_FOURCC('s', 't', 's', 'd'));
    KemPut32(a->v, 0);
    // The descriptions are all written, and in order, so a sample's desc index plus 1 is its
    // number in the file.
    KemPut32(a->v, (DWORD)t.descs.size());
    for (const KemDescription& d : t.descs) {
        std::vector<BYTE> e;
        KemMovieErr err = Entry(t, d, &e);
        if (err != KEMMOVIE_OK)
            return err;
        a->Bytes(e.data(), e.size());
    }
    a->Close(stsd);
    // Times: video sample by sample; sound counts audio frames of one unit
    // (sound whose packets differ in size, MPEG audio, goes a packet a
    // sample, as video).
    const bool counted = sound && (t.descs.empty() || t.descs[0].bytesPerPacket);
    // Runs of equal durations as (count, duration): 100, 100, 100, 50 becomes (3, 100), (1, 50).
    std::vector<std::pair<DWORD, DWORD>> stts;
    ULONGLONG frames = 0;
    for (const KemSample& s : t.media) {
        if (counted) {
            frames += (ULONGLONG)s.duration;
            continue;
        }
        DWORD d = (DWORD)std::min<ULONGLONG>((ULONGLONG)s.duration, k32);
        if (!stts.empty() && stts.back().second == d)
            ++stts.back().first;
        else
            stts.push_back({1, d});
    }
    // A count has 32 bits, so a longer sound is split over several entries, each frame lasting one
    // unit. No frames give no entry.
    if (counted)
        for (ULONGLONG left = frames; left; left -= std::min(left, k32))
            stts.push_back({(DWORD)std::min(left, k32), 1});
    size_t box = a->Open(KEMMOVIE_FOURCC('s', 't', 't', 's'));
    KemPut32(a->v, 0);
    KemPut32(a->v, (DWORD)stts.size());
    for (auto& e : stts) {
        KemPut32(a->v, e.first);
        KemPut32(a->v, e.second);
    }
    a->Close(box);
    // Chunks: a sample each for video, each sound sample is a chunk.
    box = a->Open(KEMMOVIE_FOURCC('s', 't', 's', 'c'));
    // Position of the entry count, behind the 4 bytes of version and flags. The count is known
    // only after the loop and is patched in there.
    size_t countAt = a->v.size() + 4;
    KemPut32(a->v, 0);
    KemPut32(a->v, 0);
    DWORD entries = 0, lastPer = 0, lastDesc = 0;
    for (size_t i = 0; i < t.media.size(); ++i) {
        // For counted sound a file sample is one audio frame, so a chunk holds as many samples as
        // the media sample has frames. Description numbers start at 1.
        DWORD per = counted ? (DWORD)t.media[i].duration : 1, desc = t.media[i].desc + 1;
        // An entry holds until the next one, so a chunk like its predecessor adds nothing. Chunks
        // of 4096, 4096 and 1000 frames give two entries, starting at chunks 1 and 3. The test on
        // i makes sure the first chunk gets an entry.
        if (i && per == lastPer && desc == lastDesc)
            continue;
        KemPut32(a->v, (DWORD)i + 1);
        KemPut32(a->v, per);
        KemPut32(a->v, desc);
        lastPer = per;
        lastDesc = desc;
        ++entries;
    }
    for (int k = 0; k < 4; ++k)
        a->v[countAt + k] = (BYTE)(entries >> (24 - 8 * k));
    a->Close(box);
    box = a->Open(KEMMOVIE_FOURCC('s', 't', 's', 'z'));
    KemPut32(a->v, 0);
    if (counted) {
        // One common size for every sample, so no table follows. The real byte count of a chunk
        // comes from the packet layout in the sound description.
        KemPut32(a->v, 1);
        KemPut32(a->v, (DWORD)std::min(frames, k32));
    } else {
        // A common size of 0 tells readers that a table of single sizes follows.
        KemPut32(a->v, 0);
        KemPut32(a->v, (DWORD)t.media.size());
        for (const KemSample& s : t.media)
            KemPut32(a->v, s.size);
    }
    a->Close(box);
    box = a->Open(co64 ? KEMMOVIE_FOURCC('c', 'o', '6', '4') : KEMMOVIE_FOURCC('s', 't', 'c', 'o'));
    KemPut32(a->v, 0);
    KemPut32(a->v, (DWORD)offsets.size());
    for (ULONGLONG o : offsets) {
        if (co64)
            KemPut64(a->v, o);
        else
            KemPut32(a->v, (DWORD)o);
    }
    a->Close(box);
    a->Close(stbl);
    a->Close(minf);
    a->Close(mdia);
    a->Close(trak);
    return KEMMOVIE_OK;
}

// The 'moov' atom for sample offsets (per written track, per media sample).
KemMovieErr Moov(const KemMovieRec* m, const std::vector<std::vector<ULONGLONG>>& offsets, Atoms* a)
{
    // One offset beyond 32 bits switches the tables of all tracks to 64 bits. This changes the
    // size of 'moov', which KemFlattenMovie has to allow for.
    bool co64 = false;
    for (const auto& v : offsets)
        for (ULONGLONG o : v)
            co64 = co64 || o > k32;
    // Maps track indexes to file ids, 0 for a track that is not written. Media types video, 0,
    // sound give ids 1, 0, 2, and next ends as 3, the next free id stored in 'mvhd'.
    std::vector<DWORD> ids(m->tracks.size(), 0);
    DWORD next = 1;
    for (size_t i = 0; i < m->tracks.size(); ++i)
        if (m->tracks[i].mediaType)
            ids[i] = next++;
    size_t moov = a->Open(KEMMOVIE_FOURCC('m', 'o', 'o', 'v'));
    size_t mvhd = a->Open(KEMMOVIE_FOURCC('m', 'v', 'h', 'd'));
    Times(a, (ULONGLONG)m->duration > k32 || m->creationTime > k32, m->creationTime, (DWORD)m->timeScale,
          (ULONGLONG)m->duration, true);
    KemPut32(a->v, 0x10000);            // rate
    KemPut16(a->v, 0x100);              // volume
    a->Zeros(10);
    a->Matrix(m->matrix);
    a->Zeros(24);                       // preview, poster, selection, current time
    KemPut32(a->v, next);
    a->Close(mvhd);
    for (size_t i = 0; i < m->tracks.size(); ++i) {
        if (!ids[i])
            continue;
        KemMovieErr err = Track(a, m, m->tracks[i], ids[i], ids, offsets[i], co64);
        if (err != KEMMOVIE_OK)
            return err;
    }
    if (!m->userData.empty() || !m->rawUserData.empty()) {
        size_t udta = a->Open(KEMMOVIE_FOURCC('u', 'd', 't', 'a'));
        for (const KemUserData& u : m->userData) {
            // Text items have a type that starts with byte 0xA9 and hold a 16-bit length, a
            // language and the text, which is why the text is cut at 65535 bytes.
            if ((u.type >> 24) != 0xA9)
                continue;
            size_t item = a->Open(u.type);
            KemPut16(a->v, (DWORD)std::min<size_t>(u.text.size(), 0xFFFF));
            KemPut16(a->v, 0);
            a->Bytes(u.text.data(), std::min<size_t>(u.text.size(), 0xFFFF));
            a->Close(item);
        }
        // These items are written back as they are, without a length or language in front.
        for (const auto& r : m->rawUserData) {
            size_t item = a->Open(r.first);
            a->Bytes(r.second.data(), r.second.size());
            a->Close(item);
        }
        a->Close(udta);
    }
    a->Close(moov);
    return KEMMOVIE_OK;
}

// A file being written, with its own buffer.
struct Writer {
    HANDLE h = INVALID_HANDLE_VALUE;
    // Bytes accepted so far, including those still in the buffer.
    ULONGLONG pos = 0;
    std::vector<BYTE> buf;
    // Stays false after the first failed write. Later calls then write nothing, so checking it
    // once after the last Flush is enough.
    bool ok = true;
    // A short write counts as a failure. The buffer is emptied even then, so that it does not grow
    // while the caller carries on.
    void Flush()
    {
        DWORD done = 0;
        if (ok && !buf.empty() && (!WriteFile(h, buf.data(), (DWORD)buf.size(), &done, nullptr) || done != buf.size()))
            ok = false;
        buf.clear();
    }
    void Write(const void* p, size_t n)
    {
        buf.insert(buf.end(), (const BYTE*)p, (const BYTE*)p + n);
        pos += n;
        if (buf.size() >= (1u << 20))
            Flush();
    }
};

std::string Folder(const std::string& path)
{
    // The slash is kept, so a file in the root gives the root and not an empty string. A bare file
    // name gives the current folder.
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// A new empty file beside path, by a unique name the system makes.
bool TempBeside(const std::string& path, std::string* temp)
{
    char name[MAX_PATH];
    // With 0 as the number the system also creates the file, which reserves the name. Being in the
    // target's folder, it can later be renamed without copying to another volume.
    if (!GetTempFileNameA(Folder(path).c_str(), "kmv", 0, name))
        return false;
    *temp = name;
    return true;
}

// Puts the complete file in the target's place. A read-only target is
// kept (not every file system refuses to replace it by itself).
bool Replace(const std::string& temp, const std::string& path)
{
    // A target that does not exist yet has no attributes and passes. On failure the temporary file
    // is left for the caller to deal with.
    DWORD attr = GetFileAttributesA(path.c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    return MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// For callers that have no more use for the temporary file if it cannot be moved.
// KemAddMovieToFile calls Replace itself because its movie still reads from that file.
bool Finish(const std::string& temp, const std::string& path)
{
    if (Replace(temp, path))
        return true;
    DeleteFileA(temp.c_str());
    return false;
}

// Writes at an offset of a file.
bool WriteAt(HANDLE h, ULONGLONG at, const void* p, DWORD n)
{
    // Moves the file pointer, so calls may come in any order of offsets.
    LARGE_INTEGER li;
    li.QuadPart = (LONGLONG)at;
    DWORD done = 0;
    return SetFilePointerEx(h, li, nullptr, FILE_BEGIN) && WriteFile(h, p, n, &done, nullptr) && done == n;
}

} // namespace

KemMovieErr KemFlattenMovie(KemMovie m, const char* path, DWORD flags)
{
    if (!m || !path || !*path)
        return KEMMOVIE_BAD_ARGUMENT;
    // Comes before anything reads media and segs, which the writing below relies on; the sound
    // file readers, for example, fill samples and edits instead.
    KemMovieErr err = KemMakeEditable(m);
    if (err != KEMMOVIE_OK)
        return err;
    if (KemHasEffectTracks(m)) {
        // the effects go into the pictures: every reader shows them
        KemMovie baked = nullptr;
        // Flattens the baked movie to the same path with the same flags, and the outcome of either
        // step is the result. The caller's movie keeps its effect tracks.
        if ((err = KemBakeEffects(m, &baked)) == KEMMOVIE_OK)
            err = KemFlattenMovie(baked, path, flags);
        KemDisposeMovie(baked);
        return err;
    }
    std::string temp;
    try {
        // Where each media sample goes: one after the other, track by track.
        ULONGLONG data = 0;
        for (const KemTrack& t : m->tracks)
            if (t.mediaType)
                for (const KemSample& s : t.media)
                    data += s.size;
        // The size field counts its own header. 4294967287 bytes of data plus 8 just fit into 32
        // bits; one byte more needs the 16-byte header.
        ULONGLONG mdatHeader = data + 8 > k32 ? 16 : 8;
        bool first = (flags & KEM_FLATTEN_HEADER_FIRST) != 0;
        Atoms head;
        Ftyp(&head);
        std::vector<std::vector<ULONGLONG>> offsets(m->tracks.size());
        Atoms moov;
        ULONGLONG moovSize = 0;
        // With the header first, offsets depend on the size of 'moov', which in turn grows if they
        // need 64 bits. Pass 0 finds the size, pass 1 uses it and normally gets the same one. If
        // the shift pushes an offset past 32 bits, one more pass settles it. With the header last,
        // the first pass is final.
        for (int pass = 0; pass < 4; ++pass) {
            ULONGLONG at = head.v.size() + (first ? moovSize : 0) + mdatHeader;
            for (size_t i = 0; i < m->tracks.size(); ++i) {
                offsets[i].clear();
                if (m->tracks[i].mediaType)
                    for (const KemSample& s : m->tracks[i].media) {
                        offsets[i].push_back(at);
                        at += s.size;
                    }
            }
            // Moov appends, so the previous pass has to go first.
            moov.v.clear();
            if ((err = Moov(m, offsets, &moov)) != KEMMOVIE_OK)
                return err;
            if (!first || moov.v.size() == moovSize)
                break;
            moovSize = moov.v.size();
        }
        if (!TempBeside(path, &temp))
            return KEMMOVIE_FILE_ERROR;
        Writer w;
        // CREATE_ALWAYS reopens the empty file that reserved the name. It is not shared, so it
        // must be closed before it can be renamed or deleted.
        w.h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (w.h == INVALID_HANDLE_VALUE) {
            DeleteFileA(temp.c_str());
            return KEMMOVIE_FILE_ERROR;
        }
        // From here the order of writes must be the one the offsets were computed for: 'ftyp',
        // 'moov' if first, the 'mdat' header, then samples track by track.
        w.Write(head.v.data(), head.v.size());
        if (first)
            w.Write(moov.v.data(), moov.v.size());
        std::vector<BYTE> h;
        if (mdatHeader == 16) {
            // A 32-bit size of 1 says that the real size follows the type as 64 bits.
            KemPut32(h, 1);
            KemPut32(h, KEMMOVIE_FOURCC('m', 'd', 'a', 't'));
            KemPut64(h, data + 16);
        } else {
            KemPut32(h, (DWORD)(data + 8));
            KemPut32(h, KEMMOVIE_FOURCC('m', 'd', 'a', 't'));
        }
        w.Write(h.data(), h.size());
        std::vector<BYTE> scratch;
        for (const KemTrack& t : m->tracks) {
            if (!t.mediaType)
                continue;
            for (const KemSample& s : t.media) {
                const BYTE* p = KemSampleBytes(m, s, &scratch);
                if (!p) {
                    err = KEMMOVIE_DATA_UNREADABLE;
                    break;
                }
                // The writer copies the bytes at once, so p need not stay valid after the next
                // KemSampleBytes call.
                w.Write(p, s.size);
            }
            // The break above leaves only the inner loop; this one stops the remaining tracks.
            if (err != KEMMOVIE_OK)
                break;
        }
        if (err == KEMMOVIE_OK && !first)
            w.Write(moov.v.data(), moov.v.size());
        w.Flush();
        // The data are forced to disk before the rename, so that the target is not replaced by a
        // file whose contents could still be lost.
        bool ok = w.ok && FlushFileBuffers(w.h);
        CloseHandle(w.h);
        if (err != KEMMOVIE_OK || !ok) {
            DeleteFileA(temp.c_str());
            return err != KEMMOVIE_OK ? err : KEMMOVIE_FILE_ERROR;
        }
        return Finish(temp, path) ? KEMMOVIE_OK : KEMMOVIE_FILE_ERROR;
    } catch (const std::bad_alloc&) {
        if (!temp.empty())
            DeleteFileA(temp.c_str());
        return KEMMOVIE_OUT_OF_MEMORY;
    }
}

KemMovieErr KemCreateMovieFile(const char* path, KemMovie* out)
{
    // Checked first so that the result can be cleared, and is null after any later failure.
    if (!out)
        return KEMMOVIE_BAD_ARGUMENT;
    *out = nullptr;
    if (!path || !*path)
        return KEMMOVIE_BAD_ARGUMENT;
    KemMovie m;
    KemMovieErr err = KemNewMovie(600, &m);
    if (err != KEMMOVIE_OK)
        return err;
    try {
        m->target = path;
        if (!TempBeside(path, &m->temp)) {
            // No file was made, so the movie must not carry a name for one when it is disposed.
            m->temp.clear();
            KemDisposeMovie(m);
            return KEMMOVIE_FILE_ERROR;
        }
        auto src = std::make_shared<KemSource>();
        // Opened for reading too, since samples already added are read back through this source.
        // It is attached to the movie before the handle is checked, so disposing the movie covers
        // that failure as well.
        src->out = CreateFileA(m->temp.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        m->added = src;
        m->sources.push_back(src);
        Atoms head;
        Ftyp(&head);
        // Eight spare bytes ahead of 'mdat'. If the data outgrow a 32-bit size, the longer header
        // spreads over them and no sample has to move.
        head.Close(head.Open(KEMMOVIE_FOURCC('w', 'i', 'd', 'e')));
        head.Close(head.Open(KEMMOVIE_FOURCC('m', 'd', 'a', 't')));    // its size once complete
        if (src->out == INVALID_HANDLE_VALUE || !WriteAt(src->out, 0, head.v.data(), (DWORD)head.v.size())) {
            KemDisposeMovie(m);
            return KEMMOVIE_FILE_ERROR;
        }
        // The next sample goes here; outSize is the end of the sample data.
        src->outSize = kDataStart;
    } catch (const std::bad_alloc&) {
        KemDisposeMovie(m);
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    *out = m;
    return KEMMOVIE_OK;
}

KemMovieErr KemAddMovieToFile(KemMovie m)
{
    // After a success the target is cleared, so a second call is refused. After a failed move it
    // is still set and the call can be repeated.
    if (!m || m->target.empty() || !m->added || m->added->out == INVALID_HANDLE_VALUE)
        return KEMMOVIE_BAD_ARGUMENT;
    if (KemHasEffectTracks(m))
        return KEMMOVIE_BAD_ARGUMENT;   // effects are written by flattening, into new pictures
    KemSource* file = m->added.get();
    try {
        // Samples from elsewhere (segments of other movies) join the file.
        std::vector<BYTE> scratch;
        for (KemTrack& t : m->tracks) {
            for (KemSample& s : t.media) {
                if (s.src == file)
                    continue;
                const BYTE* p = KemSampleBytes(m, s, &scratch);
                if (!p)
                    return KEMMOVIE_DATA_UNREADABLE;
                std::vector<BYTE> copy(p, p + s.size);
                if (!WriteAt(file->out, file->outSize, copy.data(), s.size))
                    return KEMMOVIE_FILE_ERROR;
                // The sample is pointed at the file only after its bytes are written. If a later
                // one fails, those already copied stay valid and a repeated call skips them.
                s.src = file;
                s.offset = file->outSize;
                file->outSize += s.size;
            }
        }
        // Follows the changes to the samples' source and offset, and comes before Moov reads the
        // tracks.
        KemRebuildMovie(m);
        std::vector<std::vector<ULONGLONG>> offsets(m->tracks.size());
        for (size_t i = 0; i < m->tracks.size(); ++i)
            for (const KemSample& s : m->tracks[i].media)
                offsets[i].push_back(s.offset);
        Atoms moov;
        KemMovieErr err = Moov(m, offsets, &moov);
        if (err != KEMMOVIE_OK)
            return err;
        // The 'mdat' size: 32 bits in its own header, else 64 bits in a
        // header that takes the place of 'wide'.
        ULONGLONG mdat = file->outSize - (kDataStart - 8);
        std::vector<BYTE> h;
        if (mdat <= k32) {
            KemPut32(h, (DWORD)mdat);
            KemPut32(h, KEMMOVIE_FOURCC('m', 'd', 'a', 't'));
        } else {
            KemPut32(h, 1);
            KemPut32(h, KEMMOVIE_FOURCC('m', 'd', 'a', 't'));
            // The longer header starts 8 bytes earlier, at 20 in place of 28, so the atom is 8
            // bytes larger. Samples still begin at 36 and their offsets hold.
            KemPut64(h, mdat + 8);
        }
        ULONGLONG headerAt = mdat <= k32 ? kDataStart - 8 : kDataStart - 16;
        // 'moov' goes right behind the samples without moving outSize, so samples added after a
        // failed move, or the next 'moov', are written over it.
        if (!WriteAt(file->out, file->outSize, moov.v.data(), (DWORD)moov.v.size()) ||
            !WriteAt(file->out, headerAt, h.data(), (DWORD)h.size()) || !FlushFileBuffers(file->out))
            return KEMMOVIE_FILE_ERROR;
        // The handle was opened without delete sharing, so it has to be closed for the rename.
        CloseHandle(file->out);
        file->out = INVALID_HANDLE_VALUE;
        // The samples are read from the finished file from now on; when it
        // cannot take the target's place, the movie goes on with the file
        // beside it (it may be added again, or goes when it is disposed).
        bool moved = Replace(m->temp, m->target);
        // Once moved, the file is finished and reading is enough; otherwise writing stays possible
        // for another attempt. Delete sharing lets the file be renamed or removed while the movie
        // still reads it.
        file->out = CreateFileA((moved ? m->target : m->temp).c_str(), GENERIC_READ | (moved ? 0 : GENERIC_WRITE),
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
        // Without a handle no sample can be read, so the source is marked as empty.
        if (file->out == INVALID_HANDLE_VALUE)
            file->outSize = 0;
        if (!moved)
            return KEMMOVIE_FILE_ERROR;
        // Ends the adding: the movie has no pending target, and the temporary name no longer
        // belongs to it.
        m->target.clear();
        m->temp.clear();
        return KEMMOVIE_OK;
    } catch (const std::bad_alloc&) {
        return KEMMOVIE_OUT_OF_MEMORY;
    }
}
