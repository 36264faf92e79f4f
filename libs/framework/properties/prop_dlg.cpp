// CKemPropertyDlg and its pages: the information rows of a picture, movie
// or sound, the Exif summary and report, and the comment and shooting date.
#include <kemuifrw/properties.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <kemuifrw/albumdlgs.h>
#include <plghub1.h>
#include <mmsystem.h>
#include <algorithm>
#include <iterator>
#include "../core/resources.h"
#include "../dialogs/dlg_layout.h"

namespace {
// IDC_RECORDTIMER is a timer id, compared with WM_TIMER's wParam and passed to KillTimer; it is no
// control. The tab and help ids are handled by the dialog, the remaining button ids by the page
// that owns the controls.
enum { IDC_TAB1 = 10001, IDC_TAB2 = 10002, IDC_PLAY = 10011, IDC_RECORD = 10012, IDC_STOP = 10013, IDC_MODIFY = 10014,
       IDC_RECORDTIMER = 10015, IDC_HELPBTN = 10016, IDC_COMMENT = 10017, IDC_VOLUME = 10018 };

// The position in these lists is the row number: label i stands beside value i. ReadValues and
// DrawItems name rows by number (5 is the date of a picture or movie, 4 its folder), and
// GetItemNames repeats the list lengths, so an added or moved label means changes there too.
const UINT kPictureLabels[] = {20228, 20409, 20090, 20206, 20202, 20500, 20581, 20301, 20098};
const UINT kMovieLabels[] = {20228, 20233, 20231, 20206, 20202, 20500, 20581};
const UINT kSoundLabels[] = {20228, 20550, 20028, 20555, 20206, 20202, 20581};
const UINT kDetailLabels[] = {20328, 20023, 20503, 20190, 20282, 20224, 20218, 20305};

// A depth outside the table gives an empty string, which leaves the row blank.
CString DepthText(DWORD bits)
{
    static const struct {
        DWORD bits;
        UINT text;
    } depths[] = {{1, 20082}, {2, 20085}, {4, 20079}, {8, 20083}, {16, 20087}, {24, 20081},
                  {32, 20095}, {34, 20086}, {36, 20080}, {40, 20084}};
    for (auto& d : depths)
        if (d.bits == bits)
            return KemFrwText(d.text);
    return CString();
}

// `ok` tells an empty file from a failed query, since both return 0. The high half is widened
// before the shift because it is only 32 bits: high 1 and low 0 give 4294967296.
ULONGLONG FileBytes(const CString& path, bool* ok)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    *ok = GetFileAttributesExA(path, GetFileExInfoStandard, &data) != 0;
    return *ok ? ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow : 0;
}

// The Detail page's row 0 shows the exposure program by name: 1 manual,
// 2 normal program, 3 aperture priority, 4 shutter priority, any other
// value nothing. `value` holds the number and receives the name.
const struct {
    int program;
    UINT text;
    int icon;
} kPrograms[] = {{1, 20313, 67}, {2, 10167, 64}, {3, 20025, 65}, {4, 20502, 66}};

// The icon cell of a Detail row (-1 none); row 0's number becomes its name.
int DetailIcon(int row, CString& value)
{
    // The number is taken out before the search, so a value outside the table leaves an empty cell
    // and no icon. "2" becomes the text 10167 with icon 64; "7" or an empty value becomes nothing
    // and -1.
    if (row == 0) {
        int number = value.IsEmpty() ? 0 : atoi(value);
        value.Empty();
        for (auto& p : kPrograms)
            if (p.program == number) {
                value = KemFrwText(p.text);
                return p.icon;
            }
        return -1;
    }
    // Rows 6 and 7 carry an icon only when they have a value other than the text 20377, compared
    // without regard to case.
    if ((row == 6 || row == 7) && !value.IsEmpty() && value.CompareNoCase(KemFrwText(20377)) != 0)
        return row == 6 ? 9 : 10;
    return -1;
}

// The file name and the thumbnail cell (with its overlay kind) above the
// rows.
void KemDrawPropertyHeader(CDC& dc, const CString& path, const CRect& nameBox, const CRect& thumb, HBITMAP bitmap,
                           DWORD overlay)
{
    KemDrawThumbnailImage(dc.m_hDC, &thumb, bitmap, overlay, 0);
    // Without a backslash ReverseFind gives -1, so Mid starts at 0 and the whole string is the
    // name. DT_NOPREFIX below keeps an ampersand in a file name from turning into an underline.
    CString name = path.Mid(path.ReverseFind('\\') + 1);
    CFont* old = dc.SelectObject(KemGetFont(nullptr, 12, 0, FALSE));
    dc.SetBkMode(TRANSPARENT);
    CRect box = nameBox;
    dc.DrawText(name, &box, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    dc.SelectObject(old);
}

// Four vertical lines form a triangle pointing right. LineTo leaves out its end point, so the
// lines are 7, 5, 3 and 1 pixels long.
void Triangle(CDC& dc, int x, int y)
{
    for (int i = 0; i < 4; ++i) {
        dc.MoveTo(x + i, y + i);
        dc.LineTo(x + i, y + 7 - i);
    }
}
} // namespace

