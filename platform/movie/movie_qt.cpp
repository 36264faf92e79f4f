// The QuickTime container: atoms of 32- or 64-bit sizes, 'moov' anywhere
// among the top-level atoms, tracks with their sample tables.
#include "movie_internal.h"
#include <algorithm>
#include <string.h>

namespace {

const DWORD kMoov = KEMMOVIE_FOURCC('m', 'o', 'o', 'v');

// One atom: its type and the range of its contents.
struct Atom {
    DWORD type;
    ULONGLONG body;     // first byte after the header
    ULONGLONG end;      // one past the last byte
};

// Reads the atom at pos inside [pos, limit). An atom that claims more than
// its parent holds is cut to the parent at the top level (a truncated file)
// and refused inside it.
bool NextAtom(const KemBytes& b, ULONGLONG pos, ULONGLONG limit, bool topLevel, Atom* a)
{
    if (pos >= limit || limit - pos < 8)
        return false;
    const BYTE* h = b.At(pos, 8);
    if (!h)
        return false;
    ULONGLONG size = KemBe32(h);
    a->type = KemBe32(h + 4);
    ULONGLONG header = 8;
    if (size == 1) {
        const BYTE* l = b.At(pos + 8, 8);
        if (!l || limit - pos < 16)
            return false;
        size = KemBe64(l);
        header = 16;
    } else if (size == 0) {
        size = limit - pos;
    }
    if (size < header)
        return false;
    if (size > limit - pos) {
        if (!topLevel)
            return false;
        size = limit - pos;
    }
    a->body = pos + header;
    a->end = pos + size;
    return true;
}

// The first child of a type inside parent.
bool FindChild(const KemBytes& b, const Atom& parent, DWORD type, Atom* out)
{
    Atom a;
    for (ULONGLONG p = parent.body; NextAtom(b, p, parent.end, false, &a); p = a.end)
        if (a.type == type) {
            *out = a;
            return true;
        }
    return false;
}

const BYTE* Body(const KemBytes& b, const Atom& a, ULONGLONG need)
{
    return a.end - a.body >= need ? b.At(a.body, need) : nullptr;
}

// A table of n entries of w bytes after the version, flags and count
// (header bytes in all); null when it does not fit the atom.
const BYTE* Table(const KemBytes& b, const Atom& a, ULONGLONG header, ULONGLONG w, DWORD* n)
{
    const BYTE* p = Body(b, a, header);
    if (!p)
        return nullptr;
    *n = KemBe32(p + header - 4);
    ULONGLONG room = a.end - a.body - header;
    if (w && *n > room / w)
        return nullptr;
    return b.At(a.body + header, (ULONGLONG)*n * w);
}

} // namespace

