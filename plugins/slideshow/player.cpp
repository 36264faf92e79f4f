// The player: slides with transitions, captions and sounds, full screen
// with its control bar or embedded in the preview.
#include "slideshow.h"
#include <plghub1.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <kemuictl/draw.h>
#include <imm.h>
#include <stdlib.h>

namespace {

// TIMER_STEP repeats while a transition runs. TIMER_NEXT is the wait between slides; OnTimer kills
// it at its first tick and OnStep sets it anew, as the wait can differ from slide to slide.
enum { TIMER_NEXT = 100, TIMER_STEP = 101 };
// Every transition lasts about this long, whatever its step count.
const DWORD kTransitionMs = 1000;
// Of the same order as one step: 60 steps in 1000 ms are about 17 ms each. Ticks that come too
// early are dropped in OnStep.
const UINT kStepTick = 15;

// When set, it replaces the system clock and ShowSlide starts no step timer; whoever sets it has
// to send WM_SLIDE_STEP to move a transition on.
SlideClockProc s_clock;

enum { BAR_PREV = 100, BAR_NEXT = 101, BAR_PLAY = 102, BAR_CLOSE = 103, BAR_PAUSE = 104 };

// Borrowed from the bar's m_shape, which owns the bitmap. It is static because DrawShape is a
// plain callback that gets no pointer to the bar.
HBITMAP s_barShape;

} // namespace

void SetSlideClock(SlideClockProc clock)
{
    s_clock = clock;
}

// The tick count wraps after about 49.7 days. Callers only subtract two values as DWORD, which
// stays right across the wrap.
DWORD SlideNow()
{
    return s_clock ? s_clock() : ::GetTickCount();
}

// ---- control bar ----

CSlideControlBar::CSlideControlBar(CSlidePlayerWnd* player) : m_pPlayer(player) {}

int CSlideControlBar::DrawShape(HDC hdc, int, int, int)
{
    return s_barShape ? KemBitBlt(hdc, 0, 0, s_barShape, SRCCOPY) : 0;
}

// Creates the bar hidden, with five cells of 52 pixels that fill its 260. ShowBar makes it visible
// later.
BOOL CSlideControlBar::CreateBar(CWnd* parent, int x, int y)
{
    LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    if (!CreateEx(WS_EX_CONTROLPARENT | WS_EX_TOPMOST, cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                  CRect(x, y, x + 260, y + 20), parent, (UINT)-1))
        return FALSE;
    ::ImmAssociateContext(m_hWnd, nullptr);
    // The place in this list is the index into m_buttons and the image cell as well. UpdateButtons
    // addresses the buttons by these indexes, so the order has to match there.
    static const int ids[5] = {BAR_PLAY, BAR_PAUSE, BAR_PREV, BAR_NEXT, BAR_CLOSE};
    for (int i = 0; i < 5; ++i) {
        tagKemImageListIndex cell = {{nullptr, "KEMUIB_MOVBTN", 52, 20}, i};
        m_buttons[i].CreateKem(&cell, 52 * i, 0, this, ids[i], KEM_BUTTON_STYLE);
    }
    SetWindowPos(nullptr, 0, 0, 260, 20, SWP_NOMOVE | SWP_NOZORDER);
    if (m_shape.Attach(::LoadBitmapA(SlideInstance(), MAKEINTRESOURCEA(IDB_SLIDE_BAR)))) {
        // Set before KemSetWindowRgn, because DrawShape reads it.
        s_barShape = (HBITMAP)m_shape.GetSafeHandle();
        KemSetWindowRgn(m_hWnd, &CSlideControlBar::DrawShape, 0);
    }
    m_buttons[0].EnableWindow(FALSE);
    m_buttons[2].EnableWindow(FALSE);
    m_buttons[3].EnableWindow(FALSE);
    ShowWindow(SW_HIDE);
    return TRUE;
}

