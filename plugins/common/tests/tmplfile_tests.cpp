// The material and template readers against the fixture files built from
// tests/data beside this program, and against the shipped files of the
// install folder, whose records go to out/shipped_records.txt for
// check_shipped.py.
#include <gtest/gtest.h>
#include <fnputil.h>
#include <kemdefs.h>
#include <kemlwapi.h>
#include <tmplfile.h>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string ProgramFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string s(path);
    // Up to and including the last backslash: C:\t\tests.exe gives C:\t\.
    return s.substr(0, s.rfind('\\') + 1);
}

std::string Base(int code)
{
    CString base;
    KemGetFolderPath(code, base);
    return std::string((const char*)base) + "\\";
}

std::vector<std::string> Names(const CPtrArray& records, size_t pathOffset)
{
    std::vector<std::string> names;
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        // The record pointers are untyped, so the path is reached by its byte offset; this way one
        // function serves both kinds of record.
        std::string path = (const char*)records[i] + pathOffset;
        names.push_back(path.substr(path.rfind('\\') + 1));
    }
    return names;
}

// The readers with the fixtures' folders in place of the install folder's.
class FixtureMaterials : public CMaterialList {
public:
    // Load asks GetFolder for its folder, so replacing just this call redirects it to the
    // fixtures. The subfolder still comes from GetMaterialSubfolder, which keeps the mapping of
    // types under test.
    CString GetFolder(int type) override
    {
        CString sub = GetMaterialSubfolder(type);
        return sub.IsEmpty() ? sub : CString(ProgramFolder().c_str()) + "Materials\\" + sub + "\\";
    }
};

class FixtureTemplates : public CTemplateList {
public:
    CString GetFolder(int type, int orientation) override
    {
        CString sub = GetTemplateSubfolder(type, orientation);
        // An unknown type or orientation stays empty, for Load to find nothing rather than search
        // the bare Templates folder.
        return sub.IsEmpty() ? sub : CString(ProgramFolder().c_str()) + "Templates\\" + sub + "\\";
    }
};

// The temporary folder of the calls in `body` is a fresh folder of the
// test's own, so that what the readers leave there can be counted.
int FilesLeftInWorkFolder(const std::function<void()>& body)
{
    std::string temp = ProgramFolder() + "temp_check";
    CreateDirectoryA(temp.c_str(), NULL);
    char oldTemp[MAX_PATH] = "", oldTmp[MAX_PATH] = "";
    GetEnvironmentVariableA("TEMP", oldTemp, MAX_PATH);
    GetEnvironmentVariableA("TMP", oldTmp, MAX_PATH);
    // Both are set because GetTempPath looks at TMP before TEMP.
    SetEnvironmentVariableA("TEMP", temp.c_str());
    SetEnvironmentVariableA("TMP", temp.c_str());
    // Asked after the change, so it names the folder inside the new temporary one.
    std::string work = (const char*)GetWorkFolder();
    body();
    SetEnvironmentVariableA("TEMP", oldTemp);
    SetEnvironmentVariableA("TMP", oldTmp);
    // If the work folder had not moved, the count below would be taken in the wrong place. EXPECT
    // is used since ASSERT cannot return from a function with a result.
    EXPECT_EQ(work, temp + "\\Lumetra Duvuzo 4\\");
    int left = 0;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((work + "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // Skips . and .. along with other folders. Counted files are deleted at once, so the
            // next call starts from none.
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                ++left;
                DeleteFileA((work + data.cFileName).c_str());
            }
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    return left;
}

} // namespace

