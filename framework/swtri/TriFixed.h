// 16.16 fixed-point arithmetic of the triangle walk. Sums wrap at 32 bits and products wrap at
// 64 bits, done in unsigned types so that the wrap is defined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace Zest::TriFixed {

constexpr int32_t Add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// a + b x count, as if b were added count times.
constexpr int32_t AddTimes(int32_t a, int32_t b, int64_t count) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) +
                                static_cast<uint32_t>(b) * static_cast<uint32_t>(count));
}

// The 64-bit product of a and b (kept to its low 64 bits), shifted right arithmetically.
constexpr int64_t MulShift64(int64_t a, int64_t b, int shift) {
    const auto product = static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
    return product >> shift;
}

// The same, keeping the low 32 bits of the result.
constexpr int32_t MulShift(int64_t a, int64_t b, int shift) {
    return static_cast<int32_t>(static_cast<uint32_t>(MulShift64(a, b, shift)));
}

// 2^48 / d, truncated toward zero. d must not be 0.
constexpr int64_t Recip(int32_t d) {
    return (int64_t{1} << 48) / d;
}

// The 16.16 value of D / d from D and recip(d): the 64-bit product shifted right by 32, rounded
// to the nearest value (halves up) and kept to its low 32 bits. The truncated reciprocal lies
// below 2^48 / d by less than 1, so the product lies below D x 2^48 / d by less than |D|, under
// half a unit after the shift for any 32-bit D: rounding gives every quotient that 16.16 holds
// exactly, so a texture drawn at its own size steps exactly one texel per pixel and row, where
// truncating would step 0xFFFF and drift off the texel centres.
constexpr int32_t MulRecip(int64_t a, int64_t recip) {
    const uint64_t product =
        static_cast<uint64_t>(a) * static_cast<uint64_t>(recip) + (uint64_t{1} << 31);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(product) >> 32));
}

// The 16.16 ceiling, wrapping like the rest of the walk.
constexpr int32_t Ceil(int32_t a) {
    return static_cast<int32_t>((static_cast<uint32_t>(a) + 0xFFFFu) & 0xFFFF0000u);
}

// The first whole row or column at or after a 16.16 position.
constexpr int32_t FirstWhole(int32_t a) {
    return Add(a, 0xFFFF) >> 16;
}

// A finite value truncated toward zero into 32 bits; values beyond the range saturate.
inline int32_t ToFixed(double value) {
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    if (!(value > kMin)) {
        return std::numeric_limits<int32_t>::min();
    }
    if (value >= kMax) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

}  // namespace Zest::TriFixed