// Back and forward work only while paused, and only if there is a slide to go to. Close is never
// disabled.
void CSlideControlBar::UpdateButtons()
{
    if (!m_hWnd)
        return;
    BOOL playing = m_pPlayer->IsPlaying();
    m_buttons[0].EnableWindow(!playing);
    m_buttons[1].EnableWindow(playing);
    m_buttons[2].EnableWindow(!playing && m_pPlayer->HasPrevious());
    m_buttons[3].EnableWindow(!playing && m_pPlayer->HasNext());
}

LRESULT CSlideControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // The keys stay with the bar while it shows, else with the player
        // (a clicked button would otherwise keep them, Esc included).
        case BAR_PREV: m_pPlayer->Previous(); UpdateButtons(); SetFocus(); return 0;
        case BAR_NEXT: m_pPlayer->Next(); UpdateButtons(); SetFocus(); return 0;
        case BAR_PLAY: m_pPlayer->PlayNext(); UpdateButtons(); m_pPlayer->SetFocus(); return 0;
        // The focus leaves the pause button before UpdateButtons disables it; a disabled button
        // holding the focus would swallow the keys.
        case BAR_PAUSE: SetFocus(); m_pPlayer->Pause(nullptr, nullptr); UpdateButtons(); return 0;
        // Posted, not sent: closing deletes the bar, which must not happen while it is still
        // handling this click.
        case BAR_CLOSE: m_pPlayer->PostMessage(WM_CLOSE); return 0;
        }
        break;
    case WM_SHOWWINDOW:
        if (wParam)
            SetFocus();
        break;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            m_pPlayer->Stop(TRUE);
            m_pPlayer->PostMessage(WM_CLOSE);
            return 0;
        }
        // While paused, Return resumes and Space or the arrows step. While playing, only Return
        // acts here, and it pauses.
        if (!m_pPlayer->IsPlaying()) {
            if (wParam == VK_RETURN)
                m_pPlayer->PlayNext();
            else if ((wParam == VK_SPACE || wParam == VK_RIGHT) && m_pPlayer->HasNext())
                m_pPlayer->Next();
            else if (wParam == VK_LEFT && m_pPlayer->HasPrevious())
                m_pPlayer->Previous();
            UpdateButtons();
        } else if (wParam == VK_RETURN) {
            m_pPlayer->Pause(nullptr, nullptr);
            UpdateButtons();
        }
        // Home and End work in both states and share the player's own handling.
        if (wParam == VK_HOME || wParam == VK_END) {
            m_pPlayer->OnKey((UINT)wParam);
            UpdateButtons();
        }
        break;
    case WM_GETDLGCODE:
        // Keeps a dialog's key handling from taking the arrows, Return and Esc, so that they
        // arrive as WM_KEYDOWN.
        return DLGC_WANTALLKEYS;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- player ----

CSlidePlayerWnd::CSlidePlayerWnd()
    : m_nMode(MODE_EMBEDDED), m_nIndex(0), m_nInterval(3000), m_nTransition(0x10001), m_bLoop(FALSE), m_nFlags(0),
      m_nTotal(0), m_bPlaying(FALSE), m_bInTransition(FALSE), m_nStep(1), m_nSteps(60), m_nCode(0),
      m_dwSlideStart(0), m_dwStepStart(0), m_cx(0), m_cy(0), m_pEffect(nullptr), m_pBar(nullptr), m_pImport(nullptr), m_sounds(),
      m_nBackground(0), m_nCallback(0), m_bArmed{FALSE, FALSE}, m_hLinked(nullptr), m_ptCursor{0, 0},
      m_hKept(nullptr)
{
}

CSlidePlayerWnd::~CSlidePlayerWnd()
{
    // The window goes first, while the object is still whole: WM_DESTROY uses the bar and the
    // effect and clears both pointers. The delete below is for an effect made without a window.
    if (m_hWnd)
        DestroyWindow();
    CloseSounds();
    delete m_pEffect;
}

