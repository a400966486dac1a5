#pragma once

#include <cstdint>

// The editor's drawing colours that the room view and the modeler share (5-6-5 words).
namespace drawing_colours {

inline constexpr uint16_t kGridMajor = 0xE71C;
inline constexpr uint16_t kGridMiddle = 0xC618;
inline constexpr uint16_t kGridMinor = 0xA514;
inline constexpr uint16_t kDotMajor = 0xF79E;
inline constexpr uint16_t kDotMiddle = 0xD69A;
inline constexpr uint16_t kDotMinor = 0xB596;
inline constexpr uint16_t kRed = 0xF800;
inline constexpr uint16_t kGreen = 0x07C0;
inline constexpr uint16_t kBlue = 0x001F;
inline constexpr uint16_t kYellow = 0xFFC0;
inline constexpr uint16_t kBlack = 0x0000;
// The Texture window's face: its outline in the Modeler view, and its corners in both views.
inline constexpr uint16_t kTextureFaceOutline = 0x7FC8;
inline constexpr uint16_t kTextureCornerColours[4] = {0xF800, 0x07C0, 0x001F, 0xFFC0};

// By a grid line's or dot's index: every eighth, every fourth, the others.
inline uint16_t byIndex(int n, uint16_t major, uint16_t middle, uint16_t minor) {
    return n % 8 == 0 ? major : n % 4 == 0 ? middle : minor;
}

}  // namespace drawing_colours
