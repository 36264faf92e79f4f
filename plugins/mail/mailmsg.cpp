// The message text, the MIME builder, the account file and the splitter.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <new>
#include <atomic>
#include <wincrypt.h>
#include <classlib/exceptions.h>
#include <kemgloss.h>
#include "mailmsg.h"

namespace {

BOOL HasHighBytes(const char* text)
{
    // Reads the bytes as unsigned, because a signed char would turn 0x80 and above negative and
    // the test would miss them. EncodeDisplayName and AppendNameParameter use the answer to choose
    // between the plain and the encoded form.
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p)
        if (*p >= 0x80) return TRUE;
    return FALSE;
}

// A host name for HELO: letters, digits, "-" and "."; "localhost" when
// nothing of it is left.
CString CleanHostName(const char* name)
{
    CString out;
    for (const char* p = name; *p; ++p)
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
            *p == '-' || *p == '.')
            out += *p;
    return out.IsEmpty() ? CString("localhost") : out;
}

// Takes the first language and code page pair of the version block and builds the key of the
// string table from it: lang 0x0409 and codePage 0x04B0 give
// "\StringFileInfo\040904b0\FileVersion". A block without a translation or without that string
// gives "".
CString ReadVersionString(const BYTE* info, const char* name)
{
    struct Translation { WORD lang, codePage; };
    Translation* tr = nullptr;
    UINT size = 0;
    if (!VerQueryValueA(info, "\\VarFileInfo\\Translation", (void**)&tr, &size) ||
        size < sizeof(Translation))
        return CString();
    // The key takes 25 characters plus `name`, so a name may have at most 54 characters here.
    char key[80];
    sprintf(key, "\\StringFileInfo\\%04x%04x\\%s", tr->lang, tr->codePage, name);
    char* value = nullptr;
    if (!VerQueryValueA(info, key, (void**)&value, &size) || !value || size == 0) return CString();
    // `value` points into the caller's version block, so the text is copied before that block goes
    // away.
    return CString(value);
}

// Builds the tail of the header line that BuildMessage starts with MailGloss(30236), hence the
// leading blanks. The file description only decides by being there whether MailGloss(30100) is
// added; its own text is not used. Any failure to read the version block gives "".
CString MailerVersion()
{
    char exe[MAX_PATH];
    if (!GetModuleFileNameA(nullptr, exe, MAX_PATH)) return CString();
    DWORD handle = 0, size = GetFileVersionInfoSizeA(exe, &handle);
    if (!size) return CString();
    CByteArray data;
    data.SetSize(size);
    if (!GetFileVersionInfoA(exe, 0, size, data.GetData())) return CString();
    CString out;
    if (!ReadVersionString(data.GetData(), "FileDescription").IsEmpty())
        out += " " + MailGloss(30100);
    CString version = ReadVersionString(data.GetData(), "FileVersion");
    if (!version.IsEmpty()) out += " Ver." + StripControls(version);
    return out;
}

} // namespace

void MailRandomBytes(void* buffer, DWORD size)
{
    BYTE* out = (BYTE*)buffer;
    HCRYPTPROV provider = 0;
    // CRYPT_VERIFYCONTEXT asks for no stored key container, and CRYPT_SILENT keeps the provider
    // from showing a window.
    if (CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) {
        BOOL ok = CryptGenRandom(provider, size, out);
        CryptReleaseContext(provider, 0);
        if (ok) return;
    }
    // Without the system's generator: the clock, the process and a counter
    // mixed, different on every call.
    static std::atomic<ULONGLONG> calls(0);
    // The counter is atomic, so two threads that arrive in the same clock tick still start from
    // different values of `x`.
    LARGE_INTEGER now = {};
    QueryPerformanceCounter(&now);
    ULONGLONG x = (ULONGLONG)now.QuadPart ^ ((ULONGLONG)GetCurrentProcessId() << 32) ^
                  ((ULONGLONG)GetTickCount() << 16) ^ (++calls * 0x9E3779B97F4A7C15ull);
    for (DWORD i = 0; i < size; ++i) {
        x ^= x >> 30; x *= 0xBF58476D1CE4E5B9ull; x ^= x >> 27; x *= 0x94D049BB133111EBull; x ^= x >> 31;
        out[i] = (BYTE)x;
    }
}

