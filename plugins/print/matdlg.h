// The material dialogs of the template modes: a category combo box, a
// catalogue of the category's sample pictures and a preview of the material
// under the cursor (a background filling the box, a frame around the user's
// picture, a stamp over its patterned ground). They hand back the chosen
// material file and its category.
#ifndef HARDCOPY_MATDLG_H
#define HARDCOPY_MATDLG_H

#include <kemuictl.h>
#include <materialui.h>
#include <tmplfile.h>
#include <vector>

class CMaterialDlg;

// Control ids of the material dialogs.
enum {
    IDC_MAT_CATEGORY = 1101,
    IDC_MAT_CATALOG = 1102,
    IDC_MAT_PREVIEW = 1103,
    IDC_MAT_ALLFRAMES = 1111,
    IDC_MAT_HELP = 9,
};

// The sample pictures of a category. An item's data is the index of its
// sample in the dialog's list, which is also the index of its record.
class CMaterialCatalogCtrl : public CKemImgCatalogCtrl {
public:
    CMaterialCatalogCtrl();
    // The samples the cells show (the dialog owns them).
    void SetSamples(const std::vector<HBITMAP>* samples) { m_pSamples = samples; }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LPCSTR GetWndClassName() const override { return "KemMaterialCatalogCtrl"; }
    // Moves to the item a key selects; FALSE when it selects nothing new.
    BOOL SelectByKey(UINT key);

protected:
    int m_nReserved;
    const std::vector<HBITMAP>* m_pSamples;
    int GetItemInfo(int nIndex, tagKemICItem* pItem, tagKemICCItemInfo* pInfo) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// The previews. Each kind loads what it shows when it is given a material.
class CMaterialPreviewWnd : public CMaterialPreviewCtrl {
public:
    CMaterialPreviewWnd();
    ~CMaterialPreviewWnd() override;
    using CMaterialPreviewCtrl::SetMaterial;
    // The material, the picture file a frame is shown around and, without
    // one, the picture as a DIB header and pixels (frame preview only).
    virtual BOOL SetMaterial(const MATERIAL_INFO* material, LPCSTR photoPath, const BITMAPINFO* header,
                             const void* pixels);
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);

protected:
    HBITMAP m_hSamplePhoto;   // kept across materials
    CRect m_rcSamplePhoto;
    HBITMAP m_hPhotoMask;
    CRect m_rcPhotoMask;
    CRect m_rcReference;

    // The masked composite of frames and stamps: the sample photo (when
    // there is one) shown where the photo mask is black, the mask ANDed and
    // the picture ORed over it; a portrait photo turns the frame a quarter.
    BOOL DrawComposite(BOOL inset);
    BOOL DrawSamplePhoto(HDC dc, const RECT& to);
    void FreePhotoMask();
};

class CBackgroundPreviewWnd : public CMaterialPreviewWnd {
public:
    BOOL SetMaterial(const MATERIAL_INFO* material, LPCSTR photoPath, const BITMAPINFO* header,
                     const void* pixels) override;
    BOOL Draw(CDC* pDC) override;
};

class CFramePreviewWnd : public CMaterialPreviewWnd {
public:
    BOOL SetMaterial(const MATERIAL_INFO* material, LPCSTR photoPath, const BITMAPINFO* header,
                     const void* pixels) override;
    BOOL Draw(CDC* pDC) override;
};

class CStampPreviewWnd : public CMaterialPreviewWnd {
public:
    CStampPreviewWnd();
    ~CStampPreviewWnd() override;
    BOOL SetMaterial(const MATERIAL_INFO* material, LPCSTR photoPath, const BITMAPINFO* header,
                     const void* pixels) override;
    BOOL Draw(CDC* pDC) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The region of a ground picture's non-black runs, one rectangle a run,
    // moved by (dx, dy); NULL when the picture cannot be read.
    static HRGN RegionOfGround(HBITMAP ground, int dx, int dy);

protected:
    HBITMAP m_hGround;
};

