// Command targets and message maps.
//
// A class with DECLARE_MESSAGE_MAP() owns a table of entries, written between
// BEGIN_MESSAGE_MAP(class, base) and END_MESSAGE_MAP(). Each table names its
// base class's table through a function, so tables of classes in different
// modules chain to each other; a message or command is looked up from the
// most derived table towards CCmdTarget's. Every entry records which
// handler signature it calls (AfxSig), checked at compile time by the
// static_cast in its macro.
#ifndef CLASSLIB_CMDTARGET_H
#define CLASSLIB_CMDTARGET_H

#include <classlib/core.h>
#include <commctrl.h>

class CCmdTarget;
class CCmdUI;
class CWnd;
class CMenu;
class CDC;
class CScrollBar;

typedef void (CCmdTarget::*AFX_PMSG)();

// Whether an object pointer is null, also where the pointer is `this` of a
// member called through a null pointer (GetSafeHwnd and its kind), which
// the compiler would otherwise assume to be non-null.
template <class T> inline bool AfxIsNull(const T* p)
{
    const T* volatile q = p;
    return q == nullptr;
}

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;    // window message, WM_COMMAND or WM_NOTIFY (0xC000: registered)
    UINT nCode;       // control notification or command code
    UINT nID;         // first control id
    UINT nLastID;     // last control id of a range
    UINT_PTR nSig;    // AfxSig value, or the address of a registered message number
    AFX_PMSG pfn;     // the handler
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Extra data of a WM_NOTIFY routed as a command.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Filled by OnCmdMsg when a caller only asks whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

// Command codes of OnCmdMsg besides the control notifications.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
#define CN_EVENT ((UINT)(-2))

// Marks message handlers in class declarations.
#define afx_msg

// Messages that a parent hands back to the child they came from.
#define WM_REFLECT_BASE 0xBC00
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif
// Sent to a window when its modal loop is idle; wParam MSGF_DIALOGBOX,
// lParam the idle count. A nonzero answer asks for more idle calls.
#define WM_KICKIDLE 0x036A
// A registered message entry's marker in nMessage.
#define AFX_REGISTERED_MESSAGE 0xC000

