// What the find and card-copy tests share: the test folder's pictures, a
// host window, a pump with a deadline and the answering of message boxes.
#ifndef BROWSER_TESTS_FIND_TEST_UTIL_H
#define BROWSER_TESTS_FIND_TEST_UTIL_H

#include <kemuictl.h>
#include <shlobj.h>
#include <functional>
#include <string>

// The test program's folder, and a path below its "pictures" folder.
std::string TestFolder();
std::string TestPictures(const char* sub);
// A plain top-level window that frames open over.
CWnd& TestHost();
HRESULT FolderListOf(const std::string& path, LPITEMIDLIST* list);
// Runs messages while `busy` holds; FALSE when it still holds after `ms`.
bool PumpWhile(std::function<bool()> busy, int ms);
// Answers the next message box of this thread with OK, putting its text
// into `text`; other dialogs (progress) are left alone. Gives up after two
// minutes.
void CloseNextMessageBox(CString* text);

#endif