// The date 0.0 means that none was read, which OnModify tests. Date and comment count as
// unchangeable until ReadValues finds that the file can hold them.
CKemPropertyPage::CKemPropertyPage()
    : m_nKind(1), m_nLabelWidth(80), m_bModifyAllowed(TRUE), m_bDateChangeable(FALSE), m_bWritable(TRUE),
      m_bNotReadOnly(TRUE), m_bCommentPossible(FALSE), m_date(0.0), m_hThumb(nullptr), m_dwOverlay(0),
      m_bRecording(FALSE), m_bPlaying(FALSE), m_bRecorded(FALSE), m_nDeviceID(0), m_dwTicks(0), m_nVolume(100),
      m_hSound(nullptr), m_pSupervisor(nullptr), m_pPlayBar(nullptr), m_pRecordBar(nullptr)
{
}

// The window goes before the bars and the supervisor reference, because its WM_DESTROY handling
// still closes a running recording and an open sound. The temporary recording is deleted last,
// when its device has been closed.
CKemPropertyPage::~CKemPropertyPage()
{
    if (m_hThumb)
        DeleteObject(m_hThumb);
    if (m_hWnd)
        DestroyWindow();
    delete m_pPlayBar;
    delete m_pRecordBar;
    if (m_pSupervisor)
        m_pSupervisor->Release();
    // The recording reaches the picture's folder only through OK.
    if (!m_strTempSound.IsEmpty())
        DeleteFileA(m_strTempSound);
}

// Must run before Create: OnInitDialog relies on the path, kind and label width kept here and on
// the values and flags that ReadValues sets.
void CKemPropertyPage::SetFileInfo(const CString& path, int kind, int labelWidth)
{
    m_strPath = path;
    m_nKind = kind;
    m_nLabelWidth = labelWidth;
    BOOL readOnly = FALSE;
    m_bWritable = KemIsFileWritable(path, &readOnly);
    m_bNotReadOnly = !readOnly;
    ReadValues();
}

namespace {
void FillLabels(CStringArray& into, const UINT* ids, int count)
{
    // Emptying the list first lets the labels be filled again without doubling the rows.
    into.RemoveAll();
    for (int i = 0; i < count; ++i)
        into.Add(KemFrwText(ids[i]));
}
}  // namespace

// Kind 2 is left to the Detail page's own version; a kind not handled here returns the list
// unchanged. The counts must equal the lengths of the label arrays.
CStringArray& CKemPropertyPage::GetItemNames(int kind)
{
    if (kind == 1)
        FillLabels(m_labels, kPictureLabels, 9);
    else if (kind == 3)
        FillLabels(m_labels, kMovieLabels, 7);
    else if (kind == 4)
        FillLabels(m_labels, kSoundLabels, 7);
    return m_labels;
}

// Movies and sounds have their name and thumbnail drawn by the dialog above the page. Pictures
// return false because the General page draws them itself, among its own contents.
BOOL CKemPropertyPage::DrawsHeader()
{
    return m_nKind == 3 || m_nKind == 4;
}

CStringArray& CKemPropertyDetailPage::GetItemNames(int kind)
{
    if (kind == 2)
        FillLabels(m_labels, kDetailLabels, 8);
    return m_labels;
}

