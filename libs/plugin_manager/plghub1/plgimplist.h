// The lists of the media import manager, one per kind: the plug-ins sorted
// by priority, the format table, the extension registry and the routing
// table of open handles. The plug-in array and the format table are fixed
// after loading and read without locking; the routing and decoded-thumbnail
// tables change with every open and close and are guarded by the list's
// table lock, which is never held while a plug-in is called.
#ifndef PLGIMPLIST_H
#define PLGIMPLIST_H

#include <plghub1.h>
#include "plglocked.h"
#include <mutex>
#include <string>
#include <vector>

struct PlgImpFormat {
    const PLGIP_FORMATINFO* pRecord;   // the common head of every import record
    CPImpBase* pPlugin;
};

class CPlgImpList {
public:
    virtual ~CPlgImpList() {}

    // Adds a plug-in in priority order, highest first; equal priorities
    // keep their registration order.
    void AddPlugin(CPImpBase* pPlugin, int nPriority);
    void Clear();
    int GetCount() const { return (int)m_plugins.size(); }
    CPImpBase* GetAt(int nIndex) const;

    // Walks a plug-in's record array by the records' own size fields; a
    // record too small to hold the common fields ends the walk.
    void AddFormats(CPImpBase* pPlugin, const void* pRecords, int nCount);
    int GetFormatCount() const { return (int)m_formats.size(); }
    const PlgImpFormat* GetFormat(int nIndex) const;
    // The first record of the plug-in with that format id.
    const PLGIP_FORMATINFO* FindFormat(const CPImpBase* pPlugin, DWORD dwFormatID) const;
    bool HasExtension(const char* lpszExtension) const;

    void AddRoute(void* hHandle, int nPlugin);
    int FindRoute(const void* hHandle);
    CPImpBase* RoutedPlugin(const void* hHandle);
    void RemoveRoute(const void* hHandle);

protected:
    std::mutex m_tableLock;

private:
    void RegisterExtensions(const char* lpszPatterns);

    struct Entry {
        CPImpBase* pPlugin;
        int nPriority;
    };
    struct Route {
        void* hHandle;
        int nPlugin;
    };
    std::vector<Entry> m_plugins;
    std::vector<PlgImpFormat> m_formats;
    std::vector<std::string> m_extensions;
    std::vector<Route> m_routes;
};

// A picture's thumbnail that came as encoded data: the handle under which
// it was decoded and the manager's copy of the data, kept until the
// decoded handle is closed.
struct PlgDecodedThumbnail {
    void* hImage = nullptr;
    void* hDecoded = nullptr;
    std::vector<BYTE> data;
};

// The picture list also remembers, per picture handle, its decoded
// thumbnail.
class CPlgImgImpList : public CPlgImpList {
public:
    void* FindThumbnail(const void* hImage);
    // Remembers the thumbnail unless the picture has one already; answers
    // the decoded handle that stays remembered.
    void* AddThumbnail(PlgDecodedThumbnail&& thumbnail);
    // Forgets the picture's thumbnail and hands it to the caller; false when
    // there is none.
    bool TakeThumbnail(const void* hImage, PlgDecodedThumbnail* pThumbnail);

private:
    std::vector<PlgDecodedThumbnail> m_thumbnails;
};

// Calls f(record) for each of nCount import format records, stepping by
// each record's own size; a record too small to hold the common fields
// ends the walk.
template <class F>
void PlgWalkImportRecords(const void* pRecords, int nCount, F f)
{
    const BYTE* p = static_cast<const BYTE*>(pRecords);
    for (int i = 0; p && i < nCount; i++) {
        const PLGIP_FORMATINFO* pRecord = reinterpret_cast<const PLGIP_FORMATINFO*>(p);
        if (pRecord->dwSize < sizeof(PLGIP_FORMATINFO))
            break;
        f(pRecord);
        p += pRecord->dwSize;
    }
}

// Calls the plug-in of a routed handle under the call lock; a handle that
// is not routed answers failure without calling any plug-in.
template <class T, class R, class F>
R PlgRouted(CPlgImpList* pList, const void* hHandle, R failure, F call)
{
    T* pPlugin = static_cast<T*>(pList->RoutedPlugin(hHandle));
    if (!pPlugin)
        return failure;
    return PlgLockedCall(failure, [&] { return call(pPlugin); });
}

class CPlgMovImpList : public CPlgImpList {};
class CPlgSndImpList : public CPlgImpList {};

#endif
