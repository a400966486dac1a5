// The modeler mode's tools and keys.
#include "editor/ModelerMode.h"

#include <cstdio>

#include "editor/Dialogs.h"
#include "editor/ModelerPages.h"
#include "engine/Camera.h"
#include "foundation/Angle.h"
#include "platform/KeyCodes.h"
#include "platform/Ui.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/SceneModel.h"

namespace {

using platform::keyForLetter;

// Called by the keys that change the box, the grid style, the snap or the grid step, after the new
// value is in place.
void refreshGeneralPages() {
    g_scene.host().refreshPages(PageGroup::general);
}

// The box stays within 8 grid extents of the centre and keeps at least one on each side.
constexpr float kBoxLimit = 8;

}  // namespace

// --- Life

void CmodelerMode::reset() {
    // Unlike clearTools, this also puts the settings back to their starting values. lastEdited_ is
    // left alone, so a reset does not by itself drop the undo copy.
    snap = 0;
    vertexDisplay = 2;
    gridStyle = 1;
    clearTools();
    showNeighbours = 1;
}

// The pick count and the pending scale undo go with the tools; otherwise a half-finished pick or
// scale would carry over to the next tool armed.
void CmodelerMode::clearTools() {
    addVertex = select = rotate = scale = extrude = weld = deleteTool = project = 0;
    constraint = turnEdge = divide = cube = placeAxis = applyTexture = colour = 0;
    attributes = volumeTexture = lock1 = lock2 = scaleUndoPending = 0;
    quadize = triangulate = pickCounter = 0;
}

// Besides finding the model, this notices a change of model by comparing with the one seen at the
// last call. Null counts as a change too: going from a model to none and back to the same one,
// with a call at each step, drops the undo copy.
CsceneModel* CmodelerMode::editedModel() {
    CsceneModel* model = instanceModel(g_scene.current);
    if (model != lastEdited_) {
        // Another model is edited now: the undo copy of the last one must never reach it.
        g_undoValid = 0;
        lastEdited_ = model;
    }
    return model;
}

// editedModel tells models apart by address alone, so a new model allocated where a freed one
// stood would pass for the old one. Clearing lastEdited_ here prevents that. The cast brings both
// pointers to the same base type before they are compared; a null lastEdited_ matches no object.
void CmodelerMode::objectDeleted(const CsceneObject& object) {
    if (static_cast<const CsceneObject*>(lastEdited_) != &object) return;
    g_undoValid = 0;
    lastEdited_ = nullptr;
}

// --- Keys

int CmodelerMode::onKeyDown(int key, uint32_t, const CmodeInput& input) {
    // Fetched before the key is looked at, so that a Backspace straight after a change of model
    // finds the undo copy already marked invalid.
    CsceneModel* model = editedModel();
    // Without a model to edit every key is swallowed.
    if (!model) return 1;
    return commandKey(*model, key, input);
}

// Plain arrows turn the picked vertices by 45 degrees a press and save an undo copy first. With
// Shift they turn the work frame by 90 degrees instead, and no copy is taken.
void CmodelerMode::arrowKey(CsceneModel& model, int key, const CmodeInput& input) {
    struct Arrow {
        int key;
        Cvector3 turn;   // of the picks about their centroid
        Cvector3 frame;  // of the work frame, with Shift
    };
    static const Arrow kArrows[] = {
        {platform::kKeyLeft, {0, -kPi / 4, 0}, {0, 0, kHalfPi}},
        {platform::kKeyRight, {0, kPi / 4, 0}, {0, 0, -kHalfPi}},
        {platform::kKeyUp, {-kPi / 4, 0, 0}, {kHalfPi, 0, 0}},
        {platform::kKeyDown, {kPi / 4, 0, 0}, {-kHalfPi, 0, 0}},
    };
    for (const Arrow& arrow : kArrows) {
        if (arrow.key != key) continue;
        if (input.shift) {
            Cmatrix34 turn;
            turn.fromEuler(arrow.frame);
            // The product is written back over its own first factor, so matMultiply has to accept
            // an output that is also an input.
            matMultiply(model.workFrame, turn, model.workFrame);
        } else {
            model.saveUndo();
            model.rotatePickedAboutCentroid(arrow.turn);
        }
    }
}

