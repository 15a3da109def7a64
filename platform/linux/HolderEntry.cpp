#include "platform/linux/HolderEntry.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/Log.h"

namespace Plat::Internal {

HolderProbe gHolderProbe = nullptr;

namespace {

// Tries before giving up on an entry that other takers keep changing.
constexpr int kClaimTries = 4;

// Claims on claims left by killed takers, before giving up.
constexpr int kClaimDepth = 4;

// The first line of a small file of /proc; empty when it cannot be read.
std::string ReadProcLine(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    if (got <= 0) {
        return {};
    }
    std::string line(buffer, static_cast<size_t>(got));
    return line.substr(0, line.find('\n'));
}

// What the stat line of a process says of it.
struct ProcStat {
    char state = 0;                // field 3: 'Z' for a process that has ended, not yet collected
    unsigned long long start = 0;  // field 22, in clock ticks after boot
};

// The process's stat line; the command name before the fields (in parentheses) may hold spaces
// and parentheses of its own, so the fields are counted after the last ')'.
std::optional<ProcStat> StatOf(pid_t pid) {
    const std::string stat = ReadProcLine("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(')');
    if (name == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(stat.substr(name + 1));
    ProcStat result;
    std::string field;
    if (!(fields >> result.state)) {
        return std::nullopt;
    }
    for (int i = 4; i < 22 && fields >> field; ++i) {
    }
    if (!(fields >> result.start)) {
        return std::nullopt;
    }
    return result;
}

bool ReadLink(int folder, const char* name, std::string& text, int& error) {
    char buffer[PATH_MAX];
    const ssize_t length = readlinkat(folder, name, buffer, sizeof buffer);
    if (length < 0) {
        error = errno;
        return false;
    }
    text.assign(buffer, static_cast<size_t>(length));
    return true;
}

// True when the link at the name (not what it names) belongs to this process's user. False when
// that cannot be told.
bool MadeByThisUser(int folder, const std::string& name) {
    struct stat info {};
    return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           info.st_uid == geteuid();
}

// True when the mark, found at the name, names a process of this machine that runs.
bool Alive(int folder, const std::string& name, const ProcessMark& holder) {
    const std::optional<ProcessMark> self = ProcessMark::Of(getpid());
    if (!self || holder.boot != self->boot) {
        return false;
    }
    if (const std::optional<ProcStat> stat = StatOf(static_cast<pid_t>(holder.pid))) {
        // A zombie has ended and let go of everything: only its parent has yet to collect it.
        return stat->start == holder.start && stat->state != 'Z' && stat->state != 'X';
    }
    // A process of another user may be hidden from /proc (hidepid): believed while it exists,
    // unless this user made the link. Its maker then was a process of this user, which /proc
    // never hides from it, so the pid now belongs to another user's process, started after the
    // holder ended (a crash or a kill, and the pid taken again).
    if (kill(static_cast<pid_t>(holder.pid), 0) == 0) {
        return true;
    }
    return errno == EPERM && !MadeByThisUser(folder, name);
}

// What stands at a name: a link and its text, or something else (a folder, a file, a pipe).
struct Standing {
    mode_t kind = 0;
    dev_t device = 0;
    ino_t inode = 0;
    std::string text;  // a link's

    bool IsLink() const { return S_ISLNK(kind); }
    // The same thing, as this process sees it.
    bool operator==(const Standing& other) const = default;
    // What a taker of it is told by, the same through every view of the folder: a link's text,
    // or the kind of anything else (whose inode a view may number anew).
    std::string Key() const { return IsLink() ? "link " + text : "kind " + std::to_string(kind); }
    // True for a link whose text names a process that runs; a link that is not an entry, and
    // anything else, stands for no one.
    bool Live(int folder, const std::string& name) const {
        const std::optional<ProcessMark> holder =
            IsLink() ? ProcessMark::Parse(text) : std::nullopt;
        return holder && Alive(folder, name, *holder);
    }
    const char* What() const {
        switch (kind) {
            case S_IFDIR:
                return "a folder";
            case S_IFREG:
                return "a file";
            case S_IFIFO:
                return "a pipe";
            case S_IFSOCK:
                return "a socket";
            default:
                return "a device";
        }
    }
};

// What stands at the name; none, with errno, when nothing does or it cannot be read.
std::optional<Standing> Look(int folder, const std::string& name) {
    struct stat info {};
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    Standing found;
    found.kind = info.st_mode & S_IFMT;
    found.device = info.st_dev;
    found.inode = info.st_ino;
    int error = 0;
    if (found.IsLink() && !ReadLink(folder, name.c_str(), found.text, error)) {
        errno = error;
        return std::nullopt;
    }
    return found;
}

void Probe(const char* step) {
    if (gHolderProbe != nullptr) {
        gHolderProbe(step);
    }
}

// The name of the claim on replacing what was found at the name: the name and a digest of the
// key (FNV-1a), so that every taker that found the same thing, by whatever view, meets on it.
std::string ClaimName(const std::string& name, const Standing& found) {
    uint64_t digest = 14695981039346656037ull;
    for (const char c : found.Key()) {
        digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    char hex[17] = {};
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
    return name + '.' + hex;
}

enum class Replaced {
    kDone,     // the name holds the mark
    kChanged,  // what was found there is no longer there (replaced by another taker, or a
               // folder removed and the name free): look again
    kBusy,     // a live taker is replacing it
    kFailed,   // error says why
};

// Replaces what was found at the name, judged to stand for no one, by a link holding the mark,
// and only that: a name never goes free (but for an empty folder, which a link cannot replace
// in one step) and nothing else is ever removed. Takers meet on a claim, a link holding the
// taker's mark made at a name of its own (ClaimName), which only one can make; its maker checks
// that the name still holds what was found, and then renames the claim over it. Nothing else
// changes what the name holds meanwhile: the one who made it has ended, and any other taker of
// it waits on the claim. A claim left by a taker that ended (killed at that step) stands for no
// one, and is replaced the same way, a level deeper.
Replaced Replace(int folder, const std::string& name, const Standing& found,
                 const std::string& mark, int depth, int& error) {
    const std::string claim = ClaimName(name, found);
    if (symlinkat(mark.c_str(), folder, claim.c_str()) != 0) {
        if (errno != EEXIST) {
            error = errno;
            return Replaced::kFailed;
        }
        const std::optional<Standing> other = Look(folder, claim);
        if (!other) {
            error = errno;
            return errno == ENOENT ? Replaced::kChanged : Replaced::kFailed;
        }
        if (other->Live(folder, claim)) {
            return Replaced::kBusy;
        }
        if (depth + 1 >= kClaimDepth) {
            error = EBUSY;
            return Replaced::kFailed;
        }
        const Replaced taken = Replace(folder, claim, *other, mark, depth + 1, error);
        if (taken != Replaced::kDone) {
            return taken;
        }
    }
    Probe("replacing");
    Replaced outcome = Replaced::kChanged;
    const std::optional<Standing> now = Look(folder, name);
    if (now && *now == found) {
        const bool folderFound = S_ISDIR(found.kind);
        if (folderFound ? unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0
                        : renameat(folder, claim.c_str(), folder, name.c_str()) == 0) {
            if (!folderFound) {
                return Replaced::kDone;
            }
        } else {
            error = errno;
            outcome = Replaced::kFailed;
        }
    }
    unlinkat(folder, claim.c_str(), 0);
    return outcome;
}

// One try at the entry: makes it where the name is free, or replaces what stands there for no
// one; found is what stood there.
Replaced TryClaim(int folder, const std::string& mark, std::optional<Standing>& found, int& error) {
    found.reset();
    if (symlinkat(mark.c_str(), folder, kHolderEntryName) == 0) {
        return Replaced::kDone;
    }
    if (errno != EEXIST) {
        error = errno;
        return Replaced::kFailed;
    }
    found = Look(folder, kHolderEntryName);
    if (!found) {
        error = errno;
        return error == ENOENT ? Replaced::kChanged : Replaced::kFailed;
    }
    if (found->Live(folder, kHolderEntryName)) {
        return Replaced::kBusy;
    }
    Probe("judged");
    return Replace(folder, kHolderEntryName, *found, mark, 0, error);
}

// Tells in the log what the entry replaced, if anything.
void TellReplaced(const std::string& where, const std::optional<Standing>& replaced) {
    if (!replaced) {
        return;
    }
    if (replaced->IsLink()) {
        Log("FolderLock: %s was held by a process that has ended (%s); taken over", where.c_str(),
            replaced->text.c_str());
    } else {
        Log("FolderLock: %s had %s named \"%s\" in place of its entry; removed", where.c_str(),
            replaced->What(), kHolderEntryName);
    }
}

}  // namespace

std::string ProcessMark::Text() const {
    return boot + ' ' + std::to_string(pid) + ' ' + std::to_string(start) + ' ' + host;
}

std::optional<ProcessMark> ProcessMark::Parse(const std::string& text) {
    std::istringstream fields(text);
    ProcessMark mark;
    if (!(fields >> mark.boot >> mark.pid >> mark.start) || mark.pid <= 0 || mark.pid > INT_MAX) {
        return std::nullopt;
    }
    std::getline(fields >> std::ws, mark.host);
    return mark;
}

std::optional<ProcessMark> ProcessMark::Own() {
    // The pid that /proc gives this process (its first field) is the one this process knows
    // only when /proc is of its pid namespace.
    const pid_t pid = getpid();
    std::istringstream self(ReadProcLine("/proc/self/stat"));
    long shown = 0;
    if (!(self >> shown) || shown != pid) {
        return std::nullopt;
    }
    return Of(pid);
}

std::optional<ProcessMark> ProcessMark::Of(pid_t pid) {
    ProcessMark mark;
    mark.boot = ReadProcLine("/proc/sys/kernel/random/boot_id");
    const std::optional<ProcStat> stat = StatOf(pid);
    if (mark.boot.empty() || !stat) {
        return std::nullopt;
    }
    mark.pid = pid;
    mark.start = stat->start;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        mark.host = host;
    }
    return mark;
}

HolderSeen SeeHolder(int folder, std::string& text, int& error) {
    const std::optional<Standing> found = Look(folder, kHolderEntryName);
    if (!found) {
        error = errno;
        return error == ENOENT ? HolderSeen::kNone : HolderSeen::kUnusable;
    }
    if (!found->IsLink()) {
        error = EEXIST;
        return HolderSeen::kUnusable;
    }
    text = found->text;
    return found->Live(folder, kHolderEntryName) ? HolderSeen::kLive : HolderSeen::kStale;
}

HolderClaim ClaimHolderEntry(int folder, const std::string& mark, const std::string& where,
                             int& error) {
    // What a try found at the name, and what an earlier try removed from it.
    std::optional<Standing> found;
    std::optional<Standing> removed;
    for (int i = 0; i < kClaimTries; ++i) {
        switch (TryClaim(folder, mark, found, error)) {
            case Replaced::kDone:
                TellReplaced(where, found ? found : removed);
                return HolderClaim::kHeld;
            case Replaced::kChanged:
                removed = found ? found : removed;
                break;
            case Replaced::kBusy:
                return HolderClaim::kBusy;
            case Replaced::kFailed:
                // What cannot be replaced (in a folder that cannot be written, or a folder with
                // files in it at the name) stays, and so does the cause.
                if (found && !found->IsLink()) {
                    Log("FolderLock: %s has %s named \"%s\" that cannot be removed (%s)",
                        where.c_str(), found->What(), kHolderEntryName, std::strerror(error));
                }
                return HolderClaim::kFailed;
        }
    }
    error = EBUSY;
    return HolderClaim::kFailed;
}

void ReleaseHolderEntry(int folder, const std::string& mark) {
    std::string text;
    int error = 0;
    if (ReadLink(folder, kHolderEntryName, text, error) && text == mark) {
        unlinkat(folder, kHolderEntryName, 0);
    }
}

}  // namespace Plat::Internal
