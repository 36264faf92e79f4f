// Owned copies of image list and icon records: a string name is
// duplicated, an integer resource id kept as it is.
#include <kemuictl/dialog.h>
#include <cstring>

namespace {

bool IsStringName(LPCSTR name)
{
    return name && !IS_INTRESOURCE(name);
}

// The cell width of a built-in icon list named KEMUIB_ICONnn, else 0.
int BuiltInIconWidth(const tagKemImageList& list)
{
    if (list.hInstance || !IsStringName(list.lpszName))
        return 0;
    static const struct {
        const char* name;
        int width;
    } lists[] = {{"KEMUIB_ICON12", 12}, {"KEMUIB_ICON16", 16}, {"KEMUIB_ICON24", 24}, {"KEMUIB_ICON28", 28},
                 {"KEMUIB_ICON48", 48}};
    for (const auto& l : lists)
        if (strcmp(list.lpszName, l.name) == 0)
            return l.width;
    return 0;
}

}  // namespace

void KemCopyImageList(tagKemImageList* to, const tagKemImageList* from)
{
    if (!to)
        return;
    *to = from ? *from : tagKemImageList{};
    if (IsStringName(to->lpszName))
        to->lpszName = _strdup(to->lpszName);
}

void KemFreeImageListName(tagKemImageList* list)
{
    if (!list)
        return;
    if (IsStringName(list->lpszName))
        free((void*)list->lpszName);
    list->lpszName = nullptr;
}

tagKemImageListIndex* KemCopyIcon(const tagKemImageListIndex* icon)
{
    if (!icon)
        return nullptr;
    auto* copy = new tagKemImageListIndex(*icon);
    KemCopyImageList(&copy->list, &icon->list);
    if (int w = BuiltInIconWidth(copy->list))
        copy->list.cx = w;
    return copy;
}

void KemFreeIconCopy(tagKemImageListIndex* icon)
{
    if (!icon)
        return;
    KemFreeImageListName(&icon->list);
    delete icon;
}
