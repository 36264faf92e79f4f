// IFP_Basic: the general filters. The module object CIFPMBasic makes the
// shared CQTEffects and the filters in a fixed order (the list index is
// the filter's place in that order) on Init and deletes them on Exit.
#ifndef IFP_BASIC_H
#define IFP_BASIC_H

#include <fltpane.h>
#include <fltctrls.h>
#include <fltpixels.h>
#include <qteffects.h>
#include <fltmodule.h>
#include <kemuictl/buttons.h>
#include <kemuictl/combo.h>
#include <kemuifrw/fonts.h>
#include <picturesave.h>

// A black label of the panes.
BOOL CreateLabel(CKemStatic& label, UINT text, const RECT& rc, CWnd* parent, DWORD style = SS_LEFT);
// The column of push buttons of Flip and Rotate in the pane's content
// area: glossary texts, from 38 below its top, 48 apart; FALSE when one
// cannot be made.
BOOL CreateButtonColumn(CKemPushButton* buttons, const UINT* texts, const UINT* ids, int count, CWnd* parent,
                        const RECT& content);

// ---------------------------------------------------------------------------
// Geometry filters

class CIFPRotate : public CIFPViewPane {
public:
    CIFPRotate(HINSTANCE hResource, CQTEffects* pEffects);
    ~CIFPRotate() override;
    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    BOOL SetFilterParams(void* block) override;
    DWORD GetFilterParams(void* block) override;
    HBITMAP ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    void* ApplyMovieFilter(void* movie, const char* path, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    BOOL IsParamChanged() override { return m_nAngle != 0; }
    void OnApply(BOOL) override;
    void DoPaint(CDC* dc) override;
    // The pane's buttons: turn the preview by a step, clockwise.
    void OnRotate(int step);
    int GetPendingAngle() const { return m_nAngle; }

protected:
    CQTEffects* m_pEffects;
    CKemPushButton m_buttons[3];    // 90, 270, 180
    int m_nAngle;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    BOOL OnCommand(UINT id, UINT code, HWND control) override;
};

class CIFPResize : public CIFPPaneWnd {
public:
    CIFPResize(HINSTANCE hResource, CQTEffects* pEffects);
    ~CIFPResize() override;
    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    BOOL SetFilterParams(void* block) override;
    DWORD GetFilterParams(void* block) override;
    HBITMAP ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    BOOL IsParamChanged() override;
    LRESULT OnUpdate(WPARAM, LPARAM lParam) override;
    void DoPaint(CDC* dc) override;

    // The new size that the pane's edits give (pixels, or percent of the
    // original size), clamped to the edits' ranges.
    SIZE PaneSize();
    // Scales a picture by nearest neighbour; NULL with a last error.
    static HBITMAP Resize(HBITMAP hImage, LONG width, LONG height);

protected:
    CQTEffects* m_pEffects;
    CKemGroupBox m_groups[2];
    CKemStatic m_labels[7];
    CIFPSpinEdit m_width, m_height;
    CKemComboBox m_unit;
    CKemCheckButton m_keep;
    LONG m_nOrgWidth, m_nOrgHeight;
    float m_fAspect;
    BOOL m_bReentry;
    BOOL m_bControls;

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    BOOL OnCommand(UINT id, UINT code, HWND control) override;
    BOOL CreateControlClass();
    void DestroyControlClass();
    void OnChangeNewSize(bool width);
    void OnMaintainAspectRatio();
    void OnUnitSelChange();
    void ResetEdits();
    void ShowOriginalSize();
    bool Percent();
};

class CIFPFlip : public CIFPViewPane {
public:
    explicit CIFPFlip(HINSTANCE hResource);
    ~CIFPFlip() override;
    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    BOOL SetFilterParams(void* block) override;
    DWORD GetFilterParams(void* block) override;
    HBITMAP ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    BOOL IsParamChanged() override { return m_bVertical || m_bHorizontal; }
    void OnApply(BOOL) override;
    void DoPaint(CDC* dc) override;
    void OnFlip(bool vertical);
    BOOL GetVertical() const { return m_bVertical; }
    BOOL GetHorizontal() const { return m_bHorizontal; }

protected:
    CKemPushButton m_buttons[2];
    DWORD m_bVertical, m_bHorizontal;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    BOOL OnCommand(UINT id, UINT code, HWND control) override;
};

class CIFPCrop : public CIFPViewPane {
public:
    explicit CIFPCrop(HINSTANCE hResource);
    ~CIFPCrop() override;
    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    BOOL SetFilterParams(void*) override { return FALSE; }
    DWORD GetFilterParams(void*) override { return 0; }
    HBITMAP ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    BOOL IsParamChanged() override;
    void DoPaint(CDC* dc) override;
    LRESULT OnViewUpdate(WPARAM, LPARAM lParam) override;
    LRESULT OnViewSelectRegion(WPARAM w, LPARAM l) override { return OnViewUpdate(w, l); }
    virtual void OnViewMouseMove(UINT flags, CPoint pt);
    virtual void OnViewLButtonDown(UINT flags, CPoint pt);
    virtual void OnViewLButtonUp(UINT flags, CPoint pt);
    virtual void OnViewChangeFrame(const RECT* rects);
    virtual void OnViewChangeZoom(float zoom);
    virtual LRESULT OnViewChangeMode(int mode);
    static void CALLBACK EditViewPaintHook(CDC* dc, int state, RECT frame, RECT visible, LONG_PTR value);

