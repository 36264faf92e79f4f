// The frame a pane, view or control of a function plug-in sits in.
#ifndef FNP_FNPFRAME_H
#define FNP_FNPFRAME_H

#include <classlib/window.h>

// The nearest of w and its parents that is a Frame (or of a class derived
// from it); null when none is.
template <class Frame>
Frame* FnpFrameOf(CWnd* w)
{
    for (; w; w = w->GetParent())
        if (Frame* frame = dynamic_cast<Frame*>(w))
            return frame;
    return nullptr;
}

#endif
