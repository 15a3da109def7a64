// The row kernels and the rasterizer's texture samplers over 256-bit vectors, built for AVX2
// whatever the compiler's default; they are only called after the processor was found to have it.
// Nothing with outside linkage is defined here but the kernel table, so no AVX2 code can stand in
// for a shared function.
#include <algorithm>
#include <cstdint>

#include "framework/graphics/BlitSpans.h"

// GCC takes the target for the rest of the file; clang applies it to every function below.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#include <immintrin.h>

namespace Zest {

using Vec = __m256i;
constexpr int kLanes = 8;
constexpr int kAllBits = -1;

namespace {

// Defined below, after the helpers they share with the other kernels.
template <bool kBilinear>
uint64_t Samples(uint32_t* samples, int count, const BlitSpans::SampleArgs& args);
constexpr BlitSpans::Sampler kPointSamples = Samples<false>;
constexpr BlitSpans::Sampler kBilinearSamples = Samples<true>;
class PointRow;
template <bool kEnlarged>
class BilinearRow;
template <class Step, class Row>
void RowSpan(uint32_t* dest, int count, const BlitSpans::SampleArgs& where,
             const BlitSpans::Args& args);
template <class Step>
constexpr BlitSpans::RowSpan kPointRowSpan = RowSpan<Step, PointRow>;
template <class Step>
constexpr BlitSpans::RowSpan kBilinearRowSpan = RowSpan<Step, BilinearRow<false>>;
template <class Step>
constexpr BlitSpans::RowSpan kEnlargedBilinearRowSpan = RowSpan<Step, BilinearRow<true>>;

}  // namespace

#define ZEST_V(op) _mm256_##op
#define ZEST_VSI(op) _mm256_##op##_si256
#define ZEST_AVX2_OPS
#include "framework/graphics/BlitSpanKernels.inl"

namespace {

// a < b on unsigned 32-bit lanes.
inline __m256i LessUnsigned(__m256i a, __m256i b) {
    const __m256i bias = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    return _mm256_cmpgt_epi32(_mm256_xor_si256(b, bias), _mm256_xor_si256(a, bias));
}

inline __m256i Splat32(uint32_t v) {
    return _mm256_set1_epi32(static_cast<int>(v));
}

// (a * b) >> 16 of 32-bit lanes holding values below 2^16: the high half of their 16-bit product
// (the lanes' upper halves are zero and multiply to zero).
inline __m256i MulHigh(__m256i a, __m256i b) {
    return _mm256_mulhi_epu16(a, b);
}

// The high 16 bits of each 32-bit lane repeated over the pixel's four channels, in the order
// Widen gives them (SpreadWeights does the same for the low 16 bits).
inline Halves SpreadHighWeights(__m256i w32) {
    const long long lo0 = 0x0302030203020302, lo1 = 0x0706070607060706;
    const long long hi0 = 0x0B0A0B0A0B0A0B0A, hi1 = 0x0F0E0F0E0F0E0F0E;
    return {_mm256_shuffle_epi8(w32, _mm256_set_epi64x(lo1, lo0, lo1, lo0)),
            _mm256_shuffle_epi8(w32, _mm256_set_epi64x(hi1, hi0, hi1, hi0))};
}

// Each pixel's 16-bit lanes of colour channels times its weight, added to sum.
inline void AddWeighted(__m256i texels, const Halves& W, Halves& sum) {
    const Halves T = Widen(texels);
    sum.lo = _mm256_add_epi16(sum.lo, _mm256_mullo_epi16(T.lo, W.lo));
    sum.hi = _mm256_add_epi16(sum.hi, _mm256_mullo_epi16(T.hi, W.hi));
}

// The bilinear filter of four gathered texels with the odd fractions fu and fv. The fractions and
// their rests to 0x10000 lie between 1 and 0xFFFF, the coverages below 0xFFFF and the alphas
// below 256, so every coverage and every weight is the high half of a 16-bit product: those of
// the left and the right texels are formed side by side, in the low and the high halves of each
// 32-bit lane. The weights of the texels' alphas add up to at most 254, so each colour channel's
// weighted sum fits 16 bits and is formed in 16-bit lanes.
struct FilteredSample {
    Halves colour;  // the premultiplied channels in 16-bit lanes, as Widen gives them
    __m256i alpha;  // 0 to 254 in each 32-bit lane
};

inline FilteredSample FilterHalves(const __m256i (&texels)[4], __m256i fu, __m256i fv) {
    const __m256i full = Splat32(0x10000);
    // The rest and the fraction across (low and high half), the rest and the fraction down
    // (both halves alike).
    const __m256i across =
        _mm256_blend_epi16(_mm256_sub_epi32(full, fu), _mm256_slli_epi32(fu, 16), 0xAA);
    const __m256i twice = _mm256_set_epi64x(0x0D0C0D0C09080908, 0x0504050401000100,
                                            0x0D0C0D0C09080908, 0x0504050401000100);
    const __m256i up = _mm256_shuffle_epi8(_mm256_sub_epi32(full, fv), twice);
    const __m256i down = _mm256_shuffle_epi8(fv, twice);
    // Each pair's alphas, the left one's in the low half and the right one's in the high half.
    const __m256i topAlphas =
        _mm256_blend_epi16(_mm256_srli_epi32(texels[0], 24), _mm256_srli_epi32(texels[1], 8), 0xAA);
    const __m256i bottomAlphas =
        _mm256_blend_epi16(_mm256_srli_epi32(texels[2], 24), _mm256_srli_epi32(texels[3], 8), 0xAA);
    const __m256i top = MulHigh(MulHigh(across, up), topAlphas);
    const __m256i bottom = MulHigh(MulHigh(across, down), bottomAlphas);
    Halves sum{_mm256_setzero_si256(), _mm256_setzero_si256()};
    AddWeighted(texels[0], SpreadWeights(top), sum);
    AddWeighted(texels[1], SpreadHighWeights(top), sum);
    AddWeighted(texels[2], SpreadWeights(bottom), sum);
    AddWeighted(texels[3], SpreadHighWeights(bottom), sum);
    // The four weights' sum, at most 254, in the low byte of each lane.
    const __m256i pairs = _mm256_add_epi16(top, bottom);
    const __m256i alpha =
        _mm256_and_si256(_mm256_add_epi32(pairs, _mm256_srli_epi32(pairs, 16)), Splat32(0xFF));
    return {{_mm256_srli_epi16(sum.lo, 8), _mm256_srli_epi16(sum.hi, 8)}, alpha};
}

// The filtered sample as a pixel: alpha byte and premultiplied channels.
inline __m256i Pack(const FilteredSample& sample) {
    return WithAlpha(Narrow(sample.colour.lo, sample.colour.hi), _mm256_slli_epi32(sample.alpha, 24));
}

inline __m256i Filter(const __m256i (&texels)[4], __m256i fu, __m256i fv) {
    return Pack(FilterHalves(texels, fu, fv));
}

// kCount texels per lane at index + offset (0, 1, width, width + 1 for the filter). Where all
// lanes are inside and their indices lie within eight of the first (a row of a texture drawn at
// its own size or enlarged, not turned), eight texels are loaded from there and spread over the
// lanes; otherwise they are gathered where the mask allows.
template <int kCount>
void FetchTexels(const int* bits, __m256i index, __m256i mask, bool all,
                 const BlitSpans::SampleArgs& args, __m256i (&texels)[kCount]) {
    const int offsets[4] = {0, 1, static_cast<int>(args.width), static_cast<int>(args.width) + 1};
    const uint32_t first = static_cast<uint32_t>(_mm256_cvtsi256_si32(index));
    const __m256i spread = _mm256_sub_epi32(index, Splat32(first));
    const uint64_t reach = uint64_t{first} + 7 + static_cast<uint32_t>(offsets[kCount - 1]);
    const bool near = all && reach < args.texelCount &&
                      _mm256_movemask_epi8(LessUnsigned(spread, Splat32(8))) == -1;
    for (int k = 0; k < kCount; ++k) {
        if (near) {
            const __m256i run =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bits + first + offsets[k]));
            texels[k] = _mm256_permutevar8x32_epi32(run, spread);
        } else {
            texels[k] = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), bits + offsets[k],
                                                    index, mask, 4);
        }
    }
}

