// The rules of the mail windows without the windows: rotation and menu
// states, the From combo, recipients, the address book file, the row
// selection of the address lists, CSV sheets and the send options.
#ifndef MAILMODEL_H
#define MAILMODEL_H

#include <windows.h>
#include <string>
#include <vector>
#include <classlib/cstring.h>
#include <classlib/arrays.h>
#include <classlib/object.h>

// ---- Rotation -------------------------------------------------------------

// Commands of the Rotate menu.
enum { MAIL_ID_ROTATE_CW = 101, MAIL_ID_ROTATE_CCW = 102, MAIL_ID_ROTATE_180 = 103 };
// The Exif orientation after turning a picture of orientation `from` by
// the command; FALSE for a mirrored or unknown orientation (the pixels are
// turned instead).
BOOL NextOrientation(UINT command, int from, int* to);
// 90 (clockwise), 270 (counter-clockwise) or 180; 0 for another command.
int RotationDegrees(UINT command);

// ---- Tool menu state --------------------------------------------------------

struct MailMenuInput {
    BOOL busy;            // a busy bit of the frame is set
    BOOL notified;        // the picker sent a focus or selection notification
    BOOL killFocus;       // that notification says the picker lost the focus
    int selected;         // the picker's selected items (with a notification)
    BOOL notifierFocused; // the notifying control has the keyboard focus
    BOOL picture;         // GetEditability: one picture selected that can be written back
    BOOL editable;        // GetEditability: one picture or plain movie selected
};
// Greyed flags of the four top-level menus: Properties, Rotate, Edit, Help.
// Properties keeps `properties` (its state before) unless a notification
// comes.
struct MailMenuState {
    BOOL properties, rotate, edit, help;
};
MailMenuState ComputeMenuState(const MailMenuInput& in, BOOL propertiesBefore);

// ---- Accounts ---------------------------------------------------------------

// The From combo's selection for the stored "AccountIdx": -1 when it names
// no account.
int AccountComboSelection(DWORD stored, int accounts);
// An account's address as the combo shows it: its first 255 characters.
CString AccountComboText(const char* address);
// The selected account after the sender dialog's OK: `origins[i]` is the
// index in the old list of the new list's account i (-1 for a new one).
// The same account keeps being the sender; -1 when it was removed.
int RemapAccountIndex(int selected, const std::vector<int>& origins);

// ---- Address book -----------------------------------------------------------

class CAddressEntry : public CObject {
public:
    CAddressEntry() {}
    CAddressEntry(const char* name, const char* address) : m_strName(name), m_strAddress(address) {}
    CString m_strName;
    CString m_strAddress;
};

// "%s<%s>" of name and address: a recipient's line in the To lists.
CString RecipientText(const CAddressEntry& entry);

// Address.dat: a 32-bit little-endian count, then per entry the name and
// the address as counted texts. Loading appends the entries; it stops at a
// count or length that does not fit in the rest of the file (the entries
// before it stay) and then answers FALSE. Saving goes through a temporary
// file and a rename.
BOOL LoadAddressFile(const char* path, CPtrArray& entries);
BOOL SaveAddressFile(const char* path, const CPtrArray& entries);
void DeleteEntries(CPtrArray& entries);

// Deletes the entries at the given indices (any order, any number) from
// the array; the rest keep their order.
void RemoveEntriesAt(CPtrArray& entries, std::vector<int> indices);

// The row selection of an address list: one flag per row, an anchor for
// Shift and the number of selected rows.
class CRowSelection {
public:
    enum Gesture { SINGLE, TOGGLE, RANGE };
    void SetRowCount(int rows);
    void DeleteRow(int row);
    void Apply(Gesture gesture, int row);
    void Clear();
    void ResetAnchor() { m_anchor = -1; }
    BOOL IsSelected(int row) const { return row >= 0 && row < (int)m_flags.size() && m_flags[row]; }
    int Count() const { return m_count; }
    int Anchor() const { return m_anchor; }
    int Rows() const { return (int)m_flags.size(); }
    // The selected rows in ascending order.
    std::vector<int> Selected() const;

private:
    std::vector<WORD> m_flags;
    int m_anchor = -1;
    int m_count = 0;
    void Recount();
};

// ---- CSV ----------------------------------------------------------------------

// "A" to "Z", then "AA" to "YZ" (676 labels); "" past them.
CString ColumnLabel(int k);
enum { CSV_MAX_COLUMNS = 676 };
// The separator by the first line: a quote followed by ',' or ';' first,
// else ',' when the line has a comma, ';' when it has a semicolon; 0 none.
char DetectSeparator(const char* text, size_t length);
// One field of an RFC 4180 record from `*p` (not past `end`, the end of
// the text); `*p` moves past its separator, or past the record's line
// break for its last field (`*last` set). A quoted field ends at its
// closing quote (a doubled quote inside is one quote; separators and line
// breaks inside belong to it; text after the closing quote up to the
// separator joins it). Without its closing quote the field is read
// unquoted, its opening quote kept.
CString SplitCsvField(const char*& p, const char* end, char separator, BOOL* last);
typedef std::vector<std::vector<CString>> CsvRows;
// Records end at LF, CR LF or a lone CR outside quotes; empty lines give
// no row; NUL bytes are left out. Returns the sheet's width, the widest row's field count
// (at most CSV_MAX_COLUMNS); 0 and no rows without a separator.
int ParseCsv(const char* text, size_t length, CsvRows& rows);
// A CSV file's bytes as text of `codePage`: a file with the UTF-8
// byte-order mark, or one that is valid UTF-8 and not plain ASCII, is
// converted from UTF-8 (the mark dropped); a character the code page
// lacks becomes "?" and is listed in `missing` (code points, each once).
// 1 when the text was converted, 0 when it is taken as it is.
int CsvTextToAnsi(std::string& text, UINT codePage, std::vector<unsigned int>& missing);
// The column of the first field holding "@" (rows in order, fields in
// order), 0 when none.
int FindAddressColumn(const CsvRows& rows, int columns);

// ---- Send options ---------------------------------------------------------------

struct MailOptionValues {
    DWORD chkMsgSize = 0, edtMsgSize = 1000, chkResize = 0, edtSizeW = 800, edtSizeH = 800, chkConvert = 0,
          cboConvert = 1, chkDialup = 1;
};
// 100..1000, values compared as unsigned (a "negative" value gives 1000).
int ClampOptionSize(DWORD value);
// The number in an edit's text (digits only; empty or none gives 100), clamped.
int ClampOptionText(const char* text);
// The values as read: flags other than 0 or 1 read as 0, sizes clamped,
// a quality index of 3 or more reads as 0.
MailOptionValues ClampOptionValues(const MailOptionValues& raw);

#endif
