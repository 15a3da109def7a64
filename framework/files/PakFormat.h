// The layout of our pak archives, shared by the reader, the writer and the tools: a scrambled
// header, a directory of records ended by a flags byte with bit 0x80 set, then the data area.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Zest {

inline constexpr uint32_t kPakMagic = 0xBAC04AC0;
inline constexpr uint32_t kPakVersion = 0;

// Every byte of an archive, header included, is stored combined with this key by exclusive or.
// Archives made by paktool use it, so it never changes.
inline constexpr uint8_t kPakScrambleKey = 0xF7;
// The same key for the 16-bit reads: both bytes equal the one-byte key.
inline constexpr uint16_t kPakScrambleKey16 =
    static_cast<uint16_t>(kPakScrambleKey << 8 | kPakScrambleKey);

// A flags byte with this bit set ends the directory; other bits are ignored.
inline constexpr uint8_t kPakEndMark = 0x80;

inline constexpr size_t kPakHeaderSize = 8;
inline constexpr size_t kPakMaxNameLength = 255;
// Bytes of a record besides its name: flags, name length, size (4), time (8).
inline constexpr size_t kPakRecordFixedSize = 1 + 1 + 4 + 8;

}  // namespace Zest
