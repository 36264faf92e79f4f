// The handler object: the shell "drops" the inserted medium on it, and it
// starts the program. The drop data is not looked at.
#include "module.h"
#include <shellapi.h>
#include <wchar.h>

namespace {

const wchar_t kSettingKey[] = L"Software\\NORVANE\\Lumetra Duvuzo 4\\Setting";
const wchar_t kProgram[] = L"\\Lumetra Duvuzo.exe";

// The installation folder, the value "Path" of the setting key: a REG_SZ
// that is not empty and ends, with its terminator, within MAX_PATH
// characters. Anything else (another type, a longer text, data without a
// terminator) is not used.
bool InstallFolder(wchar_t (&folder)[MAX_PATH])
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE, bytes = sizeof(folder);
    LONG rc = RegQueryValueExW(key, L"Path", nullptr, &type, (BYTE*)folder, &bytes);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return false;
    size_t units = bytes / sizeof(wchar_t);
    size_t length = wcsnlen(folder, units);
    return length > 0 && length < units;
}

// The program's full path from the installation folder, else from the
// folder of this file; false when neither gives a path that fits.
bool ProgramPath(wchar_t (&path)[MAX_PATH])
{
    if (InstallFolder(path) && AppendText(path, MAX_PATH, kProgram))
        return true;
    return OwnFolder(path) && AppendText(path, MAX_PATH, kProgram);
}

class CAutoPlayDropTarget : public CAutoPlayObject<IDropTarget> {
public:
    STDMETHODIMP DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        return Copy(effect);
    }
    STDMETHODIMP DragOver(DWORD, POINTL, DWORD* effect) override { return Copy(effect); }
    STDMETHODIMP DragLeave() override { return S_OK; }

    // S_OK when the program was started; S_FALSE when no program path
    // could be formed; the shell's failure as an error otherwise.
    STDMETHODIMP Drop(IDataObject*, DWORD, POINTL, DWORD*) override
    {
        wchar_t path[MAX_PATH];
        if (!ProgramPath(path))
            return S_FALSE;
        INT_PTR result = (INT_PTR)ShellExecuteW(nullptr, L"open", path, nullptr, nullptr, SW_SHOWNORMAL);
        if (result > 32)
            return S_OK;
        // The shell's codes up to 32 are Win32 error codes where they name
        // the same fault; 0 is "out of memory".
        return result == 0 ? E_OUTOFMEMORY : HRESULT_FROM_WIN32((DWORD)result);
    }

private:
    static HRESULT Copy(DWORD* effect)
    {
        if (!effect)
            return E_POINTER;
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
};

} // namespace

HRESULT CreateDropTarget(REFIID iid, void** out)
{
    return CAutoPlayDropTarget::Create<CAutoPlayDropTarget>(iid, out);
}
