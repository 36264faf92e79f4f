// The movie and sound toolbox "kemmovie.dll": what the program and the
// plug-ins ask of the platform's movie, sound and picture-import services.
// This header grows with the toolbox; every call is plain C so that any
// module may use it.
//
// Start-up: every user calls KemMovieInitialize once before any other call
// and KemMovieTerminate once when done; the toolbox counts them and is
// ready from the first initialise to the last terminate.
#ifndef KEMMOVIE_H
#define KEMMOVIE_H

#include <windows.h>

#ifdef KEMMOVIE_BUILD
#define KEMMOVIE_API __declspec(dllexport)
#else
#define KEMMOVIE_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Results of the toolbox: 0 is success, every failure is negative.
typedef long KemMovieErr;
#define KEMMOVIE_OK             0
#define KEMMOVIE_NOT_INITIALISED (-1)   // called before KemMovieInitialize

// Reference-counted start-up and shut-down. Initialise answers
// KEMMOVIE_OK and counts the caller; terminate without a matching
// initialise does nothing.
KEMMOVIE_API KemMovieErr KemMovieInitialize(void);
KEMMOVIE_API void KemMovieTerminate(void);

// The toolbox version as major.minor.bugfix packed 0xMMmb0000 (7.6.0 is
// 0x07600000), the form callers compare with a minimum such as 0x04000000.
// Zero while the toolbox is not initialised.
KEMMOVIE_API DWORD KemMovieGetVersion(void);
#define KEMMOVIE_VERSION 0x07600000UL

// ---------------------------------------------------------------------------
// Graphics importer: reads a still picture (JPEG, PNG, TIFF, BMP, GIF, or the
// flattened composite of a Photoshop file) from a file or a memory block,
// describes it, and draws it, scaled by a matrix, into an offscreen world.
//
// Use: open an importer (KemGetGraphicsImporterForFile or ...ForMemory; the
// kind of picture is found from its first bytes, never from a file name),
// ask its description and bounds, optionally set a scale matrix, make an
// offscreen world of the bounds (KemNewGWorld), KemGraphicsImportSetGWorld,
// KemGraphicsImportDraw, then read the world's pixels or copy its device
// context (KemGetGWorldDC) into a DIB section with BitBlt; dispose of the
// world and close the importer.
//
// Coordinates are pixels, x to the right and y downwards; a RECT's right and
// bottom are exclusive. Importers and worlds are not shared between threads:
// each belongs to the thread that uses it, while any number of them may be
// used on different threads at once. Every call works without
// KemMovieInitialize as well.
// ---------------------------------------------------------------------------

#define KEMMOVIE_BAD_ARGUMENT   (-2)    // null or out-of-range argument
#define KEMMOVIE_NO_IMPORTER    (-3)    // the bytes are no picture kind the toolbox reads
#define KEMMOVIE_BAD_DATA       (-4)    // the picture is damaged or uses a form it lacks
#define KEMMOVIE_OUT_OF_MEMORY  (-5)
#define KEMMOVIE_FILE_ERROR     (-6)    // the file cannot be opened or read
#define KEMMOVIE_NO_GWORLD      (-7)    // KemGraphicsImportDraw without a world

// Codec types of an image description, four characters packed big-end first
// ('jpeg' is 0x6A706567).
#define KEMMOVIE_FOURCC(a, b, c, d) \
    (((DWORD)(BYTE)(a) << 24) | ((DWORD)(BYTE)(b) << 16) | ((DWORD)(BYTE)(c) << 8) | (DWORD)(BYTE)(d))
#define KEM_CODEC_JPEG  KEMMOVIE_FOURCC('j', 'p', 'e', 'g')
#define KEM_CODEC_PNG   KEMMOVIE_FOURCC('p', 'n', 'g', ' ')
#define KEM_CODEC_TIFF  KEMMOVIE_FOURCC('t', 'i', 'f', 'f')
#define KEM_CODEC_BMP   KEMMOVIE_FOURCC('W', 'R', 'L', 'E')   // Windows bitmap
#define KEM_CODEC_GIF   KEMMOVIE_FOURCC('g', 'i', 'f', ' ')
#define KEM_CODEC_PSD   KEMMOVIE_FOURCC('8', 'B', 'P', 'S')   // Photoshop composite

typedef struct KemGraphicsImporterRec* KemGraphicsImporter;
typedef struct KemGWorldRec* KemGWorld;

// What a picture is, without decoding its pixels.
typedef struct {
    DWORD cType;        // KEM_CODEC_...
    LONG width;         // natural size in pixels
    LONG height;
    short depth;        // bits per pixel as stored: 1, 2, 4, 8 (palette or grey),
                        // 16 (16-bit grey), 24 (colour), 32 (colour with alpha, or
                        // CMYK), 48 or 64 (16 bits a channel)
    short hasAlpha;     // 1 when the picture carries transparency
} KemImageDescription;

// A scale and a move: a point (x, y) of the picture lands at
// (x * scaleX + moveX, y * scaleY + moveY) in the world.
typedef struct {
    double scaleX;
    double scaleY;
    double moveX;
    double moveY;
} KemMatrix;

