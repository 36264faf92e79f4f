// The slide show's rules without windows: transition codes, fitting,
// shooting dates, rotation codes, thumbnail sizes, layouts, timings and
// the background sound slots.
#ifndef SLIDECORE_H
#define SLIDECORE_H

#include <windows.h>
#include <classlib/cstring.h>
#include <classlib/oledatetime.h>
#include <string>
#include <vector>

// ---- transitions ----
struct SlideEffectParam {
    DWORD atom;    // 'wpID', 'vert', 'hori', 'angl', 'from'
    DWORD value;
};
// The effect type of a transition code.
DWORD SlideEffectType(DWORD code);
// 600 for the matrix wipes, else 60.
int SlideStepCount(DWORD code);
// The parameter atoms of a code (at most 3); their number.
int SlideEffectParams(DWORD code, SlideEffectParam* params);
// The codes a random choice picks from, in order.
extern const DWORD kSlideRandomCodes[9];
// The transitions the settings offer: glossary id and code; the last is Random (0).
struct SlideTransitionItem {
    UINT text;
    DWORD code;
};
extern const SlideTransitionItem kSlideTransitionItems[10];
// The step to show `elapsed` ms into a transition of `steps` steps that
// lasts `duration` ms: from 2 up to steps.
int SlideStepAt(DWORD elapsed, DWORD duration, int steps);

// ---- fitting ----
// Where a W x H picture lands in a w x h destination on a SW x SH screen.
RECT SlideFitRect(int W, int H, int w, int h, int SW, int SH);

// ---- dates ----
// A shooting date text (19 characters, or 10 for a date alone) as a value;
// invalid for anything else.
COleDateTime ParseShotDateText(const char* text);
// The date in the order 0 (m d y), 1 (d m y) or else y m d with the separator.
CString FormatShotDateIn(const COleDateTime& value, int order, const char* separator);
// The date text kept with a slide: "YYYY/MM/DD" from an Exif date text; an
// empty text when the date is not valid.
CString SlideDateFromExif(const char* text);

// ---- slides ----
// The pending orientation after turning by degrees (90, 180, 270); -1 for
// an unknown code or angle.
int ComposeOrientation(int pending, int degrees);
// The angle an orientation code stands for (0, 90, 180, 270); -1 when none.
int OrientationAngle(int code);
// The thumbnail size of a W x H picture: at most 80 x 60, at least 1 x 1.
SIZE SlideThumbSize(int W, int H);
// The linked sound of a picture: its path with the file name's extension
// replaced by ".wav".
CString LinkedSoundPath(const char* path);

// ---- layouts and timing ----
struct SlidePreviewLayout {
    RECT picture;    // the screen picture
    RECT player;     // the player inside it
    POINT buttons;   // Preview and Stop (top left)
};
SlidePreviewLayout SlidePreviewLayoutFor(int W, int H, int buttonWidth);
// The frame time of a total show of `totalMs` for `count` slides; below
// 1000 ms the caller asks the user (then 1 ms).
int SlideFrameTimeForTotal(int totalMs, int count);
// The value of a duration edit: a number from 1 to 60, else 3.
int SlideDurationFromText(const char* text);

// ---- background sounds ----
// The slot (0 to 9) of a registry value name "SoundN" (any case), -1 when none.
int SoundSlotOfValueName(const char* name);
// Moves the filled slots to the front, keeping their order; the count.
int CompactSlots(void** slots, int count);
// A sound path that fits a sound record (at most 255 characters).
bool SoundPathFits(const char* path);
// "hh:mm:ss" of a length in milliseconds.
CString FormatSoundTime(DWORD ms);

// ---- exports ----
// The movie save dialog's choices: frame rate item (101 to 108) and frame
// size item (201 to 203; 0 when the setting dialog was never confirmed).
struct MOVIESETTING {
    int nRateChoice;
    int nSizeChoice;
};
// The movie's path: ".mov" appended unless the name ends with it (any case).
CString SlideMovieTargetPath(const char* path);
// A frame rate item's sample duration in 1/600 s (600 for an unknown item).
LONG SlideSampleDuration(int rateChoice);
// A frame size item's size; FALSE (size unchanged) for an unknown item.
BOOL SlideFrameSizeOf(int sizeChoice, SIZE* size);
// Where background sounds go under a picture track of pictureEnd (1/600 s):
// sound i (durations in list order) starts where the ones before it end and
// repeats every T (the sum of all durations) while it starts before the
// end; sounds that start at or after the end are left out. starts[i] lists
// the times of sound i (empty when left out).
std::vector<std::vector<LONGLONG>> SlideSoundSchedule(const std::vector<LONG>& durations, LONGLONG pictureEnd);
// The header and index of "SlideData.ksd" for pictures of these lengths;
// FALSE when there is no picture or the data would pass 4 GB (32-bit
// offsets).
BOOL BuildSlideDataHeader(const std::vector<ULONGLONG>& lengths, DWORD frameMs, DWORD totalMs, DWORD transition,
                          std::vector<BYTE>* out);
// system.ini with the screen saver named by `line` ("scrnsave.exe=..."):
// the [boot] section's first scrnsave.exe line is replaced, later ones
// dropped; without one the line follows the "[boot]" header; without a
// [boot] section both are appended. Every other line keeps its text and
// place; lines end CR LF whatever ended them before.
std::string RewriteSystemIni(const std::string& text, const std::string& line);

#endif
