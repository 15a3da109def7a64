/*
 * Implements the drawable part of a scene item. A part reads its name, fonts, offsets, skin
 * exchanges, z-order hints and effect from the scene, loads the animation file of its name, and
 * plays sequences named from part, skin, orientation and animation. Every picture goes through
 * DrawImageFrame, which applies tint, alpha, scale about a point, mirroring and the owner's
 * highlight. Instead of a frame, a part may draw a text image, or a mix of an earlier look with
 * the current frame while a change effect plays; fading ghosts can go beneath either. Effects work
 * on the part through the field pointers the constructor registers, and FindItemPart resolves
 * "item:part$n" references.
 */
#include "game/world/ItemPart.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineUtil.h"
#include "engine/fx/EffectFile.h"
#include "engine/fx/ParticleRegistry.h"
#include "framework/app/GameStep.h"
#include "framework/app/IntConversion.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/world/WorldXml.h"

namespace {

// A point moved by an offset; both come from the scene, its effects or an animation file, so the
// sum is taken wide and stops at the ends of the int range.
KCPoint Moved(KCPoint p, int64_t dx, int64_t dy) {
    return {Zest::ClampToInt(p.mX + dx), Zest::ClampToInt(p.mY + dy)};
}

// The top byte is red and the lowest is alpha: 0x11223344 gives red 0x11, green 0x22, blue 0x33
// and alpha 0x44.
Zest::Color UnpackRgba(uint32_t rgba) {
    return Zest::Color(static_cast<int>(rgba >> 24), static_cast<int>((rgba >> 16) & 0xFF),
                       static_cast<int>((rgba >> 8) & 0xFF), static_cast<int>(rgba & 0xFF));
}

// The top byte is alpha: 0x80FF0000 gives alpha 0x80 with full red and no green or blue.
Zest::Color UnpackArgb(uint32_t argb) {
    return Zest::Color(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                       static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24));
}

}  // namespace

KCItemPart::KCItemPart(KCItem* owner) : mOwner(owner) {
    // The record points at the part's own fields, so an effect writing through it moves, scales,
    // fades, hides or recolours the part directly. Because the owner gets the same record, the
    // owner's effect can reach the part as well.
    const PartEffectRecord record{&mEffectOffset, &mScale,     &mEffectScalePoint, &mAlpha,
                                  &mVisible,      &mCheckmark, &mTextColor,        &mSubTextColor};
    mEffectBlock.Add(record);
    mEffectBlock.mReserved = owner;
    if (owner != nullptr) {
        owner->AddEffectRecord(record);
    }
}

KCItemPart::~KCItemPart() {
    ReleaseFrameImages();
}

