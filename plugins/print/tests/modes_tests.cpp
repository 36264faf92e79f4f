// The template modes: template type mapping, the setting pane's catalogue
// and commands, the material and text dialogs, the stamp ground, the
// monitor layout, the wallpaper's Apply and the calendar values.
#include <gtest/gtest.h>
#include "tmplfixture.h"
#include <imgutil.h>
#include <matdlg.h>
#include <textdlg.h>
#include <tmplmodes.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemuifrw/dialogs.h>
#include <fnputil.h>
#include <stdio.h>
#include <time.h>
#include <string>
#include <vector>

namespace {

// No opening tips: they would wait for a click.
void QuietTips()
{
    // Has to run before a frame is created, which is why the ModeFrame constructor calls it first.
    for (const char* value : {"NoOpeningMsg_Card", "NoOpeningMsg_Album", "NoOpeningMsg_Cal"})
        KemSetRegValue(HKEY_CURRENT_USER, CPrintMainFrame::GetSettingsKey(), value, (DWORD)1);
}

// A mode's frame in a test host, large enough for its panes.
template <class Frame>
struct ModeFrame {
    // Declared before the frame and destroyed after the destructor body, so the parent window
    // outlives the frame's window.
    CTestHost host;
    Frame* frame = new Frame;
    // Stays false when the window could not be created. Tests assert it before they use the
    // accessors below, and the destructor then leaves the frame's window alone.
    bool open = false;

    ModeFrame()
    {
        QuietTips();
        open = frame->CreateFnpWnd("mode", host.Wnd()->m_hWnd) != FALSE;
        if (open)
            frame->SetWindowPos(nullptr, 0, 0, 1100, 760, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ~ModeFrame()
    {
        if (open) {
            // Cleared first so that the frame closes as an unmodified document, whatever the test
            // changed.
            frame->SetModified(FALSE);
            frame->DestroyWindow();
        }
    }
    // Null if the pane is of another class. Page() behaves the same way, and Manager() passes a
    // missing page on as null.
    CTmplPrintSettingView* Settings() { return DYNAMIC_DOWNCAST(CTmplPrintSettingView, frame->GetSettingView()); }
    CTmplPrintPageWnd* Page() { return dynamic_cast<CTmplPrintPageWnd*>(frame->GetPageWnd()); }
    CTemplateObjMgr* Manager() { return Page() ? Page()->GetManager() : nullptr; }
    void Command(UINT id, UINT code = BN_CLICKED)
    {
        // Builds the message a control would send to its parent: id in the low word, notification
        // code in the high word, control handle in lParam. SendMessage returns only after the
        // handler has finished, including a modal dialog it runs, so watchers and answers for
        // dialogs have to be set up before the call.
        CWnd* control = Settings()->GetDlgItem(id);
        Settings()->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)(control ? control->m_hWnd : nullptr));
    }
};

// The names of the templates a view lists, in catalogue order.
std::vector<std::string> Listed(CTmplPrintSettingView* view)
{
    std::vector<std::string> names;
    CTemplateCatalogCtrl& catalog = view->GetCatalog();
    // Entries without a template are skipped, so the result can be shorter than the item count.
    // Only the file name is kept, which makes the comparison independent of the installation
    // folder.
    for (int i = 0; i < catalog.GetItemCount(); ++i)
        if (TEMPLATE_INFO* t = catalog.GetTemplateAt(i))
            names.push_back((const char*)CString(GetFileNamePart(t->szPath)));
    return names;
}

// Dispatches this thread's messages for a while.
void PumpFor(int milliseconds)
{
    DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 milliseconds. The queue is emptied before the clock is read again, so the wait can
    // last longer than asked.
    while (GetTickCount() - start < (DWORD)milliseconds) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Gives up the processor between polls instead of spinning.
        Sleep(10);
    }
}

}  // namespace

TEST(TemplateModes, TemplateTypesThatAreListed)
{
    const int listed[] = {11, 12, 13, 14, 15, 21, 22, 29, 30, 60};
    for (int type : listed)
        EXPECT_EQ(MapTemplateTypeCode(type), type);
    // Mostly the direct neighbours of the listed codes, such as 10 and 16 around 11 to 15, to
    // catch a range that is one too wide. 255 is the answer for an unlisted type and also maps to
    // itself.
    const int never[] = {-1, 0, 10, 16, 20, 23, 24, 28, 31, 59, 61, 101, 255};
    for (int type : never)
        EXPECT_EQ(MapTemplateTypeCode(type), 255) << type;
}

TEST(TemplateModes, PostcardAndAlbumListTheirCategories)
{
    ModeFrame<CCardMainFrame> card;
    ASSERT_TRUE(card.open);
    CTmplPrintSettingView* view = card.Settings();
    ASSERT_NE(view, nullptr);
    // Basic landscape first; the chosen template is on the page and a fresh
    // document counts as unmodified.
    EXPECT_EQ(Listed(view), std::vector<std::string>{"card1l.ktp"});
    // Asserted because the next line reads the template's path.
    ASSERT_NE(card.Page()->GetTemplate(), nullptr);
    EXPECT_STREQ(GetFileNamePart(card.Page()->GetTemplate()->szPath), "card1l.ktp");
    EXPECT_FALSE(card.Page()->IsModified());
    // "others" (entry 2), then portrait.
    CKemComboBox* combo = (CKemComboBox*)view->GetDlgItem(IDC_TMPL_COMBO);
    ASSERT_NE(combo, nullptr);
    // SetCurSel sends no notification to the parent, so the selection change has to be sent by
    // hand for the pane to react.
    combo->SetCurSel(2);
    card.Command(IDC_TMPL_COMBO, CBN_SELCHANGE);
    EXPECT_EQ(view->GetTemplateType(), 29);
    EXPECT_EQ(Listed(view), std::vector<std::string>{"card9l.ktp"});
    // The category stays at type 29 while the orientation changes, hence card9p and not a template
    // of the first category.
    card.Command(IDC_TMPL_PORTRAIT);
    EXPECT_EQ(Listed(view), std::vector<std::string>{"card9p.ktp"});
    EXPECT_STREQ(GetFileNamePart(card.Page()->GetTemplate()->szPath), "card9p.ktp");
    EXPECT_EQ(card.Page()->GetOrientation(), DMORIENT_PORTRAIT);
    // Choosing another template counts as a change, unlike the template that was set when the
    // frame opened.
    EXPECT_TRUE(card.Page()->IsModified());

    // The postcard frame stays open beside this one, so both modes can be compared at the end.
    ModeFrame<CAlbumMainFrame> album;
    ASSERT_TRUE(album.open);
    EXPECT_EQ(Listed(album.Settings()), std::vector<std::string>{"album4l.ktp"});
    // Album pictures are fitted inside their areas.
    for (INT_PTR i = 0; i < album.Settings()->GetTemplates().GetSize(); ++i)
        EXPECT_EQ(((TEMPLATE_INFO*)album.Settings()->GetTemplates()[i])->nRead, 0);
    EXPECT_TRUE(album.Page()->CanAddPages());
    EXPECT_FALSE(card.Page()->CanAddPages());
}

