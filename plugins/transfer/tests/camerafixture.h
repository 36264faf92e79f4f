// What the camera tests share: camera files built from two plain JPEG
// streams with the dates a test chooses, camera folders with their
// settings file, and attaching the simulated camera to one of them.
#ifndef TRANSFER_TESTS_CAMERAFIXTURE_H
#define TRANSFER_TESTS_CAMERAFIXTURE_H

#include <windows.h>
#include <functional>
#include <string>
#include <vector>

typedef std::vector<BYTE> Bytes;

// The folder of everything the tests write: "transfer" beside the test
// program, as a full path with a backslash.
std::string TransferDir();
Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& data);
// "picture.jpg" or "thumb.jpg" of the fixtures.
Bytes Fixture(const char* name);
// A camera JPEG: Exif with DateTimeOriginal (none when null) and the
// thumbnail in IFD1 (none when empty), then the picture.
Bytes CameraJpeg(const char* date, const Bytes& thumbnail);
// A wave file (8 kHz, 8 bits, mono) whose samples are the text.
Bytes WaveBytes(const std::string& samples);
// The names of the files (not folders) in a folder (ending with a
// backslash), sorted.
std::vector<std::string> FilesIn(const std::string& folder);
// Deletes a folder and everything below it.
void RemoveTree(const std::string& path);
// A line of the outside tools' check list (manifest-<group>.txt).
void Note(const char* group, const std::string& line);
// Runs the thread's waiting messages.
void PumpAll();
// Runs them until `cond` holds; false after `ms` (a hang guard only).
bool PumpAllUntil(const std::function<bool()>& cond, DWORD ms);

// A camera memory: "transfer\cameras\<name>\", emptied first.
class CameraFolder {
public:
    explicit CameraFolder(const char* name);
    // A file below the root ("DCIM\100TEST\IMG_0001.JPG").
    void Put(const std::string& path, const Bytes& data) const;
    // The settings file's text.
    void Settings(const std::string& text) const;
    // The simulated camera serves this folder from the next call on.
    void Attach() const;
    static void Detach();
    const std::string& Root() const { return m_root; }

private:
    std::string m_root;
};

// The connection's waits in tests.
void NoWait(DWORD);

#endif
