// The message text, the MIME builder, the account file and the splitter.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <new>
#include <classlib/exceptions.h>
#include <kemgloss.h>
#include "mailmsg.h"

namespace {

BOOL HasHighBytes(const char* text)
{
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

CString ReadVersionString(const BYTE* info, const char* name)
{
    struct Translation { WORD lang, codePage; };
    Translation* tr = nullptr;
    UINT size = 0;
    if (!VerQueryValueA(info, "\\VarFileInfo\\Translation", (void**)&tr, &size) ||
        size < sizeof(Translation))
        return CString();
    char key[80];
    sprintf(key, "\\StringFileInfo\\%04x%04x\\%s", tr->lang, tr->codePage, name);
    char* value = nullptr;
    if (!VerQueryValueA(info, key, (void**)&value, &size) || !value || size == 0) return CString();
    return CString(value);
}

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

MailEnvironment GetMailEnvironment()
{
    MailEnvironment env;
    env.codePage = GetACP();
    GetLocalTime(&env.localTime);
    TIME_ZONE_INFORMATION tz = {};
    DWORD zone = GetTimeZoneInformation(&tz);
    env.biasMinutes = tz.Bias;
    if (zone == TIME_ZONE_ID_DAYLIGHT) env.biasMinutes += tz.DaylightBias;
    else if (zone == TIME_ZONE_ID_STANDARD) env.biasMinutes += tz.StandardBias;
    env.tickCount = GetTickCount();
    char host[256] = "";
    DWORD size = sizeof(host);
    if (!GetComputerNameExA(ComputerNameDnsHostname, host, &size)) {
        size = sizeof(host);
        if (!GetComputerNameA(host, &size)) host[0] = 0;
    }
    env.hostName = CleanHostName(host);
    env.mailerVersion = MailerVersion();
    return env;
}

// ---- Account file ----------------------------------------------------------

BOOL ReadAll(HANDLE file, void* buffer, DWORD size)
{
    BYTE* p = (BYTE*)buffer;
    while (size) {
        DWORD got = 0;
        if (!ReadFile(file, p, size, &got, nullptr) || got == 0) return FALSE;
        p += got;
        size -= got;
    }
    return TRUE;
}

BOOL WriteAll(HANDLE file, const void* buffer, DWORD size)
{
    const BYTE* p = (const BYTE*)buffer;
    while (size) {
        DWORD put = 0;
        if (!WriteFile(file, p, size, &put, nullptr) || put == 0) return FALSE;
        p += put;
        size -= put;
    }
    return TRUE;
}

BOOL ReadCountedText(HANDLE file, LONGLONG& left, CString& text)
{
    text.Empty();
    LONG len = 0;
    if (left < 4 || !ReadAll(file, &len, 4)) return FALSE;
    left -= 4;
    if (len < 0 || len > left) return FALSE;
    if (len > 0) {
        char* buf = text.GetBuffer(len);
        BOOL read = ReadAll(file, buf, (DWORD)len);
        text.ReleaseBuffer(read ? len : 0);
        if (!read) return FALSE;
        left -= len;
    }
    return TRUE;
}

BOOL WriteCountedText(HANDLE file, const CString& text)
{
    LONG len = text.GetLength();
    return WriteAll(file, &len, 4) && WriteAll(file, (LPCSTR)text, (DWORD)len);
}

BOOL WriteFileReplacing(const char* path, BOOL (*write)(HANDLE file, void* user), void* user)
{
    CString temp(path);
    temp += ".tmp";
    HANDLE file = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    BOOL ok = write(file, user) && FlushFileBuffers(file);
    CloseHandle(file);
    if (ok) ok = MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileA(temp);
    return ok;
}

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
        for (int f = 0; f < 3 && ok; ++f) ok = ReadCountedText(file, left, fields[f]);
        if (!ok) { whole = FALSE; break; }
        CMailAccount* account = new CMailAccount;
        account->m_strName = fields[0];
        account->m_strAddress = fields[1];
        account->m_strServer = fields[2];
        accounts.Add(account);
    }
    if (left > 0 && left < 4) whole = FALSE;
    if (whole && left > 0 && rest && left <= 16 * 1024 * 1024) {
        rest->SetSize((INT_PTR)left);
        if (!ReadAll(file, rest->GetData(), (DWORD)left)) rest->RemoveAll();
    }
    CloseHandle(file);
    return whole;
}

