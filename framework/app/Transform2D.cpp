/*
 * Holds a 2D transform as a pre-translation, one scale or rotation and a post-translation, and
 * builds the 3x3 matrix only when GetMatrix asks for it. Each simple-form change sets
 * mNeedsRebuild, and RebuildIfNeeded composes the matrix from those numbers. A step the simple
 * form cannot hold calls SwitchToMatrixMode, which builds the matrix once; every later step then
 * multiplies the matrix directly.
 */
#include "framework/app/Transform2D.h"

namespace Zest {

void Transform2D::Reset() {
    mPreX = mPreY = 0;
    mPostX = mPostY = 0;
    mScaleX = mScaleY = 1;
    mAngle = 0;
    mRotated = mScaled = mMatrixMode = false;
    mNeedsRebuild = true;
}

void Transform2D::Translate(float tx, float ty) {
    if (mMatrixMode) {
        mMatrix.Translate(tx, ty);
        return;
    }
    mNeedsRebuild = true;
    // Once a rotation or scale exists, a translation acts after it, so it goes to the
    // post-translation.
    if (mRotated || mScaled) {
        mPostX += tx;
        mPostY += ty;
    } else {
        mPreX += tx;
        mPreY += ty;
    }
}

void Transform2D::Rotate(float angle) {
    if (mMatrixMode) {
        mMatrix.Rotate(angle);
        return;
    }
    // A scale followed by a rotation cannot be held as one scale plus one angle.
    if (mScaled) {
        SwitchToMatrixMode();
        mMatrix.Rotate(angle);
        return;
    }
    mAngle += angle;
    mRotated = true;
    mNeedsRebuild = true;
}

void Transform2D::RotateDegrees(float degrees) {
    Rotate(degrees * kPi / 180.0f);
}

void Transform2D::Scale(float sx, float sy) {
    if (mMatrixMode) {
        mMatrix.Scale(sx, sy);
        return;
    }
    // A horizontal mirror of an unmirrored transform stays simple; any other negative scale
    // would need a general matrix.
    const bool mirrorOnce = sx * mScaleX == -1.0f;
    // Example: with mScaleX 1, sx -1 gives -1 and stays simple; mirroring again gives -1 * -1 = 1,
    // which is not -1, so it switches.
    const bool staysSimple =
        !mRotated && mPreX == 0 && mPreY == 0 && (sx >= 0 || mirrorOnce) && sy >= 0;
    if (!staysSimple) {
        SwitchToMatrixMode();
        mMatrix.Scale(sx, sy);
        return;
    }
    mScaleX *= sx;
    mScaleY *= sy;
    mScaled = true;
    mNeedsRebuild = true;
}

const Matrix3& Transform2D::GetMatrix() {
    RebuildIfNeeded();
    return mMatrix;
}

void Transform2D::SwitchToMatrixMode() {
    if (mMatrixMode) {
        return;
    }
    // Set before the rebuild: afterwards, steps no longer set mNeedsRebuild, so later rebuilds
    // leave the multiplied matrix alone.
    mMatrixMode = true;
    RebuildIfNeeded();
}

void Transform2D::RebuildIfNeeded() {
    if (!mNeedsRebuild) {
        return;
    }
    mNeedsRebuild = false;
    mMatrix.LoadIdentity();
    mMatrix.m[2] = mPreX;
    mMatrix.m[5] = mPreY;
    if (mScaled) {
        // Scaled implies a zero pre-translation, so the scale goes straight into the diagonal.
        mMatrix.m[0] = mScaleX;
        mMatrix.m[4] = mScaleY;
    } else if (mRotated) {
        mMatrix.Rotate(mAngle);
    }
    if (mPostX != 0 || mPostY != 0) {
        mMatrix.Translate(mPostX, mPostY);
    }
}

}  // namespace Zest
