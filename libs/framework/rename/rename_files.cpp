// The file-renaming work of the rename dialog: new paths, numbered names
// and the batch rename in passes with the linked sounds.
#include <kemuifrw/rename.h>
#include <kemuifrw/global.h>
#include <algorithm>
#include <mbstring.h>
#include <string.h>

// Builds new names and carries out the batch rename on the records of the rename dialog.
// KemRenameCorrectNumbers brings start and digits into range, KemRenameSort fixes the order, and
// KemRenameMakeNames numbers the records in it. The caller then fills strNewPath and strNewSound
// from those names, and KemRenameFileList moves the files, using dwDone to remember what is
// settled. Path comparisons use the multibyte functions and ignore letter case, as the file system
// does.
CString KemRenameNewFilePath(const CString& path, const CString& typed, BOOL sound)
{
    int slash = path.ReverseFind('\\');
    CString last = path.Mid(slash + 1);
    int typedDot = typed.ReverseFind('.');
    int oldDot = last.ReverseFind('.');
    // The typed extension is dropped and the old one kept: "C:\P\a.jpg" with "b.png" gives
    // "C:\P\b.jpg", and "C:\P\b.wav" for a sound. Only the last dot counts, so "x.y.z" becomes
    // "x.y" plus the old extension.
    CString result = path.Left(slash + 1) + (typedDot >= 0 ? typed.Left(typedDot) : typed);
    if (sound)
        return result + ".wav";
    return result + (oldDot >= 0 ? last.Mid(oldDot) : CString());
}

