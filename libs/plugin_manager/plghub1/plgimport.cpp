// CMediaImportPlgMgr: registration, format tables, which kind a file is,
// opening and closing, format records of open handles, thumbnails that come
// as encoded data, and the file-type filter strings.
#include "plgimplist.h"
#include <mbstring.h>
#include <algorithm>

// Finds the plug-in for each piece of media work among three lists, one each for pictures, movies
// and sounds. Registration fills the lists and SetSupportFormatInfoList then fills their format
// tables, so it has to run after the plug-ins are in. Opening tries a list's plug-ins in turn and
// stores a route from the new handle to the plug-in that gave it; closing, format queries and
// thumbnails follow that route. Thumbnails that arrive encoded go back through OpenImage, so the
// decoded picture is a routed handle like any other and is closed by CloseImage.
IMPLEMENT_DYNCREATE(CMediaImportPlgMgr, CPlgMgr)

int CMediaImportPlgMgr::s_nInitCount;

// Names in the file-type filter strings are never null.
static const char* Text(const char* p)
{
    return p ? p : "";
}

// Copies a stored import record into the caller's record type, never more
// bytes than either holds.
template <class T>
static bool CopyRecord(T* pInfo, const PLGIP_FORMATINFO* pRecord)
{
    // The record is null when FindFormat found no match, so that case ends here as a plain
    // failure.
    if (!pInfo || !pRecord)
        return false;
    // Cleared first because a plug-in's record may be shorter than T: with a dwSize of 40 and a T
    // of 64 bytes, the last 24 bytes stay zero. A longer record is cut to the size of T.
    memset(pInfo, 0, sizeof(T));
    memcpy(pInfo, pRecord, std::min<size_t>(pRecord->dwSize, sizeof(T)));
    return true;
}

// Whether [p, p + n) is committed, readable memory.
static bool IsReadable(const void* p, size_t n)
{
    const BYTE* pByte = static_cast<const BYTE*>(p);
    const DWORD dwRead = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                         PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    // One query covers only a run of pages with equal attributes, so a block can need several
    // rounds. Null answers false.
    while (pByte && n > 0) {
        MEMORY_BASIC_INFORMATION mbi;
        // Reserved or free pages fail the state test, and guard pages are refused because touching
        // one raises an exception.
        if (VirtualQuery(pByte, &mbi, sizeof(mbi)) != sizeof(mbi) || mbi.State != MEM_COMMIT ||
            !(mbi.Protect & dwRead) || (mbi.Protect & PAGE_GUARD))
            return false;
        // BaseAddress is rounded down to a page, so the part before pByte is taken off. For pByte
        // 0x1100, base 0x1000 and region size 0x1000, 0xF00 bytes remain; with n at 0x1800 the
        // loop goes on at 0x2000 for another 0x900.
        size_t nInRegion = (const BYTE*)mbi.BaseAddress + mbi.RegionSize - pByte;
        if (nInRegion >= n)
            return true;
        pByte += nInRegion;
        n -= nInRegion;
    }
    return pByte != nullptr;
}

CMediaImportPlgMgr::CMediaImportPlgMgr()
    : m_pImage(new CPlgImgImpList), m_pMovie(new CPlgMovImpList), m_pSound(new CPlgSndImpList)
{
}

CMediaImportPlgMgr::~CMediaImportPlgMgr()
{
    // Ended first, because UnRegisterPlugins still walks all three lists.
    EndManagerAll();
    delete m_pImage;
    delete m_pMovie;
    delete m_pSound;
}

int CMediaImportPlgMgr::GetInitCount() { return s_nInitCount; }
void CMediaImportPlgMgr::IncrementInitCount() { s_nInitCount++; }
void CMediaImportPlgMgr::DecrementInitCount() { s_nInitCount--; }

// Null for a type that is not an import kind; callers turn that into false or -1.
CPlgImpList* CMediaImportPlgMgr::ListOf(PLG_PLGTYPE type)
{
    switch (type) {
    case PLGTYPE_IMAGEIMPORT: return m_pImage;
    case PLGTYPE_MOVIEIMPORT: return m_pMovie;
    case PLGTYPE_SOUNDIMPORT: return m_pSound;
    }
    return nullptr;
}

