// The mail frame and its panes and dialogs on the test thread, with the
// picture plug-ins of the test folder's "Plugins" and folders of their own.
#include <windows.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <shlobj.h>
#include "mailer.h"
#include "testfolders.h"
#include "filedrop.h"
#include "fakeras.h"
#include "../../../libs/controls/tests/labelfit.h"

namespace {

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Dispatches until the condition holds (or a generous limit passes).
bool PumpUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 3000; ++i) {
        if (done()) return true;
        Pump();
        Sleep(10);
    }
    return done();
}

// Answers the skinned message boxes and runs an action on other dialogs of
// this thread as they come up; every box's text is kept.
class DialogDriver {
public:
    DialogDriver()
    {
        s_self = this;
        m_timer = SetTimer(nullptr, 0, 40, Tick);
    }
    ~DialogDriver()
    {
        KillTimer(nullptr, m_timer);
        s_self = nullptr;
    }
    std::vector<int> answers;                          // button ids, in order; IDCANCEL when none left
    std::vector<std::string> texts;                    // the boxes seen
    std::function<bool(CWnd*)> onDialog;               // other dialogs; true when handled

private:
    UINT_PTR m_timer;
    static DialogDriver* s_self;

    static BOOL CALLBACK Text(HWND child, LPARAM out)
    {
        char buffer[1024];
        if (GetWindowTextA(child, buffer, sizeof buffer) > 0) *(std::string*)out += buffer;
        return TRUE;
    }
    static BOOL CALLBACK Find(HWND wnd, LPARAM)
    {
        CWnd* w = CWnd::FromHandlePermanent(wnd);
        if (!w || !IsWindowVisible(wnd) || !IsWindowEnabled(wnd)) return TRUE;
        if (dynamic_cast<CKemMessageBoxDlg*>(w)) {
            std::string text;
            EnumChildWindows(wnd, Text, (LPARAM)&text);
            s_self->texts.push_back(text);
            int answer = IDCANCEL;
            if (!s_self->answers.empty()) {
                answer = s_self->answers.front();
                s_self->answers.erase(s_self->answers.begin());
            }
            PostMessageA(wnd, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), (LPARAM)GetDlgItem(wnd, answer));
            return FALSE;
        }
        if (s_self->onDialog && dynamic_cast<CKemDialog*>(w) && s_self->onDialog(w)) return FALSE;
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_self) EnumThreadWindows(GetCurrentThreadId(), Find, 0);
    }
};
DialogDriver* DialogDriver::s_self = nullptr;

std::string Fixture(const char* name) { return Here() + "\\fixtures\\" + name; }

class MailWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_base = MakeMailTestFolders("mailwnd_");
        RegDeleteTreeA(HKEY_CURRENT_USER, MailRegistryKey());
        m_host.CreateEx(0, AfxRegisterWndClass(0), "mail test host", WS_POPUP, 0, 0, 200, 200, nullptr, 0);
    }
    void TearDown() override
    {
        if (m_frame && IsWindow(m_hFrame)) {
            m_frame->m_nBusy = 0;
            m_frame->DestroyWindow();
        }
        m_host.DestroyWindow();
        Pump();
        SetMailBaseFolders(nullptr, nullptr);
        RegDeleteTreeA(HKEY_CURRENT_USER, MailRegistryKey());
        DeletePath(m_base.c_str(), nullptr, FALSE, TRUE, TRUE, TRUE);
    }
    CMainFrame* Open(std::vector<std::string> files = {})
    {
        m_frame = new CMainFrame;
        if (!m_frame->CreateFnpWnd("E-mail", m_host.GetSafeHwnd())) {
            m_frame = nullptr;
            return nullptr;
        }
        m_hFrame = m_frame->GetSafeHwnd();
        std::vector<const char*> argv;
        for (const std::string& f : files) argv.push_back(f.c_str());
        m_frame->AddFiles((int)argv.size(), argv.data());
        return m_frame;
    }
    CAttachmentCatalogCtrl& List() { return m_frame->GetComposePane()->GetAttachmentList(); }
    std::string Unsent(const char* rest) { return m_base + "\\work\\Mail\\Unsent\\" + rest; }
    // The attachment whose path holds name selected alone, once the list
    // shows count items (it reads its folders again after each turn).
    void Select(const char* name, int count)
    {
        PumpUntil([&] { return List().GetItemCount() == count; });
        for (int i = 0; i < List().GetItemCount(); ++i) {
            CKemThumbnailCatalogCtrl::tagStore store = {};
            if (List().GetItemStore(i, store) && store.lpszPath && strstr(store.lpszPath, name))
                List().SetItemSingleSelect(i);
        }
        Pump();
    }
    std::string Copy(const char* name, const char* as)
    {
        std::string to = m_base + "\\" + as;
        CopyFileA(Fixture(name).c_str(), to.c_str(), FALSE);
        return to;
    }

    std::string m_base;
    CWnd m_host;
    CMainFrame* m_frame = nullptr;
    HWND m_hFrame = nullptr;
};

