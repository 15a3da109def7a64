// The entry in a folder that names the process holding it: a symbolic link ".holder" whose text
// is "<boot id> <pid> <start time> <host name>". A symbolic link is made whole in one step and
// only when the name is free, so two processes that reach the folder by different ways (another
// mount of it, a view through FUSE, a client whose flock does not meet the others') still meet
// on it. The boot and the start time (in clock ticks after boot) tell a live holder from one that
// has ended: an entry from another boot, or naming a pid that is gone, a zombie (ended, its
// parent yet to collect it) or now a process started at another time, is stale and taken over.
// Where /proc hides the processes of other users, a hidden process that exists at the pid is
// believed, unless the entry is this user's: its maker, a process of this user, would not be
// hidden, so the pid was taken again by another user's process. An entry from another machine
// cannot be checked from here and counts as stale too; the host's name is only for a person reading
// it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace Plat::Internal {

inline constexpr const char* kHolderEntryName = ".holder";

struct ProcessMark {
    std::string boot;
    long pid = 0;
    unsigned long long start = 0;
    std::string host;

    std::string Text() const;
    // None when the text is not an entry's.
    static std::optional<ProcessMark> Parse(const std::string& text);
    // The mark of a process of this machine; none when it is gone or cannot be read.
    static std::optional<ProcessMark> Of(pid_t pid);
    // The mark of this process, for its entry; none where /proc is of another pid namespace
    // (one made without a /proc of its own). There the pid this process knows names another
    // process in /proc, often a long-lived one (pid 1), which would keep an entry left by a
    // kill alive for good.
    static std::optional<ProcessMark> Own();
};

enum class HolderSeen {
    kNone,      // no entry
    kLive,      // the entry names a process that runs
    kStale,     // the entry names one that has ended (or cannot be read as an entry)
    kUnusable,  // something else has the name, or it cannot be read
};

// What the folder's entry says; its text in text, the error in error when unusable.
HolderSeen SeeHolder(int folder, std::string& text, int& error);

enum class HolderClaim { kHeld, kBusy, kFailed };

// Makes the entry with the mark, taking over a stale one; where names the folder in the log.
// error is set when it fails.
HolderClaim ClaimHolderEntry(int folder, const std::string& mark, const std::string& where,
                             int& error);

// Removes the entry when it still carries the mark.
void ReleaseHolderEntry(int folder, const std::string& mark);

// Removes the entry judged stale by its text, and only that one: it is moved aside first and
// checked, and when another taker replaced it meanwhile, the entry moved is that taker's and
// goes back. False, with errno, when the entry cannot be moved (a folder that cannot be
// written); true when the name no longer holds the stale entry.
bool RemoveStaleHolderEntry(int folder, const std::string& stale);

}  // namespace Plat::Internal
