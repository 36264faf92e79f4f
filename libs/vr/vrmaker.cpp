// The VR panorama movie writer. The picture is read once into an offscreen
// world and cut from top to bottom into 25 strips of a 24th of its height
// (the last one lies below the picture). The strips become a tile movie
// and a hot-spot tile movie in the work folder (the hot-spot movie is
// referred to by nothing; its strips keep the progress count), and the VR
// movie takes the tile movie's track as its scene and adds the panorama
// track, then is flattened with its movie resource first into a new file
// beside the output that replaces the output only once complete.
#include <vrmaker.h>
#include <kemdefs.h>
#include <kemlwapi.h>
#include <kemmovie.h>
#include <math.h>
#include <string.h>
#include <string>
#include <thread>
#include <vector>

namespace {

const DWORD kTypeSTpn = KEMMOVIE_FOURCC('S', 'T', 'p', 'n');
const DWORD kTypeQtvr = KEMMOVIE_FOURCC('q', 't', 'v', 'r');
const DWORD kTypePano = KEMMOVIE_FOURCC('p', 'a', 'n', 'o');
const int kStrips = 24;
const KemTimeValue kStripDuration = 7200;

// Big-endian packing.
struct Bytes {
    std::vector<BYTE> b;
    void U8(BYTE v) { b.push_back(v); }
    void U16(WORD v) { U8((BYTE)(v >> 8)), U8((BYTE)v); }
    void U32(DWORD v) { U16((WORD)(v >> 16)), U16((WORD)v); }
    void Zeros(size_t n) { b.insert(b.end(), n, 0); }
    void Float(float f)
    {
        DWORD v;
        memcpy(&v, &f, 4);
        U32(v);
    }
    void Append(const Bytes& o) { b.insert(b.end(), o.b.begin(), o.b.end()); }
    void PutU32(size_t at, DWORD v)
    {
        b[at] = (BYTE)(v >> 24), b[at + 1] = (BYTE)(v >> 16), b[at + 2] = (BYTE)(v >> 8), b[at + 3] = (BYTE)v;
    }
};

// The vertical half angle of the panorama in degrees.
double HalfAngle(int stripWidth, int stripHeight)
{
    return atan(stripWidth * 3.14159 / ((double)stripHeight * kStrips)) * 57.29582790879778;
}

LONG Fixed(double v)
{
    return (LONG)(v * 65536.0);
}

// A file of its own in the work folder; empty when none can be made.
std::string WorkFile(const char* prefix)
{
    CString folder;
    if (!KemGetFolderPath(KEM_FOLDER_WORK, folder) || folder.IsEmpty()) {
        char temp[MAX_PATH];
        if (!::GetTempPathA(MAX_PATH, temp))
            return std::string();
        folder = temp;
    }
    char path[MAX_PATH];
    if (!::GetTempFileNameA(folder, prefix, 0, path))
        return std::string();
    return path;
}

// Everything one call holds; the end removes the work files and frees the rest.
struct Call {
    bool started = false;
    KemGWorld picture = nullptr;
    std::string tile, hotSpot;
    KemMovie tileMovie = nullptr;
    ~Call()
    {
        KemDisposeMovie(tileMovie);
        KemDisposeGWorld(picture);
        if (!tile.empty())
            ::DeleteFileA(tile.c_str());
        if (!hotSpot.empty())
            ::DeleteFileA(hotSpot.c_str());
        if (started)
            KemMovieTerminate();
    }
};

// One strip of the picture compressed into a buffer of its own.
struct Strip {
    KemGWorld world = nullptr;
    std::vector<BYTE> data;
    DWORD length = 0;
    KemSampleDescription desc = {};
    bool ok = false;
    ~Strip() { KemDisposeGWorld(world); }
};

// Copies strip k (rows below the picture are black) and compresses it.
void CompressStrip(KemGWorld picture, int k, DWORD codec, LONG quality, Strip* out)
{
    RECT bounds;
    KemGetGWorldBounds(picture, &bounds);
    LONG width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    LONG stripHeight = height / kStrips;
    LONG srcRowBytes = 0, rowBytes = 0;
    const BYTE* src = KemGetGWorldPixels(picture, &srcRowBytes);
    RECT stripBounds = {0, 0, width, stripHeight};
    DWORD maxSize = 0;
    if (!out->world && KemNewGWorld(&out->world, &stripBounds) != KEMMOVIE_OK)
        return;
    BYTE* dst = KemGetGWorldPixels(out->world, &rowBytes);
    if (KemGetMaxCompressionSize(out->world, codec, quality, &maxSize) != KEMMOVIE_OK)
        return;
    out->data.resize(maxSize);
    for (LONG y = 0; y < stripHeight; ++y) {
        LONG from = (LONG)k * stripHeight + y;
        if (from < height)
            memcpy(dst + (size_t)y * rowBytes, src + (size_t)from * srcRowBytes, (size_t)width * 4);
        else
            memset(dst + (size_t)y * rowBytes, 0, (size_t)width * 4);
    }
    out->ok = KemCompressImage(out->world, codec, quality, out->data.data(), maxSize, &out->length, &out->desc) ==
              KEMMOVIE_OK;
}

// Writes one tile movie of the picture's 25 strips, five at a time on as
// many threads; after each five the progress window is told (and may
// cancel). FALSE on failure; `cancelled` when the window answered 1.
BOOL WriteTileMovie(KemGWorld picture, const std::string& path, DWORD codec, LONG quality, HWND progress,
                    bool* cancelled)
{
    RECT bounds;
    KemGetGWorldBounds(picture, &bounds);
    LONG width = bounds.right - bounds.left, stripHeight = (bounds.bottom - bounds.top) / kStrips;
    KemMovie movie = nullptr;
    LONG track = 0;
    BOOL ok = KemCreateMovieFile(path.c_str(), &movie) == KEMMOVIE_OK &&
              KemNewMovieTrack(movie, width, stripHeight, 0, &track) == KEMMOVIE_OK &&
              KemNewTrackMedia(movie, track, KEM_MEDIA_VIDEO, 600) == KEMMOVIE_OK;
    const int kBatch = 5;
    Strip strips[kBatch];
    for (int first = 0; ok && first <= kStrips; first += kBatch) {
        std::vector<std::thread> workers;
        for (int i = 1; i < kBatch && first + i <= kStrips; ++i)
            workers.emplace_back(CompressStrip, picture, first + i, codec, quality, &strips[i]);
        CompressStrip(picture, first, codec, quality, &strips[0]);
        for (std::thread& t : workers)
            t.join();
        for (int i = 0; ok && i < kBatch && first + i <= kStrips; ++i)
            ok = strips[i].ok && KemAddMediaSample(movie, track, strips[i].data.data(), strips[i].length,
                                                   kStripDuration, 1, &strips[i].desc, nullptr, 0,
                                                   nullptr) == KEMMOVIE_OK;
        if (ok && progress && ::SendMessageA(progress, WM_USER + 2, 0, 0) == 1) {
            *cancelled = true;
            ok = FALSE;
        }
    }
    KemTimeValue duration = 0;
    LONG count = 0;
    ok = ok && KemGetMediaInfo(movie, track, &duration, &count) == KEMMOVIE_OK &&
         KemInsertMediaIntoTrack(movie, track, 0, 0, duration, KEM_FIXED_ONE) == KEMMOVIE_OK &&
         KemAddMovieToFile(movie) == KEMMOVIE_OK;
    // Disposed before it was added, the movie leaves no file of its own.
    KemDisposeMovie(movie);
    return ok;
}

// The tile movie's video track copied into the VR movie, scaled to 7200.
BOOL CopySceneTrack(KemMovie tile, KemMovie vr, LONG* scene, LONG* width, LONG* height)
{
    LONG source = KemGetMovieIndTrackType(tile, 1, KEM_MEDIA_VIDEO);
    KemTrackInfo info = {};
    KemMovieInfo movieInfo = {};
    if (!source || KemGetTrackInfo(tile, source, &info) != KEMMOVIE_OK ||
        KemGetMovieInfo(tile, &movieInfo) != KEMMOVIE_OK)
        return FALSE;
    *width = info.width;
    *height = info.height;
    return KemNewMovieTrack(vr, info.width, info.height, 0, scene) == KEMMOVIE_OK &&
           KemNewTrackMedia(vr, *scene, info.mediaType, info.timeScale) == KEMMOVIE_OK &&
           KemInsertTrackSegment(tile, source, 0, movieInfo.duration, vr, *scene, 0) == KEMMOVIE_OK &&
           KemSetTrackLayer(vr, *scene, 0) == KEMMOVIE_OK &&
           KemScaleTrackSegment(vr, *scene, 0, movieInfo.duration, kStripDuration) == KEMMOVIE_OK;
}

BOOL AddCtyp(KemMovie movie, DWORD type)
{
    Bytes b;
    b.U32(type);
    return KemAddMovieUserData(movie, KEMMOVIE_FOURCC('c', 't', 'y', 'p'), b.b.data(), 4) == KEMMOVIE_OK;
}

// One track of 480 x 360 with one sample of 7200 at time 0.
BOOL AddPanoramaSample(KemMovie movie, DWORD mediaType, const Bytes& entry, const Bytes& sample, LONG* track)
{
    return KemNewMovieTrack(movie, 480, 360, 0, track) == KEMMOVIE_OK &&
           KemNewTrackMedia(movie, *track, mediaType, 3600) == KEMMOVIE_OK &&
           KemAddMediaSample(movie, *track, sample.b.data(), (DWORD)sample.b.size(), kStripDuration, 1, nullptr,
                             entry.b.data(), (DWORD)entry.b.size(), nullptr) == KEMMOVIE_OK &&
           KemInsertMediaIntoTrack(movie, *track, 0, 0, kStripDuration, KEM_FIXED_ONE) == KEMMOVIE_OK;
}

// The VR 1.0 form: scene track, 'STpn' panorama track, 'ctyp' 'STpn'.
BOOL BuildVR1(KemMovie tile, KemMovie vr)
{
    LONG scene = 0, w = 0, h = 0, pano = 0;
    if (!CopySceneTrack(tile, vr, &scene, &w, &h) || h <= 0)
        return FALSE;
    double t = HalfAngle(w, h);
    Bytes d;
    d.U32(152);
    d.U32(kTypePano);
    d.Zeros(6);
    d.U16(1);   // data reference index, 1-based
    d.U16(0), d.U16(0);
    d.U32((DWORD)scene);
    d.U32(0);
    d.Zeros(6 * 4);
    d.U32(0);
    d.Zeros(9 * 4);
    d.U32((DWORD)Fixed(0.0)), d.U32((DWORD)Fixed(360.0));
    d.U32((DWORD)Fixed(t)), d.U32((DWORD)Fixed(-t));
    d.U32(0), d.U32(0);
    d.U32((DWORD)w), d.U32((DWORD)(h * kStrips));
    d.U32(kStrips);
    d.U16(0);
    d.U16(1), d.U16(kStrips);
    d.U16(32);
    d.U32((DWORD)w), d.U32((DWORD)(h * kStrips));
    d.U16(0);
    d.U16(1), d.U16(kStrips);
    d.U16(8);
    Bytes s;
    s.U32(64);
    s.U32(KEMMOVIE_FOURCC('p', 'H', 'd', 'r'));
    s.U32(0);
    s.U32(0), s.U32(0);
    s.U32((DWORD)Fixed(1.5 * t));
    s.Zeros(6 * 4);
    s.Zeros(2 * 4);
    s.U32(0), s.U32(0);
    return AddPanoramaSample(vr, kTypeSTpn, d, s, &pano) && AddCtyp(vr, kTypeSTpn);
}

// An atom of an atom container: 20-byte header, then data or children.
Bytes Atom(DWORD type, DWORD id, const Bytes& body, WORD children)
{
    Bytes a;
    a.U32((DWORD)(20 + body.b.size()));
    a.U32(type);
    a.U32(id);
    a.U16(0);
    a.U16(children);
    a.U32(0);
    a.Append(body);
    return a;
}

Bytes Container(const std::vector<Bytes>& atoms)
{
    Bytes c;
    c.Zeros(10);
    c.U16(0);
    for (const Bytes& a : atoms)
        c.Append(a);
    return c;
}

Bytes Joined(const std::vector<Bytes>& parts)
{
    Bytes j;
    for (const Bytes& p : parts)
        j.Append(p);
    return j;
}

Bytes Imaging(DWORD mode, DWORD quality, DWORD directDraw)
{
    Bytes i;
    i.U16(2), i.U16(0);   // version 2.0
    i.U32(mode);
    i.U32(7);             // valid flags
    i.U32(2);             // full correction
    i.U32(quality);
    i.U32(directDraw);
    i.Zeros(6 * 4);
    i.Zeros(2 * 4);
    return i;
}

// The VR 2 form: QTVR track with the world, panorama track with 'pdat',
// the image track, 'ctyp' 'qtvr'.
BOOL BuildVR2(KemMovie tile, KemMovie vr)
{
    LONG image = 0, w = 0, h = 0, qtvr = 0, pano = 0;
    if (KemSetMovieTimeScale(vr, 3600) != KEMMOVIE_OK)
        return FALSE;
    double t = HalfAngle(1, 1);
    Bytes header;
    header.U16(2), header.U16(0);
    header.U32(0);   // name atom
    header.U32(1);   // default node
    header.U32(0);   // flags
    header.U32(0), header.U32(0);
    Bytes location;
    location.U16(2), location.U16(0);
    location.U32(kTypePano);
    location.U32(0), location.U32(0), location.U32(0), location.U32(0);
    Bytes world = Container({
        Atom(KEMMOVIE_FOURCC('v', 'r', 's', 'c'), 1, header, 0),
        Atom(KEMMOVIE_FOURCC('i', 'm', 'g', 'p'), 1,
             Joined({Atom(KEMMOVIE_FOURCC('i', 'm', 'p', 'n'), 1, Imaging(2, 256, 1), 0),
                     Atom(KEMMOVIE_FOURCC('i', 'm', 'p', 'n'), 2, Imaging(1, 768, 0), 0)}),
             2),
        Atom(KEMMOVIE_FOURCC('v', 'r', 'n', 'p'), 1,
             Atom(KEMMOVIE_FOURCC('v', 'r', 'n', 'i'), 1, Atom(KEMMOVIE_FOURCC('n', 'l', 'o', 'c'), 1, location, 0),
                  1),
             1),
    });
    Bytes entry;
    entry.U32((DWORD)(world.b.size() + 16));
    entry.U32(kTypeQtvr);
    entry.Zeros(6);
    entry.U16(1);
    entry.Append(world);
    Bytes nodeHeader;
    nodeHeader.U16(2), nodeHeader.U16(0);
    nodeHeader.U32(kTypePano);
    nodeHeader.U32(1);
    nodeHeader.U32(0), nodeHeader.U32(0);
    nodeHeader.U32(0), nodeHeader.U32(0);
    Bytes node = Container({Atom(KEMMOVIE_FOURCC('n', 'd', 'h', 'd'), 1, nodeHeader, 0),
                            Atom(KEMMOVIE_FOURCC('h', 's', 'p', 'a'), 1, Bytes(), 0)});
    if (!AddPanoramaSample(vr, kTypeQtvr, entry, node, &qtvr))
        return FALSE;
    if (!CopySceneTrack(tile, vr, &image, &w, &h) || h <= 0)
        return FALSE;
    t = HalfAngle(w, h);
    Bytes data;
    data.U16(2), data.U16(0);
    data.U16(1);   // image track reference index
    data.U16(0);   // hot-spot reference index
    for (double v : {0.0, 360.0, -t, t, 0.0, 2 * t, 0.0, 0.0, 0.8 * 2 * t})
        data.Float((float)v);
    data.U32((DWORD)w), data.U32((DWORD)(h * kStrips));
    data.U16(1), data.U16(kStrips);
    data.U32((DWORD)w), data.U32((DWORD)(h * kStrips));
    data.U16(1), data.U16(kStrips);
    data.U32(0);   // flags
    data.U32(0);   // panorama type
    data.U32(0);
    Bytes panoEntry;
    panoEntry.U32(16);
    panoEntry.U32(kTypePano);
    panoEntry.Zeros(6);
    panoEntry.U16(1);
    Bytes panoSample = Container({Atom(KEMMOVIE_FOURCC('p', 'd', 'a', 't'), 1, data, 0)});
    return AddPanoramaSample(vr, kTypePano, panoEntry, panoSample, &pano) &&
           KemAddTrackReference(vr, qtvr, pano, kTypePano) == KEMMOVIE_OK &&
           KemAddTrackReference(vr, pano, image, KEMMOVIE_FOURCC('i', 'm', 'g', 't')) == KEMMOVIE_OK &&
           AddCtyp(vr, kTypeQtvr);
}

// Both forms after the picture is in its world.
int WriteMovies(Call& call, const char* outputPath, HWND progress, bool vr2First)
{
    RECT bounds;
    KemGetGWorldBounds(call.picture, &bounds);
    if (bounds.bottom - bounds.top < kStrips || bounds.right - bounds.left <= 0)
        return VR_FAILED;   // no strip would hold a row
    call.tile = WorkFile("Vrt");
    call.hotSpot = WorkFile("Vrh");
    if (call.tile.empty() || call.hotSpot.empty())
        return VR_FAILED;
    bool cancelled = false;
    if (!WriteTileMovie(call.picture, call.tile, KEMMOVIE_FOURCC('c', 'v', 'i', 'd'), 768, progress, &cancelled) ||
        !WriteTileMovie(call.picture, call.hotSpot, KEMMOVIE_FOURCC('s', 'm', 'c', ' '), 1024, progress,
                        &cancelled))
        return cancelled ? VR_CANCELLED : VR_FAILED;
    if (KemNewMovieFromFile(call.tile.c_str(), &call.tileMovie) != KEMMOVIE_OK)
        return VR_FAILED;
    KemMovie vr = nullptr;
    BOOL built = FALSE;
    if (vr2First && KemNewMovie(600, &vr) == KEMMOVIE_OK) {
        built = BuildVR2(call.tileMovie, vr);
        if (!built) {
            KemDisposeMovie(vr);
            vr = nullptr;
        }
    }
    if (!built && KemNewMovie(600, &vr) == KEMMOVIE_OK)
        built = BuildVR1(call.tileMovie, vr);
    BOOL written = built && KemFlattenMovie(vr, outputPath, KEM_FLATTEN_HEADER_FIRST) == KEMMOVIE_OK;
    KemDisposeMovie(vr);
    return written ? VR_OK : VR_FAILED;
}

bool Start(Call& call)
{
    if (KemMovieInitialize() != KEMMOVIE_OK)
        return false;
    call.started = true;
    return KemMovieGetVersion() >= 0x04000000;
}

}  // namespace

