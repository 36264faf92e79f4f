// A file drop as the shell gives it, for the mail's drop tests.
#ifndef MAIL_TESTS_FILEDROP_H
#define MAIL_TESTS_FILEDROP_H

#include <windows.h>
#include <shlobj.h>
#include <string.h>
#include <string>
#include <classlib/oledd.h>

// `names` (each followed by its NUL) as the CF_HDROP of `source`, and `data`
// attached to it; false when the source gives no data object.
inline bool MakeFileDrop(const std::string& names, COleDataSource& source, COleDataObject& data)
{
    HGLOBAL drop = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() + 1);
    DROPFILES* files = (DROPFILES*)GlobalLock(drop);
    files->pFiles = sizeof(DROPFILES);
    memcpy((BYTE*)files + sizeof(DROPFILES), names.data(), names.size());
    GlobalUnlock(drop);
    source.CacheGlobalData(CF_HDROP, drop);
    IDataObject* object = nullptr;
    source.GetControllingUnknown()->QueryInterface(IID_IDataObject, (void**)&object);
    if (!object)
        return false;
    data.Attach(object, TRUE);
    return true;
}

#endif
