/*
 * Checks the catalogue's three sort comparators and the locking and lookup of its record store.
 * The sort tests build records from literals, run qsort over them and compare the resulting paths.
 * In the lock tests a writer works between Lock and Unlock and readers between GetData and
 * Release, with volatile fields carrying results back to the test. Lock's argument is the number
 * of read references the calling thread itself holds. The last test follows one record from
 * receiving its list, through FindData, to FreeStore.
 */
#include <gtest/gtest.h>
#include <kemuifrw/catalog.h>
#include <process.h>
#include <stdlib.h>
#include <string>
#include <vector>

typedef CKemThumbnailCatalogCtrl::tagStore tagStore;
typedef CKemThumbnailCatalogCtrl::CDataStore CDataStore;
typedef CKemThumbnailCatalogCtrl::CStoreArray CStoreArray;

struct Rec {
    const char* path;
    const char* date;
};

// Sorts records made of (path, date) with the name from the path and gives
// the paths in their new order.
static std::vector<std::string> Sorted(std::vector<Rec> recs, int(__cdecl* cmp)(const void*, const void*))
{
    std::vector<tagStore> store(recs.size());
    for (size_t i = 0; i < recs.size(); ++i) {
        memset(&store[i], 0, sizeof(tagStore));
        // Path and name only point into the caller's literals, so these records must never go to
        // FreeStore; the date is copied into the record.
        store[i].lpszPath = (char*)recs[i].path;
        const char* name = strrchr(recs[i].path, '\\');
        store[i].lpszName = (char*)(name ? name + 1 : recs[i].path);
        strcpy(store[i].szDate, recs[i].date);
    }
    // qsort is not stable, so an expected order may not rely on the input order of records that
    // compare equal.
    qsort(store.data(), store.size(), sizeof(tagStore), cmp);
    std::vector<std::string> out;
    for (const tagStore& s : store)
        out.push_back(s.lpszPath);
    return out;
}

typedef std::vector<std::string> V;

TEST(SortOrders, ByName)
{
    // Case is ignored: by byte value "Banana" would come before "apple". The parentheses around
    // V{...} keep its commas from splitting the macro's arguments.
    EXPECT_EQ((V{"C:\\x\\apple.jpg", "C:\\x\\Banana.jpg", "C:\\x\\cherry.jpg"}),
              Sorted({{"C:\\x\\cherry.jpg", ""}, {"C:\\x\\Banana.jpg", ""}, {"C:\\x\\apple.jpg", ""}},
                     CKemThumbnailCatalogCtrl::SortByName));
}

// An all-zero date counts as missing just like an empty one, so c.jpg and e.jpg fall back to path
// order at the end.
TEST(SortOrders, ByDate)
{
    // Dated before undated; equal and missing dates by path without case.
    EXPECT_EQ((V{"C:\\b.jpg", "C:\\D.jpg", "C:\\a.jpg", "C:\\A2.jpg", "C:\\c.jpg", "C:\\e.jpg"}),
              Sorted({{"C:\\e.jpg", "0000:00:00 00:00:00"},
                      {"C:\\c.jpg", ""},
                      {"C:\\a.jpg", "2021:05:01 10:00:00"},
                      {"C:\\D.jpg", "2020:12:31 23:59:59"},
                      {"C:\\A2.jpg", "2021:05:01 10:00:00"},
                      {"C:\\b.jpg", "2019:01:01 00:00:00"}},
                     CKemThumbnailCatalogCtrl::SortByDate));
}

TEST(SortOrders, ByPictureNumber)
{
    // The folder decides first, so zz.jpg leads without any number. In C:\b the numbered names
    // follow, then the last three in name order, although two of them contain digits.
    EXPECT_EQ((V{"C:\\a\\zz.jpg", "C:\\b\\DSCN0001.JPG", "C:\\b\\P1010002.JPG", "C:\\b\\P1010010.JPG",
                 "C:\\b\\IMAGE.JPG", "C:\\b\\IMG_12.JPG", "C:\\b\\PICT0000.JPG"}),
              Sorted({{"C:\\b\\PICT0000.JPG", ""},
                      {"C:\\b\\IMAGE.JPG", ""},
                      {"C:\\b\\P1010010.JPG", ""},
                      {"C:\\b\\IMG_12.JPG", ""},
                      {"C:\\b\\P1010002.JPG", ""},
                      {"C:\\a\\zz.jpg", ""},
                      {"C:\\b\\DSCN0001.JPG", ""}},
                     CKemThumbnailCatalogCtrl::SortByPicNum));
}

// ---------------------------------------------------------------------------
// The lock

struct LockCase {
    CDataStore store;
    volatile LONG stop = 0;
    volatile LONG torn = 0;
    volatile LONG reads = 0;
    volatile LONG writes = 0;
};

