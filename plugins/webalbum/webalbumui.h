// The HTML album's windows: the frame with its source, preview and
// settings panes, the layout canvas and its drop target, the Text,
// Comments, Save As and Background dialogs.
#ifndef WEBALBUM_WEBALBUMUI_H
#define WEBALBUM_WEBALBUMUI_H

#include "albumlayout.h"
#include "albummodel.h"

#include <classlib/oledd.h>
#include <kemuictl.h>
#include <kemuictl/albumtab.h>
#include <kemuictl/buttons.h>
#include <kemuictl/catalog.h>
#include <kemuictl/combo.h>
#include <kemuictl/ctrlwnd.h>
#include <kemuictl/dialog.h>
#include <kemuictl/edit.h>
#include <kemuictl/panes.h>
#include <kemuictl/slider.h>
#include <kemuifrw/foldertree.h>
#include <kemuifrw/fonts.h>
#include <kemuifrw/frame.h>
#include <kemuifrw/thumbpane.h>
#include <fnpalbumframe.h>
#include <fnprangeedit.h>
#include <materialui.h>
#include <tmplfile.h>

#include <vector>

class CMediaImportPlgMgr;
class CMediaExportPlgMgr;
class CKemProgressDlg;
class CPhotoEditor;
class CMainFrame;
class CWebAlbumSetView;

// Bitmap resources of the browser sheet drawn around each page.
#define IDB_WEBALBUM_SHEET_MIDDLE 2059
#define IDB_WEBALBUM_SHEET_RIGHT  2060
#define IDB_WEBALBUM_SHEET_LEFT   2061

#define WEBALBUM_HELP_TOPIC      1411
#define WEBALBUM_TEXT_HELP       1372
#define WEBALBUM_BACKGROUND_HELP 1375
#define WEBALBUM_COMMENT_HELP    1412
#define WEBALBUM_SAVE_HELP       1413

// The registered format of a cell dragged within the canvas.
#define WEBALBUM_CELL_FORMAT "LM40 FNP_WebAlbum"

// ---- plug-in services ------------------------------------------------------

HINSTANCE WebAlbumInstance();
CString WebAlbumText(UINT id);
CMediaImportPlgMgr* WebAlbumImportMgr();
CMediaExportPlgMgr* WebAlbumExportMgr();
// Every message of the HTML album goes through this; tests answer in place
// of the user.
typedef int (*WEBALBUMMESSAGEPROC)(CWnd* owner, const char* text, UINT style);
void SetWebAlbumMessageBox(WEBALBUMMESSAGEPROC proc);
int WebAlbumMessage(CWnd* owner, const char* text, UINT style);
inline int WebAlbumMessage(CWnd* owner, UINT textId, UINT style)
{
    return WebAlbumMessage(owner, WebAlbumText(textId), style);
}
// Opens a page with the program registered for it; tests record it.
typedef BOOL (*WEBALBUMOPENPROC)(const char* path, int show);
void SetWebAlbumOpener(WEBALBUMOPENPROC proc);
BOOL WebAlbumOpen(const char* path, int show);
// An empty dialog form whose controls are made in code.
const DLGTEMPLATE* WebAlbumDialogForm();

// ---- layout canvas ---------------------------------------------------------

class CWebAlbumCanvas;

class CWebAlbumDropTarget : public COleDropTarget {
public:
    explicit CWebAlbumDropTarget(CWebAlbumCanvas* canvas) : m_pCanvas(canvas) {}
    DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override;

protected:
    CWebAlbumCanvas* m_pCanvas;
};

class CWebAlbumCanvas : public CKemCtrlWnd, public CWebAlbumModel {
public:
    CWebAlbumCanvas();
    ~CWebAlbumCanvas() override;

    BOOL CreateCanvas(const RECT& rect, CWnd* parent, UINT id, DWORD style);
    // The Text dialog over `owner` for the title or the description; what
    // it gives back is shown at once.
    void EditText(BOOL title, CWnd* owner);

    // The model's hooks.
    void NotifySelection() override;
    void Refresh() override;
    void UpdateScrollRange() override;
    int Ask(UINT textId, UINT style) override;

