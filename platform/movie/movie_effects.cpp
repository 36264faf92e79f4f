// Effect tracks: a video track whose one sample is an effect description
// ('cmme', 'cmse' or another one-source effect) and whose 'ssrc' reference
// names the track it changes. Frames of the source track are shown with
// the effect wherever the effect track has media; a written movie carries
// the effect in the pictures of its video track instead (no effect track
// in the file), so that every reader shows it.
#include "atoms.h"
#include "effects_internal.h"
#include "movie_internal.h"
#include <algorithm>
#include <memory>

namespace {

// Finds the effect that covers a source track at a given time and renders it into the decoded
// frame. KemShownFrameAt picks the sample for a movie time and adds the movie's turn, while
// KemBakeEffects runs KemShownFrame over the samples of a changed track and compresses the results
// into a new movie. Source tracks are matched by their position in the movie's track vector, so a
// track passed in must be an element of that vector, not a copy. The input map functions store and
// return a track's atom bytes, which no rendering here reads.
const DWORD kSourceRef = KEMMOVIE_FOURCC('s', 's', 'r', 'c');
const LONG kBakeQuality = 768;          // JPEG quality 90

bool IsEffectTrack(const KemTrack& t)
{
    // The empty test must come first, since only the first description decides and descs[0] needs
    // one.
    return t.mediaType == KEM_MEDIA_VIDEO && !t.descs.empty() && KemIsEffectFormat(t.descs[0].d.dataFormat);
}

// The effect track sources track index src at movie time tm: its settings.
bool EffectAt(const KemMovieRec* m, size_t src, KemTimeValue tm, KemEffectSettings* s, KemMovieErr* err)
{
    // Track order decides: the first effect track that names src and covers tm supplies the
    // settings, and later ones are not looked at.
    for (const KemTrack& e : m->tracks) {
        if (!IsEffectTrack(e) || e.samples.empty())
            continue;
        auto ref = std::find_if(e.refs.begin(), e.refs.end(), [](const KemTrackRef& r) { return r.type == kSourceRef; });
        if (ref == e.refs.end() || ref->track != src)
            continue;
        // The target scale comes before the source scale: tm 1200 in a movie of scale 600 becomes
        // 60 for an effect track of scale 30.
        KemTimeValue mt = KemScaleTime(tm, e.timeScale, m->timeScale);
        const KemSample& last = e.samples.back();
        // The end is exclusive: media from 0 lasting 90 covers 89 but not 90.
        if (mt < e.samples.front().start || mt >= last.start + last.duration)
            continue;
        const KemSample& sample = e.samples[KemSampleAt(e, mt)];
        // Has to outlive p, which may point into it until the settings are read.
        std::vector<BYTE> scratch;
        const BYTE* p = KemSampleBytes(m, sample, &scratch);
        if (!p || sample.desc >= e.descs.size()) {
            *err = KEMMOVIE_DATA_UNREADABLE;
            return false;
        }
        *err = KemReadEffectSettings(e.descs[sample.desc].d.dataFormat, p, sample.size, s);
        return *err == KEMMOVIE_OK;
    }
    *err = KEMMOVIE_OK;
    // False with KEMMOVIE_OK means no effect applies; KemShownFrame passes that err on, so the
    // plain frame counts as success.
    return false;
}

}  // namespace

bool KemHasEffectTracks(const KemMovieRec* m)
{
    return std::any_of(m->tracks.begin(), m->tracks.end(), IsEffectTrack);
}

KemMovieErr KemShownFrame(const KemMovieRec* m, const KemTrack& t, size_t sample, KemPicture* out)
{
    KemMovieErr err = KemDecodeFrame(m, t, sample, out);
    if (err != KEMMOVIE_OK || !KemHasEffectTracks(m))
        return err;
    KemEffectSettings s;
    // The sample's start stands for the whole frame, so an effect beginning midway through a frame
    // first shows on the next one.
    KemTimeValue tm = KemScaleTime(t.samples[sample].start, m->timeScale, t.timeScale);
    // The subtraction recovers the track's index, valid only while t lies inside m->tracks.
    if (!EffectAt(m, (size_t)(&t - m->tracks.data()), tm, &s, &err))
        return err;
    // Source and destination are the same pixels, so the effect replaces the frame in place; rows
    // are packed, 1280 bytes for a width of 320.
    KemPixels px{out->bgra.data(), out->width, out->height, (ptrdiff_t)out->width * 4};
    return KemRenderOneSource(s, px, px);
}

