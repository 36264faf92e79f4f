// The framework's small common dialogs: the skinned message box, the
// progress dialog of long operations on the main thread, the
// find-progress window of searches of unknown length and the question
// asked when a copy meets a file that exists.
#ifndef KEMUIFRW_DIALOGS_H
#define KEMUIFRW_DIALOGS_H

#include <kemuictl.h>
#include <kemuifrw/defs.h>

// Dialog templates of the library: empty forms whose controls the dialogs
// place in code.
#define KEMUIFRW_IDD_MESSAGEBOX 1000
#define KEMUIFRW_IDD_DIALOG     2008
#define KEMUIFRW_IDD_PAGE       2010
#define KEMUIFRW_IDD_PROGRESS   2011

// The skinned message box behind KemMessageBox: laid out around its text,
// with the buttons, icon and default button of a message-box style word.
// The commands IDOK to IDNO end it with that id; IDABORT when the buttons
// do not fit.
class KEMUIFRW_API CKemMessageBoxDlg : public CKemDialog {
public:
    CKemMessageBoxDlg(CWnd* owner, const char* text, const char* caption, UINT style);
    ~CKemMessageBoxDlg() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Where the text lies (client coordinates), after OnInitDialog.
    const RECT& GetTextRect() const { return m_rcText; }

protected:
    CString m_strText;
    CString m_strCaption;
    UINT m_nStyle;
    RECT m_rcText;            // (62, 16) and grown by measuring
    RECT m_rcIcon;            // (14, 10, 46, 42)
    RECT m_rcButton;          // (0, 0, 90, 16): button width and layout height
    CKemStatic m_wndText;
    HICON m_hIcon;            // a system icon, or null
    CKemPushButton* m_pButtons[7];   // by id - 1; created when needed
    CWnd* m_pFirst;           // the buttons in display order
    CWnd* m_pSecond;
    CWnd* m_pThird;

    BOOL CreateButtons(int cx, int cy);
    void PaintIcon();
};

// A modeless progress dialog: status line, percentage, bar and Cancel.
// The operation runs on the main thread; setting the position and asking
// for Cancel pump the thread's messages, so the interface stays alive
// while the owner stays disabled.
class KEMUIFRW_API CKemProgressDlg : public CKemDialog {
public:
    explicit CKemProgressDlg(const char* title = NULL);
    // The title from a string resource (0: the product name).
    explicit CKemProgressDlg(UINT titleId);
    ~CKemProgressDlg() override;

    // Disables the owner (the safe owner of `owner`) when it is enabled and
    // creates the dialog; on failure the owner is enabled again.
    BOOL Create(CWnd* owner);
    // Enables the owner again when this dialog disabled it, then destroys.
    BOOL DestroyWindow() override;

    void SetStatus(const char* text);
    void SetRange(int lower, int upper);
    int SetStep(int step);
    // Each returns the previous position.
    int SetPos(int position);
    int OffsetPos(int delta);
    int StepIt();
    // Pumps messages; TRUE once Cancel was pressed.
    BOOL CheckCancelButton();

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override;

    // The percentage shown for a position: (position - lower) * 100 /
    // (upper - lower), 100 shown as it is and anything else modulo 100; an
    // empty range shows 0 below its end and 100 at it or past it.
    static int PercentOf(int position, int lower, int upper);

    CKemProgressCtrl m_wndProgress;

protected:
    CString m_strTitle;
    int m_nLower;
    int m_nUpper;
    int m_nStep;
    BOOL m_bCancelled;
    BOOL m_bParentDisabled;
    CKemStatic m_wndStatus;
    CKemStatic m_wndPercent;
    CKemPushButton m_wndCancel;
    CWnd* m_pOwner;

    void ReEnableParent();
    void PumpMessages();
    void UpdatePercent(int position);
};

// The modeless find-progress window: a three-frame animation and Cancel,
// which sends the receiver WM_COMMAND IDCANCEL and hides the window.
class KEMUIFRW_API CKemFindProgDlg : public CKemDialog {
public:
    explicit CKemFindProgDlg(CWnd* owner);
    ~CKemFindProgDlg() override;

