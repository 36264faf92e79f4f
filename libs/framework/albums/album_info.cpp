// The album information file: an initialisation file in the folder it
// describes, section "AlbumInfo", key "AlbumType", and the sections other
// modules keep in it (the backup's records). The file is read and
// rewritten as a stream of lines, so a file of any size or content is read
// without harm and keeps everything but the keys written; a rewrite goes
// through a temporary file in the same folder and a rename, while a
// folder's first file is written in place.
#include <kemuifrw/albummodel.h>
#include "album_info.h"
#include <kemuifrw/global.h>
#include <kemgloss.h>
#include <string>
#include <cstring>
#include <cstdlib>
#include <map>

namespace {

const char kSection[] = "AlbumInfo";
const char kKey[] = "AlbumType";
// Longer lines cannot hold the section or key that matters; they are
// copied as they are.
const size_t kHeadLimit = 1024;

CString InfoPath(const CString& folder)
{
    CString name;
    KemGetString(30104, name);
    if (name.IsEmpty())
        name = "kemalbum.inf";
    return folder + "\\" + name;
}

// Reads a file line by line with a fixed buffer. Next gives a line's first
// kHeadLimit bytes as they are (a '\r' before the line end included); the
// rest of a longer line is then copied on or skipped with FinishLine.
class LineStream {
public:
    explicit LineStream(HANDLE file) : m_file(file) {}

    // false at the end of the file. `isLong`: more of the line follows;
    // `ended`: a line end ('\n', not in head) followed the line.
    bool Next(std::string& head, bool* isLong, bool* ended)
    {
        head.clear();
        *isLong = false;
        *ended = false;
        bool any = false;
        while (head.size() < kHeadLimit) {
            if (m_pos == m_len && !Fill())
                return any;
            any = true;
            char c = m_buf[m_pos++];
            if (c == '\n') {
                *ended = true;
                return true;
            }
            head.push_back(c);
        }
        if (m_pos == m_len && !Fill())
            return true;
        if (m_buf[m_pos] == '\n') {
            ++m_pos;
            *ended = true;
            return true;
        }
        *isLong = true;
        return true;
    }

    // Copies (out non-null) or skips the rest of a long line with its end;
    // returns whether a line end came; `failed` set when writing fails.
    bool FinishLine(HANDLE out, bool* failed)
    {
        for (;;) {
            if (m_pos == m_len && !Fill())
                return false;
            const char* start = m_buf + m_pos;
            const char* nl = (const char*)memchr(start, '\n', m_len - m_pos);
            DWORD n = nl ? (DWORD)(nl - start) + 1 : m_len - m_pos;
            if (out && !Write(out, start, n))
                *failed = true;
            m_pos += n;
            if (nl)
                return true;
        }
    }

    static bool Write(HANDLE out, const char* data, DWORD n)
    {
        DWORD written = 0;
        return n == 0 || (WriteFile(out, data, n, &written, nullptr) && written == n);
    }

private:
    bool Fill()
    {
        m_pos = m_len = 0;
        if (!m_file || !ReadFile(m_file, m_buf, sizeof(m_buf), &m_len, nullptr))
            m_len = 0;
        return m_len != 0;
    }

    HANDLE m_file;
    char m_buf[65536];
    DWORD m_len = 0, m_pos = 0;
};

std::string Trimmed(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// "[name]" gives the name; other lines give false.
bool SectionName(const std::string& line, std::string& name)
{
    std::string t = Trimmed(line);
    if (t.size() < 2 || t[0] != '[')
        return false;
    size_t close = t.find(']');
    if (close == std::string::npos)
        return false;
    name = Trimmed(t.substr(1, close - 1));
    return true;
}

// A "key=value" line: its key and value, trimmed.
bool SplitKeyValue(const std::string& line, std::string& key, std::string& value)
{
    size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trimmed(line.substr(0, eq));
    value = Trimmed(line.substr(eq + 1));
    return !key.empty() && key[0] != ';';
}

// A "key=value" line of the wanted key gives its value.
bool KeyValue(const std::string& line, std::string& value)
{
    std::string key;
    return SplitKeyValue(line, key, value) && lstrcmpiA(key.c_str(), kKey) == 0;
}

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return lstrcmpiA(a.c_str(), b.c_str()) < 0; }
};
typedef std::map<std::string, std::string, NoCaseLess> KeyMap;

