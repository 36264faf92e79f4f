/*
 * Lists the pictures and sounds of a camera through the _Cam_ calls, then reads their dates,
 * thumbnails and contents. ListPictures connects, chooses a folder mode, collects the items and
 * publishes them as a list; GetItem and Download take the locations from that list. The folder
 * mode, port and speed found by the listing stay in the connection and steer the later calls.
 * GetItem works in a session the caller has opened, while Download can open its own. The lists and
 * records handed out belong to the connection and end with the next listing or its destruction.
 */
#include "camconn.h"

#include <algorithm>
#include <string>
#include <kemuifrw/albumdlgs.h>
#include "xferfiles.h"

namespace {

// Camera type codes and their folder layouts: the first nine name their
// pictures by number at the root, the others file them in DCIM folders.
struct TypeRow {
    char code[8];
    // With 0 the pictures lie at the root and get names made from their numbers, with 1 they lie
    // there under the camera's own names, and with 2 they are looked for in folders. No row holds
    // 1, so that mode is reached only through SetForcedFolderMode.
    int mode;
};
const TypeRow kTypes[24] = {
    {"DZ100", 0}, {"DZ110", 0}, {"DZ120", 0}, {"DZ130", 0}, {"DZ140", 0}, {"DZ150", 0},
    {"DZ160", 0}, {"DZ170", 0}, {"DZ180", 0}, {"DZ300", 2}, {"DZ310", 2}, {"DZ320", 2},
    {"DZ330", 2}, {"DZ340", 2}, {"DZ350", 2}, {"DZ360", 2}, {"DZ370", 2}, {"DZ380", 2},
    {"DZ400", 2}, {"DZ410", 2}, {"DZ420", 2}, {"DZ430", 2}, {"DZ440", 2}, {"DZ450", 2},
};
static_assert(sizeof(TypeRow) == 12, "type table row");

// A thumbnail above this size is not one.
const int kMostThumbnailBytes = 4 * 1024 * 1024;
// Folder names read from the camera: its buffer, and the most we keep.
const int kFolderBuffer = 16;
// Two names of at most 15 characters, the backslash between them and the terminator make exactly
// 32 bytes.
const int kFolderPath = 2 * kFolderBuffer;

// Sleep is a WINAPI function, whose calling convention can differ from that of g_wait, so it needs
// this plain wrapper.
void SleepWait(DWORD ms) { Sleep(ms); }
void (*g_wait)(DWORD) = SleepWait;
// A negative value means no override: ListPictures then takes the mode from the camera's type.
int g_forcedMode = -1;

// A camera's file name made safe to become part of a path: at most 30
// bytes; control characters, separators, ':' and the other characters a
// name may not hold become '_', as do the first dot of "..", a trailing dot
// or blank; a device name gets a leading '_'; an empty name is "_".
void MakeSafeName(const char* raw, size_t bytes, char* out)
{
    // strnlen bounds the read, since a name that fills its whole field need not have a terminator.
    std::string s(raw, strnlen(raw, std::min<size_t>(bytes, CAMLINK_NAME_SIZE)));
    // Without the cast, bytes above 0x7F would be negative where char is signed and would be
    // replaced as control characters.
    for (char& c : s)
        if ((unsigned char)c < 0x20 || c == 0x7F || strchr("\\/:*?\"<>|", c))
            c = '_';
    // "a..b" becomes "a_.b". "..." becomes "__." here, and the next step turns its last dot into a
    // third underscore.
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '.' && s[i + 1] == '.')
            s[i] = '_';
    if (!s.empty() && (s.back() == '.' || s.back() == ' '))
        s.back() = '_';
    if (s.empty())
        s = "_";
    BOOL reserved = FALSE;
    // Only a name reported as reserved is changed. The substr drops the last character of a
    // full-length name, so the added underscore cannot push it past the limit.
    if (!KemIsValidFolderName(CString(s.c_str()), &reserved) && reserved)
        s = ("_" + s).substr(0, CAMLINK_NAME_SIZE);
    strcpy(out, s.c_str());
}