void KCItemPart::LoadFromXml(XmlNode node) {
    // The scale point is cleared first, so an attribute missing from this node yields 0.
    mScalePoint = {};
    std::string name;
    std::string effectName;
    XmlGetAttrStdString(node, "name", name);
    XmlGetAttrStdString(node, "effect", effectName);

    std::string fontName;
    // A font is replaced only when the attribute is present; otherwise the earlier font stays.
    if (XmlGetAttrStdString(node, "font", fontName)) {
        mFont = GetFontByName(fontName);
    }
    if (XmlGetAttrStdString(node, "sub_font", fontName)) {
        mSubFont = GetFontByName(fontName);
    }

    KCPoint offset;
    XmlGetAttrInt(node, L"offs_x", offset.mX);
    XmlGetAttrInt(node, L"offs_y", offset.mY);
    XmlGetAttrInt(node, L"scale_point_x", mScalePoint.mX);
    XmlGetAttrInt(node, L"scale_point_y", mScalePoint.mY);
    int mirror = 0;
    XmlGetAttrInt(node, L"mirror", mirror);
    mMirror = mirror != 0;
    std::string orient;
    // An orientation with a leading "m" overrides the "mirror" attribute read just above. It is
    // applied without replaying the animation.
    if (XmlGetAttrStdString(node, "orient", orient) && !orient.empty()) {
        SetOrientation(orient, false);
    }

    // Each exchange_skin maps a skin the item asks for to the one this part uses; a repeated
    // "from" keeps the last "to".
    XmlForEachNode(node, "exchange_skin", [this](XmlNode exchange) {
        std::string from;
        std::string to;
        XmlGetAttrStdString(exchange, "from", from);
        XmlGetAttrStdString(exchange, "to", to);
        mExchangeSkins[from] = to;
        return true;
    });

    // The three order points are cleared on every load. They, and parent_z, are read only for
    // parts without zover.
    for (KCPoint& point : mOrderPoints) {
        point = {};
    }
    XmlGetAttrBool(node, L"zover", mZOver);
    if (!mZOver) {
        XmlGetAttrStdString(node, "parent_z", mZParentName);
        static constexpr const char* kOrderAttrs[3][2] = {
            {"order0_x", "order0_y"}, {"order1_x", "order1_y"}, {"order2_x", "order2_y"}};
        for (int i = 0; i < 3; ++i) {
            XmlGetAttrIntA(node, kOrderAttrs[i][0], mOrderPoints[i].mX);
            XmlGetAttrIntA(node, kOrderAttrs[i][1], mOrderPoints[i].mY);
        }
    }

    mName = name;
    mOffset = offset;
    // The part named "checkmark" leaves its orientation out of sequence names and image keys.
    mCheckmark = mName == "checkmark";

    // The old effect is dropped first, so a node without "effect" leaves the part with none.
    mEffect.reset();
    if (!effectName.empty()) {
        mEffect = CreateEffect(effectName);
    }
    if (mEffect != nullptr) {
        mEffect->SetParam(kParamPartTable, &mEffectBlock);
        mEffect->SetParam(kParamVisible, &mVisible);
        mEffect->SetOwner(this);
        mEffect->Trigger("oncreate");
        // Each screen coordinate is the scale point plus a fixed amount, summed wide and clamped
        // to the int range.
        mEffect->SetParamValue(kParamScreenX, Zest::ClampToInt(int64_t{mScalePoint.mX} + 512));
        mEffect->SetParamValue(kParamScreenY, Zest::ClampToInt(int64_t{mScalePoint.mY} + 384));
        mEffect->SetParam(kParamOrientation, &mOrientation);
        mEffect->SetParam(kParamMirrored, &mMirror);
    }
    // A file that fails to load leaves the part without an animation; play, frame, image and draw
    // calls then do nothing.
    LoadAnimation(mName);
}

void KCItemPart::LoadAnimation(const std::string& fileName) {
    // An existing controller is reused for the new file.
    if (mAnimation == nullptr) {
        mAnimation = std::make_unique<KCAnimController>();
    }
    if (!mAnimation->LoadAnm(fileName)) {
        mAnimation.reset();
    }
}

void KCItemPart::SetSkin(const std::string& name) {
    // With an exchange from "red" to "blue", SetSkin("red") stores "blue"; an unlisted skin is
    // kept as given.
    auto it = mExchangeSkins.find(name);
    mSkin = it != mExchangeSkins.end() ? it->second : name;
}

void KCItemPart::SetOrientation(const std::string& name, bool replay) {
    if (name.empty()) {
        return;
    }
    // "mleft" sets mirroring and keeps "left", while "left" clears mirroring. An empty name
    // changes neither.
    mMirror = name[0] == 'm';
    mOrientation = mMirror ? name.substr(1) : name;
    // Only a playing animation is replayed, keeping its time, under the new orientation, and the
    // images of the new orientation are then fetched.
    if (replay && mAnimation != nullptr && mAnimation->GetState() == kAnimPlaying) {
        Play(mCurrentAnimation, true);
        LoadImages();
    }
}

std::string KCItemPart::SequenceName(const std::string& animation) const {
    // Part "body", skin "red", orientation "left" and animation "walk" give "bodyredleftwalk"; a
    // checkmark would give "bodyredwalk". The result is cut to kMaxSequenceName characters.
    std::string sequence = mName + mSkin;
    if (!mCheckmark) {
        sequence += mOrientation;
    }
    sequence += animation;
    if (sequence.size() > kMaxSequenceName) {
        sequence.resize(kMaxSequenceName);
    }
    return sequence;
}

bool KCItemPart::Play(const std::string& animation, bool keepTime) {
    if (mAnimation == nullptr || animation.empty()) {
        return false;
    }
    if (!mAnimation->Play(SequenceName(animation), keepTime)) {
        return false;
    }
    // The name is recorded only when the controller started the sequence, so a failed play keeps
    // the previous name.
    mCurrentAnimation = animation;
    return true;
}

void KCItemPart::PlayVariant(const std::string& animation) {
    if (mAnimation != nullptr) {
        mAnimation->PlayVariant(SequenceName(animation));
    }
}

