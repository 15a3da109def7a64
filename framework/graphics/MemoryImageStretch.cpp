// Stretched blits of the memory image: clipping of stretch rectangles, the nearest-pixel
// stretch and the filtered (area-averaging) stretch.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PixelBlend.h"

namespace Zest {

using namespace PixelBlend;

namespace {

// Reads one source pixel, through the palette when the image has one.
class SourcePixels {
public:
    explicit SourcePixels(MemoryImage& image) : mWidth(image.GetWidth()) {
        if (image.mColorTable && image.mColorIndices) {
            mPalette = image.mColorTable.get();
            mIndices = image.mColorIndices.get();
        } else {
            mBits = image.GetArgbBits();
        }
    }
    uint32_t At(int x, int y) const {
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(mWidth) + x;
        return mBits != nullptr ? mBits[i] : mPalette[mIndices[i]];
    }

private:
    int mWidth;
    const uint32_t* mBits = nullptr;
    const uint32_t* mPalette = nullptr;
    const uint8_t* mIndices = nullptr;
};

// Cuts the source rect of a stretch to the image and the destination by the same proportion,
// so that a destination larger than the picture never reads past its pixels.
bool ClipSourceToImage(const Image& image, Rect& srcRect, Rect& destRect) {
    if (IsEmpty(srcRect) || IsEmpty(destRect)) {
        return false;
    }
    const Rect src = srcRect.Intersection(Rect(0, 0, image.GetWidth(), image.GetHeight()));
    if (IsEmpty(src)) {
        return false;
    }
    if (src == srcRect) {
        return true;
    }
    const double fx = static_cast<double>(destRect.mWidth) / srcRect.mWidth;
    const double fy = static_cast<double>(destRect.mHeight) / srcRect.mHeight;
    const double left = destRect.mX + (src.mX - srcRect.mX) * fx;
    const double top = destRect.mY + (src.mY - srcRect.mY) * fy;
    const double right = destRect.mX + (static_cast<double>(src.mX) + src.mWidth - srcRect.mX) * fx;
    const double bottom =
        destRect.mY + (static_cast<double>(src.mY) + src.mHeight - srcRect.mY) * fy;
    const double limit = 2147483647.0;
    if (std::fabs(left) > limit || std::fabs(top) > limit || std::fabs(right) > limit ||
        std::fabs(bottom) > limit) {
        return false;
    }
    destRect = Rect(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)),
                    static_cast<int>(std::lround(right) - std::lround(left)),
                    static_cast<int>(std::lround(bottom) - std::lround(top)));
    srcRect = src;
    return !IsEmpty(destRect);
}

template <bool kMirror>
bool ClipStretch(const Rect& s, const Rect& clip, const Rect& d, FRect& outSrc, Rect& outDest) {
    outDest = d.Intersection(clip);
    if (IsEmpty(d) || IsEmpty(outDest)) {
        outSrc = FRect();
        return false;
    }
    const double fx = static_cast<double>(s.mWidth) / d.mWidth;
    const double fy = static_cast<double>(s.mHeight) / d.mHeight;
    const double cutLeft = kMirror
                               ? static_cast<double>(d.mX) + d.mWidth - outDest.mX - outDest.mWidth
                               : static_cast<double>(outDest.mX) - d.mX;
    outSrc = FRect(s.mX + fx * cutLeft, s.mY + fy * (static_cast<double>(outDest.mY) - d.mY),
                   s.mWidth + fx * (static_cast<double>(outDest.mWidth) - d.mWidth),
                   s.mHeight + fy * (static_cast<double>(outDest.mHeight) - d.mHeight));
    return !IsEmpty(outSrc);
}

// One weighted contribution of a source sample to a destination sample.
struct Contribution {
    int dest;
    int src;
    uint32_t weight;
};

// The weights of one axis of the filtered stretch: `srcLength` samples resampled to
// `destLength`. `offset` and `span` place the wanted part (in source samples) within the
// source; weights are in units of 1 / `unit`. Upscaling interpolates between the two nearest
// samples; downscaling spreads each source sample over the destination samples it overlaps.
struct Resampler {
    int srcLength;
    int destLength;
    double offset;
    double span;
    uint32_t unit;