    // Hit code of a point (zoomed coordinates) against the crop frame.
    int HitTest(CPoint pt) const;
    const CRect& CropRect() const { return m_rcCrop; }
    const CRect& CropFrame() const { return m_rcFrame; }
    void SetCropRect(const RECT& rc);
    BOOL IsAreaMode() const { return m_bAreaMode; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CIFPSpinEdit m_width, m_height;
    CKemCheckButton m_keepArea, m_keepSize;
    CKemRadioButton m_area, m_size;
    CKemStatic m_pixels;
    CPoint m_ptStart;
    int m_nHit;
    CRect m_rcCrop;                 // picture pixels
    CRect m_rcFrame;                // zoomed
    CRect m_rcWork;                 // zoomed, while dragging
    CRect m_rcOutline;              // view client, last drawn
    float m_fZoom;
    RECT m_frameRecord[3];
    BOOL m_bToolActive;
    BOOL m_bAreaMode;
    float m_fAspect;
    BOOL m_bWidthFocus, m_bHeightFocus;
    HBITMAP m_hCapture;
    BOOL m_bGuard;
    BOOL m_bKeepArea, m_bKeepSize;
    int m_nDrag;                    // 0 idle, 1 creating, 2 moving, 3 handle
    BOOL m_bControls;

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    BOOL OnCommand(UINT id, UINT code, HWND control) override;
    BOOL UpdateCaptureImage(const _tagFltImageInfo* info);
    void DefaultRectangle();
    void ShowSize(LONG w, LONG h);
    // The view's picture is drawn when its background is erased: a changed
    // crop frame needs it; while dragging, the outline draws and erases
    // itself (XOR) and the view is only repainted.
    void RepaintView(bool erase = true);
    void RepaintThumb();
    CRect ActualToView(const RECT& rc) const;
    CRect ViewToActual(const RECT& rc) const;
    CPoint ViewToDraw(CPoint pt) const;
    CRect ViewToDraw(const RECT& rc) const;
    CPoint DrawToView(CPoint pt) const;
    const RECT& DisplayFrame() const { return m_frameRecord[0]; }
    const RECT& VisiblePart() const { return m_frameRecord[1]; }
    void SelectMouseCursorOnView(int hit);
    void OnViewMouseMoveForCreateFrame(CPoint pt);
    void OnViewMouseMoveForDragFrame(CPoint pt);
    void OnViewMouseMoveForDragHandle(CPoint pt);
    void AdjustCropFrame();
    void AdjustCropFrameToAspect();
    void UpdateCropFrameBySize();
    void OnChangeNewSize(bool width);
    void OnSelectArea();
    void OnSelectSize();
    void SetMode(BOOL area);
};

// ---------------------------------------------------------------------------
// Colour filters on the zoomable preview

class CIFPBrightness : public CIFPScrollViewPane {
public:
    CIFPBrightness(HINSTANCE hResource, CQTEffects* pEffects);
    ~CIFPBrightness() override;
    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    BOOL SetFilterParams(void* block) override;
    DWORD GetFilterParams(void* block) override;
    HBITMAP ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    BOOL IsParamChanged() override;
    void OnApply(BOOL bWaitCursor) override;

protected:
    CQTEffects* m_pEffects;
    CIFPSliderEdit m_sliders[2];
    CKemStatic m_labels[2];
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
};

class CIFPGamma : public CIFPScrollViewPane {
public:
    explicit CIFPGamma(HINSTANCE hResource);
    ~CIFPGamma() override;
    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    BOOL SetFilterParams(void* block) override;
    DWORD GetFilterParams(void* block) override;
    HBITMAP ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    BOOL IsParamChanged() override;
    void OnApply(BOOL bWaitCursor) override;

protected:
    CIFPLogSliderEdit m_slider;
    CKemStatic m_label;
    float m_fValue;                 // the value shown, kept while no pane exists
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnHScroll(UINT code, int pos, HWND control) override;
};

class CIFPColorBalance : public CIFPScrollViewPane {
public:
    CIFPColorBalance(HINSTANCE hResource, CQTEffects* pEffects);
    ~CIFPColorBalance() override;
    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    BOOL SetFilterParams(void* block) override;
    DWORD GetFilterParams(void* block) override;
    HBITMAP ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    BOOL IsParamChanged() override;
    void OnApply(BOOL bWaitCursor) override;
    static double NormalizeCoef(int v) { return FltNormalizeCoef(v); }
    static int ApplyColorBalance(HBITMAP hDest, HBITMAP hSource, double r, double g, double b);

protected:
    CQTEffects* m_pEffects;
    CIFPSliderEdit m_sliders[3];
    CKemStatic m_labels[3];
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
};

// Monochrome and sepia: no settings, a picture in place or a movie through
// an effect track.
class CIFPToneFilter : public CIFPScrollViewPane {
public:
    CIFPToneFilter(HINSTANCE hResource, CQTEffects* pEffects, bool sepia);
    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    HBITMAP ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    void* ApplyMovieFilter(void* movie, const char* path, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    BOOL IsParamChanged() override { return TRUE; }
    void OnApply(BOOL bWaitCursor) override;

protected:
    CQTEffects* m_pEffects;
    bool m_bSepia;
};

class CIFPGrayScale : public CIFPToneFilter {
public:
    CIFPGrayScale(HINSTANCE hResource, CQTEffects* pEffects) : CIFPToneFilter(hResource, pEffects, false) {}
    BOOL SetFilterParams(void*) override { return FALSE; }
    DWORD GetFilterParams(void*) override { return 0; }
};

class CIFPSepia : public CIFPToneFilter {
public:
    CIFPSepia(HINSTANCE hResource, CQTEffects* pEffects) : CIFPToneFilter(hResource, pEffects, true) {}
};

// ---------------------------------------------------------------------------
// Effect filters

// Blur, Sharpness and Edge: one level slider 0-7 over the zoomable preview.
class CIFPLevelFilter : public CIFPScrollViewPane {
public:
    CIFPLevelFilter(HINSTANCE hResource, CQTEffects* pEffects, const FltIdentity& id, DWORD code);
    ~CIFPLevelFilter() override;
    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    BOOL SetFilterParams(void* block) override;
    DWORD GetFilterParams(void* block) override;
    HBITMAP ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    BOOL IsParamChanged() override;
    void OnApply(BOOL bWaitCursor) override;

protected:
    CQTEffects* m_pEffects;
    FltIdentity m_id;
    DWORD m_code;
    CIFPSliderEdit m_slider;
    int m_nTop, m_nStep;            // slider place below the control area's top, line and page step
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    // Runs the effect from the preview source into the target; FALSE when
    // it fails (the target then shows the source).
    BOOL PreviewEffect(int level);
};

class CIFPBlur : public CIFPLevelFilter {
public:
    CIFPBlur(HINSTANCE hResource, CQTEffects* pEffects);
};

class CIFPSharpness : public CIFPLevelFilter {
public:
    CIFPSharpness(HINSTANCE hResource, CQTEffects* pEffects);
};

class CIFPEdge : public CIFPLevelFilter {
public:
    CIFPEdge(HINSTANCE hResource, CQTEffects* pEffects);
    // Edge recomputes its preview on each slider change and on each new
    // picture, without a wait cursor.
    void OnApply(BOOL bWaitCursor) override;
};

class CIFPSaturation : public CIFPViewPane {
public:
    CIFPSaturation(HINSTANCE hResource, CQTEffects* pEffects);
    ~CIFPSaturation() override;
    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    BOOL SetFilterParams(void* block) override;
    DWORD GetFilterParams(void* block) override;
    HBITMAP ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    BOOL IsParamChanged() override;
    void OnApply(BOOL bWaitCursor) override;
    void UpdateThumbnail(const _tagFltImageInfo* info) override;
    LRESULT OnViewUpdate(WPARAM, LPARAM lParam) override;
    LRESULT OnViewSelectRegion(WPARAM w, LPARAM l) override;
    // The effect values of slider positions: hue ceil(pos / 3), the others
    // pos + 100.
    static void EffectValues(int hue, int sat, int light, long* out);

protected:
    CQTEffects* m_pEffects;
    CIFPSliderEdit m_sliders[3];
    CKemStatic m_labels[3];
    _tagFltImageInfo m_copy;        // picture and selection copies owned, region the host's
    HBITMAP m_hThumb2;
    HRGN m_hThumbRgn;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnHScroll(UINT code, int pos, HWND control) override;
    virtual void UpdateFltImageInfo(const _tagFltImageInfo* info);
    virtual void DeleteDrawFltImageInfo();
    virtual void UpdateThumbnail2();
};


// ---------------------------------------------------------------------------
// Insert Text: the pane collects a text, a face, a style and a colour; the
// picture editor places and draws the text.

// The parameter block of Insert Text. The caller constructs the string.
struct _tagFltTextParam {
    DWORD dwHeader;
    CString strText;
    LOGFONTA lfFont;
    COLORREF crText;
};
#ifndef _WIN64
static_assert(sizeof(_tagFltTextParam) == 72, "_tagFltTextParam");
#endif

// Style bits of the style list's items.
enum {
    FLT_STYLE_ITALIC = 1,
    FLT_STYLE_BOLD = 32,
    FLT_STYLE_REGULAR = 64,
    FLT_STYLE_BOLDITALIC = 33,
};

// The four styles (regular, italic, bold, bold italic), each item's data
// its style bits.
class CFltStyleComboBox : public CKemComboBox {
public:
    // Fills the four items and selects regular; FALSE when an item could
    // not be added.
    BOOL FillStyles();
    // The item of a font's weight and slant: under 500 regular or italic,
    // else bold or bold italic.
    static int StyleIndexOf(const LOGFONTA& lf);
    // Weight and slant of style bits put into a font.
    static void ApplyStyle(DWORD bits, LOGFONTA& lf);
    DWORD GetStyleBits() const;
};

// The colour chooser with the 16 palette colours.
class CFltColorCtrl : public CKemColorCtrl {
public:
    BOOL CreateKem(int x, int y, int width, CWnd* parent, UINT id, DWORD style);
    COLORREF GetSelectedColor() const;
    // Selects the first entry of the colour: its index, or -1 (the
    // selection then stays).
    int SelectColor(COLORREF colour);
    void Enable(BOOL enable) { EnableWindow(enable); }
};

class CIFPText : public CIFPPaneWnd {
public:
    explicit CIFPText(HINSTANCE hResource);
    ~CIFPText() override;
    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    BOOL SetFilterParams(void* block) override;
    DWORD GetFilterParams(void* block) override;
    // hImage is the host's _tagFltTextObject.
    HBITMAP ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    BOOL IsParamChanged() override;