// Reads the rows through the import plug-in for the page's kind. Whatever can't be read, or
// everything if there is no plug-in manager, stays an empty string. Kind 2 puts its rows in
// m_summary, the others in m_values.
void CKemPropertyPage::ReadValues()
{
    m_values.RemoveAll();
    GetItemNames(m_nKind);
    // The slots must exist before they are assigned by index. A picture has one value more than it
    // has labels: index 9 keeps the path where its linked sound would be and is never drawn as a
    // row.
    m_values.SetSize(m_nKind == 1 ? 10 : m_nKind == 2 ? 9 : 7);
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    sv->InitPluginManager();
    CMediaImportPlgMgr* mgr = sv->GetMediaImportPlgMgrPtr(INFINITE);
    bool ok = false;
    ULONGLONG bytes = FileBytes(m_strPath, &ok);
    CString size = ok ? KemFileSizeText(bytes) : CString();
    CString where = KemFileLocationText(m_strPath), updated = KemFileUpdatedText(m_strPath);
    if (m_nKind == 1 && mgr) {
        // The comment is read from the file as on the Detail page.
        CStringArray reportLabels, reportValues;
        KemExifReport(m_strPath, reportLabels, reportValues);
        CString commentLabel = KemFrwText(20583);
        // The comment is found by its translated label, so this text and the report's must come
        // from the same resource. The text kept in row 8 is also what SaveComment later compares
        // with the edit box.
        for (INT_PTR i = 0; i < reportLabels.GetSize(); ++i)
            if (reportLabels[i] == commentLabel) {
                m_values[8] = reportValues[i];
                m_bCommentPossible = TRUE;
            }
        if (void* h = mgr->OpenImage(m_strPath, nullptr, 0)) {
            PLGIIP_IMAGEINFO info = {};
            PLGIP_FORMATINFO format = {};
            format.dwSize = sizeof format;
            PLGIIP_EXIFINFO e = {};
            // 0x9286 is Exif's UserComment. A comment can be edited if the report lists one, if
            // the plug-in answers this tag, or if the picture has Exif data at all.
            if (mgr->GetExifInfo(h, 0x9286, &e))
                m_bCommentPossible = TRUE;
            if (mgr->GetImageInfo(h, &info)) {
                m_values[1].Format("%d x %d", (int)info.dwWidth, (int)info.dwHeight);
                m_values[2] = DepthText(info.dwBitCount);
                if (info.dwFlags & PLGIIP_INFO_EXIF) {
                    m_bDateChangeable = TRUE;
                    m_bCommentPossible = TRUE;
                }
            }
            if (mgr->GetImageFormatInfo(h, &format) && format.lpszDescription)
                m_values[0] = format.lpszDescription;
            // Cleared so that nothing from the UserComment query can pass for a date. Tag 0x9003
            // is DateTimeOriginal and type 2 is Exif's ASCII; the read is limited to 20
            // characters, enough for "YYYY:MM:DD HH:MM:SS" and its terminator.
            memset(&e, 0, sizeof e);
            if (mgr->GetExifInfo(h, 0x9003, &e) && e.dwType == 2 && e.value.psz)
                m_values[5] = KemExifDateToText(CString(e.value.psz, (int)strnlen(e.value.psz, 20)), &m_date);
            mgr->CloseImage(h);
        }
        m_values[3] = size;
        m_values[4] = where;
        m_values[6] = updated;
        m_values[9] = KemLinkSoundCandidate(m_strPath);
        // Row 7 names the sound only if the file exists, while index 9 keeps the candidate path
        // either way.
        if (GetFileAttributesA(m_values[9]) != INVALID_FILE_ATTRIBUTES)
            m_values[7] = m_values[9];
    } else if (m_nKind == 2 && mgr) {
        // Exif numbers from the file itself (the plug-in answers some of
        // them with a pointer into the file); what the file's Exif IFD does
        // not hold (the maker note's, an ISO the camera keeps there) through
        // the plug-in.
        std::map<DWORD, PLGIIP_EXIFINFO> items;
        CStringArray reportLabels, reportValues;
        KemExifReport(m_strPath, reportLabels, reportValues, &items);
        void* h = mgr->OpenImage(m_strPath, nullptr, 0);
        KemExifSummary(
            [&](DWORD tag, PLGIIP_EXIFINFO* e) {
                // The file's own entry wins; only a tag missing there goes to the plug-in, and a
                // text answer (type 2) is refused because it comes as a pointer. The image may
                // have failed to open, hence the test of `h`, and it must stay open until the
                // summary is done.
                auto it = items.find(tag);
                if (it != items.end()) {
                    *e = it->second;
                    return true;
                }
                return h && mgr->GetExifInfo(h, tag, e) && e->dwType != 2;
            },
            m_summary);
        if (h)
            mgr->CloseImage(h);
    } else if (m_nKind == 3 && mgr) {
        if (void* h = mgr->OpenMovie(m_strPath, nullptr, 0)) {
            PLGMIP_MOVIEINFO info = {};
            PLGMIP_FORMATINFO format = {};
            format.dwSize = sizeof format;
            if (mgr->GetMovieFormatInfo(h, &format)) {
                if (format.lpszDescription)
                    m_values[0] = format.lpszDescription;
                // Only types whose name starts with MOV, in either case, get a date button, as
                // KemPatchMovieCreationDate works on the QuickTime 'moov' and 'mvhd' atoms.
                m_bDateChangeable = format.lpszTypeName && _strnicmp(format.lpszTypeName, "MOV", 3) == 0;
            }
            if (mgr->GetMovieInfo(h, &info)) {
                m_values[1].Format("%d x %d", (int)info.dwWidth, (int)info.dwHeight);
                // The rate comes in thousandths of a frame per second: 12500 shows as 12.5, 29970
                // as 30.0.
                m_values[2].Format("%.1f %s", info.dwFrameRate * 0.001, (LPCSTR)KemFrwText(20565));
                if (info.lpszCreationDate)
                    m_values[5] = KemExifDateToText(CString(info.lpszCreationDate, (int)strnlen(info.lpszCreationDate, 20)),
                                                    &m_date);
            }
            mgr->CloseMovie(h);
        }
        m_values[3] = size;
        m_values[4] = where;
        m_values[6] = updated;
    } else if (m_nKind == 4 && mgr) {
        if (void* h = mgr->OpenSound(m_strPath, nullptr, 0)) {
            PLGSIP_SOUNDINFO info = {};
            PLGSIP_FORMATINFO format = {};
            format.dwSize = sizeof format;
            if (mgr->GetSoundFormatInfo(h, &format) && format.lpszDescription)
                m_values[0] = format.lpszDescription;
            if (mgr->GetSoundInfo(h, &info)) {
                m_values[1] = info.lpszTitle ? info.lpszTitle : "";
                m_values[2] = info.lpszArtist ? info.lpszArtist : "";
                // The length is in milliseconds and part seconds are dropped: 3725000 gives 3725
                // seconds, shown as 01:02:05.
                DWORD s = info.dwLength / 1000;
                m_values[3].Format("%02d:%02d:%02d", (int)(s / 3600), (int)(s / 60 % 60), (int)(s % 60));
            }
            mgr->CloseSound(h);
        }
        m_values[4] = size;
        m_values[5] = where;
        m_values[6] = updated;
    }
    sv->Release();
}

