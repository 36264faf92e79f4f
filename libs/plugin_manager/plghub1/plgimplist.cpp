// The lists of the media import manager.
#include "plgimplist.h"
#include <mbstring.h>
#include <algorithm>

// Stores what the import manager knows about one kind of media and answers its lookups by index,
// format id, extension or open handle. Plug-ins are added first, each followed by a stable sort,
// then their formats and extensions, and only then are handles routed. A route holds the plug-in's
// position in the sorted array, so adding a plug-in while handles are open could make their routes
// point at another one.
void CPlgImpList::AddPlugin(CPImpBase* pPlugin, int nPriority)
{
    m_plugins.push_back({pPlugin, nPriority});
    std::stable_sort(m_plugins.begin(), m_plugins.end(),
                     [](const Entry& a, const Entry& b) { return a.nPriority > b.nPriority; });
}

void CPlgImpList::Clear()
{
    m_plugins.clear();
    m_formats.clear();
    m_extensions.clear();
    // Only the routes need the lock; the three arrays above are cleared without it, so no other
    // thread may be using the list at this point.
    std::lock_guard<std::mutex> lock(m_tableLock);
    m_routes.clear();
}

CPImpBase* CPlgImpList::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= (int)m_plugins.size())
        return nullptr;
    return m_plugins[nIndex].pPlugin;
}

// Keeps pointers into the plug-in's records, so the array has to outlive the table.
void CPlgImpList::AddFormats(CPImpBase* pPlugin, const void* pRecords, int nCount)
{
    PlgWalkImportRecords(pRecords, nCount, [&](const PLGIP_FORMATINFO* pRecord) {
        m_formats.push_back({pRecord, pPlugin});
        RegisterExtensions(pRecord->lpszExtension);
    });
}

const PlgImpFormat* CPlgImpList::GetFormat(int nIndex) const
{
    if (nIndex < 0 || nIndex >= (int)m_formats.size())
        return nullptr;
    return &m_formats[nIndex];
}

const PLGIP_FORMATINFO* CPlgImpList::FindFormat(const CPImpBase* pPlugin, DWORD dwFormatID) const
{
    for (const PlgImpFormat& f : m_formats) {
        // Ids are compared within one plug-in only, since two plug-ins may use the same number.
        if (f.pPlugin == pPlugin && f.pRecord->dwFormatID == dwFormatID)
            return f.pRecord;
    }
    return nullptr;
}

// "*.jpg;*.JPEG" registers ".jpg" and ".jpeg": each piece from its first
// dot, lower case, each once.
void CPlgImpList::RegisterExtensions(const char* lpszPatterns)
{
    if (!lpszPatterns)
        return;
    std::string strLower = lpszPatterns;
    _mbslwr((unsigned char*)&strLower[0]);
    size_t nStart = 0;
    // The <= lets the piece after the last ";" be handled. For "*.a;" the size is 4: the first
    // piece ends at 3, the next start is 4 and gives an empty piece without a dot, and the start 5
    // ends the loop.
    while (nStart <= strLower.size()) {
        size_t nEnd = strLower.find(';', nStart);
        if (nEnd == std::string::npos)
            nEnd = strLower.size();
        std::string strPiece = strLower.substr(nStart, nEnd - nStart);
        size_t nDot = strPiece.find('.');
        if (nDot != std::string::npos) {
            std::string strExt = strPiece.substr(nDot);
            if (std::find(m_extensions.begin(), m_extensions.end(), strExt) == m_extensions.end())
                m_extensions.push_back(strExt);
        }
        nStart = nEnd + 1;
    }
}

bool CPlgImpList::HasExtension(const char* lpszExtension) const
{
    for (const std::string& strExt : m_extensions) {
        if (_mbsicmp((const unsigned char*)strExt.c_str(), (const unsigned char*)lpszExtension) == 0)
            return true;
    }
    return false;
}

void CPlgImpList::AddRoute(void* hHandle, int nPlugin)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    m_routes.push_back({hHandle, nPlugin});
}

int CPlgImpList::FindRoute(const void* hHandle)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    for (const Route& r : m_routes) {
        if (r.hHandle == hHandle)
            return r.nPlugin;
    }
    return -1;
}

// An unknown handle gives -1, which GetAt turns into null.
CPImpBase* CPlgImpList::RoutedPlugin(const void* hHandle)
{
    return GetAt(FindRoute(hHandle));
}

void CPlgImpList::RemoveRoute(const void* hHandle)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    for (auto it = m_routes.begin(); it != m_routes.end(); ++it) {
        if (it->hHandle == hHandle) {
            m_routes.erase(it);
            return;
        }
    }
}

void* CPlgImgImpList::FindThumbnail(const void* hImage)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    for (const PlgDecodedThumbnail& t : m_thumbnails) {
        if (t.hImage == hImage)
            return t.hDecoded;
    }
    return nullptr;
}

void* CPlgImgImpList::AddThumbnail(PlgDecodedThumbnail&& thumbnail)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    // Searching and adding happen under one lock, so two threads cannot both add a thumbnail for
    // the same picture. When one is found, the argument is not moved from and the caller still
    // owns its handle and data.
    for (const PlgDecodedThumbnail& t : m_thumbnails) {
        if (t.hImage == thumbnail.hImage)
            return t.hDecoded;
    }
    // Moving keeps the data vector's buffer at its address, so a decoder that still reads from it
    // is not disturbed.
    m_thumbnails.push_back(std::move(thumbnail));
    return m_thumbnails.back().hDecoded;
}

// Finding and erasing under one lock means that a remembered thumbnail is handed to a single
// caller, who then has to close it.
bool CPlgImgImpList::TakeThumbnail(const void* hImage, PlgDecodedThumbnail* pThumbnail)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    for (auto it = m_thumbnails.begin(); it != m_thumbnails.end(); ++it) {
        if (it->hImage == hImage) {
            *pThumbnail = std::move(*it);
            m_thumbnails.erase(it);
            return true;
        }
    }
    return false;
}
