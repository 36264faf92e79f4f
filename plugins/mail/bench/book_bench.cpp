// Benchmark of the address book (not a test): a book of N entries opened
// (read, listed and painted) and a CSV file of rows parsed into a sheet.
// Prints "book: <ms> ms" and "csv: <ms> ms", the best of three each.
//   book_bench.exe FOLDER CSVFILE [N]
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <vector>
#include "mailer.h"

namespace {

// Returns milliseconds as a double; the 1000.0 makes the whole expression floating point. With
// 10,000,000 ticks a second, 25,000 ticks come out as 2.5 ms.
double Now()
{
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return 1000.0 * t.QuadPart / f.QuadPart;
}

// Returns the time in milliseconds, or -1 if the dialog cannot be created or holds no entries, so
// an empty book is not counted as a fast one.
double OpenBook(CWnd* host)
{
    double start = Now();
    CAddressBookDlg dialog(host);
    if (!dialog.CreateIndirect(MailDialogForm(), host)) {
        fprintf(stderr, "no dialog: %lu\n", GetLastError());
        return -1;
    }
    dialog.ShowWindow(SW_SHOW);
    // UpdateWindow sends WM_PAINT at once instead of leaving it for the message loop, which puts
    // the painting inside the measured time.
    dialog.UpdateWindow();
    double ms = Now() - start;
    if (dialog.m_entries.GetSize() == 0) ms = -1;
    dialog.DestroyWindow();
    return ms;
}

double ParseFile(const char* path, size_t* rowsOut)
{
    double start = Now();
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    DWORD size = GetFileSize(file, nullptr), got = 0;
    // The extra byte keeps the buffer from being empty for a file of 0 bytes; ParseCsv is given
    // only the bytes read.
    std::vector<char> text(size + 1);
    ReadFile(file, text.data(), size, &got, nullptr);
    CloseHandle(file);
    CsvRows rows;
    ParseCsv(text.data(), got, rows);
    *rowsOut = rows.size();
    // The clock is read before rows and text are destroyed, so freeing them is not counted.
    return Now() - start;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: book_bench FOLDER CSVFILE [N]\n");
        return 2;
    }
    int n = argc > 3 ? atoi(argv[3]) : 10000;
    SetMailBaseFolders(argv[1], argv[1]);
    CPtrArray entries;
    for (int i = 0; i < n; ++i) {
        char name[64], address[64];
        sprintf(name, "Person %05d", i);
        sprintf(address, "person%05d@example.org", i);
        entries.Add(new CAddressEntry(name, address));
    }
    if (!SaveAddressFile(GetMailFilePath(1), entries)) {
        fprintf(stderr, "cannot write %s\n", (LPCSTR)GetMailFilePath(1));
        return 1;
    }
    DeleteEntries(entries);
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), "book bench", WS_POPUP, 0, 0, 100, 100, nullptr, 0);
    // Both start far above any expected time so that the first round replaces them and the lowest
    // of the three survives.
    double book = 1e9, csv = 1e9;
    size_t rows = 0;
    for (int round = 0; round < 3; ++round) {
        double b = OpenBook(&host), c = ParseFile(argv[2], &rows);
        if (b < 0 || c < 0) {
            fprintf(stderr, "the book (%d) or the sheet (%d) could not be read\n", (int)b, (int)c);
            return 1;
        }
        book = b < book ? b : book;
        csv = c < csv ? c : csv;
    }
    printf("book: %d ms (%d entries)\ncsv: %d ms (%u rows)\n", (int)(book + 0.5), n, (int)(csv + 0.5), (unsigned)rows);
    return 0;
}