BOOL CKemPropertyPage::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    // The page owns this bitmap and frees it in its destructor. A sound keeps a null handle, and
    // the Detail page needs none.
    if (m_nKind == 1 || m_nKind == 3)
        m_hThumb = KemGetThumbnail(m_strPath, CSize(160, 120), 0);
    // The button exists only when the date can be changed, so other code tests its window before
    // using it. Its top lies 6 pixels above the date row: 158 + 24 * 5 = 278 against 272 for a
    // picture, 128 against 122 for a movie.
    if (m_bModifyAllowed && m_bDateChangeable && m_nKind != 2) {
        m_wndModify.CreateKem(KemFrwText(20330), CPoint(client.Width() - 81, m_nKind == 1 ? 272 : 122), 74, this,
                              IDC_MODIFY, KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
        m_wndModify.EnableWindow(m_bWritable);
    }
    if (m_nKind == 1) {
        CRect box(m_nLabelWidth + 26, 350, client.Width() - 7, client.Height() - 2);
        m_wndComment.CreateKem(box, this, IDC_COMMENT,
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL);
        m_wndComment.SetLimitText(117);
        m_wndComment.SetWindowText(m_values[8]);
        m_wndComment.EnableWindow(m_bCommentPossible && m_bWritable);
        CreateSoundControls();
    }
    return TRUE;
}

// The General page draws the picture's name and thumbnail above its rows
// (the movie and sound pages' are the dialog's).
void CKemPropertyGeneralPage::DrawItems(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    KemDrawPropertyHeader(dc, m_strPath, CRect(16, 77, client.Width() - 194, 102),
                          CRect(client.Width() - 189, 16, client.Width() - 16, 149), m_hThumb, 0);
    CKemPropertyPage::DrawItems(dc);
}

