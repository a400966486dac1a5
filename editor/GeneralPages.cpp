/*
 * Holds the values behind the camera, dimension, grid, light and rendering pages and carries edits
 * to the scene, the modeler mode or the renderer. Each refresh or activate copies the present
 * state into the page's members; the editing methods change the target and the page's copy
 * together, so the two agree. The target is looked up anew on each call, through the current
 * instance, camera or renderer, and may be absent. Most methods then leave the page's values as
 * they were.
 */
#include "editor/GeneralPages.h"

#include <charconv>
#include <cmath>

#include "editor/ModelerMode.h"
#include "engine/Camera.h"
#include "engine/Pipeline3d.h"
#include "engine/Renderer.h"
#include "scene/Scene.h"
#include "scene/SceneLight.h"
#include "scene/SceneModel.h"

namespace {

// Returns a reference so that callers can write through it as well as read. Any axis other than 0
// or 1 means z.
float& axisOf(Cvector3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// A float truncated toward zero and held in lo..hi (NaN gives lo).
int32_t truncatedInto(float value, int lo, int hi) {
    // Written as a negation because every comparison with NaN is false, which sends NaN here. Both
    // limits are tested before the cast, since converting a float outside the integer's range is
    // undefined. Within the limits 3.9 gives 3 and -3.9 gives -3.
    if (!(value >= float(lo))) return lo;
    if (value >= float(hi)) return hi;
    return int32_t(value);
}

CsceneModel* currentModel() {
    return instanceModel(g_scene.current);
}

}  // namespace

// --- Camera

void CPropModelerCamera::refresh() {
    const Ccamera* camera = g_curCamera;
    if (!camera) return;
    // 180 divided by pi: an angle of 1.5707964 shows as 90.
    const float radiansToDegrees = 57.295776f;
    const Cvector3& p = camera->position;
    const Cvector3& a = camera->angles;
    position[0] = p.x;
    position[1] = p.y;
    position[2] = p.z;
    degrees[0] = a.x * radiansToDegrees;
    degrees[1] = a.y * radiansToDegrees;
    degrees[2] = a.z * radiansToDegrees;
}

std::string CPropModelerCamera::text(float value) {
    char buffer[32];
    // to_chars ignores the locale, so the decimal sign is always a point. Six significant digits
    // turn 1234.567 into "1234.57". It writes no terminating zero, hence the string is built from
    // the end pointer.
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6).ptr;
    return std::string(buffer, end);
}

// --- Dim/Pos

void CPropModelerDimension::refresh() {
    CsceneModel* model = currentModel();
    if (!model) return;
    for (int axis = 0; axis < 3; ++axis) {
        minimum_[axis] = truncatedInto(axisOf(model->boxMinimum, axis), kMinimumLow, kMinimumHigh);
        maximum_[axis] = truncatedInto(axisOf(model->boxMaximum, axis), kMaximumLow, kMaximumHigh);
    }
}

bool CPropModelerDimension::spin(int axis, bool maximum, int delta) {
    // Goes through type, so a step past the limit is refused in the same way as a typed number.
    return type(axis, maximum, position(axis, maximum) + delta);
}

bool CPropModelerDimension::type(int axis, bool maximum, int value) {
    CsceneModel* model = currentModel();
    // A value out of range is refused, not clamped: model and page both keep the old one, and
    // false tells the caller so.
    if (!model || !inRange(maximum, value)) return false;
    axisOf(maximum ? model->boxMaximum : model->boxMinimum, axis) = float(value);
    // The corners follow from the box, so they are brought up to date right after one of its sides
    // moves.
    model->updateCorners();
    position(axis, maximum) = value;
    return true;
}

void CPropModelerDimension::quarterTurn(int axis, int sign) {
    CsceneInstance* instance = g_scene.current;
    if (!instance) return;
    // Each call adds to the rotation or takes from it, so four turns the same way add a full
    // circle and the angle isn't brought back to zero. The new rotation takes effect through
    // applyInstanceTransform.
    axisOf(instance->rotation, axis) += float(sign) * 1.5707964f;
    g_scene.applyInstanceTransform();
}

