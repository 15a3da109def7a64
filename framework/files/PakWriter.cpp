/*
 * Turns the files handed to AddFile into one pak archive: the header, one directory record per
 * file, the end-mark byte, then every file's data in the same order. All of it goes through
 * ScrambledOutput, so each byte is already combined with the scramble key when appended. AddFile's
 * limits are what let the one-byte name length and four-byte size fields hold their values.
 */
#include "framework/files/PakWriter.h"

#include <cstdio>
#include <limits>

#include "framework/files/PakFormat.h"

namespace Zest {
namespace {

class ScrambledOutput {
public:
    explicit ScrambledOutput(std::vector<uint8_t>& out) : mOut(out) {}

    // Scrambling happens per byte here, so every write below, header included, goes out scrambled.
    void Byte(uint8_t value) { mOut.push_back(static_cast<uint8_t>(value ^ kPakScrambleKey)); }
    void LittleEndian(uint64_t value, int byteCount) {
        for (int i = 0; i < byteCount; ++i) {
            // Lowest byte first: kPakMagic with 4 bytes gives C0 4A C0 BA before scrambling.
            Byte(static_cast<uint8_t>(value >> (8 * i)));
        }
    }
    void Bytes(const uint8_t* data, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            Byte(data[i]);
        }
    }

private:
    std::vector<uint8_t>& mOut;
};

}  // namespace

bool PakWriter::AddFile(const std::string& name, std::vector<uint8_t> data, uint64_t fileTime) {
    if (name.empty() || name.size() > kPakMaxNameLength ||
        data.size() > std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    mFiles.push_back({name, std::move(data), fileTime});
    return true;
}

std::vector<uint8_t> PakWriter::Build() const {
    std::vector<uint8_t> archive;
    ScrambledOutput out(archive);
    out.LittleEndian(kPakMagic, 4);
    out.LittleEndian(kPakVersion, 4);
    for (const File& file : mFiles) {
        // Flags 0 leave bit 0x80 clear, so the reader does not take this record for the end of the
        // directory.
        out.Byte(0);
        // The cast cannot truncate, since AddFile refused names over 255 bytes.
        out.Byte(static_cast<uint8_t>(file.mName.size()));
        out.Bytes(reinterpret_cast<const uint8_t*>(file.mName.data()), file.mName.size());
        out.LittleEndian(file.mData.size(), 4);
        out.LittleEndian(file.mFileTime, 8);
    }
    out.Byte(kPakEndMark);
    for (const File& file : mFiles) {
        out.Bytes(file.mData.data(), file.mData.size());
    }
    return archive;
}

bool PakWriter::WriteFile(const std::string& path) const {
    const std::vector<uint8_t> archive = Build();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(archive.data(), 1, archive.size(), file) == archive.size();
    // fclose runs even when fwrite fell short, so the file is always closed; either failure gives
    // false.
    return std::fclose(file) == 0 && written;
}

}  // namespace Zest
