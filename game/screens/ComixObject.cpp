/*
 * Loads and draws the pictures and text panels of a comic strip, and drives its sound objects.
 * Load runs LoadAttributes first, so the image is resolved before the pivot's default is taken
 * from its size. It then reads the remaining properties into mInitialState and copies them to
 * mState through Reset; the strip's actors change mState, and Draw reads only mState. Draw builds
 * one matrix for pivot, scale, rotation and placement, shares it with the mask unless the mask is
 * static, and restores the drawing context's clip, colorize flag and mask afterwards. Sound
 * objects send play, pan and volume to their channel when they have one, otherwise to their track.
 */
#include "game/screens/ComixObject.h"

#include <algorithm>

#include "engine/core/EngineUtil.h"
#include "framework/app/IntConversion.h"
#include "framework/app/Matrix3.h"
#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/screens/Comix.h"
#include "game/screens/ComixHost.h"
#include "game/screens/ProfileStore.h"

namespace {

// The framework's left justification for word-wrapped text.
constexpr int kJustifyLeft = -1;

// Leaves x and y untouched when the attribute is missing, so the caller's defaults stand; each
// coordinate is truncated, e.g. 12.9 becomes 12.
void ReadClipPoint(XmlNode node, const char* name, int& x, int& y) {
    Zest::ZestVector2 point;
    if (XmlGetAttrVector2(node, name, point)) {
        x = Zest::TruncToInt(point.x);
        y = Zest::TruncToInt(point.y);
    }
}

// The source rect and the placement of a reference's picture: the whole plain image, or the
// cell's trimmed rectangle on its page placed at its offset in the untrimmed picture.
Zest::Rect SourceRect(const KCImageRef& ref, const Zest::Image& image) {
    // For an atlas cell the rect lies on the shared page at the cell's atlas position; e.g. a 40
    // by 30 cell at (100, 200) gives {100, 200, 40, 30}.
    if (const KCAtlasCell* cell = ref.GetCell()) {
        return {cell->mAtlasX, cell->mAtlasY, cell->mW, cell->mH};
    }
    return {0, 0, image.GetWidth(), image.GetHeight()};
}

}  // namespace

void KCComixObject::Load(KCComix&, XmlNode) {}

void KCComixObject::Draw(Zest::Graphics&) {}

void KCComixObjectPic::Load(KCComix& strip, XmlNode node) {
    // Runs first because it resolves mImage (or, for a text panel, renders it), and the default
    // pivot below needs the image's size.
    LoadAttributes(strip, node);
    KCComixPicState& state = mInitialState;

    // Cleared so that a reload without a mask attribute does not keep the previous name.
    mMaskName.clear();
    if (XmlGetAttrStdString(node, "mask", mMaskName)) {
        mMask.Resolve(strip.GetAtlasPack(), mMaskName, strip.GetHost());
    }

    state.mCenterposGlobal = false;
    XmlGetAttrBoolA(node, "centerposGlobal", state.mCenterposGlobal);
    // A global pivot defaults to the screen centre and a local one to the image centre; e.g. a 200
    // by 100 image gives (100, 50). An explicit centerpos then overrides either.
    if (state.mCenterposGlobal) {
        state.mCenterpos = {static_cast<float>(strip.GetHost().GetAppWidth()) / 2.0f,
                            static_cast<float>(strip.GetHost().GetAppHeight()) / 2.0f};
    } else {
        state.mCenterpos = {static_cast<float>(mImage.GetWidth()) / 2.0f,
                            static_cast<float>(mImage.GetHeight()) / 2.0f};
    }
    XmlGetAttrVector2(node, "centerpos", state.mCenterpos);
    state.mScale = 1.0f;
    XmlGetAttrFloatA(node, "scale", state.mScale);
    state.mVisible = true;
    XmlGetAttrBoolA(node, "visible", state.mVisible);
    state.mStaticMask = false;
    XmlGetAttrBoolA(node, "staticMask", state.mStaticMask);
    state.mAlpha = 1.0f;
    XmlGetAttrFloatA(node, "alpha", state.mAlpha);
    state.mAngle = 0.0f;
    XmlGetAttrFloatA(node, "angle", state.mAngle);
    // Position and size are read as separate points; a missing point keeps that half of the
    // default rect.
    state.mClipRect = kComixDefaultClip;
    ReadClipPoint(node, "clipRectPos", state.mClipRect.mX, state.mClipRect.mY);
    ReadClipPoint(node, "clipRectSize", state.mClipRect.mWidth, state.mClipRect.mHeight);
    // Makes the current state a copy of what was just loaded.
    Reset();
}