bool CMediaImportPlgMgr::RegisterPlugin(PLG_PLGTYPE type, CPBase* pObject,
                                        const PLG_CLIENTINFO* pClient, const char*)
{
    CPlgImpList* pList = ListOf(type);
    if (!pList)
        return false;
    // An object of another kind would be called through the wrong table.
    CRuntimeClass* pKind = type == PLGTYPE_IMAGEIMPORT   ? RUNTIME_CLASS(CPImgImpBase)
                           : type == PLGTYPE_MOVIEIMPORT ? RUNTIME_CLASS(CPMovImpBase)
                                                         : RUNTIME_CLASS(CPSndImpBase);
    if (!pObject->IsKindOf(pKind))
        return false;
    CPImpBase* pPlugin = static_cast<CPImpBase*>(pObject);
    if (!PlgLockedCall(false, [&] { return pPlugin->Init(pClient); }))
        return false;
    int nPriority = 0;
    // The lambda answers true so that a failed call can be told from a priority, which may be any
    // int, including 0.
    if (!PlgLockedCall(false, [&] {
            nPriority = pPlugin->GetPluginPriority();
            return true;
        })) {
        // Init has already succeeded, so the plug-in is ended before it is turned away;
        // UnRegisterPlugins will not see it.
        PlgLockedCall(false, [&] { return pPlugin->Exit(); });
        return false;
    }
    pList->AddPlugin(pPlugin, nPriority);
    return true;
}

bool CMediaImportPlgMgr::UnRegisterPlugins()
{
    for (CPlgImpList* pList : {(CPlgImpList*)m_pImage, (CPlgImpList*)m_pMovie, (CPlgImpList*)m_pSound}) {
        for (int i = 0; i < pList->GetCount(); i++) {
            CPImpBase* pPlugin = pList->GetAt(i);
            // Each plug-in gets its Exit before Clear drops the pointers to it. A failing Exit
            // does not stop the loop.
            PlgLockedCall(false, [&] { return pPlugin->Exit(); });
        }
        pList->Clear();
    }
    return true;
}

bool CMediaImportPlgMgr::InitManagerAfter(void*, void*)
{
    return SetSupportFormatInfoList();
}

// Format indexes follow the priority order of the plug-ins, then the order of the records within
// each.
bool CMediaImportPlgMgr::SetSupportFormatInfoList()
{
    for (CPlgImpList* pList : {(CPlgImpList*)m_pImage, (CPlgImpList*)m_pMovie, (CPlgImpList*)m_pSound}) {
        for (int i = 0; i < pList->GetCount(); i++) {
            CPImpBase* pPlugin = pList->GetAt(i);
            int nCount = 0;
            void* pRecords = nullptr;
            // A plug-in that fails here adds no formats or extensions but stays in the list, so
            // OpenIn still offers it files.
            if (PlgLockedCall(false, [&] { return pPlugin->GetSupportFormatInfo(nCount, &pRecords); }))
                pList->AddFormats(pPlugin, pRecords, nCount);
        }
    }
    return true;
}

int CMediaImportPlgMgr::GetPluginCount(PLG_PLGTYPE type)
{
    CPlgImpList* pList = ListOf(type);
    // -1 means an unknown type, while 0 means a known kind without plug-ins.
    return pList ? pList->GetCount() : -1;
}

bool CMediaImportPlgMgr::GetPluginInfo(PLG_PLGTYPE type, int nIndex, PLG_PLGINFO* pInfo)
{
    CPlgImpList* pList = ListOf(type);
    // One null test covers both an unknown type and an index out of range.
    CPImpBase* pPlugin = pList ? pList->GetAt(nIndex) : nullptr;
    if (!pPlugin)
        return false;
    return PlgLockedCall(false, [&] { return pPlugin->GetPluginInfo(pInfo); });
}

