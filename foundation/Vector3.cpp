#include "foundation/Vector3.h"

#include <cmath>

float Cvector3::length() const {
    return std::sqrt(x * x + y * y + z * z);
}

int Cvector3::normalize() {
    float l = length();
    if (l == 0) return 0;
    float r = 1.0f / l;
    x *= r;
    y *= r;
    z *= r;
    return 1;
}

Cvector3& vecAdd(Cvector3& out, const Cvector3& a, const Cvector3& b) {
    return out.set(a.x + b.x, a.y + b.y, a.z + b.z);
}

Cvector3& vecSub(Cvector3& out, const Cvector3& a, const Cvector3& b) {
    return out.set(a.x - b.x, a.y - b.y, a.z - b.z);
}

Cvector3& vecDiv(Cvector3& out, const Cvector3& v, float s) {
    float r = 1.0f / s;
    return out.set(v.x * r, v.y * r, v.z * r);
}

Cvector3& vecCross(Cvector3& out, const Cvector3& a, const Cvector3& b) {
    return out.set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float vecDot(const Cvector3& a, const Cvector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float floatDot3(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Cvector3& vecScale(Cvector3& out, const Cvector3& v, float s) {
    return out.set(s * v.x, s * v.y, s * v.z);
}

Cvector3& scalarTimesVec(Cvector3& out, float s, const Cvector3& v) {
    return vecScale(out, v, s);
}
