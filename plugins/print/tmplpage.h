// The page window of the template modes: its cells are the photo areas of
// the chosen template and its pages are composed from template objects
// (background, photo areas, calendar, stamps, texts, in that order). It
// keeps the screen and printer transforms of the template page, selects
// objects with the mouse and moves or resizes stamps and texts by drag and
// drop. Also the operation view that makes it and the main frame base of
// the template modes, which asks before changes are discarded.
#ifndef HARDCOPY_TMPLPAGE_H
#define HARDCOPY_TMPLPAGE_H

#include "pagewnd.h"
#include "mainframe.h"
#include "tmplmgr.h"
#include "views.h"

class CTmplPrintPageWnd;
struct CALENDAR_PAGE_SETTINGS;

// Clipboard format of a stamp or text dragged inside its page window.
#define CF_NAME_TEMPLATEOBJ "LM40 FNP_Hardcopy TemplateObj"

// The data of an object drag: the token of the drag the window started
// (never an address); a drop takes only its own window's current token.
struct TEMPLATEOBJDRAG {
    DWORD dwToken;
};

class CTemplateObjDropSource : public COleDropSource {
public:
    SCODE GiveFeedback(DROPEFFECT effect) override;
    CFloatingObj* m_pObject = nullptr;
};

class CTemplateObjDropTarget : public CImageAreaDropTarget {
public:
    explicit CTemplateObjDropTarget(CTmplPrintPageWnd* owner);
    DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keys, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keys, CPoint point) override;
    void OnDragLeave(CWnd* wnd) override;
    BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
    // The feedback rectangle of a drag to (x, y) of the object: moved with
    // its drag offset or resized by its handle; FALSE when refused.
    BOOL FeedbackRect(CFloatingObj* object, int x, int y, RECT* rect);
    const RECT& GetLastRect() const { return m_rcLast; }

private:
    CTmplPrintPageWnd* m_pPage;
    RECT m_rcLast;
    // The object of this window's drag in progress, or NULL for other data.
    CFloatingObj* DraggedObject(COleDataObject* data);
};

class CTmplPrintPageWnd : public CPrintPageWnd {
public:
    explicit CTmplPrintPageWnd(BOOL multiPage);
    ~CTmplPrintPageWnd() override;

    int AddImage(const char* path, int cell, int page) override;
    int AddPage() override;
    BOOL FitPageCount() override;
    virtual BOOL SetTemplate(TEMPLATE_INFO* info);
    TEMPLATE_INFO* GetTemplate() const { return m_pTemplate; }
    BOOL SetPrinterCaps(const PRINTERCAPS* portrait, const PRINTERCAPS* landscape) override;
    BOOL SetOrientation(int orientation) override;
    int HitTestCell(int x, int y) override;
    BOOL GetCellRect(int cell, RECT* rect) override;
    BOOL LayoutCells() override;
    BOOL DrawPageContents(CDC* dc, int slot) override;
    BOOL PrintPageContents(CDC* dc, int page, const RECT& printable) override;
    BOOL IsPageEmpty(int page) override;
    BOOL RemoveSelection() override;
    BOOL RemovePage(int page) override;
    // `quiet`: no question about the user's background (empty pages).
    virtual BOOL RemovePage(int page, BOOL quiet);
    int RemoveEmptyPages() override;
    int GetCellsPerPage() override;
    int GetProgressTotal() override;

    virtual BOOL SetModeSettings(CALENDAR_PAGE_SETTINGS* settings);
    virtual CTemplateObjMgr* GetManager() { return m_pManager; }
    virtual double GetScreenScale() { return m_dScreenScale; }
    virtual double GetPrintScale() { return m_dPrintScale; }
    virtual POINT GetScreenOffset() { return m_ptScreenOffset; }
    POINT GetPrintOffset() const { return m_ptPrintOffset; }
    virtual void SetModified(BOOL modified) { m_bModified = (BYTE)!!modified; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual DROPEFFECT StartObjectDrag(CFloatingObj* object, int x, int y);

    // The top-left corner of the page's slot in the window ((0, 0) when the
    // page is not shown).
    POINT GetPageOrigin(int page);
    // A glossary question or message with the page window as owner.
    int Ask(UINT id, UINT style) { return AskUser(id, style); }
    // While this window drags an object: its token and the object.
    DWORD GetObjectDragToken() const { return m_dwObjectToken; }
    CFloatingObj* GetDraggedObject() const { return m_pDragObject; }
    static CLIPFORMAT GetTemplateObjFormat();
    CTemplateObjDropTarget* GetTemplateDropTarget() { return m_pObjectTarget; }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    CTemplateObjDropSource* m_pDropSource;
    CTemplateObjDropTarget* m_pObjectTarget;   // the drop target the base registers
    TEMPLATE_INFO* m_pTemplate;
    CTemplateObjMgr* m_pManager;
    CALENDAR_PAGE_SETTINGS* m_pModeSettings;
    double m_dScreenScale;
    POINT m_ptScreenOffset;
    double m_dPrintScale;
    POINT m_ptPrintOffset;
    BYTE m_bModified;
    DWORD m_dwObjectToken;
    CFloatingObj* m_pDragObject;

    void OnTemplateLButtonDown(UINT flags, CPoint point);
    void OnTemplateMouseMove(CPoint point);
    // A text or stamp under the point is edited through the setting view.
    void OnTemplateDoubleClick(CPoint point);
    // `dibBackground`: the background sends its picture as a DIB.
    BOOL DrawLayers(CDC* dc, double scale, POINT offset, int page, const RECT& printable, BOOL printing,
                    BOOL dibBackground = FALSE);
};

class CTmplPrintOperationView : public CPrintOperationView {
    DECLARE_DYNCREATE(CTmplPrintOperationView)
public:
    CTmplPrintOperationView();
    CTmplPrintOperationView(BOOL multiPage, BOOL fill);
    CPrintPageWnd* CreatePageWnd() override;
    virtual BOOL SetModeSettings(CALENDAR_PAGE_SETTINGS* settings);

protected:
    BYTE m_bMultiPage;
    BYTE m_bFill;
    int OnCreateView() override;
};

class CTmplPrintMainFrame : public CPrintMainFrame {
    DECLARE_DYNCREATE(CTmplPrintMainFrame)
public:
    virtual BOOL SetModeSettings(CALENDAR_PAGE_SETTINGS* settings);
    virtual void SetModified(BOOL modified);
    // Whether closing may go on: asks when the page was modified.
    virtual BOOL ConfirmClose();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CTmplPrintPageWnd* GetTmplPageWnd();
};

#endif
