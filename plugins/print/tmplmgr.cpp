/*
 * Keeps one list of a print page's template objects and does everything through it: finding,
 * adding, replacing, drawing, hit testing and removing. Nearly all walks go through FindNext or
 * FindPrev, which filter by runtime class and, if wanted, by selection. The list owns its objects,
 * so pointers handed out are borrowed and die with their entry. New objects are built first and
 * stored only when that succeeds, so a failed attempt leaves the list as it was. List order is the
 * order of adding, which settles what is painted on top and what a click hits. SetTemplate swaps
 * the objects that came from a template and keeps those of the user.
 */
#include "tmplmgr.h"
#include "calendarobj.h"
#include "tmplpage.h"
#include <algorithm>

// Dynamic creation goes through the default constructor, which leaves the page window NULL; that
// is why the methods using the window test it first.
IMPLEMENT_DYNCREATE(CTemplateObjMgr, CObject)

CTemplateObjMgr::CTemplateObjMgr() : m_pPageWnd(NULL), m_pTemplate(NULL), m_pCalendarSettings(NULL) {}

CTemplateObjMgr::CTemplateObjMgr(CTmplPrintPageWnd* pageWnd)
    : m_pPageWnd(pageWnd), m_pTemplate(NULL), m_pCalendarSettings(NULL)
{
}

CTemplateObjMgr::~CTemplateObjMgr()
{
    // RemoveAll only drops pointers, so the objects have to be deleted beforehand.
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
        delete m_objects[i];
    m_objects.RemoveAll();
}

// ---- Finding --------------------------------------------------------------------

int CTemplateObjMgr::FindNext(int index, CRuntimeClass* kind, BOOL selectedOnly)
{
    int n = (int)m_objects.GetSize();
    // -1 means "before the first entry", so a search starts with it. A result of -1 must therefore
    // end the caller's loop, as passing it back would start again from the front.
    if (index < -1 || index >= n)
        return -1;
    for (int i = index + 1; i < n; ++i) {
        CTemplateObj* o = (CTemplateObj*)m_objects[i];
        if (o && (!kind || o->IsKindOf(kind)) && (!selectedOnly || o->IsSelected()))
            return i;
    }
    return -1;
}

// Mirror of FindNext, with -1 meaning "after the last entry". Loops that remove while walking use
// this direction, because a removal shifts only the entries already visited.
int CTemplateObjMgr::FindPrev(int index, CRuntimeClass* kind, BOOL selectedOnly)
{
    int n = (int)m_objects.GetSize();
    if (index == -1)
        index = n;
    // An index equal to the size is accepted on purpose. If entry 2 of three is removed, the size
    // becomes 2 and the loop calls again with 2; the search then goes on at entry 1.
    if (index < 0 || index > n)
        return -1;
    for (int i = index - 1; i >= 0; --i) {
        CTemplateObj* o = (CTemplateObj*)m_objects[i];
        if (o && (!kind || o->IsKindOf(kind)) && (!selectedOnly || o->IsSelected()))
            return i;
    }
    return -1;
}

// Compares addresses only and does not look into the object.
int CTemplateObjMgr::IndexOf(CTemplateObj* object)
{
    for (int i = 0; i < (int)m_objects.GetSize(); ++i)
        if (m_objects[i] == object)
            return i;
    return -1;
}

CTemplateObj* CTemplateObjMgr::GetAt(int index)
{
    // Any index outside the list gives NULL, so the -1 of a failed search can be passed straight
    // in.
    return index >= 0 && index < (int)m_objects.GetSize() ? (CTemplateObj*)m_objects[index] : NULL;
}

// Deletes the object and closes the gap: higher indices drop by one, and pointers to the object
// become invalid.
BOOL CTemplateObjMgr::RemoveAt(int index)
{
    CTemplateObj* o = GetAt(index);
    if (!o)
        return FALSE;
    delete o;
    m_objects.RemoveAt(index);
    return TRUE;
}

// An object that is not in the list is neither removed nor deleted, since IndexOf then gives -1.
BOOL CTemplateObjMgr::Remove(CTemplateObj* object)
{
    return RemoveAt(IndexOf(object));
}

