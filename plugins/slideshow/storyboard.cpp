// The storyboard: the slide list with its thumbnails, in a horizontal strip.
#include "slideshow.h"
#include <plghub1.h>
#include <plghub2.h>
#include <plgflt.h>
#include <fnpexport.h>
#include <fnputil.h>
#include <kemuifrw/global.h>
#include <kemuifrw/dialogs.h>
#include <shellapi.h>
#include <string.h>
#include <algorithm>

namespace {

// A cell is an 80-pixel thumbnail and a 15-pixel gap, and the first slide starts at 15, so slide 2
// stands at 15 + 2 * 95 = 205.
const int kCell = 95, kLeft = 15, kThumbW = 80, kThumbH = 60;
const int kScrollLine = 47, kScrollPage = 141;
const COLORREF kStripColor = RGB(4, 0, 0);

// The buffer has 261 bytes whatever the length of the text, so ApplyPendingRotation and EndEdit
// can later copy another path over it in place. It is released with free; null text gives an empty
// string.
char* PathBuffer(const char* text)
{
    char* p = (char*)calloc(261, 1);
    if (p && text)
        lstrcpynA(p, text, 261);
    return p;
}

// Runs the first filter of a kind over a picture. The result is a new bitmap that the caller must
// delete, while the input stays the caller's. On failure it returns null and leaves the reason in
// the last error.
HBITMAP FilterPicture(HBITMAP picture, UINT kind, void* params)
{
    if (!picture)
        return nullptr;
    CImageFilterPlgMgr* manager = new CImageFilterPlgMgr;
    HBITMAP result = nullptr;
    // This value stands if the manager does not start or has no such filter.
    DWORD error = ERROR_NOT_FOUND;
    if (manager->InitManager()) {
        PLGFLT_FILTERINFO info = {};
        HPLGFILTER filter = manager->EnumFilter(&info, kind, 1);
        if (filter) {
            result = manager->ApplyFilter(filter, picture, params, nullptr, 0);
            // Read at once and set again at the end, because deleting the manager in between may
            // change the last error.
            error = ::GetLastError();
            // A filter may hand back its input unchanged. The copy keeps the two bitmaps separate,
            // since callers delete both.
            if (result == picture)
                result = (HBITMAP)::CopyImage(picture, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        }
    }
    delete manager;
    if (!result)
        ::SetLastError(error);
    return result;
}

// Builds a bitmap from the stored thumbnail for the rotation filter, or returns null if the slide
// has none. The caller deletes it.
HBITMAP DibFromThumb(const tagSlideItem* item)
{
    if (!item->pThumbHeader || !item->pThumbBits)
        return nullptr;
    BITMAPINFO bi = {};
    bi.bmiHeader = *item->pThumbHeader;
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Thumbnails are stored with 4 bytes per pixel, so 80 by 60 pixels take 19200 bytes. A height
    // may be negative in a bitmap header, hence abs.
    if (dib && bits)
        memcpy(bits, item->pThumbBits, (size_t)bi.bmiHeader.biWidth * abs(bi.bmiHeader.biHeight) * 4);
    return dib;
}

// A 32-bit copy of any DIB section.
HBITMAP Dib32(HBITMAP source, int cx, int cy)
{
    // At 32 bits a row needs no padding, so the pixels take exactly cx * cy * 4 bytes, which
    // SetThumbnail relies on.
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = cx;
    bi.bmiHeader.biHeight = cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib)
        return nullptr;
    HDC s = ::CreateCompatibleDC(nullptr), d = ::CreateCompatibleDC(nullptr);
    // The former objects are kept so that both bitmaps can be selected out again. A bitmap still
    // selected into a DC could not be deleted by the caller.
    HGDIOBJ os = ::SelectObject(s, source), od = ::SelectObject(d, dib);
    ::BitBlt(d, 0, 0, cx, cy, s, 0, 0, SRCCOPY);
    ::SelectObject(s, os);
    ::SelectObject(d, od);
    ::DeleteDC(s);
    ::DeleteDC(d);
    return dib;
}

} // namespace

HBITMAP RotatePicture(HBITMAP picture, int degrees)
{
    _tagFltRotateParam param = {0, (DWORD)degrees};
    return FilterPicture(picture, PLGFLT_KIND_ROTATE, &param);
}

HBITMAP ResizePicture(HBITMAP picture, int cx, int cy)
{
    _tagFltResizeParam param = {0, cx, cy, 0, 0};
    return FilterPicture(picture, PLGFLT_KIND_RESIZE, &param);
}

