// The drawing operations of the display image: each picks the 3D layer, the software routines
// or the direct loops on the locked surface.
#include <algorithm>
#include <cmath>

#include "framework/display/DDImage.h"

namespace Zest {

namespace {

// Truncates toward zero, holding far-off values to a range ints can carry.
int Trunc(double value) {
    if (!(value == value)) {
        return 0;
    }
    return int(std::clamp(value, -1073741824.0, 1073741824.0));
}

bool IsDirectMode(int drawMode) {
    return drawMode == kDrawModeNormal || drawMode == kDrawModeAdditive;
}

// The rasterizer's code for the surface's layout; 0 for a layout it has no loop for.
int RasterizerFormat(const SurfaceBits& t) {
    if (t.bitCount == 32) {
        return 0x888;
    }
    if (t.mask[0] == 0xF800 && t.mask[1] == 0x7E0 && t.mask[2] == 0x1F) {
        return 0x565;
    }
    if (t.mask[0] == 0x7C00 && t.mask[1] == 0x3E0 && t.mask[2] == 0x1F) {
        return 0x555;
    }
    return 0;
}

// Turns a position and size into left, top, right and bottom edges, e.g. (10, 20, 30, 40) becomes
// {10, 20, 40, 60}.
Plat::DDRect Edges(int x, int y, int width, int height) {
    return {x, y, x + width, y + height};
}

}  // namespace

// The software routines of MemoryImage are chosen in three cases: when there is no display, when
// the image is transparent, or when the display runs in 3D.
bool DDImage::UsesSoftwarePath() const {
    return mDisplay == nullptr || IsTransparent() || mDisplay->Is3D();
}

// Reads mLockedDesc, so it is only called between a successful LockSurface and the matching
// UnlockSurface, as WithLockedBits does. It also dereferences mDisplay, which must not be null.
SurfaceBits DDImage::LockedBits() const {
    SurfaceBits bits;
    bits.pixels = static_cast<uint8_t*>(mLockedDesc.pixels);
    bits.pitch = mLockedDesc.pitch;
    bits.width = mLockedDesc.width;
    bits.height = mLockedDesc.height;
    bits.bitCount = mLockedDesc.format.bitCount;
    bits.mask[0] = mLockedDesc.format.redMask;
    bits.mask[1] = mLockedDesc.format.greenMask;
    bits.mask[2] = mLockedDesc.format.blueMask;
    // Layout and masks come from the locked surface. Channel widths, shifts, saturation tables and
    // channel order come from the display, indexed red, green, blue as the mask slots are.
    const NativeDisplay& display = mDisplay->GetNativeDisplay();
    const int channelBits[3] = {display.mRedBits, display.mGreenBits, display.mBlueBits};
    const int shifts[3] = {display.mRedShift, display.mGreenShift, display.mBlueShift};
    const SaturationTables& tables = mDisplay->GetSaturationTables();
    for (int c = 0; c < 3; ++c) {
        bits.bits[c] = channelBits[c];
        bits.shift[c] = shifts[c];
        bits.saturate[c] = tables.Table(c);
        bits.saturateSize[c] = tables.Size(c);
    }
    bits.rgbOrder = mDisplay->IsRGBOrder();
    return bits;
}

// Runs the loop only while the surface is locked and always unlocks after it. When the lock cannot
// be taken, the loop is skipped silently.
template <typename Loop>
void DDImage::WithLockedBits(Loop&& loop) {
    // Because of short-circuiting, LockSurface is never tried when locking is disabled or there is
    // no display, so there is no lock to undo on those returns.
    if (mNoLock || mDisplay == nullptr || !LockSurface()) {
        return;
    }
    loop(LockedBits());
    UnlockSurface();
}

// Called after the locked surface has been written. The memory-side copies of the pixels no longer
// match it, so they are dropped.
void DDImage::FinishDirect() {
    // Without a surface the memory copies are still the only ones.
    if (mSurface) {
        DropMemoryCopies();
    }
}

// Gathers the source's pixel data in the display's native format. Additive drawing takes the
// additive run-length data instead of the alpha run-length data. Color indices are filled in only
// when the source has a color table. mDisplay must not be null.
SourceBits DDImage::PreparedSource(MemoryImage* source, bool additive) const {
    const NativeDisplay& display = mDisplay->GetNativeDisplay();
    SourceBits bits;
    bits.words = source->GetNativeAlphaData(display);
    bits.runs = additive ? source->GetRLAdditiveData(display) : source->GetRLAlphaData();
    bits.indices = source->mColorTable ? source->mColorIndices.get() : nullptr;
    bits.width = source->mWidth;
    bits.height = source->mHeight;
    return bits;
}

// Cuts a stretch's source rect to the source image and the destination by the same proportion
// (mirrored: what comes off the source's left comes off the destination's right).
bool DDImage::FitSourceRect(const Image* image, Rect& destRect, Rect& srcRect, bool mirror) const {
    const Rect inside = srcRect.Intersection(Rect(0, 0, image->mWidth, image->mHeight));
    // A source rect with no width or height would divide by zero in scale below, so it is refused
    // along with a rect that lies wholly outside the image.
    if (inside.mWidth <= 0 || inside.mHeight <= 0 || srcRect.mWidth <= 0 || srcRect.mHeight <= 0) {
        return false;
    }
    // A source rect already inside the image leaves both rects untouched, so no rounding creeps
    // in.
    if (inside == srcRect) {
        return true;
    }
    // The product is formed in double, so it cannot overflow int before the division, and the cast
    // truncates toward zero.
    auto scale = [](int64_t length, int64_t part, int64_t whole) {
        return int64_t(double(length) * double(part) / double(whole));
    };
    const int64_t cutLeft = inside.mX - int64_t(srcRect.mX);
    const int64_t cutRight =
        int64_t(srcRect.mX) + srcRect.mWidth - (int64_t(inside.mX) + inside.mWidth);
    const int64_t cutTop = inside.mY - int64_t(srcRect.mY);
    // Example: image 100 wide, srcRect x = -20, width 120, dest width 240. Then inside is x 0,
    // width 100, and cutLeft is 20, giving left 240*20/120 = 40 and width 200. Mirrored, cutRight
    // is 0, so the left edge stays and the destination's right 40 pixels go instead.
    const int64_t left = scale(destRect.mWidth, mirror ? cutRight : cutLeft, srcRect.mWidth);
    const int64_t width = scale(destRect.mWidth, inside.mWidth, srcRect.mWidth);
    const int64_t top = scale(destRect.mHeight, cutTop, srcRect.mHeight);
    const int64_t height = scale(destRect.mHeight, inside.mHeight, srcRect.mHeight);
    // A small destination can scale to nothing, e.g. dest width 1 with 1 of 3 source pixels kept
    // gives 0, and then there is nothing to draw.
    if (width <= 0 || height <= 0) {
        return false;
    }
    destRect = Rect(int(destRect.mX + left), int(destRect.mY + top), int(width), int(height));
    srcRect = inside;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The image operations

bool DDImage::PolyFill3D(const Point2F* points, int count, const Rect* clipRect, const Color& color,
                         int drawMode, int tx, int ty) {
    // Returns false so the caller can take another route; true means the fill was handed to the 3D
    // layer.
    Draw3D* draw3D = mDisplay != nullptr ? mDisplay->Get3D() : nullptr;
    if (!Is3DTarget() || draw3D == nullptr) {
        return false;
    }
    draw3D->PolyFill(points, count, clipRect, color, drawMode, tx, ty);
    return true;
}

void DDImage::FillRect(const Rect& rect, const Color& color, int drawMode) {
    // When DrawnIn3D reports the fill as drawn, neither the software nor the direct route runs.
    if (DrawnIn3D([&](Draw3D& draw3D) { draw3D.FillRect(rect, color, drawMode); })) {
        return;
    }
    // The alpha flags are refreshed before the route is chosen and before any direct loop runs.
    RecheckAlphaFlags();
    if (UsesSoftwarePath()) {
        MemoryImage::FillRect(rect, color, drawMode);
        return;
    }
    // DrawDirect is given the draw mode and both loops, the normal one first and the additive one
    // second.
    DrawDirect(
        drawMode, [&] { DirectFillRect(rect, color); },
        [&] { DirectFillRectAdditive(rect, color); });
}

void DDImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                       int drawMode) {
    if (DrawnIn3D([&](Draw3D& draw3D) {
            draw3D.DrawLine(startX, startY, endX, endY, color, drawMode);
        })) {
        return;
    }
    if (UsesSoftwarePath()) {
        MemoryImage::DrawLine(startX, startY, endX, endY, color, drawMode);
        return;
    }
    // A horizontal line becomes a one-pixel-high fill that includes both ends. For example, x from
    // 2.5 to 7.9 at y 4 gives Rect(2, 4, 6, 1), covering x 2 to 7. The fill goes back through
    // FillRect, whose 3D and software checks have already failed here, so it reaches the direct
    // fill.
    if (startY == endY) {
        const int left = Trunc(std::min(startX, endX));
        FillRect(Rect(left, Trunc(startY), Trunc(std::max(startX, endX)) - left + 1, 1), color,
                 drawMode);
        return;
    }
    // A vertical line is handled the same way, as a one-pixel-wide fill from the top end to the
    // bottom end inclusive.
    if (startX == endX) {
        const int top = Trunc(std::min(startY, endY));
        FillRect(Rect(Trunc(startX), top, 1, Trunc(std::max(startY, endY)) - top + 1), color,
                 drawMode);
        return;
    }
    // Only slanted lines reach the direct line loops.
    RecheckAlphaFlags();
    DrawDirect(
        drawMode, [&] { DirectDrawLine(startX, startY, endX, endY, color); },
        [&] { DirectDrawLineAdditive(startX, startY, endX, endY, color); });
}

void DDImage::DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                         int drawMode) {
    if (DrawnIn3D([&](Draw3D& draw3D) {
            // The 3D layer is given its plain DrawLine call here as well; it has no separate
            // anti-aliased call in this code.
            draw3D.DrawLine(startX, startY, endX, endY, color, drawMode);
        })) {
        return;
    }
    if (UsesSoftwarePath()) {
        MemoryImage::DrawLineAA(startX, startY, endX, endY, color, drawMode);
        return;
    }
    // An axis-aligned line needs no smoothing, so it goes to DrawLine, which turns it into a fill.
    if (startY == endY || startX == endX) {
        DrawLine(startX, startY, endX, endY, color, drawMode);
        return;
    }
    RecheckAlphaFlags();
    DrawDirect(
        drawMode, [&] { DirectDrawLineAA(startX, startY, endX, endY, color); },
        [&] { DirectDrawLineAAAdditive(startX, startY, endX, endY, color); });
}

