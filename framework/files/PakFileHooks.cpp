/*
 * Routes the program's stdio-style file calls either to one process-wide pak reader, held in an
 * atomic pointer, or to plain stdio on disk. Each call reads the pointer anew, so a handle has to
 * be closed by the same side that opened it. Publishing and withdrawing use compare-and-swap: only
 * the first reader gets published, and only the published reader can clear itself. Disk opens
 * resolve reading paths by the data path rules and place relative writing paths in the data
 * folder.
 */
#include "framework/files/PakFileHooks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "framework/files/DataPath.h"

namespace Zest {
namespace {

std::atomic<PakInterfaceBase*> gSharedPakInterface{nullptr};

bool IsWritingMode(const char* mode) {
    // Any 'w', 'a' or '+', in either case, counts as writing, so "r+b" takes the writing path and
    // skips resolution.
    return std::strpbrk(mode, "wWaA+") != nullptr;
}

// Where a writing mode puts a file: a relative path lies in the game's folder, separators made
// ours; an absolute path (the user's data folders) is taken as it is.
std::string WritingPath(const char* path) {
    // Only a leading separator makes a writing path absolute. The path is used without resolution,
    // because the file need not exist yet.
    if (IsPathSeparator(path[0])) {
        return path;
    }
    std::string relative = path;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return GetDataFolder() + "/" + relative;
}

}  // namespace

namespace detail {

bool PublishPakInterface(PakInterfaceBase* reader) {
    PakInterfaceBase* expected = nullptr;
    // This succeeds only while no reader is published; a second reader gets false, and the first
    // one stays.
    return gSharedPakInterface.compare_exchange_strong(expected, reader);
}

void WithdrawPakInterface(PakInterfaceBase* reader) {
    PakInterfaceBase* expected = reader;
    // The pointer is cleared only if this reader is still the published one, so a reader that was
    // never published cannot remove another.
    gSharedPakInterface.compare_exchange_strong(expected, nullptr);
}

}  // namespace detail

PakInterfaceBase* GetSharedPakInterface() {
    return gSharedPakInterface.load();
}

void ResetSharedPakInterface() {
    gSharedPakInterface.store(nullptr);
}

PakHandle* OpenDiskFile(const char* path, const char* mode) {
    std::string resolved;
    if (IsWritingMode(mode)) {
        resolved = WritingPath(path);
    } else if (!ResolveDataPath(path, resolved)) {
        return nullptr;
    }
    // path now points into resolved, which has to stay alive until fopen returns.
    path = resolved.c_str();
    FILE* file = std::fopen(path, mode);
    if (file == nullptr) {
        return nullptr;
    }
    // A disk handle carries only the FILE; PakFClose deletes it on the disk side.
    return new PakHandle{nullptr, 0, file};
}

int ReadWideCharFromFile(FILE* file) {
    const int low = std::fgetc(file);
    if (low == EOF) {
        return 0xFFFF;
    }
    const int high = std::fgetc(file);
    if (high == EOF) {
        return 0xFFFF;
    }
    // The low byte comes first: bytes 0x41 0x00 give 0x0041. A missing second byte also returns
    // 0xFFFF, which drops the lone first byte.
    return low | high << 8;
}

PakHandle* PakFOpen(const char* path, const char* mode) {
    if (PakInterfaceBase* reader = GetSharedPakInterface()) {
        return reader->FOpen(path, mode);
    }
    return OpenDiskFile(path, mode);
}

int PakFClose(PakHandle* handle) {
    if (PakInterfaceBase* reader = GetSharedPakInterface()) {
        return reader->FClose(handle);
    }
    // On the disk side the handle is expected to come from OpenDiskFile. fclose's result is
    // returned after the handle has been freed.
    const int result = std::fclose(handle->mFile);
    delete handle;
    return result;
}

int PakFSeek(PakHandle* handle, long offset, int origin) {
    if (PakInterfaceBase* reader = GetSharedPakInterface()) {
        return reader->FSeek(handle, offset, origin);
    }
    return std::fseek(handle->mFile, offset, origin);
}

long PakFTell(PakHandle* handle) {
    if (PakInterfaceBase* reader = GetSharedPakInterface()) {
        return reader->FTell(handle);
    }
    return std::ftell(handle->mFile);
}

size_t PakFRead(void* buffer, size_t elementSize, size_t count, PakHandle* handle) {
    if (PakInterfaceBase* reader = GetSharedPakInterface()) {
        return reader->FRead(buffer, elementSize, count, handle);
    }
    return std::fread(buffer, elementSize, count, handle->mFile);
}

int PakFGetWC(PakHandle* handle) {
    if (PakInterfaceBase* reader = GetSharedPakInterface()) {
        return reader->FGetWC(handle);
    }
    return ReadWideCharFromFile(handle->mFile);
}

int PakFEof(PakHandle* handle) {
    if (PakInterfaceBase* reader = GetSharedPakInterface()) {
        return reader->FEof(handle);
    }
    return std::feof(handle->mFile);
}

std::optional<std::vector<uint8_t>> PakReadWholeFile(const char* path, int64_t maxSize) {
    PakHandle* file = PakFOpen(path, "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> bytes;
    // The length comes from seeking to the end and calling tell. A negative length, or one above
    // maxSize, yields nullopt before anything is read. A short read discards the buffer, and the
    // file is closed on every path once it has been opened.
    if (PakFSeek(file, 0, SEEK_END) == 0) {
        const long length = PakFTell(file);
        if (length >= 0 && length <= maxSize && PakFSeek(file, 0, SEEK_SET) == 0) {
            bytes.emplace(static_cast<size_t>(length));
            if (PakFRead(bytes->data(), 1, bytes->size(), file) != bytes->size()) {
                bytes.reset();
            }
        }
    }
    PakFClose(file);
    return bytes;
}

}  // namespace Zest