    void SetViewMode(int mode);
    int GetShownPageCount() const { return ::GetShownPageCount(GetViewMode()); }
    // -1 outside every page, 0 on a page off its cells, 1 on a cell; the
    // page and the cell's position on it.
    int HitTest(int x, int y, int* page, int* cell, int* onTitle, int* onDescription);
    // Files dropped or added: one plan for the question and the filling.
    void AddFiles(const CStringArray& files, int target, BOOL onCell, CWnd* messageOwner);
    // The list index a drag carries when it is this canvas's own drag in
    // progress with a block of at least 4 bytes naming a cell; else -1.
    int ReadDraggedCell(COleDataObject* data);
    BOOL IsDraggingCell() const { return m_bDragging; }
    void BeginDragCell(int index);

    // The rendering, for tests and benchmarks.
    HBITMAP GetViewBitmap() const { return m_hView; }
    const RECT* GetSlots() const { return m_rcSlots; }
    const WEBALBUM_PAGE_LAYOUT& GetPageLayout() const { return m_layout; }
    const RECT& GetTitleRect() const { return m_rcTitle; }
    const RECT& GetDescriptionRect() const { return m_rcDescription; }
    // Renders one page picture (the template with its pictures and numbers),
    // NULL on failure; the caller deletes it.
    HBITMAP RenderPage(int page);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    HBITMAP m_hView;            // the last rendering, client size
    RECT m_rcSlots[4];          // the sheets drawn, client pixels
    SIZE m_sizeSheet;
    WEBALBUM_PAGE_LAYOUT m_layout;
    RECT m_rcTitle, m_rcDescription;    // page pixels
    COLORREF m_crFrame;
    CWebAlbumDropTarget* m_pDropTarget;
    COleDataSource* m_pDataSource;
    BOOL m_bDragging;
    int m_nDragIndex;

    HBITMAP RenderPageTemplate();
    SIZE MeasureText(const char* text, const LOGFONTA& font);
    void DrawText(HDC dc, const char* text, const LOGFONTA& font, COLORREF color, RECT* rect, int top);
    HBITMAP RenderPageBitmap(HBITMAP pageTemplate, int page);
    HBITMAP CreateSheetBitmap(int width, int height);
    BOOL DrawPage(HDC dc, HBITMAP pageTemplate, int page, const RECT& area, RECT* drawn);
    void RenderView();
    void PaintFrames(HDC dc);
    void DrawSelectionFrame(HDC dc, const RECT& frame);
    int FocusPage() const;
    CMainFrame* Frame() const;

    int OnCreate();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(CPoint point);
    void OnKeyDown(UINT key);
    void OnVScroll(UINT code);
};

// ---- panes -----------------------------------------------------------------

