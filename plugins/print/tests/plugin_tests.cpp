/*
 * Loads the print plug-in through its exported entry point and checks it from the outside: its
 * description and command list, its answer to unknown indexes, the pictures in its file, and the
 * window its first command opens. The tests that need a live object hold a PluginFile, which owns
 * the module and the object for the length of the test. They call Init before asking for commands
 * or running one, while the picture test reads the file by name and needs no object.
 */
#include <gtest/gtest.h>
#include "testmode.h"
#include <plgfnc.h>
#include <kemgloss.h>
#include <imgutil.h>

namespace {

// The plug-in file loaded as the function plug-in manager loads it.
struct PluginFile {
    HMODULE module = LoadLibraryA("FNP_Hardcopy.kpl");
    CPFncBase* object = nullptr;
    PLG_PLGTYPE type = (PLG_PLGTYPE)0;
    PluginFile()
    {
        typedef CPBase* (*GetInstanceProc)(PLG_PLGTYPE*);
        GetInstanceProc get = module ? (GetInstanceProc)(void*)GetProcAddress(module, "GetInstance") : nullptr;
        // A missing file or export leaves object null instead of crashing here, so each test
        // asserts on it before its first call.
        object = get ? static_cast<CPFncBase*>(get(&type)) : nullptr;
    }
    ~PluginFile()
    {
        // Exit has to come before FreeLibrary, because the object's code lives in the module and
        // is unmapped with it.
        if (object)
            object->Exit();
        if (module)
            FreeLibrary(module);
    }
};

// The string is returned by value; used as a call argument, the temporary lives until the full
// expression ends, long enough for a comparison or a window search.
CString Text(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

}  // namespace

TEST(Plugin, SevenCommandsBuiltAfresh)
{
    PluginFile plugin;
    ASSERT_NE(plugin.object, nullptr);
    EXPECT_EQ(plugin.type, PLGTYPE_FUNCTION);
    PLGFNC_CLIENTMGRPTR managers = {};
    ASSERT_TRUE(plugin.object->Init(nullptr, &managers, nullptr));
    PLG_PLGINFO info = {};
    ASSERT_TRUE(plugin.object->GetPluginInfo(&info));
    EXPECT_STREQ(info.lpszDescription, "Print & Wallpaper Function Plug-in");
    EXPECT_EQ(info.hInstance, plugin.module);

    struct Expected {
        int id, group;
        UINT shortLabel, longLabel;
        int image;
    } expected[] = {{1001, 4, 20405, 20406, 39}, {1002, 4, 20276, 20277, 40}, {1003, 4, 20069, 20067, 41},
                    {1004, 4, 20415, 20416, 42}, {1005, 4, 20015, 20018, 43}, {1006, 4, 20104, 20105, 44},
                    {1800, 5, 20589, 20589, 17}};
    int count = 0;
    PLGFNC_COMMANDINFO* first = nullptr;
    ASSERT_TRUE(plugin.object->GetCommandInfoList(&count, &first));
    int again = 0;
    PLGFNC_COMMANDINFO* second = nullptr;
    // The list is asked for twice and the entries of the second answer are compared, so a repeated
    // call must still give seven complete commands.
    ASSERT_TRUE(plugin.object->GetCommandInfoList(&again, &second));
    ASSERT_EQ(count, 7);
    ASSERT_EQ(again, 7);
    for (int i = 0; i < 7; ++i) {
        const PLGFNC_COMMANDINFO& c = second[i];
        EXPECT_EQ(c.nIndex, i);
        EXPECT_EQ(c.nCommandID, expected[i].id);
        EXPECT_EQ(c.nGroup, expected[i].group);
        EXPECT_STREQ(c.lpszName, Text(expected[i].shortLabel)) << i;
        EXPECT_STREQ(c.lpszLongName, Text(expected[i].longLabel)) << i;
        EXPECT_EQ(c.hImageInst, nullptr);
        EXPECT_STREQ(c.lpszImageList, "KEMUIB_TOOLMENU");
        EXPECT_EQ(c.nImageCx, 0);
        EXPECT_EQ(c.nImageIndex, expected[i].image);
    }
}

// Unknown indexes answer false without a message.
TEST(Plugin, CommandsThatOpenNothingSayFalse)
{
    PluginFile plugin;
    ASSERT_NE(plugin.object, nullptr);
    PLGFNC_CLIENTMGRPTR managers = {};
    plugin.object->Init(nullptr, &managers, nullptr);
    CTestHost host;
    CDialogAnswers answers({IDOK});
    // Valid indexes run from 0 to 6, so these are the nearest values outside either end.
    for (int index : {-1, 7})
        EXPECT_FALSE(plugin.object->ExecuteCommand(host.Wnd()->m_hWnd, index, 0, nullptr, 0)) << index;
    EXPECT_TRUE(answers.Texts().empty());
}

// The plug-in carries the pictures of its dialogs.
TEST(Plugin, CarriesItsPictures)
{
    struct Case {
        const char* name;
        int width, height;
    } cases[] = {{"IDB_HEADER", 120, 100}, {"IDB_FOOTER", 120, 100}, {"IDB_PIM_LOGO_C", 48, 48},
                 {"IDB_PIM_LOGO_M", 48, 48}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        HBITMAP bitmap = LoadLibraryBitmap("FNP_Hardcopy.kpl", c.name, &w, &h);
        ASSERT_NE(bitmap, nullptr) << c.name;
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(h, c.height) << c.name;
        DeleteObject(bitmap);
    }
    // Photo print's layout pictures, landscape or portrait as their layouts.
    struct Layout {
        int id;
        bool landscape;
    } layouts[] = {{24046, true}, {24047, false}, {24048, false}, {24049, true}, {24050, false}, {24051, false},
                   {24052, true}, {24103, false}, {24104, true}, {24105, true}, {24106, true}};
    for (const Layout& l : layouts) {
        int w = 0, h = 0;
        HBITMAP bitmap = LoadLibraryBitmap("FNP_Hardcopy.kpl", MAKEINTRESOURCEA(l.id), &w, &h);
        ASSERT_NE(bitmap, nullptr) << l.id;
        // A square picture would count as portrait here, since only w > h makes landscape.
        EXPECT_EQ(w > h, l.landscape) << l.id;
        DeleteObject(bitmap);
    }
}

// The launcher's Photo Print row opens the mode's frame over the caller
// with the caller's pictures.
TEST(Plugin, PhotoPrintOpensOverTheCaller)
{
    if (!getenv("KEM_PRINT_QUEUE"))
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    PluginFile plugin;
    ASSERT_NE(plugin.object, nullptr);
    PLGFNC_CLIENTMGRPTR managers = {};
    plugin.object->Init(nullptr, &managers, nullptr);
    CTestHost host;
    CString card = Fixture("card.jpg");
    // The array borrows card's buffer, so card must stay alive and unchanged during the call.
    const char* paths[1] = {card};
    ASSERT_TRUE(plugin.object->ExecuteCommand(host.Wnd()->m_hWnd, 0, 1, paths, 0));
    // Index 0 is command 1001, whose long label is string 20406; the frame is found by that text
    // as its title.
    HWND frame = FindWindowA(nullptr, Text(20406));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(IsWindowVisible(frame));
    EXPECT_FALSE(host.Wnd()->IsWindowVisible());
    SendMessageA(frame, WM_CLOSE, 0, 0);
    // Messages are pumped until the frame is really gone, because plugin's destructor unloads the
    // module at the end of the test.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(frame); }));
}
