// Transitions between two offscreen pictures, and the slides drawn into
// them: fitted, centred on black, with the file name and shooting date.
#include "slideshow.h"
#include <fnputil.h>
#include <kemuifrw/fonts.h>
#include <string.h>
#include <vector>
#include <kemuifrw/global.h>

namespace {

// Reverses the four bytes, 0x12345678 becoming 0x78563412, for the big-endian values in an effect
// description's atoms.
DWORD BE32(DWORD v)
{
    return ((v & 0xFF) << 24) | ((v & 0xFF00) << 8) | ((v >> 8) & 0xFF00) | (v >> 24);
}

// Writes alpha 255 along with the black. Without pixels or bounds it returns with nothing drawn.
void FillOpaqueBlack(KemGWorld world)
{
    LONG rowBytes = 0;
    BYTE* row = KemGetGWorldPixels(world, &rowBytes);
    RECT b;
    if (!row || KemGetGWorldBounds(world, &b) != 0)
        return;
    int w = b.right - b.left, h = b.bottom - b.top;
    for (int y = 0; y < h; ++y, row += rowBytes) {
        DWORD* p = (DWORD*)row;
        for (int x = 0; x < w; ++x)
            p[x] = 0xFF000000;
    }
}

// The black copy one pixel right and below is a shadow that keeps white text readable on a bright
// picture. The caller must have set a transparent background, or the second TextOutA would paint a
// box over the shadow.
void DrawCaption(HDC dc, int x, int y, const CString& text)
{
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::TextOutA(dc, x + 1, y + 1, text, text.GetLength());
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::TextOutA(dc, x, y, text, text.GetLength());
}

} // namespace