// Sets only the time fields and leaves code page, host name and version alone, so an environment
// can be stamped again for a later message. The bias is the Windows one, UTC minus local time:
// Bias -60 with DaylightBias -60 in summer gives -120, which GetDateLine prints as "+0200".
void StampMailClock(MailEnvironment& env)
{
    GetLocalTime(&env.localTime);
    TIME_ZONE_INFORMATION tz = {};
    DWORD zone = GetTimeZoneInformation(&tz);
    env.biasMinutes = tz.Bias;
    // The daylight and standard parts are corrections on top of tz.Bias. When Windows reports no
    // known zone state, the plain bias stays.
    if (zone == TIME_ZONE_ID_DAYLIGHT) env.biasMinutes += tz.DaylightBias;
    else if (zone == TIME_ZONE_ID_STANDARD) env.biasMinutes += tz.StandardBias;
    env.tickCount = GetTickCount();
}

MailEnvironment GetMailEnvironment()
{
    MailEnvironment env;
    env.codePage = GetACP();
    StampMailClock(env);
    char host[256] = "";
    DWORD size = sizeof(host);
    if (!GetComputerNameExA(ComputerNameDnsHostname, host, &size)) {
        // The failed call may have changed `size`, so it is set again before the buffer is offered
        // a second time. If both calls fail, the empty name makes CleanHostName answer
        // "localhost".
        size = sizeof(host);
        if (!GetComputerNameA(host, &size)) host[0] = 0;
    }
    env.hostName = CleanHostName(host);
    env.mailerVersion = MailerVersion();
    return env;
}

// ---- Account file ----------------------------------------------------------

BOOL MailReadAll(HANDLE file, void* buffer, DWORD size)
{
    BYTE* p = (BYTE*)buffer;
    // ReadFile may deliver less than asked, so the loop goes on until `size` is used up. A
    // successful read of 0 bytes is the end of the file and counts as a failure, since bytes are
    // still missing. A size of 0 answers TRUE without touching the file.
    while (size) {
        DWORD got = 0;
        if (!ReadFile(file, p, size, &got, nullptr) || got == 0) return FALSE;
        p += got;
        size -= got;
    }
    return TRUE;
}

BOOL MailWriteAll(HANDLE file, const void* buffer, DWORD size)
{
    const BYTE* p = (const BYTE*)buffer;
    while (size) {
        DWORD put = 0;
        // A write that succeeds with 0 bytes is taken as a failure; otherwise the loop would never
        // end.
        if (!WriteFile(file, p, size, &put, nullptr) || put == 0) return FALSE;
        p += put;
        size -= put;
    }
    return TRUE;
}

// Reads a 4-byte length and that many bytes. `left` is the number of unread bytes in the file; the
// caller sets it once and each call lowers it by what it used. On failure the text is empty and
// the file position is somewhere inside the record, so the caller must stop reading.
BOOL ReadCountedText(HANDLE file, LONGLONG& left, CString& text)
{
    text.Empty();
    LONG len = 0;
    if (left < 4 || !MailReadAll(file, &len, 4)) return FALSE;
    left -= 4;
    // The length comes from the file, so it is checked against the rest of the file before a
    // buffer of that size is requested.
    if (len < 0 || len > left) return FALSE;
    if (len > 0) {
        char* buf = text.GetBuffer(len);
        BOOL read = MailReadAll(file, buf, (DWORD)len);
        // The length is given explicitly because the bytes in the file have no terminating NUL.
        text.ReleaseBuffer(read ? len : 0);
        if (!read) return FALSE;
        left -= len;
    }
    return TRUE;
}

// The counterpart of ReadCountedText: the length excludes any terminator, and an empty text is
// just four zero bytes.
BOOL WriteCountedText(HANDLE file, const CString& text)
{
    LONG len = text.GetLength();
    return MailWriteAll(file, &len, 4) && MailWriteAll(file, (LPCSTR)text, (DWORD)len);
}

// Lets `write` fill a temporary file next to the target and then renames it over the target, so
// the old file stays complete until the new one is. The same folder matters: without
// MOVEFILE_COPY_ALLOWED a move to another volume fails.
BOOL WriteFileReplacing(const char* path, BOOL (*write)(HANDLE file, void* user), void* user)
{
    CString temp(path);
    temp += ".tmp";
    HANDLE file = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    // The data is flushed before the rename, so the final name does not come to stand for contents
    // still waiting in the cache.
    BOOL ok = write(file, user) && FlushFileBuffers(file);
    // The file was opened without sharing, so it must be closed before it can be renamed or
    // deleted.
    CloseHandle(file);
    if (ok) ok = MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileA(temp);
    return ok;
}

