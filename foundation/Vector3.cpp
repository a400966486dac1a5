/*
 * Computes the length and scales in place by its reciprocal, testing for zero before dividing.
 */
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
