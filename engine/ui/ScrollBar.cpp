/*
 * Loads a scroll bar's track ends and three optional buttons from its element, and ButtonPressed
 * steps a position by one for the up and down ids. Each update clamps the position to 0 through
 * the maximum and moves the slider button along the track in proportion to it. SetMax also enables
 * or disables the buttons, so a bar with nothing to scroll shows no slider.
 */
#include "engine/ui/ScrollBar.h"

#include <algorithm>

#include "engine/ui/Button.h"
#include "framework/app/IntConversion.h"

void KCScrollBar::LoadFromXml(XmlNode node) {
    KCCandyWidget::LoadFromXml(node);
    XmlGetAttrInt(node, L"distx1", mTrackStartX);
    XmlGetAttrInt(node, L"disty1", mTrackStartY);
    XmlGetAttrInt(node, L"distx2", mTrackEndX);
    XmlGetAttrInt(node, L"disty2", mTrackEndY);
    mUpButton = LoadButton(node, "up", kUp);
    mDownButton = LoadButton(node, "down", kDown);
    mSliderButton = LoadButton(node, "slider", kSlider);
}

KCButton* KCScrollBar::LoadButton(XmlNode node, const char* name, ButtonId id) {
    // A missing element leaves that button null, and every use of the three buttons here checks
    // for that.
    const XmlNode element = XmlSelectNode(node, "element[@name=$name]", {{"name", name}});
    if (!element) {
        return nullptr;
    }
    auto* button = new KCButton(this, id, this);
    button->LoadFromXml(element);
    AddChild(name, button);
    return button;
}

void KCScrollBar::SetMax(int max) {
    mMax = max;
    SetDisabled(max <= 0);
}

void KCScrollBar::SetDisabled(bool disabled) {
    for (KCButton* button : {mUpButton, mDownButton}) {
        if (button != nullptr) {
            button->SetDisabled(disabled);
        }
    }
    if (mSliderButton == nullptr) {
        return;
    }
    if (disabled) {
        mSliderButton->Hide();
    } else {
        mSliderButton->Show();
    }
}

void KCScrollBar::ButtonPressed(std::intptr_t id) {
    if (id == kUp && mPosition > 0) {
        --mPosition;
    } else if (id == kDown && mPosition < mMax) {
        ++mPosition;
    }
}

void KCScrollBar::Update() {
    KCCandyWidget::Update();
    // A position written directly, or left beyond a maximum that has since shrunk, is pulled back
    // into range here; a negative maximum clamps it to 0.
    mPosition = std::clamp(mPosition, 0, std::max(mMax, 0));
    // A maximum of 0 would divide by zero below, so the slider then stays where it was.
    if (mMax == 0 || mSliderButton == nullptr) {
        return;
    }
    // Track ends come from the description: the arithmetic stays inside the int range.
    const float t = static_cast<float>(mPosition) / static_cast<float>(mMax);
    const auto along = [t](int start, int end) {
        const float offset = t * (static_cast<float>(end) - static_cast<float>(start));
        return Zest::ClampToInt(int64_t{start} + Zest::TruncToInt(offset));
    };
    mSliderButton->Move(along(mTrackStartX, mTrackEndX), along(mTrackStartY, mTrackEndY));
}
