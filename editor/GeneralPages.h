#pragma once

#include <cstdint>
#include <string>

// The values of the property sheet's Camera, Dim/Pos, Grid, Light and Rendering pages and what
// their controls do, without a window. None keeps a pointer to what it shows: every refresh and
// handler reads the current camera, instance, model, light and renderer at that moment and does
// nothing when they are absent.

// "Camera": the current camera's eye and angles (degrees); it only displays them.
class CPropModelerCamera {
public:
    // From the current camera; without one the values stay.
    void refresh();
    // A value as the page shows it: six significant digits, a point as the decimal separator
    // whatever the user's locale.
    static std::string text(float value);

    float position[3] = {};
    float degrees[3] = {};
};

// "Dim/Pos": the editing box of the current instance's model, in units of its grid extent, and
// quarter turns of the current instance.
class CPropModelerDimension {
public:
    static constexpr int kMinimumLow = -8, kMinimumHigh = -1;
    static constexpr int kMaximumLow = 1, kMaximumHigh = 8;

    // Spin positions from the box (truncated, held in the spins' ranges); without a model they
    // stay.
    void refresh();
    // A spin's arrow: v = position + delta; within the spin's range the box takes v and its
    // corners are rebuilt, and the spin shows v. Nothing without a model. True when the box
    // changed.
    bool spin(int axis, bool maximum, int delta);
    // A value typed into a spin's edit: applied as a spin would when within the range; false
    // (nothing changed) otherwise.
    bool type(int axis, bool maximum, int value);
    // Adds a quarter turn (sign +1 or -1) about the axis to the current instance and hands its
    // placement to its model.
    void quarterTurn(int axis, int sign);
    // Refresh, then the focus point goes to the current instance.
    void activate();

    static bool inRange(bool maximum, int value) {
        return maximum ? value >= kMaximumLow && value <= kMaximumHigh
                       : value >= kMinimumLow && value <= kMinimumHigh;
    }
    int32_t& position(int axis, bool maximum) { return maximum ? maximum_[axis] : minimum_[axis]; }

private:
    int32_t minimum_[3] = {};
    int32_t maximum_[3] = {};
};

// "Grille/Plan": the modeler's snap flag and grid style, and the current model's grid step.
class CPropModelerGrid {
public:
    // Radio values, as the modeler's grid style.
    enum Style { lines = 0, points = 1, none = 2 };

    void refresh();
    void setStyle(int value);
    void setSnap(int on);
    // "<" doubles the current model's grid step, ">" halves it; the page shows the new step.
    void doubleStep();
    void halveStep();
    // "Placer au Centre": the current model's pivot and anchor to zero.
    void resetAnchor();

    int32_t snap = 0;
    int32_t step = 0;
    int32_t style = lines;
};

// "Lampe": the current light's three powers on bars 0..255. Index 0 is the first stored power,
// red (the bar by "Rouge:"), 1 green ("Vert:"), 2 blue ("Bleu:").
class CPropModelerLight {
public:
    static constexpr int kMaximum = 255;

    // Positions from the light's powers, enabled; without a current light, disabled.
    void refresh();
    // A bar moved by the user: with sync the other two take its value; then the light's powers
    // are set from the three (nothing without a light).
    void move(int index, int value);

    int32_t power[3] = {};
    int32_t sync = 1;
    bool enabled = false;
};

// "Rendering Options": the renderer's dithering, filtering and fog switches.
class CPropModelerRender {
public:
    enum Switch { dithering, filtering, fog };

    // The boxes from the renderer's switches (kept without a renderer).
    void activate();
    // A box clicked: the renderer's switch flips and the box shows it; without a renderer only
    // the box flips.
    void flip(Switch which);
    // Whether the renderer has the switch, so that its box can change anything: the software
    // renderer neither dithers nor filters. Without a renderer every box stays live.
    static bool live(Switch which);
    void resetTextureCache();

    int32_t box[3] = {};
};
