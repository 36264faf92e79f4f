// The catalogue's data store: the records of its cells behind a lock that
// lets readers in at once and one writer at a time; and the three sort
// orders of the records.
#include <kemuifrw/catalog.h>
#include <mbstring.h>
#include <stdlib.h>
#include <string.h>

typedef CKemThumbnailCatalogCtrl::tagStore tagStore;
typedef CKemThumbnailCatalogCtrl::CDataStore CDataStore;
typedef CKemThumbnailCatalogCtrl::CStoreArray CStoreArray;

CDataStore::CDataStore() : m_nReader(0), m_bWriterInside(FALSE), m_nWriterWaiting(0)
{
}

CDataStore::~CDataStore()
{
}

// The read references each thread holds, per store: a thread that already
// reads a store may take another reference at once, even while a writer
// waits, since that writer waits for this thread's first reference anyway.
namespace {
struct Held {
    const void* store;
    int depth;
};
const int kHeldSlots = 8;
thread_local Held t_held[kHeldSlots];

Held* HeldSlot(const void* store, bool create)
{
    Held* freeSlot = nullptr;
    for (Held& h : t_held) {
        if (h.store == store)
            return &h;
        if (!h.store && !freeSlot)
            freeSlot = &h;
    }
    if (create && freeSlot) {
        freeSlot->store = store;
        freeSlot->depth = 0;
        return freeSlot;
    }
    return nullptr;
}

bool Busy(volatile LONG* flag)
{
    return InterlockedCompareExchange(flag, 0, 0) != 0;
}
}

// A new reader waits while a writer waits or is inside; it counts itself
// in and looks again, and steps back when a writer came meanwhile. The
// writer announces itself, waits until the readers have drained to its own
// references, marks itself inside and looks again. Every step is
// interlocked (a full barrier), so the two never miss each other.
CStoreArray* CDataStore::GetData()
{
    Held* held = HeldSlot(this, true);
    if (held && held->depth > 0) {
        ++held->depth;
        InterlockedIncrement(&m_nReader);
        return &m_arrStore;
    }
    for (;;) {
        while (Busy(&m_nWriterWaiting) || Busy(&m_bWriterInside))
            Sleep(0);
        InterlockedIncrement(&m_nReader);
        if (!Busy(&m_nWriterWaiting) && !Busy(&m_bWriterInside))
            break;
        InterlockedDecrement(&m_nReader);
    }
    if (held)
        held->depth = 1;
    return &m_arrStore;
}

void CDataStore::Release()
{
    Held* held = HeldSlot(this, false);
    if (held && --held->depth <= 0)
        held->store = nullptr;
    InterlockedDecrement(&m_nReader);
}

CStoreArray* CDataStore::Lock(int own)
{
    CCriticalSection::Lock();
    InterlockedIncrement(&m_nWriterWaiting);
    for (;;) {
        while (InterlockedCompareExchange(&m_nReader, 0, 0) > own)
            Sleep(1);
        InterlockedExchange(&m_bWriterInside, TRUE);
        if (InterlockedCompareExchange(&m_nReader, 0, 0) <= own)
            break;
        InterlockedExchange(&m_bWriterInside, FALSE);
    }
    InterlockedDecrement(&m_nWriterWaiting);
    return &m_arrStore;
}

BOOL CDataStore::Unlock()
{
    InterlockedExchange(&m_bWriterInside, FALSE);
    return CCriticalSection::Unlock();
}

tagStore* CDataStore::FindData(LPCITEMIDLIST pidl)
{
    CKemShellOperator::CItemIDList wanted(pidl);
    CStoreArray* records = GetData();
    tagStore* found = nullptr;
    for (INT_PTR i = 0; i < records->GetSize() && !found; ++i) {
        tagStore& rec = records->ElementAt(i);
        if (rec.pidl && wanted == CKemShellOperator::CItemIDList(rec.pidl))
            found = &rec;
    }
    Release();
    return found;
}

