// JPEG 2000 codestreams built marker by marker for the tests, the fuzz seeds and the benchmark:
// headers claiming what a test needs, with or without picture data, and JP2 files around them.
#pragma once

#include <cstdint>
#include <vector>

namespace TestSupport::J2k {

using Bytes = std::vector<std::uint8_t>;

inline void Put(Bytes& bytes, std::uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A marker with the contents given, after its length.
inline Bytes Segment(std::uint32_t code, const Bytes& contents) {
    Bytes bytes;
    Put(bytes, code, 2);
    Put(bytes, static_cast<std::uint32_t>(2 + contents.size()), 2);
    return bytes + contents;
}

// SOC and a SIZ marker of 8-bit components at the origin, in square tiles.
inline Bytes Siz(std::uint32_t width, std::uint32_t height, std::uint32_t tile, int components) {
    Bytes bytes;
    Put(bytes, 0xFF4FFF51, 4);
    Put(bytes, 38 + 3 * static_cast<std::uint32_t>(components), 2);
    Put(bytes, 0, 2);
    for (std::uint32_t value : {width, height, 0u, 0u, tile, tile, 0u, 0u}) {
        Put(bytes, value, 4);
    }
    Put(bytes, static_cast<std::uint32_t>(components), 2);
    for (int c = 0; c < components; ++c) {
        Put(bytes, 0x070101, 3);
    }
    return bytes;
}

// A COD marker (or with a component, a COC marker) of the reversible wavelet: the decomposition
// levels, square code-blocks of 2^block samples a side and, if any are given, one byte of
// precinct sides for each resolution; a COD marker's layers, and the code-block options.
struct Coding {
    int mComponent = -1;
    int mLayers = 1;
    std::uint8_t mBlockOptions = 0;
};

inline Bytes Style(int levels, int block, const Bytes& precincts = {}, Coding coding = {}) {
    const std::uint8_t options = precincts.empty() ? 0 : 1;
    Bytes contents;
    if (coding.mComponent < 0) {
        contents = {options, 0};
        Put(contents, static_cast<std::uint32_t>(coding.mLayers), 2);
        contents.push_back(0);
    } else {
        contents = {static_cast<std::uint8_t>(coding.mComponent), options};
    }
    const auto exponent = static_cast<std::uint8_t>(block - 2);
    contents = contents + Bytes{static_cast<std::uint8_t>(levels), exponent, exponent,
                                coding.mBlockOptions, 1};
    return Segment(coding.mComponent < 0 ? 0xFF52 : 0xFF53, contents + precincts);
}

// A POC marker of progression changes over the resolutions up to resolutionEnd and every
// component, each walking the layers given.
inline Bytes Progressions(int changes, int layers, std::uint8_t resolutionEnd = 33) {
    Bytes contents;
    for (int i = 0; i < changes; ++i) {
        contents.insert(contents.end(), {0, 0});
        Put(contents, static_cast<std::uint32_t>(layers), 2);
        contents.insert(contents.end(), {resolutionEnd, 4, static_cast<std::uint8_t>(i % 5)});
    }
    return Segment(0xFF5F, contents);
}

// A marker this decoder does not know, holding the bytes given.
inline Bytes UnknownMarker(const Bytes& contents) {
    return Segment(0xFF6F, contents);
}

// A QCD marker without quantisation for the given levels: the guard bits, one exponent a band.
inline Bytes Quantisation(int levels) {
    return Segment(0xFF5C, Bytes(static_cast<std::size_t>(3 * levels + 2), 0x40));
}

// A tile-part: its SOT marker (tile, part and parts), its header's markers, SOD and its data.
inline Bytes TilePart(int tile, int part, int parts, const Bytes& markers, const Bytes& data = {}) {
    Bytes bytes;
    Put(bytes, 0xFF90000A, 4);
    Put(bytes, static_cast<std::uint32_t>(tile), 2);
    Put(bytes, static_cast<std::uint32_t>(12 + markers.size() + 2 + data.size()), 4);
    Put(bytes, static_cast<std::uint32_t>(part << 8 | parts), 2);
    bytes = bytes + markers;
    Put(bytes, 0xFF93, 2);
    return bytes + data;
}

inline Bytes EndOfCodestream() {
    return {0xFF, 0xD9};
}

// Bytes after a whole codestream, which only a decoder reading the stream in chunks reaches.
inline constexpr std::size_t kTrailingFiller = 64;

// A whole codestream as small as a file that claims a picture can be: SOC, SIZ, the main
// header's markers, a QCD marker for `levels` levels, one tile-part whose header holds the tile's
// markers, with the data given, and EOC; then filler.
inline Bytes Claiming(std::uint32_t width, std::uint32_t height, std::uint32_t tile, int components,
                      int levels, const Bytes& mainMarkers, const Bytes& tileMarkers = {},
                      const Bytes& data = {}) {
    Bytes bytes = Siz(width, height, tile, components) + mainMarkers + Quantisation(levels) +
                  TilePart(0, 0, 1, tileMarkers, data) + EndOfCodestream();
    bytes.resize(bytes.size() + kTrailingFiller, 0);
    return bytes;
}

// A box of a JP2 file.
inline Bytes Box(const char (&type)[5], const Bytes& contents) {
    Bytes bytes;
    Put(bytes, static_cast<std::uint32_t>(8 + contents.size()), 4);
    bytes.insert(bytes.end(), type, type + 4);
    return bytes + contents;
}

// The codestream in a JP2 file: the signature box, a file-type box, the header boxes given
// (inside a "jp2h" box, when there are any), then the codestream box.
inline Bytes InJp2(const Bytes& codestream, const Bytes& headerBoxes = {}) {
    Bytes bytes = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    bytes = bytes + Box("ftyp", {'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '});
    if (!headerBoxes.empty()) {
        bytes = bytes + Box("jp2h", headerBoxes);
    }
    return bytes + Box("jp2c", codestream);
}

}  // namespace TestSupport::J2k
