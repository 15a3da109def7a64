// Item parts: one drawable layer of a scene item, an animated sprite whose frames come from the
// sequence file named after the part ("anm\<name>.anm"), or a text drawn into an image of its
// own. A part has its own skin, orientation and mirroring, scale, alpha, tint, effect, fading
// afterimages (ghosts), and what the z-order solver needs: three order points on the floor, an
// optional z-parent and a flag for drawing over everything.
//
// A part's sequence names are its name, skin, orientation (left out for a "checkmark" part) and
// the animation name, run together and cut at 259 characters. Parts are read on the
// level-loading thread and used on the main thread; each part is owned on its own and never
// moves, since the effect tables of the part and its item point into it.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Xml.h"
#include "engine/fx/AnimController.h"
#include "engine/fx/Effect.h"
#include "engine/fx/KCIEffect.h"
#include "engine/fx/PartTable.h"
#include "framework/graphics/SharedImageHandle.h"
#include "game/world/Item.h"
#include "game/world/LookChange.h"

namespace Zest {
class Font;
class Graphics;
class Image;
}  // namespace Zest

// Where parts put the frame images they give up when a level is unloaded: the game board keeps
// them until the next level has taken its own. Without a keeper they are released at once.
class KCImageKeeper {
public:
    virtual void KeepImageHandle(const Zest::SharedImageHandle& handle) = 0;

protected:
    ~KCImageKeeper() = default;
};
extern KCImageKeeper* gImageKeeper;

// An afterimage of a moving part, drawn behind it at its own alpha (0 to 255).
struct PartGhost {
    const KCAnmSequence* mSequence = nullptr;
    const KCAnmFrame* mFrame = nullptr;
    KCPoint mPosition;
    float mAlpha = 0.0f;
};

// The longest sequence name a part composes.
inline constexpr size_t kMaxSequenceName = 259;

class KCItemPart : public KCIEffect {
public:
    explicit KCItemPart(KCItem* owner);
    virtual ~KCItemPart();
    KCItemPart(const KCItemPart&) = delete;
    KCItemPart& operator=(const KCItemPart&) = delete;

    void SetAlpha(float alpha) override { mAlpha = alpha; }
    void SetScale(float scale) override { mScale = scale; }
    void SetVisible(bool visible) override { mVisible = visible; }
    void SetScalePointX(int x) override { mScalePoint.mX = x; }
    void SetScalePointY(int y) override { mScalePoint.mY = y; }
    void SetOffsetX(int x) override { mEffectOffset.mX = x; }
    void SetOffsetY(int y) override { mEffectOffset.mY = y; }
    std::string GetName() override { return mName; }

    void LoadFromXml(XmlNode node);
    // Loads "anm\<name>.anm"; without the file the part has no animation.
    void LoadAnimation(const std::string& fileName);
    void SetSkin(const std::string& name);
    // A leading letter m is taken off and means mirrored; an empty name changes nothing. With
    // replay, a playing animation restarts under the new orientation.
    void SetOrientation(const std::string& name, bool replay);
    // The part's sequence name for an animation.
    std::string SequenceName(const std::string& animation) const;
    bool Play(const std::string& animation, bool keepTime);
    void PlayVariant(const std::string& animation);
    void SetFrame(int frame);
    // Drops a pending frame hold when the current sequence's name contains the text.
    void ReleaseHold(const std::string& text);
    bool Pause();
    bool Resume();
    float GetDuration() const;
    // Fetches the images of the sequences whose names contain the skin and orientation.
    void LoadImages();
    // Gives every fetched sequence image to the image keeper (or releases it) and clears it.
    void ReleaseFrameImages();
    void Show(bool show);
    void TriggerEffect(const std::string& message);
    bool IsShown() const;
    // An empty text turns the part back into a sprite.
    void SetText(const std::wstring& text, int width, int height);
    void Update();
    // The look the part shows now stays under the look that replaces it (a new skin) while the
    // effect of its item, or its own, plays the change; only the pixels the looks differ on
    // follow the part's alpha from the one to the other.
    void KeepLookForChange();
    void Draw(Zest::Graphics& g);
    void DrawFrame(Zest::Graphics& g, KCPoint p, const KCAnmSequence* sequence,
                   const KCAnmFrame* frame);
    void AddGhost();
    void FadeGhosts(float amount);
    KCItemPart* GetZParent() const;