void KemReadSoundEntry(const BYTE* e, ULONGLONG len, KemDescription* d)
{
    if (len < 36)
        return;
    WORD version = (WORD)KemBe16(e + 16);
    d->d.channels = (short)KemBe16(e + 24);
    d->d.sampleSize = (short)KemBe16(e + 26);
    d->d.sampleRate = KemBe32(e + 32) >> 16;
    DWORD f = d->d.dataFormat;
    if (version == 1 && len >= 52) {
        DWORD framesPerPacket = KemBe32(e + 36);
        DWORD bytesPerFrame = KemBe32(e + 44);      // of one packet, all channels
        if (framesPerPacket && bytesPerFrame) {
            d->framesPerPacket = framesPerPacket;
            d->bytesPerPacket = bytesPerFrame;
        }
    } else if (version == 2 && len >= 72) {
        // Version 2 carries the rate as a double: rates above 65535 Hz.
        ULONGLONG bits = KemBe64(e + 40);
        double rate;
        memcpy(&rate, &bits, 8);
        if (rate > 0 && rate < 4.0e9)
            d->d.sampleRate = (DWORD)(rate + 0.5);
        d->d.channels = (short)KemBe32(e + 48);
        d->d.sampleSize = (short)KemBe32(e + 56);
        DWORD bytesPerPacket = KemBe32(e + 64), framesPerPacket = KemBe32(e + 68);
        if (bytesPerPacket && framesPerPacket) {
            d->bytesPerPacket = bytesPerPacket;
            d->framesPerPacket = framesPerPacket;
        }
    }
    if (f == KEMMOVIE_FOURCC('i', 'm', 'a', '4') && d->d.channels > 0) {
        d->framesPerPacket = 64;
        d->bytesPerPacket = 34u * (DWORD)d->d.channels;
        d->d.sampleSize = 16;
    } else if (f == KEMMOVIE_FOURCC('u', 'l', 'a', 'w') || f == KEMMOVIE_FOURCC('a', 'l', 'a', 'w')) {
        d->framesPerPacket = 1;
        d->bytesPerPacket = (DWORD)(d->d.channels > 0 ? d->d.channels : 1);
        d->d.sampleSize = 16;
    } else if (f == KEMMOVIE_FOURCC('t', 'w', 'o', 's') || f == KEMMOVIE_FOURCC('s', 'o', 'w', 't') ||
               f == KEMMOVIE_FOURCC('r', 'a', 'w', ' ') || f == KEMMOVIE_FOURCC('l', 'p', 'c', 'm')) {
        d->framesPerPacket = 1;
        d->bytesPerPacket = (DWORD)((d->d.sampleSize + 7) / 8) * (DWORD)(d->d.channels > 0 ? d->d.channels : 1);
        d->bigEndian = f == KEMMOVIE_FOURCC('t', 'w', 'o', 's');
    }
    if ((f >> 16) == (('m' << 8) | 's')) {
        d->d.formatTag = (WORD)(f & 0xFFFF);
        // Wave sound: its format sits in the description's 'wave' atom, in
        // an atom named as the description, bytes as Wave has them.
        ULONGLONG ext = version == 1 ? 52 : version == 2 ? 72 : 36;
        KemBytes desc{e, len};
        Atom whole{0, ext, len}, wave, fmt;
        if (ext < len && FindChild(desc, whole, KEMMOVIE_FOURCC('w', 'a', 'v', 'e'), &wave) &&
            FindChild(desc, wave, f, &fmt) && fmt.end - fmt.body >= sizeof(WAVEFORMATEX)) {
            const BYTE* w = e + fmt.body;
            ULONGLONG n = sizeof(WAVEFORMATEX) + KemLe16(w + 16);
            if (n > fmt.end - fmt.body)
                n = fmt.end - fmt.body;
            d->format.assign(w, w + n);
        }
    }
}

