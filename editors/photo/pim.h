// Whether a picture carries printing data (print-matching or Exif Print)
// that a save would not keep: the query object over the printer maker's
// library "EPPIM2.DLL" of the program folder, and the warning shown after
// loading such a picture.
#ifndef PHOTO_PIM_H
#define PHOTO_PIM_H

#include <kemuictl.h>
#include <kemuictl/buttons.h>
#include <kemuictl/dialog.h>

class CPimFile {
public:
    CPimFile();
    virtual ~CPimFile();
    virtual bool Open(const char* path);
    virtual bool Close();
    virtual int GetFileType();
    virtual bool Initialize();
    virtual void Terminate();
    virtual bool LoadPimLibrary();
    virtual bool FreePimLibrary();
    // NULL without a library, for a path of 260 characters or more, or
    // when the library refuses the file.
    virtual void* CreateHandle(const char* path);
    virtual bool DeleteHandle(void* handle);
    virtual bool QueryFileType();
    virtual bool IsSupportedOS();

    // The file type for the library's mode word (1, 4, 2, 6; else 0).
    static int TypeOfMode(int mode);

protected:
    typedef int(WINAPI* CreateProc)(char* path, void** handle);
    typedef int(WINAPI* DeleteProc)(void* handle);
    typedef int(WINAPI* NotifyProc)(void* handle, int* mode);

    HMODULE m_hModule;
    void* m_hPim;
    BOOL m_bInit;
    CString m_strPath;
    int m_nType;
    CreateProc m_pfnCreate;
    DeleteProc m_pfnDelete;
    NotifyProc m_pfnNotify;
};

class CPrintWarningDlg : public CKemDialog {
public:
    CPrintWarningDlg(CWnd* parent, HINSTANCE hResource);
    ~CPrintWarningDlg() override;
    virtual void CreateControls();
    virtual void SaveSetting();
    virtual void LoadSetting();
    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    BOOL m_bNoShow;
    RECT m_rcIcon;
    HICON m_hIcon;
    CKemStatic m_wndText;
    CKemCheckButton m_wndCheck;
    CKemPushButton m_wndOK;
    HINSTANCE m_hResource;
};

#endif
