#include "errorbox.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>

namespace {

CString Glossary(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

}  // namespace

CString ErrorMessageText(DWORD code, UINT fallback)
{
    CString text;
    if (code == 0)
        ;
    else if (code == ERROR_NOT_ENOUGH_MEMORY || code == ERROR_OUTOFMEMORY)
        text = Glossary(10033);
    else if (code == ERROR_DISK_FULL)
        text = Glossary(10044);
    else if (code < 0x20000000)
        text = GetSystemErrMsg(code);
    else
        text = Glossary(code & 0x1FFFFFFF);
    if (text.IsEmpty() && fallback != (UINT)-1)
        text = Glossary(fallback);
    if (text.IsEmpty())
        text = Glossary(10079);
    return text;
}

int FltShowErrorMessage(CWnd* parent, HINSTANCE, DWORD code, UINT fallback)
{
    if (!parent || !::IsWindow(parent->GetSafeHwnd()))
        return -1;
    CString text = ErrorMessageText(code, fallback);
    ::ReleaseCapture();
    return KemMessageBox(parent, text, nullptr, MB_ICONERROR);
}

int ShowLastErrorMessage(CWnd* parent)
{
    return ShowErrorMessage(parent, nullptr, GetLastError(), (UINT)-1);
}
