#include <cmath>
#include <set>

#include "character/SkelWindowLink.h"
#include "tests/character/SkelFixtures.h"

using namespace skel_fixtures;

namespace {

constexpr float kHalfPi = 1.5707964f;

Cface triangle(uint16_t a, uint16_t b, uint16_t c, uint32_t attributes = kFaceGouraud) {
    return Cface::makeTriangle(attributes, Ccolour{200, 200, 200, 64}, a, b, c);
}

Cface quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d, uint32_t attributes = kFaceGouraud) {
    return Cface::makeQuad(attributes, Ccolour{200, 200, 200, 64}, a, b, c, d);
}

class SkelBuild : public SkelTest {
protected:
    SkelBuild() { body.setName("body"); }
    CsceneModel body;
};

// A root member whose slots 1 and 2 are the pivots of two children: at rest every vertex is
// drawn where it lies in the source mesh, less the root's pivot.
TEST_F(SkelBuild, AtRestEveryVertexIsDrawnAtItsSourceLessTheRootPivot) {
    const Cvector3 rootPivot(10, 20, 30), slot1(10, 70, 30), slot2(60, 20, 30);
    setMesh(body.mesh,
            {{0, 10, 25},
             {25, 30, 35},
             {15, 45, 20},  // root
             {5, 80, 40},
             {20, 120, 30},
             {0, 150, 45},  // first child, along y
             {70, 25, 40},
             {90, 10, 20},
             {100, 30, 35}},  // second child
            {triangle(0, 1, 2), triangle(3, 4, 5), triangle(6, 7, 8)});
    addMember(body, {"torso", {0, 1, 2}, rootPivot, {40, 60, 30}, {slot1, slot2}});
    addMember(body, {"neck", {3, 4, 5}, slot1, {10, 170, 50}, {}});
    // Point 2 on the pivot: the part looks along (0, 0, 1).
    addMember(body, {"arm", {6, 7, 8}, slot2, slot2, {}});
    addModel("figure", {{"torso", ""}, {"neck", "torso"}, {"arm", "torso"}});
    addSkel("walker", "figure", {"torso", "neck", "arm"});

    character.build("walker");
    ASSERT_EQ(character.partCount, 3);
    ASSERT_EQ(character.vertexCount, 9);
    const CskelPart& torso = character.parts[0];
    const CskelPart& neck = character.parts[1];
    const CskelPart& arm = character.parts[2];
    // Children are listed in reverse table order.
    EXPECT_EQ(torso.firstChild, &arm);
    EXPECT_EQ(arm.nextSibling, &neck);
    EXPECT_EQ(neck.parent, &torso);
    EXPECT_EQ(neck.offset, slot1);
    EXPECT_EQ(arm.offset, slot2);
    EXPECT_EQ(torso.offset, rootPivot);
    for (const CskelPart& part : character.parts) {
        EXPECT_EQ(part.restRotation, part.rotation);
        EXPECT_EQ(part.member, nullptr);
        for (int v = 0; v < part.vertexCount; ++v) {
            const Cvertex& source = body.mesh.vertices[size_t(part.firstVertex + v)];
            expectNear(drawnAt(character, part, v),
                       Cvector3(source.x, source.y, source.z) - rootPivot, 1e-3f,
                       std::string(part.name.view()));
            EXPECT_EQ(part.vertices[size_t(v)].colour, (Ccolour{128, 128, 128, 128}));
        }
    }
    // A child's pivot is its slot, relative to the parent's pivot, turned by the parent and
    // negated: the joint lies at the slot.
    Cmatrix34 torsoRotation = torso.world;
    torsoRotation.setPosition({});
    expectNear(neck.pivot, torsoRotation.transform(slot1 - rootPivot) * -1.0f, 1e-4f);
    expectNear(neck.worldPosition(), slot1 - rootPivot, 1e-3f);
    expectNear(arm.worldPosition(), slot2 - rootPivot, 1e-3f);
    // The arm looks along (0, 0, 1): its vertices keep their directions from the pivot.
    expectNear(Cvector3(arm.vertices[0].x, arm.vertices[0].y, arm.vertices[0].z),
               Cvector3(10, 5, 10), 1e-4f);
    EXPECT_EQ(character.findPart("neck"), &neck);
    EXPECT_EQ(character.findPart("nec"), nullptr);
}