// The picture as stored, 24 bits, rows bottom-up: width, height and bytes.
struct Pixels {
    int width = 0, height = 0;
    std::vector<BYTE> bytes;
};

Pixels Decode(const std::string& path)
{
    Pixels p;
    HBITMAP bitmap = KemGetImage(CString(path.c_str()), TRUE, FALSE, nullptr, FALSE);
    DIBSECTION dib = {};
    if (bitmap && GetObjectA(bitmap, sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBits) {
        p.width = dib.dsBm.bmWidth;
        p.height = dib.dsBm.bmHeight;
        const BYTE* bits = (const BYTE*)dib.dsBm.bmBits;
        p.bytes.assign(bits, bits + (size_t)dib.dsBm.bmWidthBytes * p.height);
    }
    if (bitmap) DeleteObject(bitmap);
    return p;
}

double MeanDifference(const Pixels& a, const Pixels& b)
{
    if (a.bytes.size() != b.bytes.size() || a.bytes.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.bytes.size(); ++i) sum += abs((int)a.bytes[i] - (int)b.bytes[i]);
    return sum / a.bytes.size();
}

// Exif item of a picture through the import plug-ins; -1 when none.
int ExifWord(const std::string& path, PLG_EXIFTAGID tag)
{
    CPlgSupervisor* supervisor = CPlgSupervisor::GetInstance();
    supervisor->InitPluginManager();
    CMediaImportPlgMgr* importer = supervisor->GetMediaImportPlgMgrPtr(INFINITE);
    int value = -1;
    if (void* image = importer->OpenImage(path.c_str(), nullptr, 0)) {
        PLGIIP_EXIFINFO item = {};
        if (importer->GetExifInfo(image, tag, &item)) value = item.value.w[0];
        importer->CloseImage(image);
    }
    supervisor->Release();
    return value;
}

std::string ExifText(const std::string& path, PLG_EXIFTAGID tag)
{
    CPlgSupervisor* supervisor = CPlgSupervisor::GetInstance();
    supervisor->InitPluginManager();
    CMediaImportPlgMgr* importer = supervisor->GetMediaImportPlgMgrPtr(INFINITE);
    std::string value;
    if (void* image = importer->OpenImage(path.c_str(), nullptr, 0)) {
        PLGIIP_EXIFINFO item = {};
        if (importer->GetExifInfo(image, tag, &item) && item.value.psz) value = item.value.psz;
        importer->CloseImage(image);
    }
    supervisor->Release();
    return value;
}

} // namespace

TEST_F(MailWindows, OpenedFromTheLauncherWithoutFiles)
{
    DialogDriver driver;
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Exists(Unsent("000000")));
    EXPECT_FALSE(Exists(Unsent("000001")));
    EXPECT_EQ(1, m_frame->GetDocument()->m_attachFolders.GetSize());
    EXPECT_EQ(0, List().GetItemCount());
    // Nothing written: closing asks nothing, and the work folder goes.
    m_frame->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_FALSE(IsWindow(m_hFrame));
    EXPECT_TRUE(driver.texts.empty());
    EXPECT_FALSE(Exists(m_base + "\\work\\Mail"));
}

TEST_F(MailWindows, FilesHandedOverAreCopiedAndShown)
{
    DialogDriver driver;
    std::string a = Copy("orient6.jpg", "IMG_0001.JPG"), b = Copy("plain.bmp", "PLAIN.BMP");
    ASSERT_TRUE(Open({a, b}));
    EXPECT_TRUE(Exists(Unsent("000000\\IMG_0001.JPG")));
    EXPECT_TRUE(Exists(Unsent("000000\\PLAIN.BMP")));
    EXPECT_TRUE(PumpUntil([&] { return List().GetItemCount() == 2; }));
    // A second addition makes the next folder; the list shows both.
    const char* again[] = {a.c_str()};
    m_frame->AddFiles(1, again);
    EXPECT_TRUE(Exists(Unsent("000001\\IMG_0001.JPG")));
    EXPECT_TRUE(PumpUntil([&] { return List().GetItemCount() == 3; }));
    // With attachments, closing asks; Cancel keeps the frame.
    driver.answers = {IDCANCEL};
    m_frame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(m_hFrame));
    ASSERT_EQ(1u, driver.texts.size());
    EXPECT_NE(std::string::npos, driver.texts[0].find(std::string(MailGloss(10123)).substr(0, 20)));
    // While a send or a dial-up wait runs, a close is ignored.
    m_frame->SetBusy(MAIL_BUSY_SENDING);
    m_frame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(m_hFrame));
    EXPECT_EQ(1u, driver.texts.size());
    m_frame->ClearBusy(MAIL_BUSY_SENDING);
    m_frame->SetBusy(MAIL_BUSY_DIALING);
    m_frame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(m_hFrame));
    m_frame->ClearBusy(MAIL_BUSY_DIALING);
    EXPECT_TRUE(Exists(Unsent("000000\\IMG_0001.JPG")));
}

