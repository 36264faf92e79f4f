// The backup's working core: the files of the ticked folders with their
// kinds and sizes, whether each changed since its last backup (recorded in
// the "BackupFiles" section of "kemalbum.inf" beside it), and the copy run
// into numbered volume folders.
#ifndef BACKUP_ENGINE_H
#define BACKUP_ENGINE_H

#include <classlib/core.h>
#include <kemuifrw/dialogs.h>
#include <atomic>
#include <map>
#include <string>
#include <vector>

#undef GetFreeSpace

// Kinds as the media import manager gives them.
enum { BACKUP_KIND_IMAGE = 1, BACKUP_KIND_MOVIE = 2, BACKUP_KIND_SOUND = 4 };

// What the engine needs of the window that owns it: the window (message
// boxes and the progress dialog are owned by it; collecting stops when it
// is gone) and the stop flag read while collecting.
class CBackupEngineOwner {
public:
    virtual ~CBackupEngineOwner() {}
    virtual CWnd* GetOwnerWnd() = 0;
    virtual BOOL IsStopped() = 0;
};

// The progress dialog of a copy run.
class CBackupProgressDlg : public CKemProgressDlg {
public:
    explicit CBackupProgressDlg(const char* title) : CKemProgressDlg(title) {}
    BOOL OnInitDialog() override;
    void Pump() { PumpMessages(); }
    // Destroys the window `ms` milliseconds from now (at once when no
    // timer can be had); the object stays for its owner to delete.
    void CloseAfter(UINT ms);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    enum { kCloseTimer = 1 };
};

// A file time with the local date and time made from it.
class CFileTimeStamp {
public:
    explicit CFileTimeStamp(const FILETIME& utc);
    // "YYYY:MM:DD hh:mm:ss" of the local time (seconds cut, not rounded);
    // FALSE for a null or invalid time.
    BOOL Format(CString& text) const;

private:
    FILETIME m_time;
    SYSTEMTIME m_local;
    BOOL m_bValid;
};

struct CBackupItem {
    CString strPath;
    ULONGLONG nSize;
    int nKind;
    BOOL bBackedUp;   // unchanged since its last backup, or copied by this run
};

// The key of a file name in the record section: the name itself, or for a
// name a profile line could not hold ("=" anywhere, "[" or ";" first, a
// blank at either end) "*" followed by the name with every "=", "[" and
// ";" and those blanks written as "*" and two hex digits ("*" cannot be
// part of a file name).
CString BackupRecordKey(const CString& fileName);

// Every message box of the backup goes through this; tests replace it.
typedef int (*BackupMessageBoxFn)(CWnd* owner, const char* text, UINT style);
BackupMessageBoxFn SetBackupMessageBox(BackupMessageBoxFn fn);
int BackupMessageBox(CWnd* owner, const char* text, UINT style);
CString BackupText(UINT id);

class CBackupEngine {
public:
    explicit CBackupEngine(CBackupEngineOwner* owner);
    ~CBackupEngine();

    void Reset();
    // Collects the files of a folder tree; with `albumsOnly` only the files
    // of album folders (type 2). FALSE when stopped or for an empty text.
    BOOL AddFolder(CString folder, BOOL albumsOnly);
    BOOL IsUnchanged(const CString& path);
    BOOL RecordBackup(const CString& path);
    void SetDifferencesOnly(BOOL on) { m_bDifferencesOnly = on ? 1 : 0; }
    BOOL GetDifferencesOnly() const { return m_bDifferencesOnly; }
    BOOL GetKindTotals(int kind, int* count, ULONGLONG* size) const;
    int GetCopyCount() const;
    ULONGLONG GetCopySize() const;
    ULONGLONG GetLargestSize() const;
    BOOL SetDivision(ULONGLONG limit);
    BOOL GetFreeSpace(const CString& path, ULONGLONG* bytes);
    BOOL CreateFolderPath(const CString& path);
    CString MakeDestinationPath(const CString& source, const CString& prefix, const CString& base, int volume);
    // The copy run. `volume`: in, the first volume number; out, the volume
    // of the last file copied, or one below the first when none was. FALSE
    // when there is nothing to copy, a folder cannot be made or a copy
    // fails (the error kept in GetLastErrorCode and shown once).
    BOOL CopyFiles(const CString& prefix, const CString& base, int* volume);

    DWORD GetLastErrorCode() const { return m_dwError; }
    // The failure of the last run was shown to the user already.
    BOOL WasErrorShown() const { return m_bErrorShown; }
    const std::vector<CBackupItem>& GetItems() const { return m_items; }
    // The calendar root that destination paths keep relative (tests).
    void SetCalendarRoot(const CString& root) { m_strCalendarRoot = root; }

private:
    struct Record {
        CString folder;
        std::vector<std::pair<CString, CString>> values;
    };
    typedef std::map<std::string, std::string> RecordMap;  // upper-case key

    CBackupEngineOwner* m_pOwner;
    std::vector<CBackupItem> m_items;
    int m_nCount, m_nChangedCount;
    ULONGLONG m_nTotal, m_nChangedTotal, m_nLargest, m_nLargestChanged;
    BYTE m_bDifferencesOnly;
    BOOL m_bDivision;
    ULONGLONG m_nDivision;
    DWORD m_dwError;
    BOOL m_bErrorShown;
    class CPlgSupervisor* m_pSupervisor;
    CString m_strCalendarRoot;
    CString m_strMadeFolder;   // made by this run's last destination path
    CBackupProgressDlg* m_pProgress;   // the last run's, closing itself
    Record m_pending;     // records of the copy run not yet written

    // A file of a folder's listing.
    struct ListedFile {
        CString name;
        ULONGLONG size;
        FILETIME time;
    };

    BOOL Stopped();
    void CloseProgress();
    BOOL CollectFiles(const CString& folder, const std::vector<ListedFile>& files, const RecordMap& records);
    // With `listed`, the time of the file's folder listing is compared;
    // without, the file is opened for it.
    BOOL IsUnchangedIn(const CString& path, const RecordMap& records, const FILETIME* listed = nullptr);
    static void ReadRecords(const CString& folder, RecordMap& records);
    BOOL AddPendingRecord(const CString& path, const CString& stamp);
    BOOL FlushRecords();
    BOOL CopyOne(const CString& source, const CString& destination, FILETIME* written, BOOL* timed, DWORD* error);
};

// Whether `path` lies in `folder` (a whole-component prefix, ignoring
// case); `rest` gets the part after the folder, starting with "\".
BOOL BackupPathInside(const CString& path, CString folder, CString* rest);

#endif
