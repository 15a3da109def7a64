/*
 * Loads the six looks from the box's texture elements into the base texture list under key 0 and
 * keeps a pointer to each look by state. Each update hides all of them and shows the one for the
 * current checked, disabled and hover state. A click released while the pointer is over the box
 * flips the state, and state changes and mouse events mark the box dirty so that it is redrawn.
 */
#include "engine/ui/CheckBox.h"

#include "engine/core/Texture.h"
#include "framework/graphics/Graphics.h"

namespace {

// Both tables are indexed by Look: position 0 is normal, 1 is over and 2 is disabled.
constexpr const char* kUncheckedIds[] = {"normal", "over", "disabled"};
constexpr const char* kCheckedIds[] = {"check_normal", "check_over", "check_disabled"};

}  // namespace

void KCCheckBox::SetChecked(bool checked) {
    mChecked = checked;
    Zest::WidgetContainer::MarkDirty();
}

void KCCheckBox::LoadFromXml(XmlNode node) {
    KCCandyWidget::LoadFromXml(node);
    // Each look found is owned by the texture list, and its raw pointer is stored in the array
    // slot for that state; a missing element leaves the slot null.
    const auto load = [this, node](const char* const(&ids)[kLookCount],
                                   std::array<KCTexture*, kLookCount>& looks) {
        for (int look = 0; look < kLookCount; ++look) {
            const XmlNode element = XmlSelectNode(node, "texture[@id=$id]", {{"id", ids[look]}});
            if (!element) {
                continue;
            }
            std::unique_ptr<KCTexture> texture = LoadTexture(element);
            looks[look] = texture.get();
            AddTexture(0, std::move(texture));
        }
    };
    load(kUncheckedIds, mUncheckedLooks);
    load(kCheckedIds, mCheckedLooks);
}

KCTexture* KCCheckBox::GetLook(bool checked, Look look) const {
    return (checked ? mCheckedLooks : mUncheckedLooks)[look];
}

void KCCheckBox::Update() {
    KCCandyWidget::Update();
    // Hides every look first, so only the one chosen below is drawn.
    SetTextureVisible(0, false);
    Look look = kNormalLook;
    if (mDisabled) {
        look = kDisabledLook;
    } else if (mIsOver) {
        // The over look is used only when it exists and holds an image; otherwise a hovered box
        // keeps its normal look.
        const KCTexture* over = GetLook(mChecked, kOverLook);
        if (over != nullptr && !over->IsEmpty()) {
            look = kOverLook;
        }
    }
    if (KCTexture* shown = GetLook(mChecked, look)) {
        shown->SetVisible(true);
    }
}

void KCCheckBox::Draw(Zest::Graphics& graphics) {
    graphics.SetColorizeImages(true);
    graphics.SetColor(GetTreeColor());
    KCCandyWidget::Draw(graphics);
}

void KCCheckBox::MouseEnter() {
    KCCandyWidget::MouseEnter();
    Zest::WidgetContainer::MarkDirty();
}

void KCCheckBox::MouseLeave() {
    KCCandyWidget::MouseLeave();
    Zest::WidgetContainer::MarkDirty();
}

void KCCheckBox::MouseButtonUp(int x, int y, int button, int clickCount) {
    KCCandyWidget::MouseButtonUp(x, y, button, clickCount);
    // Only a release with the pointer over the box flips the state.
    if (mIsOver) {
        mChecked = !mChecked;
    }
    Zest::WidgetContainer::MarkDirty();
}