// WindowProc calls this after the standard painting. Row i starts 24 * i below a top that depends
// on the kind; a picture's rows begin lower to leave space for its name and thumbnail.
void CKemPropertyPage::DrawItems(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    CFont* old = dc.SelectObject(KemGetFont(nullptr, 12, 0, FALSE));
    dc.SetBkMode(TRANSPARENT);
    int top = m_nKind == 1 ? 158 : m_nKind == 2 ? 16 : 8;
    for (int i = 0; i < m_labels.GetSize(); ++i) {
        int y = top + 24 * i;
        CRect label(8, y, m_nLabelWidth + 8, y + 16);
        dc.DrawText(m_labels[i], &label, DT_RIGHT | DT_NOPREFIX);
        Triangle(dc, m_nLabelWidth + 12, y + 2);
        if (m_nKind == 1 && i >= 7)
            continue;   // the linked sound's buttons and the comment box
        // A copy, because DetailIcon replaces the exposure number with its name; m_summary keeps
        // the number for the next painting.
        CString value = m_nKind == 2 ? m_summary[i] : m_values[i];
        CRect box(m_nLabelWidth + 32, y, client.Width() - 8, y + 16);
        if (i == 5 && m_wndModify.GetSafeHwnd() && m_nKind != 2) {
            // The date ends before the Modify button beside it.
            CRect modify;
            m_wndModify.GetWindowRect(&modify);
            ScreenToClient(&modify);
            box.right = std::min(box.right, modify.left - 4);
        }
        if (m_nKind == 2) {
            int icon = DetailIcon(i, value);
            if (icon >= 0) {
                tagKemImageListIndex cell = {{nullptr, "KEMUIB_ICON16", 16, 16}, icon};
                KemDrawIconImage(&dc, CPoint(m_nLabelWidth + 32, y - 2), &cell);
                box.left += 20;
            }
        }
        // Path ellipsis shortens the middle and keeps the end of a folder readable. The folder is
        // row 4 of a picture or movie but row 5 of a sound, whose title, artist and length rows
        // push it down.
        bool pathRow = (m_nKind != 4 && i == 4) || (m_nKind == 4 && (i == 4 || i == 5));
        dc.DrawText(value, &box, DT_LEFT | DT_NOPREFIX | DT_SINGLELINE | (pathRow ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS));
    }
    dc.SelectObject(old);
}

void CKemPropertyPage::OnModify()
{
    if (m_bRecording)
        return;
    // The attribute is read again because it may have changed since the page was filled.
    if (!m_bNotReadOnly || (GetFileAttributesA(m_strPath) & FILE_ATTRIBUTE_READONLY)) {
        KemMessageBox(this, KemFrwText(10118), nullptr, MB_OK | MB_ICONSTOP);
        return;
    }
    CKemDateModifyDlg dialog(this);
    // With no date read, the date dialog is not given a start value. Otherwise it gets the Exif
    // form, such as 2005:03:09 14:05:00.
    if ((double)m_date != 0) {
        CString text;
        text.Format("%04d:%02d:%02d %02d:%02d:%02d", m_date.GetYear(), m_date.GetMonth(), m_date.GetDay(),
                    m_date.GetHour(), m_date.GetMinute(), m_date.GetSecond());
        dialog.SetDateTime(text);
    }
    if (dialog.DoModal() != IDOK)
        return;
    char date[20] = "";
    dialog.GetDateTime(date, sizeof date);
    BOOL ok;
    DWORD error;
    {
        CKemWaitCursor wait;
        ok = m_nKind == 3 ? KemPatchMovieCreationDate(m_strPath, date) : KemWritePictureDate(m_strPath, date);
        // Taken directly after the write, before the wait cursor's destructor or another call can
        // replace it.
        error = GetLastError();
    }
    if (ok)
        m_values[5] = KemExifDateToText(date, &m_date);
    else
        ShowWriteFailure(m_nKind == 3 ? 0 : error, 10089);
    Invalidate();
}

// With a system error two boxes appear in turn, first the system's message and then the given
// text; with 0 only the text.
void CKemPropertyPage::ShowWriteFailure(DWORD error, UINT text)
{
    if (error)
        KemMessageBox(this, GetSystemErrMsg(error), nullptr, MB_OK | MB_ICONEXCLAMATION);
    KemMessageBox(this, KemFrwText(text), nullptr, MB_OK | MB_ICONEXCLAMATION);
}