    KCItem* GetOwner() const { return mOwner; }
    const std::string& Name() const { return mName; }
    const std::string& GetSkin() const { return mSkin; }
    const std::string& GetOrientation() const { return mOrientation; }
    bool IsMirrored() const { return mMirror; }
    bool IsCheckmark() const { return mCheckmark; }
    bool IsVisible() const { return mVisible; }
    bool IsZOver() const { return mZOver; }
    bool IsText() const { return mIsText; }
    const std::wstring& GetText() const { return mText; }
    float GetScale() const { return mScale; }
    float GetAlpha() const { return mAlpha; }
    KCPartPoint GetScalePoint() const { return mScalePoint; }
    KCPartPoint GetEffectOffset() const { return mEffectOffset; }
    KCPoint GetOffset() const { return mOffset; }
    void SetOffset(KCPoint offset) { mOffset = offset; }
    KCAnimController* GetAnimation() const { return mAnimation.get(); }
    KCEffect* GetEffect() const { return mEffect.get(); }
    const EffectPartBlock& GetEffectBlock() const { return mEffectBlock; }
    const PartEffectRecord& GetEffectRecord() const { return mEffectBlock.mRecords[0]; }
    const std::string& GetCurrentAnimation() const { return mCurrentAnimation; }
    const std::string& GetZParentName() const { return mZParentName; }
    const std::list<PartGhost>& GetGhosts() const { return mGhosts; }
    KCPoint GetOrderPoint(int i) const { return mOrderPoints[i]; }
    void SetOrderPoint(int i, KCPoint point) { mOrderPoints[i] = point; }
    void SetTint(uint32_t argb) { mTint = argb; }
    uint32_t GetTint() const { return mTint; }
    void SetTextColors(uint32_t rgba, uint32_t secondRgba) {
        mTextColor = rgba;
        mSubTextColor = secondRgba;
    }
    void SetFonts(Zest::Font* font, Zest::Font* subFont) {
        mFont = font;
        mSubFont = subFont;
    }

private:
    bool IsDrawnMirrored() const { return mMirror && !mCheckmark; }
    // The current frame's pixels on its sheet, laid where the part draws them relative to its
    // drawing point; false when the part draws no frame it can read.
    bool CurrentFrameView(KCPictureView& view) const;
    // A change of look plays on for as long as the effect of the item or of the part plays.
    bool ChangePlays() const;
    // The change of look drawn at the point; false when it cannot be.
    bool DrawChange(Zest::Graphics& g, KCPoint p);
    void DrawText(Zest::Graphics& g, KCPoint p);
    void DrawImageFrame(Zest::Graphics& g, KCPoint p, Zest::Image* image, int boxWidth,
                        const KCAnmFrame& frame, bool mirrored);
    void MakeTextImage();

    KCItem* mOwner;
    std::unique_ptr<KCAnimController> mAnimation;
    std::string mName;
    std::string mSkin;
    std::string mOrientation;
    bool mMirror = false;
    bool mCheckmark = false;
    std::map<std::string, std::string> mExchangeSkins;
    bool mVisible = true;
    bool mZOver = false;
    float mScale = 1.0f;
    float mAlpha = 1.0f;
    KCPartPoint mScalePoint;
    KCPartPoint mEffectScalePoint;
    KCPartPoint mEffectOffset;
    std::unique_ptr<KCEffect> mEffect;
    EffectPartBlock mEffectBlock;
    bool mIsText = false;
    bool mTextDirty = false;
    std::wstring mText;
    Zest::Font* mFont = nullptr;
    Zest::Font* mSubFont = nullptr;
    int mTextWidth = 0;
    int mTextHeight = 0;
    Zest::SharedImageHandle mTextImage;
    // Packed 0xRRGGBBAA.
    uint32_t mTextColor = 0xFFFFFFFFu;
    uint32_t mSubTextColor = 0x000000FFu;
    // Packed 0xAARRGGBB; 0 means no tint.
    uint32_t mTint = 0;
    std::list<PartGhost> mGhosts;
    std::string mCurrentAnimation;
    KCPoint mOffset;
    std::string mZParentName;
    KCPoint mOrderPoints[3];
    std::unique_ptr<KCLookChange> mLookChange;
};

// The part a reference "item:part" or "item:part$n" names (the n-th part of that name, from 1);
// null, with a warning logged, when the reference or the item is not found. The item is found by
// the first 127 characters of its name, as every reference to an item finds it.
KCItemPart* FindItemPart(const std::string& reference);
