// A row-major 3x3 single-precision matrix describing a 2D affine transform. Points are column
// vectors: (x, y) maps to (m0*x + m1*y + m2, m3*x + m4*y + m5). Translate, Rotate and Scale
// multiply from the left, so the newest step acts last on a point.
#pragma once

namespace Zest {

// Single-precision pi; every degree-to-radian conversion of the program uses exactly this value.
inline constexpr float kPi = 3.1415927410125732f;

struct Point2F {
    float x = 0;
    float y = 0;
};

struct Vector3F {
    float x = 0;
    float y = 0;
    float z = 0;
};

class Matrix3 {
public:
    float m[9];

    Matrix3() { LoadIdentity(); }
    // With false the values stay unset: the owner fills them before use.
    explicit Matrix3(bool loadIdentity) {
        if (loadIdentity) {
            LoadIdentity();
        }
    }

    void LoadIdentity();
    void Assign(const Matrix3& other);
    // out = this x other, this on the left. `out` may be either operand.
    void Multiply(const Matrix3& other, Matrix3& out) const;

    // Row 2 is ignored and nothing is divided.
    Point2F TransformPoint(float x, float y) const;
    Vector3F TransformVector3(float x, float y, float z) const;

    void Translate(float tx, float ty);
    // Radians; with y growing downwards a positive angle turns counter-clockwise as seen.
    void Rotate(float angle);
    void RotateDegrees(float degrees);
    void Scale(float sx, float sy);

private:
    // this = step x this.
    void PreMultiply(const Matrix3& step);
};

// The inverse of the affine transform (row 2 taken as 0 0 1); false, with out untouched, when
// the matrix squeezes the plane onto a line or a point (or holds a non-finite value).
bool InvertMatrix3(const Matrix3& matrix, Matrix3& out);

}  // namespace Zest