enum AfxSig : UINT_PTR {
    AfxSig_end = 0,
    // commands and notifications (CCmdTarget handlers)
    AfxSigCmd_v,         // void ()
    AfxSigCmd_b,         // BOOL ()                        control reflect EX
    AfxSigCmd_w,         // void (UINT id)                 ranges
    AfxSigCmd_bw,        // BOOL (UINT id)                 ON_COMMAND_EX
    AfxSigCmdUI,         // void (CCmdUI*)
    AfxSigNotify_v,      // void (NMHDR*, LRESULT*)
    AfxSigNotify_b,      // BOOL (NMHDR*, LRESULT*)        notify reflect EX
    AfxSigNotify_w,      // void (UINT id, NMHDR*, LRESULT*)
    AfxSigNotify_bw,     // BOOL (UINT id, NMHDR*, LRESULT*)
    // window messages (CWnd handlers)
    AfxSig_lwl,          // LRESULT (WPARAM, LPARAM)
    AfxSig_vv,           // void ()
    AfxSig_bv,           // BOOL ()
    AfxSig_uv,           // UINT ()
    AfxSig_is,           // int (LPCREATESTRUCT)
    AfxSig_bs,           // BOOL (LPCREATESTRUCT)
    AfxSig_vwii,         // void (UINT, int, int)          WM_SIZE
    AfxSig_vii,          // void (int, int)                WM_MOVE
    AfxSig_bD,           // BOOL (CDC*)                    WM_ERASEBKGND
    AfxSig_vwww,         // void (UINT, UINT, UINT)        keys
    AfxSig_vwwW,         // void (UINT, UINT, CScrollBar*) scrolling
    AfxSig_vwp,          // void (UINT, CPoint)            mouse, non-client mouse
    AfxSig_bwsp,         // BOOL (UINT, short, CPoint)     WM_MOUSEWHEEL
    AfxSig_vt,           // void (UINT_PTR)                WM_TIMER
    AfxSig_vu,           // void (UINT)                    WM_TIMER, older form
    AfxSig_vbN,          // void (BOOL, NCCALCSIZE_PARAMS*)
    AfxSig_lp,           // LRESULT (CPoint)               WM_NCHITTEST
    AfxSig_up,           // UINT (CPoint)                  WM_NCHITTEST, older form
    AfxSig_bb,           // BOOL (BOOL)                    WM_NCACTIVATE
    AfxSig_vW,           // void (CWnd*)                   focus, capture
    AfxSig_bwl,          // BOOL (UINT, DWORD_PTR)         WM_DEVICECHANGE
    AfxSig_vwl,          // void (UINT, LPARAM)            WM_SYSCOMMAND, WM_PARENTNOTIFY
    AfxSig_vMMI,         // void (MINMAXINFO*)
    AfxSig_vWp,          // void (CWnd*, CPoint)           WM_CONTEXTMENU
    AfxSig_vwWb,         // void (UINT, CWnd*, BOOL)       WM_ACTIVATE
    AfxSig_vPOS,         // void (WINDOWPOS*)
    AfxSig_vb,           // void (BOOL)                    WM_ENABLE, WM_ENDSESSION, WM_EXITMENULOOP
    AfxSig_vHDROP,       // void (HDROP)
    AfxSig_vbw,          // void (BOOL, UINT)              WM_SHOWWINDOW
    AfxSig_bWww,         // BOOL (CWnd*, UINT, UINT)       WM_SETCURSOR
    AfxSig_iWww,         // int (CWnd*, UINT, UINT)        WM_MOUSEACTIVATE
    AfxSig_vwR,          // void (UINT, LPRECT)            WM_SIZING, WM_MOVING
    AfxSig_vs,           // void (LPCSTR)                  WM_WININICHANGE
    AfxSig_hDWw,         // HBRUSH (CDC*, CWnd*, UINT)     WM_CTLCOLOR
    AfxSig_bHELPINFO,    // BOOL (HELPINFO*)
    AfxSig_viDRAW,       // void (int, LPDRAWITEMSTRUCT)
    AfxSig_viMEASURE,    // void (int, LPMEASUREITEMSTRUCT)
    // reflected messages (handled by the child itself)
    AfxSig_hDw,          // HBRUSH (CDC*, UINT)            reflected WM_CTLCOLOR
    AfxSig_vDRAW,        // void (LPDRAWITEMSTRUCT)        reflected WM_DRAWITEM
    AfxSig_vMEASURE,     // void (LPMEASUREITEMSTRUCT)     reflected WM_MEASUREITEM
    AfxSig_vww,          // void (UINT, UINT)              reflected scrolling
};

#define DECLARE_MESSAGE_MAP() \
protected: \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    virtual const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() \
    { \
        typedef theClass ThisClass; \
        typedef baseClass TheBaseClass; \
        (void)sizeof(ThisClass); \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP() \
            { 0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0 } \
        }; \
        static const AFX_MSGMAP messageMap = { &TheBaseClass::GetThisMessageMap, &_messageEntries[0] }; \
        return &messageMap; \
    }

// Casts used by the entry macros: the static_cast checks the handler's
// signature against the class it is declared in.
#define AFX_CMD_CAST(sig, fn) ((AFX_PMSG)(static_cast<sig>(fn)))
#define AFX_WND_CAST(sig, fn) ((AFX_PMSG)(static_cast<sig>(fn)))

// Commands, command ranges, command updates.
#define ON_COMMAND(id, memberFxn) \
    { WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(id), AfxSigCmd_v, \
      AFX_CMD_CAST(void (CCmdTarget::*)(), &ThisClass::memberFxn) },
#define ON_COMMAND_EX(id, memberFxn) \
    { WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(id), AfxSigCmd_bw, \
      AFX_CMD_CAST(BOOL (CCmdTarget::*)(UINT), &ThisClass::memberFxn) },
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    { WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(idLast), AfxSigCmd_w, \
      AFX_CMD_CAST(void (CCmdTarget::*)(UINT), &ThisClass::memberFxn) },
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    { WM_COMMAND, (UINT)CN_UPDATE_COMMAND_UI, (WORD)(id), (WORD)(id), AfxSigCmdUI, \
      AFX_CMD_CAST(void (CCmdTarget::*)(CCmdUI*), &ThisClass::memberFxn) },
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
    { WM_COMMAND, (UINT)CN_UPDATE_COMMAND_UI, (WORD)(id), (WORD)(idLast), AfxSigCmdUI, \
      AFX_CMD_CAST(void (CCmdTarget::*)(CCmdUI*), &ThisClass::memberFxn) },