// On TRUE the list takes over ownership; on FALSE the object stays with the caller. Each object
// may be added only once, since every entry is deleted on its own.
BOOL CTemplateObjMgr::Add(CObject* object)
{
    if (!object || !object->IsKindOf(RUNTIME_CLASS(CTemplateObj)))
        return FALSE;
    m_objects.Add(object);
    return TRUE;
}

int CTemplateObjMgr::Count(CRuntimeClass* kind, BOOL selectedOnly)
{
    int n = 0;
    for (int i = FindNext(-1, kind, selectedOnly); i >= 0; i = FindNext(i, kind, selectedOnly))
        ++n;
    return n;
}

CTemplateObj* CTemplateObjMgr::Last(CRuntimeClass* kind)
{
    return GetAt(FindPrev(-1, kind, FALSE));
}

CPhotoAreaObj* CTemplateObjMgr::GetPhotoAreaObj()
{
    return (CPhotoAreaObj*)GetAt(FindNext(-1, RUNTIME_CLASS(CPhotoAreaObj), FALSE));
}

CCalendarObj* CTemplateObjMgr::GetCalendarObj()
{
    return (CCalendarObj*)GetAt(FindNext(-1, RUNTIME_CLASS(CCalendarObj), FALSE));
}

// A frame made for exactly this area wins over one for all areas (-1), wherever they stand in the
// list. With frames for -1 and 2, area 2 gets the second and area 0 the first.
CFrameObj* CTemplateObjMgr::GetFrame(int area)
{
    CFrameObj* forAll = NULL;
    for (int i = FindNext(-1, RUNTIME_CLASS(CFrameObj), FALSE); i >= 0;
         i = FindNext(i, RUNTIME_CLASS(CFrameObj), FALSE)) {
        CFrameObj* f = (CFrameObj*)m_objects[i];
        if (f->GetArea() == area)
            return f;
        if (f->GetArea() == -1 && !forAll)
            forAll = f;
    }
    return forAll;
}

// The first background that is not from the template wins; the template's is used only when there
// is none.
CBackgroundObj* CTemplateObjMgr::GetBackground()
{
    CBackgroundObj* fromTemplate = NULL;
    for (int i = FindNext(-1, RUNTIME_CLASS(CBackgroundObj), FALSE); i >= 0;
         i = FindNext(i, RUNTIME_CLASS(CBackgroundObj), FALSE)) {
        CBackgroundObj* b = (CBackgroundObj*)m_objects[i];
        if (!b->IsFromTemplate())
            return b;
        fromTemplate = b;
    }
    return fromTemplate;
}

CTextObj* CTemplateObjMgr::GetSelectedText()
{
    return (CTextObj*)GetAt(FindNext(-1, RUNTIME_CLASS(CTextObj), TRUE));
}

CStampObj* CTemplateObjMgr::GetSelectedStamp()
{
    return (CStampObj*)GetAt(FindNext(-1, RUNTIME_CLASS(CStampObj), TRUE));
}

// Only floating objects (stamps and texts) occupy a page; frames and backgrounds do not count.
BOOL CTemplateObjMgr::IsPageFree(int page)
{
    for (int i = FindNext(-1, RUNTIME_CLASS(CFloatingObj), FALSE); i >= 0;
         i = FindNext(i, RUNTIME_CLASS(CFloatingObj), FALSE))
        if (((CFloatingObj*)m_objects[i])->GetPage() == page)
            return FALSE;
    return TRUE;
}

// Gives -1 when there are no stamps or texts.
int CTemplateObjMgr::GetLastUsedPage()
{
    int last = -1;
    for (int i = FindNext(-1, RUNTIME_CLASS(CFloatingObj), FALSE); i >= 0;
         i = FindNext(i, RUNTIME_CLASS(CFloatingObj), FALSE))
        last = std::max(last, ((CFloatingObj*)m_objects[i])->GetPage());
    return last;
}

// ---- Adding ---------------------------------------------------------------------

BOOL CTemplateObjMgr::AddPhotoAreas()
{
    CPhotoAreaObj* areas = new CPhotoAreaObj(this);
    if (!areas->CreateFromTemplate()) {
        delete areas;
        return FALSE;
    }
    // The old object goes only after the new one has been created. Without an old one the index is
    // -1 and RemoveAt does nothing.
    RemoveAt(FindPrev(-1, RUNTIME_CLASS(CPhotoAreaObj), FALSE));
    m_objects.Add(areas);
    return TRUE;
}

