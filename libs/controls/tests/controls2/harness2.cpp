/*
 * Records what child controls send to a test's parent window, measures time spans and supplies a
 * picture catalogue for timing runs. Messages arrive in WindowProc, which logs the command, scroll
 * and notify ones in arrival order and leaves the rest to the skin background or CWnd.
 */
#include "harness2.h"
#include <commctrl.h>
#include <cstring>
#include <string>

NoteParent::NoteParent(int w, int h)
{
    CreateTestParent(*this, w, h);
}

NoteParent::~NoteParent()
{
    // Destroyed here, while the notes and the answer callback still exist for messages sent during
    // destruction.
    if (m_hWnd)
        DestroyWindow();
}

std::vector<Note> NoteParent::Only(UINT code) const
{
    std::vector<Note> out;
    for (const Note& n : notes)
        if (n.code == code)
            out.push_back(n);
    return out;
}

LRESULT NoteParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The code field holds the low word: the control or menu id for WM_COMMAND, the scroll
        // code for scrolling. The high word goes into item.
        notes.push_back({message, LOWORD(wParam), (int)HIWORD(wParam), 0});
        return 0;
    case WM_NOTIFY: {
        NMHDR* hdr = (NMHDR*)lParam;
        char cls[64] = "";
        UINT code = hdr->code;
        Note n = {message, code, -1, 0};
        bool listView = code == (UINT)LVN_ITEMCHANGING || code == (UINT)LVN_ITEMCHANGED ||
                        code == (UINT)LVN_DELETEALLITEMS || code == (UINT)LVN_BEGINDRAG;
        bool click = code == (UINT)NM_CLICK || code == (UINT)NM_RCLICK || code == (UINT)NM_DBLCLK;
        // Other controls send click codes with a different structure, so the sender's class is
        // checked before the cast.
        if (listView || (click && ::GetClassNameA(hdr->hwndFrom, cls, sizeof(cls)) && !strcmp(cls, "KemImgCatalogCtrl"))) {
            n.item = ((NMLISTVIEW*)lParam)->iItem;
            n.newState = ((NMLISTVIEW*)lParam)->uNewState;
        }
        notes.push_back(n);
        // The note is stored first, so the callback already finds it in notes.
        return answer ? answer(hdr) : 0;
    }
    default:
        break;
    }
    LRESULT r;
    if (AnswerSkinBackground(m_hWnd, message, wParam, lParam, &r))
        return r;
    return CWnd::WindowProc(message, wParam, lParam);
}

double Ms(LARGE_INTEGER a, LARGE_INTEGER b)
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    // At 10,000,000 ticks a second, 25,000 ticks give 2.5 ms.
    return (double)(b.QuadPart - a.QuadPart) * 1000.0 / (double)f.QuadPart;
}

LARGE_INTEGER Now()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t;
}

SampleCatalog::SampleCatalog()
{
    void* bits = nullptr;
    picture = KemCreateDIBSection(160, 120, 32, &bits);
    DWORD* px = (DWORD*)bits;
    for (int i = 0; px && i < 160 * 120; ++i)
        px[i] = 0x204060 + (DWORD)(i % 160);
}

SampleCatalog::~SampleCatalog()
{
    if (m_hWnd)
        DestroyWindow();
    ::DeleteObject(picture);
}

int SampleCatalog::GetItemInfo(int, tagKemICItem* item, tagKemICCItemInfo* info)
{
    // Every cell shares this one bitmap, which the destructor deletes after the window is gone.
    info->hBitmap = picture;
    wsprintfA(info->szText, "IMG_%05lu.JPG", (unsigned long)item->dwData);
    return 1;
}
