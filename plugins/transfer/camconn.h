// The link to a camera on a serial or USB cable through camlink: the port
// and the fastest speed that works, the camera's folder layout from its
// type, the list of its pictures and sounds, each item's shooting time and
// thumbnail, and downloads into memory with progress. Nothing here touches
// files or windows.
//
// Results are 0 for success or an error: CAMERA_ERROR_* below, or
// camlink's own codes (include/camlink.h), which callers show as a
// communication error.
//
// Threads: one object is used by one thread at a time, and camlink is
// never entered by two threads at once; the callers take turns.
#ifndef TRANSFER_CAMCONN_H
#define TRANSFER_CAMCONN_H

#include <classlib/core.h>
#include <camlink.h>

#define CAMERA_ERROR_NOITEMS   (-1)     // the camera holds nothing
#define CAMERA_ERROR_NOMEMORY  (-3)
#define CAMERA_ERROR_NOCAMERA  (-4)     // a folder layout the connection does not know
#define CAMERA_ERROR_BADKIND   (-6)     // ... or an item of an unknown kind
#define CAMERA_ERROR_SIZE      1        // a size that does not match, or no thumbnail can have
#define CAMERA_ERROR_NOPORT    255

#define CAMERA_KIND_PICTURE 1
#define CAMERA_KIND_SOUND   2
#define CAMERA_ITEM_PICTURE 4
#define CAMERA_ITEM_SOUND   1
// State flags of an item.
#define CAMERA_ITEM_LISTED   7
#define CAMERA_ITEM_HASTIME  8
#define CAMERA_ITEM_READ2    4          // information read, folder layout 2
#define CAMERA_ITEM_READ01   0x20       // information read, folder layouts 0 and 1
#define CAMERA_ITEM_INFO     24         // the information-read mark

// A file name on the camera: at most 30 bytes, made safe to be part of a
// path, and its terminating zero.
#define CAMERA_NAME_SIZE (CAMLINK_NAME_SIZE + 1)

// Where an item lies on the camera.
struct tagCameraLocation {
    char* pszFolder;    // layout 2: "DCIM\<subfolder>" or a top folder; else null
    char* pszName;      // file name on the camera (CAMERA_NAME_SIZE bytes)
    int nNumber;        // the item's number in its folder, from 1
    int nIndex;         // the item's index in the list, from 0
    int nKind;          // CAMERA_KIND_*
};

// An item as the catalogue shows it.
struct tagCameraItem {
    DWORD dwReserved1;
    char* pszName;      // the location's name
    DWORD dwSize;       // bytes of the picture, or of the sound
    FILETIME ftShot;    // UTC; valid with CAMERA_ITEM_HASTIME
    DWORD dwType;       // CAMERA_ITEM_PICTURE or CAMERA_ITEM_SOUND
    DWORD dwReserved2[2];
    DWORD dwInfo;       // CAMERA_ITEM_INFO once the information was read, else 0
    DWORD dwReserved3;
    DWORD dwFlags;      // CAMERA_ITEM_* state flags
    HGLOBAL hThumbnail; // the camera's thumbnail bytes (a JPEG stream), or null
};

// The listing: owned by the connection until the next listing.
struct tagCameraList {
    DWORD dwReserved;
    int nCount;
    tagCameraLocation** ppLocations;    // nCount pointers
    tagCameraItem* pItems;              // nCount copies of the records
};

// Progress of a download: done of total (always 100); zero asks to stop.
typedef int(WINAPI* CAMERAPROGRESSPROC)(LONG_PTR user, int done, int total);

// A download request.
struct tagCameraTransfer {
    DWORD dwReserved;
    BYTE* pBuffer;                  // the caller's, at least nSize bytes
    CAMERAPROGRESSPROC pfnProgress; // or null
    LONG_PTR lUser;
    int nSize;                      // expected size in bytes
};

#ifndef _WIN64
static_assert(sizeof(tagCameraLocation) == 20, "camera location record");
static_assert(sizeof(tagCameraItem) == 48, "camera item record");
static_assert(sizeof(tagCameraList) == 16, "camera list record");
static_assert(sizeof(tagCameraTransfer) == 20, "camera transfer record");
#endif

class CCameraConnection {
public:
    CCameraConnection();
    ~CCameraConnection();
    CCameraConnection(const CCameraConnection&) = delete;
    CCameraConnection& operator=(const CCameraConnection&) = delete;

    // Opens the link: with `forget` the saved port and speed are searched
    // again. 0: the link is open.
    int Connect(BOOL forget);
    int Close();
    // Lists every picture and sound; the list stays valid until the next
    // listing, FreeList or the object's end. CAMERA_ERROR_NOITEMS when the
    // camera holds nothing.
    int ListPictures(tagCameraList** list);
    // The item's shooting time (and thumbnail when asked) read into its
    // record, which is handed out. The caller keeps the link open.
    int GetItem(const tagCameraLocation* location, BOOL thumbnail, tagCameraItem** item);
    // Reads an item into the request's buffer; with `link` the connection
    // opens and closes the link itself.
    int Download(const tagCameraLocation* location, tagCameraTransfer* request, BOOL link);
    int GetItemKind(const tagCameraLocation* location) const;
    void FreeList();

    int GetFolderMode() const { return m_nFolderMode; }
    int GetPort() const { return m_nPort; }
    int GetSpeed() const { return m_nSpeed; }

    // The folder layout of a camera type code: 0 (pictures at the root,
    // named by number), or 2 (DCIM and top folders) for every other code.
    static int FolderModeOfType(const char* type);

    // Test seams: the waits after a reset and before a probe's close, and a
    // folder layout forced onto every listing (-1: from the type).
    static void SetWaitFunction(void (*wait)(DWORD ms));
    static void SetForcedFolderMode(int mode);

private:
    struct CItem;

    int m_nResult;
    int m_nSpeed;       // 0: none known; 1 to 5
    int m_nPort;        // 0: not searched; CAMLINK_PORT_USB; -1: none
    int m_nFolderMode;
    CItem** m_ppItems;
    int m_nItems;
    tagCameraList m_list;

    int ListFolder(const char* path, int* capacity);
    int AddItem(const char* path, const char* name, int number, int kind, DWORD size, int* capacity);
    int EnterFolder(const char* path);
    int ReadInformation(CItem* item, BOOL thumbnail);
    int ReadItem(const tagCameraLocation* location, tagCameraTransfer* request);
};

// Tests for a camera on the USB port: 0 when one answered.
int ProbeCameraLinkUsb();
// What camlink calls during a download: `request` is the tagCameraTransfer.
int WINAPI CameraProgressThunk(LONG_PTR request, int flag, int progress);

#endif
