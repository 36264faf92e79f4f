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

#ifdef __cplusplus
}
#endif

#endif
