// CMediaExportPlgMgr: the export plug-ins in load order and the table of
// every format they write, by which saves and Exif write-backs are routed.
#include <plghub1.h>
#include "plglocked.h"

// Keeps the export plug-ins in one list and turns a format index given by a caller into the
// plug-in that writes that format. Plug-ins have to be registered first, because the format table
// is built from those present when SetSupportFormatInfoList runs. After that, the save, the option
// dialog and the Exif calls look up their row with FormatPlugin and reach the plug-in through
// PlgLockedCall. Unregistering empties the plug-in array and the table together, so no row is left
// pointing at a plug-in that has exited.
IMPLEMENT_DYNCREATE(CMediaExportPlgMgr, CPlgMgr)

int CMediaExportPlgMgr::s_nInitCount;

// One row of the format table. The record is pointed to, not copied, so a row is usable only as
// long as the plug-in keeps its array.
struct PlgExpFormat {
    const PLGIXP_FORMATINFO* pRecord;
    CPImgExpBase* pPlugin;
};

class CPlgImgExpList {
public:
    // In registration order. ShowPluginDialog takes an index into this array, while saves take one
    // into formats.
    std::vector<CPImgExpBase*> plugins;
    std::vector<PlgExpFormat> formats;
};

static const char* Text(const char* p)
{
    return p ? p : "";
}

CMediaExportPlgMgr::CMediaExportPlgMgr() : m_pList(new CPlgImgExpList) {}

CMediaExportPlgMgr::~CMediaExportPlgMgr()
{
    // UnRegisterPlugins works on m_pList, so the manager is ended before the list is deleted.
    EndManagerAll();
    delete m_pList;
}

int CMediaExportPlgMgr::GetInitCount() { return s_nInitCount; }
void CMediaExportPlgMgr::IncrementInitCount() { s_nInitCount++; }
void CMediaExportPlgMgr::DecrementInitCount() { s_nInitCount--; }

bool CMediaExportPlgMgr::RegisterPlugin(PLG_PLGTYPE type, CPBase* pObject,
                                        const PLG_CLIENTINFO* pClient, const char*)
{
    if (type != PLGTYPE_IMAGEEXPORT || !pObject->IsKindOf(RUNTIME_CLASS(CPImgExpBase)))
        return false;
    CPImgExpBase* pPlugin = static_cast<CPImgExpBase*>(pObject);
    // A plug-in whose Init fails is not listed, so it gets no Exit later and adds no formats.
    if (!PlgLockedCall(false, [&] { return pPlugin->Init(pClient); }))
        return false;
    m_pList->plugins.push_back(pPlugin);
    return true;
}

bool CMediaExportPlgMgr::UnRegisterPlugins()
{
    // The answer of Exit is ignored, so one failing plug-in does not keep the others from being
    // ended.
    for (CPImgExpBase* pPlugin : m_pList->plugins)
        PlgLockedCall(false, [&] { return pPlugin->Exit(); });
    m_pList->plugins.clear();
    m_pList->formats.clear();
    return true;
}

bool CMediaExportPlgMgr::InitManagerAfter(void*, void*)
{
    return SetSupportFormatInfoList();
}

// Rows follow plug-in order and, within a plug-in, record order. If the first plug-in reports 3
// formats and the second 2, the second one's formats get the indexes 3 and 4.
bool CMediaExportPlgMgr::SetSupportFormatInfoList()
{
    for (CPImgExpBase* pPlugin : m_pList->plugins) {
        int nCount = 0;
        PLGIXP_FORMATINFO* pRecords = nullptr;
        // A plug-in that fails here loses only its formats; it stays registered.
        if (!PlgLockedCall(false, [&] { return pPlugin->GetSupportFormatInfo(nCount, &pRecords); }))
            continue;
        // Steps by the fixed size of PLGIXP_FORMATINFO, unlike the import records, which are
        // walked by their own size field.
        for (int i = 0; pRecords && i < nCount; i++)
            m_pList->formats.push_back({pRecords + i, pPlugin});
    }
    return true;
}

// With 5 rows the indexes 0 to 4 are valid, while -1 and 5 give null. *ppRecord is written only on
// success, so callers test the returned plug-in before they touch the record.
CPImgExpBase* CMediaExportPlgMgr::FormatPlugin(int nFormat, const PLGIXP_FORMATINFO** ppRecord)
{
    if (nFormat < 0 || nFormat >= (int)m_pList->formats.size())
        return nullptr;
    if (ppRecord)
        *ppRecord = m_pList->formats[nFormat].pRecord;
    return m_pList->formats[nFormat].pPlugin;
}

bool CMediaExportPlgMgr::ShowPluginDialog(PLG_PLGTYPE type, int nIndex, HWND hParent)
{
    if (type != PLGTYPE_IMAGEEXPORT || nIndex < 0 || nIndex >= (int)m_pList->plugins.size())
        return false;
    CPImgExpBase* pPlugin = m_pList->plugins[nIndex];
    return PlgLockedCall(false, [&] { return pPlugin->ShowPluginDialog(hParent); });
}