BOOL CTemplateObjMgr::AddBackground(const char* path, int category)
{
    // A NULL path selects the template's own background. The same test picks what is replaced
    // below: with NULL, !path is true and the entries from the template go; with a path, the
    // others go.
    CBackgroundObj* background = new CBackgroundObj(this);
    BOOL ok = path ? background->CreateFromMaterial(path, category) : background->CreateFromTemplate();
    if (!ok) {
        delete background;
        return FALSE;
    }
    // Each background replaces those of its own origin: a new template's
    // keeps the user's background, which still wins (GetBackground).
    for (int i = FindPrev(-1, RUNTIME_CLASS(CBackgroundObj), FALSE); i >= 0;
         i = FindPrev(i, RUNTIME_CLASS(CBackgroundObj), FALSE))
        if (!!((CTemplateObj*)m_objects[i])->IsFromTemplate() == !path)
            RemoveAt(i);
    m_objects.Add(background);
    return TRUE;
}

BOOL CTemplateObjMgr::AddCalendar()
{
    CCalendarObj* calendar = new CCalendarObj(this);
    if (!calendar->CreateFromTemplate()) {
        delete calendar;
        return FALSE;
    }
    RemoveAt(FindPrev(-1, RUNTIME_CLASS(CCalendarObj), FALSE));
    m_objects.Add(calendar);
    return TRUE;
}

CFrameObj* CTemplateObjMgr::AddFrame(const char* path, int category, int area)
{
    CFrameObj* frame = new CFrameObj(this);
    if (!frame->CreateFromMaterial(path, category, area)) {
        delete frame;
        return NULL;
    }
    // A frame for all areas (-1) clears every other frame. One for a single area replaces only
    // that area's frame, so an existing -1 frame stays as the fallback for the rest.
    for (int i = FindPrev(-1, RUNTIME_CLASS(CFrameObj), FALSE); i >= 0;
         i = FindPrev(i, RUNTIME_CLASS(CFrameObj), FALSE))
        if (area == -1 || ((CFrameObj*)m_objects[i])->GetArea() == area)
            RemoveAt(i);
    m_objects.Add(frame);
    return frame;
}

void CTemplateObjMgr::PullInside(CFloatingObj* object)
{
    RECT r;
    // The order of the tests matters: GetDeviceRect fills r, which the other two calls then use.
    // An object already inside the page is left untouched.
    if (object->GetDeviceRect(&r) && !object->IsInsidePage(r) && object->PullInsidePage(&r))
        object->SetDeviceRect(r.left, r.top, r.right, r.bottom);
}

CStampObj* CTemplateObjMgr::AddStamp(const char* path, int category, int page)
{
    CStampObj* stamp = new CStampObj(this);
    // The page counts only for a stamp with a path; the template's stamp is created without it.
    BOOL ok = path ? stamp->CreateFromMaterial(path, category, page) : stamp->CreateFromTemplate();
    if (!ok) {
        delete stamp;
        return NULL;
    }
    m_objects.Add(stamp);
    PullInside(stamp);
    return stamp;
}

CTextObj* CTemplateObjMgr::AddText(const LOGFONTA* font, int pointSize, COLORREF colour, const char* text, int page)
{
    CTextObj* object = new CTextObj(this);
    if (!object->Create(font, pointSize, colour, text, page)) {
        delete object;
        return NULL;
    }
    // Unlike a stamp, a new text is not pulled inside the page here; ReplaceText does that itself.
    m_objects.Add(object);
    return object;
}

CStampObj* CTemplateObjMgr::ReplaceStamp(const char* path, int category, CTemplateObj* old)
{
    if (!old || !old->IsKindOf(RUNTIME_CLASS(CStampObj)))
        return NULL;
    CStampObj* previous = (CStampObj*)old;
    // The new stamp is added before the old one is touched, so a failure returns NULL and keeps
    // the old stamp. If the old one is not in the list, the new stamp simply stays where it was
    // created.
    CStampObj* stamp = AddStamp(path, category, previous->GetPage());
    if (!stamp || IndexOf(previous) < 0)
        return stamp;
    // Corner and page must be read before Remove, which deletes the old stamp.
    POINT corner = previous->GetTopLeft();
    stamp->MoveTo(corner.x, corner.y);
    stamp->SetPage(previous->GetPage());
    Remove(previous);
    // AddStamp checked the stamp at its first position; after the move to the old corner, a larger
    // picture may stick out again.
    PullInside(stamp);
    return stamp;
}

