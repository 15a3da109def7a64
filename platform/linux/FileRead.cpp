/*
 * Reads a whole file into a byte vector and tells a missing file apart from one that cannot be
 * read. The vector stays empty unless the read succeeds.
 */
#include "platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Plat {

FileRead ReadRegularFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    // O_NONBLOCK keeps a FIFO at the path from blocking the open, and fstat then rejects anything
    // that is not a regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? FileRead::kMissing : FileRead::kUnreadable;
    }
    struct stat info {};
    bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    std::uint8_t block[8192];
    while (read) {
        const ssize_t got = ::read(fd, block, sizeof(block));
        if (got == 0) {
            break;
        }
        if (got > 0) {
            bytes.insert(bytes.end(), block, block + got);
        } else if (errno != EINTR) {
            read = false;
        }
    }
    close(fd);
    if (!read) {
        bytes.clear();
        return FileRead::kUnreadable;
    }
    return FileRead::kRead;
}

}  // namespace Plat