TEST_F(MailWindows, DeleteRemovesAPictureWithItsSoundAndNoMark)
{
    DialogDriver driver;
    std::string picture = Copy("plain.bmp", "VOICE.BMP");
    std::string sound = m_base + "\\VOICE.WAV";
    {
        // A short PCM sound beside the picture: its linked sound.
        const BYTE wav[] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0,
                            1, 0, 0x40, 0x1f, 0, 0, 0x40, 0x1f, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0,
                            128, 128, 128, 128};
        HANDLE f = CreateFileA(sound.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD put = 0;
        WriteFile(f, wav, sizeof wav, &put, nullptr);
        CloseHandle(f);
    }
    ASSERT_TRUE(Open({picture, sound}));
    // The picture shows alone, its sound linked to it once its record is filled.
    ASSERT_TRUE(PumpUntil([&] {
        CKemThumbnailCatalogCtrl::tagStore store = {};
        return List().GetItemCount() == 1 && List().GetItemStore(0, store) && (store.dwFlags & KEM_STORE_LINKSOUND);
    }));
    // The attachment list shows no linked-sound mark; other marks stay.
    struct Probe : CAttachmentCatalogCtrl {
        using CAttachmentCatalogCtrl::OverlayTypeOf;
    };
    Probe probe;
    EXPECT_EQ(0u, probe.OverlayTypeOf(KEM_STORE_PICTURE | KEM_STORE_LINKSOUND));
    EXPECT_EQ(1u, probe.OverlayTypeOf(KEM_STORE_MOVIE | KEM_STORE_LINKSOUND));
    EXPECT_EQ(5u, probe.OverlayTypeOf(KEM_STORE_PICTURE | KEM_STORE_INVALID));
    // Delete in the list removes the picture and its sound without a question.
    for (int i = 0; i < List().GetItemCount(); ++i) {
        CKemThumbnailCatalogCtrl::tagStore store = {};
        if (List().GetItemStore(i, store) && store.lpszPath && strstr(store.lpszPath, "VOICE.BMP"))
            List().SetItemSingleSelect(i);
    }
    List().SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_TRUE(PumpUntil([&] { return !Exists(Unsent("000000\\VOICE.BMP")) && !Exists(Unsent("000000\\VOICE.WAV")); }));
    EXPECT_TRUE(driver.texts.empty());
    // With nothing selected, Remove says so.
    m_frame->GetComposePane()->OnRemoveAttachments();
    ASSERT_EQ(1u, driver.texts.size());
    EXPECT_NE(std::string::npos, driver.texts[0].find(MailGloss(10147)));
}

