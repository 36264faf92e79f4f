// The panorama plug-in's windows: the two frames (auto panorama and free
// stitch), the album pane, the source and arrangement panes, the image
// strip, the two canvas kinds and the result panes that save.
#ifndef PANORAMA_PANORAMA_H
#define PANORAMA_PANORAMA_H

#include "stitchcanvas.h"
#include <classlib/arrays.h>
#include <kemuictl/buttons.h>
#include <kemuictl/combo.h>
#include <kemuictl/panes.h>
#include <kemuifrw/frame.h>
#include <kemuifrw/thumbpane.h>
#include <plgfnc.h>
#include <functional>
#include <vector>

class CPhotoEditor;
class CMediaImportPlgMgr;

#define WM_PANO_ADDSELECTED      (WM_USER + 1)
#define WM_PANO_CATALOGSELCHANGE (WM_USER + 2)
#define WM_PANO_IMAGESELCHANGE   (WM_USER + 3)

#define PANO_MODE_NORMAL 0
#define PANO_MODE_360    1

#define STITCH_MODE_PARALLEL    0
#define STITCH_MODE_CYLINDRICAL 1
#define STITCH_MODE_SPHERICAL   2
#define STITCH_MODE_PERSPECTIVE 3

#define PANO_SIZE_LARGE  1
#define PANO_SIZE_MEDIUM 2
#define PANO_SIZE_SMALL  3

HINSTANCE PanoramaInstance();
CString PanoText(UINT id);
// Pixel width of a text in the 12-pixel interface font.
int PanoGetTextWidth(const char* text);
// Every message box of the panorama; tests answer them through the hook
// (null: the real box).
typedef int (*PanoMessageBoxHook)(CWnd* owner, const char* text, UINT style);
void SetPanoMessageBox(PanoMessageBoxHook hook);
int PanoBox(CWnd* owner, const char* text, UINT style);
// Beep (when `beep`) and the glossary text in a message box.
int PanoMessage(CWnd* owner, UINT id, UINT style, BOOL beep);

// The panorama data the camera writes into a picture taken in its
// panorama mode; sequence and direction are -1 for any other picture.
struct PanoShotData {
    int sequence = -1;
    int direction = -1;
    double focalLength = 0;   // mm, 0 unknown
    double diagonal = 0;      // focal plane diagonal, 0 unknown
    CString cameraType;
};
BOOL PanoReadShotData(CMediaImportPlgMgr* mgr, void* image, PanoShotData* out);

// The bottom of a right-hand pane: the panel along the bottom with its push
// button (width 80, optional icon of KEMUIB_ICON12) and the large button in
// the bottom-right corner (width 140, icon of KEMUIB_ICON16).
void PanoCreateBottom(CWnd* pane, CKemPanel& panel, CKemPushButton& inPanel, UINT panelText, UINT panelId,
                      int panelIcon, CKemPushButton& corner, UINT cornerText, UINT cornerId, int cornerIcon);
// The three zoom buttons (Zoom Out, Zoom In, Fit to Window from `base` on)
// in the panel, with their tips.
void PanoCreateZoomButtons(CKemPanel& panel, CKemBitmapButton* buttons[3], int base, tagKemToolTipID* tips);
// The "Stitching mode :" label and its combo of the glossary texts at the
// top left of a pane.
void PanoCreateModeRow(CWnd* pane, CKemStatic& label, CKemComboBox& combo, int width,
                       std::initializer_list<UINT> items, int selected);
// The dropped file names in order (up to 260 characters each); finishes the drop.
void PanoDroppedFiles(HDROP drop, CStringArray& files);
// The clicks of buttons in a pane's panel reach the pane as commands
// (OnCmdMsg) rather than as WM_COMMAND: those of the ids given are sent
// on to the pane as WM_COMMAND. TRUE when the id is one of them.
BOOL PanoForwardPanelClick(CWnd* pane, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info,
                           std::initializer_list<UINT> ids);