// The sound beside a picture: its title (up to the last dot) and ".WAV".
void MakeSoundName(const char* picture, char* out)
{
    const char* dot = strrchr(picture, '.');
    size_t title = dot ? (size_t)(dot - picture) : strlen(picture);
    // Four bytes are kept for ".WAV", so a long title is cut rather than the extension. "A.B.JPG"
    // gives "A.B.WAV".
    title = std::min<size_t>(title, CAMLINK_NAME_SIZE - 4);
    memcpy(out, picture, title);
    strcpy(out + title, ".WAV");
}

// A count or size from camlink, or the error it stands for.
int Failed(int value) { return value < 0 ? -value : 0; }

// A read into the request's buffer with its progress, once the camera's
// size for the item is the size expected.
int ReadChecked(int size, tagCameraTransfer* request, int(WINAPI* read)(BYTE*, int), int number)
{
    if (Failed(size))
        return Failed(size);
    // The buffer was sized from the listing, and the read call is given no length, so a larger
    // item would run past its end.
    if (size != request->nSize)
        return CAMERA_ERROR_SIZE;
    // The callback holds a pointer to the caller's request, so it is set just for this read and
    // cleared afterwards even when the read fails.
    _Cam_setup_callback(CameraProgressThunk, (LONG_PTR)request);
    int r = read(request->pBuffer, number);
    _Cam_setup_callback(nullptr, 0);
    return r;
}

} // namespace

// The pointers in location and record lead into the name and folder of the same object. A copied
// or moved item would point into the old one, so the connection keeps an array of pointers and
// growing it leaves the items in place.
struct CCameraConnection::CItem {
    tagCameraLocation location;
    tagCameraItem record;
    char name[CAMERA_NAME_SIZE];
    char folder[kFolderPath];
};

CCameraConnection::CCameraConnection()
    : m_nResult(0), m_nSpeed(0), m_nPort(0), m_nFolderMode(0), m_ppItems(nullptr), m_nItems(0), m_list()
{
}

CCameraConnection::~CCameraConnection() { FreeList(); }

void CCameraConnection::SetWaitFunction(void (*wait)(DWORD)) { g_wait = wait ? wait : SleepWait; }
void CCameraConnection::SetForcedFolderMode(int mode) { g_forcedMode = mode; }

int CCameraConnection::FolderModeOfType(const char* type)
{
    for (const TypeRow& row : kTypes)
        if (strncmp(row.code, type, sizeof(row.code)) == 0 && strlen(type) < sizeof(row.code))
            return row.mode;
    // An unknown type is treated as a camera with folders.
    return 2;
}

// Leaves the session open on success, so each successful call needs a Close. With forget set, the
// port and speed are searched for again; otherwise the values of the last successful search are
// used.
int CCameraConnection::Connect(BOOL forget)
{
    if (forget) {
        m_nSpeed = 0;
        m_nPort = 0;
    }
    int r = _Cam_reset_dll();
    if (r)
        return m_nResult = r;
    g_wait(1000);
    if (m_nSpeed || m_nPort == CAMLINK_PORT_USB) {
        if (m_nPort != -1)
            m_nPort = _Cam_set_port(m_nPort);
        // A speed is set just for ports other than USB.
        if (m_nPort != CAMLINK_PORT_USB)
            m_nResult = _Cam_set_speed(m_nSpeed);
        return m_nResult = _Cam_session_enabled(1);
    }
    m_nPort = _Cam_set_port(0);
    if (m_nPort == -1)
        return m_nResult = CAMERA_ERROR_NOPORT;
    if (m_nPort == CAMLINK_PORT_USB)
        return m_nResult = _Cam_session_enabled(1);
    _Cam_set_speed(2);
    r = _Cam_session_enabled(1);
    if (r)
        return m_nResult = r;
    // The session at speed 2 only shows that a camera answers. It is closed again before the
    // search goes from speed 5 down to 1, and the first speed that opens a session is kept; if
    // none does, the last error is returned.
    _Cam_session_enabled(0);
    for (int speed = 5; speed >= 1; --speed) {
        _Cam_set_speed(speed);
        r = _Cam_session_enabled(1);
        if (!r) {
            m_nSpeed = speed;
            break;
        }
    }
    return m_nResult = r;
}