KemMovieErr KemShownFrameAt(const KemMovieRec* m, KemTimeValue time, KemPicture* out)
{
    const KemTrack* v = KemVideoTrack(m);
    if (!v)
        return KEMMOVIE_NO_PICTURE;
    // Times before the movie's start show the frame at 0.
    KemTimeValue mt = KemScaleTime(time < 0 ? 0 : time, v->timeScale, m->timeScale);
    KemMovieErr err = KemShownFrame(m, *v, KemSampleAt(*v, mt), out);
    // Turned last, so the effect works on the picture as stored.
    if (err == KEMMOVIE_OK)
        KemTurnPicture(out, m->turn);
    return err;
}

// A new movie showing what m shows with its effects in the pictures: every
// video track that an effect track changes is decoded frame by frame,
// changed and compressed anew; other tracks are copied; effect tracks are
// left out.
KemMovieErr KemBakeEffects(KemMovieRec* m, KemMovie* out)
{
    *out = nullptr;
    KemMovie baked = nullptr;
    KemMovieErr err = KemNewMovie(m->timeScale, &baked);
    if (err != KEMMOVIE_OK)
        return err;
    // Disposes of the half-built movie on each early return below; only the release at the end
    // hands it to the caller.
    std::unique_ptr<KemMovieRec, void (*)(KemMovieRec*)> hold(baked, KemDisposeMovie);
    baked->creationTime = m->creationTime;
    std::copy(m->matrix, m->matrix + 9, baked->matrix);
    baked->userData = m->userData;
    baked->rawUserData = m->rawUserData;

    // Indexed like m->tracks; references past its end are ignored.
    std::vector<bool> changed(m->tracks.size(), false);
    for (const KemTrack& e : m->tracks)
        if (IsEffectTrack(e))
            for (const KemTrackRef& r : e.refs)
                if (r.type == kSourceRef && r.track < changed.size())
                    changed[r.track] = true;

    for (size_t i = 0; i < m->tracks.size(); i++) {
        const KemTrack& t = m->tracks[i];
        // Skipped tracks shift the numbering: with an effect track at index 0, the video at index
        // 1 becomes track 1 of the new movie, hence nt rather than i + 1.
        if (IsEffectTrack(t) || !t.mediaType)
            continue;
        LONG nt = 0;
        if ((err = KemNewMovieTrack(baked, t.width, t.height, t.volume, &nt)) != KEMMOVIE_OK ||
            (err = KemNewTrackMedia(baked, nt, t.mediaType, t.timeScale)) != KEMMOVIE_OK)
            return err;
        KemTrack& bt = baked->tracks[(size_t)nt - 1];
        bt.layer = t.layer;
        std::copy(t.matrix, t.matrix + 9, bt.matrix);
        if (!changed[i] || t.mediaType != KEM_MEDIA_VIDEO || t.samples.empty()) {
            if (m->duration > 0 &&
                (err = KemInsertTrackSegment(m, (LONG)i + 1, 0, m->duration, baked, nt, 0)) != KEMMOVIE_OK)
                return err;
            continue;
        }
        // the changed pictures, each lasting until the next one
        KemGWorld world = nullptr;
        std::vector<BYTE> jpeg;
        KemTimeValue total = 0;
        // Failures in this loop break instead of returning, so that the world is disposed of
        // before err is checked.
        for (size_t j = 0; j < t.samples.size(); j++) {
            KemPicture pic;
            if ((err = KemShownFrame(m, t, j, &pic)) != KEMMOVIE_OK)
                break;
            RECT r = {0, 0, pic.width, pic.height};
            RECT have = {0, 0, 0, 0};
            if (world)
                KemGetGWorldBounds(world, &have);
            // One world serves all pictures of equal size and is replaced only when the size
            // changes.
            if (!world || !EqualRect(&r, &have)) {
                KemDisposeGWorld(world);
                // Cleared so that a failed KemNewGWorld cannot leave a disposed world to be
                // disposed of again after the loop.
                world = nullptr;
                if ((err = KemNewGWorld(&world, &r)) != KEMMOVIE_OK)
                    break;
            }
            LONG rowBytes = 0;
            BYTE* bits = KemGetGWorldPixels(world, &rowBytes);
            // Copied row by row because the world's rows may be longer than width * 4.
            for (LONG y = 0; y < pic.height; y++)
                memcpy(bits + (size_t)y * rowBytes, pic.bgra.data() + (size_t)y * pic.width * 4, (size_t)pic.width * 4);
            DWORD max = 0, len = 0;
            KemSampleDescription desc;
            if ((err = KemGetMaxCompressionSize(world, KEM_CODEC_JPEG, kBakeQuality, &max)) != KEMMOVIE_OK)
                break;
            jpeg.resize(max);
            if ((err = KemCompressImage(world, KEM_CODEC_JPEG, kBakeQuality, jpeg.data(), max, &len, &desc)) !=
                KEMMOVIE_OK)
                break;
            // Starts 0, 10 and 25 with a last duration of 5 give 10, 15 and 5, a total of 30.
            KemTimeValue d = j + 1 < t.samples.size() ? t.samples[j + 1].start - t.samples[j].start
                                                      : t.samples[j].duration;
            if (d <= 0)
                d = 1;
            if ((err = KemAddMediaSample(baked, nt, jpeg.data(), len, d, 1, &desc, nullptr, 0, nullptr)) != KEMMOVIE_OK)
                break;
            total += d;
        }
        KemDisposeGWorld(world);
        if (err != KEMMOVIE_OK)
            return err;
        // The insert position is in movie time while total stays in media units: a first sample at
        // 50 in scale 100 lands at 300 in a movie of scale 600.
        KemTimeValue start = KemScaleTime(t.samples.front().start, m->timeScale, t.timeScale);
        if ((err = KemInsertMediaIntoTrack(baked, nt, start, 0, total, KEM_FIXED_ONE)) != KEMMOVIE_OK)
            return err;
    }
    *out = hold.release();
    return KEMMOVIE_OK;
}

