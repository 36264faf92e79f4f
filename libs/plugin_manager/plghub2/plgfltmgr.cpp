// CImageFilterPlgMgr: the filter plug-ins, their filters by kind, and the
// forwarding of every host call to the filter it names.
#include <plghub2.h>
#include <map>
#include <mutex>
#include "../common/plgcall.h"

IMPLEMENT_DYNCREATE(CImageFilterPlgMgr, CPlgMgr)

// A module that answers more filters than this is taken to be broken.
static const int kMaxFilters = 1024;

// Filter modules are shared by every manager of the process (a library
// loaded twice gives the same module object): the first manager to take a
// module initialises it, the last to let it go ends it.
static std::mutex s_moduleLock;
// Must be called with s_moduleLock held, as both callers do. Outside that lock the map holds just
// modules with at least one user.
static std::map<CPFltMod*, int>& ModuleUsers()
{
    static std::map<CPFltMod*, int> users;
    return users;
}

// Init runs inside the lock, so a second manager that wants the same module waits until it is
// ready. That manager then raises the count from 1 to 2 without an Init, and its own pClient goes
// unused.
static bool AcquireModule(CPFltMod* pModule, const PLG_CLIENTINFO* pClient)
{
    std::lock_guard<std::mutex> lock(s_moduleLock);
    int& nUsers = ModuleUsers()[pModule];
    if (nUsers == 0 && !PlgGuardedCall(false, [&] { return pModule->Init(pClient); })) {
        // Looking up the count has already made an entry with 0; it is removed so that the next
        // attempt starts anew.
        ModuleUsers().erase(pModule);
        return false;
    }
    nUsers++;
    return true;
}

static void ReleaseModule(CPFltMod* pModule)
{
    std::lock_guard<std::mutex> lock(s_moduleLock);
    auto it = ModuleUsers().find(pModule);
    if (it == ModuleUsers().end())
        return;
    if (--it->second == 0) {
        // The entry goes before Exit is called, so whatever Exit answers, the next manager to take
        // the module runs Init again.
        ModuleUsers().erase(it);
        PlgGuardedCall(false, [&] { return pModule->Exit(); });
    }
}

CImageFilterPlgMgr::CImageFilterPlgMgr() : m_nEnumNext(0), m_nInitCount(0) {}

CImageFilterPlgMgr::~CImageFilterPlgMgr()
{
    EndManagerAll();
}

int CImageFilterPlgMgr::GetInitCount() { return m_nInitCount; }
void CImageFilterPlgMgr::IncrementInitCount() { m_nInitCount++; }
void CImageFilterPlgMgr::DecrementInitCount() { m_nInitCount--; }

BOOL CImageFilterPlgMgr::IsInitialized()
{
    return m_nInitCount > 0;
}

bool CImageFilterPlgMgr::InitManager()
{
    return CPlgMgr::InitManager(nullptr, nullptr, PLG_PREFIX_FILTER);
}

bool CImageFilterPlgMgr::RegisterPlugin(PLG_PLGTYPE type, CPBase* pObject,
                                        const PLG_CLIENTINFO* pClient, const char*)
{
    if (type != PLGTYPE_IMAGEFILTER || !pObject->IsKindOf(RUNTIME_CLASS(CPBase)))
        return false;
    CPFltMod* pModule = static_cast<CPFltMod*>(pObject);
    if (!AcquireModule(pModule, pClient))
        return false;
    // Filters whose information cannot be read cannot be found by kind.
    std::vector<Filter> found;
    // The filters are gathered in a local list first, so a module that fails half-way leaves
    // m_filters as it was. EnumInstance(1) gives the first filter and EnumInstance(0) the
    // following ones until null.
    bool bListed = PlgGuardedCall(false, [&] {
        for (CPFltBase* pFilter = pModule->EnumInstance(1); pFilter && (int)found.size() < kMaxFilters;
             pFilter = pModule->EnumInstance(0)) {
            Filter filter = {pFilter, {}};
            if (pFilter->GetFilterInfo(&filter.info))
                found.push_back(filter);
        }
        return true;
    });
    // The module was taken above but is not yet in m_modules, so UnRegisterPlugins would not let
    // it go; it has to be released here.
    if (!bListed) {
        ReleaseModule(pModule);
        return false;
    }
    m_filters.insert(m_filters.end(), found.begin(), found.end());
    m_modules.push_back(pModule);
    return true;
}

bool CImageFilterPlgMgr::UnRegisterPlugins()
{
    // The filter pointers come from the modules, so they are dropped before a release can end a
    // module.
    m_filters.clear();
    m_nEnumNext = 0;
    for (CPFltMod* pModule : m_modules)
        ReleaseModule(pModule);
    m_modules.clear();
    return true;
}

