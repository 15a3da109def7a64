// The scan conversion every span filler shares: sorts the three vertices, sets up the edges and
// the interpolants in 16.16 fixed point and visits the pixels row by row, top and left edges
// inside, bottom and right edges outside. The pixel work comes from the stage policy.
#pragma once

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

#include "framework/swtri/TriFixed.h"
#include "framework/swtri/TriPixelStages.h"
#include "framework/swtri/TriRasterizer.h"
#include "framework/swtri/TriSamplers.h"

namespace Zest {

// Calls f(slot) for every slot in the mask; the mask is known at compile time, so the loops
// over the interpolants unroll to the slots a filler really uses.
template <unsigned kMask, class F>
inline void TriForEachSlot(F&& f) {
    [&]<unsigned... kSlot>(std::integer_sequence<unsigned, kSlot...>) {
        ((kMask >> kSlot & 1u ? f(kSlot) : void()), ...);
    }
    (std::make_integer_sequence<unsigned, kTriSlotCount>{});
}

template <class Stage>
class TriWalk {
public:
    using Pixel = typename Stage::Format::Pixel;

    // The span filler itself (a TriVariantFn).
    static void Draw(const TriScanVertex* v, void* bits, int pitch, const TriTexture& texture,
                     const TriColor& color, const Rect& clip) {
        TriWalk walk(bits, pitch, texture, color, clip);
        if (walk.mClipRight <= walk.mClipLeft || walk.mClipBottom <= walk.mClipTop) {
            return;
        }
        walk.Run(v);
    }

private:
    static constexpr unsigned kSlots = Stage::kSlots;

    // Position and interpolants on the long edge at the current row.
    struct LongEdge {
        int32_t x;
        int32_t slope;
        TriSlotValues values;
        TriSlotValues slopes;
    };

    TriWalk(void* bits, int pitch, const TriTexture& texture, const TriColor& color,
            const Rect& clip)
        : mBits(static_cast<Pixel*>(bits)),
          mPixelPitch(static_cast<uint32_t>(pitch) >> (sizeof(Pixel) == 4 ? 2 : 1)),
          mTexture(texture),
          mColor(color),
          mClipLeft(clip.mX),
          mClipRight(int64_t{clip.mX} + clip.mWidth),
          mClipTop(clip.mY),
          mClipBottom(int64_t{clip.mY} + clip.mHeight) {}

    void Run(const TriScanVertex* v) {
        using namespace TriFixed;
        // Copies: the records handed in stay unchanged for the next triangles of a fan.
        TriScanVertex top = v[0];
        TriScanVertex mid = v[1];
        TriScanVertex bottom = v[2];
        SortByY(top, mid);
        SortByY(mid, bottom);
        SortByY(top, mid);
        if constexpr (Stage::kScalesVerticesByTint) {
            ScaleByTint(top);
            ScaleByTint(mid);
            ScaleByTint(bottom);
        }

        const int32_t rowTop = FirstWhole(top.y);
        const int32_t rowMid = FirstWhole(mid.y);
        const int32_t rowBottom = FirstWhole(bottom.y);
        if (rowTop == rowBottom) {
            return;
        }

        LongEdge edge{};
        const int64_t longRecip = Recip(Sub(bottom.y, top.y));
        edge.slope = MulRecip(Sub(bottom.x, top.x), longRecip);
        TriForEachSlot<kSlots>([&](unsigned s) {
            edge.slopes[s] =
                MulRecip(Sub(bottom.*kTriSlotField[s], top.*kTriSlotField[s]), longRecip);
        });

        const int32_t midHeight = Sub(mid.y, top.y);
        const int32_t longAtMid = Add(MulShift(edge.slope, midHeight, 16), top.x);
        if (longAtMid == mid.x) {
            return;
        }

        const int32_t prestep =
            Sub(static_cast<int32_t>(static_cast<uint32_t>(rowTop) << 16), top.y);
        edge.x = Add(MulShift(edge.slope, prestep, 16), top.x);
        TriForEachSlot<kSlots>([&](unsigned s) {
            edge.values[s] = Add(MulShift(edge.slopes[s], prestep, 16), top.*kTriSlotField[s]);
        });

        // Per-pixel gradients from the triangle's width at the middle vertex; the long edge's
        // value there enters the difference at full 64-bit width.
        const int64_t widthRecip = Recip(Sub(mid.x, longAtMid));
        TriForEachSlot<kSlots>([&](unsigned s) {
            const int64_t across = int64_t{mid.*kTriSlotField[s]} -
                                   MulShift64(edge.slopes[s], midHeight, 16) -
                                   int64_t{top.*kTriSlotField[s]};
            mGradients[s] = MulRecip(across, widthRecip);
        });
        mLongIsLeft = longAtMid < mid.x;

        if (rowMid != rowTop) {
            const int32_t slope = MulRecip(Sub(mid.x, top.x), Recip(midHeight));
            const int32_t x = Add(MulShift(slope, prestep, 16), top.x);
            WalkHalf(edge, rowTop, rowMid, x, slope);
        }
        if (rowBottom != rowMid) {
            const int32_t slope = MulRecip(Sub(bottom.x, mid.x), Recip(Sub(bottom.y, mid.y)));
            const int32_t midPrestep =
                Sub(static_cast<int32_t>(static_cast<uint32_t>(rowMid) << 16), mid.y);
            const int32_t x = Add(MulShift(slope, midPrestep, 16), mid.x);
            WalkHalf(edge, rowMid, rowBottom, x, slope);
        }
    }