KEMMOVIE_API void KemSetIdentityMatrix(KemMatrix* m);
// Scales the matrix (its move too) by sx and sy about the origin.
KEMMOVIE_API void KemScaleMatrix(KemMatrix* m, double sx, double sy);

// Opens an importer for the picture in a file (a path in the system's code
// page). The file is mapped read-only while the importer is open.
KEMMOVIE_API KemMovieErr KemGetGraphicsImporterForFile(const char* path, KemGraphicsImporter* out);
// Opens an importer for the first size bytes of a global memory block (size
// at most GlobalSize). The block is locked, not copied: the caller keeps it
// and frees it only after KemCloseGraphicsImporter.
KEMMOVIE_API KemMovieErr KemGetGraphicsImporterForMemory(HGLOBAL block, DWORD size, KemGraphicsImporter* out);
// Closes an importer; a null importer is ignored. A world set on it stays
// the caller's.
KEMMOVIE_API void KemCloseGraphicsImporter(KemGraphicsImporter imp);

KEMMOVIE_API KemMovieErr KemGraphicsImportGetImageDescription(KemGraphicsImporter imp, KemImageDescription* desc);
// {0, 0, width, height}.
KEMMOVIE_API KemMovieErr KemGraphicsImportGetNaturalBounds(KemGraphicsImporter imp, RECT* bounds);
// Where KemGraphicsImportDraw puts the picture: the natural bounds through
// the matrix, each edge rounded to the nearest pixel and never less than one
// pixel wide and high.
KEMMOVIE_API KemMovieErr KemGraphicsImportGetBoundsRect(KemGraphicsImporter imp, RECT* bounds);
// A null matrix sets the identity. Scales must be positive and finite, and
// the scaled picture at most 32768 pixels each way.
KEMMOVIE_API KemMovieErr KemGraphicsImportSetMatrix(KemGraphicsImporter imp, const KemMatrix* m);
KEMMOVIE_API KemMovieErr KemGraphicsImportGetMatrix(KemGraphicsImporter imp, KemMatrix* m);
// The world to draw into (null: none). The importer does not own it.
KEMMOVIE_API KemMovieErr KemGraphicsImportSetGWorld(KemGraphicsImporter imp, KemGWorld world);
// Decodes the picture and draws it into the world at the bounds rectangle,
// in the world's coordinates (its bounds' top-left is its first pixel),
// clipped to the world. Scaling down averages the covered pixels; scaling up
// interpolates. Pictures with transparency are laid over what the world
// holds (a new world is transparent black, so the picture's own colour and
// alpha land there; to flatten onto a colour, fill the world's pixels with
// it at alpha 255 first: GDI fills leave alpha 0); pixels without
// transparency replace the world's with alpha 255.
KEMMOVIE_API KemMovieErr KemGraphicsImportDraw(KemGraphicsImporter imp);

// Offscreen worlds: 32-bit pixels in memory, bytes blue, green, red, alpha
// (alpha not premultiplied), rows top-down. A new world is all zero.
KEMMOVIE_API KemMovieErr KemNewGWorld(KemGWorld* out, const RECT* bounds);
// Frees the world and its device context; a null world is ignored.
KEMMOVIE_API void KemDisposeGWorld(KemGWorld world);
// A memory device context with the world's DIB section selected (device
// origin at the world's first pixel); valid until the world is disposed. GDI
// drawing on it leaves alpha as GDI does.
KEMMOVIE_API HDC KemGetGWorldDC(KemGWorld world);
// The first row of pixels and the distance between rows in bytes.
KEMMOVIE_API BYTE* KemGetGWorldPixels(KemGWorld world, LONG* rowBytes);
KEMMOVIE_API KemMovieErr KemGetGWorldBounds(KemGWorld world, RECT* bounds);

// ---------------------------------------------------------------------------
// Movies: QuickTime movies ('moov' before or after 'mdat', 64-bit atom
// sizes) and AVI files, and sound files (Wave, MPEG audio, standard MIDI
// files) opened as movies, from a file or from a memory block. A movie is
// read-only once opened; any thread may read it (inspection and frame
// pictures), several threads the same movie at once.
//
// Times are 64-bit counts of a time scale (units a second). A movie has its
// own time scale (that of a QuickTime file; 600 for AVI and sound files) and
// every track its own for its media. Tracks and sample descriptions count
// from 1.
// ---------------------------------------------------------------------------

#define KEMMOVIE_NOT_A_MOVIE    (-8)    // no container or sound kind the toolbox reads
#define KEMMOVIE_NO_PICTURE     (-9)    // the movie has no video, or the frame cannot be decoded
#define KEMMOVIE_BAD_INDEX      (-10)   // no such track, description, sample or user-data item
#define KEMMOVIE_NO_CONTROLLER  (-11)   // the controller has no window any more

typedef LONGLONG KemTimeValue;
typedef LONG KemFixed;                  // 16.16 fixed point; 0x10000 is 1.0
#define KEM_FIXED_ONE 0x10000L

typedef struct KemMovieRec* KemMovie;

