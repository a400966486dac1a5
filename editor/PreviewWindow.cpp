// The Preview window: a walk through the lit room with the window's own camera.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "editor/ChildWindows.h"
#include "editor/Engine.h"
#include "editor/ModelerMode.h"
#include "editor/ViewWidget.h"
#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "foundation/Angle.h"
#include "platform/KeyCodes.h"
#include "platform/KeyState.h"
#include "platform/TextContext.h"
#include "scene/Scene.h"

namespace {

// Radians per millisecond: a key held for one second turns the camera by 2 radians, about 115
// degrees.
constexpr float kTurnPerMs = 0.002f;
// World units per millisecond: a frame of 16 ms walks 48 units.
constexpr float kWalkPerMs = 3.0f;
constexpr float kDragStep = 5.0f;
constexpr float kEyeAboveFocus = 256.0f;

// A step along the camera's heading: the vector turned by the heading alone.
Cvector3 alongHeading(const Ccamera& camera, const Cvector3& step) {
    // The angle is negated because the camera's rotation takes world directions into the view, and
    // a step has to go the other way. The tilt is kept apart in pitch and does not enter, so
    // walking stays level while looking up or down.
    Cmatrix34 heading;
    heading.fromEuler(Cvector3(0, -camera.angles.y, 0));
    return heading.rotate(step);
}

}  // namespace

CpreviewChild::CpreviewChild() : CviewWindow("Preview", 640, 480) {
    // The reset comes first so that the starting values below are the ones that stand.
    camera.reset();
    camera.type = Ccamera::USER;
    camera.angles = Cvector3(0, 0, 0);
    camera.pan = Cvector3(0, 512.0f, -3540.0f);
    camera.position = Cvector3(0, 0, -3540.0f);
}

void CpreviewChild::onClientResized(int width, int height) {
    CviewWindow::onClientResized(std::max(width, kMinimumViewSide),
                                 std::max(height, kMinimumViewSide));
    // The display is fitted after the base class has handled the new size.
    fitDisplay();
}

void CpreviewChild::onInput(const HookEvent& event) {
    switch (event.message) {
        case HookMessage::lButtonDown:
        case HookMessage::rButtonDown:
            // The view keeps the mouse from the press to the release by itself.
            lastMouseX = event.x;
            lastMouseY = event.y;
            dragging = 1;
            break;
        case HookMessage::lButtonUp:
        case HookMessage::rButtonUp:
            // Releasing either button ends the drag, even with the other still down; moves are
            // then ignored until the next press.
            dragging = 0;
            break;
        case HookMessage::mouseMove: {
            if (!dragging) break;
            // The distances count from the previous move, not from the press, so each event adds
            // its own small step.
            const int dx = event.x - lastMouseX, dy = event.y - lastMouseY;
            lastMouseX = event.x;
            lastMouseY = event.y;
            const bool shift = event.keyData & HookEvent::heldShift;
            if (event.keyData & HookEvent::heldLeft) {
                // Only the larger distance of an event acts and the other is dropped; a tie counts
                // as vertical. With the left button, sideways turns, and up or down tilts, or
                // lifts with shift: dy = -4 raises the camera by 20.
                if (std::abs(dx) > std::abs(dy))
                    camera.angles.y -= angleToRadians(float(dx));
                else if (shift)
                    camera.position.y += -kDragStep * float(dy);
                else
                    pitch.x -= angleToRadians(float(dy));
            } else if (event.keyData & HookEvent::heldRight) {
                // The right button slides along the heading instead: 4 pixels right move the
                // camera 20 units to its right, 4 pixels down move it 20 back.
                if (std::abs(dx) > std::abs(dy))
                    camera.position = camera.position +
                                      alongHeading(camera, Cvector3(kDragStep * float(dx), 0, 0));
                else if (shift)
                    camera.position.y += -kDragStep * float(dy);
                else
                    camera.position = camera.position -
                                      alongHeading(camera, Cvector3(0, 0, kDragStep * float(dy)));
            }
            break;
        }
        case HookMessage::keyDown:
            // Only the position jumps to above the focus point; heading and tilt stay.
            if (event.value == platform::keyForLetter('b'))
                camera.position = g_focusPoint + Cvector3(0, kEyeAboveFocus, 0);
            // No exclusive full screen here: F fills the main window, numpad 6 gives the
            // window back; the back buffer follows through the size handler.
            if (event.value == platform::keyForLetter('f')) showMaximized();
            if (event.value == platform::kKeyNumpad0 + 6) showNormal();
            break;
        default:
            break;
    }
}

