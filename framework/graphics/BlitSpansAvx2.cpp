// The blit row kernels over 256-bit vectors, built for AVX2 whatever the compiler's default;
// they are only called after the processor was found to have it. Nothing with outside linkage
// is defined here but the kernel table, so no AVX2 code can stand in for a shared function.
#include <cstdint>

#include "framework/graphics/BlitSpans.h"

#pragma GCC push_options
#pragma GCC target("avx2")
#include <immintrin.h>

namespace Zest {

using Vec = __m256i;
constexpr int kLanes = 8;
constexpr int kAllBits = -1;
#define ZEST_V(op) _mm256_##op
#define ZEST_VSI(op) _mm256_##op##_si256
#include "framework/graphics/BlitSpanKernels.inl"
#undef ZEST_V
#undef ZEST_VSI

const BlitSpans::Kernels& BlitSpans::Avx2Kernels() {
    return kKernels;
}

}  // namespace Zest
#pragma GCC pop_options
