// A scene part's change of look while its item's effect plays it: the picture the part showed
// when its look changed stays under the new look, and only the pixels where the two differ go
// from the one to the other, as far as the part's alpha says. A pixel both looks share stays on
// the screen throughout, so an upgrade's new floor blinks in over the room as it was, not over
// the black ground the board starts each frame from. Main thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"

// Straight-alpha 0xAARRGGBB pixels laid over a rectangle, read row by row through a pitch and,
// when mirrored, each row from its right end: a frame on its sheet as the part draws it.
struct KCPictureView {
    Zest::Rect mRect;
    const uint32_t* mBits = nullptr;  // the first stored pixel of the first row
    int mPitch = 0;
    bool mMirrored = false;

    // Transparent outside the rectangle.
    uint32_t At(int x, int y) const;
};

// A picture of its own, laid over its rectangle.
struct KCPlacedPicture {
    Zest::Rect mRect;
    std::vector<uint32_t> mBits;

    KCPictureView View() const { return {mRect, mBits.data(), mRect.mWidth, false}; }
};

// The pixel on its way from one look to another, amount 0 (from) to 256 (to). Colours mix as
// premultiplied by their alpha, so that a pixel only one look has fades in or out without taking
// on the other's colour; equal pixels come out as they are.
uint32_t MixPixel(uint32_t from, uint32_t to, int amount);

// The two pictures mixed over the rectangle that holds both; an empty picture when that
// rectangle is larger than any image may be.
KCPlacedPicture MixPictures(const KCPictureView& from, const KCPictureView& to, float amount);

class KCLookChange {
public:
    explicit KCLookChange(KCPlacedPicture former) : mFormer(std::move(former)) {}

    // The former look mixed into the current one by the part's alpha, in an image to draw; made
    // again only when the alpha or the current look changed. Null when nothing can be drawn.
    Zest::MemoryImage* Mixed(const KCPictureView& current, float alpha);
    // Where the mixed image lies, relative to the part's drawing point.
    const Zest::Rect& MixedRect() const { return mMixedRect; }
    // What the part shows with this change under way: the picture a change that follows takes
    // as its former look.
    KCPlacedPicture Shown(const KCPictureView& current, float alpha) const;

private:
    KCPlacedPicture mFormer;
    Zest::Rect mMixedRect;
    Zest::MemoryImage mImage;
    // What the mixed image was made from.
    int mMixedAmount = -1;
    KCPictureView mMixedFrom;
};
