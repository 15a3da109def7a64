#include "framework/app/Matrix3.h"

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

}  // namespace Zest
