// CQTEffects on the movie toolbox (kemmovie.dll).
#include "qteffects.h"
#include "fltpixels.h"
#include <kemmovie.h>
#include <moviefile.h>
#include <plgflt.h>
#include <string.h>

namespace {

// Applies effects to pictures and edits movies through the movie toolbox. For a picture,
// ApplyEffect checks the bitmaps, packs the effect code and its parameters into atoms, renders one
// frame into an offscreen world and copies it into the destination. Movies travel as untyped
// handles: copying and cutting return a new movie, while rotating and adding an effect change the
// given one and return it. Toolbox steps are chained through one error value, so the first failure
// skips the rest; it is then turned into the thread's last error, and FALSE or NULL is returned.
BOOL Fail(long err)
{
    SetLastError(FltToolboxError(err));
    return FALSE;
}

BOOL BadArgument()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// A picture an effect may read or write: a 32-bit bottom-up DIB section.
bool EffectPicture(HBITMAP h, DIBSECTION* ds)
{
    // The order matters, because FltGetPicture fills ds before the depth is read. A 24-bit picture
    // passes the first test but is refused here, since ApplyEffect copies four bytes per pixel.
    return FltGetPicture(h, ds) && ds->dsBm.bmBitsPixel == 32;
}

}  // namespace

CQTEffects::CQTEffects() {}

CQTEffects::~CQTEffects()
{
    Release();
}

void CQTEffects::Release() {}

int CQTEffects::KernelSize(long level)
{
    // Levels 0 to 6 give the odd sizes 3, 5, 7 up to 15, level 7 gives 0, and anything else gives
    // -1, which EffectParams passes on as a refusal.
    if (level < 0 || level > 7)
        return -1;
    return level == 7 ? 0 : 3 + 2 * (int)level;
}

