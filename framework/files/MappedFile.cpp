/*
 * Maps a regular file read-only and private for the object's lifetime, and the destructor unmaps
 * it. Callers can also drop the resident pages of ranges they no longer need.
 */
#include "framework/files/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace Zest {

MappedFile::~MappedFile() {
    if (mData != nullptr) {
        ::munmap(const_cast<uint8_t*>(mData), mSize);
    }
}

void MappedFile::Release(size_t offset, size_t size) const {
    if (mData == nullptr || offset >= mSize || size == 0) {
        return;
    }
    static const auto kPage = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // madvise needs a page-aligned start, and mmap returns page-aligned addresses. So the start is
    // rounded down to a page, and the end is clamped to the mapping. With 4096-byte pages, offset
    // 5000 and size 100 advise bytes 4096 to 5100 of the mapping.
    const auto start = reinterpret_cast<uintptr_t>(mData + offset) & ~(kPage - 1);
    const uintptr_t end =
        reinterpret_cast<uintptr_t>(mData + offset + std::min(size, mSize - offset));
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

bool MappedFile::Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info;
    // Directories, devices and other non-regular files are refused, since their st_size does not
    // give a length to map.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    // An empty file is not mapped, because mmap rejects a length of zero; the view stays null and
    // Bytes is empty.
    void* view = size == 0 ? nullptr : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping keeps the file's pages reachable; the descriptor is no longer needed.
    ::close(fd);
    if (view == MAP_FAILED) {
        return false;
    }
    mData = static_cast<const uint8_t*>(view);
    mSize = size;
    return true;
}

}  // namespace Zest