BOOL CSlidePlayerWnd::CreateFullScreen(CWnd* owner)
{
    // Set before CreateEx, because WM_CREATE arrives during that call and builds the control bar
    // only in this mode.
    m_nMode = MODE_FULLSCREEN;
    CString title;
    if (owner)
        owner->GetWindowText(title);
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, nullptr, nullptr, nullptr);
    if (!CreateEx(WS_EX_TOPMOST, cls, title, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                  CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)),
                  owner, 0))
        return FALSE;
    SetFocus();
    return TRUE;
}

BOOL CSlidePlayerWnd::CreateInPane(const RECT& rect, CWnd* parent)
{
    m_nMode = MODE_EMBEDDED;
    m_bLoop = FALSE;
    LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)::GetStockObject(BLACK_BRUSH), nullptr);
    return CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, rect, parent, (UINT)-1);
}

// Starts from the first slide and returns 1, or 0 if there are no slides. A positive totalMs is
// shared out over the slides by OnStep; otherwise m_nInterval stays the wait after each
// transition.
int CSlidePlayerWnd::Start(int flags, int totalMs)
{
    if (m_hWnd)
        ::ImmAssociateContext(m_hWnd, nullptr);
    if (m_slides.empty())
        return 0;
    m_nFlags = flags;
    m_nTotal = totalMs;
    m_bPlaying = TRUE;
    if (flags & SSF_BACKGROUND_SOUND) {
        LoadBackgroundSounds();
        m_nBackground = 0;
        PlayBackgroundSound(0);
    }
    if (!m_pEffect)
        m_pEffect = new CSlideEffect;
    m_pEffect->ForgetEarlier();
    m_nIndex = 0;
    ShowSlide(0);
    return 1;
}

int CSlidePlayerWnd::PickRandomTransition()
{
    // The remainder runs from 0 to 8, so kSlideRandomCodes needs at least nine entries.
    return (int)kSlideRandomCodes[rand() % 9];
}

// Starts the transition to slide n; OnStep carries it on and ends it. Callers set m_nIndex to n
// first, because the linked sound and the progress message go by m_nIndex. An n outside the list
// gives no slide, which is how the end after the last slide is shown.
void CSlidePlayerWnd::ShowSlide(int n)
{
    if (m_nMode == MODE_FULLSCREEN) {
        ::GetCursorPos(&m_ptCursor);
        ::SetCursor(nullptr);
    }
    if (m_pBar && m_pBar->m_hWnd) {
        HWND focus = ::GetFocus();
        // Hiding the bar would leave the keys with a hidden window, so the player takes the focus
        // back if the bar or one of its buttons had it.
        bool inBar = focus && (focus == m_pBar->m_hWnd || ::IsChild(m_pBar->m_hWnd, focus));
        m_pBar->ShowWindow(SW_HIDE);
        if (inBar && m_hWnd)
            SetFocus();
    }
    tagSlideItem* slide = n >= 0 && n < (int)m_slides.size() ? m_slides[n] : nullptr;
    // A transition of 0 stands for a random one, drawn anew for each slide.
    m_nCode = m_nTransition ? m_nTransition : PickRandomTransition();
    if (!m_pEffect)
        m_pEffect = new CSlideEffect;
    m_pEffect->SetTransition(m_nCode, &m_nSteps);
    m_nStep = 1;
    StopLinkedSound();
    if (m_nFlags & SSF_LINKED_SOUND)
        PlayLinkedSound();
    m_bInTransition = TRUE;
    if (slide)
        slide->dwShowFlags = (DWORD)m_nFlags;
    // Taken before Prepare, so that the time to load and scale the picture counts towards the
    // slide's share of the total.
    m_dwSlideStart = SlideNow();
    if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        m_cx = client.Width();
        m_cy = client.Height();
    }
    if (m_cx > 0 && m_cy > 0)
        m_pEffect->Prepare(m_hWnd, m_cx, m_cy, slide);
    // Taken again after Prepare: a slow picture would otherwise use up the transition's time and
    // skip its first steps.
    m_dwStepStart = SlideNow();
    // The steps follow the time since the transition began.
    if (m_hWnd && !s_clock)
        SetTimer(TIMER_STEP, kStepTick, nullptr);
}

