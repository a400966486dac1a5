// Texturing a face by hand: the Texture window's face, its default mapping, its bank and its
// texture coordinates.
#include <algorithm>
#include <cmath>
#include <utility>

#include "scene/Scene.h"
#include "scene/SceneModel.h"

namespace {

// A face that is given a texture by hand: textured, Gouraud, Z correction.
constexpr uint32_t kHandTextured = kFaceTextured | kFaceGouraud | kFaceZCorrection;
// Corners 0 to 3 of a square, 100 texels a side; a triangle uses the first three.
constexpr float kDefaultUv[4][2] = {{20, 20}, {120, 20}, {120, 120}, {20, 120}};

}  // namespace

void CsceneModel::showFaceTexture() {
    // Shifted before the new selection is checked, so clearing the selection still remembers the
    // old face. Showing the same face twice makes both the same.
    previousTextureWindowFace = textureWindowFace;
    textureWindowFace = selectedFace;
    if (!isFace(textureWindowFace)) {
        textureWindowFace = -1;
        return;
    }
    CtextureWindowLink& textureWindow = g_scene.textureWindowLink();
    Cface& face = mesh.faces[textureWindowFace];
    // A face that is already textured keeps its mapping, bank and attributes.
    if (!(face.attributes & kFaceTextured)) {
        face.attributes = kHandTextured;
        const int n = face.corners();
        for (int k = 0; k < std::min(n, 4); ++k) {
            face.uv[k][0] = kDefaultUv[k][0];
            face.uv[k][1] = kDefaultUv[k][1];
        }
        face.texture = uint16_t(std::clamp(textureWindow.bank(), 0, 0xFFFF));
        // Each corner takes the coordinates a textured neighbour gives its vertex (the last
        // such face wins), so that the new mapping continues theirs.
        for (int k = 0; k < n; ++k) {
            // Neighbours are matched by vertex index, not by position, and their bank is not
            // compared, so coordinates may come from a face on another bank. A corner without such
            // a neighbour keeps its default.
            for (int f = 0; f < mesh.faceCount; ++f) {
                const Cface& other = mesh.faces[f];
                if (f == textureWindowFace || !(other.attributes & kFaceTextured)) continue;
                for (int j = 0; j < other.corners(); ++j) {
                    if (other.index[j] != face.index[k]) continue;
                    face.uv[k][0] = other.uv[j][0];
                    face.uv[k][1] = other.uv[j][1];
                    break;
                }
            }
        }
    }
    // Runs for old and new textures alike, so the window follows the bank of the face shown.
    textureWindow.showBank(face.texture);
}

void CsceneModel::setFaceTexture(int bank) {
    if (isFace(textureWindowFace))
        mesh.faces[textureWindowFace].texture = uint16_t(std::clamp(bank, 0, 0xFFFF));
}

namespace {

constexpr int kFindRadius = 64;

// Fractions survive: 255.5 stays as it is, while 256 becomes 255.
float clampTexel(float c) {
    return c < 0 ? 0.0f : c >= 256 ? 255.0f : c;
}

// How far a polygon may move along one axis: d shrinks or grows so that no corner leaves
// 0..255, corners taken in order.
float keepInside(const Cface& face, int axis, float d) {
    // With corners at 200 and 240 and d = 30, the first passes at 230, the second would reach 270,
    // so d drops to 15 and the polygon ends at 215 and 255. The shape is kept because one d serves
    // all corners.
    for (int k = 0; k < face.corners(); ++k) {
        const float moved = face.uv[k][axis] + d;
        if (moved > 255) d -= moved - 255;
        if (moved < 0) d -= moved;
    }
    return d;
}

}  // namespace

