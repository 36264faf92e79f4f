// CQTEffects on the movie toolbox (kemmovie.dll).
#include "qteffects.h"
#include "fltpixels.h"
#include <kemmovie.h>
#include <moviefile.h>
#include <plgflt.h>

namespace {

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
    if (level < 0 || level > 7)
        return -1;
    return level == 7 ? 0 : 3 + 2 * (int)level;
}

BOOL CQTEffects::ApplyEffect(DWORD code, HBITMAP hSource, HBITMAP hDest, long p1, long, long)
{
    DIBSECTION src, dst;
    if (!EffectPicture(hSource, &src))
        return BadArgument();
    if (hDest && (!EffectPicture(hDest, &dst) || dst.dsBm.bmWidth != src.dsBm.bmWidth ||
                  dst.dsBm.bmHeight != src.dsBm.bmHeight))
        return BadArgument();
    switch (code) {
    case FLT_FOURCC('b', 'l', 'u', 'r'):
    case FLT_FOURCC('s', 'h', 'r', 'p'):
    case FLT_FOURCC('e', 'd', 'g', 'e'):
        if (KernelSize(p1) < 0)
            return BadArgument();
        break;
    case FLT_FOURCC('h', 's', 'l', 'b'):
    case FLT_FOURCC('b', 'r', 'c', 'o'):
    case FLT_FOURCC('r', 'g', 'b', 'b'):
    case FLT_FOURCC('t', 'i', 'n', 't'):
        break;
    default:
        return BadArgument();
    }
    // The toolbox of this build renders no image effects: say so rather
    // than hand back an unchanged picture as a result.
    SetLastError(FLT_E_NOTSUPPORTED);
    Release();
    return FALSE;
}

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
        err = KemNewMovie(info.timeScale, &copy);
        if (err == KEMMOVIE_OK)
            err = KemInsertMovieSegment((KemMovie)movie, 0, info.duration, copy, 0);
        if (err != KEMMOVIE_OK) {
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
    return ::PatchMovieHeader(path, value);
}

BOOL CQTEffects::WriteMovie(void* movie, const char* path)
{
    if (!movie || !path || !*path)
        return BadArgument();
    KemMovieInfo info = {};
    long err = KemGetMovieInfo((KemMovie)movie, &info);
    if (err != KEMMOVIE_OK)
        return Fail(err);
    err = KemFlattenMovie((KemMovie)movie, path, KEM_FLATTEN_HEADER_FIRST);
    if (err == KEMMOVIE_DATA_UNREADABLE) {
        void* copy = CopyMovie(movie);
        if (!copy)
            return FALSE;
        err = KemFlattenMovie((KemMovie)copy, path, KEM_FLATTEN_HEADER_FIRST);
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
    if (boxW <= 0 || rw <= 0 || rh <= 0)
        return Fail(KEMMOVIE_NO_PICTURE);
    const LONG measure = rw > rh && boxW > boxH ? rw : rh;
    if (measure == boxW)
        return TRUE;
    const double ratio = (double)measure / boxW;
    for (int i : {0, 1, 3, 4, 6, 7})
        m.m[i] = (LONG)(m.m[i] * ratio);
    err = KemSetMovieMatrix((KemMovie)movie, &m);
    return err == KEMMOVIE_OK ? TRUE : Fail(err);
}

void* CQTEffects::RotateMovie(void* movie, int degrees)
{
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
        KemRotateMovieMatrix(&m, degrees / 90, bounds.right - bounds.left, bounds.bottom - bounds.top);
        err = KemSetMovieMatrix((KemMovie)movie, &m);
    }
    if (err != KEMMOVIE_OK) {
        Fail(err);
        return nullptr;
    }
    return movie;
}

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
    const LONGLONG t0 = (LONGLONG)info.timeScale * first / 1000, t1 = (LONGLONG)info.timeScale * last / 1000;
    if (t0 >= t1 || t0 < 0) {
        BadArgument();
        return nullptr;
    }
    KemMovie copy = (KemMovie)CopyMovie(movie);
    if (!copy)
        return nullptr;
    KemMovie result = nullptr;
    if (!inside) {
        err = KemCopyMovieSelection(copy, t0, t1 - t0, &result);
    } else {
        KemMovie head = nullptr;
        err = KemCopyMovieSelection(copy, t1, info.duration > t1 ? info.duration - t1 : 0, &result);
        if (err == KEMMOVIE_OK && t0 > 0)
            err = KemCopyMovieSelection(copy, 0, t0, &head);
        if (err == KEMMOVIE_OK && head)
            err = KemInsertMovieSegment(head, 0, t0, result, 0);
        KemDisposeMovie(head);
    }
    KemDisposeMovie(copy);
    if (err != KEMMOVIE_OK) {
        KemDisposeMovie(result);
        Fail(err);
        return nullptr;
    }
    return result;
}

void* CQTEffects::AddVideoEffect(void* movie, DWORD code)
{
    if (!movie || !code) {
        BadArgument();
        return nullptr;
    }
    // The toolbox of this build has no effect tracks.
    SetLastError(FLT_E_NOTSUPPORTED);
    return nullptr;
}