void KCItemPart::SetFrame(int frame) {
    if (mAnimation != nullptr) {
        mAnimation->SetFrame(frame);
    }
}

void KCItemPart::ReleaseHold(const std::string& text) {
    if (mAnimation == nullptr) {
        return;
    }
    // The pending frame is cleared only when the current sequence's name contains the text.
    const KCAnmSequence* sequence = mAnimation->GetCurrentSequence();
    if (sequence != nullptr && sequence->mName.find(text) != std::string::npos) {
        mAnimation->ClearPendingFrame();
    }
}

bool KCItemPart::Pause() {
    return mAnimation != nullptr && mAnimation->Pause();
}

bool KCItemPart::Resume() {
    return mAnimation != nullptr && mAnimation->Resume();
}

float KCItemPart::GetDuration() const {
    return mAnimation != nullptr ? mAnimation->GetDuration() : 0.0f;
}

void KCItemPart::LoadImages() {
    if (mAnimation == nullptr) {
        return;
    }
    // Only sequences whose name contains the skin and orientation (the skin alone for a checkmark)
    // get images, each once until ReleaseFrameImages clears its flag.
    const std::string key = mCheckmark ? mSkin : mSkin + mOrientation;
    for (KCAnmSequence& sequence : mAnimation->GetSequences()) {
        if (sequence.mImageFetched || sequence.mName.find(key) == std::string::npos) {
            continue;
        }
        sequence.mImage = KCAnimImageHost::Get()->GetSharedImage(sequence.mImageName, "");
        sequence.mImageFetched = true;
    }
}

void KCItemPart::ReleaseFrameImages() {
    if (mAnimation == nullptr) {
        return;
    }
    for (KCAnmSequence& sequence : mAnimation->GetSequences()) {
        // A sequence still holding a shared image hands it to gImageKeeper before its own handle
        // is released. The cleared flag lets LoadImages fetch it again.
        if (sequence.mImage.GetSharedImage() != nullptr && gImageKeeper != nullptr) {
            gImageKeeper->KeepImageHandle(sequence.mImage);
        }
        sequence.mImage.Release();
        sequence.mImageFetched = false;
    }
}

void KCItemPart::Show(bool show) {
    // An effect that handles "onshow" or "onhide" takes over the change. Without an effect, or
    // when the effect does not handle the message, the flag is set at once.
    if (mEffect != nullptr && mEffect->Trigger(show ? "onshow" : "onhide")) {
        return;
    }
    SetVisible(show);
}

void KCItemPart::TriggerEffect(const std::string& message) {
    if (mEffect != nullptr) {
        mEffect->Trigger(message);
    }
}

bool KCItemPart::IsShown() const {
    // A part is shown only when both it and its owning item are visible.
    return mVisible && mOwner != nullptr && mOwner->IsVisible();
}

void KCItemPart::SetText(const std::wstring& text, int width, int height) {
    // The dirty flag makes the next DrawText rebuild the image. Empty text switches the part back
    // to animation frames.
    mTextDirty = true;
    if (text.empty()) {
        mIsText = false;
        return;
    }
    mIsText = true;
    mText = text;
    mTextWidth = width;
    mTextHeight = height;
}

void KCItemPart::Update() {
    // A hidden part advances neither its effect and particles nor its animation.
    if (!IsShown()) {
        return;
    }
    if (mEffect != nullptr) {
        mEffect->Update(gGameStep);
        if (gParticleRegistry != nullptr) {
            gParticleRegistry->UpdateOwner(mEffect.get(), gGameStep);
        }
    }
    // When the controller's update reports true, the owner is told, with the name this part last
    // played.
    if (mAnimation != nullptr && mAnimation->Update()) {
        mOwner->OnAnimationFinished(this, mCurrentAnimation);
    }
}

void KCItemPart::KeepLookForChange() {
    // A change under way hands on what it shows at this moment, not the look it started from.
    KCPlacedPicture shown;
    KCPictureView current;
    const KCAnimState state = mAnimation != nullptr ? mAnimation->GetState() : kAnimIdle;
    // A look is captured only from a visible, playing or held animation frame. Text parts, idle
    // animations and frames failing the sheet check leave the picture empty.
    if (IsShown() && !mIsText && (state == kAnimPlaying || state == kAnimHeld) &&
        CurrentFrameView(current)) {
        // When a change already plays, the mix it currently shows is kept; otherwise the bare
        // frame is kept at the part's alpha.
        shown = mLookChange != nullptr && ChangePlays() ? mLookChange->Shown(current, mAlpha)
                                                        : MixPictures({}, current, mAlpha);
    }
    // The new change replaces any earlier one, whether or not a look was captured.
    mLookChange = std::make_unique<KCLookChange>(std::move(shown));
}

