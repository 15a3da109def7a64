/*
 * Keeps a table of open pak file handles so the sound library can name each file by its index.
 * Open places a handle at the lowest free index or appends it. Seek, read and close look the index
 * up under gOpenFilesLock, and close frees the slot for reuse.
 */
#include "engine/audio/SoundFiles.h"

#include <mutex>
#include <vector>

#include "framework/files/PakFileHooks.h"

namespace {

// Files are opened and read on the loading threads and the main thread alike.
std::mutex gOpenFilesLock;
std::vector<Zest::PakHandle*> gOpenFiles;  // null: a free index

Zest::PakHandle* FindOpenFile(int handle) {
    std::lock_guard lock(gOpenFilesLock);
    if (handle < 0 || static_cast<std::size_t>(handle) >= gOpenFiles.size()) {
        return nullptr;
    }
    return gOpenFiles[static_cast<std::size_t>(handle)];
}

}  // namespace

int SoundFileOpen(const char* name) {
    Zest::PakHandle* file = name != nullptr ? Zest::PakFOpen(name, "rb") : nullptr;
    if (file == nullptr) {
        return -1;
    }
    std::lock_guard lock(gOpenFilesLock);
    for (std::size_t i = 0; i < gOpenFiles.size(); ++i) {
        // Example: with indexes 0, 1 and 2 open and 1 closed, the next open gets index 1.
        if (gOpenFiles[i] == nullptr) {
            gOpenFiles[i] = file;
            return static_cast<int>(i);
        }
    }
    gOpenFiles.push_back(file);
    return static_cast<int>(gOpenFiles.size() - 1);
}

long SoundFileSeek(int handle, long offset, int origin) {
    Zest::PakHandle* file = FindOpenFile(handle);
    if (file == nullptr) {
        return -1;
    }
    Zest::PakFSeek(file, offset, origin);
    // The position comes from PakFTell after the seek, whatever the seek itself returned.
    return Zest::PakFTell(file);
}

long SoundFileRead(int handle, void* buffer, long size) {
    Zest::PakHandle* file = FindOpenFile(handle);
    if (file == nullptr || buffer == nullptr || size <= 0) {
        return 0;
    }
    return static_cast<long>(Zest::PakFRead(buffer, 1, static_cast<std::size_t>(size), file));
}

void SoundFileClose(int handle) {
    Zest::PakHandle* file = nullptr;
    {
        std::lock_guard lock(gOpenFilesLock);
        if (handle < 0 || static_cast<std::size_t>(handle) >= gOpenFiles.size()) {
            return;
        }
        // The slot is emptied under the lock, and the file is closed after the lock is released.
        // An index already free closes nothing.
        std::swap(file, gOpenFiles[static_cast<std::size_t>(handle)]);
    }
    if (file != nullptr) {
        Zest::PakFClose(file);
    }
}
