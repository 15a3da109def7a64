// A scroll track with an up button, a down button and a slider button: the buttons step a
// position between 0 and a maximum, and the slider button is placed along the track by it. The
// list that owns a scroll bar reads and writes the position and the maximum directly.
//
// The element (type "kcscroll"), besides the common attributes:
//
//   distx1, disty1         start of the slider button's track (0, 0)
//   distx2, disty2         end of the track (0, 0)
//   element "up", "down", "slider"   buttons (kcbutton grammar, their `type` not read) with
//                          ids 1, 2 and 3; each may be missing
#pragma once

#include "engine/ui/CandyWidget.h"
#include "framework/widgets/ButtonListener.h"

class KCButton;

class KCScrollBar : public KCCandyWidget, public Zest::ButtonListener {
public:
    enum ButtonId : int { kUp = 1, kDown = 2, kSlider = 3 };

    using KCCandyWidget::KCCandyWidget;

    virtual void LoadFromXml(XmlNode node);
    // The maximum; a maximum of 0 or less disables the buttons and hides the slider.
    void SetMax(int max);

    void Update() override;
    // The buttons draw themselves.
    void Draw(Zest::Graphics&) override {}
    // Handed to the up and down buttons and shown by the slider; the bar's own state stays.
    void SetDisabled(bool disabled) override;
    // The buttons lock their own images.
    void Activate() override {}
    void Deactivate() override {}

    void ButtonPressed(std::intptr_t id) override;

    KCButton* GetUpButton() const { return mUpButton; }
    KCButton* GetDownButton() const { return mDownButton; }
    KCButton* GetSliderButton() const { return mSliderButton; }

    int mMax = 0;
    int mPosition = 0;
    int mTrackStartX = 0;
    int mTrackEndX = 0;
    int mTrackStartY = 0;
    int mTrackEndY = 0;

private:
    KCButton* LoadButton(XmlNode node, const char* name, ButtonId id);

    KCButton* mUpButton = nullptr;
    KCButton* mDownButton = nullptr;
    KCButton* mSliderButton = nullptr;
};
