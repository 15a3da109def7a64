// The JPEG 2000 header check, run in the game's process before a file reaches the decoder
// program. It reads the codestream's markers as the decoder reads them, and refuses only what no
// picture needs; the costs of the rest are held by the program's limits.
#include "platform/J2k.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

namespace Plat {
namespace {

constexpr std::uint8_t kCodestreamSignature[] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr std::uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                          0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
static_assert(sizeof kJp2Signature == kJ2kSignatureSize);

constexpr int kMaxComponents = 4;  // the pixels are 32-bit
constexpr int kMaxLevels = 32;     // decomposition levels a codestream may have
constexpr int kMaxBlockSide = 10;  // code-blocks of at most 1024 samples a side...
constexpr int kMaxBlockArea = 12;  // ...and 4096 samples, as exponents of two
// Tile numbers are 16 bits, and 65535 is none.
constexpr std::uint64_t kMaxTiles = 65535;
// The decoder gives up on a tile with this many progression changes or more.
constexpr int kMaxProgressions = 32;

// The marker codes of the main header and the tile-part headers.
constexpr std::uint64_t kSot = 0xFF90;  // start of tile-part
constexpr std::uint64_t kSod = 0xFF93;  // start of data
constexpr std::uint64_t kCap = 0xFF50;  // extended capabilities (high-throughput coding)
constexpr std::uint64_t kCod = 0xFF52;  // coding style of every component
constexpr std::uint64_t kCoc = 0xFF53;  // coding style of one component
constexpr std::uint64_t kTlm = 0xFF55;  // tile-part lengths
constexpr std::uint64_t kPlm = 0xFF57;  // packet lengths, main header
constexpr std::uint64_t kPlt = 0xFF58;  // packet lengths, tile-part header
constexpr std::uint64_t kCpf = 0xFF59;  // corresponding profile
constexpr std::uint64_t kQcd = 0xFF5C;  // quantisation of every component
constexpr std::uint64_t kQcc = 0xFF5D;  // quantisation of one component
constexpr std::uint64_t kRgn = 0xFF5E;  // region of interest
constexpr std::uint64_t kPoc = 0xFF5F;  // progression changes
constexpr std::uint64_t kPpm = 0xFF60;  // packed packet headers, main header
constexpr std::uint64_t kPpt = 0xFF61;  // packed packet headers, tile-part header
constexpr std::uint64_t kCrg = 0xFF63;  // component registration
constexpr std::uint64_t kCom = 0xFF64;  // comment

// The markers the decoder reads in a main header or a tile-part header, where it accepts each,
// and whether a COD marker may follow it in the same header. The decoder applies a COD marker
// over the COC, QCC, RGN and POC markers read before it; no encoder writes that order, and it is
// refused rather than followed. The decoder does not skip any other marker by its length but
// looks two bytes at a time for one it knows, so a file holding one would be read differently
// here and there: it is refused, as are the multiple-component transform markers, which no
// picture needs.
struct HeaderMarker {
    std::uint64_t code;
    bool inMain;
    bool inTile;
    bool codMayFollow;
};
constexpr HeaderMarker kHeaderMarkers[] = {
    {.code = kCod, .inMain = true, .inTile = true, .codMayFollow = false},
    {.code = kCoc, .inMain = true, .inTile = true, .codMayFollow = false},
    {.code = kQcd, .inMain = true, .inTile = true, .codMayFollow = true},
    {.code = kQcc, .inMain = true, .inTile = true, .codMayFollow = false},
    {.code = kRgn, .inMain = true, .inTile = true, .codMayFollow = false},
    {.code = kPoc, .inMain = true, .inTile = true, .codMayFollow = false},
    {.code = kCom, .inMain = true, .inTile = true, .codMayFollow = true},
    {.code = kTlm, .inMain = true, .inTile = false, .codMayFollow = true},
    {.code = kPlm, .inMain = true, .inTile = false, .codMayFollow = true},
    {.code = kPpm, .inMain = true, .inTile = false, .codMayFollow = true},
    {.code = kCrg, .inMain = true, .inTile = false, .codMayFollow = true},
    {.code = kCap, .inMain = true, .inTile = false, .codMayFollow = true},
    {.code = kCpf, .inMain = true, .inTile = false, .codMayFollow = true},
    {.code = kPlt, .inMain = false, .inTile = true, .codMayFollow = true},
    {.code = kPpt, .inMain = false, .inTile = true, .codMayFollow = true},
};

// The file's bytes, read from the front.
class ByteReader {
public:
    ByteReader(const std::uint8_t* bytes, std::size_t size) : mBytes(bytes), mSize(size) {}

