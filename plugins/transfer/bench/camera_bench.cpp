// Benchmark (not a test): lists a simulated camera, writes every picture's
// thumbnail file and downloads every item, as the camera transfer does,
// with the connection's waits left out. run_bench.sh runs it beside
// exiftool and cp on the same camera.
// usage: camera_bench.exe CAMERA_ROOT OUT_FOLDER
#include <windows.h>
#include <cstdio>
#include <vector>
#include "camconn.h"
#include "xferfiles.h"

namespace {

// The tick difference is scaled by 1000.0 before the division, so 25,000 ticks at 10,000,000 per
// second give 2.5; the double factor keeps the fraction that integer division would drop.
double Ms(const LARGE_INTEGER& a, const LARGE_INTEGER& b)
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return (b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart;
}

LARGE_INTEGER Now()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t;
}

void NoWait(DWORD) {}

bool WriteWhole(const CString& path, const BYTE* data, DWORD size)
{
    // CREATE_ALWAYS empties a file left by an earlier run, so the bench can be repeated into the
    // same folder.
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(h, data, size, &written, nullptr) && written == size;
    // CloseHandle stands first because && would skip it after a failed write and leave the handle
    // open.
    return CloseHandle(h) && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: camera_bench.exe CAMERA_ROOT OUT_FOLDER\n");
        return 2;
    }
    CString root = argv[1], out = argv[2];
    RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\camlink", "CameraFolder", REG_SZ, root, root.GetLength() + 1);
    CCameraConnection::SetWaitFunction(NoWait);
    CString thumbs = out + "\\thumbs\\", downloads = out + "\\downloads\\";
    CreateDirectoryA(out, nullptr);
    CreateDirectoryA(thumbs, nullptr);
    CreateDirectoryA(downloads, nullptr);

    CCameraConnection connection;
    tagCameraList* list = nullptr;
    LARGE_INTEGER t0 = Now();
    int r = connection.ListPictures(&list);
    LARGE_INTEGER t1 = Now();
    if (r) {
        fprintf(stderr, "listing failed: %d\n", r);
        return 1;
    }
    int written = 0;
    // ListPictures ends with its session closed, so the thumbnails need a new one. FALSE keeps the
    // port and speed the listing found, and this single session serves the whole loop.
    r = connection.Connect(FALSE);
    for (int i = 0; i < list->nCount && !r; ++i) {
        tagCameraItem* item = nullptr;
        r = connection.GetItem(list->ppLocations[i], TRUE, &item);
        CJpegSegmentIndex index;
        // GetItem leaves item null when it fails, so r has to be tested before item is used.
        if (!r && item->hThumbnail && !index.WriteThumbnailFile(*item, thumbs).IsEmpty())
            ++written;
        // The catalogue keeps no camera thumbnail once its file is written.
        if (!r && item->hThumbnail) {
            GlobalFree(item->hThumbnail);
            // item is the connection's own record, and FreeList frees any handle still in it;
            // without the null the memory would be freed twice.
            item->hThumbnail = nullptr;
        }
    }
    connection.Close();
    LARGE_INTEGER t2 = Now();
    if (r) {
        fprintf(stderr, "thumbnails failed: %d\n", r);
        return 1;
    }
    ULONGLONG bytes = 0;
    double writing = 0;
    std::vector<BYTE> buffer;
    for (int i = 0; i < list->nCount && !r; ++i) {
        // The buffer takes exactly the listed size, because ReadItem refuses a request whose size
        // differs from the camera's.
        buffer.resize(list->pItems[i].dwSize);
        tagCameraTransfer request = {0, buffer.data(), nullptr, 0, (int)buffer.size()};
        // TRUE opens and closes a session around each item, so the downloads' time includes that
        // cost.
        r = connection.Download(list->ppLocations[i], &request, TRUE);
        LARGE_INTEGER w0 = Now();
        if (!r && !WriteWhole(downloads + list->pItems[i].pszName, buffer.data(), (DWORD)buffer.size()))
            r = -7;
        writing += Ms(w0, Now());
        bytes += buffer.size();
    }
    LARGE_INTEGER t3 = Now();
    // The value is removed before r is looked at, so a failed download does not leave it behind.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, "Software\\camlink", "CameraFolder");
    if (r) {
        fprintf(stderr, "downloads failed: %d\n", r);
        return 1;
    }
    printf("listing %d items: %.0f ms\n", list->nCount, Ms(t0, t1));
    printf("thumbnails %d files: %.0f ms\n", written, Ms(t1, t2));
    printf("downloads %d items, %.1f MB: %.0f ms\n", list->nCount, bytes / 1048576.0, Ms(t2, t3));
    printf("of which writing the files: %.0f ms\n", writing);
    return 0;
}