// Takes a point in texels and returns the nearest corner closer than kFindRadius, or -1.
int CsceneModel::findUvPoint(int x, int y) const {
    if (!isFace(textureWindowFace)) return -1;
    const Cface& face = mesh.faces[textureWindowFace];
    int found = -1;
    float nearest = kFindRadius;
    for (int k = 0; k < face.corners(); ++k) {
        const float du = face.uv[k][0] - float(x), dv = face.uv[k][1] - float(y);
        const float d = std::sqrt(du * du + dv * dv);
        // Being strict, this leaves out a corner exactly 64 away and gives a tie to the lower
        // corner.
        if (d < nearest) {
            nearest = d;
            found = k;
        }
    }
    return found;
}

// Returns the whole face rather than the corner, and only when the corner exists on it; the
// editing methods below rely on this as their single range check.
Cface* CsceneModel::textureWindowCorner(int corner) {
    if (!isFace(textureWindowFace)) return nullptr;
    Cface& face = mesh.faces[textureWindowFace];
    return corner >= 0 && corner < face.corners() ? &face : nullptr;
}

void CsceneModel::setUvPoint(int corner, int u, int v) {
    if (Cface* face = textureWindowCorner(corner)) {
        face->uv[corner][0] = clampTexel(float(u));
        face->uv[corner][1] = clampTexel(float(v));
    }
}

void CsceneModel::moveUvPoint(int corner, int du, int dv) {
    if (Cface* face = textureWindowCorner(corner)) {
        face->uv[corner][0] = clampTexel(face->uv[corner][0] + float(du));
        face->uv[corner][1] = clampTexel(face->uv[corner][1] + float(dv));
    }
}

// Drags the whole polygon by one corner. That corner stops short of the target when another corner
// reaches the border first.
void CsceneModel::moveUvPolygon(int corner, int u, int v) {
    Cface* face = textureWindowCorner(corner);
    if (!face) return;
    const float target[2] = {clampTexel(float(u)), clampTexel(float(v))};
    // The axes are limited separately, so a polygon held at one border can still slide along it.
    for (int axis = 0; axis < 2; ++axis) {
        const float d = keepInside(*face, axis, target[axis] - face->uv[corner][axis]);
        for (int k = 0; k < face->corners(); ++k) face->uv[k][axis] += d;
    }
}

// Exchanges the coordinates of this corner and the one before it, corner 0 pairing with the last;
// the other corners stay.
void CsceneModel::rotateUvsBack(int corner) {
    Cface* face = textureWindowCorner(corner);
    if (!face) return;
    const int previous = corner == 0 ? face->corners() - 1 : corner - 1;
    for (int axis = 0; axis < 2; ++axis)
        std::swap(face->uv[corner][axis], face->uv[previous][axis]);
}

// Each corner takes the coordinates of the next and the last takes those of corner 0, saved
// beforehand because the loop overwrites them. As many calls as there are corners restore the
// mapping.
void CsceneModel::rotateUvs() {
    Cface* face = textureWindowCorner(0);
    if (!face) return;
    const int n = face->corners();
    const float first[2] = {face->uv[0][0], face->uv[0][1]};
    for (int k = 0; k + 1 < n; ++k) {
        face->uv[k][0] = face->uv[k + 1][0];
        face->uv[k][1] = face->uv[k + 1][1];
    }
    face->uv[n - 1][0] = first[0];
    face->uv[n - 1][1] = first[1];
}

void CsceneModel::copyPreviousFaceUvs() {
    if (!isFace(textureWindowFace) || !isFace(previousTextureWindowFace)) return;
    Cface& face = mesh.faces[textureWindowFace];
    const Cface& previous = mesh.faces[previousTextureWindowFace];
    // From a triangle to a quad only three corners are copied and the fourth keeps its own
    // coordinates.
    const int n = std::min(face.corners(), previous.corners());
    for (int k = 0; k < n; ++k) {
        face.uv[k][0] = previous.uv[k][0];
        face.uv[k][1] = previous.uv[k][1];
    }
    face.texture = previous.texture;
    g_scene.textureWindowLink().showBank(face.texture);
}