namespace {

void ReadVideoDescription(const BYTE* e, ULONGLONG len, KemDescription* d)
{
    if (len < 86)
        return;
    d->d.width = (LONG)KemBe16(e + 32);
    d->d.height = (LONG)KemBe16(e + 34);
    d->d.depth = (short)KemBe16(e + 82);
}

// The track's edit list ('edts'/'elst'), converted to the media's time
// scale and laid end to end. Rates are not read: every edit plays at 1.
std::vector<KemEdit> ReadEdits(const KemBytes& b, const Atom& trak, LONG movieScale, LONG mediaScale)
{
    std::vector<KemEdit> edits;
    Atom edts, a;
    if (!FindChild(b, trak, KEMMOVIE_FOURCC('e', 'd', 't', 's'), &edts) ||
        !FindChild(b, edts, KEMMOVIE_FOURCC('e', 'l', 's', 't'), &a))
        return edits;
    const BYTE* p = Body(b, a, 4);
    bool wide = p && p[0] == 1;
    ULONGLONG w = wide ? 20 : 12;
    DWORD n = 0;
    const BYTE* e = p ? Table(b, a, 8, w, &n) : nullptr;
    if (!e)
        return edits;
    const KemTimeValue kMax = 0x7FFFFFFFFFFFFFFFll;
    KemTimeValue at = 0;
    for (DWORD i = 0; i < n && at < kMax; ++i, e += w) {
        KemTimeValue length = wide ? (KemTimeValue)(KemBe64(e) & 0x7FFFFFFFFFFFFFFFull) : KemBe32(e);
        KemTimeValue media = wide ? (KemTimeValue)KemBe64(e + 8) : (LONG)KemBe32(e + 4);
        length = KemScaleTime(length, mediaScale, movieScale);
        // Rates below 0 (media played backwards) are taken as 1.
        KemFixed rate = (KemFixed)KemBe32(e + w - 4);
        edits.push_back({at, media < 0 ? -1 : media, length, rate < 0 ? KEM_FIXED_ONE : rate});
        at = length > kMax - at ? kMax : at + length;
    }
    return edits;
}

bool ReadTrack(KemMovieRec* m, const Atom& trak)
{
    const KemBytes& b = m->bytes;
    KemTrack t;
    Atom a, mdia, minf, stbl;
    if (FindChild(b, trak, KEMMOVIE_FOURCC('t', 'k', 'h', 'd'), &a)) {
        const BYTE* p = Body(b, a, 4);
        ULONGLONG at = p && p[0] == 1 ? 88 : 76;
        if (p && (p = Body(b, a, at + 8)) != nullptr) {
            t.width = (LONG)(KemBe32(p + at) >> 16);
            t.height = (LONG)(KemBe32(p + at + 4) >> 16);
            t.layer = (short)KemBe16(p + at - 44);
            t.volume = (short)KemBe16(p + at - 40);
            for (int i = 0; i < 9; ++i)
                t.matrix[i] = (LONG)KemBe32(p + at - 36 + 4 * i);
        }
    }
    if (!FindChild(b, trak, KEMMOVIE_FOURCC('m', 'd', 'i', 'a'), &mdia))
        return false;
    if (FindChild(b, mdia, KEMMOVIE_FOURCC('m', 'd', 'h', 'd'), &a)) {
        const BYTE* p = Body(b, a, 4);
        if (p && p[0] == 1 && (p = Body(b, a, 32)) != nullptr) {
            t.timeScale = (LONG)KemBe32(p + 20);
            t.duration = (KemTimeValue)(KemBe64(p + 24) & 0x7FFFFFFFFFFFFFFFull);
        } else if (p && (p = Body(b, a, 20)) != nullptr) {
            t.timeScale = (LONG)KemBe32(p + 12);
            t.duration = KemBe32(p + 16);
        }
    }
    if (t.timeScale <= 0)
        return false;
    if (FindChild(b, mdia, KEMMOVIE_FOURCC('h', 'd', 'l', 'r'), &a)) {
        const BYTE* p = Body(b, a, 12);
        if (p)
            t.mediaType = KemBe32(p + 8);
    }
    if (!FindChild(b, mdia, KEMMOVIE_FOURCC('m', 'i', 'n', 'f'), &minf) ||
        !FindChild(b, minf, KEMMOVIE_FOURCC('s', 't', 'b', 'l'), &stbl)) {
        m->tracks.push_back(t);
        return true;
    }
    // Sample descriptions.
    DWORD n = 0;
    if (FindChild(b, stbl, KEMMOVIE_FOURCC('s', 't', 's', 'd'), &a) && Table(b, a, 8, 0, &n)) {
        ULONGLONG p = a.body + 8;
        for (DWORD i = 0; i < n && p + 16 <= a.end; ++i) {
            const BYTE* e = b.At(p, 16);
            ULONGLONG len = e ? KemBe32(e) : 0;
            if (!e || len < 16 || len > a.end - p)
                break;
            e = b.At(p, len);
            KemDescription d;
            d.d.dataFormat = KemBe32(e + 4);
            d.entry.assign(e, e + len);
            if (t.mediaType == KEM_MEDIA_SOUND)
                KemReadSoundEntry(e, len, &d);
            else
                ReadVideoDescription(e, len, &d);
            t.descs.push_back(d);
            p += len;
        }
    }
    // Times (stts), chunks (stsc, stco or co64) and sizes (stsz).
    DWORD nStts = 0, nStsc = 0, nChunks = 0, nSizes = 0;
    const BYTE* stts = nullptr;
    const BYTE* stsc = nullptr;
    const BYTE* chunks = nullptr;
    const BYTE* sizes = nullptr;
    bool wide = false;
    DWORD fixedSize = 0;
    if (FindChild(b, stbl, KEMMOVIE_FOURCC('s', 't', 't', 's'), &a))
        stts = Table(b, a, 8, 8, &nStts);
    if (FindChild(b, stbl, KEMMOVIE_FOURCC('s', 't', 's', 'c'), &a))
        stsc = Table(b, a, 8, 12, &nStsc);
    if (FindChild(b, stbl, KEMMOVIE_FOURCC('s', 't', 'c', 'o'), &a))
        chunks = Table(b, a, 8, 4, &nChunks);
    else if (FindChild(b, stbl, KEMMOVIE_FOURCC('c', 'o', '6', '4'), &a)) {
        chunks = Table(b, a, 8, 8, &nChunks);
        wide = true;
    }
    if (FindChild(b, stbl, KEMMOVIE_FOURCC('s', 't', 's', 'z'), &a)) {
        const BYTE* p = Body(b, a, 12);
        if (p) {
            fixedSize = KemBe32(p + 4);
            nSizes = KemBe32(p + 8);
            if (!fixedSize) {
                sizes = Table(b, a, 12, 4, &nSizes);
                if (!sizes)
                    nSizes = 0;
            }
        }
    }
    if (!stts || !stsc || !chunks || !nStsc) {
        m->tracks.push_back(t);
        return true;
    }
    // The number of samples is what the time table counts; no more than the
    // size table holds, and no more than the bytes could possibly hold.
    ULONGLONG total = 0;
    for (DWORD i = 0; i < nStts; ++i)
        total += KemBe32(stts + 8 * i);
    if (!fixedSize && total > nSizes)
        total = nSizes;
    bool sound = t.mediaType == KEM_MEDIA_SOUND && !t.descs.empty() && t.descs[0].bytesPerPacket;
    const KemDescription* sd = sound ? &t.descs[0] : nullptr;
    // (sound counted in audio frames: as many as the bytes' packets hold)
    ULONGLONG most = sound ? (b.size / sd->bytesPerPacket + 1) * sd->framesPerPacket : b.size;
    if (total > most)
        total = most;
    // Walk chunks; a sound track keeps one sample per chunk.
    ULONGLONG sample = 0;
    DWORD sttsIndex = 0, sttsLeft = nStts ? KemBe32(stts) : 0;
    KemTimeValue time = 0;
    auto nextDelta = [&](DWORD* delta) -> bool {
        while (sttsLeft == 0) {
            if (++sttsIndex >= nStts)
                return false;
            sttsLeft = KemBe32(stts + 8 * sttsIndex);
        }
        --sttsLeft;
        *delta = KemBe32(stts + 8 * sttsIndex + 4);
        return true;
    };
    for (DWORD s = 0; s < nStsc && sample < total; ++s) {
        DWORD first = KemBe32(stsc + 12 * s), perChunk = KemBe32(stsc + 12 * s + 4);
        DWORD last = s + 1 < nStsc ? KemBe32(stsc + 12 * (s + 1)) - 1 : nChunks;
        if (first < 1 || first > nChunks || last > nChunks || last < first)
            break;
        for (DWORD c = first; c <= last && sample < total; ++c) {
            ULONGLONG off = wide ? KemBe64(chunks + 8 * (c - 1)) : KemBe32(chunks + 4 * (c - 1));
            if (sound) {
                // The chunk's audio frames, a run of the time table at a
                // time: the counts come from the file and may be huge.
                ULONGLONG frames = 0;
                for (ULONGLONG k = 0; k < perChunk && sample < total;) {
                    if (sttsLeft == 0) {
                        if (sttsIndex + 1 >= nStts)
                            break;
                        sttsLeft = KemBe32(stts + 8 * ++sttsIndex);
                        continue;
                    }
                    ULONGLONG run = std::min<ULONGLONG>(std::min<ULONGLONG>(perChunk - k, total - sample), sttsLeft);
                    frames += run * KemBe32(stts + 8 * sttsIndex + 4);
                    sttsLeft -= (DWORD)run;
                    k += run;
                    sample += run;
                }
                ULONGLONG packets = (frames + sd->framesPerPacket - 1) / sd->framesPerPacket;
                ULONGLONG bytes = packets * sd->bytesPerPacket;
                if (!b.Has(off, bytes) || bytes > 0xFFFFFFFFull)
                    continue;   // outside the file: dropped
                t.samples.push_back({off, (DWORD)bytes, time, (KemTimeValue)frames});
                time += (KemTimeValue)frames;
                continue;
            }
            for (DWORD k = 0; k < perChunk && sample < total; ++k, ++sample) {
                DWORD size = fixedSize ? fixedSize : KemBe32(sizes + 4 * sample);
                DWORD delta;
                if (!nextDelta(&delta)) {
                    sample = total;
                    break;
                }
                if (b.Has(off, size))
                    t.samples.push_back({off, size, time, delta});
                time += delta;
                off += size;
            }
        }
    }
    if (t.duration <= 0)
        t.duration = time;
    // MPEG audio stored without a Wave format: described by its first frame.
    for (KemDescription& d : t.descs)
        if (t.mediaType == KEM_MEDIA_SOUND && KemIsMpegSound(d) && d.format.size() < sizeof(WAVEFORMATEX) &&
            !t.samples.empty()) {
            KemDescription f;
            if (KemDescribeMpegAudio(b.At(t.samples[0].offset, 4), 4, &f))
                d.format.swap(f.format);
        }
    t.edits = ReadEdits(b, trak, m->timeScale, t.timeScale);
    if (!t.edits.empty()) {
        const KemEdit& last = t.edits.back();
        t.duration = last.duration > 0x7FFFFFFFFFFFFFFFll - last.start ? 0x7FFFFFFFFFFFFFFFll
                                                                      : last.start + last.duration;
        if (t.mediaType != KEM_MEDIA_SOUND && t.mediaType != KEM_MEDIA_MUSIC) {
            KemApplyVideoEdits(&t);
            t.edits.clear();
        }
    }
    m->tracks.push_back(t);
    return true;
}

void ReadUserData(KemMovieRec* m, const Atom& udta)
{
    const KemBytes& b = m->bytes;
    Atom a;
    for (ULONGLONG p = udta.body; NextAtom(b, p, udta.end, false, &a); p = a.end) {
        // '\xA9xyz' items: 16-bit length, 16-bit language, then the text.
        if ((a.type >> 24) != 0xA9)
            continue;
        const BYTE* h = Body(b, a, 4);
        if (!h)
            continue;
        ULONGLONG len = KemBe16(h);
        if (len > a.end - a.body - 4)
            len = a.end - a.body - 4;
        const BYTE* text = b.At(a.body + 4, len);
        if (text)
            m->userData.push_back({a.type, std::string((const char*)text, (size_t)len)});
    }
}

} // namespace

