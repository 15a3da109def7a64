/*
 * A 3×3 row-major matrix for 2D affine transforms. Points are treated as columns (x, y, 1), so
 * m[2] and m[5] hold the translation. Each transform step is multiplied in on the left, so it acts
 * after the steps that came before it.
 */
#include "framework/app/Matrix3.h"

#include <algorithm>
#include <cmath>

namespace Zest {

void Matrix3::LoadIdentity() {
    for (float& value : m) {
        value = 0;
    }
    m[0] = m[4] = m[8] = 1;
}

void Matrix3::Assign(const Matrix3& other) {
    *this = other;
}

// Computes this × other. The product goes into a temporary first because PreMultiply passes *this
// as both other and out.
void Matrix3::Multiply(const Matrix3& other, Matrix3& out) const {
    Matrix3 result(false);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            result.m[row * 3 + col] = m[row * 3] * other.m[col] +
                                      m[row * 3 + 1] * other.m[3 + col] +
                                      m[row * 3 + 2] * other.m[6 + col];
        }
    }
    out = result;
}

Point2F Matrix3::TransformPoint(float x, float y) const {
    return {m[0] * x + m[1] * y + m[2], m[3] * x + m[4] * y + m[5]};
}

Vector3F Matrix3::TransformVector3(float x, float y, float z) const {
    return {m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z,
            m[6] * x + m[7] * y + m[8] * z};
}

// this = step × this. Example: Rotate and then Translate(5, 0) rotates a point first and then
// moves it 5 to the right.
void Matrix3::PreMultiply(const Matrix3& step) {
    step.Multiply(*this, *this);
}

void Matrix3::Translate(float tx, float ty) {
    Matrix3 step;
    step.m[2] = tx;
    step.m[5] = ty;
    PreMultiply(step);
}

void Matrix3::Rotate(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix3 step;
    step.m[0] = c;
    step.m[1] = s;
    // With m[1] = s and m[3] = -s, a positive angle of 90° sends (1, 0) to (0, -1).
    step.m[3] = -s;
    step.m[4] = c;
    PreMultiply(step);
}

void Matrix3::RotateDegrees(float degrees) {
    Rotate(degrees * kPi / 180.0f);
}

void Matrix3::Scale(float sx, float sy) {
    Matrix3 step;
    step.m[0] = sx;
    step.m[4] = sy;
    PreMultiply(step);
}

// Inverts only the affine part and treats the bottom row as 0 0 1. The sums are done in double,
// and the result is stored in float.
bool InvertMatrix3(const Matrix3& matrix, Matrix3& out) {
    const double a = matrix.m[0];
    const double b = matrix.m[1];
    const double c = matrix.m[2];
    const double d = matrix.m[3];
    const double e = matrix.m[4];
    const double f = matrix.m[5];
    const double det = a * e - b * d;
    // Relative to the size of the linear part, so that a small but sound scale still inverts.
    const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(d), std::fabs(e)});
    if (!std::isfinite(det) || !std::isfinite(c) || !std::isfinite(f) || scale == 0.0 ||
        std::fabs(det) <= 1e-12 * scale * scale) {
        return false;
    }
    Matrix3 inverse;
    inverse.m[0] = float(e / det);
    inverse.m[1] = float(-b / det);
    // The inverse translation is -(linear inverse × (c, f)).
    inverse.m[2] = float((b * f - c * e) / det);
    inverse.m[3] = float(-d / det);
    inverse.m[4] = float(a / det);
    inverse.m[5] = float((c * d - a * f) / det);
    out = inverse;
    return true;
}

}  // namespace Zest
