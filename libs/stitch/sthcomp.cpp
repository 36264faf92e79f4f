// Components of a panorama and their list.
#include "sthimage.h"
#include <classlib/archive.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <vector>

using namespace sth;

// Disjoint rectangles give crossed edges, for example 0..10 and 20..30 give left 20 and right 10;
// such a result is replaced by a default rectangle.
CSthRect CSthRect::Intersect(const RECT& o) const
{
    CSthRect r(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom));
    return r.IsRectEmpty() ? CSthRect() : r;
}

// An empty operand is ignored rather than merged, so its corner does not stretch the result.
// GetMinimumInclusionArea relies on this when it starts from a default rectangle.
CSthRect CSthRect::Union(const RECT& o) const
{
    CSthRect other(o);
    if (other.IsRectEmpty())
        return *this;
    if (IsRectEmpty())
        return other;
    return CSthRect(std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom));
}

// A negative code is a percentage of a longer side of 320 pixels: -50 with a longer side of 1600
// gives 160 / 1600 = 0.1. Code 0 equals -100. Unknown codes and empty sizes give 0, from which a
// caller computes an empty picture.
double SthGetScaleFactor(int scaleCode, int width, int height)
{
    int longer = std::max(width, height);
    if (scaleCode < 0)
        return longer > 0 ? (-scaleCode * 3.2) / longer : 0;
    switch (scaleCode) {
    case 0:
        return longer > 0 ? 320.0 / longer : 0;
    case 1:
        return 1.0;
    case 2:
        return 0.7;
    case 3:
        return 0.5;
    }
    return 0;
}

// The objects one component holds; every copy of the component points to
// the same record, which lives as long as the last copy.
struct CSthCompObjects {
    LONG refs;
    // Owned by the record: FreeObjects and SetImage release it.
    CSthImage* image;
    CSthPoint position;
    char* fileName;
    CSthPerspective perspective;
    CSthPoint fullSize;
    // Both NULL and INVALID_HANDLE_VALUE mean that there is no file. An open handle here also
    // marks the named file for deletion in FreeObjects.
    HANDLE file;
    HANDLE mapping;
    // Start of the mapped bitmap file: file header, info header, then the pixels.
    BYTE* view;
    DWORD uid;
};

// UIDs come from one counter of the process, so no two components share
// one however fast they are made.
static volatile LONG s_nLastUID = 0;

// The counter can wrap round to 0, which is skipped, so 0 stays free to mean no component.
static DWORD NextUID()
{
    DWORD uid;
    do
        uid = (DWORD)InterlockedIncrement(&s_nLastUID);
    while (uid == 0);
    return uid;
}

// The parentheses zero the plain members of the record, so handles and pointers start empty and
// FreeObjects can run on a component that was never filled.
CSthImgComponent::CSthImgComponent() : m_pObjects(new CSthCompObjects())
{
    m_pObjects->refs = 1;
    m_pObjects->uid = NextUID();
}

// A copy shares the record, it does not duplicate it: moving the copy or changing its picture
// shows in the source component too.
CSthImgComponent::CSthImgComponent(const CSthImgComponent& other) : m_pObjects(other.m_pObjects)
{
    InterlockedIncrement(&m_pObjects->refs);
}

// Frees what a component holds; the record stays for its copies.
static void FreeObjects(CSthCompObjects* o)
{
    if (o->image)
        o->image->Release();
    o->image = nullptr;
    o->position = CSthPoint();
    if (o->view) {
        // The order matters: changes are flushed while the view exists, the view goes before the
        // mapping, and the file handle is closed before the deletion, which Windows may otherwise
        // refuse.
        FlushViewOfFile(o->view, 0);
        UnmapViewOfFile(o->view);
    }
    if (o->mapping)
        CloseHandle(o->mapping);
    bool hadFile = o->file != NULL && o->file != INVALID_HANDLE_VALUE;
    if (hadFile)
        CloseHandle(o->file);
    // Only a file that was held open is deleted; a component that merely carries a name leaves
    // that file on disk.
    if (hadFile && o->fileName)
        DeleteFileA(o->fileName);
    free(o->fileName);
    // The record may outlive this call through DeleteObjects, so the fields are cleared and a
    // second pass finds nothing to free.
    o->fileName = nullptr;
    o->view = nullptr;
    o->mapping = NULL;
    o->file = NULL;
    o->fullSize = CSthPoint();
}

// Drops one reference; the last one frees the objects (no copy is left to
// reach them) and the record.
static void Unref(CSthCompObjects* o)
{
    // The decrement returns the new count, so exactly one caller sees 0 and frees the record.
    if (InterlockedDecrement(&o->refs) == 0) {
        FreeObjects(o);
        delete o;
    }
}

