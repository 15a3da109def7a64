// An optionally animated picture of the user interface: frames that are texture handles, the
// part of each frame image that is drawn, a frame rate with oneshot or looping play, additive
// drawing, and a matrix and clip rectangle for transformed drawing. Widgets build theirs from
// the texture attributes of the user-interface description:
//
//   u, v            top left of the source rectangle (0, 0)
//   width, height   size of the source rectangle (the caller's default)
//   fps             frames per second; 0 = a single picture
//   count           number of frames when fps is not 0 (1); at most kMaxFrames are made
//   oneshot         nonzero stops on the last frame, 0 loops (1)
//   texture         texture id; animated frames are the ids "%s%02d" of it and 0 .. count - 1
//   mode            "additive" draws additively
//
// Frames are not locked by loading: each is loaded by its first draw or by LockAll.
#pragma once

#include <vector>

#include "engine/core/ImageRegistry.h"
#include "engine/core/Xml.h"
#include "framework/app/Matrix3.h"
#include "framework/graphics/Rect.h"

namespace Zest {
class Graphics;
}

class KCTexture {
public:
    // The most frames one texture element makes.
    static constexpr int kMaxFrames = 1000;

    KCTexture() = default;
    // Takes the frames as unlocked handles, the source rectangle, additive flag, animation state
    // and visibility; the clip rectangle is empty and the matrix the identity.
    KCTexture(const KCTexture& other);
    KCTexture& operator=(const KCTexture&) = delete;
    virtual ~KCTexture() = default;

    void LoadFromXml(const KCImageRegistry& registry, XmlNode node, int defaultWidth,
                     int defaultHeight);

    // Advances the animation by at most one frame.
    void Step(float seconds);
    // Frame 0, time 0, playing.
    void Restart();
    // Back to frame 0; time and playing state stay.
    void Rewind() { mFrame = 0; }
    bool IsPlaying() const { return mPlaying; }

    // The current frame's source rectangle stretched into the destination.
    void Draw(Zest::Graphics& graphics, const Zest::Rect& destination);
    // The current frame through the matrix, clipped to the texture's clip rectangle.
    void DrawTransformed(Zest::Graphics& graphics);

    // The handle becomes the only frame.
    void SetImage(const KCImageHandle& handle, const Zest::Rect& sourceRect);
    // A still picture of the handle: the animation is reset and the old frames unlocked.
    void SetSingleImage(const KCImageHandle& handle);
    void SetSourceRect(const Zest::Rect& rect) { mSourceRect = rect; }
    void SetMatrix(const Zest::Matrix3& matrix) { mMatrix = matrix; }
    void SetClipRect(const Zest::Rect& rect) { mClipRect = rect; }
    void SetVisible(bool visible) { mVisible = visible; }
    bool IsVisible() const { return mVisible; }

    void LockAll();
    void UnlockAll();
    // No frames, or the first frame's handle is empty.
    bool IsEmpty() const;

    int GetFrame() const { return mFrame; }
    int GetFrameCount() const { return mFrameCount; }
    int GetFps() const { return mFps; }
    bool IsOneshot() const { return mOneshot; }
    bool IsAdditive() const { return mAdditive; }
    const Zest::Rect& GetSourceRect() const { return mSourceRect; }
    const Zest::Rect& GetClipRect() const { return mClipRect; }
    const std::vector<KCImageHandle>& GetFrames() const { return mFrames; }

private:
    // The current frame's handle when it can be drawn, else null.
    KCImageHandle* DrawableFrame();

    std::vector<KCImageHandle> mFrames;
    Zest::Rect mSourceRect;
    bool mAdditive = false;
    Zest::Matrix3 mMatrix;
    Zest::Rect mClipRect;
    int mFps = 0;
    int mFrame = 0;
    int mFrameCount = 0;
    bool mOneshot = true;
    float mTime = 0.0f;
    bool mVisible = true;
    bool mPlaying = true;
};