// The coverage is a byte mask coverWidth by coverHeight placed at (coverX, coverY) in target
// coordinates. The pixel (x, y) reads byte (y - coverY) * coverWidth + (x - coverX).
void DDImage::FillScanLinesWithCoverage(const Span* spans, int count, const Color& color,
                                        int drawMode, const unsigned char* coverage, int coverX,
                                        int coverY, int coverWidth, int coverHeight) {
    // Empty or missing spans or coverage draw nothing, and no lock is taken.
    if (spans == nullptr || count <= 0 || coverage == nullptr || coverWidth <= 0 ||
        coverHeight <= 0) {
        return;
    }
    // Each span covers one row, so the bounding box starts as spans[0]'s row and grows. For
    // example, spans (5, 10, width 3) and (2, 12, width 4) give left 2, right 8, top 10, bottom
    // 13, so the scratch image is 6 by 3.
    if (Is3DTarget()) {
        // Drawn into a scratch image of the spans' bounds and blitted from there.
        int left = spans[0].x;
        int top = spans[0].y;
        int right = left;
        int bottom = top + 1;
        for (int i = 0; i < count; ++i) {
            left = std::min(left, spans[i].x);
            right = std::max(right, spans[i].x + spans[i].width);
            top = std::min(top, spans[i].y);
            bottom = std::max(bottom, spans[i].y + 1);
        }
        // The spans and the coverage origin are shifted by the same amount, so each pixel still
        // reads the same coverage byte inside the scratch image.
        std::vector<Span> moved(spans, spans + count);
        for (Span& span : moved) {
            span.x -= left;
            span.y -= top;
        }
        MemoryImage scratch(nullptr);
        scratch.Create(right - left, bottom - top);
        scratch.FillScanLinesWithCoverage(moved.data(), count, color, drawMode, coverage,
                                          coverX - left, coverY - top, coverWidth, coverHeight);
        // The scratch image already carries the fill color, so the blit back to the target is
        // given White.
        Blt(&scratch, left, top, Rect(0, 0, scratch.mWidth, scratch.mHeight), Color::White,
            drawMode);
        return;
    }
    WithLockedBits([&](const SurfaceBits& t) {
        if (!t.IsUsable()) {
            return;
        }
        // Color parts outside 0 to 255 are clamped before they are packed or used as the blend
        // weight.
        const uint32_t alpha = uint32_t(std::clamp(color.mAlpha, 0, 255));
        const int components[3] = {std::clamp(color.mRed, 0, 255), std::clamp(color.mGreen, 0, 255),
                                   std::clamp(color.mBlue, 0, 255)};
        uint32_t packed = 0;
        for (int c = 0; c < 3; ++c) {
            // Each component is scaled into its channel's field by multiplying by the mask,
            // shifting right by 8 and masking. For example, 128 with mask 0xFF0000 gives
            // 0x7F800000 >> 8 = 0x7F8000, which is masked to 0x7F0000.
            packed |= (uint32_t(components[c]) * t.mask[c]) >> 8 & t.mask[c];
        }
        for (int i = 0; i < count; ++i) {
            const Span& span = spans[i];
            // Rows outside the surface or outside the coverage mask are skipped whole.
            if (span.y < 0 || span.y >= t.height || span.y < coverY ||
                span.y >= coverY + coverHeight) {
                continue;
            }
            uint8_t* row = t.pixels + size_t(span.y) * size_t(t.pitch);
            // Columns are clipped to the span, the surface and the coverage at once. The right
            // edge is computed in 64 bits so that x + width cannot overflow.
            const int from = std::max({span.x, 0, coverX});
            const int to = int(std::min<int64_t>(
                {int64_t(span.x) + span.width, t.width, int64_t(coverX) + coverWidth}));
            for (int x = from; x < to; ++x) {
                const uint32_t c =
                    coverage[size_t(span.y - coverY) * size_t(coverWidth) + size_t(x - coverX)];
                // The weight runs from 0 to alpha. Coverage 0 gives (1 * alpha) >> 8 = 0 for any
                // alpha up to 255, and coverage 255 with alpha 255 gives 256 * 255 >> 8 = 255.
                const uint32_t a = ((c + 1) * alpha) >> 8;
                // Only 16-bit layouts are read as 16-bit words; any other bit count is treated as
                // 32-bit pixels.
                const uint32_t d = t.bitCount == 16 ? reinterpret_cast<uint16_t*>(row)[x]
                                                    : reinterpret_cast<uint32_t*>(row)[x];
                uint32_t result = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    const uint32_t m = t.mask[ch];
                    // The two weights add up to 256, so each channel's sum stays under 256 times
                    // its mask and fits in 32 bits. Bits outside the three masks come out zero.
                    result += ((d & m) * (256 - a) + (packed & m) * a) >> 8 & m;
                }
                if (t.bitCount == 16) {
                    reinterpret_cast<uint16_t*>(row)[x] = uint16_t(result);
                } else {
                    reinterpret_cast<uint32_t*>(row)[x] = result;
                }
            }
        }
    });
    // Runs whether or not the lock succeeded, dropping the memory copies whenever a surface
    // exists.
    FinishDirect();
}

