// The modeler mode's mouse: clicks run the armed tool, drags move vertices or the camera.
#include <algorithm>
#include <cstdlib>

#include "editor/ModelerMode.h"
#include "editor/ModelerPages.h"
#include "editor/RoomMode.h"
#include "engine/Camera.h"
#include "foundation/Angle.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/SceneModel.h"

namespace {

void refreshGeneralPages() {
    g_scene.host().refreshPages(PageGroup::general);
}

// The larger movement wins; ties go to the vertical one.
int dominant(int dx, int dy) {
    // The sign is kept: (-7, 3) gives -7, and the tie (5, -5) gives -5.
    return std::abs(dx) > std::abs(dy) ? dx : dy;
}

}  // namespace

// Turns a mouse movement into a factor of 1 plus d/200, held to 0.8..1.2 so that one fast move
// cannot collapse or blow up the selection. A d of 20 gives 1.1; -60 would give 0.7 and is held at
// 0.8.
float CmodelerMode::scaleFactor(int d) {
    float f = 1.0f + float(d) / 200.0f;
    if (d < 0 && f < 0.8f) f = 0.8f;
    if (d >= 0 && f > 1.2f) f = 1.2f;
    return f;
}

// --- Buttons

void CmodelerMode::onLButtonDown(const CmodeInput& input) {
    CsceneModel* model = editedModel();
    if (!model) return;
    // A step still pending from the last release is applied before the tool runs, so the tool and
    // its undo copy start from the finished drag.
    finishDrag(*model);
    leftClickTool(*model, input);
    // The scale tool saves its undo copy once, at the first click after C is pressed.
    if (scale && scaleUndoPending) {
        model->saveUndo();
        scaleUndoPending = 0;
    }
}

// Runs one branch at most: when several tools are armed, the first in this chain wins. The undo
// copy is saved before the model is changed, so a new branch must call saveUndo first too.
void CmodelerMode::leftClickTool(CsceneModel& model, const CmodeInput& input) {
    const bool shift = input.shift, ctrl = input.ctrl;
    Cmesh& mesh = model.mesh;
    const bool hasFace = model.isFace(model.selectedFace);
    if (volumeTexture) {
        const CsceneModel* source = g_roomMode.textureSource;
        // The texture comes from the model chosen in the room mode. Without it or without a
        // selected face, nothing happens and no undo copy is made.
        if (hasFace && source) {
            model.saveUndo();
            model.planarMapping(*source, model.selectedFace);
        }
    } else if (attributes) {
        if (!hasFace) return;
        model.saveUndo();
        Cface& face = mesh.faces[model.selectedFace];
        CPropModelerSide& side = sidePage();
        if (shift) {
            // Shift picks: the face's words go into the page, which keeps only the bits it has
            // boxes for.
            side.setAttributes(face.attributes);
            side.setFlags(face.flags);
        } else {
            // The flags are replaced whole in each mode; only the attributes follow the page's
            // mode.
            face.flags = side.getFlags();
            const uint32_t bits = side.getAttributes();
            // With face attributes 0x9 and checked bits 0x5, mode 1 gives 0xD, mode 2 gives 0x8,
            // and otherwise the result is 0x5. That last case also drops the face's bits that have
            // no box.
            face.attributes = side.mode == 1   ? face.attributes | bits
                              : side.mode == 2 ? face.attributes & ~bits
                                               : bits;
        }
    } else if (colour) {
        if (!hasFace) return;
        model.saveUndo();
        Cface& face = mesh.faces[model.selectedFace];
        if (shift)
            colourPage().setColor(face.colour);
        else
            face.colour = colourPage().getColor();
    } else if (applyTexture) {
        model.saveUndo();
        model.showFaceTexture();
    } else if (placeAxis && !ctrl) {
        model.saveUndo();
        model.anchorFromHot(shift);
    } else if (project) {
        model.saveUndo();
        model.projectToWorkPlane();
    } else if (deleteTool) {
        if (shift) {
            model.saveUndo();
            // The picks go first when the vertex about to be deleted is one of them, so that none
            // is left naming it.
            if (model.isPicked(model.hotVertex)) model.clearPicks();
            model.deleteVertex(model.hotVertex, input.position);
        } else if (ctrl) {
            model.saveUndo();
            model.deletePicked(input.position);
        } else if (model.isPicked(model.hotVertex)) {
            // A picked vertex under the cursor takes precedence over the selected face: the click
            // drops the picks and deletes no side.
            model.saveUndo();
            model.clearPicks();
        } else if (hasFace) {
            model.saveUndo();
            model.deleteFace(model.selectedFace);
        }
    } else if (weld) {
        model.saveUndo();
        if (shift)
            model.unshareVertices();
        else
            model.weldVertices(input.position);
    } else if (rotate) {
        model.saveUndo();
        // The click only starts the drag; onMouseMove then turns the picked vertices. The ctrl
        // branch below starts a vertex drag in the same way.
        model.beginDrag(extrude, shift);
    } else if (scale) {
        // Scaling is done by the drag.
    } else if (addVertex) {
        model.saveUndo();
        // Ctrl puts the vertex at the anchor instead of the cursor. A negative result means that
        // none was added, so there is nothing to pick or to build a face from.
        const int v = ctrl ? model.addVertex(model.anchor) : model.addVertexAtCursor();
        if (v < 0) return;
        if (select) model.pickVertex(v);
        if (shift) model.buildFaceFromCollected(v);
    } else if (turnEdge || quadize || triangulate || divide) {
        twoPickTool(model);
    } else if (select) {
        model.saveUndo();
        if (model.isVertex(model.hotVertex)) {
            if (shift)
                model.unpickVertex();
            else
                model.pickVertex(model.hotVertex);
        }
    } else if (ctrl) {
        model.saveUndo();
        model.beginDrag(extrude, shift);
    } else if (shift) {
        model.saveUndo();
        model.buildFaceFromCollected(model.hotVertex);
    }
}