TEST(TemplateModes, SeveralSelectedObjectsAreRefused)
{
    ModeFrame<CCardMainFrame> card;
    ASSERT_TRUE(card.open);
    CTemplateObjMgr* manager = card.Manager();
    ASSERT_NE(manager, nullptr);
    // Counted before anything is added, because the template may bring stamps of its own.
    int stamps = manager->Count(RUNTIME_CLASS(CStampObj), FALSE);
    CStampObj* a = manager->AddStamp(Material("Stamp\\Type1\\star.kmt"), 31, 0);
    CStampObj* b = manager->AddStamp(Material("Stamp\\Type2\\heart.kmt"), 32, 0);
    LOGFONTA font = {};
    lstrcpyA(font.lfFaceName, "DejaVu Sans");
    CTextObj* t1 = manager->AddText(&font, 20, 0, "one", 0);
    CTextObj* t2 = manager->AddText(&font, 20, 0, "two", 0);
    ASSERT_TRUE(a && b && t1 && t2);
    // Two stamps and two texts are selected together, so each command finds more than one object
    // of its kind.
    for (CTemplateObj* o : {(CTemplateObj*)a, (CTemplateObj*)b, (CTemplateObj*)t1, (CTemplateObj*)t2})
        o->Select(TRUE);
    struct {
        UINT command;
        UINT message;
    } cases[] = {{IDC_TMPL_STAMP, 10060}, {IDC_TMPL_TEXT, 10061}};
    for (const auto& c : cases) {
        bool dialogShown = false;
        // Watches for the dialog that must not come. If it does come, it is cancelled, so a
        // failure shows as a failed check and not as a test that hangs in a modal loop.
        WhenDialogShows([](CWnd* w) { return dynamic_cast<CMaterialDlg*>(w) || dynamic_cast<CTextDlg*>(w); },
                        [&](CWnd* w) {
                            dialogShown = true;
                            w->PostMessage(WM_COMMAND, IDCANCEL);
                        });
        // Answers the one message box expected in this pass and records its text; a fresh object
        // for each pass keeps the count at one.
        CDialogAnswers answers({IDOK});
        card.Command(c.command);
        ASSERT_EQ(answers.Texts().size(), 1u) << c.command;
        EXPECT_NE(answers.Texts()[0].find(Glossary(c.message)), std::string::npos) << answers.Texts()[0];
        PumpFor(300);   // time for a wrongly opened dialog to show
        EXPECT_FALSE(dialogShown) << c.command;
        // Puts a watcher that matches nothing in place of the one above, whose callback refers to
        // dialogShown, a local that ends with this pass.
        WhenDialogShows([](CWnd*) { return false; }, [](CWnd*) {});
    }
    // Just the two stamps the test added itself: the refused command created none.
    EXPECT_EQ(manager->Count(RUNTIME_CLASS(CStampObj), FALSE), stamps + 2);
}

TEST(TemplateModes, TooLargeTextWithdrawnRestoresTheOldOne)
{
    ModeFrame<CCardMainFrame> card;
    ASSERT_TRUE(card.open);
    CTemplateObjMgr* manager = card.Manager();
    LOGFONTA font = {};
    lstrcpyA(font.lfFaceName, "DejaVu Sans");
    CTextObj* old = manager->AddText(&font, 12, RGB(0, 0, 250), "small", 0);
    ASSERT_NE(old, nullptr);
    // Moved away from where AddText placed it, so that a restored text at the default place would
    // not pass for one at the old place.
    old->MoveTo(old->GetTopLeft().x + 40, old->GetTopLeft().y + 30);
    POINT corner = old->GetTopLeft();
    // The text becomes 40 lines of 72 points: it cannot fit the card.
    std::string huge;
    // At 72 points, 40 lines need at least 2880 points, which is 40 inches of height.
    for (int i = 0; i < 40; ++i)
        huge += "a line of a text far too large\r\n";
    WhenDialogShows([](CWnd* w) { return dynamic_cast<CTextDlg*>(w) != nullptr; },
                    [&](CWnd* w) {
                        CTextDlg* dialog = (CTextDlg*)w;
                        CKemComboBox& size = dialog->GetSizeBox();
                        // The last entry is the largest size. As before, the notification is sent
                        // by hand because SetCurSel does not send it.
                        size.SetCurSel(size.GetCount() - 1);
                        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEXT_SIZE, CBN_SELCHANGE),
                                            (LPARAM)size.m_hWnd);
                        dialog->GetEdit()->SetWindowText(huge.c_str());
                        // Posted, not sent, so that this callback returns before the dialog starts
                        // to close.
                        dialog->PostMessage(WM_COMMAND, IDOK);
                    });
    // Cancel in the message box withdraws the new text; EditText then reports FALSE.
    CDialogAnswers answers({IDCANCEL});
    EXPECT_FALSE(card.Settings()->EditText(old));
    ASSERT_EQ(answers.Texts().size(), 1u);
    EXPECT_NE(answers.Texts()[0].find("didn't fit in the page"), std::string::npos) << answers.Texts()[0];
    // One text again: the old one, with its values, where it was.
    ASSERT_EQ(manager->Count(RUNTIME_CLASS(CTextObj), FALSE), 1);
    // Looked up again, since the edit may have put another object in the place of `old`. The
    // search from -1 covers the whole list, and the count of one asserted above guarantees a hit.
    CTextObj* back = (CTextObj*)manager->GetAt(manager->FindNext(-1, RUNTIME_CLASS(CTextObj), FALSE));
    LOGFONTA f = {};
    int size = 0;
    COLORREF colour = 0;
    CString text;
    back->GetFont(&f, &size, &colour, &text);
    EXPECT_STREQ(text, "small");
    EXPECT_EQ(size, 12);
    EXPECT_EQ(colour, RGB(0, 0, 250));
    EXPECT_EQ(back->GetTopLeft().x, corner.x);
    EXPECT_EQ(back->GetTopLeft().y, corner.y);
}