// Copies the source's surface with one surface blit when its pixels are all opaque or keyed;
// the target is unlocked around the copy and locked again after it.
bool DDImage::SurfaceCopy(DDImage* source, int x, int y, const Rect& srcRect, const Color& color) {
    // Only untinted, alpha-free sources that have a surface qualify. Returning false sends the
    // caller on to its other routes.
    if (color != Color::White || source->mHasAlpha || !source->mSurface) {
        return false;
    }
    Plat::DDSurface* target = GetSurface();
    if (target == nullptr) {
        return false;
    }
    Rect rect = srcRect;
    // When ClipBlit finds nothing left of rect, the copy counts as done, so the caller does not
    // draw it another way.
    if (!DirectLoops::ClipBlit(target->Width(), target->Height(), source->mSurface->Width(),
                               source->mSurface->Height(), x, y, rect, false)) {
        return true;  // nothing of it is visible
    }
    if (mLockCount > 0) {
        mSurface->Unlock();
    }
    const Plat::DDRect dest = Edges(x, y, rect.mWidth, rect.mHeight);
    const Plat::DDRect from = Edges(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
    target->Blt(&dest, source->mSurface.get(), &from,
                Plat::kDDBltWait | (source->mHasTrans ? Plat::kDDBltKeySrc : 0u));
    // If the lock cannot be taken again, mLockCount drops to 0, so the image is no longer treated
    // as locked and mLockedDesc is stale.
    if (mLockCount > 0 &&
        Plat::DDFailed(mSurface->Lock(nullptr, &mLockedDesc, Plat::kDDLockWait))) {
        mLockCount = 0;
    }
    return true;
}

void DDImage::Blt(Image* image, int x, int y, const Rect& srcRect, const Color& color,
                  int drawMode) {
    if (image == nullptr) {
        return;
    }
    image->mDrawn = true;
    RecheckAlphaFlags();
    // On a 3D target, a plain surface-to-surface copy is tried first. It needs a DDImage source
    // with a surface, normal mode and no pushed transform. Everything else goes to the 3D layer's
    // blit.
    if (Is3DTarget()) {
        Draw3D* draw3D = mDisplay->Get3D();
        auto* source = dynamic_cast<DDImage*>(image);
        if (source != nullptr && source->mSurface && draw3D != nullptr &&
            !draw3D->IsTransformPushed() && drawMode == kDrawModeNormal &&
            SurfaceCopy(source, x, y, srcRect, color)) {
            return;
        }
        if (draw3D != nullptr) {
            draw3D->Blt(image, float(x), float(y), srcRect, color, drawMode, false);
        }
        return;
    }
    // The cursor-area image keeps the direct route even while the display runs in 3D; other images
    // fall back to the software blit there.
    const bool cursorArea = mDisplay != nullptr && mDisplay->IsCursorAreaImage(this);
    if (mDisplay == nullptr || IsTransparent() || (mDisplay->Is3D() && !cursorArea)) {
        MemoryImage::Blt(image, x, y, srcRect, color, drawMode);
        return;
    }
    DrawDirect(
        drawMode, [&] { DirectBlt(image, x, y, srcRect, color); },
        [&] { DirectBltAdditive(image, x, y, srcRect, color); });
}

void DDImage::BltF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                   const Color& color, int drawMode) {
    if (image == nullptr) {
        return;
    }
    image->mDrawn = true;
    // The destination is the source rect's size placed at (x, y). Fully inside the clip, it takes
    // the plain 3D blit. Partly inside, it takes the clipped one. Fully outside, nothing is drawn.
    if (Is3DTarget()) {
        Draw3D* draw3D = mDisplay->Get3D();
        if (draw3D == nullptr) {
            return;
        }
        const FRect dest(x, y, srcRect.mWidth, srcRect.mHeight);
        const FRect visible =
            dest.Intersection(FRect(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight));
        if (visible == dest) {
            draw3D->Blt(image, x, y, srcRect, color, drawMode, true);
        } else if (visible.mWidth > 0 && visible.mHeight > 0) {
            draw3D->BltF(image, x, y, srcRect, clipRect, color, drawMode);
        }
        return;
    }
    // Off the 3D target, a fractional position is drawn as a rotation by zero, through the rotated
    // path.
    BltRotated(image, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
}

void DDImage::BltRotated(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                         const Color& color, int drawMode, double angle, float rotCenterX,
                         float rotCenterY) {
    if (image == nullptr) {
        return;
    }
    image->mDrawn = true;
    RecheckAlphaFlags();
    if (DrawnIn3D([&](Draw3D& draw3D) {
            draw3D.BltRotated(image, x, y, srcRect, clipRect, color, drawMode, angle, rotCenterX,
                              rotCenterY);
        })) {
        return;
    }
    if (UsesSoftwarePath()) {
        MemoryImage::BltRotated(image, x, y, srcRect, clipRect, color, drawMode, angle, rotCenterX,
                                rotCenterY);
        return;
    }
    FRect bounds;
    // The bounds come from the clip and the rotation; false means nothing lands inside the clip,
    // and nothing is drawn.
    if (!GetRotatedBltBounds(x, y, srcRect, clipRect, angle, bounds, rotCenterX, rotCenterY)) {
        return;
    }
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr) {
        return;
    }
    // Only the normal and additive modes reach the rotated loop; other modes draw nothing on this
    // route.
    if (IsDirectMode(drawMode)) {
        const uint32_t* argb = source->GetArgbBits();
        // Fields in order are words, runs, indices, width, height: the loop gets the plain ARGB
        // pixels with no run-length data or color indices.
        const SourceBits bits{argb, nullptr, nullptr, source->mWidth, source->mHeight};
        WithLockedBits([&](const SurfaceBits& t) {
            DirectLoops::BltRotated(t, bits, x, y, srcRect, bounds, color, drawMode, angle,
                                    rotCenterX, rotCenterY);
        });
    }
    FinishDirect();
}

