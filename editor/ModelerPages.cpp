#include "editor/ModelerPages.h"

void CPropModelerColor::getColor(Ccolour& out) const {
    out = getColor();
}

Ccolour CPropModelerColor::getColor() const {
    const auto byte = [](int32_t channel) { return uint8_t((channel & 31) * 8); };
    return Ccolour{byte(blue), byte(green), byte(red), byte(alpha)};
}

void CPropModelerColor::setColor(Ccolour colour) {
    blue = colour.b >> 3;
    green = colour.g >> 3;
    red = colour.r >> 3;
    alpha = colour.a >> 3;
}

CPropModelerColor& colourPage() {
    static CPropModelerColor page;
    return page;
}

CPropModelerSide& sidePage() {
    static CPropModelerSide page;
    return page;
}