bool CMediaExportPlgMgr::GetSupportFileTypeString(DWORD dwFlags, CString& strFilter, CString& strExtensions)
{
    if (!(dwFlags & PLGMEDIA_IMAGE))
        return false;
    for (const PlgExpFormat& f : m_pList->formats) {
        CString strEntry;
        strEntry.Format("%s (%s)|%s|", Text(f.pRecord->lpszDescription),
                        Text(f.pRecord->lpszExtension), Text(f.pRecord->lpszExtension));
        strFilter += strEntry;
        strExtensions += Text(f.pRecord->lpszExtension);
        strExtensions += ";";
    }
    // Only the ";" after the last pattern goes.
    if (!m_pList->formats.empty())
        strExtensions = strExtensions.Left(strExtensions.GetLength() - 1);
    return true;
}

int CMediaExportPlgMgr::GetSupportImageFormatCount()
{
    return (int)m_pList->formats.size();
}

bool CMediaExportPlgMgr::GetSupportImageFormatInfo(int nFormat, PLGIXP_FORMATINFO* pInfo)
{
    const PLGIXP_FORMATINFO* pRecord = nullptr;
    if (!pInfo || !FormatPlugin(nFormat, &pRecord))
        return false;
    *pInfo = *pRecord;
    return true;
}

bool CMediaExportPlgMgr::ShowSaveOptionDlg(int nFormat, HWND hParent)
{
    const PLGIXP_FORMATINFO* pRecord = nullptr;
    CPImgExpBase* pPlugin = FormatPlugin(nFormat, &pRecord);
    if (!pPlugin)
        return false;
    // The table index means nothing to the plug-in, so it is given the format id from its own
    // record.
    return PlgLockedCall(false, [&] { return pPlugin->ShowSaveOptionDlg(hParent, pRecord->dwFormatID); });
}

// The buffer is not recorded here. The caller has to pass a format index of the same plug-in to
// the later set, save and release calls, or the pointer reaches a plug-in that did not make it.
void* CMediaExportPlgMgr::LoadExifInfoBuffer(int nFormat, const char* lpszPath, const BYTE* pData, DWORD dwSize)
{
    CPImgExpBase* pPlugin = FormatPlugin(nFormat, nullptr);
    if (!pPlugin)
        return nullptr;
    return PlgLockedCall((void*)nullptr, [&] { return pPlugin->LoadExifInfoBuffer(lpszPath, pData, dwSize); });
}

void* CMediaExportPlgMgr::LoadExifInfoBuffer2(int nFormat, const char* lpszPath, UINT nFlags)
{
    CPImgExpBase* pPlugin = FormatPlugin(nFormat, nullptr);
    if (!pPlugin)
        return nullptr;
    return PlgLockedCall((void*)nullptr, [&] { return pPlugin->LoadExifInfoBuffer2(lpszPath, nFlags); });
}

bool CMediaExportPlgMgr::SetExifInfoBuffer(int nFormat, void* pBuffer, PLG_EXIFTAGID tag, PLGIXP_EXIFINFO* pExif)
{
    CPImgExpBase* pPlugin = FormatPlugin(nFormat, nullptr);
    if (!pPlugin)
        return false;
    return PlgLockedCall(false, [&] { return pPlugin->SetExifInfoBuffer(pBuffer, tag, pExif); });
}

bool CMediaExportPlgMgr::ReleaseExifInfoBuffer(int nFormat, void* pBuffer)
{
    CPImgExpBase* pPlugin = FormatPlugin(nFormat, nullptr);
    if (!pPlugin)
        return false;
    return PlgLockedCall(false, [&] { return pPlugin->ReleaseExifInfoBuffer(pBuffer); });
}

bool CMediaExportPlgMgr::SaveImage(int nFormat, const char* lpszPath, const BITMAPINFO* pHeader,
                                   void* const* ppBits, DWORD dwOption, int nOption2, void* pExif,
                                   DWORD dwFlags, PLGPROGRESSPROC pfnProgress, LONG_PTR lUser)
{
    const PLGIXP_FORMATINFO* pRecord = nullptr;
    CPImgExpBase* pPlugin = FormatPlugin(nFormat, &pRecord);
    if (!pPlugin)
        return false;
    // The call lock is held until the plug-in returns, so locked plug-in calls from other threads
    // wait for the whole save.
    return PlgLockedCall(false, [&] {
        return pPlugin->SaveImage(pRecord->dwFormatID, lpszPath, pHeader, ppBits, dwOption, nOption2,
                                  pExif, dwFlags, pfnProgress, lUser);
    });
}

int CMediaExportPlgMgr::GetImageFormatIndexForSave(const PLGIP_FORMATINFO* pImport)
{
    if (!pImport || !pImport->lpszDescription || !pImport->lpszFormatName)
        return -1;
    for (size_t i = 0; i < m_pList->formats.size(); i++) {
        const PLGIXP_FORMATINFO* pRecord = m_pList->formats[i].pRecord;
        // The description has to match exactly, the format name only without regard to case. The
        // first matching row wins, and its index can be passed to SaveImage.
        if (strcmp(Text(pRecord->lpszDescription), pImport->lpszDescription) == 0 &&
            lstrcmpiA(Text(pRecord->lpszFormatName), pImport->lpszFormatName) == 0)
            return (int)i;
    }
    return -1;
}
