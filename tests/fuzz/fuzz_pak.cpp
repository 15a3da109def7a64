// Fuzz target: the pak reader over an arbitrary archive. The input is written to a file in a
// private game folder, opened as an archive, and every entry is read with every operation.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/files/DataPath.h"
#include "framework/files/PakDirectory.h"
#include "framework/files/PakInterface.h"
#include "framework/files/PakPath.h"

namespace {

// The private data folder for the whole run, set once in LLVMFuzzerInitialize. Every input
// overwrites "fuzz.pak" inside it.
std::string gFolder;

// Opens one entry and walks it with each read call in turn. Each pass seeks back to a known
// position first, so every call starts from a fixed place whatever the previous one left behind. A
// name that does not open is skipped.
void ReadEntry(Zest::PakInterface& pak, const std::string& name) {
    Zest::PakHandle* handle = pak.FOpen(name.c_str(), "rb");
    if (handle == nullptr) {
        return;
    }
    char bytes[64];
    char16_t units[16];
    // Items of three bytes, five per call, so an entry whose length is not a multiple of three
    // ends in a partial item.
    while (pak.FRead(bytes, 3, 5, handle) != 0) {
    }
    // On an entry shorter than seven bytes this offset lies before its start; the byte pushed back
    // next then lands at whatever position the seek left.
    pak.FSeek(handle, -7, SEEK_END);
    pak.UnGetC('x', handle);
    while (pak.FGetS(bytes, sizeof bytes, handle) != nullptr) {
    }
    pak.FSeek(handle, 1, SEEK_SET);
    // Starting one byte in makes the 16-bit units straddle byte pairs.
    while (pak.FGetWS(units, 16, handle) != nullptr) {
    }
    pak.FSeek(handle, 0, SEEK_SET);
    while (pak.FGetC(handle) != -1) {
    }
    pak.FSeek(handle, 0, SEEK_SET);
    // 0xFFFF is what ends this loop, both at the end of the entry and on an odd trailing byte.
    while (pak.FGetWC(handle) != 0xFFFF) {
    }
    pak.FEof(handle);
    pak.FTell(handle);
    pak.FClose(handle);
}

}  // namespace

// Called once before any input, so the folder and data path are shared by all inputs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gFolder =
        (std::filesystem::temp_directory_path() / ("zest-fuzz-pak-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(gFolder);
    Zest::SetDataFolder(gFolder);
    // The error code keeps a failed removal at exit from throwing.
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(gFolder, error);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen((gFolder + "/fuzz.pak").c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // The whole input is also tried as an entry path; the result is not used.
    Zest::NormalizePakPath(std::string(reinterpret_cast<const char*>(data), size));
    Zest::PakInterface pak;
    // The archive is named relative to the data folder set at start-up.
    if (!pak.OpenPakArchive("fuzz.pak")) {
        return 0;
    }
    Zest::PakDirectory directory;
    std::string error;
    // The same bytes are parsed directly to get entry names. Neither the result nor the error text
    // is checked, so whatever records were gathered are read, even from a damaged directory.
    Zest::ReadPakDirectory({data, size}, directory, error);
    for (const Zest::PakRecord& record : directory.mRecords) {
        ReadEntry(pak, record.mName);
    }
    Zest::PakFindData found;
    // A wildcard search walks every entry the reader lists, including ones the directory parse may
    // have missed.
    if (Zest::PakFindHandle* search = pak.FindFirstFile("*", &found)) {
        while (pak.FindNextFile(search, &found)) {
        }
        pak.FindClose(search);
    }
    return 0;
}
