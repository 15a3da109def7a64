// The objects of a comic strip: pictures, text panels (rendered once into a picture of their
// own), sound effects and single music tracks. Each reads its `objects/object` element of
// "cfg\comix.xml"; pictures and texts keep their animatable properties in a KCComixPicState that
// the strip's actors change while it plays, and draw themselves through the drawing context's
// matrix blit. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Vector2.h"
#include "engine/core/Xml.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "game/screens/AtlasPack.h"

namespace Zest {
class Graphics;
}

class KCComix;
class KCComixChannel;
class KCComixTrack;
class KCComixObjectPic;
class KCComixObjectSound;

// The clip rectangle a picture starts with: the whole screen of the strip's design.
inline constexpr Zest::Rect kComixDefaultClip{0, 0, 1024, 768};

struct KCComixPicState {
    // The tint; its alpha is not used.
    Zest::Color mColor{255, 255, 255, 255};
    Zest::ZestVector2 mPos;
    // Added to the position.
    Zest::ZestVector2 mOffset;
    // The pivot is given in screen coordinates.
    bool mCenterposGlobal = false;
    // The pivot of scaling and rotation.
    Zest::ZestVector2 mCenterpos;
    float mScale = 1.0f;
    // 0 to 1.
    float mAlpha = 1.0f;
    bool mVisible = true;
    // Degrees.
    float mAngle = 0.0f;
    // The mask stays at mMaskStaticPos instead of following the picture.
    bool mStaticMask = false;
    Zest::ZestVector2 mMaskStaticPos;
    Zest::Rect mClipRect = kComixDefaultClip;
};

class KCComixObject {
public:
    virtual ~KCComixObject() = default;

    virtual void Load(KCComix& strip, XmlNode node);
    virtual void Reset() {}
    virtual void Draw(Zest::Graphics& g);
    virtual KCComixObjectPic* AsPic() { return nullptr; }
    virtual KCComixObjectSound* AsSound() { return nullptr; }
    virtual void Stop() {}

    std::string mName;
};

class KCComixObjectPic : public KCComixObject {
public:
    // The kind's own attributes into the initial state, then the shared ones, then Reset.
    void Load(KCComix& strip, XmlNode node) override;
    // Current state := initial state.
    void Reset() override { mState = mInitialState; }
    // Nothing while hidden, without an image or of no size, or for a cell whose page is
    // missing.
    void Draw(Zest::Graphics& g) override;
    KCComixObjectPic* AsPic() override { return this; }

    // The picture's `file`, `pos`, `offset`, `maskStaticPos` and `color`.
    virtual void LoadAttributes(KCComix& strip, XmlNode node);

    std::string mFileName;
    std::string mMaskName;
    KCComixPicState mState;
    KCComixPicState mInitialState;
    KCImageRef mImage;
    KCImageRef mMask;
};

// A text panel: the localised text word-wrapped into a transparent image of the panel's size,
// which then behaves as a picture placed at the panel's corner.
class KCComixObjectText : public KCComixObjectPic {
public:
    // Without its font the panel stays transparent.
    void LoadAttributes(KCComix& strip, XmlNode node) override;
};

class KCComixObjectSound : public KCComixObject {
public:
    enum class Kind { Sound, Music };

    explicit KCComixObjectSound(Kind kind);
    // Stops the sound.
    ~KCComixObjectSound() override;

    // `sound_id`: a channel of that sound effect, or the single track of that music id.
    void Load(KCComix& strip, XmlNode node) override;
    KCComixObjectSound* AsSound() override { return this; }
    void Stop() override;

    // The actors' setters; without a channel or track they do nothing.
    void SetPlay(bool play);
    void SetPan(float pan);
    // A percentage of the player's setting; 0 while muted.
    void SetVolume(float volume);

    Kind GetKind() const { return mKind; }
    KCComixChannel* GetChannel() const { return mChannel.get(); }
    KCComixTrack* GetTrack() const { return mTrack; }

    std::string mSoundId;

private:
    Kind mKind;
    std::unique_ptr<KCComixChannel> mChannel;
    KCComixTrack* mTrack = nullptr;
};