// Control notifications through WM_COMMAND.
#define ON_CONTROL(code, id, memberFxn) \
    { WM_COMMAND, (WORD)(code), (WORD)(id), (WORD)(id), AfxSigCmd_v, \
      AFX_CMD_CAST(void (CCmdTarget::*)(), &ThisClass::memberFxn) },
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn) \
    { WM_COMMAND, (WORD)(code), (WORD)(id), (WORD)(idLast), AfxSigCmd_w, \
      AFX_CMD_CAST(void (CCmdTarget::*)(UINT), &ThisClass::memberFxn) },
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)

// Notifications through WM_NOTIFY.
#define ON_NOTIFY(code, id, memberFxn) \
    { WM_NOTIFY, (WORD)(int)(code), (WORD)(id), (WORD)(id), AfxSigNotify_v, \
      AFX_CMD_CAST(void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn) },
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn) \
    { WM_NOTIFY, (WORD)(int)(code), (WORD)(id), (WORD)(idLast), AfxSigNotify_w, \
      AFX_CMD_CAST(void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn) },
#define ON_NOTIFY_EX(code, id, memberFxn) \
    { WM_NOTIFY, (WORD)(int)(code), (WORD)(id), (WORD)(id), AfxSigNotify_bw, \
      AFX_CMD_CAST(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn) },
#define ON_NOTIFY_EX_RANGE(code, id, idLast, memberFxn) \
    { WM_NOTIFY, (WORD)(int)(code), (WORD)(id), (WORD)(idLast), AfxSigNotify_bw, \
      AFX_CMD_CAST(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn) },

// Notifications a parent hands back to the control that sent them.
#define ON_CONTROL_REFLECT(code, memberFxn) \
    { WM_REFLECT_BASE + WM_COMMAND, (WORD)(code), 0, 0, AfxSigCmd_v, \
      AFX_CMD_CAST(void (CCmdTarget::*)(), &ThisClass::memberFxn) },
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
    { WM_REFLECT_BASE + WM_COMMAND, (WORD)(code), 0, 0, AfxSigCmd_b, \
      AFX_CMD_CAST(BOOL (CCmdTarget::*)(), &ThisClass::memberFxn) },
#define ON_NOTIFY_REFLECT(code, memberFxn) \
    { WM_REFLECT_BASE + WM_NOTIFY, (WORD)(int)(code), 0, 0, AfxSigNotify_v, \
      AFX_CMD_CAST(void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn) },
#define ON_NOTIFY_REFLECT_EX(code, memberFxn) \
    { WM_REFLECT_BASE + WM_NOTIFY, (WORD)(int)(code), 0, 0, AfxSigNotify_b, \
      AFX_CMD_CAST(BOOL (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn) },
#define ON_BN_CLICKED_REFLECT(memberFxn) ON_CONTROL_REFLECT(BN_CLICKED, memberFxn)
#define ON_EN_CHANGE_REFLECT(memberFxn) ON_CONTROL_REFLECT(EN_CHANGE, memberFxn)

// Updates a menu item, button or other interface element from a command
// update handler. Derived classes override the setters for their elements.
class CLASSLIB_API CCmdUI {
public:
    CCmdUI();
    virtual ~CCmdUI() {}

    UINT m_nID;
    UINT m_nIndex;
    CMenu* m_pMenu;        // the menu whose item this is, or null
    CMenu* m_pSubMenu;     // the popup this item opens, or null
    CWnd* m_pOther;        // the window this element is, or null
    UINT m_nIndexMax;
    BOOL m_bEnableChanged;
    BOOL m_bContinueRouting;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Routes the update request through pTarget; returns TRUE when a
    // handler took it. Without one, and with bDisableIfNoHandler, the
    // element is disabled.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);
};

class CLASSLIB_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() {}

    // Routes a command (nCode CN_COMMAND), a command update (CN_UPDATE_COMMAND_UI,
    // pExtra the CCmdUI), a control notification (nCode its code) or a
    // WM_NOTIFY (nCode MAKELONG(code, WM_NOTIFY), pExtra an AFX_NOTIFY) to
    // this object's message map. TRUE when a handler took it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // The first entry for a window message in the map chain, or null.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg,
                                                    UINT nCode, UINT nID);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    friend class CWnd;
};

#endif
