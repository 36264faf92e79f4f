// The camera library with a simulated camera: a folder tree stands for the
// camera's memory, a settings file in its root for what the camera is and
// how it misbehaves. The folder is named by a registry value that every
// call reads again, so the camera can be attached, detached or have its
// cable pulled at any moment (README.md).
#include <camlink.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "exifsegment.h"
#include "tiffreader.h"

namespace {

const char kKey[] = "Software\\camlink";
const char kValue[] = "CameraFolder";
const char kSettingsName[] = "camera.ini";
// A thumbnail size no real camera reports.
const int kHugeThumbnail = 0x7FFFFFF0;
// The head of a picture that is searched for its Exif block.
const DWORD kHeadBytes = 128 * 1024;

// One line of the [errors] section, used up as calls arrive: the Call constructor counts `after`
// down to 0 first, then `count`, and once both are 0 the call works normally again.
struct Injection {
    int after = 0;   // calls that succeed first
    int count = 0;   // calls that fail then
    int code = 0;
};

// The initial values describe a camera without a settings file, and LoadSettings uses them as
// fallbacks for keys that are absent.
struct Settings {
    std::string type = "DZ300";
    int port = CAMLINK_PORT_USB;
    int speed = 5;                  // the highest serial speed that answers
    int steps = 4;
    int delay = 0;                  // milliseconds per step
    int soundDelta = 0;             // added to the listed sound size
    std::string thumbnail = "normal";   // "none": size 0; "huge"
    // Both maps compare keys byte for byte, so the case written in the settings file must match
    // the listed file name, or the call name handed to Call, such as "get_picture_size".
    std::map<std::string, std::string> names;   // file name -> name told
    std::map<std::string, Injection> errors;    // call -> injected failure
};

struct Item {
    std::string file;               // below the folder
    std::string sound;              // ".WAV" beside it, or empty
    std::string sidecar;            // ".THM" beside it, or empty
    bool read = false;              // thumbnail and date looked for
    std::vector<BYTE> thumbnail;
    std::string date;
    // The sizes last told for the picture and the sound (-1: not asked):
    // a download never writes more than the caller was told.
    LONGLONG toldPicture = -1, toldSound = -1;
};

struct Folder {
    std::string path;               // below the root, no leading backslash
    FILETIME time = {};             // the folder's own time when it was listed
    bool listed = false;
    std::vector<std::string> folders;
    std::vector<Item> items;
};

// While `open` is true `folder` is not null: opening a session lists the root at once, and the
// places that null the pointer also clear `open`. Calls that need a session rely on this and use
// `folder` without checking it.
struct Camera {
    std::recursive_mutex lock;
    std::string root;               // attached folder, with a backslash
    FILETIME settingsTime = {};
    Settings settings;
    bool open = false;
    int port = 0;
    int speed = 0;
    // Folders as listed, kept while their time stays; the current one.
    std::map<std::string, Folder> folders;
    // Points into `folders`. Map entries stay where they are when others are added, so it remains
    // valid until the map is cleared, and then it must be nulled too.
    Folder* folder = nullptr;
    CAMLINKPROGRESSPROC progress = nullptr;
    LONG_PTR user = 0;
};

Camera& TheCamera()
{
    static Camera camera;
    return camera;
}

// Looks at what follows the last dot, ignoring case; the extensions are given without a dot. A
// name without a dot matches nothing.
bool HasExtension(const std::string& name, std::initializer_list<const char*> extensions)
{
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    for (const char* e : extensions)
        if (_stricmp(name.c_str() + dot + 1, e) == 0)
            return true;
    return false;
}

// The name up to its last dot, so "A1.JPG" and "A1.WAV" both give "A1". ReadFolder pairs files by
// this.
std::string Title(const std::string& name)
{
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool NameLess(const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) < 0; }

// Returns the folder with a closing backslash, so that paths can be appended directly. A missing
// or empty value, or a path that is not an existing directory, gives an empty string, which
// callers take as no camera attached.
std::string ReadAttachedFolder()
{
    char path[MAX_PATH] = "";
    DWORD size = sizeof(path) - 2;
    if (RegGetValueA(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_SZ, nullptr, path, &size) != ERROR_SUCCESS ||
        !path[0])
        return std::string();
    std::string root = path;
    if (root.back() != '\\')
        root += '\\';
    DWORD a = GetFileAttributesA(root.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY))
        return std::string();
    return root;
}