// Appends up to `maxRecords` new CMailAccount objects, which then belong to the owner of the
// array. What follows those records goes to `rest` unparsed, so that SaveAccountFile can write it
// back. FALSE means the file could not be opened or is cut off or damaged; accounts read before
// the damage stay in the array.
BOOL LoadAccountFile(const char* path, CPtrArray& accounts, int maxRecords, CByteArray* rest)
{
    if (rest) rest->RemoveAll();
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    LARGE_INTEGER total = {};
    GetFileSizeEx(file, &total);
    LONGLONG left = total.QuadPart;
    BOOL whole = TRUE;
    for (int n = 0; n < maxRecords && left >= 4; ++n) {
        CString fields[3];
        BOOL ok = TRUE;
        // Stops at the first bad field, and the account object is created only after all three
        // were read, so no half-filled account gets into the array.
        for (int f = 0; f < 3 && ok; ++f) ok = ReadCountedText(file, left, fields[f]);
        if (!ok) { whole = FALSE; break; }
        CMailAccount* account = new CMailAccount;
        account->m_strName = fields[0];
        account->m_strAddress = fields[1];
        account->m_strServer = fields[2];
        accounts.Add(account);
    }
    // One to three leftover bytes cannot even hold a length, so the file counts as damaged.
    if (left > 0 && left < 4) whole = FALSE;
    // At least 4 bytes are left here only when `maxRecords` ended the loop; otherwise the loop
    // would have gone on or cleared `whole`.
    if (whole && left > 0 && rest && left <= 16 * 1024 * 1024) {
        rest->SetSize((INT_PTR)left);
        if (!MailReadAll(file, rest->GetData(), (DWORD)left)) rest->RemoveAll();
    }
    CloseHandle(file);
    return whole;
}

namespace {
// Carries both arrays through the untyped `user` pointer of WriteFileReplacing. It only borrows
// them and lives on the stack of SaveAccountFile for the length of that call.
struct AccountWrite {
    const CPtrArray* accounts;
    const CByteArray* rest;
};

// Writes name, address and server in the order LoadAccountFile reads them, then the kept tail byte
// for byte. The file has no record count; the records simply follow each other. Each element is
// cast unchecked, so the array may hold nothing but CMailAccount objects.
BOOL WriteAccounts(HANDLE file, void* user)
{
    const AccountWrite* w = (const AccountWrite*)user;
    for (INT_PTR i = 0; i < w->accounts->GetSize(); ++i) {
        const CMailAccount* a = (const CMailAccount*)(*w->accounts)[i];
        if (!WriteCountedText(file, a->m_strName) || !WriteCountedText(file, a->m_strAddress) ||
            !WriteCountedText(file, a->m_strServer))
            return FALSE;
    }
    if (w->rest && w->rest->GetSize()) return MailWriteAll(file, w->rest->GetData(), (DWORD)w->rest->GetSize());
    return TRUE;
}
} // namespace

BOOL SaveAccountFile(const char* path, const CPtrArray& accounts, const CByteArray* rest)
{
    AccountWrite w = { &accounts, rest };
    return WriteFileReplacing(path, WriteAccounts, &w);
}

// ---- Message ---------------------------------------------------------------

void CMailMessage::AppendLine(const char* line, BOOL wrap, UINT codePage)
{
    // Headers, encoded attachments and the closing "." come this way and go in as they are. The
    // closing "." in particular must not be doubled by the code below.
    if (!wrap) {
        m_strText += line;
        m_strText += "\r\n";
        return;
    }
    if (codePage == CP_ACP) codePage = GetACP();
    CString out;
    int column = 0;
    const BYTE* p = (const BYTE*)line;
    for (int i = 0; p[i];) {
        // A lead byte directly before the terminating NUL is treated as a single character;
        // otherwise the copy below would take the NUL as its second half and run past the end.
        BOOL dbcs = IsMailLeadByte(codePage, p[i]) && p[i + 1];
        if (!dbcs && (p[i] == '\r' || p[i] == '\n')) {
            out += (char)p[i++];
            column = 0;
            continue;
        }
        // A double-byte character may start a new line once 76 columns are filled. Single-byte
        // text waits for a blank from there on, and is cut without one at 96 columns. The blank is
        // not dropped but becomes the first character of the new line.
        if ((dbcs && column > 75) || (!dbcs && p[i] == ' ' && column > 75) ||
            (!dbcs && column > 95)) {
            out += "\r\n";
            column = 0;
        }
        // Comes after the wrapping, so a "." that has just been moved to the start of a new line
        // is doubled as well.
        if (column == 0 && p[i] == '.') {
            // The server drops one leading "." of every line.
            out += '.';
            ++column;
        }
        out += (char)p[i++];
        ++column;
        // The second byte goes along with its lead byte, so a break never splits a character and
        // the second byte is never tested as a character of its own.
        if (dbcs) { out += (char)p[i++]; ++column; }
    }
    m_strText += out;
    m_strText += "\r\n";
}

