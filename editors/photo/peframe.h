// The picture editor's main window: menus (Properties, Save, Image,
// Filter, Help), the tool window with the view and its buttons, opening,
// saving, the close question, shortcuts, help, and the filter host (the
// Image and Filter menus open a filter's pane in the right column).
#ifndef PHOTO_PEFRAME_H
#define PHOTO_PEFRAME_H

#include <editframe.h>
#include "editview.h"
#include "history.h"
#include "imagefile.h"

#define ID_PE_CLOSE        ID_EDIT_CLOSE
#define ID_PE_PROPERTIES   ID_EDIT_PROPERTIES
#define ID_PE_SAVE         ID_EDIT_SAVE
#define ID_PE_SAVEAS       ID_EDIT_SAVEAS
#define ID_PE_HELP         ID_EDIT_HELP
#define ID_PE_WEBPAGE      ID_EDIT_WEBPAGE
#define ID_PE_ABOUT        ID_EDIT_ABOUT
#define WM_PE_PRINTWARNING 0x9400

class CPEToolWnd : public CToolBarPane {
    DECLARE_DYNCREATE(CPEToolWnd)
public:
    explicit CPEToolWnd(HINSTANCE hResource = nullptr) : CToolBarPane(hResource) {}

    void EnableViewButtons(BOOL bEnable);
    void EnableUndo(BOOL bEnable) { EnablePush(ID_PE_UNDO, bEnable); }
    void EnableRedo(BOOL bEnable) { EnablePush(ID_PE_REDO, bEnable); }
    void EnableCut(BOOL bEnable) { EnablePush(ID_PE_CUT, bEnable); }
    void EnableCopy(BOOL bEnable) { EnablePush(ID_PE_COPY, bEnable); }
    void EnablePaste(BOOL bEnable) { EnablePush(ID_PE_PASTE, bEnable); }
    BOOL CheckToolMode(DWORD mode);

private:
    int CreateButtons() override;
};

class CPEFrameWnd : public CEditFrameWnd {
    DECLARE_DYNCREATE(CPEFrameWnd)
public:
    explicit CPEFrameWnd(HINSTANCE hResource = nullptr, int nMode = 0);
    ~CPEFrameWnd() override;

    BOOL OpenFile(const char* path, bool bEnhance);
    BOOL OpenWithBitmap(const char* path, HBITMAP hImage) override;
    void UpdateCaption(float zoom);
    void CloseEditor();

    CPEToolWnd* GetToolWnd() const { return m_pToolWnd; }
    CPEEditView* GetView() const { return m_pView; }
    CEditHistory* GetHistory() { return &m_history; }
    CEditImageFile* GetFile() const { return m_pFile; }
    int GetMode() const { return m_nMode; }
    BOOL IsSaved() const { return m_bSaved; }

    // Filter host.
    void OnFilterCommand(UINT command) override;
    void OnApplyFilter() override;
    void OnApplyTextFilter();
    void ClosePane() override;
    // The help topic for a filter kind (1601 without a pane).
    static DWORD HelpTopicOf(BOOL bPane, UINT kind);

    void OnSave() override;
    void OnSaveAs() override;

    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    // The editor's keys reach it whatever control of the frame has the
    // focus (a tool-bar button after a click), but for edit boxes.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Called when the frame is gone, for the editor object to forget it.
    static void (*s_pfnGone)(CPEFrameWnd* pFrame);

protected:
    int m_nMode;
    BOOL m_bClosing;
    BOOL m_bSaved;
    CPEToolWnd* m_pToolWnd;
    CPEEditView* m_pView;
    CEditImageFile* m_pFile;
    CEditHistory m_history;

    int OnCreateFrame() override;
    BOOL OnCloseQuery() override;
    void OnDestroyFrame() override;
    void OnFrameGone() override;
    // The text filter's Apply too.
    BOOL OnEditCommand(UINT nID) override;
    void OnCloseCommand() override { CloseEditor(); }
    void OnProperties() override;
    BOOL HasChanges() const override { return m_history.IsChanged(); }
    CWnd* GetEditView() const override { return m_pView; }
    DWORD EditorHelpTopic(BOOL bPane, UINT kind) const override { return HelpTopicOf(bPane, kind); }
    BOOL OnKeyDown(UINT key);
    void ShowPrintWarning();
    void EnableMenus();
    void FillPaneRecord(_tagFltPaneWndInfo* record);
    HBITMAP CurrentSection(DIBSECTION* ds);
};

#endif