// A panel that hands the slider's WM_HSCROLL and its buttons' commands to
// the pane holding it.
class CWebAlbumPanel : public CKemPanel {
public:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Out of range when it loses the focus, the number is brought to the
// nearer end of the range; with free typing every digit may be typed.
class CRangeSpinEdit : public CFnpRangeSpinEdit {
public:
    CRangeSpinEdit() : CFnpRangeSpinEdit(0, 0), m_bFreeTyping(FALSE) {}
    void SetFreeTyping(BOOL free) { m_bFreeTyping = free; }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    BOOL m_bFreeTyping;
};

class CFontStyleComboBox : public CKemComboBox {
public:
    void Fill();
    int AddItem(const char* text, DWORD data);
    int GetStyle() const;
    // Selects the item carrying the style; -1 when none does.
    int SelectStyle(int style);
};

class CWebAlbumPreView : public CKemPaneWnd {
    DECLARE_DYNCREATE(CWebAlbumPreView)
public:
    CWebAlbumPreView();
    ~CWebAlbumPreView() override;
    CWebAlbumCanvas* GetCanvas() const { return m_pCanvas; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CWebAlbumPanel m_wndPanel;
    CKemSliderCtrl m_wndSlider;
    CKemPushButton m_wndRemove, m_wndAddPage;

protected:
    CWebAlbumCanvas* m_pCanvas;
    int OnCreate();
    void OnSize(int cx, int cy);
};

class CWebAlbumSetView : public CKemPaneWnd {
    DECLARE_DYNAMIC(CWebAlbumSetView)
public:
    CWebAlbumSetView();
    ~CWebAlbumSetView() override;
    void EnableCommentsButton(BOOL enable);
    void OnSave();
    // Writes the album into the folder under the progress dialog; the
    // changes count as saved only when it was written whole.
    BOOL SaveAlbumTo(const char* folder);
    void OnConfirm();
    void OnBackground();
    void OnComments();
    void OnEditText(BOOL title);
    const char* GetPreviewFolder() const { return m_szPreview; }
    static int SaveProgressProc(int step, int total, LONG_PTR pane);
    static HBITMAP LoadBackgroundMaterial(const char* path, BOOL* colour);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CKemStatic m_wndLabels[5];
    CRangeSpinEdit m_wndColumns, m_wndRows, m_wndImageWidth, m_wndImageHeight;
    CKemCheckButton m_wndShootingDate, m_wndComments;
    CKemPushButton m_wndSave, m_wndConfirm, m_wndTitle, m_wndDescription, m_wndBackground, m_wndCommentsButton;
    CKemGroupBox m_wndGroups[3];
    CKemComboBox m_wndSize;

protected:
    CKemProgressDlg* m_pProgress;
    char m_szPreview[261];
    CWebAlbumCanvas* Canvas() const;
    void DeletePreview();
    void CloseProgress();
    int ReadNumber(CWnd& edit, int* value);
    int OnCreate();
    void OnSize(int cx, int cy);
    void OnPaint();
    BOOL OnCommand(UINT id, UINT code);
};

class CAlbumView : public CKemThumbnailPaneWnd {
    DECLARE_DYNCREATE(CAlbumView)
public:
    BOOL GetApplyButtonName(CString& name) const override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnAdd();

protected:
    CWebAlbumPanel m_wndBottom;
    CKemPushButton m_wndAdd;
};

// The container of the splitter and the settings pane.
class CWebAlbumClientPane : public CFnpAlbumClientPane {};

class CMainFrame : public CKemFnpFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;
    CWebAlbumCanvas* GetCanvas();
    CWebAlbumSetView* GetSettingsView() { return &m_wndSet; }
    CAlbumView* GetAlbumView();
    void EnableImageCommands(BOOL enable);
    void EnablePropertiesCommand(BOOL enable);
    void UpdatePropertiesCommand(int selected, NMHDR* header);
    BOOL IsMenuEnabled(int item);
    // Adds files as the command gives them; FALSE when adding stopped.
    void AddCommandFiles(int count, const char** paths);
    void OnEdit();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    HMODULE m_hEditor;
    CPhotoEditor* m_pEditor;
    CWebAlbumClientPane* m_pPane;
    CKemFnpSplitterWnd m_wndSplitter;
    CWebAlbumSetView m_wndSet;
    int OnCreateFrame();
    BOOL CreateClient();
    void SetMenuEnabled(int item, BOOL enable);
};

// ---- dialogs ---------------------------------------------------------------

class CTextStyleDlg : public CKemDialog {
public:
    explicit CTextStyleDlg(CWnd* owner);
    ~CTextStyleDlg() override;
    void SetTextStyle(const CString& text, const LOGFONTA* style, COLORREF color);
    void GetTextStyle(CString& text, LOGFONTA* style, COLORREF* color) const;
    int GetSizeLevelValue() const { return m_nLevel; }
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CKemStatic m_wndLabels[5];
    CKemFontComboBox m_wndFace;
    CFontStyleComboBox m_wndStyle;
    CKemComboBox m_wndSize;
    CKemColorCtrl m_wndColor;
    CKemPushButton m_wndOK, m_wndCancel, m_wndHelp;
    CTextStyleEdit* m_pEdit;

protected:
    CString m_strText;
    COLORREF m_crColor;
    LOGFONTA m_font;
    int m_nLevel;
    int m_nPoints;
    void UpdatePreview();
};

class CCommentDlg : public CKemDialog {
public:
    explicit CCommentDlg(CWnd* owner);
    void SetText(const CString& text) { m_strText = text; }
    BOOL GetText(CString& text) const
    {
        text = m_strText;
        return TRUE;
    }
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CKemStatic m_wndLabel;
    CKemPushButton m_wndOK, m_wndCancel, m_wndHelp;
    CKemScrlEdit m_wndEdit;

protected:
    CString m_strText;
};

class CSaveAlbumDlg : public CKemDialog {
public:
    CSaveAlbumDlg(const char* name, CWnd* parent);
    // The folder the tree opens on (empty: its default).
    void SetStartFolder(const char* folder) { m_strFolder = folder ? folder : ""; }
    void GetAlbumPath(CString& path) const;
    static BOOL CheckName(CString& name, int* reason);
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The folder the tree shows, for tests.
    CKemFolderTree& GetFolderTree() { return m_wndTree; }
    CKemEdit& GetNameEdit() { return m_wndName; }