bool KCItemPart::ChangePlays() const {
    const auto plays = [](const KCEffect* effect) {
        return effect != nullptr && effect->IsPlaying();
    };
    // A change counts as playing while the part's own effect or the owning item's effect plays.
    return plays(mEffect.get()) || (mOwner != nullptr && plays(mOwner->GetEffect()));
}

bool KCItemPart::CurrentFrameView(KCPictureView& view) const {
    // Expects an animation controller; the callers here reach it only in a playing or held state,
    // which needs one.
    const KCAnmSequence* sequence = mAnimation->GetCurrentSequence();
    const KCAnmFrame* frame = mAnimation->GetCurrentFrame();
    if (sequence == nullptr || frame == nullptr) {
        return false;
    }
    // Only a frame on an in-memory sheet can be read pixel by pixel; any other image yields no
    // view.
    auto* sheet = dynamic_cast<Zest::MemoryImage*>(sequence->mImage.GetImage());
    // The frame's place on its sheet comes from the animation file: it must lie on the sheet.
    if (sheet == nullptr || frame->mWidth <= 0 || frame->mHeight <= 0 || frame->mX < 0 ||
        frame->mY < 0 || int64_t{frame->mX} + frame->mWidth > sheet->mWidth ||
        int64_t{frame->mY} + frame->mHeight > sheet->mHeight) {
        return false;
    }
    const bool mirrored = IsDrawnMirrored();
    // A mirrored frame is placed from the right of its box: box width 100, frame width 40 and
    // offset 10 give an x of 50.
    const int64_t dx = mirrored
                           ? int64_t{sequence->mFrameBoxWidth} - frame->mWidth - frame->mOffsetX
                           : int64_t{frame->mOffsetX};
    view.mRect = Zest::Rect(Zest::ClampToInt(dx), frame->mOffsetY, frame->mWidth, frame->mHeight);
    // The bits start at the frame's top-left pixel on the sheet, and the sheet's width is the row
    // pitch.
    view.mBits = sheet->GetArgbBits() + static_cast<size_t>(frame->mY) * sheet->mWidth + frame->mX;
    view.mPitch = sheet->mWidth;
    view.mMirrored = mirrored;
    return true;
}

bool KCItemPart::DrawChange(Zest::Graphics& g, KCPoint p) {
    KCPictureView current;
    if (!CurrentFrameView(current)) {
        return false;
    }
    // When there is no mix, Draw draws the plain frame instead.
    Zest::MemoryImage* mixed = mLookChange->Mixed(current, mAlpha);
    if (mixed == nullptr) {
        return false;
    }
    // The mix already holds the part's alpha, and its pixels lie as the screen shows them.
    const Zest::Rect& rect = mLookChange->MixedRect();
    // The mix is drawn as one frame of box width 0, unmirrored. The part's alpha is lifted to 1
    // only for this call.
    const KCAnmFrame frame{0, 0, rect.mWidth, rect.mHeight, rect.mX, rect.mY};
    const float alpha = mAlpha;
    mAlpha = 1.0f;
    DrawImageFrame(g, p, mixed, 0, frame, false);
    mAlpha = alpha;
    return true;
}

void KCItemPart::Draw(Zest::Graphics& g) {
    // A kept look is dropped once neither the part's effect nor the owner's plays, so the plain
    // frame draws from then on.
    if (mLookChange != nullptr && !ChangePlays()) {
        mLookChange.reset();
    }
    if (mVisible && mOwner != nullptr && mOwner->IsVisible()) {
        const float alpha = mAlpha;
        // Ghosts go beneath the current frame, each at its own alpha on a 0 to 255 scale. The
        // part's alpha is restored afterwards.
        for (const PartGhost& ghost : mGhosts) {
            mAlpha = ghost.mAlpha / 255.0f;
            DrawFrame(g, ghost.mPosition, ghost.mSequence, ghost.mFrame);
        }
        mAlpha = alpha;
        const KCAnimState state = mAnimation != nullptr ? mAnimation->GetState() : kAnimIdle;
        // Text draws in any animation state, while frames draw only while playing or held.
        if (state == kAnimPlaying || state == kAnimHeld || mIsText) {
            const KCPoint p =
                Moved(mOwner->GetScreenPoint(mOffset), mEffectOffset.mX, mEffectOffset.mY);
            if (mIsText) {
                DrawText(g, p);
            } else if (mLookChange == nullptr || !DrawChange(g, p)) {
                DrawFrame(g, p, mAnimation->GetCurrentSequence(), mAnimation->GetCurrentFrame());
            }
        }
    }
    // The effect renders even when the part or its owner is hidden.
    if (mEffect != nullptr) {
        mEffect->SetParam(kParamGraphics, &g);
        mEffect->Trigger("render_ps");
    }
}

