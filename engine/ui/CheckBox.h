// A box that toggles its checked state on each click released over it and shows one of six
// looks by state: normal, over and disabled, unchecked and checked. Screens read the state; the
// box reports nothing.
//
// The element (type "kccheckbox"), besides the common attributes:
//
//   texture "normal", "over", "disabled"                     unchecked looks
//   texture "check_normal", "check_over", "check_disabled"   checked looks
//   A missing look leaves that state showing nothing.
#pragma once

#include <array>

#include "engine/ui/CandyWidget.h"

class KCCheckBox : public KCCandyWidget {
public:
    enum Look : int { kNormalLook = 0, kOverLook = 1, kDisabledLook = 2, kLookCount = 3 };

    using KCCandyWidget::KCCandyWidget;

    virtual void SetChecked(bool checked);
    virtual void LoadFromXml(XmlNode node);
    virtual bool IsChecked() { return mChecked; }

    void Update() override;
    void Draw(Zest::Graphics& graphics) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseButtonUp(int x, int y, int button, int clickCount) override;
    void MouseUpAt(int, int) override {}

    // The look of the state, or null when the description lacks it.
    KCTexture* GetLook(bool checked, Look look) const;

private:
    bool mChecked = false;
    std::array<KCTexture*, kLookCount> mCheckedLooks{};
    std::array<KCTexture*, kLookCount> mUncheckedLooks{};
};