// Eight samples, or the first `wanted` of them when fewer are wanted.
inline void StoreSamples(uint32_t* samples, __m256i result, int wanted) {
    if (wanted >= 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples), result);
        return;
    }
    alignas(32) uint32_t rest[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(rest), result);
    for (int i = 0; i < wanted; ++i) {
        samples[i] = rest[i];
    }
}

// Eight samples at a time; texels are read only where they lie inside the texture.
template <bool kBilinear>
uint64_t Samples(uint32_t* samples, int count, const BlitSpans::SampleArgs& args) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i du = _mm256_set1_epi32(args.du), dv = _mm256_set1_epi32(args.dv);
    const __m256i width = Splat32(args.width), texelCount = Splat32(args.texelCount);
    const int* bits = reinterpret_cast<const int*>(args.bits);
    uint64_t left = 0;
    for (int first = 0; first < count; first += 8) {
        const __m256i step = _mm256_add_epi32(lane, _mm256_set1_epi32(first));
        const __m256i u = _mm256_add_epi32(_mm256_set1_epi32(args.u), _mm256_mullo_epi32(step, du));
        const __m256i v = _mm256_add_epi32(_mm256_set1_epi32(args.v), _mm256_mullo_epi32(step, dv));
        const __m256i wanted = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), step);
        __m256i result;
        if constexpr (!kBilinear) {
            const __m256i index = _mm256_add_epi32(
                _mm256_mullo_epi32(_mm256_srli_epi32(v, 16), width), _mm256_srli_epi32(u, 16));
            const __m256i inside = _mm256_and_si256(wanted, LessUnsigned(index, texelCount));
            __m256i texel[1];
            FetchTexels(bits, index, inside, _mm256_movemask_epi8(inside) == -1, args, texel);
            result = texel[0];
        } else {
            // After the half-texel shift the fractions are made odd, from 1 to 0xFFFF.
            const __m256i us = _mm256_sub_epi32(u, Splat32(0x8000));
            const __m256i vs = _mm256_sub_epi32(v, Splat32(0x8000));
            const __m256i one = Splat32(1);
            const __m256i fu = _mm256_add_epi32(_mm256_and_si256(us, Splat32(0xFFFE)), one);
            const __m256i fv = _mm256_add_epi32(_mm256_and_si256(vs, Splat32(0xFFFE)), one);
            const __m256i index = _mm256_add_epi32(
                _mm256_mullo_epi32(_mm256_srai_epi32(vs, 16), width), _mm256_srai_epi32(us, 16));
            // All four texels inside: index < count and count - index > width + 1.
            const __m256i inside = _mm256_and_si256(
                LessUnsigned(index, texelCount),
                LessUnsigned(_mm256_add_epi32(width, one), _mm256_sub_epi32(texelCount, index)));
            const __m256i gather = _mm256_and_si256(wanted, inside);
            const __m256i outside = _mm256_andnot_si256(inside, wanted);
            left |=
                uint64_t{static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(outside)))}
                << first;
            const bool all = _mm256_movemask_epi8(gather) == -1;
            if (all &&
                _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_or_si256(fu, fv), one)) == -1) {
                // Every sample on a texel centre: only the first texel has weight.
                __m256i texel[1];
                FetchTexels(bits, index, gather, true, args, texel);
                result = CentreSample(texel[0]);
            } else {
                __m256i texels[4];
                FetchTexels(bits, index, gather, all, args, texels);
                result = Filter(texels, fu, fv);
            }
        }
        StoreSamples(samples + first, result, count - first);
    }
    return left;
}

