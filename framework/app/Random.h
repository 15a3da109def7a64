// The framework's own pseudo-random generator: the published MT19937 Mersenne Twister, with one
// global instance drawn on by RandomFloat. Results are 31-bit (the top bit is cleared).
#pragma once

#include <cstdint>

namespace Zest {

class MersenneTwister {
public:
    static constexpr int kStateSize = 624;

    MersenneTwister() { Seed(kDefaultSeed); }

    // A seed of 0 is replaced by the default seed 4357.
    void Seed(uint32_t seed);
    // 0 to 2147483647.
    uint32_t Next();
    // Uniform over [0, x], both ends reachable; a negative x gives values in [x, 0].
    float NextFloat(float x);

private:
    static constexpr uint32_t kDefaultSeed = 4357;
    void Regenerate();

    uint32_t mState[kStateSize];
    int mIndex = kStateSize;
};

void SeedGlobalRandom(uint32_t seed);
float RandomFloat(float x);

}  // namespace Zest
