// Filtering a movie frame by frame: each frame at its time is taken as a
// picture, filtered, and handed to a frame writer.
#pragma once

#include "framewriter.h"

// Gets the picture (a 32-bit DIB section) and returns it, changed in place,
// or a new picture (the given one is then deleted); NULL stops the work.
typedef HBITMAP (*MovieFrameFilterProc)(HBITMAP picture, void* ref);

// The frames are taken at k x 1000000 / (frames a second x 1000) ms while
// that is before the movie's end, at the rate of the movie's video track;
// the writer gets the movie's size and rate. FALSE without video, at a
// rate of 0 or above 1000 frames a second, or when a frame or the filter
// fails. The sound is not carried over.
BOOL FilterMovieFrames(KemMovie movie, MovieFrameFilterProc filter, void* ref, CMovieFrameWriter* writer);