TEST(TextDialog, SizeListAndSizeChoice)
{
    std::vector<int> standard = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    struct {
        // The nearest size wins and a tie goes to the larger one: 30 is 2 away from 28 and 6 from
        // 36, so entry 12, while 23 lies midway between 22 and 24 and gives entry 10. Sizes
        // outside the list, such as 5 and 100, take the first or last entry.
        int size;
        int entry;
    } cases[] = {{23, 10}, {30, 12}, {0, 0}, {8, 0}, {72, 15}, {5, 0}, {100, 15}, {13, 5}, {15, 6}, {21, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(CTextDlg::ChooseSizeEntry(standard, c.size), c.entry) << c.size;
    // An empty list has no entry to choose, which -1 reports.
    EXPECT_EQ(CTextDlg::ChooseSizeEntry({}, 12), -1);
    // A raster face adds its size in order, once; a TrueType one brings the
    // standard list back.
    std::vector<int> sizes;
    // Merged out of order and with 10 twice, to show that the result is sorted and free of
    // duplicates.
    for (int raster : {10, 8, 12, 10})
        CTextDlg::MergeFaceSizes(sizes, TRUE, raster);
    EXPECT_EQ(sizes, (std::vector<int>{8, 10, 12}));
    // 20 is beyond the list, so its last entry, 12 points at index 2, is the nearest.
    EXPECT_EQ(CTextDlg::ChooseSizeEntry(sizes, 20), 2);
    CTextDlg::MergeFaceSizes(sizes, FALSE, 0);
    EXPECT_EQ(sizes, standard);
    struct {
        // Breaks are cut only at the end, whether written as CR LF or as a bare LF; the one inside
        // the second text stays. A text of nothing but breaks becomes empty.
        const char* text;
        const char* kept;
    } trims[] = {{"abc\r\n\r\n", "abc"}, {"a\r\nb\n", "a\r\nb"}, {"\r\n", ""}, {"x", "x"}};
    for (const auto& t : trims)
        EXPECT_STREQ(CTextDlg::TrimTrailingBreaks(t.text), t.kept);
}

namespace {
// Font enumeration callback that stores the first pure raster face in the CString passed through
// the LPARAM. The string stays as it was when there is no such face, so the caller passes an empty
// one and tests it afterwards.
int CALLBACK FindRaster(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM found)
{
    if ((type & RASTER_FONTTYPE) && !(type & TRUETYPE_FONTTYPE)) {
        *(CString*)found = lf->lfFaceName;
        // Zero ends the enumeration, so later faces do not overwrite the first hit; any other
        // value goes on.
        return 0;
    }
    return 1;
}
}  // namespace

TEST(TextDialog, NewTextDefaultsRasterSizesAndEmptyOk)
{
    CTestHost host;
    // A new text: size 20, black, the default text font; nothing typed is Cancel.
    {
        CTextDlg dialog(host.Wnd());
        ASSERT_TRUE(dialog.SetTextInfo(nullptr, 20, 0, ""));
        std::vector<int> sizes;
        CString size, colourShown;
        WhenDialogShows([](CWnd* w) { return dynamic_cast<CTextDlg*>(w) != nullptr; },
                        [&](CWnd* w) {
                            CTextDlg* d = (CTextDlg*)w;
                            // Read in here because the dialog's controls exist only while it runs.
                            sizes = d->GetSizes();
                            size = ComboText(d->GetSizeBox());
                            d->PostMessage(WM_COMMAND, IDOK);
                        });
        // OK was posted, yet the result is Cancel, because the text was empty.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // 16 is the length of the standard list, so the default face is not treated as a raster
        // one.
        EXPECT_EQ(sizes.size(), 16u);
        EXPECT_STREQ(size, "20");
    }
    // Two empty lines at the end are not kept; white shows light grey.
    {
        CTextDlg dialog(host.Wnd());
        ASSERT_TRUE(dialog.SetTextInfo(nullptr, 20, 0xFFFFFF, "postcard\r\n\r\n"));
        COLORREF shown = 0;
        WhenDialogShows([](CWnd* w) { return dynamic_cast<CTextDlg*>(w) != nullptr; },
                        [&](CWnd* w) {
                            CTextDlg* d = (CTextDlg*)w;
                            shown = d->GetEdit()->GetShownColor();
                            d->PostMessage(WM_COMMAND, IDOK);
                        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        LOGFONTA font = {};
        int points = 0;
        COLORREF colour = 0;
        CString text;
        ASSERT_TRUE(dialog.GetTextInfo(&font, &points, &colour, &text));
        EXPECT_STREQ(text, "postcard");
        // The light grey is for display only; the colour handed back is still pure white.
        EXPECT_EQ(colour, 0xFFFFFFu);
        EXPECT_EQ(shown, RGB(225, 225, 225));
        EXPECT_EQ(points, 20);
    }
    // A raster face lists its own sizes only.
    CString raster;
    HDC dc = GetDC(nullptr);
    LOGFONTA any = {};
    // With DEFAULT_CHARSET and an empty face name the enumeration covers the installed faces of
    // all character sets.
    any.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(dc, &any, (FONTENUMPROCA)FindRaster, (LPARAM)&raster, 0);
    ReleaseDC(nullptr, dc);
    // Skipping returns from the test here; the checks above have already run.
    if (raster.IsEmpty())
        GTEST_SKIP() << "no raster face installed";
    LOGFONTA face = {};
    // Copies at most LF_FACESIZE - 1 characters and always terminates the name, so a long one is
    // cut instead of overrunning the field.
    lstrcpynA(face.lfFaceName, raster, LF_FACESIZE);
    CTextDlg dialog(host.Wnd());
    ASSERT_TRUE(dialog.SetTextInfo(&face, 20, 0, "x"));
    std::vector<int> sizes;
    WhenDialogShows([](CWnd* w) { return dynamic_cast<CTextDlg*>(w) != nullptr; },
                    [&](CWnd* w) {
                        sizes = ((CTextDlg*)w)->GetSizes();
                        w->PostMessage(WM_COMMAND, IDCANCEL);
                    });
    dialog.DoModal();
    EXPECT_FALSE(sizes.empty()) << (const char*)raster;
    // Fewer than the 16 standard entries: a raster face replaces the list and does not add to it.
    EXPECT_LT(sizes.size(), 16u) << (const char*)raster;
}

namespace {
// A stamp dialog whose records the test puts in while it runs.
class CTestStampDlg : public CStampDlg {
public:
    using CStampDlg::CStampDlg;
    // Replaces the category's records by these files, the sample of each
    // named as given ("" none, a missing name an unloadable sample).
    void UseRecords(const std::vector<std::pair<CString, const char*>>& files)
    {
        // The order matters: the catalogue and the preview let go of the materials first, then the
        // records and their bitmaps are freed, so nothing on the screen refers to a record that is
        // gone.
        m_wndCatalog.DeleteAllItems(TRUE);
        m_pPreview->SetMaterial(nullptr, nullptr, nullptr, nullptr);
        m_reader.FreeAll(m_records);
        FreeBitmaps();
        for (const auto& f : files) {
            MATERIAL_INFO* record = m_reader.ReadFile(f.first, MATERIAL_ANY_TYPE);
            // A file that cannot be read is left out, so there may be fewer records than files.
            if (!record)
                continue;
            // A null name keeps the sample name read from the file, whereas "" overwrites it and
            // leaves the record without a sample.
            if (f.second)
                lstrcpynA(record->szSampleImageName, f.second, sizeof record->szSampleImageName);
            m_records.Add(record);
        }
        // The samples have to be loaded before the catalogue is filled. Records left without a
        // bitmap drop out on the way, as the counts in ItemsAndRecordsStayPaired show.
        LoadSampleBitmaps();
        FillCatalog();
    }
};
}  // namespace

TEST(MaterialDialogs, KindsCategoriesAndHelp)
{
    CTestHost host;
    struct {
        CMaterialDlg* dialog;
        // In the order of the category box, so that an index in one is an index in the other.
        std::vector<int> codes;
        DWORD help;
    } cases[] = {
        {new CBackgroundDlg(FALSE, host.Wnd()), {11, 12, 13, 19}, 1375},
        {new CBackgroundDlg(TRUE, host.Wnd()), {101, 102, 103}, 1422},
        {new CFrameDlg(host.Wnd()), {21, 22, 29}, 1374},
        {new CStampDlg(host.Wnd()), {31, 32, 39}, 1373},
    };
    for (auto& c : cases) {
        std::vector<int> codes;
        // Starts at a value no dialog can give, so a callback that never ran fails the check
        // below.
        int listed = -1;
        WhenDialogShows([](CWnd* w) { return dynamic_cast<CMaterialDlg*>(w) != nullptr; },
                        [&](CWnd* w) {
                            CMaterialDlg* d = (CMaterialDlg*)w;
                            codes = d->GetCategoryCodes();
                            listed = d->GetCategoryBox().GetCount();
                            d->PostMessage(WM_COMMAND, IDCANCEL);
                        });
        EXPECT_EQ(c.dialog->DoModal(), IDCANCEL);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(listed, (int)c.codes.size());
        EXPECT_EQ(c.dialog->GetHelpId(), c.help);
        // The dialogs are created with new in the table, and each is released after its last
        // query.
        delete c.dialog;
    }
    // An existing stamp of category 32: "Illustration" and its file chosen.
    CStampDlg stamp(host.Wnd());
    CString heart = Material("Stamp\\Type2\\heart.kmt");
    // Has to come before DoModal, which opens the dialog on this category and file.
    stamp.SetSelection(heart, 32);
    int entry = -1, hot = -1;
    WhenDialogShows([](CWnd* w) { return dynamic_cast<CMaterialDlg*>(w) != nullptr; },
                    [&](CWnd* w) {
                        CMaterialDlg* d = (CMaterialDlg*)w;
                        entry = d->GetCategoryBox().GetCurSel();
                        hot = d->GetCatalog().GetHotItem();
                        d->PostMessage(WM_COMMAND, IDOK);
                    });
    ASSERT_EQ(stamp.DoModal(), IDOK);
    // Category 32 is the second of the codes 31, 32 and 39, hence entry 1.
    EXPECT_EQ(entry, 1);
    EXPECT_EQ(hot, 0);
    CString path;
    int category = 0;
    stamp.GetSelection(&path, &category);
    EXPECT_STREQ(path, heart);
    EXPECT_EQ(category, 32);
}

TEST(MaterialDialogs, ItemsAndRecordsStayPaired)
{
    CTestHost host;
    CString star = Material("Stamp\\Type1\\star.kmt"), heart = Material("Stamp\\Type2\\heart.kmt"),
            label = Material("Stamp\\Type9\\label.kmt");
    // The first material's sample cannot be loaded, the second has none:
    // the catalogue's second item must be the last material, not the second.
    CTestStampDlg dialog(host.Wnd());
    int records = -1, items = -1;
    WhenDialogShows([](CWnd* w) { return dynamic_cast<CTestStampDlg*>(w) != nullptr; },
                    [&](CWnd* w) {
                        CTestStampDlg* d = (CTestStampDlg*)w;
                        d->UseRecords({{star, "NO_SUCH_BITMAP"}, {heart, ""}, {star, nullptr}, {label, nullptr}});
                        records = d->GetRecordCount();
                        items = d->GetCatalog().GetItemCount();
                        // Of the four records the first two drop out, which leaves star as item 0
                        // and label as item 1. If only the catalogue had skipped them, index 1
                        // would lead to heart.
                        d->GetCatalog().SetHotItem(1);
                        d->PostMessage(WM_COMMAND, IDOK);
                    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(records, 2);
    EXPECT_EQ(items, 2);
    CString path;
    dialog.GetSelection(&path, nullptr);
    EXPECT_STREQ(path, label);

    // Nothing listed: OK hands back no material, and the pane adds nothing.
    CTestStampDlg empty(host.Wnd());
    WhenDialogShows([](CWnd* w) { return dynamic_cast<CTestStampDlg*>(w) != nullptr; },
                    [&](CWnd* w) {
                        CTestStampDlg* d = (CTestStampDlg*)w;
                        d->UseRecords({{heart, ""}});
                        d->PostMessage(WM_COMMAND, IDOK);
                    });
    ASSERT_EQ(empty.DoModal(), IDOK);
    // path still holds the label from the first dialog, so an empty result proves that
    // GetSelection clears it.
    empty.GetSelection(&path, nullptr);
    EXPECT_TRUE(path.IsEmpty());
}

TEST(MaterialDialogs, OkWithoutMaterialChangesNothing)
{
    ModeFrame<CAlbumMainFrame> album;
    ASSERT_TRUE(album.open);
    CTemplateObjMgr* manager = album.Manager();
    int stamps = manager->Count(RUNTIME_CLASS(CStampObj), FALSE);
    // Kept as a pointer: the comparison at the end shows that the very same object is still the
    // background, not an equal replacement.
    CBackgroundObj* background = manager->GetBackground();
    // The dialogs end with OK while nothing is chosen in their catalogue.
    for (UINT command : {IDC_TMPL_STAMP, IDC_TMPL_BACKGROUND}) {
        WhenDialogShows([](CWnd* w) { return dynamic_cast<CMaterialDlg*>(w) != nullptr; },
                        [](CWnd* w) {
                            CMaterialDlg* d = (CMaterialDlg*)w;
                            // Takes back a choice the dialog may have made on opening, so OK finds
                            // no hot item.
                            d->GetCatalog().SetHotItem(-1);
                            d->PostMessage(WM_COMMAND, IDOK);
                        });
        album.Command(command);
    }
    EXPECT_EQ(manager->Count(RUNTIME_CLASS(CStampObj), FALSE), stamps);
    EXPECT_EQ(manager->GetBackground(), background);
}

TEST(MaterialPreviews, StampGroundShapesTheWindow)
{
    HBITMAP ground = LoadModuleBitmap("IDB_STAMP_BG", FALSE);
    ASSERT_NE(ground, nullptr);
    BITMAP info = {};
    GetObject(ground, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 180);
    EXPECT_EQ(info.bmHeight, 180);
    HRGN region = CStampPreviewWnd::RegionOfGround(ground, 0, 0);
    ASSERT_NE(region, nullptr);
    // Every pixel is inside exactly where the ground is not black.
    HDC mem = CreateCompatibleDC(nullptr);
    // GetPixel reads through a device context, so the bitmap has to be selected into one.
    HGDIOBJ old = SelectObject(mem, ground);
    int wrong = 0, inside = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 180; ++x) {
            bool black = (GetPixel(mem, x, y) & 0xFFFFFF) == 0;
            bool in = PtInRegion(region, x, y) != FALSE;
            // Black and inside must be opposites, so equality marks an error. The bools add up as
            // 0 or 1 for each of the 180 x 180 pixels.
            wrong += black == in;
            inside += in;
        }
    // Selected out again before the context is deleted, because a bitmap still held by a context
    // cannot be deleted later.
    SelectObject(mem, old);
    DeleteDC(mem);
    EXPECT_EQ(wrong, 0);
    // More than 11250 of the 32400 pixels, so that an almost black ground with an almost empty
    // region does not pass.
    EXPECT_GT(inside, 150 * 150 / 2);
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, 90, 90));
    // Moved by a border.
    HRGN moved = CStampPreviewWnd::RegionOfGround(ground, 3, 5);
    // The centre point 90, 90 shifted by the offsets 3 and 5.
    EXPECT_TRUE(PtInRegion(moved, 93, 95));
    EXPECT_EQ(CStampPreviewWnd::RegionOfGround(nullptr, 0, 0), nullptr);
    DeleteObject(region);
    DeleteObject(moved);
    DeleteObject(ground);

    // The preview window takes that shape.
    CTestHost host;
    CStampPreviewWnd preview;
    ASSERT_TRUE(preview.Create(CRect(10, 10, 190, 190), host.Wnd(), IDC_MAT_PREVIEW));
    // GetWindowRgn copies into a region that already exists, so an empty one is made first. It
    // returns ERROR if the window has no region.
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetWindowRgn(preview.m_hWnd, shape), ERROR);
    // A window region is relative to the window's own corner, so the points are the same as for
    // the ground, although the window sits at 10, 10 in its parent.
    EXPECT_FALSE(PtInRegion(shape, 0, 0));
    EXPECT_TRUE(PtInRegion(shape, 90, 90));
    EXPECT_EQ(GetPropA(preview.m_hWnd, "region") != nullptr, true);
    // Only the test's copy is deleted; the region set on the window is not the test's to free.
    DeleteObject(shape);
}

TEST(Wallpaper, MonitorLayout)
{
    struct {
        RECT client;
        // FALSE when nothing remains after a border of 15 on each side: a client 30 wide leaves 0.
        BOOL ok;
        RECT monitor;
        // At full size, in the second case, the screen is 700 x 525 at 70, 61 inside the monitor
        // picture. Scaled by 470 / 840 and truncated, this gives the 391 x 293 at 39, 34 of the
        // first case, and with the monitor's corner at 15, 26 the area starts at 54, 60.
        RECT area;
    } cases[] = {
        // s = 470 / 840: 470 x 447 centred; the screen 391 x 293 at (39, 34).
        {{0, 0, 500, 500}, TRUE, {15, 26, 485, 473}, {54, 60, 445, 353}},
        {{0, 0, 870, 830}, TRUE, {15, 15, 855, 815}, {85, 76, 785, 601}},
        {{0, 0, 30, 500}, FALSE, {}, {}},
    };
    for (const auto& c : cases) {
        RECT monitor = {}, area = {};
        ASSERT_EQ(MonitorLayout(c.client, 840, 800, &monitor, &area), c.ok);
        // For a refused client there are no rectangles to compare.
        if (!c.ok)
            continue;
        EXPECT_TRUE(EqualRect(&monitor, &c.monitor))
            << monitor.left << "," << monitor.top << "," << monitor.right << "," << monitor.bottom;
        EXPECT_TRUE(EqualRect(&area, &c.area)) << area.left << "," << area.top << "," << area.right << "," << area.bottom;
    }
    // A 4:3 screen fills the screen area; 5:4 leaves bars left and right.
    RECT area = {54, 60, 445, 353};
    RECT page;
    // The height is the tighter limit: 1024 x 293 / 768 = 390.67, which rounds to the full width
    // of 391.
    FitImageRect(area, RECT{0, 0, 1024, 768}, &page, nullptr);
    EXPECT_EQ(page.right - page.left, 391);
    FitImageRect(area, RECT{0, 0, 1280, 1024}, &page, nullptr);
    EXPECT_EQ(page.top, area.top);
    EXPECT_EQ(page.bottom, area.bottom);
    EXPECT_GT(page.left, area.left + 10);
    // 1280 x 293 / 1024 is about 366, which leaves 25 pixels for two bars. An odd rest cannot be
    // halved evenly, hence the tolerance of 1.
    EXPECT_NEAR(page.left - area.left, area.right - page.right, 1);
}

TEST(Calendar, RegistryRoundTripAndBadValues)
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    // A key of its own below the program's, so the test does not touch the stored calendar
    // settings.
    key += "\\CalendarTest";
    // Removes what an interrupted earlier run may have left; if the key is not there, the call
    // fails without effect.
    RegDeleteKeyA(HKEY_CURRENT_USER, key);
    // Nothing stored: the defaults, no dates.
    CCalSettingInfo defaults, read;
    // Filled with a language and a date first, so that the checks below prove that loading
    // overwrites the record and does not merely leave it alone.
    read.m_nLanguage = 1;
    read.SetDateColor(COleDateTime(2004, 3, 7, 0, 0, 0), 1);
    // A missing key counts as success with defaults, not as a failure.
    ASSERT_TRUE(LoadCalendarSettings(key, &read));
    EXPECT_EQ(read.m_nLanguage, defaults.m_nLanguage);
    EXPECT_EQ(read.m_crSunday, CALENDAR_SUNDAY_RED);
    EXPECT_EQ(read.GetDateCount(), 0);

    CCalSettingInfo info;
    info.m_nLanguage = 1;
    info.m_nMonthStyle = 0;
    lstrcpyA(info.m_szFaceName, "DejaVu Serif");
    info.m_nWeight = FW_BOLD;
    info.m_bItalic = 1;
    info.m_crSunday = RGB(1, 2, 3);
    info.m_crSaturday = RGB(4, 5, 6);
    info.m_crWeekday = RGB(7, 8, 9);
    info.SetDateColor(COleDateTime(2004, 3, 7, 0, 0, 0), RGB(1, 1, 250));
    info.SetDateColor(COleDateTime(2026, 12, 31, 0, 0, 0), RGB(0, 200, 0));
    ASSERT_TRUE(SaveCalendarSettings(key, &info));
    CCalSettingInfo back;
    ASSERT_TRUE(LoadCalendarSettings(key, &back));
    EXPECT_EQ(back.m_nLanguage, 1);
    EXPECT_EQ(back.m_nMonthStyle, 0);
    EXPECT_STREQ(back.m_szFaceName, "DejaVu Serif");
    EXPECT_EQ(back.m_nWeight, FW_BOLD);
    EXPECT_EQ(back.m_bItalic, 1);
    EXPECT_EQ(back.m_crSaturday, RGB(4, 5, 6));
    ASSERT_EQ(back.GetDateCount(), 2);
    EXPECT_EQ(back.GetDateColor(COleDateTime(2004, 3, 7, 0, 0, 0)), RGB(1, 1, 250));
    EXPECT_EQ(back.GetDateColor(COleDateTime(2026, 12, 31, 0, 0, 0)), RGB(0, 200, 0));
    CString text;
    // The entries are numbered from 0000 in four digits, so 0001 is the second date saved, the one
    // in 2026.
    ASSERT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, key, "Cal_SelDateDate_0001", text));
    COleDateTime parsed;
    ASSERT_TRUE(ParseCalendarDate(text, &parsed));
    EXPECT_EQ(parsed.GetYear(), 2026);

    // Garbled and huge values: a wrong date is dropped, a huge count is
    // bounded by the four-digit entry numbers, a huge text is no date.
    KemSetRegValue(HKEY_CURRENT_USER, key, "Cal_SelDateDate_0000", "not a date");
    // The last entry that four digits can name. It is reached only if the count covers it.
    KemSetRegValue(HKEY_CURRENT_USER, key, "Cal_SelDateDate_9999", "12/24/2030");
    KemSetRegValue(HKEY_CURRENT_USER, key, "Cal_SelDateColor_9999", (DWORD)RGB(9, 9, 9));
    std::string long_text(100000, '7');
    KemSetRegValue(HKEY_CURRENT_USER, key, "Cal_SelDateDate_0002", long_text.c_str());
    KemSetRegValue(HKEY_CURRENT_USER, key, "Cal_SelDateColor_0002", (DWORD)5);
    struct {
        DWORD count;
        int dates;
    } counts[] = {{3, 1}, {10000, 2}, {0xFFFFFFFF, 0}, {4000000000u, 0}, {2000000000u, 2}};
    // Entries 0001 and 9999 are the valid ones. A count of 3 reads 0000 to 0002 and finds one
    // date; 10000 finds both, with the gap between them skipped, and 2000000000 does the same once
    // it is bounded. 0xFFFFFFFF and 4000000000 are negative as signed 32-bit numbers and give
    // none.
    for (const auto& c : counts) {
        KemSetRegValue(HKEY_CURRENT_USER, key, "Cal_SelDateCount", c.count);
        CCalSettingInfo garbled;
        ASSERT_TRUE(LoadCalendarSettings(key, &garbled));
        EXPECT_EQ(garbled.GetDateCount(), c.dates) << c.count;
    }
    // One basic value missing: all eight take their defaults, the dates stay.
    HKEY handle = nullptr;
    // Opened with the right to set values, which deleting a value needs.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_SET_VALUE, &handle), ERROR_SUCCESS);
    RegDeleteValueA(handle, "Cal_FontWeight");
    RegCloseKey(handle);
    // Back to a sensible count after the loop above: 0000 is still garbled, so of two entries one
    // date is left.
    KemSetRegValue(HKEY_CURRENT_USER, key, "Cal_SelDateCount", (DWORD)2);
    CCalSettingInfo reset;
    ASSERT_TRUE(LoadCalendarSettings(key, &reset));
    EXPECT_EQ(reset.m_nLanguage, defaults.m_nLanguage);
    EXPECT_EQ(reset.m_crSaturday, defaults.m_crSaturday);
    EXPECT_STREQ(reset.m_szFaceName, defaults.m_szFaceName);
    EXPECT_EQ(reset.GetDateCount(), 1);
    RegDeleteKeyA(HKEY_CURRENT_USER, key);
}

