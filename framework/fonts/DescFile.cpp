#include "framework/fonts/DescFile.h"

#include <cstdio>
#include <memory>

namespace Zest {

namespace {

bool ReadFromDisk(const std::string& path, size_t maxBytes, std::string& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        return false;
    }
    bytes.clear();
    char buffer[4096];
    while (bytes.size() <= maxBytes) {
        const size_t got = std::fread(buffer, 1, sizeof(buffer), file.get());
        if (got == 0) {
            break;
        }
        bytes.append(buffer, got);
    }
    if (bytes.size() > maxBytes + 1) {
        bytes.resize(maxBytes + 1);
    }
    return true;
}

DescFileReader gReader = &ReadFromDisk;

}  // namespace

void SetDescFileReader(DescFileReader reader) {
    gReader = reader != nullptr ? reader : &ReadFromDisk;
}

bool ReadDescFile(const std::string& path, size_t maxBytes, std::string& bytes) {
    return gReader(path, maxBytes, bytes);
}

}  // namespace Zest
