// The engine passes of the stitch canvas: reading pictures, the projection
// passes, automatic alignment and exposure compensation.
#include "stitchcanvas.h"
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <limits.h>
#include <math.h>
#include <string.h>
#include <algorithm>
#include <map>
#include <vector>

namespace {

// Decodes picture files and runs the passes that project, align, refine and balance the components
// in the canvas's list. Loading derives each picture's angle of view from its Exif data, and the
// projections use that angle or, without one, an angle worked out from m_dFocalLength. AutoAlign
// and RefinePlacements both start at the picture nearest the centre of gravity and attach the
// others to those already placed, while the exposure pass spreads in the same way from the pair
// with the largest overlap. All passes change the list's components in place. The helper here
// returns 0 for a missing item, a type other than the two Exif rationals or a zero denominator.
double Rational(CMediaImportPlgMgr* mgr, void* image, PLG_EXIFTAGID tag)
{
    PLGIIP_EXIFINFO e = {};
    if (!mgr->GetExifInfo(image, tag, &e) || (e.dwType != 5 && e.dwType != 10) || e.dwCount < 1)
        return 0;
    if (e.value.dw[1] == 0)
        return 0;
    if (e.dwType == 10)
        return (double)e.value.l[0] / e.value.l[1];
    return (double)e.value.dw[0] / e.value.dw[1];
}

}  // namespace

// Each item is checked alone, so a missing or mistyped one leaves its field at the default and
// does not affect the others.
SthCameraData ReadSthCameraData(CMediaImportPlgMgr* mgr, void* image)
{
    SthCameraData d;
    d.diagonal = Rational(mgr, image, 0x0205);
    d.focal = Rational(mgr, image, 37386);
    PLGIIP_EXIFINFO e = {};
    // Exif types 2 and 7 are text and undefined bytes.
    if (mgr->GetExifInfo(image, 0x0207, &e) && (e.dwType == 2 || e.dwType == 7) && e.value.psz) {
        // The first five characters, cut at a blank or a line end.
        char code[6] = {};
        // A count of 0 is taken as unknown: up to five characters are read, and the terminating
        // zero ends the loop sooner.
        size_t n = std::min<size_t>(5, e.dwCount ? e.dwCount : 5);
        for (size_t i = 0; i < n && e.value.psz[i]; i++) {
            char c = e.value.psz[i];
            // A blank in the first place is kept; later ones end the code, so "ABC 12" gives
            // "ABC". The zero-filled array terminates the text even at full length.
            if (i > 0 && (c == ' ' || c == '\r' || c == '\n'))
                break;
            code[i] = c;
        }
        d.code = code;
    }
    // Cleared before the next query, so nothing of the previous item can be taken for this one.
    e = {};
    if (mgr->GetExifInfo(image, 0x0200, &e) && e.dwCount >= 3 && (e.dwType == 4 || e.dwType == 9)) {
        d.mode = e.value.dw[0];
        d.sequence = e.value.dw[1];
        d.direction = e.value.dw[2];
    }
    e = {};
    // Exif tag 274 is the orientation, stored as a 16-bit value.
    if (mgr->GetExifInfo(image, 274, &e) && e.dwCount >= 1 && e.dwType == 3)
        d.orientation = e.value.w[0];
    return d;
}

