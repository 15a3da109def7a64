// Reading and replacing "pref.dat" on disk. A replacement never touches the old file until the
// new one is complete: the bytes go to "<file>.tmp", are flushed to the disk, and the new file is
// renamed over the old one, so a crash, a kill or a full disk at any moment leaves either the old
// or the new file whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class KCPrefRead {
    kRead,        // the bytes hold the whole file
    kMissing,     // there is no file
    kUnreadable,  // a file is there but cannot be read
};

KCPrefRead ReadPrefFile(const std::string& path, std::vector<uint8_t>& bytes);

// Writes the bytes as the new file. On failure the old file stays as it was, the temporary file
// is removed and the error says which step failed.
bool ReplacePrefFile(const std::string& path, const std::vector<uint8_t>& bytes,
                     std::string& error);

// Moves a damaged file aside to "<file>.bad", replacing an older one.
bool KeepDamagedPrefFile(const std::string& path);

// Called before each step of a replacement (opening, each block written, flushing, renaming).
// Null in the game; a test installs one to stop the process at a chosen step.
using KCPrefSaveProbe = void (*)();
extern KCPrefSaveProbe gPrefSaveProbe;