// Decodes a picture file to 24 bits. With a box it may ask for a reduced picture that still covers
// the size shown in that box; without one it decodes at full size. The caller deletes the bitmap.
HBITMAP DecodeSlidePicture(const char* path, int boxWidth, int boxHeight)
{
    CMediaImportPlgMgr* imp = SlideImportMgr();
    if (!imp || !path || imp->IsSupported(1, path, nullptr, 0) != 1)
        return nullptr;
    void* image = imp->OpenImage(path, nullptr, 0);
    if (!image)
        return nullptr;
    PLGIIP_GETIMAGE2PARAM request = {};
    request.dwSize = sizeof request;
    request.dwBitCount = 24;
    PLGIIP_IMAGEINFO info = {};
    if (boxWidth > 0 && boxHeight > 0 && imp->GetImageInfo(image, &info) && info.dwWidth && info.dwHeight) {
        CSize full((int)info.dwWidth, (int)info.dwHeight);
        // A factor of 1 leaves the request as it is, and so does a picture whose size cannot be
        // read.
        int reduction = KemReductionToCover(full, KemShownSize(full, 0.0, CSize(boxWidth, boxHeight), nullptr));
        if (reduction > 1) {
            request.dwFlags |= PLGIIP_GETIMAGE2_REDUCE;
            request.dwReserved = (DWORD)reduction;
        }
    }
    HBITMAP picture = imp->GetImage2(image, &request);
    imp->CloseImage(image);
    return picture;
}

// Writes the picture to a new file in the work folder and returns its path, or an empty string on
// failure. The caller takes over the file and has to delete it.
CString SaveTempJpeg(HBITMAP picture)
{
    CMediaExportPlgMgr* exp = SlideExportMgr();
    DIBSECTION dib;
    CString folder;
    // GetObject fills a whole DIBSECTION only for a DIB section. Other bitmaps are turned away
    // here, because the export below needs direct access to the pixels.
    if (!exp || !picture || ::GetObject(picture, sizeof dib, &dib) != sizeof dib || !GetSlideshowWorkFolder(folder))
        return CString();
    int format = FnpExportFormatByDescription(exp, "jpeg");
    char path[MAX_PATH] = "";
    // With 0 as the number, GetTempFileName creates the file as well as naming it, so a failed
    // export has to delete it again.
    if (format < 0 || !::GetTempFileNameA(folder, "sld", 0, path))
        return CString();
    BITMAPINFO bi = {};
    bi.bmiHeader = dib.dsBmih;
    void* bits = dib.dsBm.bmBits;
    if (!exp->SaveImage(format, path, &bi, &bits, 598, 0, nullptr, 0, nullptr, 0)) {
        ::DeleteFileA(path);
        return CString();
    }
    return path;
}

// ---- CStoryboardCtrl ----

CStoryboardCtrl::CStoryboardCtrl()
    : m_nCurrent(0), m_nScroll(0), m_bDragging(FALSE), m_bArmed(FALSE), m_nDrag(-1), m_nDragStart(0), m_nDragX(0),
      m_nDragY(0), m_szEdit()
{
}

CStoryboardCtrl::~CStoryboardCtrl()
{
    for (tagSlideItem* s : m_slides) {
        // A working path that differs from the source path names a temporary file. If they are
        // equal, the slide works on the user's own file, which must stay.
        if (s->pszWorkPath && s->pszSourcePath && strcmp(s->pszWorkPath, s->pszSourcePath) != 0)
            ::DeleteFileA(s->pszWorkPath);
        FreeSlide(s);
    }
}