namespace {

// Returns the picture's angle of view for its present width and height. Exif orientations 6 and 8
// are quarter turns; one that the loader has already turned back cancels out, which is why the two
// flags are compared.
double AngleOf(const SthCameraData& d, int width, int height, bool turnedBack)
{
    double angle = SthGetAngleDSC(width, height, d.focal, d.diagonal, d.code);
    bool turned = (d.orientation == 6 || d.orientation == 8) != turnedBack;
    // At a fixed focal length the tangent of the angle grows with the length of the side, so the
    // angle moves to the other side by the ratio of the two. An angle of 0.3 at 600 x 800 becomes
    // atan(0.3093 * 0.75), about 0.228. An angle of 0 means unknown and stays.
    if (turned && angle != 0 && height > 0)
        angle = atan(tan(angle) * width / height);
    return angle;
}

// A decoded picture: the DIB section's size and rows (bottom-up).
struct Decoded {
    HBITMAP bitmap = NULL;
    int width = 0, height = 0;
    const BYTE* bits = nullptr;
    ~Decoded()
    {
        if (bitmap)
            DeleteObject(bitmap);
    }
    // Accepts just a 32-bit DIB section with positive size, where the rows run bottom-up without
    // padding. After a failure the destructor still deletes the bitmap. The bits are valid as long
    // as this object lives.
    bool Load(const char* path, CWnd* owner)
    {
        bitmap = KemGetImage(CString(path), FALSE, TRUE, owner, TRUE);
        DIBSECTION ds = {};
        // GetObject fills a whole DIBSECTION for DIB sections alone; for other bitmaps it returns
        // a smaller size.
        if (!bitmap || GetObject(bitmap, sizeof ds, &ds) != sizeof ds || ds.dsBmih.biBitCount != 32 ||
            !ds.dsBm.bmBits || ds.dsBmih.biWidth <= 0 || ds.dsBmih.biHeight <= 0)
            return false;
        width = ds.dsBmih.biWidth;
        height = ds.dsBmih.biHeight;
        bits = (const BYTE*)ds.dsBm.bmBits;
        return true;
    }
};

// The supervisor and an open picture, closed and released at the end.
struct OpenPicture {
    CPlgSupervisor* sv;
    CMediaImportPlgMgr* mgr = nullptr;
    void* image = nullptr;
    // Leaves image null when there is no manager, no path or no readable picture, so callers need
    // to test image alone.
    explicit OpenPicture(const char* path) : sv(CPlgSupervisor::GetInstance())
    {
        sv->InitPluginManager();
        mgr = sv->GetMediaImportPlgMgrPtr(INFINITE);
        if (mgr && path)
            image = mgr->OpenImage(path, nullptr, 0);
    }
    // The picture is closed through the manager before the supervisor that supplied the manager is
    // released.
    ~OpenPicture()
    {
        if (image)
            mgr->CloseImage(image);
        sv->Release();
    }
};

}  // namespace

// Returns a new image at working scale that the caller must release, or null on failure. The size
// handed back is that of the decoded picture before scaling and turning.
CSthImage* CStitchCanvas::LoadWorkingImage(const char* path, int scaleCode, int size[2], BOOL keepOrientation)
{
    OpenPicture pic(path);
    if (!pic.image)
        return nullptr;
    SthCameraData data = ReadSthCameraData(pic.mgr, pic.image);
    Decoded dib;
    if (!dib.Load(path, GetSafeHwnd() ? this : nullptr))
        return nullptr;
    double f = SthGetScaleFactor(scaleCode, dib.width, dib.height);
    // Rounds down: a factor of 0.25 turns 4000 x 3000 into 1000 x 750, while a side shorter than 4
    // pixels becomes 0 and is refused below.
    int w = (int)(dib.width * f), h = (int)(dib.height * f);
    // A picture too thin to keep a pixel at this scale has nothing to stitch.
    if (w <= 0 || h <= 0)
        return nullptr;
    CSthImage* img = CreateSthImage();
    BITMAPINFOHEADER bi = {sizeof bi, w, h, 1, 32, BI_RGB};
    if (!img || !img->Create(&bi)) {
        if (img)
            img->Release();
        return nullptr;
    }
    static const BYTE zero[4] = {0, 0, 0, 0};
    img->Resample(img->GetBits(), w, h, img->GetStride(), dib.bits, dib.width, dib.height, dib.width * 4, 4, zero);
    bool turnedBack = false;
    // These two directions get a quarter turn each, one either way, unless the caller wants the
    // orientation kept.
    if (!keepOrientation && data.mode == 3 && (data.direction == 3 || data.direction == 4)) {
        img->Rotate90(data.direction == 3 ? 1 : 0);
        turnedBack = true;
    }
    // Uses the image's own size rather than w and h, because a quarter turn has swapped them.
    double angle = AngleOf(data, img->GetWidth(), img->GetHeight(), turnedBack);
    img->SetAngle(angle);
    if (size)
        size[0] = dib.width, size[1] = dib.height;
    return img;
}