HANDLE OpenForReading(const CString& path)
{
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

bool IsFolder(const CString& path)
{
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

namespace {

// The type that an open information file gives (0 when it gives none).
UINT ReadType(HANDLE h)
{
    LineStream in(h);
    std::string head, name, value;
    bool isLong, ended, failed = false, inSection = false;
    UINT type = 0;
    while (in.Next(head, &isLong, &ended)) {
        if (isLong) {
            in.FinishLine(nullptr, &failed);
            continue;
        }
        if (SectionName(head, name)) {
            if (inSection)
                break;
            inSection = lstrcmpiA(name.c_str(), kSection) == 0;
        } else if (inSection && KeyValue(head, value)) {
            type = (UINT)strtoul(value.c_str(), nullptr, 10);
            if (value.empty() || value[0] < '0' || value[0] > '9')
                type = 0;
            break;
        }
    }
    return type;
}

} // namespace

UINT KemGetAlbumType(CString folder)
{
    HANDLE h = OpenForReading(InfoPath(folder));
    if (!h)
        return 0;
    UINT type = ReadType(h);
    CloseHandle(h);
    return type;
}

namespace {

// The rewrite proper: every line of the source is copied byte for byte,
// except the lines of the keys given in the section, which are replaced;
// missing keys are added at the end of the section, a missing section at
// the end of the file.
bool CopyWithValues(HANDLE source, HANDLE out, const char* section, const KeyMap& values)
{
    std::map<std::string, bool, NoCaseLess> written;
    auto writeLine = [&](const std::string& key, const std::string& value) {
        std::string line = key + "=" + value + "\r\n";
        return LineStream::Write(out, line.data(), (DWORD)line.size());
    };
    auto writeMissing = [&]() {
        bool ok = true;
        for (const auto& kv : values)
            if (!written.count(kv.first))
                ok &= writeLine(kv.first, kv.second);
        return ok;
    };
    bool failed = false, inSection = false, done = false, lastEnded = true;
    if (source) {
        LineStream in(source);
        std::string head, name, k, v;
        bool isLong, ended;
        while (in.Next(head, &isLong, &ended)) {
            bool header = !isLong && SectionName(head, name);
            if (!done && inSection && header) {
                // The section ends: the keys it did not have come here.
                if (!lastEnded)
                    failed |= !LineStream::Write(out, "\r\n", 2);
                failed |= !writeMissing();
                done = true;
                inSection = false;
            }
            if (!done && header)
                inSection = lstrcmpiA(name.c_str(), section) == 0;
            if (!done && inSection && !isLong && SplitKeyValue(head, k, v)) {
                auto it = values.find(k);
                if (it != values.end()) {
                    // A key met twice keeps one line.
                    if (!written.count(it->first))
                        failed |= !writeLine(it->first, it->second);
                    written[it->first] = true;
                    lastEnded = true;
                    continue;
                }
            }
            failed |= !LineStream::Write(out, head.data(), (DWORD)head.size());
            if (isLong)
                ended = in.FinishLine(out, &failed);
            else if (ended)
                failed |= !LineStream::Write(out, "\n", 1);
            lastEnded = ended;
        }
    }
    if (!done) {
        if (!lastEnded)
            failed |= !LineStream::Write(out, "\r\n", 2);
        if (!inSection) {
            std::string header = std::string("[") + section + "]\r\n";
            failed |= !LineStream::Write(out, header.data(), (DWORD)header.size());
        }
        failed |= !writeMissing();
    }
    return !failed;
}

} // namespace

namespace {

// A folder's first information file: made under its own name, since there
// is nothing to lose (a failed write removes it again; a file cut short by a
// kill reads as no type and is rewritten by the next write). 1 written,
// 0 failed (the last error set), -1 when the file exists after all.
int CreateInfo(const CString& path, const char* section, const KeyMap& values)
{
    HANDLE out = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? -1 : 0;
    }
    bool ok = CopyWithValues(nullptr, out, section, values);
    DWORD error = ok ? ERROR_SUCCESS : GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    ok = CloseHandle(out) && ok;
    if (!ok) {
        DeleteFileA(path);
        SetLastError(error ? error : ERROR_WRITE_FAULT);
        return 0;
    }
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path);
    return 1;
}

// Writes the values into the information file at `path` in `folder`;
// `source` is the file opened for reading (taken over) or null, with
// `openError` the error of the attempt.
BOOL WriteInfoValues(const CString& folder, const CString& path, HANDLE source, DWORD openError,
                     const char* section, const KeyMap& values)
{
    if (!IsFolder(folder)) {
        if (source)
            CloseHandle(source);
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (!source && openError == ERROR_FILE_NOT_FOUND) {
        int made = CreateInfo(path, section, values);
        if (made >= 0)
            return made;
        source = OpenForReading(path);
    }
    CString temp;
    if (!KemCreateTempFileIn(folder, "kai", temp)) {
        if (source)
            CloseHandle(source);
        return FALSE;
    }
    HANDLE out = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (source)
            CloseHandle(source);
        DeleteFileA(temp);
        SetLastError(error);
        return FALSE;
    }
    DWORD oldAttributes = GetFileAttributesA(path);
    bool ok = CopyWithValues(source, out, section, values);
    // The old file is only replaced once the new one is on the disk.
    ok = FlushFileBuffers(out) && ok;
    if (source)
        CloseHandle(source);
    CloseHandle(out);
    DWORD error = ERROR_SUCCESS;
    if (ok) {
        // A read-only or system file cannot be replaced by a rename; its
        // attributes come back afterwards.
        if (oldAttributes != INVALID_FILE_ATTRIBUTES)
            SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        ok = MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING) != 0;
        if (!ok)
            error = GetLastError();
    } else {
        error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    }
    if (!ok) {
        DeleteFileA(temp);
        if (oldAttributes != INVALID_FILE_ATTRIBUTES)
            SetFileAttributesA(path, oldAttributes);
        SetLastError(error);
        return FALSE;
    }
    DWORD attributes = oldAttributes == INVALID_FILE_ATTRIBUTES ? 0 : oldAttributes;
    attributes &= ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA(path, attributes | FILE_ATTRIBUTE_HIDDEN);
    // Other readers may have the file in the system's profile cache.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path);
    return TRUE;
}

} // namespace

