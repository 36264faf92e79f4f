// An extension library for the tests: it joins the resource chain while it
// is loaded, brings run-time classes of its own, and throws the class
// library's exceptions. The tests load it by name.
#ifndef CLASSLIB_PROBE_H
#define CLASSLIB_PROBE_H

#define IDS_PROBE_ONLY      7001    // only in the probe
#define IDS_PROBE_SHADOWED  7002    // in the probe and in the test program

#ifndef RC_INVOKED
#include <classlib/core.h>

#ifdef CLASSLIB_PROBE_BUILD
#define PROBE_API __declspec(dllexport)
#else
#define PROBE_API __declspec(dllimport)
#endif

// A list of names made by dynamic creation; it starts with one entry.
class PROBE_API CProbeNames : public CStringList {
    DECLARE_DYNCREATE(CProbeNames)
public:
    CProbeNames();
};

// The probe's exports, looked up by name.
extern "C" {
typedef void (*PROBE_THROW_FILE)(LPCSTR lpszFileName);
typedef void (*PROBE_THROW_ARCHIVE)();
typedef void (*PROBE_THROW_MEMORY)();
typedef void (*PROBE_LOAD_STRING)(UINT nID, CString* out);
}

#endif
#endif