// Writes the decoded picture at full size as a 32-bit BMP into a mapped temporary file. On success
// the caller takes over the view, the mapping and the file and must close them; on failure all
// three come back null.
BOOL CStitchCanvas::CreateImageFile(const char* path, const char* tempPath, HANDLE* file, HANDLE* mapping,
                                    BYTE** view, double* angle, int size[2])
{
    HANDLE hf = NULL, hm = NULL;
    BYTE* pv = nullptr;
    BOOL ok = FALSE;
    {
        // This block closes the picture and deletes the bitmap at its end, before the results are
        // handed out.
        OpenPicture pic(path);
        Decoded dib;
        if (pic.image && dib.Load(path, GetSafeHwnd() ? this : nullptr)) {
            SthCameraData data = ReadSthCameraData(pic.mgr, pic.image);
            // Computed in 64 bits because 40000 x 40000 pixels already need 6.4 billion bytes. The
            // total must fit the 32-bit sizes used for the header and the mapping; 54 is the
            // 14-byte file header plus the 40-byte info header.
            unsigned long long bytes = (unsigned long long)dib.width * dib.height * 4 + 54;
            if (bytes < 0xFFFFFFFFULL) {
                hf = CreateFileA(tempPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, NULL);
                // CreateFile reports failure by INVALID_HANDLE_VALUE, CreateFileMapping by NULL;
                // with one form for both, the cleanup needs a single test.
                if (hf == INVALID_HANDLE_VALUE)
                    hf = NULL;
                // The size given here also extends the new, empty file to its final length.
                if (hf)
                    hm = CreateFileMappingA(hf, NULL, PAGE_READWRITE, 0, (DWORD)bytes, NULL);
                if (hm)
                    pv = (BYTE*)MapViewOfFile(hm, FILE_MAP_WRITE, 0, 0, 0);
            }
            if (pv) {
                BITMAPFILEHEADER fh = {0x4D42, (DWORD)bytes, 0, 0, 54};
                BITMAPINFOHEADER ih = {sizeof ih, dib.width, dib.height, 1, 32, BI_RGB};
                memcpy(pv, &fh, sizeof fh);
                memcpy(pv + sizeof fh, &ih, sizeof ih);
                // A positive height in a BMP means bottom-up rows, which is how the decoded rows
                // lie, so they are copied in one block.
                memcpy(pv + 54, dib.bits, (size_t)dib.width * dib.height * 4);
                if (angle)
                    *angle = AngleOf(data, dib.width, dib.height, false);
                if (size)
                    size[0] = dib.width, size[1] = dib.height;
                ok = TRUE;
            }
        }
    }
    // Undone in reverse order: view, mapping, file. Whatever was not reached is still null and is
    // skipped.
    if (!ok) {
        if (pv)
            UnmapViewOfFile(pv);
        if (hm)
            CloseHandle(hm);
        if (hf)
            CloseHandle(hf);
        hf = hm = NULL;
        pv = nullptr;
    }
    if (file)
        *file = hf;
    if (mapping)
        *mapping = hm;
    if (view)
        *view = pv;
    return ok;
}

// Common loop of both projections. The canvas methods for scrolling and painting are protected, so
// they come in as callbacks.
static void ProjectAll(CStitchCanvas* canvas, CSthImgCompList* list, double focal, bool spherical,
                       const std::function<void(const CSthImgComponent&)>& bring,
                       const std::function<void(const CSthRect&)>& repaint)
{
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CSthImgComponent& c = list->GetNext(pos);
        CSthImage* img = c.GetImage();
        if (!img || !img->IsValid())
            continue;
        bring(c);
        CSthRect old = c.GetWorldRect();
        double saved = img->GetAngle();
        // Written as a negation so that a NaN also counts as missing. The substitute angle serves
        // this projection alone; the saved one is put back below, so a later run with another
        // focal length works it out afresh.
        if (!(saved > 0))
            img->SetAngle(SthGetSideAngle(SthGetAngleLeica(focal), img->GetWidth(), img->GetWidth(),
                                          img->GetHeight()));
        if (spherical)
            img->ProjectSpherical();
        else
            img->ProjectCylindrical();
        img->SetAngle(saved);
        // The projection changes the image size; half the difference keeps the centre in place. A
        // width going from 600 to 560 moves the picture 20 units right.
        c.Offset((old.Width() - img->GetWidth()) / 2, (old.Height() - img->GetHeight()) / 2);
        repaint(old);
    }
    (void)canvas;
}

