// Photo print in its frame on the PDF queue: the layout catalogue and its
// kept choice, the settings pane, pictures turned when added, and prints
// that check_prints.py reads back.
#include <gtest/gtest.h>
#include "testmode.h"
#include <photomode.h>
#include <prnsetdlg.h>
#include <kemlwapi.h>
#include <fnputil.h>
#include <stdio.h>

namespace {

// A Photo page window that prints a job mark in its footer.
class CMarkedPhotoPageWnd : public CPhotoPageWnd {
public:
    BOOL PrintPageContents(CDC* dc, int page, const RECT& printable) override
    {
        BOOL ok = CPhotoPageWnd::PrintPageContents(dc, page, printable);
        if (!m_mark.empty()) {
            HEADERFOOTER none = {}, footer = {};
            footer.bEnable = 1;
            footer.nKind[0] = HF_TEXT;
            CopyHeaderText(footer.szText[0], m_mark.c_str());
            HEADERFOOTER *oldHeader = m_pHeader, *oldFooter = m_pFooter;
            m_pHeader = &none;
            m_pFooter = &footer;
            DrawHeaderFooter(dc, printable, 20, page);
            m_pHeader = oldHeader;
            m_pFooter = oldFooter;
        }
        return ok;
    }
    std::string m_mark;
};

class CMarkedPhotoOperationView : public CPhotoOperationView {
public:
    CPrintPageWnd* CreatePageWnd() override
    {
        CMarkedPhotoPageWnd* page = new CMarkedPhotoPageWnd;
        page->Create(CRect(0, 0, 100, 100), this, 190);
        return page;
    }
};

class CMarkedPhotoChildFrame : public CPhotoChildFrame {
    DECLARE_DYNCREATE(CMarkedPhotoChildFrame)
protected:
    COperationView* NewOperationView() override { return new CMarkedPhotoOperationView; }
};
IMPLEMENT_DYNCREATE(CMarkedPhotoChildFrame, CPhotoChildFrame)

class CTestPhotoFrame : public CPhotoMainFrame {
public:
    CRuntimeClass* GetChildFrameClass() override { return RUNTIME_CLASS(CMarkedPhotoChildFrame); }
    void ShowPrintError(int code) override { m_errors.push_back(code); }
    std::vector<int> m_errors;
};

// An open Photo print frame and its parts.
struct PhotoFrame {
    CTestHost host;
    CTestPhotoFrame* frame = new CTestPhotoFrame;
    CPhotoSettingView* settings = nullptr;
    CMarkedPhotoPageWnd* page = nullptr;
    bool open = false;

    PhotoFrame()
    {
        open = frame->CreateFnpWnd("photo", host.Wnd()->m_hWnd) != FALSE;
        if (!open)
            return;
        // Room for the page beside the thumbnails and the settings.
        frame->SetWindowPos(nullptr, 0, 0, 1000, 720, SWP_NOZORDER | SWP_NOACTIVATE);
        settings = DYNAMIC_DOWNCAST(CPhotoSettingView, frame->GetSettingView());
        page = dynamic_cast<CMarkedPhotoPageWnd*>(frame->GetPageWnd());
    }
    ~PhotoFrame()
    {
        if (open)
            frame->DestroyWindow();
    }
    void Close()
    {
        frame->DestroyWindow();
        open = false;
    }
    void Command(UINT id, UINT code)
    {
        CWnd* control = settings->GetDlgItem(id);
        settings->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)(control ? control->m_hWnd : nullptr));
    }
    void ChoosePaper(int kind)
    {
        static_cast<CKemComboBox*>(settings->GetDlgItem(IDC_PHOTO_PAPER))->SetCurSel(kind);
        Command(IDC_PHOTO_PAPER, CBN_SELCHANGE);
    }
    void ChooseLayout(int item) { settings->GetCatalog()->ChooseItem(item); }
    void Check(UINT id, bool on)
    {
        settings->GetDlgItem(id)->SendMessage(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED);
        Command(id, BN_CLICKED);
    }
    bool IsChecked(UINT id) { return settings->GetDlgItem(id)->SendMessage(BM_GETCHECK) == BST_CHECKED; }
    bool IsEnabled(UINT id) { return settings->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    int Add(const char* name)
    {
        CStringList list;
        list.AddTail(Fixture(name));
        int before = page->GetImageCount();
        page->AddFiles(list, -1, -1);
        return page->GetImageCount() > before ? page->GetImageCount() - 1 : -1;
    }
};