bool CMediaImportPlgMgr::ShowPluginDialog(PLG_PLGTYPE type, int nIndex, HWND hParent)
{
    CPlgImpList* pList = ListOf(type);
    CPImpBase* pPlugin = pList ? pList->GetAt(nIndex) : nullptr;
    if (!pPlugin)
        return false;
    return PlgLockedCall(false, [&] { return pPlugin->ShowPluginDialog(hParent); });
}

int CMediaImportPlgMgr::GetSupportFormatCount(PLG_PLGTYPE type)
{
    CPlgImpList* pList = ListOf(type);
    return pList ? pList->GetFormatCount() : -1;
}

// The caller's record type picks the list, and the index counts within that list's table only.
bool CMediaImportPlgMgr::GetSupportFormatInfo(int nIndex, PLGSIP_FORMATINFO* pInfo)
{
    const PlgImpFormat* pFormat = m_pSound->GetFormat(nIndex);
    return pFormat && CopyRecord(pInfo, pFormat->pRecord);
}

bool CMediaImportPlgMgr::GetSupportFormatInfo(int nIndex, PLGMIP_FORMATINFO* pInfo)
{
    const PlgImpFormat* pFormat = m_pMovie->GetFormat(nIndex);
    return pFormat && CopyRecord(pInfo, pFormat->pRecord);
}

bool CMediaImportPlgMgr::GetSupportFormatInfo(int nIndex, PLGIP_FORMATINFO* pInfo)
{
    const PlgImpFormat* pFormat = m_pImage->GetFormat(nIndex);
    return pFormat && CopyRecord(pInfo, pFormat->pRecord);
}

// A path takes precedence over a data block, which is looked at only when the path is null.
// PLGMEDIA_BYEXTENSION has no effect on a data block, as that has no name.
bool CMediaImportPlgMgr::ListAccepts(CPlgImpList* pList, DWORD dwFlags, const char* lpszPath,
                                     const BYTE* pData, DWORD dwSize)
{
    if (!lpszPath) {
        if (!pData)
            return false;
        for (int i = 0; i < pList->GetCount(); i++) {
            CPImpBase* pPlugin = pList->GetAt(i);
            if (PlgLockedCall(false, [&] { return pPlugin->IsSupported(nullptr, pData, dwSize); }))
                return true;
        }
        return false;
    }
    // The file name with its extension, after the last separator.
    const unsigned char* pName = (const unsigned char*)lpszPath;
    // _mbsinc steps over whole characters, because the second byte of a double-byte character can
    // have the value of a backslash and would otherwise pass for a separator.
    for (const unsigned char* p = pName; *p; p = _mbsinc(p)) {
        if (*p == '\\' || *p == '/' || *p == ':')
            pName = p + 1;
    }
    // Counts the bytes of the name and its extension without the folders. 63 bytes pass; a 60-byte
    // name followed by ".jpg" makes 64 and is refused.
    if (strlen((const char*)pName) >= 64)
        return false;
    if (dwFlags & PLGMEDIA_BYEXTENSION) {
        // Searched from pName, so a dot in a folder name does not count. A name without a dot is
        // not accepted, and no plug-in is called on this path.
        const unsigned char* pDot = _mbsrchr(pName, '.');
        return pDot && pList->HasExtension((const char*)pDot);
    }
    for (int i = 0; i < pList->GetCount(); i++) {
        CPImpBase* pPlugin = pList->GetAt(i);
        if (PlgLockedCall(false, [&] { return pPlugin->IsSupported(lpszPath, nullptr, 0); }))
            return true;
    }
    return false;
}