TEST_F(SkelBuild, WithoutADefinitionModelOrMemberTheCharacterIsEmpty) {
    setMesh(body.mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {triangle(0, 1, 2)});
    struct Case {
        const char* what;
        bool members;
        const char* skeleton;
        const char* model;
        const char* member;
    };
    const Case cases[] = {
        {"no member at all", false, "walker", "figure", "torso"},
        {"no such definition", true, "runner", "figure", "torso"},
        {"no such model", true, "walker", "nobody", "torso"},
        {"nodes without members", true, "walker", "figure", ""},
        {"members not found", true, "walker", "figure", "ghost"},
    };
    for (const Case& c : cases) {
        clearLists();
        if (c.members) addMember(body, {"torso", {0, 1, 2}, {}, {0, 0, 1}, {}});
        addModel("figure", {{"torso", ""}, {"hand", "torso"}});
        addSkel("walker", c.model, {c.member, c.member});
        character.rootPosition = Cvector3(5, 5, 5);
        character.build(c.skeleton);
        EXPECT_EQ(character.partCount, 0) << c.what;
        EXPECT_TRUE(character.parts.empty()) << c.what;
        EXPECT_EQ(character.vertexCount, 0) << c.what;
        EXPECT_TRUE(character.allFaces.empty()) << c.what;
        EXPECT_EQ(character.rootPosition, Cvector3()) << c.what;
    }
}

// A quad of the source mesh with two corners in each of two members is drawn between them and
// follows the lower one when it turns.
TEST_F(SkelBuild, AFaceAcrossTwoMembersIsStitchedAndFollowsTheChildTurned) {
    setMesh(body.mesh, {{-10, 0, 90}, {10, 0, 90}, {10, 0, 110}, {-10, 0, 110}, {0, 5, 20}},
            {quad(0, 1, 2, 3), triangle(0, 1, 4)});
    addMember(body, {"upper", {4, 0, 1}, {0, 0, 0}, {0, 0, 100}, {{0, 0, 100}}});
    addMember(body, {"lower", {2, 3}, {0, 0, 100}, {0, 0, 200}, {}});
    addModel("arm", {{"upper", ""}, {"lower", "upper"}});
    addSkel("s", "arm", {"upper", "lower"});
    character.build("s");
    ASSERT_EQ(character.partCount, 2);
    const CskelPart& upper = character.parts[0];
    CskelPart& lower = character.parts[1];
    EXPECT_EQ(lower.firstVertex, 3);

    // Both members hold the quad as a boundary face: each gives one stitched copy, all four
    // corners resolved to the parts' vertices.
    ASSERT_EQ(character.stitchedFaceCount, 2);
    const uint16_t expected[4] = {1, 2, 3, 4};
    for (const Cface& face : character.stitchedFaces)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(face.index[k], expected[k]);
    EXPECT_EQ(upper.faceCount, 1);  // the triangle

    // The lower part turned a quarter about y, about its joint (0, 0, 100).
    lower.rotation = Cvector3(0, kHalfPi, 0);
    character.updateWorld();
    const Cface& stitched = character.stitchedFaces[0];
    expectNear(drawnAt(character, stitched.index[0]), Cvector3(-10, 0, 90), 1e-3f);
    expectNear(drawnAt(character, stitched.index[1]), Cvector3(10, 0, 90), 1e-3f);
    expectNear(drawnAt(character, stitched.index[2]), Cvector3(-10, 0, 110), 1e-3f);
    expectNear(drawnAt(character, stitched.index[3]), Cvector3(-10, 0, 90), 1e-3f);

    // The mirror faces: every part's faces, then the stitched ones, each reversed.
    ASSERT_EQ(character.allFaceCount, 3);
    EXPECT_EQ(character.allFaces[0].index[0], upper.faces[0].index[2]);
    EXPECT_EQ(character.allFaces[0].index[2], upper.faces[0].index[0]);
    EXPECT_EQ(character.allFaces[1].index[0], 4);
    EXPECT_EQ(character.allFaces[1].index[3], 1);
}