static int DigitsOf(int n)
{
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// Corrects both values in place and returns flags for what it changed. For 10 files from 95 the
// last number is 104, so 2 digits are widened to 3. Digits of 0 or above 4 become 4.
int KemRenameCorrectNumbers(int count, int& start, int& digits)
{
    int flags = 0;
    if (count < 1)
        count = 1;
    if (start < 1 || start > 9999) {
        start = 1;
        flags |= KEM_RENAME_START_RANGE;
    } else if (start + count - 1 > 9999) {
        // The start itself is valid here, but the batch would run past 9999; the separate flag
        // gives the user another message.
        start = 1;
        flags |= KEM_RENAME_START_RESET;
    }
    int last = start + count - 1;
    if (last > 9999)
        last = 9999;
    int need = DigitsOf(last);
    // Uses the corrected start, so this must come after the check above.
    if (digits > 0 && digits < need && need <= 4) {
        digits = need;
        flags |= KEM_RENAME_DIGITS_WIDENED;
    } else if (digits > 4 || digits <= 0) {
        digits = 4;
        flags |= KEM_RENAME_DIGITS_RANGE;
    }
    return flags;
}

// Gives the creation time in local time. On failure the result is COleDateTime's zero date, 30
// December 1899, which format 0 would print as 123099.
static COleDateTime CreationTime(const CString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME local;
    SYSTEMTIME st;
    if (GetFileAttributesExA(path, GetFileExInfoStandard, &data) && FileTimeToLocalFileTime(&data.ftCreationTime, &local) &&
        FileTimeToSystemTime(&local, &st))
        return COleDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    return COleDateTime();
}

// Fills strNewName for each record in vector order; a dateFormat of 0 or more replaces base with
// the record's date.
void KemRenameMakeNames(std::vector<tagKemRenameRecord*>& records, const CString& base, int dateFormat, int start,
                        int digits)
{
    static const char* const suffixes[] = {"_%01d", "_%02d", "_%03d", "_%04d"};
    // Digits outside 1 to 4 use four. The width is a minimum: with 2 digits, 7 gives "_07" and 123
    // gives "_123".
    const char* suffix = suffixes[(digits >= 1 && digits <= 4 ? digits : 4) - 1];
    int number = start;
    for (tagKemRenameRecord* r : records) {
        // Numbering wraps from 9999 to 1, so the number never needs a fifth digit.
        if (number > 9999)
            number = 1;
        CString stem = base;
        if (dateFormat >= 0) {
            COleDateTime d = r->date;
            if (d.GetStatus() != COleDateTime::valid || (double)d == 0)
                d = CreationTime(r->strPath);
            int Y = d.GetYear(), M = d.GetMonth(), D = d.GetDay(), y = Y % 100;
            switch (dateFormat) {
            case 0: stem.Format("%02d%02d%02d", M, D, y); break;
            case 1: stem.Format("%02d%02d%04d", M, D, Y); break;
            case 2: stem.Format("%02d%02d%02d", D, M, y); break;
            case 3: stem.Format("%02d%02d%04d", D, M, Y); break;
            case 4: stem.Format("%02d%02d%02d", y, M, D); break;
            default: stem.Format("%04d%02d%02d", Y, M, D); break;
            }
        }
        CString num;
        num.Format(suffix, number++);
        int dot = r->strName.ReverseFind('.');
        r->strNewName = stem + num + (dot >= 0 ? r->strName.Mid(dot) : CString());
    }
}

static bool Dated(const tagKemRenameRecord* r)
{
    return r->date.GetStatus() != COleDateTime::null && (double)r->date != 0;
}

// By date, dated records come first, oldest first; equal dates and undated records fall back to
// the path, without regard to case.
void KemRenameSort(std::vector<tagKemRenameRecord*>& records, BOOL byDate)
{
    std::stable_sort(records.begin(), records.end(), [byDate](const tagKemRenameRecord* a, const tagKemRenameRecord* b) {
        if (byDate) {
            bool da = Dated(a), db = Dated(b);
            if (da != db)
                return da;
            if (da && (double)a->date != (double)b->date)
                return (double)a->date < (double)b->date;
        }
        return _mbsicmp((const unsigned char*)(LPCSTR)a->strPath, (const unsigned char*)(LPCSTR)b->strPath) < 0;
    });
}

static bool Exists(const CString& path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

static bool Same(const CString& a, const CString& b)
{
    return _mbsicoll((const unsigned char*)(LPCSTR)a, (const unsigned char*)(LPCSTR)b) == 0;
}

// A new name that differs from the old one only in letter case names the
// same file: the rename goes through an intermediate name.
static BOOL MoveName(const CString& from, const CString& to)
{
    // Only a pure change of case, such as a.JPG to a.jpg, takes the detour, here through
    // "a.JPG.0.ren~"; identical or different names move directly.
    if (!Same(from, to) || strcmp(from, to) == 0)
        return MoveFileA(from, to);
    CString middle;
    for (int i = 0; i < 100; ++i) {
        middle.Format("%s.%d.ren~", (LPCSTR)from, i);
        if (!Exists(middle))
            break;
    }
    // If all 100 names were taken, middle is still the last of them and this move fails, as
    // MoveFileA does not overwrite.
    if (!MoveFileA(from, middle))
        return FALSE;
    if (MoveFileA(middle, to))
        return TRUE;
    // Moving the file back can change the last error, so the one that explains the failure is
    // saved for the caller.
    DWORD error = GetLastError();
    MoveFileA(middle, from);
    SetLastError(error);
    return FALSE;
}

// Returns the number of records renamed and puts a "path, newline, reason" entry in failed for
// each one that was not. dwDone is 0 while pending, 1 when settled and 2 when failed.
int KemRenameFileList(std::vector<tagKemRenameRecord*>& records, CStringArray& failed)
{
    failed.RemoveAll();
    int renamed = 0;
    size_t left = records.size();
    for (tagKemRenameRecord* r : records)
        r->dwDone = 0;
    // Each pass renames the records whose new names are free; a rotation of
    // names frees one name per pass, so count + 2 passes settle any batch.
    for (size_t pass = 0; pass < records.size() + 2 && left; ++pass) {
        bool moved = false;
        for (tagKemRenameRecord* r : records) {
            if (r->dwDone)
                continue;
            bool sameFile = Same(r->strNewPath, r->strPath);
            // An unchanged name is settled at once and not counted as renamed.
            if (sameFile && strcmp(r->strNewPath, r->strPath) == 0) {
                r->dwDone = 1;
                --left;
                continue;
            }
            // The record waits while another file holds its name. With a to b and b to c, the
            // first pass skips a and moves b; the second finds b free. A change of case alone must
            // not wait, since the name found is the file's own.
            if ((!sameFile && Exists(r->strNewPath)) ||
                (r->dwLinked && !Same(r->strNewSound, r->strSound) && Exists(r->strNewSound)))
                continue;
            if (!MoveName(r->strPath, r->strNewPath)) {
                failed.Add(r->strPath + "\n" + GetSystemErrMsg(GetLastError()));
                r->dwDone = 2;
                --left;
                continue;
            }
            // A linked sound that is no longer there is passed over and does not fail the picture.
            if (r->dwLinked && Exists(r->strSound) && !MoveName(r->strSound, r->strNewSound)) {
                DWORD error = GetLastError();
                // The picture goes back so that it stays beside its sound.
                MoveName(r->strNewPath, r->strPath);
                failed.Add(r->strSound + "\n" + GetSystemErrMsg(error));
                r->dwDone = 2;
                --left;
                continue;
            }
            r->dwDone = 1;
            --left;
            ++renamed;
            moved = true;
        }
        // A pass that renamed nothing has freed no name, so another would find the same blocks.
        if (!moved)
            break;
    }
    for (tagKemRenameRecord* r : records)
        if (!r->dwDone)
            failed.Add(r->strPath + "\n" + GetSystemErrMsg(ERROR_ALREADY_EXISTS));
    return renamed;
}
