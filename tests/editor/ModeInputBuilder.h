/*
 * Chained setters fill one held input, and the implicit conversion copies it out, so a builder can
 * be passed where a mode takes its input and then be extended further.
 */
#pragma once

#include <cstdint>

#include "editor/ModeInput.h"

// The input handed to an edit mode, built as a test needs it:
// modeInput().at(320, 240).buttons(kMouseLeft).moved(10, -10).shift().
class ModeInputBuilder {
public:
    // Coordinates are narrowed to 16 bits, so keep them within -32768 to 32767.
    ModeInputBuilder& at(int x, int y) {
        input_.position = {int16_t(x), int16_t(y)};
        return *this;
    }
    ModeInputBuilder& moved(int dx, int dy) {
        input_.delta = {int16_t(dx), int16_t(dy)};
        return *this;
    }
    // Replaces the whole mask, so buttons held together must be or-ed into one call; the
    // left-button flag is derived from it to keep the two in step.
    ModeInputBuilder& buttons(int32_t held) {
        input_.buttons = held;
        input_.leftButtonDown = (held & kMouseLeft) != 0;
        return *this;
    }
    ModeInputBuilder& shift(bool held = true) {
        input_.shift = held;
        return *this;
    }
    ModeInputBuilder& ctrl(bool held = true) {
        input_.ctrl = held;
        return *this;
    }
    operator CmodeInput() const { return input_; }

private:
    CmodeInput input_;
};

inline ModeInputBuilder modeInput() {
    return {};
}