void CmodelerMode::boxKey(CsceneModel& model, int key, const CmodeInput& input) {
    if (!input.ctrl) return;
    const bool shift = input.shift;
    static constexpr char kMinimum[] = "uio";
    static constexpr char kMaximum[] = "jkl";
    for (int axis = 0; axis < 3; ++axis) {
        float& low = model.boxMinimum[axis];
        float& high = model.boxMaximum[axis];
        if (key == keyForLetter(kMinimum[axis])) {
            if (!shift && low > -kBoxLimit) low -= 1;
            if (shift && low < -1) low += 1;
        } else if (key == keyForLetter(kMaximum[axis])) {
            if (!shift && high < kBoxLimit) high += 1;
            if (shift && high > 1) high -= 1;
        } else {
            continue;
        }
        // Reached only for the axis whose key matched, even when the limit kept the side where it
        // was; the continue above skips the other axes.
        model.updateCorners();
        refreshGeneralPages();
    }
}

int CmodelerMode::commandKey(CsceneModel& model, int key, const CmodeInput& input) {
    using namespace platform;
    const bool shift = input.shift, ctrl = input.ctrl;
    // Bound for every key, not just the view keys, so g_curCamera must point to a camera whenever
    // a model is edited.
    Ccamera& camera = *g_curCamera;
    switch (key) {
        case kKeyBack:
            model.undo();
            return 1;
        case kKeyTab:
            if (shift) {
                // Only a face that makes a plane aligns the work frame.
                if (model.alignToFace()) model.faceAligned = 1;
            } else {
                // Cycling the axis ends any alignment to a face, so the flag is dropped first.
                model.faceAligned = 0;
                model.cycleViewAxis();
            }
            return 1;
        case kKeyReturn:
            cube = 1;
            return 1;
        case kKeySpace:
            model.saveUndo();
            model.fanFromPicks();
            return 1;
        case kKeyPageUp:
        case kKeyPageDown:
            // The snap setting goes along with the direction: +1 for Page Up, -1 for Page Down.
            model.movePivot(snap, key == kKeyPageUp ? 1 : -1);
            return 1;
        case kKeyEnd:
            model.pivotToCursor();
            return 1;
        case kKeyHome:
            model.resetAnchor();
            return 1;
        case kKeyLeft:
        case kKeyRight:
        case kKeyUp:
        case kKeyDown:
            arrowKey(model, key, input);
            return 1;
        case kKeyInsert:
        case keyForLetter('q'):
            addVertex = 1;
            return 1;
        case kKeyDelete:
            deleteTool = 1;
            return 1;
        case kKey0 + 1:
            lock1 = 1;
            return 1;
        case kKey0 + 2:
            lock2 = 1;
            return 1;
        case kKey0 + 4:
            quadize = 1;
            return 1;
        case kKey0 + 5:
            triangulate = 1;
            return 1;
        case keyForLetter('a'):
            constraint = 1;
            return 1;
        case keyForLetter('b'):
            // With Ctrl this is a one-shot command that saves undo and acts at once; without it
            // the key arms a tool that stays armed until release. E and R follow the same pattern.
            if (ctrl) {
                model.saveUndo();
                model.anchorToPickCentroid();
            } else {
                placeAxis = 1;
            }
            return 1;
        case keyForLetter('c'):
            // A held key repeats its key-down, so the pending flag is set only on the press that
            // arms the tool. Repeats find scale already 1 and do not ask for another undo copy in
            // the middle of a scale.
            if (!scale) scaleUndoPending = 1;
            scale = 1;
            return 1;
        case keyForLetter('d'):
            weld = 1;
            return 1;
        case keyForLetter('e'):
            if (ctrl) {
                model.saveUndo();
                model.setPickedFacesColour(colourPage().getColor());
            } else {
                colour = 1;
            }
            return 1;
        case keyForLetter('f'):
            divide = 1;
            return 1;
        case keyForLetter('g'):
            // Wraps from 2 back to 0: (2 + 1) % 3 is 0. The vertex display below cycles the same
            // way.
            gridStyle = (gridStyle + 1) % 3;
            refreshGeneralPages();
            return 1;
        case keyForLetter('h'):
            vertexDisplay = (vertexDisplay + 1) % 3;
            return 1;
        case keyForLetter('u'):
        case keyForLetter('i'):
        case keyForLetter('o'):
        case keyForLetter('j'):
        case keyForLetter('k'):
        case keyForLetter('l'):
            boxKey(model, key, input);
            return 1;
        case keyForLetter('m'):
            model.saveUndo();
            // Mirrors with the z axis when Shift is held, otherwise with the x axis.
            model.mirrorPicked(shift ? Cvector3(0, 0, 1) : Cvector3(1, 0, 0));
            return 1;
        case keyForLetter('n'):
            model.saveUndo();
            if (shift)
                model.flipPickedFaces();
            else
                model.flipSelectedFace();
            return 1;
        case keyForLetter('p'):
            applyTexture = 1;
            return 1;
        case keyForLetter('r'):
            if (ctrl) {
                const CPropModelerSide& side = sidePage();
                model.saveUndo();
                // Attributes, flags and mode are read from the side page at the moment of the key
                // press, so the picked faces get what the page holds then.
                model.setPickedFacesFlags(side.getAttributes(), side.getFlags(), side.mode);
            } else {
                attributes = 1;
            }
            return 1;
        case keyForLetter('s'):
            turnEdge = 1;
            return 1;
        case keyForLetter('t'):
            project = 1;
            return 1;
        case keyForLetter('v'):
            extrude = 1;
            return 1;
        case keyForLetter('w'):
            if (ctrl)
                model.pickAll();
            else
                select = 1;
            return 1;
        case keyForLetter('x'):
            rotate = 1;
            return 1;
        case keyForLetter('y'):
            showNeighbours = !showNeighbours;
            return 1;
        case keyForLetter('z'):
            snap = !snap;
            refreshGeneralPages();
            return 1;
        case kKeyMultiply:
            model.growGrid();
            return 1;
        case kKeyDivide:
            model.shrinkGrid();
            return 1;
        case kKeyAdd:
            model.halveGridStep();
            refreshGeneralPages();
            return 1;
        case kKeySubtract:
            model.doubleGridStep();
            refreshGeneralPages();
            return 1;
        case kKeyDecimal:
            volumeTexture = 1;
            return 1;
        case kKeyF1:
            // The camera type and the model's view axis are set as a pair: front with 1, left with
            // 2, top with 0. Changing one without the other would leave the view and the axis out
            // of step. The user view further down sets only the type and keeps the current axis.
            camera.type = Ccamera::FRONT;
            model.setViewAxis(1);
            return 1;
        case kKeyF1 + 1:
            camera.type = Ccamera::LEFT;
            model.setViewAxis(2);
            return 1;
        case kKeyF1 + 2:
            camera.type = Ccamera::TOP;
            model.setViewAxis(0);
            return 1;
        case kKeyF1 + 3:
            camera.type = Ccamera::USER;
            return 1;
        case kKeyF1 + 4:
            // The undo copy is taken before the edit because it has to hold the mesh as it was;
            // saved afterwards, it would bring back the edited state.
            model.saveUndo();
            model.turnPickedEdge();
            return 1;
        case kKeyF1 + 5:
            model.saveUndo();
            model.splitPickedEdges();
            return 1;
        case kKeyF1 + 6:
            model.saveUndo();
            model.spherizePicked({1, 1, 1});
            return 1;
        case kKeyF1 + 7:
            model.saveUndo();
            model.respacePicked();
            return 1;
        case kKeyF1 + 8:
            model.saveUndo();
            model.pickFaceVertices();
            return 1;
        case kKeyF1 + 10:
            faceSelectDialog(model);
            return 1;
        case kKeyF1 + 11:
            bankRemapDialog(model);
            return 1;
        default:
            // Zero tells the caller the key was not taken. F10, which is kKeyF1 + 9, has no case
            // and ends here.
            return 0;
    }
}

