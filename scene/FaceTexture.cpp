// Texturing a face by hand: the Texture window's face, its default mapping, its bank, and its
// outline in the Modeler view.
#include <algorithm>

#include "scene/SceneModel.h"
#include "scene/TextureWindowLink.h"

namespace {

// A face that is given a texture by hand: textured, Gouraud, Z correction.
constexpr uint32_t kHandTextured = kFaceTextured | kFaceGouraud | kFaceZCorrection;
constexpr float kDefaultUv[4][2] = {{20, 20}, {120, 20}, {120, 120}, {20, 120}};

constexpr uint16_t kOutline = 0x7FC8;
constexpr uint16_t kCornerColours[4] = {0xF800, 0x07C0, 0x001F, 0xFFC0};

}  // namespace

void CsceneModel::showFaceTexture() {
    previousTextureWindowFace = textureWindowFace;
    textureWindowFace = selectedFace;
    if (!isFace(textureWindowFace)) {
        textureWindowFace = -1;
        return;
    }
    CtextureWindowLink& textureWindow = textureWindowLink();
    Cface& face = mesh.faces[textureWindowFace];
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
    textureWindow.showBank(face.texture);
}

void CsceneModel::setFaceTexture(int bank) {
    if (isFace(textureWindowFace))
        mesh.faces[textureWindowFace].texture = uint16_t(std::clamp(bank, 0, 0xFFFF));
}

void CsceneModel::drawTextureFaceOutline(int f) {
    if (!isFace(f)) return;
    const Cface& face = mesh.faces[f];
    const int n = face.corners();
    for (int k = 0; k < n; ++k) {
        const int a = face.index[k], b = face.index[(k + 1) % n];
        if (!isVertex(a) || !isVertex(b)) continue;
        drawModelLine(vertexPosition(a), vertexPosition(b), kOutline);
        drawModelPoint(vertexPosition(a), kCornerColours[k]);
    }
}