TEST(Calendar, DialogStoresOnlyColoursOfTheirOwn)
{
    CTestHost host;
    CCalSettingInfo info;
    CCalSettingDlg dialog(host.Wnd());
    // The dialog opens on March 2004, the month of the dates used below.
    dialog.SetSettings(&info, 2004, 3);
    const COLORREF blue = RGB(1, 1, 250);
    int afterSunday = -1, afterBlue = -1;
    COLORREF shownForSunday = 0;
    WhenDialogShows([](CWnd* w) { return dynamic_cast<CCalSettingDlg*>(w) != nullptr; },
                    [&](CWnd* w) {
                        CCalSettingDlg* d = (CCalSettingDlg*)w;
                        d->GetMonthCal().SetCurSel(2004, 3, 7);   // a Sunday
                        // The test calls the dialog's update and choice functions itself, so it
                        // does not depend on mouse or control notifications.
                        d->UpdateDateColor();
                        CKemColorCtrl& date = d->GetColorCtrl(3);
                        // The date has no colour of its own yet, so the control shows the colour
                        // that applies to a Sunday.
                        shownForSunday = date.GetColor(date.GetCurSel());
                        // Selects the entry with the given colour and runs the handler. If no
                        // entry has it, the selection stays as it was and the handler runs on
                        // that.
                        auto choose = [&](COLORREF c) {
                            for (int i = 0; i < date.GetCount(); ++i)
                                if (date.GetColor(i) == c)
                                    date.SetCurSel(i);
                            d->OnDateColorChosen();
                        };
                        // Choosing the colour the day has anyway stores no entry, so the count
                        // stays 0; blue differs from it and makes one.
                        choose(d->GetBasicColor(COleDateTime(2004, 3, 7, 0, 0, 0)));
                        afterSunday = d->GetWorking().GetDateCount();
                        choose(blue);
                        afterBlue = d->GetWorking().GetDateCount();
                        d->PostMessage(WM_COMMAND, IDOK);
                    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shownForSunday, CALENDAR_SUNDAY_RED);
    EXPECT_EQ(afterSunday, 0);
    EXPECT_EQ(afterBlue, 1);
    CCalSettingInfo result;
    ASSERT_TRUE(dialog.GetSettings(&result));
    EXPECT_EQ(result.GetDateColor(COleDateTime(2004, 3, 7, 0, 0, 0)), blue);
    EXPECT_EQ(info.GetDateCount(), 0);   // the caller's record untouched
}

TEST(Wallpaper, ApplyWritesTheScreenBitmapAndSetsIt)
{
    ModeFrame<CWallpaperMainFrame> wall;
    ASSERT_TRUE(wall.open);
    CWallpaperPageWnd* page = dynamic_cast<CWallpaperPageWnd*>(wall.Page());
    ASSERT_NE(page, nullptr);
    CString path = page->GetWallpaperPath();
    ASSERT_FALSE(path.IsEmpty());
    // Removed so that a file found later must come from a Print of this test.
    DeleteFileA(path);
    // An empty page: the message, nothing written.
    {
        CDialogAnswers answers({IDOK});
        // Print refuses before it reaches the file, so the path must still not exist.
        EXPECT_FALSE(page->Print());
        ASSERT_EQ(answers.Texts().size(), 1u);
        EXPECT_NE(answers.Texts()[0].find(Glossary(10000)), std::string::npos);
        EXPECT_EQ(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES);
    }
    LOGFONTA font = {};
    lstrcpyA(font.lfFaceName, "DejaVu Sans");
    ASSERT_NE(wall.Manager()->AddText(&font, 24, RGB(250, 250, 0), "wallpaper", 0), nullptr);
    // Set explicitly, so that the cleared flag after Print is the work of Print.
    page->SetModified(TRUE);
    // The second round writes over the file of the first, which is by then the current wallpaper.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(page->Print()) << round;
        EXPECT_FALSE(page->IsModified());
        FILE* f = fopen(path, "rb");
        ASSERT_NE(f, nullptr);
        BITMAPFILEHEADER fh = {};
        BITMAPINFOHEADER ih = {};
        ASSERT_EQ(fread(&fh, sizeof fh, 1, f), 1u);
        ASSERT_EQ(fread(&ih, sizeof ih, 1, f), 1u);
        fclose(f);
        // The letters BM read as a little-endian word.
        EXPECT_EQ(fh.bfType, 0x4D42);
        EXPECT_EQ(ih.biBitCount, 24);
        EXPECT_EQ(ih.biWidth, GetSystemMetrics(SM_CXSCREEN));
        // A bitmap stored from the top down has a negative height.
        EXPECT_EQ(abs(ih.biHeight), GetSystemMetrics(SM_CYSCREEN));
        CString set;
        // Windows keeps the path of the current wallpaper in this value.
        KemGetRegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", set);
        EXPECT_STREQ(set, path);
    }
    // A window too small to show the monitor applies the same.
    wall.frame->SetWindowPos(nullptr, 0, 0, 120, 90, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    // The file of the earlier rounds has to go, or its presence would say nothing about this
    // Print.
    DeleteFileA(path);
    EXPECT_TRUE(page->Print());
    EXPECT_NE(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES);
    wall.frame->SetWindowPos(nullptr, 0, 0, 1100, 760, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    // A picture alone, for the composition check: its copy and the screen's
    // size in the output folder.
    CTextObj* text = (CTextObj*)wall.Manager()->GetAt(wall.Manager()->FindNext(-1, RUNTIME_CLASS(CTextObj), FALSE));
    // The text is removed so that the picture alone makes up the bitmap.
    ASSERT_TRUE(wall.Manager()->Remove(text));
    ASSERT_GE(page->AddImage(Fixture("upright.png"), 0, 0), 0);
    ASSERT_TRUE(page->Print());
    // FALSE lets the copy replace one from an earlier run.
    ASSERT_TRUE(CopyFileA(path, "out\\wallpaper.bmp", FALSE));
    FILE* f = fopen("out\\wallpaper.txt", "w");
    ASSERT_NE(f, nullptr);
    fprintf(f, "screen %d %d\npicture upright.png\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    fclose(f);
}

namespace {
// A wallpaper page whose file goes where the test says.
class CPlacedWallpaper : public CWallpaperPageWnd {
public:
    CPlacedWallpaper() : CWallpaperPageWnd(FALSE) {}
    // Takes the place of the path the page would work out itself, so a test can steer where Print
    // writes. It is empty until set.
    CString GetWallpaperPath() override { return m_strPath; }
    CString m_strPath;
};
}  // namespace

TEST(Wallpaper, AFileThatCannotBeWrittenSaysSo)
{
    // Declared outside the block below, because the record is freed through this list after the
    // page that uses it is gone.
    CTemplateList list;
    TEMPLATE_INFO* info = ReadShippedTemplate(list, "Wallpaper\\wall1.ktp");
    ASSERT_NE(info, nullptr);
    {
        CTestHost host;
        CPlacedWallpaper page;
        ASSERT_TRUE(host.Place(&page, 500, 500));
        RECT screen;
        ASSERT_TRUE(page.GetScreenRect(&screen));
        // The screen posing as a printer: no offset, and a printable area equal to the whole page.
        PRINTERCAPS caps = {screen.right, screen.bottom, 0, 0, screen.right, screen.bottom, 100, 100, 0x3B9F, 1, 0};
        page.SetPrinterCaps(&caps, &caps);
        ASSERT_TRUE(page.SetTemplate(info));
        LOGFONTA font = {};
        lstrcpyA(font.lfFaceName, "DejaVu Sans");
        // Without an object on the page Print would stop at the message for an empty page and
        // never try the file.
        ASSERT_NE(page.GetManager()->AddText(&font, 24, 0, "wall", 0), nullptr);
        char folder[MAX_PATH];
        GetFullPathNameA("out", MAX_PATH, folder, nullptr);
        // The setting before any attempt; it must be the same after each failure.
        CString before;
        KemGetRegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", before);
        // No data folder, a drive that is not there, a folder in the file's place.
        for (const char* path : {"", "Q:\\no such folder\\wall.bmp", (const char*)folder}) {
            page.m_strPath = path;
            CDialogAnswers answers({IDOK});
            EXPECT_FALSE(page.Print()) << path;
            ASSERT_EQ(answers.Texts().size(), 1u) << path;
            EXPECT_NE(answers.Texts()[0].find(Glossary(10099)), std::string::npos) << answers.Texts()[0];
            CString after;
            KemGetRegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", after);
            EXPECT_STREQ(after, before) << path;
        }
        // Destroyed while its parent window in host and its template record still exist.
        page.DestroyWindow();
    }
    list.FreeRecord(info);
}

// Prints of the template modes on the PDF queue, listed in
// out/modes_prints.txt for check_modes_prints.py.
class ModesPrints : public ::testing::Test {
protected:
    static constexpr const char* kList = "out\\modes_prints.txt";
    static constexpr const char* kAreas = "out\\modes_areas.txt";
    void SetUp() override
    {
        // Static because each test gets a fresh fixture object: the flag has to last from one test
        // to the next, so that the lists are started once in a run.
        static bool started = false;
        JoinPrintQueue(kList, "out\\modes_prints_since.txt", &started, kAreas);
    }
};

// March 2004 with the 10th in blue.
TEST_F(ModesPrints, CalendarWithABlueDate)
{
    TemplateJob job(kList);
    ASSERT_TRUE(job.page.Use("Calendar\\01Month\\Portrait\\month1p.ktp"));
    CCalSettingInfo info;
    info.SetDateColor(COleDateTime(2004, 3, 10, 0, 0, 0), RGB(1, 1, 250));
    // Holds a pointer to info, which therefore has to live until the print is done.
    CALENDAR_PAGE_SETTINGS settings = {2004, 3, &info};
    ASSERT_TRUE(job.page.wnd.SetModeSettings(&settings));
    job.AddPicture("upright.png", 0);
    ASSERT_TRUE(job.Print("calblue"));
}

// A portrait picture in a landscape area: the postcard fills the area, the
// album (its templates read with the fit flag) fits the picture inside it.
TEST_F(ModesPrints, AlbumFitsWherePostcardFills)
{
    struct {
        const char* name;
        const char* templ;
        // The value for the record's nRead; -1 leaves what the template file gave.
        int read;
    } cases[] = {{"cardfill", "Postcard\\Type1\\Landscape\\card1l.ktp", -1},
                 {"albumfit", "Album\\Landscape\\album4l.ktp", 0}};
    for (const auto& c : cases) {
        TemplateJob job(kList);
        TEMPLATE_INFO* t = ReadShippedTemplate(job.page.list, c.templ);
        ASSERT_NE(t, nullptr) << c.templ;
        // Goes into the page's own collection, so unlike in the wallpaper test the record is not
        // freed here.
        job.page.templates.push_back(t);
        // Has to be changed before SetTemplate puts the record on the page.
        if (c.read >= 0)
            t->nRead = c.read;
        job.page.wnd.SetOrientation(DMORIENT_LANDSCAPE);
        ASSERT_TRUE(job.page.wnd.SetTemplate(t));
        job.AddPicture("tall_px.jpg", 0);
        CPhotoAreaObj* areas = job.page.wnd.GetManager()->GetPhotoAreaObj();
        ASSERT_NE(areas, nullptr);
        RECT target = {};
        // Area 0 in printer dots, taken with the page's own print scale and offset, so that it can
        // be compared with the printed result.
        ASSERT_TRUE(areas->GetAreaDeviceRect(0, job.page.wnd.GetPrintScale(), job.page.wnd.GetPrintOffset(),
                                             job.page.wnd.GetPrinterPrintableRect(), &target, nullptr));
        ASSERT_TRUE(job.Print(c.name));
        // Opened for appending, so the line of the second pass follows that of the first.
        FILE* f = fopen(kAreas, "a");
        ASSERT_NE(f, nullptr);
        RECT printable = job.page.wnd.GetPrinterPrintableRect();
        // One line per print: its name, then left, top, right and bottom of the picture area, then
        // the same four of the printable area.
        fprintf(f, "%s %ld %ld %ld %ld %ld %ld %ld %ld\n", c.name, target.left, target.top, target.right,
                target.bottom, printable.left, printable.top, printable.right, printable.bottom);
        fclose(f);
    }
}
