// The selection pane: the album and folder trees with check boxes, the
// counting thread that fills the engine of the view, and the counts.
#include "backup.h"
#include <kemlwapi.h>
#include <kemuictl/draw.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include <process.h>
#include <dbt.h>

// Turns ticks in either tree into file counts. A tick reaches the pane as a message; the pane ends
// a count still running, copies the ticked paths into a job and starts a thread that feeds them to
// the shown view's engine. The thread leaves trees and controls alone: it posts its end, frees the
// job and sets an event. The window's thread then waits for that event, closes the handles and
// shows the totals. A set thread handle means that a count is running, and a generation number
// tells its end message from an outdated one.
IMPLEMENT_DYNCREATE(CBackupSelectPane, CKemPaneWnd)

namespace {

const tagKemImageList kTreeImages = {nullptr, "KEMUIB_ICON16", 16, 16};

CString Text(UINT id)
{
    return BackupText(id);
}

} // namespace

// ---- album tree ----

CString CBackupAlbumTree::NodePath(CNode* node)
{
    auto* data = node ? dynamic_cast<CAlbumNode*>(node->GetData()) : nullptr;
    return data ? data->m_strPath : CString();
}

// Depth 1 and 3 put the folder's number into a text resource, depth 2 makes it a month name, and
// other depths keep the folder name. At depth 2 "03" gives the third month in the user's language,
// while "13" or a name without a leading number (atoi gives 0) stays as it is.
CString CBackupAlbumTree::CalendarLabel(const CString& name, int depth)
{
    int number = atoi(name);
    CString label;
    if (depth == 1 || depth == 3) {
        label.Format(Text(depth == 1 ? 20579 : 20564), number);
    } else if (depth == 2) {
        // The members are year, month, day of week and day. Only the month matters; the year and
        // the day 1 just make the date valid, and GetDateFormat corrects the day of week itself.
        SYSTEMTIME st = {2000, (WORD)number, 0, 1};
        char buffer[80] = "";
        if (number < 1 || number > 12 ||
            (!GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, "MMMM", buffer, sizeof buffer) &&
             !GetDateFormatA(MAKELCID(1033, SORT_DEFAULT), 0, &st, "MMMM", buffer, sizeof buffer)))
            label = name;
        else
            label = buffer;
    } else {
        label = name;
    }
    return label;
}

CKemHierarchyCtrl::CNode* CBackupAlbumTree::AddItem(CNode* parent, const CString& path, const CString& label,
                                                    int image)
{
    auto* data = new CAlbumNode;
    data->m_strPath = path;
    data->SetText(label);
    data->SetImage(image);
    data->SetSelectedImage(image);
    // A new item starts ticked only below a fully ticked parent (1); below a partly ticked one (2)
    // it starts unticked. The tree's root has no data and counts as unticked.
    DWORD parentCheck = parent->GetData() ? parent->GetData()->GetState() & KEMTN_CHECKMASK : 0;
    data->SetState(parentCheck == 1 ? 1 : 0);
    data->SetChildren(0);
    auto* node = new CNode;
    node->AddRef();
    node->SetData(data);
    node->SetParent(parent);
    parent->Append(node);
    if (parent->GetData())
        parent->GetData()->SetChildren(-1);
    return node;
}

// Adds the album folders below a folder, going down through groups and calendars but not into
// albums. A folder of another type is left out with all that lies below it. A depth of 0 stays 0,
// so names are shown plainly; from 1 it grows with each level, so "2004\05\17" is labelled at
// depths 1, 2 and 3.
void CBackupAlbumTree::ListFolder(CNode* parent, const CString& folder, int depth, bool calendar)
{
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA(folder + "\\*.*", &fd);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !strcmp(fd.cFileName, ".") ||
            !strcmp(fd.cFileName, ".."))
            continue;
        CString path = folder + "\\" + fd.cFileName;
        UINT type = KemGetAlbumType(path);
        if (type != KEM_ALBUMTYPE_GROUP && type != KEM_ALBUMTYPE_ALBUM && type != KEM_ALBUMTYPE_CALENDAR)
            continue;
        int image = type == KEM_ALBUMTYPE_ALBUM ? 53 : type == KEM_ALBUMTYPE_CALENDAR ? 57 : calendar ? 57 : 55;
        CNode* node = AddItem(parent, path, CalendarLabel(fd.cFileName, depth), image);
        if (type != KEM_ALBUMTYPE_ALBUM)
            ListFolder(node, path, depth > 0 ? depth + 1 : depth, calendar);
    } while (FindNextFileA(find, &fd));
    FindClose(find);
    // Sorted once the level is complete, as the file system promises no order.
    parent->Sort();
}

