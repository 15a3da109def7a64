// The row kernels, written once over a vector of kLanes pixels and included by one translation
// unit per instruction set. The including unit defines Vec, kLanes, kAllBits, the macros
// ZEST_V(op) (the intrinsic prefix) and ZEST_VSI(op) (the whole-register operations), and the
// entries that only some sets have (kPointSamples, kBilinearSamples, and the templates
// kPointRowSpan, kBilinearRowSpan and kEnlargedBilinearRowSpan over a step), and ZEST_AVX2_OPS
// where the 256-bit byte shuffles, byte blends and bit tests are at hand.
//
// Every formula is the plain loop's, mostly in 16-bit lanes: a channel times a weight of at most
// 256 plus another channel times the rest of 256 stays below 2^16, so the truncating >> 8 is
// exact. Divisions are done in floats where numerator and divisor are integers below 2^24, which
// truncate to the integer quotient.

namespace {

inline Vec Load(const uint32_t* p) {
    return ZEST_VSI(loadu)(reinterpret_cast<const Vec*>(p));
}
inline void Store(uint32_t* p, Vec v) {
    ZEST_VSI(storeu)(reinterpret_cast<Vec*>(p), v);
}
inline Vec Splat(uint32_t v) {
    return ZEST_V(set1_epi32)(static_cast<int>(v));
}
inline Vec Splat16(int v) {
    return ZEST_V(set1_epi16)(static_cast<short>(v));
}
inline Vec And(Vec a, Vec b) {
    return ZEST_VSI(and)(a, b);
}
inline Vec Or(Vec a, Vec b) {
    return ZEST_VSI(or)(a, b);
}
// mask ? a : b, lane by lane (the mask's lanes all ones or all zeros).
inline Vec Select(Vec mask, Vec a, Vec b) {
#if defined(ZEST_AVX2_OPS)
    return _mm256_blendv_epi8(b, a, mask);
#else
    return Or(And(mask, a), ZEST_VSI(andnot)(mask, b));
#endif
}
inline bool All(Vec mask) {
    return ZEST_V(movemask_epi8)(mask) == kAllBits;
}
inline Vec AlphaOf(Vec px) {
    return ZEST_V(srli_epi32)(px, 24);
}
// Whether every pixel's alpha is 255.
inline bool AllOpaque(Vec px) {
#if defined(ZEST_AVX2_OPS)
    return _mm256_testc_si256(px, _mm256_set1_epi32(static_cast<int>(0xFF000000))) != 0;
#else
    return All(ZEST_V(cmpeq_epi32)(AlphaOf(px), Splat(255)));
#endif
}
// Whether every pixel's alpha is 0.
inline bool AllClear(Vec px) {
#if defined(ZEST_AVX2_OPS)
    return _mm256_testz_si256(px, _mm256_set1_epi32(static_cast<int>(0xFF000000))) != 0;
#else
    return All(ZEST_V(cmpeq_epi32)(AlphaOf(px), ZEST_VSI(setzero)()));
#endif
}

// Pixels widened to 16-bit channels: lo holds the first two pixels of each 128-bit lane, hi the
// other two.
struct Halves {
    Vec lo, hi;
};
inline Halves Widen(Vec px) {
    const Vec zero = ZEST_VSI(setzero)();
    return {ZEST_V(unpacklo_epi8)(px, zero), ZEST_V(unpackhi_epi8)(px, zero)};
}
inline Vec Narrow(Vec lo, Vec hi) {
    return ZEST_V(packus_epi16)(lo, hi);
}
// A per-pixel weight (low 16 bits of each 32-bit lane) repeated over the pixel's four channels,
// in the order Widen gives them.
inline Halves SpreadWeights(Vec w32) {
#if defined(ZEST_AVX2_OPS)
    // One byte shuffle per half, within each 128-bit lane.
    const long long lo0 = 0x0100010001000100, lo1 = 0x0504050405040504;
    const long long hi0 = 0x0908090809080908, hi1 = 0x0D0C0D0C0D0C0D0C;
    return {_mm256_shuffle_epi8(w32, _mm256_set_epi64x(lo1, lo0, lo1, lo0)),
            _mm256_shuffle_epi8(w32, _mm256_set_epi64x(hi1, hi0, hi1, hi0))};
#else
    const Vec pair = Or(w32, ZEST_V(slli_epi32)(w32, 16));
    return {ZEST_V(unpacklo_epi32)(pair, pair), ZEST_V(unpackhi_epi32)(pair, pair)};
#endif
}
// Each pixel's own alpha a as a << 8 over its four channels, in the order Widen gives them.
inline Halves SpreadAlphaHigh(Vec px) {
#if defined(ZEST_AVX2_OPS)
    // The alpha byte into the high byte of each 16-bit lane, zero (index 0x80) into the low.
    const long long lo0 = static_cast<long long>(0x0380038003800380),
                    lo1 = static_cast<long long>(0x0780078007800780);
    const long long hi0 = static_cast<long long>(0x0B800B800B800B80),
                    hi1 = static_cast<long long>(0x0F800F800F800F80);
    return {_mm256_shuffle_epi8(px, _mm256_set_epi64x(lo1, lo0, lo1, lo0)),
            _mm256_shuffle_epi8(px, _mm256_set_epi64x(hi1, hi0, hi1, hi0))};
#else
    return SpreadWeights(ZEST_V(slli_epi32)(AlphaOf(px), 8));
#endif
}
inline Vec Multipliers(const BlitSpans::Args& args) {
    return ZEST_V(set1_epi64x)(static_cast<long long>(args.multipliers));
}

// (s * w + d * (256 - w)) >> 8 per colour channel, written as d + floor((s - d) * w / 256): one
// signed high multiply of 2 (s - d) by 128 w per lane.
inline Vec MixChannels(Vec s, Vec d, Vec w128) {
    const Vec diff = ZEST_V(sub_epi16)(s, d);
    return ZEST_V(add_epi16)(d, ZEST_V(mulhi_epi16)(ZEST_V(add_epi16)(diff, diff), w128));
}

// The mix of whole pixels, the alpha byte the mix of the alphas.
inline Vec MixPixels(Vec s, Vec d, Vec w32) {
    const Halves S = Widen(s), D = Widen(d), W = SpreadWeights(ZEST_V(slli_epi32)(w32, 7));
    return Narrow(MixChannels(S.lo, D.lo, W.lo), MixChannels(S.hi, D.hi, W.hi));
}

// The colour channels of rgb with the alpha byte of alpha.
inline Vec WithAlpha(Vec rgb, Vec alpha) {
#if defined(ZEST_AVX2_OPS)
    return _mm256_blendv_epi8(rgb, alpha, Splat(0xFF000000));
#else
    return Or(And(rgb, Splat(0x00FFFFFF)), And(alpha, Splat(0xFF000000)));
#endif
}

// Each channel times its multiplier >> 8 (the multiplier of alpha is zero).
inline Vec Modulate(Vec s, Vec mul) {
    const Halves S = Widen(s);
    return Narrow(ZEST_V(srli_epi16)(ZEST_V(mullo_epi16)(S.lo, mul), 8),
                  ZEST_V(srli_epi16)(ZEST_V(mullo_epi16)(S.hi, mul), 8));
}

// n / 255 for n below 2^16, as (n * 0x8081) >> 23: the multiplier is 2^23 / 255 rounded up, too
// large by 127 / 2^23 relative, which adds less than 0.004 to a quotient whose fraction is at
// most 254 / 255. The high half of each 32-bit lane multiplies by zero.
inline Vec DivideBy255(Vec n) {
    return ZEST_V(srli_epi32)(ZEST_V(mulhi_epu16)(n, Splat(0x8081)), 7);
}

// The over rule for source colour s with effective alpha a (zero where nothing is drawn) onto a
// destination of any alpha: newAlpha = destAlpha + (255 - destAlpha) * a / 255 and the weight
// a * 255 / newAlpha. The division is done in floats: both sides are integers below 2^16 and the
// quotient's rounding error stays below the 1 / 255 that separates it from the next whole
// number, so truncating gives the integer quotient, at most 255. Where a is zero the weight is
// zero too (0 / newAlpha, or the conversion of 0 / 0, whose low bits are zero), so the mix leaves
// the colour as it was and the new alpha is the old: such pixels come out unchanged without a
// select. An opaque destination gets newAlpha 255 and the weight a, as the shortcut below.
struct OverWeights {
    Vec newAlpha, weight;
};
inline OverWeights OverWeightsOf(Vec d, Vec a) {
    const Vec destAlpha = AlphaOf(d);
    const Vec newAlpha = ZEST_V(add_epi32)(
        destAlpha, DivideBy255(ZEST_V(mullo_epi16)(ZEST_V(sub_epi32)(Splat(255), destAlpha), a)));
    const Vec weight = ZEST_V(cvttps_epi32)(
        ZEST_V(div_ps)(ZEST_V(mul_ps)(ZEST_V(cvtepi32_ps)(a), ZEST_V(set1_ps)(255.0f)),
                       ZEST_V(cvtepi32_ps)(newAlpha)));
    return {newAlpha, weight};
}
inline Vec OverWith(Vec s, Vec d, const OverWeights& w) {
    return WithAlpha(MixPixels(s, d, w.weight), ZEST_V(slli_epi32)(w.newAlpha, 24));
}
inline Vec OverAnyAlpha(Vec s, Vec d, Vec a) {
    return OverWith(s, d, OverWeightsOf(d, a));
}

inline Vec OverOpaque(Vec s, Vec d, Vec a) {
    return Or(MixPixels(s, d, a), Splat(0xFF000000));
}

inline Vec Over(Vec s, Vec d, Vec a) {
    return AllOpaque(d) ? OverOpaque(s, d, a) : OverAnyAlpha(s, d, a);
}

// Two vectors at once. The translucent rule is a long chain of dependent steps around a
// division; with both divisions issued before either mix, the two chains overlap where one after
// the other would make the second wait on the first.
inline void OverTwo(Vec s0, Vec d0, Vec a0, Vec s1, Vec d1, Vec a1, Vec& out0, Vec& out1) {
    if (AllOpaque(d0) && AllOpaque(d1)) {
        out0 = OverOpaque(s0, d0, a0);
        out1 = OverOpaque(s1, d1, a1);
        return;
    }
    const OverWeights w0 = OverWeightsOf(d0, a0);
    const OverWeights w1 = OverWeightsOf(d1, a1);
    out0 = OverWith(s0, d0, w0);
    out1 = OverWith(s1, d1, w1);
}

// One vector of each kernel; each returns the new destination pixels.
struct OverOntoOpaqueStep {
    static Vec Run(Vec d, Vec s, const BlitSpans::Args&) {
        const Vec a = AlphaOf(s);
        const Vec clear = ZEST_V(cmpeq_epi32)(a, ZEST_VSI(setzero)());
        const Vec opaque = ZEST_V(cmpeq_epi32)(a, Splat(255));
        return Select(opaque, s, Select(clear, d, OverOpaque(s, d, a)));
    }
    static bool Skip(Vec s) { return AllClear(s); }
    static bool Copy(Vec s) { return AllOpaque(s); }
};

struct OverStep {
    static Vec Run(Vec d, Vec s, const BlitSpans::Args&) { return Over(s, d, AlphaOf(s)); }
    static void RunTwo(Vec d[2], const Vec s[2], const BlitSpans::Args&) {
        OverTwo(s[0], d[0], AlphaOf(s[0]), s[1], d[1], AlphaOf(s[1]), d[0], d[1]);
    }
    static bool Skip(Vec s) { return AllClear(s); }
    static bool Copy(Vec) { return false; }
};

struct OverTintedStep {
    // alpha * sourceAlpha fits the low 16 bits of each 32-bit lane.
    static Vec EffectiveAlpha(Vec s, const BlitSpans::Args& args) {
        return DivideBy255(ZEST_V(mullo_epi16)(AlphaOf(s), Splat(args.alpha)));
    }
    static Vec Run(Vec d, Vec s, const BlitSpans::Args& args) {
        return Over(Modulate(s, Multipliers(args)), d, EffectiveAlpha(s, args));
    }
    static void RunTwo(Vec d[2], const Vec s[2], const BlitSpans::Args& args) {
        const Vec mul = Multipliers(args);
        OverTwo(Modulate(s[0], mul), d[0], EffectiveAlpha(s[0], args), Modulate(s[1], mul), d[1],
                EffectiveAlpha(s[1], args), d[0], d[1]);
    }
    static bool Skip(Vec s) { return AllClear(s); }
    static bool Copy(Vec) { return false; }
};

template <bool kUseAlpha, bool kTinted>
struct AddStep {
    static Vec Run(Vec d, Vec s, const BlitSpans::Args& args) {
        Vec add;
        if constexpr (!kUseAlpha && !kTinted) {
            add = And(s, Splat(0x00FFFFFF));
        } else if constexpr (!kUseAlpha) {
            add = Modulate(s, Multipliers(args));
        } else {
            const Halves S = Widen(s);
            Vec lo, hi;
            if constexpr (kTinted) {
                // (m * c) * a >> 16: the product m * c fits 16 bits, the high half is exact.
                const Halves W = SpreadWeights(AlphaOf(s));
                const Vec mul = Multipliers(args);
                lo = ZEST_V(mulhi_epu16)(ZEST_V(mullo_epi16)(S.lo, mul), W.lo);
                hi = ZEST_V(mulhi_epu16)(ZEST_V(mullo_epi16)(S.hi, mul), W.hi);
            } else {
                // c * a >> 8 as the high half of c times 256 a.
                const Halves W = SpreadWeights(ZEST_V(slli_epi32)(AlphaOf(s), 8));
                lo = ZEST_V(mulhi_epu16)(S.lo, W.lo);
                hi = ZEST_V(mulhi_epu16)(S.hi, W.hi);
            }
            add = And(Narrow(lo, hi), Splat(0x00FFFFFF));
        }
        return ZEST_V(adds_epu8)(d, add);
    }
    static bool Skip(Vec s) {
        if constexpr (kUseAlpha) {
            return AllClear(s);
        } else {
            return false;
        }
    }
    static bool Copy(Vec) { return false; }
};

struct PremultipliedOverStep {
    static Vec Run(Vec d, Vec s, const BlitSpans::Args&) {
        const Halves D = Widen(d), W = SpreadWeights(ZEST_V(sub_epi32)(Splat(256), AlphaOf(s)));
        const Vec kept = Narrow(ZEST_V(srli_epi16)(ZEST_V(mullo_epi16)(D.lo, W.lo), 8),
                                ZEST_V(srli_epi16)(ZEST_V(mullo_epi16)(D.hi, W.hi), 8));
        return ZEST_V(add_epi32)(s, And(kept, Splat(0x00FFFFFF)));
    }
    static bool Skip(Vec) { return false; }
    static bool Copy(Vec) { return false; }
};

template <bool kTinted>
struct DisplayAddStep {
    static Vec Run(Vec d, Vec s, const BlitSpans::Args& args) {
        const Vec add = kTinted ? Modulate(s, Multipliers(args)) : s;
        return ZEST_V(adds_epu8)(And(d, Splat(0x00FFFFFF)), And(add, Splat(0x00FFFFFF)));
    }
    static bool Skip(Vec) { return false; }
    static bool Copy(Vec) { return false; }
};

struct DisplayTintOpaqueStep {
    static Vec Run(Vec, Vec s, const BlitSpans::Args& args) {
        return And(Modulate(s, Multipliers(args)), Splat(0x00FFFFFF));
    }
    static bool Skip(Vec) { return false; }
    static bool Copy(Vec) { return false; }
};

// The plain loop's ((d & m) * b + (v & m) * k) >> 8 & m per channel mask m, in 32-bit products
// that wrap, keeps bits 8 to 15 of each channel's sum: the same as the sum taken mod 2^16 in a
// 16-bit lane. The grey form puts the low and the top channel in one product, so the low sum's
// carry out of 16 bits (the sum stays below 2^17) lands in the top channel's.
struct DisplayTintBlendStep {
    static Vec Run(Vec d, Vec v, const BlitSpans::Args& args) {
        const Vec b = ZEST_V(sub_epi32)(
            Splat(256), DivideBy255(ZEST_V(mullo_epi16)(AlphaOf(v), Splat(args.alpha))));
        const Halves D = Widen(d), V = Widen(v), B = SpreadWeights(b);
        const Vec k = Multipliers(args);
        const Vec keptLo = ZEST_V(mullo_epi16)(D.lo, B.lo),
                  keptHi = ZEST_V(mullo_epi16)(D.hi, B.hi);
        Vec lo = ZEST_V(add_epi16)(keptLo, ZEST_V(mullo_epi16)(V.lo, k));
        Vec hi = ZEST_V(add_epi16)(keptHi, ZEST_V(mullo_epi16)(V.hi, k));
        if (args.grey) {
            lo = ZEST_V(add_epi16)(lo, LowCarry(keptLo, lo));
            hi = ZEST_V(add_epi16)(hi, LowCarry(keptHi, hi));
        }
        return And(Narrow(ZEST_V(srli_epi16)(lo, 8), ZEST_V(srli_epi16)(hi, 8)), Splat(0x00FFFFFF));
    }
    // 1 in each pixel's top colour lane where its low lane's sum wrapped (came out below the part
    // added to first); what the middle lane's moves to the alpha lane is masked off.
    static Vec LowCarry(Vec first, Vec sum) {
        const Vec bias = Splat16(-0x8000);
        const Vec wrapped =
            ZEST_V(cmpgt_epi16)(ZEST_VSI(xor)(first, bias), ZEST_VSI(xor)(sum, bias));
        return ZEST_V(slli_epi64)(ZEST_V(srli_epi16)(wrapped, 15), 32);
    }
    static bool Skip(Vec) { return false; }
    static bool Copy(Vec) { return false; }
};

// The rasterizer's blended pixel given its sample s: the thresholds, then the composite.
// Tinted, the colour takes the multipliers (a premultiplied one the alpha factor too) and the
// alpha the alpha factor, each >> 8; the skip still looks at the sample's own alpha.
template <bool kPremultiplied, bool kLiveAlpha, bool kTinted>
struct TriOverStep {
    static Vec Run(Vec d, Vec s, const BlitSpans::Args& args) {
        const Vec skip = ZEST_V(cmpgt_epi32)(Splat(9), AlphaOf(s));
        // The colour's alpha byte plays no part: every result below sets the alpha anew.
        Vec rgb = s;
        Vec a = AlphaOf(s);
        Halves weights;  // a << 8 over each pixel's channels
        // Over an opaque destination the coverage is 256 wherever the alpha is not zero.
        // Untinted, every pixel not skipped has an alpha of 9 or more; a tint can make it zero
        // in a pixel that is not skipped.
        bool drawn = true;
        if constexpr (kTinted) {
            rgb = Modulate(s, Multipliers(args));
            if constexpr (kPremultiplied) {
                const uint64_t factor = args.alpha;
                rgb = Modulate(rgb, ZEST_V(set1_epi64x)(static_cast<long long>(
                                        factor << 32 | factor << 16 | factor)));
            }
            a = ZEST_V(srli_epi32)(ZEST_V(mullo_epi16)(a, Splat(args.alpha)), 8);
            weights = SpreadWeights(ZEST_V(slli_epi32)(a, 8));
            drawn = All(Or(skip, ZEST_V(cmpgt_epi32)(a, ZEST_VSI(setzero)())));
        } else {
            weights = SpreadAlphaHigh(s);
        }
        return Blend(d, rgb, a, weights, skip, drawn, [&] {
            return kPremultiplied ? Widen(rgb) : PremultiplyHalves(rgb, weights);
        });
    }
    static bool Skip(Vec s) { return SkipAlpha(AlphaOf(s)); }
    static bool SkipAlpha(Vec a) { return All(ZEST_V(cmpgt_epi32)(Splat(9), a)); }
    static bool Copy(Vec) { return false; }

