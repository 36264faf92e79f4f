// Resource ids of the class library's own resources (plain defines, so
// that resource scripts can include this file).
#ifndef CLASSLIB_RESIDS_H
#define CLASSLIB_RESIDS_H

// The names of the font styles.
#define AFX_IDS_REGULAR     65049
#define AFX_IDS_BOLD        65050
#define AFX_IDS_ITALIC      65051
#define AFX_IDS_BOLDITALIC  65052

// The text of an error that has no message of its own.
#define AFX_IDP_NO_ERROR_AVAILABLE 61715

#endif