TEST(TemplateFiles, TypeFolders)
{
    // The rows sit at the ends of ranges and just outside them: 11 and 19 have folders, 10 and 20
    // have none. For templates, 23 and 28 show that the orientation is ignored where the type has
    // none.
    struct Case {
        int type;
        int orientation;
        const char* folder;     // template folder ("" none); materials use orientation 0
    } materials[] = {
        {11, 0, "Background1\\Type1"}, {19, 0, "Background1\\Type9"}, {21, 0, "Frame\\Type1"},
        {22, 0, "Frame\\Type2"},       {39, 0, "Stamp\\Type9"},       {101, 0, "Background2\\Type1"},
        {109, 0, "Background2\\Type9"}, {10, 0, ""}, {20, 0, ""}, {40, 0, ""}, {110, 0, ""}, {255, 0, ""},
    },
      templates[] = {
          {11, 1, "Calendar\\01Month\\Portrait"}, {15, 2, "Calendar\\12Month\\Landscape"},
          {14, 1, "Calendar\\06Month\\Portrait"}, {21, 2, "Postcard\\Type1\\Landscape"},
          {22, 1, "Postcard\\Type2\\Portrait"},   {23, 1, "Postcard\\Type3"}, {23, 0, "Postcard\\Type3"},
          {28, 5, "Postcard\\Type8"},             {29, 1, "Postcard\\Type9\\Portrait"}, {30, 2, "Album\\Landscape"},
          {60, 0, "Wallpaper"},                   {21, 3, ""}, {30, 0, ""}, {16, 1, ""}, {31, 1, ""}, {0, 1, ""},
      };
    CMaterialList materialList;
    for (const Case& c : materials) {
        // A number without a folder must give an entirely empty string, not the base folder alone.
        std::string expected = c.folder[0] ? Base(KEM_FOLDER_MATERIALS) + c.folder + "\\" : "";
        EXPECT_EQ(std::string((const char*)materialList.GetFolder(c.type)), expected) << c.type;
    }
    CTemplateList templateList;
    for (const Case& c : templates) {
        std::string expected = c.folder[0] ? Base(KEM_FOLDER_PRINT_TEMPLATES) + c.folder + "\\" : "";
        EXPECT_EQ(std::string((const char*)templateList.GetFolder(c.type, c.orientation)), expected)
            << c.type << "/" << c.orientation;
    }
}

TEST(TemplateFiles, MaterialRecords)
{
    FixtureMaterials list;
    CPtrArray records;
    // Both loads run inside the count, as the refused stamps must clean up their temporary files
    // too. The records stay usable afterwards because they hold copies of the text.
    int left = FilesLeftInWorkFolder([&] {
        // Sorted without regard to case; every file of the folder is a frame.
        EXPECT_TRUE(list.Load(22, records));
        // One record of four: no Version, another type and an empty text are skipped.
        CPtrArray stamps;
        // FALSE tells that some file was refused, yet the good record is in the array.
        EXPECT_FALSE(list.Load(31, stamps));
        ASSERT_EQ(stamps.GetSize(), 1);
        const MATERIAL_INFO* ok = (const MATERIAL_INFO*)stamps[0];
        // The text fields hold 32 characters with the closing null, so 31 characters fit whole and
        // the longer name below is cut to 31.
        EXPECT_STREQ(ok->szStampMaskName, "ThirtyOneCharacterNameIsTheMost");
        EXPECT_STREQ(ok->szSampleImageName, "FortyCharacterNameIsLongerThanT");
        list.FreeAll(stamps);
        EXPECT_EQ(stamps.GetSize(), 0);
    });
    EXPECT_EQ(left, 0) << "temporary text files left behind";
    ASSERT_EQ(Names(records, offsetof(MATERIAL_INFO, szPath)), (std::vector<std::string>{"A.kmt", "b.kmt"}));

    const MATERIAL_INFO* a = (const MATERIAL_INFO*)records[0];
    const MATERIAL_INFO* b = (const MATERIAL_INFO*)records[1];
    std::string folder = ProgramFolder() + "Materials\\Frame\\Type2\\";
    EXPECT_EQ(std::string(a->szFolder), folder);
    EXPECT_EQ(std::string(a->szPath), folder + "A.kmt");
    EXPECT_EQ(a->nVersion, 2);
    EXPECT_EQ(a->nType, 22);
    EXPECT_STREQ(a->szSampleImageName, "PIC");
    EXPECT_STREQ(a->szPhotoMaskName, "PIC");
    EXPECT_STREQ(b->szPhotoMaskName, "");
    EXPECT_STREQ(b->szSampleImageName, "");
    // -1 is what an absent number reads as, an empty string what an absent text does.
    EXPECT_EQ(b->nBackgroundType, -1);
    EXPECT_EQ(b->nBackgroundFormat, -1);

    // A frame is read wherever it lies with any type, and refused for another type.
    MATERIAL_INFO* any = list.ReadFile(a->szPath, MATERIAL_ANY_TYPE);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->nType, 22);
    // ReadFile hands its record to the caller, who has to free it; the list object keeps no track
    // of it.
    list.FreeRecord(any);
    EXPECT_EQ(list.ReadFile(a->szPath, 21), nullptr);
    EXPECT_FALSE(list.FreeRecord(nullptr));
    list.FreeAll(records);
}

