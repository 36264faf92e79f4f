// Registry values of the settings keys.
#include <classlib/core.h>
#include <kemlwapi.h>
#include <vector>

namespace {

// The value's data when it exists with one of the two types.
bool QueryValue(HKEY root, const char* key, const char* name, DWORD type1, DWORD type2,
                std::vector<BYTE>* data)
{
    HKEY hkey;
    if (RegOpenKeyExA(root, key ? key : "", 0, KEY_QUERY_VALUE, &hkey) != ERROR_SUCCESS)
        return false;
    // Starting at ERROR_MORE_DATA lets the loop run its first pass; a value that outgrows the
    // buffer on all four passes leaves it there, and the query fails.
    LONG rc = ERROR_MORE_DATA;
    DWORD type = 0;
    // Sized first; asked again should the value grow in between.
    for (int tries = 0; tries < 4 && rc == ERROR_MORE_DATA; ++tries) {
        DWORD size = 0;
        rc = RegQueryValueExA(hkey, name, nullptr, &type, nullptr, &size);
        if (rc != ERROR_SUCCESS)
            break;
        data->resize(size);
        rc = RegQueryValueExA(hkey, name, nullptr, &type, data->data(), &size);
        // The second call puts the byte count it really wrote into `size`, so a value that shrank
        // in between leaves no stale tail.
        if (rc == ERROR_SUCCESS)
            data->resize(size);
    }
    RegCloseKey(hkey);
    // The type is compared only after reading, so `data` may be filled although the result is
    // false.
    return rc == ERROR_SUCCESS && (type == type1 || type == type2);
}

int SetValue(HKEY root, const char* key, const char* name, DWORD type, const BYTE* data,
             DWORD size)
{
    HKEY hkey;
    LONG rc = RegCreateKeyExA(root, key ? key : "", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &hkey, nullptr);
    if (rc == ERROR_SUCCESS) {
        rc = RegSetValueExA(hkey, name, 0, type, data, size);
        RegCloseKey(hkey);
    }
    // Registry calls return their error instead of setting it, so it is passed on for callers that
    // use GetLastError.
    if (rc != ERROR_SUCCESS)
        SetLastError(rc);
    return rc == ERROR_SUCCESS;
}

} // namespace

int KemGetRegValue(HKEY root, const char* key, const char* name, DWORD* value)
{
    std::vector<BYTE> data;
    // The registry does not tie REG_DWORD to four bytes, hence the size check before the copy.
    if (!value || !QueryValue(root, key, name, REG_DWORD, REG_DWORD, &data) ||
        data.size() != sizeof(DWORD))
        return FALSE;
    memcpy(value, data.data(), sizeof(DWORD));
    return TRUE;
}

int KemGetRegValue(HKEY root, const char* key, const char* name, CString& value)
{
    std::vector<BYTE> data;
    // REG_EXPAND_SZ text comes back with its %NAME% parts unexpanded.
    if (!QueryValue(root, key, name, REG_SZ, REG_EXPAND_SZ, &data))
        return FALSE;
    // The stored text need not end with its NUL.
    size_t n = 0;
    while (n < data.size() && data[n])
        ++n;
    value = CString((const char*)data.data(), (int)n);
    return TRUE;
}

int KemSetRegValue(HKEY root, const char* key, const char* name, DWORD value)
{
    return SetValue(root, key, name, REG_DWORD, (const BYTE*)&value, sizeof(value));
}

int KemSetRegValue(HKEY root, const char* key, const char* name, const char* value)
{
    if (!value)
        value = "";
    // The size includes the closing NUL: "DEU" is stored as 4 bytes.
    return SetValue(root, key, name, REG_SZ, (const BYTE*)value, (DWORD)strlen(value) + 1);
}