VRMAKER_API int MakeVR(const char* outputPath, const char* picturePath, HWND progressWindow)
{
    if (!outputPath || !picturePath)
        return VR_FAILED;
    Call call;
    if (!Start(call))
        return VR_FAILED;
    KemGraphicsImporter importer = nullptr;
    if (KemGetGraphicsImporterForFile(picturePath, &importer) != KEMMOVIE_OK)
        return VR_FAILED;
    RECT bounds;
    BOOL drawn = KemGraphicsImportGetNaturalBounds(importer, &bounds) == KEMMOVIE_OK &&
                 KemNewGWorld(&call.picture, &bounds) == KEMMOVIE_OK &&
                 KemGraphicsImportSetGWorld(importer, call.picture) == KEMMOVIE_OK &&
                 KemGraphicsImportDraw(importer) == KEMMOVIE_OK;
    KemCloseGraphicsImporter(importer);
    if (!drawn)
        return VR_FAILED;
    return WriteMovies(call, outputPath, progressWindow, false);
}

VRMAKER_API int MakeVR(const char* outputPath, HBITMAP picture, HWND)
{
    if (!outputPath || !picture)
        return VR_FAILED;
    BITMAP bm = {};
    if (!::GetObject(picture, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return VR_FAILED;
    Call call;
    if (!Start(call))
        return VR_FAILED;
    RECT bounds = {0, 0, bm.bmWidth, bm.bmHeight};
    if (KemNewGWorld(&call.picture, &bounds) != KEMMOVIE_OK)
        return VR_FAILED;
    HDC source = ::CreateCompatibleDC(KemGetGWorldDC(call.picture));
    HGDIOBJ old = ::SelectObject(source, picture);
    BOOL copied = ::BitBlt(KemGetGWorldDC(call.picture), 0, 0, bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
    if (!copied)
        return VR_FAILED;
    return WriteMovies(call, outputPath, nullptr, true);
}
