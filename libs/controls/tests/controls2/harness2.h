// What the second group's control tests share: a parent window that records
// the notifications its children send, a message pump, and screenshots of
// what a window shows.
#ifndef KEM_CONTROLS2_HARNESS_H
#define KEM_CONTROLS2_HARNESS_H

#include <kemuictl.h>
#include "../pixels.h"
#include <functional>
#include <vector>

// One message a child sent to its parent: WM_NOTIFY keeps its code and, for
// list-view records, the item and the new state.
struct Note {
    UINT message;
    UINT code;
    int item;
    UINT newState;
    bool operator==(const Note& o) const
    {
        return message == o.message && code == o.code && item == o.item && newState == o.newState;
    }
};

// A top-level window that records WM_COMMAND, WM_NOTIFY, WM_HSCROLL and
// WM_VSCROLL of its children and paints the skin background for them.
// `answer` decides the reply to a WM_NOTIFY (0 unless set).
class NoteParent : public CWnd {
public:
    NoteParent(int w = 480, int h = 360);
    ~NoteParent() override;
    std::vector<Note> notes;
    std::function<LRESULT(NMHDR*)> answer;
    // The recorded notifications with one code.
    std::vector<Note> Only(UINT code) const;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

void Pump2(int ms = 0);
Image GrabClient(HWND hwnd);
// What the screen shows of a whole window, frame and scroll bars included.
Image GrabScreen(HWND hwnd);
bool SaveScreen2(const Image& image, const char* name);

#endif
