#include "platform/linux/HolderEntry.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <sstream>

#include "platform/Log.h"

namespace Plat::Internal {
namespace {

// Tries before giving up on an entry that other takers keep changing.
constexpr int kClaimTries = 4;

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

// True when the entry (not what it names) belongs to this process's user. False when that
// cannot be told.
bool EntryIsOurs(int folder) {
    struct stat info {};
    return fstatat(folder, kHolderEntryName, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           info.st_uid == geteuid();
}

bool Alive(int folder, const ProcessMark& holder) {
    const std::optional<ProcessMark> self = ProcessMark::Of(getpid());
    if (!self || holder.boot != self->boot) {
        return false;
    }
    if (const std::optional<ProcStat> stat = StatOf(static_cast<pid_t>(holder.pid))) {
        // A zombie has ended and let go of everything: only its parent has yet to collect it.
        return stat->start == holder.start && stat->state != 'Z' && stat->state != 'X';
    }
    // A process of another user may be hidden from /proc (hidepid): believed while it exists,
    // unless this user made the entry. Its maker then was a process of this user, which /proc
    // never hides from it, so the pid now belongs to another user's process, started after the
    // holder ended (a crash or a kill, and the pid taken again).
    if (kill(static_cast<pid_t>(holder.pid), 0) == 0) {
        return true;
    }
    return errno == EPERM && !EntryIsOurs(folder);
}

}  // namespace

bool RemoveStaleHolderEntry(int folder, const std::string& stale) {
    static std::atomic<unsigned> serial{0};
    const std::string aside = std::string(kHolderEntryName) + ".stale." + std::to_string(getpid()) +
                              "." + std::to_string(serial++);
    if (renameat(folder, kHolderEntryName, folder, aside.c_str()) != 0) {
        // Gone already: another taker removed it.
        return errno == ENOENT;
    }
    std::string moved;
    int error = 0;
    if (!ReadLink(folder, aside.c_str(), moved, error) || moved != stale) {
        if (linkat(folder, aside.c_str(), folder, kHolderEntryName, 0) != 0 && errno != EEXIST) {
            renameat(folder, aside.c_str(), folder, kHolderEntryName);
            return true;
        }
    }
    unlinkat(folder, aside.c_str(), 0);
    return true;
}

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
    if (!ReadLink(folder, kHolderEntryName, text, error)) {
        return error == ENOENT ? HolderSeen::kNone : HolderSeen::kUnusable;
    }
    const std::optional<ProcessMark> holder = ProcessMark::Parse(text);
    return holder && Alive(folder, *holder) ? HolderSeen::kLive : HolderSeen::kStale;
}

HolderClaim ClaimHolderEntry(int folder, const std::string& mark, const std::string& where,
                             int& error) {
    // The text of the stale entry this taker removed, told once the entry is its own.
    std::string removed;
    for (int i = 0; i < kClaimTries; ++i) {
        if (symlinkat(mark.c_str(), folder, kHolderEntryName) == 0) {
            if (!removed.empty()) {
                Log("FolderLock: %s was held by a process that has ended (%s); taken over",
                    where.c_str(), removed.c_str());
            }
            return HolderClaim::kHeld;
        }
        if (errno != EEXIST) {
            error = errno;
            return HolderClaim::kFailed;
        }
        std::string text;
        switch (SeeHolder(folder, text, error)) {
            case HolderSeen::kNone:
                break;
            case HolderSeen::kLive:
                return HolderClaim::kBusy;
            case HolderSeen::kUnusable:
                return HolderClaim::kFailed;
            case HolderSeen::kStale:
                // An entry that cannot be removed (a folder that cannot be written) stays, and
                // so does the cause.
                if (!RemoveStaleHolderEntry(folder, text)) {
                    error = errno;
                    return HolderClaim::kFailed;
                }
                removed = text;
                break;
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
