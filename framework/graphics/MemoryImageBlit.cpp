// Fills, lines and unscaled blits of the memory image.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/app/IntConversion.h"
#include "framework/graphics/BlitSpans.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PixelBlend.h"

namespace Zest {

using namespace PixelBlend;

namespace {

Rect Bounds(const Image& image) {
    return Rect(0, 0, image.GetWidth(), image.GetHeight());
}

// Cuts a blit of srcRect to (x, y) to the source image and to the target, moving the other
// side by the same amount. False when nothing is left.
bool ClipBlt(const Image& source, const Image& target, int& x, int& y, Rect& srcRect) {
    const Rect src = srcRect.Intersection(Bounds(source));
    if (IsEmpty(src)) {
        return false;
    }
    // The destination moves by however much clipping moved the source's corner: srcRect x = -5
    // drawn at x = 10 starts at source column 0 and destination column 15. The sum is taken in 64
    // bits so extreme positions cannot overflow.
    const long long destX = x + static_cast<long long>(src.mX) - srcRect.mX;
    const long long destY = y + static_cast<long long>(src.mY) - srcRect.mY;
    // Rejecting these cases first keeps destX and destY within int range for the casts below.
    if (destX <= -src.mWidth || destY <= -src.mHeight || destX >= target.GetWidth() ||
        destY >= target.GetHeight()) {
        return false;
    }
    const Rect dest =
        Rect(static_cast<int>(destX), static_cast<int>(destY), src.mWidth, src.mHeight)
            .Intersection(Bounds(target));
    if (IsEmpty(dest)) {
        return false;
    }
    // The source corner moves by whatever the target clip cut: destX = -3 clipped to 0 moves the
    // source 3 columns right.
    srcRect = Rect(src.mX + dest.mX - static_cast<int>(destX),
                   src.mY + dest.mY - static_cast<int>(destY), dest.mWidth, dest.mHeight);
    x = dest.mX;
    y = dest.mY;
    return true;
}

// Gives the rows of a source image's pixels, read through its palette when it has one.
class SourceRows {
public:
    // For a palette source, each Row call expands only the blit's columns into a scratch row;
    // otherwise rows point straight into the pixels, which GetArgbBits rebuilds if needed. mWidth
    // is the full image width, used as the row stride.
    SourceRows(MemoryImage& image, int x, int width) : mX(x), mWidth(image.GetWidth()) {
        if (image.mColorTable && image.mColorIndices) {
            mPalette = image.mColorTable.get();
            mIndices = image.mColorIndices.get();
            mRow.resize(static_cast<size_t>(width));
        } else {
            mBits = image.GetArgbBits();
        }
    }
    const uint32_t* Row(int y) {
        // The returned row starts at column mX of row y. On the palette path each call overwrites
        // the scratch row, so a row must be used before the next one is requested.
        const size_t start = static_cast<size_t>(y) * static_cast<size_t>(mWidth) + mX;
        if (mBits != nullptr) {
            return mBits + start;
        }
        for (size_t i = 0; i < mRow.size(); ++i) {
            mRow[i] = mPalette[mIndices[start + i]];
        }
        return mRow.data();
    }

private:
    int mX;
    int mWidth;
    const uint32_t* mBits = nullptr;
    const uint32_t* mPalette = nullptr;
    const uint8_t* mIndices = nullptr;
    std::vector<uint32_t> mRow;
};

// Runs `op` over every source pixel of the (already clipped) blit.
template <typename Op>
void BlendRows(uint32_t* target, int targetWidth, int x, int y, SourceRows& rows, const Rect& src,
               Op op) {
    // No bounds checks are needed because ClipBlt has already fitted both rectangles to their
    // images.
    for (int row = 0; row < src.mHeight; ++row) {
        const uint32_t* s = rows.Row(src.mY + row);
        uint32_t* d = target + static_cast<size_t>(y + row) * targetWidth + x;
        for (int i = 0; i < src.mWidth; ++i) {
            d[i] = op(d[i], s[i]);
        }
    }
}

// Runs a row kernel over every row of the (already clipped) blit.
void BlendSpans(uint32_t* target, int targetWidth, int x, int y, SourceRows& rows, const Rect& src,
                BlitSpans::Span span, const BlitSpans::Args& args) {
    for (int row = 0; row < src.mHeight; ++row) {
        span(target + static_cast<size_t>(y + row) * targetWidth + x, rows.Row(src.mY + row),
             src.mWidth, args);
    }
}

// The kernel arguments of a blit colour: its alpha and per-channel multipliers.
BlitSpans::Args SpanArgs(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
    BlitSpans::Args args;
    args.alpha = alpha;
    // Red goes to bits 32 and up, green to bit 16 and blue to bit 0: multipliers 2, 3 and 4 pack
    // to 0x0000000200030004.
    args.multipliers = uint64_t{red} << 32 | uint64_t{green} << 16 | blue;
    return args;
}

// The run-length path onto an opaque target: opaque runs are copied, transparent runs skipped
// and only translucent pixels blended.
void BlendRunsOpaque(uint32_t* target, int targetWidth, int x, int y, SourceRows& rows,
                     const uint8_t* runs, int sourceWidth, const Rect& src) {
    // Each run value counts the pixels from i that share s[i]'s alpha class, so testing the first
    // pixel settles the whole run. Because values count to the right, a blit that starts mid-run
    // still reads valid runs. min trims runs that cross the blit's right edge: a value of 10 with
    // 4 columns left gives 4. Runs use the full source width as stride, and blended pixels are
    // written opaque, like the target.
    for (int row = 0; row < src.mHeight; ++row) {
        const uint32_t* s = rows.Row(src.mY + row);
        const uint8_t* r = runs + static_cast<size_t>(src.mY + row) * sourceWidth + src.mX;
        uint32_t* d = target + static_cast<size_t>(y + row) * targetWidth + x;
        int i = 0;
        while (i < src.mWidth) {
            const int run = std::min<int>(r[i], src.mWidth - i);
            const uint32_t alpha = Alpha(s[i]);
            if (alpha == 255) {
                std::memcpy(d + i, s + i, static_cast<size_t>(run) * sizeof(uint32_t));
            } else if (alpha != 0) {
                for (int k = i; k < i + run; ++k) {
                    d[k] = 0xFF000000 | Mix(s[k], d[k], Alpha(s[k]));
                }
            }
            i += run;
        }
    }
}

// Pixel rules of the diagonal lines.
struct LineOpaque {
    uint32_t value;
    // Every pixel becomes the opaque colour, whatever was beneath.
    explicit LineOpaque(const Color& c)
        : value(0xFF000000 | Scale(c.mRed) << 16 | Scale(c.mGreen) << 8 | Scale(c.mBlue)) {}
    static uint32_t Scale(int c) { return (static_cast<uint32_t>(c) * 255 + 127) / 256; }
    uint32_t operator()(uint32_t) const { return value; }
};

struct LineTranslucent {
    uint32_t alpha;
    uint32_t parts[3];
    // Colour times alpha is worked out once, and each pixel then adds its own channel weighted by
    // 256 - alpha. Red 200 at alpha 128 gives a part of 100; a target red of 100 adds 50, giving
    // 150. The result is always opaque.
    explicit LineTranslucent(const Color& c) : alpha(static_cast<uint32_t>(c.mAlpha)) {
        const int channels[3] = {c.mRed, c.mGreen, c.mBlue};
        for (int i = 0; i < 3; ++i) {
            parts[i] = ((static_cast<uint32_t>(channels[i]) * alpha + 128) / 256 * 255 + 127) / 256;
        }
    }
    uint32_t operator()(uint32_t dest) const {
        uint32_t out = 0xFF000000;
        for (int i = 0; i < 3; ++i) {
            const int shift = 16 - 8 * i;
            out |= (parts[i] + (Channel(dest, shift) * (256 - alpha) + 127) / 256) << shift;
        }
        return out;
    }
};

struct LineAdditive {
    uint32_t r, g, b;
    // Each channel is scaled by alpha / 255 once, so red 200 at alpha 128 adds 100. The sum goes
    // through SaturatingAdd and the pixel is made opaque.
    explicit LineAdditive(const Color& c)
        : r(static_cast<uint32_t>(c.mRed * c.mAlpha / 255)),
          g(static_cast<uint32_t>(c.mGreen * c.mAlpha / 255)),
          b(static_cast<uint32_t>(c.mBlue * c.mAlpha / 255)) {}
    uint32_t operator()(uint32_t dest) const { return 0xFF000000 | SaturatingAdd(dest, r, g, b); }
};

// A Bresenham line along the major axis (y when the extents are equal), from the end with the
// smaller major coordinate; pixels outside the image are skipped.
template <typename Op>
void PlotLine(MemoryImage& image, double x1, double y1, double x2, double y2, Op op) {
    // The ends are truncated, then the coordinates are swapped so the loop walks the major axis,
    // and the ends are swapped so it walks upward. Tracing (0,0) to (4,2): major is 4, minor is 2,
    // error starts at 0, and the pixels are (0,0), (1,0), (2,1), (3,1), (4,2). Differences are
    // taken in 64 bits so ends at opposite int limits cannot overflow.
    int ax = TruncToInt(x1), ay = TruncToInt(y1), bx = TruncToInt(x2), by = TruncToInt(y2);
    const bool majorIsX =
        std::abs(static_cast<long long>(bx) - ax) > std::abs(static_cast<long long>(by) - ay);
    if (!majorIsX) {
        std::swap(ax, ay);
        std::swap(bx, by);
    }
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const long long major = static_cast<long long>(bx) - ax;
    const long long minor = std::abs(static_cast<long long>(by) - ay);
    const int minorStep = by >= ay ? 1 : -1;
    const int minorLow = std::min(ay, by), minorHigh = std::max(ay, by);
    uint32_t* bits = image.GetArgbBits();
    const int width = image.GetWidth(), height = image.GetHeight();
    long long error = 2 * minor - major;
    long long n = ay;
    for (long long m = ax; m <= bx; ++m) {
        // Stops if the minor coordinate ever leaves the span between the two ends.
        if (n < minorLow || n > minorHigh) {
            break;
        }
        const long long px = majorIsX ? m : n;
        const long long py = majorIsX ? n : m;
        // Pixels are clipped one by one, so a line partly off the image still draws its visible
        // part.
        if (px >= 0 && py >= 0 && px < width && py < height) {
            uint32_t& pixel = bits[static_cast<size_t>(py) * width + static_cast<size_t>(px)];
            pixel = op(pixel);
        }
        if (error < 1) {
            error += 2 * minor;
        } else {
            n += minorStep;
            error += 2 * (minor - major);
        }
    }
}

}  // namespace

// drawMode is ignored. For zero alpha or an empty area nothing is touched or recorded; an opaque
// colour overwrites, and any other colour blends through Over.
void MemoryImage::FillRect(const Rect& rect, const Color& color, int) {
    const Color c = Clamped(color);
    const Rect area = rect.Intersection(Bounds(*this));
    if (c.mAlpha == 0 || IsEmpty(area)) {
        return;
    }
    uint32_t* bits = GetArgbBits();
    const uint32_t packed = c.ToInt();
    const uint32_t alpha = static_cast<uint32_t>(c.mAlpha);
    for (int y = area.mY; y < area.mY + area.mHeight; ++y) {
        uint32_t* row = bits + static_cast<size_t>(y) * mWidth + area.mX;
        if (alpha == 255) {
            std::fill_n(row, area.mWidth, packed);
        } else {
            for (int x = 0; x < area.mWidth; ++x) {
                row[x] = Over(packed, row[x], alpha);
            }
        }
    }
    BitsChanged();
}

void MemoryImage::ClearRect(const Rect& rect) {
    // Sets transparent black whatever the target held.
    const Rect area = rect.Intersection(Bounds(*this));
    if (IsEmpty(area)) {
        return;
    }
    uint32_t* bits = GetArgbBits();
    for (int y = area.mY; y < area.mY + area.mHeight; ++y) {
        std::fill_n(bits + static_cast<size_t>(y) * mWidth + area.mX, area.mWidth, 0u);
    }
    BitsChanged();
}

void MemoryImage::DrawLine(double startX, double startY, double endX, double endY,
                           const Color& color, int drawMode) {
    // Horizontal and vertical lines go through FillRect, so they are clipped and blended there;
    // since FillRect ignores the mode, they are drawn as normal fills. Both ends are inclusive, so
    // x 2 to 5 gives width 4, and the length is taken in 64 bits and capped at INT_MAX.
    if (startY == endY) {
        const int left = TruncToInt(std::min(startX, endX));
        const int right = TruncToInt(std::max(startX, endX));
        FillRect(Rect(left, TruncToInt(startY),
                      static_cast<int>(std::min<long long>(static_cast<long long>(right) - left + 1,
                                                           2147483647)),
                      1),
                 color, drawMode);
        return;
    }
    if (startX == endX) {
        const int top = TruncToInt(std::min(startY, endY));
        const int bottom = TruncToInt(std::max(startY, endY));
        FillRect(Rect(TruncToInt(startX), top, 1,
                      static_cast<int>(std::min<long long>(static_cast<long long>(bottom) - top + 1,
                                                           2147483647))),
                 color, drawMode);
        return;
    }
    // Only normal and additive diagonals are drawn; any other mode returns without recording a
    // change.
    if (drawMode == kDrawModeNormal) {
        DrawLineNormal(startX, startY, endX, endY, color);
    } else if (drawMode == kDrawModeAdditive) {
        DrawLineAdditive(startX, startY, endX, endY, color);
    } else {
        return;
    }
    BitsChanged();
}

void MemoryImage::DrawLineNormal(double startX, double startY, double endX, double endY,
                                 const Color& color) {
    const Color c = Clamped(color);
    if (c.mAlpha == 255) {
        PlotLine(*this, startX, startY, endX, endY, LineOpaque(c));
    } else if (c.mAlpha != 0) {
        PlotLine(*this, startX, startY, endX, endY, LineTranslucent(c));
    }
}

void MemoryImage::DrawLineAdditive(double startX, double startY, double endX, double endY,
                                   const Color& color) {
    PlotLine(*this, startX, startY, endX, endY, LineAdditive(Clamped(color)));
}

void MemoryImage::DrawLineAA(double startX, double startY, double endX, double endY,
                             const Color& color, int drawMode) {
    // Nothing asks for smoothed lines; they are drawn as plain ones.
    DrawLine(startX, startY, endX, endY, color, drawMode);
}

void MemoryImage::Blt(Image* image, int x, int y, const Rect& srcRect, const Color& color,
                      int drawMode) {
    // Sources that are not memory images are ignored. The source is marked drawn before the mode
    // is checked, so it is marked even when the mode draws nothing.
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr) {
        return;
    }
    source->mDrawn = true;
    if (drawMode == kDrawModeNormal) {
        BltNormal(source, x, y, srcRect, color);
    } else if (drawMode == kDrawModeAdditive) {
        BltAdditive(source, x, y, srcRect, color);
    }
}

