// What the Modeler window shows in the modeler mode: the edited model with its neighbours, the
// editing box, the grid, axes, cursor, vertices, outlines and picks, and the overlay text.
#include <cstdio>
#include <string>
#include <vector>

#include "editor/ModelerMode.h"
#include "engine/Camera.h"
#include "platform/TextContext.h"
#include "scene/ModelerDrawing.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"

namespace {

// Other instances nearer than this to the edited model are drawn around it.
constexpr float kNeighbourDistance = 5120.0f;

}  // namespace

// Without an edited model the frame stays empty. The order matters near the end: finishDrag runs
// the drag step that a button release left pending, so the vertices, outline and picks drawn after
// it use the final positions, while drawMesh has already run with the earlier ones.
void CmodelerMode::render(float, const CmodeInput& input) {
    CsceneModel* model = editedModel();
    if (!model) return;
    // The view is placed from the anchor in world coordinates and the model's own rotation, so it
    // must be updated before anything is drawn. A shift drag with the right button changes that
    // rotation and so shows up here.
    g_curCamera->updateView(model->modelToWorld(model->anchor), model->rotation);
    drawMesh(*model, input.position);
    CmodelDrawing drawing(*model);
    drawing.drawBoxAtPosition(0);
    closeDrawingGroup();
    drawing.drawGrid(gridStyle);
    drawing.drawAxes();
    drawing.drawCursor(snap, project, lock1, lock2, input.position);
    finishDrag(*model);
    drawing.drawVertices(vertexDisplay, input.position);
    drawing.drawTextureFaceOutline(model->textureWindowFace);
    drawing.drawCollected();
    drawing.drawPicked();
}

// The edited model at its instance's placement (which picks the face under the mouse), and the
// switched-on instances of models around it.
void CmodelerMode::drawMesh(CsceneModel& model, CmousePoint mouse) {
    CsceneInstance* current = g_scene.current;
    // With neighbours hidden, the edited model is drawn even when its instance is switched off.
    // With neighbours shown, the instance's on flag decides, as it does for the others.
    if (!showNeighbours) {
        CmodelDrawing(model).pickFace(1, mouse, current->position, current->rotation, nullptr);
        closeDrawingGroup();
        return;
    }
    if (current->on)
        CmodelDrawing(model).pickFace(1, mouse, current->position, current->rotation, nullptr);
    for (CsceneInstance* instance = g_scene.instances; instance; instance = instance->next) {
        CsceneModel* other = instanceModel(instance);
        // The current instance has been handled above. Instances without a model or switched off
        // are skipped before the distance is computed.
        if (instance == current || !other || !instance->on) continue;
        // The distance runs from the edited model's own position, not from the current instance's.
        // The negated test skips a distance of exactly 5120 and also one that is not a number.
        if (!((instance->position - model.position).length() < kNeighbourDistance)) continue;
        // Neighbours pass 0 and an empty mouse point where the edited model passes 1 and the real
        // one.
        CmodelDrawing(*other).pickFace(0, {}, instance->position, instance->rotation, nullptr);
    }
    closeDrawingGroup();
}

// --- Overlay

namespace {

// The selected face's attributes as the overlay names them.
std::string faceAttributes(const Cface& face) {
    // The leading space separates the names from the counts, and each name brings its own trailing
    // space. A textured Gouraud face with texture 3 gives " TEX(3) GOUR ", and a face with none of
    // these bits gives a single space.
    std::string text = " ";
    char number[32];
    if (face.attributes & kFaceTextured) {
        std::snprintf(number, sizeof number, "TEX(%d) ", int(face.texture));
        text += number;
    }
    // The table's order is the order on screen; a new attribute name only needs a row here.
    static const struct {
        uint32_t bit;
        const char* name;
    } kNames[] = {{kFaceGouraud, "GOUR "},
                  {kFaceTransparent, "TRANSP "},
                  {kFaceTranslucent, "TRANSL "},
                  {kFaceInvisible, "INVIS "},
                  {kFaceReflection, "REFL "}};
    for (const auto& name : kNames)
        if (face.attributes & name.bit) text += name.name;
    return text;
}

}  // namespace