CSthImgComponent& CSthImgComponent::operator=(const CSthImgComponent& other)
{
    // Covers self-assignment as well as two copies of one component; the count is then already
    // right.
    if (other.m_pObjects != m_pObjects) {
        InterlockedIncrement(&other.m_pObjects->refs);
        CSthCompObjects* old = m_pObjects;
        m_pObjects = other.m_pObjects;
        // Dropped last, when this component already points to its new record, since this may
        // destroy the old one.
        Unref(old);
    }
    return *this;
}

CSthImgComponent::~CSthImgComponent()
{
    Unref(m_pObjects);
}

DWORD CSthImgComponent::GetUID() const { return m_pObjects->uid; }
CSthImage* CSthImgComponent::GetImage() const { return m_pObjects->image; }

// Takes over the caller's reference and releases the previous picture. Setting the same pointer
// again must not release it, and null just clears it.
void CSthImgComponent::SetImage(CSthImage* image)
{
    if (m_pObjects->image && m_pObjects->image != image)
        m_pObjects->image->Release();
    m_pObjects->image = image;
}

CSthPoint CSthImgComponent::GetPosition() const { return m_pObjects->position; }
void CSthImgComponent::SetPosition(const POINT& p) { m_pObjects->position = p; }

void CSthImgComponent::Offset(int dx, int dy)
{
    m_pObjects->position.x += dx;
    m_pObjects->position.y += dy;
}

const char* CSthImgComponent::GetFileName() const { return m_pObjects->fileName; }

// Keeps its own copy of the string, to be released with free; null clears the name.
void CSthImgComponent::SetFileName(const char* path)
{
    free(m_pObjects->fileName);
    m_pObjects->fileName = path ? _strdup(path) : nullptr;
}

CSthPoint CSthImgComponent::GetFullSize() const { return m_pObjects->fullSize; }
void CSthImgComponent::SetFullSize(const POINT& size) { m_pObjects->fullSize = size; }

// The record takes over all three: FreeObjects unmaps the view, closes the handles and deletes the
// named file.
void CSthImgComponent::SetMapFile(HANDLE file, HANDLE mapping, BYTE* view)
{
    m_pObjects->file = file;
    m_pObjects->mapping = mapping;
    m_pObjects->view = view;
}

HANDLE CSthImgComponent::GetFileHandle() const { return m_pObjects->file; }
HANDLE CSthImgComponent::GetMappingHandle() const { return m_pObjects->mapping; }
BYTE* CSthImgComponent::GetView() const { return m_pObjects->view; }
// Refers into the shared record, so writing through it changes all copies; Serialize fills the
// matrix this way.
CSthPerspective& CSthImgComponent::Perspective() { return m_pObjects->perspective; }
const CSthPerspective& CSthImgComponent::Perspective() const { return m_pObjects->perspective; }

// Right and bottom are exclusive. Without a picture the rectangle has no extent and sits at the
// position.
CSthRect CSthImgComponent::GetWorldRect() const
{
    const CSthPoint& p = m_pObjects->position;
    CSthImage* img = m_pObjects->image;
    int w = img ? img->GetWidth() : 0, h = img ? img->GetHeight() : 0;
    return CSthRect(p.x, p.y, p.x + w, p.y + h);
}

// Zoom is in percent and the scroll offset in zoomed pixels: left = 150 at zoom 50 with scroll 20
// gives 75 - 20 = 55. Each edge is scaled by itself, so two components that share an edge still
// share it on screen.
CSthRect CSthImgComponent::GetClientRect(CSthPoint scroll, int zoom) const
{
    CSthRect r = GetWorldRect();
    return CSthRect(r.left * zoom / 100 - scroll.x, r.top * zoom / 100 - scroll.y, r.right * zoom / 100 - scroll.x,
                    r.bottom * zoom / 100 - scroll.y);
}

// Halves are truncated: a picture 101 wide centred at x = 200 starts at 150.
void CSthImgComponent::SetCenterPoint(CSthPoint c)
{
    CSthImage* img = m_pObjects->image;
    int w = img ? img->GetWidth() : 0, h = img ? img->GetHeight() : 0;
    m_pObjects->position = CSthPoint(c.x - w / 2, c.y - h / 2);
}

// A point hits only where the picture has data: an empty pixel inside the rectangle lets it
// through, and a hidden one does so when skipHidden is set.
bool CSthImgComponent::PtInImg(tagPOINT& p, bool skipHidden) const
{
    CSthImage* img = m_pObjects->image;
    if (!img || !img->IsValid())
        return false;
    CSthRect r = GetWorldRect();
    if (p.x < r.left || p.y < r.top || p.x >= r.right || p.y >= r.bottom)
        return false;
    BYTE alpha = (BYTE)(img->GetPixel(p.x - r.left, p.y - r.top) >> 24);
    if (alpha == STH_ALPHA_EMPTY)
        return false;
    return !(alpha == STH_ALPHA_HIDDEN && skipHidden);
}

