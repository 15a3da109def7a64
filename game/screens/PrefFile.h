// Reading and replacing "pref.dat" on disk, and keeping damaged files. A replacement never
// touches the old file until the new one is complete: the bytes go to "<file>.tmp", are flushed to
// the disk, and the new file is renamed over the old one, so a crash, a kill or a full disk at any
// moment leaves either the old or the new file whole.
//
// A damaged file, one that had to be mended to be read, or one found in place of the file a run
// wrote, is kept beside it under the first name no file has yet: "<file>.bad", then
// "<file>.bad.1" up to "<file>.bad.99". A kept file is never replaced, so a file damaged again
// does not push out the copy kept before; a file whose bytes a kept file already holds is not kept
// twice.
//
// A pipe, device or folder at the file's name reads as unreadable and never holds the program up;
// the temporaries are always created anew, never written through a link left at their name; an
// empty folder left at a temporary name is removed, and one that cannot be is named as the cause.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The number of kept names: enough for a file damaged at every start for a long time, few enough
// that a look for a free name stays short.
constexpr int kPrefKeptNames = 100;

// Kept name n of the file (0 to kPrefKeptNames - 1): "<file>.bad", then "<file>.bad.<n>".
std::string PrefKeptName(const std::string& path, int n);

enum class KCPrefRead {
    kRead,        // the bytes hold the whole file
    kMissing,     // there is no file
    kUnreadable,  // a file is there but cannot be read
};

KCPrefRead ReadPrefFile(const std::string& path, std::vector<uint8_t>& bytes);

// Why a write failed: which step, for the log, and the system's error number.
struct KCPrefError {
    std::string text;
    int number = 0;
};

enum class KCPrefReplace {
    kReplaced,  // the new file is in place
    kFailed,    // a step failed: the old file stays as it was
    kChanged,   // the old file no longer held what was expected: it stays as it was
};

// Writes the bytes as the new file. Just before the new file takes the old one's place, the old
// one must still hold the expected bytes (or nothing: no file, or an empty one), so that a file
// put in its place while the new one was written is never replaced unseen. Unless replaced, the
// old file stays as it was and the temporary file is removed; on failure the error says which
// step failed.
KCPrefReplace ReplacePrefFile(const std::string& path, const std::vector<uint8_t>& bytes,
                              const std::vector<uint8_t>& expected, KCPrefError& error);

// Keeps the file at the path, which holds these bytes, under the first free kept name and returns
// that name, or returns the kept name that already holds these bytes. The file gets the kept name
// as a second name (a hard link) and stays in place until a save replaces it, so that a run that
// ends at any step leaves it at one name or both; where no link can be made the bytes are copied.
// Empty when it could not be kept (the error says why), and the file then stays as it was.
std::string KeepPrefFile(const std::string& path, const std::vector<uint8_t>& bytes,
                         KCPrefError& error);

// Writes the bytes (the file as it was read) as a new file under the first free kept name and
// returns that name, or returns the kept name that already holds these bytes; empty when no copy
// could be made (the error says why), and nothing is left behind then.
std::string KeepPrefFileCopy(const std::string& path, const std::vector<uint8_t>& bytes,
                             KCPrefError& error);

// Called before each step of writing a file (opening, each block written, flushing, renaming) and
// before keeping a file by a link.
// Null in the game; a test installs one to stop the process at a chosen step.
using KCPrefSaveProbe = void (*)();
extern KCPrefSaveProbe gPrefSaveProbe;
