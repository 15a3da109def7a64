// The file functions through which every file of the program is read: through the published pak
// reader when there is one, otherwise straight from disk. Reading modes resolve paths by the
// game's path rules either way; writing modes write below the game's folder or to an absolute path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/files/PakInterface.h"

namespace Zest {

// The reader published for the whole process, or null.
PakInterfaceBase* GetSharedPakInterface();
// Forgets the published reader, so a test can start from a process without one.
void ResetSharedPakInterface();

PakHandle* PakFOpen(const char* path, const char* mode);
int PakFClose(PakHandle* handle);
int PakFSeek(PakHandle* handle, long offset, int origin);
long PakFTell(PakHandle* handle);
size_t PakFRead(void* buffer, size_t elementSize, size_t count, PakHandle* handle);
int PakFGetWC(PakHandle* handle);
int PakFEof(PakHandle* handle);

// The whole file through the functions above; nullopt when it cannot be opened or read, or holds
// more than maxSize bytes (checked before anything is read).
std::optional<std::vector<uint8_t>> PakReadWholeFile(const char* path, int64_t maxSize);

// Opens a file on disk for the file functions: a reading mode resolves the path below the game's
// folder (refusing paths that leave it); a writing mode takes a relative path below the game's
// folder and an absolute one as it is. Null on failure.
PakHandle* OpenDiskFile(const char* path, const char* mode);

// The disk side of FGetWC: one 16-bit little-endian unit, 0xFFFF at the end.
int ReadWideCharFromFile(FILE* file);

namespace detail {
// Only PakInterface publishes and withdraws itself, in its constructor and destructor.
bool PublishPakInterface(PakInterfaceBase* reader);
void WithdrawPakInterface(PakInterfaceBase* reader);
}  // namespace detail

}  // namespace Zest
