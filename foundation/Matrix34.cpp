/*
 * Builds, combines and takes apart rigid transforms for points held as row vectors. The from
 * functions and lookAt overwrite the whole matrix, so a position has to be set after the rotation,
 * as fromEulerAndPosition does, while rotateAxis changes the rotation already there. eulerAngles
 * undoes the element layout that fromSinCos writes, so the two must change together.
 */
#include "foundation/Matrix34.h"

#include <cmath>

#include "foundation/Angle.h"

Cmatrix34& Cmatrix34::setIdentity() {
    *this = Cmatrix34();
    m00 = m11 = m22 = 1;
    return *this;
}

Cmatrix34& Cmatrix34::fromTranslation(const Cvector3& t) {
    setIdentity();
    return setPosition(t);
}

Cmatrix34& Cmatrix34::fromAxes(const Cvector3& a, const Cvector3& b, const Cvector3& c) {
    Cmatrix34 m;
    m.m00 = a.x, m.m01 = a.y, m.m02 = a.z;
    m.m10 = b.x, m.m11 = b.y, m.m12 = b.z;
    m.m20 = c.x, m.m21 = c.y, m.m22 = c.z;
    return *this = m;
}

Cmatrix34& Cmatrix34::fromEuler(const Cvector3& angles) {
    return fromSinCos(std::sin(angles.x), std::cos(angles.x), std::sin(angles.y),
                      std::cos(angles.y), std::sin(angles.z), std::cos(angles.z));
}

// The rotation is the product roll * pitch * heading written out. With only a heading of 90
// degrees, row 2 becomes (1, 0, 0): the z axis turns onto x.
Cmatrix34& Cmatrix34::fromSinCos(float sx, float cx, float sy, float cy, float sz, float cz) {
    m00 = cy * cz + sx * sy * sz;
    m01 = cx * sz;
    m02 = sx * cy * sz - sy * cz;
    m10 = sx * sy * cz - cy * sz;
    m11 = cx * cz;
    m12 = sx * cy * cz + sy * sz;
    m20 = cx * sy;
    m21 = -sx;
    m22 = cx * cy;
    tx = ty = tz = 0;
    return *this;
}

Cmatrix34& Cmatrix34::fromEulerAndPosition(const Cvector3& angles, const Cvector3& position) {
    fromEuler(angles);
    return setPosition(position);
}

Cmatrix34& Cmatrix34::setPosition(const Cvector3& t) {
    tx = t.x;
    ty = t.y;
    tz = t.z;
    return *this;
}

// From p' = p*R + t follows p = p'*Rt - t*Rt with Rt the transpose, so each translation value is
// minus the dot product of t with one row. Building in r lets dst be this same matrix.
Cmatrix34& Cmatrix34::inverse(Cmatrix34& dst) const {
    Cmatrix34 r;
    r.m00 = m00, r.m01 = m10, r.m02 = m20;
    r.m10 = m01, r.m11 = m11, r.m12 = m21;
    r.m20 = m02, r.m21 = m12, r.m22 = m22;
    r.tx = -(tx * m00 + ty * m01 + tz * m02);
    r.ty = -(tx * m10 + ty * m11 + tz * m12);
    r.tz = -(tx * m20 + ty * m21 + tz * m22);
    return dst = r;
}

Cmatrix34& matMultiply(Cmatrix34& dst, const Cmatrix34& a, const Cmatrix34& b) {
    // The product is built aside because dst may be a or b.
    Cmatrix34 r;
    r.m00 = a.m00 * b.m00 + a.m01 * b.m10 + a.m02 * b.m20;
    r.m01 = a.m00 * b.m01 + a.m01 * b.m11 + a.m02 * b.m21;
    r.m02 = a.m00 * b.m02 + a.m01 * b.m12 + a.m02 * b.m22;
    r.m10 = a.m10 * b.m00 + a.m11 * b.m10 + a.m12 * b.m20;
    r.m11 = a.m10 * b.m01 + a.m11 * b.m11 + a.m12 * b.m21;
    r.m12 = a.m10 * b.m02 + a.m11 * b.m12 + a.m12 * b.m22;
    r.m20 = a.m20 * b.m00 + a.m21 * b.m10 + a.m22 * b.m20;
    r.m21 = a.m20 * b.m01 + a.m21 * b.m11 + a.m22 * b.m21;
    r.m22 = a.m20 * b.m02 + a.m21 * b.m12 + a.m22 * b.m22;
    r.tx = a.tx * b.m00 + a.ty * b.m10 + a.tz * b.m20 + b.tx;
    r.ty = a.tx * b.m01 + a.ty * b.m11 + a.tz * b.m21 + b.ty;
    r.tz = a.tx * b.m02 + a.ty * b.m12 + a.tz * b.m22 + b.tz;
    return dst = r;
}