// Draws the step that is due by the clock, leaving out steps if messages come late. At the last
// step it ends the transition, reports progress and sets the wait for the next slide.
void CSlidePlayerWnd::OnStep()
{
    if (!m_bInTransition)
        return;
    if (m_nStep < m_nSteps) {
        // The step shown follows the time since the steps began; a message
        // that comes before the next step is due shows nothing new.
        int target = SlideStepAt(SlideNow() - m_dwStepStart, kTransitionMs, m_nSteps);
        if (target <= m_nStep)
            return;
        m_nStep = target;
        if (m_pEffect)
            m_pEffect->RenderStep(m_nStep);
        if (m_nStep < m_nSteps)
            return;
    }
    m_bInTransition = FALSE;
    if (m_hWnd)
        KillTimer(TIMER_STEP);
    if (m_nTotal > 0 && !m_slides.empty()) {
        // With 60000 ms for 12 slides each has 5000; if loading and transition took 1200, the wait
        // is 3800. The comparison comes before the unsigned subtraction, which would otherwise
        // wrap to a huge wait when a slide is late.
        DWORD share = (DWORD)m_nTotal / (DWORD)m_slides.size();
        DWORD elapsed = SlideNow() - m_dwSlideStart;
        m_nInterval = elapsed < share ? (int)(share - elapsed) : 0;
    }
    CWnd* parent = m_nMode == MODE_FULLSCREEN ? GetOwner() : GetParent();
    if (parent && parent->m_hWnd)
        parent->SendMessage(WM_SLIDE_PROGRESS, (WPARAM)m_nIndex, (LPARAM)m_slides.size());
    // The parent handles the message before SendMessage returns and may have closed this window by
    // now.
    if (!m_hWnd)
        return;
    // A repaint shows the slide this transition ended with.
    m_hKept = m_pEffect ? m_pEffect->GetCurrentFrameBitmap() : nullptr;
    if (m_pBar && m_pBar->m_hWnd) {
        POINT pt;
        ::GetCursorPos(&pt);
        // When paused the bar comes up after every transition. While playing it needs a real mouse
        // move, measured from where the cursor was when the slide began.
        if (!m_bPlaying || MovedEnough(pt)) {
            if (m_bPlaying)
                m_ptCursor = pt;
            ShowBar();
        }
    }
    if (!m_bPlaying)
        return;
    // In full screen an index equal to the number of slides means the closing transition has just
    // ended: with 5 slides, index 5 has no picture and the player closes. A wait of 0 is raised to
    // 1 ms.
    if (m_nMode == MODE_EMBEDDED || m_nIndex < (int)m_slides.size())
        SetTimer(TIMER_NEXT, (UINT)(m_nInterval > 0 ? m_nInterval : 1), nullptr);
    else {
        Stop(TRUE);
        PostMessage(WM_CLOSE);
    }
}

void CSlidePlayerWnd::OnTimer(UINT_PTR id)
{
    if (id == TIMER_STEP) {
        // Goes through the window's message so that the timer and an outside clock take the same
        // path, including the test for a minimized owner.
        SendMessage(WM_SLIDE_STEP);
        return;
    }
    if (id != TIMER_NEXT)
        return;
    KillTimer(TIMER_NEXT);
    ++m_nIndex;
    if (m_nIndex == (int)m_slides.size() && m_bLoop)
        m_nIndex = 0;
    ShowSlide(m_nIndex);
}

