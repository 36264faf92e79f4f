// The UI framework library kemuifrw: one header for all of it. Each family
// of the library has its own header below include/kemuifrw/.
#ifndef KEMUIFRW_H
#define KEMUIFRW_H

#include <kemuifrw/defs.h>
#include <kemuifrw/module.h>
#include <kemuifrw/shellop.h>
#include <kemuifrw/catalog.h>
#include <kemuifrw/thumbpane.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/messages.h>
#include <kemuifrw/global.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/frame.h>
#include <kemuifrw/about.h>
#include <kemuifrw/droptarget.h>
#include <kemuifrw/albumctrl.h>
#include <kemuifrw/albumtree.h>
#include <kemuifrw/browsefolder.h>
#include <kemuifrw/filedlg.h>
#include <kemuifrw/albumdlgs.h>
#include <kemuifrw/renamefolder.h>
#include <kemuifrw/foldertree.h>
#include <kemuifrw/selectfolder.h>

#endif