void CmodelerMode::drawOverlay(platform::TextContext& dc, const CmodeInput& input) {
    using Background = platform::TextContext::Background;
    // Rows are one font height plus one apart. With h = 16 they start at 2, 19 and 36, and the
    // tool names follow from 53 in steps of 17.
    const int h = dc.fontHeight();
    dc.setBackgroundMode(Background::transparent);
    dc.setTextColour(255, 255, 255);
    CsceneModel* model = editedModel();
    if (model) {
        char line[256];
        std::snprintf(line, sizeof line, "[Modeler] S:%d V:%d", model->mesh.faceCount,
                      model->mesh.vertexCount);
        std::string first = line;
        // The selected face may be no face at all, so it is checked before it indexes the array.
        if (model->isFace(model->selectedFace))
            first += faceAttributes(model->mesh.faces[model->selectedFace]);
        dc.textOut(2, 2, first);

        std::string second;
        if (model->isFace(model->selectedFace)) {
            std::snprintf(line, sizeof line, "side #%d ", model->selectedFace);
            second += line;
        }
        if (model->isVertex(model->hotVertex)) {
            std::snprintf(line, sizeof line, "vertex #%d ", model->hotVertex);
            second += line;
        }
        // With neither a face nor a hot vertex the string is empty, but the row keeps its place,
        // so the lines below do not jump.
        dc.textOut(2, h + 3, second);
        CmodelDrawing(*model).drawAxisLetters(dc);

        // From here the text is black on a filled background, one colour for the camera name and
        // another for the tools.
        dc.setBackgroundMode(Background::opaque);
        dc.setTextColour(0, 0, 0);
        dc.setBackgroundColour(64, 180, 230);
        dc.textOut(2, 2 * h + 4, Ccamera::typeName(g_curCamera->type));
        dc.setBackgroundColour(230, 180, 64);
        overlayToolNames(dc, 3 * h + 5, h + 1, input);
    }
    // A fresh context draws opaque text: leave it as it was given.
    dc.setBackgroundMode(Background::opaque);
}

// Collects the lines first and draws them at the end, so that the branches need not track y. The
// exclusive tools at the top are tested in the same order as in leftClickTool; a change of
// precedence there has to be repeated here.
void CmodelerMode::overlayToolNames(platform::TextContext& dc, int y, int lineHeight,
                                    const CmodeInput& input) const {
    const bool shift = input.shift, ctrl = input.ctrl;
    std::vector<const char*> lines;
    // The two-pick tools, else the selection: the line that ends most lists.
    const auto lastLine = [&] {
        if (turnEdge)
            lines.push_back("TURN EDGE");
        else if (quadize)
            lines.push_back("QUADIZE");
        else if (triangulate)
            lines.push_back("TRIANGULATE");
        else if (divide)
            lines.push_back("DIVIDE");
        else if (select)
            lines.push_back(shift && !addVertex ? "UNSELECT" : "SELECT");
    };
    if (volumeTexture) {
        lines.push_back("APPLY VOLUME TEXTURE");
    } else if (attributes) {
        lines.push_back(shift ? "PICK ATTRIBUTES" : "SET ATTRIBUTES");
    } else if (colour) {
        lines.push_back(shift ? "PICK COLOR" : "SET COLOR");
    } else if (applyTexture) {
        lines.push_back("APPLY TEXTURE");
    } else if (placeAxis && !ctrl) {
        lines.push_back("PLACE AXIS");
    } else {
        if (cube) lines.push_back("CUBE");
        if (constraint) lines.push_back("CONSTRAINT ROT");
        if (project) lines.push_back("PROJECT VERTEX");
        const CsceneModel* model = instanceModel(g_scene.current);
        if (deleteTool) {
            const bool hotPicked = model && model->isPicked(model->hotVertex);
            const bool hasFace = model && model->isFace(model->selectedFace);
            lines.push_back(shift       ? "DEL VERTEX"
                            : ctrl      ? "DEL SELECTION"
                            : hotPicked ? "DEL SPLINE"
                            : hasFace   ? "DEL SIDE"
                                        : "DEL ???");
        } else if (weld) {
            lines.push_back(shift ? "UNWELD" : "WELD");
        } else if (rotate) {
            lines.push_back("ROTATE");
            // Extrude hides CLONE when both apply.
            if (extrude || shift) lines.push_back(extrude ? "EXTRUDE" : "CLONE");
        } else if (scale) {
            // Both locks give 2D, one gives 1D and none gives 3D.
            lines.push_back(lock1 && lock2 ? "2D SCALE" : lock1 || lock2 ? "1D SCALE" : "3D SCALE");
        } else if (addVertex) {
            lines.push_back("ADD VERTEX");
            if (shift) lines.push_back("SIDE");
            lastLine();
        } else if (ctrl) {
            lines.push_back("TRANS");
            if (extrude || shift) lines.push_back(extrude ? "EXTRUDE" : "CLONE");
            lastLine();
        } else if (shift && !select) {
            // With a two-pick tool armed, a shift click goes to that tool and builds no face, so
            // SIDE is left out.
            if (turnEdge) {
                lines.push_back("TURN EDGE");
            } else {
                if (!quadize && !triangulate && !divide) lines.push_back("SIDE");
                lastLine();
            }
        } else {
            lastLine();
        }
    }
    for (const char* text : lines) {
        dc.textOut(2, y, text);
        y += lineHeight;
    }
}