std::string Profile(const std::string& file, const char* section, const char* key, const char* fallback)
{
    char text[512];
    GetPrivateProfileStringA(section, key, fallback, text, sizeof(text), file.c_str());
    return text;
}

// The keys of a section (a zero-separated list).
std::vector<std::string> ProfileKeys(const std::string& file, const char* section)
{
    std::vector<char> buffer(32768);
    // With a null key name the function returns all key names of the section, each ended by a
    // zero, and n counts the characters stored.
    DWORD n = GetPrivateProfileStringA(section, nullptr, "", buffer.data(), (DWORD)buffer.size(), file.c_str());
    std::vector<std::string> keys;
    for (DWORD i = 0; i < n;) {
        std::string key = buffer.data() + i;
        // Steps over the key and its zero. For "A", zero, "BC", zero, n is 5 and i goes 0, 2, 5,
        // which ends the loop.
        i += (DWORD)key.size() + 1;
        if (!key.empty())
            keys.push_back(key);
    }
    return keys;
}

Settings LoadSettings(const std::string& file)
{
    Settings s;
    s.type = Profile(file, "camera", "Type", s.type.c_str());
    s.port = GetPrivateProfileIntA("camera", "Port", s.port, file.c_str());
    s.speed = GetPrivateProfileIntA("camera", "Speed", s.speed, file.c_str());
    // At least one step, because Transfer divides by this number.
    s.steps = std::max(1, (int)GetPrivateProfileIntA("camera", "Steps", s.steps, file.c_str()));
    // A negative delay would turn into a huge unsigned wait in Sleep.
    s.delay = std::max(0, (int)GetPrivateProfileIntA("camera", "Delay", s.delay, file.c_str()));
    s.soundDelta = GetPrivateProfileIntA("camera", "SoundSizeDelta", 0, file.c_str());
    s.thumbnail = Profile(file, "camera", "Thumbnail", "normal");
    for (const std::string& key : ProfileKeys(file, "names"))
        s.names[key] = Profile(file, "names", key.c_str(), "");
    for (const std::string& key : ProfileKeys(file, "errors")) {
        Injection in;
        std::string text = Profile(file, "errors", key.c_str(), "");
        // The text is count, code, after, and the last may be left out, leaving 0. "2,5,1" lets
        // one call through, then fails two with code 5. An entry with fewer than two numbers is
        // ignored.
        if (sscanf(text.c_str(), "%d,%d,%d", &in.count, &in.code, &in.after) >= 2)
            s.errors[key] = in;
    }
    return s;
}

std::string Lower(std::string s)
{
    CharLowerBuffA(&s[0], (DWORD)s.size());
    return s;
}