void MemoryImage::BltF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                       const Color& color, int drawMode) {
    // Nothing draws at fractional positions; the position is truncated and the blit clipped.
    const int destX = TruncToInt(x);
    const int destY = TruncToInt(y);
    // For example, x = 5.7 truncates to 5; with the clip starting at column 8, the blit starts
    // there and the source moves 3 columns right. Blt then clips to both images.
    const Rect dest = Rect(destX, destY, srcRect.mWidth, srcRect.mHeight).Intersection(clipRect);
    if (IsEmpty(dest)) {
        return;
    }
    Blt(image, dest.mX, dest.mY,
        Rect(srcRect.mX + dest.mX - destX, srcRect.mY + dest.mY - destY, dest.mWidth, dest.mHeight),
        color, drawMode);
}

void MemoryImage::BltNormal(MemoryImage* source, int x, int y, const Rect& srcRect,
                            const Color& color) {
    Rect src = srcRect;
    // ClipBlt rewrites x, y and src together, so everything after this works on the visible part
    // only.
    if (!ClipBlt(*source, *this, x, y, src)) {
        return;
    }
    const Color c = Clamped(color);
    uint32_t* bits = GetArgbBits();
    // When BlitSpans offers kernels, they handle every case: the tinted one for any colour other
    // than white, the opaque-target one when this image's flags show no transparency or alpha, and
    // the general one otherwise. The flags are not rechecked here, so they reflect the last
    // RecheckAlphaFlags. Without kernels, a white blit onto an opaque target takes the run-length
    // path.
    if (const BlitSpans::Kernels* kernels = BlitSpans::Active()) {
        SourceRows rows(*source, src.mX, src.mWidth);
        const NormalTinted tint(c);
        const BlitSpans::Args args =
            SpanArgs(tint.alpha, tint.redBlue >> 16, tint.green, tint.redBlue & 0xFF);
        const BlitSpans::Span span = c != Color::White          ? kernels->overTinted
                                     : !mHasTrans && !mHasAlpha ? kernels->overOntoOpaque
                                                                : kernels->over;
        BlendSpans(bits, mWidth, x, y, rows, src, span, args);
    } else if (c == Color::White) {
        if (!mHasTrans && !mHasAlpha) {
            const uint8_t* runs = source->GetRLAlphaData();
            SourceRows rows(*source, src.mX, src.mWidth);
            BlendRunsOpaque(bits, mWidth, x, y, rows, runs, source->GetWidth(), src);
        } else {
            SourceRows rows(*source, src.mX, src.mWidth);
            BlendRows(bits, mWidth, x, y, rows, src, NormalPlain());
        }
    } else {
        SourceRows rows(*source, src.mX, src.mWidth);
        BlendRows(bits, mWidth, x, y, rows, src, NormalTinted(c));
    }
    BitsChanged();
}

