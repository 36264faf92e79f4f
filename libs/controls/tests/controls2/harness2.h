// What the second group's control tests add to the first group's harness:
// a parent window that records notifications with their item and state and
// can answer them, and a window's own drawing of its client area.
#ifndef KEM_CONTROLS2_HARNESS_H
#define KEM_CONTROLS2_HARNESS_H

#include "../controls1/harness.h"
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

// An image catalogue whose cells all show one 160 x 120 picture, captioned
// IMG_nnnnn.JPG after the item's value: what the timing programs fill.
class SampleCatalog : public CKemImgCatalogCtrl {
public:
    SampleCatalog();
    ~SampleCatalog() override;
    int GetItemInfo(int nIndex, tagKemICItem* item, tagKemICCItemInfo* info) override;
    HBITMAP picture = nullptr;
};

// The timing programs' clock: a performance-counter reading and the
// milliseconds between two of them.
LARGE_INTEGER Now();
double Ms(LARGE_INTEGER a, LARGE_INTEGER b);

#endif
