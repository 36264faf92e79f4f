// Pieces of the file property dialog that stand on their own: the Exif
// date text, the size, location and updated-date texts of a file, the
// linked-sound path of a picture, the writability test and the patch of a
// movie's creation date.
#ifndef KEMUIFRW_PROPERTIES_H
#define KEMUIFRW_PROPERTIES_H

#include <kemuifrw/defs.h>
#include <classlib/window.h>
#include <classlib/oledatetime.h>

// An Exif date text ("YYYY:MM:DD HH:MM:SS", colons at positions 4 and 7,
// year, month and day non-zero and a valid date) as the locale shows it;
// `date` receives it. Anything else: an empty text, `date` untouched.
KEMUIFRW_API CString KemExifDateToText(const char* text, COleDateTime* date);
// Date and time in the locale's order and separators.
KEMUIFRW_API CString KemLocaleDateText(int year, int month, int day, int hour, int minute, int second);
// Whole kilobytes, "n KB", or above 1023 KB "n.nn MB".
KEMUIFRW_API CString KemFileSizeText(ULONGLONG bytes);
// The folder of a file as the album view names it: "My Albums" and the
// group and album folders for a file below the album root; the plain
// folder for anything else, or with the folder tree view chosen.
KEMUIFRW_API CString KemFileLocationText(const CString& path);
// The last-write time in local time as KemLocaleDateText gives it.
KEMUIFRW_API CString KemFileUpdatedText(const CString& path);
// The linked sound of a picture: the extension of the last path component
// replaced by ".wav" (added when it has none).
KEMUIFRW_API CString KemLinkSoundCandidate(const CString& path);
// Whether the file can be opened for writing; never changes the file.
// FALSE only for a sharing violation (as for a file another program
// holds); `readOnly` receives the read-only attribute.
KEMUIFRW_API BOOL KemIsFileWritable(const CString& path, BOOL* readOnly);
// Sets the creation time of a QuickTime movie ('mvhd' inside the top-level
// 'moov') to the local wall-clock time of an Exif date text, as seconds
// since 1904-01-01. Walks the atoms by their sizes (64-bit and to-the-end
// sizes included), writes 32 or 64 bits by the header's version, and
// writes nothing else. FALSE when no header was found or the date does
// not fit a version-0 header.
KEMUIFRW_API BOOL KemPatchMovieCreationDate(const char* path, const char* exifDate);

#endif

// Texts of the Exif summary and report.
#include <plgrec.h>
#include <functional>
// The UserComment value: the bytes after the 8-byte character code, cut at
// the first NUL, trailing blanks removed; empty for 8 bytes or fewer.
KEMUIFRW_API CString KemExifUserCommentText(const BYTE* data, DWORD count);
// ExifVersion and FlashpixVersion: four ASCII digits ("0220" gives 2.2).
KEMUIFRW_API CString KemExifVersionText(const BYTE digits[4]);
// The Flash value in words.
KEMUIFRW_API CString KemExifFlashText(DWORD value);
// An enumerated Exif tag's value in words; "%d" for a value (or tag)
// without one.
KEMUIFRW_API CString KemExifEnumText(WORD tag, DWORD value);
// The eight summary rows (mode, aperture, shutter speed, exposure bias,
// ISO, 35 mm focal length with digital zoom, flash, macro) from a source of
// Exif items; a row is empty when its items are missing or a needed
// numerator or denominator is 0.
typedef std::function<bool(DWORD tag, PLGIIP_EXIFINFO* item)> KemExifSource;
KEMUIFRW_API void KemExifSummary(const KemExifSource& source, CString rows[8]);

// Writes the picture's UserComment (the export plug-in adds the character
// code) or its DateTimeOriginal ("YYYY:MM:DD HH:MM:SS") through the image
// export plug-ins; FALSE when none could write it, with the thread's last
// error saying why (the file left as it was).
KEMUIFRW_API BOOL KemWritePictureComment(const char* path, const char* comment);
KEMUIFRW_API BOOL KemWritePictureDate(const char* path, const char* exifDate);

// The labelled tags of a picture's main IFD and Exif IFD, in the order the
// tag library walks them, with their values in words (the Detail page's
// report). FALSE when the file has no TIFF structure.
// `items` (optional) receives the numbers of the Exif IFD's entries of up
// to 12 bytes in place, in host order, as an import plug-in answers them.
#include <map>
KEMUIFRW_API BOOL KemExifReport(const char* path, CStringArray& labels, CStringArray& values,
                                std::map<DWORD, PLGIIP_EXIFINFO>* items = nullptr);

#include <kemuictl.h>
#include <kemuifrw/sound.h>
class CMediaImportPlgMgr;

// Copies a recorded sound (`temp`) beside a picture as its linked sound
// (KemLinkSoundCandidate), through a temporary file and a rename, so that a
// failed copy leaves an existing sound as it was. Never writes over the
// picture itself (a picture named with the extension ".wav") nor over a
// folder (FALSE with ERROR_INVALID_NAME), nor over a read-only sound (FALSE
// with ERROR_ACCESS_DENIED); otherwise FALSE with the copy's error.
KEMUIFRW_API BOOL KemCopyRecordedSound(const char* temp, const char* picture);

