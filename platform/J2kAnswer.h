// What the JPEG 2000 decoder program and the game say to each other. The game starts the program
// as `program FORMAT WIDTH HEIGHT` (FORMAT "j2k" for a codestream, "jp2" for a JP2 file; the size
// the game read from the codestream's SIZ marker), with the file's bytes on its standard input and
// an empty environment. The program answers on its standard output with a fixed header of four
// little-endian 32-bit words (the tag, the width, the height and a status) and, when the status is
// kDecoded, width x height pixels as 32-bit 0xAARRGGBB words in this machine's byte order (both
// ends run on the same machine). Any other status comes with a width and height of 0 and nothing
// after the header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Plat::J2kAnswer {

inline constexpr std::uint32_t kTag = 0x6B32416A;  // "jA2k" read as little-endian bytes
inline constexpr std::size_t kHeaderSize = 16;

enum Status : std::uint32_t {
    kDecoded = 0,
    // The decoder gave up on the file, or it holds a picture of another size.
    kUnreadable = 1,
    // The decoder's memory ran out.
    kOutOfMemory = 2,
};
inline constexpr std::uint32_t kLastStatus = kOutOfMemory;

inline void PutWord(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

inline std::uint32_t GetWord(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}

inline void PutHeader(std::uint8_t (&header)[kHeaderSize], std::uint32_t width,
                      std::uint32_t height, Status status) {
    PutWord(header, kTag);
    PutWord(header + 4, width);
    PutWord(header + 8, height);
    PutWord(header + 12, status);
}

}  // namespace Plat::J2kAnswer
