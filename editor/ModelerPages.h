#pragma once

#include <cstdint>
#include <functional>

#include "foundation/Colour.h"

// The values of the property sheet's Colour and Side pages that the modeler's tools apply and
// pick. They work without a window; the sheet's pages show and edit them and set `loaded` to
// show what the modeler's pick puts into them.

// "Couleur": four 5-bit channels.
class CPropModelerColor {
public:
    enum Channel { R, G, B, A };
    static constexpr int kMaximum = 31;

    // The colour word: each byte the channel times 8.
    void getColor(Ccolour& out) const;
    Ccolour getColor() const;
    // Each channel from the top five bits of its byte.
    void setColor(Ccolour colour);

    int32_t& channel(int c) { return c == R ? red : c == G ? green : c == B ? blue : alpha; }
    // A channel's bar moved to value (0..31): with sync and R, G or B moved, the other two of
    // R, G, B move by the same amount, held to 0..31.
    void move(int c, int value);

    int32_t red = 0, green = 0, blue = 0, alpha = 0;  // 0..31
    int32_t sync = 0;
    // Runs after setColor.
    std::function<void()> loaded;
};

// "Side": the face attribute and flag boxes and the mode they are applied in.
class CPropModelerSide {
public:
    // The bits the page has boxes for.
    static constexpr uint32_t kAttributeBoxes =
        0x1 | 0x4 | 0x8 | 0x10 | 0x20 | 0x80 | 0x100 | 0x400 | 0x1000 | 0x2000;
    static constexpr int32_t kFlagBoxes = 0x1 | 0x2;

    uint32_t getAttributes() const { return attributes_; }
    int32_t getFlags() const { return flags_; }
    // A face's words loaded into the boxes; bits without a box are not kept. Each leaves the
    // other word's boxes alone.
    void setAttributes(uint32_t word);
    void setFlags(int32_t word);
    // One box clicked.
    void setAttributeBox(uint32_t bit, bool on);
    void setFlagBox(int32_t bit, bool on);

    // 0 set, 1 OR, 2 clear the checked bits.
    int32_t mode = 0;
    // Runs after setAttributes and setFlags.
    std::function<void()> loaded;

private:
    uint32_t attributes_ = 0;
    int32_t flags_ = 0;
};

// The sheet's two pages.
CPropModelerColor& colourPage();
CPropModelerSide& sidePage();