// The member lists are emptied before copying, so the arguments must not be the message's own
// lists. Each list is checked for duplicates by itself. m_strText keeps its old contents until
// BuildMessage clears it.
void CMailMessage::Assign(const CStringArray& to, const CStringArray& cc, const CStringArray& bcc,
                          const char* subject, const char* body, const CStringArray& attachments)
{
    m_to.RemoveAll();
    m_cc.RemoveAll();
    m_bcc.RemoveAll();
    for (INT_PTR i = 0; i < to.GetSize(); ++i) AddUniqueAddress(m_to, to[i]);
    for (INT_PTR i = 0; i < cc.GetSize(); ++i) AddUniqueAddress(m_cc, cc[i]);
    for (INT_PTR i = 0; i < bcc.GetSize(); ++i) AddUniqueAddress(m_bcc, bcc[i]);
    m_strSubject = subject;
    m_strBody = body;
    m_attachments.RemoveAll();
    m_attachments.Append(attachments);
}

// Gives the envelope recipients, and is where the Bcc entries count, since BuildMessage writes no
// header for them. It appends without clearing `list`, skips entries without an address, and adds
// an address twice when it stands in two of the lists.
void CMailMessage::CollectRecipients(CStringArray& list) const
{
    const CStringArray* lists[3] = { &m_to, &m_cc, &m_bcc };
    for (const CStringArray* l : lists)
        for (INT_PTR i = 0; i < l->GetSize(); ++i) {
            CString address = ExtractAddress((*l)[i]);
            if (!address.IsEmpty()) list.Add(address);
        }
}

// ---- Builder ---------------------------------------------------------------

CMimeBuilder::CMimeBuilder(const MailEnvironment& env) : m_env(env), m_kind(MailCharsetKindOf(env.codePage))
{
}

// Compares without regard to case. An unknown extension still gets a usable line from
// MailGloss(30206); the FALSE only tells that it is the general one, and AppendAttachment does not
// look at it.
BOOL CMimeBuilder::GetContentTypeLine(const char* extension, CString& line) const
{
    static const struct { const char* ext; UINT id; } types[] = {
        { "jpg", 30203 }, { "jpeg", 30203 }, { "gif", 30202 }, { "tif", 30211 }, { "tiff", 30211 },
        { "txt", 30209 }, { "pdf", 30207 }, { "zip", 30212 }, { "doc", 30205 }, { "mov", 30208 },
    };
    for (const auto& t : types)
        if (_stricmp(extension, t.ext) == 0) {
            line = MailGloss(t.id);
            return TRUE;
        }
    line = MailGloss(30206);
    return FALSE;
}

void CMimeBuilder::GetCharsetParam(CString& line) const
{
    // Indexed by m_kind, so the order must follow the charset enum. A kind beyond these four
    // entries has to be handled before the lookup.
    static const UINT ids[] = { 20131, 20129, 20128, 0 };
    if (m_kind == MAIL_CHARSET_LATIN1 || m_kind == MAIL_CHARSET_KSC)
        line.Format("charset=\"%s\"", MailCharsetOf(m_env.codePage));
    else
        line = MailGloss(ids[m_kind]);
}

void CMimeBuilder::GetTransferEncodingLine(CString& line) const
{
    // JIS differs because AppendBody converts its text to seven-bit ISO-2022-JP, while the other
    // kinds send the bytes of the code page unchanged.
    line = MailGloss(m_kind == MAIL_CHARSET_JIS ? 30200 : 30201);
}