void KCComixObjectPic::LoadAttributes(KCComix& strip, XmlNode node) {
    KCComixPicState& state = mInitialState;
    mFileName.clear();
    XmlGetAttrStdString(node, "file", mFileName);
    mImage.Resolve(strip.GetAtlasPack(), mFileName, strip.GetHost());
    if (!mImage.IsSet()) {
        LogWrite("WARNING: Can not load %s", mFileName.c_str());
    }
    state.mPos = {};
    XmlGetAttrVector2(node, "pos", state.mPos);
    state.mOffset = {};
    XmlGetAttrVector2(node, "offset", state.mOffset);
    state.mMaskStaticPos = {};
    XmlGetAttrVector2(node, "maskStaticPos", state.mMaskStaticPos);
    state.mColor = Zest::Color(255, 255, 255, 255);
    XmlGetAttrColor(node, "color", state.mColor);
}

void KCComixObjectPic::Draw(Zest::Graphics& g) {
    const KCComixPicState& state = mState;
    if (!state.mVisible) {
        return;
    }
    Zest::Image* image = mImage.GetImage();
    // A missing image or a source rect of zero size draws nothing.
    if (image == nullptr || Zest::IsEmpty(SourceRect(mImage, *image))) {
        return;
    }
    const KCAtlasCell* cell = mImage.GetCell();
    // The picture's top-left point on screen; the offset is how text panels sit at their rect
    // corner while mPos stays at zero.
    const Zest::ZestVector2 place = state.mPos + state.mOffset;

    Zest::Matrix3 matrix;
    // With neither scale nor rotation the matrix stays the identity, so only the placement
    // translation below applies.
    if (state.mScale != 1.0f || state.mAngle != 0.0f) {
        // The pivot is given in the untrimmed picture; a cell's pixels start at its offset.
        Zest::ZestVector2 pivot = state.mCenterpos;
        if (cell != nullptr) {
            pivot -= Zest::ZestVector2(static_cast<float>(cell->mOffsetX),
                                       static_cast<float>(cell->mOffsetY));
        }
        // A screen-space pivot is turned into picture space by subtracting the placement; e.g.
        // pivot (512, 384) with place (500, 300) becomes (12, 84).
        if (state.mCenterposGlobal) {
            pivot -= place;
        }
        // Moves the pivot to the origin, scales and rotates about it, then moves it back, so the
        // pivot keeps its place on screen.
        matrix.Translate(-pivot.x, -pivot.y);
        if (state.mScale != 0.0f) {
            matrix.Scale(state.mScale, state.mScale);
        }
        if (state.mAngle != 0.0f) {
            matrix.RotateDegrees(state.mAngle);
        }
        matrix.Translate(pivot.x, pivot.y);
    }
    matrix.Translate(place.x, place.y);

    // The mask gets its own source rect and, for a cell, the cell's rectangle within the untrimmed
    // mask picture as its placement.
    if (Zest::Image* mask = mMask.GetImage()) {
        g.mMaskImage = mask;
        g.mMaskSrcRect = SourceRect(mMask, *mask);
        if (const KCAtlasCell* maskCell = mMask.GetCell()) {
            g.mMaskRect = {maskCell->mOffsetX, maskCell->mOffsetY, maskCell->mOrigW,
                           maskCell->mOrigH};
        } else {
            g.mMaskRect = g.mMaskSrcRect;
        }
        g.mMaskMatrix = Zest::Matrix3();
        // A static mask stays at mMaskStaticPos on screen; otherwise it takes the picture's matrix
        // and moves, scales and rotates with it.
        if (state.mStaticMask) {
            g.mMaskMatrix.Translate(state.mMaskStaticPos.x, state.mMaskStaticPos.y);
        } else {
            g.mMaskMatrix = matrix;
        }
    }

    // offsetX and offsetY are the cell's trim offset, passed so the trimmed pixels land where they
    // sat in the untrimmed picture; a plain image passes 0.
    const Zest::Rect source = SourceRect(mImage, *image);
    const float offsetX = cell != nullptr ? static_cast<float>(cell->mOffsetX) : 0.0f;
    const float offsetY = cell != nullptr ? static_cast<float>(cell->mOffsetY) : 0.0f;

    // Saved here and restored after the blit, so later drawing is not clipped or colorized by this
    // picture.
    const Zest::Rect savedClip = g.mClipRect;
    const bool savedColorize = g.GetColorizeImages();
    g.SetClipRect(state.mClipRect);
    g.SetColorizeImages(true);
    // Actors may drive the alpha past its range; the blend takes 0 to 255.
    const int alpha = std::clamp(Zest::TruncToInt(state.mAlpha * 255.0f), 0, 255);
    // The tint's own alpha is replaced by the state's alpha; e.g. mAlpha 0.5 gives
    // TruncToInt(127.5) = 127, and 1.2 gives 306, which is clamped to 255.
    g.SetColor(Zest::Color(state.mColor.mRed, state.mColor.mGreen, state.mColor.mBlue, alpha));
    g.DrawImageMatrix(image, matrix, source, offsetX, offsetY);
    g.SetColorizeImages(savedColorize);
    g.mClipRect = savedClip;
    // Cleared every time, so a mask set above applies to this blit only.
    g.mMaskImage = nullptr;
}

