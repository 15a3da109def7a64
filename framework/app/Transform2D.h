// A 2D transform built lazily from translations, one rotation and one scale. The common cases
// (translations only; a scale then translations; translation, rotation, translation) stay a
// handful of numbers until the matrix is asked for; anything else switches to matrix mode, where
// each step multiplies the matrix directly.
#pragma once

#include "framework/app/Matrix3.h"

namespace Zest {

class Transform2D {
public:
    Transform2D() : mMatrix(false) { Reset(); }

    void Reset();
    void Translate(float tx, float ty);
    void Rotate(float angle);  // radians
    void RotateDegrees(float degrees);
    void Scale(float sx, float sy);
    const Matrix3& GetMatrix();

private:
    void SwitchToMatrixMode();
    void RebuildIfNeeded();

    Matrix3 mMatrix;
    bool mNeedsRebuild = true;
    bool mMatrixMode = false;
    bool mRotated = false;
    bool mScaled = false;
    // The simple form stands for post-translation x (scale or rotation) x pre-translation.
    float mPreX = 0, mPreY = 0;
    float mPostX = 0, mPostY = 0;
    float mScaleX = 1, mScaleY = 1;
    float mAngle = 0;
};

}  // namespace Zest