TEST_F(MailWindows, DroppedPicturesAreCopiedByTheCopyThread)
{
    AfxOleInit();
    ASSERT_TRUE(Open());
    std::string a = Copy("orient6.jpg", "DROP1.JPG"), b = Copy("exif1.jpg", "DROP2.JPG");
    std::string text = m_base + "\\notes.txt";
    {
        HANDLE f = CreateFileA(text.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(f);
    }
    COleDataSource source;
    COleDataObject data;
    ASSERT_TRUE(MakeFileDrop(a + '\0' + text + '\0' + b + '\0', source, data));
    CAttachmentDropTarget& target = List().m_dropTarget;
    EXPECT_EQ((DROPEFFECT)DROPEFFECT_COPY, target.OnDragOver(&List(), &data, 0, CPoint(5, 5)));
    // A move asked for is a copy; the text file is left out.
    EXPECT_TRUE(target.OnDrop(&List(), &data, DROPEFFECT_MOVE, CPoint(5, 5)));
    EXPECT_TRUE(PumpUntil([&] { return !target.m_pThread && !g_bAttachmentCopyBusy && m_frame->GetBusy() == 0; }));
    EXPECT_TRUE(Exists(Unsent("000001\\DROP1.JPG")));
    EXPECT_TRUE(Exists(Unsent("000001\\DROP2.JPG")));
    EXPECT_FALSE(Exists(Unsent("000001\\notes.txt")));
    EXPECT_TRUE(Exists(a) && Exists(b));
    EXPECT_EQ(2, m_frame->GetDocument()->m_attachFolders.GetSize());
    EXPECT_TRUE(PumpUntil([&] { return List().GetItemCount() == 2; }));
    // While a copy runs, nothing can be dropped.
    g_bAttachmentCopyBusy = true;
    EXPECT_EQ((DROPEFFECT)DROPEFFECT_NONE, target.OnDragOver(&List(), &data, 0, CPoint(5, 5)));
    EXPECT_FALSE(target.StartCopy(&List()));
    g_bAttachmentCopyBusy = false;
    data.Release();
}

TEST_F(MailWindows, KeysOfTheComposition)
{
    ASSERT_TRUE(Open());
    CMailComposePane* compose = m_frame->GetComposePane();
    auto keyDown = [&](CWnd& wnd, UINT key) {
        MSG msg = {wnd.GetSafeHwnd(), WM_KEYDOWN, key, 0, 0, {0, 0}};
        return compose->PreTranslateMessage(&msg);
    };
    compose->m_wndSubject.SetFocus();
    EXPECT_TRUE(keyDown(compose->m_wndSubject, VK_TAB));
    EXPECT_EQ(compose->m_wndText.GetSafeHwnd(), ::GetFocus());
    // Tab in the text is a tab character.
    compose->m_wndText.SetWindowText("ab");
    compose->m_wndText.SetSel(1, 1);
    EXPECT_TRUE(keyDown(compose->m_wndText, VK_TAB));
    CString text;
    compose->m_wndText.GetWindowText(text);
    EXPECT_STREQ("a\tb", text);
    // Escape does nothing; the frame stays.
    EXPECT_TRUE(keyDown(compose->m_wndText, VK_ESCAPE));
    EXPECT_TRUE(IsWindow(m_hFrame));
    // The subject takes 100 characters.
    compose->m_wndSubject.SetFocus();
    for (int i = 0; i < 101; ++i) compose->m_wndSubject.SendMessage(WM_CHAR, 'x', 1);
    EXPECT_EQ(100, compose->m_wndSubject.GetWindowTextLength());
}

TEST_F(MailWindows, SendTakesTheEditsAndChecksInOrder)
{
    DialogDriver driver;
    ASSERT_TRUE(Open());
    CMailComposePane* compose = m_frame->GetComposePane();
    CMailOptionsPane* options = m_frame->GetOptionsPane();
    CMailDocument* doc = m_frame->GetDocument();
    ASSERT_TRUE(compose && options);
    // Texts typed but never left: Send still takes them.
    compose->m_wndSubject.SetWindowText("Typed subject");
    compose->m_wndText.SetWindowText("Typed body");
    options->m_wndNetwork.SetCheck(1);
    options->m_wndDialup.SetCheck(0);
    options->m_wndMsgSize.SetCheck(1);
    options->m_wndSize.SetWindowText("5");
    options->SendMessage(WM_COMMAND, MAKEWPARAM(2007, BN_CLICKED), 0);
    EXPECT_STREQ("Typed subject", doc->m_strSubject);
    EXPECT_STREQ("Typed body", doc->m_strBody);
    EXPECT_EQ(100, doc->m_nSizeLimitKB);
    EXPECT_EQ(0, doc->m_nDialup);
    ASSERT_TRUE(PumpUntil([&] { return driver.texts.size() == 1; }));
    EXPECT_NE(std::string::npos, driver.texts[0].find(MailGloss(10139)));
    EXPECT_EQ(0u, m_frame->GetBusy());
    doc->m_accounts.Add(new CMailAccount);
    doc->m_nSelected = 0;
    options->OnSend();
    ASSERT_TRUE(PumpUntil([&] { return driver.texts.size() == 2; }));
    EXPECT_NE(std::string::npos, driver.texts[1].find(MailGloss(10199)));
    doc->m_recipients.Add(new CAddressEntry("Ann", "ann@x"));
    compose->m_wndSubject.SetWindowText("");
    options->OnSend();
    ASSERT_TRUE(PumpUntil([&] { return driver.texts.size() == 3; }));
    EXPECT_NE(std::string::npos, driver.texts[2].find(MailGloss(10216)));
    EXPECT_EQ(0u, m_frame->GetBusy());
}

// A send that fails at the server's end says why, and the mail stays:
// nobody listening on the port, then a recipient whose address was edited
// with a line break (refused before anything is sent, naming it).
TEST_F(MailWindows, SendFailuresAreToldAndTheMailKept)
{
    ASSERT_TRUE(AfxSocketInit());   // as the plug-in object does
    DialogDriver driver;
    ASSERT_TRUE(Open());
    CMailComposePane* compose = m_frame->GetComposePane();
    CMailOptionsPane* options = m_frame->GetOptionsPane();
    CMailDocument* doc = m_frame->GetDocument();
    ASSERT_TRUE(compose && options);
    options->m_wndDialup.SetCheck(0);
    CMailAccount* account = new CMailAccount;
    account->m_strServer = "127.0.0.1";
    account->m_strAddress = "me@example.org";
    doc->m_accounts.Add(account);
    doc->m_nSelected = 0;
    // A port nobody listens on.
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, (sockaddr*)&a, sizeof a);
    int len = sizeof a;
    getsockname(probe, (sockaddr*)&a, &len);
    closesocket(probe);
    doc->m_nPortOverride = ntohs(a.sin_port);
    doc->m_recipients.Add(new CAddressEntry("Ann", "ann@example.org"));
    compose->FillToList();
    doc->m_to.Add(RecipientText(*(CAddressEntry*)doc->m_recipients[0]));
    compose->m_wndSubject.SetWindowText("Kept");
    options->OnSend();
    ASSERT_TRUE(PumpUntil([&] { return driver.texts.size() == 1 && m_frame->GetBusy() == 0; }));
    EXPECT_NE(std::string::npos, driver.texts[0].find(MailGloss(10039))) << driver.texts[0];
    EXPECT_STREQ("Kept", doc->m_strSubject);
    EXPECT_EQ(1, (int)doc->m_recipients.GetSize());
    doc->m_recipients.Add(new CAddressEntry("Eve", "eve@example.org\r\nevil@example.net"));
    compose->FillToList();
    doc->m_to.Add(RecipientText(*(CAddressEntry*)doc->m_recipients[1]));
    options->OnSend();
    ASSERT_TRUE(PumpUntil([&] { return driver.texts.size() == 2 && m_frame->GetBusy() == 0; }));
    EXPECT_NE(std::string::npos, driver.texts[1].find(MailGloss(10069))) << driver.texts[1];
    EXPECT_NE(std::string::npos, driver.texts[1].find("evil@example.net")) << driver.texts[1];
    EXPECT_EQ(2, (int)doc->m_recipients.GetSize());
}

