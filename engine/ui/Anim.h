// A sequence of pictures, one texture element per frame, stepping at a fixed rate, looping or
// stopping on the last frame. Frames may come from different images and be of different sizes;
// each is drawn into the widget's rectangle. The sequence starts from its first frame every time
// the widget becomes shown.
//
// The element (type "kcanim"), besides the common attributes:
//
//   fps                    frames per second; 0 holds the current frame (0)
//   oneshot                bool; stop on the last frame instead of looping (false)
//   texture                any number of texture elements, one frame each, in document order
#pragma once

#include <memory>
#include <vector>

#include "engine/ui/CandyWidget.h"

class KCAnim : public KCCandyWidget {
public:
    using KCCandyWidget::KCCandyWidget;

    virtual void LoadFromXml(XmlNode node);

    void Update() override;
    void Draw(Zest::Graphics& graphics) override;
    void Activate() override;
    void Deactivate() override;

    // The index of the frame drawn; -1 when none is.
    int GetCurrentFrame() const { return mCurrent; }
    int GetFrameCount() const { return static_cast<int>(mFrames.size()); }
    bool IsStopped() const { return mStopped; }

    int mFps = 0;
    bool mOneshot = false;

private:
    float mTime = 0.0f;
    bool mStopped = true;
    std::vector<std::unique_ptr<KCTexture>> mFrames;
    int mCurrent = -1;
};