CTextObj* CTemplateObjMgr::ReplaceText(const LOGFONTA* font, int pointSize, COLORREF colour, const char* text,
                                       CTemplateObj* old)
{
    if (!old || !old->IsKindOf(RUNTIME_CLASS(CTextObj)))
        return NULL;
    CTextObj* previous = (CTextObj*)old;
    CTextObj* object = AddText(font, pointSize, colour, text, previous->GetPage());
    if (!object || IndexOf(previous) < 0)
        return object;
    POINT corner = previous->GetTopLeft();
    object->MoveTo(corner.x, corner.y);
    object->SetPage(previous->GetPage());
    Remove(previous);
    RECT r;
    // Written out instead of calling PullInside, because a text that was pulled in also gets the
    // requested point size as its initial size, after its rectangle has been set.
    if (object->GetDeviceRect(&r) && !object->IsInsidePage(r) && object->PullInsidePage(&r)) {
        object->SetDeviceRect(r.left, r.top, r.right, r.bottom);
        object->SetInitialSize(pointSize);
    }
    return object;
}

// ---- Template and settings ------------------------------------------------------

void CTemplateObjMgr::SetTemplate(TEMPLATE_INFO* info)
{
    if (!info)
        return;
    // Stored before anything is created, since CreateFromTemplate receives no template and has
    // only the manager to turn to. The pointer is kept for later calls, so the template must stay
    // alive.
    m_pTemplate = info;
    // All template objects go first, even if the new template has no counterpart. The stamp
    // depends on this, as AddStamp replaces nothing.
    for (int i = (int)m_objects.GetSize() - 1; i >= 0; --i)
        if (((CTemplateObj*)m_objects[i])->IsFromTemplate())
            RemoveAt(i);
    // The results are ignored: a part that cannot be created is just left out.
    AddPhotoAreas();
    AddBackground(NULL, MATERIAL_ANY_TYPE);
    AddCalendar();
    AddStamp(NULL, MATERIAL_ANY_TYPE, 0);
    // The calendar object is new, so settings given earlier have to be applied again.
    if (m_pCalendarSettings)
        if (CCalendarObj* calendar = GetCalendarObj())
            calendar->SetSettings(m_pCalendarSettings->nStartYear, m_pCalendarSettings->nStartMonth,
                                  m_pCalendarSettings->pSettings);
}

TEMPLATE_INFO* CTemplateObjMgr::GetTemplateInfo()
{
    return m_pTemplate;
}

BOOL CTemplateObjMgr::SetCalendarSettings(CALENDAR_PAGE_SETTINGS* settings)
{
    if (!settings)
        return FALSE;
    // Only the pointer is kept, for calendars created by a later SetTemplate, so the settings must
    // outlive this call.
    m_pCalendarSettings = settings;
    if (CCalendarObj* calendar = GetCalendarObj())
        calendar->SetSettings(settings->nStartYear, settings->nStartMonth, settings->pSettings);
    return TRUE;
}

CTmplPrintPageWnd* CTemplateObjMgr::GetPageWnd()
{
    return m_pPageWnd;
}

const PRINTERCAPS* CTemplateObjMgr::GetPrinterCaps()
{
    return m_pPageWnd ? m_pPageWnd->GetCurrentCaps() : NULL;
}

BOOL CTemplateObjMgr::CalcPageTransform(const RECT& target, double* scale, POINT* offset)
{
    if (!m_pTemplate)
        return FALSE;
    // The page size is the template's unless its own background has type 1; then the picture's
    // size counts. With a template of 1000 x 1500 and such a picture of 2000 x 3000, the page is
    // 2000 x 3000; a user's picture of that size leaves it at 1000 x 1500.
    int pw = m_pTemplate->nWidth, ph = m_pTemplate->nHeight;
    BOOL fill = TRUE;
    if (CBackgroundObj* background = GetBackground()) {
        // The result of the query is not checked, so -1 stands for "no type reported" and is
        // accepted below.
        int type = -1, w = 0, h = 0;
        background->QueryImageInfo(&type, &w, &h, &fill);
        if (type == 1 && background->IsFromTemplate()) {
            pw = w;
            ph = h;
        } else if (type != 1 && type != 2 && type != -1) {
            return FALSE;
        }
    }
    return TmplPageTransform(target, pw, ph, fill, scale, offset);
}