// TRUE lets the dialog close, whether the comment was saved or there was nothing to save; FALSE
// keeps it open after telling the user why. Unchanged text is not written, so OK alone doesn't
// touch the file.
BOOL CKemPropertyPage::SaveComment()
{
    if (m_nKind != 1 || !m_bCommentPossible || !m_wndComment.m_hWnd)
        return TRUE;
    CString text;
    m_wndComment.GetWindowText(text);
    if (text == m_values[8])
        return TRUE;
    if (GetFileAttributesA(m_strPath) & FILE_ATTRIBUTE_READONLY) {
        KemMessageBox(this, KemFrwText(10118), nullptr, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    if (!KemWritePictureComment(m_strPath, text)) {
        ShowWriteFailure(GetLastError(), 10114);
        return FALSE;
    }
    // Remembering the saved text keeps a second OK from writing it again when SaveRecording
    // refused the first one.
    m_values[8] = text;
    return TRUE;
}

LRESULT CKemPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_MODIFY:
            OnModify();
            return 0;
        case IDC_PLAY:
            OnPlay();
            return 0;
        case IDC_RECORD:
            OnRecord();
            return 0;
        case IDC_STOP:
            OnStop();
            return 0;
        case IDC_VOLUME:
            OnVolume();
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == IDC_RECORDTIMER) {
            OnRecordTimer();
            return 0;
        }
        break;
    case MM_MCINOTIFY:
        OnRecordNotify(wParam);
        return 0;
    case WM_VSCROLL:
        // The slider is known by the window handle in lParam, its position by the high word of
        // wParam. The volume is kept even while no sound is open.
        if (m_wndVolumeCtrl.GetSafeHwnd() && (HWND)lParam == m_wndVolumeCtrl.m_wndSlider.m_hWnd) {
            m_nVolume = (int)HIWORD(wParam);
            CMediaImportPlgMgr* mgr = m_hSound ? SoundManager() : nullptr;
            if (mgr)
                mgr->SetSoundVolume(m_hSound, m_nVolume);
            return 0;
        }
        break;
    // The device and the sound must be closed while the window still exists, as the recording
    // timer belongs to it. Clearing the flags and the handle keeps later code from closing them
    // twice.
    case WM_DESTROY:
        if (m_bRecording) {
            KillTimer(IDC_RECORDTIMER);
            MCI_GENERIC_PARMS close = {};
            mciSendCommandA(m_nDeviceID, MCI_CLOSE, MCI_WAIT, (DWORD_PTR)&close);
            m_bRecording = FALSE;
        }
        if (m_hSound) {
            if (CMediaImportPlgMgr* mgr = SoundManager()) {
                mgr->StopSound(m_hSound);
                mgr->CloseSound(m_hSound);
            }
            m_hSound = nullptr;
            m_bPlaying = FALSE;
        }
        break;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_COMMENT && HIWORD(wParam) == EN_MAXTEXT)
        MessageBeep(MB_OK);
    // This message can arrive before the controls are created, so each window is tested. The sizes
    // repeat OnInitDialog's margins: 26 on the left and 7 on the right make the 33 taken from the
    // width. The minimum of 10 keeps them positive on a tiny page.
    if (message == WM_SIZE) {
        // The page gets its size after creation: the boxes follow it.
        int cx = LOWORD(lParam), cy = HIWORD(lParam);
        if (m_wndComment.m_hWnd)
            m_wndComment.MoveWindow(m_nLabelWidth + 26, 350, std::max(cx - m_nLabelWidth - 33, 10), std::max(cy - 352, 10));
        if (m_wndModify.m_hWnd)
            m_wndModify.SetWindowPos(nullptr, cx - 81, m_nKind == 1 ? 272 : 122, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        PlaceSoundControls(cx);
    }
    LRESULT r = CKemDialog::WindowProc(message, wParam, lParam);
    // The rows are drawn after the base class has painted, or its background would cover them. A
    // client DC is used because that painting has already validated the update region.
    if (message == WM_PAINT || message == WM_PRINTCLIENT) {
        CClientDC dc(this);
        DrawItems(dc);
    }
    return r;
}

BOOL CKemPropertyDetailPage::OnInitDialog()
{
    CKemPropertyPage::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    CStringArray labels, values;
    KemExifReport(m_strPath, labels, values);
    int rows = (int)labels.GetSize();
    m_wndReport.CreateKem(CRect(16, 208, client.Width() - 16, client.Height() - 8), this, (UINT)-1,
                          WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP);
    m_wndReport.SetReportStyle(25, FALSE);
    m_wndReport.SetSize(rows, 2);
    m_wndReport.SetHeaderText(0, TRUE, KemFrwText(10117), FALSE);
    m_wndReport.SetHeaderText(1, TRUE, KemFrwText(10220), FALSE);
    for (int r = 0; r < rows; ++r) {
        m_wndReport.SetItemText(r, 0, labels[r], FALSE);
        m_wndReport.SetItemText(r, 1, values[r], FALSE);
        m_wndReport.SetItemFormat(r, 0, 0x8824, FALSE);
        m_wndReport.SetItemFormat(r, 1, 0x8824, FALSE);
    }
    // The report has a margin of 16 on both sides, and room is kept for the vertical scroll bar. A
    // width of 300 splits into 120 and 184.
    int width = client.Width() - 32 - GetSystemMetrics(SM_CXVSCROLL);
    m_wndReport.SetColumnWidth(0, width * 2 / 5, FALSE);
    m_wndReport.SetColumnWidth(1, width * 3 / 5 + 4, FALSE);
    m_wndReport.RecalcLayout(TRUE);
    return TRUE;
}