// Eight texels from bits, only the first `wanted` of them read when fewer than eight are.
inline __m256i LoadTexels(const int* bits, int wanted) {
    if (wanted >= 8) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bits));
    }
    const __m256i mask =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(wanted), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    return _mm256_maskload_epi32(bits, mask);
}

// A texture coordinate shifted by half a texel, as the filter takes it.
inline int32_t ShiftedByHalf(int32_t u) {
    return static_cast<int32_t>(static_cast<uint32_t>(u) - 0x8000u);
}

// Along one texture row the texels of a sample lie next to those of the one before or on them:
// they are loaded, not gathered, and only the fractions are stepped. At about the texture's own
// scale the texel column moves on by one per sample, so the texels of eight samples are eight
// consecutive ones; enlarged (kEnlarged), eight samples reach at most eight texels (nine with
// the right-hand ones) from the first one's, which are loaded and spread over the lanes. Next
// gives the eight samples from `first` on, reading only texels that may be read, and
// NextFiltered the same in 16-bit lanes. (A row of samples all on texel centres never comes
// here: the rasterizer draws it with the centre kernels.)
template <bool kEnlarged>
class BilinearRow {
public:
    explicit BilinearRow(const BlitSpans::SampleArgs& args)
        : mBits(reinterpret_cast<const int*>(args.bits)),
          mWidth(static_cast<int>(args.width)),
          mReadable(args.texelCount),
          mFractionV(_mm256_set1_epi32((ShiftedByHalf(args.v) & 0xFFFE) + 1)),
          mStart(_mm256_set1_epi32(ShiftedByHalf(args.u) >> 16)),
          mStride(Splat32(static_cast<uint32_t>(args.du) * 8)),
          mShifted(_mm256_add_epi32(
              _mm256_set1_epi32(ShiftedByHalf(args.u)),
              _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), Splat32(args.du)))) {}

    __m256i Next(int first, int wanted) { return Pack(NextFiltered(first, wanted)); }

    FilteredSample NextFiltered(int first, int wanted) {
        const __m256i one = Splat32(1);
        const __m256i shifted = mShifted;
        mShifted = _mm256_add_epi32(mShifted, mStride);
        const __m256i fractionU = _mm256_add_epi32(_mm256_and_si256(shifted, Splat32(0xFFFE)), one);
        if constexpr (!kEnlarged) {
            const int* at = mBits + first;
            const __m256i texels[4] = {LoadTexels(at, wanted), LoadTexels(at + 1, wanted),
                                       LoadTexels(at + mWidth, wanted),
                                       LoadTexels(at + mWidth + 1, wanted)};
            return FilterHalves(texels, fractionU, mFractionV);
        } else {
            // The shifted coordinate does not wrap, so its column (rounded down, also below 0)
            // less the first one's is the texel offset.
            const __m256i offset = _mm256_sub_epi32(_mm256_srai_epi32(shifted, 16), mStart);
            const int base = _mm256_cvtsi256_si32(offset);
            const __m256i spread = _mm256_sub_epi32(offset, _mm256_set1_epi32(base));
            const int starts[4] = {base, base + 1, base + mWidth, base + mWidth + 1};
            __m256i texels[4];
            for (int k = 0; k < 4; ++k) {
                const int64_t room = int64_t{mReadable} - starts[k];
                const __m256i run =
                    LoadTexels(mBits + starts[k], static_cast<int>(std::min<int64_t>(room, 8)));
                texels[k] = _mm256_permutevar8x32_epi32(run, spread);
            }
            return FilterHalves(texels, fractionU, mFractionV);
        }
    }