// Rebuilds both lists from the disk. The items are new objects, so cached thumbnails, dates and
// told sizes start over. A folder that can't be searched ends up empty.
void ReadFolder(Camera& c, Folder& folder)
{
    folder.folders.clear();
    folder.items.clear();
    std::string base = c.root + folder.path + (folder.path.empty() ? "" : "\\");
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((base + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::string> files;
    do {
        std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            folder.folders.push_back(name);
        else
            files.push_back(name);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    // The numbers callers use are 1-based positions in these sorted lists, so the order must not
    // depend on how the file system returns the names.
    std::sort(folder.folders.begin(), folder.folders.end(), NameLess);
    std::sort(files.begin(), files.end(), NameLess);
    // Sounds and side-car files by their title.
    std::map<std::string, std::string> sounds, sidecars;
    // All sounds and side-car files are gathered before any item is made, since "A.WAV" sorts
    // after the "A.JPG" it belongs to. Lower-case titles let "a.wav" match "A.JPG".
    for (const std::string& name : files) {
        if (HasExtension(name, {"WAV"}))
            sounds[Lower(Title(name))] = name;
        else if (HasExtension(name, {"THM"}))
            sidecars[Lower(Title(name))] = name;
    }
    // A sound or side-car file with no picture or movie of the same title does not show up at all.
    // Two pictures with one title, such as "A.JPG" and "A.TIF", share the same sound and side-car.
    for (const std::string& name : files) {
        if (!HasExtension(name, {"JPG", "JPEG", "TIF", "TIFF", "MOV", "AVI"}))
            continue;
        Item item;
        item.file = name;
        std::string title = Lower(Title(name));
        auto sound = sounds.find(title);
        if (sound != sounds.end())
            item.sound = sound->second;
        auto sidecar = sidecars.find(title);
        if (sidecar != sidecars.end())
            item.sidecar = sidecar->second;
        folder.items.push_back(item);
    }
}

// Makes a folder current, listing it again when its time changed (a file
// came or went).
void ListFolder(Camera& c, const std::string& path)
{
    // Creates an empty entry on the first visit. Paths are keys as spelled, so callers should pass
    // the listed spelling to avoid a second entry for the same folder.
    Folder& folder = c.folders[path];
    WIN32_FILE_ATTRIBUTE_DATA a = {};
    GetFileAttributesExA((c.root + path).c_str(), GetFileExInfoStandard, &a);
    // The `listed` flag is needed beside the time: if the attributes can't be read the time stays
    // zero, which equals the time of a fresh entry.
    if (!folder.listed || CompareFileTime(&a.ftLastWriteTime, &folder.time) != 0) {
        folder.path = path;
        folder.time = a.ftLastWriteTime;
        folder.listed = true;
        ReadFolder(c, folder);
    }
    // The current folder is relisted just by calls that come through here (reset, opening a
    // session, changing folder), so item numbers hold between them.
    c.folder = &folder;
}

// Reads at most `most` bytes from the start. A file that can't be opened or read gives an empty
// vector, the same as an empty file.
std::vector<BYTE> ReadFileBytes(const std::string& path, DWORD most)
{
    std::vector<BYTE> data;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return data;
    LARGE_INTEGER size;
    if (GetFileSizeEx(h, &size)) {
        data.resize((size_t)std::min<LONGLONG>(size.QuadPart, most));
        DWORD got = 0;
        if (!data.empty() && !ReadFile(h, data.data(), (DWORD)data.size(), &got, nullptr))
            got = 0;
        // Cut to what was really read, so no zero filling from the first resize is taken for file
        // content.
        data.resize(got);
    }
    CloseHandle(h);
    return data;
}

// The Exif thumbnail and DateTimeOriginal of a JPEG stream, where present.
void ReadExif(const std::vector<BYTE>& data, std::vector<BYTE>* thumbnail, std::string* date)
{
    ExifSegment segment;
    if (data.empty() || !FindExifSegment(data.data(), data.size(), &segment))
        return;
    CTiffReader tiff(segment.tiff, segment.tiffSize);
    const BYTE* ifd0 = tiff.FirstIfd();
    if (!ifd0)
        return;
    if (date->empty()) {
        const BYTE* exif = tiff.SubIfd(tiff.FindEntry(ifd0, TAG_EXIF_IFD));
        const BYTE* entry = exif ? tiff.FindEntry(exif, TAG_DATE_TIME_ORIGINAL) : nullptr;
        UINT64 bytes = 0;
        const BYTE* text = entry ? tiff.Value(entry, &bytes) : nullptr;
        // An Exif date such as "2001:02:03 04:05:06" has 19 characters. The copy stops there, at
        // the end of the value or at a zero, whichever comes first, so the text need not be
        // terminated.
        if (text)
            date->assign((const char*)text, strnlen((const char*)text, (size_t)std::min<UINT64>(bytes, 19)));
    }
    // Exif keeps the thumbnail in the second directory, as an offset and a byte count within the
    // TIFF data.
    const BYTE* ifd1 = tiff.NextIfd(ifd0);
    DWORD offset = 0, length = 0;
    if (thumbnail->empty() && ifd1 && tiff.Integer(tiff.FindEntry(ifd1, TAG_JPEG_IF_OFFSET), &offset) &&
        tiff.Integer(tiff.FindEntry(ifd1, TAG_JPEG_IF_BYTE_COUNT), &length) && length) {
        const BYTE* at = tiff.At(offset, length);
        if (at)
            thumbnail->assign(at, at + length);
    }
}

// The current folder's full path with a closing backslash: root "C:\Cam\" and path "A\B" give
// "C:\Cam\A\B\". The folder must be set.
std::string FolderPath(const Camera& c)
{
    return c.root + c.folder->path + (c.folder->path.empty() ? "" : "\\");
}

// The picture's thumbnail (Exif, else the side-car file) and its shooting
// time (the picture's Exif, else the side-car's).
Item& ReadItem(Camera& c, Item& item)
{
    if (item.read)
        return item;
    // Set before the work, so a picture without thumbnail or date is not searched again on each
    // call. A reset or a fresh listing clears it.
    item.read = true;
    std::string base = FolderPath(c);
    // Other types are not searched for Exif data, so a TIFF or movie gets its thumbnail and date
    // from the side-car file alone.
    if (HasExtension(item.file, {"JPG", "JPEG"}))
        ReadExif(ReadFileBytes(base + item.file, kHeadBytes), &item.thumbnail, &item.date);
    if (!item.sidecar.empty()) {
        std::vector<BYTE> sidecar = ReadFileBytes(base + item.sidecar, kHeadBytes);
        // A thumbnail embedded in the side-car file is dropped, because the side-car's own bytes
        // serve as the thumbnail.
        std::vector<BYTE> unused;
        ReadExif(sidecar, &unused, &item.date);
        if (item.thumbnail.empty())
            item.thumbnail = sidecar;
    }
    return item;
}

// Gives -1 when the file can't be reached; ClampSize turns that into a negated read error.
LONGLONG SizeOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a))
        return -1;
    return ((LONGLONG)a.nFileSizeHigh << 32) | a.nFileSizeLow;
}

