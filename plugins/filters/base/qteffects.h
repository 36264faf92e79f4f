// CQTEffects: the filters' one way to the movie toolbox: image effects on
// a picture, and the movie operations of the movie filters (copy, cut,
// turn, fit, add an effect track, write). Movies are the toolbox's
// KemMovie handles, passed as void* across the filter interface.
//
// Failures return FALSE or NULL. A toolbox error leaves the last error
// 0xE8000000 | code (a negative code keeps its own value); bad arguments
// leave ERROR_INVALID_PARAMETER. One object per plug-in, used on the main
// thread by one filter at a time.
#ifndef IFP_QTEFFECTS_H
#define IFP_QTEFFECTS_H

#include <windows.h>
#include <string>

#define FLT_FOURCC(a, b, c, d) \
    (((DWORD)(BYTE)(a) << 24) | ((DWORD)(BYTE)(b) << 16) | ((DWORD)(BYTE)(c) << 8) | (DWORD)(BYTE)(d))

// The last error of a toolbox error.
inline DWORD FltToolboxError(long err)
{
    return 0xE8000000UL | (DWORD)err;
}

// A name for an intermediate movie beside the output that no file has,
// "<output>.~kx<n>.mov", made empty on disk so that it stays ours; empty
// (with the last error) when none can be found.
std::string FltIntermediateMoviePath(const char* output);

class CQTEffects {
public:
    CQTEffects();
    ~CQTEffects();

    // Renders an effect of the source (a 32-bit bottom-up DIB section) into
    // the destination, a 32-bit DIB section of the source's size, or back
    // into the source when it is NULL. "blur", "shrp", "edge": p1 the level
    // 0-7 (kernel 3, 5, ... 15; 7 none); "hslb": hue, saturation,
    // lightness; "brco": brightness, contrast; "rgbb": red, green, blue
    // multipliers; "tint": p1.
    BOOL ApplyEffect(DWORD code, HBITMAP hSource, HBITMAP hDest, long p1, long p2, long p3);
    // The kernel size of a level, -1 when none is defined.
    static int KernelSize(long level);

    void* OpenMovie(const char* path);
    BOOL DisposeMovie(void* movie);
    void* CopyMovie(void* movie);
    // Writes the whole movie to path with the movie's own creation time.
    BOOL WriteMovie(void* movie, const char* path);
    // Puts a creation time into the movie header of a written file.
    BOOL PatchMovieHeader(const char* path, DWORD value);
    // Scales the movie's matrix so that its display keeps the box's
    // measure.
    BOOL FitMovieMatrix(void* movie);
    // Turns the display by 90, 180 or 270 degrees clockwise; the samples
    // stay as they are. The same movie, or NULL.
    void* RotateMovie(void* movie, int degrees);
    // A new movie of [first, last) (inside FALSE) or of the movie without
    // it (inside TRUE); positions in milliseconds.
    void* CutMovie(void* movie, int first, int last, BOOL inside);
    // Adds an effect track ("cmme", "cmse", ...) over the whole movie.
    void* AddVideoEffect(void* movie, DWORD code);

    void Release();
};

#endif
