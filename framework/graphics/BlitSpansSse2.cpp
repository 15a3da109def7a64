// The row kernels over 128-bit vectors (SSE2, present on every x86-64).
#include <emmintrin.h>

#include <cstdint>

#include "framework/graphics/BlitSpans.h"

namespace Zest {

using Vec = __m128i;
constexpr int kLanes = 4;
constexpr int kAllBits = 0xFFFF;
// The samplers need 32-bit multiplies and gathers: the plain loops serve.
constexpr BlitSpans::Sampler kPointSamples = nullptr;
constexpr BlitSpans::Sampler kBilinearSamples = nullptr;
template <class Step>
constexpr BlitSpans::RowSpan kPointRowSpan = nullptr;
template <class Step>
constexpr BlitSpans::RowSpan kBilinearRowSpan = nullptr;
template <class Step>
constexpr BlitSpans::RowSpan kEnlargedBilinearRowSpan = nullptr;
#define ZEST_V(op) _mm_##op
#define ZEST_VSI(op) _mm_##op##_si128
#include "framework/graphics/BlitSpanKernels.inl"
#undef ZEST_V
#undef ZEST_VSI

const BlitSpans::Kernels& BlitSpans::Sse2Kernels() {
    return kKernels;
}

}  // namespace Zest