// Turn edge, quadize, triangulate and divide pick two vertices, then act on them.
void CmodelerMode::twoPickTool(CsceneModel& model) {
    model.saveUndo();
    // A click that hits no vertex cancels the pair, and the next hit counts as the first pick
    // again.
    if (!model.isVertex(model.hotVertex)) {
        model.clearPicks();
        pickCounter = 0;
        return;
    }
    // Old picks are dropped at the first hit, so the action finds just this pair. The first hit
    // raises the counter to 1 and returns; the second makes it 2 and runs the tool armed at that
    // moment, since the tools share one counter.
    if (pickCounter == 0) model.clearPicks();
    model.pickVertex(model.hotVertex);
    if (++pickCounter < 2) return;
    if (turnEdge)
        model.turnPickedEdge();
    else if (quadize)
        model.mergeTriangles();
    else if (triangulate)
        model.splitQuad();
    else
        model.splitPickedEdges();
    pickCounter = 0;
}

void CmodelerMode::onLButtonUp(const CmodeInput&) {
    if (CsceneModel* model = editedModel()) releaseDrag(*model);
}

// A drag that moved a vertex or turned the picks does not end at the release. The kind of its last
// step is kept in releasedStep_, and finishDrag repeats that step once, at the next render or
// mouse event, before ending the drag. Without such a step, as after a plain click, or without a
// dragged vertex, the drag ends at once.
void CmodelerMode::releaseDrag(CsceneModel& model) {
    releasedStep_ = model.isVertex(model.draggedVertex) ? lastDragStep_ : DragStep::none;
    lastDragStep_ = DragStep::none;
    if (releasedStep_ == DragStep::none) model.endDrag();
}

// Does nothing unless a release left a step pending, so handlers can call it first without
// checking. The step must run before endDrag, and the reset keeps it from running twice.
void CmodelerMode::finishDrag(CsceneModel& model) {
    if (releasedStep_ == DragStep::none) return;
    dragStep(model, releasedStep_);
    model.endDrag();
    releasedStep_ = DragStep::none;
}

void CmodelerMode::dragStep(CsceneModel& model, DragStep step) {
    if (step == DragStep::vertex) model.dragVertex(constraint);
    if (step == DragStep::rotatePicked) model.dragRotatePicked();
}

