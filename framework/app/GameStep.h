// The game step: the length in seconds of the update that is running, written by the game board
// once per update of a running level (0 while no level runs) and read by everything the board
// advances. It lives here so the layers below the game can name it before the board exists.
#pragma once

inline float gGameStep = 0.0f;

// Back to no running level (tests).
inline void ResetGameStep() {
    gGameStep = 0.0f;
}
