// What the control tests share: a parent window that records the messages
// its children send it, a message pump, and reading back what a window
// shows on the screen.
#ifndef KEM_CONTROLS1_HARNESS_H
#define KEM_CONTROLS1_HARNESS_H

#include <kemuictl.h>
#include "../pixels.h"
#include "../pump.h"
#include <string>
#include <vector>

// One message a child sent to its parent.
struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Sent& o) const { return message == o.message && wParam == o.wParam && lParam == o.lParam; }
};

// Makes `parent` a top-level test window of that size at (10, 10), the
// messages that follow its creation run.
void CreateTestParent(CWnd& parent, int w, int h);

// A top-level window that records WM_COMMAND, WM_NOTIFY codes, WM_HSCROLL
// and WM_VSCROLL and paints the skin background when its children ask.
class RecordingParent : public CWnd {
public:
    RecordingParent(int w = 400, int h = 300, bool paintsBackground = true);
    ~RecordingParent() override;
    std::vector<Sent> sent;
    bool paintsBackground;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The one parent window of the tests, made on first use and kept: hiding
// a top-level window costs Wine two seconds without a window manager.
// Its record is cleared on each call.
RecordingParent& Parent();

// A skinned parent's answer to WM_KEM_DRAWBKGROUND and WM_ERASEBKGND: the
// skin background drawn. True with *result set when it was one of them.
bool AnswerSkinBackground(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// What the screen shows of a window (client area or whole window).
Image Grab(HWND hwnd, bool whole = false);
// What the window draws into its client area through WM_PRINTCLIENT, on a
// picture first filled with `fill`.
Image GrabClient(HWND hwnd, DWORD fill = 0);
// Which client pixels (row by row) lie inside the window's region, that is,
// which ones the screen can show at all; all of them without a region.
std::vector<bool> ClientInRegion(HWND hwnd);
// Pixels of a window's own drawing (WM_PRINTCLIENT) that the screen shows
// otherwise, leaving out the areas of its children; `drawn` counts the
// pixels the own drawing sets at all.
int OwnDrawingDiffers(HWND hwnd, int* drawn);
// Saves an image under screens\ of the test folder.
bool SaveScreen(const Image& image, const char* name);
LPARAM Pt(int x, int y);
// How many WM_COMMAND messages with this id and code the parent received.
int Commands(const RecordingParent& p, UINT id, UINT code);
// Appends a tree node with a 20-pixel row under parent; a leaf has no
// children to expand.
// Moves the real mouse onto the middle of a window and lets it rest there,
// running the messages through the class library's pre-translation as the
// program's loop does; the tip window that shows within `ms`
// milliseconds, or null.
HWND HoverForToolTip(HWND over, int ms = 4000);

CKemHierarchyCtrl::CNode* AddTreeNode(CKemHierarchyCtrl::CNode* parent, const char* text, bool leaf = true);

#endif