// Puts a video track's samples at their presentation times: each edit shows
// the samples that overlap its stretch of the media, cut to it and scaled
// by its rate (a dwell shows the sample at its media time throughout);
// samples in no edit are dropped, samples in several are repeated (at most
// four times the table in all), samples an edit's rate leaves no time are
// dropped.
void KemApplyVideoEdits(KemTrack* t)
{
    const KemTimeValue kMax = 0x7FFFFFFFFFFFFFFFll;
    std::vector<KemSample> out;
    size_t cap = t->samples.size() * 4 + 1024;
    for (const KemEdit& e : t->edits) {
        if (e.mediaTime < 0 || e.duration <= 0 || t->samples.empty() || out.size() >= cap)
            continue;
        if (e.rate == 0) {
            const KemSample& s = t->samples[KemSampleAt(*t, e.mediaTime)];
            KemSample c = s;
            c.start = e.start;
            c.duration = e.duration;
            out.push_back(c);
            continue;
        }
        KemTimeValue span = KemScaleTime(e.duration, e.rate, KEM_FIXED_ONE);
        KemTimeValue end = span > kMax - e.mediaTime ? kMax : e.mediaTime + span;
        // Media time to presentation time.
        auto shown = [&](KemTimeValue media) {
            KemTimeValue d = KemScaleTime(media - e.mediaTime, KEM_FIXED_ONE, e.rate);
            return d > e.duration ? e.start + e.duration : e.start + d;
        };
        for (size_t i = KemSampleAt(*t, e.mediaTime); i < t->samples.size() && out.size() < cap; ++i) {
            const KemSample& s = t->samples[i];
            if (s.start >= end)
                break;
            KemTimeValue from = s.start > e.mediaTime ? s.start : e.mediaTime;
            KemTimeValue to = s.duration > end - s.start ? end : s.start + s.duration;
            if (to <= from)
                continue;
            KemTimeValue a = shown(from), z = shown(to);
            if (z > a) {
                KemSample c = s;
                c.start = a;
                c.duration = z - a;
                out.push_back(c);
            }
        }
    }
    t->samples.swap(out);
}


