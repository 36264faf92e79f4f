// The skin font, the skin's metrics and its colours.
#include <kemuictl/draw.h>
#include "library_internal.h"
#include <cstring>

// Stays null until KemGetFont is first called without a font, and returns to null in
// KemFreeSharedFont.
static CFont* s_sharedFont = nullptr;

static void FaceOfGuiFont(char* face)
{
    LOGFONTA lf = {};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    memcpy(face, lf.lfFaceName, LF_FACESIZE);
    // The copy takes the whole LF_FACESIZE array, so the last byte is forced to zero to keep the
    // name terminated.
    face[LF_FACESIZE - 1] = 0;
}

// With a font object, its old font is replaced and the same pointer comes back. Without one, the
// caller gets the shared 12-pixel font, built by a second call that passes a non-null pointer and
// so cannot recurse further. The shared font must not be deleted by callers.
CFont* KemGetFont(CFont* font, int height, int weight, BOOL italic)
{
    if (!font) {
        if (!s_sharedFont) {
            s_sharedFont = new CFont;
            KemGetFont(s_sharedFont, 12, 0, FALSE);
        }
        return s_sharedFont;
    }
    char face[LF_FACESIZE];
    FaceOfGuiFont(face);
    // CreateFont attaches a new handle, so the old one has to go first.
    font->DeleteObject();
    // A negative height asks for character height without internal leading: 12 becomes -12.
    font->CreateFont(-height, 0, 0, 0, weight, (BYTE)(italic & 0xFF), FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
    return font;
}

void KemFreeSharedFont()
{
    // Pointers handed out earlier are dead after this; clearing the variable lets the next request
    // build a new font.
    delete s_sharedFont;
    s_sharedFont = nullptr;
}

int KemGetSystemMetrics(int id)
{
    switch (id) {
    case SM_CXVSCROLL:      // 2
    case SM_CYHSCROLL:      // 3
        return 20;
    case SM_CYCAPTION:      // 4
        return 22;
    case SM_CYVSCROLL:      // 20
    case SM_CXHSCROLL:      // 21
    case SM_CYVTHUMB:       // 9
    case SM_CXHTHUMB:       // 10
        return 16;
    case SM_CXFRAME:        // 32
    case SM_CYFRAME:        // 33
        return 2;
    case 0x7FFFFFFA:        // the frame's caption band
        return 22;
    case 0x7FFFFFFB:        // the dialog's caption
        return 25;
    case 0x7FFFFFFC:        // the frame's menu bar
        return 84 - 22;
    case 0x7FFFFFFD:        // the frame's top-left block: height
        return 84;
    case 0x7FFFFFFE:        // and width
        return 223;
    default:
        return 0;
    }
}

BOOL KemGetFontMetrics(HFONT font, TEXTMETRICA* metrics)
{
    if (!metrics)
        return FALSE;
    HDC screen = GetDC(GetDesktopWindow());
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(GetDesktopWindow(), screen);
    if (!dc)
        return FALSE;
    HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
    BOOL ok = GetTextMetricsA(dc, metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    return ok;
}

// Colours are in COLORREF order, 0x00BBGGRR, so 0xBEBD69 is red 0x69, green 0xBD, blue 0xBE. An
// unknown id returns FALSE and leaves the output untouched.
BOOL KemGetSysColor(UINT id, COLORREF* colour)
{
    COLORREF c;
    switch (id) {
    case 100: c = 0xBEBD69; break;
    case 101: c = 0xE5E4B6; break;
    case 102: c = 0x000000; break;
    case 103: c = 0x969696; break;
    default: return FALSE;
    }
    if (colour)
        *colour = c;
    return TRUE;
}