// FALSE reports that the show wrapped to the first slide. Without looping the index stops one past
// the last slide, so with 5 slides it goes from 4 to 5 and stays there.
BOOL CSlidePlayerWnd::Next()
{
    BOOL result = TRUE;
    ++m_nIndex;
    if (m_nIndex >= (int)m_slides.size()) {
        if (m_bLoop) {
            m_nIndex = 0;
            result = FALSE;
        } else
            m_nIndex = (int)m_slides.size();
    }
    ShowSlide(m_nIndex);
    return result;
}

// FALSE reports that there was no earlier slide: the show wrapped to the last one or, without
// looping, shows the first again.
BOOL CSlidePlayerWnd::Previous()
{
    --m_nIndex;
    if (m_nIndex < 0) {
        m_nIndex = m_bLoop ? (int)m_slides.size() - 1 : 0;
        ShowSlide(m_nIndex);
        return FALSE;
    }
    ShowSlide(m_nIndex);
    return TRUE;
}

void CSlidePlayerWnd::PlayNext()
{
    ++m_nIndex;
    if (m_nIndex >= (int)m_slides.size()) {
        // The embedded player has no closing transition. It reports the end to its parent, with
        // position and count both the number of slides, and shows nothing new.
        if (m_nMode == MODE_EMBEDDED) {
            CWnd* parent = GetParent();
            if (parent)
                parent->SendMessage(WM_SLIDE_PROGRESS, m_slides.size(), m_slides.size());
            m_bPlaying = TRUE;
            return;
        }
        if (m_bLoop)
            m_nIndex = 0;
    }
    ShowSlide(m_nIndex);
    m_bPlaying = TRUE;
}

// A running transition still finishes; OnStep then sees that the show is paused, sets no wait and
// brings up the bar. Background sounds play on. Either pointer may be null.
void CSlidePlayerWnd::Pause(int* index, int* count)
{
    if (m_hWnd)
        KillTimer(TIMER_NEXT);
    m_bPlaying = FALSE;
    if (index)
        *index = m_nIndex;
    if (count)
        *count = (int)m_slides.size();
}

// While playing, a step may wrap or run into the end. While paused it is ignored unless there is a
// slide to go to.
void CSlidePlayerWnd::StepForward()
{
    if (m_bPlaying || HasNext())
        Next();
}

void CSlidePlayerWnd::StepBack()
{
    if (m_bPlaying || HasPrevious())
        Previous();
}

void CSlidePlayerWnd::Stop(BOOL erase)
{
    // Cleared first, so that a step message still on its way finds nothing to do.
    m_bInTransition = FALSE;
    if (m_hWnd) {
        InvalidateRect(nullptr, erase);
        KillTimer(TIMER_NEXT);
        KillTimer(TIMER_STEP);
    }
    m_bPlaying = FALSE;
    CloseSounds();
    m_hKept = nullptr;
}

// May be called repeatedly, and is: by Stop, by PostNcDestroy and by the destructor. Each handle
// is set to null once closed, so later calls pass over it.
void CSlidePlayerWnd::CloseSounds()
{
    CMediaImportPlgMgr* imp = m_pImport ? m_pImport : SlideImportMgr();
    for (void*& s : m_sounds)
        if (s) {
            if (imp) {
                imp->StopSound(s);
                imp->CloseSound(s);
            }
            s = nullptr;
        }
    m_bArmed[0] = m_bArmed[1] = FALSE;
    StopLinkedSound();
}

// Opens the sound only to ask its length. `ms` is written on success alone, so callers set it
// beforehand.
BOOL ReadSoundLength(const char* path, DWORD* ms)
{
    CMediaImportPlgMgr* imp = SlideImportMgr();
    void* sound = imp && path ? imp->OpenSound(path, nullptr, 0) : nullptr;
    if (!sound)
        return FALSE;
    PLGSIP_SOUNDINFO info = {};
    BOOL ok = imp->GetSoundInfo(sound, &info);
    imp->CloseSound(sound);
    if (ok)
        *ms = info.dwLength;
    return ok;
}