void CKemThumbnailCatalogCtrl::FreeStore(tagStore& store)
{
    if (store.pidl)
        CoTaskMemFree(store.pidl);
    free(store.lpszPath);
    free(store.lpszName);
    if (store.hDib)
        GlobalFree(store.hDib);
    memset(&store, 0, sizeof store);
}

// ---------------------------------------------------------------------------
// Sort orders

static bool IsDated(const char* date)
{
    return date[0] && strcmp(date, "0000:00:00 00:00:00") != 0;
}

static const char* Text(const char* s)
{
    return s ? s : "";
}

int __cdecl CKemThumbnailCatalogCtrl::SortByName(const void* a, const void* b)
{
    const tagStore* x = (const tagStore*)a;
    const tagStore* y = (const tagStore*)b;
    return _mbsicmp((const unsigned char*)Text(x->lpszName), (const unsigned char*)Text(y->lpszName));
}

int __cdecl CKemThumbnailCatalogCtrl::SortByDate(const void* a, const void* b)
{
    const tagStore* x = (const tagStore*)a;
    const tagStore* y = (const tagStore*)b;
    bool dx = IsDated(x->szDate), dy = IsDated(y->szDate);
    if (dx && dy) {
        int c = _mbscmp((const unsigned char*)x->szDate, (const unsigned char*)y->szDate);
        if (c)
            return c;
    } else if (dx != dy) {
        return dx ? -1 : 1;
    }
    return _mbsicmp((const unsigned char*)Text(x->lpszPath), (const unsigned char*)Text(y->lpszPath));
}

// The number of a camera file name: a title of exactly 8 characters whose
// last four are a number from 1 to 9999; 0 for none.
static int PictureNumber(const char* title, size_t length)
{
    if (length != 8)
        return 0;
    char digits[5];
    memcpy(digits, title + 4, 4);
    digits[4] = 0;
    int n = atoi(digits);
    return n >= 1 && n <= 9999 ? n : 0;
}

// A path split into its folder part (drive and directory) and its name
// (title and extension), without copying.
struct SplitPath {
    const char* path;
    size_t dirLength;      // up to and including the last separator
    const char* name;
    size_t titleLength;    // the name up to its last '.'
};

static SplitPath Split(const char* path)
{
    SplitPath s;
    s.path = path;
    const unsigned char* sep = _mbsrchr((const unsigned char*)path, '\\');
    const unsigned char* slash = _mbsrchr((const unsigned char*)path, '/');
    if (!sep || (slash && slash > sep))
        sep = slash;
    if (!sep && path[0] && path[1] == ':')
        sep = (const unsigned char*)path + 1;
    s.name = sep ? (const char*)sep + 1 : path;
    s.dirLength = s.name - path;
    const unsigned char* dot = _mbsrchr((const unsigned char*)s.name, '.');
    s.titleLength = dot ? (const char*)dot - s.name : strlen(s.name);
    return s;
}

static int CompareSpans(const char* a, size_t na, const char* b, size_t nb)
{
    int c = memcmp(a, b, na < nb ? na : nb);
    if (c)
        return c;
    return na < nb ? -1 : na > nb ? 1 : 0;
}

int __cdecl CKemThumbnailCatalogCtrl::SortByPicNum(const void* a, const void* b)
{
    const tagStore* x = (const tagStore*)a;
    const tagStore* y = (const tagStore*)b;
    SplitPath px = Split(Text(x->lpszPath)), py = Split(Text(y->lpszPath));
    // The drive takes part in the folder comparison.
    int c = CompareSpans(px.path, px.dirLength, py.path, py.dirLength);
    if (c)
        return c;
    int nx = PictureNumber(px.name, px.titleLength), ny = PictureNumber(py.name, py.titleLength);
    if (nx && ny && nx != ny)
        return nx < ny ? -1 : 1;
    if ((nx != 0) != (ny != 0))
        return nx ? -1 : 1;
    c = strcmp(px.name, py.name);
    if (c)
        return c;
    return strcmp(px.path, py.path);
}
