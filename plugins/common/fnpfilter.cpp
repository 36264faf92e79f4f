#include "fnpfilter.h"

#include <plghub2.h>
#include <plgflt.h>

namespace {

// The first filter of the kind applied with the parameter block; a filter
// that answers in place leaves the caller's picture alone (a copy is
// returned).
HBITMAP ApplyFirstFilter(int kind, HBITMAP bitmap, void* param)
{
    if (!bitmap)
        return NULL;
    CImageFilterPlgMgr* manager = new CImageFilterPlgMgr;
    HBITMAP result = NULL;
    DWORD error = ERROR_NOT_FOUND;
    if (manager->InitManager()) {
        PLGFLT_FILTERINFO info = {};
        HPLGFILTER filter = manager->EnumFilter(&info, kind, 1);
        if (filter) {
            result = manager->ApplyFilter(filter, bitmap, param, NULL, 0);
            error = GetLastError();
            if (result == bitmap)
                result = (HBITMAP)CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        }
    }
    delete manager;
    if (!result)
        SetLastError(error);
    return result;
}

}  // namespace

HBITMAP RotateBitmap(HBITMAP bitmap, int degrees)
{
    _tagFltRotateParam param = {0, (DWORD)degrees};
    return ApplyFirstFilter(PLGFLT_KIND_ROTATE, bitmap, &param);
}

HBITMAP ResizeBitmap(HBITMAP bitmap, int width, int height)
{
    _tagFltResizeParam param = {0, width, height, 0, 0};
    return ApplyFirstFilter(PLGFLT_KIND_RESIZE, bitmap, &param);
}