    // Untinted and premultiplied, Run given the sample as its colour in 16-bit lanes P, its
    // alpha a (0 to 255 in each 32-bit lane) and a << 8 over its channels W: a filtered sample
    // is made in those lanes, and is blended from there without being packed and unpacked.
    static Vec RunHalves(Vec d, const Halves& P, const Halves& W, Vec a)
        requires(kPremultiplied && !kTinted)
    {
        return Blend(d, Narrow(P.lo, P.hi), a, W, ZEST_V(cmpgt_epi32)(Splat(9), a), true,
                     [&] { return P; });
    }

    // The thresholds, then the composite of the colour rgb (its alpha byte unused) with the
    // alpha a and the weights W (a << 8 over the channels); pixels under skip stay as they are.
    // drawn says that no pixel that is not skipped has an alpha of 0. premultipliedHalves gives
    // the premultiplied colour in 16-bit lanes, made only where a blend over an opaque
    // destination needs it.
    template <class MakeHalves>
    static Vec Blend(Vec d, Vec rgb, Vec a, const Halves& W, Vec skip, bool drawn,
                     MakeHalves premultipliedHalves) {
        const Vec opaque = ZEST_V(cmpgt_epi32)(a, Splat(239));
        const Vec overwrite = Or(rgb, Splat(0xFF000000));
        if (All(opaque)) {
            return overwrite;
        }
        Vec blended;
        if constexpr (kLiveAlpha) {
            blended = drawn && AllOpaque(d)
                          ? CompositeOverOpaque(d, premultipliedHalves(), W)
                          : Composite(d, a, kPremultiplied ? rgb : Premultiply(rgb, a));
        } else {
            blended = OverOpaque(d, premultipliedHalves(), W);
        }
        return Select(skip, d, Select(opaque, overwrite, blended));
    }

