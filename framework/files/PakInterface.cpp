#include "framework/files/PakInterface.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "framework/app/Log.h"
#include "framework/app/Strings.h"
#include "framework/files/DataPath.h"
#include "framework/files/PakDirectory.h"
#include "framework/files/PakFileHooks.h"
#include "framework/files/PakFormat.h"
#include "framework/files/PakPath.h"

namespace Zest {
namespace {

constexpr int kCarriageReturn = 13;

// An entry is copied out of its archive's mapping a piece at a time, and a read of at least
// kReleasedReadBytes lets go of the pages it copied from as it goes: however large the entry (a
// picture handed to its decoder), the game's resident memory keeps no more of the archive than a
// piece, and the system's cache of the file keeps the bytes for a later read. Shorter reads, as
// parsers make them, keep their pages.
constexpr size_t kCopyPieceBytes = size_t{1} << 20;
constexpr size_t kReleasedReadBytes = size_t{64} << 10;

// Only the plain reading modes look in the archives; anything that writes goes to disk.
bool IsArchiveMode(const char* mode) {
    return EqualsNoCase(mode, "r") || EqualsNoCase(mode, "rb") || EqualsNoCase(mode, "rt");
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    return sum;
}

const uint8_t* EntryData(const PakEntry& entry) {
    return entry.mArchive->mMapping.Bytes().data() + entry.mOffset;
}

uint8_t ByteAt(const PakHandle* handle, int64_t pos) {
    return static_cast<uint8_t>(EntryData(*handle->mEntry)[pos] ^ kPakScrambleKey);
}

int64_t Remaining(const PakHandle* handle) {
    return handle->mEntry->mSize - handle->mPos;
}

// The next unscrambled byte of an entry other than '\r', or -1 at its end.
int NextByte(PakHandle* handle) {
    while (Remaining(handle) > 0) {
        const uint8_t value = ByteAt(handle, handle->mPos++);
        if (value != kCarriageReturn) {
            return value;
        }
    }
    return -1;
}

// The next unscrambled 16-bit unit of an entry other than '\r', or 0xFFFF at its end. A single
// byte left over at the end of an odd-sized entry is no unit: it is passed over as the end.
int NextUnit(PakHandle* handle) {
    while (Remaining(handle) >= 2) {
        const int value = ByteAt(handle, handle->mPos) | ByteAt(handle, handle->mPos + 1) << 8;
        handle->mPos += 2;
        if (value != kCarriageReturn) {
            return value;
        }
    }
    handle->mPos = handle->mEntry->mSize;
    return 0xFFFF;
}

// The line readers of entries: Char is char for FGetS and char16_t for FGetWS.
template <typename Char>
Char* ReadLine(Char* buffer, int count, PakHandle* handle, int (*next)(PakHandle*), int end) {
    if (count <= 0) {
        return nullptr;
    }
    int copied = 0;
    while (copied < count - 1) {
        const int value = next(handle);
        if (value == end) {
            break;
        }
        buffer[copied++] = static_cast<Char>(value);
        if (value == '\n') {
            break;
        }
    }
    buffer[copied] = 0;
    return (copied == 0 && handle->mPos >= handle->mEntry->mSize) ? nullptr : buffer;
}

int ReadFileUnit(PakHandle* handle) {
    return ReadWideCharFromFile(handle->mFile);
}

// FGetWS on a file from disk: units up to and including '\n', as fgetws would.
char16_t* ReadFileWideLine(char16_t* buffer, int count, PakHandle* handle) {
    if (count <= 0) {
        return nullptr;
    }
    int copied = 0;
    while (copied < count - 1) {
        const int value = ReadFileUnit(handle);
        if (value == 0xFFFF) {
            break;
        }
        buffer[copied++] = static_cast<char16_t>(value);
        if (value == '\n') {
            break;
        }
    }
    buffer[copied] = 0;
    return copied == 0 ? nullptr : buffer;
}

void FillFindData(const PakEntry& entry, PakFindData* data) {
    data->mAttributes = 0;
    data->mCreationTime = entry.mFileTime;
    data->mLastAccessTime = entry.mFileTime;
    data->mLastWriteTime = entry.mFileTime;
    data->mFileSize = static_cast<uint64_t>(entry.mSize);
    const size_t slash = entry.mFileName.rfind('\\');
    data->mFileName =
        slash == std::string::npos ? entry.mFileName : entry.mFileName.substr(slash + 1);
}

// A key matches a pattern with a '*' when it begins with the text before the '*' and ends with
// the text after it (which may be empty or ".*", matching any ending).
bool KeyMatches(const std::string& key, const std::string& pattern) {
    const size_t star = pattern.find('*');
    if (star == std::string::npos) {
        return false;
    }
    const std::string_view prefix = std::string_view(pattern).substr(0, star);
    const std::string_view suffix = std::string_view(pattern).substr(star + 1);
    if (!std::string_view(key).starts_with(prefix)) {
        return false;
    }
    return suffix.empty() || suffix == ".*" ||
           (key.size() - prefix.size() >= suffix.size() && std::string_view(key).ends_with(suffix));
}

}  // namespace

PakInterface::PakInterface() {
    detail::PublishPakInterface(this);
}

PakInterface::~PakInterface() {
    detail::WithdrawPakInterface(this);
}

bool PakInterface::OpenPakArchive(const char* path) {
    std::string resolved;
    auto archive = std::make_unique<PakArchive>();
    archive->mPath = path;
    if (!ResolveDataPath(path, resolved) || !archive->mMapping.Open(resolved)) {
        return false;
    }
    PakDirectory directory;
    std::string error;
    switch (ReadPakDirectory(archive->mMapping.Bytes(), directory, error)) {
        case PakDirectoryResult::kOk:
            break;
        case PakDirectoryResult::kNotArchive:
            return false;
        case PakDirectoryResult::kCorrupt:
            LogWrite("PakInterface::OpenPakArchive failed. Corrupt archive %s: %s", path,
                     error.c_str());
            return false;
    }
    for (PakRecord& record : directory.mRecords) {
        PakEntry& entry = mEntries[ToUpper(record.mName)];
        entry = {archive.get(), std::move(record.mName), record.mFileTime, record.mOffset,
                 record.mSize};
    }
    mArchives.push_back(std::move(archive));
    return true;
}

PakHandle* PakInterface::FOpen(const char* path, const char* mode) {
    if (IsArchiveMode(mode)) {
        const auto found = mEntries.find(NormalizePakPath(path));
        if (found != mEntries.end()) {
            return new PakHandle{&found->second, 0, nullptr};
        }
    }
    return OpenDiskFile(path, mode);
}

int PakInterface::FClose(PakHandle* handle) {
    int result = 0;
    if (handle->mFile != nullptr) {
        result = std::fclose(handle->mFile);
    }
    delete handle;
    return result;
}

int PakInterface::FSeek(PakHandle* handle, long offset, int origin) {
    if (handle->mFile != nullptr) {
        return std::fseek(handle->mFile, offset, origin);
    }
    const int64_t size = handle->mEntry->mSize;
    int64_t pos = handle->mPos;
    switch (origin) {
        case SEEK_SET:
            pos = offset;
            break;
        case SEEK_CUR:
            pos = SaturatingAdd(pos, offset);
            break;
        case SEEK_END:
            pos = SaturatingAdd(size, offset);
            break;
        default:
            break;
    }
    handle->mPos = std::clamp<int64_t>(pos, 0, size);
    return 0;
}

long PakInterface::FTell(PakHandle* handle) {
    if (handle->mFile != nullptr) {
        return std::ftell(handle->mFile);
    }
    return static_cast<long>(handle->mPos);
}

size_t PakInterface::FRead(void* buffer, size_t elementSize, size_t count, PakHandle* handle) {
    if (handle->mFile != nullptr) {
        return std::fread(buffer, elementSize, count, handle->mFile);
    }
    if (elementSize == 0) {
        return 0;
    }
    const uint64_t left = static_cast<uint64_t>(Remaining(handle));
    const uint64_t wanted = count > left / elementSize ? left : elementSize * count;
    const size_t bytes = static_cast<size_t>(std::min(wanted, left));
    const PakEntry& entry = *handle->mEntry;
    auto* out = static_cast<uint8_t*>(buffer);
    for (size_t copied = 0; copied < bytes;) {
        const size_t piece = std::min(bytes - copied, kCopyPieceBytes);
        UnscramblePakBytes(EntryData(entry) + handle->mPos, piece, out + copied);
        if (bytes >= kReleasedReadBytes) {
            entry.mArchive->mMapping.Release(static_cast<size_t>(entry.mOffset + handle->mPos),
                                             piece);
        }
        handle->mPos += static_cast<int64_t>(piece);
        copied += piece;
    }
    return bytes / elementSize;
}

int PakInterface::FGetC(PakHandle* handle) {
    if (handle->mFile != nullptr) {
        return std::fgetc(handle->mFile);
    }
    return NextByte(handle);
}

int PakInterface::FGetWC(PakHandle* handle) {
    if (handle->mFile != nullptr) {
        return ReadWideCharFromFile(handle->mFile);
    }
    return NextUnit(handle);
}

int PakInterface::UnGetC(int character, PakHandle* handle) {
    if (handle->mFile != nullptr) {
        return std::ungetc(character, handle->mFile);
    }
    handle->mPos = std::max<int64_t>(handle->mPos - 1, 0);
    return character;
}

char16_t* PakInterface::FGetWS(char16_t* buffer, int count, PakHandle* handle) {
    if (handle->mFile != nullptr) {
        return ReadFileWideLine(buffer, count, handle);
    }
    return ReadLine(buffer, count, handle, NextUnit, 0xFFFF);
}

char* PakInterface::FGetS(char* buffer, int count, PakHandle* handle) {
    if (handle->mFile != nullptr) {
        return std::fgets(buffer, count, handle->mFile);
    }
    return ReadLine(buffer, count, handle, NextByte, -1);
}

int PakInterface::FEof(PakHandle* handle) {
    if (handle->mFile != nullptr) {
        return std::feof(handle->mFile);
    }
    return handle->mPos >= handle->mEntry->mSize ? 1 : 0;
}

bool PakInterface::SearchStep(PakFindHandle* search, PakFindData* data) {
    auto next = mEntries.begin();
    if (search->mReportedAny) {
        next = mEntries.find(search->mLastKey);
        if (next == mEntries.end()) {
            return false;
        }
        ++next;
    }
    for (; next != mEntries.end(); ++next) {
        if (KeyMatches(next->first, search->mPattern)) {
            FillFindData(next->second, data);
            search->mLastKey = next->first;
            search->mReportedAny = true;
            return true;
        }
    }
    return false;
}

bool PakInterface::StartDiskSearch(PakFindHandle* search, PakFindData* data) {
    search->mDiskSearch = std::make_unique<DiskSearch>();
    return search->mDiskSearch->Start(search->mDiskPattern) && search->mDiskSearch->Next(*data);
}

PakFindHandle* PakInterface::FindFirstFile(const char* pattern, PakFindData* data) {
    auto search = std::make_unique<PakFindHandle>();
    search->mPattern = NormalizePakPath(pattern);
    search->mDiskPattern = pattern;
    if (SearchStep(search.get(), data) || StartDiskSearch(search.get(), data)) {
        return search.release();
    }
    return nullptr;
}

bool PakInterface::FindNextFile(PakFindHandle* search, PakFindData* data) {
    if (search->mDiskSearch) {
        return search->mDiskSearch->Next(*data);
    }
    return SearchStep(search, data) || StartDiskSearch(search, data);
}

int PakInterface::FindClose(PakFindHandle* search) {
    delete search;
    return 1;
}

}  // namespace Zest
