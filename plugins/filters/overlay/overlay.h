// IFP_Overlay: Template Superimpose. A template is a picture whose pure
// black pixels form the window the picture shows through; everything else
// is the frame laid over it. The result has the template's size, and the
// part of the picture that fills it is the part the pane's preview shows.
#ifndef IFP_OVERLAY_H
#define IFP_OVERLAY_H

#include <fltpane.h>
#include <fltmodule.h>
#include <fltpixels.h>
#include <kemuictl/catalog.h>
#include <kemuictl/buttons.h>
#include <plgrec.h>
#include <vector>

// The parameter block: header, template, mask and the part of the picture
// (picture pixels) that fills the template.
struct _tagFltOverlayParam {
    DWORD dwHeader;
    HBITMAP hTemplate;
    HBITMAP hMask;
    RECT rcSource;
};
#ifndef _WIN64
static_assert(sizeof(_tagFltOverlayParam) == 28, "_tagFltOverlayParam");
#endif

// The thumbnails of the templates of one folder, one a row.
class CIFPTemplateCatalogCtrl : public CKemItemCatalogCtrl {
public:
    explicit CIFPTemplateCatalogCtrl(const char* folder = nullptr);
    ~CIFPTemplateCatalogCtrl() override;

    // Reads every picture of the folder (subfolders skipped, files that no
    // importer reads left out); TRUE also for an empty folder.
    BOOL FillFromFolder(const char* folder);
    void SetThumbnailSize(int width, int height);
    // Index -1: the current item. NULL, empty or FALSE without that item.
    HBITMAP GetItemBitmap(int index);
    CString GetItemPath(int index);
    BOOL GetItemImageInfo(int index, PLGIIP_IMAGEINFO* info);
    const CString& GetFolder() const { return m_strFolder; }

protected:
    struct Item {
        CString path;
        PLGIIP_IMAGEINFO info;
        HBITMAP hThumb;
    };
    CString m_strFolder;
    std::vector<Item*> m_items;
    CSize m_szCell;
    CSize m_szThumb;

    void DrawBkGround(CDC* pDC, const CRect& rcClient, const CPoint& ptOrigin) override;
    void DrawItem(CDC* pDC, tagKemICDrawItem* pDraw, const CPoint& ptScroll) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void DeleteItems();
    Item* ItemAt(int index);
};

class CIFPOverlay : public CIFPScrollViewPane {
public:
    explicit CIFPOverlay(HINSTANCE hResource);
    ~CIFPOverlay() override;

    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    BOOL SetFilterParams(void* block) override;
    DWORD GetFilterParams(void* block) override;
    HBITMAP ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR) override;

    BOOL IsParamChanged() override { return m_nTemplate >= 0; }
    void DoPaint(CDC* dc) override;
    LRESULT OnUpdate(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnViewSelectRegion(WPARAM wParam, LPARAM lParam) override;
    void ScrollWindow(int dx, int dy) override;
    LRESULT OnViewFrameChange(WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT OnPostCreate(WPARAM wParam, LPARAM lParam);

    // A mask of the template's size and depth: white where the template's
    // colour is exactly black (a 32-bit template's fourth byte is not
    // part of its colour), black elsewhere. NULL with a last error.
    static HBITMAP GetTemplateMask(HBITMAP hTemplate);
    // Composes into the device context (a DIB section of the template's
    // size selected): the source part of the picture stretched over it,
    // nearest neighbour, then the mask and the template laid on.
    static void TemplateSuperimpose(HDC dc, HBITMAP hPicture, const RECT& source, HBITMAP hTemplate,
                                    HBITMAP hMask);
    // The whole composition as a new DIB section like the template at the
    // picture's depth; NULL with a last error.
    static HBITMAP Compose(HBITMAP hPicture, const RECT& source, HBITMAP hTemplate, HBITMAP hMask);

    // Chooses a catalog item as the user's click does.
    void OnItemChosen(int index);
    int GetTemplateIndex() const { return m_nTemplate; }
    CIFPTemplateCatalogCtrl& Catalog() { return m_catalog; }
    // The part of the picture the preview shows, in picture pixels.
    CRect SourceRect();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CKemStatic m_label;
    CIFPTemplateCatalogCtrl m_catalog;
    int m_nTemplate;
    HBITMAP m_hTemplate;        // the catalog's thumbnail (not owned)
    HBITMAP m_hMask;            // owned
    CZoomGeometry m_overlayZoom;

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(int cx, int cy) override;
    BOOL OnCommand(UINT id, UINT code, HWND control) override;
    void AdjustZoom();
    void DeleteMask();
};

class CIFPMOverlay : public CIFPOneFilterModule<CIFPOverlay> {
public:
    using CIFPOneFilterModule::CIFPOneFilterModule;
};

#endif
