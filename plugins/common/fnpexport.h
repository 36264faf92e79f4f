// The export format a function plug-in writes through the export manager,
// found by the description its plug-in gives it (the manager routes by the
// format's place in its table of all formats).
#ifndef FNP_FNPEXPORT_H
#define FNP_FNPEXPORT_H

#include <plghub1.h>
#include <string.h>

// The index of the format described `description` (case ignored); -1 when
// none is, or without a description or a manager.
inline int FnpExportFormatByDescription(CMediaExportPlgMgr* exporter, const char* description)
{
    if (!description || !exporter)
        return -1;
    for (int i = 0, n = exporter->GetSupportImageFormatCount(); i < n; ++i) {
        PLGIXP_FORMATINFO info = {};
        info.dwSize = sizeof info;
        if (exporter->GetSupportImageFormatInfo(i, &info) && info.lpszDescription &&
            _stricmp(info.lpszDescription, description) == 0)
            return i;
    }
    return -1;
}

#endif