void DDImage::DirectStretch(MemoryImage* source, const Rect& destRect, const FRect& srcRect,
                            const Color& color, int drawMode, bool mirror) {
    // The alpha flags are refreshed before the source data is prepared. The run-length data is
    // then cleared, so the stretch loop works from the words and indices only.
    source->RecheckAlphaFlags();
    SourceBits bits = PreparedSource(source, false);
    bits.runs = nullptr;
    WithLockedBits([&](const SurfaceBits& t) {
        DirectLoops::StretchBlt(t, bits, destRect, srcRect, color, drawMode, mirror);
    });
}

void DDImage::StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect,
                         const Rect& clipRect, const Color& color, int drawMode, bool fastStretch) {
    if (image == nullptr) {
        return;
    }
    image->mDrawn = true;
    RecheckAlphaFlags();
    if (DrawnIn3D([&](Draw3D& draw3D) {
            draw3D.StretchBlt(image, destRect, srcRect, clipRect, color, drawMode, fastStretch,
                              false);
        })) {
        return;
    }
    // A smooth stretch that the software routines can take goes there. A fast stretch stays on
    // this route even on a software target.
    if (!fastStretch && UsesSoftwarePath()) {
        MemoryImage::StretchBlt(image, destRect, srcRect, clipRect, color, drawMode, fastStretch);
        return;
    }
    Rect dest = destRect;
    Rect src = srcRect;
    FRect clippedSrc;
    Rect clippedDest;
    // FitSourceRect first cuts the source to the image, then ClipStretchRect cuts both rects to
    // the clip. The clipped source is kept in floats because the clip can cut it at fractions of a
    // source pixel.
    if (mDisplay == nullptr || !FitSourceRect(image, dest, src, false) ||
        !ClipStretchRect(src, clipRect, dest, clippedSrc, clippedDest)) {
        return;
    }
    // A smooth stretch on the direct route is rendered at the clipped destination size into a
    // scratch image, then blitted, so Blt picks its own route for the result.
    if (!fastStretch) {
        MemoryImage scratch(nullptr);
        scratch.Create(clippedDest.mWidth, clippedDest.mHeight);
        scratch.StretchBltSmooth(image, Rect(0, 0, clippedDest.mWidth, clippedDest.mHeight),
                                 clippedSrc, color, drawMode);
        Blt(&scratch, clippedDest.mX, clippedDest.mY,
            Rect(0, 0, clippedDest.mWidth, clippedDest.mHeight), color, drawMode);
        FinishDirect();
        return;
    }
    auto* source = dynamic_cast<MemoryImage*>(image);
    auto* surfaceSource = dynamic_cast<DDImage*>(image);
    const Rect wholeTarget(0, 0, mWidth, mHeight);
    // Both edges are truncated and then subtracted, instead of truncating the width, so the edges
    // stay consistent. For example, x 2.6 with width 3.7 gives edges 2 and 6, so the width is 4.
    const Rect from(Trunc(clippedSrc.mX), Trunc(clippedSrc.mY),
                    Trunc(clippedSrc.mX + clippedSrc.mWidth) - Trunc(clippedSrc.mX),
                    Trunc(clippedSrc.mY + clippedSrc.mHeight) - Trunc(clippedSrc.mY));
    // The single surface blit is used only for an untinted, normal-mode, alpha-free surface source
    // with a non-empty source rect. The clipped destination must also lie wholly inside the
    // target, and both surfaces must exist.
    if (surfaceSource != nullptr && color == Color::White && drawMode == kDrawModeNormal &&
        !surfaceSource->mHasAlpha && from.mWidth > 0 && from.mHeight > 0 &&
        clippedDest.Intersection(wholeTarget) == clippedDest &&
        surfaceSource->GetSurface() != nullptr && GetSurface() != nullptr) {
        if (mLockCount > 0) {
            mSurface->Unlock();
        }
        const Plat::DDRect dest =
            Edges(clippedDest.mX, clippedDest.mY, clippedDest.mWidth, clippedDest.mHeight);
        const Plat::DDRect edges = Edges(from.mX, from.mY, from.mWidth, from.mHeight);
        mSurface->Blt(&dest, surfaceSource->mSurface.get(), &edges,
                      Plat::kDDBltWait | (surfaceSource->mHasTrans ? Plat::kDDBltKeySrc : 0u));
        // When the target cannot be locked again, the lock count is cleared and the method returns
        // without dropping the memory copies.
        if (mLockCount > 0 &&
            Plat::DDFailed(mSurface->Lock(nullptr, &mLockedDesc, Plat::kDDLockWait))) {
            mLockCount = 0;
            return;
        }
        FinishDirect();
        return;
    }
    // Fast stretches from any other MemoryImage go through the direct stretch loop; sources that
    // are not MemoryImages draw nothing.
    if (source != nullptr) {
        DirectStretch(source, clippedDest, clippedSrc, color, drawMode, false);
    }
    FinishDirect();
}