void CBackupAlbumTree::Fill()
{
    m_root.RemoveAll();
    m_pImageList = &kTreeImages;
    CString albums, calendar;
    KemGetFolderPath(KEM_FOLDER_ALBUMS, albums);
    CNode* all = AddItem(&m_root, albums, Text(20020), 55);
    // This replaces the whole state including the check bits, so the tree starts unticked, and the
    // items added below it take that over.
    all->GetData()->SetState(KEMTN_EXPANDED | KEMTN_SELECTED | KEMTN_HIGHLIGHTED);
    if (!albums.IsEmpty())
        ListFolder(all, albums, 0, false);
    DWORD a = KemGetFolderPath(KEM_FOLDER_CALENDAR, calendar) ? GetFileAttributesA(calendar) : INVALID_FILE_ATTRIBUTES;
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) &&
        KemGetAlbumType(calendar) == KEM_ALBUMTYPE_CALENDAR) {
        // Added after the albums have been listed and sorted, so the calendar comes after them.
        // Its listing starts at depth 1, which turns on the calendar labels.
        CNode* cal = AddItem(all, calendar, Text(20069), 57);
        ListFolder(cal, calendar, 1, true);
    }
    AdjustScrollBar();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CBackupAlbumTree::SetCheck(CNode* node, int nCheck)
{
    // The tick is stored before the message goes out, because the count reads the tree's check
    // states. The message is sent, not posted, so the new count has been started when this
    // returns.
    CKemTreeCtrl::SetCheck(node, nCheck);
    if (m_hWnd && GetParent())
        GetParent()->SendMessage(WM_BACKUP_COUNT);
}

// ---- folder tree ----

