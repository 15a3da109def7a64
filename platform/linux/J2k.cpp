#include "platform/J2k.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

namespace Plat {
namespace {

constexpr std::uint8_t kCodestreamSignature[] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr std::uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                          0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
static_assert(sizeof kJp2Signature == kJ2kSignatureSize);

OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T count, void* data) {
    const std::size_t read = static_cast<J2kSource*>(data)->Read(buffer, count);
    return read == 0 ? static_cast<OPJ_SIZE_T>(-1) : read;
}

OPJ_OFF_T SkipStream(OPJ_OFF_T count, void* data) {
    auto* source = static_cast<J2kSource*>(data);
    const auto from = static_cast<OPJ_OFF_T>(source->Position());
    const OPJ_OFF_T to = std::clamp<OPJ_OFF_T>(from + count, 0, OPJ_OFF_T(source->Size()));
    if (!source->Seek(static_cast<std::uint64_t>(to))) {
        return -1;
    }
    return to - from;
}

OPJ_BOOL SeekStream(OPJ_OFF_T position, void* data) {
    auto* source = static_cast<J2kSource*>(data);
    if (position < 0 || static_cast<std::uint64_t>(position) > source->Size()) {
        return OPJ_FALSE;
    }
    return source->Seek(static_cast<std::uint64_t>(position)) ? OPJ_TRUE : OPJ_FALSE;
}

void IgnoreMessage(const char*, void*) {}

// A component sample as 8 bits.
int Sample(const opj_image_comp_t& component, std::size_t index) {
    std::int64_t value = component.data[index];
    if (component.sgnd) {
        value += std::int64_t{1} << (component.prec - 1);
    }
    if (component.prec > 8) {
        value >>= component.prec - 8;
    } else if (component.prec < 8) {
        value = value * 255 / ((std::int64_t{1} << component.prec) - 1);
    }
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, 255));
}

// A component covers the picture with at most one sample per pixel, spaced by its step.
bool UsableComponent(const opj_image_comp_t& component, int width, int height) {
    return component.data != nullptr && component.dx >= 1 && component.dy >= 1 &&
           component.w >= 1 && component.h >= 1 && component.w <= static_cast<OPJ_UINT32>(width) &&
           component.h <= static_cast<OPJ_UINT32>(height) && component.prec >= 1 &&
           component.prec <= 31;
}

bool WithinLimits(const opj_image_t& header, const J2kLimits& limits) {
    const std::int64_t width = std::int64_t{header.x1} - header.x0;
    const std::int64_t height = std::int64_t{header.y1} - header.y0;
    return width > 0 && height > 0 && width <= limits.maxSide && height <= limits.maxSide &&
           width * height <= limits.maxPixels;
}

// Reads big-endian unsigned integers of 1 to 8 bytes; false at the end of the source.
bool ReadBigEndian(J2kSource& source, int bytes, std::uint64_t& value) {
    std::uint8_t buffer[8];
    if (source.Read(buffer, static_cast<std::size_t>(bytes)) != static_cast<std::size_t>(bytes)) {
        return false;
    }
    value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = value << 8 | buffer[i];
    }
    return true;
}

