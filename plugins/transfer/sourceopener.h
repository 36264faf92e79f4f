// The helper thread of a run from a card: it opens the next picture and
// reads its Exif date while the worker copies the current one, and closes
// the pictures done.
#ifndef TRANSFER_SOURCEOPENER_H
#define TRANSFER_SOURCEOPENER_H

#include <classlib/cstring.h>
#include <string>
#include <vector>

// Under Wine each open, first read and close waits for the system's server,
// while a copy needs none. It only reads; what it opened and nobody took is
// closed with it.
class CSourceOpener {
public:
    CSourceOpener();
    ~CSourceOpener();

    // The next file to open (after the last one asked for was taken).
    void Open(const CString& path);
    // The file asked for last, once open: INVALID_HANDLE_VALUE when it could
    // not be opened; its Exif date text (may be empty) in `date`.
    HANDLE Take(CString* date);
    // Hands an open file over to be closed.
    void Close(HANDLE h);

private:
    // The thread starts with the first work.
    void Run();
    static unsigned __stdcall Entry(void* self);
    // Opens what was asked for and closes what was handed over; on the
    // thread until the end, else once.
    void Work(bool loop);

    SRWLOCK m_lock;
    CONDITION_VARIABLE m_changed;
    HANDLE m_thread = nullptr;
    bool m_quit = false;
    bool m_asked = false, m_ready = false;   // a file asked for; it is open (or failed)
    std::string m_path, m_date;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    std::vector<HANDLE> m_toClose;
};

#endif
