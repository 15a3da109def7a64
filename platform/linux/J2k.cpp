// The JPEG 2000 header check, run in the game's process before a file reaches the decoder
// program: the JP2 boxes up to the codestream and the codestream's SIZ marker, which give the
// picture size the program's limits are set from. Nothing after SIZ is read here: the rest of the
// file is the decoder's to read, under those limits.
#include "platform/J2k.h"

#include <algorithm>
#include <cstring>

namespace Plat {
namespace {

constexpr std::uint8_t kCodestreamSignature[] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr std::uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                          0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
static_assert(sizeof kJp2Signature == kJ2kSignatureSize);

constexpr std::uint64_t kMaxComponents = 4;  // the pixels are 32-bit
// Tile numbers are 16 bits, and 65535 is none.
constexpr std::uint64_t kMaxTiles = 65535;

// The file's bytes, read from the front through a window of the file: the check reads the boxes'
// headers and the SIZ marker, not what lies between them.
class ByteReader {
public:
    explicit ByteReader(J2kFileBytes& file) : mFile(file), mSize(file.Size()) {}

    // Big-endian unsigned integers of 1 to 8 bytes; false at the end of the file.
    bool Read(int bytes, std::uint64_t& value) {
        const auto count = static_cast<std::uint64_t>(bytes);
        if (count > mSize - mAt || !Window(count)) {
            return false;
        }
        value = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            value = value << 8 | mWindow[mAt++ - mWindowAt];
        }
        return true;
    }
    bool Seek(std::uint64_t position) {
        if (position > mSize) {
            return false;
        }
        mAt = position;
        return true;
    }
    std::uint64_t Size() const { return mSize; }

private:
    // The window holds the count bytes from the reader's position.
    bool Window(std::uint64_t count) {
        if (mAt >= mWindowAt && mAt + count <= mWindowAt + mWindowSize) {
            return true;
        }
        mWindowAt = mAt;
        mWindowSize =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof mWindow, mSize - mAt));
        if (!mFile.ReadAt(mWindowAt, mWindow, mWindowSize)) {
            mWindowSize = 0;
            return false;
        }
        return true;
    }

    J2kFileBytes& mFile;
    std::uint64_t mSize;
    std::uint64_t mAt = 0;
    std::uint8_t mWindow[512];
    std::uint64_t mWindowAt = 0;
    std::size_t mWindowSize = 0;
};

// Moves a JP2 file's reader to the start of its codestream, the contents of the first "jp2c"
// box at the top level.
bool SeekJp2Codestream(ByteReader& file) {
    constexpr std::uint64_t kCodestreamBox = 0x6A703263;  // "jp2c"
    std::uint64_t at = 0;
    const std::uint64_t size = file.Size();
    while (at + 8 <= size && file.Seek(at)) {
        std::uint64_t length = 0;
        std::uint64_t type = 0;
        if (!file.Read(4, length) || !file.Read(4, type)) {
            return false;
        }
        std::uint64_t header = 8;
        if (length == 1) {
            header = 16;
            if (!file.Read(8, length)) {
                return false;
            }
        } else if (length == 0) {
            length = size - at;
        }
        if (type == kCodestreamBox) {
            return true;
        }
        if (length < header || length > size - at) {
            return false;
        }
        at += length;
    }
    return false;
}

// The picture size and tile grid the SIZ marker at the start of the codestream claims, held
// within the limits. The marker's fixed part is checked before anything else is read: nothing a
// file claims is allocated.
bool ReadSiz(ByteReader& file, const J2kLimits& limits, J2kClaim& claim) {
    constexpr std::uint64_t kSocAndSiz = 0xFF4FFF51;
    std::uint64_t markers = 0;
    std::uint64_t length = 0;
    std::uint64_t capabilities = 0;
    std::uint64_t components = 0;
    // Xsiz, Ysiz, XOsiz, YOsiz, XTsiz, YTsiz, XTOsiz, YTOsiz: the picture and the tile grid on
    // the reference grid.
    std::uint64_t grid[8] = {};
    if (!file.Read(4, markers) || markers != kSocAndSiz || !file.Read(2, length) ||
        !file.Read(2, capabilities)) {
        return false;
    }
    for (std::uint64_t& value : grid) {
        if (!file.Read(4, value)) {
            return false;
        }
    }
    if (!file.Read(2, components)) {
        return false;
    }
    const auto [right, bottom, left, top, tileWidth, tileHeight, tileLeft, tileTop] = grid;
    // The tile grid starts at or before the picture and its first tile reaches into it.
    if (right <= left || bottom <= top || tileWidth == 0 || tileHeight == 0 || tileLeft > left ||
        tileTop > top || tileLeft + tileWidth <= left || tileTop + tileHeight <= top ||
        components == 0 || components > kMaxComponents) {
        return false;
    }
    const auto width = static_cast<std::int64_t>(right - left);
    const auto height = static_cast<std::int64_t>(bottom - top);
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels) {
        return false;
    }
    const std::uint64_t across = (right - tileLeft + tileWidth - 1) / tileWidth;
    const std::uint64_t down = (bottom - tileTop + tileHeight - 1) / tileHeight;
    // Each count is held first, so that the product cannot overflow.
    if (across > kMaxTiles || down > kMaxTiles || across * down > kMaxTiles) {
        return false;
    }
    // Each component: its precision, then its horizontal and vertical sample spacing.
    for (std::uint64_t c = 0; c < components; ++c) {
        std::uint64_t precision = 0;
        std::uint64_t stepX = 0;
        std::uint64_t stepY = 0;
        if (!file.Read(1, precision) || !file.Read(1, stepX) || !file.Read(1, stepY) ||
            stepX == 0 || stepY == 0) {
            return false;
        }
    }
    claim.width = static_cast<int>(width);
    claim.height = static_cast<int>(height);
    return length == 38 + 3 * components;
}

}  // namespace

J2kFormat DetectJ2kFormat(const std::uint8_t* head, std::size_t size) {
    if (size >= sizeof kCodestreamSignature &&
        std::memcmp(head, kCodestreamSignature, sizeof kCodestreamSignature) == 0) {
        return J2kFormat::Codestream;
    }
    if (size >= sizeof kJp2Signature &&
        std::memcmp(head, kJp2Signature, sizeof kJp2Signature) == 0) {
        return J2kFormat::Jp2;
    }
    return J2kFormat::None;
}

bool J2kMemoryBytes::ReadAt(std::uint64_t position, void* buffer, std::size_t count) {
    if (position > mSize || count > mSize - position) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    std::memcpy(buffer, mBytes + position, count);
    return true;
}

bool CheckJ2kHeader(const std::uint8_t* bytes, std::size_t size, J2kFormat format,
                    const J2kLimits& limits, J2kClaim& claim) {
    J2kMemoryBytes memory(bytes, size);
    return CheckJ2kHeader(memory, format, limits, claim);
}

bool CheckJ2kHeader(J2kFileBytes& bytes, J2kFormat format, const J2kLimits& limits,
                    J2kClaim& claim) {
    ByteReader file(bytes);
    J2kClaim read;
    const bool valid = format != J2kFormat::None &&
                       (format != J2kFormat::Jp2 || SeekJp2Codestream(file)) &&
                       ReadSiz(file, limits, read);
    if (valid) {
        claim = read;
    }
    return valid;
}

}  // namespace Plat