CString CMimeBuilder::GetDateLine() const
{
    static const char* const days[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const SYSTEMTIME& t = m_env.localTime;
    // Windows counts the bias towards the west, the header towards the east, so the sign is
    // turned. The hours and minutes come from the magnitude: a bias of -330 gives "+0530", one of
    // 300 gives "-0500".
    int east = -m_env.biasMinutes;
    int mag = east < 0 ? -east : east;
    CString line;
    // Day and month names come from fixed English tables, as mail headers require, not from the
    // user's locale. The remainders keep both indices inside their tables; January, month 1, gives
    // (1 + 11) % 12 = 0.
    line.Format("Date:%s, %02d %s %04d %02d:%02d:%02d %c%02d%02d", days[t.wDayOfWeek % 7], t.wDay,
                months[(t.wMonth + 11) % 12], t.wYear, t.wHour, t.wMinute, t.wSecond,
                east >= 0 ? '+' : '-', mag / 60, mag % 60);
    return line;
}

namespace {

// A phrase as RFC 5322 writes it: as it is when it is atoms and blanks,
// else a quoted string.
CString QuoteAsciiPhrase(const CString& text, BOOL quote)
{
    // An empty text gives a pair of quotes, which EncodeMailbox recognises as "no name". A "."
    // also forces quotes, since it is not allowed in a bare phrase: J. Smith is written as "J.
    // Smith" in quotes.
    BOOL plain = !text.IsEmpty() && !quote;
    for (const char* p = text; *p && plain; ++p)
        plain = *p == ' ' || (*p != '.' && IsAddressAtext(*p));
    if (plain) return text;
    CString quoted("\"");
    for (const char* p = text; *p; ++p) {
        if (*p == '"' || *p == '\\') quoted += '\\';
        quoted += *p;
    }
    return quoted + "\"";
}

// The text of a typed display name: blanks around it and one pair of
// quotes the user put around it taken off (with their escapes).
CString DisplayNameText(const CString& typed)
{
    CString name = typed;
    name.Trim();
    int n = name.GetLength();
    if (n >= 2 && name[0] == '"' && name[n - 1] == '"') {
        CString inner;
        for (int i = 1; i < n - 1; ++i) {
            // A backslash is dropped and the character after it kept, so \" inside the quotes
            // becomes a plain quote. A backslash right before the closing quote has nothing to
            // escape and stays. QuoteAsciiPhrase puts the escapes back where they are needed.
            if (name[i] == '\\' && i + 1 < n - 1) ++i;
            inner += name[i];
        }
        name = inner;
        name.Trim();
    }
    return name;
}

// The display name for a header beginning `column` characters into its
// line: encoded words of the message's charset when it is not ASCII (the
// words hold the name's text only), else a phrase, quoted when needed or
// `quote` asks for it.
CString EncodeDisplayName(const char* typed, MailCharsetKind kind, UINT codePage, int column, BOOL quote)
{
    CString name = DisplayNameText(StripControls(typed));
    if (!HasHighBytes(name)) return QuoteAsciiPhrase(name, quote);
    if (kind == MAIL_CHARSET_JIS) return EncodeIso2022JpHeader(name, column);
    return EncodeHeaderWords(name, MailCharsetOf(codePage), codePage, column);
}

// The column where `text`, begun at `column`, ends.
int EndColumn(const CString& text, int column)
{
    // After a fold only the characters behind the last line feed count: "abc", CR LF, " de" has
    // length 8 with the line feed at 4, so it ends at column 3.
    int fold = text.ReverseFind('\n');
    return fold < 0 ? column + text.GetLength() : text.GetLength() - fold - 1;
}

// "name <address>" or the bare address, for a header.
CString EncodeMailbox(const char* entry, MailCharsetKind kind, UINT codePage, int column, BOOL quote = FALSE)
{
    CString clean = StripControls(entry);
    CString name, address;
    SplitAddress(clean, name, address);
    CString bare = ExtractAddress(clean);
    // An entry in which no address is found goes into the header as typed, apart from the
    // stripping.
    if (bare.IsEmpty()) return clean;
    CString display = name.IsEmpty() ? CString() : EncodeDisplayName(name, kind, codePage, column, quote);
    if (display.IsEmpty() || display == "\"\"") return bare;
    // The address goes to the next line when it would pass column 78.
    int end = EndColumn(display, column);
    // The 4 stands for the blank, "<", ">" and one character after them, such as the comma of
    // EncodeAddressList. A name ending at column 50 keeps an address of 24 characters on its line
    // (78), while one of 25 goes to the next. That line starts with a blank, which marks it as a
    // continuation of the header.
    return display + (end + bare.GetLength() + 4 > 78 ? "\r\n <" : " <") + bare + ">";
}

// An address list for a header, whose text begins `column` characters into
// its line; each entry on a line of its own.
CString EncodeAddressList(const CStringArray& list, MailCharsetKind kind, UINT codePage, int column)
{
    CString out;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        if (i) out += ",\r\n ";
        // Entries after the first start at column 1, behind the blank of the fold just written.
        out += EncodeMailbox(list[i], kind, codePage, i ? 1 : column);
    }
    return out;
}

// A file name as MIME parameters `attribute` (name or filename): quoted
// when it is ASCII; else the RFC 2231 form with the bytes' charset and,
// for readers that know only that, encoded words in quotes.
void AppendNameParameter(CMailMessage& message, const char* attribute, const CString& fileName,
                         MailCharsetKind kind, UINT codePage)
{
    // The plain form does not escape anything, so the name must come without double quotes;
    // AppendAttachment has removed them.
    if (!HasHighBytes(fileName)) {
        message.AppendLine(CString(" ") + attribute + "=\"" + fileName + "\"", FALSE);
        return;
    }
    // The bytes are the code page's: Shift-JIS on 932, not the message's
    // ISO-2022-JP.
    CString extended(" ");
    extended += attribute;
    extended += "*=";
    extended += kind == MAIL_CHARSET_JIS ? "shift_jis" : MailCharsetOf(codePage);
    // Two apostrophes with nothing between them: the language field of RFC 2231, left empty.
    extended += "''";
    static const char hex[] = "0123456789ABCDEF";
    for (const unsigned char* p = (const unsigned char*)(LPCSTR)fileName; *p; ++p) {
        // Blanks, bytes from 0x7F up and characters with a meaning in MIME headers are written as
        // "%" and two hex digits: a blank becomes %20, the byte 0x83 becomes %83. strchr would
        // also find the terminating NUL, but the loop ends before passing one.
        if (*p > 0x20 && *p < 0x7F && !strchr("*'%()<>@,;:\\\"/[]?=", *p)) {
            extended += (char)*p;
        } else {
            extended += '%';
            extended += hex[*p >> 4];
            extended += hex[*p & 15];
        }
    }
    message.AppendLine(extended + ";", FALSE);
    // The encoded words begin after the blank, the attribute, "=" and the quote: column 7 for
    // name, 11 for filename.
    int column = (int)strlen(attribute) + 3;
    CString words;
    if (kind == MAIL_CHARSET_JIS) {
        // One word for the whole name: the ASCII around the kanji inside
        // it, so that unfolding adds no blank to the name.
        CString jis = SjisToJis(fileName, FALSE);
        words = "=?ISO-2022-JP?B?" + EncodeBase64((LPCSTR)jis, jis.GetLength()) + "?=";
    } else {
        words = EncodeHeaderWords(fileName, MailCharsetOf(codePage), codePage, column);
    }
    message.AppendLine(CString(" ") + attribute + "=\"" + words + "\"", FALSE);
}

} // namespace

