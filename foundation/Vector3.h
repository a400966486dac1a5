#pragma once

// Three floats. Every operation that writes into an output may be given an input as that output.
struct Cvector3 {
    float x = 0, y = 0, z = 0;

    Cvector3() = default;
    constexpr Cvector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    Cvector3& set(float ax, float ay, float az) {
        x = ax;
        y = ay;
        z = az;
        return *this;
    }
    // The coordinate on an axis: 0 x, 1 y, 2 z.
    float& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
    float operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
    Cvector3& copy(const Cvector3& v) { return *this = v; }
    Cvector3& assign(const Cvector3& v) { return *this = v; }
    float length() const;
    // Scales to unit length and returns 1; a zero vector stays zero and returns 0.
    int normalize();

    friend Cvector3 operator+(const Cvector3& a, const Cvector3& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend Cvector3 operator-(const Cvector3& a, const Cvector3& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend Cvector3 operator*(const Cvector3& v, float s) { return {s * v.x, s * v.y, s * v.z}; }
    friend bool operator==(const Cvector3&, const Cvector3&) = default;
};

// The small operations are inline: the lighting's visibility test calls them millions of times.
inline Cvector3& vecAdd(Cvector3& out, const Cvector3& a, const Cvector3& b) {
    return out.set(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Cvector3& vecSub(Cvector3& out, const Cvector3& a, const Cvector3& b) {
    return out.set(a.x - b.x, a.y - b.y, a.z - b.z);
}
// out = v * (1/s), the reciprocal computed once.
inline Cvector3& vecDiv(Cvector3& out, const Cvector3& v, float s) {
    const float r = 1.0f / s;
    return out.set(v.x * r, v.y * r, v.z * r);
}
inline Cvector3& vecCross(Cvector3& out, const Cvector3& a, const Cvector3& b) {
    return out.set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float vecDot(const Cvector3& a, const Cvector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float floatDot3(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline Cvector3& vecScale(Cvector3& out, const Cvector3& v, float s) {
    return out.set(s * v.x, s * v.y, s * v.z);
}
inline Cvector3& scalarTimesVec(Cvector3& out, float s, const Cvector3& v) {
    return vecScale(out, v, s);
}