    COLORREF GetChosenColor() const { return m_crText; }
    const LOGFONTA* GetTextLogFont() const { return m_bControls ? &m_lfText : nullptr; }
    CIFPTextEdit& Edit() { return m_edit; }
    CKemFontComboBox& FontBox() { return m_font; }
    CFltStyleComboBox& StyleBox() { return m_style; }
    CFltColorCtrl& ColorBox() { return m_color; }
    void OnFontSelChange();
    void OnStyleSelChange();
    void OnColorSelChange();

protected:
    CKemStatic m_labels[4];
    CIFPTextEdit m_edit;
    CKemFontComboBox m_font;
    CFltStyleComboBox m_style;
    CFltColorCtrl m_color;
    COLORREF m_crText;
    HFONT m_hTextFont;
    LOGFONTA m_lfText;
    BOOL m_bControls;

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(int cx, int cy) override;
    BOOL OnCommand(UINT id, UINT code, HWND control) override;
    BOOL CreateControlClass();
    void DestroyControlClass();
    void LayoutControls();
    void UpdateTextEditFont();
};

// ---------------------------------------------------------------------------
// Export Frame: the picture saved through the export plug-ins.

class CPlgSupervisor;
class CMediaImportPlgMgr;
class CMediaExportPlgMgr;
class CKemProgressDlg;

class CIFPImageSaver {
public:
    explicit CIFPImageSaver(HINSTANCE hInstance);
    virtual ~CIFPImageSaver();

