// The small album dialogs: change a shooting date, delete files one by
// one with a thumbnail.
#include <kemuifrw/albumdlgs.h>
#include "../global/recycle.h"
#include <kemuifrw/albumctrl.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <kemgloss.h>
#include "../core/resources.h"
#include <kemlwapi.h>
#include <plghub1.h>
#include <mbstring.h>
#include <cstdio>

namespace {


// Both dialogs in this file hand this entry to SetImage for their help buttons.
const tagKemImageListIndex kHelpIcon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 62};

// Sizing comes before centring because CenterWindow works from the window's current size; centring
// first would leave the dialog off centre.
void SizeTo(CWnd* wnd, int cx, int cy)
{
    wnd->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    wnd->CenterWindow();
}

// SS_NOPREFIX keeps an ampersand in a file name visible instead of turning it into an underlined
// mnemonic. When creation fails the function returns before SetFont touches a missing window.
BOOL Label(CKemStatic& label, const CString& text, const CRect& r, CWnd* parent, DWORD extra = 0)
{
    if (!label.Create(text, WS_CHILD | WS_VISIBLE | SS_NOPREFIX | extra, r, parent))
        return FALSE;
    label.SetFont(KemGetFont(nullptr, 12, 0, FALSE), FALSE);
    return TRUE;
}

} // namespace

// ---- date ----

namespace {

// Reads "h:m:s" (missing parts 0); FALSE unless it is three numbers in
// range separated by colons.
BOOL ReadTime(const CString& text, int* h, int* m, int* s, BOOL strict)
{
    // The range and completeness rules hold only when strict is set, as OnOK does. Without it,
    // partial text is accepted, so "5" reads as 5:0:0 and empty text as 0:0:0, which lets
    // FluctuateText work on a half-typed time.
    int parts[3] = {0, 0, 0}, n = 0, digits = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        char c = text[i];
        if (c == ':') {
            // Rejects an empty hour or minute field, such as ":30:00".
            if (strict && digits == 0)
                return FALSE;
            // Applies in both modes, since a third colon would push n past the end of parts.
            if (++n > 2)
                return FALSE;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            if (++digits > 2 && strict)
                return FALSE;
            parts[n] = parts[n] * 10 + (c - '0');
            // Caps long digit runs in the lenient mode so the value cannot overflow: "12345" goes
            // 1, 12, 99, 99, 99. It also keeps each field to two digits when printed back.
            if (parts[n] > 99)
                parts[n] = 99;
        } else {
            return FALSE;
        }
    }
    *h = parts[0];
    *m = parts[1];
    *s = parts[2];
    // The last field has no colon after it, so its emptiness is tested here: "12:30:" fails
    // because digits is 0, and "12:30" fails because n is 1.
    if (strict && (n != 2 || digits == 0))
        return FALSE;
    return !strict || (*h < 24 && *m < 60 && *s < 60);
}

} // namespace

CKemDateModifyDlg::CKemDateModifyDlg(CWnd* owner) : CKemDialog(KEMUIFRW_IDD_DIALOG, owner)
{
}

CKemDateModifyDlg::~CKemDateModifyDlg()
{
}

BOOL CKemDateModifyDlg::SetDateTime(const char* exifDate)
{
    // An empty formatted result counts as an unusable date. On failure the previously stored
    // string stays as it was.
    if (!exifDate || KemGetDateTimeFormat(exifDate, 0).IsEmpty())
        return FALSE;
    m_strDateTime = exifDate;
    return TRUE;
}

BOOL CKemDateModifyDlg::GetDateTime(char* buffer, int size)
{
    // The stored form "YYYY:MM:DD HH:MM:SS" has 19 characters, so the buffer needs 20 with the
    // terminator. Before a date has been set the string is empty and this returns FALSE.
    if (!buffer || size < 20 || m_strDateTime.GetLength() != 19)
        return FALSE;
    memcpy(buffer, (LPCSTR)m_strDateTime, 20);
    return TRUE;
}

// Strips everything but digits and colons, and returns TRUE only if the text had to be changed.
BOOL CKemDateModifyDlg::CTimeEdit::CleanText()
{
    CString text, clean;
    GetWindowText(text);
    const unsigned char* p = (const unsigned char*)(LPCSTR)text;
    while (*p) {
        size_t n = _mbclen(p);
        if (n == 1 && ((*p >= '0' && *p <= '9') || *p == ':'))
            clean += (char)*p;
        // Steps over a double-byte character as a whole, so its trail byte is not examined as a
        // character of its own. The p[1] test stops a lone lead byte at the end from carrying the
        // pointer past the terminator.
        p += n == 2 && p[1] ? 2 : 1;
    }
    // This also ends the recursion: SetWindowText below raises EN_UPDATE again, WindowProc calls
    // back in here, and the second pass finds nothing to strip.
    if (clean == text)
        return FALSE;
    int start, end;
    GetSel(start, end);
    SetWindowText(clean);
    SetSel(clean.GetLength(), clean.GetLength());
    return TRUE;
}

