// A rotate filter (kind 1) for the tests: 90, 180 and 270 degrees give a
// new picture turned clockwise, any other angle fails.
#include <plgflt.h>
#include "../imgutil.h"
#include "../../common/fnpmodule.h"

namespace {

// The module is looked up by an address inside it, here the function's own.
HINSTANCE ThisModule()
{
    return FnpModuleOf((LPCSTR)&ThisModule);
}

class CTestRotate : public CPFltBase {
public:
    CTestRotate() : CPFltBase(ThisModule()) {}
    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override
    {
        info->dwKind = PLGFLT_KIND_ROTATE;
        info->hResource = m_hResource;
        info->dwFlags = PLGFLT_FLAG_WHOLEIMAGE;
        return TRUE;
    }
    // The result is a new bitmap for the caller to delete; the source is not deleted here.
    HBITMAP ApplyFilter(HBITMAP image, void* params, PLGPROGRESSPROC, LONG_PTR) override
    {
        const _tagFltRotateParam* p = static_cast<const _tagFltRotateParam*>(params);
        if (!p || (p->dwAngle != 90 && p->dwAngle != 180 && p->dwAngle != 270)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        HBITMAP turned = QuarterTurnBitmap(image);
        // One turn is already done, so 90 skips the loop and 270 runs it twice. Each intermediate
        // bitmap is deleted, and a failed turn ends the loop and returns null.
        for (DWORD a = 90; turned && a < p->dwAngle; a += 90) {
            HBITMAP next = QuarterTurnBitmap(turned);
            DeleteObject(turned);
            turned = next;
        }
        return turned;
    }
};

class CTestModule : public CPFltMod {
public:
    CTestModule() : CPFltMod(nullptr) {}
    bool Init(const PLG_CLIENTINFO* client) override
    {
        // A repeated Init must not attach the same filter again.
        if (m_bInit)
            return true;
        AttachFilter(&m_rotate);
        return CPFltMod::Init(client);
    }

private:
    CTestRotate m_rotate;
};

// Static, so the pointer from GetInstance stays valid while the module is loaded and must not be
// deleted.
CTestModule s_module;

}  // namespace

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type)
{
    *type = PLGTYPE_IMAGEFILTER;
    return &s_module;
}