void CStitchCanvas::ApplyCylindrical()
{
    ProjectAll(this, m_pList, m_dFocalLength, false, [this](const CSthImgComponent& c) { BringIntoView(c); },
               [this](const CSthRect& r) {
                   // Marks the area first and then paints at once, so each picture appears as soon
                   // as it is done.
                   InvalidateWorld(r);
                   Repaint();
               });
}

void CStitchCanvas::ApplySpherical()
{
    ProjectAll(this, m_pList, m_dFocalLength, true, [this](const CSthImgComponent& c) { BringIntoView(c); },
               [this](const CSthRect& r) {
                   InvalidateWorld(r);
                   Repaint();
               });
}

// Projects all pictures onto a common plane set by two reference points. Returns 0 when all went
// through, 1 when some were left out, and 2 when no angle could be worked out for a picture, which
// ends the pass before any is projected.
int CStitchCanvas::ApplyPerspective()
{
    // Where each reference point came from: true when from the centre of
    // gravity (recomputed after drops).
    bool fromGravity[2] = {false, false};
    POINT refs[2];
    // The chosen centre picture comes first, then a reference point that has been set, then the
    // centre of gravity. A centre picture that is no longer in the list leads straight to the
    // centre of gravity, even when points are set.
    auto resolve = [&] {
        const POINT* stored[2] = {&m_ptRef1, &m_ptRef2};
        for (int i = 0; i < 2; i++) {
            fromGravity[i] = false;
            POSITION centre = m_pList->m_dwCenterUID ? m_pList->GetObj(m_pList->m_dwCenterUID) : nullptr;
            if (centre) {
                refs[i] = m_pList->GetAt(centre).GetWorldRect().Center();
            } else if (!m_pList->m_dwCenterUID && stored[i]->x >= 0 && stored[i]->y >= 0) {
                refs[i] = *stored[i];
            } else {
                refs[i] = m_pList->GetCenterOfGravity();
                fromGravity[i] = true;
            }
        }
    };
    resolve();

    // Keyed by UID rather than by position, because pictures can be dropped before the angles are
    // put back.
    std::map<DWORD, double> saved;
    double fallback = SthGetAngleLeica(m_dFocalLength);
    for (POSITION pos = m_pList->GetHeadPosition(); pos;) {
        CSthImgComponent& c = m_pList->GetNext(pos);
        CSthImage* img = c.GetImage();
        if (!img)
            continue;
        saved[c.GetUID()] = img->GetAngle();
        if (!(img->GetAngle() > 0)) {
            // The matrix takes the angle across the longer side.
            int w = img->GetWidth(), h = img->GetHeight();
            double a = SthGetSideAngle(fallback, std::max(w, h), w, h);
            // Without an angle no matrix can be built, and the pictures are meant to share one
            // plane, so the pass ends here.
            if (!(a > 0))
                return 2;
            img->SetAngle(a);
        }
    }
    auto restore = [&] {
        for (POSITION pos = m_pList->GetHeadPosition(); pos;) {
            CSthImgComponent& c = m_pList->GetNext(pos);
            auto it = saved.find(c.GetUID());
            if (c.GetImage() && it != saved.end())
                c.GetImage()->SetAngle(it->second);
        }
    };

    // A trial at scale 1 that changes no pixels: pictures whose matrix or bounds cannot be
    // computed are removed before they can affect the common scale.
    bool dropped = false;
    for (POSITION pos = m_pList->GetHeadPosition(); pos;) {
        POSITION at = pos;
        CSthImgComponent& c = m_pList->GetNext(pos);
        CSthImage* img = c.GetImage();
        CSthPerspective m;
        double b[4];
        CSthPoint centre = c.GetWorldRect().Center();
        if (img && img->BuildPerspective(&m, centre.x, centre.y, refs[1].x, refs[1].y, refs[0].x, refs[0].y, 1.0) &&
            img->GetPerspectiveBounds(b, m))
            continue;
        // The copy keeps hold of the component's objects, which are deleted once its entry has
        // left the list.
        CSthImgComponent gone = c;
        m_pList->RemoveAt(at);
        gone.DeleteObjects();
        dropped = true;
        // Starts over after a removal. This ends, because each restart has one picture fewer.
        pos = m_pList->GetHeadPosition();
    }
    // The dropped pictures had a share in the centre of gravity, so points taken from it are
    // computed again. Points from other sources stay.
    if (dropped && !m_pList->m_dwCenterUID && (fromGravity[0] || fromGravity[1])) {
        POINT g = m_pList->GetCenterOfGravity();
        for (int i = 0; i < 2; i++)
            if (fromGravity[i])
                refs[i] = g;
    }

    CSthRect U;
    for (POSITION pos = m_pList->GetHeadPosition(); pos;) {
        CSthImgComponent& c = m_pList->GetNext(pos);
        CSthImage* img = c.GetImage();
        CSthPerspective m;
        double b[4];
        CSthPoint centre = c.GetWorldRect().Center();
        if (!img || !img->BuildPerspective(&m, centre.x, centre.y, refs[1].x, refs[1].y, refs[0].x, refs[0].y, 1.0)) {
            dropped = true;
            continue;
        }
        if (img->GetPerspectiveBounds(b, m))
            U = U.Union(CSthRect((int)b[0], (int)b[1], (int)b[2], (int)b[3]));
    }
    // Limits the common result to 1600 units on its longer side: bounds of 3200 x 2000 give a
    // scale of 0.5. One scale for all pictures keeps them matching each other.
    double scale = 1.0;
    if (U.Width() > 1600 || U.Height() > 1600)
        scale = 1600.0 / std::max(U.Width(), U.Height());

    for (POSITION pos = m_pList->GetHeadPosition(); pos;) {
        CSthImgComponent& c = m_pList->GetNext(pos);
        CSthImage* img = c.GetImage();
        if (!img)
            continue;
        BringIntoView(c);
        // Rectangle and centre are taken before the projection replaces the pixels and the size.
        CSthRect old = c.GetWorldRect();
        CSthPoint centre = old.Center();
        CSthPerspective m;
        if (!img->BuildPerspective(&m, centre.x, centre.y, refs[1].x, refs[1].y, refs[0].x, refs[0].y, scale))
            continue;
        c.Perspective() = m;
        RECT B;
        if (!img->ProjectPerspective(m, &B))
            continue;
        // The bounds are relative to the first reference point with y counted upwards, so B.bottom
        // gives the upper edge. With the point at (500, 400), left -100 and bottom 80, the picture
        // goes to (400, 320).
        c.SetPosition(CSthPoint(refs[0].x + B.left, refs[0].y - B.bottom));
        RECT trim;
        // Trimming cuts the empty margin off; the offset keeps the remaining pixels where they
        // were.
        if (img->TrimEmpty(&trim))
            c.Offset(trim.left, trim.top);
        InvalidateWorld(old.Union(c.GetWorldRect()));
        Repaint();
    }
    // The angles go back to their values from before the pass, so substitutes do not pass for
    // measured ones later.
    restore();
    return dropped ? 1 : 0;
}