// Containers.
#define KEM_MOVIE_QUICKTIME 1
#define KEM_MOVIE_AVI       2
#define KEM_MOVIE_WAVE      3
#define KEM_MOVIE_MPEGAUDIO 4
#define KEM_MOVIE_MIDI      5

// Media types of tracks.
#define KEM_MEDIA_VIDEO KEMMOVIE_FOURCC('v', 'i', 'd', 'e')
#define KEM_MEDIA_SOUND KEMMOVIE_FOURCC('s', 'o', 'u', 'n')
#define KEM_MEDIA_MUSIC KEMMOVIE_FOURCC('m', 'u', 's', 'i')

// Data formats of sound descriptions besides the QuickTime ones ('twos',
// 'sowt', 'raw ', 'ulaw', 'ima4', ...): a Wave format tag t becomes
// 'm', 's', t >> 8, t & 0xFF; an MPEG audio file is '.mp3', '.mp2' or
// '.mp1'; a MIDI file 'midi'. AVI video keeps its compression code
// ('MJPG'; 'raw ' for uncompressed rows).
#define KEM_SOUND_MS(tag) KEMMOVIE_FOURCC('m', 's', ((tag) >> 8) & 0xFF, (tag) & 0xFF)

typedef struct {
    DWORD container;            // KEM_MOVIE_...
    LONG timeScale;             // units a second
    KemTimeValue duration;      // in the movie's time scale
    ULONGLONG creationTime;     // seconds since 1 January 1904 (UTC); 0 when unknown
    RECT naturalBounds;         // {0, 0, width, height}; empty without video
    LONG trackCount;
} KemMovieInfo;

typedef struct {
    DWORD mediaType;            // KEM_MEDIA_... or the handler type as stored
    LONG timeScale;             // of the media
    KemTimeValue duration;      // in the media's time scale
    LONG sampleCount;           // video: frames; sound: chunks
    LONG descriptionCount;
    LONG width;                 // the track's display size; 0 for sound
    LONG height;
} KemTrackInfo;

typedef struct {
    DWORD dataFormat;           // codec of the samples (see above)
    // video
    LONG width;
    LONG height;
    short depth;                // bits per pixel as described (24 for JPEG)
    // sound
    short channels;
    short sampleSize;           // bits per sample as decoded (16 for compressed kinds)
    WORD formatTag;             // the Wave format tag, 0 when none
    DWORD sampleRate;           // Hz, whole number, any rate (not cut to 16 bits)
} KemSampleDescription;

// Opens the movie in a file (path in the system's code page). The file is
// mapped read-only while the movie is open. A damaged file opens with what
// it holds or fails with KEMMOVIE_BAD_DATA / KEMMOVIE_NOT_A_MOVIE.
KEMMOVIE_API KemMovieErr KemNewMovieFromFile(const char* path, KemMovie* out);
// The same on size bytes of memory, which are copied: the caller may free
// them at once.
KEMMOVIE_API KemMovieErr KemNewMovieFromMemory(const void* data, DWORD size, KemMovie* out);
// A null movie is ignored. Dispose of its controllers first.
KEMMOVIE_API void KemDisposeMovie(KemMovie movie);

KEMMOVIE_API KemMovieErr KemGetMovieInfo(KemMovie movie, KemMovieInfo* info);
KEMMOVIE_API KemMovieErr KemGetTrackInfo(KemMovie movie, LONG track, KemTrackInfo* info);
KEMMOVIE_API KemMovieErr KemGetSampleDescription(KemMovie movie, LONG track, LONG index, KemSampleDescription* desc);
// Start and duration of a track's sample (1-based) in the media's time scale.
KEMMOVIE_API KemMovieErr KemGetSampleTime(KemMovie movie, LONG track, LONG sample, KemTimeValue* start,
                                          KemTimeValue* duration);
// The number of the movie's user-data items of a type ('\xA9inf' and the
// like; a RIFF file's INFO items as 'ICMT' and so on, its comment 'ICMT'
// also as '\xA9inf'), and the text of one
// (1-based), NUL-terminated into size bytes; its full length in *length.
KEMMOVIE_API LONG KemCountUserData(KemMovie movie, DWORD type);
KEMMOVIE_API KemMovieErr KemGetUserDataText(KemMovie movie, DWORD type, LONG index, char* text, DWORD size,
                                            DWORD* length);

// The picture the movie shows at a time (in the movie's time scale; past
// the end: the last frame) as a packed 32-bit bottom-up DIB in movable
// global memory that the caller frees: BITMAPINFOHEADER, then the pixels,
// alpha 255. cx and cy 0 give the natural size; otherwise the frame is
// scaled to cx by cy.
KEMMOVIE_API KemMovieErr KemGetMovieFrame(KemMovie movie, KemTimeValue time, LONG cx, LONG cy, HGLOBAL* dib);

