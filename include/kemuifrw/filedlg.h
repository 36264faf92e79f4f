// The skinned "Save As" dialog: the file name, the file format and the
// JPEG options on the right; on the left the thumbnail pane, whose album
// and folder browser chooses where the file goes.
// It fills an OPENFILENAME record as the platform's save dialog does, and
// gives the system's browsing values back when it closes.
#ifndef KEMUIFRW_FILEDLG_H
#define KEMUIFRW_FILEDLG_H

#include <kemuifrw/defs.h>
#include <kemuictl.h>
#include <kemuifrw/thumbpane.h>
#include <commdlg.h>
#include <string>

class KEMUIFRW_API CKemFileDialog : public CKemDialog {
public:
    explicit CKemFileDialog(CWnd* owner = nullptr);
    // `open` is ignored (the dialog always saves). A file name with a
    // backslash gives the initial folder and the title; `filter` holds
    // "text|pattern|" pairs.
    CKemFileDialog(BOOL open, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags, LPCSTR filter, CWnd* owner);
    ~CKemFileDialog() override;

    CString GetPathName() const { return m_strFilePath; }
    int GetCompRatio() const { return m_nCompRatio; }
    int SetCompRatio(int ratio);
    void SetHelpID(DWORD topic) { m_dwHelpID = topic; }
    void SetOptionButtonState(BOOL enabled) { m_bOptionState = enabled; }
    const OPENFILENAMEA& GetOFN() const { return m_ofn; }

    // The calendar album of a date, made when missing; its path in `out`.
    static BOOL CreateCalendarFolder(COleDateTime date, CString& out);
    // A folder with every missing folder above it.
    static BOOL CreateFolder(CString path);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // The Options button: the JPEG setting dialog with the current quality;
    // its choice is taken on OK.
    void OnOption();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CKemEdit m_wndFileName;
    CKemComboBox m_wndFormat;
    CKemPushButton m_wndSave, m_wndCancel, m_wndOptions, m_wndHelp;

    // The thumbnail pane of the dialog: a click on a file takes its name,
    // the apply button makes a new album or folder.
    class KEMUIFRW_API CTumbnailCatalog : public CKemThumbnailPaneWnd {
    public:
        BOOL GetApplyButtonName(CString& name) const override;
        BOOL GetSelectedCalendarDate(int* year, int* month, int* day);
        CKemBrowseForFolder& GetBrowseField() { return m_wndBrowse; }

    protected:
        LRESULT OnKemAlbumTabClick(WPARAM wParam, LPARAM lParam) override;
        BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
        void OnApply();
    } m_wndPane;

protected:
    std::string m_strFilter;     // pairs of zero-terminated strings
    CString m_strFileTitle;
    CString m_strFilePath;
    CString m_strInitialFolder;
    CString m_strDefExt;
    CString m_strSavedAlbum, m_strSavedFolder;
    DWORD m_dwSavedType;
    BOOL m_bSaved;               // the browsing values were saved
    CKemStatic m_wndNameLabel, m_wndFormatLabel;
    OPENFILENAMEA m_ofn;
    char m_szFile[MAX_PATH];
    char m_szTitle[256];
    int m_nCompRatio;
    DWORD m_dwHelpID;
    BOOL m_bOptionState;

    // The patterns of the filter pairs, in order.
    void GetPatterns(CStringArray& texts, CStringArray& patterns) const;
    void OnFormatChanged();
    void Message(const CString& text, UINT style, const char* caption = nullptr);
};

#endif