void KCComixObjectText::LoadAttributes(KCComix& strip, XmlNode node) {
    KCComixPicState& state = mInitialState;
    std::string stringId;
    XmlGetAttrStdString(node, "string_id", stringId);
    std::string fontName;
    XmlGetAttrStdString(node, "font", fontName);
    // A missing font leaves the image transparent, but the panel is still created at its size.
    Zest::Font* font = GetFontByName(fontName);
    Zest::ZestVector2 p1(0.0f, 0.0f);
    XmlGetAttrVector2(node, "rect_p1", p1);
    Zest::ZestVector2 p2(100.0f, 100.0f);
    XmlGetAttrVector2(node, "rect_p2", p2);
    int topOffset = strip.GetDefaultTopOffset();
    XmlGetAttrIntA(node, "top_offset", topOffset);
    // A strip default line space of 0 becomes -1; the element's own line_space can still override
    // it.
    int lineSpace = strip.GetDefaultLineSpace() != 0 ? strip.GetDefaultLineSpace() : -1;
    XmlGetAttrIntA(node, "line_space", lineSpace);

    auto image = std::make_unique<Zest::MemoryImage>();
    // The image takes the rect's size: the defaults (0, 0) and (100, 100) give 100 by 100. A p2
    // left of or above p1 gives a non-positive size, and no text is drawn.
    const int width = Zest::TruncToInt(p2.x - p1.x);
    const int height = Zest::TruncToInt(p2.y - p1.y);
    image->Create(width, height);
    if (font != nullptr && image->GetWidth() > 0 && image->GetHeight() > 0) {
        Zest::Graphics g(image.get());
        g.SetFont(font);
        g.SetColor(Zest::Color(255, 255, 255, 255));
        // The text starts one font height plus top_offset down from the top and wraps at the image
        // width.
        g.DrawStringWordWrapped(strip.GetHost().GetText(stringId), 0, font->GetHeight() + topOffset,
                                image->GetWidth(), lineSpace, kJustifyLeft);
    }
    // The rendered image replaces whatever mImage held. The panel then draws like a picture placed
    // at p1 through mOffset, tinted black unless color says otherwise.
    mImage.SetImage(std::move(image));
    state.mPos = {};
    state.mOffset = p1;
    state.mColor = Zest::Color(0, 0, 0, 255);
    XmlGetAttrColor(node, "color", state.mColor);
}

KCComixObjectSound::KCComixObjectSound(Kind kind) : mKind(kind) {}

KCComixObjectSound::~KCComixObjectSound() {
    // Stops playback so that a deleted object leaves no sound running.
    Stop();
}

void KCComixObjectSound::Load(KCComix& strip, XmlNode node) {
    XmlGetAttrStdString(node, "sound_id", mSoundId);
    // An effect gets a channel of its own from the host; music uses the host's single track for
    // that id.
    if (mKind == Kind::Sound) {
        mChannel = strip.GetHost().CreateChannel(mSoundId);
    } else {
        mTrack = strip.GetHost().GetSingleTrack(mSoundId);
    }
}

void KCComixObjectSound::Stop() {
    SetPlay(false);
}

void KCComixObjectSound::SetPlay(bool play) {
    // The channel takes precedence; with neither a channel nor a track the call does nothing.
    if (mChannel) {
        play ? mChannel->Play() : mChannel->Stop();
    } else if (mTrack != nullptr) {
        play ? mTrack->Play() : mTrack->Stop();
    }
}

void KCComixObjectSound::SetPan(float pan) {
    if (mChannel) {
        mChannel->SetPan(pan);
    } else if (mTrack != nullptr) {
        mTrack->SetPan(pan);
    }
}

void KCComixObjectSound::SetVolume(float volume) {
    // Volumes are scaled by the player's percentages. An effect at 0.8 with soundVolume 50 plays
    // at 0.4, and a track at 80 with musicVolume 50 plays at integer 40; muted gives 0 for both.
    const KCPrefHeader& settings = gProfileStore.GetHeader();
    if (mChannel) {
        mChannel->SetVolume(
            settings.muted ? 0.0f : volume * static_cast<float>(settings.soundVolume) / 100.0f);
    } else if (mTrack != nullptr) {
        mTrack->SetVolume(
            settings.muted
                ? 0
                : Zest::TruncToInt(volume * static_cast<float>(settings.musicVolume) / 100.0f));
    }
}
