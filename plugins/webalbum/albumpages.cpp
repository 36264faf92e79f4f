// The text of the album's pages: HTML 3.2 with a small roll-over script for
// the navigation buttons. Everything that comes from the user or from a
// picture goes through EscapeHtml, so that it shows as typed and can never
// become markup.
#include "albumwriter.h"
#include "albumlayout.h"

#include <fnputil.h>
#include <plghub1.h>

#include <stdio.h>
#include <string.h>

namespace {

const char kDoctype[] = "<!DOCTYPE  HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n\n";
// Shown at the ends of a sequence in place of a button. Picture 3 of the set is not one of those
// the script loads, and it has no link.
const char kInactivePrev[] = "<img src=\"parts/prev3.jpg\" ALT=\"Prev\" width=\"37\" height=\"37\" border=\"0\">";
const char kInactiveNext[] = "<img src=\"parts/next3.jpg\" ALT=\"Next\" width=\"37\" height=\"37\" border=\"0\">";

// One navigation button: an anchor whose image swaps on mouse over, out and
// down.
CString Button(const char* target, const char* imageName, const char* objectName, const char* alt, int width)
{
    CString text;
    // The object name finds the image in the document, while the image name picks the script's
    // variables: 3 on mouse over, 1 on mouse out, 2 on mouse down. BuildRolloverScript must have
    // defined them in the head of the same page.
    text.Format("<a href=\"%s\" onMouseOver=\"document.%s.src=%s3.src;return true\" "
                "onMouseOut=\"document.%s.src=%s1.src;return true\" "
                "onMouseDown=\"document.%s.src=%s2.src;return true\">\n\t\t\t\t\t\t\t\t\t"
                "<img src=\"parts/%s0.jpg\" ALT=\"%s\" NAME=\"%s\" width=\"%d\" height=\"37\" border=\"0\"></a>",
                target, objectName, imageName, objectName, imageName, objectName, imageName, imageName, alt,
                objectName, width);
    return text;
}

CString HomeButton() { return Button("./index.html", "home", "Home", "Home", 37); }
CString BrowseButton(const char* target) { return Button(target, "browse", "Browse", "Browse", 41); }
CString PrevButton(const char* target) { return Button(target, "prev", "Arrow1", "Prev", 37); }
CString NextButton(const char* target) { return Button(target, "next", "Arrow2", "Next", 37); }

// The format has to hold exactly one integer field.
CString Numbered(const char* format, int number)
{
    CString text;
    text.Format(format, number);
    return text;
}

}  // namespace

// Reads the input once, so the & of an entity it has written is not escaped again. It works byte
// by byte: in the double-byte code pages 932, 936, 949 and 950 a second byte is 0x40 or higher,
// above all five escaped characters. NULL gives an empty text.
CString CWebAlbumWriter::EscapeHtml(const char* text, BOOL lineBreaks)
{
    CString out;
    if (!text)
        return out;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Written as a number because HTML 3.2 has no named entity for the apostrophe.
        case '\'': out += "&#39;"; break;
        case '\r':
            // The pair gives one break, so the line feed is skipped; a carriage return standing
            // alone is copied as it is.
            if (lineBreaks && p[1] == '\n') {
                out += "<BR>";
                ++p;
            } else {
                out += *p;
            }
            break;
        case '\n':
            if (lineBreaks)
                out += "<BR>";
            else
                out += *p;
            break;
        default: out += *p; break;
        }
    }
    return out;
}