    // Equal y keeps the order given.
    static void SortByY(TriScanVertex& first, TriScanVertex& second) {
        if (first.y > second.y) {
            std::swap(first, second);
        }
    }

    // (channel x tint channel) >> 8 as an unsigned product: 255 x 65536 x 255 fits in 32
    // unsigned bits, and the fraction of the result is kept.
    void ScaleByTint(TriScanVertex& vertex) const {
        const auto scale = [](int32_t& value, int tint) {
            value = static_cast<int32_t>(
                (static_cast<uint32_t>(value) * static_cast<uint32_t>(tint)) >> 8);
        };
        scale(vertex.a, mColor.alpha);
        scale(vertex.r, mColor.red);
        scale(vertex.g, mColor.green);
        scale(vertex.b, mColor.blue);
    }

    // Steps both edges over `rows` rows at once; the same as adding the slopes row by row.
    static void Advance(LongEdge& edge, int32_t& shortX, int32_t shortSlope, int64_t rows) {
        edge.x = TriFixed::AddTimes(edge.x, edge.slope, rows);
        TriForEachSlot<kSlots>([&](unsigned s) {
            edge.values[s] = TriFixed::AddTimes(edge.values[s], edge.slopes[s], rows);
        });
        shortX = TriFixed::AddTimes(shortX, shortSlope, rows);
    }

    // Rows [rowBegin, rowEnd) between the long edge and one short edge. Rows outside the clip
    // rectangle are stepped over, not drawn, so the long edge arrives at the next half exactly
    // where row-by-row stepping would have taken it.
    void WalkHalf(LongEdge& edge, int32_t rowBegin, int32_t rowEnd, int32_t shortX,
                  int32_t shortSlope) {
        int64_t row = rowBegin;
        const int64_t skipped = std::min<int64_t>(rowEnd, mClipTop) - row;
        if (skipped > 0) {
            Advance(edge, shortX, shortSlope, skipped);
            row += skipped;
        }
        const int64_t stop = std::min<int64_t>(rowEnd, mClipBottom);
        for (; row < stop; ++row) {
            DrawRow(edge, row, shortX);
            Advance(edge, shortX, shortSlope, 1);
        }
        if (row < rowEnd) {
            Advance(edge, shortX, shortSlope, rowEnd - row);
        }
    }