// ---------------------------------------------------------------------------
// Movie controller: plays a movie in a window of the caller. The controller
// takes over the window's procedure (and gives it back when disposed), draws
// the movie into the window, and drives itself with a timer of the window
// while it plays: the window's thread only has to dispatch its messages.
// A controller belongs to the thread of its window; every call on it is made
// on that thread. The time runs on the system clock; the sound goes to the
// wave output device when there is one (the time does not depend on it, so
// a machine without a sound device plays silently with the right length).
// The toolbox holds no lock while it calls the action filter.
// ---------------------------------------------------------------------------

typedef struct KemMovieControllerRec* KemMovieController;

// Actions, to KemMCDoAction and to the action filter. The parameter:
#define KEM_MC_ACTION_IDLE          1   // none; sent at every tick (about 15 ms) while the window lives
#define KEM_MC_ACTION_DRAW          2   // none
#define KEM_MC_ACTION_PLAY          8   // (KemFixed) rate; 0 stops. At the end the movie stops itself
                                        // with this action and rate 0, its time equal to its duration
#define KEM_MC_ACTION_GOTO_TIME     12  // (KemTimeValue*) time in the movie's time scale
#define KEM_MC_ACTION_SET_VOLUME    14  // (short) 0 to 256
#define KEM_MC_ACTION_GET_VOLUME    15  // (short*)
#define KEM_MC_ACTION_STEP          18  // (short) frames, negative backwards; stops playing
#define KEM_MC_ACTION_SET_FLAGS     38  // (DWORD) KEM_MC_FLAG_...
#define KEM_MC_ACTION_GET_FLAGS     39  // (DWORD*)
#define KEM_MC_ACTION_SET_RATE      51  // (KemFixed) the rate of a playing movie, applied at once

// Controller flags.
#define KEM_MC_FLAG_NO_DRAW         0x0001  // never draw into the window (sound only)
#define KEM_MC_FLAG_USE_PALETTE     0x0008  // accepted; 32-bit drawing needs no palette
#define KEM_MC_FLAG_KEYS            0x0010  // space plays and stops, arrows step

// Called for each action before the controller performs it; a nonzero
// result consumes the action. param as above, cast to void*.
typedef BOOL (CALLBACK* KemMCActionFilterProc)(KemMovieController mc, short action, void* param, LONG_PTR refCon);

// Where and how the movie is drawn in the window: the movie's natural
// picture is mirrored, then turned, then scaled into box.
#define KEM_MC_TURN_NONE    0
#define KEM_MC_TURN_LEFT    1   // 90 degrees counter-clockwise
#define KEM_MC_TURN_RIGHT   2   // 90 degrees clockwise
#define KEM_MC_TURN_HALF    3
#define KEM_MC_MIRROR_UPDOWN    1
#define KEM_MC_MIRROR_LEFTRIGHT 2
typedef struct {
    RECT box;                   // in the window's client coordinates
    int turn;                   // KEM_MC_TURN_...
    int mirror;                 // KEM_MC_MIRROR_... bits
} KemMCDisplay;

// The movie stays the caller's and must outlive the controller. The box
// starts as the natural bounds at the window's top left.
KEMMOVIE_API KemMovieErr KemNewMovieController(KemMovie movie, HWND window, DWORD flags, KemMovieController* out);
// Stops the sound, gives the window its procedure back; null is ignored.
KEMMOVIE_API void KemDisposeMovieController(KemMovieController mc);
KEMMOVIE_API KemMovieErr KemMCSetActionFilter(KemMovieController mc, KemMCActionFilterProc proc, LONG_PTR refCon);
KEMMOVIE_API KemMovieErr KemMCDoAction(KemMovieController mc, short action, void* param);
// The current time in the movie's time scale (*scale receives it).
KEMMOVIE_API KemTimeValue KemMCGetCurrentTime(KemMovieController mc, LONG* scale);
KEMMOVIE_API KemMovieErr KemMCSetDisplay(KemMovieController mc, const KemMCDisplay* display);
KEMMOVIE_API KemMovieErr KemMCGetDisplay(KemMovieController mc, KemMCDisplay* display);
// The movie the controller plays.
KEMMOVIE_API KemMovie KemMCGetMovie(KemMovieController mc);

// ---------------------------------------------------------------------------
// Editing and writing. An opened movie becomes editable with its first
// editing call; a new movie (KemNewMovie) or a movie file being made
// (KemCreateMovieFile) is editable from the start. Editing belongs to one
// thread: while a movie is edited, no other thread reads it.
//
// A track shows its media through segments: from a time of the movie, for a
// duration in the movie's time scale, the media from a media time at a rate
// (an empty segment, media time -1, shows nothing: gaps before inserted
// media are empty segments). Samples added to a media are kept in memory,
// or written at once to the file of a movie made by KemCreateMovieFile.
// Segments copied from another movie keep reading that movie's samples
// after it is disposed.
//
// Written files are QuickTime movies: 'ftyp' 'qt  ', 'moov' (its 'mvhd'
// first, version 0 unless a time needs 64 bits) before or after 'mdat'
// ('mdat' with a 64-bit size once its data passes 4 GB). Every write goes to
// a new file beside the target, which replaces the target only when it is
// complete: a failure leaves the target as it was.
// ---------------------------------------------------------------------------