void CBackupFolderTree::Fill()
{
    m_root.RemoveAll();
    if (!m_pDesktop)
        return;
    CNode* computer = CreateNode(&m_root, m_pDesktop, m_myComputer,
                                 KEMTN_EXPANDED | KEMTN_SELECTED | KEMTN_HIGHLIGHTED);
    computer->SetParent(&m_root);
    m_root.Append(computer);
    IShellFolder* drives = nullptr;
    if (SUCCEEDED(m_pDesktop->BindToObject(m_myComputer, nullptr, IID_IShellFolder, (void**)&drives)) && drives) {
        TraceFolder(computer, drives, m_myComputer, CItemIDList(), 0);
        drives->Release();
    }
    AdjustScrollBar();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CBackupFolderTree::SetCheck(CNode* node, int nCheck)
{
    CKemFolderTree::SetCheck(node, nCheck);
    // Posted, unlike in the album tree: the count starts only after the current message has been
    // handled. Several ticks in a row queue several counts, each replacing the one before.
    if (m_hWnd && GetParent())
        GetParent()->PostMessage(WM_BACKUP_COUNT);
}

BOOL CBackupFolderTree::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DEVICECHANGE) {
        // Sent, so a running count has been joined before Fill removes the items. This happens for
        // every device message, while only the three kinds below lay the tree out again.
        if (GetParent())
            GetParent()->SendMessage(WM_BACKUP_STOPCOUNT);
        // Drives came or went: the computer's drives are laid out again.
        if (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE || wParam == DBT_DEVNODES_CHANGED)
            Fill();
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CKemFolderTree::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- searching dialog ----

BOOL CBackupCountDlg::Show(CWnd* owner)
{
    if (m_hWnd)
        return TRUE;
    // The owner is kept as a window handle, so that Close can ask IsWindow about it even when its
    // object is gone.
    m_hOwner = owner ? owner->m_hWnd : nullptr;
    m_bOwnerEnabled = m_hOwner && ::IsWindowEnabled(m_hOwner);
    return Create(owner);
}

void CBackupCountDlg::Close()
{
    if (!m_hWnd)
        return;
    // Posted, so the owner handles it after the dialog has been destroyed and can then put the
    // focus back on its tree.
    if (m_hOwner && ::IsWindow(m_hOwner))
        ::PostMessageA(m_hOwner, WM_BACKUP_COUNTCLOSED, 0, 0);
    DestroyWindow();
}

// ---- the pane ----

CBackupSelectPane::CBackupSelectPane()
    : m_nView(VIEW_ALBUMS), m_pAlbumEngine(nullptr), m_pMediaEngine(nullptr), m_hThread(nullptr), m_hDone(nullptr), m_bStop(false),
      m_nGeneration(0), m_pSetting(nullptr)
{
}

CBackupSelectPane::~CBackupSelectPane()
{
    // The thread writes into one of the engines, so it has to be finished before they are deleted.
    StopThread();
    delete m_pAlbumEngine;
    delete m_pMediaEngine;
}

void CBackupSelectPane::GetStripPrefix(CString& prefix) const
{
    prefix.Empty();
    if (m_nView == VIEW_ALBUMS)
        KemGetFolderPath(KEM_FOLDER_ALBUMS, prefix);
}

int CBackupSelectPane::OnCreate()
{
    const DWORD child = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    m_wndFolderTree.SetStyle(TVS_CHECKBOXES);
    // Neither tree is created visible; SetView at the end of this method shows the one that
    // belongs to the view.
    m_wndFolderTree.CreateKem(CRect(0, 0, 0, 0), this, (UINT)-1, child | WS_TABSTOP);
    m_wndFolderTree.Fill();
    m_wndAlbumTree.SetStyle(TVS_CHECKBOXES | TVS_LINESATROOT);
    m_wndAlbumTree.CreateKem(CRect(0, 0, 0, 0), this, (UINT)-1, child | WS_TABSTOP);
    m_wndAlbumTree.Fill();
    m_pAlbumEngine = new CBackupEngine(this);
    m_pMediaEngine = new CBackupEngine(this);

    m_strFiles = Text(20210);
    m_strMB = Text(20570);
    m_strKB = Text(20568);
    CString albums = Text(20343), media = Text(20318);
    CKemAlbumTabCtrl::tagInfo info = {albums, media, {nullptr, "KEMUIB_ICON28", 0, 0}, 10, 11};
    m_wndTab.CreateKem(&info, 8, 15, 250, this, IDC_BACKUP_TAB, WS_CHILD | WS_VISIBLE);
    static const UINT groups[4] = {20268, 20340, 20523, 20553};
    for (int i = 0; i < 4; ++i)
        m_wndGroups[i].CreateKem(Text(groups[i]), CRect(0, 0, 292, i == 3 ? 67 : 100), this, (UINT)-1);
    for (int i = 0; i < 8; ++i)
        m_wndLabels[i].Create("", WS_CHILD | WS_VISIBLE | SS_RIGHT, CRect(0, 0, 75, 16), this, 0xFFFF);
    m_wndDifferences.CreateKem(Text(20169), CRect(0, 0, 292, 16), this, IDC_BACKUP_DIFFERENCE, KEMBS_CHECKBOX,
                               KEM_BUTTON_STYLE | WS_TABSTOP);
    static const char* names[3] = {"IDB_IMG", "IDB_MOV", "IDB_SND"};
    static const char* masks[3] = {"IDB_IMG_MASK", "IDB_MOV_MASK", "IDB_SND_MASK"};
    for (int i = 0; i < 3; ++i) {
        m_bitmaps[i].Attach(::LoadBitmapA(BackupInstance(), names[i]));
        m_masks[i].Attach(::LoadBitmapA(BackupInstance(), masks[i]));
    }
    DWORD type = 0;
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    KemGetRegValue(HKEY_CURRENT_USER, key + "\\Album", "AlbumType", &type);
    // The tab is swapped together with the view so that both show the same side; any value but 1
    // opens the album view.
    if (type == 1) {
        m_wndTab.Swap();
        SetView(VIEW_MEDIA);
    } else {
        SetView(VIEW_ALBUMS);
    }
    return 0;
}

void CBackupSelectPane::SetView(int view)
{
    // Any value but VIEW_MEDIA selects the albums. No count is started: each view has its own
    // engine, so switching back shows the counts it already holds.
    m_nView = view == VIEW_MEDIA ? VIEW_MEDIA : VIEW_ALBUMS;
    if (m_wndAlbumTree.m_hWnd)
        m_wndAlbumTree.ShowWindow(m_nView == VIEW_ALBUMS ? SW_SHOW : SW_HIDE);
    if (m_wndFolderTree.m_hWnd)
        m_wndFolderTree.ShowWindow(m_nView == VIEW_MEDIA ? SW_SHOW : SW_HIDE);
    ShowCounts();
}

void CBackupSelectPane::ShowCounts()
{
    CBackupEngine* engine = GetEngine();
    // A running count is still filling the engine: its counts are shown
    // when it ends.
    if (!engine || !m_hWnd || m_hThread)
        return;
    static const int kinds[3] = {BACKUP_KIND_IMAGE, BACKUP_KIND_MOVIE, BACKUP_KIND_SOUND};
    int totalCount = 0;
    ULONGLONG totalSize = 0;
    for (int i = 0; i < 4; ++i) {
        int count = 0;
        ULONGLONG size = 0;
        if (i < 3) {
            engine->GetKindTotals(kinds[i], &count, &size);
            totalCount += count;
            totalSize += size;
        } else {
            // The fourth row is the sum of the three kinds above it. Row i uses label 2 * i for
            // the count and 2 * i + 1 for the size.
            count = totalCount;
            size = totalSize;
        }
        CString c, s;
        c.Format("%d ", count);
        c += m_strFiles;
        // The division cuts to whole KB, so MB begin at 513 KB: 524288 bytes show as 512.00 in KB,
        // 525312 bytes as 0.50 in MB.
        if (size / 1024 > 512)
            s.Format("%.2f", (double)size / 1048576.0), s += m_strMB;
        else
            s.Format("%.2f", (double)size / 1024.0), s += m_strKB;
        if (m_wndLabels[2 * i].m_hWnd) {
            m_wndLabels[2 * i].SetWindowText(c);
            m_wndLabels[2 * i + 1].SetWindowText(s);
        }
    }
}

CString CBackupSelectPane::GetLabelText(int index) const
{
    CString text;
    if (index >= 0 && index < 8 && m_wndLabels[index].m_hWnd)
        m_wndLabels[index].GetWindowText(text);
    return text;
}

void CBackupSelectPane::OnSize(int w, int h)
{
    // A size message can come before OnCreate has made the controls.
    if (!m_wndTab.m_hWnd)
        return;
    m_wndTab.SetWindowPos(nullptr, 8, 15, 250, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The right 300 pixels hold the counts, the tree gets the rest: at a width of 800 it is 484
    // wide, from 8 to 492, and the groups start at 500. A small window gives 0, not a negative
    // size.
    int tw = w - 316 > 0 ? w - 316 : 0, th = h - 56 > 0 ? h - 56 : 0;
    m_wndAlbumTree.SetWindowPos(nullptr, 8, 48, tw, th, SWP_NOZORDER | SWP_NOACTIVATE);
    m_wndFolderTree.SetWindowPos(nullptr, 8, 48, tw, th, SWP_NOZORDER | SWP_NOACTIVATE);
    static const int ys[4] = {50, 160, 270, 380};
    for (int i = 0; i < 4; ++i)
        m_wndGroups[i].SetWindowPos(nullptr, w - 300, ys[i], 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int i = 0; i < 4; ++i) {
        // The first three rows lie 110 apart at 97, 207 and 317, each 47 below the top of its
        // group. The last group is lower in height (67 instead of 100), so its row sits only 33
        // below the top at 380.
        int y = i < 3 ? 97 + 110 * i : 413;
        m_wndLabels[2 * i].SetWindowPos(nullptr, w - 200, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_wndLabels[2 * i + 1].SetWindowPos(nullptr, w - 100, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_wndDifferences.SetWindowPos(nullptr, w - 300, 457, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate(FALSE);
}

void CBackupSelectPane::OnPaint()
{
    CRect client;
    GetClientRect(&client);
    // The base has already painted and validated the window when this runs, so BeginPaint would
    // give an empty clipping area; GetDC can still draw the pictures on top.
    HDC dc = ::GetDC(m_hWnd);
    for (int i = 0; i < 3; ++i)
        if (m_bitmaps[i].m_hObject && m_masks[i].m_hObject)
            KemBitBltMask(dc, client.Width() - 289, 75 + 110 * i, (HBITMAP)m_bitmaps[i].m_hObject,
                          (HBITMAP)m_masks[i].m_hObject);
    ::ReleaseDC(m_hWnd, dc);
}

void CBackupSelectPane::OnDifferencesOnly()
{
    BOOL on = m_wndDifferences.GetCheck() == 1;
    // Both engines get the setting, so it also holds after a change of view. No new count is
    // needed, as the engines give their totals by this flag.
    m_pAlbumEngine->SetDifferencesOnly(on);
    m_pMediaEngine->SetDifferencesOnly(on);
    ShowCounts();
}

// The folders a count walks: a ticked item with a path is taken whole; a
// ticked item without one, or a partly ticked item, is looked into.
void CBackupSelectPane::Snapshot(CKemHierarchyCtrl::CNode* parent, std::vector<CString>& folders)
{
    for (int i = 0; i < parent->GetSize(); ++i) {
        CKemHierarchyCtrl::CNode* child = parent->GetAt(i);
        if (!child || !child->GetData())
            continue;
        int check = (int)(child->GetData()->GetState() & KEMTN_CHECKMASK);
        CString path = m_nView == VIEW_MEDIA ? m_wndFolderTree.PathOf(child) : CBackupAlbumTree::NodePath(child);
        // A folder taken whole is not looked into, since AddFolder walks its tree itself; adding
        // its children too would count their files twice.
        if (check == 1 && !path.IsEmpty())
            folders.push_back(path);
        else if (check == 1 || check == 2)
            Snapshot(child, folders);
    }
}

void CBackupSelectPane::StopThread()
{
    if (!m_hThread)
        return;
    // The engine asks for this flag while collecting; AddFolder then returns FALSE and the thread
    // comes to its end early.
    m_bStop = true;
    // The end that the thread posts is this join's: OnCountDone, run by the
    // pumping below, leaves it alone.
    ++m_nGeneration;
    // The end of the thread's work is waited for while this thread's
    // messages go on (the thread posts its end here and never waits on this
    // thread). Its exit itself is not waited for: the library's per-thread
    // clean-up may need this thread, which can be inside a message.
    for (;;) {
        DWORD r = ::MsgWaitForMultipleObjects(1, &m_hDone, FALSE, INFINITE, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0 || r == WAIT_FAILED)
            break;
        MSG msg;
        // The queue is emptied completely, because the wait above wakes only for newly arrived
        // input, not for messages that were already seen and left there.
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    CloseThreadHandles();
}

void CBackupSelectPane::EnableSelection(BOOL enable)
{
    if (m_wndDifferences.m_hWnd)
        m_wndDifferences.EnableWindow(enable);
    if (m_wndTab.m_hWnd)
        m_wndTab.EnableWindow(enable);
}

void CBackupSelectPane::CloseThreadHandles()
{
    ::CloseHandle(m_hThread);
    ::CloseHandle(m_hDone);
    // A null m_hThread is what the other methods take as "no count is running". Closing the handle
    // does not end the thread, which may still be on its way out.
    m_hThread = m_hDone = nullptr;
}

void CBackupSelectPane::OnCount()
{
    if (m_hThread) {
        // The old count is ended before anything is reset, since its thread may still be filling
        // the same engine.
        m_dlgCount.Close();
        StopThread();
    }
    m_dlgCount.Show(this);
    // Cleared only here, after StopThread may have set it and before the new thread can read it;
    // otherwise the new count would stop at once.
    m_bStop = false;
    CBackupEngine* engine = GetEngine();
    engine->Reset();
    if (m_pSetting)
        m_pSetting->EnableBackup(FALSE);
    auto* job = new CountJob;
    job->pane = this;
    job->engine = engine;
    job->albumsOnly = m_nView == VIEW_ALBUMS;
    // If the first count has number 1, stopping it makes the number 2 and the next count gets 3,
    // so a late end message carrying 1 no longer matches.
    job->generation = ++m_nGeneration;
    // A manual-reset event stays set once the thread has finished, so a wait that begins later
    // returns at once.
    m_hDone = job->done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CKemHierarchyCtrl& tree = m_nView == VIEW_MEDIA ? (CKemHierarchyCtrl&)m_wndFolderTree
                                                    : (CKemHierarchyCtrl&)m_wndAlbumTree;
    if (CKemHierarchyCtrl::CNode* first = tree.GetNextItem(nullptr, TVGN_ROOT)) {
        // The paths are copied on the window's thread, so the counting thread never reads tree
        // items that may change or be removed meanwhile.
        std::vector<CString> folders;
        Snapshot(first, folders);
        job->folders = folders;
    }
    unsigned id = 0;
    // Once started, the thread owns the job and deletes it. When _beginthreadex returns 0 nobody
    // else would, so the job is deleted below.
    m_hThread = (HANDLE)_beginthreadex(nullptr, 0, &CountThread, job, 0, &id);
    if (!m_hThread) {
        ::CloseHandle(m_hDone);
        m_hDone = nullptr;
        delete job;
        m_dlgCount.Close();
        if (m_pSetting)
            m_pSetting->EnableBackup(TRUE);
        return;
    }
    // The end message cannot overtake this even for a very short count: it waits in this thread's
    // queue until the handler has returned.
    EnableSelection(FALSE);
}

unsigned __stdcall CBackupSelectPane::CountThread(void* param)
{
    auto* job = (CountJob*)param;
    for (const CString& folder : job->folders) {
        if (!job->engine->AddFolder(folder, job->albumsOnly)) {
            // A stopped count leaves the engine empty, so the labels show zeros and not a part of
            // the files.
            job->engine->Reset();
            break;
        }
    }
    ::PostMessageA(job->pane->m_hWnd, WM_BACKUP_COUNTDONE, (WPARAM)job->generation, 0);
    // The event handle is taken out of the job before the job is deleted. Setting the event comes
    // last, since whoever waits for it may then delete the pane and the engines.
    HANDLE done = job->done;
    delete job;
    ::SetEvent(done);
    return 0;
}

void CBackupSelectPane::OnCountDone(unsigned generation)
{
    // The end of a thread that a newer count replaced changes nothing.
    if (generation != m_nGeneration || !m_hThread)
        return;
    ::WaitForSingleObject(m_hDone, INFINITE);
    // The handles go before ShowCounts, which shows nothing while m_hThread is set.
    CloseThreadHandles();
    m_dlgCount.Close();
    EnableSelection(TRUE);
    if (m_hWnd)
        ShowCounts();
    if (m_pSetting)
        m_pSetting->EnableBackup(TRUE);
}

void CBackupSelectPane::OnDestroy()
{
    m_bStop = true;
    // Joined while the window still exists, because the thread posts its end to it.
    StopThread();
    m_dlgCount.Close();
}

LRESULT CBackupSelectPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        LRESULT r = CKemPaneWnd::WindowProc(message, wParam, lParam);
        if (r == -1)
            return r;
        return OnCreate();
    }
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_PAINT: {
        LRESULT r = CKemPaneWnd::WindowProc(message, wParam, lParam);
        // Drawn after the base's painting, which would otherwise cover the pictures.
        OnPaint();
        return r;
    }
    case WM_SIZE:
        CKemPaneWnd::WindowProc(message, wParam, lParam);
        OnSize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_BACKUP_DIFFERENCE &&
            (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == BN_DOUBLECLICKED)) {
            OnDifferencesOnly();
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            // Cancelling only sets the flag and does not wait. The thread still posts its end
            // under the current generation, so OnCountDone does the closing and enabling as after
            // a full count.
            m_bStop = true;
            return 0;
        }
        break;
    case WM_BACKUP_COUNT:
        OnCount();
        return 0;
    case WM_BACKUP_STOPCOUNT:
        // Stopped and joined before the tree lays out its drives again.
        m_bStop = true;
        // StopThread has outdated the thread's end message, so OnCountDone will do nothing and its
        // work is done here. The engine is reset as well, because the thread may have completed
        // its count before it saw the flag.
        if (m_hThread) {
            m_dlgCount.Close();
            StopThread();
            GetEngine()->Reset();
            EnableSelection(TRUE);
            ShowCounts();
            if (m_pSetting)
                m_pSetting->EnableBackup(TRUE);
        }
        return 0;
    case WM_KEM_ALBUMTABCLICK:
        // Refused while a count runs (the tab then keeps its look): the
        // view's engine is being filled.
        if (m_hThread)
            return 1;
        SetView(m_nView == VIEW_ALBUMS ? VIEW_MEDIA : VIEW_ALBUMS);
        return 0;
    case WM_BACKUP_COUNTDONE:
        OnCountDone((unsigned)wParam);
        return 0;
    case WM_BACKUP_COUNTCLOSED:
        // Gives the focus back to the tree of the current view once the searching dialog has
        // closed.
        if (m_nView == VIEW_MEDIA ? m_wndFolderTree.m_hWnd != nullptr : m_wndAlbumTree.m_hWnd != nullptr)
            (m_nView == VIEW_MEDIA ? (CWnd&)m_wndFolderTree : (CWnd&)m_wndAlbumTree).SetFocus();
        return 0;
    }
    return CKemPaneWnd::WindowProc(message, wParam, lParam);
}
