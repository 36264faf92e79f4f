// The album's page texts: escaping of everything from the user or a
// picture, the styled headings, the navigation, and whole pages of albums
// with one, two and three index pages against reviewed golden files.
#include <gtest/gtest.h>
#include <albumwriter.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string.h>
#include <string>
#include <vector>

namespace {

// A writer whose published pictures all show at 600 x 450.
class PageWriter : public CWebAlbumWriter {
public:
    // The base class gets null for both arguments, as these tests build and write pages without a
    // window.
    PageWriter() : CWebAlbumWriter(nullptr, nullptr) {}
    // Replaces the size lookup for every cell, so the expected pages do not depend on the size of
    // a real picture.
    BOOL GetPictureInfo(WEBALBUM_CELL*, int* width, int* height) override
    {
        *width = 600;
        *height = 450;
        return TRUE;
    }
};

// Cells of a test album; a picture's cell carries a date and a comment.
struct Album {
    // One header shared by all picture cells. The cells and settings point into this object, so an
    // Album must stay where it is and outlive its writer.
    BITMAPINFOHEADER thumb = {};
    std::vector<WEBALBUM_CELL> cells;
    // Owns the dates and comments that the cells point to.
    std::vector<std::string> texts;
    WEBALBUM_SETTINGS settings = {};
    std::string title = "Holiday\r\n2004", description = "Sea & sun";