namespace {
struct AccountWrite {
    const CPtrArray* accounts;
    const CByteArray* rest;
};

BOOL WriteAccounts(HANDLE file, void* user)
{
    const AccountWrite* w = (const AccountWrite*)user;
    for (INT_PTR i = 0; i < w->accounts->GetSize(); ++i) {
        const CMailAccount* a = (const CMailAccount*)(*w->accounts)[i];
        if (!WriteCountedText(file, a->m_strName) || !WriteCountedText(file, a->m_strAddress) ||
            !WriteCountedText(file, a->m_strServer))
            return FALSE;
    }
    if (w->rest && w->rest->GetSize()) return WriteAll(file, w->rest->GetData(), (DWORD)w->rest->GetSize());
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
        BOOL dbcs = IsMailLeadByte(codePage, p[i]) && p[i + 1];
        if (!dbcs && (p[i] == '\r' || p[i] == '\n')) {
            out += (char)p[i++];
            column = 0;
            continue;
        }
        if ((dbcs && column > 75) || (!dbcs && p[i] == ' ' && column > 75) ||
            (!dbcs && column > 95)) {
            out += "\r\n";
            column = 0;
        }
        if (column == 0 && p[i] == '.') {
            // The server drops one leading "." of every line.
            out += '.';
            ++column;
        }
        out += (char)p[i++];
        ++column;
        if (dbcs) { out += (char)p[i++]; ++column; }
    }
    m_strText += out;
    m_strText += "\r\n";
}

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
    static const UINT ids[] = { 20131, 20129, 20128, 0, 20130 };
    line = m_kind == MAIL_CHARSET_KSC ? CString("charset=\"ks_c_5601_1987\"") : MailGloss(ids[m_kind]);
}

void CMimeBuilder::GetTransferEncodingLine(CString& line) const
{
    line = MailGloss(m_kind == MAIL_CHARSET_JIS ? 30200 : 30201);
}

CString CMimeBuilder::GetDateLine() const
{
    static const char* const days[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const SYSTEMTIME& t = m_env.localTime;
    int east = -m_env.biasMinutes;
    int mag = east < 0 ? -east : east;
    CString line;
    line.Format("Date:%s, %02d %s %04d %02d:%02d:%02d %c%02d%02d", days[t.wDayOfWeek % 7], t.wDay,
                months[(t.wMonth + 11) % 12], t.wYear, t.wHour, t.wMinute, t.wSecond,
                east > 0 ? '+' : '-', mag / 60, mag % 60);
    return line;
}

namespace {

// An entry "name<address>" whose ASCII name holds a character that ends a
// phrase (a comma, say: "Carol, Jr.") gets the name quoted, so that the
// list still names each recipient once.
CString QuotePhrase(const CString& entry)
{
    CString name, address;
    SplitAddress(entry, name, address);
    CString trimmed = name;
    trimmed.Trim();
    if (trimmed.IsEmpty() || address.IsEmpty() || HasHighBytes(trimmed) || trimmed[0] == '"' ||
        trimmed.FindOneOf("()<>[]:;@\\,.\"") < 0)
        return entry;
    CString quoted("\"");
    for (const char* p = trimmed; *p; ++p) {
        if (*p == '"' || *p == '\\') quoted += '\\';
        quoted += *p;
    }
    return quoted + "\" " + address;
}

// An address list for a header, whose text begins `column` characters into
// its line.
CString EncodeAddressList(const CStringArray& list, MailCharsetKind kind, UINT codePage, int column)
{
    CStringArray clean;
    BOOL high = FALSE;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        clean.Add(QuotePhrase(StripControls(list[i])));
        high = high || HasHighBytes(clean[i]);
    }
    const char* separator = ",\r\n ";
    if (kind == MAIL_CHARSET_JIS) return EncodeIso2022JpHeader(JoinList(clean, separator), column);
    if (kind == MAIL_CHARSET_LATIN1 && !high) return JoinList(clean, separator);
    return JoinEncodedList(clean, separator, kind, codePage);
}

// The display name for From: quoted when it is ASCII, else encoded words.
CString EncodeDisplayName(const char* name, MailCharsetKind kind, UINT codePage)
{
    CString clean = StripControls(name);
    if (HasHighBytes(clean)) return EncodeHeaderText(clean, kind, codePage, 5);
    CString quoted("\"");
    for (const char* p = clean; *p; ++p) {
        if (*p == '"' || *p == '\\') quoted += '\\';
        quoted += *p;
    }
    quoted += '"';
    return quoted;
}

} // namespace