    // Calls add(destIndex, srcIndex, weight) for every contribution.
    template <typename Add>
    void Run(Add add) const {
        if (destLength > srcLength) {
            const double step = destLength > 1 ? std::max(span - 1, 0.0) / (destLength - 1) : span;
            for (int k = 0; k < destLength; ++k) {
                const double pos = std::clamp(offset + k * step, 0.0, srcLength - 1.0);
                const int i = static_cast<int>(pos);
                // The two weights always sum to the full weight.
                const uint32_t right = static_cast<uint32_t>((pos - i) * unit);
                add(k, i, unit - right);
                add(k, std::min(i + 1, srcLength - 1), right);
            }
            return;
        }
        const double scale = destLength / span;
        for (int i = 0; i < srcLength; ++i) {
            const double lo = (std::max<double>(i, offset) - offset) * scale;
            const double hi = (std::min<double>(i + 1, offset + span) - offset) * scale;
            if (hi <= lo) {
                continue;
            }
            const int first = std::clamp(static_cast<int>(lo), 0, destLength - 1);
            const double split = first + 1.0;
            if (hi <= split || first == destLength - 1) {
                add(first, i, static_cast<uint32_t>((std::min(hi, split) - lo) * unit));
            } else {
                add(first, i, static_cast<uint32_t>((split - lo) * unit));
                add(first + 1, i, static_cast<uint32_t>((hi - split) * unit));
            }
        }
    }
};

}  // namespace

bool MemoryImage::ClipStretchRect(const Rect& srcRect, const Rect& clipRect, const Rect& destRect,
                                  FRect& outSrcRect, Rect& outDestRect) {
    return ClipStretch<false>(srcRect, clipRect, destRect, outSrcRect, outDestRect);
}

bool MemoryImage::ClipStretchRectMirror(const Rect& srcRect, const Rect& clipRect,
                                        const Rect& destRect, FRect& outSrcRect,
                                        Rect& outDestRect) {
    return ClipStretch<true>(srcRect, clipRect, destRect, outSrcRect, outDestRect);
}

void MemoryImage::StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect,
                             const Rect& clipRect, const Color& color, int drawMode,
                             bool fastStretch) {
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr) {
        return;
    }
    source->mDrawn = true;
    Rect src = srcRect;
    Rect dest = destRect;
    if (!ClipSourceToImage(*source, src, dest)) {
        return;
    }
    FRect clippedSrc;
    Rect clippedDest;
    const Rect clip = clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
    if (!ClipStretchRect(src, clip, dest, clippedSrc, clippedDest)) {
        return;
    }
    if (fastStretch) {
        StretchBltFast(source, clippedDest, clippedSrc, color, drawMode);
    } else {
        StretchBltSmooth(source, clippedDest, clippedSrc, color, drawMode);
    }
}

void MemoryImage::StretchBltFast(Image* image, const Rect& destRect, const FRect& srcRect,
                                 const Color& color, int) {
    auto* source = dynamic_cast<MemoryImage*>(image);
    const Rect dest = destRect.Intersection(Rect(0, 0, mWidth, mHeight));
    if (source == nullptr || Clamped(color) != Color::White || IsEmpty(dest) ||
        !(srcRect.mWidth > 0) || !(srcRect.mHeight > 0) ||
        IsEmpty(Rect(0, 0, source->GetWidth(), source->GetHeight()))) {
        return;
    }
    const double fx = srcRect.mWidth / destRect.mWidth;
    const double fy = srcRect.mHeight / destRect.mHeight;
    const double startX = srcRect.mX + fx * (dest.mX - destRect.mX);
    const double startY = srcRect.mY + fy * (dest.mY - destRect.mY);
    const int lastX = source->GetWidth() - 1;
    const int lastY = source->GetHeight() - 1;
    const SourcePixels pixels(*source);
    uint32_t* bits = GetArgbBits();
    for (int i = 0; i < dest.mHeight; ++i) {
        const int sy = std::clamp(static_cast<int>(startY + i * fy), 0, lastY);
        uint32_t* row = bits + static_cast<size_t>(dest.mY + i) * mWidth + dest.mX;
        for (int j = 0; j < dest.mWidth; ++j) {
            const int sx = std::clamp(static_cast<int>(startX + j * fx), 0, lastX);
            row[j] = NormalPlain()(row[j], pixels.At(sx, sy));
        }
    }
    BitsChanged();
}