#define KEMMOVIE_DATA_UNREADABLE (-223) // a sample's data cannot be read any more (its
                                        // source is damaged or cut short): the movie
                                        // cannot be written
#define KEMMOVIE_NOT_EDITABLE   (-12)   // media without samples

// A transformation of the picture, as QuickTime stores it: a b u / c d v /
// tx ty w; a, b, c, d, tx, ty in 16.16 fixed point, u, v, w in 2.30. A point
// (x, y) lands at (a x + c y + tx, b x + d y + ty).
typedef struct {
    LONG m[9];
} KemMovieMatrix;
KEMMOVIE_API void KemSetIdentityMovieMatrix(KemMovieMatrix* m);
// Turns by quarter turns clockwise (1: 90 degrees) about the origin and
// moves the result back into the first quadrant of a width x height box.
KEMMOVIE_API void KemRotateMovieMatrix(KemMovieMatrix* m, int quarterTurns, LONG width, LONG height);

// An empty editable movie of a time scale (1 to 2^31 - 1).
KEMMOVIE_API KemMovieErr KemNewMovie(LONG timeScale, KemMovie* out);
// A new editable movie (time scale 600) whose added samples go straight
// into a new file beside path; KemAddMovieToFile completes it and puts it
// at path (an existing file is replaced then). Disposed before that, the
// new file is deleted and path is left alone.
KEMMOVIE_API KemMovieErr KemCreateMovieFile(const char* path, KemMovie* out);
KEMMOVIE_API KemMovieErr KemAddMovieToFile(KemMovie movie);
// Writes the movie and all its media's data into one file at path.
#define KEM_FLATTEN_HEADER_FIRST 1      // 'moov' before 'mdat' (else after it)
KEMMOVIE_API KemMovieErr KemFlattenMovie(KemMovie movie, const char* path, DWORD flags);

// Movie settings. A new time scale keeps every segment's place in seconds.
KEMMOVIE_API KemMovieErr KemSetMovieTimeScale(KemMovie movie, LONG timeScale);
KEMMOVIE_API KemMovieErr KemSetMovieCreationTime(KemMovie movie, ULONGLONG secondsSince1904);
KEMMOVIE_API KemMovieErr KemSetMovieMatrix(KemMovie movie, const KemMovieMatrix* matrix);
KEMMOVIE_API KemMovieErr KemGetMovieMatrix(KemMovie movie, KemMovieMatrix* matrix);
// The natural bounds through the movie's matrix (a quarter turn swaps them).
KEMMOVIE_API KemMovieErr KemGetMovieDisplayBounds(KemMovie movie, RECT* bounds);
// Adds a user-data item: '\xA9xyz' types take text (size bytes, no NUL);
// others are stored as the bytes given.
KEMMOVIE_API KemMovieErr KemAddMovieUserData(KemMovie movie, DWORD type, const void* data, DWORD size);

// Tracks and media. A new track is the last one; its number goes to *track.
KEMMOVIE_API KemMovieErr KemNewMovieTrack(KemMovie movie, LONG width, LONG height, short volume, LONG* track);
KEMMOVIE_API KemMovieErr KemDisposeMovieTrack(KemMovie movie, LONG track);
// The index-th (from 1) track of a media type, 0 when there is none.
KEMMOVIE_API LONG KemGetMovieIndTrackType(KemMovie movie, LONG index, DWORD mediaType);
// Gives a track without media an empty media of a type (any four
// characters) and time scale.
KEMMOVIE_API KemMovieErr KemNewTrackMedia(KemMovie movie, LONG track, DWORD mediaType, LONG timeScale);
KEMMOVIE_API KemMovieErr KemSetTrackLayer(KemMovie movie, LONG track, short layer);
KEMMOVIE_API KemMovieErr KemSetTrackMatrix(KemMovie movie, LONG track, const KemMovieMatrix* matrix);
// A reference of a type ('pano', 'imgt', ...) from a track to another one.
KEMMOVIE_API KemMovieErr KemAddTrackReference(KemMovie movie, LONG track, LONG refTrack, DWORD type);

// Adds count samples of durationEach (media time) to the end of the media.
// Video: data holds count samples of size / count bytes each. Sound: data
// is count audio frames as stored (one chunk). The description is the
// caller's sample-description entry (size and type first, as in a file)
// when entry is not null, else made from desc: video with dataFormat,
// width, height, depth; sound as 'twos', 'sowt' (16-bit little-endian
// Wave PCM) or 'raw ' (8-bit) from channels, sampleSize, sampleRate.
// MPEG audio ('.mp3', '.mp2', '.mp1' or its Wave tags in desc or entry)
// is described by its frames: data holds whole frames, each becomes a
// sample of its own length (durationEach and count are not used). Other
// compressed sound (ADPCM) needs its entry. The first sample's media time
// goes to *sampleTime.
KEMMOVIE_API KemMovieErr KemAddMediaSample(KemMovie movie, LONG track, const void* data, DWORD size,
                                           KemTimeValue durationEach, LONG count,
                                           const KemSampleDescription* desc, const void* entry, DWORD entrySize,
                                           KemTimeValue* sampleTime);