BOOL CImageFilterPlgMgr::IsValidFilterId(HPLGFILTER hFilter)
{
    return FilterOf(hFilter) != nullptr;
}

// A handle is the filter's own pointer. It is compared with the known ones and not followed, so a
// null or unknown handle is refused with ERROR_INVALID_HANDLE.
CPFltBase* CImageFilterPlgMgr::FilterOf(HPLGFILTER hFilter)
{
    if (hFilter) {
        for (const Filter& filter : m_filters) {
            if (filter.pFilter == hFilter)
                return filter.pFilter;
        }
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

HPLGFILTER CImageFilterPlgMgr::EnumFilter(PLGFLT_FILTERINFO* pInfo, UINT nKind, int nFirst)
{
    // The search position belongs to the manager, so searches for two kinds must not be
    // interleaved. With entries of kinds 1, 2, 1 and kind 1 asked for, the first call returns
    // entry 0 and the next one entry 2.
    size_t nStart = nFirst ? 0 : m_nEnumNext;
    for (size_t i = nStart; i < m_filters.size(); i++) {
        if (m_filters[i].info.dwKind == nKind) {
            m_nEnumNext = i + 1;
            if (pInfo)
                *pInfo = m_filters[i].info;
            return m_filters[i].pFilter;
        }
    }
    // Left at the end, so further calls with nFirst 0 keep failing until a search is started
    // again.
    m_nEnumNext = m_filters.size();
    SetLastError(nFirst ? ERROR_NOT_FOUND : ERROR_NO_MORE_ITEMS);
    return nullptr;
}

// Passes a call to the filter a handle names; an unknown handle answers
// failure (ERROR_INVALID_HANDLE) without calling any filter.
template <class R, class F>
static R Forward(CPFltBase* pFilter, R failure, F call)
{
    if (!pFilter)
        return failure;
    return PlgGuardedCall(failure, [&] { return call(pFilter); });
}

BOOL CImageFilterPlgMgr::GetFilterInfo(HPLGFILTER hFilter, PLGFLT_FILTERINFO* pInfo)
{
    return Forward(FilterOf(hFilter), FALSE, [&](CPFltBase* p) { return p->GetFilterInfo(pInfo); });
}

BOOL CImageFilterPlgMgr::QueryPane(HPLGFILTER hFilter, _tagFltPaneWndInfo* pPane)
{
    return Forward(FilterOf(hFilter), FALSE, [&](CPFltBase* p) { return p->QueryPane(pPane); });
}

HWND CImageFilterPlgMgr::CreatePane(HPLGFILTER hFilter, _tagFltPaneWndInfo* pPane)
{
    // The cast fixes the template's result type; a bare nullptr would make R the null pointer type
    // and not HWND.
    return Forward(FilterOf(hFilter), (HWND) nullptr, [&](CPFltBase* p) { return p->CreatePane(pPane); });
}

BOOL CImageFilterPlgMgr::DestroyPane(HPLGFILTER hFilter)
{
    return Forward(FilterOf(hFilter), FALSE, [&](CPFltBase* p) { return p->DestroyPane(); });
}

BOOL CImageFilterPlgMgr::SetFilterParams(HPLGFILTER hFilter, void* pParams)
{
    return Forward(FilterOf(hFilter), FALSE, [&](CPFltBase* p) { return p->SetFilterParams(pParams); });
}

DWORD CImageFilterPlgMgr::GetFilterParams(HPLGFILTER hFilter, void* pParams)
{
    // Failure is 0xFFFFFFFF here, so a caller has to compare with that value and not with 0.
    return Forward(FilterOf(hFilter), (DWORD)0xFFFFFFFF,
                   [&](CPFltBase* p) { return p->GetFilterParams(pParams); });
}

HBITMAP CImageFilterPlgMgr::ApplyFilter(HPLGFILTER hFilter, HBITMAP hImage, void* pParams,
                                        PLGPROGRESSPROC pfnProgress, LONG_PTR lUser)
{
    return Forward(FilterOf(hFilter), (HBITMAP) nullptr,
                   [&](CPFltBase* p) { return p->ApplyFilter(hImage, pParams, pfnProgress, lUser); });
}

void* CImageFilterPlgMgr::ApplyMovieFilter(HPLGFILTER hFilter, void* pMovie, const char* lpszPath,
                                           void* pParams, PLGPROGRESSPROC pfnProgress, LONG_PTR lUser)
{
    return Forward(FilterOf(hFilter), (void*)nullptr, [&](CPFltBase* p) {
        return p->ApplyMovieFilter(pMovie, lpszPath, pParams, pfnProgress, lUser);
    });
}
