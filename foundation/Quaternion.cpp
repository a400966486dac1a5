/*
 * Converts rotations between matrix and quaternion form and interpolates between two quaternions.
 * Nothing here normalises, so toMatrix and quatSlerp count on unit input, and fromMatrix on a pure
 * rotation.
 */
#include "foundation/Quaternion.h"

#include <cmath>

Cquaternion& Cquaternion::fromMatrix(const Cmatrix34& m) {
    float tr = m.m00 + m.m11 + m.m22;
    // For a rotation, tr + 1 is 4w², so s is at least 1 here and the division is well conditioned.
    // The identity has tr = 3, s = 2 and w = 1.
    if (tr >= 0) {
        float s = std::sqrt(tr + 1);
        float k = 1 / (2 * s);
        return *this = Cquaternion(s / 2, (m.m21 - m.m12) * k, (m.m02 - m.m20) * k,
                                   (m.m10 - m.m01) * k);
    }
    // With a negative trace w is small, so the largest diagonal entry picks the largest of x, y
    // and z to divide by. A half turn about z has the diagonal -1, -1, 1, giving s = 2 and z = 1.
    int largest = m.m11 > m.m00 ? 1 : 0;
    if (m.m22 > (largest == 1 ? m.m11 : m.m00)) largest = 2;
    if (largest == 2) {
        float s = std::sqrt(m.m22 - m.m00 - m.m11 + 1);
        float k = 0.5f / s;
        return *this = Cquaternion((m.m10 - m.m01) * k, (m.m20 + m.m02) * k, (m.m21 + m.m12) * k,
                                   s / 2);
    }
    if (largest == 1) {
        float s = std::sqrt(m.m11 - m.m22 - m.m00 + 1);
        float k = 0.5f / s;
        return *this = Cquaternion((m.m02 - m.m20) * k, (m.m10 + m.m01) * k, s / 2,
                                   (m.m21 + m.m12) * k);
    }
    float s = std::sqrt(m.m00 - m.m11 - m.m22 + 1);
    float k = 0.5f / s;
    return *this =
               Cquaternion((m.m21 - m.m12) * k, s / 2, (m.m10 + m.m01) * k, (m.m20 + m.m02) * k);
}

Cmatrix34& Cquaternion::toMatrix(Cmatrix34& out) const {
    // Each product is rounded to float before it is doubled.
    float xx = x * x, yy = y * y, zz = z * z;
    float xy = x * y, wz = w * z, yz = y * z, wx = w * x, wy = w * y, zx = z * x;
    Cmatrix34 m;
    m.m00 = 1 - 2 * (yy + zz);
    m.m11 = 1 - 2 * (zz + xx);
    m.m22 = 1 - 2 * (yy + xx);
    m.m01 = 2 * (xy - wz);
    m.m10 = 2 * (xy + wz);
    m.m12 = 2 * (yz - wx);
    m.m21 = 2 * (yz + wx);
    m.m02 = 2 * (wy + zx);
    m.m20 = 2 * (zx - wy);
    return out = m;
}

Cquaternion& quatSlerp(Cquaternion& out, const Cquaternion& q1, const Cquaternion& q2, float t) {
    // Written as a negation so that a NaN t also gives q1.
    if (!(t > 0)) return out = q1;
    if (t >= 1) return out = q2;
    Cquaternion from = q1;
    float c = from.w * q2.w + from.x * q2.x + from.y * q2.y + from.z * q2.z;
    // q and -q are the same rotation; negating the local copy takes the shorter way round.
    if (c < 0) {
        c = -c;
        from.negated(from);
    }
    float k1, k2;
    // Near-equal inputs would divide by a sine close to 0, and rounding can lift c above 1, where
    // acos gives NaN. Both cases use linear weights.
    if (1 - c > 0.00001f) {
        float theta = std::acos(c);
        float s = std::sin(theta);
        k1 = std::sin((1 - t) * theta) / s;
        k2 = std::sin(t * theta) / s;
    } else {
        k1 = 1 - t;
        k2 = t;
    }
    return out = Cquaternion(k1 * from.w + k2 * q2.w, k1 * from.x + k2 * q2.x,
                             k1 * from.y + k2 * q2.y, k1 * from.z + k2 * q2.z);
}
