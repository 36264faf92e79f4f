// The function plug-in contract: the records a function plug-in exchanges
// with CFunctionPlgMgr, and its base class CPFncBase, exported by plghub2.
// A function plug-in file ("FNP_*.kpl") exports GetInstance, which writes
// PLGTYPE_FUNCTION and returns its one CPFncBase object.
#ifndef PLGFNC_H
#define PLGFNC_H

#include "plgbase.h"

#ifdef PLGHUB2_BUILD
#define PLGHUB2_API __declspec(dllexport)
#else
#define PLGHUB2_API __declspec(dllimport)
#endif

// Menu groups of a command.
enum {
    PLGFNC_GROUP_NONE = 0,      // the launcher only
    PLGFNC_GROUP_ROTATE = 1,
    PLGFNC_GROUP_FILE = 2,
    PLGFNC_GROUP_EDIT = 3,
    PLGFNC_GROUP_PRINT = 4,
    PLGFNC_GROUP_CREATE = 5,
    PLGFNC_GROUP_HELP = 15,
};

// One command that a function plug-in offers. The plug-in owns the array
// and its texts until its next command list or its Exit.
struct PLGFNC_COMMANDINFO {
    int nIndex;                 // the plug-in's own index of the command
    int nCommandID;
    int nGroup;                 // PLGFNC_GROUP_*
    const char* lpszName;
    const char* lpszLongName;
    HINSTANCE hImageInst;       // module of the icon strip, null: built-in skin
    const char* lpszImageList;  // icon strip name, "KEMUIB_TOOLMENU"
    int nImageCx;
    int nImageIndex;
    DWORD dwReserved;
};

class CFunctionPlgMgr;

// The managers handed to a function plug-in's Init: only the second, the
// function plug-in manager itself, is set.
struct PLGFNC_CLIENTMGRPTR {
    void* pReserved1;
    CFunctionPlgMgr* pFunctionPlgMgr;
    void* pReserved2;
    void* pReserved3;
};

// Callbacks handed to a function plug-in's Init: both null.
struct PLGFNC_CLIENTFUNCPTR {
    void* pfnReserved1;
    void* pfnReserved2;
};

#ifndef _WIN64
static_assert(sizeof(PLGFNC_COMMANDINFO) == 40, "PLGFNC_COMMANDINFO");
static_assert(sizeof(PLGFNC_CLIENTMGRPTR) == 16, "PLGFNC_CLIENTMGRPTR");
static_assert(sizeof(PLGFNC_CLIENTFUNCPTR) == 8, "PLGFNC_CLIENTFUNCPTR");
#endif

// The base of function plug-in objects; every operation of the base
// answers false.
class PLGHUB2_API CPFncBase : public CPBase {
    DECLARE_DYNCREATE(CPFncBase)
public:
    virtual bool Init(const PLG_CLIENTINFO* pClient, const PLGFNC_CLIENTMGRPTR* pManagers,
                      const PLGFNC_CLIENTFUNCPTR* pFunctions);
    virtual bool Exit();
    virtual bool GetPluginInfo(PLG_PLGINFO* pInfo);
    virtual bool ShowPluginDialog(HWND hParent);
    virtual bool GetCommandInfoList(int* pnCount, PLGFNC_COMMANDINFO** ppList);
    // Runs the command of the plug-in's own index with the host window; the
    // paths stay the caller's.
    virtual bool ExecuteCommand(HWND hHost, int nIndex, int nFiles, const char** ppszPaths,
                                DWORD dwReserved);
};

#endif
