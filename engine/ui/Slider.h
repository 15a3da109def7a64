// A setting control made of a background text, a bar and a thumb text (the options screen's
// volumes): a press inside its zone sets the value, the bar follows the value and the thumb is
// placed along the slider. Presses set the value; dragging does not. The slider reports
// nothing; screens read its value.
//
// The element (type "kcslider"), besides the common attributes:
//
//   mz_x, mz_y, mz_width, mz_height   the zone that reacts to presses (0)
//   mz_dz1, mz_dz2         dead zones at the left and right end: presses there give 0 and the
//                          maximum (0)
//   element "back", "bar", "thumb"   kctext, kcbar and kctext grammar (their `type` not read);
//                          each may be missing. The thumb's x is its margin at both ends.
#pragma once

#include "engine/ui/CandyWidget.h"

class KCBar;
class KCText;

class KCSlider : public KCCandyWidget {
public:
    using KCCandyWidget::KCCandyWidget;

    virtual void LoadFromXml(XmlNode node);
    virtual void SetMax(int max);
    virtual void SetValue(int value);
    virtual int GetValue() { return mValue; }

    void Update() override;
    void MouseButtonDown(int x, int y, int button, int clickCount) override;
    // Keeps "back", "bar" and "thumb"; presses on any child reach the slider.
    void AddChild(const std::string& name, KCCandyWidget* child) override;
    // The children lock their own images.
    void Activate() override {}
    void Deactivate() override {}

    int GetMax() const { return mMax; }
    KCBar* GetBar() const { return mBar; }
    KCText* GetThumb() const { return mThumb; }
    KCText* GetBack() const { return mBack; }

    int mZoneX = 0;
    int mZoneY = 0;
    int mZoneWidth = 0;
    int mZoneHeight = 0;
    int mLeftDeadZone = 0;
    int mRightDeadZone = 0;

private:
    template <typename Child>
    void LoadChild(XmlNode node, const char* name);

    int mMax = 0;
    int mValue = 0;
    KCBar* mBar = nullptr;
    KCText* mThumb = nullptr;
    KCText* mBack = nullptr;
    int mThumbMargin = 0;
};