TEST_F(SkelBuild, ACubeHasTwelveEdgesOfTwoFacesAndNormalsOutOfIt) {
    // A unit cube about the origin, wound as the sample room's boxes, and a line face that has
    // no sides and no plane.
    setMesh(body.mesh,
            {{-1, -1, -1},
             {1, -1, -1},
             {1, -1, 1},
             {-1, -1, 1},
             {-1, 1, -1},
             {1, 1, -1},
             {1, 1, 1},
             {-1, 1, 1}},
            {quad(7, 6, 5, 4), quad(0, 1, 2, 3), quad(4, 5, 1, 0), quad(6, 7, 3, 2),
             quad(5, 6, 2, 1), quad(7, 4, 0, 3), Cface::makeSegment(0, Ccolour(), 0, 6)});
    addMember(body, {"box", {0, 1, 2, 3, 4, 5, 6, 7}, {}, {0, 0, 1}, {}});
    addModel("m", {{"box", ""}});
    addSkel("s", "m", {"box"});
    character.build("s");
    ASSERT_EQ(character.partCount, 1);
    const CskelPart& box = character.parts[0];
    ASSERT_EQ(box.faceCount, 7);
    ASSERT_EQ(box.edgeCount, 12);
    std::set<std::pair<int, int>> seen;
    for (const CskelEdge& e : box.edges) {
        EXPECT_LT(e.a, e.b);
        EXPECT_GE(e.face1, 0);
        EXPECT_GE(e.face2, 0);
        EXPECT_NE(e.face1, e.face2);
        seen.insert({e.a, e.b});
    }
    EXPECT_EQ(seen.size(), 12u);
    // Each vertex normal points out through its corner, the mean of three face normals.
    for (int v = 0; v < 8; ++v) {
        const Cvertex& p = box.vertices[size_t(v)];
        const float r = 1.0f / std::sqrt(3.0f);
        expectNear(box.vertexNormals[size_t(v)], Cvector3(p.x * r, p.y * r, p.z * r), 1e-5f);
    }
    EXPECT_EQ(box.faceNormals[6], Cvector3());
    expectNear(box.faceNormals[0], Cvector3(0, 1, 0), 1e-6f);
}

TEST_F(SkelBuild, OnlyRealCornersMoveToThePartsRunAndReflectionsGetTheirOverlays) {
    Cface shiny = triangle(1, 2, 3, kFaceGouraud | kFaceReflection);
    Cface dull = quad(1, 2, 3, 4, kFaceReflection | kFaceHalfbrite);
    setMesh(body.mesh, {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}},
            {triangle(0, 0, 0), shiny, dull});
    addMember(body, {"a", {0}, {}, {0, 0, 1}, {{0, 0, 10}}});
    addMember(body, {"b", {1, 2, 3, 4}, {0, 0, 10}, {0, 0, 20}, {}});
    addModel("m", {{"a", ""}, {"b", "a"}});
    addSkel("s", "m", {"a", "b"});
    character.build("s");
    ASSERT_EQ(character.partCount, 2);
    const CskelPart& b = character.parts[1];
    ASSERT_EQ(b.faceCount, 2);
    EXPECT_EQ(b.firstVertex, 1);
    // The triangle keeps its "no corner", so it stays a triangle.
    EXPECT_EQ(b.faces[0].index[0], 1);
    EXPECT_EQ(b.faces[0].index[2], 3);
    EXPECT_EQ(b.faces[0].index[3], kNoCorner);
    EXPECT_EQ(b.faces[1].index[3], 4);

    ASSERT_EQ(b.reflectionFaceCount, 2);
    const Cface& triangleOverlay = b.reflectionFaces[0];
    EXPECT_EQ(triangleOverlay.texture, 53);
    EXPECT_EQ(triangleOverlay.attributes, 0x811u);
    EXPECT_EQ(triangleOverlay.colour, (Ccolour{255, 255, 255, 128}));
    EXPECT_EQ(triangleOverlay.index[3], kNoCorner);
    const Cface& quadOverlay = b.reflectionFaces[1];
    EXPECT_EQ(quadOverlay.attributes, 0x891u);
    EXPECT_EQ(quadOverlay.colour.a, 128);
    EXPECT_EQ(quadOverlay.index[3], 4);
}