// Compares all pairs first, then places the pictures one by one, best match first. Returns 1 when
// all are placed, and 0 without a search engine or when the best match left is too weak; pictures
// placed until then keep their new positions.
int CStitchCanvas::AutoAlign(int divisor)
{
    CSthBlockSearch* bs = GetBlockSearchInterface();
    if (!bs)
        return 0;
    std::vector<DWORD> uids;
    for (POSITION pos = m_pList->GetHeadPosition(); pos;)
        uids.push_back(m_pList->GetNext(pos).GetUID());
    int n = (int)uids.size();
    struct Entry {
        int score, dx, dy;
    };
    // A full n x n table in which both halves hold the same entry. The offset is the one from the
    // lower index to the higher. Pairs without a match keep score 0.
    std::vector<Entry> table((size_t)n * n, Entry{0, 0, 0});
    auto at = [&](int i, int j) -> Entry& { return table[(size_t)i * n + j]; };
    auto component = [&](int i) -> CSthImgComponent& { return m_pList->GetAt(m_pList->GetObj(uids[i])); };
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            POINT offset;
            int score;
            if (bs->Search(&component(i), &component(j), divisor, 2, &offset, &score))
                at(i, j) = at(j, i) = Entry{score, (int)offset.x, (int)offset.y};
        }
    std::vector<bool> placed(n, false);
    int result = 1;
    if (n > 0) {
        // This picture stays where it is and anchors the rest. Its list index also serves for
        // uids, because the order of the list does not change during the pass.
        POSITION start = m_pList->GetNearestObj(m_pList->GetCenterOfGravity());
        placed[m_pList->GetIndex(start)] = true;
    }
    for (;;) {
        if (std::find(placed.begin(), placed.end(), false) == placed.end())
            break;
        int best = INT_MIN, bj = -1, bk = -1;
        for (int j = 0; j < n; j++)
            for (int k = j + 1; k < n; k++) {
                if (placed[j] && placed[k])
                    at(j, k).score = at(k, j).score = INT_MIN;
                // A useful pair joins a placed picture to an unplaced one; other pairs are passed
                // over.
                if (placed[j] == placed[k])
                    continue;
                if (at(j, k).score > best)
                    best = at(j, k).score, bj = j, bk = k;
            }
        // Scores are fractions of 2 to the power of 31, so 0.4 asks for about 859 million.
        if (bj < 0 || best / 2147483648.0 < 0.4) {
            result = 0;
            break;
        }
        int r = placed[bj] ? bj : bk, u = placed[bj] ? bk : bj;
        CSthImgComponent& cu = component(u);
        CSthImgComponent& cr = component(r);
        // Scrolled to and marked for repainting before the move, while the old rectangle is still
        // known.
        BringIntoView(cu);
        InvalidateWorld(cu.GetWorldRect());
        const Entry& e = at(r, u);
        CSthPoint pr = cr.GetPosition();
        // The stored offset leads from the lower index to the higher, so its sign turns when the
        // placed picture is the higher one. With dx 300 for pair (0, 2), picture 0 at x 100 puts 2
        // at 400, and picture 2 at 400 puts 0 at 100.
        if (r < u)
            cu.SetPosition(CSthPoint(pr.x + e.dx, pr.y + e.dy));
        else
            cu.SetPosition(CSthPoint(pr.x - e.dx, pr.y - e.dy));
        InvalidateWorld(cu.GetWorldRect());
        Repaint();
        if (m_pause)
            m_pause(200);
        placed[r] = placed[u] = true;
        at(r, u).score = at(u, r).score = INT_MIN;
    }
    bs->Release();
    return result;
}

