// The album dialogs, built in code on the library's empty dialog template:
// creating an album, a group or a plain folder; changing a picture's
// shooting date; deleting files one by one.
#ifndef KEMUIFRW_ALBUMDLGS_H
#define KEMUIFRW_ALBUMDLGS_H

#include <kemuifrw/defs.h>
#include <kemuictl.h>

class CKemAlbumCtrl;

// Asks for the name of a new album or group (album mode 1) or folder
// (folder mode 0) and creates it; ends with IDOK only once it exists.
class KEMUIFRW_API CKemCreateAlbumDlg : public CKemDialog {
public:
    explicit CKemCreateAlbumDlg(CWnd* owner);
    ~CKemCreateAlbumDlg() override;

    BOOL SetAlbumCreateMode(BOOL group, BOOL album);
    BOOL SetCurrentFolder(const CString& folder);
    BOOL GetCurrentFolder(CString& folder);
    // mode 1 album mode, 0 folder mode; a non-empty `current` replaces the
    // current folder (album mode: the group to preselect; folder mode: the
    // parent folder's full path).
    INT_PTR DoModal(int mode, const CString& current);
    using CKemDialog::DoModal;
    // Nonzero when a folder was created; its full path in `path`.
    BOOL GetCreatedFolderName(CString& path);

    // The checks of OK on a typed name, the dialog's messages shown; the
    // folder to create in `path`. FALSE leaves the dialog open.
    BOOL CheckName(CString name, CString& path);

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CKemEdit m_wndName;
    CKemComboBox m_wndGroup;
    CKemRadioButton m_wndGroupRadio;
    CKemRadioButton m_wndAlbumRadio;

protected:
    CString m_strRoot;
    CString m_strCurrent;
    CString m_strCreated;
    CString m_strTitle;
    CKemPushButton m_wndCancel, m_wndOK, m_wndHelp;
    CKemStatic m_wndCreateIn, m_wndNameLabel;
    int m_nMode;
    BOOL m_bGroup;
    BOOL m_bAlbum;

    void Message(const CString& text, const char* caption = nullptr);
    void OnRadio(UINT id);
};

// Creates every missing folder of a path below its root (drive root or
// server and share); a trailing backslash is ignored. TRUE when the folder
// exists afterwards; FALSE with the last error set.
KEMUIFRW_API BOOL KemCreateFolderPath(const CString& path);

// Whether a name can be a folder name: none of ?"/\<>*|: and not a name
// the system reserves (a device name such as CON or LPT1, with or without
// an extension, or a name ending in a dot or blank).
KEMUIFRW_API BOOL KemIsValidFolderName(const CString& name, BOOL* reserved);

// Changes a shooting date and time, given and returned as an Exif date text.
class KEMUIFRW_API CKemDateModifyDlg : public CKemDialog {
public:
    explicit CKemDateModifyDlg(CWnd* owner);
    ~CKemDateModifyDlg() override;
    BOOL SetDateTime(const char* exifDate);
    BOOL GetDateTime(char* buffer, int size);

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The time edit: digits and colons only; the spin steps the field
    // under the caret (hours modulo 24, minutes and seconds modulo 60).
    class KEMUIFRW_API CTimeEdit : public CKemSpinEdit {
    public:
        void FluctuateText(int delta) override;
        // Removes everything but digits and colons; TRUE when it changed.
        BOOL CleanText();
    };

    CKemDateTimeCtrl m_wndDate;
    CTimeEdit m_wndTime;

protected:
    CKemGroupBox m_wndOriginal, m_wndNew;
    CKemStatic m_wndOldDate;
    CKemPushButton m_wndOK, m_wndCancel, m_wndHelp;
    CString m_strDateTime;
};

// Asks file by file, with a thumbnail, whether to delete the given files;
// deletes each with its linked sound to the recycle bin. Ends with IDOK
// when at least one file was deleted, else IDCANCEL; the files that could
// not be deleted are named in a message before it ends.
class KEMUIFRW_API CKemDeleteDlg : public CKemDialog {
public:
    explicit CKemDeleteDlg(CWnd* owner);
    ~CKemDeleteDlg() override;
    INT_PTR DoModal(const CStringArray& paths);
    using CKemDialog::DoModal;
    int GetDeletedCount() const { return m_nDeleted; }
    int GetCurrentIndex() const { return m_nCurrent; }

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CKemStatic m_wndQuestion, m_wndFileName;
    CKemPushButton m_wndYesAll, m_wndYes, m_wndNo, m_wndCancel, m_wndHelp;
    CStringArray m_paths;
    CStringArray m_failed;
    int m_nCount;
    int m_nCurrent;
    int m_nDeleted;
    HBITMAP m_hThumbnail;
    DWORD m_dwOverlay;

    void ShowCurrent();
    BOOL DeleteOne(int index);
    void Next();
    void Finish(int result);
};

#endif