// Scales picture into the rectangle fit of the slot's world by averaging boxes of source pixels.
// Parts of fit outside the world are cropped, and the world around fit keeps what it held. FALSE
// means nothing was drawn.
BOOL CSlideEffect::DrawFitted(HBITMAP picture, const RECT& fit, int slot)
{
    BITMAP bm;
    RECT bounds;
    if (!::GetObject(picture, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0 ||
        KemGetGWorldBounds(m_world[slot], &bounds) != 0)
        return FALSE;
    int sw = bm.bmWidth, sh = bm.bmHeight;
    // A 32-bit DIB section is read in place; anything else is copied first.
    std::vector<DWORD> copy;
    const BYTE* first = nullptr;
    LONG_PTR stride = 0;
    DIBSECTION dib;
    if (::GetObject(picture, sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBits && dib.dsBm.bmBitsPixel == 32) {
        stride = dib.dsBm.bmWidthBytes;
        first = (const BYTE*)dib.dsBm.bmBits;
        if (dib.dsBmih.biHeight > 0) {   // bottom-up
            // A bottom-up section keeps its top row last in memory, so reading starts there and
            // steps back with a negative stride.
            first += (size_t)(sh - 1) * stride;
            stride = -stride;
        }
    } else {
        copy.resize((size_t)sw * sh);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = sw;
        bi.bmiHeader.biHeight = -sh;   // top-down
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        HDC screen = ::GetDC(nullptr);
        int rows = ::GetDIBits(screen, picture, 0, sh, copy.data(), &bi, DIB_RGB_COLORS);
        ::ReleaseDC(nullptr, screen);
        if (rows != sh)
            return FALSE;
        first = (const BYTE*)copy.data();
        stride = (LONG_PTR)sw * 4;
    }
    LONG rowBytes = 0;
    BYTE* base = KemGetGWorldPixels(m_world[slot], &rowBytes);
    int fw = fit.right - fit.left, fh = fit.bottom - fit.top;
    int ww = bounds.right - bounds.left, wh = bounds.bottom - bounds.top;
    if (!base || fw <= 0 || fh <= 0)
        return FALSE;
    // Each pixel of the fitted rectangle is the mean of the source pixels it
    // covers (at least one).
    std::vector<int> x0(fw + 1), y0(fh + 1);
    // The box edges: output column x covers source columns x0[x] up to but not including x0[x +
    // 1]. With sw 10 and fw 4 the edges are 0, 2, 5, 7, 10, so neighbouring boxes meet without
    // gaps or overlap.
    for (int x = 0; x <= fw; ++x)
        x0[x] = (int)((LONGLONG)x * sw / fw);
    for (int y = 0; y <= fh; ++y)
        y0[y] = (int)((LONGLONG)y * sh / fh);
    for (int y = 0; y < fh; ++y) {
        int dy = fit.top + y;
        if (dy < 0 || dy >= wh)
            continue;
        int ya = y0[y], yb = y0[y + 1] > ya ? y0[y + 1] : ya + 1;
        DWORD* out = (DWORD*)(base + (size_t)dy * rowBytes);
        for (int x = 0; x < fw; ++x) {
            int dx = fit.left + x;
            if (dx < 0 || dx >= ww)
                continue;
            // When enlarging, two edges can coincide, and the box is widened to one pixel: sw 2
            // and fw 4 give edges 0, 0, 1, 1, 2, so the output columns read source columns 0, 0,
            // 1, 1.
            int xa = x0[x], xb = x0[x + 1] > xa ? x0[x + 1] : xa + 1;
            unsigned r = 0, g = 0, b = 0, n = 0;
            for (int sy = ya; sy < yb && sy < sh; ++sy) {
                const DWORD* in = (const DWORD*)(first + sy * stride);
                for (int sx = xa; sx < xb && sx < sw; ++sx) {
                    DWORD p = in[sx];
                    b += p & 0xFF;
                    g += (p >> 8) & 0xFF;
                    r += (p >> 16) & 0xFF;
                    ++n;
                }
            }
            // Adding n / 2 rounds to nearest: a sum of 5 over 2 pixels gives 3, not 2. Alpha
            // becomes 255 whatever the source held.
            if (n)
                out[dx] = 0xFF000000 | ((r + n / 2) / n << 16) | ((g + n / 2) / n << 8) | ((b + n / 2) / n);
        }
    }
    return TRUE;
}

// ---- CTransitionEffect ----

CTransitionEffect::CTransitionEffect()
    : m_effectType(0), m_nCode(0x10001), m_nSteps(60), m_description(nullptr), m_imageDesc(), m_bImageDesc(FALSE),
      m_sequence(nullptr), m_timeBase(nullptr), m_world{nullptr, nullptr}, m_nEarlier(-1), m_hPort(nullptr), m_cx(0),
      m_cy(0)
{
}

CTransitionEffect::~CTransitionEffect()
{
    // The sequence goes first, since it was given the time base and the worlds released after it.
    KemEndEffectSequence(m_sequence);
    KemDisposeTimeBase(m_timeBase);
    KemDisposeGWorld(m_world[0]);
    KemDisposeGWorld(m_world[1]);
    KemDisposeAtomContainer(m_description);
}

// The effect itself changes at the next Prepare, which builds the description from the stored
// code. The step count changes at once, and RenderStep divides by it, so a call in the middle of a
// transition shifts that transition's timing.
void CTransitionEffect::SetTransition(int code, int* steps)
{
    m_nCode = code;
    m_nSteps = SlideStepCount((DWORD)code);
    if (steps)
        *steps = m_nSteps;
}

void CTransitionEffect::SelectEffectType()
{
    m_effectType = SlideEffectType((DWORD)m_nCode);
}

// Returns a new container that the caller must dispose of, or nullptr. The two sources share one
// atom type and are told apart by the ids 1 and 2.
KemAtomContainer CTransitionEffect::BuildEffectDescription(DWORD effectType, DWORD sourceA, DWORD sourceB)
{
    KemAtomContainer c = nullptr;
    if (KemNewAtomContainer(&c) != 0 || !c)
        return nullptr;
    DWORD what = BE32(effectType), a = BE32(sourceA), b = BE32(sourceB);
    if (KemInsertChild(c, KEM_ATOM_CONTAINER, KEMMOVIE_FOURCC('w', 'h', 'a', 't'), 1, 0, 4, &what, nullptr) != 0 ||
        KemInsertChild(c, KEM_ATOM_CONTAINER, KEMMOVIE_FOURCC('s', 'r', 'c', ' '), 1, 0, 4, &a, nullptr) != 0 ||
        KemInsertChild(c, KEM_ATOM_CONTAINER, KEMMOVIE_FOURCC('s', 'r', 'c', ' '), 2, 0, 4, &b, nullptr) != 0) {
        KemDisposeAtomContainer(c);
        return nullptr;
    }
    SlideEffectParam params[3];
    int n = SlideEffectParams((DWORD)m_nCode, params);
    for (int i = 0; i < n; ++i) {
        DWORD v = BE32(params[i].value);
        KemInsertChild(c, KEM_ATOM_CONTAINER, params[i].atom, 1, 0, 4, &v, nullptr);
    }
    return c;
}

BOOL CTransitionEffect::MakeEffectImageDescription(DWORD effectType, int width, int height)
{
    m_bImageDesc = KemMakeEffectImageDescription(effectType, width, height, &m_imageDesc) == 0;
    return m_bImageDesc;
}

// Drops the old sequence and time base before anything can fail, so that a missing description
// does not leave the previous slide's sequence for RenderStep to run. Returns 0 or an error, -1
// for a missing description or world.
int CTransitionEffect::BeginSequence(KemGWorld a, KemGWorld b)
{
    KemEndEffectSequence(m_sequence);
    m_sequence = nullptr;
    KemDisposeTimeBase(m_timeBase);
    m_timeBase = nullptr;
    if (!m_description || !m_bImageDesc)
        return -1;
    DWORD size = 0;
    // The container stays locked while the raw pointer into its data is in use.
    KemLockAtomContainer(m_description);
    const void* bytes = KemGetAtomContainerData(m_description, &size);
    int err = KemBeginEffectSequence(&m_imageDesc, bytes, size, nullptr, m_hPort, &m_sequence);
    KemUnlockAtomContainer(m_description);
    if (err != 0)
        return err;
    if (!a || !b)
        return -1;
    if ((err = KemSetEffectSourceGWorld(m_sequence, KEM_EFFECT_SOURCE_A, a)) != 0 ||
        (err = KemSetEffectSourceGWorld(m_sequence, KEM_EFFECT_SOURCE_B, b)) != 0)
        return err;
    if ((err = KemNewTimeBase(&m_timeBase)) != 0)
        return err;
    // Rate 0 keeps the clock standing; RenderStep sets the time itself for each frame.
    KemSetTimeBaseRate(m_timeBase, 0);
    return KemSetEffectSequenceTimeBase(m_sequence, m_timeBase);
}

// Draws the transition at step / m_nSteps of its way: with 60 steps, step 30 is the midpoint.
// Needs the sequence begun by Prepare and returns -1 without it.
int CTransitionEffect::RenderStep(int step)
{
    if (!m_sequence || !m_description)
        return -1;
    KemSetTimeBaseValue(m_timeBase, step, m_nSteps);
    KemFrameTimeRecord when = {};
    when.value = step;
    when.scale = m_nSteps;
    when.duration = m_nSteps;
    when.recordSize = sizeof when;
    when.frameNumber = 1;
    when.flags = KEM_FRAME_TIME_VIRTUAL;
    when.virtualStartTime = 0;
    when.virtualDuration = m_nSteps;
    KemLockAtomContainer(m_description);
    int err = KemDecompressEffectFrame(m_sequence, nullptr, 0, &when);
    KemUnlockAtomContainer(m_description);
    return err;
}

// ---- CSlideEffect ----

CSlideEffect::CSlideEffect() : m_hBitmap(nullptr) {}

CSlideEffect::~CSlideEffect()
{
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
}

// Sets up the transition from the previous slide to this one, ready for RenderStep. The two worlds
// swap roles at each call, so only the new slide is drawn: the first call goes from slot 0 to 1,
// the second from 1 to 0.
int CSlideEffect::Prepare(HWND window, int width, int height, const tagSlideItem* slide)
{
    // Only the first window is kept; later calls go on drawing to it.
    if (!m_hPort)
        m_hPort = window;
    m_cx = width;
    m_cy = height;
    SelectEffectType();
    KemDisposeAtomContainer(m_description);
    m_description = BuildEffectDescription(m_effectType, KEM_EFFECT_SOURCE_A, KEM_EFFECT_SOURCE_B);
    MakeEffectImageDescription(m_effectType, width, height);
    int from, to, err;
    if (m_nEarlier < 0 || !m_world[0] || !m_world[1]) {
        // With no earlier picture the first slide comes out of black: a null slide gives a plain
        // black world.
        if ((err = DrawSlide(nullptr, width, height, 0, 0)) != 0)
            return err;
        err = DrawSlide(slide, width, height, 0, 1);
        from = 0;
        to = 1;
    } else {
        to = m_nEarlier;
        from = 1 - to;
        err = DrawSlide(slide, width, height, 0, to);
    }
    // Set even when the slide failed, so that the next call starts from this slot and draws over
    // the older one.
    m_nEarlier = from;
    if (err != 0 && !m_world[to])
        return err;
    // A picture that cannot be read leaves the black picture drawn for it.
    int begin = BeginSequence(m_world[from], m_world[to]);
    return err != 0 ? err : begin;
}

// Draws the slide into a fresh world in slot, replacing the one there. If the picture fails after
// the world is made, the slot is left black, which Prepare relies on. A null slide, or one without
// a path, is black and counts as success.
int CSlideEffect::DrawSlide(const tagSlideItem* slide, int width, int height, int, int slot)
{
    KemDisposeGWorld(m_world[slot]);
    m_world[slot] = nullptr;
    RECT bounds = {0, 0, width, height};
    int made = KemNewGWorld(&m_world[slot], &bounds);
    if (made != 0)
        return made;
    // Whatever the picture leaves uncovered is black, never an older slide.
    FillOpaqueBlack(m_world[slot]);
    if (!slide || !slide->pszWorkPath)
        return 0;
    // The picture is decoded only as large as it is shown: a JPEG comes
    // reduced in its decoder by up to 8, then is averaged down to the
    // fitted rectangle.
    KemGraphicsImporter imp = nullptr;
    // The importer is opened for the size alone and closed before the error is looked at, so a
    // failure does not leave it open.
    int err = KemGetGraphicsImporterForFile(slide->pszWorkPath, &imp);
    RECT natural = {0, 0, 0, 0};
    if (err == 0)
        err = KemGraphicsImportGetNaturalBounds(imp, &natural);
    KemCloseGraphicsImporter(imp);
    if (err != 0)
        return err;
    int W = natural.right - natural.left, H = natural.bottom - natural.top;
    RECT fit = SlideFitRect(W, H, width, height, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    CSize full(0, 0);
    int reduction = 1;
    HBITMAP picture = KemGetImageToShow(slide->pszWorkPath, TRUE, nullptr, 0,
                                        CSize(fit.right - fit.left, fit.bottom - fit.top), &full, &reduction);
    if (!picture)
        return KEMMOVIE_BAD_DATA;
    err = DrawFitted(picture, fit, slot) ? 0 : KEMMOVIE_BAD_DATA;
    ::DeleteObject(picture);
    if (err != 0)
        return err;

    HDC dc = KemGetGWorldDC(m_world[slot]);
    BOOL name = slide->pszSourcePath && slide->pszSourcePath[0] && (slide->dwShowFlags & SSF_FILE_NAME);
    BOOL date = slide->pszShotDate && (slide->dwShowFlags & SSF_SHOOTING_DATE);
    if (dc && (name || date)) {
        LOGFONTA lf;
        CKemFontComboBox::GetDefTextFont(&lf);
        lf.lfWidth = 0;
        // CreatePointFontIndirect takes tenths of a point, so the text is about width / 50 points
        // high: 1024 pixels give 204, that is 20.4 points.
        lf.lfHeight = width * 10 / 50;
        CString face;
        GetCaptionFaceName(face);
        lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
        lf.lfCharSet = DEFAULT_CHARSET;
        CFont font;
        if (font.CreatePointFontIndirect(&lf)) {
            HGDIOBJ old = ::SelectObject(dc, font.GetSafeHandle());
            ::SetBkMode(dc, TRANSPARENT);
            TEXTMETRICA tm = {};
            ::GetTextMetricsA(dc, &tm);
            // The last caption line starts near nineteen twentieths of the height: 768 gives 38 *
            // 19 = 722. With both captions the date takes this place and the name stands one line
            // higher.
            int x = width / 20, y0 = (height / 20) * 19;
            if (name)
                DrawCaption(dc, x, date ? y0 - tm.tmHeight : y0, GetFileNamePart(slide->pszSourcePath));
            if (date)
                DrawCaption(dc, x, y0, FormatShotDate(ParseShotDate(slide->pszShotDate)));
            ::SelectObject(dc, old);
            ::GdiFlush();
            // GDI leaves alpha 0 where it wrote; the picture stays opaque.
            LONG rowBytes = 0;
            BYTE* row = KemGetGWorldPixels(m_world[slot], &rowBytes);
            // Only rows from just above the first caption line down need their alpha restored; the
            // rest were written opaque.
            int top = (date ? y0 - tm.tmHeight : y0) - 2;
            if (top < 0)
                top = 0;
            if (row)
                row += (size_t)top * rowBytes;
            for (int yy = top; row && yy < height; ++yy, row += rowBytes)
                for (int xx = 0; xx < width; ++xx)
                    row[xx * 4 + 3] = 0xFF;
        }
    }
    return 0;
}

// The bitmap still belongs to the world: the caller must not delete it, and it is gone once
// DrawSlide replaces that slot.
HBITMAP CSlideEffect::WorldBitmap(int slot)
{
    if (slot < 0 || slot > 1 || !m_world[slot])
        return nullptr;
    HDC dc = KemGetGWorldDC(m_world[slot]);
    return dc ? (HBITMAP)::GetCurrentObject(dc, OBJ_BITMAP) : nullptr;
}

// The picture the transition starts from; nullptr before the first Prepare, when m_nEarlier is -1
// and WorldBitmap refuses the slot.
HBITMAP CSlideEffect::GetLastFrameBitmap()
{
    return WorldBitmap(m_nEarlier);
}

// The slide last prepared, in the slot that m_nEarlier does not name.
HBITMAP CSlideEffect::GetCurrentFrameBitmap()
{
    return m_nEarlier < 0 ? nullptr : WorldBitmap(1 - m_nEarlier);
}

void CSlideEffect::GetCaptionFaceName(CString& face)
{
    LOGFONTA lf = {};
    CKemFontComboBox::GetDefTextFont(&lf);
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    face = lf.lfFaceName;
}

int CSlideEffect::GetLocaleDateOrder()
{
    return GetDateOrder();
}

void CSlideEffect::GetLocaleSeparators(CString& date, CString& time)
{
    GetDateTimeSeparators(date, time);
    // Without a separator the numbers of the date would run together.
    if (date.IsEmpty())
        date = "/";
}

CString CSlideEffect::FormatShotDate(const COleDateTime& value)
{
    CString sep, time;
    GetLocaleSeparators(sep, time);
    return FormatShotDateIn(value, GetLocaleDateOrder(), sep);
}
