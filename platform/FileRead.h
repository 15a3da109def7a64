// Reading a small file of the program's own (a save, the settings) whole. A pipe or a device at
// the name never holds the caller up: the open does not wait, and anything but a regular file is
// not read. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Plat {

enum class FileRead {
    kRead,
    kMissing,     // nothing at the name
    kUnreadable,  // not a regular file, no access, or a read error
};

// The file's bytes; empty unless kRead.
FileRead ReadRegularFile(const std::string& path, std::vector<std::uint8_t>& bytes);

}  // namespace Plat
