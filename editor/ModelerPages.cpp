/*
 * Keeps the colour and side values that the modeler's tools apply and pick. A pick goes through
 * the setters, which run the loaded callback so that a window can show the new values. Moving a
 * bar or clicking a box changes the value without that callback.
 */
#include "editor/ModelerPages.h"

#include <algorithm>

namespace {

void notify(const std::function<void()>& loaded) {
    if (loaded) loaded();
}

}  // namespace

void CPropModelerColor::getColor(Ccolour& out) const {
    out = getColor();
}

// A full channel of 31 gives 248, not 255, and setColor turns 248 back into 31.
Ccolour CPropModelerColor::getColor() const {
    const auto byte = [](int32_t channel) { return uint8_t((channel & 31) * 8); };
    return Ccolour{byte(blue), byte(green), byte(red), byte(alpha)};
}

void CPropModelerColor::setColor(Ccolour colour) {
    blue = colour.b >> 3;
    green = colour.g >> 3;
    red = colour.r >> 3;
    alpha = colour.a >> 3;
    notify(loaded);
}

// Value is stored unclamped. With sync, red going from 10 to 14 takes a green of 30 to 31.
void CPropModelerColor::move(int c, int value) {
    const int delta = value - channel(c);
    channel(c) = value;
    if (!sync || c == A) return;
    for (int other : {R, G, B})
        if (other != c) channel(other) = std::clamp(channel(other) + delta, 0, kMaximum);
}

void CPropModelerSide::setAttributes(uint32_t word) {
    attributes_ = word & kAttributeBoxes;
    notify(loaded);
}

void CPropModelerSide::setFlags(int32_t word) {
    flags_ = word & kFlagBoxes;
    notify(loaded);
}

void CPropModelerSide::setAttributeBox(uint32_t bit, bool on) {
    attributes_ = (on ? attributes_ | bit : attributes_ & ~bit) & kAttributeBoxes;
}

void CPropModelerSide::setFlagBox(int32_t bit, bool on) {
    flags_ = (on ? flags_ | bit : flags_ & ~bit) & kFlagBoxes;
}

CPropModelerColor& colourPage() {
    static CPropModelerColor page;
    return page;
}

CPropModelerSide& sidePage() {
    static CPropModelerSide page;
    return page;
}