void KCItemPart::MakeTextImage() {
    mTextImage.Release();
    mTextDirty = false;
    // With no width or height no image is made, and DrawText then draws nothing. Without a font
    // the image stays blank.
    if (mTextWidth <= 0 || mTextHeight <= 0) {
        return;
    }
    auto* image = new Zest::MemoryImage();
    image->Create(mTextWidth, mTextHeight);
    mTextImage = image;
    if (mFont == nullptr) {
        return;
    }
    Zest::Graphics g(image);
    const Zest::Rect rect(0, 0, mTextWidth, mTextHeight);
    // The sub font writes the same text first, in its own colour, so the main text lies over it.
    if (mSubFont != nullptr) {
        g.SetFont(mSubFont);
        g.SetColor(UnpackRgba(mSubTextColor));
        g.WriteWordWrapped(rect, mText, -1, 0, nullptr, -1);
    }
    g.SetFont(mFont);
    g.SetColor(UnpackRgba(mTextColor));
    g.WriteWordWrapped(rect, mText, -1, 0, nullptr, -1);
}

void KCItemPart::DrawText(Zest::Graphics& g, KCPoint p) {
    if (mTextDirty) {
        MakeTextImage();
    }
    // The whole text image is one frame of a sequence of width 0.
    const KCAnmFrame frame{0, 0, mTextWidth, mTextHeight, 0, 0};
    DrawImageFrame(g, p, mTextImage.GetImage(), 0, frame, IsDrawnMirrored());
}

void KCItemPart::DrawFrame(Zest::Graphics& g, KCPoint p, const KCAnmSequence* sequence,
                           const KCAnmFrame* frame) {
    // A missing sequence or frame draws nothing.
    if (sequence != nullptr && frame != nullptr) {
        DrawImageFrame(g, p, sequence->mImage.GetImage(), sequence->mFrameBoxWidth, *frame,
                       IsDrawnMirrored());
    }
}

void KCItemPart::DrawImageFrame(Zest::Graphics& g, KCPoint p, Zest::Image* image, int boxWidth,
                                const KCAnmFrame& frameRecord, bool mirrored) {
    if (image == nullptr) {
        return;
    }
    const KCAnmFrame* frame = &frameRecord;
    const Zest::Color savedColor = g.GetColor();
    // A nonzero tint colours the image with that ARGB colour.
    if (mTint != 0) {
        g.SetColor(UnpackArgb(mTint));
        g.SetColorizeImages(true);
    }
    if (mAlpha != 1.0f) {
        // With a tint, the part's alpha scales the tint's alpha. Without one, the image is
        // coloured white at the part's alpha, so 0.5 gives an alpha of 127.
        if (g.GetColorizeImages()) {
            Zest::Color color = g.GetColor();
            color.mAlpha = static_cast<int>(static_cast<float>(color.mAlpha) * mAlpha);
            g.SetColor(color);
        } else {
            g.SetColorizeImages(true);
            g.SetColor(Zest::Color(255, 255, 255, static_cast<int>(mAlpha * 255.0f)));
        }
    }
    const Zest::Rect src(frame->mX, frame->mY, frame->mWidth, frame->mHeight);
    // The frame's box, sizes and offsets come from the animation file and the scale and its
    // point from the scene and effects: every sum and product is taken wide and comes back
    // clamped to the int range.
    const int64_t dx =
        mirrored ? int64_t{boxWidth} - frame->mWidth - frame->mOffsetX : int64_t{frame->mOffsetX};
    const KCPoint at = Moved(p, dx, frame->mOffsetY);
    Zest::Rect dest(at.mX, at.mY, frame->mWidth, frame->mHeight);
    // A scale within 0.01 of 1 draws at natural size. Otherwise the box grows about the scale
    // point: x 100, point 20 and scale 2 give an x of 80 and twice the frame's width.
    if (std::fabs(mScale - 1.0f) >= 0.01f) {
        const auto a = static_cast<float>(int64_t{mScalePoint.mX} + mEffectScalePoint.mX);
        const auto b = static_cast<float>(int64_t{mScalePoint.mY} + mEffectScalePoint.mY);
        dest = Zest::Rect(Zest::TruncToInt(static_cast<float>(at.mX) + a - a * mScale),
                          Zest::TruncToInt(static_cast<float>(at.mY) + b - b * mScale),
                          Zest::TruncToInt(static_cast<float>(frame->mWidth) * mScale),
                          Zest::TruncToInt(static_cast<float>(frame->mHeight) * mScale));
    }
    g.DrawImageMirror(image, dest, src, mirrored);
    // A highlighted owner gets a second, additive pass in white at alpha 50 over the same
    // rectangle.
    if (mOwner != nullptr && mOwner->IsHighlighted()) {
        const Zest::Color beforeHighlight = g.GetColor();
        g.SetDrawMode(Zest::kDrawModeAdditive);
        g.SetColor(Zest::Color(255, 255, 255, 50));
        g.SetColorizeImages(true);
        g.DrawImageMirror(image, dest, src, mirrored);
        g.SetDrawMode(Zest::kDrawModeNormal);
        g.SetColor(beforeHighlight);
        g.SetColorizeImages(false);
    }
    // The colour is restored, but colourizing is left off whatever it was before.
    g.SetColor(savedColor);
    g.SetColorizeImages(false);
}

