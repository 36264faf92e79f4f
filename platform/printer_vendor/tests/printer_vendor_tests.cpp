// The printer maker's libraries load by name, export every entry point
// their callers look up, and answer that they cannot work.
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <vector>

namespace {

// Returns null when the library can't be loaded, which the callers have to check.
HMODULE Load(const char* name)
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    // The copy starts just after the last backslash and so replaces the test program's own file
    // name: "C:\out\tests\t.exe" becomes "C:\out\tests\..\bin\" plus the library's name.
    strcpy(strrchr(path, '\\') + 1, "..\\bin\\");
    strcat(path, name);
    return LoadLibraryA(path);
}

}  // namespace

TEST(PrinterVendor, EveryEntryPointAnswersNotAvailable)
{
    struct Library {
        const char* name;
        std::vector<const char*> entries;
    } libraries[] = {
        {"EPPIM2.DLL",
         {"EP_CreatePimHandle", "EP_DeletePimHandle", "EP_NotifyPIMMode", "EP_SetCurrentPIMMode",
          "EP_GetCurrentPIMMode", "EP_SetInputDataType", "EP_StartApfSampling", "EP_DoLineApfSampling",
          "EP_EndApfSampling", "EP_StartEnhance", "EP_SetLineEnhance", "EP_GetLineEnhance", "EP_EndEnhance"}},
        {"EpExifUtil.dll", {"BeginYccDecode", "GetYccLine", "EndYccDecode"}},
        {"EpTiffUtil.dll", {"BeginTiffDecode", "GetTiffLine", "EndTiffDecode"}},
    };
    for (const Library& lib : libraries) {
        HMODULE module = Load(lib.name);
        // Stops the test here, because the lookups below mean nothing without a loaded module.
        ASSERT_TRUE(module) << lib.name;
        for (const char* entry : lib.entries)
            EXPECT_TRUE(GetProcAddress(module, entry)) << lib.name << " " << entry;
        FreeLibrary(module);
    }

    HMODULE pim = Load("EPPIM2.DLL");
    auto create = (int(WINAPI*)(const char*, void**))GetProcAddress(pim, "EP_CreatePimHandle");
    char path[260] = "C:\\a.jpg";
    // Starts as a non-null value, so that the null check below proves the library cleared it.
    void* handle = (void*)1;
    int result = create(path, &handle);
    EXPECT_TRUE(result != 0 && result != 1) << result;   // 0 and 1 would mean a handle
    EXPECT_EQ(handle, nullptr);
    FreeLibrary(pim);

    HMODULE exif = Load("EpExifUtil.dll");
    auto begin = (int(WINAPI*)(const char*, int*, int*))GetProcAddress(exif, "BeginYccDecode");
    int w = -1, h = -1;
    // Zero would mean that decoding had begun, so any other result passes; the library answers
    // ERROR_NOT_SUPPORTED.
    EXPECT_NE(begin("C:\\a.jpg", &w, &h), 0);
    FreeLibrary(exif);
}
