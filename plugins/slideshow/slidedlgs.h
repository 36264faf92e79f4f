// The slide show's dialogs: the movie save dialog with its Movie Setting
// dialog, and the background sounds dialog.
#ifndef SLIDEDLGS_H
#define SLIDEDLGS_H

#include "slidecore.h"
#include <kemuictl.h>
#include <kemuictl/buttons.h>
#include <kemuictl/combo.h>
#include <kemuifrw/filedlg.h>
#include <vector>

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

// Loads a dialog template of the plug-in's resources for a CKemDialog.
BOOL InitSlideDialog(CDialog* dialog, UINT templateId, CWnd* parent);

#endif