// Fills the slots from the registry. The array must come in empty, since the first value found for
// a slot wins. FALSE means the key could not be opened; a key without usable values still gives
// TRUE.
BOOL ReadBackgroundSoundValues(CString paths[10])
{
    CString key;
    if (!KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key))
        return FALSE;
    key += "\\SlideShow";
    HKEY hkey = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &hkey) != ERROR_SUCCESS)
        return FALSE;
    for (DWORD i = 0;; ++i) {
        char name[261], data[261];
        // The call overwrites both lengths, so they are set again for each value. One byte of
        // `data` is held back for the terminator, which strings in the registry need not have.
        DWORD nameLen = sizeof name, dataLen = sizeof data - 1, type = 0;
        LONG r = ::RegEnumValueA(hkey, i, name, &nameLen, nullptr, &type, (BYTE*)data, &dataLen);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS)
            continue;   // too long for its buffer, or unreadable
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            continue;
        data[dataLen < sizeof data ? dataLen : sizeof data - 1] = 0;
        int slot = SoundSlotOfValueName(name);
        if (slot >= 0 && SoundPathFits(data) && paths[slot].IsEmpty())
            paths[slot] = data;
    }
    ::RegCloseKey(hkey);
    return TRUE;
}

// Closes the earlier sounds before their slots are filled again, then opens one sound per path. A
// file that can't be opened leaves a null slot, which the compaction below removes.
BOOL CSlidePlayerWnd::LoadBackgroundSounds()
{
    if (!m_pImport)
        m_pImport = SlideImportMgr();
    for (void*& s : m_sounds)
        if (s) {
            if (m_pImport)
                m_pImport->CloseSound(s);
            s = nullptr;
        }
    CString paths[10];
    if (!ReadBackgroundSoundValues(paths))
        return FALSE;
    for (int slot = 0; slot < 10; ++slot)
        if (!paths[slot].IsEmpty())
            m_sounds[slot] = m_pImport ? m_pImport->OpenSound(paths[slot], nullptr, 0) : nullptr;
    // One missing file never silences the sounds after it.
    CompactSlots(m_sounds, 10);
    return TRUE;
}

void CSlidePlayerWnd::PlayBackgroundSound(int slot)
{
    if (slot < 0 || slot >= 10 || !m_sounds[slot] || !m_pImport)
        return;
    m_pImport->SetSoundPlayPosition(m_sounds[slot], 0);
    // Two callbacks take turns, each with its own armed flag. The first sound uses callback 1;
    // when it ends, the next starts on callback 0 and flag 1 is cleared, so a second report of the
    // first sound's end can't skip the new one.
    m_nCallback = 1 - m_nCallback;
    m_bArmed[m_nCallback] = TRUE;
    m_pImport->PlaySound(m_sounds[slot], m_nCallback ? &BackgroundSoundEnded1 : &BackgroundSoundEnded0,
                         (LONG_PTR)this);
}

int CALLBACK CSlidePlayerWnd::BackgroundSoundEnded0(DWORD position, DWORD length, LONG_PTR user)
{
    if (user)
        ((CSlidePlayerWnd*)user)->OnBackgroundEnded(0, position, length);
    return 0;
}

int CALLBACK CSlidePlayerWnd::BackgroundSoundEnded1(DWORD position, DWORD length, LONG_PTR user)
{
    if (user)
        ((CSlidePlayerWnd*)user)->OnBackgroundEnded(1, position, length);
    return 0;
}

int CALLBACK CSlidePlayerWnd::LinkedSoundEnded(DWORD, DWORD, LONG_PTR)
{
    // A linked sound's end leaves the background sounds alone.
    return 0;
}

