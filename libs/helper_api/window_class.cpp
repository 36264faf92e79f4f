// Window class registration before each creation.
#include <kemlwapi.h>

namespace {

// Callers pass either (icon, brush, small icon) or (cursor, brush, icon).
bool IsCursor(HICON handle)
{
    // GetIconInfo hands out new bitmaps that the caller must delete, or each registration with an
    // icon would leak them. The color bitmap can be null.
    ICONINFO info;
    if (!handle || !GetIconInfo(handle, &info))
        return false;
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    return !info.fIcon;
}

} // namespace

int KemRegisterClass(const char* className, HINSTANCE instance, WNDPROC proc, UINT style,
                     HICON icon, HBRUSH background, HICON smallIcon)
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    if (!className || !*className) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A class that is already known is accepted as it stands; the other arguments are then
    // ignored.
    if (GetClassInfoExA(instance, className, &wc))
        return TRUE;
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = proc ? proc : DefWindowProcA;
    wc.hInstance = instance;
    if (IsCursor(icon)) {
        wc.hCursor = (HCURSOR)icon;
        wc.hIcon = smallIcon;
    } else {
        wc.hIcon = icon;
        wc.hIconSm = smallIcon;
    }
    if (!wc.hCursor)
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    // Another thread may register the name between the check above and this call, so that error
    // counts as success too.
    return RegisterClassExA(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}
