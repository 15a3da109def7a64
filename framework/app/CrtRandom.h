// The standard generator the game draws most of its random numbers from: the linear
// congruential rule of the C runtime the game was written for (results 0 to 32767), with one
// state per thread starting at seed 1. The C library's own rand is never used.
#pragma once

namespace Zest {

inline constexpr int kCrtRandMax = 32767;

void CrtSrand(unsigned int seed);
int CrtRand();
// The calling thread's state: CrtSrand of it goes on with the same sequence, on any thread.
unsigned int CrtRandState();

}  // namespace Zest