void MemoryImage::BltAdditive(MemoryImage* source, int x, int y, const Rect& srcRect,
                              const Color& color) {
    Rect src = srcRect;
    if (!ClipBlt(*source, *this, x, y, src)) {
        return;
    }
    const Color c = Clamped(color);
    // The source's flags are refreshed first, so the alpha variants are chosen only when its
    // current pixels include partial alpha. The kernel alpha is fixed at 255, and the colour's
    // tint reaches the kernel through the multipliers.
    source->RecheckAlphaFlags();
    const bool useAlpha = source->mHasAlpha;
    uint32_t* bits = GetArgbBits();
    SourceRows rows(*source, src.mX, src.mWidth);
    if (const BlitSpans::Kernels* kernels = BlitSpans::Active()) {
        const bool white = c == Color::White;
        const AdditiveTinted<true> tint(c);
        const BlitSpans::Span span =
            white ? (useAlpha ? kernels->addAlpha : kernels->add)
                  : (useAlpha ? kernels->addTintedAlpha : kernels->addTinted);
        BlendSpans(bits, mWidth, x, y, rows, src, span, SpanArgs(255, tint.r, tint.g, tint.b));
    } else if (c == Color::White) {
        if (useAlpha) {
            BlendRows(bits, mWidth, x, y, rows, src, AdditivePlain<true>());
        } else {
            BlendRows(bits, mWidth, x, y, rows, src, AdditivePlain<false>());
        }
    } else if (useAlpha) {
        BlendRows(bits, mWidth, x, y, rows, src, AdditiveTinted<true>(c));
    } else {
        BlendRows(bits, mWidth, x, y, rows, src, AdditiveTinted<false>(c));
    }
    BitsChanged();
}

}  // namespace Zest
