#include "game/screens/PrefFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/screens/PrefFormat.h"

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

std::string Failure(const char* step, const std::string& file) {
    return std::string(step) + " " + file + ": " + std::strerror(errno);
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

}  // namespace

KCPrefRead ReadPrefFile(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? KCPrefRead::kMissing : KCPrefRead::kUnreadable;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return KCPrefRead::kUnreadable;
    }
    uint8_t block[8192];
    for (;;) {
        const ssize_t got = read(fd, block, sizeof(block));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            close(fd);
            bytes.clear();
            return KCPrefRead::kUnreadable;
        }
        if (got == 0) {
            break;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    close(fd);
    return KCPrefRead::kRead;
}

bool ReplacePrefFile(const std::string& path, const std::vector<uint8_t>& bytes,
                     std::string& error) {
    const std::string temporary = path + ".tmp";
    Probe();
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = Failure("cannot create", temporary);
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
        error = Failure("cannot write", temporary);
    }
    if (close(fd) != 0 && written) {
        error = Failure("cannot close", temporary);
        written = false;
    }
    if (written) {
        Probe();
        if (rename(temporary.c_str(), path.c_str()) == 0) {
            SyncFolderOf(path);
            return true;
        }
        error = Failure("cannot replace", path);
    }
    unlink(temporary.c_str());
    return false;
}

bool KeepDamagedPrefFile(const std::string& path) {
    return rename(path.c_str(), (path + ".bad").c_str()) == 0;
}
