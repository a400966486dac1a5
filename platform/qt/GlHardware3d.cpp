/*
 * Offers OpenGL through Qt as a hardware 3D driver. The context is opened by the first call of
 * capabilities that may look for it; createDevice does not open it and refuses until then. All
 * devices draw in that one context, which this object owns, so they must be destroyed before it.
 */
#include "platform/qt/GlHardware3d.h"

#include <QGuiApplication>
#include <QOpenGLVersionFunctionsFactory>
#include <QScreen>

#include <algorithm>

#include "platform/qt/GlContext.h"
#include "platform/qt/GlDevice.h"

namespace platform {

namespace {

// glGetString gives null on an error, and a std::string must not be built from null.
std::string glText(QOpenGLFunctions_3_3_Core* gl, GLenum name) {
    const auto* text = reinterpret_cast<const char*>(gl->glGetString(name));
    return text ? text : "";
}

// A context of OpenGL 3.3 or later, or null.
std::unique_ptr<GlContext> openContext() {
    auto c = std::make_unique<GlContext>();
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    c->context.setFormat(format);
    if (!c->context.create()) return nullptr;
    // The surface takes the format that the context really got, not the one requested, so that the
    // two fit together.
    c->surface.setFormat(c->context.format());
    c->surface.create();
    if (!c->surface.isValid() || !c->context.makeCurrent(&c->surface)) return nullptr;
    // The context says what it is; some platforms answer with the version asked for, so the
    // version is read from OpenGL itself too.
    const QSurfaceFormat made = c->context.format();
    // Pairs compare the major number first: 4.0 passes although its minor number is below 3, and
    // 3.2 does not.
    if (std::make_pair(made.majorVersion(), made.minorVersion()) < std::make_pair(3, 3))
        return nullptr;
    c->gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(&c->context);
    if (!c->gl) return nullptr;
    GLint major = 0, minor = 0;
    c->gl->glGetIntegerv(GL_MAJOR_VERSION, &major);
    c->gl->glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (std::make_pair(major, minor) < std::make_pair(3, 3)) return nullptr;
    c->version = glText(c->gl, GL_VERSION);
    c->renderer = glText(c->gl, GL_RENDERER);
    GLint value = 0;
    c->gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    c->maxTextureSide = value;
    GLint renderbuffer = 0, viewport[2] = {0, 0};
    c->gl->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    c->gl->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // A target must fit both limits: 16384 for renderbuffers and a viewport of 16384 by 8192 give
    // 8192.
    c->maxTargetSide = std::min({int(renderbuffer), int(viewport[0]), int(viewport[1])});
    c->gl->glGetIntegerv(GL_MAX_ELEMENTS_VERTICES, &value);
    c->maxVertices = value;
    return c;
}

}  // namespace

GlHardware3d::GlHardware3d(bool lookForOpenGl) : lookForOpenGl_(lookForOpenGl) {}

// Defined here, where GlContext is a complete type; the header only declares it, and deleting it
// needs the whole type.
GlHardware3d::~GlHardware3d() = default;

Capabilities3d GlHardware3d::capabilities() {
    Capabilities3d caps;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        caps.desktopWidth = screen->size().width();
        caps.desktopHeight = screen->size().height();
        // The rate is rounded to the nearest whole number, 59.94 becoming 60. The mode is given as
        // 16 bits whatever the screen's own depth.
        caps.modes.push_back(
            {caps.desktopWidth, caps.desktopHeight, 16, int(screen->refreshRate() + 0.5)});
    }
    if (lookForOpenGl_ && !looked_) {
        // Set before the attempt, so that a failure is remembered and not tried again at each
        // call.
        looked_ = true;
        context_ = openContext();
    }
    if (context_) {
        Driver3d d;
        d.name = "OpenGL " + context_->version;
        d.description = context_->renderer;
        d.depthBits = {16, 24};
        d.maxVertexCount = context_->maxVertices;
        d.maxTextureSide = context_->maxTextureSide;
        caps.drivers.push_back(d);
    }
    return caps;
}

// Driver 0 is the single one that capabilities lists. The output is set only on success; a device
// whose target fails is destroyed here.
uint32_t GlHardware3d::createDevice(int driver, int width, int height,
                                    std::unique_ptr<Device3d>& out) {
    if (!context_ || driver != 0) return result3d::unsupported;
    if (width <= 0 || height <= 0 || width > context_->maxTargetSide ||
        height > context_->maxTargetSide)
        return result3d::invalidParams;
    auto device = std::make_unique<GlDevice>(*context_, width, height);
    if (const uint32_t result = device->createTarget()) return result;
    out = std::move(device);
    return result3d::ok;
}

std::string GlHardware3d::rendererName() const {
    return context_ ? context_->renderer : std::string();
}

}  // namespace platform
