// RIFF files: AVI (streams, the 'movi' list and its 'idx1' index) and Wave.
#include "movie_internal.h"
#include <mmreg.h>
#include <functional>
#include <string.h>

namespace {

struct Chunk {
    DWORD id;
    ULONGLONG body;
    ULONGLONG size;     // bytes of the body, cut to what the file holds
    ULONGLONG next;     // the following chunk (bodies are padded to even sizes)
};

bool NextChunk(const KemBytes& b, ULONGLONG pos, ULONGLONG limit, Chunk* c)
{
    if (pos >= limit || limit - pos < 8)
        return false;
    const BYTE* h = b.At(pos, 8);
    if (!h)
        return false;
    c->id = KemFourccLe(h);
    c->body = pos + 8;
    c->size = KemLe32(h + 4);
    if (c->size > limit - c->body)
        c->size = limit - c->body;
    c->next = c->body + c->size + (c->size & 1);
    return true;
}

const DWORD kList = KEMMOVIE_FOURCC('L', 'I', 'S', 'T');

// A Wave format as a sound description.
void DescribeWaveFormat(const BYTE* f, ULONGLONG len, KemDescription* d)
{
    WORD tag = (WORD)KemLe16(f);
    d->format.assign(f, f + len);
    if (len < sizeof(WAVEFORMATEX)) {
        d->format.resize(sizeof(WAVEFORMATEX), 0);
        ((WAVEFORMATEX*)d->format.data())->cbSize = 0;
    } else {
        WAVEFORMATEX* w = (WAVEFORMATEX*)d->format.data();
        if (w->cbSize > len - sizeof(WAVEFORMATEX))
            w->cbSize = (WORD)(len - sizeof(WAVEFORMATEX));
    }
    WORD bits = (WORD)KemLe16(f + 14);
    if (tag == WAVE_FORMAT_EXTENSIBLE && len >= 26)
        tag = (WORD)KemLe16(f + 24);
    d->d.formatTag = tag;
    d->d.channels = (short)KemLe16(f + 2);
    d->d.sampleRate = KemLe32(f + 4);
    WORD align = (WORD)KemLe16(f + 12);
    if (tag == WAVE_FORMAT_PCM) {
        d->d.dataFormat = bits <= 8 ? KEMMOVIE_FOURCC('r', 'a', 'w', ' ') : KEMMOVIE_FOURCC('s', 'o', 'w', 't');
        d->d.sampleSize = (short)bits;
        d->bytesPerPacket = align;
        d->framesPerPacket = 1;
    } else {
        d->d.dataFormat = KEM_SOUND_MS(tag);
        d->d.sampleSize = 16;
        if (tag == WAVE_FORMAT_MULAW || tag == WAVE_FORMAT_ALAW) {
            d->bytesPerPacket = align;
            d->framesPerPacket = 1;
        } else if ((tag == WAVE_FORMAT_ADPCM || tag == WAVE_FORMAT_IMA_ADPCM) && len >= 20 && align) {
            d->bytesPerPacket = align;
            d->framesPerPacket = KemLe16(f + 18);
        }
    }
}

// Frames of sound in a stream of bytes of that description; 0 when unknown.
ULONGLONG FramesIn(const KemDescription& d, ULONGLONG bytes)
{
    if (!d.bytesPerPacket || !d.framesPerPacket)
        return 0;
    return bytes / d.bytesPerPacket * d.framesPerPacket;
}

void ReadInfo(KemMovieRec* m, const Chunk& list)
{
    Chunk c;
    for (ULONGLONG p = list.body + 4; NextChunk(m->bytes, p, list.body + list.size, &c); p = c.next) {
        const BYTE* t = m->bytes.At(c.body, c.size);
        if (!t)
            break;
        size_t n = (size_t)c.size;
        while (n && t[n - 1] == 0)
            --n;
        m->userData.push_back({c.id, std::string((const char*)t, n)});
        if (c.id == KEMMOVIE_FOURCC('I', 'C', 'M', 'T'))   // the comment is also the information item
            m->userData.push_back({KEMMOVIE_FOURCC(0xA9, 'i', 'n', 'f'), std::string((const char*)t, n)});
    }
}

struct Stream {
    DWORD type = 0;         // 'vids', 'auds'
    DWORD handler = 0;
    DWORD scale = 0, rate = 0, length = 0, sampleSize = 0;
    std::vector<BYTE> format;
    Chunk indx{};           // OpenDML super index; size 0 when none
};

// A movie list's body: from its 'movi' tag to its end.
struct MovieList {
    ULONGLONG begin;
    ULONGLONG end;
};

const DWORD kIndexOfIndexes = 0;
const DWORD kIndexOfChunks = 1;

// The chunks of stream s that an OpenDML super index finds through its
// standard indexes ('ix##'), in order, through add(offset, size). Every
// standard index must lie in the file and say what it is; each chunk it
// names must lie inside a movie list behind a header of this stream at
// least as large. False when the index cannot be used as a whole.
bool ReadOdmlIndex(const KemBytes& b, const Chunk& indx, size_t s, const std::vector<MovieList>& lists,
                   const std::function<void(ULONGLONG, ULONGLONG)>& add)
{
    const BYTE* h = b.At(indx.body, 24);
    if (!h || indx.size < 24 || KemLe16(h) != 4 || h[3] != kIndexOfIndexes)
        return false;
    ULONGLONG n = KemLe32(h + 4);
    if (n == 0 || n > (indx.size - 24) / 16)
        return false;
    size_t found = 0;
    // Each chunk takes 8 bytes of the file at least: more entries than that
    // (standard indexes named again and again) are not read.
    ULONGLONG budget = b.size / 8 + 16;
    for (ULONGLONG i = 0; i < n; ++i) {
        const BYTE* e = b.At(indx.body + 24 + i * 16, 16);
        if (!e)
            return false;
        ULONGLONG at = ((ULONGLONG)KemLe32(e + 4) << 32) | KemLe32(e);
        const BYTE* ix = b.At(at, 32);
        if (!ix || !b.Has(at, 8 + (ULONGLONG)KemLe32(ix + 4)))
            return false;
        ULONGLONG size = KemLe32(ix + 4);
        DWORD longs = KemLe16(ix + 8);
        ULONGLONG entries = KemLe32(ix + 12);
        if (size < 24 || ix[11] != kIndexOfChunks || longs < 2 || entries > (size - 24) / (longs * 4ull) ||
            entries > budget)
            return false;
        budget -= entries;
        ULONGLONG base = ((ULONGLONG)KemLe32(ix + 24) << 32) | KemLe32(ix + 20);
        for (ULONGLONG k = 0; k < entries; ++k) {
            const BYTE* c = b.At(at + 32 + k * longs * 4, 8);
            ULONGLONG rel = KemLe32(c), bytes = KemLe32(c + 4) & 0x7FFFFFFF;     // the top bit: not a key frame
            if (base > ~0ull - rel || base + rel < 8)
                continue;
            ULONGLONG off = base + rel;
            bool inside = false;
            for (const MovieList& l : lists)
                inside = inside || (off - 8 >= l.begin + 4 && off <= l.end && bytes <= l.end - off);
            const BYTE* head = inside ? b.At(off - 8, 8) : nullptr;
            if (!head || head[0] < '0' || head[0] > '9' || head[1] < '0' || head[1] > '9' ||
                (size_t)((head[0] - '0') * 10 + (head[1] - '0')) != s || KemLe32(head + 4) < bytes)
                continue;
            add(off, bytes);
            ++found;
        }
    }
    return found > 0;
}

// The tracks' durations: from their samples, or their headers.
KemMovieErr FinishAvi(KemMovieRec* m, const std::vector<Stream>& streams, const std::vector<int>& trackOf,
                      bool extended)
{
    for (size_t i = 0; i < streams.size(); ++i) {
        if (trackOf[i] < 0)
            continue;
        KemTrack& t = m->tracks[(size_t)trackOf[i]];
        const Stream& st = streams[i];
        KemTimeValue fromSamples = t.samples.empty() ? 0 : t.samples.back().start + t.samples.back().duration;
        KemTimeValue fromHeader = t.mediaType == KEM_MEDIA_VIDEO ? (KemTimeValue)st.length * st.scale
                                                                 : KemScaleTime((KemTimeValue)st.length * st.scale, t.timeScale, st.rate);
        // The header's length leaves out the padding of a last compressed
        // block; in OpenDML files it may count the first RIFF only.
        t.duration = fromSamples && (!fromHeader || fromSamples < fromHeader || extended) ? fromSamples : fromHeader;
    }
    return KEMMOVIE_OK;
}

} // namespace