int CCameraConnection::Close() { return m_nResult = _Cam_session_enabled(0); }

int CCameraConnection::AddItem(const char* path, const char* name, int number, int kind, DWORD size, int* capacity)
{
    if (m_nItems == *capacity) {
        // The capacity starts at 64 and doubles, giving 64, 128, 256. If the allocation fails, the
        // old array is untouched and FreeList can still release it.
        int grown = std::max(64, *capacity * 2);
        CItem** items = new (std::nothrow) CItem*[grown];
        if (!items)
            return CAMERA_ERROR_NOMEMORY;
        std::copy(m_ppItems, m_ppItems + m_nItems, items);
        delete[] m_ppItems;
        m_ppItems = items;
        *capacity = grown;
    }
    // The parentheses value-initialise the item; FreeList and ReadInformation rely on a thumbnail
    // handle that is null until one has been read.
    CItem* item = new (std::nothrow) CItem();
    if (!item)
        return CAMERA_ERROR_NOMEMORY;
    strcpy(item->name, name);
    item->location.pszName = item->name;
    if (path) {
        strcpy(item->folder, path);
        item->location.pszFolder = item->folder;
    }
    item->location.nNumber = number;
    item->location.nKind = kind;
    item->record.pszName = item->name;
    item->record.dwSize = size;
    item->record.dwType = kind == CAMERA_KIND_SOUND ? CAMERA_ITEM_SOUND : CAMERA_ITEM_PICTURE;
    item->record.dwFlags = CAMERA_ITEM_LISTED;
    m_ppItems[m_nItems++] = item;
    return 0;
}

// The pictures of the current folder, each followed by its sound.
int CCameraConnection::ListFolder(const char* path, int* capacity)
{
    // The calls below take just a number, counted from 1 in the current folder, so the caller must
    // have entered path before.
    int count = _Cam_get_picture_count();
    if (Failed(count))
        return Failed(count);
    for (int number = 1; number <= count; ++number) {
        char raw[CAMLINK_NAME_SIZE + 2] = {};
        char name[CAMERA_NAME_SIZE];
        int r = _Cam_get_picture_file_name(raw, number);
        if (r)
            return r;
        MakeSafeName(raw, CAMLINK_NAME_SIZE, name);
        int size = _Cam_get_picture_size(number);
        if (Failed(size))
            return Failed(size);
        BYTE info[CAMLINK_INFO_SIZE + 16] = {};
        r = _Cam_get_picture_info(number, info);
        if (r)
            return r;
        r = AddItem(path, name, number, CAMERA_KIND_PICTURE, (DWORD)size, capacity);
        if (r)
            return r;
        DWORD sound;
        // Bytes 8 to 11 of the information hold the size of the attached sound, and zero means
        // there is none. The sound shares its picture's number and is told apart by its kind.
        memcpy(&sound, info + 8, sizeof(sound));
        if (sound) {
            char soundName[CAMERA_NAME_SIZE];
            MakeSoundName(name, soundName);
            r = AddItem(path, soundName, number, CAMERA_KIND_SOUND, sound, capacity);
            if (r)
                return r;
        }
    }
    return 0;
}