// Also called with positions short of the length, which are ignored. At a real end the next sound
// starts: three sounds run 0, 1, 2, 0, and a single one repeats.
void CSlidePlayerWnd::OnBackgroundEnded(int callback, DWORD position, DWORD length)
{
    if (position < length || !m_bArmed[callback])
        return;
    int count = 0;
    for (void* s : m_sounds)
        if (s)
            ++count;
    m_nBackground = m_nBackground < count - 1 ? m_nBackground + 1 : 0;
    PlayBackgroundSound(m_nBackground);
    // Cleared after the next sound has started, which is harmless to it because that sound armed
    // the other flag.
    m_bArmed[callback] = FALSE;
}

void CSlidePlayerWnd::PlayLinkedSound()
{
    // The index is one past the list during the closing transition, and a slide need not have a
    // sound.
    if (m_nIndex < 0 || m_nIndex >= (int)m_slides.size() || !m_slides[m_nIndex]->pszSoundPath)
        return;
    if (!m_pImport)
        m_pImport = SlideImportMgr();
    if (!m_pImport)
        return;
    StopLinkedSound();
    m_hLinked = m_pImport->OpenSound(m_slides[m_nIndex]->pszSoundPath, nullptr, 0);
    if (m_hLinked)
        m_pImport->PlaySound(m_hLinked, &LinkedSoundEnded, (LONG_PTR)this);
}

void CSlidePlayerWnd::StopLinkedSound()
{
    if (!m_hLinked)
        return;
    CMediaImportPlgMgr* imp = m_pImport ? m_pImport : SlideImportMgr();
    if (imp) {
        imp->StopSound(m_hLinked);
        imp->CloseSound(m_hLinked);
    }
    m_hLinked = nullptr;
}

// A move counts from 9 pixels in either direction, so a slight knock of the mouse doesn't bring up
// the bar.
BOOL CSlidePlayerWnd::MovedEnough(POINT pt) const
{
    return abs(pt.x - m_ptCursor.x) > 8 || abs(pt.y - m_ptCursor.y) > 8;
}

