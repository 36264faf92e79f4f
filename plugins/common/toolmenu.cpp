/*
 * Fills a frame's bar with four top-level menus and their rows, texts looked up by glossary
 * number, and picks out the list-view notices a frame has to react to. It keeps no state; the
 * command numbers come from the caller.
 */
#include "toolmenu.h"
#include <kemgloss.h>
#include <classlib/cstring.h>
#include <commctrl.h>

namespace {

CString Text(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

}  // namespace

// InsertMenu places a menu at positions 0 to 3, and AppendMenuItem names that same position, so a
// menu has to be inserted before its rows.
void BuildPictureToolMenu(CKemToolBar& bar, const FnpPictureMenuIds& ids)
{
    tagKemImageList items = {nullptr, "KEMUIB_TOOLBAR", 0, 0};
    tagKemImageList rows = {nullptr, "KEMUIB_TOOLMENU", 0, 0};
    bar.InsertMenu(0, 0, ids.properties, Text(20429), &items, 0);
    bar.InsertMenu(1, 0x10, 0, Text(20454), &items, 1);
    bar.AppendMenuItem(1, 0, ids.rotate90, Text(20457), &rows, 45);
    bar.AppendMenuItem(1, 0, ids.rotate270, Text(20456), &rows, 46);
    bar.AppendMenuItem(1, 0, ids.rotate180, Text(20455), &rows, 47);
    bar.InsertMenu(2, 0, ids.edit, Text(20179), &items, 2);
    bar.InsertMenu(3, 0x4010, ids.help, Text(20255), &items, 6);
    bar.AppendMenuItem(3, 0, ids.index, Text(20275), &rows, 26);
    bar.AppendMenuItem(3, 0, ids.separator, nullptr, nullptr, 0);
    bar.AppendMenuItem(3, 0, ids.website, Text(20381), &rows, 27);
    bar.AppendMenuItem(3, 0, ids.separator, nullptr, nullptr, 0);
    bar.AppendMenuItem(3, 0, ids.about, Text(20004), &rows, 29);
}

// A null header or catalogue gives FALSE before either is dereferenced.
BOOL IsCatalogSelectionNotice(const NMHDR* header, const CWnd* catalog)
{
    return header && catalog && header->hwndFrom == catalog->GetSafeHwnd() &&
           (header->code == (UINT)LVN_ITEMCHANGED || header->code == (UINT)LVN_DELETEALLITEMS ||
            header->code == (UINT)NM_SETFOCUS || header->code == (UINT)NM_KILLFOCUS);
}