// Empties the record for all copies at once. The UID, the perspective and the reference count
// stay, so the components can be filled again.
void CSthImgComponent::DeleteObjects()
{
    FreeObjects(m_pObjects);
}

// Rebuilds the working picture from the mapped full-size file: checks the header, clears the alpha
// bytes in the mapping, then resamples to the size the code asks for. Returns 0 when there is no
// view, the header does not fit or memory runs out.
int CSthImgComponent::ReloadFromMapFile(int scaleCode)
{
    CSthCompObjects* o = m_pObjects;
    if (!o->view)
        return 0;
    BITMAPINFOHEADER* info = (BITMAPINFOHEADER*)(o->view + sizeof(BITMAPFILEHEADER));
    BYTE* pixels = o->view + sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    // The file was written by this process for the full size it noted, or
    // turned a quarter since.
    bool noted = info->biWidth == o->fullSize.x && info->biHeight == o->fullSize.y;
    // A quarter turn swaps the sides: a noted size of 4000 by 3000 also accepts 3000 by 4000.
    bool turned = info->biWidth == o->fullSize.y && info->biHeight == o->fullSize.x;
    if (info->biBitCount != 32 || !(noted || turned) || info->biWidth <= 0 || info->biHeight <= 0)
        return 0;
    CSthImage* temp = CreateSthImage();
    if (!temp)
        return 0;
    // The temporary picture only borrows the mapped memory, so SetAlpha writes straight into the
    // file's view. Detach must come before Release, whose destructor would otherwise call free on
    // an address inside the view.
    temp->Attach(info, pixels);
    temp->SetAlpha(0);
    temp->Detach(nullptr, nullptr);
    temp->Release();

    int fw = info->biWidth, fh = info->biHeight;
    double f = SthGetScaleFactor(scaleCode, fw, fh);
    // An existing picture object is refilled rather than replaced, so pointers to it stay good.
    CSthImage* img = o->image ? o->image : CreateSthImage();
    if (!img)
        return 0;
    // Create resets the angle to 0, so it is saved here and put back afterwards.
    double angle = img->GetAngle();
    BITMAPINFOHEADER h = *info;
    h.biWidth = (LONG)(fw * f);
    h.biHeight = (LONG)(fh * f);
    // On failure Create leaves the old pixels in place; only an object made in this call has to be
    // released.
    if (!img->Create(&h)) {
        if (img != o->image)
            img->Release();
        return 0;
    }
    img->SetAngle(angle);
    // Source and target both hold their rows bottom-up, so rows can be matched in memory order
    // without flipping.
    img->Resample(img->GetBits(), img->GetWidth(), img->GetHeight(), img->GetStride(), pixels, fw, fh, fw * 4, 4,
                  kZeroPixel);
    o->image = img;
    return 1;
}

CSthImgCompList::CSthImgCompList() : m_dwCenterUID(0), m_nSelectCount(1) {}

CSthImgCompList::~CSthImgCompList() {}

// The local copy keeps the record alive while the node is gone; without it RemoveAt could drop the
// last reference and delete the picture and its file. The old POSITION is invalid afterwards.
void CSthImgCompList::MoveToHead(POSITION pos)
{
    CSthImgComponent c = GetAt(pos);
    RemoveAt(pos);
    AddHead(c);
}

void CSthImgCompList::MoveToTail(POSITION pos)
{
    CSthImgComponent c = GetAt(pos);
    RemoveAt(pos);
    AddTail(c);
}

// Searches from the head, so where components overlap the one nearest the head wins.
POSITION CSthImgCompList::GetAtPt(tagPOINT& p, bool skipHidden) const
{
    for (POSITION pos = GetHeadPosition(); pos;) {
        POSITION at = pos;
        if (GetNext(pos).PtInImg(p, skipHidden))
            return at;
    }
    return nullptr;
}

// The plain mean of the centres, not weighted by size; an empty list gives (0, 0).
tagPOINT CSthImgCompList::GetCenterOfGravity() const
{
    tagPOINT r = {0, 0};
    if (IsEmpty())
        return r;
    double sx = 0, sy = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        CSthPoint c = GetNext(pos).GetWorldRect().Center();
        sx += c.x, sy += c.y;
    }
    r.x = (LONG)(sx / GetCount());
    r.y = (LONG)(sy / GetCount());
    return r;
}