void CmodelerMode::onRButtonDown(const CmodeInput& input) {
    CsceneModel* model = editedModel();
    if (!model) return;
    finishDrag(*model);
    // Select comes first, so the right button clears the picks even when rotate is armed or ctrl
    // is held.
    if (select) {
        model->saveUndo();
        model->clearPicks();
    } else if (rotate) {
        model->saveUndo();
        model->toggleViewAxis(extrude, input.shift);
    } else if (scale) {
        // The right button does nothing while scaling.
    } else if (input.ctrl) {
        model->saveUndo();
        model->toggleViewAxis(extrude, input.shift);
    }
}

void CmodelerMode::onRButtonUp(const CmodeInput&) {
    if (CsceneModel* model = editedModel()) releaseDrag(*model);
}

void CmodelerMode::onLButtonDblClk(const CmodeInput& input) {
    CsceneModel* model = editedModel();
    if (!model) return;
    finishDrag(*model);
    // Shift adds the face's vertices to the picks; otherwise they replace them.
    if (!input.shift) model->clearPicks();
    model->pickFaceVertices();
}

void CmodelerMode::onRButtonDblClk(const CmodeInput&) {
    // Model editing always ends here, with or without a model to leave.
    g_curMode = &g_roomMode;
    CsceneModel* model = editedModel();
    if (!model) return;
    finishDrag(*model);
    // The anchor's world position is stored once the pending drag step has been applied.
    g_focusPoint = model->modelToWorld(model->anchor);
    g_scene.reapplyBase();
}

// --- Movement

void CmodelerMode::onMouseMove(const CmodeInput& input) {
    // The left button is tested first, so holding both buttons acts as a left drag. A step pending
    // from an earlier release is finished before this movement is used.
    CsceneModel* model = editedModel();
    if (!model) return;
    finishDrag(*model);
    const int dx = input.delta.x, dy = input.delta.y;
    const int32_t buttons = input.buttons;
    const int d = dominant(dx, dy);
    const bool shift = input.shift, ctrl = input.ctrl;
    Ccamera& camera = *g_curCamera;
    if (buttons & kMouseLeft) {
        if (rotate) {
            // The step's kind is recorded before it runs, because releaseDrag decides from it
            // whether one more step is due.
            lastDragStep_ = DragStep::rotatePicked;
            dragStep(*model, lastDragStep_);
        } else if (scale) {
            // One factor serves all three axes; the locks are passed along to limit the scaling.
            const float f = scaleFactor(d);
            model->scalePicked({f, f, f}, lock1, lock2);
        } else if (ctrl) {
            lastDragStep_ = DragStep::vertex;
            dragStep(*model, lastDragStep_);
        } else if (shift || addVertex || select || turnEdge || quadize || triangulate || divide ||
                   weld || applyTexture || placeAxis || project || colour || attributes ||
                   volumeTexture) {
            // Those tools act on clicks; the drag does not turn the camera under them.
        } else {
            camera.mouseMove(dx, dy);
            refreshGeneralPages();
        }
    } else if (buttons & kMouseRight) {
        if (rotate) {
            // Turns about the third axis only, by the dominant movement negated. No step is
            // recorded, so the release ends this drag at once.
            model->rotatePicked({0, 0, angleToRadians(float(-d))});
        } else if (ctrl) {
            lastDragStep_ = DragStep::vertex;
            dragStep(*model, lastDragStep_);
        } else if (shift) {
            // Turns the model's own placement; the mesh stays drawn at the instance's.
            if (std::abs(dx) > std::abs(dy))
                model->rotation.z += angleToRadians(float(dx));
            else
                model->rotation.x += angleToRadians(float(dy));
        } else if (addVertex || select || turnEdge || quadize || triangulate || divide || colour ||
                   attributes || volumeTexture) {
            // As for the left button.
        } else {
            // Only the larger movement pans, five units per count: dy = 3 lowers pan.z by 15. The
            // product is taken in 64 bits so that it cannot overflow.
            if (std::abs(dx) > std::abs(dy))
                camera.pan.y += float(5 * int64_t(dx));
            else
                camera.pan.z -= float(5 * int64_t(dy));
            refreshGeneralPages();
        }
    }
}

// Works without an edited model. Two notches move the view by 64.
void CmodelerMode::onWheel(int notches) {
    if (g_curCamera) g_curCamera->pan.z += float(int64_t(notches) * 32);
}
