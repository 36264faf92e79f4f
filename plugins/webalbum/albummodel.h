// The HTML album's layout: pages of picture cells, the album texts, the
// display settings and the page background. The canvas window holds one
// model and draws it; the writer publishes its settings and cells.
#ifndef WEBALBUM_ALBUMMODEL_H
#define WEBALBUM_ALBUMMODEL_H

#include <windows.h>
#include <vector>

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

    WEBALBUM_SETTINGS m_settings;
    std::vector<WEBALBUM_CELL*> m_cells;
    int m_nPages;
    std::vector<WEBALBUM_SELITEM> m_selection;
    BOOL m_bPageSelection;
};

#endif
