// FltRewriteMovie: copy, intermediate file, the filter's step, output.
#include "fltmovie.h"
#include "qteffects.h"
#include <string>

// The caller's movie is handed only to CopyMovie and returned as the success value. Each stage
// runs only if the one before it succeeded.
void* FltRewriteMovie(CQTEffects* effects, void* movie, const char* path, BOOL busy, const FltMovieStep& step)
{
    if (!movie || !path || !*path || !effects) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (busy) {
        SetLastError(ERROR_BUSY);
        return nullptr;
    }
    void* copy = effects->CopyMovie(movie);
    if (!copy)
        return nullptr;
    if (!effects->FitMovieMatrix(copy)) {
        // Saved first, since DisposeMovie may overwrite the thread's last error.
        DWORD err = GetLastError();
        effects->DisposeMovie(copy);
        SetLastError(err);
        return nullptr;
    }
    // The intermediate movie goes under a name of its own beside the
    // output, never over a file of the user's.
    const std::string temp = FltIntermediateMoviePath(path);
    if (temp.empty()) {
        DWORD err = GetLastError();
        effects->DisposeMovie(copy);
        // An empty path with no error set must still report a failure.
        SetLastError(err ? err : ERROR_CANNOT_MAKE);
        return nullptr;
    }
    BOOL written = effects->WriteMovie(copy, temp.c_str());
    DWORD err = GetLastError();
    effects->DisposeMovie(copy);
    void* result = nullptr;
    if (written) {
        void* opened = effects->OpenMovie(temp.c_str());
        err = GetLastError();
        if (opened) {
            void* changed = step(opened);
            err = GetLastError();
            // A step that returns the movie it was given leaves one handle, disposed after the
            // write below; with a new movie or null, the opened one goes here.
            if (changed != opened)
                effects->DisposeMovie(opened);
            if (changed) {
                if (effects->WriteMovie(changed, path))
                    result = movie;
                else
                    err = GetLastError();
                effects->DisposeMovie(changed);
            }
        }
    }
    // Runs after failed steps too, and before SetLastError because DeleteFileA can change the last
    // error.
    DeleteFileA(temp.c_str());
    SetLastError(result ? ERROR_SUCCESS : err);
    return result;
}