// One page of the property dialog: kind 1 a picture's General page, 2 its
// Detail page, 3 a movie, 4 a sound.
class KEMUIFRW_API CKemPropertyPage : public CKemDialog {
public:
    CKemPropertyPage();
    ~CKemPropertyPage() override;
    void SetFileInfo(const CString& path, int kind, int labelWidth);
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Writes a changed comment; FALSE (with its message) keeps the dialog.
    BOOL SaveComment();
    // Copies a recording beside the picture; FALSE (with its messages)
    // keeps the dialog.
    BOOL SaveRecording();
    // A write that failed: the system's text for error (none for 0), then
    // the glossary text, each in a box of its own.
    void ShowWriteFailure(DWORD error, UINT text);
    // Ends playing or recording (the dialog's OK, Cancel and Close).
    void StopSound();
    // The linked sound's play callback (user value: the page).
    static int CALLBACK PlayProc(DWORD position, DWORD length, LONG_PTR page);
    // The row labels of a kind, into m_labels.
    virtual CStringArray& GetItemNames(int kind);
    // Draws the labels and values of the rows.
    virtual void DrawItems(CDC& dc);
    // TRUE when the dialog draws the file name and thumbnail above the page
    // (the movie and sound pages).
    virtual BOOL DrawsHeader();

    int m_nKind, m_nLabelWidth;
    BOOL m_bModifyAllowed, m_bDateChangeable, m_bWritable, m_bNotReadOnly, m_bCommentPossible;
    CString m_strPath;
    CStringArray m_labels, m_values;
    CString m_summary[8];
    COleDateTime m_date;
    HBITMAP m_hThumb;
    DWORD m_dwOverlay;
    CKemScrlEdit m_wndComment;
    CKemPushButton m_wndModify;

    // The linked sound of the General page: playing through the import
    // plug-ins, recording through MCI wave audio into m_strTempSound.
    BOOL m_bRecording, m_bPlaying, m_bRecorded;
    UINT m_nDeviceID;
    DWORD m_dwTicks;
    CString m_strTempSound;
    int m_nVolume;
    void* m_hSound;
    CPlgSupervisor* m_pSupervisor;   // held while the page plays
    CKemProgressCtrl* m_pPlayBar;
    CKemProgressCtrl* m_pRecordBar;
    CKemPushButton m_wndPlay, m_wndRecord, m_wndStop;
    CKemBitmapButton m_wndVolume;
    CKemVolumeCtrlWnd m_wndVolumeCtrl;

protected:
    void ReadValues();
    void OnModify();
    void CreateSoundControls();
    CMediaImportPlgMgr* SoundManager();
    void PlaceSoundControls(int cx);
    void OnPlay();
    void OnRecord();
    void OnStop();
    void OnVolume();
    void OnRecordTimer();
    void OnRecordNotify(WPARAM flags);
    void RecordFailed(UINT message);
    void ShowIdleButtons();
};

// A picture's General page: its name and thumbnail above the rows, the
// comment and the linked sound.
class KEMUIFRW_API CKemPropertyGeneralPage : public CKemPropertyPage {
public:
    void DrawItems(CDC& dc) override;
    BOOL DrawsHeader() override { return FALSE; }
};

// A picture's Detail page: the summary rows and the report of every Exif
// item.
class KEMUIFRW_API CKemPropertyDetailPage : public CKemPropertyPage {
public:
    CStringArray& GetItemNames(int kind) override;
    BOOL DrawsHeader() override { return FALSE; }
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CKemReportCtrl m_wndReport;
};

// The modal "Properties" dialog of a picture (General and Detail pages),
// a movie or a sound.
class KEMUIFRW_API CKemPropertyDlg : public CKemDialog {
public:
    explicit CKemPropertyDlg(CWnd* owner);
    ~CKemPropertyDlg() override;
    // 0 without showing anything when no import plug-in takes the file.
    INT_PTR DoModal(const CString& path);
    using CKemDialog::DoModal;
    int ShowModify(BOOL show);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ShowPage(int kind);

    // A picture's two pages (owned), the pages of a movie and of a sound,
    // and the page shown (null until the dialog is initialised).
    CKemPropertyGeneralPage* m_pGeneral;
    CKemPropertyDetailPage* m_pDetail;
    CKemPropertyPage m_movie, m_sound;
    CKemPropertyPage* m_pPage;
    CKemTabButton m_wndTab1, m_wndTab2;

protected:
    CString m_strPath;
    int m_nKind;
    BOOL m_bShowModify;
    // The page of the file's own kind: General, movie or sound.
    CKemPropertyPage* FilePage();
    CKemPushButton m_wndOK, m_wndCancel;
    CKemPushButton m_wndHelp;
    CKemGroupBox m_wndFrame;
};
