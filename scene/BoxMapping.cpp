/*
 * Copies the texture placement of a template model onto another mesh by the direction its faces
 * point in. CboxTemplate first condenses the template into one texture and one coordinate
 * rectangle per class; mapFace then classifies a target face, projects its corners onto the plane
 * of that class and scales them into the rectangle. The two CsceneModel methods apply this to
 * every face or to a single one.
 */
#include "scene/BoxMapping.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "foundation/Plane.h"
#include "scene/SceneModel.h"

namespace {

constexpr uint32_t kBoxMappedAttributes = kFaceTextured | kFaceGouraud | kFaceZCorrection;

// The plane coordinates (s, t) of a position for a class.
void planeCoordinates(int boxClass, const Cvertex& p, float& s, float& t) {
    // Opposite sides flip one axis, so each is mapped as seen from its own side. On the four walls
    // t is -y, so higher points get a smaller v.
    switch (boxClass) {
        case 0:
            s = p.x, t = -p.z;
            break;
        case 5:
            s = p.x, t = p.z;
            break;
        case 2:
            s = p.z, t = -p.y;
            break;
        case 4:
            s = -p.z, t = -p.y;
            break;
        case 1:
            s = -p.x, t = -p.y;
            break;
        default:
            s = p.x, t = -p.y;
            break;
    }
}

// -256..256 onto the template's range, then into the texture square and the range.
float mapCoordinate(float s, float low, float high) {
    // With a range of 20..120, s = 0 gives 256 / 512 * 100 + 20 = 70, and s = 300 gives about
    // 128.6, which is cut to 120.
    float c = (s + 256) / 512 * (high - low) + low;
    if (c <= 0) c = 0;
    if (c >= 255) c = 255;
    if (c < low) c = low;
    if (c > high) c = high;
    return c;
}

}  // namespace

int boxMappingClass(const Cvector3& n) {
    float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ay >= ax && ay >= az) {
        if (n.y > 0) return 0;
        if (n.y < 0) return 5;
    }
    if (ax >= az && ax >= ay) {
        if (n.x > 0) return 2;
        if (n.x < 0) return 4;
    }
    if (az >= ax && az >= ay) {
        if (n.z > 0) return 1;
        if (n.z < 0) return 3;
    }
    return -1;
}

CboxTemplate::CboxTemplate(const Cmesh& mesh) {
    for (Class& c : classes) {
        // Inverted bounds let the first corner set both ends; a class without faces keeps them, so
        // present must be tested before they are used.
        c.umin = c.vmin = FLT_MAX;
        c.umax = c.vmax = -FLT_MAX;
    }
    for (int32_t f = 0; f < mesh.faceCount; ++f) {
        const Cface& face = mesh.faces[f];
        int boxClass = boxMappingClass(faceNormal(face, mesh.vertices.data()));
        if (boxClass < 0) continue;
        Class& c = classes[boxClass];
        c.present = true;
        c.texture = face.texture;
        for (int k = 0; k < face.corners(); ++k) {
            c.umin = std::min(c.umin, face.uv[k][0]);
            c.umax = std::max(c.umax, face.uv[k][0]);
            c.vmin = std::min(c.vmin, face.uv[k][1]);
            c.vmax = std::max(c.vmax, face.uv[k][1]);
        }
    }
}

namespace {

// Maps one face by its class; false when the template lacks the class.
bool mapFace(Cmesh& mesh, int32_t f, const CboxTemplate& box) {
    Cface& face = mesh.faces[f];
    int boxClass = boxMappingClass(faceNormal(face, mesh.vertices.data()));
    if (boxClass < 0 || !box.classes[boxClass].present) return false;
    const CboxTemplate::Class& c = box.classes[boxClass];
    face.attributes = kBoxMappedAttributes;
    for (int k = 0; k < face.corners(); ++k) {
        float s, t;
        planeCoordinates(boxClass, mesh.vertices[face.index[k]], s, t);
        face.uv[k][0] = mapCoordinate(s, c.umin, c.umax);
        face.uv[k][1] = mapCoordinate(t, c.vmin, c.vmax);
    }
    face.texture = c.texture;
    return true;
}

}  // namespace

void CsceneModel::autoBoxMapping(const CsceneModel& templateModel) {
    // The template is condensed before any face changes, so a model can serve as its own template.
    const CboxTemplate box(templateModel.mesh);
    for (int32_t f = 0; f < mesh.faceCount; ++f)
        if (mapFace(mesh, f, box)) mesh.faces[f].colour = Ccolour().set(128, 128, 128, 64);
}

void CsceneModel::planarMapping(const CsceneModel& templateModel, int f) {
    if (!isFace(f)) return;
    mapFace(mesh, f, CboxTemplate(templateModel.mesh));
}
