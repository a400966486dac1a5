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

Cvector3& vecAdd(Cvector3& out, const Cvector3& a, const Cvector3& b);
Cvector3& vecSub(Cvector3& out, const Cvector3& a, const Cvector3& b);
// out = v * (1/s), the reciprocal computed once.
Cvector3& vecDiv(Cvector3& out, const Cvector3& v, float s);
Cvector3& vecCross(Cvector3& out, const Cvector3& a, const Cvector3& b);
float vecDot(const Cvector3& a, const Cvector3& b);
float floatDot3(const float* a, const float* b);
Cvector3& vecScale(Cvector3& out, const Cvector3& v, float s);
Cvector3& scalarTimesVec(Cvector3& out, float s, const Cvector3& v);
