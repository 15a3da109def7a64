#include "engine/ui/Bar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/ui/ImageCut.h"
#include "framework/app/IntConversion.h"
#include "framework/graphics/Graphics.h"

void KCBar::LoadFromXml(XmlNode node) {
    KCCandyWidget::LoadFromXml(node);
    XmlGetAttrInt(node, L"seg_width", mSegmentWidth);
    // A negative default would stand for the picture's own size: a bar with no width or height
    // of its own keeps a size of 0 and draws nothing.
    const int segmentWidth = std::max(mSegmentWidth, 0);
    const int height = std::max(mHeight, 0);
    LoadImageCut(node, "fill", mFill, segmentWidth, height);
    LoadImageCut(node, "empty", mEmpty, segmentWidth, height);
}

void KCBar::SetImageBoth(const KCImageHandle& handle) {
    mFill.SetSingleImage(handle);
    mEmpty.SetSingleImage(handle);
}

float KCBar::GetTreeScale() const {
    float scale = 1.0f;
    for (const KCCandyWidget* widget = this; widget != nullptr;
         widget = widget->GetParentWidget()) {
        scale *= widget->GetScale();
    }
    return scale;
}

void KCBar::Draw(Zest::Graphics& graphics) {
    graphics.SetColorizeImages(true);
    graphics.SetColor(GetTreeColor());
    if (mFill.IsEmpty() || mEmpty.IsEmpty() || mHeight <= 0) {
        return;
    }
    // A segment width of 0 (or less) would divide by zero.
    const int segment = mFill.GetSourceRect().mWidth;
    if (segment <= 0) {
        return;
    }
    const int count = mWidth / segment;
    if (count < 1) {
        return;
    }
    // Scales come from the description and effects: the segment positions are worked out wide.
    const int step = Zest::TruncToInt(static_cast<float>(segment) * GetTreeScale());
    if (step <= 0) {
        return;
    }
    // A maximum of 0 shows an empty bar rather than dividing by zero.
    const float filled = mMax > 0 ? static_cast<float>(mValue) / static_cast<float>(mMax) : 0.0f;
    const auto [first, last] = VisibleSegments(graphics, step, count);
    for (int i = first; i < last; ++i) {
        KCTexture& picture =
            static_cast<float>(i) / static_cast<float>(count) < filled ? mFill : mEmpty;
        const int64_t x = int64_t{i} * step;
        picture.Draw(graphics, Zest::Rect(Zest::ClampToInt(x), 0, step, mHeight));
    }
}

std::pair<int, int> KCBar::VisibleSegments(const Zest::Graphics& graphics, int step, int count) {
    // The clip rectangle in the bar's own coordinates; a row as wide as the int range would
    // otherwise cost one draw per segment, seen or not.
    const Zest::Rect& clip = graphics.mClipRect;
    const double left = clip.mX - static_cast<double>(graphics.mTransX);
    if (!std::isfinite(left)) {
        return {0, 0};
    }
    const double right = left + clip.mWidth;
    const double first = std::clamp(std::floor(left / step), 0.0, static_cast<double>(count));
    const double last = std::clamp(std::ceil(right / step), first, static_cast<double>(count));
    return {static_cast<int>(first), static_cast<int>(last)};
}

void KCBar::Activate() {
    KCCandyWidget::Activate();
    mFill.LockAll();
    mEmpty.LockAll();
}

void KCBar::Deactivate() {
    KCCandyWidget::Deactivate();
    mFill.UnlockAll();
    mEmpty.UnlockAll();
}
