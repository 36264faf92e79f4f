// Resources shared by the framework's windows.
#include "resources.h"
#include <kemgloss.h>

HICON KemFrwAppIcon(BOOL small)
{
    HINSTANCE module = AfxFindResourceHandle("KEMUII_APP", RT_GROUP_ICON);
    if (!module)
        return nullptr;
    // The caption icon and the large icon follow the system's metrics, so the size is asked for on
    // each call.
    int cx = GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON);
    int cy = GetSystemMetrics(small ? SM_CYSMICON : SM_CYICON);
    // LR_SHARED makes the system keep the icon, so repeated calls do not pile up handles.
    return (HICON)LoadImageA(module, "KEMUII_APP", IMAGE_ICON, cx, cy, LR_SHARED);
}

CString KemFrwText(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}
