/*
 * Checks a row-major 3x3 float matrix and a 2D transform builder. Multiply keeps the receiver on
 * the left, even when the output is one of its operands. Each new step acts after the earlier
 * ones, and Transform2D matches Matrix3 step for step. Inversion either undoes an affine matrix or
 * fails without writing its output.
 */
#include "framework/app/Matrix3.h"
#include "framework/app/Transform2D.h"

#include <gtest/gtest.h>

#include <limits>

namespace Zest {
namespace {

void ExpectPoint(const Matrix3& matrix, float x, float y, float expectX, float expectY) {
    const Point2F p = matrix.TransformPoint(x, y);
    EXPECT_NEAR(p.x, expectX, 1e-5f);
    EXPECT_NEAR(p.y, expectY, 1e-5f);
}

void ExpectSameMatrix(const Matrix3& a, const Matrix3& b) {
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << "element " << i;
    }
}

TEST(Matrix, MultiplyPutsThisOnTheLeft) {
    Matrix3 a;
    Matrix3 b;
    for (int i = 0; i < 9; ++i) {
        a.m[i] = static_cast<float>(i + 1);
        b.m[i] = static_cast<float>(9 - i);
    }
    Matrix3 out(false);
    a.Multiply(b, out);
    // Row 0 of a is (1 2 3), column 0 of b is (9 6 3).
    EXPECT_FLOAT_EQ(out.m[0], 1 * 9 + 2 * 6 + 3 * 3);
    // Element 5 is row 1, column 2: row (4 5 6) of a against column (7 4 1) of b, which pins
    // row-major storage.
    EXPECT_FLOAT_EQ(out.m[5], 4 * 7 + 5 * 4 + 6 * 1);
    // Multiplying into an operand gives the same product.
    a.Multiply(b, a);
    ExpectSameMatrix(a, out);
}

TEST(Matrix, NewestStepActsLast) {
    Matrix3 m;
    m.Translate(10, 0);
    m.Scale(2, 3);
    // The translate acts first, so (1, 1) becomes (11, 1) and the scale then gives (22, 3); the
    // reverse order would give (12, 3).
    ExpectPoint(m, 1, 1, 22, 3);
}

TEST(Matrix, RotateDegreesTurnsCounterClockwiseOnScreen) {
    Matrix3 m;
    m.RotateDegrees(90);
    // With y growing downward, (1, 0) turning to (0, -1) points up the screen, which is a quarter
    // turn counter-clockwise.
    ExpectPoint(m, 1, 0, 0, -1);
    ExpectPoint(m, 0, 1, 1, 0);
}

TEST(Matrix, TransformPointIgnoresRowTwo) {
    Matrix3 m;
    m.m[2] = 5;
    m.m[6] = 3;
    m.m[7] = 4;
    m.m[8] = 9;
    // m[2] is row 0's x offset, so x = 1 + 5 = 6 and y stays 1, while the row 2 values change
    // nothing; TransformVector3 does use row 2, giving z = 3 + 4 + 9 = 16.
    ExpectPoint(m, 1, 1, 6, 1);
    const Vector3F v = m.TransformVector3(1, 1, 1);
    EXPECT_FLOAT_EQ(v.z, 16);
}

TEST(Transform, NewAndResetTransformsAreIdentity) {
    Transform2D t;
    ExpectSameMatrix(t.GetMatrix(), Matrix3());
    t.Translate(3, 4);
    t.RotateDegrees(30);
    t.Scale(2, 2);
    t.Reset();
    ExpectSameMatrix(t.GetMatrix(), Matrix3());
}

TEST(Transform, ScaleThenTranslateStaysSimple) {
    Transform2D t;
    t.Scale(2, 2);
    t.Translate(5, 7);
    ExpectPoint(t.GetMatrix(), 1, 1, 7, 9);
}

TEST(Transform, TranslateThenScaleSwitchesToMatrixMode) {
    Transform2D t;
    t.Translate(5, 7);
    t.Scale(2, 2);
    // The offset is scaled along with the point: (0, 0) moves to (5, 7), then to (10, 14).
    ExpectPoint(t.GetMatrix(), 0, 0, 10, 14);
}

TEST(Transform, MirrorTwiceIsIdentity) {
    Transform2D t;
    t.Scale(-1, 1);
    ExpectPoint(t.GetMatrix(), 3, 4, -3, 4);
    t.Scale(-1, 1);
    ExpectSameMatrix(t.GetMatrix(), Matrix3());
}

TEST(Transform, VerticalMirrorAndZeroRotationUseTheMatrix) {
    Transform2D flipped;
    flipped.Scale(1, -1);
    ExpectPoint(flipped.GetMatrix(), 3, 4, 3, -4);

    // Rotate(0) still counts as a rotation, so the scale after it is composed as a matrix.
    Transform2D t;
    t.Rotate(0);
    t.Scale(2, 3);
    t.Translate(1, 1);
    // (1, 1) scales to (2, 3), then moves to (3, 4).
    ExpectPoint(t.GetMatrix(), 1, 1, 3, 4);
}

TEST(Transform, MixedStepsComposeInOrder) {
    Transform2D t;
    t.Translate(3, -2);
    t.RotateDegrees(30);
    t.Scale(1.5f, 1.5f);
    t.Translate(10, 20);

    Matrix3 expected;
    expected.Translate(3, -2);
    expected.RotateDegrees(30);
    expected.Scale(1.5f, 1.5f);
    expected.Translate(10, 20);
    ExpectSameMatrix(t.GetMatrix(), expected);
}

TEST(Transform, RotationAroundAPointStaysSimple) {
    Transform2D t;
    t.Translate(-10, -10);
    t.RotateDegrees(180);
    t.Translate(10, 10);
    // (11, 10) shifts to (1, 0), the half turn gives (-1, 0), and shifting back lands on (9, 10).
    ExpectPoint(t.GetMatrix(), 11, 10, 9, 10);
}

TEST(Matrix, InvertUndoesAnAffineTransform) {
    Matrix3 m;
    m.Translate(-3, 7);
    m.Rotate(0.7f);
    m.Scale(2.5f, -0.25f);
    m.Translate(100, 40);
    Matrix3 inverse(false);
    ASSERT_TRUE(InvertMatrix3(m, inverse));
    Matrix3 product(false);
    inverse.Multiply(m, product);
    ExpectSameMatrix(product, Matrix3());
    const Point2F p = m.TransformPoint(12, -5);
    ExpectPoint(inverse, p.x, p.y, 12, -5);
}

TEST(Matrix, InvertReportsASingularMatrix) {
    Matrix3 flat;
    flat.Scale(3, 0);
    Matrix3 line;
    line.m[0] = 1;
    line.m[1] = 2;
    line.m[3] = 2;
    line.m[4] = 4;
    Matrix3 broken;
    broken.m[2] = std::numeric_limits<float>::infinity();
    // flat has a zero y scale, line has proportional rows (1 2) and (2 4), and broken holds an
    // infinity; the 42 sentinel shows that a failed inversion leaves the output as it was.
    for (const Matrix3* m : {&flat, &line, &broken}) {
        Matrix3 out;
        out.m[2] = 42;
        EXPECT_FALSE(InvertMatrix3(*m, out));
        EXPECT_EQ(out.m[2], 42);  // untouched
    }
    // A small but sound scale still inverts.
    Matrix3 tiny;
    // A 1e-4 scale inverts to about 1e4, so a small determinant alone does not count as singular.
    tiny.Scale(1e-4f, 1e-4f);
    Matrix3 out;
    ASSERT_TRUE(InvertMatrix3(tiny, out));
    EXPECT_NEAR(out.m[0], 1e4f, 1.0f);
}

}  // namespace
}  // namespace Zest