    // Creates and shows the window once (owned by the receiver); every call
    // makes `receiver` the window that gets the cancel.
    BOOL Create(CWnd* receiver);
    int GetFrame() const { return m_nFrame; }

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CKemPushButton m_wndCancel;
    int m_nFrame;              // 0 to 2
    HWND m_hReceiver;

    void Paint();
};

// Answers of CKemOverWriteDlg::DoModal besides IDCANCEL (stop the whole
// operation) and IDOK (overwrite, short form only).
#define KEM_OVERWRITE_SKIP       0x9900   // 39168: skip this file
#define KEM_OVERWRITE_THIS       0x9901   // overwrite this file
#define KEM_OVERWRITE_ALL        0x9902   // overwrite this and all following files
#define KEM_OVERWRITE_RENAME     0x9903   // rename this file
#define KEM_OVERWRITE_RENAME_ALL 0x9904   // rename this and all following files

// The modal question asked when a copy finds its target file existing:
// the incoming file (a path, or a block of memory such as a picture from a
// camera) and the existing file side by side as thumbnails with their
// movie, sound and linked-sound marks. Mode 1 is the short form (Rename,
// Overwrite, Cancel for this file); any other mode adds Skip and the
// answers for all files. Overwriting a read-only file, or a picture whose
// linked sound is read-only, is refused with a message and the question
// stays.
class KEMUIFRW_API CKemOverWriteDlg : public CKemDialog {
public:
    explicit CKemOverWriteDlg(CWnd* owner = NULL);
    ~CKemOverWriteDlg() override;

    int DoModal(const CString& incomingPath, const CString& existingPath, UINT mode);
    // The memory form: the incoming file is `size` bytes at `data` (read
    // while the dialog is set up, not kept); nonzero `linkedSound` marks it
    // as a picture with a linked sound.
    int DoModal(void* data, DWORD size, BOOL linkedSound, const CString& existingPath, UINT mode);

    // The mark of a file: 0 none, 1 movie, 2 sound, 3 picture with a
    // linked sound (the overlay codes of KemDrawThumbnailImage).
    static int SetIconFlag(const CString& path);
    // The linked sound of a picture: the extension of the last component
    // replaced by ".wav" (appended when there is none).
    static CString GetLinkSndPath(const CString& path);
    // 1 (after telling the user) when the existing file may not be
    // overwritten: it is read-only, or it has a linked sound that is
    // read-only or cannot be examined; else 0.
    int CheckReadOnly();

    int GetIncomingIconFlag() const { return m_nIncomingIcon; }
    int GetExistingIconFlag() const { return m_nExistingIcon; }
    HBITMAP GetIncomingThumbnail() const { return m_hIncomingThumb; }
    HBITMAP GetExistingThumbnail() const { return m_hExistingThumb; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CKemStatic m_wndQuestion;
    CKemStatic m_wndIncomingLabel;
    CKemStatic m_wndExistingLabel;
    CKemPushButton m_wndCancel;
    CKemPushButton m_wndOverwrite;
    CKemPushButton m_wndSkip;
    CKemPushButton m_wndRename;
    CKemPushButton m_wndOverwriteAll;
    CKemPushButton m_wndRenameAll;
    CKemPushButton m_wndHelp;
    CKemGroupBox m_wndThisFile;
    CKemGroupBox m_wndAllFiles;
    CString m_strIncoming;
    CString m_strExisting;
    const void* m_pData;          // memory form only, during DoModal
    DWORD m_dwSize;
    UINT m_nMode;
    int m_nIncomingIcon;
    int m_nExistingIcon;
    HBITMAP m_hIncomingThumb;     // owned; null when none could be made
    HBITMAP m_hExistingThumb;
    HBITMAP m_hArrow;             // 18 x 30, image and mask
    HBITMAP m_hArrowMask;

    void InitShortForm();
    void InitFullForm();
    void MakeThumbnails();
    void PaintPictures(CDC* dc, const CRect& update);
    void FreePictures();
};

#endif
