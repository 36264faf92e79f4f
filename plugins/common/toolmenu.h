// The tool menu of the function plug-ins' frames that act on pictures
// (e-mail, slide show, HTML album): "Properties"; "Rotate" with "Clockwise
// 90°", "Counterclockwise 90°" and "180°"; "Edit"; "Help" with "Index",
// "Website" and "About" between separators. Each frame gives its own
// command numbers.
#ifndef FNP_TOOLMENU_H
#define FNP_TOOLMENU_H

#include <kemuictl/menubar.h>

struct FnpPictureMenuIds {
    UINT properties;
    UINT rotate90, rotate270, rotate180;
    UINT edit;
    UINT help;          // the Help item itself
    UINT index, website, about;
    UINT separator;     // the number the separator rows carry
};

// The items appended to an empty bar, texts from the glossary.
void BuildPictureToolMenu(CKemToolBar& bar, const FnpPictureMenuIds& ids);

// A notice of the pane's catalogue that may change whether Properties is
// enabled: the selection or the keyboard focus changed.
BOOL IsCatalogSelectionNotice(const NMHDR* header, const CWnd* catalog);

#endif
