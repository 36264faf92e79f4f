// What the media import plug-ins share around their own work: the check of
// a file offered to them, the start of the movie toolbox, the class of their
// windows, their format records and a base class that keeps the information record and the format
// records and hands them to the plug-in manager.
//
// Header only; it comes with the static library "mediasniff". A plug-in
// that calls StartMovieToolbox links the movie toolbox (kemmovie) itself.
#ifndef IMPORTPLUGIN_H
#define IMPORTPLUGIN_H

#include <windows.h>
#include <classlib/core.h>
#include <kemgloss.h>
#include <kemmovie.h>
#include <plgbase.h>
#include <string.h>
#include "mediasniffer.h"

// The maker named in the plug-ins' information records.
#define IMPORT_PLUGIN_MAKER "NORVANE ZEZARER CO,.LTD."

// The sniffer's code for a file or memory block offered to a plug-in, or
// MEDIA_NOTHING when the file name (the part after the last backslash) has
// 64 characters or more. The path goes to the sniffer as it is: a null path
// means a memory block, and so does an empty one, except that an empty path
// skips the sniffer's TIFF check of the block.
inline WORD IdentifyOfferedFile(const char* path, const BYTE* data, DWORD size)
{
    if (path) {
        const char* name = strrchr(path, '\\');
        if (strlen(name ? name + 1 : path) >= 64)
            return CMediaTypeSniffer::MEDIA_NOTHING;
    }
    CMediaTypeSniffer sniffer;
    return sniffer.Identify(path, data, size);
}

// Starts the movie toolbox for a plug-in's Init: true when it runs in
// version 4.0 or later. An older toolbox is stopped again.
inline bool StartMovieToolbox()
{
    if (KemMovieInitialize() != KEMMOVIE_OK)
        return false;
    if (KemMovieGetVersion() < 0x04000000) {
        KemMovieTerminate();
        return false;
    }
    return true;
}

// Registers a window class of the process's module whose messages go to
// DefWindowProcA, with no cursor, brush or icon: the hidden and the playing
// windows of the plug-ins. The atom, 0 when the registration fails (as it
// does for a class that exists already); register once per class.
inline ATOM RegisterPlainWindowClass(const char* name)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = name;
    return RegisterClassA(&wc);
}

// One format a plug-in describes: glossary id of the description, the
// English description used when the glossary has none, format name (also
// the type name), extension filter and MIME type.
struct MediaFormatText {
    UINT glossary;
    const char* english;
    const char* name;
    const char* patterns;
    const char* mime;
};

// Fills the seven fields that picture, movie and sound format records all
// begin with: the record's size, the plug-in's format id and the texts of t.
// With glossary set the description is read from the glossary into
// description (the English text when the glossary has none), else the
// English text is used. The fields after the seven are left as they are.
template <class TRecord>
void SetFormatRecord(TRecord& record, DWORD id, const MediaFormatText& t, CString& description, bool glossary)
{
    char text[256] = "";
    if (!glossary || KemGetString(t.glossary, text, sizeof text) <= 0 || !text[0])
        strcpy(text, t.english);
    description = text;
    record.dwSize = sizeof(TRecord);
    record.dwFormatID = id;
    record.lpszDescription = description;
    record.lpszFormatName = t.name;
    record.lpszExtension = t.patterns;
    record.lpszTypeName = t.name;
    record.lpszMimeType = t.mime;
}

// The part of an import plug-in object that is the same for every kind:
// TBase is its base (CPImgImpBase, CPMovImpBase or CPSndImpBase), TRecord
// the format record and FORMATS the number of records. The plug-in fills
// m_info (with SetPluginInfo, or leaves it empty), the records, their
// descriptions and m_nFormats, the number of records ready (0 until then).
template <class TBase, class TRecord, int FORMATS>
class CImportPluginT : public TBase {
public:
    bool GetPluginInfo(PLG_PLGINFO* info) override
    {
        if (!info)
            return false;
        *info = m_info;
        return true;
    }
    bool ShowPluginDialog(HWND) override { return false; }
    bool GetSupportFormatInfo(int& count, void** records) override
    {
        if (!records)
            return false;
        count = m_nFormats;
        *records = m_records;
        return true;
    }

protected:
    // The information record: 1, 1, 1, the description, the maker, no module.
    void SetPluginInfo(const char* description) { m_info = {{1, 1, 1}, description, IMPORT_PLUGIN_MAKER, NULL}; }

    int m_nFormats = 0;
    TRecord m_records[FORMATS] = {};
    PLG_PLGINFO m_info = {};
    CString m_descriptions[FORMATS];
};

// An import plug-in on the movie toolbox; TPlugin is the plug-in class
// itself. Init starts the toolbox, then calls the plug-in's InitPluginInfo
// and InitFormatInfo and answers the latter's result; Exit stops the toolbox
// and forgets the records. A plug-in with more to start overrides both.
template <class TPlugin, class TBase, class TRecord, int FORMATS>
class CToolboxImportPluginT : public CImportPluginT<TBase, TRecord, FORMATS> {
public:
    bool Init(const PLG_CLIENTINFO*) override
    {
        if (!StartMovieToolbox())
            return false;
        static_cast<TPlugin*>(this)->InitPluginInfo();
        return static_cast<TPlugin*>(this)->InitFormatInfo();
    }
    bool Exit() override
    {
        KemMovieTerminate();
        this->m_nFormats = 0;
        return true;
    }
};

#endif
