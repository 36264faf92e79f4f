// The copy-to-card window: a thumbnail pane of the current album or folder
// with an Add button, the card list in the middle, and the card pane that
// writes the list onto a drive in a digital camera's layout (folders
// DCIM/nnnNORVA holding Pmddnnnn.JPG, each picture fitted into the chosen
// size on white).
#ifndef BROWSER_CARDCOPY_H
#define BROWSER_CARDCOPY_H

#include "browser.h"
#include <kemuictl/combo.h>
#include <kemuifrw/dialogs.h>
#include <vector>

// ---------------------------------------------------------------- the card layout

// Occupancy marks of the folder and file number tables.
#define CARD_NUMBER_USED   0x01
#define CARD_NUMBER_OURS   0x02   // a folder with the "NORVA" suffix
#define CARD_NUMBER_TWICE  0x80
#define CARD_FOLDER_COUNT  1000
#define CARD_FILE_COUNT    10000

// One picture to copy, and its linked sound (empty when it has none).
struct CardItem {
    CString path;
    CString sound;
};

// The month character of a camera file name: '1' to '9', 'A' to 'C'.
char CardMonthChar(int month);
// Marks the numbered folders nnnXXXXX below a DCIM folder; FALSE when it
// cannot be listed.
BOOL ScanCameraFolders(LPCSTR dcim, BYTE* table);
// Marks the numbered files xxxxnnnn(.ext) of a camera folder; FALSE when it
// cannot be listed.
BOOL ScanCameraFiles(LPCSTR folder, BYTE* table);
// The folder and first file number a copy onto this DCIM folder uses.
void NextCardNumbers(LPCSTR dcim, int* folder, int* file);
// A w x h pixel block on white holding the picture scaled to fit and
// centred (nearest neighbour); rows padded to 4 bytes, bottom-up. The
// source is bottom-up when sourceHeight > 0, top-down when it is negative.
// The caller frees the result with free(); null when out of memory.
BYTE* FitPicture(const BYTE* pixels, int sourceWidth, int sourceHeight, int w, int h, int bitsPerPixel);
// Writes a picture (or a movie's current frame) as a w x h JPEG with the
// source's Exif; TRUE when the target was written, else the thread's last
// error says why.
BOOL ConvertPicture(LPCSTR source, LPCSTR target, int w, int h);

// Copies the items onto the card whose root is `root` ("R:" or a folder),
// numbering after what is there. Every file appears under its final name
// only once it is complete. `owner` (may be null) gets a progress dialog,
// which is closed on every way out. TRUE on success; FALSE with the error
// text, or with an empty text when the user cancelled.
BOOL CopyPicturesToCard(const std::vector<CardItem>& items, LPCSTR root, int w, int h, const SYSTEMTIME& today,
                        CWnd* owner, CString& error);

// ---------------------------------------------------------------- the window

class CConvFmtCatalogCtrl : public CKemThumbnailCatalogCtrl {
public:
    // Adds the pictures of the list; the first path that is not a picture
    // is reported once. Returns 1.
    int AddFiles(const CStringList& paths);
    void RemoveSelected();
    // The pictures in order, with their linked sounds.
    std::vector<CardItem> GetCardItems();

    int DeleteItem(int nIndex, tagKemICItem* pItem, BOOL bRedraw) override;
    void DrawBkGround(CDC* pDC, const CRect& rcClient, const CPoint& ptOrigin) override;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL AddPicture(LPCSTR path);
    void OnDropFiles(HDROP drop);
};

class CConvFmtLeftPane : public CKemThumbnailPaneWnd {
    DECLARE_DYNCREATE(CConvFmtLeftPane)
public:
    CConvFmtLeftPane() {}
    BOOL GetApplyButtonName(CString& name) const override;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnAdd();
};

class CConvFmtCenterPaneWnd : public CKemPaneWnd {
    DECLARE_DYNCREATE(CConvFmtCenterPaneWnd)
public:
    CConvFmtCenterPaneWnd() {}
    CConvFmtCatalogCtrl& GetCardList() { return m_wndList; }

protected:
    CConvFmtCatalogCtrl m_wndList;
    CKemPanel m_wndPanel;
    CKemPushButton m_wndRemove;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    int OnCreatePane();
    void Layout(int cx, int cy);
};

class CConvFmtCardPane : public CKemPaneWnd {
public:
    CConvFmtCardPane() {}
    void FillDriveList();
    void FillSizeList();
    BOOL CopyToCard(char letter, int w, int h, CString& error);
    void OnConvert();
    CKemComboBox& GetDriveList() { return m_wndDrives; }
    CKemComboBox& GetSizeList() { return m_wndSizes; }

    static const SIZE s_sizes[12];

protected:
    CKemGroupBox m_wndMediaGroup;
    CKemComboBox m_wndDrives;
    CKemGroupBox m_wndSizeGroup;
    CKemComboBox m_wndSizes;
    CKemStatic m_wndPixels;
    CKemPushButton m_wndConvert;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    int OnCreatePane();
};

class CConvFmtClientPane : public CKemFnpPaneWnd {
public:
    CConvFmtClientPane();
    BOOL GetChildren(CWnd** left, CWnd** right) override;
    static int LeftWidth();
    CKemFnpSplitterWnd m_wndSplitter;
    CConvFmtCardPane m_wndCard;
};

class CConvFmtFrame : public CKemFnpFrameWnd {
    DECLARE_DYNCREATE(CConvFmtFrame)
public:
    CConvFmtFrame();
    ~CConvFmtFrame() override;

    static CConvFmtFrame* GetCurrent();
    void UpdatePropertiesState(UINT selected, const NMHDR* notification);
    CConvFmtCatalogCtrl* GetCardList();
    CConvFmtLeftPane* GetLeftPane();
    CConvFmtCardPane& GetCardPane() { return m_wndClient.m_wndCard; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CConvFmtClientPane m_wndClient;
    int OnCreateFrame();
};

#endif
