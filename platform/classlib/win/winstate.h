// Per-thread state of the window half: the handle maps that bind Win32
// handles to objects, the window being created, the message being handled.
#ifndef CLASSLIB_WIN_WINSTATE_H
#define CLASSLIB_WIN_WINSTATE_H

#include <classlib/window.h>
#include <unordered_map>
#include <vector>

struct AfxWinThreadState {
    // Objects bound for their lifetime (Attach, Create, Subclass).
    std::unordered_map<HWND, CWnd*> permanentWnd;
    std::unordered_map<HDC, CDC*> permanentDC;
    std::unordered_map<HGDIOBJ, CGdiObject*> permanentGdi;
    std::unordered_map<HMENU, CMenu*> permanentMenu;
    std::unordered_map<HIMAGELIST, CImageList*> permanentImageList;
    // Wrappers made by FromHandle; deleted when the thread goes idle.
    std::unordered_map<HWND, CWnd*> tempWnd;
    std::unordered_map<HDC, CDC*> tempDC;
    std::unordered_map<HGDIOBJ, CGdiObject*> tempGdi;
    std::unordered_map<HMENU, CMenu*> tempMenu;
    std::unordered_map<HIMAGELIST, CImageList*> tempImageList;
    int tempLock = 0;              // temporaries are kept while nonzero

    CWnd* pWndInit = nullptr;      // the object whose window is being created
    HHOOK hHookCbt = nullptr;
    MSG lastSentMsg = {};          // the message AfxWndProc is handling
    MSG msgCur = {};               // the message the modal loop pumped last

    CToolTipCtrl* pToolTip = nullptr;  // the tip control of EnableToolTips
    TOOLINFOA tiLast = {};             // its current tool
    BOOL bToolActive = FALSE;

    ~AfxWinThreadState();
};

AfxWinThreadState* AfxGetWinThreadState();

// Handle-map operations shared by windows, DCs, GDI objects, menus and
// image lists. make(h) builds a temporary wrapper; release(obj) clears
// the handle of a temporary wrapper before it is deleted.
template <class T, class H, class Make>
T* AfxMapFromHandle(std::unordered_map<H, T*>& perm, std::unordered_map<H, T*>& temp, H h, Make make)
{
    if (!h)
        return nullptr;
    auto it = perm.find(h);
    if (it != perm.end())
        return it->second;
    T*& t = temp[h];
    if (!t)
        t = make(h);
    return t;
}

template <class T, class H, class Release>
void AfxMapAttach(std::unordered_map<H, T*>& perm, std::unordered_map<H, T*>& temp, H h, T* obj,
                  Release release)
{
    auto t = temp.find(h);
    if (t != temp.end()) {
        release(t->second);
        delete t->second;
        temp.erase(t);
    }
    perm[h] = obj;
}

template <class T, class H>
void AfxMapDetach(std::unordered_map<H, T*>& perm, H h, T* obj)
{
    auto it = perm.find(h);
    if (it != perm.end() && it->second == obj)
        perm.erase(it);
}

template <class T, class H>
T* AfxMapPermanent(std::unordered_map<H, T*>& perm, H h)
{
    auto it = perm.find(h);
    return it == perm.end() ? nullptr : it->second;
}
void AfxDeleteTempObjects(AfxWinThreadState* pState);
void AfxHookWindowCreate(CWnd* pWnd);
BOOL AfxUnhookWindowCreate();
// Clears the thread's and the application's main window when it is this one.
void AfxOnMainWndDestroyed(CWnd* pWnd);
// Shows the error of an exception that reached a window procedure.
void AfxReportWndProcException(CException* e, UINT nMsg, HWND hWnd);
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// One message from the queue through the pre-translation walk and dispatch;
// FALSE on WM_QUIT.
BOOL AfxPumpMessage();
BOOL AfxIsIdleMessage(MSG* pMsg);
// A moveable copy of a global memory block, or null.
HGLOBAL AfxCopyGlobal(HGLOBAL hSrc);


// Pane objects a frame or splitter made, remembered with their windows so
// that the owner deletes exactly those that are still bound when it goes.
struct CCreatedPanes {
    std::vector<std::pair<HWND, CWnd*>> panes;
    void Add(CWnd* p) { panes.emplace_back(p->m_hWnd, p); }
    void DeleteLiving()
    {
        std::vector<std::pair<HWND, CWnd*>> v;
        v.swap(panes);
        for (auto& it : v)
            if (::IsWindow(it.first) && CWnd::FromHandlePermanent(it.first) == it.second)
                delete it.second;
    }
};

#endif
