// CPhotoEditor: the library's one editor object, which opens the picture
// editor frame over a caller's window.
#include <kemeditor.h>
#include "peframe.h"
#include <editorobject.h>
#include <errorbox.h>

namespace {

// The object whose frame is current; the frame reports its end here so
// that the object never touches a frame that is gone.
CPhotoEditor* s_owner;

// Only the current frame clears the pointer; the end of another one leaves it alone.
void FrameGone(CPEFrameWnd* frame)
{
    if (s_owner && s_owner->m_pCurrent == frame)
        s_owner->m_pCurrent = nullptr;
}

}  // namespace

CPhotoEditor::CPhotoEditor(AFX_EXTENSION_MODULE* pModule)
    : m_pModule(pModule), m_nFlags(0), m_pFilterMgr(nullptr), m_pCurrent(nullptr)
{
}

CPhotoEditor::CPhotoEditor(const CPhotoEditor& other)
    : m_pModule(other.m_pModule), m_nFlags(other.m_nFlags), m_pFilterMgr(other.m_pFilterMgr),
      m_pCurrent(other.m_pCurrent)
{
}

CPhotoEditor& CPhotoEditor::operator=(const CPhotoEditor& other)
{
    m_pModule = other.m_pModule;
    m_nFlags = other.m_nFlags;
    m_pFilterMgr = other.m_pFilterMgr;
    m_pCurrent = other.m_pCurrent;
    return *this;
}

CPhotoEditor::~CPhotoEditor()
{
    // Without this, a frame that ends later would write into a deleted object through FrameGone.
    if (s_owner == this)
        s_owner = nullptr;
    delete m_pFilterMgr;
}

int CPhotoEditor::Initialize() { return 1; }

void* CPhotoEditor::Create(CREATESTRUCT* cs, int mode)
{
    // The owner and the hook are set before the frame exists, so its end is reported however early
    // it comes.
    s_owner = this;
    CPEFrameWnd::s_pfnGone = FrameGone;
    return CreateEditorFrame(this, new CPEFrameWnd(EditorResourceOf(m_pModule), mode), EDITHOST_PHOTO, cs);
}

void* CPhotoEditor::Create(const char* path, CREATESTRUCT* cs, int mode, bool enhance)
{
    // One editor at a time: while the current frame's window lives, a second request gets null and
    // no message.
    if (m_pCurrent && ::IsWindow(m_pCurrent->GetSafeHwnd()))
        return nullptr;
    HWND caller = cs ? cs->hwndParent : nullptr;
    CPEFrameWnd* frame = (CPEFrameWnd*)Create(cs, mode);
    if (!frame) {
        DWORD error = GetLastError();
        if (error != ERROR_CANCELLED)
            ShowErrorMessage(CWnd::FromHandle(caller), EditorResourceOf(m_pModule), error, 10103);
        return nullptr;
    }
    // The caller is disabled at once but hidden only after the frame is shown, so that activation
    // does not pass to another program in between.
    if (caller)
        ::EnableWindow(caller, FALSE);
    frame->ShowWindow(SW_SHOW);
    if (caller)
        ::ShowWindow(caller, SW_HIDE);
    if (frame->OpenFile(path, enhance))
        return frame;
    // Kept before the message box can change it. A cancelled opening ends without a message.
    DWORD error = GetLastError();
    if (error != ERROR_CANCELLED)
        ShowErrorMessage(CWnd::FromHandle(caller), EditorResourceOf(m_pModule), error, 10103);
    // DestroyWindow sends no WM_CLOSE. The frame pointer must not be used after it.
    frame->DestroyWindow();
    return nullptr;
}

// Takes over the bitmap: it is deleted here when no frame can be made, and otherwise goes to the
// frame's history.
void* CPhotoEditor::Create(const char*, void* bitmap, CREATESTRUCT* cs)
{
    HWND caller = cs ? cs->hwndParent : nullptr;
    CPEFrameWnd* frame = (CPEFrameWnd*)Create(cs, EDITOR_MODE_STANDALONE);
    if (!frame) {
        ShowErrorMessage(CWnd::FromHandle(caller), EditorResourceOf(m_pModule), GetLastError(), 10103);
        if (bitmap)
            ::DeleteObject((HBITMAP)bitmap);
        return nullptr;
    }
    frame->ShowWindow(SW_SHOW);
    if (caller) {
        ::ShowWindow(caller, SW_HIDE);
        ::EnableWindow(caller, FALSE);
    }
    frame->OpenWithBitmap(nullptr, (HBITMAP)bitmap);
    return frame;
}

int CPhotoEditor::IsValidWndID(void* id)
{
    // The id is only compared, never followed, so a stale one is harmless. Null is refused even
    // when no editor is open.
    if (id && id == m_pCurrent)
        return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

int CPhotoEditor::Destroy(void* id)
{
    // An id that is not the current frame is ignored; the result is 0 either way, and only the
    // last error differs.
    if (IsValidWndID(id))
        m_pCurrent->DestroyEditWnd();
    return 0;
}

int CPhotoEditor::IsChanged(void* id)
{
    IsValidWndID(id);
    return 0;
}

HWND CPhotoEditor::GetWindowHandle(void* id)
{
    // The same test as IsValidWndID, but the last error stays untouched.
    if (!id || id != m_pCurrent)
        return nullptr;
    return m_pCurrent->GetSafeHwnd();
}
