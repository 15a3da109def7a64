/*
 * Converts between the sequence file's relocated memory image and owned KCAnmSequence records.
 * ParseAnmFile checks the header and wraps the blob in Blob, which turns stored pointers into blob
 * offsets by subtracting the saved base. It then walks the sequence array, handing each frame-data
 * pointer to ParseFrameData and sharing one frame-byte budget across all sequences. The output is
 * replaced only when every record parses. WriteAnmFile stores each pointer as the saved base plus
 * a blob offset, so the reader's subtraction gives the offset back.
 */
#include "engine/fx/AnmFile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kMagic[4] = {'A', 'N', 'M', '!'};

// Offsets within one sequence record and one frame data record.
constexpr size_t kSeqImageName = 0;
// The 64-byte image name is followed by the 4-byte image slot, which is neither read nor written,
// so the writer leaves it zero.
constexpr size_t kSeqName = 68;
constexpr size_t kSeqBoxWidth = 132;
// 136 + 4 = 140 = kAnmSequenceSize; likewise kDataFrames + 4 = 24 = kAnmFrameDataSize.
constexpr size_t kSeqFrameData = 136;
constexpr size_t kDataPlayMode = 8;
constexpr size_t kDataFrameRate = 12;
constexpr size_t kDataFrameCount = 16;
constexpr size_t kDataFrames = 20;

// Assembles the value low byte first whatever the host's byte order. It checks no bounds: every
// read here follows a Fits or header-size test covering its four bytes.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void WriteU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The blob with every read checked against its end; offsets are 64-bit so that no sum of a
// stored offset and a stored count can wrap.
class Blob {
public:
    Blob(const uint8_t* data, uint64_t size, uint32_t base)
        : mData(data), mSize(size), mBase(base) {}

    bool Fits(uint64_t offset, uint64_t length) const {
        // Compares length with the space left after offset rather than adding the two, so no sum
        // can overflow. An empty range at the very end, such as Fits(size, 0), passes.
        return offset <= mSize && length <= mSize - offset;
    }
    int32_t Int(uint64_t offset) const { return static_cast<int32_t>(ReadU32(mData + offset)); }
    // The blob offset a stored pointer names: pointers are relative to the saved base, with the
    // 32-bit wrap-around the relocation had.
    uint64_t Offset(uint64_t pointerAt) const { return ReadU32(mData + pointerAt) - mBase; }
    // A zero-terminated name within its field; false when the field holds no terminator.
    bool Name(uint64_t offset, std::string& name) const {
        // Reads up to kAnmNameSize bytes without a check of its own; callers have fitted the whole
        // record first. A leading zero gives an empty name.
        const auto* start = reinterpret_cast<const char*>(mData + offset);
        const void* end = std::memchr(start, 0, kAnmNameSize);
        if (end == nullptr) {
            return false;
        }
        name.assign(start, static_cast<const char*>(end));
        return true;
    }
    const uint8_t* At(uint64_t offset) const { return mData + offset; }
    uint64_t Size() const { return mSize; }

private:
    const uint8_t* mData;
    uint64_t mSize;
    uint32_t mBase;
};

// frameBytesLeft is the budget shared by all sequences of one parse and is reduced here by each
// accepted frame array.
bool ParseFrameData(const Blob& blob, uint64_t offset, uint64_t& frameBytesLeft,
                    KCAnmFrameData& data) {
    if (!blob.Fits(offset, kAnmFrameDataSize)) {
        return false;
    }
    data.mUnused[0] = blob.Int(offset);
    data.mUnused[1] = blob.Int(offset + 4);
    data.mPlayMode = blob.Int(offset + kDataPlayMode);
    data.mFrameRate = blob.Int(offset + kDataFrameRate);
    data.mFrameCount = blob.Int(offset + kDataFrameCount);
    if (data.mFrameCount < 0) {
        return false;
    }
    // The same rate reset as in SetSequences, so parsed and set tables agree.
    if (data.mFrameCount <= 1) {
        data.mFrameRate = 0;
    }
    // With no frames the frame pointer is never read, so it may hold any value.
    if (data.mFrameCount == 0) {
        return true;
    }
    const uint64_t frames = blob.Offset(offset + kDataFrames);
    // At most (2^31 - 1) * 24 bytes, which stays far within 64 bits.
    const uint64_t bytes = static_cast<uint64_t>(data.mFrameCount) * kAnmFrameSize;
    // Frame arrays of distinct sequences never overlap in a file we wrote, so together they fit
    // in the blob; counting them bounds what a file that shares one array many times can cost.
    if (!blob.Fits(frames, bytes) || bytes > frameBytesLeft) {
        return false;
    }
    frameBytesLeft -= bytes;
    // The allocation comes only after the size and budget checks, so it is bounded by the blob.
    data.mFrames.resize(static_cast<size_t>(data.mFrameCount));
    for (KCAnmFrame& frame : data.mFrames) {
        const uint8_t* p =
            blob.At(frames + static_cast<uint64_t>(&frame - data.mFrames.data()) * kAnmFrameSize);
        frame.mX = static_cast<int32_t>(ReadU32(p));
        frame.mY = static_cast<int32_t>(ReadU32(p + 4));
        frame.mWidth = static_cast<int32_t>(ReadU32(p + 8));
        frame.mHeight = static_cast<int32_t>(ReadU32(p + 12));
        frame.mOffsetX = static_cast<int32_t>(ReadU32(p + 16));
        frame.mOffsetY = static_cast<int32_t>(ReadU32(p + 20));
    }
    return true;
}

}  // namespace