void KeepChoice(DWORD type, DWORD index)
{
    KemSetRegValue(HKEY_CURRENT_USER, CPrintMainFrame::GetSettingsKey(), PHOTO_REG_LAYOUTTYPE, type);
    KemSetRegValue(HKEY_CURRENT_USER, CPrintMainFrame::GetSettingsKey(), PHOTO_REG_LAYOUTINDEX, index);
}

DWORD KeptValue(const char* name)
{
    DWORD value = 0xDEAD;
    KemGetRegValue(HKEY_CURRENT_USER, CPrintMainFrame::GetSettingsKey(), name, &value);
    return value;
}

int Width(const RECT& r)
{
    return r.right - r.left;
}
int Height(const RECT& r)
{
    return r.bottom - r.top;
}

}  // namespace

// The catalogue shows the chosen paper's layouts; choosing one lays the
// page out in its orientation; the choice is kept, and a kept index beyond
// its table means the first layout.
TEST(PhotoMode, LayoutChoiceAndItsRegistryValues)
{
    if (!HasPrintQueue())
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    KeepChoice(0, 9);
    {
        PhotoFrame photo;
        ASSERT_TRUE(photo.open);
        ASSERT_NE(photo.settings, nullptr);
        ASSERT_NE(photo.page, nullptr);
        CPhotoLayoutCatalog* catalog = photo.settings->GetCatalog();
        EXPECT_EQ(catalog->GetItemCount(), 7);
        EXPECT_EQ(catalog->GetSelectedItem(), 0);
        EXPECT_EQ(photo.page->GetLayout(), photo.settings->GetStandardLayouts()[0]);
        EXPECT_EQ(photo.page->GetOrientation(), DMORIENT_LANDSCAPE);
        EXPECT_EQ(photo.page->GetCellsPerPage(), 1);
        EXPECT_EQ(photo.page->GetPrinterCells().size(), 1u);

        // 2 x 3 portrait.
        photo.ChooseLayout(4);
        EXPECT_EQ(photo.page->GetOrientation(), DMORIENT_PORTRAIT);
        EXPECT_EQ(photo.page->GetCellsPerPage(), 6);
        EXPECT_EQ(photo.page->GetPreviewCells().size(), 6u);

        // Pre-cut paper: no chosen size; the sheet of 16 small cells takes
        // the date away, another sheet gives it back.
        photo.Check(IDC_PHOTO_SIZE, true);
        photo.Check(IDC_PHOTO_DATE, true);
        EXPECT_TRUE(photo.settings->GetSettings().bSize);
        photo.ChoosePaper(1);
        EXPECT_EQ(catalog->GetItemCount(), 4);
        EXPECT_FALSE(photo.IsChecked(IDC_PHOTO_SIZE));
        EXPECT_FALSE(photo.IsEnabled(IDC_PHOTO_SIZE));
        EXPECT_FALSE(photo.settings->GetSettings().bSize);
        EXPECT_TRUE(photo.page->GetLayout()->bPrecut);
        photo.ChooseLayout(3);
        EXPECT_EQ(photo.page->GetCellsPerPage(), 16);
        EXPECT_FALSE(photo.IsChecked(IDC_PHOTO_DATE));
        EXPECT_FALSE(photo.IsEnabled(IDC_PHOTO_DATE));
        EXPECT_FALSE(photo.settings->GetSettings().bPrintDate);
        photo.ChooseLayout(2);
        EXPECT_TRUE(photo.IsEnabled(IDC_PHOTO_DATE));
        photo.Close();
    }
    EXPECT_EQ(KeptValue(PHOTO_REG_LAYOUTTYPE), 1u);
    EXPECT_EQ(KeptValue(PHOTO_REG_LAYOUTINDEX), 2u);
    {
        PhotoFrame photo;
        ASSERT_TRUE(photo.open);
        EXPECT_TRUE(photo.settings->IsPrecut());
        EXPECT_EQ(photo.settings->GetCatalog()->GetSelectedItem(), 2);
        EXPECT_EQ(photo.page->GetLayout(), photo.settings->GetPrecutLayouts()[2]);
    }
    // Values from elsewhere that lie outside their lists.
    KeepChoice(7, 0xFFFFFFFF);
    {
        PhotoFrame photo;
        ASSERT_TRUE(photo.open);
        EXPECT_FALSE(photo.settings->IsPrecut());
        EXPECT_EQ(photo.settings->GetCatalog()->GetSelectedItem(), 0);
    }
}