// Sizes travel through the interface as int: a larger file is reported as INT_MAX, and a negative
// size becomes a negative error code.
int ClampSize(LONGLONG size) { return size < 0 ? -CAMLINK_ERROR_READ : (int)std::min<LONGLONG>(size, INT_MAX); }

// Every call begins here, under the camera's lock: the registry value is
// read again (a new folder reloads the settings; none detaches the camera),
// an injected failure is taken, and calls on items need an open session.
class Call {
public:
    // The guard is held until the Call object goes out of scope, so it covers the whole body of
    // the exported function. The mutex is recursive because Transfer runs the progress procedure
    // under it, and that procedure may call the library on the same thread.
    Call(const char* name, bool needSession) : c(TheCamera()), m_guard(c.lock)
    {
        std::string root = ReadAttachedFolder();
        if (root.empty()) {
            c.open = false;
            // With the root forgotten, attaching even the same folder again counts as a new camera
            // below and starts with fresh settings and listings.
            c.root.clear();
            error = CAMLINK_ERROR_NOCAMERA;
            return;
        }
        if (_stricmp(root.c_str(), c.root.c_str()) != 0) {
            c.root = root;
            // A zero time makes Reload read the settings file if there is one. If there is none,
            // the times are equal and the defaults set here stay.
            c.settingsTime = FILETIME();
            c.settings = Settings();
            c.open = false;
            c.folders.clear();
            // Must go together with clearing the map, which destroys the folder this points to.
            c.folder = nullptr;
        }
        Reload();
        // Looked up after Reload, so an edited settings file takes effect on this very call. The
        // counts are consumed even when no session is open, and an injected code takes precedence
        // over the missing session.
        auto in = c.settings.errors.find(name);
        if (in != c.settings.errors.end()) {
            if (in->second.after > 0) {
                in->second.after--;
            } else if (in->second.count > 0) {
                in->second.count--;
                error = in->second.code;
                return;
            }
        }
        if (needSession && !c.open)
            error = CAMLINK_ERROR_NOSESSION;
    }