TEST_F(MailWindows, OptionsReadClampedAndSaved)
{
    CString key = MailRegistryKey();
    struct Value { const char* name; DWORD value; } values[] = {
        {"ChkMsgSize", 1}, {"EdtMsgSize", 50}, {"ChkResize", 1}, {"EdtSizeW", 5000},
        {"EdtSizeH", 0xFFFFFFFF}, {"ChkConvert", 1}, {"CboConvert", 7}, {"ChkDialup", 2},
    };
    for (const Value& v : values) SetMailRegValue(v.name, v.value);
    ASSERT_TRUE(Open());
    CMailOptionsPane* options = m_frame->GetOptionsPane();
    CMailDocument* doc = m_frame->GetDocument();
    CString text;
    options->m_wndSize.GetWindowText(text);
    EXPECT_STREQ("100", text);
    options->m_wndWidth.GetWindowText(text);
    EXPECT_STREQ("1000", text);
    options->m_wndHeight.GetWindowText(text);
    EXPECT_STREQ("1000", text);
    EXPECT_EQ(0, options->m_wndQuality.GetCurSel());
    EXPECT_EQ(1, options->m_wndNetwork.GetCheck());
    EXPECT_EQ(0, doc->m_nDialup);
    EXPECT_EQ(100, doc->m_nSizeLimitKB);
    EXPECT_EQ(1000, doc->m_options.resizeWidth);
    // Resize off: the document's box is 0 x 0, the edits keep their texts.
    options->m_wndResize.SetCheck(0);
    options->ApplyResize();
    EXPECT_EQ(0, doc->m_options.resizeWidth);
    options->m_wndWidth.GetWindowText(text);
    EXPECT_STREQ("1000", text);
    // The spin steps stay within 100..1000.
    options->m_wndWidth.SetWindowText("950");
    options->m_wndWidth.FluctuateText(1);
    options->m_wndWidth.GetWindowText(text);
    EXPECT_STREQ("1000", text);
    options->m_wndWidth.FluctuateText(1);
    options->m_wndWidth.GetWindowText(text);
    EXPECT_STREQ("1000", text);
    options->m_wndWidth.SetWindowText("150");
    options->m_wndWidth.FluctuateText(-1);
    options->m_wndWidth.GetWindowText(text);
    EXPECT_STREQ("100", text);
    options->SaveOptions();
    EXPECT_EQ(100u, GetMailRegValue("EdtSizeW", 0));
    EXPECT_EQ(1000u, GetMailRegValue("EdtSizeH", 0));
    EXPECT_EQ(0u, GetMailRegValue("ChkDialup", 7));
    EXPECT_EQ(0u, GetMailRegValue("CboConvert", 7));
}

