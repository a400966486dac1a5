#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <string>

namespace platform {

// The one OpenGL context of the hardware 3D layer, on an off-screen surface, and its functions.
struct GlContext {
    QOpenGLContext context;
    QOffscreenSurface surface;
    QOpenGLFunctions_3_3_Core* gl = nullptr;
    std::string version;
    std::string renderer;
    int maxTextureSide = 0;
    int maxTargetSide = 0;
    int maxVertices = 0;

    // Made current unless it is already.
    void makeCurrent() {
        if (QOpenGLContext::currentContext() != &context) context.makeCurrent(&surface);
    }
};

}  // namespace platform