// The report follows the page's size.
LRESULT CKemPropertyDetailPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class goes first and handles its own controls. The test of the report's window
    // covers a size message that comes before OnInitDialog has created it.
    LRESULT r = CKemPropertyPage::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE && m_wndReport.m_hWnd) {
        int cx = LOWORD(lParam), cy = HIWORD(lParam);
        m_wndReport.MoveWindow(16, 208, std::max(cx - 32, 10), std::max(cy - 216, 10));
        CRect inside;
        m_wndReport.GetClientRect(&inside);
        m_wndReport.SetColumnWidth(0, inside.Width() * 2 / 5, FALSE);
        m_wndReport.SetColumnWidth(1, inside.Width() * 3 / 5 + 4, FALSE);
        m_wndReport.RecalcLayout(TRUE);
    }
    return r;
}

CKemPropertyDlg::CKemPropertyDlg(CWnd* owner)
    : CKemDialog(KEMUIFRW_IDD_DIALOG, owner), m_pGeneral(new CKemPropertyGeneralPage),
      m_pDetail(new CKemPropertyDetailPage), m_pPage(nullptr), m_nKind(1), m_bShowModify(TRUE)
{
}

CKemPropertyDlg::~CKemPropertyDlg()
{
    delete m_pDetail;
    delete m_pGeneral;
}

// Kind 2 also gives the General page: the Detail tab is only a view, while the comment and the
// recording to be saved belong to General.
CKemPropertyPage* CKemPropertyDlg::FilePage()
{
    return m_nKind == 3 ? &m_movie : m_nKind == 4 ? &m_sound : static_cast<CKemPropertyPage*>(m_pGeneral);
}

// Takes effect only before DoModal, since OnInitDialog copies the flag to the page once.
int CKemPropertyDlg::ShowModify(BOOL show)
{
    m_bShowModify = show;
    return 1;
}

// Returns 0 without showing anything if no plug-in supports the file. The plug-in's 1, 2 and other
// answers become kinds 1, 3 and 4, because kind 2 here means a picture with its Detail tab in
// front.
INT_PTR CKemPropertyDlg::DoModal(const CString& path)
{
    m_strPath = path;
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    sv->InitPluginManager();
    CMediaImportPlgMgr* mgr = sv->GetMediaImportPlgMgrPtr(INFINITE);
    DWORD kind = mgr ? mgr->IsSupported(7, path, nullptr, 0) : 0;
    sv->Release();
    if (kind == 0)
        return 0;
    m_nKind = kind == 1 ? 1 : kind == 2 ? 3 : 4;
    return CKemDialog::DoModal();
}

