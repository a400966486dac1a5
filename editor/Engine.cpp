#include "editor/Engine.h"

#include <algorithm>

#include "character/MemberList.h"
#include "editor/DisplayViews.h"
#include "editor/InputHook.h"
#include "engine/Camera.h"
#include "engine/Cdd.h"
#include "engine/D3dRenderer.h"
#include "engine/Pipeline3d.h"
#include "engine/SoftRenderer.h"
#include "foundation/DebugPrint.h"
#include "platform/qt/GlHardware3d.h"
#include "scene/Scene.h"
#include "scene/SceneLight.h"

int32_t g_optD3d = 0;
int32_t g_optVocal = 0;
int32_t g_optForceFixed = 0;

Cdd* g_dd = nullptr;

namespace {

// The editor lamp every light is drawn with; it belongs to the engine.
Cmesh g_lamp;

// The back buffer's size before the first view reports its own.
constexpr int kStartWidth = 640;
constexpr int kStartHeight = 480;

// What the display device stands on: the desktop, and OpenGL when "-d3d" asks for it. Released
// by the engine stop only, never by a static destructor: when the display connection is lost the
// program ends through exit() while Qt is being torn down, and the context must not be touched.
platform::GlHardware3d* g_hardware = nullptr;

platform::ViewSurface* modelerView(const CdisplayViews* views) {
    return views ? views->modelerView() : nullptr;
}

// The 3D device only behind the renderer that draws with it.
int no3d() {
    const Crenderer* renderer = Crenderer::instance();
    const bool hardware = renderer ? renderer->isHardware() != 0 : g_optD3d != 0;
    return g_optD3d && hardware ? 0 : 1;
}

}  // namespace

int startEngine(const CdisplayViews* views) {
    return initEngine(views) != 0 ? 1 : 0;
}

int initEngine(const CdisplayViews* views) {
    g_fullScreen = 0;
    g_lamp.loadO3d("data\\editor\\lampe.o3d");
    g_lampMesh = &g_lamp;
    g_pipeline = new Cpipeline3d;
    // A backend installed beforehand (tests) stays; otherwise the desktop, with OpenGL looked
    // for only when asked.
    if (!platform::installedHardware3d()) {
        g_hardware = new platform::GlHardware3d(g_optD3d != 0);
        platform::setHardware3d(g_hardware);
    }
    g_dd = new Cdd;
    g_dd->SetFormat(modelerView(views), kStartWidth, kStartHeight, 16, g_fullScreen, no3d());
    g_pipeline->setFocal(640.0f, 640.0f);
    g_pipeline->setNearPlane(8.0f);
    Crenderer* renderer;
    if (g_dd->has3d() && g_dd->canDoWindow()) {
        renderer = new Cd3dRenderer;
    } else {
        renderer = new CsoftRenderer;
        // No reason to stop: the software renderer draws.
        if (g_optD3d) debugPrint("%s\n", kNoOpenGl);
    }
    renderer->init(g_dd->width(), g_dd->height(), g_dd->pitch());
    renderer->setDevice(g_dd);
    renderer->setPixelFormat(g_dd->redMask(), g_dd->greenMask(), g_dd->blueMask());
    g_pipeline->setScreenSize(g_dd->width(), g_dd->height());
    g_pipeline->setRenderer(renderer);
    g_pipeline->setFogEnable(0);
    g_pipeline->setTextureFiltering(1);
    resetBankCache();
    engineStartHook();

    g_editorCamera.reset();
    g_editorCamera.pan = Cvector3(0, 0, -3540.0f);
    g_editorCamera.type = Ccamera::USER;
    g_curCamera = &g_editorCamera;
    if (views) resizeDisplay(*views);
    return 1;
}

bool softwareStandsIn() {
    const Crenderer* renderer = Crenderer::instance();
    return g_optD3d && renderer && !renderer->isHardware();
}

void engineStartHook() {}

void stopEngine() {
    freeAllMembers();
    g_scene.resetAll();
    if (g_pipeline) {
        g_pipeline->freeVertexPool();
        delete g_pipeline;
        g_pipeline = nullptr;
    }
    delete Crenderer::instance();
    delete g_dd;
    g_dd = nullptr;
    if (g_hardware) {
        platform::setHardware3d(nullptr);
        delete g_hardware;
        g_hardware = nullptr;
    }
    g_lampMesh = nullptr;
    g_lamp.clear();
}

void resetBankCache() {
    if (g_pipeline) g_pipeline->resetTextureCache();
}

void resizeDisplay(const CdisplayViews& views) {
    if (!g_dd) return;
    int width = 0, height = 0;
    views.largestClientSize(width, height);
    if (width <= 0 || height <= 0) return;
    if (g_optForceFixed) {
        width = std::min(width, 640);
        height = std::min(height, 480);
    }
    if (width == g_dd->width() && height == g_dd->height()) return;
    g_dd->SetFormat(views.modelerView(), width, height, 16, 0, no3d());
    if (Crenderer* renderer = Crenderer::instance())
        renderer->init(g_dd->width(), g_dd->height(), g_dd->pitch());
    if (g_pipeline) g_pipeline->setScreenSize(g_dd->width(), g_dd->height());
}