// Portraits are turned when added, landscapes are not; the size edits
// follow the first box; a chosen size shrinks the boxes, centred.
TEST(PhotoMode, PicturesTurnAndSizesFollowTheBox)
{
    if (!HasPrintQueue())
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    KeepChoice(0, 3);  // 2 x 2 landscape
    PhotoFrame photo;
    ASSERT_TRUE(photo.open);
    struct Case {
        const char* name;
        int rotation;
    } cases[] = {{"card.jpg", 0}, {"tall_6.jpg", 90}, {"tall_px.jpg", 90}, {"dot.jpg", 0}};
    for (const Case& c : cases) {
        int image = photo.Add(c.name);
        ASSERT_GE(image, 0) << c.name;
        EXPECT_EQ(photo.page->GetImage(image)->nRotation, c.rotation) << c.name;
    }
    // A file claiming 108 megapixels that it does not hold is refused with
    // a message or comes in as what could be decoded; the others stay.
    {
        CDialogAnswers answers({IDOK, IDOK});
        int image = photo.Add("lying.jpg");
        EXPECT_EQ(answers.Texts().size(), image < 0 ? 1u : 0u);
        EXPECT_EQ(photo.page->GetImageCount(), image < 0 ? 4 : 5);
        if (image >= 0)
            photo.page->RemoveImage(image, TRUE);
    }
    const PRINTERCAPS* caps = photo.page->GetCurrentCaps();
    ASSERT_NE(caps, nullptr);
    ASSERT_EQ(photo.page->GetPrinterCells().size(), 4u);
    RECT first = photo.page->GetPrinterCells()[0];
    // Without "Size" the edits show the first box in millimetres, as the
    // preview measures it (within two of its pixels).
    double slack = 2 / photo.page->GetScale() * 25.4 / caps->nDpiX;
    CSizeSpinEdit* width = static_cast<CSizeSpinEdit*>(photo.settings->GetDlgItem(IDC_PHOTO_WIDTH));
    CSizeSpinEdit* height = static_cast<CSizeSpinEdit*>(photo.settings->GetDlgItem(IDC_PHOTO_HEIGHT));
    EXPECT_NEAR(width->GetValue(), Width(first) * 25.4 / caps->nDpiX, slack);
    EXPECT_NEAR(height->GetValue(), Height(first) * 25.4 / caps->nDpiY, slack);
    EXPECT_FALSE(width->IsWindowEnabled());

    // 50 x 50 mm: aspect off first, then each edit on its own.
    photo.Check(IDC_PHOTO_SIZE, true);
    EXPECT_TRUE(width->IsWindowEnabled());
    photo.Check(IDC_PHOTO_ASPECT, false);
    width->SetValue(50);
    height->SetValue(50);
    PumpUntil([&] { return photo.settings->GetSettings().dHeight == 50.0; });
    EXPECT_EQ(photo.settings->GetSettings().dWidth, 50.0);
    RECT box = photo.page->GetPrinterCells()[0];
    EXPECT_EQ(Width(box), MmToDots(50, caps->nDpiX));
    EXPECT_EQ(Height(box), MmToDots(50, caps->nDpiY));
    // Centred where the full box was, give or take the gap equalising.
    EXPECT_NEAR((box.left + box.right) / 2.0, (first.left + first.right) / 2.0, Width(first) / 2.0);

    // With the aspect kept, a new width carries the height along.
    photo.Check(IDC_PHOTO_ASPECT, true);
    width->SetValue(40);
    PumpUntil([&] { return photo.settings->GetSettings().dWidth == 40.0; });
    EXPECT_DOUBLE_EQ(photo.settings->GetSettings().dHeight, 40.0);

    // The Remove button on the strip under the page removes the chosen
    // cell's picture (its click reaches the view through the strip).
    photo.page->SelectCell(0, TRUE);
    CWnd* remove = photo.frame->GetOperationView()->GetDescendantWindow(IDC_OP_REMOVE);
    ASSERT_NE(remove, nullptr);
    int before = photo.page->GetImageCount();
    remove->GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OP_REMOVE, BN_CLICKED), (LPARAM)remove->m_hWnd);
    EXPECT_EQ(photo.page->GetImageCount(), before - 1);

    // Fit to Frame reaches the page window's fill flag.
    photo.Check(IDC_PHOTO_FIT, true);
    EXPECT_TRUE(photo.page->GetFillCells());
    photo.Check(IDC_PHOTO_FIT, false);
    EXPECT_FALSE(photo.page->GetFillCells());
}

