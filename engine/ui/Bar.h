// A value out of a maximum shown as a row of equal segments, each drawn from a "fill" or an
// "empty" cut of the texture registry: ceil(segments x value / maximum) of them filled, limited
// to the row. Screens set the numbers; the bar reports nothing.
//
// The element (type "kcbar"), besides the common attributes:
//
//   seg_width              width of one segment; a bar without a positive width draws nothing
//   texture "fill", "empty"    `texture` (image id), `u`, `v` (0), `height` (the bar's height);
//                          without both, or without a positive height, the bar draws nothing
//
// Only the segments within the drawing context's clip are drawn, so a bar far wider than the
// screen costs no more than one that fits.
#pragma once

#include <utility>

#include "engine/core/Texture.h"
#include "engine/ui/CandyWidget.h"

class KCBar : public KCCandyWidget {
public:
    using KCCandyWidget::KCCandyWidget;

    virtual void SetMax(int max) { mMax = max; }
    virtual void SetValue(int value) { mValue = value; }
    virtual void LoadFromXml(XmlNode node);
    // Both segment pictures show the image.
    virtual void SetImageBoth(const KCImageHandle& handle);

    void Draw(Zest::Graphics& graphics) override;
    void Activate() override;
    void Deactivate() override;

    int GetMax() const { return mMax; }
    int GetValue() const { return mValue; }
    int GetSegmentWidth() const { return mSegmentWidth; }
    KCTexture& GetFill() { return mFill; }
    KCTexture& GetEmpty() { return mEmpty; }

private:
    // The product of the scale of the bar and of every widget up its parent chain.
    float GetTreeScale() const;
    // The segments from first to last (exclusive) that fall within the context's clip.
    static std::pair<int, int> VisibleSegments(const Zest::Graphics& graphics, int step, int count);

    int mMax = 0;
    int mValue = 0;
    int mSegmentWidth = 0;
    KCTexture mFill;
    KCTexture mEmpty;
};
