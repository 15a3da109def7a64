// The target an effect acts on: a widget, a scene object or one of its parts. Effect callbacks
// reach their target through these setters, which only store the value; the target applies it
// in its next update.
#pragma once

#include <string>

class KCIEffect {
public:
    virtual void SetAlpha(float alpha) = 0;
    virtual void SetScale(float scale) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetScalePointX(int x) = 0;
    virtual void SetScalePointY(int y) = 0;
    virtual void SetOffsetX(int x) = 0;
    virtual void SetOffsetY(int y) = 0;
    virtual std::string GetName() = 0;

protected:
    ~KCIEffect() = default;
};
