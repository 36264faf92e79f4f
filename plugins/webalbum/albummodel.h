// The HTML album's layout: pages of picture cells, the album texts, the
// display settings and the page background. The canvas window holds one
// model and draws it; the writer publishes its settings and cells.
#ifndef WEBALBUM_ALBUMMODEL_H
#define WEBALBUM_ALBUMMODEL_H

#include <windows.h>
#include <vector>
#include <classlib/cstring.h>

class CMediaImportPlgMgr;
class CMediaExportPlgMgr;
class CWnd;
typedef int (*WEBALBUMPROGRESSPROC)(int step, int total, LONG_PTR user);

struct WEBALBUM_SETTINGS {
    char* lpszTitle;            // heap text, NULL when cleared
    char* lpszDescription;      // heap text, NULL when cleared
    LOGFONTA lfTitle;           // lfHeight in tenths of a point
    LOGFONTA lfDescription;
    COLORREF crTitle;
    COLORREF crDescription;
    int nThumbWidth, nThumbHeight;
    int nRows, nColumns;        // 2..5 each
    int nImageWidth, nImageHeight;
    BYTE byCaptionFlags;        // bit 0 shooting dates, bit 1 comments
    COLORREF crBackground;
    HBITMAP hbmBackground;      // DIB section owned by the model, or NULL
};

#define WEBALBUM_CAPTION_DATE     0x01
#define WEBALBUM_CAPTION_COMMENT  0x02

struct WEBALBUM_CELL {
    char* lpszSourcePath;       // 261 bytes
    char* lpszPublishPath;      // 261 bytes
    BITMAPINFOHEADER* pThumbHeader;  // NULL: the cell is empty
    BYTE* pThumbBits;
    char* lpszShotDate;         // "YYYY/MM/DD", empty or NULL
    char* lpszComment;
    int nOrientation;
    RECT rcCell;
    HANDLE hSourceFile;
};

struct WEBALBUM_SELITEM {
    int nPage;
    int nCell;
};

class CWebAlbumModel {
public:
    CWebAlbumModel();
    virtual ~CWebAlbumModel();

    // Default settings with the given texts and base font; nine empty
    // cells (3 x 3) and the first cell selected. FALSE when memory runs out.
    BOOL Init(const char* title, const char* description, const LOGFONTA& textFont);

    WEBALBUM_SETTINGS* GetSettings() { return &m_settings; }
    int GetPageCount() const { return m_nPages; }
    int GetCellCount() const { return (int)m_cells.size(); }
    WEBALBUM_CELL* GetCell(int index) const;
    int GetCellsPerPage() const { return m_settings.nRows * m_settings.nColumns; }

    BOOL CellHasImage(int index) const;
    int GetImageCount() const;

    int AddPage();
    void RemovePage(int page);
    BOOL SetRows(int rows);
    BOOL SetColumns(int columns);
    void FitPages(BOOL trim);
    BOOL SwapCells(int source, int target);
    // Frees what the cell holds and leaves it empty; TRUE when there was
    // anything to free.
    BOOL ClearCell(int index);

    BOOL SetTitle(const char* text);
    BOOL SetDescription(const char* text);
    void SetBackgroundImage(HBITMAP bitmap);
    void SetBackgroundColor(COLORREF color);

    // Selection: cell entries (the last names the selected picture) or one
    // page entry.
    const std::vector<WEBALBUM_SELITEM>& GetSelection() const { return m_selection; }
    BOOL IsPageSelection() const { return m_bPageSelection; }
    void SelectCell(int index);
    void SelectPage(int page);
    int GetInsertIndex() const;
    BOOL HasSelectedImage() const;
    BOOL GetSelectedComment(char** comment) const;
    BOOL SetSelectedComment(const char* text);

    // ---- pictures (the media managers must be set) ----
    void SetManagers(CMediaImportPlgMgr* importer, CMediaExportPlgMgr* exporter);
    // The window that owns a raw picture's decoding progress (may be NULL).
    void SetProgressOwner(CWnd* owner) { m_pProgressOwner = owner; }
    // The module whose bitmap resources hold the navigation buttons.
    void SetResourceModule(HINSTANCE module) { m_hResources = module; }