void DDImage::StretchBltMirror(Image* image, const Rect& destRect, const Rect& srcRect,
                               const Rect& clipRect, const Color& color, int drawMode,
                               bool fastStretch) {
    if (image == nullptr) {
        return;
    }
    image->mDrawn = true;
    RecheckAlphaFlags();
    if (DrawnIn3D([&](Draw3D& draw3D) {
            draw3D.StretchBlt(image, destRect, srcRect, clipRect, color, drawMode, fastStretch,
                              true);
        })) {
        return;
    }
    Rect dest = destRect;
    Rect src = srcRect;
    FRect clippedSrc;
    Rect clippedDest;
    auto* source = dynamic_cast<MemoryImage*>(image);
    // Mirrored stretches have no software or surface-blit route: with a display and a MemoryImage
    // source, they always run the direct loop with mirroring.
    if (mDisplay == nullptr || source == nullptr || !FitSourceRect(image, dest, src, true) ||
        !ClipStretchRectMirror(src, clipRect, dest, clippedSrc, clippedDest)) {
        return;
    }
    DirectStretch(source, clippedDest, clippedSrc, color, drawMode, true);
    FinishDirect();
}

void DDImage::BltMatrix(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                        const Color& color, int drawMode, const Rect& srcRect, bool blend,
                        Image* maskImage, const Rect& maskSrcRect, const Rect& maskRect,
                        const Matrix3& maskMatrix) {
    if (image == nullptr) {
        return;
    }
    image->mDrawn = true;
    if (DrawnIn3D([&](Draw3D& draw3D) {
            draw3D.BltTransformed(image, x, y, matrix, clipRect, color, drawMode, srcRect, blend,
                                  maskImage, maskSrcRect, maskRect, maskMatrix);
        })) {
        return;
    }
    // Here only a missing display sends the call to the software routine, unlike FillRect, where a
    // transparent image does too.
    if (mDisplay == nullptr) {
        MemoryImage::BltMatrix(image, x, y, matrix, clipRect, color, drawMode, srcRect, blend,
                               maskImage, maskSrcRect, maskRect, maskMatrix);
        return;
    }
    WithLockedBits([&](const SurfaceBits& t) {
        // The rasterizer writes straight into the locked pixels, clipped to the surface. A layout
        // without a rasterizer code gets nothing drawn.
        const int format = RasterizerFormat(t);
        if (format != 0) {
            BltMatrixToBits(image, x, y, matrix,
                            clipRect.Intersection(Rect(0, 0, t.width, t.height)), color, drawMode,
                            srcRect, t.pixels, t.pitch, format, blend);
        }
    });
    FinishDirect();
}