// Writer: resizes the array to a new length and marks every record with it.
static unsigned __stdcall Writer(void* p)
{
    LockCase* c = (LockCase*)p;
    unsigned seed = 1;
    while (!c->stop) {
        CStoreArray* a = c->store.Lock(0);
        seed = seed * 1103515245 + 12345;
        // The length stays within 1 to 3000. The first round gives seed 1103527590, whose upper
        // half is 16838, so n is 1 + 1838 = 1839.
        INT_PTR n = 1 + (seed >> 16) % 3000;
        a->SetSize(n);
        // Resizing and marking share one hold of the lock; a reader let in between them would
        // count records as torn.
        for (INT_PTR i = 0; i < n; ++i)
            a->ElementAt(i).dwFlags = (DWORD)n;
        c->store.Unlock();
        InterlockedIncrement(&c->writes);
    }
    return 0;
}

// Reader: every record it sees carries the length of the array it is in.
static unsigned __stdcall Reader(void* p)
{
    LockCase* c = (LockCase*)p;
    while (!c->stop) {
        CStoreArray* a = c->store.GetData();
        INT_PTR n = a->GetSize();
        for (INT_PTR i = 0; i < n; ++i)
            if (a->GetAt(i).dwFlags != (DWORD)n)
                InterlockedIncrement(&c->torn);
        c->store.Release();
        InterlockedIncrement(&c->reads);
    }
    return 0;
}

TEST(DataStore, ReadersNeverSeeAResize)
{
    LockCase c;
    HANDLE t[4];
    t[0] = (HANDLE)_beginthreadex(nullptr, 0, Writer, &c, 0, nullptr);
    for (int i = 1; i < 4; ++i)
        t[i] = (HANDLE)_beginthreadex(nullptr, 0, Reader, &c, 0, nullptr);
    Sleep(1500);
    c.stop = 1;
    // The threads use c on this stack frame, so all four must end before the counters are read and
    // c goes away.
    WaitForMultipleObjects(4, t, TRUE, INFINITE);
    for (HANDLE h : t)
        CloseHandle(h);
    EXPECT_EQ(0, c.torn);
    // The minimum counts show that both sides kept getting their turn; without them, zero torn
    // records could mean that nothing ran.
    EXPECT_GT(c.reads, 100);
    EXPECT_GT(c.writes, 10);
    c.store.Lock(0)->RemoveAll();
    c.store.Unlock();
}

struct OwnCase {
    CDataStore* store;
    volatile LONG locked = 0;
};

static unsigned __stdcall LockWithOwnReference(void* p)
{
    OwnCase* c = (OwnCase*)p;
    c->store->GetData();
    // The 1 stands for the reference taken just above; with 0 the thread would wait for itself.
    c->store->Lock(1);
    // A nested read reference while holding the lock is not taken here; the
    // writer reads its own records directly.
    InterlockedExchange(&c->locked, 1);
    c->store->Unlock();
    c->store->Release();
    return 0;
}

TEST(DataStore, WriterNamesItsOwnReadReferences)
{
    CDataStore store;
    OwnCase c;
    c.store = &store;
    store.GetData();   // another reader
    HANDLE h = (HANDLE)_beginthreadex(nullptr, 0, LockWithOwnReference, &c, 0, nullptr);
    Sleep(100);
    EXPECT_EQ(0, c.locked);   // waits for the other reader
    // A reader that holds a reference may take another while the writer
    // only waits.
    store.GetData();
    // The first release ends the nested reference, the second the original one, and only then can
    // the writer proceed.
    store.Release();
    store.Release();
    // The time limit turns a writer that never wakes into a failed check instead of a hang.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h, 2000));
    EXPECT_EQ(1, c.locked);
    CloseHandle(h);
}

TEST(DataStore, FindData)
{
    CDataStore store;
    // The two lists have equal length and differ in one byte, so a match depends on content.
    BYTE a[] = {4, 0, 'a', 'b', 0, 0}, b[] = {4, 0, 'a', 'c', 0, 0};
    CStoreArray* recs = store.Lock(0);
    recs->SetSize(2);
    // The record owns its list and lists are freed with CoTaskMemFree, so it needs a block from
    // that allocator, not the local array.
    recs->ElementAt(1).pidl = (LPITEMIDLIST)CoTaskMemAlloc(sizeof a);
    memcpy(recs->ElementAt(1).pidl, a, sizeof a);
    store.Unlock();
    EXPECT_EQ(&store.GetData()->ElementAt(1), store.FindData((LPCITEMIDLIST)a));
    store.Release();
    EXPECT_EQ(nullptr, store.FindData((LPCITEMIDLIST)b));
    recs = store.Lock(0);
    CKemThumbnailCatalogCtrl::FreeStore(recs->ElementAt(1));
    EXPECT_EQ(nullptr, recs->GetAt(1).pidl);
    recs->RemoveAll();
    store.Unlock();
}
