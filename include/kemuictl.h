// The skinned control library kemuictl: one header for all of it.
#ifndef KEMUICTL_H
#define KEMUICTL_H

#include <kemuictl/defs.h>
#include <kemuictl/skin.h>
#include <kemuictl/draw.h>
#include <kemuictl/library.h>
#include <kemuictl/ctrlwnd.h>
#include <kemuictl/dialog.h>
#include <kemuictl/buttons.h>
#include <kemuictl/edit.h>
#include <kemuictl/slider.h>
#include <kemuictl/combo.h>
#include <kemuictl/catalog.h>
#include <kemuictl/hierarchy.h>
#include <kemuictl/tree.h>
#include <kemuictl/report.h>
#include <kemuictl/popupmenu.h>
#include <kemuictl/calendar.h>
#include <kemuictl/panes.h>
#include <kemuictl/comboedit.h>
#include <kemuictl/datefield.h>
#include <kemuictl/menubar.h>
#include <kemuictl/frame.h>
#include <kemuictl/albumtab.h>
#include <kemuictl/movieslider.h>

#endif
