// The settings pane of the template modes: the templates of the mode's type
// and orientation as a catalogue of sample pictures, and the object
// commands (text, frame, stamp, background), each through its dialog and the
// template object manager. The modes derive their panes from it.
#ifndef HARDCOPY_TMPLSET_H
#define HARDCOPY_TMPLSET_H

#include <initializer_list>

#include "views.h"
#include "printctl.h"
#include "calendarobj.h"
#include <tmplfile.h>

class CTmplPrintMainFrame;
class CTmplPrintPageWnd;
class CTemplateObjMgr;
class CTemplateObj;

// Command and control ids of the template panes.
enum {
    IDC_TMPL_PORTRAIT = 101,
    IDC_TMPL_LANDSCAPE = 102,
    IDC_TMPL_COMBO = 121,
    IDC_TMPL_CATALOG = 122,
    IDC_TMPL_TEXT = 131,
    IDC_TMPL_FRAME = 132,
    IDC_TMPL_STAMP = 133,
    IDC_TMPL_BACKGROUND = 134,
};

// Posted to the view once after its creation.
#define WM_TMPL_FIRSTSHOW (WM_APP + 0x1400)

// The template type a listed template counts as: 11-15, 21, 22, 29, 30 and
// 60 stand for themselves, every other value for 255 (never listed).
int MapTemplateTypeCode(int type);

// The templates as sample pictures. An item's data is the index of its
// record in the view's template array.
class CTemplateCatalogCtrl : public CPrintCatalogCtrl {
public:
    CTemplateCatalogCtrl() : m_pTemplates(NULL) {}
    void SetTemplates(const CPtrArray* templates) { m_pTemplates = templates; }
    TEMPLATE_INFO* GetTemplateAt(int item);
    // Loads the record's sample into the item's place, then inserts.
    int InsertItem(int nIndex, tagKemICItem item, BOOL bRedraw) override;
    BOOL OnItemChosen(int index) override;
    // Focuses and selects the item (which chooses its template).
    void ChooseItem(int item);

protected:
    const CPtrArray* m_pTemplates;
};

class CTmplPrintSettingView : public CPrintSettingView {
    DECLARE_DYNCREATE(CTmplPrintSettingView)
public:
    CTmplPrintSettingView();
    ~CTmplPrintSettingView() override;

    virtual BOOL EditText(CTemplateObj* object);
    virtual BOOL EditStamp(CTemplateObj* object);
    virtual BOOL AddFrame();
    virtual BOOL EditBackground(CTemplateObj* object, BOOL screenMode);
    virtual void SetModified(BOOL modified);
    virtual void OnFirstShow() {}
    virtual BOOL LoadTemplates();
    virtual BOOL ReloadTemplates(BOOL keepHot);
    virtual int MapTemplateType(int type) { return MapTemplateTypeCode(type); }
    virtual BOOL ApplySettings();
    virtual BOOL IsScreenMode() { return m_bScreenMode; }
    virtual CTemplateObjMgr* GetManager();
    // The derived panes' controls, made before the template list is filled.
    virtual BOOL CreateModeControls() { return TRUE; }

    int GetOrientation() override { return m_nOrientation; }
    int GetTemplateType() const { return m_nTemplateType; }
    CTemplateCatalogCtrl& GetCatalog() { return m_wndCatalog; }
    const CPtrArray& GetTemplates() const { return m_templates; }
    CALENDAR_PAGE_SETTINGS* GetModeSettings() { return &m_modeSettings; }
    BOOL IsInitialized() const { return m_bInitialized; }
    CTmplPrintPageWnd* GetTmplPageWnd();

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    CPtrArray m_templates;
    CPtrArray m_retired;        // records the page may still show
    CTemplateList m_list;
    CTemplateCatalogCtrl m_wndCatalog;
    CKemComboBox m_wndCombo;
    int m_nOrientation;
    int m_nTemplateType;
    CALENDAR_PAGE_SETTINGS m_modeSettings;
    BYTE m_bInitialized;
    BYTE m_bScreenMode;
    // What the derived panes make with the helpers below.
    CKemGroupBox m_wndOrientationGroup;
    CKemRadioButton m_wndPortrait, m_wndLandscape;
    CKemStatic m_wndTemplatesLabel;
    CKemPushButton m_wndCommands[4];    // 131 to 134

    int OnCreateView() override;
    void OnOrientation(int orientation);
    void OnCommand(UINT id);
    // A message box with the view as parent and no caption of its own.
    int Message(UINT id, UINT style);
    CTmplPrintMainFrame* GetTmplFrame();
    // The orientation group with its radio buttons (landscape checked).
    void CreateOrientation();
    void CreateTemplatesLabel(const RECT& rect);
    BOOL CreateCatalog(int x, int y);
    void CreateCommand(UINT id, UINT text);
    void PlaceCommand(UINT id, int x, int y);
    // Icons of "KEMUIB_ICON24" beside the orientation buttons.
    void PaintOrientationIcons(HDC dc);
    void PaintIcon28(HDC dc, int index, int x, int y);
    // A pane's 28-pixel icon: its index, x, and how far above the client's
    // bottom its top is.
    struct PANEICON {
        int index, x, above;
    };
    // What a derived pane paints after WM_PAINT: the orientation icons when
    // asked, then the icons beside its commands.
    void PaintPaneIcons(BOOL orientation, std::initializer_list<PANEICON> icons);
    // The first selected page, or the first visible one.
    int TargetPage();
};

#endif