TEST_F(MailWindows, RotateRewritesTheTagOrTurnsThePixels)
{
    std::string exif = Copy("exif1.jpg", "EXIF1.JPG"), bare = Copy("exifnoorient.jpg", "BARE.JPG"),
                bmp = Copy("pattern.bmp", "PATTERN.BMP");
    ASSERT_TRUE(Open({exif, bare, bmp}));
    ASSERT_TRUE(PumpUntil([&] { return List().GetItemCount() == 3; }));
    auto select = [&](const char* name) { Select(name, 3); };
    std::string copyExif = Unsent("000000\\EXIF1.JPG"), copyBare = Unsent("000000\\BARE.JPG"),
                copyBmp = Unsent("000000\\PATTERN.BMP");
    // Exif orientation 1 turned clockwise: only the tag changes.
    Pixels before = Decode(copyExif);
    select("EXIF1.JPG");
    m_frame->SendMessage(WM_COMMAND, MAIL_ID_ROTATE_CW);
    EXPECT_EQ(6, ExifWord(copyExif, 274));
    Pixels after = Decode(copyExif);
    EXPECT_EQ(before.width, after.width);
    EXPECT_TRUE(before.bytes == after.bytes);
    // Exif without an orientation: the pixels turn as ImageMagick's
    // -rotate 90 turns them; the Exif stays, upright and with the new size.
    select("BARE.JPG");
    m_frame->SendMessage(WM_COMMAND, MAIL_ID_ROTATE_CW);
    Pixels turned = Decode(copyBare), reference = Decode(Fixture("exifnoorient_rot90.jpg"));
    EXPECT_EQ(reference.width, turned.width);
    EXPECT_EQ(reference.height, turned.height);
    EXPECT_LT(MeanDifference(turned, reference), 4.0);
    EXPECT_EQ(1, ExifWord(copyBare, 274));
    EXPECT_EQ("2004:06:01 10:20:30", ExifText(copyBare, 36867));
    // A BMP is turned and written as BMP, exactly.
    select("PATTERN.BMP");
    m_frame->SendMessage(WM_COMMAND, MAIL_ID_ROTATE_CW);
    Pixels bmpTurned = Decode(copyBmp), bmpReference = Decode(Fixture("pattern_rot90.bmp"));
    EXPECT_EQ(bmpReference.width, bmpTurned.width);
    EXPECT_TRUE(bmpReference.bytes == bmpTurned.bytes);
    EXPECT_FALSE(Exists(copyBmp + ".rot"));
}

// Camera pictures whose pixels turn, one of them mirrored: the files written
// are kept in "turned" for mail_turned_outside_tools, which finds in them
// every tag, the maker's note, the colour profile and the trailer of the
// source and the shown picture turned.
TEST_F(MailWindows, RotatedPixelsKeepWhatTheCameraWrote)
{
    std::string camera = Copy("camera.jpg", "CAMERA.JPG"), mirrored = Copy("camera_o2.jpg", "CAMERA_O2.JPG");
    ASSERT_TRUE(Open({camera, mirrored}));
    ASSERT_TRUE(PumpUntil([&] { return List().GetItemCount() == 2; }));
    // What an earlier run left is gone before anything is turned.
    std::string out = Here() + "\\turned";
    CreateDirectoryA(out.c_str(), nullptr);
    for (const char* name : {"\\camera.jpg", "\\camera_o2.jpg"}) DeleteFileA((out + name).c_str());
    for (const char* name : {"CAMERA.JPG", "CAMERA_O2.JPG"}) {
        Select(name, 2);
        m_frame->SendMessage(WM_COMMAND, MAIL_ID_ROTATE_CW);
        std::string turned = Unsent("000000\\") + name, keep = out + "\\" + name;
        EXPECT_EQ(1, ExifWord(turned, 274)) << name;
        CharLowerA(&keep[out.size() + 1]);
        ASSERT_TRUE(CopyFileA(turned.c_str(), keep.c_str(), FALSE)) << name;
    }
    // Nothing but the two pictures is left in the attachment folder.
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(Unsent("000000\\*").c_str(), &found);
    int files = 0;
    for (BOOL more = h != INVALID_HANDLE_VALUE; more; more = FindNextFileA(h, &found))
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
    EXPECT_EQ(2, files);
}