TEST_F(SkelBuild, ChildrenTakeTheirSlotsInOrderAndTheNinthAttachesAtThePivot) {
    setMesh(body.mesh, {{0, 0, 0}}, {});
    std::vector<Cvector3> slots;
    for (int s = 1; s <= 8; ++s) slots.push_back(Cvector3(float(s), 0, 0));
    addMember(body, {"hub", {0}, {0, 7, 0}, {0, 7, 1}, slots});
    Cmodel& model = addModel("m", {{"hub", ""}});
    addSkel("s", "m", {"hub"});
    for (int c = 0; c < 10; ++c) {
        CmodelNode& node = model.nodes.emplace_back();
        node.name.set("spoke" + std::to_string(c));
        node.parent.set("hub");
    }
    character.build("s");
    ASSERT_EQ(character.partCount, 11);
    // Member-less children take the slot itself, not relative to the pivot.
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(character.parts[size_t(c + 1)].offset, Cvector3(float(c + 1), 0, 0)) << c;
    EXPECT_EQ(character.parts[9].offset, Cvector3(0, 7, 0));
    EXPECT_EQ(character.parts[10].pivot, Cvector3(0, 7, 0));
    EXPECT_EQ(character.parts[10].parent, &character.parts[0]);
}

// A node listed under itself or under a later node is never linked, so no child list can loop
// and the world matrices are found in one walk.
TEST_F(SkelBuild, ANodeUnderItselfOrALaterNodeStaysUnlinked) {
    setMesh(body.mesh, {{0, 0, 0}, {0, 0, 5}}, {});
    addMember(body, {"root", {0}, {}, {0, 0, 1}, {{0, 0, 5}}});
    addMember(body, {"late", {1}, {0, 0, 5}, {0, 0, 9}, {}});
    addModel("m", {{"root", ""}, {"self", "self"}, {"early", "late"}, {"late", "root"}});
    addSkel("s", "m", {"root", "", "", "late"});
    character.build("s");
    ASSERT_EQ(character.partCount, 4);
    EXPECT_EQ(character.parts[1].parent, nullptr);
    EXPECT_EQ(character.parts[1].firstChild, nullptr);
    EXPECT_EQ(character.parts[2].parent, nullptr);
    EXPECT_EQ(character.parts[3].parent, &character.parts[0]);
    // The third node with its parent "late" at index 3 counts as an earlier child of nothing:
    // "late" is the first child of the root and takes slot 1.
    EXPECT_EQ(character.parts[3].offset, Cvector3(0, 0, 5));
    character.updateWorld();
}

TEST_F(SkelBuild, ACharacterOverTheVertexLimitIsRefusedWithAMessage) {
    setMesh(body.mesh, {{0, 0, 0}}, {});
    for (const char* name : {"left", "right"}) {
        Cmember& member = addMember(body, {name, {}, {}, {0, 0, 1}, {}});
        member.vertexCopies.assign(32768, Cvertex());
    }
    addModel("m", {{"left", ""}, {"right", "left"}});
    addSkel("s", "m", {"left", "right"});
    character.build("s");
    EXPECT_EQ(character.partCount, 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("65536"), std::string::npos);

    // One vertex fewer is built.
    g_members.at(1).vertexCopies.pop_back();
    character.build("s");
    EXPECT_EQ(character.vertexCount, 65535);
}

// Every rebuild lets the Skel window drop its parts first, and in animation mode poses again or
// leaves the animation when nothing was built.
TEST_F(SkelBuild, TheSkelWindowDropsItsPartsAndPosesAgainOnEveryBuild) {
    struct Window : CskelWindowLink {
        bool animating = true;
        std::vector<std::string> calls;
        bool inAnimationMode() const override { return animating; }
        void reposeAtTime() override { calls.push_back("repose"); }
        void leaveAnim() override { calls.push_back("leave"); }
        void forgetParts() override { calls.push_back("forget"); }
    } window;
    character.setWindowLink(&window);
    g_skelInstance.setWindowLink(&window);
    setMesh(body.mesh, {{0, 0, 0}}, {});
    addMember(body, {"only", {0}, {}, {0, 0, 1}, {}});
    addModel("m", {{"only", ""}});
    addSkel("s", "m", {"only"});

    g_activeSkelName.set("s");
    character.rebuild();
    EXPECT_EQ(character.partCount, 1);
    g_activeSkelName.set("");
    character.rebuild();
    EXPECT_EQ(character.partCount, 0);
    character.build("missing");
    character.setWindowLink(nullptr);
    g_skelInstance.setWindowLink(nullptr);
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"forget", "repose", "forget", "forget", "leave"}));
}

}  // namespace