// The stored bytes of a media sample (1-based, as KemGetSampleTime counts
// them for sound and for tracks edited here): up to size into data, the
// full length in *length; the description index (from 1) in *descIndex.
KEMMOVIE_API KemMovieErr KemGetMediaSample(KemMovie movie, LONG track, LONG sample, void* data, DWORD size,
                                           DWORD* length, LONG* descIndex);
// Media duration and sample count of a track (media time scale).
KEMMOVIE_API KemMovieErr KemGetMediaInfo(KemMovie movie, LONG track, KemTimeValue* duration, LONG* sampleCount);

// Segments. Times of the movie in its time scale, of the media in the
// media's. Inserting past the end leaves an empty segment before.
KEMMOVIE_API KemMovieErr KemInsertMediaIntoTrack(KemMovie movie, LONG track, KemTimeValue trackStart,
                                                 KemTimeValue mediaTime, KemTimeValue mediaDuration, KemFixed rate);
// Stretches or squeezes what plays from start for oldDuration to newDuration.
KEMMOVIE_API KemMovieErr KemScaleTrackSegment(KemMovie movie, LONG track, KemTimeValue start,
                                              KemTimeValue oldDuration, KemTimeValue newDuration);
// Copies what a track of one movie shows from srcIn for duration into a
// track of another (or the same) movie at dstIn; the destination track
// needs media of the same type.
KEMMOVIE_API KemMovieErr KemInsertTrackSegment(KemMovie src, LONG srcTrack, KemTimeValue srcIn,
                                               KemTimeValue duration, KemMovie dst, LONG dstTrack,
                                               KemTimeValue dstIn);
KEMMOVIE_API KemMovieErr KemDeleteTrackSegment(KemMovie movie, LONG track, KemTimeValue start, KemTimeValue duration);

// Whole movies: cut, paste and copy (every track; tracks are matched by
// media type in order, missing ones are made).
KEMMOVIE_API KemMovieErr KemDeleteMovieSegment(KemMovie movie, KemTimeValue start, KemTimeValue duration);
KEMMOVIE_API KemMovieErr KemInsertMovieSegment(KemMovie src, KemTimeValue srcIn, KemTimeValue duration,
                                               KemMovie dst, KemTimeValue dstIn);
// A new editable movie holding what the movie shows from start for
// duration (its time scale, creation time, matrix and user data too).
KEMMOVIE_API KemMovieErr KemCopyMovieSelection(KemMovie movie, KemTimeValue start, KemTimeValue duration,
                                               KemMovie* out);

// Still-picture compression of a world for video samples. quality runs from
// 0 to 1024 (256 low, 512 normal, 768 high, 1024 best). 'jpeg' is JPEG;
// 'cvid' and 'smc ' are written as JPEG as well (their description says
// 'jpeg'). The largest size a world's picture can take, then the picture
// itself into data: its length in *length and the description to add it
// with in *desc.
KEMMOVIE_API KemMovieErr KemGetMaxCompressionSize(KemGWorld world, DWORD codec, LONG quality, DWORD* size);
KEMMOVIE_API KemMovieErr KemCompressImage(KemGWorld world, DWORD codec, LONG quality, void* data, DWORD size,
                                          DWORD* length, KemSampleDescription* desc);


// ---------------------------------------------------------------------------
// Atom containers: a tree of typed, numbered atoms in one block of bytes,
// the form effect descriptions, input maps and some sample descriptions
// take. The bytes (all numbers big-endian):
//   container header: 10 zero bytes, then a 16-bit lock count (0 as stored);
//   the root atom 'sean', id 1, whose children are the container's atoms;
//   an atom: size (32 bits, the header's 20 bytes included), type, id (32
//   bits, from 1), 16 zero bits, its child count (16 bits), 32 zero bits,
//   then either its children (atoms) or its data (an atom without children).
// Values in an atom's data are stored as the caller gives them; the effects
// read theirs as 4-byte big-endian numbers.
//
// An atom is named by a KemAtom, its place in the container's bytes; a
// KemAtom stays valid until the next insertion. KEM_ATOM_CONTAINER names
// the container itself as a parent. A container belongs to one thread at a
// time.
// ---------------------------------------------------------------------------

#define KEMMOVIE_BAD_ATOM           (-30)   // no such atom, or a container whose bytes do not hold together
#define KEMMOVIE_CONTAINER_LOCKED   (-31)   // inserting into a locked container
#define KEMMOVIE_DUPLICATE_ATOM     (-32)   // an atom of that type and id is there already

typedef struct KemAtomContainerRec* KemAtomContainer;
typedef LONG KemAtom;
#define KEM_ATOM_CONTAINER 0