    // (c * a) >> 8 per channel, as the high half of c times the weights a << 8, in 16-bit lanes.
    static Halves PremultiplyHalves(Vec rgb, const Halves& W) {
        const Halves C = Widen(rgb);
        return {ZEST_V(mulhi_epu16)(C.lo, W.lo), ZEST_V(mulhi_epu16)(C.hi, W.hi)};
    }
    static Vec Premultiply(Vec rgb, Vec a) {
        const Halves P = PremultiplyHalves(rgb, SpreadWeights(ZEST_V(slli_epi32)(a, 8)));
        return Narrow(P.lo, P.hi);
    }

    // RGB888: the premultiplied colour P plus each destination channel times (255 - a) >> 8,
    // W being a << 8 over the channels. The weights add up to at most 255, so no channel
    // sum passes 255 and the sums are formed in 16-bit lanes, as the whole-word sum would give.
    // (255 - a) << 8 is 0xFF00 - (a << 8): the bits of a << 8 flipped.
    static Vec OverOpaque(Vec d, const Halves& P, const Halves& W) {
        const Halves D = Widen(d);
        const Vec flip = Splat16(0xFF00);
        const Vec lo = ZEST_V(mulhi_epu16)(D.lo, ZEST_VSI(xor)(W.lo, flip));
        const Vec hi = ZEST_V(mulhi_epu16)(D.hi, ZEST_VSI(xor)(W.hi, flip));
        return Or(Narrow(ZEST_V(add_epi16)(P.lo, lo), ZEST_V(add_epi16)(P.hi, hi)),
                  Splat(0xFF000000));
    }

