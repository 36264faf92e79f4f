// The window half of the class library: windows and message maps, dialogs,
// frames and splitters, GDI wrappers, controls and OLE drag and drop.
#ifndef CLASSLIB_WINDOW_H
#define CLASSLIB_WINDOW_H

#include <classlib/core.h>
#include <classlib/geometry.h>
#include <classlib/cmdtarget.h>
#include <classlib/wnd.h>
#include <classlib/gdi.h>
#include <classlib/menu.h>
#include <classlib/dialog.h>
#include <classlib/frame.h>
#include <classlib/app.h>
#include <classlib/oledd.h>
#include <classlib/controls.h>
#include <classlib/printdlg.h>

#endif