int matEqual(const Cmatrix34& a, const Cmatrix34& b) {
    // Written as a negated <= so that a NaN in either matrix counts as different.
    for (int i = 0; i < Cmatrix34::kValueCount; ++i)
        if (!(std::fabs(a.value(i) - b.value(i)) <= 0.00001f)) return 0;
    return 1;
}

Cmatrix34& Cmatrix34::lookAt(const Cvector3& from, const Cvector3& to) {
    Cvector3 d = to - from;
    float l = d.length();
    if (l != 0) vecDiv(d, d, l);
    // Looking straight up or down leaves no horizontal part to build xAxis from, so the rotation
    // is a pure pitch: row 2 of fromEuler is then (0, -sin x, cos x), and -90 degrees gives (0, 1,
    // 0).
    if (std::fabs(d.x) <= 0.00001f && std::fabs(d.z) <= 0.00001f &&
        (std::fabs(d.y - 1) <= 0.00001f || std::fabs(d.y + 1) <= 0.00001f)) {
        return fromEuler(Cvector3(d.y >= 0 ? -kHalfPi : kHalfPi, 0, 0));
    }
    // xAxis is (0, 1, 0) cross d and yAxis is d cross xAxis; both are as long as the horizontal
    // part of d, hence the normalizing. For d = (0, 0, 1) the result is the identity.
    Cvector3 xAxis(d.z, 0, -d.x);
    Cvector3 yAxis(-d.x * d.y, d.x * d.x + d.z * d.z, -d.y * d.z);
    xAxis.normalize();
    yAxis.normalize();
    return fromAxes(xAxis, yAxis, d);
}

Cmatrix34& Cmatrix34::rotateAxis(const Cvector3& axis, float angle) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    float k = 1 - c;
    // Each column is turned by Rodrigues' formula. Turning columns multiplies on the left, so the
    // new rotation acts on a point before the one already stored.
    Cvector3 columns[3] = {{m00, m10, m20}, {m01, m11, m21}, {m02, m12, m22}};
    for (Cvector3& column : columns) {
        Cvector3 cross;
        vecCross(cross, axis, column);
        float along = vecDot(axis, column) * k;
        column = Cvector3(column.x * c + cross.x * s + axis.x * along,
                          column.y * c + cross.y * s + axis.y * along,
                          column.z * c + cross.z * s + axis.z * along);
    }
    m00 = columns[0].x, m10 = columns[0].y, m20 = columns[0].z;
    m01 = columns[1].x, m11 = columns[1].y, m21 = columns[1].z;
    m02 = columns[2].x, m12 = columns[2].y, m22 = columns[2].z;
    return *this;
}

Cvector3& Cmatrix34::eulerAngles(Cvector3& out) const {
    float a = -m21;
    // b is the cosine of the pitch, taken as positive, so the pitch stays within 90 degrees either
    // way. If rounding pushes a past 1, the root is NaN, the test below fails and the last line
    // answers.
    float b = std::sqrt(1 - a * a);
    if (b > 0.00001f) {
        return out.set(std::atan2(a, b), std::atan2(m20 / b, m22 / b),
                       std::atan2(m01 / b, m11 / b));
    }
    // At a pitch of 90 degrees heading and roll turn about the same axis, so the heading is set to
    // 0 and the roll takes the whole turn.
    return out.set(a >= 0 ? kHalfPi : -kHalfPi, 0, std::atan2(-m10, m00));
}

float Cmatrix34::headingAngle() const {
    Cvector3 p1 = transform(Cvector3(0, 0, 1));
    Cvector3 p2 = transform(Cvector3(0, 1, 0));
    float l = p1.length();
    if (l < 0.0001f) return p1.x > 0 ? kHalfPi : -kHalfPi;
    return std::atan2((p1.y * p2.x - p1.x * p2.y) / l, p1.z / l);
}