// Lays out the bottom and, when given, the canvas filling the pane between
// the top row of controls and the bottom.
void PanoLayoutPane(int cx, int cy, CWnd* canvas, CWnd& corner, CKemPanel& panel, CWnd& inPanel);

// JPEG quality of the save dialog's compression choice (97, 91, 85).
int PanoQualityOfCompRatio(int ratio);
// The output-size factor of an image size (1.0, 0.7, 0.5; 0 for others).
double PanoSizeFactor(int size);
// Pixels of a rendered panorama that no picture covers (coverage 0 in the
// alpha byte) within `reach` pixels of a covered one take the nearest
// covered colour along their row, then along their column: the slivers that
// the scaling of a preview's places leaves at the edges. Wider empty parts
// stay as they are.
void PanoFillEmptyBorder(CSthImage* picture, int reach);
// Gives a free stitch component its picture's mapped file (the handles go
// with the component) and a new picture of that angle and full size, still
// to be loaded from the view.
void PanoSetMappedPicture(CSthImgComponent& c, HANDLE file, HANDLE mapping, BYTE* view, double angle,
                          CSthPoint fullSize);

class CLeftPane : public CKemThumbnailPaneWnd {
    DECLARE_DYNCREATE(CLeftPane)
public:
    CLeftPane();
    BOOL GetApplyButtonName(CString& name) const override;
    void EnableAdd(BOOL enable);
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// ---- Auto panorama ----------------------------------------------------------

struct PANOSTRIPITEM {
    char* path;
    HANDLE file;
    CSthImage* picture;
    int sequence;
    int direction;
    DWORD id;   // identifies the item after sorting (a counter, never repeated)
};

class CPanoImageStrip : public CKemCtrlWnd {
    DECLARE_DYNAMIC(CPanoImageStrip)
public:
    CPanoImageStrip();
    ~CPanoImageStrip() override;

    BOOL AddFiles(const CStringArray& files);
    BOOL AddPicture(const char* path, BITMAPINFOHEADER* header, void* bits, int sequence, int direction,
                    double angle);
    BOOL RemoveAt(int index);
    int GetCurSel() const { return m_nSelected; }
    int SetCurSel(int index);
    static int CompareItems(const PANOSTRIPITEM* a, const PANOSTRIPITEM* b);
    void UpdateScrollRange();
    void ScrollStrip(int bar, int code, int position);
    BOOL GetItemRect(RECT* out, int index, BOOL withMargin) const;
    BOOL EnsureVisible(int index, BOOL partialOk);
    void InvalidateItem(int index);

    int GetCount() const { return (int)m_items.size(); }
    const PANOSTRIPITEM* GetItem(int index) const { return m_items[index]; }
    // Height of the strip pictures when the strip has no window.
    int m_nHeadlessHeight;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    std::vector<PANOSTRIPITEM*> m_items;
    int m_nSelected;
    static DWORD s_nextId;
    void FreeItem(PANOSTRIPITEM* item);
    void Paint();
    void Select(int index);
    int StripHeight() const;
};

class CAutoStitchCanvas : public CStitchCanvas {
    DECLARE_DYNAMIC(CAutoStitchCanvas)
public:
    CAutoStitchCanvas();
    virtual void Stitch(int mode);
    BOOL AddStitchPicture(int index);
    // The shear that levels a ring from its first to its last position; 0
    // when both share x.
    static double RingSlope(CSthPoint first, CSthPoint last);
    BOOL Save(int size);
    // The save after the dialog: path, export format (from 0) and quality.
    BOOL SaveTo(int size, const char* path, int format, int quality);