TEST(TemplateFiles, TemplateRecords)
{
    FixtureTemplates list;
    CPtrArray records;
    // Type 23 has no orientation folder.
    EXPECT_TRUE(list.Load(23, 1, records));
    ASSERT_EQ(records.GetSize(), 1);
    const TEMPLATE_INFO* t = (const TEMPLATE_INFO*)records[0];
    EXPECT_EQ(t->nRead, 1);
    EXPECT_EQ(t->nWidth, 500);
    EXPECT_EQ(t->nHeight, 700);
    ASSERT_EQ(t->nPhotoCount, 2);
    const TEMPLATE_PHOTO_AREA& a1 = t->pPhotoAreas[0];
    const TEMPLATE_PHOTO_AREA& a2 = t->pPhotoAreas[1];
    // Four numbers in one check: 10, 20, 30 and 40 give 10000000 + 200000 + 3000 + 40 = 10203040.
    EXPECT_EQ(a1.nPointX * 1000000 + a1.nPointY * 10000 + a1.nSizeX * 100 + a1.nSizeY, 10203040);
    EXPECT_EQ(a2.nPointX, 50);
    EXPECT_EQ(a2.nSizeX, 70);
    EXPECT_EQ(a2.nSizeY, -1);       // the missing key
    ASSERT_EQ(t->nCalendarCount, 1);
    const TEMPLATE_CALENDAR_BLOCK& b = t->pCalendarBlocks[0];
    EXPECT_EQ(std::vector<int>({b.nYearX, b.nYearY, b.nMonthX, b.nMonthY, b.nWeekdayX, b.nWeekdayY, b.nDayX, b.nDayY}),
              std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    // Red is in the lowest byte: R 1, G 2, B 3 give 0x030201.
    EXPECT_EQ(t->crTextNormal, 0x030201u);
    // R is 0xFA and G is 1; the absent B reads as -1, of which the low byte 0xFF remains.
    EXPECT_EQ(t->crTextSun, 0xFF01FAu);     // blue missing
    EXPECT_EQ(t->crTextSat, 0xFFFFFFu);     // all three missing
    EXPECT_EQ(t->nStampPointX, -1);
    EXPECT_EQ(t->nYearType, -1);
    // Load appends, so the array is emptied before the next one for its indexes to start at 0
    // again.
    list.FreeAll(records);

    // Counts beyond 99 and page sizes that are not positive are refused;
    // 99 areas are read, each of them from its own (missing) keys.
    EXPECT_FALSE(list.Load(21, 1, records));
    ASSERT_EQ(Names(records, offsetof(TEMPLATE_INFO, szPath)),
              (std::vector<std::string>{"a_ok.ktp", "max_count.ktp"}));
    const TEMPLATE_INFO* ok = (const TEMPLATE_INFO*)records[0];
    EXPECT_EQ(ok->nPhotoCount, 0);
    // Arrays are allocated for a positive count alone, so a count of 0 and one of -1 both leave a
    // null pointer.
    EXPECT_EQ(ok->pPhotoAreas, nullptr);
    EXPECT_EQ(ok->nCalendarCount, -1);
    EXPECT_EQ(ok->pCalendarBlocks, nullptr);
    const TEMPLATE_INFO* max = (const TEMPLATE_INFO*)records[1];
    ASSERT_EQ(max->nPhotoCount, 99);
    EXPECT_EQ(max->pPhotoAreas[98].nSizeY, -1);
    list.FreeAll(records);
    // Orientation 3 finds nothing.
    EXPECT_TRUE(list.Load(21, 3, records));
    // An empty folder name lists no files, and a load in which no file failed counts as a success.
    EXPECT_EQ(records.GetSize(), 0);
}

// Files that are no material are refused without running any of their code.
TEST(TemplateFiles, BadFilesAreRefused)
{
    std::string dir = ProgramFolder();
    std::string shipped = dir + "Materials\\Frame\\Type2\\A.kmt";
    std::string text = dir + "not_a_library.kmt";
    std::string truncated = dir + "truncated.kmt";
    {
        // Correct settings as plain text, which is still refused since they must lie in a
        // library's resource. The unnamed stream closes at the end of the statement, so the file
        // is complete before it is read.
        std::ofstream(text) << "[Material]\r\nVersion=1\r\nType=22\r\n";
        std::ifstream in(shipped, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A fixture that could not be opened would give 0 bytes and make the truncated file prove
        // nothing.
        ASSERT_GT(bytes.size(), 1024u);
        std::ofstream(truncated, std::ios::binary).write(bytes.data(), bytes.size() / 2);
    }
    char marker[MAX_PATH];
    GetTempPathA(MAX_PATH, marker);
    lstrcatA(marker, "planted_code_ran.txt");
    // Removed beforehand, or a marker from an earlier run would look like code that ran now.
    DeleteFileA(marker);
    // Plain readers serve here, since ReadFile takes a full path and does not ask for a folder.
    CMaterialList list;
    CTemplateList templates;
    // The count covers the refused files as well as the one that is read.
    int left = FilesLeftInWorkFolder([&] {
        EXPECT_EQ(list.ReadFile(text.c_str(), MATERIAL_ANY_TYPE), nullptr);
        EXPECT_EQ(list.ReadFile(truncated.c_str(), MATERIAL_ANY_TYPE), nullptr);
        EXPECT_EQ(list.ReadFile((dir + "missing.kmt").c_str(), MATERIAL_ANY_TYPE), nullptr);
        EXPECT_EQ(list.ReadFile(nullptr, MATERIAL_ANY_TYPE), nullptr);
        // A program has no material text; a material is no template.
        char self[MAX_PATH];
        // This program can be mapped as a library can, so the refusal comes from the missing
        // resource and not from the loading.
        GetModuleFileNameA(NULL, self, MAX_PATH);
        EXPECT_EQ(list.ReadFile(self, MATERIAL_ANY_TYPE), nullptr);
        EXPECT_EQ(templates.ReadFile(shipped.c_str(), MATERIAL_ANY_TYPE), nullptr);
        // A library with code and a valid text: the text is read, the code never runs.
        MATERIAL_INFO* planted = list.ReadFile((dir + "planted_material.kmt").c_str(), MATERIAL_ANY_TYPE);
        ASSERT_NE(planted, nullptr);
        EXPECT_EQ(planted->nType, 31);
        list.FreeRecord(planted);
    });
    EXPECT_EQ(left, 0);
    EXPECT_EQ(GetFileAttributesA(marker), INVALID_FILE_ATTRIBUTES) << "code of a material file ran";
    DeleteFileA(text.c_str());
    DeleteFileA(truncated.c_str());
}

// Every shipped file is read; its record goes to a text file that the
// check compares with the INI source read by Python's configparser.
TEST(TemplateFiles, ShippedFilesAreRead)
{
    std::ofstream out(ProgramFolder() + "out\\shipped_records.txt");
    // The stream does not create the folder, so out must exist beforehand.
    ASSERT_TRUE(out) << "out folder";
    CMaterialList materials;
    CTemplateList templates;
    int count[2] = {0, 0};
    // A std::function because the lambda calls itself by name through the captured reference. root
    // and a non-empty rel end in a backslash, so names are joined without adding one.
    std::function<void(const std::string&, const std::string&)> walk = [&](const std::string& root,
                                                                           const std::string& rel) {
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA((root + rel + "*").c_str(), &data);
        ASSERT_NE(find, INVALID_HANDLE_VALUE) << root + rel;
        do {
            std::string name = data.cFileName;
            // Following these two would recurse without end.
            if (name == "." || name == "..")
                continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                walk(root, rel + name + "\\");
                continue;
            }
            std::string path = root + rel + name;
            // The heading is relative to the root, so the output does not depend on where the
            // install folder lies.
            out << "== " << rel << name << "\n";
            // Whatever is not .kmt is taken for a template, so a stray file of another kind fails
            // the assertion below.
            if (name.size() > 4 && name.substr(name.size() - 4) == ".kmt") {
                MATERIAL_INFO* m = materials.ReadFile(path.c_str(), MATERIAL_ANY_TYPE);
                ASSERT_NE(m, nullptr) << path;
                ++count[0];
                out << "Material.Version=" << m->nVersion << "\nMaterial.Type=" << m->nType
                    << "\nMaterial.SampleImageName=" << m->szSampleImageName
                    << "\nBackground.Type=" << m->nBackgroundType << "\nBackground.Format=" << m->nBackgroundFormat
                    << "\nBackground.ImageName=" << m->szBackgroundImageName
                    << "\nFrame.ImageName=" << m->szFrameImageName << "\nFrame.FrameMaskName=" << m->szFrameMaskName
                    << "\nFrame.PhotoMaskName=" << m->szPhotoMaskName << "\nStamp.ImageName=" << m->szStampImageName
                    << "\nStamp.MaskName=" << m->szStampMaskName << "\n";
                // Listed in the folder of its type.
                EXPECT_EQ(std::string(materials.GetFolder(m->nType)), std::string(m->szFolder)) << path;
                materials.FreeRecord(m);
                continue;
            }
            TEMPLATE_INFO* t = templates.ReadFile(path.c_str(), MATERIAL_ANY_TYPE);
            ASSERT_NE(t, nullptr) << path;
            ++count[1];
            // The file's own type and orientation must lead back to the folder it lies in,
            // otherwise Load would not list it under them.
            EXPECT_EQ(std::string(templates.GetFolder(t->nType, t->nOrientation)), std::string(t->szFolder))
                << path;
            out << "Template.Version=" << t->nVersion << "\nTemplate.Type=" << t->nType
                << "\nTemplate.Orientation=" << t->nOrientation << "\nTemplate.Width=" << t->nWidth
                << "\nTemplate.Height=" << t->nHeight << "\nTemplate.SampleImageName=" << t->szSampleImageName
                << "\nPhoto.MaskName=" << t->szPhotoMaskName << "\nPhoto.Count=" << t->nPhotoCount << "\n";
            for (int i = 0; i < t->nPhotoCount; ++i) {
                const TEMPLATE_PHOTO_AREA& a = t->pPhotoAreas[i];
                char n[8];
                // Two digits, as ReadNumbered forms them: area 1 is 01.
                snprintf(n, sizeof n, "%02d", i + 1);
                out << "Photo.PointX_" << n << "=" << a.nPointX << "\nPhoto.PointY_" << n << "=" << a.nPointY
                    << "\nPhoto.SizeX_" << n << "=" << a.nSizeX << "\nPhoto.SizeY_" << n << "=" << a.nSizeY << "\n";
            }
            out << "Background.Type=" << t->nBackgroundType << "\nBackground.Format=" << t->nBackgroundFormat
                << "\nBackground.ImageName=" << t->szBackgroundImageName << "\nStamp.ImageName="
                << t->szStampImageName << "\nStamp.MaskName=" << t->szStampMaskName << "\nStamp.PointX="
                << t->nStampPointX << "\nStamp.PointY=" << t->nStampPointY << "\nStamp.SizeX=" << t->nStampSizeX
                << "\nStamp.SizeY=" << t->nStampSizeY << "\nCalendar.Type=" << t->nCalendarType
                << "\nCalendar.Count=" << t->nCalendarCount << "\nCalendar.ImageName=" << t->szCalendarImageName
                << "\nCalendar.MaskName=" << t->szCalendarMaskName << "\n";
            static const char* const keys[] = {
                "YearType",      "YearSizeX",     "YearSizeY",     "MonthSizeX",      "MonthSizeY",
                "WeekdaySizeX",  "WeekdaySizeY",  "WeekdaySpaceX", "WeekdaySpaceY",   "DaySizeX",
                "DaySizeY",      "DaySpaceX",     "DaySpaceY",     "DayTextPointX",   "DayTextPointY",
                "DayTextSizeX",  "DayTextSizeY",  "DayTextFontSize", "DayTextPositionX", "DayTextPositionY"};
            // The 20 numbers are reached by stepping from nYearType, so these fields must lie next
            // to each other as ints in the order of keys; a field put in between would shift the
            // names against the values.
            const int* values = &t->nYearType;
            for (int k = 0; k < 20; ++k)
                out << "Calendar." << keys[k] << "=" << values[k] << "\n";
            // The colours are written as whole decimal numbers: R 1, G 2, B 3 appear as 197121.
            out << "Calendar.TextColorNormal=" << t->crTextNormal << "\nCalendar.TextColorSat=" << t->crTextSat
                << "\nCalendar.TextColorSun=" << t->crTextSun << "\n";
            static const char* const blockKeys[] = {"YearPointX",    "YearPointY",    "MonthPointX", "MonthPointY",
                                                    "WeekdayPointX", "WeekdayPointY", "DayPointX",   "DayPointY"};
            for (int i = 0; i < t->nCalendarCount; ++i) {
                const TEMPLATE_CALENDAR_BLOCK& b = t->pCalendarBlocks[i];
                int v[8] = {b.nYearX, b.nYearY, b.nMonthX, b.nMonthY, b.nWeekdayX, b.nWeekdayY, b.nDayX, b.nDayY};
                // The order of v is that of blockKeys. Blocks 1 to 9 get a leading zero, while
                // block 10 has i = 9 and gets none.
                for (int k = 0; k < 8; ++k)
                    out << "Calendar." << blockKeys[k] << "_" << (i < 9 ? "0" : "") << i + 1 << "=" << v[k] << "\n";
            }
            templates.FreeRecord(t);
        } while (FindNextFileA(find, &data));
        FindClose(find);
    };
    walk(Base(KEM_FOLDER_MATERIALS), "");
    walk(Base(KEM_FOLDER_PRINT_TEMPLATES), "");
    // Lower limits, so that an empty install folder does not pass while added files do.
    EXPECT_GE(count[0], 14);
    EXPECT_GE(count[1], 19);

}