namespace {

// The parameter atoms of an effect: type and value of each.
struct EffectParam {
    DWORD atom;
    long value;
};

// The parameter atoms of a code, or -1 when the code or its level is not
// one of the effects.
int EffectParams(DWORD code, long p1, long p2, long p3, EffectParam* out)
{
    // No case writes more than three entries, the size of the array ApplyEffect passes; a longer
    // effect needs that array enlarged too.
    switch (code) {
    case FLT_FOURCC('b', 'l', 'u', 'r'):
    case FLT_FOURCC('s', 'h', 'r', 'p'):
    case FLT_FOURCC('e', 'd', 'g', 'e'): {
        // Only the first parameter counts here, as a level: 2 becomes a kernel size of 7. The
        // other effects pass their parameters on unchecked.
        int k = CQTEffects::KernelSize(p1);
        if (k < 0)
            return -1;
        out[0] = {FLT_FOURCC('k', 's', 'i', 'z'), k};
        return 1;
    }
    case FLT_FOURCC('h', 's', 'l', 'b'):
        out[0] = {FLT_FOURCC('h', 'm', 'u', 'l'), p1};
        out[1] = {FLT_FOURCC('s', 'm', 'u', 'l'), p2};
        out[2] = {FLT_FOURCC('v', 'm', 'u', 'l'), p3};
        return 3;
    case FLT_FOURCC('b', 'r', 'c', 'o'):
        out[0] = {FLT_FOURCC('b', 'r', 'y', 't'), p1};
        out[1] = {FLT_FOURCC('c', 'n', 't', 'r'), p2};
        return 2;
    case FLT_FOURCC('r', 'g', 'b', 'b'):
        out[0] = {FLT_FOURCC('r', 'm', 'u', 'l'), p1};
        out[1] = {FLT_FOURCC('g', 'm', 'u', 'l'), p2};
        out[2] = {FLT_FOURCC('b', 'm', 'u', 'l'), p3};
        return 3;
    case FLT_FOURCC('t', 'i', 'n', 't'):
        out[0] = {FLT_FOURCC('t', 'i', 'n', 't'), p1};
        return 1;
    }
    return -1;
}

DWORD BigEndian(DWORD v)
{
    // Reverses the byte order: 0x12345678 becomes 0x78563412.
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

long InsertValue(KemAtomContainer c, DWORD type, DWORD value)
{
    // Atom data is stored high byte first, whatever the machine's order. Negative parameters
    // arrive cast to DWORD and keep their bit pattern.
    DWORD be = BigEndian(value);
    return KemInsertChild(c, KEM_ATOM_CONTAINER, type, 1, 0, 4, &be, nullptr);
}

// What one effect run holds, given back in every case.
struct EffectRun {
    // Null from the start, so that the destructor never sees an undefined handle when an early
    // step fails.
    KemGWorld world = nullptr;
    KemAtomContainer description = nullptr;
    KemEffectSequence sequence = nullptr;
    ~EffectRun()
    {
        // The sequence was begun with the world and the description's bytes, so it ends before
        // either of them is released.
        KemEndEffectSequence(sequence);
        KemDisposeAtomContainer(description);
        KemDisposeGWorld(world);
    }
};

}  // namespace

BOOL CQTEffects::ApplyEffect(DWORD code, HBITMAP hSource, HBITMAP hDest, long p1, long p2, long p3)
{
    DIBSECTION src, dst;
    if (!EffectPicture(hSource, &src))
        return BadArgument();
    // dst is filled by the check itself, so its size may be compared only after EffectPicture has
    // succeeded.
    if (hDest && (!EffectPicture(hDest, &dst) || dst.dsBm.bmWidth != src.dsBm.bmWidth ||
                  dst.dsBm.bmHeight != src.dsBm.bmHeight))
        return BadArgument();
    // Without a destination the effect works in place. The frame is rendered in its own world and
    // copied back afterwards, so source pixels are not overwritten while they are being read.
    if (!hDest)
        dst = src;
    EffectParam params[3];
    const int count = EffectParams(code, p1, p2, p3, params);
    if (count < 0)
        return BadArgument();
    // GDI may still hold batched drawing for these bitmaps; it must be finished before their bits
    // are accessed directly.
    GdiFlush();
    const LONG w = src.dsBm.bmWidth, h = src.dsBm.bmHeight;
    EffectRun run;
    const RECT bounds = {0, 0, w, h};
    long err = KemNewGWorld(&run.world, &bounds);
    if (err == KEMMOVIE_OK)
        err = KemNewAtomContainer(&run.description);
    if (err == KEMMOVIE_OK)
        err = InsertValue(run.description, FLT_FOURCC('w', 'h', 'a', 't'), code);
    if (err == KEMMOVIE_OK)
        err = InsertValue(run.description, FLT_FOURCC('s', 'r', 'c', ' '), KEM_EFFECT_SOURCE_A);
    for (int i = 0; i < count && err == KEMMOVIE_OK; ++i)
        err = InsertValue(run.description, params[i].atom, (DWORD)params[i].value);
    KemEffectImageDescription desc;
    if (err == KEMMOVIE_OK)
        err = KemMakeEffectImageDescription(code, w, h, &desc);
    if (err == KEMMOVIE_OK) {
        DWORD size = 0;
        // The bytes are fetched after the last insertion, and run keeps their container alive
        // until the sequence has ended.
        const void* bytes = KemGetAtomContainerData(run.description, &size);
        err = KemBeginEffectSequence(&desc, bytes, size, run.world, nullptr, &run.sequence);
    }
    if (err == KEMMOVIE_OK)
        err = KemSetEffectSourceDIB(run.sequence, KEM_EFFECT_SOURCE_A, hSource);
    if (err == KEMMOVIE_OK)
        err = KemDecompressEffectFrame(run.sequence, nullptr, 0, nullptr);
    LONG rowBytes = 0;
    const BYTE* pixels = err == KEMMOVIE_OK ? KemGetGWorldPixels(run.world, &rowBytes) : nullptr;
    if (err == KEMMOVIE_OK && !pixels)
        err = KEMMOVIE_OUT_OF_MEMORY;
    // No destination byte has been written up to here, so a failed effect leaves the picture as it
    // was.
    if (err != KEMMOVIE_OK)
        return Fail(err);
    // The world's rows run from the top, the picture's from the bottom.
    const LONG stride = (dst.dsBm.bmWidthBytes + 3) & ~3;
    BYTE* out = (BYTE*)dst.dsBm.bmBits;
    // With h = 3, world row 0 goes to picture row 2 and row 2 to row 0. The two row lengths may
    // differ, so each row is stepped by its own and only w * 4 bytes are copied; the fourth byte
    // of each pixel is replaced too.
    for (LONG y = 0; y < h; ++y)
        memcpy(out + (size_t)(h - 1 - y) * stride, pixels + (size_t)y * rowBytes, (size_t)w * 4);
    return TRUE;
}

// The caller owns the returned movie and gives it back with DisposeMovie.
void* CQTEffects::OpenMovie(const char* path)
{
    if (!path || !*path) {
        BadArgument();
        return nullptr;
    }
    KemMovie movie = nullptr;
    long err = KemNewMovieFromFile(path, &movie);
    if (err != KEMMOVIE_OK) {
        Fail(err);
        return nullptr;
    }
    return movie;
}

BOOL CQTEffects::DisposeMovie(void* movie)
{
    if (!movie)
        return BadArgument();
    KemDisposeMovie((KemMovie)movie);
    return TRUE;
}

// Returns an independent movie that the caller must dispose of. A selection over the full duration
// is tried first; the segment insertion below is only for data the toolbox reports as unreadable.
void* CQTEffects::CopyMovie(void* movie)
{
    if (!movie) {
        BadArgument();
        return nullptr;
    }
    KemMovieInfo info = {};
    long err = KemGetMovieInfo((KemMovie)movie, &info);
    KemMovie copy = nullptr;
    if (err == KEMMOVIE_OK)
        err = KemCopyMovieSelection((KemMovie)movie, 0, info.duration, &copy);
    if (err == KEMMOVIE_DATA_UNREADABLE) {
        // Insert the whole movie into a new empty one instead.
        copy = nullptr;
        // The new movie gets the same time scale, so the duration means the same length in both.
        err = KemNewMovie(info.timeScale, &copy);
        if (err == KEMMOVIE_OK)
            err = KemInsertMovieSegment((KemMovie)movie, 0, info.duration, copy, 0);
        if (err != KEMMOVIE_OK) {
            // An insertion that failed may leave a partly filled movie, which must not be
            // returned.
            KemDisposeMovie(copy);
            copy = nullptr;
        }
    }
    if (err != KEMMOVIE_OK) {
        Fail(err);
        return nullptr;
    }
    return copy;
}

BOOL CQTEffects::PatchMovieHeader(const char* path, DWORD value)
{
    if (!path)
        return BadArgument();
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::PatchMovieHeader(path, value);
}

BOOL CQTEffects::WriteMovie(void* movie, const char* path)
{
    if (!movie || !path || !*path)
        return BadArgument();
    // Fetched before writing, because the creation time goes into the finished file's header as
    // the last step.
    KemMovieInfo info = {};
    long err = KemGetMovieInfo((KemMovie)movie, &info);
    if (err != KEMMOVIE_OK)
        return Fail(err);
    err = KemFlattenMovie((KemMovie)movie, path, KEM_FLATTEN_HEADER_FIRST);
    if (err == KEMMOVIE_DATA_UNREADABLE) {
        void* copy = CopyMovie(movie);
        // CopyMovie has already set the last error.
        if (!copy)
            return FALSE;
        err = KemFlattenMovie((KemMovie)copy, path, KEM_FLATTEN_HEADER_FIRST);
        // Released before err is tested, so the temporary copy goes away on failure as well.
        KemDisposeMovie((KemMovie)copy);
    }
    if (err != KEMMOVIE_OK)
        return Fail(err);
    // The creation field holds 32 bits in a version 0 header.
    return PatchMovieHeader(path, (DWORD)info.creationTime);
}

BOOL CQTEffects::FitMovieMatrix(void* movie)
{
    if (!movie)
        return BadArgument();
    KemMovieInfo info = {};
    long err = KemGetMovieInfo((KemMovie)movie, &info);
    RECT region = {};
    if (err == KEMMOVIE_OK)
        err = KemGetMovieDisplayBounds((KemMovie)movie, &region);
    KemMovieMatrix m;
    if (err == KEMMOVIE_OK)
        err = KemGetMovieMatrix((KemMovie)movie, &m);
    if (err != KEMMOVIE_OK)
        return Fail(err);
    const LONG boxW = info.naturalBounds.right - info.naturalBounds.left;
    const LONG boxH = info.naturalBounds.bottom - info.naturalBounds.top;
    const LONG rw = region.right - region.left, rh = region.bottom - region.top;
    // boxW is the divisor below, so an empty box has to be refused first.
    if (boxW <= 0 || rw <= 0 || rh <= 0)
        return Fail(KEMMOVIE_NO_PICTURE);
    // The region's width is used only when region and box are both wider than high, otherwise its
    // height. A 640 x 480 box shown as 480 x 640 thus measures 640, equals boxW and is left alone.
    const LONG measure = rw > rh && boxW > boxH ? rw : rh;
    if (measure == boxW)
        return TRUE;
    const double ratio = (double)measure / boxW;
    // Entries not listed keep their values. The cast drops the fraction, rounding towards zero.
    for (int i : {0, 1, 3, 4, 6, 7})
        m.m[i] = (LONG)(m.m[i] * ratio);
    err = KemSetMovieMatrix((KemMovie)movie, &m);
    return err == KEMMOVIE_OK ? TRUE : Fail(err);
}

void* CQTEffects::RotateMovie(void* movie, int degrees)
{
    // Negative and larger turns are accepted as long as they are whole quarters: -90 becomes -1
    // and 450 becomes 5 in the division below.
    if (!movie || degrees % 90 != 0) {
        BadArgument();
        return nullptr;
    }
    RECT bounds = {};
    KemMovieMatrix m;
    long err = KemGetMovieDisplayBounds((KemMovie)movie, &bounds);
    if (err == KEMMOVIE_OK)
        err = KemGetMovieMatrix((KemMovie)movie, &m);
    if (err == KEMMOVIE_OK) {
        // The width and height are those displayed before the turn, so the bounds must be read
        // before the matrix is set.
        KemRotateMovieMatrix(&m, degrees / 90, bounds.right - bounds.left, bounds.bottom - bounds.top);
        err = KemSetMovieMatrix((KemMovie)movie, &m);
    }
    if (err != KEMMOVIE_OK) {
        Fail(err);
        return nullptr;
    }
    return movie;
}

// Marks are in milliseconds. With inside FALSE the result is the marked range; with TRUE it is the
// movie without that range. The given movie is not changed, and the caller owns the result.
void* CQTEffects::CutMovie(void* movie, int first, int last, BOOL inside)
{
    if (!movie) {
        BadArgument();
        return nullptr;
    }
    KemMovieInfo info = {};
    long err = KemGetMovieInfo((KemMovie)movie, &info);
    if (err != KEMMOVIE_OK) {
        Fail(err);
        return nullptr;
    }
    // In 64 bits: a 90000 time scale overflows 32-bit products after 23
    // seconds.
    LONGLONG t0 = (LONGLONG)info.timeScale * first / 1000, t1 = (LONGLONG)info.timeScale * last / 1000;
    // A mark at the end may lie up to a millisecond past the last unit; a
    // range that starts at or beyond the end, or ends further out, is
    // refused.
    const LONGLONG lengthMs = info.timeScale > 0 ? (info.duration * 1000 + info.timeScale - 1) / info.timeScale : 0;
    // Also refuses a range shorter than one time unit: at scale 600, marks 0 and 1 both become
    // unit 0.
    if (t0 >= t1 || t0 < 0 || t0 >= info.duration || last > lengthMs) {
        BadArgument();
        return nullptr;
    }
    // Rounding the length up can let t1 pass the end. At scale 90000 a movie of 90001 units is
    // 1001 ms by the rounded length; a mark at 1001 becomes 90090 and is cut back to 90001.
    if (t1 > info.duration)
        t1 = info.duration;
    KemMovie copy = (KemMovie)CopyMovie(movie);
    if (!copy)
        return nullptr;
    KemMovie result = nullptr;
    if (!inside) {
        err = KemCopyMovieSelection(copy, t0, t1 - t0, &result);
    } else {
        // Marks up to the end leave only the part before them.
        if (t1 >= info.duration) {
            err = KemCopyMovieSelection(copy, 0, t0, &result);
        } else {
            KemMovie head = nullptr;
            // The part after the range becomes the result, and the part before it is then inserted
            // at time 0. Cutting 300 to 600 out of 1000 units joins 300 and 400 to 700. With t0 at
            // 0 there is no part before, and head stays null.
            err = KemCopyMovieSelection(copy, t1, info.duration - t1, &result);
            if (err == KEMMOVIE_OK && t0 > 0)
                err = KemCopyMovieSelection(copy, 0, t0, &head);
            if (err == KEMMOVIE_OK && head)
                err = KemInsertMovieSegment(head, 0, t0, result, 0);
            KemDisposeMovie(head);
        }
    }
    // The working copy is released on success and failure alike.
    KemDisposeMovie(copy);
    if (err != KEMMOVIE_OK) {
        KemDisposeMovie(result);
        Fail(err);
        return nullptr;
    }
    return result;
}

// Adds an effect track to the given movie itself; the result is the same handle, not a second
// movie to dispose of.
void* CQTEffects::AddVideoEffect(void* movie, DWORD code)
{
    if (!movie || !code) {
        BadArgument();
        return nullptr;
    }
    KemMovie m = (KemMovie)movie;
    // The effect description: the effect on the one source "srcA".
    KemAtomContainer description = nullptr, map = nullptr;
    long err = KemNewAtomContainer(&description);
    if (err == KEMMOVIE_OK)
        err = InsertValue(description, FLT_FOURCC('w', 'h', 'a', 't'), code);
    if (err == KEMMOVIE_OK)
        err = InsertValue(description, FLT_FOURCC('s', 'r', 'c', ' '), KEM_EFFECT_SOURCE_A);
    KemMovieInfo info = {};
    if (err == KEMMOVIE_OK)
        err = KemGetMovieInfo(m, &info);
    // The first video track feeds the effect. A result of 0 means there is none and ends in
    // KEMMOVIE_NO_PICTURE.
    const LONG source = err == KEMMOVIE_OK ? KemGetMovieIndTrackType(m, 1, KEM_MEDIA_VIDEO) : 0;
    KemTrackInfo ti = {};
    if (err == KEMMOVIE_OK)
        err = source ? KemGetTrackInfo(m, source, &ti) : KEMMOVIE_NO_PICTURE;
    LONG track = 0;
    // The effect track is at least 160 x 120, each side on its own: a 100 x 200 source gives 160 x
    // 200.
    const LONG w = ti.width > 160 ? ti.width : 160, h = ti.height > 120 ? ti.height : 120;
    if (err == KEMMOVIE_OK)
        err = KemNewMovieTrack(m, w, h, 0, &track);
    // The media takes the movie's time scale, so info.duration can serve unconverted as both the
    // sample's and the track's length.
    if (err == KEMMOVIE_OK)
        err = KemNewTrackMedia(m, track, KEM_MEDIA_VIDEO, info.timeScale);
    if (err == KEMMOVIE_OK) {
        // One sample, the description, lasting the whole movie.
        KemSampleDescription sd = {};
        sd.dataFormat = code;
        sd.width = w;
        sd.height = h;
        DWORD size = 0;
        const void* bytes = KemGetAtomContainerData(description, &size);
        err = KemAddMediaSample(m, track, bytes, size, info.duration, 1, &sd, nullptr, 0, nullptr);
    }
    if (err == KEMMOVIE_OK)
        err = KemInsertMediaIntoTrack(m, track, 0, 0, info.duration, KEM_FIXED_ONE);
    if (err == KEMMOVIE_OK)
        err = KemAddTrackReference(m, track, source, FLT_FOURCC('s', 's', 'r', 'c'));
    // Input 1, the reference, is a video source named "srcA".
    if (err == KEMMOVIE_OK)
        err = KemNewAtomContainer(&map);
    KemAtom in = 0;
    if (err == KEMMOVIE_OK)
        err = KemInsertChild(map, KEM_ATOM_CONTAINER, FLT_FOURCC('i', 'n', ' ', ' '), 1, 0, 0, nullptr, &in);
    if (err == KEMMOVIE_OK) {
        // This value is inserted directly under the input atom, past InsertValue, so its byte
        // order has to be turned here.
        DWORD vide = BigEndian(KEM_MEDIA_VIDEO);
        err = KemInsertChild(map, in, FLT_FOURCC('t', 'y', ' ', ' '), 1, 0, 4, &vide, nullptr);
    }
    // An insertion moves the atoms: the input is found again.
    if (err == KEMMOVIE_OK)
        err = KemFindChildByID(map, KEM_ATOM_CONTAINER, FLT_FOURCC('i', 'n', ' ', ' '), 1, &in, nullptr);
    if (err == KEMMOVIE_OK) {
        DWORD name = BigEndian(KEM_EFFECT_SOURCE_A);
        err = KemInsertChild(map, in, FLT_FOURCC('d', 't', 's', 't'), 1, 0, 4, &name, nullptr);
    }
    if (err == KEMMOVIE_OK) {
        DWORD size = 0;
        const void* bytes = KemGetAtomContainerData(map, &size);
        err = KemSetMediaInputMap(m, track, bytes, size);
    }
    // Both containers are finished with whether or not the steps succeeded.
    KemDisposeAtomContainer(map);
    KemDisposeAtomContainer(description);
    if (err != KEMMOVIE_OK) {
        // track stays 0 until a track has been made. Removing it keeps a half-built effect out of
        // the caller's movie.
        if (track)
            KemDisposeMovieTrack(m, track);
        Fail(err);
        return nullptr;
    }
    return movie;
}

// Returns a path beside the output whose file already exists, empty, to reserve the name. The
// caller has to overwrite or delete it; an empty string means failure.
std::string FltIntermediateMoviePath(const char* output)
{
    if (!output || !*output) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::string();
    }
    // Starts at a clock-based number to avoid names in use, then counts up for at most 1000 tries.
    // The mask wraps the number, so ffff is followed by 0000.
    for (DWORD n = GetTickCount() & 0xFFFF, tries = 0; tries < 1000; ++n, ++tries) {
        char suffix[32];
        wsprintfA(suffix, ".~kx%04lx.mov", (unsigned long)(n & 0xFFFF));
        std::string path = std::string(output) + suffix;
        // CREATE_NEW tests and creates in one step, so two callers cannot both obtain the same
        // name.
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return path;
        }
        // Only a name in use is worth another try; a missing folder or a denied access would fail
        // for the next number as well.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    return std::string();
}
