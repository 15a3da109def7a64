// A whole file mapped read-only into memory for as long as the object lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Zest {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the file; false when it cannot be opened or mapped. An empty file maps to no bytes.
    bool Open(const std::string& path);

    std::span<const uint8_t> Bytes() const { return {mData, mSize}; }

    // Lets go of the pages that hold the bytes from offset on (with the rest of their first and
    // last page): they leave the process's resident memory, and are read again from the file, or
    // the system's cache of it, when next touched. The mapping is never written, so nothing of it
    // is lost.
    void Release(size_t offset, size_t size) const;

private:
    const uint8_t* mData = nullptr;
    size_t mSize = 0;
};

}  // namespace Zest
