// Driving modal windows from inside their own loop: a thread timer runs a
// step once the window has appeared.
#ifndef KEMUIFRW_TESTS_MODAL_H
#define KEMUIFRW_TESTS_MODAL_H

#include <windows.h>
#include <functional>

// Calls `step` with the first visible dialog of this thread (other than
// `except`) once one appears, from inside whatever loop then runs. The
// timer stops after the call or after ten seconds; a later call replaces
// a step that is still waiting.
void WhenDialogShows(std::function<void(HWND)> step, HWND except = nullptr);

// The visible dialogs (class #32770) of this thread, newest first.
HWND FindThreadDialog(HWND except = nullptr);

#endif
