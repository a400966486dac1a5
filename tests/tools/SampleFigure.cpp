// The sample character room: a jointed figure of boxes (one scene model), its members, a model of
// fifteen nodes, a skeleton definition whose hands and feet end two-bone chains, and a walk of a
// few keys, all made through the editor's own operations.
#include "tests/tools/SampleFigure.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "character/Anim.h"
#include "character/MemberList.h"
#include "character/SkelDef.h"
#include "character/SkelInstance.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"

namespace {

struct Segment {
    const char* name;
    const char* parent;
    Cvector3 from;  // the joint: the member's pivot
    Cvector3 to;    // the bone's end: point 2 and the joint of its first child
    float halfWidth;
    Ccolour colour;
    // Slots 2 and 3: where the second and third children attach.
    std::vector<Cvector3> moreSlots;
};

const Ccolour kSkin{150, 180, 230, 64};
const Ccolour kShirt{60, 110, 40, 64};
const Ccolour kTrousers{120, 60, 40, 64};
const Ccolour kShoes{30, 30, 40, 64};

// Standing on y = 0, facing -z; arms hanging, feet pointing forward.
const std::vector<Segment>& segments() {
    static const std::vector<Segment> all = {
        {"pelvis", "", {0, 600, 0}, {0, 680, 0}, 90, kTrousers, {{-80, 600, 0}, {80, 600, 0}}},
        {"torso",
         "pelvis",
         {0, 680, 0},
         {0, 1000, 0},
         110,
         kShirt,
         {{-150, 980, 0}, {150, 980, 0}}},
        {"head", "torso", {0, 1000, 0}, {0, 1200, 0}, 70, kSkin, {}},
        {"upperArmL", "torso", {-150, 980, 0}, {-150, 720, 0}, 35, kShirt, {}},
        {"foreArmL", "upperArmL", {-150, 720, 0}, {-150, 470, 0}, 30, kSkin, {}},
        {"handL", "foreArmL", {-150, 470, 0}, {-150, 370, 0}, 28, kSkin, {}},
        {"upperArmR", "torso", {150, 980, 0}, {150, 720, 0}, 35, kShirt, {}},
        {"foreArmR", "upperArmR", {150, 720, 0}, {150, 470, 0}, 30, kSkin, {}},
        {"handR", "foreArmR", {150, 470, 0}, {150, 370, 0}, 28, kSkin, {}},
        {"thighL", "pelvis", {-80, 600, 0}, {-80, 320, 0}, 50, kTrousers, {}},
        {"shinL", "thighL", {-80, 320, 0}, {-80, 50, 0}, 42, kTrousers, {}},
        {"footL", "shinL", {-80, 50, 0}, {-80, 30, -150}, 35, kShoes, {}},
        {"thighR", "pelvis", {80, 600, 0}, {80, 320, 0}, 50, kTrousers, {}},
        {"shinR", "thighR", {80, 320, 0}, {80, 50, 0}, 42, kTrousers, {}},
        {"footR", "shinR", {80, 50, 0}, {80, 30, -150}, 35, kShoes, {}},
    };
    return all;
}

// The limbs' joints are covered by a sleeve of four quads from one box's end to the next box's
// start: boundary faces of both members, stitched between their parts.
bool sleeved(const Segment& s) {
    const std::string name = s.name;
    // The foot's box turns forward, so its ring would not meet the shin's: it has none.
    return name.find("fore") == 0 || name.find("hand") == 0 || name.find("shin") == 0;
}

Cvector3 normalised(Cvector3 v) {
    v.normalize();
    return v;
}

Cvector3 cross(const Cvector3& a, const Cvector3& b) {
    Cvector3 c;
    return vecCross(c, a, b);
}

class FigureMesh {
public:
    explicit FigureMesh(Cmesh& mesh) : mesh_(mesh) { mesh_.allocate(15 * 8, 15 * 6 + 4 * 8); }

    // A box around the segment: four corners at its joint, then four at its end. Returns the
    // index of the first.
    int32_t addBox(const Segment& s) {
        const Cvector3 axis = normalised(s.to - s.from);
        const Cvector3 side = std::fabs(axis.y) > 0.9f ? Cvector3(1, 0, 0) : Cvector3(0, 1, 0);
        const Cvector3 u = normalised(cross(axis, side)) * s.halfWidth;
        const Cvector3 v = normalised(cross(axis, u)) * s.halfWidth;
        const int32_t first = mesh_.vertexCount;
        for (const Cvector3& end : {s.from, s.to})
            for (const Cvector3& corner : {u + v, u - v, u * -1.0f - v, v - u})
                addVertex(end + corner);
        const Cvector3 centre = (s.from + s.to) * 0.5f;
        addQuad(first, first + 1, first + 2, first + 3, centre, s.colour);
        addQuad(first + 4, first + 5, first + 6, first + 7, centre, s.colour);
        for (int k = 0; k < 4; ++k) {
            const int32_t next = (k + 1) % 4;
            addQuad(first + k, first + next, first + 4 + next, first + 4 + k, centre, s.colour);
        }
        return first;
    }