namespace {

// A picture's grey levels (blue + 2 green + red) at world points; -1 where it
// has no picture data.
struct GreyView {
    const BYTE* bits = nullptr;
    int w = 0, h = 0, stride = 0;
    CSthPoint p;
    CSthRect rect;
    // Takes a snapshot of position and pixel address, so it must be built again after the
    // component moves. With no usable 32-bit image the bits stay null and the size 0, and At then
    // answers -1 for any point.
    explicit GreyView(const CSthImgComponent& c)
    {
        CSthImage* img = c.GetImage();
        if (!img || !img->IsValid() || img->GetBytesPerPixel() != 4)
            return;
        bits = img->GetBits();
        w = img->GetWidth(), h = img->GetHeight(), stride = img->GetStride();
        p = c.GetPosition();
        rect = c.GetWorldRect();
    }
    int At(int x, int y) const
    {
        int cx = x - p.x, cy = y - p.y;
        if (cx < 0 || cy < 0 || cx >= w || cy >= h)
            return -1;
        // Rows are stored bottom-up: in a picture 100 high, the top line is row 99. The result
        // lies between 0 and 1020.
        const BYTE* q = bits + (size_t)(h - 1 - cy) * stride + (size_t)cx * 4;
        return q[3] == STH_ALPHA_EMPTY ? -1 : q[0] + 2 * q[1] + q[2];
    }
};

// The correlation of u moved by (dx, dy) with the settled pictures, pooled
// over their overlaps and sampled every `step` units of u; -2 with too few
// samples.
double MatchAt(const GreyView& u, int dx, int dy, const std::vector<GreyView>& settled, int step)
{
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    long long n = 0;
    CSthRect moved(u.rect.left + dx, u.rect.top + dy, u.rect.right + dx, u.rect.bottom + dy);
    for (const GreyView& s : settled) {
        CSthRect I = moved.Intersect(s.rect);
        if (I.IsRectEmpty())
            continue;
        // Samples on u's own grid, so that every offset compares the same
        // points of u.
        int x0 = u.p.x + dx + ((I.left - u.p.x - dx) + step - 1) / step * step;
        int y0 = u.p.y + dy + ((I.top - u.p.y - dy) + step - 1) / step * step;
        for (int y = y0; y < I.bottom; y += step)
            for (int x = x0; x < I.right; x += step) {
                // The view of u still has its old position, so the offset is taken off again when
                // reading from it.
                int a = u.At(x - dx, y - dy), b = s.At(x, y);
                if (a < 0 || b < 0)
                    continue;
                sa += a, sb += b, saa += (double)a * a, sbb += (double)b * b, sab += (double)a * b;
                n++;
            }
    }
    // -2 lies below any correlation, which runs from -1 to 1, so such an offset loses to each one
    // that could be measured.
    if (n < 64)
        return -2;
    // An even area has no variance, and the division below would be undefined.
    double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    if (!(va > 0 && vb > 0))
        return -2;
    // The correlation coefficient; a uniform change of brightness or contrast in one picture
    // leaves it the same, so differing exposures do not spoil the match.
    return (sab - sa * sb / n) / sqrt(va * vb);
}

// The sample step that keeps about `budget` samples over the overlaps.
int StepFor(const GreyView& u, const std::vector<GreyView>& settled, double budget)
{
    double area = 0;
    for (const GreyView& s : settled) {
        CSthRect I = u.rect.Intersect(s.rect);
        if (!I.IsRectEmpty())
            area += (double)I.Width() * I.Height();
    }
    // The number of samples falls with the square of the step: an area of 500000 and a budget of
    // 20000 give the root of 25, a step of 5. Without overlap the step is 1.
    return std::max(1, (int)ceil(sqrt(area / budget)));
}

}  // namespace