    // One channel of the ARGB8888 composite, at its place in the word.
    template <int kShift>
    static Vec CompositeChannel(Vec d, Vec p, Vec destAlpha, Vec keep, Vec coverage) {
        const Vec dc = And(ZEST_V(srli_epi32)(d, kShift), Splat(0xFF));
        const Vec pc = And(ZEST_V(srli_epi32)(p, kShift), Splat(0xFF));
        const Vec weighted =
            ZEST_V(madd_epi16)(ZEST_V(srli_epi32)(ZEST_V(madd_epi16)(dc, destAlpha), 8), keep);
        const Vec numerator = ZEST_V(add_epi32)(weighted, ZEST_V(slli_epi32)(pc, 8));
        const Vec q = ZEST_V(cvttps_epi32)(
            ZEST_V(div_ps)(ZEST_V(cvtepi32_ps)(numerator), ZEST_V(cvtepi32_ps)(coverage)));
        return ZEST_V(slli_epi32)(Select(ZEST_V(cmpgt_epi32)(q, Splat(255)), Splat(255), q),
                                  kShift);
    }

    // ARGB8888: coverage = 256 - ((256 - destAlpha) * (256 - a) >> 8); each channel
    // (((d * destAlpha) >> 8) * (256 - a) + 256 * p) / coverage, at most 255; alpha coverage - 1.
    // The numerators stay below 2^24, so the float quotient truncates to the integer one.
    static Vec Composite(Vec d, Vec a, Vec p) {
        // Products of two values up to 256 in 32-bit lanes: madd of the low halves (the high
        // ones are zero).
        const Vec destAlpha = AlphaOf(d);
        const Vec keep = ZEST_V(sub_epi32)(Splat(256), a);
        const Vec coverage = ZEST_V(sub_epi32)(
            Splat(256), ZEST_V(srli_epi32)(
                            ZEST_V(madd_epi16)(ZEST_V(sub_epi32)(Splat(256), destAlpha), keep), 8));
        const Vec out = Or(Or(ZEST_V(slli_epi32)(ZEST_V(sub_epi32)(coverage, Splat(1)), 24),
                              CompositeChannel<16>(d, p, destAlpha, keep, coverage)),
                           Or(CompositeChannel<8>(d, p, destAlpha, keep, coverage),
                              CompositeChannel<0>(d, p, destAlpha, keep, coverage)));
        // No coverage at all (nothing over a clear pixel) leaves the pixel as it was.
        return Select(ZEST_V(cmpeq_epi32)(coverage, ZEST_VSI(setzero)()), d, out);
    }

