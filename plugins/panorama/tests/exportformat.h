// What the panorama's tests and benchmark ask the export plug-ins.
#ifndef PANO_TESTS_EXPORTFORMAT_H
#define PANO_TESTS_EXPORTFORMAT_H

#include <plghub1.h>
#include <string.h>

// The export format (from 0) whose extensions name `extension`; -1 when none.
inline int ExportFormat(const char* extension)
{
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    sv->InitPluginManager();
    CMediaExportPlgMgr* exporter = sv->GetMediaExportPlgMgrPtr(INFINITE);
    int found = -1;
    for (int i = 0; exporter && found < 0 && i < exporter->GetSupportImageFormatCount(); ++i) {
        PLGIXP_FORMATINFO info = {};
        if (exporter->GetSupportImageFormatInfo(i, &info) && info.lpszExtension &&
            strstr(info.lpszExtension, extension))
            found = i;
    }
    sv->Release();
    return found;
}

#endif
