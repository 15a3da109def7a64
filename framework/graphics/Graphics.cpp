/*
 * Implements the drawing context. Each call adds the float translation to its coordinates,
 * truncates them to ints, cuts the result to the clip rectangle and hands what remains to the
 * target image's virtual operation. A fully transparent colour or an empty result is dropped
 * before the target is called. The clip is held in target coordinates. PushState copies the whole
 * GraphicsState onto a list and PopState copies the last one back. Copies of a context made for
 * sub-drawing carry the state but not the stack, so nine-part boxes can narrow their clip without
 * disturbing the caller.
 */
#include "framework/graphics/Graphics.h"

#include <utility>

#include "framework/fonts/Font.h"
#include "framework/graphics/ImageHost.h"

namespace Zest {

namespace {

// The target of contexts made without an image: its drawing operations do nothing.
Image& EmptyImage() {
    // One function-local static shared by every context made without a target; its operations are
    // the base Image's bodies.
    static Image empty;
    return empty;
}

// Number of tiles of `step` needed to cover `length`; not positive draws nothing.
int TileCount(int length, int step) {
    if (length <= 0 || step <= 0) {
        return 0;
    }
    // Summed in long long so length + step - 1 cannot overflow; length 10, step 4 gives (10 + 3) /
    // 4 = 3 tiles.
    return static_cast<int>((static_cast<long long>(length) + step - 1) / step);
}

}  // namespace

Graphics::Graphics(Image* destImage) {
    if (destImage == nullptr) {
        mDestImage = &EmptyImage();
    } else {
        mDestImage = destImage;
        ImageHost* host = ImageHost::Get();
        // Only an installed host is asked; without one, mIs3D keeps its default of false.
        mIs3D = host != nullptr && host->IsTarget3D(destImage);
    }
    // The clip starts as the whole target.
    mClipRect = TargetBounds();
}

Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

Rect Graphics::TargetBounds() const {
    return Rect(0, 0, mDestImage->GetWidth(), mDestImage->GetHeight());
}

void Graphics::PushState() {
    // Pushes only the GraphicsState part of this context, destination image included.
    mStateStack.push_back(*this);
}

void Graphics::PopState() {
    // A pop with no matching push is ignored.
    if (mStateStack.empty()) {
        return;
    }
    // Restores everything saved, including target, clip and translation.
    CopyStateFrom(mStateStack.back());
    mStateStack.pop_back();
}

void Graphics::Translate(int dx, int dy) {
    // The translation accumulates as float; TransX and TransY truncate only when a coordinate is
    // used.
    mTransX += static_cast<float>(dx);
    mTransY += static_cast<float>(dy);
}

void Graphics::SetClipRect(int x, int y, int width, int height) {
    // The new clip ignores the old one; only the target's bounds limit it.
    mClipRect = Rect(TransX(x), TransY(y), width, height).Intersection(TargetBounds());
}

void Graphics::ClipRect(int x, int y, int width, int height) {
    // Unlike SetClipRect, this can only shrink the clip.
    mClipRect = mClipRect.Intersection(Rect(TransX(x), TransY(y), width, height));
}

void Graphics::FillRect(int x, int y, int width, int height) {
    if (mColor.mAlpha == 0 || width <= 0 || height <= 0) {
        return;
    }
    const Rect rect = Rect(TransX(x), TransY(y), width, height).Intersection(mClipRect);
    if (IsEmpty(rect)) {
        return;
    }
    mDestImage->FillRect(rect, mColor, mDrawMode);
}

void Graphics::DrawRect(int x, int y, int width, int height) {
    if (mColor.mAlpha == 0) {
        return;
    }
    // The outline covers (width + 1) x (height + 1) pixels, so a width or height of 0 is a
    // 1-pixel line. Sums are taken wide: huge sizes stop at the ends of the int range.
    const int outerWidth = ClampToInt(int64_t{width} + 1);
    const int outerHeight = ClampToInt(int64_t{height} + 1);
    const Rect outline(TransX(x), TransY(y), outerWidth, outerHeight);
    // When the whole outline lies inside the clip, the target draws it in one call with the
    // original width and height, since its DrawRect adds the extra pixel itself. Otherwise four
    // separately clipped strips are drawn: width 10 and height 5 at (0, 0) give an 11x1 row at y 0
    // and another at y 5, plus 1x4 sides at x 0 and x 10 from y 1.
    if (!IsEmpty(outline) && outline.Intersection(mClipRect) == outline) {
        mDestImage->DrawRect(Rect(outline.mX, outline.mY, width, height), mColor, mDrawMode);
        return;
    }
    // Untranslated coordinates are passed here, because FillRect applies the translation again.
    FillRect(x, y, outerWidth, 1);
    FillRect(x, ClampToInt(int64_t{y} + height), outerWidth, 1);
    // With height 0 the side height is -1, which FillRect drops, leaving one row.
    FillRect(x, ClampToInt(int64_t{y} + 1), 1, ClampToInt(int64_t{height} - 1));
    FillRect(ClampToInt(int64_t{x} + width), ClampToInt(int64_t{y} + 1), 1,
             ClampToInt(int64_t{height} - 1));
}

bool Graphics::ClipLine(double& startX, double& startY, double& endX, double& endY) const {
    const double left = mClipRect.mX;
    // The last pixel inside the clip is at mX + mWidth - 1; an end anywhere before pastRight stays
    // where it is, and one at or past it moves back to right.
    const double right = mClipRect.mX + mClipRect.mWidth - 1;
    const double top = mClipRect.mY;
    const double bottom = mClipRect.mY + mClipRect.mHeight - 1;
    const double pastRight = mClipRect.mX + static_cast<double>(mClipRect.mWidth);
    const double pastBottom = mClipRect.mY + static_cast<double>(mClipRect.mHeight);

    // Sorting by x means the left test only moves the start and the right test only moves the end.
    if (startX > endX) {
        std::swap(startX, endX);
        std::swap(startY, endY);
    }
    if (startX < left) {
        if (endX < left) {
            return false;
        }
        // Moves along the line to the left edge: from (-10, 0) to (10, 20) with left 0, startY
        // gains 10 * 20 / 20 = 10, giving (0, 10).
        startY += (left - startX) * (endY - startY) / (endX - startX);
        startX = left;
    }
    if (endX >= pastRight) {
        if (startX >= pastRight) {
            return false;
        }
        endY += (right - endX) * (endY - startY) / (endX - startX);
        endX = right;
    }

    // Re-sorting by y, after the x clipping, is why the points may come back swapped.
    if (startY > endY) {
        std::swap(startX, endX);
        std::swap(startY, endY);
    }
    if (startY < top) {
        if (endY < top) {
            return false;
        }
        startX += (top - startY) * (endX - startX) / (endY - startY);
        startY = top;
    }
    if (endY >= pastBottom) {
        if (startY >= pastBottom) {
            return false;
        }
        endX += (bottom - endY) * (endX - startX) / (endY - startY);
        endY = bottom;
    }
    return true;
}

void Graphics::DrawLine(int startX, int startY, int endX, int endY) {
    if (mColor.mAlpha == 0) {
        return;
    }
    // Doubles keep any fractional translation, which the int paths truncate.
    double x1 = startX + static_cast<double>(mTransX);
    double y1 = startY + static_cast<double>(mTransY);
    double x2 = endX + static_cast<double>(mTransX);
    double y2 = endY + static_cast<double>(mTransY);
    if (!ClipLine(x1, y1, x2, y2)) {
        return;
    }
    mDestImage->DrawLine(x1, y1, x2, y2, mColor, mDrawMode);
}

void Graphics::DrawImage(Image* image, int x, int y) {
    if (image == nullptr) {
        return;
    }
    const int destX = TransX(x);
    const int destY = TransY(y);
    const Rect dest =
        Rect(destX, destY, image->GetWidth(), image->GetHeight()).Intersection(mClipRect);
    if (IsEmpty(dest)) {
        return;
    }
    // The source starts where the clip cut into the image: drawn at x -5 with the clip starting at
    // 0, dest.mX is 0 and src.mX is 5.
    const Rect src(dest.mX - destX, dest.mY - destY, dest.mWidth, dest.mHeight);
    mDestImage->Blt(image, dest.mX, dest.mY, src, BlitColor(), mDrawMode);
}

void Graphics::DrawImage(Image* image, int x, int y, const Rect& srcRect) {
    if (image == nullptr) {
        return;
    }
    // The source must lie wholly inside the image: a part outside it would be read past the
    // pixels.
    const Rect bounds(0, 0, image->GetWidth(), image->GetHeight());
    // A source that is empty or reaches past the image draws nothing at all; it is not cut down.
    if (IsEmpty(srcRect) || bounds.Intersection(srcRect) != srcRect) {
        return;
    }
    const int destX = TransX(x);
    const int destY = TransY(y);
    const Rect dest = Rect(destX, destY, srcRect.mWidth, srcRect.mHeight).Intersection(mClipRect);
    if (IsEmpty(dest)) {
        return;
    }
    // The clip's cut is added to the requested source origin, so the drawn part stays aligned with
    // the unclipped placement.
    const Rect src(srcRect.mX + dest.mX - destX, srcRect.mY + dest.mY - destY, dest.mWidth,
                   dest.mHeight);
    mDestImage->Blt(image, dest.mX, dest.mY, src, BlitColor(), mDrawMode);
}

void Graphics::DrawImage(Image* image, int x, int y, int stretchedWidth, int stretchedHeight) {
    if (image == nullptr) {
        return;
    }
    DrawImage(image, Rect(x, y, stretchedWidth, stretchedHeight),
              Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

void Graphics::DrawImage(Image* image, const Rect& destRect, const Rect& srcRect) {
    DrawImageMirror(image, destRect, srcRect, false);
}

void Graphics::DrawImageMirror(Image* image, const Rect& destRect, const Rect& srcRect,
                               bool mirror) {
    if (image == nullptr) {
        return;
    }
    // Only the destination is translated; the image cuts the stretched output to the clip itself,
    // and the source stays in image coordinates.
    const Rect dest(TransX(destRect.mX), TransY(destRect.mY), destRect.mWidth, destRect.mHeight);
    if (mirror) {
        mDestImage->StretchBltMirror(image, dest, srcRect, mClipRect, BlitColor(), mDrawMode,
                                     mFastStretch);
    } else {
        mDestImage->StretchBlt(image, dest, srcRect, mClipRect, BlitColor(), mDrawMode,
                               mFastStretch);
    }
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& srcRect, float x,
                               float y) {
    if (image == nullptr) {
        return;
    }
    // The caller places the image through x, y and the matrix; the translation stays out.
    const float savedX = mTransX;
    const float savedY = mTransY;
    mTransX = 0;
    mTransY = 0;
    // Mask fields go through as the caller set them on this context.
    mDestImage->BltMatrix(image, x, y, matrix, mClipRect, BlitColor(), mDrawMode, srcRect,
                          mLinearBlend, mMaskImage, mMaskSrcRect, mMaskRect, mMaskMatrix);
    mTransX = static_cast<float>(TruncToInt(savedX));
    mTransY = static_cast<float>(TruncToInt(savedY));
}

void Graphics::DrawImageBox(const Rect& destRect, Image* image) {
    if (image == nullptr) {
        return;
    }
    DrawImageBox(Rect(0, 0, image->GetWidth(), image->GetHeight()), destRect, image);
}

void Graphics::DrawImageBox(const Rect& s, const Rect& d, Image* image) {
    if (image == nullptr || IsEmpty(s)) {
        return;
    }
    // Each corner is a third of the source and the middle takes the remainder: width 10 gives
    // corners of 3 and a middle of 4. A destination width of 20 leaves 14 between the corners, so
    // TileCount gives 4 tiles, the last one cut by the clip.
    const int cw = s.mWidth / 3;
    const int ch = s.mHeight / 3;
    const int mw = s.mWidth - 2 * cw;
    const int mh = s.mHeight - 2 * ch;
    // The right and bottom corners sit against the destination's far edges.
    const int right = d.mX + d.mWidth - cw;
    const int bottom = d.mY + d.mHeight - ch;
    // When the destination is narrower than two corners, the count is 0 and no edge or centre
    // tiles are drawn.
    const int across = TileCount(d.mWidth - 2 * cw, mw);
    const int down = TileCount(d.mHeight - 2 * ch, mh);

    DrawImage(image, d.mX, d.mY, Rect(s.mX, s.mY, cw, ch));
    DrawImage(image, right, d.mY, Rect(s.mX + cw + mw, s.mY, cw, ch));
    DrawImage(image, d.mX, bottom, Rect(s.mX, s.mY + ch + mh, cw, ch));
    DrawImage(image, right, bottom, Rect(s.mX + cw + mw, s.mY + ch + mh, cw, ch));

    // The last tile of each row and column is cut by the clip, never stretched.
    Graphics edges(*this);
    // ClipRect translates its arguments, so this narrows the copy's clip to the strip between the
    // corners; this context's clip is untouched.
    edges.ClipRect(d.mX + cw, d.mY, d.mWidth - 2 * cw, d.mHeight);
    for (int i = 0; i < across; ++i) {
        const int x = d.mX + cw + i * mw;
        edges.DrawImage(image, x, d.mY, Rect(s.mX + cw, s.mY, mw, ch));
        edges.DrawImage(image, x, bottom, Rect(s.mX + cw, s.mY + ch + mh, mw, ch));
    }

    Graphics sides(*this);
    // Narrows this copy's clip to the band between the top and bottom corners, so the last side
    // tile is cut instead of running into the bottom corner.
    sides.ClipRect(d.mX, d.mY + ch, d.mWidth, d.mHeight - 2 * ch);
    for (int j = 0; j < down; ++j) {
        const int y = d.mY + ch + j * mh;
        sides.DrawImage(image, d.mX, y, Rect(s.mX, s.mY + ch, cw, mh));
        sides.DrawImage(image, right, y, Rect(s.mX + cw + mw, s.mY + ch, cw, mh));
    }

    Graphics centre(*this);
    centre.ClipRect(d.mX + cw, d.mY + ch, d.mWidth - 2 * cw, d.mHeight - 2 * ch);
    for (int j = 0; j < down; ++j) {
        for (int i = 0; i < across; ++i) {
            centre.DrawImage(image, d.mX + cw + i * mw, d.mY + ch + j * mh,
                             Rect(s.mX + cw, s.mY + ch, mw, mh));
        }
    }
}

void Graphics::DrawString(const std::wstring& text, int x, int y) {
    if (mFont == nullptr) {
        return;
    }
    // The font receives this context, the untranslated position, the current colour and the clip.
    mFont->DrawString(this, x, y, text, mColor, mClipRect);
}

}  // namespace Zest