void KCItemPart::AddGhost() {
    if (mAnimation == nullptr || mOwner == nullptr) {
        return;
    }
    const KCPoint p = Moved(mOwner->GetScreenPoint(mOffset), mEffectOffset.mX, mEffectOffset.mY);
    // A ghost keeps the current sequence, frame and screen point, starting at alpha 70 on the 0 to
    // 255 scale.
    mGhosts.push_back({mAnimation->GetCurrentSequence(), mAnimation->GetCurrentFrame(), p, 70.0f});
}

void KCItemPart::FadeGhosts(float amount) {
    for (auto it = mGhosts.begin(); it != mGhosts.end();) {
        it->mAlpha -= amount;
        // Each call lowers every ghost by the amount and drops it at 0 or below: at 10 per call, a
        // new ghost lasts seven calls.
        it = it->mAlpha <= 0.0f ? mGhosts.erase(it) : std::next(it);
    }
}

KCItemPart* KCItemPart::GetZParent() const {
    return mZParentName.empty() ? nullptr : FindItemPart(mZParentName);
}

KCItemPart* FindItemPart(const std::string& reference) {
    // "worker1:hand$2" names the second "hand" part of "worker1", and without "$" the first is
    // meant.
    const size_t colon = reference.find(':');
    if (colon == std::string::npos) {
        LogWrite("WARNING: Invalid part name '%s'", reference.c_str());
        return nullptr;
    }
    // The item's name is cut to 127 characters, as the item's own name is when it is read.
    const std::string itemName = reference.substr(0, std::min(colon, kWorldNameSize - 1));
    const size_t dollar = reference.find('$', colon + 1);
    const std::string partName = reference.substr(
        colon + 1, dollar == std::string::npos ? std::string::npos : dollar - colon - 1);
    long long index = 0;
    if (dollar != std::string::npos) {
        // The number is read with a bound: a run of digits too long for it names no part.
        long long n = 0;
        const char* first = reference.data() + dollar + 1;
        const char* last = reference.data() + reference.size();
        // Non-digits leave n at 0, and a run too long sets it to -1. Both, like "$0", give a
        // negative index and so no part.
        if (std::from_chars(first, last, n).ec == std::errc::result_out_of_range) {
            n = -1;
        }
        index = n - 1;
    }
    KCItem* item = FindItem(itemName);
    if (item == nullptr) {
        LogWrite("WARNING: Item not found '%s'", itemName.c_str());
        return nullptr;
    }
    // The index is checked against the item's total part count before FindPart looks among the
    // parts of that name.
    if (index < 0 || index >= static_cast<long long>(item->GetParts().size())) {
        return nullptr;
    }
    return item->FindPart(partName, static_cast<int>(index));
}