// Matches the calloc and malloc used to build a slide, and copes with one that is only partly
// filled. It releases memory and the file handle but deletes no file.
void CStoryboardCtrl::FreeSlide(tagSlideItem* s)
{
    if (!s)
        return;
    // The handle is null if loading stopped early and INVALID_HANDLE_VALUE if the source could not
    // be opened.
    if (s->hSourceFile && s->hSourceFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(s->hSourceFile);
    free(s->pszSourcePath);
    free(s->pszWorkPath);
    free(s->pszSoundPath);
    free(s->pszShotDate);
    free(s->pThumbHeader);
    free(s->pThumbBits);
    free(s);
}

// The class has no background brush because Paint covers the whole client area. WS_EX_ACCEPTFILES
// is what makes WM_DROPFILES arrive.
BOOL CStoryboardCtrl::CreateCtrl(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    return CreateEx(WS_EX_ACCEPTFILES, cls, "", style, rect, parent, id);
}

// Climbs the parent windows to the main frame. The result is null if the control is not below one,
// so callers test it before using its methods.
CMainFrame* CStoryboardCtrl::Frame() const
{
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (w->IsKindOf(RUNTIME_CLASS(CMainFrame)))
            return (CMainFrame*)w;
    return nullptr;
}

// The buffer belongs to the slide. Its content changes when a rotation is applied or an edit ends,
// so callers should not hold on to it.
const char* CStoryboardCtrl::GetSlideWorkPath(int i) const
{
    tagSlideItem* s = GetSlide(i);
    return s ? s->pszWorkPath : nullptr;
}

// A slide counts if its thumbnail has been turned but its working file has not.
int CStoryboardCtrl::GetPendingRotationCount() const
{
    int n = 0;
    for (tagSlideItem* s : m_slides)
        if (s->nPendingOrientation)
            ++n;
    return n;
}

// Stores a 32-bit copy of the picture as the slide's thumbnail, scaled down first if reduce is
// set. The picture stays the caller's. The old thumbnail is replaced only when everything has
// succeeded, so a failure leaves the slide as it was.
BOOL CStoryboardCtrl::SetThumbnail(tagSlideItem* item, HBITMAP picture, BOOL reduce)
{
    BITMAP bm;
    if (!picture || !::GetObject(picture, sizeof bm, &bm))
        return FALSE;
    SIZE size = reduce ? SlideThumbSize(bm.bmWidth, bm.bmHeight) : SIZE{bm.bmWidth, bm.bmHeight};
    HBITMAP small = nullptr;
    // At equal size the filter is skipped, small stays null and the picture itself is converted.
    if (size.cx != bm.bmWidth || size.cy != bm.bmHeight) {
        small = ResizePicture(picture, size.cx, size.cy);
        if (!small)
            return FALSE;
    }
    HBITMAP thumb = Dib32(small ? small : picture, size.cx, size.cy);
    if (small)
        ::DeleteObject(small);
    DIBSECTION dib;
    if (!thumb || ::GetObject(thumb, sizeof dib, &dib) != sizeof dib) {
        if (thumb)
            ::DeleteObject(thumb);
        return FALSE;
    }
    size_t bytes = (size_t)size.cx * size.cy * 4;
    BITMAPINFOHEADER* header = (BITMAPINFOHEADER*)malloc(sizeof *header);
    void* pixels = malloc(bytes);
    if (!header || !pixels) {
        free(header);
        free(pixels);
        ::DeleteObject(thumb);
        return FALSE;
    }
    *header = dib.dsBmih;
    memcpy(pixels, dib.dsBm.bmBits, bytes);
    ::DeleteObject(thumb);
    free(item->pThumbHeader);
    free(item->pThumbBits);
    item->pThumbHeader = header;
    item->pThumbBits = pixels;
    return TRUE;
}

// Fills an empty item from a picture or movie file. It settles on a working file, reads date and
// orientation, makes the thumbnail and stores the paths last. On failure the last error gives the
// reason, and the caller frees the partly filled item.
BOOL CStoryboardCtrl::LoadSlide(tagSlideItem* item, const char* path)
{
    CMediaImportPlgMgr* imp = SlideImportMgr();
    // The path buffers hold 261 bytes with the terminating null, so 260 characters is the longest
    // path accepted.
    if (!imp || !path || strlen(path) >= 261) {
        ::SetLastError(ERROR_BAD_FORMAT);
        return FALSE;
    }
    // The file in use is work, which may be the user's own. A file made here is named by temp, and
    // it is the one deleted on failure.
    CString work = path, temp;
    DWORD kind = imp->IsSupported(1 | 2 | 4, path, nullptr, 0);
    if (kind == 2) {
        void* movie = imp->OpenMovie(path, nullptr, 0);
        if (movie) {
            BITMAPINFO bi = {};
            void* bits = nullptr;
            imp->SetMoviePlayPosition(movie, 0, 0);
            if (imp->GetMovieSnapshotImage(movie, 0, 0, &bi, &bits) && bits) {
                void* dibBits = nullptr;
                HBITMAP frame = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &dibBits, nullptr, 0);
                if (frame && dibBits) {
                    // Rows are padded to 4 bytes: 101 pixels at 24 bits are 2424 bits, and (2424 +
                    // 31) / 32 * 4 gives 304 bytes a row instead of 303.
                    memcpy(dibBits, bits, (size_t)((bi.bmiHeader.biWidth * bi.bmiHeader.biBitCount + 31) / 32 * 4) *
                                              abs(bi.bmiHeader.biHeight));
                    temp = SaveTempJpeg(frame);
                }
                if (frame)
                    ::DeleteObject(frame);
            }
            imp->CloseMovie(movie);
        }
        // Empty if no frame could be saved; the check below then fails with ERROR_BAD_FORMAT.
        work = temp;
    } else if (kind != 1) {
        ::SetLastError(kind == 4 && KemIsLinkSound(path) ? ERROR_CANCELLED : ERROR_BAD_FORMAT);
        return FALSE;
    }
    // Takes temp by reference, so it deletes whatever temporary file exists at that moment. The
    // error is set after the deletion, which could change it.
    auto fail = [&](DWORD error) {
        if (!temp.IsEmpty())
            ::DeleteFileA(temp);
        ::SetLastError(error);
        return FALSE;
    };
    // The working file's information.
    if (work.IsEmpty() || imp->IsSupported(1, work, nullptr, 0) != 1)
        return fail(ERROR_BAD_FORMAT);
    void* image = imp->OpenImage(work, nullptr, 0);
    if (!image)
        return fail(ERROR_BAD_FORMAT);
    PLGIIP_EXIFINFO info = {};
    CString date;
    BOOL hasDate = FALSE;
    if (imp->GetExifInfo(image, 36867, &info) && info.dwType == 2 && info.value.psz && info.value.psz[0]) {
        char text[64];
        lstrcpynA(text, info.value.psz, sizeof text);
        date = SlideDateFromExif(text);
        hasDate = TRUE;
    }
    int orientation = 0;
    memset(&info, 0, sizeof info);
    if (imp->GetExifInfo(image, 274, &info) && info.dwCount >= 1)
        orientation = info.value.w[0];
    // Only the plain turns 3, 6 and 8 count. The upright value 1 and the mirrored ones become 0
    // and cause no converted copy.
    if (orientation != 3 && orientation != 6 && orientation != 8)
        orientation = 0;
    PLGIP_FORMATINFO format = {};
    format.dwSize = sizeof format;
    BOOL raw = imp->GetImageFormatInfo(image, &format) && format.lpszExtension &&
               _stricmp(format.lpszExtension, "*.krf") == 0;
    imp->CloseImage(image);

    HBITMAP picture = KemGetImage(work, FALSE, TRUE, Frame(), FALSE);
    if (!picture)
        return fail(::GetLastError() ? ::GetLastError() : ERROR_BAD_FORMAT);
    // Such a picture gets a JPEG of the decoded bitmap as its working file, so later steps no
    // longer deal with the raw format.
    if (raw || orientation) {
        CString upright = SaveTempJpeg(picture);
        if (upright.IsEmpty()) {
            ::DeleteObject(picture);
            return fail(ERROR_WRITE_FAULT);
        }
        // A movie frame saved earlier is replaced by the new file. Pointing temp at the new one
        // lets a later failure clean it up.
        if (!temp.IsEmpty())
            ::DeleteFileA(temp);
        temp = upright;
        work = upright;
    }
    BOOL thumb = SetThumbnail(item, picture);
    ::DeleteObject(picture);
    if (!thumb)
        return fail(::GetLastError() ? ::GetLastError() : ERROR_NOT_FOUND);

    // A linked sound is attached only if its file exists and its path fits the buffer.
    CString sound = LinkedSoundPath(path);
    if (sound.GetLength() < 261 && ::GetFileAttributesA(sound) != INVALID_FILE_ATTRIBUTES)
        item->pszSoundPath = PathBuffer(sound);
    if (hasDate)
        item->pszShotDate = _strdup(date);
    item->pszSourcePath = PathBuffer(path);
    // For a plain picture both buffers hold the same text. Comparing them with strcmp is how the
    // other methods recognise a temporary working file.
    item->pszWorkPath = PathBuffer(work);
    // While the slide is in the list, the open handle lets others read the source but not write or
    // delete it. If opening fails the slide is still accepted.
    item->hSourceFile = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (!item->pszSourcePath || !item->pszWorkPath)
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    return TRUE;
}

