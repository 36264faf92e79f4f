// The slide show's dialogs: the movie save dialog with its Movie Setting
// dialog, and the background sounds dialog.
#ifndef SLIDEDLGS_H
#define SLIDEDLGS_H

#include "slidecore.h"
#include <kemuictl.h>
#include <kemuictl/buttons.h>
#include <kemuictl/combo.h>
#include <kemuictl/albumtab.h>
#include <kemuictl/panes.h>
#include <kemuictl/report.h>
#include <kemuifrw/browsefolder.h>
#include <kemuifrw/filedlg.h>
#include <vector>

class CMediaImportPlgMgr;

#define IDD_MOVIE_SETTING 1078
#define IDD_SELECT_SOUND  1082

// Frame rate and frame size of a movie export.
class CMovieSettingDlg : public CKemDialog {
public:
    explicit CMovieSettingDlg(CWnd* parent);
    // The presets before the dialog runs; each returns the previous one.
    int SetFrameRateItem(int item);
    int SetFrameSizeItem(int item);
    // The data of the chosen items after it ran.
    int GetFrameRateItem() const { return m_nRate; }
    int GetFrameSizeItem() const { return m_nSize; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CKemComboBox m_wndRate, m_wndSize;
    CKemPushButton m_wndOK, m_wndCancel, m_wndHelp;
    CKemStatic m_wndRateLabel, m_wndSizeLabel, m_wndUnit;

protected:
    int m_nRate, m_nSize;
};

// The save dialog of Create Movie: movies only, the Options button opens
// the Movie Setting dialog.
class CMovieSaveDialog : public CKemFileDialog {
public:
    CMovieSaveDialog(LPCSTR fileName, DWORD flags, LPCSTR filter, CWnd* owner);
    MOVIESETTING GetMovieSetting() const { return m_setting; }
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOptions();

    CKemPushButton m_wndMovieOptions;

protected:
    MOVIESETTING m_setting;
};

// A panel whose buttons' commands reach the pane that holds it.
class CSlidePanel : public CKemPanel {
public:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_COMMAND && GetParent()) {
            *pResult = GetParent()->SendMessage(WM_COMMAND, wParam, lParam);
            return TRUE;
        }
        return CKemPanel::OnWndMsg(message, wParam, lParam, pResult);
    }
};

// One sound: its path (at most 255 characters) and its length.
struct tagSoundItem {
    char szPath[256];
    DWORD dwLength;     // milliseconds
};

class CSelectSoundDlg;

// The report of both sound lists; every selection change updates the
// dialog's buttons.
class CSoundListCtrl : public CKemReportCtrl {
public:
    CSelectSoundDlg* m_pDialog = nullptr;
    BOOL SelectItem(int row, int col) override;
    // The selected row, -1 when none.
    int GetSelectedRow() const;
    // Selects a row (when it is not selected already).
    void SelectRow(int row);
};

// The background sounds: the sound files of an album or folder on the
// left, the ten chosen ones in play order on the right, kept in the
// registry as Sound1 to Sound10.
class CSelectSoundDlg : public CKemDialog {
public:
    explicit CSelectSoundDlg(CWnd* parent);
    ~CSelectSoundDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void UpdateButtons();
    void OnAdd();
    void OnMoveUp();
    void OnMoveDown();
    void OnRemove();
    BOOL LoadSelectedSounds();
    void CompactSounds();
    void FillFileList(const char* folder);
    BOOL IsUsableSound(const char* path);
    BOOL GetSoundLength(const char* path, DWORD* ms);
    LRESULT OnAlbumTabClick();
    LRESULT OnRegisterLastFolder();
    void OnDestroy();

    int GetFileCount() const { return (int)m_files.size(); }
    const tagSoundItem* GetSlot(int i) const { return i >= 0 && i < 10 ? m_slots[i] : nullptr; }
    DWORD GetTotal() const { return m_dwTotal; }

    CKemAlbumTabCtrl m_wndTab;
    CKemBrowseForFolder m_wndSelector;
    CSoundListCtrl m_wndFiles, m_wndChosen;
    CKemPushButton m_wndAdd, m_wndRemove, m_wndOK, m_wndCancel, m_wndHelp;
    CSlidePanel m_wndPanel;
    CKemBitmapButton m_wndUp, m_wndDown;

protected:
    std::vector<tagSoundItem*> m_files;
    tagSoundItem* m_slots[10];
    DWORD m_dwTotal;
    CMediaImportPlgMgr* m_pImport;
    CString m_strAlbum, m_strFolder;
    CString m_strSavedAlbum, m_strSavedFolder;
    DWORD m_dwSavedType;
    BOOL m_bRemembered;

    void FreeFiles();
    void ShowSlot(int i);
    void ShowSlots();
    void ListCurrent(BOOL albums);
    void PaintTotal();
};

// Loads a dialog template of the plug-in's resources for a CKemDialog.
BOOL InitSlideDialog(CDialog* dialog, UINT templateId, CWnd* parent);

#endif