    int m_nStitchMode;
    double m_dSlope;
    int m_bUnsaved;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CPanoSourcePane : public CKemPaneWnd {
    DECLARE_DYNAMIC(CPanoSourcePane)
public:
    CPanoSourcePane();
    CKemStatic m_wndModeLabel, m_wndInstruction;
    CKemComboBox m_wndMode;
    CPanoImageStrip m_wndStrip;
    CKemPanel m_wndPanel;
    CKemPushButton m_wndRemove, m_wndStitch;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// ---- Free stitch -------------------------------------------------------------

class CFreeStitchCanvas : public CStitchCanvas {
    DECLARE_DYNAMIC(CFreeStitchCanvas)
public:
    CFreeStitchCanvas();
    BOOL AddFiles(const CStringArray& files, int x, int y);
    BOOL RemoveSelected();
    void NormalizeLayout();
    void ReloadActive();
    void ResetForStitch();
    virtual void Stitch(int mode);
    BOOL Save(int size);
    BOOL SaveTo(int size, const char* path, int format, int quality);

    int m_nStitchMode;
    int m_bUnsaved;
    // The work files this canvas made (the frame removes them at its end).
    CStringArray m_arrMadeFiles;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    void PostNcDestroy() override;
    void NotifySelection();
};

class CStitchArrangePane : public CKemPaneWnd {
    DECLARE_DYNAMIC(CStitchArrangePane)
public:
    CStitchArrangePane();
    CKemStatic m_wndModeLabel;
    CKemComboBox m_wndMode;
    CFreeStitchCanvas* m_pCanvas;
    CKemPanel m_wndPanel;
    CKemBitmapButton m_wndZoomOut, m_wndZoomIn, m_wndFit;
    CKemPushButton m_wndRemove, m_wndStitch;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

protected:
    tagKemToolTipID m_tips[4];
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// ---- Result panes --------------------------------------------------------------

// The two result panes: size, background colour, the result canvas, zoom,
// Try again and Save. `base` is the first zoom button's id.
class CPanoResultPane : public CKemPaneWnd {
    DECLARE_DYNAMIC(CPanoResultPane)
public:
    explicit CPanoResultPane(int base);
    virtual CStitchCanvas* GetCanvas() = 0;
    virtual BOOL SaveCanvas(int size) = 0;
    CKemStatic m_wndSizeLabel, m_wndColorLabel;
    CKemComboBox m_wndSize;
    CKemColorCtrl m_wndColor;
    CKemPanel m_wndPanel;
    CKemBitmapButton m_wndZoomOut, m_wndZoomIn, m_wndFit;
    CKemPushButton m_wndTryAgain, m_wndSave;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    // The background colour chooser back to its first colour (black).
    void ResetColor();

protected:
    int m_nBase;
    tagKemToolTipID m_tips[4];
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CPanoSavePane : public CPanoResultPane {
    DECLARE_DYNAMIC(CPanoSavePane)
public:
    CPanoSavePane();
    CStitchCanvas* GetCanvas() override { return &m_wndCanvas; }
    BOOL SaveCanvas(int size) override { return m_wndCanvas.Save(size); }
    CAutoStitchCanvas m_wndCanvas;
};

class CStitchSavePane : public CPanoResultPane {
    DECLARE_DYNAMIC(CStitchSavePane)
public:
    CStitchSavePane();
    CStitchCanvas* GetCanvas() override { return m_pCanvas; }
    BOOL SaveCanvas(int size) override { return m_pCanvas && m_pCanvas->Save(size); }
    CFreeStitchCanvas* m_pCanvas;
};

// ---- Frames ----------------------------------------------------------------------

// What the two frames share: the splitter with the album pane and the right
// pane, the tool menu, the catalogue's Properties item, closing.
class CPanoFrameBase : public CKemFnpFrameWnd {
    DECLARE_DYNAMIC(CPanoFrameBase)
public:
    CPanoFrameBase();
    CLeftPane* GetLeftPane() const { return m_pLeftPane; }
    CRightPane* GetRightPane();
    // The result canvas's unsaved flag.
    virtual BOOL IsUnsaved() = 0;
    virtual CPanoResultPane* GetResultPane() = 0;
    // Asks about an unsaved result; TRUE when the frame may close.
    BOOL QueryClose();
    void UpdateMenu(int position, BOOL enable);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CKemFnpSplitterWnd m_wndSplitter;
    CLeftPane* m_pLeftPane;
    int m_nRightWidth;
    UINT m_nHelpTopic;
    UINT m_nWebCommand, m_nIndexCommand, m_nAboutCommand;
    virtual BOOL CreatePanes(CRightPane* right) = 0;
    // Creates the two panes in the right pane, the first one shown.
    BOOL CreateRightPanes(CRightPane* right, CKemPaneWnd* shown, CKemPaneWnd* hidden);
    virtual void BuildMenus() = 0;
    // The Help menu at a tool bar position: Index, the web site, About.
    void AppendHelpMenu(int position);
    virtual BOOL OnFrameCommand(UINT id) = 0;
    int OnCreateFrame();
    void OpenWebPage();
    // The album pane loses its hot item, and Add is enabled or not.
    void SetAlbumBusy(BOOL busy);
};

class CPanoFrame : public CPanoFrameBase {
    DECLARE_DYNCREATE(CPanoFrame)
public:
    CPanoFrame();
    CPanoSourcePane* m_pSourcePane;
    CPanoSavePane* m_pSavePane;
    BOOL IsUnsaved() override { return m_pSavePane && m_pSavePane->m_wndCanvas.m_bUnsaved; }
    CPanoResultPane* GetResultPane() override { return m_pSavePane; }
    void OnStitch();
    void OnTryAgain();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL CreatePanes(CRightPane* right) override;
    void BuildMenus() override;
    BOOL OnFrameCommand(UINT id) override;
};

class CStitchFrame : public CPanoFrameBase {
    DECLARE_DYNCREATE(CStitchFrame)
public:
    CStitchFrame();
    ~CStitchFrame() override;
    CStitchArrangePane* m_pArrangePane;
    CStitchSavePane* m_pSavePane;
    HINSTANCE m_hEditor;
    CPhotoEditor* m_pEditor;
    BOOL IsUnsaved() override
    {
        return m_pSavePane && m_pSavePane->m_pCanvas && m_pSavePane->m_pCanvas->m_bUnsaved;
    }
    CPanoResultPane* GetResultPane() override { return m_pSavePane; }
    CFreeStitchCanvas* GetArrangeCanvas() const { return m_pArrangePane ? m_pArrangePane->m_pCanvas : nullptr; }
    CFreeStitchCanvas* GetResultCanvas() const { return m_pSavePane ? m_pSavePane->m_pCanvas : nullptr; }
    void OnStitch();
    void OnTryAgain();
    void OnRotate(UINT id);
    void OnEdit();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CStringArray m_arrWorkFiles;   // collected from the arrangement canvas before it goes
    BOOL CreatePanes(CRightPane* right) override;
    void BuildMenus() override;
    BOOL OnFrameCommand(UINT id) override;
};

// ---- Plug-in object ------------------------------------------------------------

class CPanoramaFncPlugin : public CPFncBase {
public:
    CPanoramaFncPlugin();
    bool Init(const PLG_CLIENTINFO*, const PLGFNC_CLIENTMGRPTR*, const PLGFNC_CLIENTFUNCPTR*) override;
    bool Exit() override;
    bool GetPluginInfo(PLG_PLGINFO* info) override;
    bool ShowPluginDialog(HWND) override;
    bool GetCommandInfoList(int* count, PLGFNC_COMMANDINFO** list) override;
    bool ExecuteCommand(HWND host, int index, int argc, const char** argv, DWORD) override;

private:
    PLG_PLGINFO m_info;
    PLGFNC_COMMANDINFO* m_pList[2];
    PLGFNC_COMMANDINFO m_commands[2];
    CString m_strAuto, m_strFree;
};

#endif