    CKemAlbumTabCtrl m_wndTab;
    CKemPushButton m_wndSave, m_wndCancel, m_wndHelp, m_wndNewFolder;
    CKemEdit m_wndName;
    CKemStatic m_wndLabel;
    CKemFolderTree m_wndTree;

protected:
    CString m_strName;
    CString m_strFolder;
    CWebAlbumPanel m_wndPanel;
};

// A catalogue that draws an item selected only while it is also the
// focused item.
class CFocusImgCatalogCtrl : public CKemImgCatalogCtrl {
protected:
    void DrawItem(CDC* pDC, tagKemICDrawItem* pDraw, const CPoint& ptScroll) override;
};

// The sample pictures of materials; an item's data is its index in the
// owner's list of samples.
class CMaterialCatalogCtrl : public CFocusImgCatalogCtrl {
public:
    explicit CMaterialCatalogCtrl(std::vector<HBITMAP>* samples) : m_pSamples(samples) {}

protected:
    std::vector<HBITMAP>* m_pSamples;
    int GetItemInfo(int index, tagKemICItem* item, tagKemICCItemInfo* info) override;
};

class CBackgroundPreview : public CMaterialPreviewCtrl {
public:
    BOOL SetMaterial(const MATERIAL_INFO* material, LPCSTR text) override;
    BOOL Draw(CDC* pDC) override;
};

class CMaterialSelectDlg : public CKemDialog {
public:
    explicit CMaterialSelectDlg(CWnd* owner);
    ~CMaterialSelectDlg() override;
    virtual void SetInitialMaterial(const char* path, int type);
    virtual BOOL GetSelectedMaterial(CString& path) const;
    virtual void CreateControls();
    virtual void GetTitle(CString& title) const;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // The reader that lists and reads the materials (the dialog's own
    // unless set before DoModal; not owned).
    void SetMaterialReader(CMaterialList* reader) { m_pReader = reader ? reader : &m_reader; }
    void AddType(UINT textId, int type);
    void FillCatalog();
    void UpdatePreview();
    void SelectInitial();
    int GetRecordCount() const { return (int)m_records.GetSize(); }
    const MATERIAL_INFO* GetRecord(int i) const;
    CMaterialCatalogCtrl& GetCatalog() { return m_wndCatalog; }
    CKemComboBox& GetTypeCombo() { return m_wndType; }

protected:
    CString m_strInitialPath;
    int m_nInitialType;
    CString m_strSelected;
    std::vector<int> m_types;
    CPtrArray m_records;
    std::vector<HBITMAP> m_samples;     // one per record; NULL where the sample did not load
    CMaterialList m_reader;
    CMaterialList* m_pReader;
    CKemComboBox m_wndType;
    CMaterialCatalogCtrl m_wndCatalog;
    CMaterialPreviewCtrl* m_pPreview;
    CKemPushButton m_wndOK, m_wndCancel, m_wndHelp;
    void FreeSamples();
};

class CBackgroundDlg : public CMaterialSelectDlg {
public:
    explicit CBackgroundDlg(CWnd* owner);
    ~CBackgroundDlg() override;
    void GetTitle(CString& title) const override;
    BOOL OnInitDialog() override;
};

#endif
