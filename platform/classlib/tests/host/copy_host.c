/* A host that is neither the suite's program nor built with its class
   library: it loads a copied kemgloss.dll by full path from the folder
   given on its command line, reads a text, and frees it again.
   Prints what it saw; exits 0 when all went as expected. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

typedef int (*PFN_KemGetStringA)(UINT id, char* buffer, int size);
typedef void (*PFN_KemGlossExit)(void);

static int InFolder(HMODULE h, const char* folder)
{
    char path[MAX_PATH] = "";
    if (!h || !GetModuleFileNameA(h, path, MAX_PATH))
        return 0;
    return _strnicmp(path, folder, strlen(folder)) == 0;
}

int main(int argc, char** argv)
{
    char lib[MAX_PATH];
    HMODULE gloss;
    PFN_KemGetStringA getString;
    PFN_KemGlossExit glossExit;
    char text[1000] = "";
    int fromCopy;

    if (argc < 3)
        return 2;
    snprintf(lib, sizeof lib, "%s\\kemgloss.dll", argv[1]);
    if (GetModuleHandleA("classlib.dll")) {
        printf("class library loaded before the copy\n");
        return 3;
    }
    gloss = LoadLibraryExA(lib, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!gloss) {
        printf("load failed: %lu\n", GetLastError());
        return 4;
    }
    getString = (PFN_KemGetStringA)(void*)GetProcAddress(gloss, "KemGetStringA");
    glossExit = (PFN_KemGlossExit)(void*)GetProcAddress(gloss, "KemGlossExit");
    if (!getString || !glossExit)
        return 5;
    getString((UINT)atoi(argv[2]), text, sizeof text);
    fromCopy = InFolder(GetModuleHandleA("classlib.dll"), argv[1]);
    glossExit();
    FreeLibrary(gloss);
    printf("text=%s\n", text);
    printf("classlib-from-copy=%d\n", fromCopy);
    printf("kemgloss-unloaded=%d\n", GetModuleHandleA("kemgloss.dll") == NULL);
    printf("classlib-unloaded=%d\n", GetModuleHandleA("classlib.dll") == NULL);
    fflush(stdout);
    return 0;
}
