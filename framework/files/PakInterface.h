// The pak archive reader: maps "loc.pak", "data.pak" and "mod.pak" into memory, keeps one
// directory of their entries (the archive opened last wins a name) and reads entries through a
// small stdio-like set of operations. A name held by no archive is read from disk. A large read
// lets go of the archive's pages it copied, so that the archives stay out of the game's resident
// memory but for the pieces being read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/files/DiskSearch.h"
#include "framework/files/MappedFile.h"
#include "framework/files/PakFindData.h"

namespace Zest {

struct PakArchive {
    std::string mPath;
    MappedFile mMapping;
};

struct PakEntry {
    PakArchive* mArchive = nullptr;
    std::string mFileName;  // as stored, in its stored case
    uint64_t mFileTime = 0;
    int64_t mOffset = 0;  // from the start of the mapped archive
    int64_t mSize = 0;
};

// Behind every handle of the file functions: an archive entry with a read position, or a file
// on disk.
struct PakHandle {
    PakEntry* mEntry = nullptr;
    int64_t mPos = 0;
    FILE* mFile = nullptr;
};

struct PakFindHandle {
    std::unique_ptr<DiskSearch> mDiskSearch;  // once the archives have no more matches
    std::string mLastKey;                     // of the last entry reported
    bool mReportedAny = false;  // an empty name is a key, so emptiness cannot mark the start
    std::string mPattern;       // normalised
    std::string mDiskPattern;   // as given
};

// The operations every file reader of the program reaches through GetSharedPakInterface. For a
// handle of a file on disk each is the standard I/O function on its FILE.
class PakInterfaceBase {
public:
    virtual PakHandle* FOpen(const char* path, const char* mode) = 0;
    virtual int FClose(PakHandle* handle) = 0;
    virtual int FSeek(PakHandle* handle, long offset, int origin) = 0;
    virtual long FTell(PakHandle* handle) = 0;
    virtual size_t FRead(void* buffer, size_t elementSize, size_t count, PakHandle* handle) = 0;
    virtual int FGetC(PakHandle* handle) = 0;
    // 16-bit little-endian units; 0xFFFF at the end.
    virtual int FGetWC(PakHandle* handle) = 0;
    virtual int UnGetC(int character, PakHandle* handle) = 0;
    virtual char16_t* FGetWS(char16_t* buffer, int count, PakHandle* handle) = 0;
    virtual char* FGetS(char* buffer, int count, PakHandle* handle) = 0;
    virtual int FEof(PakHandle* handle) = 0;
    // Null when nothing matches.
    virtual PakFindHandle* FindFirstFile(const char* pattern, PakFindData* data) = 0;
    virtual bool FindNextFile(PakFindHandle* search, PakFindData* data) = 0;
    virtual int FindClose(PakFindHandle* search) = 0;

protected:
    ~PakInterfaceBase() = default;
};

class PakInterface final : public PakInterfaceBase {
public:
    // Publishes itself to the file functions unless another reader already is.
    PakInterface();
    // Withdraws its publication; no handle it gave out may be used afterwards.
    ~PakInterface();
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Adds the entries of one archive, replacing those of the same name. False, adding nothing,
    // when the file cannot be read, is no archive of ours, or is corrupt (which is logged).
    bool OpenPakArchive(const char* path);

    PakHandle* FOpen(const char* path, const char* mode) override;
    int FClose(PakHandle* handle) override;
    int FSeek(PakHandle* handle, long offset, int origin) override;
    long FTell(PakHandle* handle) override;
    size_t FRead(void* buffer, size_t elementSize, size_t count, PakHandle* handle) override;
    int FGetC(PakHandle* handle) override;
    int FGetWC(PakHandle* handle) override;
    int UnGetC(int character, PakHandle* handle) override;
    char16_t* FGetWS(char16_t* buffer, int count, PakHandle* handle) override;
    char* FGetS(char* buffer, int count, PakHandle* handle) override;
    int FEof(PakHandle* handle) override;
    PakFindHandle* FindFirstFile(const char* pattern, PakFindData* data) override;
    bool FindNextFile(PakFindHandle* search, PakFindData* data) override;
    int FindClose(PakFindHandle* search) override;

private:
    bool SearchStep(PakFindHandle* search, PakFindData* data);
    bool StartDiskSearch(PakFindHandle* search, PakFindData* data);

    std::vector<std::unique_ptr<PakArchive>> mArchives;
    std::map<std::string, PakEntry> mEntries;  // keyed by the upper-cased stored name
};

}  // namespace Zest
