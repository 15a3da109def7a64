// How font descriptions are read: the whole file at once, from the pak archives when the name is
// there, else from the game folder on disk. The reader is replaceable so that tests and tools can
// serve descriptions from memory.
#pragma once

#include <cstddef>
#include <string>

namespace Zest {

// Fills bytes with at most maxBytes + 1 bytes of the file, so that the caller can tell an
// over-long file from one of exactly maxBytes. False when the file cannot be opened.
using DescFileReader = bool (*)(const std::string& path, size_t maxBytes, std::string& bytes);

// Installs a reader; null restores the default one.
void SetDescFileReader(DescFileReader reader);
bool ReadDescFile(const std::string& path, size_t maxBytes, std::string& bytes);

}  // namespace Zest
