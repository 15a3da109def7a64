/*
 * Implements MersenneTwister on a state of 624 words. Seed fills the state and sets the index to
 * the end, so the first Next calls Regenerate to rebuild every word before reading. Next then
 * tempers one word per call and clears its top bit. gGlobalRandom is the single instance that
 * SeedGlobalRandom and RandomFloat share.
 */
#include "framework/app/Random.h"

namespace Zest {
namespace {

constexpr int kMiddle = 397;
constexpr uint32_t kTwist = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;

MersenneTwister gGlobalRandom;

}  // namespace

void MersenneTwister::Seed(uint32_t seed) {
    if (seed == 0) {
        seed = kDefaultSeed;
    }
    mState[0] = seed;
    for (int i = 1; i < kStateSize; ++i) {
        const uint32_t previous = mState[i - 1];
        mState[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<uint32_t>(i);
    }
    // Marking the state used up defers the first Regenerate to the first Next.
    mIndex = kStateSize;
}

void MersenneTwister::Regenerate() {
    for (int i = 0; i < kStateSize; ++i) {
        const uint32_t y = (mState[i] & kUpperMask) | (mState[(i + 1) % kStateSize] & kLowerMask);
        mState[i] = mState[(i + kMiddle) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? kTwist : 0u);
    }
    mIndex = 0;
}

uint32_t MersenneTwister::Next() {
    if (mIndex >= kStateSize) {
        Regenerate();
    }
    uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y & kLowerMask;
}

float MersenneTwister::NextFloat(float x) {
    // Dividing by 2147483647, the largest result of Next, makes x itself reachable; the product is
    // formed in double.
    return static_cast<float>(x * static_cast<double>(Next()) / 2147483647.0);
}

void SeedGlobalRandom(uint32_t seed) {
    gGlobalRandom.Seed(seed);
}

float RandomFloat(float x) {
    return gGlobalRandom.NextFloat(x);
}

}  // namespace Zest