int CStitchCanvas::RefinePlacements(int radius)
{
    int n = (int)m_pList->GetCount();
    if (n < 2 || radius <= 0)
        return 0;
    // The pointers stay good because this pass neither adds nor removes list entries.
    std::vector<CSthImgComponent*> all;
    for (POSITION pos = m_pList->GetHeadPosition(); pos;)
        all.push_back(&m_pList->GetNext(pos));
    std::vector<bool> done(n, false);
    // The first settled picture is the one nearest the middle; the others
    // follow by the largest overlap with those settled.
    POSITION nearest = m_pList->GetNearestObj(m_pList->GetCenterOfGravity());
    int first = nearest ? m_pList->GetIndex(nearest) : 0;
    done[first >= 0 && first < n ? first : 0] = true;
    int moved = 0;
    for (int round = 1; round < n; round++) {
        int next = -1;
        // Below zero, so that a picture without overlap is still picked when no other is left and
        // next is always a valid index.
        double best = -1;
        for (int i = 0; i < n; i++) {
            if (done[i])
                continue;
            double area = 0;
            for (int j = 0; j < n; j++) {
                CSthRect I = all[i]->GetWorldRect().Intersect(all[j]->GetWorldRect());
                if (done[j] && !I.IsRectEmpty())
                    area += (double)I.Width() * I.Height();
            }
            if (area > best)
                best = area, next = i;
        }
        done[next] = true;
        // The views are built in each round, because earlier rounds may have shifted these
        // pictures.
        GreyView u(*all[next]);
        std::vector<GreyView> settled;
        for (int j = 0; j < n; j++)
            if (done[j] && j != next)
                settled.emplace_back(*all[j]);
        // With no readable pixels or no overlap the picture counts as settled where it stands.
        if (!u.bits || best <= 0)
            continue;
        // Coarse: every offset of the window on a sparse grid; fine: the
        // neighbourhood of the best on a dense one.
        int coarse = StepFor(u, settled, 20000), fine = StepFor(u, settled, 200000);
        // The present place sets the score to beat, and the strict comparison keeps it in a tie.
        double score = MatchAt(u, 0, 0, settled, coarse);
        int bx = 0, by = 0;
        // Tries (2 * radius + 1) squared offsets; a radius of 8 means 289, which is why this round
        // uses the sparse grid.
        for (int dy = -radius; dy <= radius; dy++)
            for (int dx = -radius; dx <= radius; dx++) {
                double m = MatchAt(u, dx, dy, settled, coarse);
                if (m > score)
                    score = m, bx = dx, by = dy;
            }
        // The coarse result is kept apart, since bx and by change while its neighbours are tried.
        int cx = bx, cy = by;
        // Scored again on the dense grid, because values from different grids cannot be compared.
        score = MatchAt(u, cx, cy, settled, fine);
        for (int dy = -2; dy <= 2; dy++)
            for (int dx = -2; dx <= 2; dx++) {
                // The fine search may not leave the window the caller allowed.
                if (abs(cx + dx) > radius || abs(cy + dy) > radius)
                    continue;
                double m = MatchAt(u, cx + dx, cy + dy, settled, fine);
                if (m > score)
                    score = m, bx = cx + dx, by = cy + dy;
            }
        // An overlap with nothing to match (a flat sky) keeps its place.
        if (score < 0.5 || (bx == 0 && by == 0))
            continue;
        // The pictures not yet settled move along, so that each keeps its
        // preview placement to its neighbours and only that is refined.
        for (int i = 0; i < n; i++)
            if (i == next || !done[i])
                all[i]->Offset(bx, by);
        moved++;
    }
    return moved;
}