// The thumbnail pane's Add button brings its selected pictures to the page
// (its click reaches the view through the strip it sits on).
TEST(PhotoMode, ThumbnailAddReachesThePage)
{
    if (!HasPrintQueue())
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    CreateDirectoryA("out", nullptr);
    CreateDirectoryA("out\\thumbs", nullptr);
    ASSERT_TRUE(CopyFileA(Fixture("card.jpg"), "out\\thumbs\\card.jpg", FALSE));
    char folder[MAX_PATH];
    GetFullPathNameA("out\\thumbs", MAX_PATH, folder, nullptr);
    PhotoFrame photo;
    ASSERT_TRUE(photo.open);
    CThumbnailView* thumbs = photo.frame->GetThumbnailView();
    ASSERT_NE(thumbs, nullptr);
    thumbs->SetFolder(folder);
    CKemThumbnailCatalogCtrl* catalog = thumbs->GetCatalog();
    ASSERT_TRUE(PumpUntil([&] { return catalog->GetItemCount() == 1; }));
    catalog->SetItemSingleSelect(0);
    CWnd* add = thumbs->GetDescendantWindow(IDC_THUMB_ADD);
    ASSERT_NE(add, nullptr);
    add->GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_THUMB_ADD, BN_CLICKED), (LPARAM)add->m_hWnd);
    EXPECT_EQ(photo.page->GetImageCount(), 1);
}

// Prints on the PDF queue: a 1 x 1 of the test card, and a 2 x 2 of
// camera pictures at 50 x 50 mm with their dates; check_prints.py measures
// them. Pictures without a usable date or with a long comment print too.
TEST(PhotoMode, PrintsToThePdfQueue)
{
    if (!HasPrintQueue())
        GTEST_SKIP() << "no PDF print queue (the test command adds it)";
    ASSERT_TRUE(WaitForDefaultPrinter());
    {
        KeepChoice(0, 0);
        PhotoFrame photo;
        ASSERT_TRUE(photo.open);
        photo.page->m_mark = JobMark("photo-1x1");
        ASSERT_GE(photo.Add("card.jpg"), 0);
        ASSERT_TRUE(photo.frame->Print());
        EXPECT_TRUE(photo.frame->m_errors.empty());
        ListJob("photo-1x1", 1);
    }
    {
        KeepChoice(0, 3);
        PhotoFrame photo;
        ASSERT_TRUE(photo.open);
        photo.page->m_mark = JobMark("photo-2x2");
        for (const char* name : {"card.jpg", "tall_6.jpg", "tall_px.jpg", "card.jpg", "nodate.jpg", "comment.jpg"})
            ASSERT_GE(photo.Add(name), 0) << name;
        EXPECT_EQ(photo.page->GetPageCount(), 2);
        photo.Check(IDC_PHOTO_SIZE, true);
        photo.Check(IDC_PHOTO_ASPECT, false);
        static_cast<CSizeSpinEdit*>(photo.settings->GetDlgItem(IDC_PHOTO_WIDTH))->SetValue(50);
        static_cast<CSizeSpinEdit*>(photo.settings->GetDlgItem(IDC_PHOTO_HEIGHT))->SetValue(50);
        photo.Check(IDC_PHOTO_DATE, true);
        ASSERT_TRUE(PumpUntil([&] { return photo.settings->GetSettings().dHeight == 50.0; }));
        ASSERT_TRUE(photo.frame->Print());
        EXPECT_TRUE(photo.frame->m_errors.empty());
        ListJob("photo-2x2", 2);
        // The dates as the page must show them, for the check.
        FILE* f = fopen("out\\photo_dates.txt", "w");
        ASSERT_NE(f, nullptr);
        for (const char* when : {"2004:07:21 09:15:30", "2004:07:22 10:00:00", "2004:07:23 11:30:00"}) {
            COleDateTime value = ParseExifDate(when);
            fprintf(f, "%s\n", (const char*)FormatDateTime(&value, TRUE));
        }
        fclose(f);
    }
}
