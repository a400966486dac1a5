#pragma once

#include "foundation/Matrix34.h"

// A rotation as a unit quaternion, used to interpolate between animation keys.
struct Cquaternion {
    float w = 0, x = 0, y = 0, z = 0;

    Cquaternion() = default;
    constexpr Cquaternion(float aw, float ax, float ay, float az) : w(aw), x(ax), y(ay), z(az) {}

    Cquaternion& copyFrom(const Cquaternion& q) { return *this = q; }
    Cquaternion& assign(const Cquaternion& q) { return *this = q; }
    Cquaternion& negated(Cquaternion& out) const { return out = Cquaternion(-w, -x, -y, -z); }
    // The matrix's translation is ignored.
    Cquaternion& fromMatrix(const Cmatrix34& m);
    // Rotation with zero translation.
    Cmatrix34& toMatrix(Cmatrix34& out) const;
};

// Shortest-arc interpolation from q1 (t = 0) to q2 (t = 1); not renormalised.
Cquaternion& quatSlerp(Cquaternion& out, const Cquaternion& q1, const Cquaternion& q2, float t);