// Answers a single kind even if several would accept the file: pictures are asked before movies
// and movies before sounds. A kind whose flag is not set is not asked, and 0 means that none
// accepted.
DWORD CMediaImportPlgMgr::IsSupported(DWORD dwFlags, const char* lpszPath, const BYTE* pData, DWORD dwSize)
{
    if ((dwFlags & PLGMEDIA_IMAGE) && ListAccepts(m_pImage, dwFlags, lpszPath, pData, dwSize))
        return PLGMEDIA_IMAGE;
    if ((dwFlags & PLGMEDIA_MOVIE) && ListAccepts(m_pMovie, dwFlags, lpszPath, pData, dwSize))
        return PLGMEDIA_MOVIE;
    if ((dwFlags & PLGMEDIA_SOUND) && ListAccepts(m_pSound, dwFlags, lpszPath, pData, dwSize))
        return PLGMEDIA_SOUND;
    return 0;
}

// The index fits GetPluginInfo and ShowPluginDialog for the same kind; -1 means that the handle
// has no route.
int CMediaImportPlgMgr::GetUsingImagePluginIndex(void* hImage) { return m_pImage->FindRoute(hImage); }
int CMediaImportPlgMgr::GetUsingMoviePluginIndex(void* hMovie) { return m_pMovie->FindRoute(hMovie); }
int CMediaImportPlgMgr::GetUsingSoundPluginIndex(void* hSound) { return m_pSound->FindRoute(hSound); }

// Offers the file or block to the plug-ins of a list in priority order and
// routes the first handle that one gives.
template <class T, class F>
static void* OpenIn(CPlgImpList* pList, F open)
{
    for (int i = 0; i < pList->GetCount(); i++) {
        T* pPlugin = static_cast<T*>(pList->GetAt(i));
        // The lock is taken anew for each plug-in. A failed call gives null just like a refusal,
        // so the next plug-in gets its turn.
        void* hHandle = PlgLockedCall((void*)nullptr, [&] { return open(pPlugin); });
        if (hHandle) {
            // Without the route the handle could not be closed or queried later, since those calls
            // find the plug-in only through it.
            pList->AddRoute(hHandle, i);
            return hHandle;
        }
    }
    return nullptr;
}

// Closes a routed handle; only a handle its plug-in closed is forgotten.
template <class T, class F>
static bool CloseIn(CPlgImpList* pList, void* hHandle, F close)
{
    T* pPlugin = static_cast<T*>(pList->RoutedPlugin(hHandle));
    if (!pPlugin)
        return false;
    bool bClosed = PlgLockedCall(false, [&] { return close(pPlugin); });
    // After a failed close the route stays, so the caller can try the same handle again.
    if (bClosed)
        pList->RemoveRoute(hHandle);
    return bClosed;
}

void* CMediaImportPlgMgr::OpenImage(const char* lpszPath, const BYTE* pData, DWORD dwSize)
{
    return OpenIn<CPImgImpBase>(m_pImage, [&](CPImgImpBase* p) { return p->OpenImage(lpszPath, pData, dwSize); });
}

void* CMediaImportPlgMgr::OpenMovie(const char* lpszPath, const BYTE* pData, DWORD dwSize)
{
    return OpenIn<CPMovImpBase>(m_pMovie, [&](CPMovImpBase* p) { return p->OpenMovie(lpszPath, pData, dwSize); });
}

void* CMediaImportPlgMgr::OpenSound(const char* lpszPath, const BYTE* pData, DWORD dwSize)
{
    return OpenIn<CPSndImpBase>(m_pSound, [&](CPSndImpBase* p) { return p->OpenSound(lpszPath, pData, dwSize); });
}

// A remembered thumbnail is an open picture too, so it is closed by calling this method again. The
// recursion ends because TakeThumbnail removes the entry it hands out.
bool CMediaImportPlgMgr::CloseImage(void* hImage)
{
    if (!m_pImage->RoutedPlugin(hImage))
        return false;
    bool bClosed = CloseIn<CPImgImpBase>(m_pImage, hImage, [&](CPImgImpBase* p) { return p->CloseImage(hImage); });
    // Holds the encoded data until the method returns, so the bytes outlive the decoded handle
    // that was opened from them.
    PlgDecodedThumbnail thumbnail;
    if (m_pImage->TakeThumbnail(hImage, &thumbnail))
        CloseImage(thumbnail.hDecoded);
    return bClosed;
}

