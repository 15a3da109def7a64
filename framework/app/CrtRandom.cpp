/*
 * Each thread keeps its own state and advances it by multiply-add; a result is bits 16 to 30 of
 * the new state.
 */
#include "framework/app/CrtRandom.h"

#include <cstdint>

namespace Zest {
namespace {

thread_local uint32_t tState = 1;

}  // namespace

void CrtSrand(unsigned int seed) {
    tState = seed;
}

int CrtRand() {
    tState = tState * 214013u + 2531011u;
    return static_cast<int>((tState >> 16) & 0x7FFFu);
}

unsigned int CrtRandState() {
    return tState;
}

}  // namespace Zest
