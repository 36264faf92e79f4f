// The shell operator: one current folder of the shell namespace as an
// item-ID list together with the shell folder bound to it, the names, paths
// and attributes of its items, and the item-ID list arithmetic that the
// folder controls share.
//
// Item-ID list: elements that each begin with a 16-bit byte count (the count
// included), ended by a 16-bit zero. The empty list (terminator only) names
// the desktop; an absolute list starts at the desktop.
#ifndef KEMUIFRW_SHELLOP_H
#define KEMUIFRW_SHELLOP_H

#include <kemuifrw/defs.h>
#include <classlib/cstring.h>
#include <shlobj.h>

class KEMUIFRW_API CKemShellOperator {
public:
    // Owns one item-ID list allocated with the shell's task allocator. Every
    // copy, assignment and concatenation allocates a fresh list.
    class KEMUIFRW_API CItemIDList {
    public:
        CItemIDList();
        CItemIDList(LPCITEMIDLIST pidl);        // copies; null holds nothing
        CItemIDList(const CItemIDList& src);
        virtual ~CItemIDList();

        // Byte size including the terminator; 0 when nothing is held.
        UINT GetSize() const;
        // File-system path of the list; FALSE when nothing is held or the
        // list has no file-system path.
        BOOL GetPath(CString& strPath) const;
        // Text of a shell display-name answer. An STRRET_OFFSET answer
        // points into the element asked about, which this object must hold.
        BOOL STRRET2STR(CString& strOut, const STRRET* pStrRet) const;

        CItemIDList GetParent() const;    // without the last element
        CItemIDList GetLast() const;      // the last element alone
        CItemIDList GetFirst() const;     // the first element alone

        // TRUE when pidl is this list or one of its leading parts (by bytes).
        BOOL IsContain(LPCITEMIDLIST pidl) const;
        // The same test by the display names of the elements, for one
        // folder reached through two list encodings.
        BOOL IsContain2(LPCITEMIDLIST pidl) const;

        CItemIDList operator+(const CItemIDList& other) const;
        CItemIDList& operator=(const CItemIDList& other);
        BOOL operator==(const CItemIDList& other) const;
        BOOL operator!=(const CItemIDList& other) const { return !(*this == other); }

        // Frees the held list and holds the given shell-allocated one.
        BOOL Attach(LPITEMIDLIST pidl);
        // Gives the held list up without freeing it.
        LPITEMIDLIST Detach();
        operator LPCITEMIDLIST() const { return m_pidl; }

        // Byte size of a raw list including the terminator; 0 for null.
        static UINT SizeOf(LPCITEMIDLIST pidl);

    protected:
        // Holds a copy of pidl; a null pidl leaves the held list as it was.
        void AssignCopy(LPCITEMIDLIST pidl);

    private:
        LPITEMIDLIST m_pidl;
        IMalloc* m_pMalloc;
    };

    CKemShellOperator();
    CKemShellOperator(const CKemShellOperator& src);
    CKemShellOperator& operator=(const CKemShellOperator& src);
    virtual ~CKemShellOperator();

    // Called on the monitoring thread when the folder changed; a derived
    // class hands the work to its window thread.
    virtual void DetectFolderChanged();

    static BOOL IsWideChar();

    BOOL SetFolder(const CItemIDList& folder);
    BOOL SetFolder(LPCSTR lpszPath);
    // The absolute item-ID list of a path (through the desktop folder);
    // FALSE when the shell cannot parse it.
    static BOOL ListOfPath(LPCSTR lpszPath, CItemIDList& list);
    const CItemIDList& GetFolder() const { return m_folder; }

    BOOL GetFolderName(CString& strName);
    BOOL GetFolderPath(CString& strPath);
    BOOL GetFileName(CString& strName, const CItemIDList& item);
    BOOL GetFilePath(CString& strPath, const CItemIDList& item);
    int GetCountSubfolder();
    DWORD QueryCapability(const CItemIDList& item, DWORD dwMask);
    BOOL ResolvePath(CString& strPath, const CItemIDList& item);

protected:
    BOOL CreateFolderMonitoringThread();
    BOOL CloseFolderMonitoringThread();

    CItemIDList m_folder;
    IShellFolder* m_pDesktop;
    IShellFolder* m_pFolder;
    HANDLE m_hMonitorThread;
    volatile LONG m_bMonitorRun;
    HANDLE m_hMonitorWake;      // set to end the monitoring thread's wait

private:
    static unsigned __stdcall FolderMonitoringThreadProc(void* pParam);
    // The shell folder holding the last element of an absolute list (the
    // desktop when it cannot be bound), with a reference the caller releases.
    IShellFolder* BindParent(LPCITEMIDLIST pidl) const;
};

#endif
