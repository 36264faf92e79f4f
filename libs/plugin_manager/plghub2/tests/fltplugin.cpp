// Filter plug-ins for the tests:
//   TEST_A  rotate (kind 1): 90 or 270 degrees give a new picture, 180 turns
//           it in place, 0 changes nothing (FLT_E_NOCHANGE); and resize
//           (kind 3): a new picture of the asked size
//   TEST_B  resize (kind 3) that notes its call and keeps the picture, and
//           a filter whose information cannot be read
// The module notes "<tag>:init" and "<tag>:exit" when it really starts and
// ends.
#include <plgflt.h>
#include <string>
#include "../../plghub1/tests/plgtestlog.h"

#if defined(TEST_A)
// Begins each note, so the tests can tell the two plug-ins apart in the shared log.
#define TAG "flta"
#else
#define TAG "fltb"
#endif

#if defined(TEST_A)
static HBITMAP NewPicture(int cx, int cy)
{
    // A positive height and zeroed remaining fields ask for an uncompressed bottom-up picture. The
    // caller owns the result.
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    return CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
}
#endif

// One class serves as each of the test filters: the kind picks the behaviour, and bInfo false
// makes a filter that cannot be identified.
class CTestFilter : public CPFltBase {
public:
    // The module handle passed to the base comes back as hResource, by which the tests recognise
    // whose filter they hold.
    CTestFilter(DWORD dwKind, bool bInfo) : CPFltBase(PlgTestThisModule()), m_dwKind(dwKind), m_bInfo(bInfo) {}
    ~CTestFilter() override {}

    BOOL GetFilterInfo(PLGFLT_FILTERINFO* pInfo) override
    {
        // Falls back to the base class, which fails with FLT_E_NOTSUPPORTED.
        if (!m_bInfo)
            return CPFltBase::GetFilterInfo(pInfo);
        pInfo->dwKind = m_dwKind;
        pInfo->hResource = m_hResource;
        pInfo->dwGroup = 32;
        pInfo->nNameID = m_dwKind == PLGFLT_KIND_ROTATE ? 20454 : 20449;
        pInfo->dwFlags = PLGFLT_FLAG_WHOLEIMAGE;
        pInfo->dwIcon = m_dwKind == PLGFLT_KIND_ROTATE ? 1 : 3;
        return TRUE;
    }
    // The result is a new picture that the caller has to delete, the input handle itself, or null
    // with the reason in the last error. The parameter block needs two values for a rotation and
    // three for a resize.
    HBITMAP ApplyFilter(HBITMAP hImage, void* pParams, PLGPROGRESSPROC, LONG_PTR) override
    {
        const DWORD* pBlock = static_cast<const DWORD*>(pParams);
        BITMAP bm = {};
        if (!pBlock || !GetObject(hImage, sizeof(bm), &bm)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Noted before the work, so a run that then reports FLT_E_NOCHANGE is counted too.
        PlgTestNote(TAG ":apply:" + std::to_string(m_dwKind));
#if defined(TEST_A)
        if (m_dwKind == PLGFLT_KIND_RESIZE)
            return NewPicture((int)pBlock[1], (int)pBlock[2]);
        switch (pBlock[1]) {
        case 90:
        case 270:
            // Width and height change places; the pixels are not carried over.
            return NewPicture(bm.bmHeight, bm.bmWidth);
        case 180:
            return hImage;
        }
        SetLastError(FLT_E_NOCHANGE);
        return nullptr;
#else
        return hImage;
#endif
    }

private:
    DWORD m_dwKind;
    bool m_bInfo;
};

class CTestFltMod : public CPFltMod {
public:
    CTestFltMod() : CPFltMod(nullptr) {}

    bool Init(const PLG_CLIENTINFO* pClient) override
    {
        // A second manager starts the same object again. Returning early keeps the note to real
        // starts and avoids creating and attaching a second pair of filters.
        if (m_bInit)
            return true;
        PlgTestNote(TAG ":init");
#if defined(TEST_A)
        m_pFilters[0] = new CTestFilter(PLGFLT_KIND_ROTATE, true);
        m_pFilters[1] = new CTestFilter(PLGFLT_KIND_RESIZE, true);
#else
        m_pFilters[0] = new CTestFilter(0, false);
        m_pFilters[1] = new CTestFilter(PLGFLT_KIND_RESIZE, true);
#endif
        AttachFilter(m_pFilters[0]);
        AttachFilter(m_pFilters[1]);
        return CPFltMod::Init(pClient);
    }
    bool Exit() override
    {
        // Tested before the base Exit ends the initialised state, so a repeated Exit adds no note.
        if (m_bInit)
            PlgTestNote(TAG ":exit");
        for (CTestFilter*& pFilter : m_pFilters) {
            // Cleared after the delete, so that a second Exit, or one without an Init, deletes
            // nothing.
            delete pFilter;
            pFilter = nullptr;
        }
        return CPFltMod::Exit();
    }

private:
    CTestFilter* m_pFilters[2] = {};
};

// One object for each loaded plug-in, shared by every manager that asks GetInstance. It belongs to
// the module, so callers must not delete it.
static CTestFltMod s_module;

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* pType)
{
    *pType = PLGTYPE_IMAGEFILTER;
    return &s_module;
}