// One entry of a dialog's category combo box.
struct MATERIAL_CATEGORY {
    UINT nName;     // glossary text
    int nCode;      // material type code
};

class CMaterialDlg : public CKemDialog {
public:
    explicit CMaterialDlg(CWnd* parent);
    ~CMaterialDlg() override;

    virtual BOOL SetSelection(LPCSTR path, int category);
    // The chosen path (empty when none) and the category last listed.
    virtual BOOL GetSelection(CString* path, int* category);
    virtual void CreateControls();
    virtual CString GetCaption() { return CString(); }
    virtual DWORD GetHelpId() { return 0; }

    void LoadCategory();
    // Loads each record's sample picture; a record without one is freed and
    // dropped, so catalogue items and records stay paired by position.
    void LoadSampleBitmaps();
    void FillCatalog();
    void FreeBitmaps();
    void UpdatePreview();
    void SelectInitial();

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    int GetRecordCount() const { return (int)m_records.GetSize(); }
    const MATERIAL_INFO* GetRecord(int index) const;
    int GetCategory() const { return m_nCategory; }
    CKemComboBox& GetCategoryBox() { return m_wndCategory; }
    CMaterialCatalogCtrl& GetCatalog() { return m_wndCatalog; }
    CMaterialPreviewWnd* GetPreview() { return m_pPreview; }
    const std::vector<int>& GetCategoryCodes() const { return m_codes; }

protected:
    CString m_strPath;
    int m_nCategory;
    CString m_strPhotoPath;
    const BITMAPINFO* m_pPhotoHeader;
    const void* m_pPhotoPixels;
    std::vector<HBITMAP> m_samples;
    CMaterialList m_reader;
    CPtrArray m_records;
    std::vector<int> m_codes;
    CKemComboBox m_wndCategory;
    CMaterialCatalogCtrl m_wndCatalog;
    CMaterialPreviewWnd* m_pPreview;    // made by the kind, deleted by it
    CKemPushButton m_wndOK, m_wndCancel, m_wndHelp;
    std::vector<BYTE> m_template;

    // The kind's categories and caption icon.
    virtual const MATERIAL_CATEGORY* GetCategories(int* count) = 0;
    virtual int GetIconIndex() = 0;
    void FillCategories();
    void OnCategoryChosen();
    void ShowHelp();
};

class CBackgroundDlg : public CMaterialDlg {
public:
    CBackgroundDlg(BOOL screen, CWnd* parent);
    ~CBackgroundDlg() override;
    CString GetCaption() override;
    DWORD GetHelpId() override { return m_bScreen ? 1422 : 1375; }

protected:
    BYTE m_bScreen;
    const MATERIAL_CATEGORY* GetCategories(int* count) override;
    int GetIconIndex() override { return 27; }
};

class CFrameDlg : public CMaterialDlg {
public:
    explicit CFrameDlg(CWnd* parent);
    ~CFrameDlg() override;
    virtual BOOL SetFrameInfo(LPCSTR path, int category, LPCSTR photoPath, const BITMAPINFO* header,
                              const void* pixels, BOOL allPictures);
    virtual BOOL GetFrameInfo(CString* path, int* category, BOOL* allPictures);
    CString GetCaption() override;
    DWORD GetHelpId() override { return 1374; }
    void CreateControls() override;
    void OnOK() override;

protected:
    BYTE m_bAllPictures;
    CKemCheckButton m_wndAll;
    const MATERIAL_CATEGORY* GetCategories(int* count) override;
    int GetIconIndex() override { return 25; }
};

class CStampDlg : public CMaterialDlg {
public:
    explicit CStampDlg(CWnd* parent);
    ~CStampDlg() override;
    CString GetCaption() override;
    DWORD GetHelpId() override { return 1373; }

protected:
    const MATERIAL_CATEGORY* GetCategories(int* count) override;
    int GetIconIndex() override { return 26; }
};

#endif