CString MakeMessageId(const MailEnvironment& env, const char* address)
{
    // Unique across messages of this run (the counter), across runs and
    // machines (the random part), readable by its time.
    static std::atomic<unsigned> counter(0);
    DWORD random[2] = {};
    MailRandomBytes(random, sizeof random);
    const SYSTEMTIME& t = env.localTime;
    CString right(address);
    // Without a "@" in the address, the right side is made from the host name, so the identifier
    // always contains one.
    if (right.Find('@') < 0) right = "mail@" + env.hostName;
    CString id;
    // The tick count gives four digits of sub-second variation: 123456 becomes 3456. The counter
    // is cut to 16 bits to fit its four hex digits.
    id.Format("<%04d%02d%02d%02d%02d%02d%04d.%04X%08lX%08lX.%s>", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
              t.wSecond, (int)(env.tickCount % 10000), (++counter) & 0xFFFF, (unsigned long)random[0],
              (unsigned long)random[1], (LPCSTR)right);
    return id;
}

CString MakeBoundary(const char* body)
{
    for (;;) {
        BYTE random[40];
        MailRandomBytes(random, sizeof random);
        // "=_" and 40 letters make 42 characters, within the 70 that MIME allows. The search below
        // covers the whole body, not only its line starts, and a hit just draws new letters.
        CString boundary("=_");
        for (BYTE b : random) boundary += (char)('A' + b % 26);
        // No line of the text may begin with it (base64 lines cannot).
        if (!strstr(body, boundary)) return boundary;
    }
}

void CMimeBuilder::AppendBody(CMailMessage& message)
{
    const char* p = message.m_strBody;
    // Hands over the body line by line without the breaks, and AppendLine ends each with CR LF, so
    // lone CR or LF breaks are evened out. The text after the last break is a line too: an empty
    // body gives one empty line, and "a" with a break gives "a" and an empty line.
    for (;;) {
        const char* end = p;
        while (*end && *end != '\r' && *end != '\n') ++end;
        CString line(p, (int)(end - p));
        if (m_kind == MAIL_CHARSET_JIS) line = SjisToJis(line, TRUE);
        message.AppendLine(line, TRUE, m_env.codePage);
        if (!*end) break;
        p = end + ((end[0] == '\r' && end[1] == '\n') ? 2 : 1);
    }
}