KemMovieErr KemReadAvi(KemMovieRec* m)
{
    const KemBytes& b = m->bytes;
    const BYTE* h = b.At(0, 12);
    if (!h || memcmp(h, "RIFF", 4) != 0 || memcmp(h + 8, "AVI ", 4) != 0)
        return KEMMOVIE_NOT_A_MOVIE;
    m->container = KEM_MOVIE_AVI;
    m->timeScale = 600;
    ULONGLONG end = 8 + (ULONGLONG)KemLe32(h + 4);
    if (end > b.size)
        end = b.size;
    std::vector<Stream> streams;
    ULONGLONG movi = 0, moviEnd = 0;
    Chunk idx1{};
    bool haveIndex = false;
    Chunk c;
    for (ULONGLONG p = 12; NextChunk(b, p, end, &c); p = c.next) {
        const BYTE* kind = c.id == kList ? b.At(c.body, 4) : nullptr;
        if (kind && memcmp(kind, "hdrl", 4) == 0) {
            Chunk s;
            for (ULONGLONG q = c.body + 4; NextChunk(b, q, c.body + c.size, &s); q = s.next) {
                const BYTE* sk = s.id == kList ? b.At(s.body, 4) : nullptr;
                if (!sk || memcmp(sk, "strl", 4) != 0)
                    continue;
                Stream st;
                Chunk e;
                for (ULONGLONG r = s.body + 4; NextChunk(b, r, s.body + s.size, &e); r = e.next) {
                    const BYTE* d = b.At(e.body, e.size);
                    if (!d)
                        break;
                    if (e.id == KEMMOVIE_FOURCC('s', 't', 'r', 'h') && e.size >= 48) {
                        st.type = KemFourccLe(d);
                        st.handler = KemFourccLe(d + 4);
                        st.scale = KemLe32(d + 20);
                        st.rate = KemLe32(d + 24);
                        st.length = KemLe32(d + 32);
                        st.sampleSize = KemLe32(d + 44);
                    } else if (e.id == KEMMOVIE_FOURCC('s', 't', 'r', 'f')) {
                        st.format.assign(d, d + (size_t)e.size);
                    } else if (e.id == KEMMOVIE_FOURCC('i', 'n', 'd', 'x')) {
                        st.indx = e;
                    }
                }
                streams.push_back(st);
            }
        } else if (kind && memcmp(kind, "movi", 4) == 0) {
            movi = c.body;
            moviEnd = c.body + c.size;
        } else if (kind && memcmp(kind, "INFO", 4) == 0) {
            ReadInfo(m, c);
        } else if (c.id == KEMMOVIE_FOURCC('i', 'd', 'x', '1')) {
            idx1 = c;
            haveIndex = true;
        }
    }
    if (streams.empty() || !movi)
        return KEMMOVIE_BAD_DATA;

    // Tracks of the streams that have a usable header and format.
    std::vector<int> trackOf(streams.size(), -1);
    for (size_t i = 0; i < streams.size(); ++i) {
        const Stream& st = streams[i];
        KemTrack t;
        KemDescription d;
        if (st.type == KEMMOVIE_FOURCC('v', 'i', 'd', 's') && st.format.size() >= 40 && st.scale && st.rate) {
            const BYTE* f = st.format.data();
            t.mediaType = KEM_MEDIA_VIDEO;
            t.timeScale = st.rate <= 0x7FFFFFFF ? (LONG)st.rate : 0;
            LONG w = (LONG)KemLe32(f + 4), hh = (LONG)KemLe32(f + 8);
            DWORD comp = KemFourccLe(f + 16);
            d.d.width = w;
            d.d.height = hh < 0 ? -hh : hh;
            d.bottomUp = hh > 0;
            d.d.depth = (short)KemLe16(f + 14);
            d.d.dataFormat = (comp == 0 || comp == KEMMOVIE_FOURCC('D', 'I', 'B', ' ')) ? KEMMOVIE_FOURCC('r', 'a', 'w', ' ') : comp;
            d.format = st.format;
            t.width = d.d.width;
            t.height = d.d.height;
        } else if (st.type == KEMMOVIE_FOURCC('a', 'u', 'd', 's') && st.format.size() >= 16) {
            t.mediaType = KEM_MEDIA_SOUND;
            DescribeWaveFormat(st.format.data(), st.format.size(), &d);
            t.timeScale = d.d.sampleRate && d.d.sampleRate <= 0x7FFFFFFF ? (LONG)d.d.sampleRate : 0;
        }
        if (!t.mediaType || t.timeScale <= 0)
            continue;
        t.descs.push_back(d);
        trackOf[i] = (int)m->tracks.size();
        m->tracks.push_back(t);
    }

    // The samples: from the index when it points into the movie list, else
    // by walking the list. Every entry is checked against the bytes.
    auto addTo = [&](size_t s, ULONGLONG off, ULONGLONG size) {
        if (s >= trackOf.size() || trackOf[s] < 0 || !b.Has(off, size) || size > 0xFFFFFFFFull)
            return;
        KemTrack& t = m->tracks[(size_t)trackOf[s]];
        const Stream& st = streams[s];
        KemTimeValue start = t.samples.empty() ? 0 : t.samples.back().start + t.samples.back().duration;
        KemTimeValue dur;
        if (t.mediaType == KEM_MEDIA_VIDEO) {
            dur = st.scale;
        } else {
            dur = (KemTimeValue)FramesIn(t.descs[0], size);
            if (!dur && st.sampleSize == 0 && st.scale && st.rate)   // one packet a chunk (MP3 and the like)
                dur = KemScaleTime(st.scale, t.timeScale, st.rate);
        }
        t.samples.push_back({off, (DWORD)size, start, dur});
    };
    auto add = [&](DWORD id, ULONGLONG off, ULONGLONG size) {
        char c0 = (char)(id >> 24), c1 = (char)(id >> 16);
        if (c0 >= '0' && c0 <= '9' && c1 >= '0' && c1 <= '9')
            addTo((size_t)((c0 - '0') * 10 + (c1 - '0')), off, size);
    };

    // Past 1 GB (OpenDML) the movie goes on in 'AVIX' RIFFs after the first,
    // each with a movie list.
    std::vector<MovieList> lists = {{movi, moviEnd}};
    ULONGLONG riffs = 0;
    for (ULONGLONG p = end + (end & 1); p < b.size && riffs++ < 100000 && NextChunk(b, p, b.size, &c); p = c.next) {
        const BYTE* form = c.id == KEMMOVIE_FOURCC('R', 'I', 'F', 'F') ? b.At(c.body, 4) : nullptr;
        if (!form || memcmp(form, "AVIX", 4) != 0)
            continue;
        Chunk l;
        for (ULONGLONG q = c.body + 4; NextChunk(b, q, c.body + c.size, &l); q = l.next) {
            const BYTE* kind = l.id == kList ? b.At(l.body, 4) : nullptr;
            if (kind && memcmp(kind, "movi", 4) == 0)
                lists.push_back({l.body, l.body + l.size});
        }
    }
    const bool extended = lists.size() > 1;

    // The OpenDML indexes when every stream read has one that can be used;
    // else the 'idx1' index of the first RIFF or a walk of its movie list,
    // and walks of the others.
    bool odml = false;
    for (size_t i = 0; i < streams.size(); ++i) {
        if (trackOf[i] < 0)
            continue;
        odml = streams[i].indx.size > 0 &&
               ReadOdmlIndex(b, streams[i].indx, i, lists, [&](ULONGLONG off, ULONGLONG size) { addTo(i, off, size); });
        if (!odml)
            break;
    }
    if (odml)
        return FinishAvi(m, streams, trackOf, extended);
    for (KemTrack& t : m->tracks)
        t.samples.clear();

    bool indexed = false;
    if (haveIndex) {
        ULONGLONG n = idx1.size / 16;
        const BYTE* e = b.At(idx1.body, n * 16);
        // Offsets count from the 'movi' tag, or (some writers) from the file's start.
        ULONGLONG base = movi;
        if (e && n && KemLe32(e + 8) >= movi)
            base = 0;
        for (ULONGLONG i = 0; e && i < n; ++i, e += 16) {
            ULONGLONG off = base + KemLe32(e + 8) + 8;
            ULONGLONG size = KemLe32(e + 12);
            DWORD id = KemFourccLe(e);
            if (off < movi || off > moviEnd || size > moviEnd - off)
                continue;
            if (id == kList)
                continue;
            add(id, off, size);
            indexed = true;
        }
    }
    // A walk takes the chunks in file order, also inside nested lists
    // ('rec ' groups), at most four deep.
    ULONGLONG guard = 0;
    std::function<void(ULONGLONG, ULONGLONG, int)> walk = [&](ULONGLONG from, ULONGLONG to, int depth) {
        Chunk k;
        for (ULONGLONG p = from; guard++ < 10000000 && NextChunk(b, p, to, &k); p = k.next) {
            if (k.id != kList)
                add(k.id, k.body, k.size);
            else if (depth < 4)
                walk(k.body + 4, k.body + k.size, depth + 1);
        }
    };
    if (!indexed)
        walk(movi + 4, moviEnd, 0);
    for (size_t i = 1; i < lists.size(); ++i)
        walk(lists[i].begin + 4, lists[i].end, 0);
    return FinishAvi(m, streams, trackOf, extended);
}

