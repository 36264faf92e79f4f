// Material and template readers: the INI text of a data-only library is
// written to a temporary file in the work folder and read with the
// private-profile functions, then the file is removed.
#include "tmplfile.h"
#include "fnputil.h"
#include <kemdefs.h>
#include <kemlwapi.h>
#include <stdio.h>
#include <string.h>

namespace {

const char MATERIAL_SECTION[] = "Material";
const char TEMPLATE_SECTION[] = "Template";

// The library mapped as data for the length of a read.
class DataFile {
public:
    // Mapped as data, the library's code and entry point do not run and its imports are not
    // loaded; only its resources can be read. A null path or a failed load leaves m_module NULL.
    explicit DataFile(const char* path)
        : m_module(path ? LoadLibraryExA(path, NULL, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)
                        : NULL)
    {
    }
    ~DataFile()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    HMODULE Get() const { return m_module; }

private:
    HMODULE m_module;
};

// The INI text of a file in a temporary file that goes with this object.
class IniCopy {
public:
    IniCopy() {}
    ~IniCopy()
    {
        // m_path is set before the file is written, so a failed Make is cleaned up here too. The
        // cache is dropped before the file it belongs to.
        if (!m_path.IsEmpty()) {
            WritePrivateProfileStringA(NULL, NULL, NULL, m_path);   // drop the cached copy
            DeleteFileA(m_path);
        }
    }
    BOOL Make(const char* library, const char* resourceName)
    {
        // Stays mapped until Make returns, because bytes points into it and is written out further
        // down. Make serves once per object: a second call would replace m_path and the first file
        // would be left.
        DataFile module(library);
        if (!module.Get())
            return FALSE;
        HRSRC info = FindResourceA(module.Get(), resourceName, MATERIAL_RESOURCE_TYPE);
        // A size of 0 ends the chain like a missing resource, so an empty text is refused.
        DWORD size = info ? SizeofResource(module.Get(), info) : 0;
        HGLOBAL handle = size ? LoadResource(module.Get(), info) : NULL;
        const void* bytes = handle ? LockResource(handle) : NULL;
        if (!bytes)
            return FALSE;
        m_path = MakeTempFile("PRN");
        if (m_path.IsEmpty())
            return FALSE;
        HANDLE file = CreateFileA(m_path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file == INVALID_HANDLE_VALUE)
            return FALSE;
        DWORD written = 0;
        BOOL ok = WriteFile(file, bytes, size, &written, NULL) && written == size;
        // Closing comes first in the condition so that it happens after a failed write too. The
        // file was opened unshared and must be closed before the profile functions can read it.
        return CloseHandle(file) && ok;
    }
    const CString& Path() const { return m_path; }

private:
    CString m_path;
};

int ReadInt(const char* ini, const char* section, const char* key)
{
    // The API returns an unsigned number; the cast turns the default back into -1. An absent key
    // and a written -1 thus read alike.
    return (int)GetPrivateProfileIntA(section, key, -1, ini);
}

// The field is passed as a reference to the array, so sizeof is 32 and not that of a pointer.
// Longer text is cut to 31 characters and the null.
void ReadString(const char* ini, const char* section, const char* key, char (&field)[32])
{
    GetPrivateProfileStringA(section, key, "", field, sizeof field, ini);
}

int ReadNumbered(const char* ini, const char* section, const char* key, int n)
{
    char name[64];
    // PointX with 3 gives PointX_03; the callers count from 1.
    snprintf(name, sizeof name, "%s_%02d", key, n);
    return ReadInt(ini, section, name);
}

// A missing key gives 0xFF in its byte.
COLORREF ReadColour(const char* ini, const char* prefix)
{
    static const char* const parts[] = {"_R", "_G", "_B"};
    COLORREF colour = 0;
    for (int i = 0; i < 3; ++i) {
        CString key = CString(prefix) + parts[i];
        // Red goes to bits 0 to 7, green to 8 to 15 and blue to 16 to 23, as COLORREF has them: 1,
        // 2, 3 give 0x030201. The mask keeps a -1 or a number above 255 from spilling into the
        // other bytes.
        colour |= (COLORREF)(ReadInt(ini, "Calendar", key) & 0xFF) << (8 * i);
    }
    return colour;
}

void CopyPathParts(const char* path, char (&folder)[260], char (&full)[260])
{
    lstrcpynA(full, path, sizeof full);
    // Both fields hold up to 259 characters. The folder keeps its closing backslash, so it
    // compares directly with what GetFolder returns.
    CString part = GetFolderPart(path);
    lstrcpynA(folder, part, sizeof folder);
}

// The folder of a type: base + "\" + subfolder + "\", empty when either
// is missing.
CString TypeFolder(int code, const CString& subfolder)
{
    CString base;
    // The subfolder is tested first: for an unknown type the result has to be empty, since the
    // base folder alone would look like a valid place to search.
    if (subfolder.IsEmpty() || !KemGetFolderPath(code, base) || base.IsEmpty())
        return CString();
    AddTrailingBackslash(base);
    return base + subfolder + "\\";
}

// Every file of the folder matching the pattern, sorted without regard to case.
void ListFiles(const CString& folder, const char* pattern, CStringList& paths)
{
    // Without this the bare pattern would search the current directory.
    if (folder.IsEmpty())
        return;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(folder + pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            paths.AddTail(folder + data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    SortPaths(paths);
}

bool InCountRange(int count)
{
    // -1 passes because it stands for an absent count, which a template may have; -2 and anything
    // above the limit do not.
    return count >= -1 && count <= TEMPLATE_MAX_COUNT;
}

// Every file of the folder matching the pattern, read by `read` into
// records in name order; FALSE when one could not be read (the others are
// still added).
template <class Read> BOOL ReadAllFiles(const CString& folder, const char* pattern, CPtrArray& records, Read read)
{
    CStringList paths;
    ListFiles(folder, pattern, paths);
    BOOL all = TRUE;
    for (POSITION pos = paths.GetHeadPosition(); pos;) {
        // GetNext also moves pos on, which is why the loop has no step of its own. Records are
        // appended to what the array holds, and whoever holds the array frees them.
        void* record = read(paths.GetNext(pos));
        if (record)
            records.Add(record);
        else
            all = FALSE;
    }
    return all;
}

// The settings copy of a record file whose version is readable and whose
// type is `type` (or any): its path, NULL otherwise.
const char* RecordIni(IniCopy& ini, const char* path, const char* resource, const char* section, int type)
{
    if (!path || !ini.Make(path, resource))
        return NULL;
    // This pointer leads into ini's string, so the caller must keep ini alive while it parses. The
    // destructor of ini also deletes the file.
    const char* iniPath = ini.Path();
    // The version only has to be there; its value is not compared.
    if (ReadInt(iniPath, section, "Version") == -1)
        return NULL;
    if (type != MATERIAL_ANY_TYPE && ReadInt(iniPath, section, "Type") != type)
        return NULL;
    return iniPath;
}

} // namespace

// The last digit is the number within a kind: 22 gives Frame\Type2 and 105 gives
// Background2\Type5. Numbers in between, such as 20 or 30, give an empty string.
CString GetMaterialSubfolder(int type)
{
    CString folder;
    if (type >= 11 && type <= 19)
        folder.Format("Background1\\Type%d", type - 10);
    else if (type >= 21 && type <= 29)
        folder.Format("Frame\\Type%d", type - 20);
    else if (type >= 31 && type <= 39)
        folder.Format("Stamp\\Type%d", type - 30);
    else if (type >= 101 && type <= 109)
        folder.Format("Background2\\Type%d", type - 100);
    return folder;
}

CString GetTemplateSubfolder(int type, int orientation)
{
    // Indexed by type - 11, so 14 picks entry 3, 06Month.
    static const char* const calendars[] = {"01Month", "02Month", "03Month", "06Month", "12Month"};
    CString folder;
    bool oriented = true;
    if (type >= 11 && type <= 15)
        folder.Format("Calendar\\%s", calendars[type - 11]);
    else if (type >= 21 && type <= 29) {
        folder.Format("Postcard\\Type%d", type - 20);
        // Of the postcards only 21, 22 and 29 are split by orientation; for 23 to 28 the argument
        // is ignored.
        oriented = type <= 22 || type == 29;
    } else if (type == 30)
        folder = "Album";
    else if (type == 60) {
        folder = "Wallpaper";
        oriented = false;
    } else
        return CString();
    if (oriented) {
        // For a type with orientations, another value gives an empty string and not the half-built
        // folder: 30 with 2 is Album\Landscape, 30 with 0 is nothing.
        if (orientation == 1)
            folder += "\\Portrait";
        else if (orientation == 2)
            folder += "\\Landscape";
        else
            return CString();
    }
    return folder;
}

// ---- Materials -----------------------------------------------------------------

CString CMaterialList::GetFolder(int type)
{
    return TypeFolder(KEM_FOLDER_MATERIALS, GetMaterialSubfolder(type));
}

BOOL CMaterialList::Load(int type, CPtrArray& records)
{
    // A file whose own Type differs from that of the folder is refused by ReadFile and makes the
    // result FALSE.
    return ReadAllFiles(GetFolder(type), "*.kmt", records, [&](const CString& path) { return ReadFile(path, type); });
}

MATERIAL_INFO* CMaterialList::ReadFile(const char* path, int type)
{
    // Declared here so that the temporary file lasts until ParseRecord has copied its values and
    // is deleted on each return. The record belongs to the caller and ends in FreeRecord.
    IniCopy ini;
    const char* iniPath = RecordIni(ini, path, MATERIAL_RESOURCE_NAME, MATERIAL_SECTION, type);
    if (!iniPath)
        return NULL;
    MATERIAL_INFO* record = new MATERIAL_INFO();
    ParseRecord(path, iniPath, record);
    return record;
}

void CMaterialList::FreeAll(CPtrArray& records)
{
    for (INT_PTR i = 0; i < records.GetSize(); ++i)
        FreeRecord((MATERIAL_INFO*)records[i]);
    records.RemoveAll();
}

BOOL CMaterialList::FreeRecord(MATERIAL_INFO* record)
{
    if (!record)
        return FALSE;
    delete record;
    return TRUE;
}

BOOL CMaterialList::ParseRecord(const char* path, const char* ini, MATERIAL_INFO* r)
{
    r->nVersion = ReadInt(ini, MATERIAL_SECTION, "Version");
    r->nType = ReadInt(ini, MATERIAL_SECTION, "Type");
    ReadString(ini, MATERIAL_SECTION, "SampleImageName", r->szSampleImageName);
    r->nBackgroundType = ReadInt(ini, "Background", "Type");
    r->nBackgroundFormat = ReadInt(ini, "Background", "Format");
    ReadString(ini, "Background", "ImageName", r->szBackgroundImageName);
    ReadString(ini, "Frame", "ImageName", r->szFrameImageName);
    ReadString(ini, "Frame", "FrameMaskName", r->szFrameMaskName);
    ReadString(ini, "Frame", "PhotoMaskName", r->szPhotoMaskName);
    ReadString(ini, "Stamp", "ImageName", r->szStampImageName);
    ReadString(ini, "Stamp", "MaskName", r->szStampMaskName);
    CopyPathParts(path, r->szFolder, r->szPath);
    return TRUE;
}

// ---- Templates -----------------------------------------------------------------

CString CTemplateList::GetFolder(int type, int orientation)
{
    return TypeFolder(KEM_FOLDER_PRINT_TEMPLATES, GetTemplateSubfolder(type, orientation));
}

BOOL CTemplateList::Load(int type, int orientation, CPtrArray& records)
{
    return ReadAllFiles(GetFolder(type, orientation), "*.ktp", records,
                        [&](const CString& path) { return ReadFile(path, type); });
}

// A page size that is absent reads as -1 and is refused, while an absent count also reads as -1
// but passes.
TEMPLATE_INFO* CTemplateList::ReadFile(const char* path, int type)
{
    IniCopy ini;
    const char* iniPath = RecordIni(ini, path, TEMPLATE_RESOURCE_NAME, TEMPLATE_SECTION, type);
    if (!iniPath)
        return NULL;
    // Counts and the page size are checked before anything is sized by them.
    if (!InCountRange(ReadInt(iniPath, "Photo", "Count")) || !InCountRange(ReadInt(iniPath, "Calendar", "Count")) ||
        ReadInt(iniPath, TEMPLATE_SECTION, "Width") <= 0 || ReadInt(iniPath, TEMPLATE_SECTION, "Height") <= 0)
        return NULL;
    TEMPLATE_INFO* record = new TEMPLATE_INFO();
    ParseRecord(path, iniPath, record);
    return record;
}

void CTemplateList::FreeAll(CPtrArray& records)
{
    for (INT_PTR i = 0; i < records.GetSize(); ++i)
        FreeRecord((TEMPLATE_INFO*)records[i]);
    records.RemoveAll();
}

BOOL CTemplateList::FreeRecord(TEMPLATE_INFO* record)
{
    if (!record)
        return FALSE;
    // The arrays are reached through the record, so they go first; delete[] accepts a null
    // pointer.
    delete[] record->pPhotoAreas;
    delete[] record->pCalendarBlocks;
    delete record;
    return TRUE;
}

BOOL CTemplateList::ParseRecord(const char* path, const char* ini, TEMPLATE_INFO* r)
{
    const char* t = TEMPLATE_SECTION;
    r->nVersion = ReadInt(ini, t, "Version");
    r->nType = ReadInt(ini, t, "Type");
    r->nOrientation = ReadInt(ini, t, "Orientation");
    r->nWidth = ReadInt(ini, t, "Width");
    r->nHeight = ReadInt(ini, t, "Height");
    ReadString(ini, t, "SampleImageName", r->szSampleImageName);

    ReadString(ini, "Photo", "MaskName", r->szPhotoMaskName);
    int photos = ReadInt(ini, "Photo", "Count");
    // Checked here as well, so that the allocation below does not depend on the caller's check; a
    // count out of range becomes -1 and gives no array.
    r->nPhotoCount = InCountRange(photos) ? photos : -1;
    // A record parsed before gives up its old array here, so the pointer must be null or owned on
    // entry.
    delete[] r->pPhotoAreas;
    r->pPhotoAreas = NULL;
    if (r->nPhotoCount > 0) {
        r->pPhotoAreas = new TEMPLATE_PHOTO_AREA[r->nPhotoCount];
        for (int i = 0; i < r->nPhotoCount; ++i) {
            TEMPLATE_PHOTO_AREA& a = r->pPhotoAreas[i];
            a.nPointX = ReadNumbered(ini, "Photo", "PointX", i + 1);
            a.nPointY = ReadNumbered(ini, "Photo", "PointY", i + 1);
            a.nSizeX = ReadNumbered(ini, "Photo", "SizeX", i + 1);
            a.nSizeY = ReadNumbered(ini, "Photo", "SizeY", i + 1);
        }
    }

    r->nBackgroundType = ReadInt(ini, "Background", "Type");
    r->nBackgroundFormat = ReadInt(ini, "Background", "Format");
    ReadString(ini, "Background", "ImageName", r->szBackgroundImageName);

    ReadString(ini, "Stamp", "ImageName", r->szStampImageName);
    ReadString(ini, "Stamp", "MaskName", r->szStampMaskName);
    r->nStampPointX = ReadInt(ini, "Stamp", "PointX");
    r->nStampPointY = ReadInt(ini, "Stamp", "PointY");
    r->nStampSizeX = ReadInt(ini, "Stamp", "SizeX");
    r->nStampSizeY = ReadInt(ini, "Stamp", "SizeY");

    const char* c = "Calendar";
    r->nCalendarType = ReadInt(ini, c, "Type");
    int blocks = ReadInt(ini, c, "Count");
    r->nCalendarCount = InCountRange(blocks) ? blocks : -1;
    ReadString(ini, c, "ImageName", r->szCalendarImageName);
    ReadString(ini, c, "MaskName", r->szCalendarMaskName);
    static const char* const geometry[] = {
        "YearType", "YearSizeX", "YearSizeY", "MonthSizeX", "MonthSizeY", "WeekdaySizeX", "WeekdaySizeY",
        "WeekdaySpaceX", "WeekdaySpaceY", "DaySizeX", "DaySizeY", "DaySpaceX", "DaySpaceY", "DayTextPointX",
        "DayTextPointY", "DayTextSizeX", "DayTextSizeY", "DayTextFontSize", "DayTextPositionX", "DayTextPositionY"};
    // Key and field are paired by position. The assertion below compares only the lengths, so a
    // new pair has to go to the same place in both lists.
    int* fields[] = {&r->nYearType, &r->nYearSizeX, &r->nYearSizeY, &r->nMonthSizeX, &r->nMonthSizeY,
                     &r->nWeekdaySizeX, &r->nWeekdaySizeY, &r->nWeekdaySpaceX, &r->nWeekdaySpaceY,
                     &r->nDaySizeX, &r->nDaySizeY, &r->nDaySpaceX, &r->nDaySpaceY, &r->nDayTextPointX,
                     &r->nDayTextPointY, &r->nDayTextSizeX, &r->nDayTextSizeY, &r->nDayTextFontSize,
                     &r->nDayTextPositionX, &r->nDayTextPositionY};
    static_assert(sizeof geometry / sizeof geometry[0] == sizeof fields / sizeof fields[0], "calendar keys");
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
        *fields[i] = ReadInt(ini, c, geometry[i]);
    r->crTextNormal = ReadColour(ini, "TextColorNormal");
    r->crTextSat = ReadColour(ini, "TextColorSat");
    r->crTextSun = ReadColour(ini, "TextColorSun");
    delete[] r->pCalendarBlocks;
    r->pCalendarBlocks = NULL;
    if (r->nCalendarCount > 0) {
        r->pCalendarBlocks = new TEMPLATE_CALENDAR_BLOCK[r->nCalendarCount];
        static const char* const keys[] = {"YearPointX", "YearPointY", "MonthPointX", "MonthPointY",
                                           "WeekdayPointX", "WeekdayPointY", "DayPointX", "DayPointY"};
        // Pointers to members let one table serve all blocks, in step with keys: for block 0 and k
        // = 2, MonthPointX_01 goes to nMonthX.
        static int TEMPLATE_CALENDAR_BLOCK::* const members[] = {
            &TEMPLATE_CALENDAR_BLOCK::nYearX,    &TEMPLATE_CALENDAR_BLOCK::nYearY,
            &TEMPLATE_CALENDAR_BLOCK::nMonthX,   &TEMPLATE_CALENDAR_BLOCK::nMonthY,
            &TEMPLATE_CALENDAR_BLOCK::nWeekdayX, &TEMPLATE_CALENDAR_BLOCK::nWeekdayY,
            &TEMPLATE_CALENDAR_BLOCK::nDayX,     &TEMPLATE_CALENDAR_BLOCK::nDayY};
        for (int i = 0; i < r->nCalendarCount; ++i)
            for (int k = 0; k < 8; ++k)
                r->pCalendarBlocks[i].*members[k] = ReadNumbered(ini, c, keys[k], i + 1);
    }
    CopyPathParts(path, r->szFolder, r->szPath);
    // Set last, after the other fields are filled.
    r->nRead = 1;
    return TRUE;
}