// Appends one complete MIME part: boundary, part headers, base64 data. Every FALSE return comes
// before the first AppendLine, with `error` 10105 when the file cannot be opened or read and 10033
// when it is too large or memory runs out.
BOOL CMimeBuilder::AppendAttachment(CMailMessage& message, const char* path, const CString& boundary,
                                    UINT& error)
{
    CString name(path);
    int slash = name.ReverseFind('\\');
    if (slash >= 0) name = name.Mid(slash + 1);
    CString ext;
    int dot = name.ReverseFind('.');
    // Only the extension is put in lower case, for the type lookup and the name sent: Photo.JPG
    // becomes Photo.jpg. A name that ends in "." loses that dot.
    if (dot >= 0) {
        ext = name.Mid(dot + 1);
        name = name.Left(dot);
    }
    ext.MakeLower();
    CString fileName = ext.IsEmpty() ? name : name + "." + ext;
    fileName = StripControls(fileName);
    fileName.Remove('"');

    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) { error = 10105; return FALSE; }
    LARGE_INTEGER size = {};
    // The encoded text must fit in one string (about 2 GB).
    if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x50000000) {
        CloseHandle(file);
        error = size.QuadPart > 0x50000000 ? 10033 : 10105;
        return FALSE;
    }
    int length = (int)size.QuadPart;
    // Asks for one byte for an empty file, because malloc(0) may return null, which would look
    // like a lack of memory.
    BYTE* data = (BYTE*)malloc(length ? length : 1);
    if (!data) { CloseHandle(file); error = 10033; return FALSE; }
    BOOL read = length == 0 || MailReadAll(file, data, (DWORD)length);
    CloseHandle(file);
    if (!read) { free(data); error = 10105; return FALSE; }

    CString typeLine;
    GetContentTypeLine(ext, typeLine);
    // A name parameter follows on the next line, so the type line must end in exactly one ";"
    // whether or not the gloss text brings its own.
    if (typeLine.IsEmpty() || typeLine[typeLine.GetLength() - 1] != ';') typeLine += ";";
    message.AppendLine("", FALSE);
    message.AppendLine("--" + boundary, FALSE);
    message.AppendLine(typeLine, FALSE);
    AppendNameParameter(message, "name", fileName, m_kind, m_env.codePage);
    message.AppendLine("Content-Transfer-Encoding: base64", FALSE);
    message.AppendLine("Content-Disposition: attachment;", FALSE);
    AppendNameParameter(message, "filename", fileName, m_kind, m_env.codePage);
    message.AppendLine("", FALSE);

    CString encoded = EncodeBase64(data, length);
    free(data);
    int encLen = encoded.GetLength();
    // Only full lines get a break here; the final one comes from AppendLine. A file of 100 bytes
    // gives 136 characters: one line of 76, CR LF and 60 more, which fills the buffer of 136 + 2 *
    // 1 exactly.
    int lines = encLen / 76;
    CString block;
    char* dst = block.GetBuffer(encLen + 2 * lines);
    const char* src = encoded;
    int o = 0;
    for (int i = 0; i < lines; ++i) {
        memcpy(dst + o, src + i * 76, 76);
        o += 76;
        dst[o++] = '\r';
        dst[o++] = '\n';
    }
    memcpy(dst + o, src + lines * 76, encLen - lines * 76);
    o += encLen - lines * 76;
    block.ReleaseBuffer(o);
    // Releases the unbroken copy before AppendLine enlarges the message text, so that large
    // attachments do not need both at once.
    encoded.Empty();
    message.AppendLine(block, FALSE);
    return TRUE;
}

