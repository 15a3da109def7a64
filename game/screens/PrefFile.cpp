#include "game/screens/PrefFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "game/screens/PrefFormat.h"
#include "platform/FileRead.h"

KCPrefSaveProbe gPrefSaveProbe = nullptr;

namespace {

// The file is written in blocks of one profile slot, so that a replacement has steps between
// which it can be stopped.
constexpr size_t kWriteBlock = kProfileSlotSize;

void Probe() {
    if (gPrefSaveProbe != nullptr) {
        gPrefSaveProbe();
    }
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

KCPrefError Failure(const char* step, const std::string& file) {
    return {std::string(step) + " " + file + ": " + std::strerror(errno), errno};
}

// Makes a finished rename survive a power cut; a folder that cannot be opened or flushed does
// not undo the rename, which has already happened.
void SyncFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Removes what a save that never finished may have left at the name: a file, a link, a pipe or
// an empty folder. False, with the error, only for a folder that cannot be removed; anything
// else that stays makes the creation fail with its own cause.
bool RemoveLeftover(const std::string& file, KCPrefError& error) {
    if (unlink(file.c_str()) == 0 || (errno != EISDIR && errno != EPERM)) {
        return true;
    }
    struct stat info {};
    if (lstat(file.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || rmdir(file.c_str()) == 0) {
        return true;
    }
    error = Failure("cannot remove the folder", file);
    return false;
}

// Writes the bytes to the file, made anew, and flushes them to the disk. Whatever a save that
// never finished left at the name is removed first, and the file is only ever created there: a
// link is never written through and a pipe never waited on. On failure the file is removed and
// the error says which step failed.
bool WriteNewFile(const std::string& file, const std::vector<uint8_t>& bytes, KCPrefError& error) {
    Probe();
    if (!RemoveLeftover(file, error)) {
        return false;
    }
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = Failure("cannot create", file);
        return false;
    }
    bool written = true;
    for (size_t at = 0; written && at < bytes.size(); at += kWriteBlock) {
        Probe();
        written = WriteAll(fd, bytes.data() + at, std::min(kWriteBlock, bytes.size() - at));
    }
    if (written) {
        Probe();
        written = fsync(fd) == 0;
    }
    if (!written) {
        error = Failure("cannot write", file);
    }
    if (close(fd) != 0 && written) {
        error = Failure("cannot close", file);
        written = false;
    }
    if (!written) {
        unlink(file.c_str());
    }
    return written;
}

// Gives the file a second name that nothing has yet; false (errno set) when something has it or
// the file cannot be moved.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return false;
    }
    // A file system without that kind of rename: a new link cannot replace anything either.
    if (link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    // Should the old name stay, the file is kept all the same, under both names.
    unlink(from.c_str());
    return true;
}

// Moves the file to the first name of the family that nothing has; the name, or empty.
std::string MoveToFreeKeptName(const std::string& from, const std::string& path,
                               KCPrefKeptFamily family, KCPrefError& error) {
    for (int n = 0; n < kPrefKeptNames; ++n) {
        std::string name = PrefKeptName(path, n, family);
        if (RenameWithoutReplacing(from, name)) {
            SyncFolderOf(name);
            return name;
        }
        if (errno != EEXIST && errno != ENOTEMPTY) {
            break;
        }
    }
    error = Failure("cannot keep", from);
    return {};
}

// The name of the family that already holds exactly these bytes; empty when none does.
std::string KeptNameHolding(const std::string& path, KCPrefKeptFamily family,
                            const std::vector<uint8_t>& bytes) {
    for (int n = 0; n < kPrefKeptNames; ++n) {
        std::string name = PrefKeptName(path, n, family);
        struct stat info {};
        std::vector<uint8_t> kept;
        if (lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<uint64_t>(info.st_size) == bytes.size() &&
            ReadPrefFile(name, kept) == KCPrefRead::kRead && kept == bytes) {
            return name;
        }
    }
    return {};
}

// True when the file holds these bytes, or there is no file. A file emptied meanwhile is not
// taken: it may be a copy into it that has only begun.
bool HoldsOrMissing(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> found;
    switch (ReadPrefFile(path, found)) {
        case KCPrefRead::kRead:
            return found == bytes;
        case KCPrefRead::kMissing:
            return true;
        case KCPrefRead::kUnreadable:
            break;
    }
    return false;
}

}  // namespace