// COLORREF keeps red in its lowest byte while HTML writes red first, so the parts are taken out
// one by one: RGB(250, 1, 1) gives "#FA0101".
CString CWebAlbumWriter::ColorToHtml(COLORREF color)
{
    CString text;
    text.Format("#%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

CString CWebAlbumWriter::GetCharsetName(UINT codePage)
{
    // The same names as the mail's: each code page labelled as what it is.
    return GetCodePageCharset(codePage);
}

// The dialog's levels 1 to 7 are also the range of the FONT tag's SIZE, so a height of 260 is
// written as 6.
int CWebAlbumWriter::FontSizeToHtml(const LOGFONTA& font)
{
    return GetSizeLevel(font.lfHeight);
}

// Each cell counts as its thumbnail box and a third. A box of 120 x 90 in a 3 x 3 grid gives 160 *
// 3 = 480 by 120 * 3 = 360.
void CWebAlbumWriter::GetGridSize(int* width, int* height) const
{
    *width = (m_settings.nThumbWidth + m_settings.nThumbWidth / 3) * m_settings.nColumns;
    *height = (m_settings.nThumbHeight + m_settings.nThumbHeight / 3) * m_settings.nRows;
}

// Relative to the album folder and with forward slashes, as these paths go straight into the
// pages.
CString CWebAlbumWriter::GetPicturePath(int number) { return Numbered("image/image%d.jpg", number); }
CString CWebAlbumWriter::GetThumbnailPath(int number) { return Numbered("thumbnail/thumbnail%d.jpg", number); }

// Pages count from 0 but file names from 1, and the first has no number: page 1 is "index2.html".
CString CWebAlbumWriter::GetIndexPageName(int page) const
{
    return page == 0 ? CString("index.html") : Numbered("index%d.html", page + 1);
}

// The texts go into the page as ANSI bytes without conversion, so the charset named is that of the
// system's code page.
CString CWebAlbumWriter::BuildMeta()
{
    CString text;
    text.Format("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=%s\">\n", (LPCSTR)GetCharsetName(GetACP()));
    text += "<META HTTP-EQUIV=\"Content-Script-Type\" CONTENT=\"text/javascript\">\n";
    text += "<META NAME=\"Generator\" CONTENT=\"Lumetra Duvuzo\">\n";
    return text;
}

// TITLE takes plain text only, so line breaks are not turned into tags here.
CString CWebAlbumWriter::BuildTitle(const char* text)
{
    CString title;
    title.Format("<TITLE>%s</TITLE>\n\n", (LPCSTR)EscapeHtml(text, FALSE));
    return title;
}

CString CWebAlbumWriter::BuildRolloverScript(int buttons)
{
    // Names and widths have to agree with what the button helpers pass to Button, or the swapped
    // images would be missing or have another size.
    static const struct {
        int flag;
        const char* name;
        int width;
    } kinds[] = {{WEBALBUM_BUTTON_HOME, "home", 37},
                 {WEBALBUM_BUTTON_BROWSE, "browse", 41},
                 {WEBALBUM_BUTTON_PREV, "prev", 37},
                 {WEBALBUM_BUTTON_NEXT, "next", 37}};
    CString blocks;
    for (const auto& kind : kinds) {
        if (!(buttons & kind.flag))
            continue;
        CString block;
        for (int i = 1; i <= 3; ++i) {
            block.Format("\t\t%s%d=new Image(%d,37);\n", kind.name, i, kind.width);
            blocks += block;
        }
        for (int i = 1; i <= 3; ++i) {
            // Variables count from 1 and files from 0: home1 loads parts/home0.jpg and home3 loads
            // parts/home2.jpg.
            block.Format("\t\t%s%d.src=\"parts/%s%d.jpg\";\n", kind.name, i, kind.name, i - 1);
            blocks += block;
        }
    }
    CString script;
    // The HTML comment hides the script from browsers that don't know the tag, and the // keeps
    // its closing mark from being read as script.
    script.Format("<script language=\"javascript\">\n    <!--\n\t    %s\n\t//-->\n</script>\n", (LPCSTR)blocks);
    return script;
}

CString CWebAlbumWriter::BuildIndexHead(int page)
{
    CString head = BuildMeta();
    // A single index page gets no navigation table and so needs no script. The flags follow the
    // same tests as BuildIndexNavigation, so each active button finds its variables.
    if (m_nIndexPages > 1) {
        int buttons = 0;
        if (page > 0)
            buttons |= WEBALBUM_BUTTON_PREV;
        if (page < m_nIndexPages - 1)
            buttons |= WEBALBUM_BUTTON_NEXT;
        head += BuildRolloverScript(buttons);
    }
    // The first line of the title; the whole title when it has no line
    // break or starts with one.
    CString title(m_settings.lpszTitle ? m_settings.lpszTitle : "");
    int end = title.Find("\r\n");
    if (end > 0)
        title = title.Left(end);
    head += BuildTitle(title);
    CString text;
    text.Format("<HEAD>\n\n%s</HEAD>\n\n", (LPCSTR)head);
    return text;
}

// Loads all four buttons even for the first and last picture, where one is inactive, so the head
// is the same on each picture page.
CString CWebAlbumWriter::BuildImageHead()
{
    CString head = BuildMeta();
    head += BuildRolloverScript(WEBALBUM_BUTTON_HOME | WEBALBUM_BUTTON_BROWSE | WEBALBUM_BUTTON_PREV |
                                WEBALBUM_BUTTON_NEXT);
    head += BuildTitle("Lumetra HTML ALBUM");
    CString text;
    text.Format("<HEAD>\n\n%s</HEAD>\n\n", (LPCSTR)head);
    return text;
}

// A background bitmap wins over the colour. The page only names the file, which has to be in the
// parts folder. Both results end with a space, as they are put directly into the BODY tag.
CString CWebAlbumWriter::BuildBodyAttributes()
{
    if (m_settings.hbmBackground)
        return "BACKGROUND=\"parts/background.jpg\" ";
    CString text;
    text.Format("BGCOLOR=\"%s\" ", (LPCSTR)ColorToHtml(m_settings.crBackground));
    return text;
}

// The text is escaped before the first tag is put round it, since escaping later would show the
// tags themselves. The wrapping goes outwards from italic to FONT. Texts are passed to Format as
// arguments, so a percent sign in a title stays as typed. A NULL text leaves an empty FONT
// element.
CString CWebAlbumWriter::BuildStyledText(const char* text, const LOGFONTA& font, COLORREF color)
{
    CString inner = EscapeHtml(text, TRUE), wrapped;
    if (font.lfItalic) {
        wrapped.Format("<I>%s</I>", (LPCSTR)inner);
        inner = wrapped;
    }
    // The limit of GetTextStyle, above 400. The weight 0 that Init gives the title is therefore
    // not bold.
    if (font.lfWeight > FW_NORMAL) {
        wrapped.Format("<B>%s</B>", (LPCSTR)inner);
        inner = wrapped;
    }
    if (font.lfUnderline) {
        wrapped.Format("<U>%s</U>", (LPCSTR)inner);
        inner = wrapped;
    }
    if (font.lfStrikeOut) {
        wrapped.Format("<S>%s</S>", (LPCSTR)inner);
        inner = wrapped;
    }
    char face[LF_FACESIZE + 1];
    // A face name can fill the whole array without a terminator, so one is added in the extra
    // byte.
    memcpy(face, font.lfFaceName, LF_FACESIZE);
    face[LF_FACESIZE] = 0;
    CString styled;
    styled.Format("<FONT SIZE=\"%d\" COLOR=\"%s\" FACE=\"%s\" >%s</FONT>", FontSizeToHtml(font),
                  (LPCSTR)ColorToHtml(color), (LPCSTR)EscapeHtml(face, FALSE), (LPCSTR)inner);
    return styled;
}

// Both parts are inserted as they are, because `text` may be markup such as an IMG tag. Anything
// typed by the user has to be escaped by the caller.
CString CWebAlbumWriter::BuildLink(const char* text, const char* target)
{
    CString link;
    link.Format("<A HREF=\"%s\">%s</A>", target, text);
    return link;
}

// Takes the height before the width, although the tag has them the other way round. The path
// "thumbnail/thumbnail3.jpg" gives the ALT text "thumbnail3".
CString CWebAlbumWriter::BuildImg(const char* path, int height, int width)
{
    // The file name without folder and extension.
    CString alt(path);
    int slash = alt.ReverseFind('/');
    if (slash >= 0)
        alt = alt.Mid(slash + 1);
    int dot = alt.ReverseFind('.');
    if (dot >= 0)
        alt = alt.Left(dot);
    CString img;
    img.Format("<IMG BORDER=0 SRC=\"%s\" ALT=\"%s\" WIDTH=%d HEIGHT=%d HSPACE=1 VSPACE=1>", path, (LPCSTR)alt, width,
               height);
    return img;
}

// Both callers test the date for NULL first. It is parsed again so that it shows in
// FormatDateTime's form and not as stored; a text that gives no valid date becomes empty.
CString CWebAlbumWriter::BuildShotDate(WEBALBUM_CELL* cell)
{
    COleDateTime date = ParseExifDateTime(cell->lpszShotDate);
    if (date.GetStatus() != COleDateTime::valid)
        return CString();
    return EscapeHtml(FormatDateTime(&date, TRUE), FALSE);
}

// A missing or empty cell still gives a TD of full size, so the later cells of the row keep their
// columns. With a box of 120 x 90 the thumbnail is written as 132 x 99 in a cell of 180 x 135.
CString CWebAlbumWriter::BuildIndexCell(WEBALBUM_CELL* cell)
{
    CString content;
    if (cell && cell->pThumbHeader) {
        int n = GetPictureNumber(cell);
        // The size the thumbnail file has (the box and its white margin),
        // so that browsers show it unscaled.
        CString thumb = BuildImg(GetThumbnailPath(n), m_settings.nThumbHeight + m_settings.nThumbHeight / 10,
                                 m_settings.nThumbWidth + m_settings.nThumbWidth / 10);
        // The inner table of one cell draws the grey ground behind the thumbnail.
        content.Format("<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0><TR><TD BGCOLOR=\"#828282\">%s</TD></TR></TABLE>",
                       (LPCSTR)BuildLink(thumb, Numbered("image%d.html", n)));
        content += Numbered("[ %d ]", n);
        if (cell->lpszShotDate && (m_settings.byCaptionFlags & WEBALBUM_CAPTION_DATE)) {
            content += "<BR>";
            content += BuildShotDate(cell);
        }
    }
    CString text;
    text.Format("<TD ALIGN=CENTER VALIGN=TOP WIDTH=%d HEIGHT=%d>\n%s</TD>\n",
                m_settings.nThumbWidth + m_settings.nThumbWidth / 2,
                m_settings.nThumbHeight + m_settings.nThumbHeight / 2, (LPCSTR)content);
    return text;
}

CString CWebAlbumWriter::BuildIndexGrid(int page)
{
    int perPage = m_settings.nRows * m_settings.nColumns;
    CString rows, row;
    for (int r = 0; r < m_settings.nRows; ++r) {
        CString cells;
        for (int c = 0; c < m_settings.nColumns; ++c) {
            // With 3 x 3 cells, row 1 and column 2 of page 1 give 9 + 3 + 2 = 14. A place beyond
            // the end of the list is passed on as NULL and drawn empty.
            size_t k = (size_t)page * perPage + (size_t)r * m_settings.nColumns + c;
            cells += BuildIndexCell(k < m_cells.size() ? m_cells[k] : NULL);
        }
        row.Format("<TR>\n%s</TR>\n\n", (LPCSTR)cells);
        rows += row;
    }
    int width, height;
    GetGridSize(&width, &height);
    // BuildIndexNavigation makes its table as wide as this, so the grid of a page has to be built
    // before its navigation.
    m_nGridWidth = width;
    CString table;
    table.Format("<TABLE WIDTH=%d HEIGHT=%d>\n\n%s</TABLE>\n\n", width, height, (LPCSTR)rows);
    return table;
}

CString CWebAlbumWriter::BuildIndexNavigation(int page)
{
    // The first page has nothing before it and the last nothing after it; there the image without
    // a link keeps the table's shape.
    CString prev = page == 0 ? CString(kInactivePrev) : PrevButton(GetIndexPageName(page - 1));
    CString next = page < m_nIndexPages - 1 ? NextButton(GetIndexPageName(page + 1)) : CString(kInactiveNext);
    CString text;
    text.Format("<TABLE WIDTH=%d>\n\t<TR>\n\t<TD WIDTH=30>\n\t%s\n\t</TD>\n\t<TD ALIGN=CENTER>\n\t[page%d]\n\t</TD>\n"
                "\t<TD WIDTH=30 ALIGN=RIGHT>\n\t%s\n\t</TD>\n\t</TR>\n</TABLE>\n",
                m_nGridWidth, (LPCSTR)prev, page + 1, (LPCSTR)next);
    text += "\npage:";
    for (int i = 0; i < m_nIndexPages; ++i) {
        CString label = Numbered("[%d]", i + 1);
        // The page being shown is listed as plain text, the others as links.
        text += i == page ? label : BuildLink(label, GetIndexPageName(i));
    }
    return text;
}

CString CWebAlbumWriter::BuildIndexBody(int page)
{
    // A cleared title or description is NULL and still leaves its line breaks, so the grid follows
    // in the same way.
    CString content = BuildStyledText(m_settings.lpszTitle, m_settings.lfTitle, m_settings.crTitle);
    content += "<BR>\n";
    content += BuildStyledText(m_settings.lpszDescription, m_settings.lfDescription, m_settings.crDescription);
    content += "<BR><BR>\n";
    content += BuildIndexGrid(page);
    if (m_nIndexPages > 1)
        content += BuildIndexNavigation(page);
    CString body;
    body.Format("<BODY %s>\n\n<CENTER>\n%s</CENTER>\n\n</BODY>\n\n", (LPCSTR)BuildBodyAttributes(), (LPCSTR)content);
    return body;
}

CString CWebAlbumWriter::BuildImageNavigation(WEBALBUM_CELL* cell)
{
    int t = GetPictureNumber(cell);
    CString captions;
    captions.Format("<B>[%d/%d]</B>\n<BR><BR>", t, m_nPictures);
    if (cell->lpszShotDate && (m_settings.byCaptionFlags & WEBALBUM_CAPTION_DATE)) {
        captions += "<B>" + BuildShotDate(cell) + "</B>";
        captions += "\n<BR>";
    }
    // An empty comment is skipped together with its break, so it leaves no blank line.
    if (cell->lpszComment && *cell->lpszComment && (m_settings.byCaptionFlags & WEBALBUM_CAPTION_COMMENT)) {
        captions += EscapeHtml(cell->lpszComment, TRUE);
        captions += "\n<BR>";
    }
    // The index page follows from the place in the list, which counts empty cells too, and not
    // from the picture number. Index 14 with 9 cells per page is on page 1, "index2.html". A cell
    // that isn't in the list keeps -1, which divides to 0 and leads to the first page.
    int index = -1;
    for (size_t k = 0; k < m_cells.size(); ++k)
        if (m_cells[k] == cell)
            index = (int)k;
    CString indexPage = GetIndexPageName(index / (m_settings.nRows * m_settings.nColumns));
    // Built for the first and last picture as well; the tests on `t` keep a target without a page
    // from being used.
    CString prevTarget = Numbered("image%d.html", t - 1), nextTarget = Numbered("image%d.html", t + 1);
    CString prev = t <= 1 ? CString(kInactivePrev) : PrevButton(prevTarget);
    CString next = t < m_nPictures ? NextButton(nextTarget) : CString(kInactiveNext);
    CString text;
    text.Format("<TABLE WIDTH=%d>\n\t<TR>\n\t<TD NOWRAP VALIGN=BOTTOM>\n\t%s\n\t%s\n\t</TD>\n\t<TD ALIGN=CENTER>\n\t%s\t</TD>\n"
                "\t<TD NOWRAP ALIGN=RIGHT VALIGN=BOTTOM>\n\t%s\n\t%s\n\t</TD>\n\t</TR>\n</TABLE>\n",
                m_settings.nImageWidth, (LPCSTR)HomeButton(), (LPCSTR)BrowseButton(indexPage), (LPCSTR)captions,
                (LPCSTR)prev, (LPCSTR)next);
    // The same targets as the buttons, as text links. At either end the label stays but has no
    // link.
    text += BuildLink("[Home] ", "index.html");
    text += BuildLink("[Browse] ", indexPage);
    text += t <= 1 ? CString("[Prev] ") : BuildLink("[Prev] ", prevTarget);
    text += t >= m_nPictures ? CString("[Next] ") : BuildLink("[Next] ", nextTarget);
    return text;
}

CString CWebAlbumWriter::BuildImageBody(WEBALBUM_CELL* cell)
{
    int width = 0, height = 0;
    GetPictureInfo(cell, &width, &height);
    CString td, tr, table;
    // The frame's size comes from the settings and not from the picture, which is centred in it:
    // an image size of 800 x 800 gives a cell of 805 x 805.
    td.Format("<TD ALIGN=CENTER VALIGN=middle WIDTH=%d HEIGHT=%d>\n%s</TD>\n", m_settings.nImageWidth + 5,
              m_settings.nImageHeight + 5, (LPCSTR)BuildImg(GetPicturePath(GetPictureNumber(cell)), height, width));
    tr.Format("<TR>\n%s</TR>\n\n", (LPCSTR)td);
    table.Format("<TABLE BORDER CELLSPACING=0 CELLPADDING=0 BORDERCOLOR=\"#828282\" WIDTH=%d HEIGHT=%d>%s</TABLE>",
                 m_settings.nImageWidth, m_settings.nImageHeight, (LPCSTR)tr);
    CString content = table + "<BR>\n" + BuildImageNavigation(cell);
    CString body;
    body.Format("<BODY %s>\n\n<CENTER>\n%s</CENTER>\n\n</BODY>\n\n", (LPCSTR)BuildBodyAttributes(), (LPCSTR)content);
    return body;
}

CString CWebAlbumWriter::BuildIndexPage(int page)
{
    CString head = BuildIndexHead(page), body = BuildIndexBody(page);
    return CString(kDoctype) + "<HTML>\n" + head + body + "</HTML>\n";
}

CString CWebAlbumWriter::BuildImagePage(WEBALBUM_CELL* cell)
{
    CString head = BuildImageHead(), body = BuildImageBody(cell);
    return CString(kDoctype) + "<HTML>\n" + head + body + "</HTML>\n";
}

namespace {

// The page with CR LF line ends; FALSE when the file can't be made or
// written whole.
BOOL WritePageFile(const char* path, const CString& page)
{
    // Works on a copy, since the page is built with bare line feeds and the argument is const.
    CString text(page);
    text.Replace("\n", "\r\n");
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD written = 0;
    // WriteFile can succeed with fewer bytes than asked for, so the count is compared too.
    BOOL ok = WriteFile(file, (LPCSTR)text, (DWORD)text.GetLength(), &written, NULL) &&
              written == (DWORD)text.GetLength();
    // Read at once, because CloseHandle and DeleteFileA can replace the thread's last error.
    DWORD error = GetLastError();
    if (!CloseHandle(file))
        ok = FALSE;
    if (!ok) {
        // No half-written page is left behind. The saved error is set again for the caller, with
        // ERROR_WRITE_FAULT standing in where none was recorded, as can happen after a short
        // write.
        DeleteFileA(path);
        SetLastError(error ? error : ERROR_WRITE_FAULT);
    }
    return ok;
}

}  // namespace

BOOL CWebAlbumWriter::WriteIndexPage(const char* path, int page)
{
    return WritePageFile(path, BuildIndexPage(page));
}

BOOL CWebAlbumWriter::WriteImagePage(const char* path, WEBALBUM_CELL* cell)
{
    // An empty cell has no page of its own, which counts as success, so a caller can go through
    // all cells and stop only at a real error.
    if (!cell || !cell->pThumbHeader)
        return TRUE;
    return WritePageFile(path, BuildImagePage(cell));
}
