/*
 * Sends every description read through one replaceable function pointer, which by default reads
 * the file through the pak file functions.
 */
#include "framework/fonts/DescFile.h"

#include <cstdio>

#include "framework/files/PakFileHooks.h"

namespace Zest {

namespace {

// Through the file functions: from the archives, else from the game's folder.
bool ReadThroughPak(const std::string& path, size_t maxBytes, std::string& bytes) {
    PakHandle* file = PakFOpen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bytes.clear();
    char buffer[4096];
    // Stops once more than maxBytes bytes are held: with maxBytes 10000, three 4096-byte reads
    // hold 12288, and the resize below keeps 10001.
    while (bytes.size() <= maxBytes) {
        const size_t got = PakFRead(buffer, 1, sizeof(buffer), file);
        if (got == 0) {
            break;
        }
        bytes.append(buffer, got);
    }
    PakFClose(file);
    if (bytes.size() > maxBytes + 1) {
        bytes.resize(maxBytes + 1);
    }
    return true;
}

DescFileReader gReader = &ReadThroughPak;

}  // namespace

void SetDescFileReader(DescFileReader reader) {
    gReader = reader != nullptr ? reader : &ReadThroughPak;
}

bool ReadDescFile(const std::string& path, size_t maxBytes, std::string& bytes) {
    return gReader(path, maxBytes, bytes);
}

}  // namespace Zest