void MemoryImage::StretchBltSmooth(Image* image, const Rect& destRect, const FRect& srcRect,
                                   const Color&, int) {
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr || IsEmpty(destRect) || !(srcRect.mWidth > 0) || !(srcRect.mHeight > 0)) {
        return;
    }
    // The source area: the source rect widened to whole pixels and cut to the image.
    const double limit = 1e9;
    if (std::fabs(srcRect.mX) > limit || std::fabs(srcRect.mY) > limit || srcRect.mWidth > limit ||
        srcRect.mHeight > limit) {
        return;
    }
    const Rect wanted(
        static_cast<int>(std::floor(srcRect.mX)), static_cast<int>(std::floor(srcRect.mY)),
        static_cast<int>(std::ceil(srcRect.mX + srcRect.mWidth) - std::floor(srcRect.mX)),
        static_cast<int>(std::ceil(srcRect.mY + srcRect.mHeight) - std::floor(srcRect.mY)));
    const Rect area = wanted.Intersection(Rect(0, 0, source->GetWidth(), source->GetHeight()));
    if (IsEmpty(area)) {
        return;
    }
    const int destWidth = destRect.mWidth;
    const int destHeight = destRect.mHeight;
    // Callers pass destinations already clipped to a target; a larger one is refused rather
    // than given accumulators of any size.
    if (destWidth > kMaxImageSide || destHeight > kMaxImageSide) {
        return;
    }
    const SourcePixels pixels(*source);

    const Rect visible = destRect.Intersection(Rect(0, 0, mWidth, mHeight));
    if (IsEmpty(visible)) {
        return;
    }

    // The weights of both passes, computed once: horizontal in units of 1/257, vertical in
    // units of 1/256. Both lists come in order of the destination index.
    std::vector<Contribution> across;
    Resampler{area.mWidth, destWidth, srcRect.mX - area.mX, srcRect.mWidth, 257}.Run(
        [&](int k, int i, uint32_t w) {
            across.push_back({k, i, w});
        });
    std::vector<Contribution> down;
    Resampler{area.mHeight, destHeight, srcRect.mY - area.mY, srcRect.mHeight, 256}.Run(
        [&](int k, int i, uint32_t w) {
            down.push_back({k, i, w});
        });

    // Horizontal pass, row by row as the vertical pass asks for them. Source rows are asked
    // for in rising order, at most two at a time, so two cached rows suffice.
    const size_t rowSize = static_cast<size_t>(destWidth) * 4;
    std::vector<uint32_t> rowCache(rowSize * 2);
    int cachedRow[2] = {-1, -1};
    auto horizontalRow = [&](int i) -> const uint32_t* {
        const int slot = i & 1;
        uint32_t* out = rowCache.data() + rowSize * static_cast<size_t>(slot);
        if (cachedRow[slot] != i) {
            std::fill_n(out, rowSize, 0u);
            for (const Contribution& c : across) {
                const uint32_t p = pixels.At(area.mX + c.src, area.mY + i);
                uint32_t* acc = out + static_cast<size_t>(c.dest) * 4;
                acc[0] += (p & 0xFF) * c.weight;
                acc[1] += ((p >> 8) & 0xFF) * c.weight;
                acc[2] += ((p >> 16) & 0xFF) * c.weight;
                acc[3] += (p >> 24) * c.weight;
            }
            cachedRow[slot] = i;
        }
        return out;
    };

    // Vertical pass into one destination row at a time, then combined with the target by the
    // filtered alpha.
    uint32_t* bits = GetArgbBits();
    std::vector<uint32_t> acc(rowSize);
    auto emitRow = [&](int k) {
        const int y = destRect.mY + k;
        if (y < visible.mY || y >= visible.mY + visible.mHeight) {
            return;
        }
        const uint32_t* a4 = acc.data() + static_cast<size_t>(visible.mX - destRect.mX) * 4;
        uint32_t* row = bits + static_cast<size_t>(y) * mWidth + visible.mX;
        for (int x = 0; x < visible.mWidth; ++x, a4 += 4) {
            const uint32_t a = std::min<uint32_t>(a4[3] >> 16, 255);
            if (a == 0) {
                continue;
            }
            const uint32_t d = row[x];
            uint32_t out = (Alpha(d) + (255 - Alpha(d)) * a / 255) << 24;
            for (int c = 0; c < 3; ++c) {
                const uint32_t sc = std::min<uint32_t>(a4[c] >> 16, 255);
                const uint32_t dc = (d >> (8 * c)) & 0xFF;
                out |= (sc * a / 256 + dc * (256 - a) / 256) << (8 * c);
            }
            row[x] = out;
        }
    };
    int current = down.empty() ? -1 : down.front().dest;
    for (const Contribution& c : down) {
        if (c.dest != current) {
            emitRow(current);
            std::fill(acc.begin(), acc.end(), 0u);
            current = c.dest;
        }
        const uint32_t* h = horizontalRow(c.src);
        for (size_t j = 0; j < rowSize; ++j) {
            acc[j] += h[j] * c.weight;
        }
    }
    if (current >= 0) {
        emitRow(current);
    }
    BitsChanged();
}

}  // namespace Zest
