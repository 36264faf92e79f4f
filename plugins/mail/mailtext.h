// Text routines of the mailer: Shift-JIS to ISO-2022-JP, encoded header
// words, base64, address lists and bare mail addresses. Plain functions on
// multi-byte strings; they keep no state.
#ifndef MAILTEXT_H
#define MAILTEXT_H

#include <classlib/cstring.h>
#include <classlib/arrays.h>

// Character set of the mail text, chosen by the ANSI code page.
enum MailCharsetKind {
    MAIL_CHARSET_JIS = 0,      // 932: ISO-2022-JP
    MAIL_CHARSET_BIG5 = 1,     // 950
    MAIL_CHARSET_GB2312 = 2,   // 936
    MAIL_CHARSET_KSC = 3,      // 949
    MAIL_CHARSET_LATIN1 = 4,   // any other: single-byte text, 8 bits
};
MailCharsetKind MailCharsetKindOf(UINT codePage);
// The charset name of the East Asian kinds ("ISO-2022-JP", "BIG5",
// "gb2312", "ks_c_5601_1987"); "iso-8859-1" for the others.
const char* MailCharsetName(MailCharsetKind kind);
// The charset the mail text of `codePage` is declared in, in the body and
// in encoded words: the kind's name for the East Asian pages, else the
// code page's own ("windows-1250" for Central European, and so on).
const char* MailCharsetOf(UINT codePage);
// Whether b starts a double-byte character of the code page (932, 936,
// 949, 950; no other code page has them here).
BOOL IsMailLeadByte(UINT codePage, BYTE b);

// Codes of ConvertText.
enum { MAIL_CODE_SJIS = 0, MAIL_CODE_JIS = 1 };

CString EncodeBase64(const void* bytes, int length);
// The entries in order with `separator` between them.
CString JoinList(const CStringArray& list, const char* separator);
// Each entry's name part as encoded words of `kind` (1-3) followed by its
// address part; an entry without a name part is its address alone.
CString JoinEncodedList(const CStringArray& list, const char* separator, MailCharsetKind kind,
                        UINT codePage);
// Only Shift-JIS to ISO-2022-JP is provided; other pairs give "".
CString ConvertText(const char* text, int sourceCode, int targetCode, BOOL wrap);
// Shift-JIS to ISO-2022-JP; with `wrap`, lines are broken near column 76.
CString SjisToJis(const char* text, BOOL wrap);
// The header text with its Shift-JIS runs as ISO-2022-JP encoded words,
// each at most 75 characters, folded (CR LF blank) where the next word
// does not fit on the line; `column` is where the text starts on its line.
// ASCII text passes unchanged.
CString EncodeIso2022JpHeader(const char* text, int column = 0);
// `bytes` (multi-byte text of `codePage`) as B-encoded words of `charset`,
// cut between whole characters so that no word exceeds 75 characters and
// folded (CR LF blank) where the next word does not fit the 76-column line
// that began `column` characters earlier.
CString EncodeHeaderWords(const char* bytes, const char* charset, UINT codePage, int column);
// A header value in the message's character set: unchanged when it is
// ASCII, else encoded words of the kind's charset.
CString EncodeHeaderText(const char* text, MailCharsetKind kind, UINT codePage, int column);

// The address around the last "@" (RFC 5322 atext and "."), or "".
CString ExtractAddress(const char* entry);
// The name part (before the address, a final "<" removed) and the address
// part (with a stopping "<" and ">" kept).
void SplitAddress(const char* entry, CString& name, CString& address);
// RFC 5322 atext (letters, digits and "!#$%&'*+-/=?^_`{|}~"; no ".").
BOOL IsAddressAtext(char c);
// One RFC 5322 bare address of dot-atoms: "local@domain", no blank, no
// control character, at most 254 characters.
BOOL IsValidAddrSpec(const char* address);
// Whether a typed entry is one mailbox that may go into a command or a
// header: the bare address, the address in angle brackets, or a name
// followed by the address in angle brackets, with no control character
// anywhere. `bare` gets the address.
BOOL CheckMailboxEntry(const char* entry, CString& bare);
// Appends the entry unless one of the list has the same bare address.
void AddUniqueAddress(CStringArray& list, const char* entry);
// The glossary text of `id` in the current language.
CString MailGloss(UINT id);
// A header value or SMTP argument made safe: CR, LF and TAB become blanks,
// other control characters are dropped.
CString StripControls(const char* text);

#endif