bool ParseAnmFile(const uint8_t* data, size_t size, std::vector<KCAnmSequence>& sequences) {
    // The header is 12 bytes: magic, saved base and blob size.
    if (data == nullptr || size < kAnmHeaderSize || std::memcmp(data, kMagic, 4) != 0) {
        return false;
    }
    const uint32_t base = ReadU32(data + 4);
    const uint64_t blobSize = ReadU32(data + 8);
    // size is at least 12 here, so the subtraction cannot wrap. Bytes after the blob are ignored.
    if (blobSize > size - kAnmHeaderSize) {
        return false;
    }
    const Blob blob(data + kAnmHeaderSize, blobSize, base);
    if (!blob.Fits(0, 8)) {
        return false;
    }
    // The blob's first 8 bytes hold the count and the array pointer; the pointer is not read when
    // the count is 0.
    const int32_t count = blob.Int(0);
    if (count < 0) {
        return false;
    }
    std::vector<KCAnmSequence> parsed;
    if (count > 0) {
        const uint64_t array = blob.Offset(4);
        // count * 140 is computed in 64 bits, so it cannot wrap before the check.
        if (!blob.Fits(array, static_cast<uint64_t>(count) * kAnmSequenceSize)) {
            return false;
        }
        parsed.resize(static_cast<size_t>(count));
        // The budget starts at the whole blob size, so frame arrays shared by many sequences
        // cannot add up to more than the blob holds.
        uint64_t frameBytesLeft = blob.Size();
        for (size_t i = 0; i < parsed.size(); ++i) {
            const uint64_t record = array + i * kAnmSequenceSize;
            KCAnmSequence& sequence = parsed[i];
            if (!blob.Name(record + kSeqImageName, sequence.mImageName) ||
                !blob.Name(record + kSeqName, sequence.mName)) {
                return false;
            }
            // The frame box width is taken as stored, without a check.
            sequence.mFrameBoxWidth = blob.Int(record + kSeqBoxWidth);
            if (!ParseFrameData(blob, blob.Offset(record + kSeqFrameData), frameBytesLeft,
                                sequence.mFrameData)) {
                return false;
            }
        }
    }
    sequences = std::move(parsed);
    return true;
}

std::vector<uint8_t> WriteAnmFile(const std::vector<KCAnmSequence>& sequences, uint32_t savedBase) {
    // The blob holds 8 bytes of count and pointer, the sequence array, then for each sequence 24
    // bytes of frame data and 24 bytes per frame.
    size_t blobSize = 8 + sequences.size() * kAnmSequenceSize;
    for (const KCAnmSequence& sequence : sequences) {
        blobSize += kAnmFrameDataSize + sequence.mFrameData.mFrames.size() * kAnmFrameSize;
    }
    // The buffer starts zero-filled, which supplies each name's terminator and the zero image
    // slot.
    std::vector<uint8_t> out(kAnmHeaderSize + blobSize, 0);
    std::copy(std::begin(kMagic), std::end(kMagic), out.begin());
    WriteU32(out, 4, savedBase);
    WriteU32(out, 8, static_cast<uint32_t>(blobSize));

    const size_t blob = kAnmHeaderSize;
    // The pointer is the base plus the blob offset, wrapped in 32 bits, which the reader's
    // subtraction undoes.
    auto pointer = [&](size_t blobOffset) { return savedBase + static_cast<uint32_t>(blobOffset); };
    WriteU32(out, blob, static_cast<uint32_t>(sequences.size()));
    WriteU32(out, blob + 4, pointer(8));
    size_t next = 8 + sequences.size() * kAnmSequenceSize;
    for (size_t i = 0; i < sequences.size(); ++i) {
        const KCAnmSequence& sequence = sequences[i];
        const size_t record = blob + 8 + i * kAnmSequenceSize;
        // At most 63 bytes are copied, so a zero byte always remains within the 64-byte field.
        const size_t imageLength = std::min(sequence.mImageName.size(), kAnmNameSize - 1);
        std::memcpy(&out[record + kSeqImageName], sequence.mImageName.data(), imageLength);
        const size_t nameLength = std::min(sequence.mName.size(), kAnmNameSize - 1);
        std::memcpy(&out[record + kSeqName], sequence.mName.data(), nameLength);
        WriteU32(out, record + kSeqBoxWidth, static_cast<uint32_t>(sequence.mFrameBoxWidth));
        WriteU32(out, record + kSeqFrameData, pointer(next));

        const KCAnmFrameData& data = sequence.mFrameData;
        const size_t at = blob + next;
        WriteU32(out, at, static_cast<uint32_t>(data.mUnused[0]));
        WriteU32(out, at + 4, static_cast<uint32_t>(data.mUnused[1]));
        WriteU32(out, at + kDataPlayMode, static_cast<uint32_t>(data.mPlayMode));
        WriteU32(out, at + kDataFrameRate, static_cast<uint32_t>(data.mFrameRate));
        // The count comes from the vector rather than mFrameCount, so it always matches the
        // records written after it.
        WriteU32(out, at + kDataFrameCount, static_cast<uint32_t>(data.mFrames.size()));
        next += kAnmFrameDataSize;
        // Frames follow their frame data directly; with no frames the pointer still names the next
        // free offset, which the reader ignores.
        WriteU32(out, at + kDataFrames, pointer(next));
        for (const KCAnmFrame& frame : data.mFrames) {
            const size_t f = blob + next;
            const int32_t values[6] = {frame.mX,      frame.mY,       frame.mWidth,
                                       frame.mHeight, frame.mOffsetX, frame.mOffsetY};
            for (int v = 0; v < 6; ++v) {
                WriteU32(out, f + 4 * v, static_cast<uint32_t>(values[v]));
            }
            next += kAnmFrameSize;
        }
    }
    return out;
}
