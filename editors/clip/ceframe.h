// The movie editor's main window: menus (Properties, Save, Movie, Filter,
// Help), the tool window with the view, the play buttons and Volume,
// opening a movie, the versions that movie filters make, saving as a
// ".mov" movie, the close question, and the filter panes in the right
// column.
#ifndef CLIP_CEFRAME_H
#define CLIP_CEFRAME_H

#include "ceview.h"
#include "versions.h"

#define ID_CE_CLOSE       ID_EDIT_CLOSE
#define ID_CE_PROPERTIES  ID_EDIT_PROPERTIES
#define ID_CE_SAVE        ID_EDIT_SAVE
#define ID_CE_SAVEAS      ID_EDIT_SAVEAS
#define ID_CE_HELP        ID_EDIT_HELP
#define ID_CE_WEBPAGE     ID_EDIT_WEBPAGE
#define ID_CE_ABOUT       ID_EDIT_ABOUT

// The frame was asked to open a picture.
#define CE_E_BITMAP 0xE0000011UL
// The media managers are not there.
#define CE_E_NOMANAGERS 0xE0002740UL

class CCEToolWnd : public CToolBarPane {
    DECLARE_DYNCREATE(CCEToolWnd)
public:
    explicit CCEToolWnd(HINSTANCE hResource = nullptr);
    ~CCEToolWnd() override;

    // The two size buttons, the five play buttons and Volume.
    void EnableAll(BOOL bEnable);
    void EnableUndo(BOOL bEnable) { EnablePush(ID_CE_UNDO, bEnable); }
    void EnableRedo(BOOL bEnable) { EnablePush(ID_CE_REDO, bEnable); }
    void ShowPlayButtons(BOOL bShow);
    void ShowVolumeButton(BOOL bShow);
    // In screen coordinates.
    RECT GetVolumeButtonRect();
    CKemBitmapButton* GetMemberButton(UINT command);
    // The push buttons and the play buttons and Volume.
    CWnd* FindButton(UINT command) override;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    int CreateButtons() override;
    void PlaceMembers();

    CKemBitmapButton m_members[6];
};

class CCEFrameWnd : public CEditFrameWnd, public CMovieVersionHost {
    DECLARE_DYNCREATE(CCEFrameWnd)
public:
    explicit CCEFrameWnd(HINSTANCE hResource = nullptr, int nMode = 0);
    ~CCEFrameWnd() override;

    BOOL OpenFile(const char* path) override;
    BOOL OpenWithBitmap(const char* path, HBITMAP hImage) override;

    // CMovieVersionHost: show another movie file; the Undo and Redo buttons.
    BOOL ReopenMovie(const char* path) override;
    void EnableUndo(BOOL enable) override;
    void EnableRedo(BOOL enable) override;

    CCEToolWnd* GetToolWnd() const { return m_pToolWnd; }
    CKemToolBar* GetMenuBar() { return GetToolBar(); }
    CCEEditView* GetView() const { return m_pView; }
    CCEEditHistory* GetHistory() const { return m_pHistory; }
    CMediaImportPlgMgr* GetImportManager() const { return m_pImport; }
    void* GetMovie() const { return m_hMovie; }
    const CString& GetPath() const { return m_strPath; }
    int GetMode() const { return m_nMode; }
    BOOL IsSaved() const { return m_bSaved; }

    void OnSave() override;
    void OnSaveAs() override;
    // Saves the current state into path (the save dialog's choice or the
    // file itself) and makes that file the new base.
    BOOL SaveInto(const CString& path);
    void OnFilterCommand(UINT command) override;
    void OnApplyFilter() override;
    void ClosePane() override;
    static DWORD HelpTopicOf(BOOL bPane, UINT kind);

    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Called when the frame is gone, for the editor object to forget it.
    static void (*s_pfnGone)(CCEFrameWnd* pFrame);

protected:
    int m_nMode;
    BOOL m_bSaved;
    BOOL m_bClosing;
    CPlgSupervisor* m_pSupervisor;
    CMediaImportPlgMgr* m_pImport;
    CCEToolWnd* m_pToolWnd;
    CCEEditView* m_pView;
    void* m_hMovie;
    CString m_strPath;
    CString m_strLent;          // the file opened (lent, in apply mode)
    CString m_strShown;         // the file the view shows
    CCEEditHistory* m_pHistory;
    BOOL m_bToolbox;            // the movie toolbox was started for this frame

    int OnCreateFrame() override;
    BOOL OnCloseQuery() override;
    void OnDestroyFrame() override;
    void OnFrameGone() override;
    // The filter pane's Save applies it too.
    BOOL OnEditCommand(UINT nID) override;
    void OnProperties() override;
    BOOL HasChanges() const override { return m_pHistory && m_pHistory->IsChanged(); }
    CWnd* GetEditView() const override { return m_pView; }
    DWORD EditorHelpTopic(BOOL bPane, UINT kind) const override { return HelpTopicOf(bPane, kind); }
    BOOL InitManagers();
    void EnableFileMenus();
    void DropPane();
    BOOL ApplyFrameByFrame(const char* destination);
};

#endif
