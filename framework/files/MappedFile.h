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

private:
    const uint8_t* mData = nullptr;
    size_t mSize = 0;
};

}  // namespace Zest