bool KemLooksLikeQuickTime(const KemBytes& b)
{
    Atom a;
    if (!NextAtom(b, 0, b.size, true, &a))
        return false;
    static const DWORD known[] = {
        kMoov, KEMMOVIE_FOURCC('m', 'd', 'a', 't'), KEMMOVIE_FOURCC('f', 't', 'y', 'p'),
        KEMMOVIE_FOURCC('w', 'i', 'd', 'e'), KEMMOVIE_FOURCC('f', 'r', 'e', 'e'),
        KEMMOVIE_FOURCC('s', 'k', 'i', 'p'), KEMMOVIE_FOURCC('p', 'n', 'o', 't'),
    };
    for (DWORD k : known)
        if (a.type == k)
            return true;
    return false;
}

KemMovieErr KemReadQuickTime(KemMovieRec* m)
{
    const KemBytes& b = m->bytes;
    Atom a, moov;
    bool found = false;
    for (ULONGLONG p = 0; NextAtom(b, p, b.size, true, &a); p = a.end)
        if (a.type == kMoov) {
            moov = a;
            found = true;
            break;
        }
    if (!found)
        return KEMMOVIE_BAD_DATA;
    m->container = KEM_MOVIE_QUICKTIME;
    if (FindChild(b, moov, KEMMOVIE_FOURCC('m', 'v', 'h', 'd'), &a)) {
        const BYTE* p = Body(b, a, 4);
        if (p && p[0] == 1 && (p = Body(b, a, 32)) != nullptr) {
            m->creationTime = KemBe64(p + 4);
            m->timeScale = (LONG)KemBe32(p + 20);
            m->duration = (KemTimeValue)(KemBe64(p + 24) & 0x7FFFFFFFFFFFFFFFull);
            if ((p = Body(b, a, 84)) != nullptr)
                for (int i = 0; i < 9; ++i)
                    m->matrix[i] = (LONG)KemBe32(p + 48 + 4 * i);
        } else if (p && (p = Body(b, a, 20)) != nullptr) {
            m->creationTime = KemBe32(p + 4);
            m->timeScale = (LONG)KemBe32(p + 12);
            m->duration = KemBe32(p + 16);
            if ((p = Body(b, a, 72)) != nullptr)
                for (int i = 0; i < 9; ++i)
                    m->matrix[i] = (LONG)KemBe32(p + 36 + 4 * i);
        }
    }
    if (m->timeScale <= 0)
        return KEMMOVIE_BAD_DATA;
    for (ULONGLONG p = moov.body; NextAtom(b, p, moov.end, false, &a); p = a.end) {
        if (a.type == KEMMOVIE_FOURCC('t', 'r', 'a', 'k'))
            ReadTrack(m, a);
        else if (a.type == KEMMOVIE_FOURCC('u', 'd', 't', 'a'))
            ReadUserData(m, a);
    }
    return KEMMOVIE_OK;
}