std::string PrefKeptName(const std::string& path, int n, KCPrefKeptFamily family) {
    std::string name = path + (family == KCPrefKeptFamily::kFound   ? ".found"
                               : family == KCPrefKeptFamily::kSaved ? ".saved"
                                                                    : ".bad");
    if (n > 0) {
        name += '.' + std::to_string(n);
    }
    return name;
}

std::string PrefUntoldKeptName(const std::string& path, int record) {
    if (record < 0 || record >= 2 * kPrefKeptNames) {
        return {};
    }
    return record < kPrefKeptNames
               ? PrefKeptName(path, record)
               : PrefKeptName(path, record - kPrefKeptNames, KCPrefKeptFamily::kFound);
}

std::vector<std::string> PrefUntoldSavedFiles(const std::string& path) {
    std::vector<std::string> untold;
    for (int n = 0; n < kPrefKeptNames; ++n) {
        std::string name = PrefKeptName(path, n, KCPrefKeptFamily::kSaved);
        std::vector<uint8_t> bytes;
        if (ReadPrefFile(name, bytes) != KCPrefRead::kRead || !HasPrefHeader(bytes)) {
            continue;
        }
        const std::vector<int32_t> records = DecodePrefHeader(bytes.data()).untoldKept;
        if (std::find(records.begin(), records.end(), kPrefUntoldSelf) != records.end()) {
            untold.push_back(std::move(name));
        }
    }
    return untold;
}

KCPrefRead ReadPrefFile(const std::string& path, std::vector<uint8_t>& bytes) {
    // A pipe or device at the name must not hold the start up.
    switch (Plat::ReadRegularFile(path, bytes)) {
        case Plat::FileRead::kRead:
            return KCPrefRead::kRead;
        case Plat::FileRead::kMissing:
            return KCPrefRead::kMissing;
        case Plat::FileRead::kUnreadable:
            break;
    }
    return KCPrefRead::kUnreadable;
}

KCPrefReplace ReplacePrefFile(const std::string& path, const std::vector<uint8_t>& bytes,
                              const std::vector<uint8_t>& expected, KCPrefError& error) {
    const std::string temporary = path + ".tmp";
    if (!WriteNewFile(temporary, bytes, error)) {
        return KCPrefReplace::kFailed;
    }
    Probe();
    // Looked at after the slow flush, just before the rename: what was put there meanwhile stays.
    if (!HoldsOrMissing(path, expected)) {
        unlink(temporary.c_str());
        return KCPrefReplace::kChanged;
    }
    if (rename(temporary.c_str(), path.c_str()) == 0) {
        SyncFolderOf(path);
        return KCPrefReplace::kReplaced;
    }
    error = Failure("cannot replace", path);
    unlink(temporary.c_str());
    return KCPrefReplace::kFailed;
}

std::string KeepPrefFile(const std::string& path, const std::vector<uint8_t>& bytes,
                         KCPrefKeptFamily family, KCPrefError& error) {
    // A start cut short after its copy and before its save copies the same file again: the copy
    // it made is the one kept.
    if (std::string kept = KeptNameHolding(path, family, bytes); !kept.empty()) {
        return kept;
    }
    // Written whole under a name of its own first, so that a kept name never holds part of a
    // copy, and never a second name of the file at the path: a write into that file in place
    // (a backup copied over it) must not reach the kept one.
    const std::string temporary = PrefKeptName(path, 0, family) + ".tmp";
    if (!WriteNewFile(temporary, bytes, error)) {
        return {};
    }
    std::string kept = MoveToFreeKeptName(temporary, path, family, error);
    if (kept.empty()) {
        unlink(temporary.c_str());
    }
    return kept;
}