KemMovieErr KemReadWave(KemMovieRec* m)
{
    const KemBytes& b = m->bytes;
    const BYTE* h = b.At(0, 12);
    if (!h || memcmp(h, "RIFF", 4) != 0 || memcmp(h + 8, "WAVE", 4) != 0)
        return KEMMOVIE_NOT_A_MOVIE;
    m->container = KEM_MOVIE_WAVE;
    m->timeScale = 600;
    ULONGLONG end = 8 + (ULONGLONG)KemLe32(h + 4);
    if (end > b.size || end < 12)
        end = b.size;
    KemTrack t;
    t.mediaType = KEM_MEDIA_SOUND;
    KemDescription d;
    bool haveFormat = false;
    ULONGLONG factFrames = 0, dataOff = 0, dataSize = 0;
    bool haveData = false;
    Chunk c;
    for (ULONGLONG p = 12; NextChunk(b, p, end, &c); p = c.next) {
        const BYTE* body = b.At(c.body, c.size);
        if (!body)
            break;
        if (c.id == KEMMOVIE_FOURCC('f', 'm', 't', ' ') && c.size >= 16 && !haveFormat) {
            DescribeWaveFormat(body, c.size, &d);
            haveFormat = true;
        } else if (c.id == KEMMOVIE_FOURCC('f', 'a', 'c', 't') && c.size >= 4) {
            factFrames = KemLe32(body);
        } else if (c.id == KEMMOVIE_FOURCC('d', 'a', 't', 'a') && !haveData) {
            dataOff = c.body;
            dataSize = c.size;
            haveData = true;
        } else if (c.id == kList && c.size >= 4 && memcmp(body, "INFO", 4) == 0) {
            ReadInfo(m, c);
        }
    }
    if (!haveFormat || !haveData || !d.d.sampleRate || d.d.sampleRate > 0x7FFFFFFF)
        return KEMMOVIE_BAD_DATA;
    t.timeScale = (LONG)d.d.sampleRate;
    KemFillMpegFormat(b, dataOff, &d.format);
    ULONGLONG frames = FramesIn(d, dataSize);
    if (d.d.formatTag != WAVE_FORMAT_PCM && factFrames && (frames == 0 || factFrames < frames))
        frames = factFrames;
    if (!frames) {
        DWORD avg = d.format.size() >= 12 ? KemLe32(d.format.data() + 8) : 0;
        if (avg)
            frames = (ULONGLONG)KemScaleTime((KemTimeValue)dataSize, d.d.sampleRate, avg);
    }
    t.descs.push_back(d);
    // MPEG audio: a sample a frame, as its own files have them.
    if (KemIsMpegSound(d)) {
        KemTimeValue held = KemMpegFrameSamples(b, dataOff, dataOff + dataSize, &t.samples);
        if (held > 0) {
            // (the fact chunk, when shorter, names the length; every frame
            // is still decoded, as other readers do)
            t.duration = factFrames && (KemTimeValue)factFrames < held ? (KemTimeValue)factFrames : held;
            m->tracks.push_back(t);
            return KEMMOVIE_OK;
        }
    }
    // One sample per block of about a second, whole packets each.
    ULONGLONG packet = d.bytesPerPacket ? d.bytesPerPacket : 1;
    ULONGLONG step = packet * ((d.d.sampleRate / (d.framesPerPacket ? d.framesPerPacket : 1)) + 1);
    if (!d.bytesPerPacket)
        step = dataSize ? dataSize : 1;
    KemTimeValue time = 0;
    for (ULONGLONG off = 0; off < dataSize; off += step) {
        ULONGLONG n = dataSize - off < step ? dataSize - off : step;
        KemTimeValue dur = d.bytesPerPacket ? (KemTimeValue)FramesIn(d, n) : (KemTimeValue)frames;
        if (time + dur > (KemTimeValue)frames)
            dur = (KemTimeValue)frames - time;
        t.samples.push_back({dataOff + off, (DWORD)n, time, dur});
        time += dur;
    }
    t.duration = (KemTimeValue)frames;
    m->tracks.push_back(t);
    return KEMMOVIE_OK;
}
