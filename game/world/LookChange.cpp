#include "game/world/LookChange.h"

#include <algorithm>
#include <cmath>

namespace {

// The alpha of a part as an amount of the way from the former look to the current one.
int AmountOf(float alpha) {
    if (!(alpha > 0.0f)) {
        return 0;
    }
    return alpha >= 1.0f ? 256 : static_cast<int>(std::lround(alpha * 256.0f));
}

bool SameView(const KCPictureView& a, const KCPictureView& b) {
    return a.mRect == b.mRect && a.mBits == b.mBits && a.mPitch == b.mPitch &&
           a.mMirrored == b.mMirrored;
}

// The rectangle that holds both pictures, its edges taken wide since a frame's offsets come from
// a file; false, with an empty rectangle, when neither has pixels or the rectangle is larger than
// any image may be.
bool RectHoldingBoth(const KCPictureView& from, const KCPictureView& to, Zest::Rect& rect) {
    rect = {};
    const bool hasFrom = !Zest::IsEmpty(from.mRect) && from.mBits != nullptr;
    const bool hasTo = !Zest::IsEmpty(to.mRect) && to.mBits != nullptr;
    if (!hasFrom && !hasTo) {
        return false;
    }
    const Zest::Rect& a = hasFrom ? from.mRect : to.mRect;
    const Zest::Rect& b = hasTo ? to.mRect : from.mRect;
    const int64_t left = std::min<int64_t>(a.mX, b.mX);
    const int64_t top = std::min<int64_t>(a.mY, b.mY);
    const int64_t width = std::max(int64_t{a.mX} + a.mWidth, int64_t{b.mX} + b.mWidth) - left;
    const int64_t height = std::max(int64_t{a.mY} + a.mHeight, int64_t{b.mY} + b.mHeight) - top;
    if (width > Zest::kMaxImageSide || height > Zest::kMaxImageSide ||
        width * height > Zest::kMaxImagePixels) {
        return false;
    }
    rect = Zest::Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                      static_cast<int>(height));
    return true;
}

// The rectangle's pixels of the two pictures mixed, row after row into out.
void MixInto(const KCPictureView& from, const KCPictureView& to, int amount, const Zest::Rect& rect,
             uint32_t* out) {
    for (int y = rect.mY; y < rect.mY + rect.mHeight; ++y) {
        for (int x = rect.mX; x < rect.mX + rect.mWidth; ++x) {
            *out++ = MixPixel(from.At(x, y), to.At(x, y), amount);
        }
    }
}

}  // namespace

uint32_t KCPictureView::At(int x, int y) const {
    if (mBits == nullptr || !mRect.Contains(x, y)) {
        return 0;
    }
    const int column = mMirrored ? mRect.mX + mRect.mWidth - 1 - x : x - mRect.mX;
    return mBits[static_cast<size_t>(y - mRect.mY) * static_cast<size_t>(mPitch) +
                 static_cast<size_t>(column)];
}

uint32_t MixPixel(uint32_t from, uint32_t to, int amount) {
    if (from == to || amount <= 0) {
        return from;
    }
    if (amount >= 256) {
        return to;
    }
    // Each look's share of the pixel: its alpha times its part of the way (alpha x 256 in all).
    const int fromShare = static_cast<int>(from >> 24) * (256 - amount);
    const int toShare = static_cast<int>(to >> 24) * amount;
    const int shares = fromShare + toShare;
    if (shares == 0) {
        return 0;
    }
    uint32_t mixed = static_cast<uint32_t>((shares + 128) >> 8) << 24;
    for (const int shift : {0, 8, 16}) {
        const int fromValue = static_cast<int>((from >> shift) & 0xFF);
        const int toValue = static_cast<int>((to >> shift) & 0xFF);
        const int value = (fromValue * fromShare + toValue * toShare + shares / 2) / shares;
        mixed |= static_cast<uint32_t>(value) << shift;
    }
    return mixed;
}

KCPlacedPicture MixPictures(const KCPictureView& from, const KCPictureView& to, float amount) {
    KCPlacedPicture mixed;
    if (RectHoldingBoth(from, to, mixed.mRect)) {
        mixed.mBits.resize(static_cast<size_t>(mixed.mRect.mWidth) *
                           static_cast<size_t>(mixed.mRect.mHeight));
        MixInto(from, to, AmountOf(amount), mixed.mRect, mixed.mBits.data());
    }
    return mixed;
}

Zest::MemoryImage* KCLookChange::Mixed(const KCPictureView& current, float alpha) {
    const int amount = AmountOf(alpha);
    if (amount == mMixedAmount && SameView(current, mMixedFrom)) {
        return Zest::IsEmpty(mMixedRect) ? nullptr : &mImage;
    }
    mMixedAmount = amount;
    mMixedFrom = current;
    if (!RectHoldingBoth(mFormer.View(), current, mMixedRect)) {
        return nullptr;
    }
    // The image is mixed into in place: a new one for every frame of the change would cost a
    // screenful of memory each time.
    if (mImage.mWidth != mMixedRect.mWidth || mImage.mHeight != mMixedRect.mHeight) {
        mImage.Create(mMixedRect.mWidth, mMixedRect.mHeight);
    }
    MixInto(mFormer.View(), current, amount, mMixedRect, mImage.GetArgbBits());
    mImage.BitsChanged();
    mImage.RecheckAlphaFlags();
    return &mImage;
}

KCPlacedPicture KCLookChange::Shown(const KCPictureView& current, float alpha) const {
    return MixPictures(mFormer.View(), current, alpha);
}