    // The ARGB8888 composite over an opaque destination, where the coverage is 256: each
    // channel p + ((((d * 255) >> 8) * (256 - a)) >> 8), at most 255 (the saturating pack), in
    // 16-bit lanes, p the premultiplied colour P; the alpha stays 255. (d * 255) >> 8 is d - 1 but 0 for 0, a saturating byte subtraction, and with a
    // from 1 to 255 (256 - a) << 8 is the 16-bit negation of a << 8, so the product >> 8 is one
    // high multiply.
    static Vec CompositeOverOpaque(Vec d, const Halves& P, const Halves& W) {
        const Halves D = Widen(ZEST_V(subs_epu8)(d, Splat(0x01010101)));
        const Vec zero = ZEST_VSI(setzero)();
        const Vec lo = ZEST_V(mulhi_epu16)(D.lo, ZEST_V(sub_epi16)(zero, W.lo));
        const Vec hi = ZEST_V(mulhi_epu16)(D.hi, ZEST_V(sub_epi16)(zero, W.hi));
        return Or(Narrow(ZEST_V(add_epi16)(P.lo, lo), ZEST_V(add_epi16)(P.hi, hi)),
                  Splat(0xFF000000));
    }
};

// The alpha of a texel's centre sample (below), in the alpha byte; the colour bytes are the
// texel's own.
inline Vec CentreAlpha(Vec texel) {
    return ZEST_V(subs_epu8)(texel, Splat(0x01000000));
}

// The bilinear sample of texels sampled on their own centres, where both fractions are 1: the
// first texel's coverage is 0xFFFE and the others' none, so its alpha weight is
// (0xFFFE * alpha) >> 16, which is alpha - 1 but 0 for 0 (a saturating byte subtraction), and
// each colour channel c * weight >> 8 (the high half of c times weight << 8).
inline Vec CentreSample(Vec texel) {
    const Vec weighed = CentreAlpha(texel);
    const Halves T = Widen(texel), W = SpreadAlphaHigh(weighed);
    const Vec colour = Narrow(ZEST_V(mulhi_epu16)(T.lo, W.lo), ZEST_V(mulhi_epu16)(T.hi, W.hi));
    return WithAlpha(colour, weighed);
}

// A step given texels in place of its samples, each sampled on its centre first.
template <class Inner>
struct CentreSampledStep {
    static Vec Run(Vec d, Vec texel, const BlitSpans::Args& args) {
        if constexpr (requires(Vec v, const Halves& h) { Inner::RunHalves(v, h, h, v); }) {
            // Untinted, the sample is blended from the 16-bit lanes it is made in.
            const Vec weighed = CentreAlpha(texel);
            const Halves W = SpreadAlphaHigh(weighed);
            return Inner::RunHalves(d, Inner::PremultiplyHalves(texel, W), W, AlphaOf(weighed));
        } else {
            return Inner::Run(d, CentreSample(texel), args);
        }
    }
    // The skip looks at the sample's alpha alone, so the colour is not weighed for it.
    static bool Skip(Vec texel) { return Inner::Skip(CentreAlpha(texel)); }
    static bool Copy(Vec) { return false; }
};

// Fewer pixels than a vector go through a vector's worth of scratch.
template <typename Step>
void RunShortSpan(uint32_t* dest, const uint32_t* src, int count, const BlitSpans::Args& args) {
    alignas(32) uint32_t d[kLanes] = {};
    alignas(32) uint32_t s[kLanes] = {};
    for (int k = 0; k < count; ++k) {
        d[k] = dest[k];
        s[k] = src[k];
    }
    Store(d, Step::Run(Load(d), Load(s), args));
    for (int k = 0; k < count; ++k) {
        dest[k] = d[k];
    }
}

// Whole vectors in place, stored where the destination is aligned to the vector (a store across
// two cache lines costs more). The pixels before the first aligned vector and after the last are
// done as one unaligned vector each, at the start and at the end of the span, from the pixels as
// they were before any store; they are stored last, and the lanes they share with the aligned
// vectors get the same values again.
template <typename Step>
void RunSpan(uint32_t* dest, const uint32_t* src, int count, const BlitSpans::Args& args) {
    if (count < kLanes) {
        if (count > 0) {
            RunShortSpan<Step>(dest, src, count, args);
        }
        return;
    }
    const int head =
        static_cast<int>((0 - reinterpret_cast<uintptr_t>(dest) / 4) & unsigned{kLanes - 1});
    const int tail = (count - head) % kLanes;
    const int last = count - kLanes;
    Vec first{}, final{};
    if (head != 0) {
        first = Step::Run(Load(dest), Load(src), args);
    }
    if (tail != 0) {
        final = Step::Run(Load(dest + last), Load(src + last), args);
    }
    int i = head;
    if constexpr (requires { &Step::RunTwo; }) {
        // Steps with a long chain per vector take two vectors at a time. Such steps never copy
        // a source and leave the destination as it was under a clear one, so only two clear
        // vectors together are skipped.
        for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
            const Vec s[2] = {Load(src + i), Load(src + i + kLanes)};
            if (AllClear(Or(s[0], s[1]))) {
                continue;
            }
            Vec d[2] = {Load(dest + i), Load(dest + i + kLanes)};
            Step::RunTwo(d, s, args);
            Store(dest + i, d[0]);
            Store(dest + i + kLanes, d[1]);
        }
    }
    for (; i + kLanes <= count; i += kLanes) {
        const Vec s = Load(src + i);
        if (Step::Skip(s)) {
            continue;
        }
        if (Step::Copy(s)) {
            Store(dest + i, s);
            continue;
        }
        Store(dest + i, Step::Run(Load(dest + i), s, args));
    }
    if (head != 0) {
        Store(dest, first);
    }
    if (tail != 0) {
        Store(dest + last, final);
    }
}