// Turns the fields set by Assign into m_strText, ready to send: headers, an empty line, body,
// attachments and the closing ".". Text from an earlier build is dropped first. On FALSE the text
// is empty and `error` says why, so a half-built message is never left behind.
BOOL CMimeBuilder::BuildMessage(const CMailAccount& account, const char* replyTo, CMailMessage& message,
                                UINT& error)
{
    error = 0;
    message.ClearText();
    try {
        CString address = StripControls(account.m_strAddress);
        CString line;
        message.AppendLine("Message-ID:" + MakeMessageId(m_env, address), FALSE);
        message.AppendLine(GetDateLine(), FALSE);
        if (!address.IsEmpty()) {
            // The name and address are joined only for EncodeMailbox to split again, which brings
            // the sender through the same encoding and folding as the recipients. The 5 is the
            // length of "From:".
            if (!account.m_strName.IsEmpty())
                line = "From:" + EncodeMailbox(account.m_strName + " <" + address + ">", m_kind, m_env.codePage, 5, TRUE);
            else
                line = "From:" + address;
            message.AppendLine(line, FALSE);
        }
        CString reply = StripControls(replyTo ? replyTo : "");
        if (!reply.IsEmpty()) {
            CStringArray list;
            list.Add(reply);
            message.AppendLine("Reply-To:" + EncodeAddressList(list, m_kind, m_env.codePage, 9), FALSE);
        }
        if (!message.m_strSubject.IsEmpty()) {
            CString subject = StripControls(message.m_strSubject);
            // The last argument is the column where the encoded text begins, so it must match the
            // prefix: 8 for "Subject:", 9 with a blank after it. The JIS branch passes the header
            // name along with the subject and therefore starts at 0.
            if (m_kind == MAIL_CHARSET_JIS)
                line = EncodeIso2022JpHeader("Subject:" + subject, 0);
            else if (m_kind == MAIL_CHARSET_LATIN1)
                line = "Subject:" + EncodeHeaderText(subject, m_kind, m_env.codePage, 8);
            else
                line = "Subject: " + EncodeHeaderWords(subject, MailCharsetName(m_kind), m_env.codePage, 9);
            message.AppendLine(line, FALSE);
        }
        if (message.m_to.GetSize())
            message.AppendLine("To: " + EncodeAddressList(message.m_to, m_kind, m_env.codePage, 4), FALSE);
        if (message.m_cc.GetSize())
            message.AppendLine("Cc:" + EncodeAddressList(message.m_cc, m_kind, m_env.codePage, 3), FALSE);
        // Bcc recipients are in the envelope only.
        message.AppendLine(MailGloss(30236) + m_env.mailerVersion, FALSE);
        message.AppendLine("MIME-Version: 1.0", FALSE);

        CString charset, encoding;
        GetCharsetParam(charset);
        GetTransferEncodingLine(encoding);
        CString boundary;
        BOOL multipart = message.m_attachments.GetSize() > 0;
        if (multipart) {
            boundary = MakeBoundary(message.m_strBody);
            message.AppendLine(MailGloss(30204) + ";", FALSE);
            message.AppendLine(" boundary=\"" + boundary + "\"", FALSE);
            message.AppendLine("", FALSE);
            message.AppendLine("--" + boundary, FALSE);
        }
        // These lines serve twice: they finish the header of a plain message, or form the header
        // of the first part when a boundary was written above.
        message.AppendLine(MailGloss(30209), FALSE);
        message.AppendLine(" " + charset, FALSE);
        message.AppendLine(encoding, FALSE);
        message.AppendLine("", FALSE);
        // With attachments an empty body is appended too, as one empty line, so the text part
        // exists before the first file.
        if (!message.m_strBody.IsEmpty() || multipart) AppendBody(message);
        for (INT_PTR i = 0; i < message.m_attachments.GetSize(); ++i)
            if (!AppendAttachment(message, message.m_attachments[i], boundary, error)) {
                message.ClearText();
                return FALSE;
            }
        if (multipart) message.AppendLine("--" + boundary + "--", FALSE);
        // The lone "." ends the message for the SMTP server. Body lines that begin with "." were
        // doubled by AppendLine, so none of them can be mistaken for it.
        message.AppendLine(".", FALSE);
    } catch (CException* e) {
        e->Delete();
        message.ClearText();
        error = 10033;
        return FALSE;
    } catch (std::bad_alloc&) {
        message.ClearText();
        error = 10033;
        return FALSE;
    }
    return TRUE;
}

// ---- Splitter --------------------------------------------------------------

BOOL PlanMessages(int bodyLength, const ULONGLONG* sizes, int count, int limitKB, CDWordArray& firstOf,
                  UINT& error)
{
    // Fills `firstOf` with the index of the first attachment of each message to send. A limit of 0
    // or less means no limit. Without attachments, a body over the limit answers FALSE with
    // `error` left at 0.
    error = 0;
    firstOf.RemoveAll();
    ULONGLONG limit = limitKB > 0 ? (ULONGLONG)limitKB * 1024 : 0;
    if (count == 0) {
        if (limit && (ULONGLONG)bodyLength > limit) return FALSE;
        firstOf.Add(0);
        return TRUE;
    }
    // The body counts only towards the first message; later ones start from 0.
    ULONGLONG budget = bodyLength;
    firstOf.Add(0);
    for (int i = 0; i < count; ++i) {
        ULONGLONG s = sizes[i];
        if (limit && s > limit) { error = 10142; firstOf.RemoveAll(); return FALSE; }
        // Estimates the base64 size, without line breaks. With a limit of 1000 KB (1,024,000
        // bytes), a file of 1,100,000 bytes is refused as it is with 10142, and one of 800,000
        // because it grows to 1,066,666, with 10141.
        ULONGLONG e = 4 * s / 3;
        if (limit && e > limit) { error = 10141; firstOf.RemoveAll(); return FALSE; }
        // Attachments keep their order and a new message begins when the next one no longer fits.
        // Limit 1,024,000, body 4,000, files of 600,000 and 300,000 bytes: 804,000 + 400,000 is
        // too much, so `firstOf` is 0, 1. When the first file does not fit beside the body,
        // `firstOf` begins 0, 0: the first message carries the text alone.
        if (limit && budget + e > limit) {
            firstOf.Add(i);
            budget = 0;
        }
        budget += e;
    }
    return TRUE;
}
