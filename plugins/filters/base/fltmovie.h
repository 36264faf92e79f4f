// The movie pipeline of the filters that write a movie again with its
// video changed (Sepia, Monochrome, Instant Fix): the movie is copied with
// its display fitted, written to an intermediate file beside the output,
// opened again from there, changed, and written to the output. The
// editor's movie itself stays as it was.
#ifndef IFP_FLTMOVIE_H
#define IFP_FLTMOVIE_H

#include <windows.h>
#include <functional>

class CQTEffects;

// What a filter does to the movie opened from the intermediate file: the
// movie to write (that one, or a new one, which then owns what it needs of
// it), or NULL with the last error.
typedef std::function<void*(void* opened)> FltMovieStep;

// The movie given (unchanged) once the changed one is written to path;
// NULL with the last error otherwise: ERROR_INVALID_PARAMETER without a
// movie, an output or an effects object, ERROR_BUSY (after those checks)
// when busy is set, else the error of the step that failed. The
// intermediate file is always removed.
void* FltRewriteMovie(CQTEffects* effects, void* movie, const char* path, BOOL busy, const FltMovieStep& step);

#endif
