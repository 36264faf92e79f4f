#include "glossary_lang.h"

#include <mbstring.h>

HINSTANCE g_glossModule;

namespace {

struct Language {
    const char* name;
    LANGID id;
};

// Searched in this order; "NEU" maps to 0, which means "not set".
const Language kLanguages[] = {
    {"JPN", 0x0411}, {"ENU", 0x0409}, {"DEU", 0x0407},
    {"FRA", 0x040C}, {"ITA", 0x0410}, {"ESP", 0x040A},
    {"CHT", 0x0404}, {"CHS", 0x0804}, {"KOR", 0x0412},
    {"RUS", 0x0419}, {"CSY", 0x0405}, {"DAN", 0x0406},
    {"NLD", 0x0413}, {"FIN", 0x040B}, {"ELL", 0x0408},
    {"HUN", 0x040E}, {"ISL", 0x040F}, {"NOR", 0x0414},
    {"PLK", 0x0415}, {"PTG", 0x0416}, {"SKY", 0x041B},
    {"SVE", 0x041D}, {"TRK", 0x041F}, {"NEU", 0x0000},
};

// String resources of the library: the installation key and its value.
const UINT kIdsInstallKey = 1;
const UINT kIdsLangValue = 2;

bool ReadRegistryName(char* name, int size)
{
    char key[MAX_PATH], value[64];
    if (!LoadStringA(g_glossModule, kIdsInstallKey, key, sizeof(key)) ||
        !LoadStringA(g_glossModule, kIdsLangValue, value, sizeof(value)))
        return false;
    HKEY hkey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &hkey) != ERROR_SUCCESS)
        return false;
    // Read into a copy first: the caller's name stays as it was on failure.
    // One byte is kept back, as the stored text need not carry its NUL.
    char text[64];
    DWORD type = 0, bytes = sizeof(text) - 1;
    LONG rc = RegQueryValueExA(hkey, value, nullptr, &type, (BYTE*)text, &bytes);
    RegCloseKey(hkey);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return false;
    text[bytes] = 0;
    lstrcpynA(name, text, size);
    return true;
}

} // namespace

volatile LONG g_glossLangId;

bool GlossLangIdOfName(const char* name, LANGID* id)
{
    for (const Language& l : kLanguages) {
        if (_mbscmp((const unsigned char*)l.name, (const unsigned char*)name) == 0) {
            *id = l.id;
            return true;
        }
    }
    return false;
}

const char* GlossLangNameOfId(LANGID id)
{
    for (const Language& l : kLanguages)
        if (l.id == id)
            return l.name;
    return nullptr;
}

bool GlossGetLangName(char* name, int size)
{
    LANGID set = (LANGID)g_glossLangId;
    if (set) {
        const char* n = GlossLangNameOfId(set);
        lstrcpynA(name, n, size);
        return true;
    }
    return ReadRegistryName(name, size);
}