int CCameraConnection::ListPictures(tagCameraList** list)
{
    FreeList();
    if (list)
        *list = nullptr;
    int r = 0;
    // Each of up to six attempts forgets the port and speed, so a failed one does not influence
    // the next.
    for (int attempt = 0; attempt < 6; ++attempt)
        if (!(r = Connect(TRUE)))
            break;
    if (r)
        return r;
    char type[16 + 16] = {};
    r = _Cam_get_cam_type(type);
    if (r) {
        Close();
        return m_nResult = r;
    }
    type[15] = '\0';
    m_nFolderMode = g_forcedMode >= 0 ? g_forcedMode : FolderModeOfType(type);
    int capacity = 0;
    switch (m_nFolderMode) {
    case 0:
    case 1: {
        int count = _Cam_get_picture_count();
        r = Failed(count);
        for (int number = 1; number <= count && !r; ++number) {
            char name[CAMERA_NAME_SIZE];
            if (m_nFolderMode == 0) {
                // Number 12 gives PIC00012.jpg. The remainder keeps the length fixed, so 12345
                // gives PIC02345.jpg.
                sprintf(name, "PIC0%04d.jpg", number % 10000);
            } else {
                char raw[CAMLINK_NAME_SIZE + 2] = {};
                if ((r = _Cam_get_picture_file_name(raw, number)) != 0)
                    break;
                MakeSafeName(raw, CAMLINK_NAME_SIZE, name);
            }
            int size = _Cam_get_picture_size(number);
            if (!(r = Failed(size)))
                r = AddItem(nullptr, name, number, CAMERA_KIND_PICTURE, (DWORD)size, &capacity);
        }
        break;
    }
    case 2: {
        r = _Cam_set_folder_name("\\");
        int folders = r ? 0 : _Cam_get_folder_number();
        if (!r)
            r = Failed(folders);
        for (int top = 1; top <= folders && !r; ++top) {
            char name[kFolderBuffer] = {};
            // Folder names are fetched by number within the current folder, and the previous round
            // left another one current, so each round starts again from the root.
            if ((r = _Cam_set_folder_name("\\")) || (r = _Cam_get_folder_name(name, top)))
                break;
            name[kFolderBuffer - 1] = '\0';
            if ((r = _Cam_set_folder_name(name)))
                break;
            // A folder whose name does not begin with DCIM is taken to hold pictures itself; its
            // subfolders are not searched.
            if (strncmp(name, "DCIM", 4) != 0) {
                r = ListFolder(name, &capacity);
                continue;
            }
            int subfolders = _Cam_get_folder_number();
            r = Failed(subfolders);
            for (int sub = 1; sub <= subfolders && !r; ++sub) {
                char subName[kFolderBuffer] = {};
                if ((r = _Cam_set_folder_name("\\")) || (r = _Cam_set_folder_name(name)) ||
                    (r = _Cam_get_folder_name(subName, sub)))
                    break;
                subName[kFolderBuffer - 1] = '\0';
                if ((r = _Cam_set_folder_name(subName)))
                    break;
                char path[kFolderPath];
                sprintf(path, "%s\\%s", name, subName);
                r = ListFolder(path, &capacity);
            }
        }
        break;
    }
    default:
        r = CAMERA_ERROR_NOCAMERA;
        break;
    }
    if (r) {
        // Close stores its own result in m_nResult, so the error is stored after it.
        Close();
        FreeList();
        return m_nResult = r;
    }
    Close();
    // A camera without items is reported as an error, so a caller that gets 0 has at least one
    // item.
    if (!m_nItems)
        return m_nResult = CAMERA_ERROR_NOITEMS;
    m_list.ppLocations = new (std::nothrow) tagCameraLocation*[m_nItems];
    m_list.pItems = new (std::nothrow) tagCameraItem[m_nItems];
    // FreeList also copes with just one of the two arrays allocated, as deleting a null pointer
    // does nothing.
    if (!m_list.ppLocations || !m_list.pItems) {
        FreeList();
        return m_nResult = CAMERA_ERROR_NOMEMORY;
    }
    for (int i = 0; i < m_nItems; ++i) {
        // The index is the key by which GetItem finds the item again, so it must match the
        // position in m_ppItems.
        m_ppItems[i]->location.nIndex = i;
        m_list.ppLocations[i] = &m_ppItems[i]->location;
        m_list.pItems[i] = m_ppItems[i]->record;
    }
    m_list.nCount = m_nItems;
    if (list)
        *list = &m_list;
    return m_nResult = 0;
}

