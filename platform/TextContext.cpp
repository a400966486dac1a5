/*
 * Each call reads one shared factory pointer, so a newly set factory affects later contexts only;
 * with null the pixel arguments go unused.
 */
#include "platform/TextContext.h"

namespace platform {

namespace {
TextContextFactory g_factory = nullptr;
}

std::unique_ptr<TextContext> makeTextContext(uint16_t* pixels, int width, int height,
                                             int pitchBytes) {
    if (g_factory) return g_factory(pixels, width, height, pitchBytes);
    return std::make_unique<RecordingTextContext>();
}

void setTextContextFactory(TextContextFactory factory) {
    g_factory = factory;
}

}  // namespace platform