void DDImage::BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int numTriangles,
                              const Rect& clipRect, const Color& color, int drawMode, float tx,
                              float ty, bool blend) {
    if (texture == nullptr) {
        return;
    }
    texture->mDrawn = true;
    if (DrawnIn3D([&](Draw3D& draw3D) {
            draw3D.BltTrianglesTex(texture, vertices, numTriangles, clipRect, color, drawMode, tx,
                                   ty, blend);
        })) {
        return;
    }
    // As in BltMatrix, only a missing display falls back to the software routine.
    if (mDisplay == nullptr) {
        MemoryImage::BltTrianglesTex(texture, vertices, numTriangles, clipRect, color, drawMode, tx,
                                     ty, blend);
        return;
    }
    // The triangles are rasterized into the locked pixels with the offsets tx and ty, clipped to
    // the surface. Unknown layouts draw nothing.
    WithLockedBits([&](const SurfaceBits& t) {
        const int format = RasterizerFormat(t);
        if (format != 0) {
            BltTrianglesTexToBits(texture, vertices, numTriangles,
                                  clipRect.Intersection(Rect(0, 0, t.width, t.height)), color,
                                  drawMode, t.pixels, t.pitch, format, tx, ty, blend);
        }
    });
    FinishDirect();
}

void DDImage::BltMirror(Image* image, int x, int y, const Rect& srcRect, const Color& color,
                        int drawMode) {
    if (image == nullptr) {
        return;
    }
    RecheckAlphaFlags();
    if (DrawnIn3D([&](Draw3D& draw3D) {
            draw3D.BltMirror(image, x, y, srcRect, color, drawMode, false);
        })) {
        return;
    }
    // Without a display, mirrored blits draw nothing: there is no software fallback here.
    if (mDisplay == nullptr) {
        return;
    }
    DrawDirect(
        drawMode, [&] { DirectBltMirror(image, x, y, srcRect, color); },
        [&] { DirectBltMirrorAdditive(image, x, y, srcRect, color); });
}

