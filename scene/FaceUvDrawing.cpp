// The Texture view's polygons: the texture coordinates of the edited model's faces drawn over
// the bank they use.
#include "scene/FaceUvDrawing.h"

#include "engine/Pipeline3d.h"
#include "scene/DrawingColours.h"
#include "scene/SceneModel.h"

namespace {

using drawing_colours::kTextureCornerColours;

// The shared corner colours in the same order at about three quarters of their strength: red 31
// becomes 24, green 62 becomes 48.
constexpr uint16_t kPreviousCornerColours[4] = {0xC000, 0x0600, 0x0018, 0xC600};
const Ccolour kFaceLine = makeColour(255, 255, 0);
const Ccolour kPreviousFaceLine = makeColour(192, 192, 0);
const Ccolour kOtherFaceLine = makeColour(128, 128, 128);

// At scale 2 a texel of 20.75 gives 41.5 and lands on pixel 41.
int toPixel(int scale, float texel) {
    return int(float(scale) * texel);  // truncated toward zero
}

// A face's coordinate polygon on the Texture page, with its corners marked when asked.
void drawUvPolygon(const Cface& face, int scale, Ccolour line, const uint16_t* cornerColours) {
    if (!g_pipeline) return;
    const int n = face.corners();
    // The colour tables hold four entries, so a face drawn with markers must not have more corners
    // than that.
    for (int k = 0; k < n; ++k) {
        const int x = toPixel(scale, face.uv[k][0]), y = toPixel(scale, face.uv[k][1]);
        if (cornerColours) g_pipeline->drawMarker(x, y, colourFrom565(cornerColours[k]));
        // Wraps from the last corner to corner 0, which closes the polygon.
        const int next = (k + 1) % n;
        g_pipeline->drawLine(x, y, toPixel(scale, face.uv[next][0]),
                             toPixel(scale, face.uv[next][1]), line);
    }
}

}  // namespace

// Unlike the two methods below, this does not compare the face's bank with the one shown.
void CfaceUvDrawing::drawFaceUv(int scale) const {
    if (model_.isFace(model_.textureWindowFace))
        drawUvPolygon(model_.mesh.faces[model_.textureWindowFace], scale, kFaceLine,
                      kTextureCornerColours);
}

void CfaceUvDrawing::drawPreviousFaceUv(int scale) const {
    if (!model_.isFace(model_.previousTextureWindowFace)) return;
    const Cface& face = model_.mesh.faces[model_.previousTextureWindowFace];
    if (face.texture == bank_)
        drawUvPolygon(face, scale, kPreviousFaceLine, kPreviousCornerColours);
}

// Leaves out the two faces that have their own methods, so that grey lines do not cover them. A
// window face of -1 matches no index and excludes nothing.
void CfaceUvDrawing::drawOtherFacesUv(int scale) const {
    for (int f = 0; f < model_.mesh.faceCount; ++f) {
        const Cface& face = model_.mesh.faces[f];
        if (f == model_.textureWindowFace || f == model_.previousTextureWindowFace) continue;
        if ((face.attributes & kFaceTextured) && face.texture == bank_)
            drawUvPolygon(face, scale, kOtherFaceLine, nullptr);
    }
}