    // The settings again when the file changed (the injected failures'
    // counts go on otherwise); a folder without one is a camera with the
    // defaults.
    void Reload()
    {
        std::string file = c.root + kSettingsName;
        WIN32_FILE_ATTRIBUTE_DATA a = {};
        GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &a);
        if (CompareFileTime(&a.ftLastWriteTime, &c.settingsTime) == 0)
            return;
        c.settingsTime = a.ftLastWriteTime;
        c.settings = LoadSettings(file);
    }

    // Numbers start at 1. A bad number sets `error`, so a caller that gets null can simply return
    // that. The pointer is valid until the folder is listed again.
    Item* ItemAt(int number)
    {
        if (!c.folder || number < 1 || number > (int)c.folder->items.size()) {
            error = CAMLINK_ERROR_BADARGUMENT;
            return nullptr;
        }
        return &c.folder->items[number - 1];
    }

    // Reads a file into the caller's buffer in the configured steps,
    // reporting 0 to 100; a detached camera or a stop ends it.
    int Transfer(const std::string& name, LONGLONG told, BYTE* buffer)
    {
        std::string path = FolderPath(c) + name;
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return CAMLINK_ERROR_READ;
        LARGE_INTEGER size;
        int result = 0;
        // The size must equal the one last told. If 100 was told and the file has since grown to
        // 120 bytes, this fails before anything is written to the buffer.
        if (!GetFileSizeEx(h, &size) || size.QuadPart > INT_MAX || (told >= 0 && told != size.QuadPart))
            result = CAMLINK_ERROR_READ;
        // Reports 0 percent before the first read. A zero answer from the procedure stops the
        // transfer.
        if (!result && c.progress && !c.progress(c.user, 0, 0))
            result = CAMLINK_ERROR_CANCELLED;
        const int steps = c.settings.steps;
        DWORD done = 0, total = (DWORD)size.QuadPart;
        for (int i = 1; i <= steps && !result; ++i) {
            // Each step reads up to its share of the total, so rounding does not add up. For 10
            // bytes in 4 steps the ends are 2, 5, 7, 10 and the chunks 2, 3, 2, 3. The 64-bit
            // product keeps large files from overflowing.
            DWORD chunk = (DWORD)((UINT64)total * i / steps) - done, got = 0;
            // A file with fewer bytes than steps has empty chunks. They skip the read but still
            // wait and report. Reading less than asked counts as an error.
            if (chunk && (!ReadFile(h, buffer + done, chunk, &got, nullptr) || got != chunk)) {
                result = CAMLINK_ERROR_READ;
                break;
            }
            done += chunk;
            if (c.settings.delay)
                Sleep(c.settings.delay);
            // Checked after every step, so detaching the folder in the middle of a download ends
            // both the transfer and the session.
            if (ReadAttachedFolder().empty()) {
                c.open = false;
                result = CAMLINK_ERROR_NOCAMERA;
            } else if (c.progress && !c.progress(c.user, 0, i * 100 / steps)) {
                result = CAMLINK_ERROR_CANCELLED;
            }
        }
        CloseHandle(h);
        return result;
    }

    Camera& c;
    int error = 0;

private:
    // Members are initialized in order of declaration, and the constructor locks through `c`, so
    // this must stay below `c`.
    std::lock_guard<std::recursive_mutex> m_guard;
};

// Copies a name of at most `most` bytes; the terminating zero only when it
// fits, as the camera does.
void CopyName(char* target, const std::string& name, size_t most, bool alwaysEnd)
{
    // For a 12-character name and `most` 10, `alwaysEnd` copies 9 characters and a zero. Without
    // it all 10 bytes are name, and the reader has to stop by count.
    size_t n = std::min(name.size(), alwaysEnd ? most - 1 : most);
    memcpy(target, name.data(), n);
    if (n < most)
        target[n] = '\0';
}

} // namespace

// The session, port, speed and callback are cleared before the error is looked at, so they are
// gone even if the reset itself reports a failure.
int WINAPI _Cam_reset_dll(void)
{
    Call call("reset_dll", false);
    Camera& c = call.c;
    c.open = false;
    c.port = 0;
    c.speed = 0;
    c.progress = nullptr;
    c.user = 0;
    c.folder = nullptr;
    // Thumbnails and times are read again after a reset.
    for (auto& folder : c.folders)
        for (Item& item : folder.second.items) {
            item.read = false;
            item.thumbnail.clear();
            item.date.clear();
        }
    // Resetting with no camera attached counts as success.
    if (call.error == CAMLINK_ERROR_NOCAMERA)
        return 0;
    if (!call.error)
        ListFolder(c, "");
    return call.error;
}

// Returns the port in use, or -1 on failure. 0 accepts whatever port the camera has; any other
// number must match it.
int WINAPI _Cam_set_port(int port)
{
    Call call("set_port", false);
    if (call.error)
        return -1;
    int has = call.c.settings.port;
    if (port != 0 && port != has)
        return -1;
    call.c.port = has;
    return has;
}

// Just stores the speed. Whether the camera answers at it is decided when the session is opened.
int WINAPI _Cam_set_speed(int speed)
{
    Call call("set_speed", false);
    if (call.error)
        return call.error;
    if (speed < 1 || speed > 5)
        return CAMLINK_ERROR_BADARGUMENT;
    call.c.speed = speed;
    return 0;
}