bool CMediaImportPlgMgr::CloseMovie(void* hMovie)
{
    return CloseIn<CPMovImpBase>(m_pMovie, hMovie, [&](CPMovImpBase* p) { return p->CloseMovie(hMovie); });
}

bool CMediaImportPlgMgr::CloseSound(void* hSound)
{
    return CloseIn<CPSndImpBase>(m_pSound, hSound, [&](CPSndImpBase* p) { return p->CloseSound(hSound); });
}

// The format record of an open handle: the first record of its plug-in
// whose id is the one the plug-in reports for the handle.
template <class T, class Info, class Record, class F>
static bool FormatOfHandle(CPlgImpList* pList, void* hHandle, Record* pRecord, F getInfo)
{
    T* pPlugin = static_cast<T*>(pList->RoutedPlugin(hHandle));
    if (!pPlugin)
        return false;
    Info info = {};
    if (!PlgLockedCall(false, [&] { return getInfo(pPlugin, &info); }))
        return false;
    // FindFormat gives null when the plug-in reports an id that is in none of its records, and the
    // answer is then false.
    return CopyRecord(pRecord, pList->FindFormat(pPlugin, info.dwFormatID));
}

bool CMediaImportPlgMgr::GetImageFormatInfo(void* hImage, PLGIP_FORMATINFO* pInfo)
{
    return FormatOfHandle<CPImgImpBase, PLGIIP_IMAGEINFO>(m_pImage, hImage, pInfo,
        [&](CPImgImpBase* p, PLGIIP_IMAGEINFO* pImage) { return p->GetImageInfo(hImage, pImage); });
}

bool CMediaImportPlgMgr::GetMovieFormatInfo(void* hMovie, PLGMIP_FORMATINFO* pInfo)
{
    return FormatOfHandle<CPMovImpBase, PLGMIP_MOVIEINFO>(m_pMovie, hMovie, pInfo,
        [&](CPMovImpBase* p, PLGMIP_MOVIEINFO* pMovie) { return p->GetMovieInfo(hMovie, pMovie); });
}

bool CMediaImportPlgMgr::GetSoundFormatInfo(void* hSound, PLGSIP_FORMATINFO* pInfo)
{
    return FormatOfHandle<CPSndImpBase, PLGSIP_SOUNDINFO>(m_pSound, hSound, pInfo,
        [&](CPSndImpBase* p, PLGSIP_SOUNDINFO* pSound) { return p->GetSoundInfo(hSound, pSound); });
}

// The plug-in reports through dwEncoded what it delivered: 0 means that its answer is final, any
// other value is the size in bytes of encoded data at *ppBits, which still has to be decoded.
bool CMediaImportPlgMgr::GetThumbnail(void* hImage, int cx, int cy, int nMode,
                                      BITMAPINFO* pHeader, void** ppBits)
{
    DWORD dwEncoded = 0;
    bool bDone = PlgRouted<CPImgImpBase>(m_pImage, hImage, false, [&](CPImgImpBase* p) {
        return p->GetThumbnail(hImage, cx, cy, nMode, pHeader, ppBits, dwEncoded);
    });
    if (!bDone || dwEncoded == 0)
        return bDone;
    // *ppBits is read here as the input before DecodeThumbnail overwrites it with the decoded
    // bits. A null ppBits gives null data, which IsReadable refuses.
    return DecodeThumbnail(hImage, ppBits ? *ppBits : nullptr, dwEncoded, pHeader, ppBits);
}