TEST_F(MailWindows, RemovingAnAccountKeepsTheChosenSender)
{
    ASSERT_TRUE(Open());
    CMailDocument* doc = m_frame->GetDocument();
    for (const char* a : {"a0@x", "a1@x", "a2@x"}) {
        CMailAccount* account = new CMailAccount;
        account->m_strName = "n";
        account->m_strAddress = a;
        account->m_strServer = "s";
        doc->m_accounts.Add(account);
    }
    SetMailRegValue("AccountIdx", 2);
    m_frame->GetComposePane()->FillAccountCombo();
    EXPECT_EQ(2, doc->m_nSelected);
    // The accounts dialog: the row removed, then OK.
    auto removeRow = [](int row) {
        return [row](CWnd* w) {
            CSenderDlg* dlg = dynamic_cast<CSenderDlg*>(w);
            if (!dlg) return false;
            dlg->m_wndList.SetItemState(row, 0, CKemReportCtrl::STATE_SELECTED, FALSE);
            dlg->OnRemove();
            dlg->OnOK();
            return true;
        };
    };
    // Account 0 removed: a2 stays the sender, now at index 1.
    DialogDriver driver;
    driver.onDialog = removeRow(0);
    m_frame->GetComposePane()->OnAccount();
    ASSERT_EQ(2, doc->m_accounts.GetSize());
    EXPECT_EQ(1u, GetMailRegValue("AccountIdx", 9));
    EXPECT_EQ(1, doc->m_nSelected);
    EXPECT_STREQ("a2@x", doc->GetSelectedAccount()->m_strAddress);
    // The chosen account itself removed: no sender, not the one after it.
    driver.onDialog = removeRow(1);
    m_frame->GetComposePane()->OnAccount();
    EXPECT_EQ(-1, doc->m_nSelected);
    EXPECT_EQ(nullptr, doc->GetSelectedAccount());
    // Account.dat holds what is left.
    CPtrArray back;
    EXPECT_TRUE(LoadAccountFile(GetMailFilePath(0), back));
    ASSERT_EQ(1, back.GetSize());
    EXPECT_STREQ("a1@x", ((CMailAccount*)back[0])->m_strAddress);
    for (INT_PTR i = 0; i < back.GetSize(); ++i) delete (CMailAccount*)back[i];
}

TEST_F(MailWindows, AddressBookWritesItsFileOnlyOnOk)
{
    ASSERT_TRUE(Open());
    CMailComposePane* compose = m_frame->GetComposePane();
    CMailDocument* doc = m_frame->GetDocument();
    DialogDriver driver;
    // A new book confirmed at once: a file of 4 bytes, no recipients.
    driver.onDialog = [](CWnd* w) {
        CAddressBookDlg* dlg = dynamic_cast<CAddressBookDlg*>(w);
        if (!dlg) return false;
        dlg->OnOK();
        return true;
    };
    compose->OnAddress();
    std::string path = (LPCSTR)GetMailFilePath(1);
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(4u, data.nFileSizeLow);
    // Entries added and moved to To with OK: the recipients and the To list.
    driver.onDialog = [](CWnd* w) {
        CAddressBookDlg* dlg = dynamic_cast<CAddressBookDlg*>(w);
        if (!dlg) return false;
        for (const char* n : {"Ann", "Bob", "Carol, Jr."})
            dlg->m_entries.Add(new CAddressEntry(n, (std::string(n, 3) + "@example.org").c_str()));
        dlg->FillAddressList();
        dlg->m_wndAddresses.ApplySelection(CRowSelection::SINGLE, 0);
        dlg->m_wndAddresses.ApplySelection(CRowSelection::TOGGLE, 2);
        dlg->OnAddToList();
        dlg->OnOK();
        return true;
    };
    compose->OnAddress();
    ASSERT_EQ(2, doc->m_recipients.GetSize());
    EXPECT_STREQ("Carol, Jr.", ((CAddressEntry*)doc->m_recipients[1])->m_strName);
    ASSERT_EQ(2, doc->m_to.GetSize());
    EXPECT_STREQ("Ann<Ann@example.org>", doc->m_to[0]);
    EXPECT_EQ(2, compose->m_wndTo.GetCount());
    // Cancel after a removal leaves the file and the recipients.
    driver.onDialog = [](CWnd* w) {
        CAddressBookDlg* dlg = dynamic_cast<CAddressBookDlg*>(w);
        if (!dlg) return false;
        dlg->m_wndAddresses.ApplySelection(CRowSelection::SINGLE, 0);
        dlg->OnRemove();
        dlg->EndDialog(IDCANCEL);
        return true;
    };
    compose->OnAddress();
    CPtrArray book;
    EXPECT_TRUE(LoadAddressFile(path.c_str(), book));
    EXPECT_EQ(3, book.GetSize());
    DeleteEntries(book);
    EXPECT_EQ(2, doc->m_recipients.GetSize());
    // Removing recipients 1 and 3 of four leaves 0 and 2.
    doc->m_recipients.Add(new CAddressEntry("Dan", "dan@x"));
    doc->m_recipients.Add(new CAddressEntry("Eve", "eve@x"));
    compose->FillToList();
    compose->m_wndTo.SetSel(1, TRUE);
    compose->m_wndTo.SetSel(3, TRUE);
    compose->OnRemoveRecipients();
    ASSERT_EQ(2, doc->m_recipients.GetSize());
    EXPECT_STREQ("Ann", ((CAddressEntry*)doc->m_recipients[0])->m_strName);
    EXPECT_STREQ("Dan", ((CAddressEntry*)doc->m_recipients[1])->m_strName);
    ASSERT_EQ(2, doc->m_to.GetSize());
    EXPECT_STREQ("Dan<dan@x>", doc->m_to[1]);
}