    BOOL Initialize();
    void SetDefaultName(const char* name);
    void Reset();
    void CloseSource();
    BOOL SaveWithDialog(CWnd* parent, BITMAPINFOHEADER* header, void* bits, DWORD depth, DWORD spare);
    BOOL Save(int format, const char* path, BITMAPINFOHEADER* header, void* bits, DWORD depth, int quality,
              DWORD spare);
    static int CALLBACK ProgressCallback(int stage, int total, LONG_PTR user);

    const CString& GetDefaultName() const { return m_strDefault; }
    CKemProgressDlg* GetProgress() const { return m_progress.Dialog(); }

protected:
    CPlgSupervisor* m_pSupervisor;
    CMediaImportPlgMgr* m_pImport;
    CMediaExportPlgMgr* m_pExport;
    BOOL m_bInitialized;
    CString m_strDefault;
    void* m_hSource;
    PLGIP_FORMATINFO m_formatInfo;
    PLGIIP_IMAGEINFO m_imageInfo;
    HINSTANCE m_hInstance;
    CKemSaveProgress m_progress;
    BOOL m_bLoading;
    BOOL m_bSpare;
};

class CIFPExportPicture : public CIFPViewPane {
public:
    explicit CIFPExportPicture(HINSTANCE hResource);
    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    BOOL SetFilterParams(void*) override { return FALSE; }
    DWORD GetFilterParams(void*) override { return 0; }
    HBITMAP ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    BOOL IsParamChanged() override { return FALSE; }
};

// ---------------------------------------------------------------------------
// Cut: keeps the part of a movie between the editor's marks, or removes it.

struct _tagFltCutParam {
    DWORD dwHeader;
    LONG nFirst;                // milliseconds
    LONG nLast;
    DWORD bInside;              // 1 removes the range, 0 keeps only it
};
static_assert(sizeof(_tagFltCutParam) == 16, "_tagFltCutParam");

// The view message with which the pane tells the movie editor which side
// of the marks is kept (lParam 1: the inside).
#define FLT_CUT_INSIDEMARK 999

class CIFPCut : public CIFPPaneWnd {
public:
    CIFPCut(HINSTANCE hResource, CQTEffects* pEffects);
    ~CIFPCut() override;
    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    BOOL SetFilterParams(void*) override { return FALSE; }
    DWORD GetFilterParams(void*) override { return 0; }
    void* ApplyMovieFilter(void* movie, const char* path, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    BOOL IsParamChanged() override { return FALSE; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnViewSelFrame(int first, int last);
    void OnViewSetControl(int length);
    void OnInside();
    // The picture on the pane's background where its mask is black; null
    // when either resource cannot be loaded.
    HBITMAP CreateIcon(HINSTANCE module, const char* picture, const char* mask);
    BOOL IsInsideChecked() const;
    int GetFirst() const { return m_nFirst; }
    int GetLast() const { return m_nLast; }
    CWnd* ApplyButton() const { return m_pRightButton; }
    CKemRadioButton& OutsideButton() { return m_outside; }
    CKemRadioButton& InsideButton() { return m_inside; }

protected:
    CQTEffects* m_pEffects;
    CKemRadioButton m_outside, m_inside;
    CStatic m_pictures[2];
    HBITMAP m_hOutside, m_hInside;
    int m_nFirst, m_nLast;
    int m_nLength;

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    BOOL OnCommand(UINT id, UINT code, HWND control) override;
    void DeleteIcons();
    void TellView(BOOL outside);
};

// ---------------------------------------------------------------------------

class CIFPMBasic : public CIFPFilterModule {
public:
    explicit CIFPMBasic(AFX_EXTENSION_MODULE* pModule);
    ~CIFPMBasic() override;

protected:
    CQTEffects* m_pEffects;
    CIFPBlur* m_pBlur;
    CIFPBrightness* m_pBrightness;
    CIFPColorBalance* m_pColorBalance;
    CIFPCrop* m_pCrop;
    CIFPEdge* m_pEdge;
    CIFPFlip* m_pFlip;
    CIFPGamma* m_pGamma;
    CIFPGrayScale* m_pGrayScale;
    CIFPResize* m_pResize;
    CIFPRotate* m_pRotate;
    CIFPSaturation* m_pSaturation;
    CIFPSepia* m_pSepia;
    CIFPSharpness* m_pSharpness;
    CIFPText* m_pText;
    CIFPExportPicture* m_pExportPicture;
    CIFPCut* m_pCut;
    std::vector<CPFltBase*> CreateFilters() override;
    void DeleteFilters() override;
};

#endif