// A thumbnail that came as encoded data is decoded once per picture handle
// through the picture plug-ins; the decoded handle and a copy of the data
// are kept until the picture handle is closed.
bool CMediaImportPlgMgr::DecodeThumbnail(void* hImage, const void* pData, DWORD dwSize,
                                         BITMAPINFO* pHeader, void** ppBits)
{
    if (!hImage || !dwSize || !pHeader || !IsReadable(pData, dwSize))
        return false;
    void* hDecoded = m_pImage->FindThumbnail(hImage);
    PlgDecodedThumbnail fresh;
    if (!hDecoded) {
        fresh.hImage = hImage;
        // The decoder gets a copy because its handle stays open after this call, when the
        // plug-in's own block may no longer be there.
        fresh.data.assign(static_cast<const BYTE*>(pData), static_cast<const BYTE*>(pData) + dwSize);
        hDecoded = OpenImage(nullptr, fresh.data.data(), dwSize);
        if (!hDecoded)
            return false;
        // Set only when this call opened the handle. The tests of fresh.hDecoded below rely on
        // that to tell a new handle from a remembered one.
        fresh.hDecoded = hDecoded;
    }
    // Results are collected in locals first, so a failure leaves the caller's header and bits
    // pointer as they were.
    BITMAPINFO bmi = {};
    void* pBits = nullptr;
    if (!DodOruru(hDecoded, nullptr, 0, &bmi, &pBits)) {
        // A remembered handle is left open here, as it still belongs to the picture's entry in the
        // table.
        if (fresh.hDecoded)
            CloseImage(fresh.hDecoded);
        return false;
    }
    if (fresh.hDecoded) {
        // On success fresh is moved into the table, which is why the comparison below uses the
        // separate hDecoded.
        void* hKept = m_pImage->AddThumbnail(std::move(fresh));
        if (hKept != hDecoded) {
            // Another thread decoded the same picture meanwhile: use its.
            CloseImage(hDecoded);
            hDecoded = hKept;
            // Asked again because bmi and pBits were filled from the handle that has just been
            // closed.
            if (!DodOruru(hDecoded, nullptr, 0, &bmi, &pBits))
                return false;
        }
    }
    memcpy(pHeader, &bmi, sizeof(bmi));
    if (ppBits)
        *ppBits = pBits;
    return true;
}

// Asks the plug-ins for their records again instead of using the stored format table. Entries come
// in the order pictures, movies, sounds, and by priority within each kind.
bool CMediaImportPlgMgr::GetSupportFileTypeString(DWORD dwFlags, CString& strFilter, CString& strExtensions)
{
    const std::pair<DWORD, CPlgImpList*> kinds[] = {
        {PLGMEDIA_IMAGE, m_pImage}, {PLGMEDIA_MOVIE, m_pMovie}, {PLGMEDIA_SOUND, m_pSound}};
    bool bAppended = false;
    for (const auto& kind : kinds) {
        if (!(dwFlags & kind.first))
            continue;
        CPlgImpList* pList = kind.second;
        for (int i = 0; i < pList->GetCount(); i++) {
            CPImpBase* pPlugin = pList->GetAt(i);
            int nCount = 0;
            void* pRecords = nullptr;
            if (!PlgLockedCall(false, [&] { return pPlugin->GetSupportFormatInfo(nCount, &pRecords); }))
                continue;
            PlgWalkImportRecords(pRecords, nCount, [&](const PLGIP_FORMATINFO* pRecord) {
                CString strEntry;
                // A record described as "JPEG" with "*.jpg" gives "JPEG (*.jpg)|*.jpg|". The
                // closing "|" that ends a whole filter is not added here.
                strEntry.Format("%s (%s)|%s|", Text(pRecord->lpszDescription),
                                Text(pRecord->lpszExtension), Text(pRecord->lpszExtension));
                strFilter += strEntry;
                strExtensions += Text(pRecord->lpszExtension);
                strExtensions += ";";
                // Without this flag, a call that adds nothing would cut the last character of the
                // caller's own text. With "*.x;" passed in and "*.jpg" and "*.png" added, the
                // result is "*.x;*.jpg;*.png".
                bAppended = true;
            });
        }
    }
    // Only the ";" after the last pattern goes; what the caller's string
    // held before stays as it was.
    if (bAppended)
        strExtensions = strExtensions.Left(strExtensions.GetLength() - 1);
    // True as soon as one known kind was asked for, even if its plug-ins added no entry.
    return (dwFlags & (PLGMEDIA_IMAGE | PLGMEDIA_MOVIE | PLGMEDIA_SOUND)) != 0;
}
