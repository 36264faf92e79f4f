// The function plug-in manager and the image filter manager of plghub2.
//
// The program creates one CFunctionPlgMgr, loads the "FNP_" plug-ins with
// InitManager and hands it to the launcher, which ends and deletes it.
// Every user of filters creates its own CImageFilterPlgMgr, calls
// InitManager, finds filters by kind with EnumFilter and deletes the
// manager when done; managers may live side by side, and a filter module
// is initialised once however many managers hold it.
#ifndef PLGHUB2_H
#define PLGHUB2_H

#include <vector>
#include "plghub1.h"
#include "plgfnc.h"
#include "plgflt.h"

#define PLG_PREFIX_FUNCTION "FNP_"
#define PLG_PREFIX_FILTER   "IFP_"

class PLGHUB2_API CFunctionPlgMgr : public CPlgMgr {
    DECLARE_DYNCREATE(CFunctionPlgMgr)
public:
    CFunctionPlgMgr();
    ~CFunctionPlgMgr() override;

    // Loads the function plug-ins with the prefix and hands each the two
    // records; a null manager record gives {null, this, null, null}.
    virtual bool InitManager(const PLGFNC_CLIENTMGRPTR* pManagers,
                             const PLGFNC_CLIENTFUNCPTR* pFunctions, const char* lpszPrefix);
    // The settings dialog of plug-in nPlugin.
    virtual bool ShowPluginDialog(int nPlugin, HWND hParent);
    // The commands of all plug-ins, in load order and, within a plug-in, in
    // the order of its list.
    virtual int GetCommandCount();
    // Copies command nCommand and the information of its plug-in; either
    // record may be null.
    virtual bool GetCommandInfo(int nCommand, PLGFNC_COMMANDINFO* pCommand, PLG_PLGINFO* pInfo);
    // Runs command nCommand through its plug-in's ExecuteCommand with the
    // plug-in's own index. Answers whether the command was run; bResult
    // gets the plug-in's answer. The paths stay the caller's.
    virtual bool InvokeCommand(int nCommand, HWND hHost, int nFiles, const char** ppszPaths,
                               bool& bResult);
    // Asks every plug-in for its command list again.
    virtual bool UpdateCommandInfoList();

protected:
    virtual bool RegisterPluginCore(CPFncBase* pPlugin, const PLG_CLIENTINFO* pClient);
    virtual CPFncBase* GetPluginInst(int nPlugin);
    virtual bool SetCommandInfoList();
    virtual int GetPluginCount();
    virtual bool GetPluginInfo(int nPlugin, PLG_PLGINFO* pInfo);

    bool InitManagerAfter(void* pFirst, void* pSecond) override;
    bool RegisterPlugin(PLG_PLGTYPE type, CPBase* pPlugin,
                        const PLG_CLIENTINFO* pClient, const char* lpszPath) override;
    bool UnRegisterPlugins() override;
    int GetInitCount() override;
    void IncrementInitCount() override;
    void DecrementInitCount() override;

private:
    struct Command {
        PLGFNC_COMMANDINFO info;
        int nPlugin;
    };
    PLGFNC_CLIENTMGRPTR m_managers;
    PLGFNC_CLIENTFUNCPTR m_functions;
    std::vector<CPFncBase*> m_plugins;
    std::vector<PLG_PLGINFO> m_infos;
    std::vector<Command> m_commands;
    int m_nInitCount;
};

// A filter as the filter manager hands it out: valid while the manager
// that gave it is initialised.
typedef void* HPLGFILTER;

class PLGHUB2_API CImageFilterPlgMgr : public CPlgMgr {
    DECLARE_DYNCREATE(CImageFilterPlgMgr)
public:
    CImageFilterPlgMgr();
    ~CImageFilterPlgMgr() override;

protected:
    virtual BOOL IsInitialized();
    virtual BOOL IsValidFilterId(HPLGFILTER hFilter);

public:
    // Loads the filter plug-ins; false when the manager cannot work.
    virtual bool InitManager();
    // The first filter of the kind (nFirst 1), or the next one after the
    // last found (nFirst 0); fills pInfo when given. Null with
    // ERROR_NOT_FOUND, or ERROR_NO_MORE_ITEMS when going on found no more.
    virtual HPLGFILTER EnumFilter(PLGFLT_FILTERINFO* pInfo, UINT nKind, int nFirst);
    // The operations below pass the call to the filter's operation of the
    // same name and answer its result with its last-error code; an unknown
    // filter answers failure with ERROR_INVALID_HANDLE.
    virtual BOOL GetFilterInfo(HPLGFILTER hFilter, PLGFLT_FILTERINFO* pInfo);
    virtual BOOL QueryPane(HPLGFILTER hFilter, _tagFltPaneWndInfo* pPane);
    virtual HWND CreatePane(HPLGFILTER hFilter, _tagFltPaneWndInfo* pPane);
    virtual BOOL DestroyPane(HPLGFILTER hFilter);
    virtual BOOL SetFilterParams(HPLGFILTER hFilter, void* pParams);
    virtual DWORD GetFilterParams(HPLGFILTER hFilter, void* pParams);
    // The picture changed in place, or a new DIB section that the caller
    // owns (the given one is then still the caller's to delete).
    virtual HBITMAP ApplyFilter(HPLGFILTER hFilter, HBITMAP hImage, void* pParams,
                                PLGPROGRESSPROC pfnProgress, LONG_PTR lUser);
    virtual void* ApplyMovieFilter(HPLGFILTER hFilter, void* pMovie, const char* lpszPath,
                                   void* pParams, PLGPROGRESSPROC pfnProgress, LONG_PTR lUser);

protected:
    bool RegisterPlugin(PLG_PLGTYPE type, CPBase* pPlugin,
                        const PLG_CLIENTINFO* pClient, const char* lpszPath) override;
    bool UnRegisterPlugins() override;
    int GetInitCount() override;
    void IncrementInitCount() override;
    void DecrementInitCount() override;

private:
    struct Filter {
        CPFltBase* pFilter;
        PLGFLT_FILTERINFO info;
    };
    CPFltBase* FilterOf(HPLGFILTER hFilter);

    std::vector<CPFltMod*> m_modules;
    std::vector<Filter> m_filters;
    size_t m_nEnumNext;         // where EnumFilter with 0 goes on
    int m_nInitCount;
};

#endif
