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
// it. Nor can one made in a pid namespace with a /proc of its own (a sandbox): its pid is read as
// one of this namespace, so beside a taker whose other locks do not meet it, each takes the
// other's entry for stale. The entry does not tell its folder from a copy of it (a backup made
// while the holder runs): the copy's entry names the live holder. A folder, a file or a pipe at
// the name stands for no one and is removed (a folder only when empty).
//
// A stale entry is replaced in one step (a rename over it), never removed first, so the name is
// never free while a copy runs, and nothing but the entry judged stale is ever replaced: takers
// meet on a claim, a link ".holder.<digest of what they found>" that only one can make (see
// Replace in HolderEntry.cpp). A taker killed between making its claim and renaming it leaves the
// claim, naming a process that has ended: a later taker of the same entry takes it over, and
// otherwise it stays and does nothing. This needs only symbolic links and rename, which every
// filesystem offers, NFS and FUSE too (no exchange of names, which some do not).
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

// Called at each step of taking over what stands at the entry's name: "judged" once it is judged
// to stand for no one, "replacing" once the taker's claim on it is made, before the name gets
// the taker's entry. Null in the game; a test installs one to run other takers, or to stop the
// taker, at a chosen step.
using HolderProbe = void (*)(const char* step);
extern HolderProbe gHolderProbe;

}  // namespace Plat::Internal