void CSlidePlayerWnd::ShowBar()
{
    if (!m_pBar || !m_pBar->m_hWnd)
        return;
    // Updated before it is shown, so that the bar never appears with the buttons of an earlier
    // state.
    m_pBar->UpdateButtons();
    m_pBar->ShowWindow(SW_SHOW);
    m_pBar->UpdateWindow();
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

// The keys of the full screen show, also used by the bar for Home and End. Return switches between
// pause and play.
void CSlidePlayerWnd::OnKey(UINT key)
{
    switch (key) {
    case VK_BACK:
    case VK_LEFT:
    case VK_UP:
        Previous();
        break;
    case VK_RIGHT:
    case VK_DOWN:
        Next();
        break;
    case VK_RETURN:
        if (m_bPlaying) {
            Pause(nullptr, nullptr);
            if (m_pBar && m_pBar->m_hWnd) {
                m_pBar->UpdateButtons();
                m_pBar->Invalidate();
            }
        } else
            PlayNext();
        break;
    case VK_ESCAPE:
        PostMessage(WM_CLOSE);
        break;
    case VK_HOME:
        m_nIndex = 0;
        ShowSlide(0);
        break;
    case VK_END:
        m_nIndex = (int)m_slides.size() - 1;
        ShowSlide(m_nIndex);
        break;
    }
}

LRESULT CSlidePlayerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    bool full = m_nMode == MODE_FULLSCREEN;
    switch (message) {
    case WM_CREATE: {
        LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        if (r == -1)
            return r;
        if (!m_pImport)
            m_pImport = SlideImportMgr();
        CRect client;
        GetClientRect(&client);
        m_cx = client.Width();
        m_cy = client.Height();
        if (full) {
            m_pBar = new CSlideControlBar(this);
            // The bar is 260 by 20, so it ends 10 pixels from the right edge and 30 above the
            // bottom. If it can't be created the show runs without it, which is why m_pBar is
            // tested everywhere.
            if (!m_pBar->CreateBar(this, client.right - 270, client.bottom - 50)) {
                delete m_pBar;
                m_pBar = nullptr;
            }
        }
        return r;
    }
    case WM_SLIDE_STEP: {
        CWnd* owner = GetParentOwner();
        // Steps are left out while the owner is minimized. The transition stays open and the clock
        // runs on, so after restoring it goes straight to the step then due.
        if (!(owner && owner != this && owner->IsIconic()))
            OnStep();
        return 0;
    }
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_ERASEBKGND:
        // The finished slide is painted instead of a background, so uncovering the window doesn't
        // flash. During a transition there is no kept picture to rely on.
        if (m_hKept && !m_bInTransition) {
            HDC src = ::CreateCompatibleDC((HDC)wParam);
            HGDIOBJ old = ::SelectObject(src, m_hKept);
            ::BitBlt((HDC)wParam, 0, 0, m_cx, m_cy, src, 0, 0, SRCCOPY);
            ::SelectObject(src, old);
            ::DeleteDC(src);
            return 1;
        }
        break;
    case WM_SIZE:
        m_cx = LOWORD(lParam);
        m_cy = HIWORD(lParam);
        // The running transition was prepared for the old size, so it is dropped together with any
        // wait, and the show goes on with the next slide at the new size.
        if (!full && m_bPlaying) {
            m_bInTransition = FALSE;
            KillTimer(TIMER_STEP);
            KillTimer(TIMER_NEXT);
            PlayNext();
        }
        break;
    case WM_KEYDOWN:
        if (full) {
            OnKey((UINT)wParam);
            return 0;
        }
        break;
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_LBUTTONDOWN:
        if (full) {
            StepForward();
            ::GetCursorPos(&m_ptCursor);
            return 0;
        }
        break;
    case WM_MOUSEWHEEL:
        if (full) {
            // The high word is signed: turning the wheel towards the user is negative and goes
            // forward.
            if ((short)HIWORD(wParam) < 0)
                StepForward();
            else
                StepBack();
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (full) {
            POINT pt;
            ::GetCursorPos(&pt);
            if (MovedEnough(pt)) {
                ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
                // During a transition the bar stays hidden and m_ptCursor is left alone, so OnStep
                // still sees the distance and shows the bar when the transition ends.
                if (!m_bInTransition && m_pBar && m_pBar->m_hWnd && !m_pBar->IsWindowVisible()) {
                    ShowBar();
                    m_ptCursor = pt;
                }
            }
        }
        break;
    case WM_SETCURSOR:
        if (full && LOWORD(lParam) == HTCLIENT && (HWND)wParam == m_hWnd)
            return TRUE;   // the cursor is shown or hidden by the player
        break;
    case WM_ACTIVATE:
        // The full screen show covers everything as a topmost window, so it closes when another
        // window or program is activated.
        if (full && LOWORD(wParam) == WA_INACTIVE)
            PostMessage(WM_CLOSE);
        break;
    case WM_ACTIVATEAPP:
        if (full && !wParam)
            PostMessage(WM_CLOSE);
        break;
    case WM_CLOSE:
        // Stops timers and sounds while the window still exists, then destroys it.
        Stop(FALSE);
        DestroyWindow();
        return 0;
    case WM_DESTROY:
        m_bPlaying = FALSE;
        KillTimer(TIMER_NEXT);
        KillTimer(TIMER_STEP);
        delete m_pEffect;
        m_pEffect = nullptr;
        // The kept bitmap belonged to the effect just deleted.
        m_hKept = nullptr;
        if (m_pBar) {
            // The bar's window is destroyed before its object, since messages during its
            // destruction still reach the object.
            if (m_pBar->m_hWnd)
                m_pBar->DestroyWindow();
            delete m_pBar;
            m_pBar = nullptr;
        }
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The object doesn't delete itself here; it outlives its window and belongs to whoever created it.
void CSlidePlayerWnd::PostNcDestroy()
{
    CloseSounds();
    m_hKept = nullptr;
}
