// The rename dialog for media files: one file of a catalogue, several files
// of a catalogue numbered from a base name or their shooting dates, or one
// file named by path (the caller renames it with the paths read back).
// Linked sounds (the file's own name with ".wav") follow their pictures.
#ifndef KEMUIFRW_RENAME_H
#define KEMUIFRW_RENAME_H

#include <kemuifrw/defs.h>
#include <kemuifrw/shellop.h>
#include <kemuictl.h>
#include <vector>

class CKemThumbnailCatalogCtrl;

// One file of a batch rename.
struct KEMUIFRW_API tagKemRenameRecord {
    CString strNewSound;   // new linked-sound path
    CString strNewPath;
    CString strPath;       // current path
    COleDateTime date;     // shooting date; value 0 when none was read
    DWORD dwLinked;        // nonzero: the file has a linked sound
    CString strSound;      // current linked-sound path
    CString strName;       // display name
    CString strNewName;    // new name with extension
    DWORD dwDone;
};

// The folder of `path` (through its last backslash), the typed name up to
// its last "." and ".wav" (sound) or the old extension of the last path
// component (none when it has none).
KEMUIFRW_API CString KemRenameNewFilePath(const CString& path, const CString& typed, BOOL sound);

// Numbering of a batch: start and digits are corrected the way the dialog
// corrects its fields; the returned flags say which correction was made.
enum {
    KEM_RENAME_START_RESET = 1,   // start + count - 1 passed 9999: start is 1
    KEM_RENAME_DIGITS_WIDENED = 2,   // too few digits for the last number
    KEM_RENAME_DIGITS_RANGE = 4,   // digits outside 1-4: 4
    KEM_RENAME_START_RANGE = 8,   // start outside 1-9999: 1
};
KEMUIFRW_API int KemRenameCorrectNumbers(int count, int& start, int& digits);
// New names: base name (dateFormat < 0) or the date in one of the six
// formats (0 MMDDYY .. 5 YYYYMMDD) of the record's shooting date, else of
// the file's creation time; then "_" and the running number, then the
// display name's extension.
KEMUIFRW_API void KemRenameMakeNames(std::vector<tagKemRenameRecord*>& records, const CString& base, int dateFormat,
                                     int start, int digits);
// Sorts by path (case-insensitive), or by date (dated records first).
KEMUIFRW_API void KemRenameSort(std::vector<tagKemRenameRecord*>& records, BOOL byDate);

// Renames every record (and its linked sound) in passes, so that rotations
// of names within the batch succeed; a picture and its sound are renamed
// together or not at all (a failed sound rename moves the picture back).
// `failed` receives every record left under its old name, with the reason.
// Returns the number of records renamed.
KEMUIFRW_API int KemRenameFileList(std::vector<tagKemRenameRecord*>& records, CStringArray& failed);

class KEMUIFRW_API CKemRenameDlg : public CKemDialog {
public:
    explicit CKemRenameDlg(CWnd* owner);
    ~CKemRenameDlg() override;
    // Catalogue forms: one item single, more batch.
    INT_PTR DoModal(CKemShellOperator::CItemIDList** items, int count);
    // Path form: only asks for the name; nonzero `link` also asks for the
    // new linked-sound path.
    INT_PTR DoModal(LPCSTR path, DWORD link);
    using CKemDialog::DoModal;
    int SetRenamePath(LPCSTR folder);
    int GetRenamePath(CString& path) const;
    int GetRenamePathWithLinkSnd(CString& path, CString& sound) const;
    int SetSort();
    // The new path of the single renamed catalogue item.
    CString GetRenamedPath() const { return m_strRenamed; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CKemEdit m_wndName;
    CKemEdit m_wndBase;
    CKemSpinEdit m_wndStart, m_wndDigits;
    CKemComboBox m_wndFormat;
    CKemRadioButton m_wndByBase, m_wndByDate;
    CKemListBox m_wndOld, m_wndNew;
    CKemBitmapButton m_wndSortDate, m_wndSortName;
    std::vector<tagKemRenameRecord*> m_records;

protected:
    CWnd* m_pOwner;
    int m_nCount;
    std::vector<CKemShellOperator::CItemIDList> m_items;
    BOOL m_bListReady, m_bPathMode, m_bBusy;
    CString m_strPath, m_strName;
    CString m_strNewPath, m_strNewSound, m_strFolder;
    DWORD m_dwLink;
    CString m_strRenamed;
    HBITMAP m_hThumb;
    CKemPushButton m_wndOK, m_wndCancel;
    CKemPushButton m_wndHelp;
    CKemGroupBox m_wndOriginal, m_wndNewBox;
    CKemStatic m_wndLabels[4];
    BOOL m_bSortByDate;
    DWORD m_dwOverlay;   // thumbnail mark: 0 none, 2 sound, 5 unsupported

    void InitSingle();
    void InitBatch();
    void FreeRecords();
    void Refill();
    void CheckNumbers();
    BOOL OkSingle();
    BOOL OkBatch();
    BOOL CheckTitle(CString& title);
    BOOL CheckExist(const CString& path);
    BOOL CheckListExist(const CString& path);
};

#endif
