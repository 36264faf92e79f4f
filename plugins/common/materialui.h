// The material preview control and the styled text edit that the print
// plug-in's material and text dialogs and the HTML album's dialogs share,
// with the geometry and key rules behind them as plain functions.
#ifndef FNP_MATERIALUI_H
#define FNP_MATERIALUI_H

#include <classlib/window.h>
#include <classlib/gdi.h>
#include <kemuictl/ctrlwnd.h>
#include <kemuictl/edit.h>
#include <tmplfile.h>

// Where a picture of `source` lies when it is drawn whole into `box`: at its
// own size and centred when it fits, else scaled down keeping its
// proportions (a portrait to the box's height, anything else to its width)
// and centred. With `inset`, a result that spans the box's full width or
// height is shrunk by 2 pixels on every side. Integer arithmetic throughout;
// an empty source gives an empty rectangle at the box's corner.
RECT MaterialFitRect(const RECT& source, const RECT& box, BOOL inset);

// The block of whole tiles of a tile size that a box holds: columns x rows
// of tiles, the block centred in the box. FALSE (no tiles) when a tile is
// wider or higher than the box, or empty.
struct MATERIAL_TILES {
    RECT rcBlock;
    int nColumns;
    int nRows;
};
BOOL MaterialTileBlock(int tileWidth, int tileHeight, const RECT& box, MATERIAL_TILES* tiles);

// The item a key moves a material catalogue to (Page Up, Page Down, End,
// Home and the four arrows), or -1 when the key selects nothing new:
// `count` items, `perLine` items a line, `perPage` lines a page, `hot` the
// hot item and `focused` the focused item (-1 for none).
int MaterialCatalogKeyTarget(UINT key, int count, int perLine, int perPage, int hot, int focused);

// Weight and italic flag of a style caption, compared with the four style
// captions (regular, bold, italic, bold italic) in that order; a caption that
// matches none is regular.
void TextStyleFromCaption(const char* caption, int* weight, BOOL* italic);
// The four captions, from the class library's strings.
CString TextStyleCaption(int style);

// A window that previews a material in its client area. It holds the
// material's picture and mask (owned) with the picture's size as source
// rectangle; the kinds load what they show in SetMaterial and draw it in
// Draw, which the window's painting calls.
class CMaterialPreviewCtrl : public CKemCtrlWnd {
public:
    CMaterialPreviewCtrl();
    ~CMaterialPreviewCtrl() override;

    // Deletes the pictures held and stores the record (not owned; null for
    // none) and the text; a kind then loads its pictures and invalidates.
    virtual BOOL SetMaterial(const MATERIAL_INFO* material, LPCSTR text);
    // Draws the preview; nothing here (FALSE).
    virtual BOOL Draw(CDC* pDC);

    const MATERIAL_INFO* GetMaterial() const { return m_pMaterial; }
    HBITMAP GetPicture() const { return m_hPicture; }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    const MATERIAL_INFO* m_pMaterial;
    CString m_strText;
    HBITMAP m_hPicture;
    HBITMAP m_hMask;
    CRect m_rcPicture;      // the picture's source rectangle
    CRect m_rcBox;          // the client rectangle at the last drawing
    CDC* m_pDC;             // the device context of the current drawing
    DWORD m_dwRop;          // raster operation of the plain drawing
    int m_nBackgroundType;  // 1 picture over the page, else a tile

    // The box: the client rectangle, or the last one outside a drawing.
    CRect GetBox() const;
    // `source` fitted into the box (MaterialFitRect).
    RECT FitRect(const RECT& source, BOOL inset) const;
    // Stretches the bitmap's source rectangle into its fitted place with the
    // stored raster operation.
    BOOL DrawFitted(HBITMAP bitmap, const RECT& source, BOOL inset);
    // Copies the largest block of whole tiles of the bitmap, centred.
    BOOL DrawTiled(HBITMAP tile, const RECT& source);
    // Deletes picture and mask.
    void FreePictures();
    void OnPaint();
};

// A multi-line skinned edit that shows its text in a font of its own and a
// colour given at construction, on a white background.
class CTextStyleEdit : public CKemScrlEdit {
public:
    // `lightWhite`: white text is shown light grey (0xE1E1E1) so that it
    // stays visible on the white background; the colour kept stays white.
    explicit CTextStyleEdit(COLORREF color = 0, BOOL lightWhite = TRUE);
    ~CTextStyleEdit() override;

    // A font of `pointSize` points at the edit's pixels per inch, of the face
    // and of the style caption (TextStyleFromCaption); FALSE when it could
    // not be made (the edit keeps its former font then).
    virtual BOOL SetTextFont(int pointSize, LPCSTR face, LPCSTR style);
    virtual void SetTextColor(COLORREF color);
    // The window text, set with the edit's font selected into a device
    // context of the window.
    virtual void SetText(LPCSTR text);
    COLORREF GetTextColor() const { return m_crText; }
    // The colour the text is shown in.
    COLORREF GetShownColor() const;
    HFONT GetTextFont() const { return (HFONT)m_font.GetSafeHandle(); }

    // The reflected control-colour message: the skinned edit's handling,
    // then the edit's colours and its white brush.
    virtual HBRUSH CtlColor(CDC* pDC, UINT ctlColor);

protected:
    CFont m_font;
    COLORREF m_crText;
    HBRUSH m_hWhiteBrush;
    CString m_strText;
    BOOL m_bLightWhite;
    DECLARE_MESSAGE_MAP()
};

#endif