void CmodelerMode::faceSelectDialog(CsceneModel& model) {
    // A fresh state each time: the dialog opens on face 0, replacing the selection, with the
    // texture shown, whatever was chosen before.
    CfaceSelectDlg dialog;
    if (!dialogs.get().faceSelect(dialog)) return;
    // A face the model does not have is refused, and nothing changes.
    if (!model.isFace(dialog.face)) {
        char text[160];
        // The last valid number is one less than the count: 12 faces give the range 0 to 11. A
        // model without faces would give 0 to -1, so the other message is shown for it.
        std::snprintf(text, sizeof text,
                      "La face %d n'existe pas : l'objet a %d faces (de 0 \xE0 %d).", dialog.face,
                      model.mesh.faceCount, model.mesh.faceCount - 1);
        platform::showMessage(model.mesh.faceCount > 0 ? text : "Cet objet n'a aucune face.");
        return;
    }
    // The face must be selected before its vertices are picked, since pickSelectedFaceVertices
    // takes no face number. Clearing the picks comes in between, so that without the add option
    // only this face's vertices remain picked.
    model.selectedFace = dialog.face;
    if (!dialog.addToSelection) model.clearPicks();
    model.pickSelectedFaceVertices();
    if (dialog.textureSelection) {
        model.saveUndo();
        model.showFaceTexture();
    }
}