    void DrawRow(const LongEdge& edge, int64_t row, int32_t shortX) {
        using namespace TriFixed;
        const int32_t left = mLongIsLeft ? edge.x : shortX;
        const int32_t right = mLongIsLeft ? shortX : edge.x;
        const int32_t first = Ceil(left);
        const int32_t count = Sub(Ceil(right), first) >> 16;
        if (count <= 0) {
            return;
        }
        // Pre-step from the long edge onto the first pixel centre.
        const int32_t distance = Sub(first, edge.x);
        TriSlotValues values{};
        TriForEachSlot<kSlots>([&](unsigned s) {
            values[s] = Add(edge.values[s], MulShift(mGradients[s], distance, 16));
        });

        // An edge whose slope did not fit in 32 bits can end a span outside the triangle; the
        // span is cut to the clip rectangle, its values stepped as if drawn up to there.
        int64_t column = first >> 16;
        const int64_t end = std::min<int64_t>(column + count, mClipRight);
        if (column < mClipLeft) {
            const int64_t skipped = mClipLeft - column;
            TriForEachSlot<kSlots>(
                [&](unsigned s) { values[s] = AddTimes(values[s], mGradients[s], skipped); });
            column = mClipLeft;
        }
        Pixel* pixels = mBits + row * static_cast<int64_t>(mPixelPitch);
        if constexpr (kCopiesRows) {
            if (mGradients[kTriSlotV] == 0 && mGradients[kTriSlotU] == 0x10000 &&
                BlitSpans::Active() != nullptr && CopyRow(pixels, column, end, values)) {
                return;
            }
        }
        if constexpr (TriSpanKernel<Stage>::kHas) {
            if (const BlitSpans::Kernels* kernels = BlitSpans::Active()) {
                DrawSpan(pixels, column, end, values, *kernels);
                return;
            }
        }
        for (; column < end; ++column) {
            Stage::Shade(pixels[column], values, mTexture, mColor);
            TriForEachSlot<kSlots>([&](unsigned s) { values[s] = Add(values[s], mGradients[s]); });
        }
    }

    // The opaque point-sampled fillers of the 32-bit formats, whose pixel is the texel with its
    // alpha set.
    static constexpr bool kCopiesRows =
        std::is_same_v<Stage, TriOpaqueStage<TriFormatArgb8888, TriPointSampler>> ||
        std::is_same_v<Stage, TriOpaqueStage<TriFormatRgb888, TriPointSampler>>;

    // A span along one texture row at the texture's own scale (dv 0, du exactly 1.0) reads
    // consecutive texels. Where no texel column wraps and every index lies inside the texture,
    // they are copied with their alpha set, which the compiler vectorises; false leaves the span
    // to the pixel loop.
    bool CopyRow(Pixel* pixels, int64_t column, int64_t end, const TriSlotValues& values) const {
        const int64_t count = end - column;
        const std::optional<uint32_t> first =
            PointRunStart(values[kTriSlotU], values[kTriSlotV], 0x10000, count);
        if (count <= 0 || !first) {
            return false;
        }
        const uint32_t* texels = mTexture.bits + *first;
        Pixel* out = pixels + column;
        for (int64_t i = 0; i < count; ++i) {
            out[i] = Stage::Format::Opaque(texels[i]);
        }
        return true;
    }

    // The texel index of the first of count point samples from (u, v) on along one texture row,
    // u stepping du (about 1.0) per pixel, the column moving on by one per pixel: as the point
    // sampler forms it, in 32 bits. Nothing where a texel column would wrap at 2^16 or an index
    // pass the texel count.
    std::optional<uint32_t> PointRunStart(int32_t u, int32_t v, int32_t du, int64_t count) const {
        const uint32_t first = (static_cast<uint32_t>(v) >> 16) *
                                   static_cast<uint32_t>(mTexture.width) +
                               (static_cast<uint32_t>(u) >> 16);
        if (static_cast<uint64_t>(static_cast<uint32_t>(u)) + uint64_t(count - 1) * du >
                UINT32_MAX ||
            first + uint64_t(count) > mTexture.texelCount) {
            return std::nullopt;
        }
        return first;
    }

