// Basic declarations of the class library: the export macro, the diagnostic
// macros, POSITION and the few helpers every other header of the library uses.
#ifndef CLASSLIB_DEFS_H
#define CLASSLIB_DEFS_H

#include <windows.h>
#include <stddef.h>
#include <string.h>
#include <new>

#ifdef CLASSLIB_BUILD
#define CLASSLIB_API __declspec(dllexport)
#else
#define CLASSLIB_API __declspec(dllimport)
#endif

// An opaque place in a list or map.
struct __POSITION {};
typedef __POSITION* POSITION;
#define BEFORE_START_POSITION ((POSITION)-1)

// Diagnostics: checks of the caller's contract are not compiled into the
// library; VERIFY still evaluates its expression. TRACE (diag.h, included
// below) writes to the diagnostics channel "trace", off unless KEMDEBUG
// switches it on.
#define ASSERT(f) ((void)0)
#define ASSERT_VALID(p) ((void)0)
#define ASSERT_KINDOF(cls, p) ((void)0)
#define VERIFY(f) ((void)(f))
#define DEBUG_ONLY(f) ((void)0)
#ifndef AFXAPI
#define AFXAPI __stdcall
#endif

class CObject;
class CRuntimeClass;
class CString;
class CArchive;
class CDumpContext;

#include "diag.h"

#endif
