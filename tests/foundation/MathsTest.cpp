/*
 * Checks the maths types against results worked out by hand or by a second route through the same
 * library. The helpers build expected matrices from axis rows or from Euler angles and compare
 * value by value. Points are treated as row vectors, so in a product the left matrix acts first,
 * and most expected values depend on that. Several tests convert a value and convert it back,
 * which ties the matrix, Euler and quaternion code to one shared convention.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Angle.h"
#include "foundation/Face.h"
#include "foundation/Matrix34.h"
#include "foundation/Plane.h"
#include "foundation/Quaternion.h"
#include "foundation/Vertex.h"

namespace {

constexpr float kTolerance = 1e-6f;

Cmatrix34 rows(Cvector3 a, Cvector3 b, Cvector3 c, Cvector3 t = {}) {
    Cmatrix34 m;
    m.fromAxes(a, b, c);
    return m.setPosition(t);
}

// A tolerance of 0 demands equal values, which the aliasing and vertical look-at checks rely on.
void expectNear(const Cmatrix34& actual, const Cmatrix34& expected, float tolerance = kTolerance) {
    for (int i = 0; i < Cmatrix34::kValueCount; ++i)
        EXPECT_NEAR(actual.value(i), expected.value(i), tolerance) << "value " << i;
}

void expectNear(const Cvector3& actual, const Cvector3& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The arguments are pitch about x, heading about y and roll about z. They are not in the order of
// application, which is roll, pitch, heading.
Cmatrix34 euler(float x, float y, float z) {
    Cmatrix34 m;
    return m.fromEuler(Cvector3(x, y, z));
}

}  // namespace

TEST(Euler, QuarterTurnsAboutEachAxis) {
    // Row i is the image of axis i.
    expectNear(euler(kHalfPi, 0, 0), rows({1, 0, 0}, {0, 0, 1}, {0, -1, 0}));
    expectNear(euler(0, kHalfPi, 0), rows({0, 0, -1}, {0, 1, 0}, {1, 0, 0}));
    expectNear(euler(0, 0, kHalfPi), rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}));
}

TEST(Euler, RollThenPitchThenHeading) {
    Cmatrix34 combined, rollPitch;
    matMultiply(rollPitch, euler(0, 0, 0.7f), euler(0.3f, 0, 0));
    matMultiply(combined, rollPitch, euler(0, 0.5f, 0));
    expectNear(euler(0.3f, 0.5f, 0.7f), combined);
}

TEST(Euler, AnglesComeBackFromTheMatrix) {
    // Each pitch lies within a quarter turn of zero and the other angles within half a turn.
    // Outside those ranges a different triple describes the same matrix, and the original angles
    // could not come back.
    const Cvector3 cases[] = {
        {0.3f, 0.5f, 0.7f}, {-1.2f, 3.0f, -2.5f}, {1.5f, -0.1f, 0.0f}, {0, 0, 0}};
    for (const Cvector3& angles : cases) {
        Cvector3 back;
        euler(angles.x, angles.y, angles.z).eulerAngles(back);
        // The looser tolerance matters for the pitch of 1.5, close to a quarter turn, where small
        // matrix errors grow into larger angle errors.
        expectNear(back, angles, 2e-5f);
    }
}

// At a vertical pitch, heading and roll turn about the same line, so only their combination
// survives. Heading comes back as 0 and roll carries the rest: 0.5 - 0.3 = 0.2 looking one way,
// 0.5 + 0.3 = 0.8 the other.
TEST(Euler, GimbalLockFoldsHeadingIntoRoll) {
    Cvector3 back;
    euler(kHalfPi, 0.3f, 0.5f).eulerAngles(back);
    expectNear(back, {kHalfPi, 0, 0.2f}, 1e-5f);
    euler(-kHalfPi, 0.3f, 0.5f).eulerAngles(back);
    expectNear(back, {-kHalfPi, 0, 0.8f}, 1e-5f);
}

TEST(Matrix, ProductAndInverseTolerateAliasing) {
    Cmatrix34 m = euler(0.4f, -0.9f, 1.1f).setPosition({10, -20, 30});
    Cmatrix34 n = euler(-0.2f, 0.6f, 0.1f).setPosition({1, 2, 3});
    Cmatrix34 expected;
    matMultiply(expected, m, n);
    Cmatrix34 aliased = m;
    // The output is also the left input, so writing results before all inputs are read would
    // corrupt later rows.
    matMultiply(aliased, aliased, n);
    expectNear(aliased, expected, 0);

    Cmatrix34 inverse, identity, product;
    m.inverse(inverse);
    identity.setIdentity();
    EXPECT_EQ(matEqual(matMultiply(product, m, inverse), identity), 1);
    Cmatrix34 self = m;
    self.inverse(self);
    expectNear(self, inverse, 0);
}

TEST(Matrix, ProductAppliesLeftOperandFirst) {
    Cmatrix34 translate, turn, both;
    translate.fromTranslation({1, 0, 0});
    turn = euler(0, kHalfPi, 0);  // x axis -> (0, 0, -1)
    matMultiply(both, translate, turn);
    // The origin first moves to (1, 0, 0) and is then turned to (0, 0, -1). In the opposite order
    // it would end at (1, 0, 0).
    expectNear(both.transform({0, 0, 0}), {0, 0, -1});
}

TEST(Matrix, EqualityToleranceIsInclusive) {
    Cmatrix34 a, b;
    a.setIdentity();
    b = a;
    b.tx = 0.00001f;
    EXPECT_EQ(matEqual(a, b), 1);
    b.tx = 0.0000102f;
    EXPECT_EQ(matEqual(a, b), 0);
}

TEST(Matrix, LookAt) {
    Cmatrix34 m;
    // Straight up and straight down leave the heading undefined, so the result must be a pure
    // pitch. The third row is the viewing direction, here (0, 1, 0).
    expectNear(m.lookAt({0, 0, 0}, {0, 5, 0}), euler(-kHalfPi, 0, 0), 0);
    expectNear(m.lookAt({0, 0, 0}, {0, -5, 0}), euler(kHalfPi, 0, 0), 0);
    expectNear(m.lookAt({0, 0, 0}, {0, 0, 10}), rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    // The eye is away from the origin, yet the expected translation is the same as above: only the
    // direction enters the matrix.
    expectNear(m.lookAt({1, 1, 1}, {11, 1, 1}), rows({0, 0, -1}, {0, 1, 0}, {1, 0, 0}));
    // With eye and target equal there is no direction. The matrix must match a default-constructed
    // one and not keep the values of the previous case.
    expectNear(m.lookAt({2, 2, 2}, {2, 2, 2}), Cmatrix34(), 0);
}

TEST(Matrix, RotateAxisTurnsColumnsAndKeepsTranslation) {
    Cmatrix34 m;
    m.setIdentity().setPosition({4, 5, 6});
    // The sense is opposite to that of fromEuler: a heading of a quarter turn sends x to (0, 0,
    // -1), while here the first row becomes (0, 0, 1).
    m.rotateAxis({0, 1, 0}, kHalfPi);
    expectNear(m, rows({0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {4, 5, 6}));
}

TEST(Matrix, HeadingAngle) {
    Cmatrix34 identity;
    EXPECT_EQ(identity.setIdentity().headingAngle(), 0);
    // The angle comes back with its sign reversed, so a caller cannot feed it to fromEuler
    // unchanged.
    for (float y : {-3.0f, -1.0f, 0.25f, 2.0f})
        EXPECT_NEAR(euler(0, y, 0).headingAngle(), -y, kTolerance);
}

TEST(Angle, StepsToRadians) {
    // A full turn has 2048 steps, so 512 steps make a quarter turn.
    EXPECT_EQ(angleToRadians(512), kHalfPi);
    EXPECT_EQ(angleToRadians(2048), kTwoPi);
    EXPECT_EQ(angleToRadians(0), 0);
}

TEST(Vector, NormalizeLeavesZeroAlone) {
    Cvector3 zero;
    EXPECT_EQ(zero.normalize(), 0);
    EXPECT_EQ(zero, Cvector3(0, 0, 0));
    Cvector3 v(3, 0, 4);
    // The result is a success flag, not the length, which is 5 here.
    EXPECT_EQ(v.normalize(), 1);
    expectNear(v, {0.6f, 0, 0.8f});
}

TEST(Quaternion, EachBranchRoundTripsThroughTheMatrix) {
    struct Case {
        Cvector3 angles;
        Cquaternion expected;  // up to sign
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0, 0}},
        {{kPi, 0, 0}, {0, 1, 0, 0}},  // m00 largest
        {{0, kPi, 0}, {0, 0, 1, 0}},  // m11 largest
        {{0, 0, kPi}, {0, 0, 0, 1}},  // m22 largest
    };
    for (const Case& c : cases) {
        Cmatrix34 m = euler(c.angles.x, c.angles.y, c.angles.z);
        Cquaternion q;
        q.fromMatrix(m);
        // A quaternion and its negative describe the same rotation. Each expected value has a
        // single component of 1, so making the sum positive picks the matching sign.
        float sign = (q.w + q.x + q.y + q.z) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(sign * q.w, c.expected.w, 1e-6f);
        EXPECT_NEAR(sign * q.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(sign * q.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(sign * q.z, c.expected.z, 1e-6f);
    }
    // Turns of 170 degrees have a negative trace and take the non-trace branches.
    const Cvector3 turns[] = {
        {2.97f, 0.1f, 0.05f}, {0.1f, 2.97f, 0.05f}, {0.05f, 0.1f, 2.97f}, {0.3f, -1.1f, 0.8f}};
    for (const Cvector3& angles : turns) {
        Cmatrix34 m = euler(angles.x, angles.y, angles.z), back;
        Cquaternion q;
        // Comparing matrices instead of quaternions avoids the sign question, because both signs
        // give the same matrix.
        q.fromMatrix(m).toMatrix(back);
        expectNear(back, m, 2e-6f);
    }
}

TEST(Quaternion, Slerp) {
    const Cquaternion identity(1, 0, 0, 0);
    const float h = std::sqrt(0.5f);
    // A quarter turn about y. Quaternions hold half the angle, so halfway along, at an eighth of a
    // turn, the components are the cosine and sine of pi / 8.
    const Cquaternion quarter(h, 0, h, 0);
    Cquaternion out;
    quatSlerp(out, identity, quarter, 0.5f);
    EXPECT_NEAR(out.w, std::cos(kPi / 8), 1e-6f);
    EXPECT_NEAR(out.y, std::sin(kPi / 8), 1e-6f);
    EXPECT_EQ(out.x, 0);

    EXPECT_EQ(quatSlerp(out, identity, quarter, 0).w, 1);
    // A weight that is not a number falls back to the start, and one above 1 stops at the end
    // rather than overshooting.
    EXPECT_EQ(quatSlerp(out, identity, quarter, NAN).w, 1);
    quatSlerp(out, identity, quarter, 2);
    EXPECT_EQ(out.w, h);
    EXPECT_EQ(out.y, h);

    // q and -q: the first is negated and the two agree.
    const Cquaternion q(0.5f, 0.5f, 0.5f, 0.5f), minusQ(-0.5f, -0.5f, -0.5f, -0.5f);
    quatSlerp(out, q, minusQ, 0.5f);
    EXPECT_FLOAT_EQ(out.w, -0.5f);
    EXPECT_FLOAT_EQ(out.z, -0.5f);

    // Nearly equal rotations blend linearly.
    const Cquaternion close(1, 0.000001f, 0, 0);
    // The angle between the two is almost zero, and the spherical formula would divide by its
    // sine.
    quatSlerp(out, identity, close, 0.25f);
    EXPECT_FLOAT_EQ(out.x, 0.25f * 0.000001f);
}

TEST(Plane, FromNormalPointAndFaces) {
    Cplane plane;
    plane.fromNormalPoint({0, 1, 0}, {0, 5, 0});
    // The offset is minus the dot product of normal and point, so the distance of a point at
    // height 7 is 7 - 5 = 2.
    EXPECT_EQ(plane.d, -5);
    EXPECT_EQ(plane.distance({1, 7, 1}), 2);

    Cvertex v[4];
    v[0].x = 0, v[0].y = 0, v[0].z = 2;
    v[1].x = 3, v[1].y = 0, v[1].z = 2;
    v[2].x = 0, v[2].y = 3, v[2].z = 2;
    v[3].x = 6, v[3].y = 0, v[3].z = 2;  // collinear with 0 and 1
    // The edges (3, 0, 0) and (0, 3, 0) have the cross product (0, 0, 9), which normalizes to +z.
    // Swapping two corners would flip the normal and the sign of d.
    plane.fromFace(Cface::makeTriangle(0, {}, 0, 1, 2), v);
    expectNear(plane.normal(), {0, 0, 1});
    EXPECT_EQ(plane.d, -2);
}

TEST(Plane, DegenerateFacesHaveZeroNormal) {
    Cvertex v[3];
    v[1].x = 1;
    v[2].x = 2;
    // Collinear corners, a repeated corner, a segment and a point: none spans an area, so there is
    // no direction to normalize.
    const Cface faces[] = {Cface::makeTriangle(0, {}, 0, 1, 2), Cface::makeTriangle(0, {}, 0, 0, 1),
                           Cface::makeSegment(0, {}, 0, 1), Cface::makePoint(0, {}, 0)};
    for (const Cface& face : faces) EXPECT_EQ(faceNormal(face, v), Cvector3(0, 0, 0));
}
