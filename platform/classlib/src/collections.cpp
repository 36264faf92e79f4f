// Run-time classes of the typed collections.
#include <classlib/arrays.h>
#include <classlib/lists.h>
#include <classlib/maps.h>

// Supplies a class's run-time information, with CObject as its base, and its out-of-line
// destructor, so list each class only once or the definitions clash.
#define TYPED(name) \
    IMPLEMENT_DYNAMIC(name, CObject) \
    name::~name() {}

TYPED(CByteArray)
TYPED(CWordArray)
TYPED(CDWordArray)
TYPED(CUIntArray)
TYPED(CPtrArray)
TYPED(CObArray)
TYPED(CStringArray)
TYPED(CPtrList)
TYPED(CObList)
TYPED(CStringList)
TYPED(CMapWordToPtr)
TYPED(CMapPtrToWord)
TYPED(CMapPtrToPtr)
TYPED(CMapWordToOb)
TYPED(CMapStringToPtr)
TYPED(CMapStringToOb)
TYPED(CMapStringToString)