    // The span in batches: the samples first, at the coordinates the pixel loop would step to,
    // then the kernel over the batch and the destination.
    void DrawSpan(Pixel* pixels, int64_t column, int64_t end, TriSlotValues& values,
                  const BlitSpans::Kernels& kernels) {
        using Kernel = TriSpanKernel<Stage>;
        static_assert(kSlots == kTriSlotsTexture, "only the texture coordinates are stepped");
        constexpr int kBatch = 64;
        uint32_t samples[kBatch];
        const BlitSpans::Span span = Kernel::Get(kernels);
        const BlitSpans::Sampler sampler = Kernel::GetSampler(kernels);
        const BlitSpans::Args args = Kernel::MakeArgs(mColor);
        const int32_t du = mGradients[kTriSlotU], dv = mGradients[kTriSlotV];
        if constexpr (!Kernel::kOpaqueSamples) {
            if (dv == 0 && du >= 0x10000 - kRunSlack && du <= 0x10000 + kRunSlack) {
                DrawRuns(pixels, column, end, values, kernels);
            } else if (dv == 0 && du > 0 && du < 0x10000) {
                DrawEnlargedRow(pixels, column, end, values, kernels);
            }
        }
        while (column < end) {
            const int count = static_cast<int>(std::min<int64_t>(kBatch, end - column));
            const int32_t u = values[kTriSlotU], v = values[kTriSlotV];
            // Whatever the SIMD sampler leaves (or all, without one) is sampled here.
            uint64_t left = ~uint64_t{0} >> (64 - count);
            if (sampler != nullptr) {
                const BlitSpans::SampleArgs where{u,
                                                  v,
                                                  du,
                                                  dv,
                                                  mTexture.bits,
                                                  static_cast<uint32_t>(mTexture.width),
                                                  mTexture.texelCount};
                left = sampler(samples, count, where);
            }
            for (; left != 0; left &= left - 1) {
                const int i = std::countr_zero(left);
                samples[i] = Kernel::Sample(mTexture, TriFixed::AddTimes(u, du, i),
                                            TriFixed::AddTimes(v, dv, i));
            }
            if constexpr (Kernel::kOpaqueSamples) {
                for (int i = 0; i < count; ++i) {
                    samples[i] |= 0xFF000000u;
                }
            }
            values[kTriSlotU] = TriFixed::AddTimes(u, du, count);
            values[kTriSlotV] = TriFixed::AddTimes(v, dv, count);
            span(pixels + column, samples, count, args);
            column += count;
        }
    }

    // A span along one texture row at about the texture's own scale (dv 0, du within
    // kRunSlack of 1.0) is drawn in runs over which the texel column moves on by exactly one per
    // pixel: a nearest run blends straight from the texture row, a filtered one is sampled with
    // loads in place of gathers. Each run is taken only where no step wraps and every texel it
    // reads lies inside the texture; the first that is not is left, with the rest of the span,
    // to the batches, column and values moved on to it.
    static constexpr int32_t kRunSlack = 64;

    // Pixels from a texel coordinate with the fraction `fraction` before the column no longer
    // moves on by one per step of du.
    static int64_t RunLength(uint32_t fraction, int32_t du) {
        const int32_t excess = du - 0x10000;
        if (excess < 0) {
            return fraction / static_cast<uint32_t>(-excess) + 1;
        }
        if (excess > 0) {
            return (0xFFFFu - fraction) / static_cast<uint32_t>(excess) + 1;
        }
        return INT64_MAX;
    }