BOOL CKemPropertyDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    static tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 29};
    SetAppIcon(&icon);
    // The size comes from the text resources, so a translation can change it; a missing or invalid
    // number falls back to 365 x 500. With those, a picture gets 421 x 532 and a movie or sound
    // 365 x 403.
    int W = atoi(KemFrwText(20370)), H = atoi(KemFrwText(20372));
    if (W <= 0)
        W = 365;
    if (H <= 0)
        H = 500;
    if (m_nKind == 1) {
        W += 56;
        H += 32;
    } else {
        H -= 97;
    }
    SetWindowText(KemFrwText(20429));
    SetWindowPos(nullptr, 0, 0, W, H, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    CenterWindow();
    // The widest label of the picture pages.
    CClientDC dc(this);
    // Measured in the font DrawItems uses, otherwise the label column would not fit its texts.
    CFont* old = dc.SelectObject(KemGetFont(nullptr, 12, 0, FALSE));
    // Both picture pages share one label width; a movie or sound page
    // measures its own labels.
    int labelWidth = 0;
    auto widen = [&](const UINT* ids, size_t count) {
        for (size_t i = 0; i < count; ++i)
            labelWidth = std::max(labelWidth, (int)dc.GetTextExtent(KemFrwText(ids[i])).cx);
    };
    if (m_nKind == 3) {
        widen(kMovieLabels, std::size(kMovieLabels));
    } else if (m_nKind == 4) {
        widen(kSoundLabels, std::size(kSoundLabels));
    } else {
        widen(kPictureLabels, std::size(kPictureLabels));
        widen(kDetailLabels, std::size(kDetailLabels));
    }
    dc.SelectObject(old);
    // A picture needs space only for the tab buttons above the page; a movie or sound needs it for
    // the name and thumbnail, which end at 137.
    int top = m_nKind == 1 ? 37 : 167;
    CRect page(8, top, W - 13, H - 63);
    m_wndFrame.CreateKem("", CRect(page.left - 1, page.top - 1, page.right + 1, page.bottom + 1), this, (UINT)-1);
    CKemPropertyPage* first = FilePage();
    first->m_bModifyAllowed = m_bShowModify;
    first->SetFileInfo(m_strPath, m_nKind, labelWidth);
    first->Create(KEMUIFRW_IDD_PAGE, this);
    // The popup style must give way to the child style before SetParent, which doesn't change the
    // styles itself.
    first->ModifyStyle(WS_POPUP | WS_CAPTION, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    ::SetParent(first->m_hWnd, m_hWnd);
    first->MoveWindow(&page);
    first->ShowWindow(SW_SHOW);
    m_pPage = first;
    if (m_nKind == 1) {
        m_wndTab1.CreateKem(KemFrwText(20246), CPoint(8, 15), 78, this, IDC_TAB1, 0, KEM_BUTTON_STYLE | WS_GROUP);
        m_wndTab2.CreateKem(KemFrwText(20164), CPoint(88, 15), 78, this, IDC_TAB2, 0, KEM_BUTTON_STYLE);
        m_wndTab1.SetCheck(1);
        m_pDetail->SetFileInfo(m_strPath, 2, labelWidth);
        m_pDetail->Create(KEMUIFRW_IDD_PAGE, this);
        m_pDetail->ModifyStyle(WS_POPUP | WS_CAPTION, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        ::SetParent(m_pDetail->m_hWnd, m_hWnd);
        m_pDetail->MoveWindow(&page);
        // The second page is hidden rather than created on demand, so changing tabs loses nothing
        // typed on either page.
        m_pDetail->ShowWindow(SW_HIDE);
    }
    KemFrwHelpButton(this, m_wndHelp, IDC_HELPBTN);
    KemFrwOkCancel(this, m_wndOK, m_wndCancel);
    return TRUE;
}

// m_nKind follows the visible tab, 1 or 2. Movies and sounds have no tabs and leave at once.
void CKemPropertyDlg::ShowPage(int kind)
{
    if (m_nKind != 1 && m_nKind != 2)
        return;
    m_wndTab1.SetCheck(kind == 1);
    m_wndTab2.SetCheck(kind == 2);
    m_pGeneral->ShowWindow(kind == 1 ? SW_SHOW : SW_HIDE);
    m_pDetail->ShowWindow(kind == 2 ? SW_SHOW : SW_HIDE);
    m_pPage = kind == 2 ? static_cast<CKemPropertyPage*>(m_pDetail) : m_pGeneral;
    m_nKind = kind;
}

// A running recording has to be stopped by the user first. The comment is saved before the
// recording, and if either fails the dialog stays open; after a failed comment the recording isn't
// tried.
void CKemPropertyDlg::OnOK()
{
    CKemPropertyPage* page = FilePage();
    if (page->m_bRecording)
        return;
    page->StopSound();
    if ((m_nKind == 1 || m_nKind == 2) && (!page->SaveComment() || !page->SaveRecording()))
        return;
    EndDialog(IDOK);
}

// Drops the comment and the recording, whose temporary file goes with the page. A date changed
// with the Modify button stays, as OnModify writes it to the file immediately.
void CKemPropertyDlg::OnCancel()
{
    CKemPropertyPage* page = FilePage();
    if (page->m_bRecording)
        return;
    page->StopSound();
    EndDialog(IDCANCEL);
}

BOOL CKemPropertyDlg::PreTranslateMessage(MSG* msg)
{
    // F1 is caught here, before the message reaches the control that has the focus.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        KemHelp(m_hWnd, m_nKind == 3 ? 1172 : m_nKind == 4 ? 1173 : 1171);
        return TRUE;
    }
    return CKemDialog::PreTranslateMessage(msg);
}

LRESULT CKemPropertyDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // m_pPage is null until OnInitDialog has made the first page. The header is drawn after the
    // base class's painting so that the background doesn't cover it.
    if ((message == WM_PAINT || message == WM_PRINTCLIENT) && m_pPage && m_pPage->DrawsHeader()) {
        LRESULT r = CKemDialog::WindowProc(message, wParam, lParam);
        CRect window;
        GetWindowRect(&window);
        int W = window.Width();
        CClientDC dc(this);
        KemDrawPropertyHeader(dc, m_strPath, CRect(16, 65, W - 194, 90), CRect(W - 189, 4, W - 16, 137),
                              m_pPage->m_hThumb, m_nKind == 4 ? 2 : 0);
        return r;
    }
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IDC_TAB1:
            ShowPage(1);
            return 0;
        case IDC_TAB2:
            // While recording, the General page stays in front because the controls that stop it
            // are there; the clicked tab loses its check again.
            if (m_pGeneral->m_bRecording)
                m_wndTab2.SetCheck(0);
            else
                ShowPage(2);
            return 0;
        case IDC_HELPBTN:
            KemHelp(m_hWnd, m_nKind == 3 ? 1172 : m_nKind == 4 ? 1173 : 1171);
            return 0;
        }
    }
    return CKemDialog::WindowProc(message, wParam, lParam);
}