    // Puts one picture file into a cell: the first free cell from `start`
    // on (a cell appended when none), or with `replace` the start cell.
    // The cell index used, or -1 with the thread's last error
    // (ERROR_CANCELLED: the caller stops without a message).
    int AddImageFile(const char* path, int start, BOOL replace);
    // Reads a picture file into an empty cell record: thumbnail, shooting
    // date, comment, orientation, published path and the source held open.
    BOOL FillCell(const char* path, WEBALBUM_CELL* cell);
    // Turns the thumbnails of the selected cells; their orientation follows.
    BOOL RotateSelection(int degrees);
    // Writes the cell's pending turn into a JPEG of the work folder, which
    // becomes its published file; an upright cell stays as it is.
    BOOL BakeRotation(WEBALBUM_CELL* cell);
    // A copy of the selected picture (turned upright) in the work folder
    // for the picture editor; its path into `buffer` (261 bytes).
    BOOL PrepareEditCopy(char* buffer);
    // The editor closed: a saved copy becomes the picture's published
    // file, an unsaved one is deleted.
    BOOL OnEditorClosed(BOOL saved);
    const char* GetEditCopyPath() const { return m_szEditCopy; }
    BOOL CanRemoveSelection() const;
    BOOL RemoveSelection();
    BOOL WriteAlbum(const char* folder, WEBALBUMPROGRESSPROC progress, LONG_PTR user);

    // ---- view ----
    int GetViewMode() const { return m_nViewMode; }
    int GetFirstPage() const { return m_nFirstPage; }
    void SetFirstPage(int page) { m_nFirstPage = page; }
    void SetViewModeValue(int mode) { m_nViewMode = mode; }
    void SelectCells(const std::vector<int>& cells);
    void ToggleCell(int index);
    void AppendCell(int index);

    // What a window holding the model does on a change; nothing here.
    virtual void NotifySelection() {}
    virtual void Refresh() {}
    virtual void UpdateScrollRange() {}
    // Asks the user with a glossary text; IDOK, IDCANCEL, IDYES or IDNO.
    virtual int Ask(UINT textId, UINT style);

    BOOL m_bModified;

    // The orientation after turning by 90, 180 or 270 degrees clockwise;
    // other codes and angles keep it.
    static int TurnOrientation(int orientation, int degrees);
    // The Exif date text as the album keeps it: "2003:01:02 10:11:12"
    // gives "2003/01/02"; an invalid date gives an empty text.
    static void MakeShotDate(const char* exifText, int length, char* out, int outSize);
    static BOOL IsValidShotDate(const char* text);
    // The thumbnail kept in a cell: at most 160 x 120, never below 1 x 1.
    static void GetThumbnailSize(int width, int height, int* thumbWidth, int* thumbHeight);

protected:
    WEBALBUM_CELL* NewCell();
    void FreeCell(WEBALBUM_CELL* cell);
    BOOL AppendEmptyCells(size_t count);
    void DropCellFromSelection(int index);
    BOOL SetGrid(int* field, int value);

    BOOL HasBackground() const;
    void AdjustFirstPageAfterRemoval();

    WEBALBUM_SETTINGS m_settings;
    std::vector<WEBALBUM_CELL*> m_cells;
    int m_nPages;
    std::vector<WEBALBUM_SELITEM> m_selection;
    BOOL m_bPageSelection;
    CMediaImportPlgMgr* m_pImporter;
    CMediaExportPlgMgr* m_pExporter;
    CWnd* m_pProgressOwner;
    HINSTANCE m_hResources;
    int m_nViewMode;
    int m_nFirstPage;
    char m_szEditCopy[261];
    WEBALBUM_CELL* m_pEditCell;     // the cell whose picture the editor has
};

// The plug-in's work folder (the system's work folder + "WebAlbum"),
// made when missing; FALSE when the system's work folder is not known or
// the folder cannot be made.
BOOL GetWebAlbumWorkFolder(CString& path);
// Deletes the files directly in the work folder and the folder itself.
BOOL DeleteWebAlbumWorkFolder();
// A new empty file with `prefix` in the work folder; its path, empty on
// failure.
CString MakeWebAlbumTempFile(const char* prefix);

#endif