    void DrawRuns(Pixel* pixels, int64_t& column, int64_t end, TriSlotValues& values,
                  const BlitSpans::Kernels& kernels) {
        using Kernel = TriSpanKernel<Stage>;
        const uint32_t width = static_cast<uint32_t>(mTexture.width);
        const int32_t du = mGradients[kTriSlotU];
        const BlitSpans::Span span = Kernel::Get(kernels);
        const BlitSpans::Args args = Kernel::MakeArgs(mColor);
        while (column < end) {
            const int32_t u = values[kTriSlotU], v = values[kTriSlotV];
            if constexpr (!Kernel::kFiltered) {
                const int64_t count =
                    std::min(end - column, RunLength(static_cast<uint32_t>(u) & 0xFFFF, du));
                const std::optional<uint32_t> first = PointRunStart(u, v, du, count);
                if (!first) {
                    return;
                }
                span(pixels + column, mTexture.bits + *first, static_cast<int>(count), args);
                values[kTriSlotU] = TriFixed::AddTimes(u, du, count);
                column += count;
            } else {
                const int32_t us = TriFixed::Sub(u, 0x8000);
                const int32_t vs = TriFixed::Sub(v, 0x8000);
                const int64_t count =
                    std::min(end - column, RunLength(static_cast<uint32_t>(us) & 0xFFFF, du));
                const uint32_t first =
                    static_cast<uint32_t>(vs >> 16) * width + static_cast<uint32_t>(us >> 16);
                // The shifted coordinate must not pass the largest 16.16 value.
                if (int64_t{us} + (count - 1) * du > INT32_MAX) {
                    return;
                }
                // Every sample on its texel's centre: only that texel has weight, so only it
                // has to lie inside the texture, and the kernel samples as it blends.
                if (du == 0x10000 && ((us | vs) & 0xFFFE) == 0) {
                    if (first + uint64_t(count) > mTexture.texelCount) {
                        return;
                    }
                    Kernel::GetCentre(kernels)(pixels + column, mTexture.bits + first,
                                               static_cast<int>(count), args);
                    values[kTriSlotU] = TriFixed::AddTimes(u, du, count);
                    column += count;
                    continue;
                }
                const BlitSpans::RowSpan rowSpan = Kernel::GetRow(kernels);
                if (rowSpan == nullptr) {
                    return;
                }
                // The last sample's lower right texel must lie inside the texture.
                if (uint64_t{first} + uint64_t(count) + width >= mTexture.texelCount) {
                    return;
                }
                const BlitSpans::SampleArgs where{
                    u, v, du, 0, mTexture.bits + first, width, mTexture.texelCount - first};
                rowSpan(pixels + column, static_cast<int>(count), where, args);
                values[kTriSlotU] = TriFixed::AddTimes(u, du, count);
                column += count;
            }
        }
    }

    // A span along one texture row enlarged (dv 0, du below 1.0): where the coordinate does not
    // wrap and every texel lies inside the texture, the samples are made from the row with loads
    // in place of gathers, and blended as they are made; otherwise the batches serve.
    void DrawEnlargedRow(Pixel* pixels, int64_t& column, int64_t end, const TriSlotValues& values,
                         const BlitSpans::Kernels& kernels) {
        using Kernel = TriSpanKernel<Stage>;
        const BlitSpans::RowSpan rowSpan = Kernel::GetEnlargedRow(kernels);
        const int64_t count = end - column;
        if (rowSpan == nullptr || count <= 0) {
            return;
        }
        const int32_t du = mGradients[kTriSlotU];
        const int32_t u = values[kTriSlotU], v = values[kTriSlotV];
        const int64_t width = mTexture.width;
        int64_t first, last;
        if constexpr (!Kernel::kFiltered) {
            // The texel under each point, in one texture row.
            const uint64_t lastU = static_cast<uint32_t>(u) + uint64_t(count - 1) * du;
            if (lastU > UINT32_MAX) {
                return;
            }
            const int64_t row = (static_cast<uint32_t>(v) >> 16) * width;
            first = row + (static_cast<uint32_t>(u) >> 16);
            last = row + static_cast<int64_t>(lastU >> 16);
        } else {
            // The upper left of the four texels around each point, shifted by half a texel; the
            // lower right one of the last must lie inside too.
            const int32_t us = TriFixed::Sub(u, 0x8000), vs = TriFixed::Sub(v, 0x8000);
            const int64_t lastU = int64_t{us} + (count - 1) * du;
            if (lastU > INT32_MAX) {
                return;
            }
            const int64_t row = int64_t{vs >> 16} * width;
            first = row + (us >> 16);
            last = row + (lastU >> 16) + width + 1;
        }
        if (first < 0 || last >= int64_t{mTexture.texelCount}) {
            return;
        }
        const auto firstIndex = static_cast<uint32_t>(first);
        const BlitSpans::SampleArgs where{u,
                                          v,
                                          du,
                                          0,
                                          mTexture.bits + firstIndex,
                                          static_cast<uint32_t>(width),
                                          mTexture.texelCount - firstIndex};
        rowSpan(pixels + column, static_cast<int>(count), where, Kernel::MakeArgs(mColor));
        column = end;
    }

    Pixel* mBits;
    uint32_t mPixelPitch;
    const TriTexture& mTexture;
    const TriColor& mColor;
    int64_t mClipLeft;
    int64_t mClipRight;
    int64_t mClipTop;
    int64_t mClipBottom;
    TriSlotValues mGradients{};
    bool mLongIsLeft = false;
};

}  // namespace Zest