void CPropModelerDimension::activate() {
    refresh();
    // Opening the page moves the shared focus point to the current instance; refresh alone
    // doesn't.
    if (g_scene.current) g_focusPoint = g_scene.current->position;
}

// --- Grid

void CPropModelerGrid::refresh() {
    style = g_modelerMode.gridStyle;
    snap = g_modelerMode.snap;
    // Style and snap belong to the modeler mode, but the step belongs to the model, so without one
    // the last step stays.
    if (const CsceneModel* model = currentModel()) step = model->gridStep;
}

void CPropModelerGrid::setStyle(int value) {
    style = value;
    g_modelerMode.gridStyle = value;
}

void CPropModelerGrid::setSnap(int on) {
    snap = on;
    g_modelerMode.snap = on;
}

void CPropModelerGrid::doubleStep() {
    CsceneModel* model = currentModel();
    if (!model) return;
    model->doubleGridStep();
    // Read back and not computed here, so the page shows the step the model really has.
    step = model->gridStep;
}

void CPropModelerGrid::halveStep() {
    CsceneModel* model = currentModel();
    if (!model) return;
    model->halveGridStep();
    step = model->gridStep;
}

void CPropModelerGrid::resetAnchor() {
    if (CsceneModel* model = currentModel()) model->resetAnchor();
}

// --- Light

void CPropModelerLight::refresh() {
    const CsceneLight* light = instanceLight(g_scene.current);
    // Set before the return, so that the page knows there is no light even though the three powers
    // keep their last values.
    enabled = light != nullptr;
    if (!light) return;
    power[0] = truncatedInto(light->red, 0, kMaximum);
    power[1] = truncatedInto(light->green, 0, kMaximum);
    power[2] = truncatedInto(light->blue, 0, kMaximum);
}

void CPropModelerLight::move(int index, int value) {
    power[index] = value;
    // With sync on, one slider sets all three: powers 10, 20, 30 and move(1, 25) give 25, 25, 25.
    // With no light selected, only the page's values change.
    if (sync) power[0] = power[1] = power[2] = value;
    if (CsceneLight* light = instanceLight(g_scene.current))
        light->setColour(float(power[0]), float(power[1]), float(power[2]));
}

// --- Rendering

namespace {

int rendererSwitch(const Crenderer& renderer, CPropModelerRender::Switch which) {
    switch (which) {
        case CPropModelerRender::dithering:
            return renderer.dither();
        case CPropModelerRender::filtering:
            return renderer.textureFiltering();
        case CPropModelerRender::fog:
            // Fog leaves the switch and is handled by the last line, which also gives every path a
            // return value.
            break;
    }
    return renderer.fogEnable();
}

void setRendererSwitch(Crenderer& renderer, CPropModelerRender::Switch which, int on) {
    switch (which) {
        case CPropModelerRender::dithering:
            return renderer.setDither(on);
        case CPropModelerRender::filtering:
            return renderer.setTextureFiltering(on);
        case CPropModelerRender::fog:
            break;
    }
    renderer.setFogEnable(on);
}

}  // namespace

void CPropModelerRender::activate() {
    const Crenderer* renderer = Crenderer::instance();
    if (!renderer) return;
    for (Switch which : {dithering, filtering, fog}) box[which] = rendererSwitch(*renderer, which);
}

void CPropModelerRender::flip(Switch which) {
    Crenderer* renderer = Crenderer::instance();
    if (!renderer) {
        // Without a renderer the box itself is toggled, and the next activate with a renderer
        // replaces it with the renderer's state.
        box[which] = !box[which];
        return;
    }
    // The new state is the opposite of the renderer's own, not of the box, so a box that is out of
    // date can't turn the click into no change. Reading it back shows what the renderer accepted.
    setRendererSwitch(*renderer, which, !rendererSwitch(*renderer, which));
    box[which] = rendererSwitch(*renderer, which);
}

bool CPropModelerRender::live(Switch which) {
    const Crenderer* renderer = Crenderer::instance();
    return !renderer || which == fog || renderer->isHardware();
}

void CPropModelerRender::resetTextureCache() {
    if (g_pipeline) g_pipeline->resetTextureCache();
}