// Loads a file, puts it right behind the current slide and makes it the current one. On failure
// the list is unchanged and the last error tells why.
BOOL CStoryboardCtrl::AddSlide(const char* path)
{
    // Zeroed memory lets FreeSlide work on an item whose loading stopped halfway.
    tagSlideItem* item = (tagSlideItem*)calloc(1, sizeof(tagSlideItem));
    if (!item) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (!LoadSlide(item, path)) {
        // Kept across FreeSlide, whose calls may change the last error that OnDropFiles reads.
        DWORD error = ::GetLastError();
        FreeSlide(item);
        ::SetLastError(error);
        return FALSE;
    }
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&client);
    // Centres the 60-pixel thumbnail: a strip 100 pixels high gives 20. WM_SIZE works it out anew
    // for all slides.
    item->nStripY = client.Height() / 2 - 30;
    // With three slides and slide 0 current, the new one goes to 1; with slide 2 current it is
    // appended at 3. An empty list gives 0.
    int at = m_nCurrent + 1 < GetSlideCount() ? m_nCurrent + 1 : GetSlideCount();
    m_slides.insert(m_slides.begin() + at, item);
    m_nCurrent = at;
    // Positions come first, since the scroll range is worked out from the last slide's position
    // and the scrolling from both.
    Relayout();
    UpdateScrollRange();
    ScrollIntoView();
    if (m_hWnd)
        UpdateWindow();
    if (CMainFrame* frame = Frame())
        frame->EnableSlideMenus(true);
    return TRUE;
}

// Positions follow from the index alone, which also removes any offset that dragging left behind.
void CStoryboardCtrl::Relayout()
{
    for (int i = 0; i < GetSlideCount(); ++i)
        m_slides[i]->nStripX = kLeft + kCell * i;
}

int CStoryboardCtrl::ScrollMax() const
{
    if (m_slides.empty() || !m_hWnd)
        return 0;
    CRect client;
    GetClientRect(&client);
    // Ten slides put the last at 15 + 9 * 95 = 870. In a window 600 pixels wide the maximum is 870
    // - 600 + 95 = 365, which leaves a 15-pixel gap behind the last thumbnail.
    int max = m_slides.back()->nStripX - client.Width() + kCell;
    return max > 0 ? max : 0;
}

// Pulls the position back into range after slides were removed or the window changed, and only
// then updates the bar, the range before the position.
void CStoryboardCtrl::UpdateScrollRange()
{
    if (m_nScroll > ScrollMax())
        m_nScroll = ScrollMax();
    if (m_nScroll < 0)
        m_nScroll = 0;
    if (m_hWnd) {
        KemScrollBarSetRange(SB_HORZ, 0, ScrollMax(), FALSE);
        SyncScrollBar();
        Invalidate();
    }
}

// The skinned bar shows the scroll position.
void CStoryboardCtrl::SyncScrollBar()
{
    if (m_hWnd && KemScrollBarGetPos(SB_HORZ) != m_nScroll)
        KemScrollBarSetPos(SB_HORZ, m_nScroll, TRUE);
}

