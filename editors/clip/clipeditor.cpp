// CClipEditor: the library's one editor object, which opens the movie
// editor frame over a caller's window.
#include <kemeditor.h>
#include "ceframe.h"
#include <editorobject.h>
#include <errorbox.h>

namespace {

// The object whose frame is current; the frame reports its end here so
// that the object never touches a frame that is gone.
CClipEditor* s_owner;

// Clears m_pCurrent only if it is the frame that ended, so the end of any other frame changes
// nothing. After the owner's destructor s_owner is null and the call does nothing.
void FrameGone(CCEFrameWnd* frame)
{
    if (s_owner && s_owner->m_pCurrent == frame)
        s_owner->m_pCurrent = nullptr;
}

}  // namespace

CClipEditor::CClipEditor(AFX_EXTENSION_MODULE* pModule)
    : m_pModule(pModule), m_nFlags(0), m_pFilterMgr(nullptr), m_pCurrent(nullptr)
{
}

CClipEditor::CClipEditor(const CClipEditor& other)
    : m_pModule(other.m_pModule), m_nFlags(other.m_nFlags), m_pFilterMgr(other.m_pFilterMgr),
      m_pCurrent(other.m_pCurrent)
{
}

CClipEditor& CClipEditor::operator=(const CClipEditor& other)
{
    m_pModule = other.m_pModule;
    m_nFlags = other.m_nFlags;
    m_pFilterMgr = other.m_pFilterMgr;
    m_pCurrent = other.m_pCurrent;
    return *this;
}

CClipEditor::~CClipEditor()
{
    if (s_owner == this)
        s_owner = nullptr;
    delete m_pFilterMgr;
}

int CClipEditor::Initialize()
{
    m_nFlags = 1;
    return 1;
}

void* CClipEditor::Create(CREATESTRUCT* cs, int mode)
{
    // The owner and the hook are set before the frame is built, so a frame that ends during its
    // creation can already be reported.
    s_owner = this;
    CCEFrameWnd::s_pfnGone = FrameGone;
    return CreateEditorFrame(this, new CCEFrameWnd(EditorResourceOf(m_pModule), mode), EDITHOST_CLIP, cs);
}

void* CClipEditor::Create(const char* path, CREATESTRUCT* cs, int mode)
{
    // A second editor is refused silently, before the caller's window is touched.
    if (m_pCurrent && ::IsWindow(m_pCurrent->GetSafeHwnd()))
        return nullptr;
    HWND caller = cs ? cs->hwndParent : nullptr;
    CCEFrameWnd* frame = (CCEFrameWnd*)Create(cs, mode);
    if (!frame) {
        ShowErrorMessage(CWnd::FromHandle(caller), EditorResourceOf(m_pModule), GetLastError(), 10103);
        return nullptr;
    }
    // The caller is hidden only once the frame exists, so a failed creation leaves it usable.
    if (caller) {
        ::EnableWindow(caller, FALSE);
        ::ShowWindow(caller, SW_HIDE);
    }
    frame->ShowWindow(SW_SHOW);
    if (frame->OpenFile(path))
        return frame;
    ShowErrorMessage(CWnd::FromHandle(caller), EditorResourceOf(m_pModule), GetLastError(), 10103);
    frame->DestroyWindow();
    return nullptr;
}

int CClipEditor::IsValidWndID(void* id)
{
    // The id is only compared, never dereferenced, so a stale or foreign pointer just gives FALSE
    // and the error.
    if (id && id == m_pCurrent)
        return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

// The result is 0 for a good and a bad id alike; only the last error tells them apart.
int CClipEditor::Destroy(void* id)
{
    if (IsValidWndID(id))
        m_pCurrent->DestroyEditWnd();
    return 0;
}

int CClipEditor::IsChanged(void* id)
{
    IsValidWndID(id);
    return 0;
}

HWND CClipEditor::GetWindowHandle(void* id)
{
    // Unlike IsValidWndID, a wrong id leaves the last error as it was.
    if (!id || id != m_pCurrent)
        return nullptr;
    return m_pCurrent->GetSafeHwnd();
}