void CMimeBuilder::AppendBody(CMailMessage& message)
{
    const char* p = message.m_strBody;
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

BOOL CMimeBuilder::AppendAttachment(CMailMessage& message, const char* path, const CString& boundary,
                                    UINT& error)
{
    CString name(path);
    int slash = name.ReverseFind('\\');
    if (slash >= 0) name = name.Mid(slash + 1);
    CString ext;
    int dot = name.ReverseFind('.');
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
    BYTE* data = (BYTE*)malloc(length ? length : 1);
    if (!data) { CloseHandle(file); error = 10033; return FALSE; }
    BOOL read = length == 0 || ReadAll(file, data, (DWORD)length);
    CloseHandle(file);
    if (!read) { free(data); error = 10105; return FALSE; }

    CString typeLine;
    GetContentTypeLine(ext, typeLine);
    if (typeLine.IsEmpty() || typeLine[typeLine.GetLength() - 1] != ';') typeLine += ";";
    message.AppendLine("", FALSE);
    message.AppendLine("--" + boundary, FALSE);
    message.AppendLine(typeLine, FALSE);
    message.AppendLine(" name=\"" + fileName + "\"", FALSE);
    message.AppendLine("Content-Transfer-Encoding: base64", FALSE);
    message.AppendLine("Content-Disposition: attachment;", FALSE);
    message.AppendLine(" filename=\"" + fileName + "\"", FALSE);
    message.AppendLine("", FALSE);

    CString encoded = EncodeBase64(data, length);
    free(data);
    int encLen = encoded.GetLength();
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
    encoded.Empty();
    message.AppendLine(block, FALSE);
    return TRUE;
}

BOOL CMimeBuilder::BuildMessage(const CMailAccount& account, const char* replyTo, CMailMessage& message,
                                UINT& error)
{
    error = 0;
    message.ClearText();
    try {
        const SYSTEMTIME& t = m_env.localTime;
        CString address = StripControls(account.m_strAddress);
        CString line;
        line.Format("Message-ID:<%04d%02d%02d%02d%02d%02d%04d.%s>", t.wYear, t.wMonth, t.wDay, t.wHour,
                    t.wMinute, t.wSecond, (int)(m_env.tickCount % 10000), (LPCSTR)address);
        message.AppendLine(line, FALSE);
        message.AppendLine(GetDateLine(), FALSE);
        if (!address.IsEmpty()) {
            if (!account.m_strName.IsEmpty())
                line = "From:" + EncodeDisplayName(account.m_strName, m_kind, m_env.codePage) + " <" +
                       address + ">";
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
            boundary = "=_";
            for (int i = 0; i < 40; ++i) boundary += (char)('A' + rand() % 26);
            message.AppendLine(MailGloss(30204) + ";", FALSE);
            message.AppendLine(" boundary=\"" + boundary + "\"", FALSE);
            message.AppendLine("", FALSE);
            message.AppendLine("--" + boundary, FALSE);
        }
        message.AppendLine(MailGloss(30209), FALSE);
        message.AppendLine(" " + charset, FALSE);
        message.AppendLine(encoding, FALSE);
        message.AppendLine("", FALSE);
        if (!message.m_strBody.IsEmpty() || multipart) AppendBody(message);
        for (INT_PTR i = 0; i < message.m_attachments.GetSize(); ++i)
            if (!AppendAttachment(message, message.m_attachments[i], boundary, error)) {
                message.ClearText();
                return FALSE;
            }
        if (multipart) message.AppendLine("--" + boundary + "--", FALSE);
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
    error = 0;
    firstOf.RemoveAll();
    ULONGLONG limit = limitKB > 0 ? (ULONGLONG)limitKB * 1024 : 0;
    if (count == 0) {
        if (limit && (ULONGLONG)bodyLength > limit) return FALSE;
        firstOf.Add(0);
        return TRUE;
    }
    ULONGLONG budget = bodyLength;
    firstOf.Add(0);
    for (int i = 0; i < count; ++i) {
        ULONGLONG s = sizes[i];
        if (limit && s > limit) { error = 10142; firstOf.RemoveAll(); return FALSE; }
        ULONGLONG e = 4 * s / 3;
        if (limit && e > limit) { error = 10141; firstOf.RemoveAll(); return FALSE; }
        if (limit && budget + e > limit) {
            firstOf.Add(i);
            budget = 0;
        }
        budget += e;
    }
    return TRUE;
}