// Line 47 pixels, page 141, the thumb to where it is tracked; each kept
// within the range. Other codes do nothing.
void CStoryboardCtrl::OnScroll(int code)
{
    int target;
    switch (code) {
    case SB_LINELEFT: target = m_nScroll - kScrollLine; break;
    case SB_LINERIGHT: target = m_nScroll + kScrollLine; break;
    case SB_PAGELEFT: target = m_nScroll - kScrollPage; break;
    case SB_PAGERIGHT: target = m_nScroll + kScrollPage; break;
    case SB_THUMBTRACK: {
        // The tracking position is asked from the bar because WM_HSCROLL carries only 16 bits of
        // it.
        SCROLLINFO si = {sizeof si, SIF_TRACKPOS};
        KemScrollBarGetInfo(SB_HORZ, &si);
        target = si.nTrackPos;
        break;
    }
    default: return;
    }
    target = std::max(0, std::min(ScrollMax(), target));
    if (target == m_nScroll)
        return;
    m_nScroll = target;
    SyncScrollBar();
    Invalidate();
    UpdateWindow();
}

// Scrolls just far enough to show the current slide. In a window of 600 pixels at scroll 0, slide
// 7 at 680 ends at 760, so the strip moves to 680 - 600 + 95 = 175. To the left it keeps the
// 15-pixel margin.
void CStoryboardCtrl::ScrollIntoView()
{
    tagSlideItem* s = GetSlide(m_nCurrent);
    if (!s || !m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    if (s->nStripX + kThumbW > m_nScroll + client.Width()) {
        m_nScroll = s->nStripX - client.Width() + kCell;
        if (m_nScroll > ScrollMax())
            m_nScroll = ScrollMax();
    } else if (s->nStripX < m_nScroll) {
        m_nScroll = s->nStripX - kLeft;
        if (m_nScroll < 0)
            m_nScroll = 0;
    }
    SyncScrollBar();
    Invalidate();
}

void CStoryboardCtrl::SetCurrent(int index)
{
    if (index < 0 || index >= GetSlideCount())
        return;
    m_nCurrent = index;
    ScrollIntoView();
}

// Takes a window position and looks at x alone, so a click above or below a thumbnail counts as
// well. The gaps and the exact edge pixels belong to no slide and give -1.
int CStoryboardCtrl::HitTest(int x) const
{
    int scroll = m_nScroll < 0 ? 0 : m_nScroll;
    for (int i = 0; i < GetSlideCount(); ++i) {
        int left = m_slides[i]->nStripX - scroll;
        if (left < x && x < left + kThumbW)
            return i;
    }
    return -1;
}

void CStoryboardCtrl::DeleteCurrentSlide()
{
    if (m_slides.empty()) {
        KemMessageBox(this, SlideText(10147), nullptr, MB_ICONEXCLAMATION);
        return;
    }
    FreeSlide(m_slides[m_nCurrent]);
    m_slides.erase(m_slides.begin() + m_nCurrent);
    // The index now names the slide that followed. If the last one was deleted the one before
    // becomes current, and an empty list goes back to 0.
    if (m_nCurrent >= GetSlideCount())
        m_nCurrent = GetSlideCount() > 0 ? GetSlideCount() - 1 : 0;
    Relayout();
    UpdateScrollRange();
    ScrollIntoView();
    if (m_slides.empty())
        if (CMainFrame* frame = Frame())
            frame->EnableSlideMenus(false);
}

// Turns only the thumbnail and notes the turn as a pending code. ApplyPendingRotation turns the
// working file later, so several turns end in a single new JPEG.
BOOL CStoryboardCtrl::RotateCurrentSlide(int degrees)
{
    tagSlideItem* s = GetSlide(m_nCurrent);
    if (!s || !s->pszWorkPath || !s->pszWorkPath[0])
        return FALSE;
    // Checked before anything is touched; a negative code means the turn cannot be combined with
    // the pending one.
    int code = ComposeOrientation(s->nPendingOrientation, degrees);
    if (code < 0)
        return FALSE;
    HBITMAP thumb = DibFromThumb(s);
    HBITMAP turned = RotatePicture(thumb, degrees);
    if (thumb)
        ::DeleteObject(thumb);
    if (!turned)
        return FALSE;
    // FALSE keeps the turned size, so 80 by 60 becomes 60 by 80 without a second scaling. Paint
    // fits it into the cell.
    BOOL ok = SetThumbnail(s, turned, FALSE);
    ::DeleteObject(turned);
    if (!ok)
        return FALSE;
    // Noted only after the thumbnail has changed, so that the two agree.
    s->nPendingOrientation = code;
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

// Brings the working file in line with the thumbnail. No pending turn counts as success. On
// failure the old file and the pending code are kept, so the call can be repeated.
BOOL CStoryboardCtrl::ApplyPendingRotation(int index)
{
    tagSlideItem* s = GetSlide(index);
    if (!s)
        return FALSE;
    if (s->nPendingOrientation == 0)
        return TRUE;
    int angle = OrientationAngle(s->nPendingOrientation);
    if (angle <= 0)
        return FALSE;
    HBITMAP picture = DecodeSlidePicture(s->pszWorkPath);
    HBITMAP turned = RotatePicture(picture, angle);
    if (picture)
        ::DeleteObject(picture);
    if (!turned)
        return FALSE;
    CString path = SaveTempJpeg(turned);
    ::DeleteObject(turned);
    if (path.IsEmpty())
        return FALSE;
    // The new file is already written at this point. The old one is deleted only if it was
    // temporary, not if it is the source.
    if (strcmp(s->pszWorkPath, s->pszSourcePath) != 0)
        ::DeleteFileA(s->pszWorkPath);
    lstrcpynA(s->pszWorkPath, path, 261);
    s->nPendingOrientation = 0;
    return TRUE;
}

// Stops at the first failure or when the callback returns nonzero, which sets ERROR_CANCELLED.
// Slides finished before that have their code cleared, so another call carries on with the rest.
// The total counts all slides, not just the turned ones.
BOOL CStoryboardCtrl::ApplyPendingRotations(ProgressProc progress, LONG_PTR user)
{
    int total = GetSlideCount();
    if (progress && progress(0, total, user)) {
        ::SetLastError(ERROR_CANCELLED);
        return FALSE;
    }
    for (int i = 0; i < total; ++i) {
        if (!ApplyPendingRotation(i))
            return FALSE;
        if (progress && progress(i + 1, total, user)) {
            ::SetLastError(ERROR_CANCELLED);
            return FALSE;
        }
    }
    return TRUE;
}

// Unlike ApplyPendingRotations this goes on after a slide that fails, and returns FALSE only if
// the user cancelled.
BOOL CStoryboardCtrl::ApplyPendingRotationsWithProgress(BOOL show)
{
    int pending = GetPendingRotationCount();
    if (!pending)
        return TRUE;
    CKemProgressDlg* dlg = nullptr;
    if (show) {
        dlg = new CKemProgressDlg;
        if (dlg->Create(this)) {
            dlg->SetRange(0, GetSlideCount());
            dlg->SetStep(1);
            dlg->SetStatus(SlideText(10164));
        } else {
            // If the dialog cannot be created the work goes on without it.
            delete dlg;
            dlg = nullptr;
        }
    }
    BOOL cancelled = FALSE;
    for (int i = 0; i < GetSlideCount(); ++i) {
        ApplyPendingRotation(i);
        if (dlg) {
            dlg->StepIt();
            ::Sleep(100);
            if (dlg->CheckCancelButton()) {
                cancelled = TRUE;
                break;
            }
        }
    }
    if (dlg) {
        dlg->DestroyWindow();
        delete dlg;
    }
    return !cancelled;
}

// Gives the editor a copy of the slide's working file, so the slide itself stays as it is until
// EndEdit. The caller's buffer must hold MAX_PATH characters.
BOOL CStoryboardCtrl::CopyCurrentSlideForEdit(char* path)
{
    tagSlideItem* s = GetSlide(m_nCurrent);
    CString folder;
    if (!path || !s || !s->pszWorkPath || !s->pszWorkPath[0])
        return FALSE;
    // Done before copying so that the copy contains the turn.
    ApplyPendingRotation(m_nCurrent);
    char temp[MAX_PATH];
    if (!GetSlideshowWorkFolder(folder) || !::GetTempFileNameA(folder, "sld", 0, temp))
        return FALSE;
    // The target already exists, because GetTempFileName created it, so overwriting must be
    // allowed. The copy takes over the file attributes too, and these are reset below so a
    // read-only source does not block saving.
    if (!::CopyFileA(s->pszWorkPath, temp, FALSE)) {
        ::DeleteFileA(temp);
        return FALSE;
    }
    ::SetFileAttributesA(temp, FILE_ATTRIBUTE_NORMAL);
    lstrcpynA(m_szEdit, temp, sizeof m_szEdit);
    lstrcpynA(path, temp, MAX_PATH);
    return TRUE;
}

// Finishes what CopyCurrentSlideForEdit began and acts on the current slide, so the same slide
// must still be current. A saved copy becomes the new working file; otherwise the copy is deleted.
BOOL CStoryboardCtrl::EndEdit(BOOL saved)
{
    BOOL ok = TRUE;
    tagSlideItem* s = GetSlide(m_nCurrent);
    if (saved && s && m_szEdit[0]) {
        HBITMAP picture = KemGetImage(m_szEdit, FALSE, TRUE, nullptr, FALSE);
        ok = picture && SetThumbnail(s, picture);
        if (picture)
            ::DeleteObject(picture);
        if (strcmp(s->pszWorkPath, s->pszSourcePath) != 0)
            ::DeleteFileA(s->pszWorkPath);
        lstrcpynA(s->pszWorkPath, m_szEdit, 261);
        Invalidate();
    } else if (m_szEdit[0])
        ::DeleteFileA(m_szEdit);
    // Clearing the path ends the edit, so a second call finds nothing to take over or delete.
    m_szEdit[0] = 0;
    return ok;
}

// Draws everything into a bitmap first and copies it to the screen in one step, which avoids
// flicker while dragging.
void CStoryboardCtrl::Paint(CDC* dc, BOOL)
{
    CRect client;
    GetClientRect(&client);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(dc, client.Width(), client.Height());
    CBitmap* old = mem.SelectObject(&canvas);
    mem.FillSolidRect(client, kStripColor);
    int scroll = m_nScroll < 0 ? 0 : m_nScroll;
    ::SetStretchBltMode(mem.GetSafeHdc(), HALFTONE);
    for (int i = 0; i < GetSlideCount(); ++i) {
        tagSlideItem* s = m_slides[i];
        int x = s->nStripX - scroll, y = s->nStripY;
        if (x + kThumbW < 0 || x > client.right || !s->pThumbHeader)
            continue;
        mem.FillSolidRect(x, y, kThumbW, kThumbH, RGB(0, 0, 0));
        int w = s->pThumbHeader->biWidth, h = abs(s->pThumbHeader->biHeight);
        SIZE fit = SlideThumbSize(w, h);
        // A thumbnail that fits the cell is drawn at its own size and centred: one 60 pixels wide
        // starts at x + 40 - 30 = x + 10. One turned to 60 by 80 is too tall and takes the fitted
        // size.
        if (w <= 80 && h <= 60)
            fit = SIZE{w, h};
        BITMAPINFO bi = {};
        bi.bmiHeader = *s->pThumbHeader;
        ::StretchDIBits(mem.GetSafeHdc(), x + 40 - fit.cx / 2, y + 30 - fit.cy / 2, fit.cx, fit.cy, 0, 0, w, h,
                        s->pThumbBits, &bi, DIB_RGB_COLORS, SRCCOPY);
    }
    int mark = m_bDragging ? m_nDrag : m_nCurrent;
    if (tagSlideItem* s = GetSlide(mark)) {
        int x = s->nStripX - scroll, y = s->nStripY;
        CPen pen(PS_SOLID, 3, RGB(255, 0, 0));
        CPen* op = mem.SelectObject(&pen);
        mem.MoveTo(x, y);
        mem.LineTo(x, y + 60);
        mem.LineTo(x + 80, y + 60);
        mem.LineTo(x + 80, y);
        mem.LineTo(x, y);
        mem.SelectObject(op);
        CPen thin(PS_SOLID, 1, RGB(255, 0, 0));
        CBrush red(RGB(255, 0, 0));
        op = mem.SelectObject(&thin);
        CBrush* ob = mem.SelectObject(&red);
        // A small triangle pointing down into the gap behind the marked slide, which is where
        // AddSlide puts the next one.
        POINT tri[3] = {{x + 90, y + 4}, {x + 86, y - 4}, {x + 94, y - 4}};
        mem.Polygon(tri, 3);
        mem.SelectObject(op);
        mem.SelectObject(ob);
    }
    dc->BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    // The canvas is destroyed before the memory DC, so it has to be selected out first.
    mem.SelectObject(old);
}

// Adds the dropped files in turn, each behind the one before. The first file that fails to load
// ends the drop, while files of an unsupported type are passed over with one message for the whole
// drop.
void CStoryboardCtrl::OnDropFiles(HDROP drop)
{
    CMediaImportPlgMgr* imp = SlideImportMgr();
    UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    BOOL told = FALSE;
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    for (UINT i = 0; imp && i < count; ++i) {
        char path[261] = "";
        if (!::DragQueryFileA(drop, i, path, sizeof path))
            continue;
        DWORD kind = imp->IsSupported(1 | 2 | 4, path, nullptr, 0);
        if (kind == 1 || kind == 2) {
            if (AddSlide(path)) {
                if (CMainFrame* frame = Frame())
                    frame->UpdateWindow();
                SetFocus();
                continue;
            }
            DWORD error = ::GetLastError();
            if (error != ERROR_CANCELLED)
                KemMessageBox(this, SlideText(error == ERROR_BAD_FORMAT ? 10032 : 10083), nullptr,
                              MB_ICONEXCLAMATION);
            break;
        }
        // Linked sounds are skipped without a message, since LoadSlide attaches them to their
        // picture.
        if (!KemIsLinkSound(path) && !told) {
            told = TRUE;
            KemMessageBox(this, SlideText(10032), nullptr, MB_ICONINFORMATION);
        }
    }
    ::SetCursor(old);
    ::DragFinish(drop);
}

// Ends a drag and works out the new place from the window positions of the slides. Without a drag
// it only disarms.
void CStoryboardCtrl::OnButtonUp(int x)
{
    m_bArmed = FALSE;
    if (!m_bDragging)
        return;
    m_bDragging = FALSE;
    ::ReleaseCapture();
    tagSlideItem* dragged = GetSlide(m_nDrag);
    if (!dragged)
        return;
    int scroll = m_nScroll < 0 ? 0 : m_nScroll;
    int D = dragged->nStripX - scroll;
    bool right = scroll + x > m_nDragStart;
    int target = -1;
    for (int i = 0; i < GetSlideCount() && target < 0; ++i) {
        if (i == m_nDrag)
            continue;
        int L = m_slides[i]->nStripX - scroll;
        // With slides at 15, 110, 205 and 300, slide 0 dropped at 220 lies in the cell of slide 2
        // and takes index 2, behind it. To the left the right edge decides: slide 3 dropped at 40
        // ends at 120, within slide 1, and takes index 1, before it.
        if (right ? ((L < D && D < L + kCell) || (i == GetSlideCount() - 1 && D - 1 > L))
                  : (L - kLeft < D + kThumbW && D + kThumbW < L + kThumbW))
            target = i;
    }
    if (target >= 0) {
        m_slides.erase(m_slides.begin() + m_nDrag);
        if (target > (int)m_slides.size())
            target = (int)m_slides.size();
        m_slides.insert(m_slides.begin() + target, dragged);
        m_nCurrent = target;
    } else
        dragged->nStripX = m_nDragX;
    Relayout();
    Invalidate();
}

// The skinned bar sees every message first (its arrows, track and thumb
// come back as WM_HSCROLL).
LRESULT CStoryboardCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return FilterMessage(message, wParam, lParam, [&] { return HandleMessage(message, wParam, lParam); });
}

LRESULT CStoryboardCtrl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HSCROLL:
        OnScroll(LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        // One notch, three lines, as the skinned lists scroll; away from
        // the user goes left.
        int code = (short)HIWORD(wParam) > 0 ? SB_LINELEFT : SB_LINERIGHT;
        for (int i = 0; i < 3; ++i)
            OnScroll(code);
        return 0;
    }
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only flicker.
        return 1;
    case WM_PAINT: {
        CPaintDC dc(this);
        Paint(&dc, TRUE);
        return 0;
    }
    case WM_SIZE:
        // A change of size returns the strip to its start and centres the slides in the new
        // height, taken from the message.
        m_nScroll = 0;
        for (tagSlideItem* s : m_slides)
            s->nStripY = HIWORD(lParam) / 2 - 30;
        UpdateScrollRange();
        break;
    case WM_LBUTTONDOWN: {
        SetFocus();
        SetCapture();
        // The cast keeps the sign, because captured mouse positions can be negative.
        int hit = HitTest((short)LOWORD(lParam));
        if (hit >= 0) {
            m_nCurrent = hit;
            // The button only arms a drag. It begins with the first move while the button is held,
            // so a plain click just selects.
            m_bArmed = TRUE;
            ScrollIntoView();
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
        if (!(wParam & MK_LBUTTON))
            return 0;
        int scroll = m_nScroll < 0 ? 0 : m_nScroll;
        if (m_bArmed && !m_bDragging) {
            int hit = HitTest(x);
            if (hit >= 0) {
                m_bDragging = TRUE;
                m_nDrag = hit;
                m_nDragX = m_slides[hit]->nStripX;
                m_nDragY = m_slides[hit]->nStripY;
                // Kept as a strip position, scroll included, so that scrolling during the drag
                // counts as movement.
                m_nDragStart = scroll + x;
                m_nCurrent = hit;
            }
            // Cleared even if the pointer was over no slide, so a new press is needed to start a
            // drag.
            m_bArmed = FALSE;
        } else if (m_bDragging) {
            CRect client;
            GetClientRect(&client);
            if (x >= client.left && x <= client.right && y >= client.top && y <= client.bottom) {
                tagSlideItem* s = m_slides[m_nDrag];
                // A slide at 110 grabbed at 130 and moved to 160 stands at 140. If the strip then
                // scrolls by 30, the next move with the pointer still at 160 gives 170, which is
                // again 140 in the window.
                s->nStripX = m_nDragX + x + scroll - m_nDragStart;
                // Near either edge each mouse move also scrolls the strip by up to 30 pixels,
                // within its range.
                if (s->nStripX + kThumbW - scroll > client.right)
                    m_nScroll = std::min(scroll + 30, ScrollMax());
                else if (s->nStripX - scroll < 0)
                    m_nScroll = std::max(scroll - 30, 0);
                SyncScrollBar();
                Invalidate();
                UpdateWindow();
            } else {
                // Leaving the window cancels the drag: the slide returns to its old position and
                // the order stays.
                m_slides[m_nDrag]->nStripX = m_nDragX;
                m_bDragging = FALSE;
                ::ReleaseCapture();
                Invalidate();
            }
        }
        return 0;
    }
    case WM_LBUTTONUP:
        OnButtonUp((short)LOWORD(lParam));
        // OnButtonUp returns early after a plain click, so the capture taken on button down is
        // released here.
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_LEFT && m_nCurrent > 0)
            SetCurrent(m_nCurrent - 1);
        else if (wParam == VK_RIGHT && m_nCurrent + 1 < GetSlideCount())
            SetCurrent(m_nCurrent + 1);
        else if (wParam == VK_DELETE) {
            CMainFrame* frame = Frame();
            CSlideshowView* view = frame ? frame->GetPreviewView() : nullptr;
            // Delete is ignored while the preview is playing. Without a frame, view or player
            // nothing can be playing, and the slide is deleted.
            if (!(view && view->GetPlayer() && view->GetPlayer()->IsPlaying()))
                DeleteCurrentSlide();
        }
        return 0;
    case WM_GETDLGCODE:
        // Asks for the arrow keys, which dialog navigation would otherwise use to move the focus.
        return DLGC_WANTARROWS;
    case WM_DROPFILES:
        OnDropFiles((HDROP)wParam);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