// ---- Drawing and hit tests ------------------------------------------------------

BOOL CTemplateObjMgr::DrawPhotoAreas(CDC* dc, double scale, POINT offset, int page, const RECT& printable,
                                     BOOL printing)
{
    // Having nothing to draw counts as success. Drawing takes the last area object and the hit
    // test the first, which is the same one as long as only one is kept.
    CPhotoAreaObj* areas = (CPhotoAreaObj*)Last(RUNTIME_CLASS(CPhotoAreaObj));
    return areas ? areas->Draw(dc, scale, offset, page, printable, printing) : TRUE;
}

BOOL CTemplateObjMgr::DrawBackground(CDC* dc, double scale, POINT offset, int page, const RECT& printable,
                                     BOOL printing, BOOL dibOutput)
{
    // The background in use: the user's over the template's.
    CBackgroundObj* background = GetBackground();
    return background ? background->Draw(dc, scale, offset, page, printable, printing, dibOutput) : TRUE;
}

BOOL CTemplateObjMgr::DrawCalendar(CDC* dc, double scale, POINT offset, int page, BOOL printing)
{
    CTemplateObj* calendar = Last(RUNTIME_CLASS(CCalendarObj));
    return calendar ? calendar->DrawCalendar(dc, scale, offset.x, offset.y, page, printing) : TRUE;
}

BOOL CTemplateObjMgr::DrawStamps(CDC* dc, double scale, POINT offset, int page, const RECT& printable,
                                 BOOL printing)
{
    // Later stamps are painted over earlier ones; HitTestObject relies on this order.
    for (int i = FindNext(-1, RUNTIME_CLASS(CStampObj), FALSE); i >= 0;
         i = FindNext(i, RUNTIME_CLASS(CStampObj), FALSE))
        ((CStampObj*)m_objects[i])->Draw(dc, scale, offset, page, printable, printing);
    return TRUE;
}

BOOL CTemplateObjMgr::DrawTexts(CDC* dc, double scale, POINT offset, int page, const RECT& printable,
                                BOOL printing)
{
    for (int i = FindNext(-1, RUNTIME_CLASS(CTextObj), FALSE); i >= 0;
         i = FindNext(i, RUNTIME_CLASS(CTextObj), FALSE))
        ((CTextObj*)m_objects[i])->Draw(dc, scale, offset, page, printable, printing);
    return TRUE;
}

void CTemplateObjMgr::DeselectAll(CTemplateObj* keep)
{
    // With NULL for keep, every object is deselected.
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
        if (m_objects[i] != keep)
            ((CTemplateObj*)m_objects[i])->Select(FALSE);
}

int CTemplateObjMgr::HitTestPhotoArea(int x, int y, POINT origin, double scale, POINT offset, int page)
{
    CPhotoAreaObj* areas = GetPhotoAreaObj();
    return areas ? areas->HitTest(x, y, origin, scale, offset, page) : -1;
}

CFloatingObj* CTemplateObjMgr::HitTestObject(int x, int y, POINT origin, double scale, POINT offset, int page)
{
    // A text wins over any stamp, and within a kind the last hit wins, as it was painted last.
    // With stamps at entries 1 and 3 under the point, 3 is returned, unless a text is hit too.
    CFloatingObj* hit = NULL;
    for (int i = FindNext(-1, RUNTIME_CLASS(CTextObj), FALSE); i >= 0;
         i = FindNext(i, RUNTIME_CLASS(CTextObj), FALSE))
        if (((CTextObj*)m_objects[i])->HitTestPoint(x, y, origin, scale, offset, page))
            hit = (CFloatingObj*)m_objects[i];
    if (hit)
        return hit;
    for (int i = FindNext(-1, RUNTIME_CLASS(CStampObj), FALSE); i >= 0;
         i = FindNext(i, RUNTIME_CLASS(CStampObj), FALSE))
        if (((CStampObj*)m_objects[i])->HitTestPoint(x, y, origin, scale, offset, page))
            hit = (CFloatingObj*)m_objects[i];
    return hit;
}

