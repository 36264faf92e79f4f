// The module object of IFP_Basic and what every filter of the module
// shares.
#include "basic.h"
#include <kemgloss.h>
#include <new>
#include <fltmodule.h>

// Builds the labels and button columns of the filters' panes and the sixteen filters themselves,
// and keeps the module's pointers to the filters and to the one CQTEffects object that eleven of
// them are given. CreateFilters makes that object first, since the filters' constructors take its
// address, and returns the filters as a list. DeleteFilters frees whatever was made and nulls the
// members, so the module can be filled again, as the module tests do with Init, Exit and Init.
BOOL CreateLabel(CKemStatic& label, UINT text, const RECT& rc, CWnd* parent, DWORD style)
{
    CString s;
    KemGetString(text, s);
    if (!label.Create(s, WS_CHILD | WS_VISIBLE | style, rc, parent, 0xFFFF))
        return FALSE;
    label.SetTextColor(RGB(0, 0, 0));
    return TRUE;
}

// Stacks count buttons 48 pixels apart, so the third one starts at content.top + 38 + 96.
// CIFPRotate::DoPaint draws its icons at the same pitch, so the two must change together. texts
// and ids need count entries each. The first failure returns at once and leaves the earlier
// buttons created.
BOOL CreateButtonColumn(CKemPushButton* buttons, const UINT* texts, const UINT* ids, int count, CWnd* parent,
                        const RECT& content)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
    for (int i = 0; i < count; ++i) {
        CString text;
        KemGetString(texts[i], text);
        CPoint at(68, content.top + 38 + 48 * i);
        if (!buttons[i].CreateKem(text, at, content.right - 8 - 68, parent, ids[i], KEMBS_PUSH, style))
            return FALSE;
    }
    return TRUE;
}

CIFPMBasic::CIFPMBasic(AFX_EXTENSION_MODULE* pModule)
    : CIFPFilterModule(pModule), m_pEffects(nullptr), m_pBlur(nullptr), m_pBrightness(nullptr), m_pColorBalance(nullptr),
      m_pCrop(nullptr), m_pEdge(nullptr), m_pFlip(nullptr), m_pGamma(nullptr), m_pGrayScale(nullptr),
      m_pResize(nullptr), m_pRotate(nullptr), m_pSaturation(nullptr), m_pSepia(nullptr), m_pSharpness(nullptr),
      m_pText(nullptr), m_pExportPicture(nullptr), m_pCut(nullptr)
{
}

CIFPMBasic::~CIFPMBasic()
{
    // Called while the object is still a CIFPMBasic, so that virtual calls made on the way reach
    // this class; from the base destructor they would not.
    Exit();
}

void CIFPMBasic::DeleteFilters()
{
    delete m_pEffects;
    delete m_pBlur;
    delete m_pBrightness;
    delete m_pColorBalance;
    delete m_pCrop;
    delete m_pEdge;
    delete m_pFlip;
    delete m_pGamma;
    delete m_pGrayScale;
    delete m_pResize;
    delete m_pRotate;
    delete m_pSaturation;
    delete m_pSepia;
    delete m_pSharpness;
    delete m_pText;
    delete m_pExportPicture;
    delete m_pCut;
    m_pEffects = nullptr;
    m_pBlur = nullptr;
    m_pBrightness = nullptr;
    m_pColorBalance = nullptr;
    m_pCrop = nullptr;
    m_pEdge = nullptr;
    m_pFlip = nullptr;
    m_pGamma = nullptr;
    m_pGrayScale = nullptr;
    m_pResize = nullptr;
    m_pRotate = nullptr;
    m_pSaturation = nullptr;
    m_pSepia = nullptr;
    m_pSharpness = nullptr;
    m_pText = nullptr;
    m_pExportPicture = nullptr;
    m_pCut = nullptr;
}

// Returns an empty list when the effects object cannot be made. A filter whose allocation fails
// stays in the list as a null pointer, so the ones after it keep their index: Resize is at 8 and
// Rotate at 9 either way.
std::vector<CPFltBase*> CIFPMBasic::CreateFilters()
{
    m_pEffects = new (std::nothrow) CQTEffects;
    if (!m_pEffects)
        return {};
    const HINSTANCE res = GetResourceHandle();
    CQTEffects* fx = m_pEffects;
    // In the order of the list: a filter's index is its place here.
    m_pBlur = new (std::nothrow) CIFPBlur(res, fx);
    m_pBrightness = new (std::nothrow) CIFPBrightness(res, fx);
    m_pColorBalance = new (std::nothrow) CIFPColorBalance(res, fx);
    m_pCrop = new (std::nothrow) CIFPCrop(res);
    m_pEdge = new (std::nothrow) CIFPEdge(res, fx);
    m_pFlip = new (std::nothrow) CIFPFlip(res);
    m_pGamma = new (std::nothrow) CIFPGamma(res);
    m_pGrayScale = new (std::nothrow) CIFPGrayScale(res, fx);
    m_pResize = new (std::nothrow) CIFPResize(res, fx);
    m_pRotate = new (std::nothrow) CIFPRotate(res, fx);
    m_pSaturation = new (std::nothrow) CIFPSaturation(res, fx);
    m_pSepia = new (std::nothrow) CIFPSepia(res, fx);
    m_pSharpness = new (std::nothrow) CIFPSharpness(res, fx);
    m_pText = new (std::nothrow) CIFPText(res);
    m_pExportPicture = new (std::nothrow) CIFPExportPicture(res);
    m_pCut = new (std::nothrow) CIFPCut(res, fx);
    return {m_pBlur,   m_pBrightness, m_pColorBalance, m_pCrop, m_pEdge,        m_pFlip,
            m_pGamma,  m_pGrayScale,  m_pResize,       m_pRotate, m_pSaturation, m_pSepia,
            m_pSharpness, m_pText,    m_pExportPicture, m_pCut};
}