int WINAPI _Cam_session_enabled(int open)
{
    Call call("session_enabled", false);
    Camera& c = call.c;
    // Closing takes effect even when the call reports an injected failure, and closing a detached
    // camera succeeds.
    if (!open) {
        c.open = false;
        return call.error == CAMLINK_ERROR_NOCAMERA ? 0 : call.error;
    }
    if (call.error)
        return call.error;
    // A port must have been set first. On other ports than USB the speed must not exceed the
    // camera's, and a speed that was not set counts as 1. With a limit of 3, speed 4 looks like no
    // camera at all.
    if (c.port == 0 || (c.port != CAMLINK_PORT_USB && std::max(c.speed, 1) > c.settings.speed))
        return CAMLINK_ERROR_NOCAMERA;
    c.open = true;
    ListFolder(c, "");
    return 0;
}

// The buffer needs 16 bytes, the closing zero included. It holds an empty string when the call
// fails for lack of a camera or session.
int WINAPI _Cam_get_cam_type(char* type)
{
    Call call("get_cam_type", true);
    if (!type)
        return CAMLINK_ERROR_BADARGUMENT;
    type[0] = '\0';
    if (call.error)
        return call.error;
    CopyName(type, call.c.settings.type, 16, true);
    return 0;
}

// Failures come back as the negated code, to tell them apart from a count. The other functions
// that return a count or size do the same.
int WINAPI _Cam_get_picture_count(void)
{
    Call call("get_picture_count", true);
    return call.error ? -call.error : (int)call.c.folder->items.size();
}

int WINAPI _Cam_get_picture_file_name(char* name, int number)
{
    Call call("get_picture_file_name", true);
    Item* item = call.error ? nullptr : call.ItemAt(number);
    if (!item)
        return call.error;
    // The [names] section changes just the name told to the caller. Files are still opened under
    // their real name.
    auto told = call.c.settings.names.find(item->file);
    CopyName(name, told == call.c.settings.names.end() ? item->file : told->second, CAMLINK_NAME_SIZE, false);
    return 0;
}

int WINAPI _Cam_get_picture_size(int number)
{
    Call call("get_picture_size", true);
    Item* item = call.error ? nullptr : call.ItemAt(number);
    if (!item)
        return -call.error;
    // Remembers the size told, which _Cam_get_picture_buffer later compares with the file.
    return ClampSize(item->toldPicture = SizeOf(FolderPath(call.c) + item->file));
}

int WINAPI _Cam_get_picture_info(int number, BYTE* info)
{
    Call call("get_picture_info", true);
    Item* item = call.error ? nullptr : call.ItemAt(number);
    if (!item)
        return call.error;
    std::string base = FolderPath(call.c);
    // The first value is the picture's size, the third its sound's size or 0. Neither is recorded
    // as told, so SoundSizeDelta can make this listing differ from _Cam_get_audio_size without
    // affecting the download.
    DWORD values[4] = {(DWORD)ClampSize(SizeOf(base + item->file)), 0, 0, 0};
    if (!item->sound.empty())
        values[2] = (DWORD)std::max(0, ClampSize(SizeOf(base + item->sound)) + call.c.settings.soundDelta);
    memcpy(info, values, CAMLINK_INFO_SIZE);
    return 0;
}

int WINAPI _Cam_get_picture_info_tag(int number, BYTE* tag)
{
    Call call("get_picture_info_tag", true);
    Item* item = call.error ? nullptr : call.ItemAt(number);
    if (!item)
        return call.error;
    // Cleared first, so a picture without a date returns a tag of zeros and a shorter date is
    // followed by zeros.
    memset(tag, 0, CAMLINK_TAG_SIZE);
    const std::string& date = ReadItem(call.c, *item).date;
    memcpy(tag + CAMLINK_TAG_DATE, date.data(), std::min<size_t>(date.size(), 19));
    return 0;
}

int WINAPI _Cam_get_folder_number(void)
{
    Call call("get_folder_number", true);
    return call.error ? -call.error : (int)call.c.folder->folders.size();
}

int WINAPI _Cam_get_folder_name(char* name, int number)
{
    Call call("get_folder_name", true);
    if (call.error)
        return call.error;
    if (number < 1 || number > (int)call.c.folder->folders.size())
        return CAMLINK_ERROR_BADARGUMENT;
    // The buffer needs 10 bytes; a folder name longer than 9 characters is cut.
    CopyName(name, call.c.folder->folders[number - 1], 10, true);
    return 0;
}