// ---- Removing -------------------------------------------------------------------

BOOL CTemplateObjMgr::DeleteSelected()
{
    BOOL removed = FALSE;
    for (int i = (int)m_objects.GetSize() - 1; i >= 0; --i)
        if (((CTemplateObj*)m_objects[i])->IsSelected())
            removed |= RemoveAt(i);
    // Frames also go when their cell is selected in the page window. A frame for all areas (-1)
    // belongs to no single cell and stays.
    if (m_pPageWnd)
        for (int i = FindPrev(-1, RUNTIME_CLASS(CFrameObj), FALSE); i >= 0;
             i = FindPrev(i, RUNTIME_CLASS(CFrameObj), FALSE)) {
            int area = ((CFrameObj*)m_objects[i])->GetArea();
            if (area >= 0 && m_pPageWnd->IsCellSelected(area))
                removed |= RemoveAt(i);
        }
    return removed;
}

BOOL CTemplateObjMgr::RemoveAllFrames()
{
    BOOL removed = FALSE;
    for (int i = FindPrev(-1, RUNTIME_CLASS(CFrameObj), FALSE); i >= 0;
         i = FindPrev(i, RUNTIME_CLASS(CFrameObj), FALSE))
        removed |= RemoveAt(i);
    return removed;
}

BOOL CTemplateObjMgr::DeletePage(int page, BOOL quiet)
{
    BOOL changed = FALSE;
    CBackgroundObj* background = GetBackground();
    // In quiet mode the user's background is kept without asking.
    if (!quiet && background && !background->IsFromTemplate()) {
        changed = TRUE;
        if (m_pPageWnd && m_pPageWnd->Ask(10015, MB_YESNO | MB_ICONQUESTION) == IDYES)
            Remove(background);
    }
    // Objects on the deleted page go and those on later pages move up by one. Deleting page 1
    // turns page 2 into 1 and 3 into 2, while page 0 is unchanged.
    for (int i = (int)m_objects.GetSize() - 1; i >= 0; --i) {
        CTemplateObj* o = (CTemplateObj*)m_objects[i];
        if (!o->IsKindOf(RUNTIME_CLASS(CFloatingObj)))
            continue;
        CFloatingObj* f = (CFloatingObj*)o;
        if (f->GetPage() == page)
            changed |= RemoveAt(i);
        else if (f->GetPage() > page)
            f->SetPage(f->GetPage() - 1);
    }
    if (m_pPageWnd) {
        int perPage = m_pPageWnd->GetCellsPerPage();
        // Frames are tied to cells counted across all pages, so they shift by a whole page of
        // cells. With 4 cells per page and first = 4, last is 7: the frame of cell 5 goes, that of
        // cell 9 moves to 5, and a frame for all areas (-1) stays.
        int first = m_pPageWnd->FirstCellOfPage(page), last = first + perPage - 1;
        for (int i = FindPrev(-1, RUNTIME_CLASS(CFrameObj), FALSE); i >= 0;
             i = FindPrev(i, RUNTIME_CLASS(CFrameObj), FALSE)) {
            CFrameObj* f = (CFrameObj*)m_objects[i];
            if (f->GetArea() >= first && f->GetArea() <= last)
                changed |= RemoveAt(i);
            else if (f->GetArea() > last)
                f->SetArea(f->GetArea() - perPage);
        }
    }
    return changed;
}

int CTemplateObjMgr::RefitTexts()
{
    for (int i = FindNext(-1, RUNTIME_CLASS(CTextObj), FALSE); i >= 0;
         i = FindNext(i, RUNTIME_CLASS(CTextObj), FALSE))
        ((CTextObj*)m_objects[i])->RefitFont();
    // The result is -1 in every case and says nothing about success.
    return -1;
}

int CTemplateObjMgr::PullAllInside()
{
    for (int i = FindNext(-1, RUNTIME_CLASS(CFloatingObj), FALSE); i >= 0;
         i = FindNext(i, RUNTIME_CLASS(CFloatingObj), FALSE))
        PullInside((CFloatingObj*)m_objects[i]);
    return -1;
}