// Moves a JP2 file's source to the start of its codestream, the contents of the first "jp2c"
// box at the top level.
bool SeekJp2Codestream(J2kSource& source) {
    constexpr std::uint64_t kCodestreamBox = 0x6A703263;  // "jp2c"
    std::uint64_t at = 0;
    const std::uint64_t size = source.Size();
    while (at + 8 <= size && source.Seek(at)) {
        std::uint64_t length = 0;
        std::uint64_t type = 0;
        if (!ReadBigEndian(source, 4, length) || !ReadBigEndian(source, 4, type)) {
            return false;
        }
        std::uint64_t header = 8;
        if (length == 1) {
            header = 16;
            if (!ReadBigEndian(source, 8, length)) {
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

// What the decoder sets up for a codestream before it decodes a single sample, and the walk it
// makes over the packets whatever data the file holds: the tiles, in each tile and component the
// code-blocks of every band of every resolution, and each tile's packets (quality layers times
// precincts, once for each progression). The header is read as this decoder reads it, so that
// what is counted is what it does; the total is held to what the costliest ordinary coding of a
// largest allowed picture costs.
constexpr int kMaxComponents = 4;     // the pixels are 32-bit
constexpr int kMaxLevels = 32;        // decomposition levels a codestream may have
constexpr int kMaxBlockSide = 10;     // code-blocks of at most 1024 samples a side...
constexpr int kMaxBlockArea = 12;     // ...and 4096 samples, as exponents of two
constexpr int kDefaultPrecinct = 15;  // precincts as large as a codestream allows
// Code-blocks coded for high throughput: this decoder asserts on some of them, and no picture
// needs them.
constexpr std::uint8_t kHighThroughputBlocks = 0x40;
// The decoder gives up on a tile with this many progression changes or more.
constexpr int kMaxProgressions = 32;

// The decoder's cost for each thing a header claims, measured on its release build (OpenJPEG
// 2.5.0) on pictures without data that claim one thing at a time: in nanoseconds and in bytes of
// peak memory. Each sample of the picture is decoded and kept; each tile keeps about 9 KB of
// settings from the header on; each code-block costs its set-up and bookkeeping; each packet
// slot (a layer of a precinct) is walked and flagged even when the data has run out. The time
// adds up over the tiles, while the code-blocks and packets of one tile are freed before the next
// is decoded: their memory is that of the tile with the most.
struct UnitCost {
    std::int64_t nanoseconds;
    std::int64_t bytes;
};
constexpr UnitCost kSampleCost = {60, 4};
constexpr UnitCost kTileCost = {60'000, 9'500};
constexpr UnitCost kTileComponentCost = {40'000, 250};
constexpr UnitCost kBlockCost = {5'500, 400};
constexpr UnitCost kPacketCost = {50, 2};
// The budget is the cost of the costliest ordinary coding of a largest picture in four
// components: one tile, five levels, one layer and code-blocks of 16 x 16 samples. That picture's
// own data takes the decoder about as long again as its header claims, so the time budget takes a
// quarter more, which lets the tilings of the same picture through; memory is held within a
// sixteenth of it, which the picture needs in full.
constexpr std::int64_t kBudgetBlockSamples = 16 * 16;
constexpr int kBudgetResolutions = 6;
constexpr int kTimeMarginShift = 2;    // 1/4
constexpr int kMemoryMarginShift = 4;  // 1/16

constexpr std::uint64_t kCod = 0xFF52;
constexpr std::uint64_t kCoc = 0xFF53;
constexpr std::uint64_t kQcd = 0xFF5C;
constexpr std::uint64_t kQcc = 0xFF5D;
constexpr std::uint64_t kRgn = 0xFF5E;
constexpr std::uint64_t kPoc = 0xFF5F;
constexpr std::uint64_t kSot = 0xFF90;
constexpr std::uint64_t kSod = 0xFF93;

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
    {kCod, true, true, false},   {kCoc, true, true, false}, {kQcd, true, true, true},
    {kQcc, true, true, false},   {kRgn, true, true, false}, {kPoc, true, true, false},
    {0xFF64, true, true, true},   // COM
    {0xFF55, true, false, true},  // TLM
    {0xFF57, true, false, true},  // PLM
    {0xFF60, true, false, true},  // PPM
    {0xFF63, true, false, true},  // CRG
    {0xFF58, false, true, true},  // PLT
    {0xFF61, false, true, true},  // PPT
};

// How one component of a tile is coded: its decomposition levels, its code-block sides and, for
// each resolution, its precinct sides (powers of two, as exponents).
struct CodingStyle {
    int levels = 0;
    int blockWidth = 0;
    int blockHeight = 0;
    std::uint8_t precinctWidth[kMaxLevels + 1] = {};
    std::uint8_t precinctHeight[kMaxLevels + 1] = {};
};

// What a header (the main header, or the headers of one tile's tile-parts) sets. The decoder
// applies a COD marker to every component, over any COC marker read before it, and starts each
// tile from the main header's settings: a tile's COD marker wins over the main header's COC
// markers, a COC marker over the COD marker of its header.
struct StyleMarkers {
    std::optional<CodingStyle> all;
    std::optional<CodingStyle> component[kMaxComponents];
    int layers = 0;
    // The progression changes of POC markers, and the layers they walk in all.
    int progressions = 0;
    std::int64_t progressionLayers = 0;
    // A marker the decoder would have a later COD marker override was read.
    bool codClosed = false;
};

struct CodestreamHeader {
    // The picture and the tile grid on the reference grid, as the SIZ marker holds them: Xsiz,
    // Ysiz, XOsiz, YOsiz, XTsiz, YTsiz, XTOsiz, YTOsiz.
    std::uint64_t grid[8] = {};
    std::uint64_t across = 0;
    std::uint64_t down = 0;
    int components = 0;
    // Each component's sample spacing on the reference grid.
    std::uint64_t stepX[kMaxComponents] = {};
    std::uint64_t stepY[kMaxComponents] = {};
    StyleMarkers main;
    // Tiles whose tile-part headers hold markers of their own.
    std::map<std::uint64_t, StyleMarkers> tiles;
};

std::int64_t CeilDiv(std::int64_t value, std::int64_t divisor) {
    return value >= 0 ? (value + divisor - 1) / divisor : -(-value / divisor);
}

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// Cells covering [from, to) along one axis when cells are 2^exponent wide, aligned on multiples
// of their side; none for an empty range.
std::int64_t CellsAcross(std::int64_t from, std::int64_t to, int exponent) {
    if (to <= from) {
        return 0;
    }
    const std::int64_t side = std::int64_t{1} << exponent;
    return FloorDiv(to - 1, side) - FloorDiv(from, side) + 1;
}

// One component of one tile: its code-blocks, and the precincts of its resolution with the most.
struct ComponentWork {
    std::int64_t blocks = 0;
    std::int64_t precincts = 0;
};

// The component covering [x0, x1) x [y0, y1) on its own sample grid. At each resolution a band's
// code-blocks are no larger than the precincts allow: half a precinct above the lowest
// resolution, whose bands have half its size.
ComponentWork TileComponentWork(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                                const CodingStyle& style) {
    ComponentWork work;
    for (int r = 0; r <= style.levels; ++r) {
        const int half = r > 0 ? 1 : 0;
        const int blockX = std::min(style.blockWidth, style.precinctWidth[r] - half);
        const int blockY = std::min(style.blockHeight, style.precinctHeight[r] - half);
        const std::int64_t down = std::int64_t{1} << (style.levels - r);
        work.precincts = std::max(
            work.precincts,
            CellsAcross(CeilDiv(x0, down), CeilDiv(x1, down), style.precinctWidth[r]) *
                CellsAcross(CeilDiv(y0, down), CeilDiv(y1, down), style.precinctHeight[r]));
        // The lowest resolution holds the low-pass band of the last level; each higher one the
        // three high-pass bands of its level, offset by half a sample of that level.
        const int level = r > 0 ? style.levels - r + 1 : style.levels;
        const std::int64_t scale = std::int64_t{1} << level;
        const std::int64_t shift = r > 0 ? scale / 2 : 0;
        constexpr int kOffsets[3][2] = {{1, 0}, {0, 1}, {1, 1}};
        const int bands = r > 0 ? 3 : 1;
        for (int b = 0; b < bands; ++b) {
            const std::int64_t dx = r > 0 ? shift * kOffsets[b][0] : 0;
            const std::int64_t dy = r > 0 ? shift * kOffsets[b][1] : 0;
            work.blocks += CellsAcross(CeilDiv(x0 - dx, scale), CeilDiv(x1 - dx, scale), blockX) *
                           CellsAcross(CeilDiv(y0 - dy, scale), CeilDiv(y1 - dy, scale), blockY);
        }
    }
    return work;
}

const CodingStyle& StyleOf(const CodestreamHeader& header, const StyleMarkers* tile, int c) {
    if (tile != nullptr && tile->component[c]) {
        return *tile->component[c];
    }
    if (tile != nullptr && tile->all) {
        return *tile->all;
    }
    return header.main.component[c] ? *header.main.component[c] : *header.main.all;
}

// The packets the decoder walks in a tile: for each progression (the one of the COD marker, or
// each change a POC marker makes) every layer of its precinct slots. The decoder keeps a flag for
// each slot: for every component and resolution, as many as the resolution with the most
// precincts has.
std::int64_t TilePackets(const CodestreamHeader& header, const StyleMarkers* tile,
                         std::int64_t slots) {
    const int layers = tile != nullptr && tile->all ? tile->layers : header.main.layers;
    const int progressions = header.main.progressions + (tile != nullptr ? tile->progressions : 0);
    if (progressions == 0) {
        return slots * layers;
    }
    const std::int64_t walked =
        header.main.progressionLayers + (tile != nullptr ? tile->progressionLayers : 0);
    return slots * std::max<std::int64_t>(layers, walked);
}

struct Work {
    std::int64_t samples = 0;
    std::int64_t tiles = 0;
    std::int64_t tileComponents = 0;
    std::int64_t blocks = 0;
    std::int64_t packets = 0;
    // The code-blocks and packets of the tile with the most, as bytes.
    double largestTileBytes = 0;
};

// The costs are summed as doubles: a header may claim counts whose product with a cost would
// overflow 64 bits.
double Term(std::int64_t count, const UnitCost& cost, std::int64_t UnitCost::*unit) {
    return static_cast<double>(count) * static_cast<double>(cost.*unit);
}

double Nanoseconds(const Work& work) {
    constexpr auto kUnit = &UnitCost::nanoseconds;
    return Term(work.samples, kSampleCost, kUnit) + Term(work.tiles, kTileCost, kUnit) +
           Term(work.tileComponents, kTileComponentCost, kUnit) +
           Term(work.blocks, kBlockCost, kUnit) + Term(work.packets, kPacketCost, kUnit);
}

double Bytes(const Work& work) {
    constexpr auto kUnit = &UnitCost::bytes;
    return Term(work.samples, kSampleCost, kUnit) + Term(work.tiles, kTileCost, kUnit) +
           Term(work.tileComponents, kTileComponentCost, kUnit) + work.largestTileBytes;
}

bool WithinBudget(const Work& work, const J2kLimits& limits) {
    Work largest;
    largest.samples = limits.maxPixels * kMaxComponents;
    largest.tiles = 1;
    largest.tileComponents = kMaxComponents;
    largest.blocks = largest.samples / kBudgetBlockSamples;
    largest.packets = kMaxComponents * kBudgetResolutions;
    largest.largestTileBytes = Term(largest.blocks, kBlockCost, &UnitCost::bytes) +
                               Term(largest.packets, kPacketCost, &UnitCost::bytes);
    auto within = [](double cost, double budget, int marginShift) {
        return cost <= budget + std::ldexp(budget, -marginShift);
    };
    return within(Nanoseconds(work), Nanoseconds(largest), kTimeMarginShift) &&
           within(Bytes(work), Bytes(largest), kMemoryMarginShift);
}

// The decoder's work for the whole codestream, held within the budget. The count stops once it
// is beyond, so that a grid of many tiles is not walked in full and no sum overflows.
bool WorkWithinLimits(const CodestreamHeader& header, const J2kLimits& limits) {
    const auto [right, bottom, left, top, tileWidth, tileHeight, tileLeft, tileTop] = header.grid;
    Work work;
    work.tiles = static_cast<std::int64_t>(header.across * header.down);
    work.tileComponents = work.tiles * header.components;
    for (int c = 0; c < header.components; ++c) {
        auto samples = [](std::uint64_t from, std::uint64_t to, std::uint64_t step) {
            return static_cast<std::int64_t>((to + step - 1) / step - (from + step - 1) / step);
        };
        work.samples +=
            samples(left, right, header.stepX[c]) * samples(top, bottom, header.stepY[c]);
    }
    for (std::uint64_t q = 0; q < header.down; ++q) {
        for (std::uint64_t p = 0; p < header.across; ++p) {
            if (!WithinBudget(work, limits)) {
                return false;
            }
            const auto found = header.tiles.find(q * header.across + p);
            const StyleMarkers* own = found == header.tiles.end() ? nullptr : &found->second;
            const auto x0 = std::max(tileLeft + p * tileWidth, left);
            const auto y0 = std::max(tileTop + q * tileHeight, top);
            const auto x1 = std::min(tileLeft + (p + 1) * tileWidth, right);
            const auto y1 = std::min(tileTop + (q + 1) * tileHeight, bottom);
            std::int64_t blocks = 0;
            std::int64_t resolutions = 0;
            std::int64_t precincts = 0;
            for (int c = 0; c < header.components; ++c) {
                auto on = [](std::uint64_t at, std::uint64_t step) {
                    return static_cast<std::int64_t>((at + step - 1) / step);
                };
                const CodingStyle& style = StyleOf(header, own, c);
                const ComponentWork component =
                    TileComponentWork(on(x0, header.stepX[c]), on(y0, header.stepY[c]),
                                      on(x1, header.stepX[c]), on(y1, header.stepY[c]), style);
                blocks += component.blocks;
                resolutions = std::max<std::int64_t>(resolutions, style.levels + 1);
                precincts = std::max(precincts, component.precincts);
            }
            const std::int64_t packets =
                TilePackets(header, own, header.components * resolutions * precincts);
            work.blocks += blocks;
            work.packets += packets;
            work.largestTileBytes =
                std::max(work.largestTileBytes, Term(blocks, kBlockCost, &UnitCost::bytes) +
                                                    Term(packets, kPacketCost, &UnitCost::bytes));
        }
    }
    return WithinBudget(work, limits);
}

// The picture size and tile grid the SIZ marker at the start of the codestream claims, held
// within the limits. The marker's fixed part is checked before anything else is read: nothing a
// file claims is allocated.
bool ReadSiz(J2kSource& source, const J2kLimits& limits, CodestreamHeader& header) {
    constexpr std::uint64_t kSocAndSiz = 0xFF4FFF51;
    std::uint64_t markers = 0;
    std::uint64_t length = 0;
    std::uint64_t capabilities = 0;
    std::uint64_t components = 0;
    header = CodestreamHeader{};
    if (!ReadBigEndian(source, 4, markers) || markers != kSocAndSiz ||
        !ReadBigEndian(source, 2, length) || !ReadBigEndian(source, 2, capabilities)) {
        return false;
    }
    for (std::uint64_t& value : header.grid) {
        if (!ReadBigEndian(source, 4, value)) {
            return false;
        }
    }
    if (!ReadBigEndian(source, 2, components)) {
        return false;
    }
    const auto [right, bottom, left, top, tileWidth, tileHeight, tileLeft, tileTop] = header.grid;
    // The tile grid starts at or before the picture and its first tile reaches into it.
    if (right <= left || bottom <= top || tileWidth == 0 || tileHeight == 0 || tileLeft > left ||
        tileTop > top || tileLeft + tileWidth <= left || tileTop + tileHeight <= top ||
        components == 0 || components > kMaxComponents) {
        return false;
    }
    const auto width = static_cast<std::int64_t>(right - left);
    const auto height = static_cast<std::int64_t>(bottom - top);
    // With at most four components, the samples of all components stay within those of a
    // largest picture too.
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels) {
        return false;
    }
    const auto across = static_cast<std::int64_t>((right - tileLeft + tileWidth - 1) / tileWidth);
    const auto down = static_cast<std::int64_t>((bottom - tileTop + tileHeight - 1) / tileHeight);
    // Each count is held to a side's limit first, so that the product cannot overflow.
    if (across > limits.maxSide || down > limits.maxSide ||
        across * down * static_cast<std::int64_t>(components) > limits.maxTileComponents) {
        return false;
    }
    header.across = static_cast<std::uint64_t>(across);
    header.down = static_cast<std::uint64_t>(down);
    header.components = static_cast<int>(components);
    // Each component: its precision, then its horizontal and vertical sample spacing.
    for (int c = 0; c < header.components; ++c) {
        std::uint64_t precision = 0;
        if (!ReadBigEndian(source, 1, precision) || !ReadBigEndian(source, 1, header.stepX[c]) ||
            !ReadBigEndian(source, 1, header.stepY[c]) || header.stepX[c] == 0 ||
            header.stepY[c] == 0) {
            return false;
        }
    }
    return length == 38 + 3 * components;
}

// A COD or COC marker's style: decomposition levels, code-block sides, code-block options,
// wavelet, then, when the marker says so, one byte of precinct sides for each resolution.
bool ReadCodingStyle(const std::uint8_t* bytes, std::size_t size, bool precincts,
                     CodingStyle& style) {
    if (size < 5) {
        return false;
    }
    // The code-block sides are stored as exponents less two.
    style.levels = bytes[0];
    style.blockWidth = bytes[1] + 2;
    style.blockHeight = bytes[2] + 2;
    if (style.levels > kMaxLevels || style.blockWidth > kMaxBlockSide ||
        style.blockHeight > kMaxBlockSide || style.blockWidth + style.blockHeight > kMaxBlockArea ||
        (bytes[3] & kHighThroughputBlocks) != 0 ||
        size != 5 + (precincts ? static_cast<std::size_t>(style.levels) + 1 : 0)) {
        return false;
    }
    for (int r = 0; r <= style.levels; ++r) {
        const std::uint8_t sides = precincts ? bytes[5 + r] : 0xFF;
        style.precinctWidth[r] = precincts ? sides & 0x0F : kDefaultPrecinct;
        style.precinctHeight[r] = precincts ? sides >> 4 : kDefaultPrecinct;
        // Above the lowest resolution a precinct is split over bands of half its size.
        if (r > 0 && (style.precinctWidth[r] == 0 || style.precinctHeight[r] == 0)) {
            return false;
        }
    }
    return true;
}

// A COD marker: coding options, progression order, layers (two bytes) and colour transform, then
// the style of every component.
bool ReadCod(const std::uint8_t* bytes, std::size_t size, StyleMarkers& styles) {
    constexpr std::size_t kFirst = 5;
    CodingStyle style;
    if (size < kFirst || !ReadCodingStyle(bytes + kFirst, size - kFirst, bytes[0] & 1, style)) {
        return false;
    }
    styles.layers = bytes[2] << 8 | bytes[3];
    styles.all = style;
    return styles.layers > 0;
}

// A COC marker: the component (one byte, as there are fewer than 257), its coding options, then
// its style.
bool ReadCoc(const std::uint8_t* bytes, std::size_t size, int components, StyleMarkers& styles) {
    constexpr std::size_t kFirst = 2;
    CodingStyle style;
    if (size < kFirst || bytes[0] >= components ||
        !ReadCodingStyle(bytes + kFirst, size - kFirst, bytes[1] & 1, style)) {
        return false;
    }
    styles.component[bytes[0]] = style;
    return true;
}

// A POC marker: progression changes of seven bytes each (components numbered in one byte), the
// layers each walks in its third and fourth bytes.
bool ReadPoc(const std::uint8_t* bytes, std::size_t size, StyleMarkers& styles) {
    constexpr std::size_t kEntry = 7;
    if (size == 0 || size % kEntry != 0 ||
        styles.progressions + size / kEntry >= kMaxProgressions) {
        return false;
    }
    for (std::size_t at = 0; at < size; at += kEntry) {
        styles.progressionLayers += bytes[at + 2] << 8 | bytes[at + 3];
    }
    styles.progressions += static_cast<int>(size / kEntry);
    return true;
}

// Reads one marker segment of a header: keeps what a coding-style or progression marker sets and
// skips every other marker the decoder skips. False for a marker the decoder does not read in
// this header, or reads otherwise than it is read here.
bool ReadHeaderMarker(J2kSource& source, std::uint64_t marker, bool inMain, int components,
                      StyleMarkers& styles) {
    const auto* known = std::find_if(std::begin(kHeaderMarkers), std::end(kHeaderMarkers),
                                     [marker](const HeaderMarker& m) { return m.code == marker; });
    std::uint64_t length = 0;
    if (known == std::end(kHeaderMarkers) || !(inMain ? known->inMain : known->inTile) ||
        (marker == kCod && (styles.codClosed || styles.all)) || !ReadBigEndian(source, 2, length) ||
        length < 2) {
        return false;
    }
    styles.codClosed |= !known->codMayFollow;
    const std::uint64_t contents = length - 2;
    if (marker == kCod || marker == kCoc || marker == kPoc) {
        std::uint8_t bytes[kMaxProgressions * 7];
        return contents <= sizeof bytes && source.Read(bytes, contents) == contents &&
               (marker == kCod   ? ReadCod(bytes, contents, styles)
                : marker == kCoc ? ReadCoc(bytes, contents, components, styles)
                                 : ReadPoc(bytes, contents, styles));
    }
    const std::uint64_t at = source.Position();
    const std::uint64_t size = source.Size();
    return at <= size && contents <= size - at && source.Seek(at + contents);
}

// Reads marker segments up to the marker that ends the header (SOT after the main header, SOD
// after a tile-part's). False for a broken header: a marker without its segment, or one refused
// above.
bool ReadHeaderMarkers(J2kSource& source, std::uint64_t end, int components, StyleMarkers& styles) {
    for (;;) {
        std::uint64_t marker = 0;
        if (!ReadBigEndian(source, 2, marker)) {
            return false;
        }
        if (marker == end) {
            return true;
        }
        if (!ReadHeaderMarker(source, marker, end == kSot, components, styles)) {
            return false;
        }
    }
}

// Reads the header of every tile-part, from its SOT marker (whose first two bytes were read) to
// its SOD marker, keeping the styles a tile sets for itself. Each tile-part's SOT marker gives
// its length, where the next one starts; a length of 0, or one past the end, marks the last.
bool ReadTileParts(J2kSource& source, CodestreamHeader& header) {
    const std::uint64_t size = source.Size();
    std::uint64_t at = source.Position() - 2;
    for (;;) {
        std::uint64_t length = 0;
        std::uint64_t tile = 0;
        std::uint64_t partLength = 0;
        std::uint64_t partNumbers = 0;
        if (!ReadBigEndian(source, 2, length) || length != 10 || !ReadBigEndian(source, 2, tile) ||
            tile >= header.across * header.down || !ReadBigEndian(source, 4, partLength) ||
            !ReadBigEndian(source, 2, partNumbers)) {
            return false;
        }
        // The tile's settings carry over from one of its tile-parts to the next.
        if (!ReadHeaderMarkers(source, kSod, header.components, header.tiles[tile])) {
            return false;
        }
        if (partLength == 0 || partLength > size - at) {
            return true;
        }
        // A tile-part holds at least its own header.
        if (partLength < source.Position() - at) {
            return false;
        }
        at += partLength;
        std::uint64_t marker = 0;
        if (!source.Seek(at) || !ReadBigEndian(source, 2, marker) || marker != kSot) {
            return true;
        }
    }
}

// Checks what the codestream claims before the decoder reads its header, then rewinds the
// source: the picture size and tile grid, then the decoder's work from the coding styles of the
// main header and of every tile-part header.
bool HeaderWithinLimits(J2kSource& source, J2kFormat format, const J2kLimits& limits) {
    CodestreamHeader header;
    const bool within = source.Seek(0) && (format != J2kFormat::Jp2 || SeekJp2Codestream(source)) &&
                        ReadSiz(source, limits, header) &&
                        ReadHeaderMarkers(source, kSot, header.components, header.main) &&
                        header.main.all && ReadTileParts(source, header) &&
                        WorkWithinLimits(header, limits);
    return within && source.Seek(0);
}

// For each pixel along one axis, the index of the component sample that covers it. Samples sit
// on every step-th position of the reference grid, counted from the component's own origin; a
// pixel takes the sample at or before it, so subsampled components (4:2:0, 4:2:2) are upsampled
// by repetition.
std::vector<std::uint32_t> SampleIndices(std::uint32_t pictureOrigin, int count, std::uint32_t step,
                                         std::uint32_t componentOrigin, std::uint32_t samples) {
    std::vector<std::uint32_t> indices(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::int64_t at = (std::int64_t{pictureOrigin} + i) / step - componentOrigin;
        indices[static_cast<std::size_t>(i)] =
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(at, 0, samples - 1));
    }
    return indices;
}

// Luma and chroma rather than RGB: marked sYCC in a JP2 file, or a codestream without a colour
// space whose second and third components are subsampled (RGB pictures never are).
bool IsYcc(const opj_image_t& decoded, int channels) {
    if (channels != 3) {
        return false;
    }
    if (decoded.color_space == OPJ_CLRSPC_SYCC) {
        return true;
    }
    const opj_image_comp_t* c = decoded.comps;
    return (decoded.color_space == OPJ_CLRSPC_UNSPECIFIED ||
            decoded.color_space == OPJ_CLRSPC_UNKNOWN) &&
           c[0].dx == 1 && c[0].dy == 1 && (c[1].dx != 1 || c[1].dy != 1) && c[1].dx == c[2].dx &&
           c[1].dy == c[2].dy;
}

std::uint32_t Opaque(int red, int green, int blue) {
    return 0xFF000000u | static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
}

// Full-range YCbCr with chroma centred on 128 (sYCC) to RGB, the factors in 16.16 fixed point
// rounded to nearest.
std::uint32_t YccToRgb(int luma, int blueChroma, int redChroma) {
    const int cb = blueChroma - 128;
    const int cr = redChroma - 128;
    auto scaled = [](int factor, int value) { return (factor * value + 32768) >> 16; };
    const int red = luma + scaled(91881, cr);                        // 1.402
    const int green = luma - scaled(22554, cb) - scaled(46802, cr);  // 0.344136, 0.714136
    const int blue = luma + scaled(116130, cb);                      // 1.772
    return Opaque(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

bool ConvertPixels(const opj_image_t& decoded, J2kAllocate allocate, void* context) {
    const int width = static_cast<int>(decoded.x1 - decoded.x0);
    const int height = static_cast<int>(decoded.y1 - decoded.y0);
    if (decoded.numcomps < 1) {
        return false;
    }
    const int channels = decoded.numcomps >= 3 ? 3 : 1;
    std::vector<std::uint32_t> columns[3];
    std::vector<std::uint32_t> rows[3];
    for (int c = 0; c < channels; ++c) {
        const opj_image_comp_t& component = decoded.comps[c];
        if (!UsableComponent(component, width, height)) {
            return false;
        }
        columns[c] = SampleIndices(decoded.x0, width, component.dx, component.x0, component.w);
        rows[c] = SampleIndices(decoded.y0, height, component.dy, component.y0, component.h);
    }
    std::uint32_t* pixels = allocate(context, width, height);
    if (pixels == nullptr) {
        return false;
    }
    const bool ycc = IsYcc(decoded, channels);
    for (int y = 0; y < height; ++y) {
        std::size_t rowStart[3] = {};
        for (int c = 0; c < channels; ++c) {
            rowStart[c] = std::size_t{rows[c][static_cast<std::size_t>(y)]} * decoded.comps[c].w;
        }
        std::uint32_t* out = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            int value[3] = {};
            for (int c = 0; c < channels; ++c) {
                value[c] =
                    Sample(decoded.comps[c], rowStart[c] + columns[c][static_cast<std::size_t>(x)]);
            }
            if (channels == 1) {
                out[x] = Opaque(value[0], value[0], value[0]);
            } else if (ycc) {
                out[x] = YccToRgb(value[0], value[1], value[2]);
            } else {
                out[x] = Opaque(value[0], value[1], value[2]);
            }
        }
    }
    return true;
}

// Owns the decoder's three objects for one picture.
class J2kDecode {
public:
    J2kDecode(J2kSource& source, J2kFormat format) {
        mStream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        mCodec = opj_create_decompress(format == J2kFormat::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
        if (mStream == nullptr || mCodec == nullptr) {
            return;
        }
        opj_stream_set_user_data(mStream, &source, nullptr);
        opj_stream_set_user_data_length(mStream, source.Size());
        opj_stream_set_read_function(mStream, ReadStream);
        opj_stream_set_skip_function(mStream, SkipStream);
        opj_stream_set_seek_function(mStream, SeekStream);
        opj_set_info_handler(mCodec, IgnoreMessage, nullptr);
        opj_set_warning_handler(mCodec, IgnoreMessage, nullptr);
        opj_set_error_handler(mCodec, IgnoreMessage, nullptr);
    }
    ~J2kDecode() {
        if (mImage != nullptr) {
            opj_image_destroy(mImage);
        }
        if (mCodec != nullptr) {
            opj_destroy_codec(mCodec);
        }
        if (mStream != nullptr) {
            opj_stream_destroy(mStream);
        }
    }
    J2kDecode(const J2kDecode&) = delete;
    J2kDecode& operator=(const J2kDecode&) = delete;

    bool Run(const J2kLimits& limits, J2kAllocate allocate, void* context) {
        if (mStream == nullptr || mCodec == nullptr) {
            return false;
        }
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        if (!opj_setup_decoder(mCodec, &parameters) || !opj_read_header(mStream, mCodec, &mImage) ||
            !WithinLimits(*mImage, limits) || !opj_decode(mCodec, mStream, mImage) ||
            !opj_end_decompress(mCodec, mStream)) {
            return false;
        }
        return ConvertPixels(*mImage, allocate, context);
    }

private:
    opj_stream_t* mStream = nullptr;
    opj_codec_t* mCodec = nullptr;
    opj_image_t* mImage = nullptr;
};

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

bool DecodeJ2k(J2kSource& source, J2kFormat format, const J2kLimits& limits, J2kAllocate allocate,
               void* context) {
    if (format == J2kFormat::None || !HeaderWithinLimits(source, format, limits)) {
        return false;
    }
    J2kDecode decode(source, format);
    return decode.Run(limits, allocate, context);
}

}  // namespace Plat
