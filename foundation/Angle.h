#pragma once

// Mouse-driven camera angles turn in steps of 2048 per turn.
inline constexpr int kAngleStepsPerTurn = 2048;
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kPi = 3.1415927f;
inline constexpr float kHalfPi = 1.5707964f;

// a / 2048 * 2pi, in single precision.
inline float angleToRadians(float a) {
    return a / 2048.0f * kTwoPi;
}