BOOL KemSetAlbumType(CString folder, UINT type)
{
    // A file that already says so is left alone: dated imports set the
    // year's and month's type again for every new day. The file is opened
    // once for the check and the rewrite.
    CString path = InfoPath(folder);
    HANDLE source = OpenForReading(path);
    DWORD openError = source ? ERROR_SUCCESS : GetLastError();
    if (source && type != 0) {
        if (ReadType(source) == type) {
            CloseHandle(source);
            return TRUE;
        }
        SetFilePointer(source, 0, nullptr, FILE_BEGIN);
    }
    KeyMap values;
    values[kKey] = std::to_string(type);
    return WriteInfoValues(folder, path, source, openError, kSection, values);
}

BOOL KemSetNewFolderAlbumType(const CString& folder, UINT type)
{
    KeyMap values;
    values[kKey] = std::to_string(type);
    int made = CreateInfo(InfoPath(folder), kSection, values);
    return made < 0 ? KemSetAlbumType(folder, type) : made;
}

BOOL KemReadAlbumInfoSection(CString folder, const char* section, std::vector<std::pair<CString, CString>>& values)
{
    values.clear();
    HANDLE h = OpenForReading(InfoPath(folder));
    if (!h)
        return FALSE;
    LineStream in(h);
    std::string head, name, key, value;
    bool isLong, ended, failed = false, inSection = false;
    while (in.Next(head, &isLong, &ended)) {
        if (isLong) {
            in.FinishLine(nullptr, &failed);
            continue;
        }
        if (SectionName(head, name))
            inSection = lstrcmpiA(name.c_str(), section) == 0;
        else if (inSection && SplitKeyValue(head, key, value))
            values.emplace_back(CString(key.c_str()), CString(value.c_str()));
    }
    CloseHandle(h);
    return TRUE;
}

BOOL KemWriteAlbumInfoValues(CString folder, const char* section,
                             const std::vector<std::pair<CString, CString>>& values)
{
    KeyMap map;
    for (const auto& kv : values) {
        std::string key = (const char*)kv.first;
        // A key that the line reader would not give back is refused.
        if (key.empty() || key != Trimmed(key) || key.find_first_of("=\r\n") != std::string::npos ||
            key[0] == '[' || key[0] == ';' || strchr((const char*)kv.second, '\n')) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        map[key] = (const char*)kv.second;
    }
    if (map.empty())
        return TRUE;
    CString path = InfoPath(folder);
    HANDLE source = OpenForReading(path);
    return WriteInfoValues(folder, path, source, source ? ERROR_SUCCESS : GetLastError(), section, map);
}

int AlbumLeadingNumber(const char* name)
{
    if (*name < '0' || *name > '9')
        return -1;
    int n = 0;
    for (; *name >= '0' && *name <= '9'; ++name)
        n = n < 100000 ? n * 10 + (*name - '0') : n;
    return n;
}
