/*
 * Builds a slider from its element: a press zone with dead zones at both ends, and three optional
 * children it keeps pointers to. A press maps its x across the zone to a value from 0 to the
 * maximum. SetValue and SetMax pass their numbers on to the bar. Each update of a shown slider
 * clamps the value and places the thumb text along the slider, inside its margins.
 */
#include "engine/ui/Slider.h"

#include <algorithm>

#include "engine/ui/Bar.h"
#include "engine/ui/Text.h"
#include "framework/app/IntConversion.h"

void KCSlider::LoadFromXml(XmlNode node) {
    KCCandyWidget::LoadFromXml(node);
    XmlGetAttrInt(node, L"mz_x", mZoneX);
    XmlGetAttrInt(node, L"mz_y", mZoneY);
    XmlGetAttrInt(node, L"mz_width", mZoneWidth);
    XmlGetAttrInt(node, L"mz_height", mZoneHeight);
    XmlGetAttrInt(node, L"mz_dz1", mLeftDeadZone);
    XmlGetAttrInt(node, L"mz_dz2", mRightDeadZone);
    LoadChild<KCText>(node, "back");
    LoadChild<KCBar>(node, "bar");
    LoadChild<KCText>(node, "thumb");
    if (mThumb != nullptr) {
        // The thumb's loaded x becomes the margin kept free at both ends of the slider.
        mThumbMargin = mThumb->mX;
    }
}

template <typename Child>
void KCSlider::LoadChild(XmlNode node, const char* name) {
    const XmlNode element = XmlSelectNode(node, "element[@name=$name]", {{"name", name}});
    if (!element) {
        return;
    }
    auto* child = new Child(this);
    child->LoadFromXml(element);
    AddChild(name, child);
}

void KCSlider::AddChild(const std::string& name, KCCandyWidget* child) {
    if (child == nullptr) {
        return;
    }
    if (name == "back") {
        mBack = child->AsText();
    } else if (name == "bar") {
        mBar = dynamic_cast<KCBar*>(child);
    } else if (name == "thumb") {
        mThumb = child->AsText();
    }
    // With its children hidden from the mouse, a press on them lands on the slider.
    child->mMouseVisible = false;
    KCCandyWidget::AddChild(name, child);
}

void KCSlider::SetMax(int max) {
    mMax = max;
    if (mBar != nullptr) {
        mBar->SetMax(max);
    }
}

void KCSlider::SetValue(int value) {
    mValue = value;
    if (mBar != nullptr) {
        mBar->SetValue(value);
    }
}

void KCSlider::Update() {
    KCCandyWidget::Update();
    if (!IsVisibleInTree()) {
        return;
    }
    // Clamped the way the value was set, so that the bar shows the same number.
    const int clamped = std::clamp(mValue, 0, std::max(mMax, 0));
    if (clamped != mValue) {
        SetValue(clamped);
    }
    if (mMax == 0 || mThumb == nullptr) {
        return;
    }
    // The margin and sizes come from the description: worked out wide.
    const int64_t track = int64_t{mWidth} - 2 * int64_t{mThumbMargin};
    const int64_t thumbWidth = mThumb->mWidth;
    int64_t offset = Zest::TruncToInt(static_cast<float>(track) *
                                      (static_cast<float>(mValue) / static_cast<float>(mMax))) -
                     thumbWidth / 2;
    offset = std::max<int64_t>(0, std::min(offset, track - thumbWidth));
    mThumb->Move(Zest::ClampToInt(mThumbMargin + offset), mThumb->mY);
}

void KCSlider::MouseButtonDown(int x, int y, int button, int clickCount) {
    KCCandyWidget::MouseButtonDown(x, y, button, clickCount);
    Zest::WidgetContainer::MarkDirty();
    const bool inZone = mZoneY <= y && y <= int64_t{mZoneY} + mZoneHeight && mZoneX <= x &&
                        x <= int64_t{mZoneX} + mZoneWidth;
    if (!inZone) {
        return;
    }
    // The right dead zone is measured back from the slider's width, not from the zone's end, and
    // the left one is an x from the slider's origin.
    if (x > int64_t{mWidth} - mRightDeadZone) {
        SetValue(mMax);
    } else if (x >= mLeftDeadZone) {
        // A zone without width has only its start: 0, not 0/0.
        const float along = mZoneWidth > 0 ? static_cast<float>(int64_t{x} - mZoneX) /
                                                 static_cast<float>(mZoneWidth)
                                           : 0.0f;
        // Example: zone x 20, width 100, maximum 10, a press at x 70 gives along 0.5 and value 5;
        // SetValue does not clamp, the next update does.
        SetValue(Zest::TruncToInt(along * static_cast<float>(mMax)));
    } else {
        SetValue(0);
    }
}
