// Builds pak archives: used by paktool to pack content and by the tests for their fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zest {

class PakWriter {
public:
    // Adds a file under its stored name (separators '\'). False when the name is empty or longer
    // than 255 bytes, or the data does not fit a 32-bit size.
    bool AddFile(const std::string& name, std::vector<uint8_t> data, uint64_t fileTime = 0);

    // The whole archive, scrambled, entries in the order they were added.
    std::vector<uint8_t> Build() const;
    // Writes the archive to a file; false when it cannot be written.
    bool WriteFile(const std::string& path) const;

private:
    struct File {
        std::string mName;
        std::vector<uint8_t> mData;
        uint64_t mFileTime;
    };
    std::vector<File> mFiles;
};

}  // namespace Zest