void CpreviewChild::render(float elapsedMs) {
    // Returning here leaves the redraw request standing, so a hidden window is still painted once
    // it is visible. The arrow keys are read further down, so they too have no effect on a skipped
    // frame.
    if (!isVisible() || !(needsRedraw() || isActiveChild()) || !g_pipeline || !g_dd) return;
    Cpipeline3d& pipe = *g_pipeline;
    CnormalDrawingScope normal(pipe.faceQueue());
    // The drawing area must not exceed the back buffer, which may be smaller than the window.
    const int width = std::min(clientWidth(), g_dd->width());
    const int height = std::min(clientHeight(), g_dd->height());
    pipe.setViewport(0, 0, width, height);
    // Three quarters of the client width, in whole numbers: 640 gives 480. Tying the focal length
    // to the width keeps the horizontal angle of view when the window is resized.
    const float focal = float(clientWidth() * 768 / 1024);
    pipe.setFocal(focal, focal);
    Ccolour fog;
    pipe.getFogColour(fog);
    pipe.fillRect(0, 0, width, height, fog);
    pipe.beginFrame(1);
    renderScene(elapsedMs, platform::heldKeys());
    // The queued faces must be drawn while the frame is still open.
    pipe.faceQueue().flush();
    pipe.endFrame();
    // The text goes into the back buffer after the frame and before the copy to the window;
    // without a context the picture is shown without it.
    if (platform::TextContext* dc = g_dd->getDC()) {
        dc->setBackgroundMode(platform::TextContext::Background::transparent);
        dc->setTextColour(255, 255, 255);
        char line[64];
        std::snprintf(line, sizeof line, "[Preview] S:%d V:%d", g_scene.lightingMesh.faceCount,
                      g_scene.lightingMesh.vertexCount);
        dc->textOut(2, 2, line);
        g_dd->releaseDC();
    }
    g_dd->showInWindow(0, 0, view());
    clearRedraw();
}

void CpreviewChild::renderScene(float elapsedMs, const CheldKeys& held) {
    // Code called from here may look at the global camera, so it is swapped for this window's own.
    // A return added before the last line would leave the other views with the wrong camera.
    Ccamera* const saved = g_curCamera;
    g_curCamera = &camera;
    // The arrows act while held, whichever window has the keyboard.
    if (held.held(platform::kKeyLeft)) camera.angles.y += kTurnPerMs * elapsedMs;
    if (held.held(platform::kKeyRight)) camera.angles.y -= kTurnPerMs * elapsedMs;
    // Computed after the turn keys, so the step follows the new heading. Up and down held together
    // cancel out.
    const Cvector3 walk = alongHeading(camera, Cvector3(0, 0, kWalkPerMs * elapsedMs));
    if (held.held(platform::kKeyUp)) camera.position = camera.position + walk;
    if (held.held(platform::kKeyDown)) camera.position = camera.position - walk;
    Cmatrix34 turn, tilt;
    turn.fromEuler(camera.angles);
    tilt.fromEuler(pitch);
    // The rotation is rebuilt from heading and tilt on each drawn frame, so changes made to the
    // angles by mouse or keys take effect here.
    matMultiply(camera.rotation, turn, tilt);
    // The lighting mesh is in world coordinates: seen from the camera's position.
    const Cmesh& mesh = g_scene.lightingMesh;
    if (mesh.faceCount > 0)
        g_pipeline->pickFace(mesh, 0, {}, Cvector3(), Cvector3(), nullptr, camera);
    g_curCamera = saved;
}