    // `layout`: one character per cell, 'p' a picture, '-' empty.
    explicit Album(const char* layout)
    {
        // The settings take plain char pointers into the two strings. A test that assigns a new
        // title must set the pointer again, because the assignment may move the string's buffer.
        settings.lpszTitle = &title[0];
        settings.lpszDescription = &description[0];
        strcpy(settings.lfTitle.lfFaceName, "Arial");
        settings.lfTitle.lfHeight = 260;
        settings.lfTitle.lfWeight = 700;
        strcpy(settings.lfDescription.lfFaceName, "Times New Roman");
        settings.lfDescription.lfHeight = 120;
        settings.lfDescription.lfItalic = 1;
        settings.crTitle = RGB(250, 1, 1);
        settings.crDescription = RGB(0, 0, 0);
        settings.nThumbWidth = 80;
        settings.nThumbHeight = 60;
        // Two by two gives four cells a page, so layouts of 4, 8 and 12 characters make one, two
        // and three index pages.
        settings.nRows = settings.nColumns = 2;
        settings.nImageWidth = settings.nImageHeight = 800;
        settings.byCaptionFlags = WEBALBUM_CAPTION_DATE | WEBALBUM_CAPTION_COMMENT;
        settings.crBackground = RGB(255, 255, 255);
        cells.resize(strlen(layout));
        // Two texts per cell are reserved up front because the cells keep pointers into these
        // strings. If push_back had to grow the vector, the strings would move and the pointers
        // already handed out would dangle.
        texts.reserve(2 * cells.size());
        for (size_t k = 0; k < cells.size(); ++k) {
            if (layout[k] != 'p')
                continue;
            cells[k].pThumbHeader = &thumb;
            // Starting at 10 keeps the day at two digits: cell 3 gets 2004/07/13.
            texts.push_back("2004/07/" + std::to_string(10 + k));
            cells[k].lpszShotDate = &texts.back()[0];
            texts.push_back("Picture " + std::to_string(k) + "\r\nsecond line");
            cells[k].lpszComment = &texts.back()[0];
            cells[k].nOrientation = 1;
        }
    }
    // Settings and cells go in first and the pages are counted last, when the writer has all it
    // counts. Tests that change the album's texts or fonts do so before calling this.
    std::unique_ptr<PageWriter> Writer()
    {
        std::unique_ptr<PageWriter> writer(new PageWriter);
        writer->SetSettings(&settings, 1);
        // By reference, because AddCell must get the address of the album's own cell. Tests later
        // pass that same address to ask for a picture's page or number.
        for (WEBALBUM_CELL& cell : cells)
            writer->AddCell(&cell);
        writer->CountPages();
        return writer;
    }
};

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps CR LF as it is on disk. A file that cannot be opened reads as an empty
    // string, so callers must check for that themselves.
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // The search resumes one character after a hit, so overlapping occurrences count too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(Pages, EscapesMarkupCharacters)
{
    // With line breaks on, CR LF becomes one <BR> and a single LF another, while a lone CR stays;
    // with them off, CR LF passes through. An entity in the input is escaped again, so text must
    // go through this once only.
    struct Case {
        const char* text;
        BOOL lineBreaks;
        const char* html;
    } cases[] = {
        {"a & b", TRUE, "a &amp; b"},
        {"<script>alert(1)</script>", TRUE, "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\" onerror='x'", TRUE, "&quot; onerror=&#39;x&#39;"},
        {"</TD>", FALSE, "&lt;/TD&gt;"},
        {"one\r\ntwo\nthree\rfour", TRUE, "one<BR>two<BR>three\rfour"},
        {"one\r\ntwo", FALSE, "one\r\ntwo"},
        {"&lt;", TRUE, "&amp;lt;"},
        {"\x83\x5c\x83\x74\x83\x67", TRUE, "\x83\x5c\x83\x74\x83\x67"},  // double-byte text as it is
        {"", TRUE, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CWebAlbumWriter::EscapeHtml(c.text, c.lineBreaks), c.html) << c.text;
    // Null counts as empty text, which lets callers pass an unset title or comment.
    EXPECT_STREQ(CWebAlbumWriter::EscapeHtml(nullptr, TRUE), "");
}

TEST(Pages, StyledTextSizesAndColours)
{
    PageWriter writer;
    // A zeroed font has no weight and no style, so the first result is a bare FONT element without
    // inner tags.
    LOGFONTA font = {};
    strcpy(font.lfFaceName, "Arial");
    font.lfHeight = 120;
    // The colour is written red, green, blue with two hex digits each, as in 1, 2, 255 giving
    // #0102FF below, although a COLORREF keeps red in its lowest byte.
    EXPECT_STREQ(writer.BuildStyledText("Hi", font, RGB(255, 0, 0)),
                 "<FONT SIZE=\"3\" COLOR=\"#FF0000\" FACE=\"Arial\" >Hi</FONT>");
    font.lfWeight = 700;
    font.lfItalic = font.lfUnderline = font.lfStrikeOut = 1;
    // The face name sits inside a quoted attribute, where a plain quote would end the value early.
    strcpy(font.lfFaceName, "A\"B");
    EXPECT_STREQ(writer.BuildStyledText("a\r\n<b>", font, RGB(1, 2, 255)),
                 "<FONT SIZE=\"3\" COLOR=\"#0102FF\" FACE=\"A&quot;B\" ><S><U><B><I>a<BR>&lt;b&gt;</I></B></U></S></FONT>");
    // The values sit on both sides of the limits, which belong to the smaller size: 90 gives 1 and
    // 91 gives 2, 120 gives 3 and 121 gives 4. Anything above 260 is 7, and a negative height
    // falls to 1.
    struct Size {
        LONG height;
        int html;
    } sizes[] = {{-5, 1}, {90, 1}, {91, 2}, {110, 2}, {120, 3}, {121, 4}, {160, 4}, {200, 5}, {260, 6}, {261, 7}};
    for (const Size& s : sizes) {
        font.lfHeight = s.height;
        EXPECT_EQ(CWebAlbumWriter::FontSizeToHtml(font), s.html) << s.height;
    }
    struct Charset {
        UINT codePage;
        const char* name;
    } charsets[] = {{1252, "windows-1252"}, {932, "SHIFT_JIS"},    {936, "gb2312"},
                    {949, "ks_c_5601_1987"}, {950, "big5"},       {1250, "windows-1250"},
                    {1251, "windows-1251"}, {1257, "windows-1257"}, {65001, "utf-8"}};
    for (const Charset& c : charsets)
        EXPECT_STREQ(CWebAlbumWriter::GetCharsetName(c.codePage), c.name) << c.codePage;
}

// A crafted title and comment show as text on every page; the only script
// is the roll-over one and the only event attributes are the buttons'.
TEST(Pages, CraftedTextStaysText)
{
    // Two pictures on a single index page, so picture 0 has a next neighbour but no previous one.
    Album album("pp--");
    std::string crafted = "<script>alert(1)</script>\" onerror=\"alert(2)</TD>";
    album.title = crafted + "\r\nsecond";
    // The longer title may have moved to a new buffer, so the pointer set by the constructor is
    // renewed.
    album.settings.lpszTitle = &album.title[0];
    album.cells[0].lpszComment = &crafted[0];
    strcpy(album.settings.lfTitle.lfFaceName, "x\"><script>");
    auto writer = album.Writer();
    std::string index = (LPCSTR)writer->BuildIndexPage(0);
    std::string image = (LPCSTR)writer->BuildImagePage(&album.cells[0]);
    EXPECT_EQ(Count(index, "<script"), 0u);  // one index page: no roll-over
    // The one script allowed is the page's own; a second would mean that the comment got through
    // as markup.
    EXPECT_EQ(Count(image, "<script"), 1u);
    EXPECT_EQ(Count(index, "onerror"), 2u);  // the heading and the TITLE line, both as text
    // The same count as for the bare word above, which shows that both occurrences are in escaped
    // form.
    EXPECT_EQ(Count(index, "&quot; onerror=&quot;alert(2)&lt;/TD&gt;"), 2u);
    EXPECT_NE(index.find("<TITLE>&lt;script&gt;alert(1)&lt;/script&gt;&quot; onerror"), std::string::npos);
    EXPECT_NE(image.find("&lt;script&gt;alert(1)&lt;/script&gt;&quot; onerror=&quot;alert(2)&lt;/TD&gt;\n<BR>"),
              std::string::npos);
    // The crafted text is both the album title and this picture's comment, so a single hit means
    // that it appears on the image page once, as the comment.
    EXPECT_EQ(Count(image, "onerror"), 1u);
    EXPECT_NE(index.find("FACE=\"x&quot;&gt;&lt;script&gt;\""), std::string::npos);
}

TEST(Pages, TitleLineAndHeading)
{
    // The TITLE line is the text up to the first CR LF. A break at the very start does not cut, so
    // that title is kept whole instead of becoming empty.
    struct Case {
        const char* title;
        const char* line;
    } cases[] = {{"Holiday\r\n2004", "Holiday"}, {"Holiday", "Holiday"}, {"\r\nHoliday", "\r\nHoliday"}, {"", ""}};
    for (const Case& c : cases) {
        Album album("p---");
        album.title = c.title;
        album.settings.lpszTitle = &album.title[0];
        auto writer = album.Writer();
        EXPECT_NE(std::string(writer->BuildIndexHead(0)).find(std::string("<TITLE>") + c.line + "</TITLE>"),
                  std::string::npos)
            << c.title;
    }
    Album album("p---");
    // A null title must still give a TITLE element, an empty one, and the description is still
    // written.
    album.settings.lpszTitle = nullptr;
    auto writer = album.Writer();
    EXPECT_NE(std::string(writer->BuildIndexHead(0)).find("<TITLE></TITLE>"), std::string::npos);
    EXPECT_NE(std::string(writer->BuildIndexBody(0)).find("<I>Sea &amp; sun</I></FONT><BR><BR>\n"),
              std::string::npos);
}

TEST(Pages, NavigationOfFirstAndLastPictures)
{
    // Neighbours are pictures, not cells: in pp-p, cell 1 leads on to cell 3 and cell 3 back to
    // cell 1, past the empty cell 2. A single picture has neither.
    struct Case {
        const char* layout;
        int cell;
        bool prevActive, nextActive;
    } cases[] = {{"p---", 0, false, false}, {"pp-p", 0, false, true}, {"pp-p", 1, true, true}, {"pp-p", 3, true, false}};
    for (const Case& c : cases) {
        Album album(c.layout);
        auto writer = album.Writer();
        std::string nav = (LPCSTR)writer->BuildImageNavigation(&album.cells[c.cell]);
        // An inactive button shows the prev3 or next3 image and has no link; an active one has the
        // link and not that image. Both signs are checked, so a button cannot be half switched.
        EXPECT_EQ(nav.find("parts/prev3.jpg") == std::string::npos, c.prevActive) << c.layout << c.cell;
        EXPECT_EQ(nav.find("parts/next3.jpg") == std::string::npos, c.nextActive) << c.layout << c.cell;
        EXPECT_EQ(nav.find(">[Prev] </A>") != std::string::npos, c.prevActive) << c.layout << c.cell;
        EXPECT_EQ(nav.find(">[Next] </A>") != std::string::npos, c.nextActive) << c.layout << c.cell;
    }
}

// Whole pages, byte for byte (CR LF on disk). The golden files were
// checked by eye, by html5lib and by tidy when they were made.
TEST(Pages, GoldenAlbums)
{
    // The image pages of "three" are those of the first picture, one from the middle and the last;
    // "two" writes index pages alone.
    struct Case {
        const char* name;
        const char* layout;
        std::vector<int> imageCells;
    } cases[] = {
        {"one", "pp-p", {0, 1, 3}},
        {"two", "pppp-p--", {}},
        {"three", "pppppp-p-p-p", {0, 7, 11}},
    };
    for (const Case& c : cases) {
        Album album(c.layout);
        if (std::string(c.name) == "two")
            album.settings.hbmBackground = (HBITMAP)1;  // only its presence is read
        auto writer = album.Writer();
        std::vector<std::string> files;
        for (int j = 0; j < writer->GetIndexPageCount(); ++j) {
            // The album's name goes in front because the albums share one output folder and would
            // otherwise overwrite each other's index pages.
            std::string file = std::string(c.name) + "_" + (LPCSTR)writer->GetIndexPageName(j);
            ASSERT_TRUE(writer->WriteIndexPage(("out\\" + file).c_str(), j));
            files.push_back(file);
        }
        for (int k : c.imageCells) {
            // Files are named by picture number, which skips empty cells, so it is not simply the
            // cell index.
            std::string file = std::string(c.name) + "_image" + std::to_string(writer->GetPictureNumber(&album.cells[k])) + ".html";
            ASSERT_TRUE(writer->WriteImagePage(("out\\" + file).c_str(), &album.cells[k]));
            files.push_back(file);
        }
        for (const std::string& file : files) {
            std::string golden = ReadFile("golden\\" + file);
            // Without this check a missing golden file and a missing output file would both read
            // as empty and compare equal.
            EXPECT_FALSE(golden.empty()) << file;
            EXPECT_EQ(ReadFile("out\\" + file), golden) << file;
        }
    }
    // A cell without a picture has no page, and that is no failure.
    Album album("p---");
    // Cell 1 is empty, so the call succeeds without creating a file, as the next check confirms.
    EXPECT_TRUE(album.Writer()->WriteImagePage("out\\none.html", &album.cells[1]));
    EXPECT_EQ(GetFileAttributesA("out\\none.html"), INVALID_FILE_ATTRIBUTES);
    // A folder that does not exist is a real failure and is reported as FALSE; the writer does not
    // create it.
    EXPECT_FALSE(album.Writer()->WriteIndexPage("no_such_folder\\index.html", 0));
}
