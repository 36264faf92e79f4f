// kemuifrw's module: the library joins the resource chain when it is
// loaded, so its dialog templates and strings are found by the class library.
#ifndef KEMUIFRW_MODULE_H
#define KEMUIFRW_MODULE_H

#include <kemuifrw/defs.h>

// The library's own module handle (its resources).
KEMUIFRW_API HINSTANCE KemFrameworkInstance();

#endif
