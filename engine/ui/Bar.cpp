#include "engine/ui/Bar.h"

#include "engine/ui/ImageCut.h"
#include "framework/app/IntConversion.h"
#include "framework/graphics/Graphics.h"

void KCBar::LoadFromXml(XmlNode node) {
    KCCandyWidget::LoadFromXml(node);
    XmlGetAttrInt(node, L"seg_width", mSegmentWidth);
    LoadImageCut(node, "fill", mFill, mSegmentWidth, mHeight);
    LoadImageCut(node, "empty", mEmpty, mSegmentWidth, mHeight);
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
    if (mFill.IsEmpty() || mEmpty.IsEmpty()) {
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
    // A maximum of 0 shows an empty bar rather than dividing by zero.
    const float filled = mMax > 0 ? static_cast<float>(mValue) / static_cast<float>(mMax) : 0.0f;
    // Scales come from the description and effects: the segment positions are worked out wide.
    const int step = Zest::TruncToInt(static_cast<float>(segment) * GetTreeScale());
    int64_t x = 0;
    for (int i = 0; i < count; ++i, x += step) {
        KCTexture& picture =
            static_cast<float>(i) / static_cast<float>(count) < filled ? mFill : mEmpty;
        picture.Draw(graphics, Zest::Rect(Zest::ClampToInt(x), 0, step, mHeight));
    }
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