// A new container without atoms (32 bytes: the header and the root).
KEMMOVIE_API KemMovieErr KemNewAtomContainer(KemAtomContainer* out);
// A container from stored bytes (a sample, a description read from a file),
// which are copied. Every size, count and nesting is checked against the
// bytes (at most 64 levels deep); bytes that do not hold together give
// KEMMOVIE_BAD_ATOM.
KEMMOVIE_API KemMovieErr KemNewAtomContainerFromBytes(const void* data, DWORD size, KemAtomContainer* out);
// A null container is ignored.
KEMMOVIE_API void KemDisposeAtomContainer(KemAtomContainer c);
// Inserts an atom below parent (an atom without data, or the container)
// with dataSize bytes of data (none: it may take children later). id 0
// takes the lowest id not used by a sibling of the type; an id in use by
// one gives KEMMOVIE_DUPLICATE_ATOM. index (from 1) places it before the
// index-th sibling of its type; 0 or one past the last places it last.
KEMMOVIE_API KemMovieErr KemInsertChild(KemAtomContainer c, KemAtom parent, DWORD type, LONG id, short index,
                                        DWORD dataSize, const void* data, KemAtom* newAtom);
// The number of children of parent of a type (0: of any type); a negative
// KEMMOVIE_... code when parent is no atom of the container.
KEMMOVIE_API LONG KemCountChildrenOfType(KemAtomContainer c, KemAtom parent, DWORD type);
// The child of a type with an id (its index among its type in *index, may
// be null), or the index-th (from 1) child of a type (its id in *id, may be
// null). KEMMOVIE_BAD_ATOM when there is none.
KEMMOVIE_API KemMovieErr KemFindChildByID(KemAtomContainer c, KemAtom parent, DWORD type, LONG id, KemAtom* atom,
                                          short* index);
KEMMOVIE_API KemMovieErr KemFindChildByIndex(KemAtomContainer c, KemAtom parent, DWORD type, short index,
                                             LONG* id, KemAtom* atom);
// An atom's data: up to size bytes into data (may be null with size 0), its
// full length in *length. An atom with children has no data (length 0).
KEMMOVIE_API KemMovieErr KemCopyAtomDataToPtr(KemAtomContainer c, KemAtom atom, DWORD size, void* data,
                                              DWORD* length);
// Locking keeps the bytes where they are: while a container is locked,
// insertions fail with KEMMOVIE_CONTAINER_LOCKED. Locks count.
KEMMOVIE_API KemMovieErr KemLockAtomContainer(KemAtomContainer c);
KEMMOVIE_API KemMovieErr KemUnlockAtomContainer(KemAtomContainer c);
// The container's bytes, as stored (valid until the next insertion or the
// container's disposal), and their size.
KEMMOVIE_API const void* KemGetAtomContainerData(KemAtomContainer c, DWORD* size);
KEMMOVIE_API DWORD KemGetAtomContainerSize(KemAtomContainer c);

// ---------------------------------------------------------------------------
// Effects: pictures made from one or two source pictures by an effect
// named by its type, with parameters in an effect description (an atom
// container: 'what' id 1 = the effect type; 'src ' id 1, 2 = the names of
// the first and second source, 'srcA' and 'srcB'; then the effect's
// parameter atoms, id 1, 4-byte big-endian values).
//
// One-source effects (parameters in brackets; the README names the
// ImageMagick command each equals):
//   'blur', 'shrp', 'edge' (ksiz: kernel size 0, 3, 5, ... 15; 0 changes nothing)
//   'hslb' (hmul hue, smul saturation, vmul lightness; 0, 100, 100 change nothing)
//   'brco' (bryt brightness, cntr contrast, -100 to 100)
//   'rgbb' (rmul, gmul, bmul: percent of red, green and blue, 0 to 1000)
//   'tint' (tint: strength, 0 to 200)
//   'cmme' monochrome, 'cmse' sepia (none)
// Two-source effects, the transitions from source A to source B:
//   'smpt', 'smp2', 'smp3', 'smp4' (wpID: the wipe's number; vert, hori:
//   repeats down and across), 'slid' (angl: 16.16 degrees), 'push' (from:
//   1 to 4), 'dslv', 'mplo', 'xplo' (none).
// A missing parameter atom takes the value that changes nothing (ksiz 0,
// hslb 0/100/100, ...) or the family's first pattern.
//
// Pictures are 32-bit (blue, green, red, alpha) of the size of the effect's
// image description: offscreen worlds or DIB sections. Alpha is carried
// along: a one-source effect keeps the source's, a transition takes it with
// the colour.
// ---------------------------------------------------------------------------

#define KEMMOVIE_UNKNOWN_EFFECT     (-33)   // no effect of that type
#define KEMMOVIE_BAD_PARAMETER      (-34)   // a parameter outside its range or of the wrong size
#define KEMMOVIE_NO_SOURCE          (-35)   // a source the effect names is not set

#define KEM_EFFECT_MONOCHROME   KEMMOVIE_FOURCC('c', 'm', 'm', 'e')
#define KEM_EFFECT_SEPIA        KEMMOVIE_FOURCC('c', 'm', 's', 'e')
#define KEM_EFFECT_SOURCE_A     KEMMOVIE_FOURCC('s', 'r', 'c', 'A')
#define KEM_EFFECT_SOURCE_B     KEMMOVIE_FOURCC('s', 'r', 'c', 'B')

