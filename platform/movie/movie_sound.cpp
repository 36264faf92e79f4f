// Sound files without a RIFF wrapper: MPEG audio streams (layers I to III of
// MPEG-1, MPEG-2 and MPEG 2.5, after an optional ID3 version 2 tag) and
// standard MIDI files.
#include "movie_internal.h"
#include <mmreg.h>
#include <algorithm>
#include <string.h>

namespace {

struct MpegFrame {
    int version;        // 1, 2, or 25 for MPEG 2.5
    int layer;
    DWORD bitRate;      // bits a second
    DWORD sampleRate;
    int channels;
    DWORD length;       // bytes, header included
    DWORD samples;      // audio frames in this frame
};

bool ParseMpegHeader(const BYTE* b, MpegFrame* f)
{
    static const WORD kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    static const WORD kBitRates[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2/2.5 layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2/2.5 layers II, III
    };
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return false;
    int v = (b[1] >> 3) & 3;            // 0 MPEG 2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
    int l = (b[1] >> 1) & 3;            // 1 layer III, 2 layer II, 3 layer I
    int bi = b[2] >> 4, si = (b[2] >> 2) & 3, pad = (b[2] >> 1) & 1;
    if (v == 1 || l == 0 || bi == 0 || bi == 15 || si == 3)
        return false;
    f->version = v == 3 ? 1 : v == 2 ? 2 : 25;
    f->layer = 4 - l;
    int table = f->version == 1 ? f->layer - 1 : (f->layer == 1 ? 3 : 4);
    f->bitRate = kBitRates[table][bi] * 1000u;
    f->sampleRate = kRates[f->version == 1 ? 0 : f->version == 2 ? 1 : 2][si];
    f->channels = (b[3] >> 6) == 3 ? 1 : 2;
    if (f->layer == 1) {
        f->length = (12 * f->bitRate / f->sampleRate + pad) * 4;
        f->samples = 384;
    } else if (f->layer == 2 || f->version == 1) {
        f->length = 144 * f->bitRate / f->sampleRate + pad;
        f->samples = 1152;
    } else {
        f->length = 72 * f->bitRate / f->sampleRate + pad;
        f->samples = 576;
    }
    return f->length >= 4;
}

ULONGLONG SkipId3v2(const KemBytes& b)
{
    const BYTE* h = b.At(0, 10);
    if (!h || memcmp(h, "ID3", 3) != 0 || ((h[6] | h[7] | h[8] | h[9]) & 0x80))
        return 0;
    ULONGLONG size = ((ULONGLONG)h[6] << 21) | ((ULONGLONG)h[7] << 14) | ((ULONGLONG)h[8] << 7) | h[9];
    return 10 + size + ((h[5] & 0x10) ? 10 : 0);
}

// Two frames in a row at pos.
bool TwoFrames(const KemBytes& b, ULONGLONG pos, MpegFrame* f)
{
    const BYTE* p = b.At(pos, 4);
    MpegFrame g;
    if (!p || !ParseMpegHeader(p, f))
        return false;
    const BYTE* q = b.At(pos + f->length, 4);
    if (!q)
        return b.size - pos == f->length;   // a stream of a single frame
    return ParseMpegHeader(q, &g) && g.layer == f->layer && g.sampleRate == f->sampleRate;
}

// What a "Xing" or "Info" header in the first frame says: its frame count
// (0 when none) and, when the encoder's extension follows it, the delay the
// encoder put before the sound and the padding after it (in audio frames).
struct XingInfo {
    bool present = false;
    DWORD frames = 0;
    bool gaps = false;
    DWORD delay = 0;
    DWORD padding = 0;
};

XingInfo ReadXing(const KemBytes& b, ULONGLONG pos, const MpegFrame& f)
{
    XingInfo x;
    if (f.layer != 3)
        return x;
    ULONGLONG side = f.version == 1 ? (f.channels == 1 ? 17 : 32) : (f.channels == 1 ? 9 : 17);
    ULONGLONG at = pos + 4 + side;
    const BYTE* h = b.At(at, 8);
    if (!h || 4 + side + 8 > f.length)
        return x;
    if (memcmp(h, "Xing", 4) != 0 && memcmp(h, "Info", 4) != 0)
        return x;
    x.present = true;
    DWORD flags = KemBe32(h + 4);
    ULONGLONG off = 8;
    if (flags & 1) {
        const BYTE* n = b.At(at + off, 4);
        if (n && 4 + side + off + 4 <= f.length)
            x.frames = KemBe32(n);
        off += 4;
    }
    off += (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
    // The extension: a 9-byte encoder name, then 12 bytes, then the delay
    // and the padding in 12 bits each. Only the encoders known to write it.
    const BYTE* e = b.At(at + off, 24);
    if (!e || 4 + side + off + 24 > f.length)
        return x;
    if (memcmp(e, "LAME", 4) != 0 && memcmp(e, "Lavf", 4) != 0 && memcmp(e, "Lavc", 4) != 0)
        return x;
    DWORD v = ((DWORD)e[21] << 16) | ((DWORD)e[22] << 8) | e[23];
    x.gaps = true;
    x.delay = v >> 12;
    x.padding = v & 0xFFF;
    return x;
}

// What a layer III decoder puts before the first sample itself.
const DWORD kDecoderDelay = 529;

// The description of the sound of a frame: '.mp3', '.mp2' or '.mp1' with
// the Wave format the audio compression manager decodes the frames by.
void DescribeFrame(const MpegFrame& first, KemDescription* d)
{
    d->d.dataFormat = first.layer == 3 ? KEMMOVIE_FOURCC('.', 'm', 'p', '3')
                    : first.layer == 2 ? KEMMOVIE_FOURCC('.', 'm', 'p', '2') : KEMMOVIE_FOURCC('.', 'm', 'p', '1');
    d->d.channels = (short)first.channels;
    d->d.sampleRate = first.sampleRate;
    d->d.sampleSize = 16;
    d->d.formatTag = 0;
    d->bytesPerPacket = 0;              // frames differ in size: a sample a frame
    d->framesPerPacket = first.samples;
    if (first.layer == 3) {
        MPEGLAYER3WAVEFORMAT w{};
        w.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
        w.wfx.nChannels = (WORD)first.channels;
        w.wfx.nSamplesPerSec = first.sampleRate;
        w.wfx.nAvgBytesPerSec = first.bitRate / 8;
        w.wfx.nBlockAlign = 1;
        w.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
        w.wID = MPEGLAYER3_ID_MPEG;
        w.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
        w.nBlockSize = (WORD)first.length;
        w.nFramesPerBlock = 1;
        d->format.assign((const BYTE*)&w, (const BYTE*)&w + sizeof(w));
    } else {
        MPEG1WAVEFORMAT w{};
        w.wfx.wFormatTag = WAVE_FORMAT_MPEG;
        w.wfx.nChannels = (WORD)first.channels;
        w.wfx.nSamplesPerSec = first.sampleRate;
        w.wfx.nAvgBytesPerSec = first.bitRate / 8;
        w.wfx.nBlockAlign = (WORD)first.length;
        w.wfx.cbSize = sizeof(w) - sizeof(WAVEFORMATEX);
        w.fwHeadLayer = first.layer == 1 ? ACM_MPEG_LAYER1 : ACM_MPEG_LAYER2;
        w.dwHeadBitrate = first.bitRate;
        w.fwHeadMode = first.channels == 1 ? ACM_MPEG_SINGLECHANNEL : ACM_MPEG_STEREO;
        w.wHeadEmphasis = 1;
        w.fwHeadFlags = first.version == 1 ? ACM_MPEG_ID_MPEG1 : 0;
        d->format.assign((const BYTE*)&w, (const BYTE*)&w + sizeof(w));
    }
}

} // namespace

bool KemLooksLikeMpegAudio(const KemBytes& b)
{
    MpegFrame f;
    return TwoFrames(b, SkipId3v2(b), &f);
}

bool KemDescribeMpegAudio(const BYTE* frame, DWORD size, KemDescription* d)
{
    MpegFrame f;
    if (!frame || size < 4 || !ParseMpegHeader(frame, &f))
        return false;
    DescribeFrame(f, d);
    return true;
}

KemTimeValue KemMpegFrameSamples(const KemBytes& b, ULONGLONG pos, ULONGLONG end, std::vector<KemSample>* out)
{
    MpegFrame first{};
    bool started = false;
    if (end > b.size)
        end = b.size;
    KemTimeValue time = 0;
    while (pos + 4 <= end) {
        MpegFrame f;
        const BYTE* p = b.At(pos, 4);
        if (!p || !ParseMpegHeader(p, &f) ||
            (started && (f.sampleRate != first.sampleRate || f.layer != first.layer))) {
            ++pos;              // lost the stream: look for the next frame
            continue;
        }
        if (!started) {
            first = f;          // the stream's rate and layer
            started = true;
        }
        if (f.length > end - pos)
            break;              // a cut-off last frame
        out->push_back({pos, f.length, time, f.samples});
        time += f.samples;
        pos += f.length;
    }
    return time;
}

bool KemIsMpegSound(const KemDescription& d)
{
    DWORD f = d.d.dataFormat;
    return f == KEMMOVIE_FOURCC('.', 'm', 'p', '3') || f == KEMMOVIE_FOURCC('.', 'm', 'p', '2') ||
           f == KEMMOVIE_FOURCC('.', 'm', 'p', '1') || d.d.formatTag == WAVE_FORMAT_MPEGLAYER3 ||
           d.d.formatTag == WAVE_FORMAT_MPEG;
}

void KemFillMpegFormat(const KemBytes& b, ULONGLONG dataOff, std::vector<BYTE>* format)
{
    MpegFrame f;
    const BYTE* p = b.At(dataOff, 4);
    if (format->size() < sizeof(MPEGLAYER3WAVEFORMAT) || !p || !ParseMpegHeader(p, &f) || f.layer != 3)
        return;
    MPEGLAYER3WAVEFORMAT w;
    memcpy(&w, format->data(), sizeof(w));
    if (w.wfx.wFormatTag != WAVE_FORMAT_MPEGLAYER3 || w.wfx.nAvgBytesPerSec ||
        w.wfx.nSamplesPerSec != f.sampleRate || w.wfx.nChannels != (WORD)f.channels)
        return;
    w.wfx.nAvgBytesPerSec = f.bitRate / 8;
    w.wfx.nBlockAlign = 1;
    w.nBlockSize = (WORD)f.length;
    w.nFramesPerBlock = 1;
    memcpy(format->data(), &w, sizeof(w));
}

KemMovieErr KemReadMpegAudio(KemMovieRec* m)
{
    const KemBytes& b = m->bytes;
    ULONGLONG pos = SkipId3v2(b);
    MpegFrame first;
    if (!TwoFrames(b, pos, &first))
        return KEMMOVIE_NOT_A_MOVIE;
    m->container = KEM_MOVIE_MPEGAUDIO;
    m->timeScale = 600;
    ULONGLONG end = b.size;
    const BYTE* tag = b.size >= 128 ? b.At(b.size - 128, 3) : nullptr;
    if (tag && memcmp(tag, "TAG", 3) == 0)
        end -= 128;

    KemTrack t;
    t.mediaType = KEM_MEDIA_SOUND;
    t.timeScale = (LONG)first.sampleRate;
    KemDescription d;
    DescribeFrame(first, &d);
    t.descs.push_back(d);

    XingInfo xing = ReadXing(b, pos, first);
    if (xing.present)
        pos += first.length;    // the header frame holds no sound
    KemTimeValue time = KemMpegFrameSamples(b, pos, end, &t.samples);
    t.duration = time;
    // The sound the encoder meant: what it put before the sound and the
    // decoder's own delay are left out at the start, its padding at the
    // end (as far as the file holds the frames the header counts).
    if (xing.gaps && xing.frames) {
        KemTimeValue skip = (KemTimeValue)xing.delay + kDecoderDelay;
        KemTimeValue keep = (KemTimeValue)xing.frames * first.samples - xing.delay - xing.padding;
        if (keep > time - skip)
            keep = time - skip;
        if (keep > 0) {
            t.edits.push_back({0, skip, keep});
            t.duration = keep;
        }
    }
    m->tracks.push_back(t);
    return KEMMOVIE_OK;
}

// ---------------------------------------------------------------------------
// Standard MIDI files: the events of every track merged in time order and
// timed through the tempo changes; the length is the time of the last event
// of any track.

namespace {

bool ReadVlq(const BYTE* p, ULONGLONG n, ULONGLONG* pos, DWORD* value)
{
    DWORD v = 0;
    for (int i = 0; i < 4; ++i) {
        if (*pos >= n)
            return false;
        BYTE c = p[(*pos)++];
        v = (v << 7) | (c & 0x7F);
        if (!(c & 0x80)) {
            *value = v;
            return true;
        }
    }
    return false;
}

struct Tempo {
    ULONGLONG tick;
    DWORD usPerQuarter;
};

struct TickEvent {
    ULONGLONG tick;
    DWORD message;
    DWORD sysexAt;
    DWORD sysexSize;
};

} // namespace

KemMovieErr KemReadMidiSong(const KemBytes& b, KemMidiSong* song)
{
    *song = KemMidiSong();
    const BYTE* h = b.At(0, 14);
    if (!h || memcmp(h, "MThd", 4) != 0 || KemBe32(h + 4) < 6)
        return KEMMOVIE_NOT_A_MOVIE;
    DWORD tracks = KemBe16(h + 10), division = KemBe16(h + 12);
    if (division == 0)
        return KEMMOVIE_BAD_DATA;
    int fps = 0, perFrame = 0;
    if (division & 0x8000) {
        fps = -(signed char)(division >> 8);
        perFrame = division & 0xFF;
        if (fps <= 0 || perFrame <= 0)
            return KEMMOVIE_BAD_DATA;
    }
    std::vector<Tempo> tempos;
    std::vector<TickEvent> events;
    ULONGLONG lastTick = 0;
    ULONGLONG pos = 8 + (ULONGLONG)KemBe32(h + 4);
    for (DWORD tr = 0; tr < tracks; ++tr) {
        const BYTE* c = b.At(pos, 8);
        if (!c)
            break;
        ULONGLONG len = KemBe32(c + 4);
        ULONGLONG body = pos + 8;
        if (len > b.size - body)
            len = b.size - body;     // a cut-off track: read what is there
        pos = body + len;
        if (memcmp(c, "MTrk", 4) != 0) {
            if (tracks < 0xFFFF)
                ++tracks;       // unknown chunks do not count
            continue;
        }
        const BYTE* p = b.At(body, len);
        ULONGLONG i = 0, tick = 0;
        BYTE status = 0;
        while (i < len) {
            DWORD delta;
            if (!ReadVlq(p, len, &i, &delta) || i >= len)
                break;
            tick += delta;
            BYTE s = p[i];
            if (s & 0x80)
                ++i;
            else if (!status)
                break;
            else
                s = status;
            if (s == 0xFF) {
                if (i >= len)
                    break;
                BYTE type = p[i++];
                DWORD n;
                if (!ReadVlq(p, len, &i, &n) || n > len - i)
                    break;
                if (type == 0x51 && n == 3)
                    tempos.push_back({tick, ((DWORD)p[i] << 16) | ((DWORD)p[i + 1] << 8) | p[i + 2]});
                i += n;
                if (type == 0x2F)
                    break;
            } else if (s == 0xF0 || s == 0xF7) {
                DWORD n;
                if (!ReadVlq(p, len, &i, &n) || n > len - i)
                    break;
                // A whole system exclusive message is sent as F0 and its bytes;
                // escaped pieces (F7) are left out.
                if (s == 0xF0 && n) {
                    events.push_back({tick, 0, (DWORD)song->sysex.size(), n + 1});
                    song->sysex.push_back(0xF0);
                    song->sysex.insert(song->sysex.end(), p + i, p + i + n);
                }
                i += n;
            } else if (s >= 0x80 && s < 0xF0) {
                status = s;
                ULONGLONG need = (s & 0xE0) == 0xC0 ? 1 : 2;
                if (need > len - i)
                    break;
                DWORD msg = s | ((DWORD)(p[i] & 0x7F) << 8);
                if (need == 2)
                    msg |= (DWORD)(p[i + 1] & 0x7F) << 16;
                events.push_back({tick, msg, 0, 0});
                i += need;
            } else {
                break;      // system common messages do not belong in a file
            }
            lastTick = std::max(lastTick, tick);
        }
    }
    // Ticks to microseconds, through the tempo map (in time order; changes
    // at one tick keep their file order).
    std::stable_sort(tempos.begin(), tempos.end(), [](const Tempo& a, const Tempo& c) { return a.tick < c.tick; });
    std::stable_sort(events.begin(), events.end(),
                     [](const TickEvent& a, const TickEvent& c) { return a.tick < c.tick; });
    size_t next = 0;
    double us = 0;
    ULONGLONG at = 0;
    DWORD tempo = 500000;
    auto time = [&](ULONGLONG tick) -> double {
        if (fps)
            return (double)tick * 1e6 / ((double)fps * perFrame);
        while (next < tempos.size() && tempos[next].tick < tick) {
            us += (double)(tempos[next].tick - at) * tempo / division;
            at = tempos[next].tick;
            tempo = tempos[next].usPerQuarter;
            ++next;
        }
        return us + (double)(tick - at) * tempo / division;
    };
    song->events.reserve(events.size());
    for (const TickEvent& e : events)
        song->events.push_back({(ULONGLONG)(time(e.tick) + 0.5), e.message, e.sysexAt, e.sysexSize});
    song->lengthUs = (ULONGLONG)(time(lastTick) + 0.5);
    return KEMMOVIE_OK;
}

KemMovieErr KemReadMidi(KemMovieRec* m)
{
    KemMidiSong song;
    KemMovieErr err = KemReadMidiSong(m->bytes, &song);
    if (err == KEMMOVIE_NOT_A_MOVIE)
        return err;
    m->container = KEM_MOVIE_MIDI;
    m->timeScale = 600;
    if (err != KEMMOVIE_OK)
        return err;
    KemTrack t;
    t.mediaType = KEM_MEDIA_MUSIC;
    t.timeScale = 1000;
    t.duration = (KemTimeValue)((song.lengthUs + 500) / 1000);
    KemDescription d;
    d.d.dataFormat = KEMMOVIE_FOURCC('m', 'i', 'd', 'i');
    t.descs.push_back(d);
    t.samples.push_back({0, (DWORD)std::min<ULONGLONG>(m->bytes.size, 0xFFFFFFFFull), 0, t.duration});
    m->tracks.push_back(t);
    return KEMMOVIE_OK;
}

namespace {

// Adds what a music track plays to a song.
void AddTrackSong(const KemMovieRec* m, const KemTrack* t, KemMidiSong* out)
{
    // The media: each sample a song, end to end.
    KemMidiSong media;
    std::vector<BYTE> scratch;
    for (const KemSample& s : t->samples) {
        const BYTE* p = KemSampleBytes(m, s, &scratch);
        KemMidiSong piece;
        if (!p || KemReadMidiSong(KemBytes{p, s.size}, &piece) != KEMMOVIE_OK)
            continue;
        ULONGLONG at = (ULONGLONG)KemScaleTime(s.start, 1000000, t->timeScale);
        for (KemMidiEvent e : piece.events) {
            e.us += at;
            e.sysexAt += (DWORD)media.sysex.size();
            media.events.push_back(e);
        }
        media.sysex.insert(media.sysex.end(), piece.sysex.begin(), piece.sysex.end());
        media.lengthUs = std::max(media.lengthUs, at + piece.lengthUs);
    }
    std::stable_sort(media.events.begin(), media.events.end(),
                     [](const KemMidiEvent& a, const KemMidiEvent& b) { return a.us < b.us; });
    DWORD base = (DWORD)out->sysex.size();
    out->sysex.insert(out->sysex.end(), media.sysex.begin(), media.sysex.end());
    if (t->edits.empty()) {
        for (KemMidiEvent e : media.events) {
            e.sysexAt += base;
            out->events.push_back(e);
        }
        out->lengthUs = std::max(out->lengthUs, media.lengthUs);
        return;
    }
    // Laid out along the edits.
    auto us = [&](KemTimeValue v) {
        return (ULONGLONG)std::max<KemTimeValue>(0, KemScaleTime(v, 1000000, t->timeScale));
    };
    for (const KemEdit& e : t->edits) {
        if (e.mediaTime < 0 || e.rate <= 0 || e.duration <= 0)
            continue;       // empty edits and dwells are silent
        ULONGLONG start = us(e.start), length = us(e.duration), from = us(e.mediaTime);
        double rate = (double)e.rate / KEM_FIXED_ONE;
        ULONGLONG to = from + (ULONGLONG)((double)length * rate);
        bool sounding[16][128] = {};
        for (const KemMidiEvent& ev : media.events) {
            if (ev.us >= to)
                break;
            DWORD kind = ev.message & 0xF0;
            bool note = kind == 0x80 || kind == 0x90;
            KemMidiEvent c = ev;
            c.sysexAt += base;
            if (ev.us < from) {
                if (note)
                    continue;
                c.us = start;
            } else {
                c.us = start + (ULONGLONG)((double)(ev.us - from) / rate);
                if (note) {
                    int ch = (int)(ev.message & 0x0F), key = (int)((ev.message >> 8) & 0x7F);
                    sounding[ch][key] = kind == 0x90 && ((ev.message >> 16) & 0x7F) > 0;
                }
            }
            out->events.push_back(c);
        }
        for (int ch = 0; ch < 16; ++ch)
            for (int key = 0; key < 128; ++key)
                if (sounding[ch][key])
                    out->events.push_back({start + length, (DWORD)(0x80 | ch) | ((DWORD)key << 8), 0, 0});
        out->lengthUs = std::max(out->lengthUs, start + length);
    }
}

} // namespace

KemMovieErr KemMovieSong(const KemMovieRec* m, KemMidiSong* out)
{
    *out = KemMidiSong();
    bool any = false;
    for (const KemTrack& t : m->tracks)
        if (t.mediaType == KEM_MEDIA_MUSIC && t.timeScale > 0) {
            AddTrackSong(m, &t, out);
            any = true;
        }
    if (!any)
        return KEMMOVIE_BAD_DATA;
    std::stable_sort(out->events.begin(), out->events.end(),
                     [](const KemMidiEvent& a, const KemMidiEvent& b) { return a.us < b.us; });
    return KEMMOVIE_OK;
}
