// Timings of the class library's hot paths, beside the standard library
// doing the same work. Run: wine classlib_bench.exe (from the test folder).
#include <classlib/core.h>
#include <stdio.h>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// Milliseconds from the performance counter: ticks times 1000 over ticks per second, so 25,000
// ticks at 10,000,000 per second give 2.5 ms. The zero point is arbitrary; only the difference of
// two results has a meaning.
static double Now()
{
    // The counter's rate is fixed while the system runs, so it is asked for once, on the first
    // call. The warm-up run in Time does not trigger that call; the first t0 does.
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart * 1000.0 / (double)freq.QuadPart;
}

// Runs work six times and reports the fastest of the last five, since interruptions by the system
// can only add time. The callable must build its own state afresh, or later runs would measure
// something else.
template <class F> static void Time(const char* what, F work)
{
    work();     // warm up
    double best = 1e30;
    for (int i = 0; i < 5; i++) {
        double t0 = Now();
        work();
        best = std::min(best, Now() - t0);
    }
    printf("%-52s %9.2f ms\n", what, best);
}

// A store to a volatile must really happen, so the results written here keep the optimizer from
// dropping the loops that compute them.
static volatile size_t g_sink;

int main()
{
    const int N = 1000000;
    Time("CString += char, 1M times", [&] {
        CString s;
        for (int i = 0; i < N; i++)
            s += (char)('a' + i % 26);
        g_sink = s.GetLength();
    });
    Time("std::string += char, 1M times", [&] {
        std::string s;
        for (int i = 0; i < N; i++)
            s += (char)('a' + i % 26);
        g_sink = s.size();
    });
    // The label reaches printf as an argument, not as the format, so its own %s and %04d are
    // printed as they stand.
    Time("CString::Format(\"%s\\\\%04d.jpg\"), 100k times", [&] {
        CString folder("C:\\Pictures\\Album"), s;
        for (int i = 0; i < 100000; i++)
            s.Format("%s\\%04d.jpg", folder, i);
        g_sink = s.GetLength();
    });

    // 20,000 sentences of 45 characters make 900,000; the word sought follows at index 900,000, so
    // both searches have to cross the whole text.
    CString text;
    for (int i = 0; i < 20000; i++)
        text += "The quick brown fox jumps over the lazy dog. ";
    text += "needle";
    std::string stext((LPCSTR)text);
    Time("CString::Find(\"needle\") in 900 KB", [&] { g_sink = (size_t)text.Find("needle"); });
    Time("std::string::find(\"needle\") in 900 KB", [&] { g_sink = stext.find("needle"); });
    // MakeUpper works in place, so each run takes a new copy. Converting text itself would leave
    // nothing to change after the warm-up.
    Time("CString::MakeUpper of 900 KB", [&] {
        CString copy = text;
        copy.MakeUpper();
        g_sink = copy.GetLength();
    });
    // The two paths differ in case alone, so no comparison can stop early at a differing letter.
    Time("CString::CompareNoCase of 40-char paths, 1M times", [&] {
        CString a("C:\\Pictures\\Album\\2004\\02\\IMG_0001.JPG");
        CString b("c:\\pictures\\album\\2004\\02\\img_0001.jpg");
        int n = 0;
        for (int i = 0; i < N; i++)
            n += a.CompareNoCase(b) == 0;
        g_sink = n;
    });
    Time("CString copy (shared text) and destroy, 1M times", [&] {
        // The sum of a million lengths of 900,006 exceeds 32 bits. Being unsigned, it wraps
        // without undefined behaviour where size_t is that narrow.
        size_t n = 0;
        for (int i = 0; i < N; i++) {
            CString c = text;
            n += c.GetLength();
        }
        g_sink = n;
    });

    Time("CDWordArray::Add, 1M values", [&] {
        CDWordArray a;
        for (int i = 0; i < N; i++)
            a.Add(i);
        g_sink = a.GetSize();
    });
    Time("std::vector<DWORD>::push_back, 1M values", [&] {
        std::vector<DWORD> a;
        for (int i = 0; i < N; i++)
            a.push_back(i);
        g_sink = a.size();
    });
    Time("CStringArray::Add, 100k strings", [&] {
        CStringArray a;
        CString s("IMG_0001.JPG");
        for (int i = 0; i < 100000; i++)
            a.Add(s);
        g_sink = a.GetSize();
    });
    Time("CPtrList AddTail, 1M (list freed at the end)", [&] {
        // The integers are stored as pointer values and never dereferenced. The list is destroyed
        // inside the timed callable, so freeing its nodes counts too.
        CPtrList l;
        for (int i = 0; i < N; i++)
            l.AddTail((void*)(INT_PTR)i);
        g_sink = l.GetCount();
    });
    Time("std::list<void*> push_back + pop_front, 1M each", [&] {
        std::list<void*> l;
        for (int i = 0; i < N; i++)
            l.push_back((void*)(INT_PTR)i);
        while (!l.empty())
            l.pop_front();
        g_sink = l.size();
    });
    Time("CPtrList AddTail + RemoveHead, 1M each", [&] {
        CPtrList l;
        for (int i = 0; i < N; i++)
            l.AddTail((void*)(INT_PTR)i);
        while (!l.IsEmpty())
            l.RemoveHead();
        g_sink = l.GetCount();
    });

    // The maps below store the addresses of these elements, so the vector must not grow or shrink
    // once it is filled.
    std::vector<CString> keys;
    for (int i = 0; i < 100000; i++) {
        CString k;
        k.Format("C:\\Pictures\\%d.jpg", i);
        keys.push_back(k);
    }
    // With 100,000 keys spread evenly, 1021 buckets hold about 98 keys each and 100003 buckets
    // about one, which shows the cost of long chains.
    for (UINT buckets : {1021u, 100003u}) {
        char what[80];
        snprintf(what, sizeof what, "CMapStringToPtr, 100k inserts + lookups (%u buckets)", buckets);
        Time(what, [&] {
            CMapStringToPtr m;
            m.InitHashTable(buckets);
            for (auto& k : keys)
                m.SetAt(k, (void*)&k);
            size_t found = 0;
            void* v;
            for (auto& k : keys)
                found += m.Lookup(k, v);
            g_sink = found;
        });
    }
    // Keys are converted to std::string for the inserts and again for the lookups, and no table
    // size is set beforehand, so conversions and rehashing are part of this time.
    Time("std::unordered_map<std::string>, 100k inserts + lookups", [&] {
        std::unordered_map<std::string, void*> m;
        for (auto& k : keys)
            m[(LPCSTR)k] = (void*)&k;
        size_t found = 0;
        for (auto& k : keys)
            found += m.count((LPCSTR)k);
        g_sink = found;
    });
    return 0;
}
