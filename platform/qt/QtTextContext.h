#pragma once

#include "platform/TextContext.h"

namespace platform {

// Draws overlay text with QPainter straight into the 5-6-5 back buffer.
std::unique_ptr<TextContext> makeQtTextContext(uint16_t* pixels, int width, int height,
                                               int pitchBytes);

}  // namespace platform
