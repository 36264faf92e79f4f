// Opening movies from files and memory, and what callers ask of them.
#include "movie_internal.h"
#include <new>
#include <string.h>

namespace {

// Turns a file mapped into memory, or a private copy of the caller's bytes, into a movie record,
// and answers questions from that record. Both ways of opening end in Finish, which either hands
// over the record after KemReadMovie succeeds or disposes of it, so a failed open leaves the
// caller's handle null. Queries number tracks, descriptions and samples from 1 and copy their
// answers into the caller's structures. Frames leave as a device-independent bitmap in global
// memory, built by MakeFrameDib. KemDisposeMovie ends the record's life, so no other call may
// follow it.
KemMovieErr Finish(KemMovieRec* m, KemMovie* out)
{
    KemMovieErr err;
    try {
        err = KemReadMovie(m);
    } catch (const std::bad_alloc&) {
        err = KEMMOVIE_OUT_OF_MEMORY;
    }
    if (err != KEMMOVIE_OK) {
        KemDisposeMovie(m);
        return err;
    }
    KemStartFrameAhead(m);
    *out = m;
    return KEMMOVIE_OK;
}

} // namespace

KemMovieErr KemNewMovieFromFile(const char* path, KemMovie* out)
{
    if (!out)
        return KEMMOVIE_BAD_ARGUMENT;
    *out = nullptr;
    if (!path || !*path)
        return KEMMOVIE_BAD_ARGUMENT;
    // The nothrow form turns a failed allocation into an error code, as no exception is meant to
    // leave these entry points.
    KemMovieRec* m = new (std::nothrow) KemMovieRec;
    if (!m)
        return KEMMOVIE_OUT_OF_MEMORY;
    // Sharing is wide open, so others may go on reading, writing, renaming or deleting the file
    // while the movie holds it.
    m->file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size{};
    if (m->file == INVALID_HANDLE_VALUE || !GetFileSizeEx(m->file, &size)) {
        // Disposal copes with a half-built record: it looks at the file handle, the mapping and
        // the view separately, so each failure here can go through it.
        KemDisposeMovie(m);
        return KEMMOVIE_FILE_ERROR;
    }
    // Windows refuses to map a file of zero length, so an empty file skips this step and is left
    // for KemReadMovie to judge.
    if (size.QuadPart > 0) {
        m->mapping = CreateFileMappingA(m->file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        const void* view = m->mapping ? MapViewOfFile(m->mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
        if (!view) {
            KemDisposeMovie(m);
            return KEMMOVIE_FILE_ERROR;
        }
        m->bytes.data = (const BYTE*)view;
        m->bytes.size = (ULONGLONG)size.QuadPart;
    }
    return Finish(m, out);
}

// The bytes are copied, so the caller may free or change the buffer as soon as this returns. A
// null pointer is accepted only with a size of 0.
KemMovieErr KemNewMovieFromMemory(const void* data, DWORD size, KemMovie* out)
{
    if (!out)
        return KEMMOVIE_BAD_ARGUMENT;
    *out = nullptr;
    if (!data && size)
        return KEMMOVIE_BAD_ARGUMENT;
    KemMovieRec* m = new (std::nothrow) KemMovieRec;
    if (!m)
        return KEMMOVIE_OUT_OF_MEMORY;
    try {
        m->copy.assign((const BYTE*)data, (const BYTE*)data + size);
    } catch (const std::bad_alloc&) {
        delete m;
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    // Points into the record's own vector, so copy must not be resized or reassigned while bytes
    // is in use.
    m->bytes.data = m->copy.data();
    m->bytes.size = size;
    return Finish(m, out);
}

void KemDisposeMovie(KemMovie m)
{
    if (!m)
        return;
    // Comes before anything is released, because work done ahead may still be reading the mapped
    // bytes.
    KemEndFrameAhead(m);
    // Only a mapped file has a view to unmap; for a movie from memory, bytes points into the copy
    // vector, which goes with the record.
    if (m->mapping) {
        if (m->bytes.data)
            UnmapViewOfFile(m->bytes.data);
        CloseHandle(m->mapping);
    }
    if (m->file != INVALID_HANDLE_VALUE)
        CloseHandle(m->file);
    // A movie file that was never completed goes.
    if (!m->temp.empty() && m->added) {
        // The output handle is closed before the delete, since a file does not disappear while a
        // handle to it is open.
        if (m->added->out != INVALID_HANDLE_VALUE)
            CloseHandle(m->added->out);
        m->added->out = INVALID_HANDLE_VALUE;
        m->added->outSize = 0;
        DeleteFileA(m->temp.c_str());
    }
    delete m;
}

KemMovieErr KemGetMovieInfo(KemMovie m, KemMovieInfo* info)
{
    if (!m || !info)
        return KEMMOVIE_BAD_ARGUMENT;
    info->container = m->container;
    info->timeScale = m->timeScale;
    info->duration = m->duration;
    info->creationTime = m->creationTime;
    // The bounds start at the origin, so right and bottom are the shown width and height.
    SetRect(&info->naturalBounds, 0, 0, KemShownWidth(m), KemShownHeight(m));
    info->trackCount = (LONG)m->tracks.size();
    return KEMMOVIE_OK;
}

KemMovieErr KemGetTrackInfo(KemMovie m, LONG track, KemTrackInfo* info)
{
    if (!m || !info)
        return KEMMOVIE_BAD_ARGUMENT;
    // Track 1 is tracks[0]. Testing for less than 1 first keeps a negative number from turning
    // into a huge size_t in the second test.
    if (track < 1 || (size_t)track > m->tracks.size())
        return KEMMOVIE_BAD_INDEX;
    const KemTrack& t = m->tracks[(size_t)track - 1];
    info->mediaType = t.mediaType;
    info->timeScale = t.timeScale;
    info->duration = t.duration;
    info->sampleCount = (LONG)t.samples.size();
    info->descriptionCount = (LONG)t.descs.size();
    info->width = t.width;
    info->height = t.height;
    return KEMMOVIE_OK;
}

KemMovieErr KemGetSampleDescription(KemMovie m, LONG track, LONG index, KemSampleDescription* desc)
{
    if (!m || !desc)
        return KEMMOVIE_BAD_ARGUMENT;
    if (track < 1 || (size_t)track > m->tracks.size())
        return KEMMOVIE_BAD_INDEX;
    const KemTrack& t = m->tracks[(size_t)track - 1];
    if (index < 1 || (size_t)index > t.descs.size())
        return KEMMOVIE_BAD_INDEX;
    *desc = t.descs[(size_t)index - 1].d;
    return KEMMOVIE_OK;
}

// Either result pointer may be null when the caller wants only the other value. Both times are in
// units of the track's timeScale, not the movie's.
KemMovieErr KemGetSampleTime(KemMovie m, LONG track, LONG sample, KemTimeValue* start, KemTimeValue* duration)
{
    if (!m)
        return KEMMOVIE_BAD_ARGUMENT;
    if (track < 1 || (size_t)track > m->tracks.size())
        return KEMMOVIE_BAD_INDEX;
    const KemTrack& t = m->tracks[(size_t)track - 1];
    if (sample < 1 || (size_t)sample > t.samples.size())
        return KEMMOVIE_BAD_INDEX;
    const KemSample& s = t.samples[(size_t)sample - 1];
    if (start)
        *start = s.start;
    if (duration)
        *duration = s.duration;
    return KEMMOVIE_OK;
}

// A null movie counts as having no entries, so the result is 0 and not an error.
LONG KemCountUserData(KemMovie m, DWORD type)
{
    LONG n = 0;
    if (m)
        for (const KemUserData& u : m->userData)
            n += u.type == type;
    return n;
}

// The index counts only entries of the given type, from 1. A call with size 0 and a null text just
// asks for the length.
KemMovieErr KemGetUserDataText(KemMovie m, DWORD type, LONG index, char* text, DWORD size, DWORD* length)
{
    if (!m || (!text && size))
        return KEMMOVIE_BAD_ARGUMENT;
    LONG n = 0;
    for (const KemUserData& u : m->userData) {
        // The order of the tests matters: n goes up only for entries of the right type. An index
        // of 0 or less never matches and ends as a bad index.
        if (u.type != type || ++n != index)
            continue;
        // Reports the whole text without its terminator, even when the copy below is cut, so the
        // caller can tell that its buffer was too small.
        if (length)
            *length = (DWORD)u.text.size();
        if (size) {
            // One byte is kept for the terminator: with size 4, "Hello" comes out as "Hel" and a
            // zero.
            size_t c = std::min<size_t>(u.text.size(), size - 1);
            memcpy(text, u.text.data(), c);
            text[c] = 0;
        }
        return KEMMOVIE_OK;
    }
    return KEMMOVIE_BAD_INDEX;
}

namespace {

// A frame as KemGetMovieFrame hands it out.
struct FrameDib {
    const KemMovieRec* m;
    LONG cx, cy;
    HGLOBAL dib = nullptr;
    KemMovieErr err = KEMMOVIE_OK;
};

// Runs as a callback with no return value, so both the bitmap and any error go back through the
// FrameDib behind context.
void MakeFrameDib(const KemPicture& pic, void* context)
{
    FrameDib* f = (FrameDib*)context;
    // The size is the one asked for, else the movie's shown size, else the picture's own, as a
    // movie may have no shown size.
    LONG w = f->cx ? f->cx : (KemShownWidth(f->m) > 0 ? KemShownWidth(f->m) : pic.width);
    LONG h = f->cy ? f->cy : (KemShownHeight(f->m) > 0 ? KemShownHeight(f->m) : pic.height);
    if (!KemPictureSizeOk((unsigned long long)w, (unsigned long long)h)) {
        f->err = KEMMOVIE_BAD_ARGUMENT;
        return;
    }
    // An opaque picture at its own size is its rows, bottom row first
    // (every decoder gives alpha 255); others are drawn top-down into a
    // scratch surface first.
    const bool rows = w == pic.width && h == pic.height && !pic.alpha;
    size_t bytes = (size_t)w * h * 4;
    HGLOBAL g = GlobalAlloc(rows ? GMEM_MOVEABLE : GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + bytes);
    if (!g) {
        f->err = KEMMOVIE_OUT_OF_MEMORY;
        return;
    }
    BITMAPINFOHEADER* bih = (BITMAPINFOHEADER*)GlobalLock(g);
    memset(bih, 0, sizeof(*bih));
    bih->biSize = sizeof(BITMAPINFOHEADER);
    bih->biWidth = w;
    bih->biHeight = h;
    bih->biPlanes = 1;
    bih->biBitCount = 32;
    bih->biCompression = BI_RGB;
    bih->biSizeImage = (DWORD)bytes;
    // The pixels follow the header directly, as 32-bit BI_RGB needs no colour table or masks.
    BYTE* out = (BYTE*)(bih + 1);
    const BYTE* top = pic.bgra.data();
    std::vector<BYTE> drawn;
    if (!rows) {
        try {
            // The new bytes are zero, so whatever the drawing leaves untouched stays black.
            drawn.resize(bytes);
        } catch (const std::bad_alloc&) {
            GlobalUnlock(g);
            GlobalFree(g);
            f->err = KEMMOVIE_OUT_OF_MEMORY;
            return;
        }
        RECT dest = {0, 0, w, h};
        KemDrawPicture(pic, dest, drawn.data(), w, h, w * 4);
        top = drawn.data();
    }
    // A positive biHeight means the bottom row is stored first, so rows are written in reverse:
    // with h of 480, row 0 lands in row 479.
    for (LONG y = 0; y < h; ++y)
        memcpy(out + (size_t)(h - 1 - y) * w * 4, top + (size_t)y * w * 4, (size_t)w * 4);
    GlobalUnlock(g);
    f->dib = g;
}

} // namespace

KemMovieErr KemGetMovieFrame(KemMovie m, KemTimeValue time, LONG cx, LONG cy, HGLOBAL* dib)
{
    if (!dib)
        return KEMMOVIE_BAD_ARGUMENT;
    *dib = nullptr;
    // The width and height must be given together or both be 0, which asks for the movie's own
    // size.
    if (!m || cx < 0 || cy < 0 || (cx == 0) != (cy == 0))
        return KEMMOVIE_BAD_ARGUMENT;
    try {
        FrameDib f{m, cx, cy};
        KemMovieErr err;
        const KemTrack* v = KemVideoTrack(m);
        // The quick way is only for a movie that shows its video track unturned and without
        // effects; otherwise KemShownFrameAt has to compose the picture.
        if (v && m->turn == 0 && !KemHasEffectTracks(m)) {
            // The frame as decoded; read in order, the next one is decoded meanwhile.
            KemTimeValue mt = KemScaleTime(time < 0 ? 0 : time, v->timeScale, m->timeScale);
            // A negative time counts as 0, and time is converted from movie to track units: 300 at
            // 600 a second becomes 15 at 30 a second.
            err = KemDecodeFrameAhead(m, *v, KemSampleAt(*v, mt), MakeFrameDib, &f);
        } else {
            KemPicture pic;
            err = KemShownFrameAt(m, time, &pic);
            if (err == KEMMOVIE_OK)
                MakeFrameDib(pic, &f);
        }
        // A decode can succeed while building the bitmap fails, so the callback's own error is
        // checked as well.
        if (err == KEMMOVIE_OK)
            err = f.err;
        // From here the memory belongs to the caller, who frees it with GlobalFree.
        if (err == KEMMOVIE_OK)
            *dib = f.dib;
        return err;
    } catch (const std::bad_alloc&) {
        return KEMMOVIE_OUT_OF_MEMORY;
    }
}