// Adjusts the pictures outwards from the pair that shares the most pixels. Returns 1 when the user
// cancels, with the adjustments made so far kept, and 0 otherwise, also when pictures without
// overlap remain or an adjustment fails.
int CStitchCanvas::CompensateExposure(CKemProgressDlg* progress)
{
    std::vector<DWORD> uids;
    for (POSITION pos = m_pList->GetHeadPosition(); pos;)
        uids.push_back(m_pList->GetNext(pos).GetUID());
    int n = (int)uids.size();
    auto component = [&](int i) -> CSthImgComponent& { return m_pList->GetAt(m_pList->GetObj(uids[i])); };
    std::vector<int> count((size_t)n * n, 0);
    auto at = [&](int i, int j) -> int& { return count[(size_t)i * n + j]; };
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            at(i, j) = at(j, i) = CSthExposureCompensation::GetIntersectPixelCount(&component(i), &component(j));

    // The canvas's own dialog takes precedence for cancelling, while the steps go to the dialog
    // passed in. Without the latter there is neither.
    CKemProgressDlg* cancelFrom = m_pProgress ? m_pProgress : progress;
    auto cancelled = [&] { return progress && cancelFrom && cancelFrom->CheckCancelButton(); };
    int steps = 0;
    auto step = [&] {
        // Never sends more than n steps, one for each picture.
        if (progress && steps < n) {
            progress->StepIt();
            steps++;
        }
    };
    std::vector<bool> done(n, false);

    // Starting at 0 leaves out pairs that share no pixels; if no pair does, the adjustments are
    // skipped.
    int best = 0, bi = -1, bj = -1;
    for (int i = 1; i < n; i++)
        for (int j = 0; j < i; j++)
            if (at(i, j) > best)
                best = at(i, j), bi = i, bj = j;
    if (bi >= 0 && CSthExposureCompensation::Run(&component(bi), &component(bj), true)) {
        if (cancelled())
            return 1;
        step();
        done[bi] = done[bj] = true;
        at(bi, bj) = at(bj, bi) = -1;
        while (std::find(done.begin(), done.end(), false) != done.end()) {
            int most = 0, a = -1, b = -1;
            for (int j = 0; j < n; j++)
                for (int k = j + 1; k < n; k++) {
                    if (done[j] && done[k])
                        at(j, k) = at(k, j) = -1;
                    // One picture must be adjusted already and the other not, so each run brings
                    // in exactly one new picture.
                    if (done[j] == done[k])
                        continue;
                    if (at(j, k) > most) {
                        most = at(j, k), a = j, b = k;
                        if (cancelled())
                            return 1;
                    }
                }
            // The pictures left share no pixels with the adjusted ones and stay unchanged.
            if (a < 0)
                break;
            // The adjusted picture goes first and the new one second, whichever has the lower
            // index.
            int from = done[a] ? a : b, to = done[a] ? b : a;
            if (!CSthExposureCompensation::Run(&component(from), &component(to), false))
                break;
            step();
            done[from] = done[to] = true;
            at(a, b) = at(b, a) = -1;
            if (cancelled())
                return 1;
        }
    }
    if (progress) {
        if (cancelled())
            return 1;
        // The first pair took a single step for two pictures, and the loop may have ended early;
        // the missing steps bring the total to n.
        while (steps < n)
            step();
    }
    return 0;
}