// Steps the hour, minute or second under the caret by delta. Each field wraps on its own, with no
// carry into its neighbour.
void CKemDateModifyDlg::CTimeEdit::FluctuateText(int delta)
{
    CString text;
    GetWindowText(text);
    int h, m, s;
    // Text that cannot be read even leniently restarts from 00:00:00.
    if (!ReadTime(text, &h, &m, &s, FALSE))
        h = m = s = 0;
    int start, end;
    GetSel(start, end);
    // The colons mark the field borders. In "12:34:56" they sit at 2 and 5, so a caret at 0 to 2
    // means hours, 3 to 5 minutes, and beyond that seconds.
    int first = text.Find(':');
    int second = first < 0 ? -1 : text.Find(':', first + 1);
    int field;
    if (start > text.GetLength() - 1 && text.GetLength() > 0)
        field = 2;
    else if (first < 0 || start <= first)
        field = 0;
    else if (second < 0 || start <= second)
        field = 1;
    else
        field = 2;
    // The remainder is taken twice because C++ gives a negative result for negative operands: hour
    // 0 with delta -1 gives -1, then 23, then 23.
    if (field == 0)
        h = ((h + delta) % 24 + 24) % 24;
    else if (field == 1)
        m = ((m + delta) % 60 + 60) % 60;
    else
        s = ((s + delta) % 60 + 60) % 60;
    CString out;
    out.Format("%.2d:%.2d:%.2d", h, m, s);
    SetWindowText(out);
    // Selects the changed field so that a repeated step hits the same one. Fields start at 0, 3
    // and 6, which relies on the two-digit format above.
    SetSel(field * 3, field * 3 + 2);
}

