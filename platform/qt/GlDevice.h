#pragma once

#include <array>
#include <unordered_set>
#include <vector>

#include "platform/Hardware3d.h"
#include "platform/qt/GlContext.h"

namespace platform {

// One device of the OpenGL backend: a framebuffer (RGBA8, and a depth buffer once attached), the
// program that draws by the render states, and the textures made on it.
//
// Primitives are not drawn one by one: they gather while the states stay as they are and go to
// OpenGL in one call when a state changes, a clear or a read back comes, or the scene ends, so
// that the order in which they were asked is kept.
class GlDevice : public Device3d {
public:
    GlDevice(GlContext& context, int width, int height);
    ~GlDevice() override;

    // The framebuffer with its colour buffer.
    uint32_t createTarget();

    uint32_t attachDepth(int bits) override;
    uint32_t startDrawing() override;
    uint32_t textureFormats(std::vector<PixelFormat3d>& out) override;
    uint32_t createTexture(int width, int height, const PixelFormat3d& format,
                           const uint16_t* pixels, uint32_t& handle) override;
    void releaseTexture(uint32_t handle) override;
    uint32_t beginScene() override;
    uint32_t endScene() override;
    uint32_t clear(int x0, int y0, int x1, int y1, bool colour, uint32_t value,
                   bool depth) override;
    void setRenderState(RenderState state, uint32_t value) override;
    uint32_t drawPrimitive(Primitive3d type, const TlVertex* vertices, int count) override;
    uint32_t readBack(uint16_t* pixels, int pitchBytes, int width, int height) override;

private:
    struct Uniforms {
        GLint toClip, textured, colourKey, specular, fog, fogColour, dither;
    };

    void flush();
    void applyStates();
    uint32_t compileProgram();
    // What OpenGL says went wrong since the last call, as a result code.
    uint32_t error();

    GlContext& c_;
    QOpenGLFunctions_3_3_Core& gl_;
    int width_, height_;
    GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0;
    GLuint program_ = 0, vertexArray_ = 0, buffer_ = 0, sampler_ = 0;
    Uniforms uniforms_{};
    std::unordered_set<GLuint> textures_;

    std::array<uint32_t, size_t(RenderState::count)> states_{};
    std::vector<TlVertex> batch_;
    GLenum batchMode_ = GL_TRIANGLES;
    std::vector<uint8_t> readBuffer_;
};

}  // namespace platform
