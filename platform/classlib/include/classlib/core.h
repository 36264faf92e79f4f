// The non-window half of the class library.
#ifndef CLASSLIB_CORE_H
#define CLASSLIB_CORE_H

#include <classlib/defs.h>
#include <classlib/object.h>
#include <classlib/cstring.h>
#include <classlib/exceptions.h>
#include <classlib/arrays.h>
#include <classlib/lists.h>
#include <classlib/maps.h>
#include <classlib/ctime.h>
#include <classlib/oledatetime.h>
#include <classlib/file.h>
#include <classlib/stdiofile.h>
#include <classlib/memfile.h>
#include <classlib/filefind.h>
#include <classlib/archive.h>
#include <classlib/sync.h>
#include <classlib/thread.h>
#include <classlib/module.h>

#endif
