// The slide show's two exports: the show as a movie file and as the
// system's screen saver.
#ifndef SLIDEEXPORT_H
#define SLIDEEXPORT_H

#include "slidecore.h"
#include <kemmovie.h>
#include <string>
#include <vector>

class CMediaImportPlgMgr;

// Progress: called with (0, total) first; a nonzero answer cancels.
typedef int (*SlideProgressProc)(int position, int total, LONG_PTR user);

// ---- movie ----
// One picture track of JPEG frames, each slide shown for a fixed time, and
// optionally the background sounds repeated under it until the pictures end.
class CSlideMovieMaker {
public:
    CSlideMovieMaker();
    ~CSlideMovieMaker();
    // The sample duration from the rate item, then the frame size from the
    // size item; FALSE (size unchanged) for an unknown size item.
    BOOL SetOptions(const MOVIESETTING& setting);
    // FALSE for an empty path or one longer than 260 characters.
    BOOL AddPicture(const char* path);
    // Builds the movie at target: TRUE when written or cancelled (then the
    // target is untouched), FALSE on failure (the target is kept as it was).
    BOOL MakeMovie(const char* target, BOOL backgroundSounds, SlideProgressProc progress, LONG_PTR user);

    SIZE GetFrameSize() const { return {m_frame.right - m_frame.left, m_frame.bottom - m_frame.top}; }
    LONG GetSampleDuration() const { return m_nSampleDuration; }

    struct SoundRecord {
        std::string path;
        LONG duration;      // 1/600 s
    };
    // The background sounds in slot order (Sound1 first), those that open
    // with a length; their total duration goes to m_nSoundTotal.
    int LoadBackgroundSounds();
    const std::vector<SoundRecord>& GetSounds() const { return m_sounds; }

protected:
    struct Frame16 {
        short top, left, bottom, right;
    } m_frame;
    LONG m_nSampleDuration;
    std::vector<std::string> m_pictures;
    std::vector<SoundRecord> m_sounds;
    LONGLONG m_nSoundTotal;
    LONGLONG m_nPictureDuration;
    int m_nPos, m_nTotal;
    SlideProgressProc m_pfnProgress;
    LONG_PTR m_lUser;
    CMediaImportPlgMgr* m_pImport;

    // Steps the progress; TRUE when the user cancelled.
    BOOL Step();
    // The picture track; KEMMOVIE_OK, an error, or 1 when cancelled.
    long AddPictureTrack(KemMovie movie);
    // The frame of one picture: decoded, fitted on black, in the world.
    BOOL DrawPicture(const char* path, KemGWorld world);
    // Decoded no larger than its fit into the frame needs.
    HBITMAP DecodePicture(const char* path);
    // One sound's track, inserted at each of its start times.
    BOOL AddSoundTrack(KemMovie movie, const SoundRecord& sound, const std::vector<LONGLONG>& starts);
    BOOL GetSoundLength(const char* path, DWORD* ms);
};

// ---- screen saver ----
// The show installed as the system's screen saver: the saver program and
// its companions copied into the data folder's "Slideshow", the pictures
// written as "SlideData.ksd" beside them, the saver named and switched on.
class CScreenSaverData {
public:
    CScreenSaverData();
    virtual ~CScreenSaverData();
    BOOL AddPicture(const char* path);
    void SetTiming(DWORD frameMs, DWORD totalMs, DWORD transition);
    // TRUE when installed, or cancelled after the program files were
    // copied; FALSE on failure (ERROR_CANCELLED when cancelled later).
    BOOL Install(SlideProgressProc progress, LONG_PTR user);

    // Writes the slide data file to path (through a temporary file beside
    // it); FALSE on failure, the old file kept.
    BOOL WriteSlideDataFile(const char* path);
    // The installed saver's folder and program.
    static CString GetSaverFolder();

protected:
    struct Picture {
        std::string path;       // the slide's picture
        std::string jpeg;       // the JPEG stream to store: the picture itself or a temporary copy
        bool temporary;
    };
    std::vector<Picture> m_pictures;
    DWORD m_dwFrame, m_dwTotal, m_dwTransition;
    SlideProgressProc m_pfnProgress;
    LONG_PTR m_lUser;
    int m_nPos, m_nTotal;

    BOOL Step();
    BOOL CopyProgramFiles(const CString& folder);
    BOOL ConvertPictures();
    BOOL ConvertPicture(Picture& picture);
    void DeleteTemporaries();
    BOOL SetScreenSaverNT(const CString& program);
    BOOL SetScreenSaver9x(const CString& program);
    // What the tests replace: the running platform (VER_PLATFORM_WIN32_...),
    // the Windows folder, the plug-in's folder and the program's folder.
    virtual DWORD GetPlatformId();
    virtual CString GetWindowsFolder();
    virtual CString GetPluginFolder();
    virtual CString GetProgramFolder();
};

// The saver's short (8.3) path; empty when it has none without blanks.
CString SaverShortPath(const char* path);
// Replaces path with bytes through a temporary file beside it.
BOOL ReplaceFileBytes(const char* path, const void* data, size_t size);

#endif