// Compares squared distances in 64 bits, which needs no root. Ties keep the one nearer the head,
// and an empty list gives null.
POSITION CSthImgCompList::GetNearestObj(tagPOINT p) const
{
    POSITION best = nullptr;
    long long bestDist = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        POSITION at = pos;
        CSthPoint c = GetNext(pos).GetWorldRect().Center();
        long long dx = (long long)c.x - p.x, dy = (long long)c.y - p.y, d = dx * dx + dy * dy;
        if (!best || d < bestDist)
            best = at, bestDist = d;
    }
    return best;
}

POSITION CSthImgCompList::GetObj(DWORD uid) const
{
    for (POSITION pos = GetHeadPosition(); pos;) {
        POSITION at = pos;
        if (GetNext(pos).GetUID() == uid)
            return at;
    }
    return nullptr;
}

// A position that is not in the list, null included, yields the number of components.
int CSthImgCompList::GetIndex(POSITION target) const
{
    int i = 0;
    for (POSITION pos = GetHeadPosition(); pos; i++) {
        if (pos == target)
            return i;
        GetNext(pos);
    }
    return i;
}

CSthRect CSthImgCompList::GetMinimumInclusionArea() const
{
    CSthRect r;
    for (POSITION pos = GetHeadPosition(); pos;)
        r = r.Union(GetNext(pos).GetWorldRect());
    return r;
}

namespace {
// Plain values that qsort may move byte by byte; the UID finds the component again afterwards.
struct SortKey {
    int key;
    DWORD uid;
};
}  // namespace

int CSthImgCompList::compare(const void* a, const void* b)
{
    int ka = ((const SortKey*)a)->key, kb = ((const SortKey*)b)->key;
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

// Orders the components by the distance of their centres from the corner (smallest x, smallest y),
// which need not be the position of any one of them.
void CSthImgCompList::SortSequential()
{
    if (IsEmpty())
        return;
    int mx = INT_MAX, my = INT_MAX;
    for (POSITION pos = GetHeadPosition(); pos;) {
        CSthPoint p = GetNext(pos).GetPosition();
        mx = std::min(mx, (int)p.x), my = std::min(my, (int)p.y);
    }
    CList<CSthImgComponent, const CSthImgComponent&> temp;
    std::vector<SortKey> keys;
    while (!IsEmpty()) {
        CSthImgComponent c = RemoveHead();
        CSthPoint centre = c.GetWorldRect().Center();
        // With the corner at (0, 0), a centre at (300, 400) gets key 500. Fractions are dropped,
        // so nearly equal distances tie, and qsort promises no order among ties.
        keys.push_back({(int)hypot((double)centre.x - mx, (double)centre.y - my), c.GetUID()});
        temp.AddTail(c);
    }
    qsort(keys.data(), keys.size(), sizeof(SortKey), compare);
    for (const SortKey& k : keys)
        for (POSITION pos = temp.GetHeadPosition(); pos;) {
            POSITION at = pos;
            // Each key takes one node out of temp, so two copies with the same UID both find their
            // way back.
            if (temp.GetNext(pos).GetUID() == k.uid) {
                AddTail(temp.GetAt(at));
                temp.RemoveAt(at);
                break;
            }
        }
}

void CSthImgCompList::Serialize(CArchive& ar)
{
    // The values of each component; pictures and files belong to this
    // process and are not stored.
    struct Record {
        DWORD uid;
        LONG x, y, fullWidth, fullHeight;
        double matrix[9];
    };
    if (ar.IsStoring()) {
        ar.WriteCount(GetCount());
        for (POSITION pos = GetHeadPosition(); pos;) {
            const CSthImgComponent& c = GetNext(pos);
            // Written as raw bytes, so the fields, their order and their sizes are the archive
            // format.
            Record r = {c.GetUID(), c.GetPosition().x, c.GetPosition().y, c.GetFullSize().x, c.GetFullSize().y, {}};
            memcpy(r.matrix, c.Perspective().m, sizeof r.matrix);
            ar.Write(&r, sizeof r);
        }
    } else {
        DWORD_PTR n = ar.ReadCount();
        for (DWORD_PTR i = 0; i < n; i++) {
            Record r;
            // A short read ends the loading; the components read so far stay in the list.
            if (ar.Read(&r, sizeof r) != sizeof r)
                break;
            // The new component has a fresh UID from NextUID, the stored one is not taken over,
            // and it has no picture yet.
            CSthImgComponent c;
            c.SetPosition(CSthPoint(r.x, r.y));
            c.SetFullSize(CSthPoint(r.fullWidth, r.fullHeight));
            memcpy(c.Perspective().m, r.matrix, sizeof r.matrix);
            AddTail(c);
        }
    }
}