// ---------------------------------------------------------------------------------------------
// The direct operations

void DDImage::DirectFillRect(const Rect& rect, const Color& color) {
    // Each direct operation below wraps one DirectLoops routine in a lock of the surface and draws
    // nothing if the lock fails.
    WithLockedBits([&](const SurfaceBits& t) { DirectLoops::FillRect(t, rect, color); });
}

void DDImage::DirectFillRectAdditive(const Rect& rect, const Color& color) {
    WithLockedBits([&](const SurfaceBits& t) { DirectLoops::FillRectAdditive(t, rect, color); });
}

void DDImage::DirectDrawLine(double startX, double startY, double endX, double endY,
                             const Color& color) {
    WithLockedBits(
        [&](const SurfaceBits& t) { DirectLoops::DrawLine(t, startX, startY, endX, endY, color); });
}

void DDImage::DirectDrawLineAdditive(double startX, double startY, double endX, double endY,
                                     const Color& color) {
    WithLockedBits([&](const SurfaceBits& t) {
        DirectLoops::DrawLineAdditive(t, startX, startY, endX, endY, color);
    });
}

void DDImage::DirectDrawLineAA(double startX, double startY, double endX, double endY,
                               const Color& color) {
    WithLockedBits([&](const SurfaceBits& t) {
        DirectLoops::DrawLineAA(t, startX, startY, endX, endY, color);
    });
}