BOOL CKemDateModifyDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    SetWindowText(KemFrwText(20331));
    SizeTo(this, 430, 152);
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 29};
    SetAppIcon(&icon);
    m_wndOriginal.CreateKem(KemFrwText(20387), CRect(9, 21, 170, 74), this, (UINT)-1);
    Label(m_wndOldDate, KemGetDateTimeFormat(m_strDateTime, 0), CRect(18, 50, 163, 70), this);
    m_wndNew.CreateKem(KemFrwText(20351), CRect(198, 21, 419, 74), this, (UINT)-1);
    m_wndDate.CreateKem(207, 45, 106, this, (UINT)-1, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    m_wndDate.SetYearRange(1970, 2037);
    // WindowProc recognises the time field by id 100, so the two must change together.
    m_wndTime.CreateKem(317, 45, 94, this, 100, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL);
    // Eight characters are exactly "hh:mm:ss".
    m_wndTime.SetLimitText(8);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    SYSTEMTIME st;
    // All six numbers must be present, with year, month and day nonzero, and the string must be
    // formattable. Otherwise, as when no date was set, the controls start at the current local
    // time.
    if (sscanf((LPCSTR)m_strDateTime, "%d:%d:%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) == 6 && y && mo && d &&
        !KemGetDateTimeFormat(m_strDateTime, 0).IsEmpty()) {
        memset(&st, 0, sizeof(st));
        st.wYear = (WORD)y;
        st.wMonth = (WORD)mo;
        st.wDay = (WORD)d;
    } else {
        ::GetLocalTime(&st);
        h = st.wHour;
        mi = st.wMinute;
        s = st.wSecond;
    }
    m_wndDate.SetCurSel(&st);
    CString time;
    time.Format("%.2d:%.2d:%.2d", h, mi, s);
    m_wndTime.SetWindowText(time);
    m_wndOK.CreateKem(KemFrwText(20378), CPoint(256, 93), 74, this, IDOK, KEMBS_DEFPUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndCancel.CreateKem(KemFrwText(20071), CPoint(346, 94), 74, this, IDCANCEL, KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndHelp.CreateKem("", CPoint(16, 93), 20, this, 9, KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndHelp.SetImage(&kHelpIcon);
    return TRUE;
}

void CKemDateModifyDlg::OnOK()
{
    SYSTEMTIME date;
    // A missing date or a malformed time keeps the dialog open and moves the focus to the control
    // at fault; m_strDateTime is not touched until both are good.
    if (!m_wndDate.GetCurSel(&date)) {
        m_wndDate.SetFocus();
        return;
    }
    CString text;
    m_wndTime.GetWindowText(text);
    int h, m, s;
    if (!ReadTime(text, &h, &m, &s, TRUE)) {
        m_wndTime.SetFocus();
        m_wndTime.SetSel(0, -1);
        return;
    }
    // Written in the same layout that OnInitDialog parses, and 19 characters long as GetDateTime
    // demands.
    m_strDateTime.Format("%.4d:%.2d:%.2d %.2d:%.2d:%.2d", date.wYear, date.wMonth, date.wDay, h, m, s);
    EndDialog(IDOK);
}

LRESULT CKemDateModifyDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // EN_UPDATE arrives before the edit control redraws, so rejected characters are removed before
    // they show.
    if (message == WM_COMMAND && LOWORD(wParam) == 100 && HIWORD(wParam) == EN_UPDATE) {
        m_wndTime.CleanText();
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == 9 && HIWORD(wParam) == BN_CLICKED) {
        KemHelp(m_hWnd, 1174);
        return 0;
    }
    return CKemDialog::WindowProc(message, wParam, lParam);
}

// ---- delete ----

CKemDeleteDlg::CKemDeleteDlg(CWnd* owner)
    : CKemDialog(KEMUIFRW_IDD_DIALOG, owner), m_nCount(0), m_nCurrent(0), m_nDeleted(0), m_hThumbnail(nullptr),
      m_dwOverlay(0)
{
}

CKemDeleteDlg::~CKemDeleteDlg()
{
    if (m_hThumbnail)
        ::DeleteObject(m_hThumbnail);
}

// Takes its own copy of the paths and resets the counters, so one object can be run again. An
// empty list returns IDCANCEL without opening a window.
INT_PTR CKemDeleteDlg::DoModal(const CStringArray& paths)
{
    m_paths.Copy(paths);
    m_failed.RemoveAll();
    m_nCount = (int)paths.GetSize();
    m_nCurrent = 0;
    m_nDeleted = 0;
    if (m_nCount == 0)
        return IDCANCEL;
    return CKemDialog::DoModal();
}

BOOL CKemDeleteDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 18};
    SetAppIcon(&icon);
    SetWindowText(KemFrwText(20160));
    SizeTo(this, 430, 224);
    Label(m_wndFileName, "", CRect(25, 142, 400, 158), this, SS_LEFT | SS_ENDELLIPSIS);
    Label(m_wndQuestion, "", CRect(196, 70, 430, 140), this, SS_LEFT);
    const DWORD style = KEM_BUTTON_STYLE | WS_TABSTOP;
    // A single file gets just two buttons, and its confirming button carries IDOK. With several
    // files IDOK means all remaining ones, while IDYES and IDNO answer for the current one.
    if (m_nCount == 1) {
        m_wndYesAll.CreateKem(KemFrwText(20597), CPoint(256, 165), 74, this, IDOK, KEMBS_DEFPUSH, style | WS_GROUP);
        m_wndCancel.CreateKem(KemFrwText(20357), CPoint(346, 166), 74, this, IDCANCEL, KEMBS_PUSH, style);
    } else {
        m_wndYesAll.CreateKem(KemFrwText(20598), CPoint(76, 165), 74, this, IDOK, KEMBS_DEFPUSH, style | WS_GROUP);
        m_wndYes.CreateKem(KemFrwText(20597), CPoint(166, 166), 74, this, IDYES, KEMBS_PUSH, style);
        m_wndNo.CreateKem(KemFrwText(20357), CPoint(256, 166), 74, this, IDNO, KEMBS_PUSH, style);
        m_wndCancel.CreateKem(KemFrwText(20071), CPoint(346, 166), 74, this, IDCANCEL, KEMBS_PUSH, style);
    }
    m_wndHelp.CreateKem("", CPoint(16, 166), 20, this, 9, KEMBS_PUSH, style);
    m_wndHelp.SetImage(&kHelpIcon);
    // Must come after the labels are created, since it fills them.
    ShowCurrent();
    return TRUE;
}

// Loads name, thumbnail, overlay and question for m_nCurrent, then invalidates the window so that
// WindowProc paints the new picture.
void CKemDeleteDlg::ShowCurrent()
{
    if (m_nCurrent >= m_nCount)
        return;
    const CString& path = m_paths[m_nCurrent];
    m_wndFileName.SetWindowText(path.Mid(path.ReverseFind('\\') + 1));
    // The dialog owns the bitmap, so the previous one is freed before its handle is overwritten.
    if (m_hThumbnail)
        ::DeleteObject(m_hThumbnail);
    m_hThumbnail = KemGetThumbnail(path, CSize(160, 120), 0);
    // Stays in force when there is no supervisor. With one, kind 4 selects the sound overlay, any
    // other nonzero kind none, and 0 the invalid overlay.
    m_dwOverlay = KEM_THUMB_INVALID;
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    if (sv) {
        CMediaImportPlgMgr* imp = sv->GetMediaImportPlgMgrPtr(1000);
        DWORD kind = imp ? imp->IsSupported(7, path, nullptr, 0) : 0;
        m_dwOverlay = kind == 4 ? KEM_THUMB_SOUND : kind ? KEM_THUMB_NONE : KEM_THUMB_INVALID;
        sv->Release();
    }
    CString question;
    if (m_nCount == 1)
        question = KemFrwText(10016);
    else
        question.Format(KemFrwText(10017), m_nCount);
    m_wndQuestion.SetWindowText(question);
    Invalidate();
}

BOOL CKemDeleteDlg::DeleteOne(int index)
{
    const CString& path = m_paths[index];
    std::vector<CString> paths = {path};
    int slash = path.ReverseFind('\\'), dot = path.ReverseFind('.');
    // The extension is cut only if the last dot lies after the last backslash. "C:\a\p.jpg" gives
    // "C:\a\p.wav", while "C:\a.b\p" gives "C:\a.b\p.wav" rather than "C:\a.wav".
    CString sound = (dot > slash ? path.Left(dot) : path) + ".wav";
    // The name comparison keeps a .wav file from being listed twice, as its own companion.
    if (sound.CompareNoCase(path) != 0 && KemImageHasLinkSound(path))
        paths.push_back(sound);
    int result = KemRecyclePaths(m_hWnd, paths, true);
    // A zero result alone is not enough: the file must also have disappeared from disk before it
    // counts as deleted. Otherwise it goes to m_failed for the report in Finish.
    BOOL gone = result == 0 && ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES;
    if (gone)
        ++m_nDeleted;
    else
        m_failed.Add(path);
    return gone;
}

void CKemDeleteDlg::Next()
{
    if (++m_nCurrent >= m_nCount)
        Finish(IDCANCEL);
    else
        ShowCurrent();
}

void CKemDeleteDlg::Finish(int result)
{
    // The files that stayed are named, and the result says whether
    // anything was deleted.
    if (m_failed.GetSize()) {
        CString text = GetSystemErrMsg(ERROR_ACCESS_DENIED);
        // At most ten names are listed, followed by dots if there are more, to keep the message
        // box a manageable size.
        for (INT_PTR i = 0; i < m_failed.GetSize() && i < 10; ++i)
            text += "\n" + m_failed[i].Mid(m_failed[i].ReverseFind('\\') + 1);
        if (m_failed.GetSize() > 10)
            text += "\n...";
        KemMessageBox(this, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
    }
    (void)result;
    // Cancelling after an earlier Yes still returns IDOK, because one deletion is enough to tell
    // the caller that files have gone.
    EndDialog(m_nDeleted > 0 ? IDOK : IDCANCEL);
}

LRESULT CKemDeleteDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            break;
        switch (LOWORD(wParam)) {
        case IDOK:
            if (m_nCount == 1) {
                DeleteOne(0);
            } else {
                // Starts at the current file, so those already answered with No are kept. With
                // five files and two answered, indices 2, 3 and 4 are deleted.
                for (int i = m_nCurrent; i < m_nCount; ++i)
                    DeleteOne(i);
            }
            Finish(IDOK);
            return 0;
        case IDYES:
            DeleteOne(m_nCurrent);
            Next();
            return 0;
        case IDNO:
            Next();
            return 0;
        case IDCANCEL:
            Finish(IDCANCEL);
            return 0;
        case 9:
            KemHelp(m_hWnd, 1208);
            return 0;
        default:
            break;
        }
        break;
    case WM_DESTROY:
        if (m_hThumbnail)
            ::DeleteObject(m_hThumbnail);
        // Cleared so that the destructor does not delete the same bitmap again.
        m_hThumbnail = nullptr;
        break;
    default:
        break;
    }
    // The base class paints first; the thumbnail is then drawn on top, where the background can no
    // longer cover it.
    LRESULT r = CKemDialog::WindowProc(message, wParam, lParam);
    if ((message == WM_PAINT || message == WM_PRINTCLIENT) && m_hWnd) {
        CClientDC dc(this);
        RECT cell = {13, 4, 186, 137};
        KemDrawThumbnailImage(dc.GetSafeHdc(), &cell, m_hThumbnail, m_dwOverlay, 0);
    }
    return r;
}
