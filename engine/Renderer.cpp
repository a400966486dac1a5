#include "engine/Renderer.h"

#include <stdexcept>

namespace {

Crenderer* g_renderer = nullptr;

}  // namespace

Crenderer::Crenderer() {
    // The engine holds one renderer for the whole run; a second one is a programming error.
    if (g_renderer) throw std::logic_error("a renderer already exists");
    g_renderer = this;
}

Crenderer::~Crenderer() {
    g_renderer = nullptr;
}

Crenderer* Crenderer::instance() {
    return g_renderer;
}
