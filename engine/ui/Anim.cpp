/*
 * Plays a list of textures as frames at a fixed rate. LoadFromXml reads the rate, the looping flag
 * and one frame per texture element. Activate locks every frame and restarts at frame 0, and
 * Deactivate unlocks them and stops. Each Update adds a fixed tick to a time accumulator and
 * advances at most one frame.
 */
#include "engine/ui/Anim.h"

#include "engine/core/Texture.h"
#include "framework/graphics/Graphics.h"

void KCAnim::LoadFromXml(XmlNode node) {
    KCCandyWidget::LoadFromXml(node);
    XmlGetAttrInt(node, L"fps", mFps);
    XmlGetAttrBool(node, L"oneshot", mOneshot);
    for (XmlNode element : node.children("texture")) {
        if (std::unique_ptr<KCTexture> frame = LoadTexture(element)) {
            mFrames.push_back(std::move(frame));
        }
    }
    mCurrent = mFrames.empty() ? -1 : 0;
}

void KCAnim::Activate() {
    KCCandyWidget::Activate();
    for (auto& frame : mFrames) {
        frame->LockAll();
    }
    mStopped = false;
    mCurrent = mFrames.empty() ? -1 : 0;
}

void KCAnim::Deactivate() {
    KCCandyWidget::Deactivate();
    for (auto& frame : mFrames) {
        frame->UnlockAll();
    }
    mCurrent = -1;
    mStopped = true;
}

void KCAnim::Update() {
    KCCandyWidget::Update();
    if (mStopped || mCurrent < 0) {
        return;
    }
    mTime += kUpdateSeconds;
    if (mFps == 0) {
        return;
    }
    const float frameTime = 1.0f / static_cast<float>(mFps);
    if (mTime < frameTime) {
        return;
    }
    // Only one frame time is taken off, so at most one frame advances per update, and the leftover
    // time carries into the next update.
    mTime -= frameTime;
    if (mCurrent + 1 < GetFrameCount()) {
        ++mCurrent;
    } else if (!mOneshot) {
        mCurrent = 0;
    } else {
        mStopped = true;
        return;
    }
    Zest::WidgetContainer::MarkDirty();
}

void KCAnim::Draw(Zest::Graphics& graphics) {
    graphics.SetColorizeImages(true);
    graphics.SetColor(GetTreeColor());
    // The index is -1 when no frames loaded or after Deactivate, and then nothing is drawn.
    if (mCurrent >= 0) {
        mFrames[mCurrent]->Draw(graphics, Zest::Rect(0, 0, mWidth, mHeight));
    }
}