// What an effect makes: its type and size.
typedef struct {
    DWORD cType;                // the effect type
    DWORD vendor;               // 'appl'
    LONG temporalQuality;       // 512
    LONG spatialQuality;        // 512
    LONG width;                 // pixels, 1 to 32768
    LONG height;
} KemEffectImageDescription;

KEMMOVIE_API KemMovieErr KemMakeEffectImageDescription(DWORD effectType, LONG width, LONG height,
                                                       KemEffectImageDescription* desc);

// A clock for a sequence: a value in a time scale that runs at a rate
// (16.16; 0 stands still) from when it was set.
typedef struct KemTimeBaseRec* KemTimeBase;
KEMMOVIE_API KemMovieErr KemNewTimeBase(KemTimeBase* out);
KEMMOVIE_API void KemDisposeTimeBase(KemTimeBase tb);
KEMMOVIE_API KemMovieErr KemSetTimeBaseRate(KemTimeBase tb, KemFixed rate);
KEMMOVIE_API KemMovieErr KemSetTimeBaseValue(KemTimeBase tb, KemTimeValue value, LONG scale);
// The value now, in the time scale it was set in (*scale receives it).
KEMMOVIE_API KemMovieErr KemGetTimeBaseValue(KemTimeBase tb, KemTimeValue* value, LONG* scale);

// When a frame is drawn: at value in scale; with KEM_FRAME_TIME_VIRTUAL the
// effect runs from virtualStartTime for virtualDuration (its progress is
// (value - virtualStartTime) / virtualDuration), else from 0 for duration.
// 48 bytes in the 32-bit build.
#define KEM_FRAME_TIME_VIRTUAL 1
#pragma pack(push, 4)
typedef struct {
    LONGLONG value;
    LONG scale;
    void* base;                 // not read
    LONG duration;
    KemFixed rate;
    LONG recordSize;            // sizeof(KemFrameTimeRecord)
    LONG frameNumber;
    LONG flags;
    LONGLONG virtualStartTime;
    LONG virtualDuration;
} KemFrameTimeRecord;
#pragma pack(pop)

// An effect running into an offscreen world or a window. The sequence
// reads the description and the sources' pixels at each frame; sources and
// the destination stay the caller's and must outlive the sequence (or be
// replaced).
// A sequence, like its sources and time base, belongs to one thread at a
// time; sequences on different threads run at once.
typedef struct KemEffectSequenceRec* KemEffectSequence;
// Begins a sequence for the effect of desc drawing into world (of desc's
// size) or, when world is null, into window (its client area's top left).
// data and size: the effect description's bytes, checked and copied.
KEMMOVIE_API KemMovieErr KemBeginEffectSequence(const KemEffectImageDescription* desc, const void* data,
                                                DWORD size, KemGWorld world, HWND window,
                                                KemEffectSequence* out);
// Ends a sequence; null is ignored.
KEMMOVIE_API void KemEndEffectSequence(KemEffectSequence seq);
// Names a source of the sequence ('srcA', 'srcB'): an offscreen world or a
// 32-bit DIB section, of desc's size; null removes it.
KEMMOVIE_API KemMovieErr KemSetEffectSourceGWorld(KemEffectSequence seq, DWORD name, KemGWorld world);
KEMMOVIE_API KemMovieErr KemSetEffectSourceDIB(KemEffectSequence seq, DWORD name, HBITMAP dib);
// The clock a frame without a time record is drawn at (its value over its
// scale is the progress); null detaches it. The time base stays the
// caller's.
KEMMOVIE_API KemMovieErr KemSetEffectSequenceTimeBase(KemEffectSequence seq, KemTimeBase tb);
// Draws one frame: data and size replace the description when given (null
// keeps the last one); when is the frame's time (null: the time base's).
// A progress below 0 or above 1, a duration of 0, or a missing source
// fails, and nothing is drawn.
KEMMOVIE_API KemMovieErr KemDecompressEffectFrame(KemEffectSequence seq, const void* data, DWORD size,
                                                  const KemFrameTimeRecord* when);


// Effect tracks. A video track whose media holds one sample, an effect
// description of a one-source effect ('cmme', 'cmse', 'blur', ...; the
// sample's description names the effect as its data format), with a track
// reference 'ssrc' to a video track, changes that track's pictures while
// it has media: frames (KemGetMovieFrame) and the controller show them
// changed. A flattened movie carries the changed pictures as new JPEG
// samples of its video track and no effect track, so every reader shows
// them; KemAddMovieToFile refuses a movie with an effect track
// (KEMMOVIE_BAD_ARGUMENT).
//
// The input map of a track's media: an atom container's bytes (the 'in'
// atoms naming the inputs, with 'ty' and 'dtst' below them), checked and
// kept as given; size 0 removes it.
KEMMOVIE_API KemMovieErr KemSetMediaInputMap(KemMovie movie, LONG track, const void* data, DWORD size);
// Up to size bytes of it into data, its full length in *length.
KEMMOVIE_API KemMovieErr KemGetMediaInputMap(KemMovie movie, LONG track, void* data, DWORD size, DWORD* length);

#ifdef __cplusplus
}
#endif

#endif
