// What a directory search reports about one file, from an archive or from disk.
#pragma once

#include <cstdint>
#include <string>

namespace Zest {

// Set in mAttributes for a folder found on disk.
inline constexpr uint32_t kPakAttributeDirectory = 0x10;

struct PakFindData {
    uint32_t mAttributes = 0;
    // Times in 100-nanosecond steps since 1601-01-01, as archives store them.
    uint64_t mCreationTime = 0;
    uint64_t mLastAccessTime = 0;
    uint64_t mLastWriteTime = 0;
    uint64_t mFileSize = 0;
    std::string mFileName;  // the last component only
};

}  // namespace Zest