    // Big-endian unsigned integers of 1 to 8 bytes; false at the end of the file.
    bool Read(int bytes, std::uint64_t& value) {
        if (static_cast<std::size_t>(bytes) > mSize - mAt) {
            return false;
        }
        value = 0;
        for (int i = 0; i < bytes; ++i) {
            value = value << 8 | mBytes[mAt++];
        }
        return true;
    }
    // The next count bytes, or null when the file ends first.
    const std::uint8_t* Take(std::uint64_t count) {
        if (count > mSize - mAt) {
            return nullptr;
        }
        const std::uint8_t* at = mBytes + mAt;
        mAt += static_cast<std::size_t>(count);
        return at;
    }
    bool Seek(std::uint64_t position) {
        if (position > mSize) {
            return false;
        }
        mAt = static_cast<std::size_t>(position);
        return true;
    }
    std::uint64_t Position() const { return mAt; }
    std::uint64_t Size() const { return mSize; }

private:
    const std::uint8_t* mBytes;
    std::size_t mSize;
    std::size_t mAt = 0;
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

// What a header (the main header, or the headers of one tile's tile-parts) has set so far.
struct HeaderState {
    bool cod = false;
    // A marker the decoder would have a later COD marker override was read.
    bool codClosed = false;
    int progressions = 0;
};

struct Codestream {
    std::uint64_t tileCount = 0;
    int components = 0;
    HeaderState main;
    // Tiles whose tile-part headers hold markers: the decoder carries a tile's settings over from
    // one of its tile-parts to the next.
    std::map<std::uint64_t, HeaderState> tiles;
};

// The picture size and tile grid the SIZ marker at the start of the codestream claims, held
// within the limits. The marker's fixed part is checked before anything else is read: nothing a
// file claims is allocated.
bool ReadSiz(ByteReader& file, const J2kLimits& limits, Codestream& codestream, J2kClaim& claim) {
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
    codestream.tileCount = across * down;
    codestream.components = static_cast<int>(components);
    // Each component: its precision, then its horizontal and vertical sample spacing.
    for (int c = 0; c < codestream.components; ++c) {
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

// A COD or COC marker's style: decomposition levels, code-block sides, code-block options,
// wavelet, then, when the marker says so, one byte of precinct sides for each resolution.
bool CodingStyleValid(const std::uint8_t* bytes, std::size_t size, bool precincts) {
    if (size < 5) {
        return false;
    }
    // The code-block sides are stored as exponents less two.
    const int levels = bytes[0];
    const int blockWidth = bytes[1] + 2;
    const int blockHeight = bytes[2] + 2;
    if (levels > kMaxLevels || blockWidth > kMaxBlockSide || blockHeight > kMaxBlockSide ||
        blockWidth + blockHeight > kMaxBlockArea ||
        size != 5 + (precincts ? static_cast<std::size_t>(levels) + 1 : 0)) {
        return false;
    }
    // Above the lowest resolution a precinct is split over bands of half its size.
    for (int r = 1; precincts && r <= levels; ++r) {
        if ((bytes[5 + r] & 0x0F) == 0 || (bytes[5 + r] >> 4) == 0) {
            return false;
        }
    }
    return true;
}

// A COD marker: coding options, progression order, layers (two bytes) and colour transform, then
// the style of every component.
bool CodValid(const std::uint8_t* bytes, std::size_t size) {
    constexpr std::size_t kFirst = 5;
    return size >= kFirst && (bytes[2] << 8 | bytes[3]) > 0 &&
           CodingStyleValid(bytes + kFirst, size - kFirst, bytes[0] & 1);
}

// A COC marker: the component (one byte, as there are fewer than 257), its coding options, then
// its style.
bool CocValid(const std::uint8_t* bytes, std::size_t size, int components) {
    constexpr std::size_t kFirst = 2;
    return size >= kFirst && bytes[0] < components &&
           CodingStyleValid(bytes + kFirst, size - kFirst, bytes[1] & 1);
}

// A POC marker: progression changes of seven bytes each (components numbered in one byte).
bool PocValid(std::size_t size, HeaderState& state) {
    constexpr std::size_t kEntry = 7;
    if (size == 0 || size % kEntry != 0 || state.progressions + size / kEntry >= kMaxProgressions) {
        return false;
    }
    state.progressions += static_cast<int>(size / kEntry);
    return true;
}

// Reads one marker segment of a header: checks a coding-style or progression marker and skips
// every other marker the decoder skips. False for a marker the decoder does not read in this
// header, or reads otherwise than it is read here.
bool ReadHeaderMarker(ByteReader& file, std::uint64_t marker, bool inMain, int components,
                      HeaderState& state) {
    const auto* known = std::find_if(std::begin(kHeaderMarkers), std::end(kHeaderMarkers),
                                     [marker](const HeaderMarker& m) { return m.code == marker; });
    std::uint64_t length = 0;
    if (known == std::end(kHeaderMarkers) || !(inMain ? known->inMain : known->inTile) ||
        (marker == kCod && (state.codClosed || state.cod)) || !file.Read(2, length) || length < 2) {
        return false;
    }
    state.codClosed |= !known->codMayFollow;
    const std::uint64_t size = length - 2;
    const std::uint8_t* contents = file.Take(size);
    if (contents == nullptr) {
        return false;
    }
    switch (marker) {
        case kCod:
            state.cod = true;
            return CodValid(contents, size);
        case kCoc:
            return CocValid(contents, size, components);
        case kPoc:
            return PocValid(size, state);
        default:
            return true;
    }
}

// Reads marker segments up to the marker that ends the header (SOT after the main header, SOD
// after a tile-part's). False for a broken header: a marker without its segment, or one refused
// above.
bool ReadHeaderMarkers(ByteReader& file, std::uint64_t end, int components, HeaderState& state) {
    for (;;) {
        std::uint64_t marker = 0;
        if (!file.Read(2, marker)) {
            return false;
        }
        if (marker == end) {
            return true;
        }
        if (!ReadHeaderMarker(file, marker, end == kSot, components, state)) {
            return false;
        }
    }
}

// Reads the header of every tile-part, from its SOT marker (whose first two bytes were read) to
// its SOD marker. Each tile-part's SOT marker gives its length, where the next one starts; a
// length of 0, or one past the end, marks the last.
bool ReadTileParts(ByteReader& file, Codestream& codestream) {
    const std::uint64_t size = file.Size();
    std::uint64_t at = file.Position() - 2;
    for (;;) {
        std::uint64_t length = 0;
        std::uint64_t tile = 0;
        std::uint64_t partLength = 0;
        std::uint64_t partNumbers = 0;
        if (!file.Read(2, length) || length != 10 || !file.Read(2, tile) ||
            tile >= codestream.tileCount || !file.Read(4, partLength) ||
            !file.Read(2, partNumbers) ||
            !ReadHeaderMarkers(file, kSod, codestream.components, codestream.tiles[tile])) {
            return false;
        }
        if (partLength == 0 || partLength > size - at) {
            return true;
        }
        // A tile-part holds at least its own header.
        if (partLength < file.Position() - at) {
            return false;
        }
        at += partLength;
        std::uint64_t marker = 0;
        if (!file.Seek(at) || !file.Read(2, marker) || marker != kSot) {
            return true;
        }
    }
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

bool CheckJ2kHeader(const std::uint8_t* bytes, std::size_t size, J2kFormat format,
                    const J2kLimits& limits, J2kClaim& claim) {
    ByteReader file(bytes, size);
    Codestream codestream;
    J2kClaim read;
    const bool valid = format != J2kFormat::None &&
                       (format != J2kFormat::Jp2 || SeekJp2Codestream(file)) &&
                       ReadSiz(file, limits, codestream, read) &&
                       ReadHeaderMarkers(file, kSot, codestream.components, codestream.main) &&
                       codestream.main.cod && ReadTileParts(file, codestream);
    if (valid) {
        claim = read;
    }
    return valid;
}

}  // namespace Plat