void CmodelerMode::bankRemapDialog(CsceneModel& model) {
    CbankRemapDlg dialog;
    if (dialogs.get().bankRemap(dialog)) model.replaceTexture(dialog.sourceBank, dialog.targetBank);
}

// Disarms what commandKey armed, and needs no model for that, so a tool can be released even after
// the current instance has changed. Insert and Q share one tool: releasing either disarms it while
// the other is still down.
int CmodelerMode::onKeyUp(int key) {
    using namespace platform;
    switch (key) {
        case kKeyShift:
            // Releasing Shift completes a triangle from the picks, then returns 0, so the release
            // still counts as not taken.
            if (CsceneModel* model = editedModel()) model->buildTriangleIfThree();
            return 0;
        case kKeyInsert:
        case keyForLetter('q'):
            addVertex = 0;
            return 1;
        case keyForLetter('x'):
            rotate = 0;
            return 1;
        case keyForLetter('w'):
            select = 0;
            return 1;
        case keyForLetter('c'):
            // The pending flag goes with the tool, so a press of C without a drag leaves no undo
            // request behind.
            scale = scaleUndoPending = 0;
            return 1;
        case keyForLetter('v'):
            extrude = 0;
            return 1;
        case keyForLetter('d'):
            weld = 0;
            return 1;
        case kKeyDelete:
            deleteTool = 0;
            return 1;
        case keyForLetter('t'):
            project = 0;
            return 1;
        case keyForLetter('a'):
            constraint = 0;
            return 1;
        case keyForLetter('s'):
            // S, 4, 5 and F share one pick counter. Releasing any of them sets it to zero, so the
            // next tool starts from its first pick; this also happens while another of the four is
            // still held.
            turnEdge = pickCounter = 0;
            return 1;
        case kKey0 + 4:
            quadize = pickCounter = 0;
            return 1;
        case kKey0 + 5:
            triangulate = pickCounter = 0;
            return 1;
        case keyForLetter('f'):
            divide = pickCounter = 0;
            return 1;
        case kKeyReturn:
            cube = 0;
            return 1;
        case keyForLetter('b'):
            placeAxis = 0;
            return 1;
        case keyForLetter('p'):
            applyTexture = 0;
            return 1;
        case keyForLetter('e'):
            colour = 0;
            return 1;
        case keyForLetter('r'):
            attributes = 0;
            return 1;
        case kKeyDecimal:
            volumeTexture = 0;
            return 1;
        case kKey0 + 1:
            lock1 = 0;
            return 1;
        case kKey0 + 2:
            lock2 = 0;
            return 1;
        default:
            // One-shot keys such as G or Z end here on release, although their press was taken,
            // because they leave nothing to disarm.
            return 0;
    }
}