KemMovieErr KemSetMediaInputMap(KemMovie m, LONG track, const void* data, DWORD size)
{
    // Null data with size 0 is accepted and empties the stored map.
    if (!m || (size && !data))
        return KEMMOVIE_BAD_ARGUMENT;
    KemMovieErr err = KemMakeEditable(m);
    if (err != KEMMOVIE_OK)
        return err;
    if (track < 1 || (size_t)track > m->tracks.size() || !m->tracks[(size_t)track - 1].mediaType)
        return KEMMOVIE_BAD_INDEX;
    // The index only proves that the bytes parse as atoms; it is then dropped and the raw bytes
    // are kept.
    std::vector<KemAtomEntry> index;
    if (size && !KemIndexAtoms((const BYTE*)data, size, &index))
        return KEMMOVIE_BAD_ATOM;
    try {
        m->tracks[(size_t)track - 1].inputMap.assign((const BYTE*)data, (const BYTE*)data + size);
    } catch (const std::bad_alloc&) {
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    return KEMMOVIE_OK;
}

KemMovieErr KemGetMediaInputMap(KemMovie m, LONG track, void* data, DWORD size, DWORD* length)
{
    // Zeroed first, so a failed call reports no length.
    if (length)
        *length = 0;
    if (!m || (size && !data))
        return KEMMOVIE_BAD_ARGUMENT;
    if (track < 1 || (size_t)track > m->tracks.size())
        return KEMMOVIE_BAD_INDEX;
    const std::vector<BYTE>& map = m->tracks[(size_t)track - 1].inputMap;
    if (!map.empty())
        memcpy(data, map.data(), std::min<size_t>(size, map.size()));
    // Reports the full size even when less was copied: a 100-byte map read into 40 bytes gives
    // 100, and size 0 just asks for the length.
    if (length)
        *length = (DWORD)map.size();
    return KEMMOVIE_OK;
}
