/*
 * Parses the header and directory of a scrambled pak archive held in memory. PakCursor unscrambles
 * each byte as it reads it. ReadPakDirectory checks the magic and version, then reads
 * flag-prefixed records until an end mark or the end of the bytes, placing each entry's data back
 * to back after the directory. Only then does it reject entries that reach past the archive, so
 * directory is assigned only on kOk.
 */
#include "framework/files/PakDirectory.h"

#include "framework/files/PakFormat.h"

namespace Zest {
namespace {

// Walks the unscrambled bytes of an archive, never past its end.
class PakCursor {
public:
    explicit PakCursor(std::span<const uint8_t> bytes) : mBytes(bytes) {}

    size_t Position() const { return mPos; }
    // The check is written as a subtraction so that it cannot overflow. Every read is preceded by
    // a Has check, which keeps mPos within the size.
    bool Has(size_t count) const { return mBytes.size() - mPos >= count; }

    uint8_t Byte() { return static_cast<uint8_t>(mBytes[mPos++] ^ kPakScrambleKey); }

    // Byte 0 is the least significant: unscrambled bytes 01 02 00 00 read with a count of 4 give
    // 0x0201.
    uint64_t LittleEndian(int byteCount) {
        uint64_t value = 0;
        for (int i = 0; i < byteCount; ++i) {
            value |= static_cast<uint64_t>(Byte()) << (8 * i);
        }
        return value;
    }

    std::string Text(size_t count) {
        std::string text(count, '\0');
        UnscramblePakBytes(mBytes.data() + mPos, count, reinterpret_cast<uint8_t*>(text.data()));
        mPos += count;
        return text;
    }

private:
    std::span<const uint8_t> mBytes;
    size_t mPos = 0;
};

bool ReadRecord(PakCursor& cursor, PakRecord& record) {
    if (!cursor.Has(1)) {
        return false;
    }
    // The name length is a single byte, so a name is at most 255 bytes. One check covers the name,
    // the 4-byte size and the 8-byte time, so the reads below stay inside the archive.
    const size_t nameLength = cursor.Byte();
    if (!cursor.Has(nameLength + 4 + 8)) {
        return false;
    }
    record.mName = cursor.Text(nameLength);
    // The size is read from 4 bytes, so it lies in 0..4294967295 and is never negative.
    record.mSize = static_cast<int64_t>(cursor.LittleEndian(4));
    record.mFileTime = cursor.LittleEndian(8);
    return true;
}

}  // namespace

void UnscramblePakBytes(const uint8_t* src, size_t count, uint8_t* dst) {
    for (size_t i = 0; i < count; ++i) {
        dst[i] = static_cast<uint8_t>(src[i] ^ kPakScrambleKey);
    }
}

PakDirectoryResult ReadPakDirectory(std::span<const uint8_t> archive, PakDirectory& directory,
                                    std::string& error) {
    PakCursor cursor(archive);
    if (!cursor.Has(kPakHeaderSize)) {
        return PakDirectoryResult::kNotArchive;
    }
    const uint64_t magic = cursor.LittleEndian(4);
    const uint64_t version = cursor.LittleEndian(4);
    if (magic != kPakMagic || version != kPakVersion) {
        return PakDirectoryResult::kNotArchive;
    }

    PakDirectory result;
    // Offsets first accumulate relative to the data area, because where that area starts is known
    // only after the directory ends.
    int64_t runningOffset = 0;
    // A directory without its end mark simply ends with the file; its entries then have no data
    // area and the size check below refuses any that claims bytes.
    while (cursor.Has(1)) {
        const uint8_t flags = cursor.Byte();
        if (flags & kPakEndMark) {
            break;
        }
        PakRecord record;
        if (!ReadRecord(cursor, record)) {
            error = "truncated directory record";
            return PakDirectoryResult::kCorrupt;
        }
        record.mOffset = runningOffset;
        runningOffset += record.mSize;
        result.mRecords.push_back(std::move(record));
    }
    // The data starts just after the end-mark byte, or at the end of the bytes when there is no
    // end mark.
    result.mDataStart = static_cast<int64_t>(cursor.Position());

    const int64_t archiveSize = static_cast<int64_t>(archive.size());
    for (PakRecord& record : result.mRecords) {
        record.mOffset += result.mDataStart;
        // With a data start of 100 and sizes 10 and 20, the offsets become 100 and 110, and the
        // second entry needs an archive of at least 130 bytes.
        if (record.mOffset + record.mSize > archiveSize) {
            error = "entry " + record.mName + " reaches past the end of the archive";
            return PakDirectoryResult::kCorrupt;
        }
    }
    directory = std::move(result);
    return PakDirectoryResult::kOk;
}

}  // namespace Zest