constexpr BlitSpans::Kernels kKernels = {
    RunSpan<OverOntoOpaqueStep>,
    RunSpan<OverStep>,
    RunSpan<OverTintedStep>,
    RunSpan<AddStep<false, false>>,
    RunSpan<AddStep<true, false>>,
    RunSpan<AddStep<false, true>>,
    RunSpan<AddStep<true, true>>,
    RunSpan<PremultipliedOverStep>,
    RunSpan<DisplayAddStep<false>>,
    RunSpan<DisplayAddStep<true>>,
    RunSpan<DisplayTintOpaqueStep>,
    RunSpan<DisplayTintBlendStep>,
    RunSpan<TriOverStep<false, true, false>>,
    RunSpan<TriOverStep<true, true, false>>,
    RunSpan<TriOverStep<false, false, false>>,
    RunSpan<TriOverStep<true, false, false>>,
    RunSpan<TriOverStep<false, true, true>>,
    RunSpan<TriOverStep<true, true, true>>,
    RunSpan<TriOverStep<false, false, true>>,
    RunSpan<TriOverStep<true, false, true>>,
    RunSpan<CentreSampledStep<TriOverStep<true, true, false>>>,
    RunSpan<CentreSampledStep<TriOverStep<true, false, false>>>,
    RunSpan<CentreSampledStep<TriOverStep<true, true, true>>>,
    RunSpan<CentreSampledStep<TriOverStep<true, false, true>>>,
    kPointSamples,
    kBilinearSamples,
    {kPointRowSpan<TriOverStep<false, true, false>>, kPointRowSpan<TriOverStep<false, true, true>>,
     kPointRowSpan<TriOverStep<false, false, false>>,
     kPointRowSpan<TriOverStep<false, false, true>>},
    {kBilinearRowSpan<TriOverStep<true, true, false>>,
     kBilinearRowSpan<TriOverStep<true, true, true>>,
     kBilinearRowSpan<TriOverStep<true, false, false>>,
     kBilinearRowSpan<TriOverStep<true, false, true>>},
    {kEnlargedBilinearRowSpan<TriOverStep<true, true, false>>,
     kEnlargedBilinearRowSpan<TriOverStep<true, true, true>>,
     kEnlargedBilinearRowSpan<TriOverStep<true, false, false>>,
     kEnlargedBilinearRowSpan<TriOverStep<true, false, true>>},
};

}  // namespace
