// The two colours of each cafe's floor tiles before any improvement, shared by the room that
// anim-gen draws and the pictures of the cafe's days that imagegen draws, so that a day's
// briefing shows the floor the player then walks on.
#pragma once

#include <cstdint>

namespace ContentGen {

struct FloorTiles {
    uint32_t a;
    uint32_t b;
};

// Cafe 1 (and any other number): sand and caramel; cafe 2, the garden cafe: white and blue;
// cafe 3: terracotta in two tones.
constexpr FloorTiles CafeFloorTiles(int cafe) {
    switch (cafe) {
        case 2:
            return {0xFFF4F4F0u, 0xFF6A9AC8u};
        case 3:
            return {0xFFD8845Au, 0xFFC06A44u};
        default:
            return {0xFFE8D8B8u, 0xFFC8A880u};
    }
}

}  // namespace ContentGen