private:
    const int* mBits;
    int mWidth;
    uint32_t mReadable;
    __m256i mFractionV, mStart, mStride, mShifted;
};

// Enlarged, eight samples reach at most eight texels of the row from the first one's: those are
// loaded (only those that may be read where fewer than eight are left) and spread over the
// lanes.
class PointRow {
public:
    explicit PointRow(const BlitSpans::SampleArgs& args)
        : mBits(reinterpret_cast<const int*>(args.bits)),
          mReadable(args.texelCount),
          mStart(Splat32(static_cast<uint32_t>(args.u) >> 16)),
          mStride(Splat32(static_cast<uint32_t>(args.du) * 8)),
          mPosition(_mm256_add_epi32(
              Splat32(static_cast<uint32_t>(args.u)),
              _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), Splat32(args.du)))) {}

    __m256i Next(int, int) {
        const __m256i offset = _mm256_sub_epi32(_mm256_srli_epi32(mPosition, 16), mStart);
        mPosition = _mm256_add_epi32(mPosition, mStride);
        const int base = _mm256_cvtsi256_si32(offset);
        const __m256i spread = _mm256_sub_epi32(offset, _mm256_set1_epi32(base));
        const int64_t room = int64_t{mReadable} - base;
        const __m256i run = LoadTexels(mBits + base, static_cast<int>(std::min<int64_t>(room, 8)));
        return _mm256_permutevar8x32_epi32(run, spread);
    }

private:
    const int* mBits;
    uint32_t mReadable;
    __m256i mStart, mStride, mPosition;
};

// A blended filler's step over the samples of a row, eight at a time as they are made.
template <class Step, class Row>
void RowSpan(uint32_t* dest, int count, const BlitSpans::SampleArgs& where,
             const BlitSpans::Args& args) {
    Row row(where);
    int first = 0;
    if constexpr (requires(const Halves& h, __m256i v) {
                      row.NextFiltered(0, 8);
                      Step::RunHalves(v, h, h, v);
                  }) {
        // A filtered row into an untinted step: the samples stay in 16-bit lanes.
        for (; first + 8 <= count; first += 8) {
            const FilteredSample s = row.NextFiltered(first, 8);
            if (!Step::SkipAlpha(s.alpha)) {
                const Halves W = SpreadWeights(_mm256_slli_epi32(s.alpha, 8));
                Store(dest + first, Step::RunHalves(Load(dest + first), s.colour, W, s.alpha));
            }
        }
    }
    for (; first + 8 <= count; first += 8) {
        const __m256i s = row.Next(first, 8);
        if (!Step::Skip(s)) {
            Store(dest + first, Step::Run(Load(dest + first), s, args));
        }
    }
    if (first < count) {
        alignas(32) uint32_t samples[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(samples), row.Next(first, count - first));
        RunShortSpan<Step>(dest + first, samples, count - first, args);
    }
}

}  // namespace

#undef ZEST_V
#undef ZEST_VSI
#undef ZEST_AVX2_OPS

const BlitSpans::Kernels& BlitSpans::Avx2Kernels() {
    return kKernels;
}

}  // namespace Zest
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
