// Reading the directory of a pak archive held in memory, with every size and offset checked
// against the archive, so that the reader and the tools agree on what a sound archive is.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Zest {

struct PakRecord {
    std::string mName;  // as stored, separators '\'
    uint64_t mFileTime = 0;
    int64_t mOffset = 0;  // from the start of the archive
    int64_t mSize = 0;
};

struct PakDirectory {
    std::vector<PakRecord> mRecords;  // in directory order
    int64_t mDataStart = 0;
};

enum class PakDirectoryResult {
    kOk,
    kNotArchive,  // too short for a header, or magic or version not ours
    kCorrupt,     // a record cut short or an entry reaching past the end of the archive
};

// Reads the header and directory of a whole (scrambled) archive. On kCorrupt, error says why.
PakDirectoryResult ReadPakDirectory(std::span<const uint8_t> archive, PakDirectory& directory,
                                    std::string& error);

// Undoes the scrambling of count bytes from src into dst.
void UnscramblePakBytes(const uint8_t* src, size_t count, uint8_t* dst);

}  // namespace Zest
