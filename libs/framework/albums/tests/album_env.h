// A private world for the album tests: HKEY_CURRENT_USER is redirected to
// a key of this process, whose documents folder lies in a scratch folder,
// so the data folder, the album root, the calendar root and the browsing
// values are the test's own. Helpers build album trees in it.
#ifndef ALBUM_ENV_H
#define ALBUM_ENV_H

#include <kemuifrw.h>
#include <kemlwapi.h>
#include <plghub1.h>
#include <string>
#include <vector>

struct AlbumEnv {
    std::string scratch;   // everything below lies here
    std::string albums;    // KEM_FOLDER_ALBUMS
    std::string calendar;  // KEM_FOLDER_CALENDAR
    std::string userKey;
    HKEY user = nullptr;

    void Open();
    void Close();

    // Folders and files; paths relative to the scratch folder when they do
    // not begin with a drive.
    std::string Path(const std::string& p) const;
    void Folder(const std::string& p, int type = -1);   // type -1: no information file
    void File(const std::string& p, const std::string& bytes = "x", DWORD attributes = 0);
    bool Exists(const std::string& p) const;
    std::string Read(const std::string& p) const;
    // A group with its albums (type 1 and 2) below the album root.
    void Group(const std::string& name, const std::vector<std::string>& albums);
    // A calendar day album holding one supported file ("*.tsa").
    void Day(int y, int m, int d, bool withMedia = true);
    static void RemoveTree(const std::string& p);
};

std::string Str(const CString& s);
// Runs the thread's messages for about `ms` milliseconds.
void Pump(DWORD ms = 30);
// Loads the test plug-ins (they take "*.tsa" files) once per process.
void LoadTestPlugins();
// The media test's answer for a folder with a supported file, asked with a
// 50 ms wait just before the first LoadTestPlugins loaded the plug-ins.
int MediaAnswerBeforeLoad(DWORD* ms);

#endif