TEST_F(MailWindows, DialUpOfTheFrameWithTheStandIns)
{
    // Stand-in entries: 0 "Office" dials, 1 "Home" is open already, 2 "Bad" fails.
    CMainFrame::s_strRasFolder = (Here() + "\\ras").c_str();
    ASSERT_TRUE(Open());
    DialogDriver driver;
    driver.answers = {IDYES};
    driver.onDialog = [](CWnd* w) {
        CConnectionDlg* dlg = dynamic_cast<CConnectionDlg*>(w);
        if (!dlg) return false;
        dlg->OnOK();
        return true;
    };
    // Windows 95 family, "Office": dialled with the progress dialog, then
    // the hang-up question (Yes) and the hang-up.
    CMainFrame::s_nPlatformNT = 0;
    SetMailRegValue("EntryIdx", 0);
    ASSERT_EQ(DIAL_STARTED, m_frame->ConnectDialUp());
    m_frame->GetDocument()->WaitForDialUp();
    EXPECT_EQ(RAS_STATE_CONNECTED, m_frame->m_nDialState);
    ASSERT_TRUE(m_frame->m_pDialProgress);
    // The notifier posts the state before it sends the state's text: the
    // wait may end before the text has reached the dialog.
    CString connected = DialStateText(RAS_STATE_CONNECTED, "Office");
    EXPECT_TRUE(PumpUntil([&] { return m_frame->m_pDialProgress->m_strText == connected; }))
        << (LPCSTR)m_frame->m_pDialProgress->m_strText;
    m_frame->HangUp(TRUE);
    ASSERT_EQ(1u, driver.texts.size());
    EXPECT_NE(std::string::npos, driver.texts[0].find("Office"));
    EXPECT_EQ(nullptr, m_frame->m_pDialer);
    EXPECT_EQ(RAS_STATE_DISCONNECTED, m_frame->m_nDialState);
    EXPECT_EQ(0u, m_frame->GetBusy());
    // "Home" is open: used as it is, never hung up, nothing asked.
    SetMailRegValue("EntryIdx", 1);
    EXPECT_EQ(DIAL_OPEN_95, m_frame->ConnectDialUp());
    EXPECT_EQ(nullptr, m_frame->m_pDialer);
    m_frame->HangUp(TRUE);
    EXPECT_EQ(1u, driver.texts.size());
    // NT family, "Bad": the dial dialog's error is shown and nothing is sent.
    CMainFrame::s_nPlatformNT = 1;
    SetMailRegValue("EntryIdx", 2);
    EXPECT_EQ(DIAL_CANCELLED, m_frame->ConnectDialUpNT());
    ASSERT_TRUE(PumpUntil([&] { return driver.texts.size() == 2; }));
    EXPECT_NE(std::string::npos, driver.texts[1].find("691"));
    EXPECT_EQ(nullptr, m_frame->m_pDialer);
    // Cancel in the connection dialog.
    driver.onDialog = [](CWnd* w) {
        CConnectionDlg* dlg = dynamic_cast<CConnectionDlg*>(w);
        if (!dlg) return false;
        dlg->OnCancel();
        return true;
    };
    EXPECT_EQ(DIAL_CANCELLED, m_frame->ConnectDialUpNT());
    CMainFrame::s_nPlatformNT = 0;
    EXPECT_EQ(DIAL_CANCELLED, m_frame->ConnectDialUp());
    EXPECT_EQ(nullptr, m_frame->m_pDialer);
    CMainFrame::s_nPlatformNT = -1;
    CMainFrame::s_strRasFolder.Empty();
}

// Every label of the frame shows its whole text on its one line ("Subject :"
// wrapped its colon out of sight).
TEST_F(MailWindows, LabelsHoldTheirTexts)
{
    CMainFrame* frame = Open();
    ASSERT_TRUE(frame);
    frame->SetWindowPos(nullptr, 0, 0, 1024, 740, SWP_NOZORDER | SWP_NOMOVE);
    Pump();
    int labels = 0;
    EXPECT_EQ(LabelsCutOff(frame->m_hWnd, &labels), std::vector<std::string>());
    EXPECT_GE(labels, 5);
}

// The address entry dialog shows its labels whole ("E-mail Address :" was
// wrapped out of sight).
TEST_F(MailWindows, EntryDialogLabelsHoldTheirTexts)
{
    ASSERT_TRUE(Open());
    DialogDriver driver;
    CAddressEntryDlg entry(m_frame);
    std::vector<std::string> cut = {"not shown"};
    int labels = 0;
    driver.onDialog = [&](CWnd* w) {
        if (w != &entry) return false;
        cut = LabelsCutOff(w->m_hWnd, &labels);
        entry.EndDialog(IDCANCEL);
        return true;
    };
    entry.DoModal();
    EXPECT_EQ(cut, std::vector<std::string>());
    EXPECT_EQ(labels, 3);
}