    // Four quads from the end ring of one box to the start ring of the next.
    void addSleeve(int32_t upperBox, int32_t lowerBox, const Cvector3& joint, Ccolour colour) {
        for (int k = 0; k < 4; ++k) {
            const int32_t next = (k + 1) % 4;
            addQuad(upperBox + 4 + k, upperBox + 4 + next, lowerBox + next, lowerBox + k, joint,
                    colour);
        }
    }

private:
    void addVertex(const Cvector3& p) {
        Cvertex& v = mesh_.vertices[size_t(mesh_.vertexCount++)];
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
    }
    Cvector3 at(int32_t i) const {
        const Cvertex& v = mesh_.vertices[size_t(i)];
        return {v.x, v.y, v.z};
    }
    // Wound so that its normal points away from the inside point.
    void addQuad(int32_t a, int32_t b, int32_t c, int32_t d, const Cvector3& inside,
                 Ccolour colour) {
        const Cvector3 normal = cross(at(b) - at(a), at(c) - at(a));
        const Cvector3 middle = (at(a) + at(b) + at(c) + at(d)) * 0.25f;
        if (vecDot(normal, middle - inside) < 0) std::swap(b, d);
        mesh_.faces[size_t(mesh_.faceCount++)] = Cface::makeQuad(
            kFaceGouraud, colour, uint16_t(a), uint16_t(b), uint16_t(c), uint16_t(d));
    }

    Cmesh& mesh_;
};

// Turns a part about the character's x axis through its joint (positive: its far end moves
// forward, towards -z), from the pose it has.
void swing(CskelInstance& figure, const char* partName, float angle) {
    CskelPart* part = figure.findPart(partName);
    if (!part) return;
    figure.updateWorld();
    Cmatrix34 turn, turned, local;
    turn.fromEuler(Cvector3(-angle, 0, 0));
    matMultiply(turned, turn, part->world);
    turned.setPosition(Cvector3());
    if (part->parent) {
        Cmatrix34 parentInverse;
        part->parent->world.inverse(parentInverse);
        parentInverse.setPosition(Cvector3());
        matMultiply(local, parentInverse, turned);
    } else {
        local = turned;
    }
    local.eulerAngles(part->rotation);
}

// A walk of one second: keys every quarter, the legs and arms swinging against each other.
void recordWalk(CskelInstance& figure, Canim& walk) {
    walk.clear();
    walk.init("marche", "figure");
    // The character's origin is the pelvis: at rest it is stood on the ground first.
    for (CskelPart& part : figure.parts) part.rotation = part.restRotation;
    figure.putOnGround();
    const float standing = figure.rootPosition.y;
    const float kQuarter = 1.5707964f;
    for (int k = 0; k <= 4; ++k) {
        const float s = std::sin(float(k) * kQuarter);
        for (CskelPart& part : figure.parts) part.rotation = part.restRotation;
        figure.rootPosition = Cvector3(0, standing - 20.0f * std::fabs(s), 0);
        swing(figure, "thighL", 0.45f * s);
        swing(figure, "thighR", -0.45f * s);
        swing(figure, "shinL", -0.35f * std::max(0.0f, -s));
        swing(figure, "shinR", -0.35f * std::max(0.0f, s));
        swing(figure, "upperArmL", -0.35f * s);
        swing(figure, "upperArmR", 0.35f * s);
        swing(figure, "foreArmL", 0.25f);
        swing(figure, "foreArmR", 0.25f);
        walk.setKey(figure, k * 250);
    }
}

}  // namespace

bool makeSampleFigure(const std::string& prefix) {
    g_scene.resetAll();
    CsceneInstance* instance =
        g_scene.newModelInstance(Cvector3(0, 0, 0), CsceneObject::MODEL, "figure");
    auto* body = static_cast<CsceneModel*>(instance->object);
    FigureMesh mesh(body->mesh);

    Cmodel& model = createModel("figure");
    CskelDef& definition = createSkelDef("figure", "figure");
    std::vector<int32_t> boxes;
    for (size_t i = 0; i < segments().size(); ++i) {
        const Segment& s = segments()[i];
        boxes.push_back(mesh.addBox(s));
        CmodelNode& node = model.nodes.emplace_back();
        node.name.set(s.name);
        node.parent.set(s.parent);
        definition.members[i].set(s.name);
    }
    for (size_t i = 0; i < segments().size(); ++i) {
        const Segment& s = segments()[i];
        if (!sleeved(s)) continue;
        const size_t parent = size_t(model.findNode(s.parent));
        mesh.addSleeve(boxes[parent], boxes[i], s.from, segments()[parent].colour);
    }

    // Members as the member page makes them: the box's vertices picked, pivot, point 2, slots.
    for (size_t i = 0; i < segments().size(); ++i) {
        const Segment& s = segments()[i];
        Cmember& member = appendMember(std::make_unique<Cmember>());
        member.name.set(s.name);
        member.sourceName.set(body->nameView());
        member.sourceModel = body;
        for (int32_t v = 0; v < 8; ++v) member.indices.push_back(boxes[i] + v);
        member.pivot = s.from;
        member.point2 = s.to;
        member.point3 = s.to;
        member.slots[0] = s.to;
        for (size_t k = 0; k < s.moreSlots.size(); ++k) member.slots[k + 1] = s.moreSlots[k];
        member.build();
    }
    g_memberCounter = g_members.count();

    g_skelInstance.build("figure");
    if (g_skelInstance.partCount != int32_t(segments().size())) return false;
    recordWalk(g_skelInstance, g_anims[0]);
    g_animCount = 1;
    return g_scene.saveRoom(prefix);
}