// Ends every location, record and thumbnail still held by the list, so callers must not keep
// pointers across it. The members are reset at the end, which lets a new listing or the destructor
// call it again.
void CCameraConnection::FreeList()
{
    for (int i = 0; i < m_nItems; ++i) {
        if (m_ppItems[i]->record.hThumbnail)
            GlobalFree(m_ppItems[i]->record.hThumbnail);
        delete m_ppItems[i];
    }
    delete[] m_ppItems;
    delete[] m_list.ppLocations;
    delete[] m_list.pItems;
    m_ppItems = nullptr;
    m_nItems = 0;
    m_list = tagCameraList();
}

int CCameraConnection::GetItemKind(const tagCameraLocation* location) const
{
    return location ? location->nKind : 0;
}

// Makes "\" and then the item's folder current: a top folder in one step,
// "DCIM\<subfolder>" in two.
int CCameraConnection::EnterFolder(const char* path)
{
    int r = _Cam_set_folder_name("\\");
    // An item without a folder lies at the root, which is already current here.
    if (r || !path || !path[0])
        return r;
    const char* cut = strchr(path, '\\');
    if (!cut)
        return _Cam_set_folder_name(path);
    // For "DCIM\100ABC" the first step enters DCIM and the second 100ABC.
    std::string top(path, cut - path);
    r = _Cam_set_folder_name(top.c_str());
    return r ? r : _Cam_set_folder_name(cut + 1);
}

int CCameraConnection::ReadInformation(CItem* item, BOOL thumbnail)
{
    tagCameraItem& record = item->record;
    const tagCameraLocation& location = item->location;
    // A sound has no tag or thumbnail to read; its record stays as the listing made it, and the
    // call counts as a success.
    if (location.nKind == CAMERA_KIND_SOUND)
        return 0;
    int r = m_nFolderMode == 2 ? EnterFolder(location.pszFolder) : 0;
    if (r)
        return r;
    if (m_nFolderMode != 0) {
        BYTE tag[CAMLINK_TAG_SIZE + 16] = {};
        if ((r = _Cam_get_picture_info_tag(location.nNumber, tag)) != 0)
            return r;
        // The array is one byte longer than the copied text and starts zeroed, so the date is
        // terminated even when it fills the tag.
        char text[CAMLINK_TAG_SIZE - CAMLINK_TAG_DATE + 1] = {};
        memcpy(text, tag + CAMLINK_TAG_DATE, sizeof(text) - 1);
        CShootingDate date;
        FILETIME utc;
        // A date that cannot be parsed is no error: the item just stays without
        // CAMERA_ITEM_HASTIME, and ftShot is not set.
        if (date.ParseExifText(text) && date.GetFileTime(&utc)) {
            record.ftShot = utc;
            record.dwFlags |= CAMERA_ITEM_HASTIME;
        }
    }
    record.dwInfo = CAMERA_ITEM_INFO;
    record.dwFlags |= m_nFolderMode == 2 ? CAMERA_ITEM_READ2 : CAMERA_ITEM_READ01;
    if (!thumbnail)
        return 0;
    int size = _Cam_get_thumbnail_size(location.nNumber);
    if (Failed(size))
        return Failed(size);
    // A size no thumbnail has (above the most one takes, larger than any
    // picture it stands for) is none: the picture stays, with the standard
    // icon, and is read whole when it is transferred.
    if (size == 0 || size > kMostThumbnailBytes)
        return 0;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    BYTE* bytes = memory ? (BYTE*)GlobalLock(memory) : nullptr;
    if (!bytes) {
        if (memory)
            GlobalFree(memory);
        return CAMERA_ERROR_NOMEMORY;
    }
    r = _Cam_get_thumbnail_buffer(bytes, location.nNumber);
    GlobalUnlock(memory);
    if (r) {
        GlobalFree(memory);
        return r;
    }
    // The old thumbnail is released only after the new one has been read, so a failed read leaves
    // the record with a valid handle.
    if (record.hThumbnail)
        GlobalFree(record.hThumbnail);
    record.hThumbnail = memory;
    return 0;
}