// Additive anti-aliased lines have no loop of their own; nothing is drawn.
void DDImage::DirectDrawLineAAAdditive(double, double, double, double, const Color&) {}

void DDImage::DirectBlt(Image* image, int x, int y, const Rect& srcRect, const Color& color) {
    if (image == nullptr || mDisplay == nullptr) {
        return;
    }
    image->mDrawn = true;
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr) {
        return;
    }
    source->RecheckAlphaFlags();
    auto* surfaceSource = dynamic_cast<DDImage*>(image);
    // The single surface copy is skipped when the target lives in system memory and the source in
    // video memory; those pairs go through the loops below.
    if (surfaceSource != nullptr && surfaceSource->mSurface && GetSurface() != nullptr) {
        const bool videoIntoSystem = (mSurface->Caps() & Plat::kDDCapsSystemMemory) &&
                                     (surfaceSource->mSurface->Caps() & Plat::kDDCapsVideoMemory);
        if (!videoIntoSystem && SurfaceCopy(surfaceSource, x, y, srcRect, color)) {
            return;
        }
    }
    // An untinted, volatile source with no surface is copied from its raw pixels. With a color
    // table, the table serves as the words and the indices pick from it; otherwise the ARGB bits
    // are used. The native-format data is not prepared for it.
    if (source->mIsVolatile && !(surfaceSource != nullptr && surfaceSource->mSurface) &&
        color == Color::White) {
        SourceBits argb;
        if (source->mColorTable) {
            argb.words = source->mColorTable.get();
            argb.indices = source->mColorIndices.get();
        } else {
            argb.words = source->GetArgbBits();
        }
        argb.width = source->mWidth;
        argb.height = source->mHeight;
        WithLockedBits(
            [&](const SurfaceBits& t) { DirectLoops::BltVolatile(t, argb, x, y, srcRect); });
        return;
    }
    // All other sources are drawn from native-format data, with their transparency and alpha flags
    // choosing how the loop treats each pixel.
    const SourceBits prepared = PreparedSource(source, false);
    const SourceFlags flags{source->mHasTrans, source->mHasAlpha};
    WithLockedBits(
        [&](const SurfaceBits& t) { DirectLoops::Blt(t, prepared, flags, x, y, srcRect, color); });
}

void DDImage::DirectBltAdditive(Image* image, int x, int y, const Rect& srcRect,
                                const Color& color) {
    // mDrawn is set even when the source turns out not to be a MemoryImage and nothing is drawn.
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (image != nullptr) {
        image->mDrawn = true;
    }
    if (source == nullptr || mDisplay == nullptr) {
        return;
    }
    // The additive loop reads the additive run-length data, which PreparedSource selects when
    // additive is true.
    const SourceBits prepared = PreparedSource(source, true);
    WithLockedBits(
        [&](const SurfaceBits& t) { DirectLoops::BltAdditive(t, prepared, x, y, srcRect, color); });
}

void DDImage::DirectBltMirror(Image* image, int x, int y, const Rect& srcRect, const Color& color) {
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (image != nullptr) {
        image->mDrawn = true;
    }
    if (source == nullptr || mDisplay == nullptr) {
        return;
    }
    // Alpha flags are refreshed before the flags are read and the data is prepared, so both match
    // the source's current pixels.
    source->RecheckAlphaFlags();
    const SourceBits prepared = PreparedSource(source, false);
    const SourceFlags flags{source->mHasTrans, source->mHasAlpha};
    WithLockedBits([&](const SurfaceBits& t) {
        DirectLoops::BltMirror(t, prepared, flags, x, y, srcRect, color);
    });
}

void DDImage::DirectBltMirrorAdditive(Image* image, int x, int y, const Rect& srcRect,
                                      const Color& color) {
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (image != nullptr) {
        image->mDrawn = true;
    }
    if (source == nullptr || mDisplay == nullptr) {
        return;
    }
    // Mirrored additive blits use the same additive data as DirectBltAdditive, with the mirrored
    // loop.
    const SourceBits prepared = PreparedSource(source, true);
    WithLockedBits([&](const SurfaceBits& t) {
        DirectLoops::BltMirrorAdditive(t, prepared, x, y, srcRect, color);
    });
}

}  // namespace Zest
