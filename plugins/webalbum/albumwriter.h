// Publishes an album: a new folder with the index pages, one page per
// picture, the pictures and thumbnails as JPEG files and the button images.
#ifndef WEBALBUM_ALBUMWRITER_H
#define WEBALBUM_ALBUMWRITER_H

#include "albummodel.h"

#include <classlib/cstring.h>
#include <classlib/oledatetime.h>
#include <vector>

class CMediaImportPlgMgr;
class CMediaExportPlgMgr;

// Nonzero cancels the write.
typedef int (*WEBALBUMPROGRESSPROC)(int step, int total, LONG_PTR user);

// Button flags of the roll-over script.
#define WEBALBUM_BUTTON_HOME    1
#define WEBALBUM_BUTTON_BROWSE  2
#define WEBALBUM_BUTTON_PREV    4
#define WEBALBUM_BUTTON_NEXT    8

// First bitmap resource of each button's four states.
#define IDB_WEBALBUM_BROWSE  2067
#define IDB_WEBALBUM_HOME    2071
#define IDB_WEBALBUM_NEXT    2075
#define IDB_WEBALBUM_PREV    2079

class CWebAlbumWriter {
public:
    CWebAlbumWriter(CMediaImportPlgMgr* importer, CMediaExportPlgMgr* exporter);
    virtual ~CWebAlbumWriter();

    // The module whose bitmap resources hold the buttons (the plug-in).
    void SetResourceModule(HINSTANCE module) { m_hResources = module; }
    void SetSettings(const WEBALBUM_SETTINGS* settings, int pageCount);
    void AddCell(WEBALBUM_CELL* cell);
    // Computes the page and picture counts from the cells (Write does).
    void CountPages();

    // Writes the album into `folder`, which must not exist yet. FALSE with
    // the thread's last error on a failure (ERROR_CANCELLED when the
    // callback cancelled); then whatever this write made is removed again.
    BOOL Write(const char* folder, WEBALBUMPROGRESSPROC progress, LONG_PTR user);
    BOOL DeleteAlbumFolder(const char* folder);
    BOOL DeleteFolderFiles(const char* folder);
    // Through the first export format described as "jpeg"; FALSE with
    // ERROR_NOT_SUPPORTED when there is none. The caller keeps the bitmap.
    BOOL SaveBitmapAsJpeg(const char* path, HBITMAP bitmap);
    BOOL SaveDibAsJpeg(const char* path, const BITMAPINFO* header, void* bits);
    BOOL SaveThumbnail(const char* folder, WEBALBUM_CELL* cell);
    BOOL SavePicture(const char* folder, WEBALBUM_CELL* cell);
    BOOL WriteButtonImages(const char* folder, const char* name, int firstId);

    BOOL WriteIndexPage(const char* path, int page);
    BOOL WriteImagePage(const char* path, WEBALBUM_CELL* cell);

    // Page texts.
    CString BuildIndexPage(int page);
    CString BuildImagePage(WEBALBUM_CELL* cell);
    CString BuildIndexHead(int page);
    CString BuildImageHead();
    CString BuildMeta();
    CString BuildTitle(const char* text);
    CString BuildRolloverScript(int buttons);
    CString BuildBodyAttributes();
    CString BuildIndexBody(int page);
    CString BuildImageBody(WEBALBUM_CELL* cell);
    CString BuildIndexGrid(int page);
    CString BuildIndexCell(WEBALBUM_CELL* cell);
    CString BuildIndexNavigation(int page);
    CString BuildImageNavigation(WEBALBUM_CELL* cell);
    CString BuildStyledText(const char* text, const LOGFONTA& font, COLORREF color);
    CString BuildLink(const char* text, const char* target);
    CString BuildImg(const char* path, int height, int width);
    CString BuildShotDate(WEBALBUM_CELL* cell);
    static CString ColorToHtml(COLORREF color);
    static CString GetCharsetName(UINT codePage);
    static int FontSizeToHtml(const LOGFONTA& font);
    void GetGridSize(int* width, int* height) const;

    int GetPictureNumber(const WEBALBUM_CELL* cell) const;
    static CString GetPicturePath(int number);
    static CString GetThumbnailPath(int number);
    CString GetIndexPageName(int page) const;
    // The size the picture page shows the picture at: the published file's
    // size, turned by the orientation and fitted without enlarging.
    virtual BOOL GetPictureInfo(WEBALBUM_CELL* cell, int* width, int* height);

    // Text from the user or a picture as HTML text: the five markup
    // characters as entities; with `lineBreaks`, CR LF and LF as "<BR>".
    static CString EscapeHtml(const char* text, BOOL lineBreaks);
    // Fits width x height into maxWidth x maxHeight keeping the proportions,
    // never enlarging and never below 1 x 1.
    static void FitSize(int width, int height, int maxWidth, int maxHeight, int* fitWidth, int* fitHeight);

    int GetIndexPageCount() const { return m_nIndexPages; }
    int GetPictureCount() const { return m_nPictures; }

protected:
    std::vector<WEBALBUM_CELL*> m_cells;
    CMediaImportPlgMgr* m_pImporter;
    CMediaExportPlgMgr* m_pExporter;
    int m_nIndexPages;
    int m_nPictures;
    int m_nStep;
    WEBALBUM_SETTINGS m_settings;
    int m_nGridWidth;
    HINSTANCE m_hResources;
    // What the running Write made, so that a failure removes just that.
    BOOL m_bTracking;
    std::vector<CString> m_madeFiles, m_madeFolders;

    void Made(const char* path) { if (m_bTracking) m_madeFiles.push_back(path); }
    void RemoveWhatWasMade();
};

// "YYYY:MM:DD hh:mm:ss" or a date alone, with ":" or "/" between the date's
// numbers; anything else gives an invalid date.
COleDateTime ParseExifDateTime(const char* text);

#endif
