// The floor tiles of each cafe, before and after its floor improvement, shared by the room that
// anim-gen draws, the pictures of the cafe's days and the improvement's badge that imagegen
// draws, so that a day's briefing shows the floor the player then walks on and the badge the
// floor the improvement lays.
#pragma once

#include <cstdint>

namespace ContentGen {

// How the tiles are laid (the numbers are the room's look's).
enum class TilePattern : int { Squares = 0, Boards = 1, Diamonds = 2 };

struct FloorTiles {
    uint32_t a;
    uint32_t b;
    TilePattern pattern = TilePattern::Squares;
};

// Cafe 1 (and any other number): sand and caramel squares; cafe 2, the garden cafe: white and
// blue diamonds; cafe 3: terracotta squares in two tones.
constexpr FloorTiles CafeFloorTiles(int cafe) {
    switch (cafe) {
        case 2:
            return {0xFFF4F4F0u, 0xFF6A9AC8u, TilePattern::Diamonds};
        case 3:
            return {0xFFD8845Au, 0xFFC06A44u, TilePattern::Squares};
        default:
            return {0xFFE8D8B8u, 0xFFC8A880u, TilePattern::Squares};
    }
}

// The floor each cafe's improvement lays: terracotta diamonds in cafe 1 (and any other number),
// honey wooden boards in the garden cafe, black and white marble squares in cafe 3.
constexpr FloorTiles NewCafeFloorTiles(int cafe) {
    switch (cafe) {
        case 2:
            return {0xFFC8A070u, 0xFFA87C50u, TilePattern::Boards};
        case 3:
            return {0xFFF0EEEAu, 0xFF3A3A40u, TilePattern::Squares};
        default:
            return {0xFFB07848u, 0xFF8E5A34u, TilePattern::Diamonds};
    }
}

}  // namespace ContentGen
