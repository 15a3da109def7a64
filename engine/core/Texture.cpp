/*
 * Builds, animates and draws one texture. LoadFromXml reads a texture element and resolves its
 * frame ids into handles through the image registry. Step moves the current frame index on by
 * elapsed time, while Restart, Rewind and the Set calls reset it. Both draw methods go through
 * DrawableFrame, so an invisible texture or a frame index outside the frame list draws nothing.
 * Both also switch the context to additive mode only around their own drawing.
 */
#include "engine/core/Texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/graphics/Graphics.h"

namespace {

// Buffer sizes for the texture and mode attributes. XmlGetAttrString cuts a longer value to 127
// characters so that it fits with its terminator.
constexpr size_t kTextureIdSize = 128;
constexpr size_t kModeSize = 128;

}  // namespace

KCTexture::KCTexture(const KCTexture& other)
    : mFrames(other.mFrames),
      mSourceRect(other.mSourceRect),
      mAdditive(other.mAdditive),
      mFps(other.mFps),
      mFrame(other.mFrame),
      mFrameCount(other.mFrameCount),
      mOneshot(other.mOneshot),
      mTime(other.mTime),
      mVisible(other.mVisible),
      mPlaying(other.mPlaying) {}

void KCTexture::LoadFromXml(const KCImageRegistry& registry, XmlNode node, int defaultWidth,
                            int defaultHeight) {
    int u = 0;
    int v = 0;
    int width = defaultWidth;
    int height = defaultHeight;
    int fps = 0;
    int count = 1;
    int oneshot = 1;
    XmlGetAttrInt(node, L"u", u);
    XmlGetAttrInt(node, L"v", v);
    XmlGetAttrInt(node, L"width", width);
    XmlGetAttrInt(node, L"height", height);
    XmlGetAttrInt(node, L"fps", fps);
    XmlGetAttrInt(node, L"count", count);
    XmlGetAttrInt(node, L"oneshot", oneshot);
    char id[kTextureIdSize] = "";
    XmlGetAttrString(node, L"texture", id, sizeof(id));
    char mode[kModeSize] = "";
    XmlGetAttrString(node, L"mode", mode, sizeof(mode));

    mSourceRect = Zest::Rect(u, v, width, height);
    mFps = fps;
    mOneshot = oneshot != 0;
    mAdditive = std::strcmp(mode, "additive") == 0;

    // The count is the number of frames actually made, so that stepping never runs past them.
    const size_t first = mFrames.size();
    // Frames are appended after any already in the list, so mFrameCount counts only the new ones.
    // Any nonzero fps, negative too, animates. An fps of 0, or a count of 0 or less, loads the
    // single id. Example: id "fire" with count 3 gives "fire00", "fire01" and "fire02"; from frame
    // 100 on the index has three digits, as in "fire100".
    if (fps != 0 && count > 0) {
        // A count of 1500 makes 1000 frames.
        const int frames = std::min(count, kMaxFrames);
        for (int i = 0; i < frames; ++i) {
            // An id of up to 127 characters, three frame digits and the terminator fit in these
            // 144 bytes.
            char frameId[kTextureIdSize + 16];
            std::snprintf(frameId, sizeof(frameId), "%s%02d", id, i);
            mFrames.push_back(registry.GetHandle(frameId));
        }
    } else {
        mFrames.push_back(registry.GetHandle(id));
    }
    mFrameCount = static_cast<int>(mFrames.size() - first);
}

void KCTexture::Step(float seconds) {
    if (mFps == 0) {
        return;
    }
    // Time accumulates, and each call takes off only one frame duration, so a long step leaves its
    // remainder to later calls. Example at fps 10 (0.1 s a frame): Step(0.25) moves one frame and
    // keeps 0.15; the next Step(0) moves another frame and keeps 0.05.
    mTime += seconds;
    const float frameTime = 1.0f / static_cast<float>(mFps);
    if (mTime < frameTime) {
        return;
    }
    mTime -= frameTime;
    ++mFrame;
    if (mFrame < mFrameCount) {
        return;
    }
    // At the end a oneshot animation stays on its last frame (0 when there are none) and reports
    // that it is not playing. Step does not test mPlaying, so later calls land on the same last
    // frame.
    if (mOneshot) {
        mFrame = std::max(mFrameCount - 1, 0);
        mPlaying = false;
    } else {
        mFrame = 0;
    }
}

void KCTexture::Restart() {
    mFrame = 0;
    mTime = 0.0f;
    mPlaying = true;
}

KCImageHandle* KCTexture::DrawableFrame() {
    if (!mVisible || mFrame < 0 || static_cast<size_t>(mFrame) >= mFrames.size() ||
        mFrames[mFrame].IsEmpty()) {
        return nullptr;
    }
    return &mFrames[mFrame];
}

void KCTexture::Draw(Zest::Graphics& graphics, const Zest::Rect& destination) {
    KCImageHandle* frame = DrawableFrame();
    if (frame == nullptr) {
        return;
    }
    // Afterwards the mode is set back to normal, not to whatever mode the context had before.
    if (mAdditive) {
        graphics.SetDrawMode(Zest::kDrawModeAdditive);
    }
    if (Zest::Image* image = frame->GetImage()) {
        graphics.DrawImage(image, destination, mSourceRect);
    }
    if (mAdditive) {
        graphics.SetDrawMode(Zest::kDrawModeNormal);
    }
}

void KCTexture::DrawTransformed(Zest::Graphics& graphics) {
    KCImageHandle* frame = DrawableFrame();
    if (frame == nullptr) {
        return;
    }
    if (mAdditive) {
        graphics.SetDrawMode(Zest::kDrawModeAdditive);
    }
    // The texture's clip, in the target's coordinates, replaces the context's (the widget sets
    // it to its own bounds); it is kept within the target.
    const Zest::Image& target = *graphics.mDestImage;
    graphics.mClipRect =
        mClipRect.Intersection(Zest::Rect(0, 0, target.GetWidth(), target.GetHeight()));
    Zest::Image* image = frame->GetImage();
    frame->GetDesc()->GetRect();  // reports an image that did not load
    if (image != nullptr) {
        graphics.DrawImageMatrix(image, mMatrix, mSourceRect, 0.0f, 0.0f);
    }
    if (mAdditive) {
        graphics.SetDrawMode(Zest::kDrawModeNormal);
    }
}

// Keeps fps, the current frame, time and playing state. Only the frames, the frame count and the
// source rectangle change, unlike SetSingleImage.
void KCTexture::SetImage(const KCImageHandle& handle, const Zest::Rect& sourceRect) {
    mFrames.clear();
    mFrames.push_back(handle);
    mFrameCount = 1;
    mSourceRect = sourceRect;
}

void KCTexture::SetSingleImage(const KCImageHandle& handle) {
    mTime = 0.0f;
    mFrame = 0;
    mFps = 0;
    mPlaying = true;
    mFrameCount = 1;
    mOneshot = true;
    mFrames.clear();
    mFrames.push_back(handle);
}

void KCTexture::LockAll() {
    for (KCImageHandle& frame : mFrames) {
        frame.Lock();
    }
}

void KCTexture::UnlockAll() {
    for (KCImageHandle& frame : mFrames) {
        frame.Unlock();
    }
}

bool KCTexture::IsEmpty() const {
    return mFrames.empty() || mFrames.front().IsEmpty();
}
