// The labels of a window tree that cannot show their whole text, in the
// font the skinned labels draw with: a label whose last words wrap onto a
// line below its height, or with a word wider than itself.
#ifndef KEMUICTL_TESTS_LABELFIT_H
#define KEMUICTL_TESTS_LABELFIT_H

#include <windows.h>
#include <kemuictl/draw.h>
#include <string>
#include <vector>

// The texts of the visible labels (class "Static") below `top` that do not
// fit; `labels` gets how many labels were looked at.
inline std::vector<std::string> LabelsCutOff(HWND top, int* labels)
{
    std::vector<std::string> cut;
    int seen = 0;
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? font->GetSafeHandle() : GetStockObject(DEFAULT_GUI_FONT));
    std::vector<HWND> windows = {top};
    for (size_t i = 0; i < windows.size(); ++i) {
        for (HWND c = GetWindow(windows[i], GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            windows.push_back(c);
            char cls[32] = "", text[256] = "";
            GetClassNameA(c, cls, sizeof cls);
            GetWindowTextA(c, text, sizeof text);
            if (_stricmp(cls, "Static") != 0 || !IsWindowVisible(c) || !text[0])
                continue;
            ++seen;
            // Wrapped as the label wraps it: no word wider than it, and the
            // lines after the first within its height.
            RECT client, line = {0, 0, 0, 0};
            GetClientRect(c, &client);
            DrawTextA(dc, text, -1, &line, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            RECT need = {0, 0, client.right, 0};
            DrawTextA(dc, text, -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            if (need.right > client.right || (need.bottom > line.bottom && need.bottom > client.bottom))
                cut.push_back(text);
        }
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (labels)
        *labels = seen;
    return cut;
}

#endif