// A leading backslash starts at the root, otherwise the path goes on from the current folder: with
// "A" current, "B" leads to "A\B". On a step that is not found the former folder becomes current
// again.
int WINAPI _Cam_set_folder_name(const char* path)
{
    Call call("set_folder_name", true);
    if (call.error)
        return call.error;
    if (!path || !path[0])
        return CAMLINK_ERROR_BADARGUMENT;
    Camera& c = call.c;
    std::string at = path[0] == '\\' ? std::string() : c.folder->path;
    std::string rest = path[0] == '\\' ? path + 1 : path;
    // Each step must be a subfolder that the camera lists.
    Folder* saved = c.folder;
    ListFolder(c, at);
    while (!rest.empty()) {
        size_t cut = rest.find('\\');
        std::string step = rest.substr(0, cut);
        // A closing backslash leaves nothing to do and is accepted. A doubled one yields an empty
        // step, which matches no folder and fails, as does "..", which is not listed.
        rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
        // The name as written first, then in any case.
        const std::vector<std::string>& names = c.folder->folders;
        auto found = std::find(names.begin(), names.end(), step);
        if (found == names.end())
            found = std::find_if(names.begin(), names.end(),
                                 [&](const std::string& f) { return _stricmp(f.c_str(), step.c_str()) == 0; });
        if (found == names.end()) {
            c.folder = saved;
            return CAMLINK_ERROR_BADARGUMENT;
        }
        // Built from the listed spelling, not the caller's, so "abc" and "ABC" lead to one entry
        // in the folder map.
        std::string next = at.empty() ? *found : at + "\\" + *found;
        ListFolder(c, next);
        at = next;
    }
    return 0;
}

int WINAPI _Cam_get_thumbnail_size(int number)
{
    Call call("get_thumbnail_size", true);
    Item* item = call.error ? nullptr : call.ItemAt(number);
    if (!item)
        return -call.error;
    if (call.c.settings.thumbnail == "none")
        return 0;
    // Only the size is falsified; _Cam_get_thumbnail_buffer still copies the real thumbnail.
    if (call.c.settings.thumbnail == "huge")
        return kHugeThumbnail;
    return (int)ReadItem(call.c, *item).thumbnail.size();
}

int WINAPI _Cam_get_thumbnail_buffer(BYTE* buffer, int number)
{
    Call call("get_thumbnail_buffer", true);
    Item* item = call.error ? nullptr : call.ItemAt(number);
    if (!item)
        return call.error;
    const std::vector<BYTE>& thumbnail = ReadItem(call.c, *item).thumbnail;
    if (thumbnail.empty() || call.c.settings.thumbnail == "none")
        return CAMLINK_ERROR_READ;
    // The caller's buffer must hold the full thumbnail, as no size is passed.
    memcpy(buffer, thumbnail.data(), thumbnail.size());
    return 0;
}

int WINAPI _Cam_get_audio_size(int number)
{
    Call call("get_audio_size", true);
    Item* item = call.error ? nullptr : call.ItemAt(number);
    if (!item)
        return -call.error;
    // A picture without sound is an error here, not a size of 0.
    if (item->sound.empty())
        return -CAMLINK_ERROR_BADARGUMENT;
    return ClampSize(item->toldSound = SizeOf(FolderPath(call.c) + item->sound));
}

int WINAPI _Cam_get_picture_buffer(BYTE* buffer, int number)
{
    Call call("get_picture_buffer", true);
    Item* item = call.error ? nullptr : call.ItemAt(number);
    if (!item)
        return call.error;
    return call.Transfer(item->file, item->toldPicture, buffer);
}

int WINAPI _Cam_get_audio_buffer(BYTE* buffer, int number)
{
    Call call("get_audio_buffer", true);
    Item* item = call.error ? nullptr : call.ItemAt(number);
    if (!item)
        return call.error;
    if (item->sound.empty())
        return CAMLINK_ERROR_BADARGUMENT;
    return call.Transfer(item->sound, item->toldSound, buffer);
}

// Takes the lock directly instead of through Call, so it works with no camera attached and can't
// be made to fail from the settings. A null procedure turns reports off. _Cam_reset_dll clears
// both values, so this must be called again after it.
int WINAPI _Cam_setup_callback(CAMLINKPROGRESSPROC progress, LONG_PTR user)
{
    Camera& c = TheCamera();
    std::lock_guard<std::recursive_mutex> guard(c.lock);
    c.progress = progress;
    c.user = user;
    return 0;
}
