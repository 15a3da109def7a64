// Reading and replacing "pref.dat" on disk, and keeping damaged files. A replacement never
// touches the old file until the new one is complete: the bytes go to "<file>.tmp", are flushed to
// the disk, and the new file is renamed over the old one, so a crash, a kill or a full disk at any
// moment leaves either the old or the new file whole.
//
// A damaged file, or one that had to be mended to be read, is kept beside it as a copy under the
// first name no file has yet: "<file>.bad", then "<file>.bad.1" up to "<file>.bad.99"; a file
// found in place of the file a run wrote likewise as "<file>.found" up to "<file>.found.99", and
// a run's profiles saved beside a copy into the file under way as "<file>.saved" and on. A
// kept file is never replaced by another keep, so a file damaged again does not push out the copy
// kept before; a file whose bytes a kept file already holds is not kept twice. (The store brings
// the one file its run's profiles are saved aside in up to date with ReplacePrefFile.)
//
// A pipe, device or folder at the file's name reads as unreadable and never holds the program up;
// the temporaries are always created anew, never written through a link left at their name; an
// empty folder left at a temporary name is removed, and one that cannot be is named as the cause.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The number of kept names of each family: enough for a file damaged at every start for a long
// time, few enough that a look for a free name stays short.
constexpr int kPrefKeptNames = 100;

// The names a kept file gets: a damaged file, or a copy of a mended one, "<file>.bad"; a file
// found in place of the one a run wrote (a restored backup, good as far as anyone knows)
// "<file>.found"; a run's own profiles, saved beside a copy into the file that is under way,
// "<file>.saved".
enum class KCPrefKeptFamily { kDamaged, kFound, kSaved };

// Kept name n of the family (0 to kPrefKeptNames - 1): "<file>.bad", then "<file>.bad.<n>" (or
// ".found" likewise).
std::string PrefKeptName(const std::string& path, int n,
                         KCPrefKeptFamily family = KCPrefKeptFamily::kDamaged);

// The kept file that a header's record of an untold kept file names (KCPrefHeader::untoldKept):
// record n below kPrefKeptNames is the damaged family's name n, kPrefKeptNames + n the found
// family's name n; empty for any other record.
std::string PrefUntoldKeptName(const std::string& path, int record);

// The files of the saved family beside the file whose header records them as not yet told
// (kPrefUntoldSelf), in the order of their names.
std::vector<std::string> PrefUntoldSavedFiles(const std::string& path);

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
// one must still hold the expected bytes (or be missing), so that a file put in its place while
// the new one was written, or emptied by a copy into it, is never replaced unseen. Unless replaced,
// the old file stays as it was and the temporary file is removed; on failure the error says which
// step failed.
KCPrefReplace ReplacePrefFile(const std::string& path, const std::vector<uint8_t>& bytes,
                              const std::vector<uint8_t>& expected, KCPrefError& error);

// Writes the bytes (the file at the path as it was read) as a file of its own under the first
// free name of the family and returns that name, or returns the name of the family that already
// holds these bytes. The copy is written whole under a temporary name, flushed, and only then
// given the kept name, so that a kept name never holds part of a copy; it is never a second name
// of the file at the path, so no write into that file reaches it. Empty when no copy could be
// made (the error says why); nothing is left behind then, and the file at the path is never
// touched.
std::string KeepPrefFile(const std::string& path, const std::vector<uint8_t>& bytes,
                         KCPrefKeptFamily family, KCPrefError& error);

// Called before each step of writing a file (opening, each block written, flushing, renaming).
// Null in the game; a test installs one to stop the process at a chosen step.
using KCPrefSaveProbe = void (*)();
extern KCPrefSaveProbe gPrefSaveProbe;
