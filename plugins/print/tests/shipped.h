// The shipped materials and templates of the install folder, for the
// template tests, the mouse walk and the benchmark.
#ifndef HARDCOPY_SHIPPED_H
#define HARDCOPY_SHIPPED_H

#include <kemdefs.h>
#include <kemlwapi.h>
#include <tmplfile.h>

// The path of a shipped material or template ("Frame\\Type1\\oval.kmt").
inline CString ShippedFile(int folder, const char* relative)
{
    CString base;
    KemGetFolderPath(folder, base);
    return base + "\\" + relative;
}

inline CString Material(const char* relative)
{
    return ShippedFile(KEM_FOLDER_MATERIALS, relative);
}

// A shipped template read with any type, or NULL.
inline TEMPLATE_INFO* ReadShippedTemplate(CTemplateList& list, const char* relative)
{
    return list.ReadFile(ShippedFile(KEM_FOLDER_PRINT_TEMPLATES, relative), MATERIAL_ANY_TYPE);
}

#endif