int CCameraConnection::GetItem(const tagCameraLocation* location, BOOL thumbnail, tagCameraItem** item)
{
    if (item)
        *item = nullptr;
    if (m_nFolderMode < 0 || m_nFolderMode > 2)
        return m_nResult = CAMERA_ERROR_NOPORT;
    // The index is checked against the current listing before it selects an item.
    if (!location || location->nIndex < 0 || location->nIndex >= m_nItems)
        return m_nResult = CAMERA_ERROR_BADKIND;
    CItem* it = m_ppItems[location->nIndex];
    int r = ReadInformation(it, thumbnail);
    // The published copy follows the record.
    if (m_list.pItems && location->nIndex < m_list.nCount)
        m_list.pItems[location->nIndex] = it->record;
    // The caller gets the connection's record itself, not a copy. Whoever frees its thumbnail must
    // also set the handle to null.
    if (!r && item)
        *item = &it->record;
    return m_nResult = r;
}

// Expects an open session. Errors are only returned here; Download stores them in m_nResult.
int CCameraConnection::ReadItem(const tagCameraLocation* location, tagCameraTransfer* request)
{
    if (m_nFolderMode < 0 || m_nFolderMode > 2)
        return CAMERA_ERROR_BADKIND;
    if (!location || !request || !request->pBuffer || request->nSize < 0)
        return CAMERA_ERROR_BADKIND;
    int r = m_nFolderMode == 2 ? EnterFolder(location->pszFolder) : 0;
    if (r)
        return r;
    int number = location->nNumber;
    if (location->nKind == CAMERA_KIND_PICTURE)
        return ReadChecked(_Cam_get_picture_size(number), request, _Cam_get_picture_buffer, number);
    // Sounds can be read only in mode 2, the one mode whose listing adds them.
    if (location->nKind != CAMERA_KIND_SOUND || m_nFolderMode != 2)
        return CAMERA_ERROR_BADKIND;
    // The sound's size is checked as a picture's: the buffer is only as
    // large as the listing said.
    return ReadChecked(_Cam_get_audio_size(number), request, _Cam_get_audio_buffer, number);
}

int CCameraConnection::Download(const tagCameraLocation* location, tagCameraTransfer* request, BOOL link)
{
    if (link) {
        int r = Connect(FALSE);
        if (r)
            return r;
    }
    int r = ReadItem(location, request);
    // The session is closed even after a failed read, and r is stored afterwards so that the
    // result of Close does not hide the read's.
    if (link)
        Close();
    return m_nResult = r;
}

// request is the pointer that ReadChecked registered. Calls with a nonzero flag, or for a request
// without a progress function, are answered with 1 and go no further.
int WINAPI CameraProgressThunk(LONG_PTR request, int flag, int progress)
{
    const tagCameraTransfer* transfer = (const tagCameraTransfer*)request;
    if (!transfer || !transfer->pfnProgress || flag)
        return 1;
    return transfer->pfnProgress(transfer->lUser, progress, 100);
}

// Tries a USB session without touching any CCameraConnection. It returns 0 only if the port is
// accepted and the session both opens and closes; the session is not left open for the caller.
int ProbeCameraLinkUsb()
{
    int r = _Cam_reset_dll();
    if (r)
        return r;
    g_wait(1000);
    if (_Cam_set_port(CAMLINK_PORT_USB) == -1)
        return CAMERA_ERROR_NOPORT;
    r = _Cam_session_enabled(1);
    if (r)
        return r;
    g_wait(100);
    return _Cam_session_enabled(0);
}
