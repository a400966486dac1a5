// Mesh editing on hand-built meshes: the selection, the vertex and face tools, the transforms,
// welding, the grid settings, and every index the model keeps staying inside the mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "foundation/Angle.h"
#include "platform/HeadlessUi.h"
#include "scene/ModelerDrawing.h"
#include "tests/scene/ModelerFixture.h"

using namespace testing_support;

namespace {

using MeshEditing = ModelerTest;

// Takes its argument by value, so the caller's list keeps its order. Used where a check cares
// which vertices a face has and not how it is wound.
std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Records what mesh editing tells the members.
struct MemberRecorder : CmeshEditWatcher {
    // Keeps the index exactly as it arrives, so a test can tell whether the watcher was given the
    // number from before or after the renumbering.
    void vertexDeleted(const CsceneModel&, int v) override { deleted.push_back(v); }
    std::vector<int> deleted;
};

}  // namespace

// --- The selection

TEST_F(MeshEditing, PicksKeepOrderRefuseRepeatsInARowAndTheFullList) {
    // Two vertices make 2 the first index outside the mesh, which the out-of-range pick below
    // relies on.
    setVertices({{0, 0, 0}, {10, 0, 0}});
    model.pickVertex(0);
    // Refused because it equals the last entry. Only the last entry counts: 0 is accepted again
    // further down once 1 has come between.
    model.pickVertex(0);
    EXPECT_EQ(selection(), (std::vector<int>{0}));
    model.pickVertex(1);
    model.pickVertex(0);
    EXPECT_EQ(selection(), (std::vector<int>{0, 1, 0}));
    // Unpicking takes the last occurrence of the hot vertex only.
    model.hotVertex = 0;
    // The list is 0, 1, 0. Taking the last 0 leaves {0, 1}; taking the first would leave {1, 0},
    // so the result shows which one went.
    model.unpickVertex();
    EXPECT_EQ(selection(), (std::vector<int>{0, 1}));
    // No hot vertex, no pick; an index outside the mesh is no pick either.
    model.hotVertex = -1;
    model.pickVertex(-1);
    model.pickVertex(2);
    EXPECT_EQ(selection(), (std::vector<int>{0, 1}));
    // Two entries are already there, so counting from 2 fills the list exactly. Alternating 0 and
    // 1 keeps each pick different from the one before, otherwise the repeat rule would refuse it.
    for (int i = 2; i < kMaxPicks; ++i) model.pickVertex(i % 2);
    ASSERT_EQ(g_vertexSelectionCount, kMaxPicks);
    // One minus the last entry is the other vertex, so the repeat rule cannot be what refuses this
    // pick. Only the full list can.
    model.pickVertex(1 - g_vertexSelection[kMaxPicks - 1]);  // the 4,097th
    EXPECT_EQ(g_vertexSelectionCount, kMaxPicks);

    // Everything, up to the list's size.
    model.mesh.resize(5000, 64);
    // The count is set by hand on top of the reserved room. 5000 vertices are more than the 4096
    // places in the list, so picking everything has to stop early.
    model.mesh.vertexCount = 5000;
    model.pickAll();
    EXPECT_EQ(g_vertexSelectionCount, kMaxPicks);
    // The last place holds the vertex of the same number: the vertices went in by index from 0,
    // and those from 4096 on were left out.
    EXPECT_EQ(g_vertexSelection[4095], 4095);
}

TEST_F(MeshEditing, FacePicksGatherTheFaceOrItsWholeConnectedPart) {
    // Two strips: faces 0 and 1 share vertex 2; face 2 stands apart.
    setVertices(
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {2, 0, 1}, {2, 0, 2}, {5, 0, 5}, {6, 0, 5}, {6, 0, 6}});
    setFaces({{0, 1, 2}, {2, 3, 4}, {5, 6, 7}});
    model.selectedFace = 0;
    model.pickSelectedFaceVertices();
    EXPECT_EQ(selection(), (std::vector<int>{0, 1, 2}));
    model.clearPicks();
    // Starts from the selected face 0 and spreads through shared vertices: vertex 2 brings in face
    // 1 and so 3 and 4. Face 2 shares nothing and stays out.
    model.pickFaceVertices();
    EXPECT_EQ(selection(), (std::vector<int>{0, 1, 2, 3, 4}));
    // With picks already made, the list keeps what it gathered and adds the other part.
    model.selectedFace = 2;
    model.pickSelectedFaceVertices();
    EXPECT_EQ(selection(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// --- Building faces

TEST_F(MeshEditing, BuiltFacesTakeGeneratorColoursAndFaceTheCamera) {
    setVertices({{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {10, 0, 10}});
    // Wound either way on the plane, a face built from the camera above faces up.
    for (const std::vector<int>& corners : {std::vector<int>{0, 1, 2}, {0, 2, 1}}) {
        // The two corner lists are the same triangle with opposite windings, so one of them has to
        // be turned over by addTriangle for both normals to point up.
        model.addTriangle(corners[0], corners[1], corners[2]);
        const Cface& face = model.mesh.faces[model.mesh.faceCount - 1];
        EXPECT_GT(faceNormal(face, model.mesh.vertices.data()).y, 0.99f);
    }
    // The first face of a fresh generator: R 41, G 35, B 190, alpha 64, attributes 0.
    const Cface& first = model.mesh.faces[0];
    // The initialiser runs blue, green, red, alpha, so the red value 41 stands third.
    EXPECT_EQ(first.colour, (Ccolour{190, 35, 41, 64}));
    EXPECT_EQ(first.attributes, 0u);

    // Collected clicks: four make a quad, a repeated vertex abandons the attempt, three are
    // built by the release of Shift.
    model.mesh.faceCount = 0;
    // The corners go round the square, not in index order. The fourth click builds the quad and
    // empties the collected list by itself.
    for (int v : {0, 1, 3, 2}) model.buildFaceFromCollected(v);
    EXPECT_EQ(model.mesh.faceCount, 1);
    EXPECT_EQ(model.collectedCount, 0);
    for (int v : {0, 1, 0}) model.buildFaceFromCollected(v);
    EXPECT_EQ(model.collectedCount, 0);
    for (int v : {0, 1}) model.buildFaceFromCollected(v);
    // With only two corners the release builds nothing, yet it must also drop them. If 0 and 1
    // stayed, the next 0 would count as a repeat and the three clicks that follow would not give a
    // triangle.
    model.buildTriangleIfThree();
    EXPECT_EQ(model.mesh.faceCount, 1);
    for (int v : {0, 1, 2}) model.buildFaceFromCollected(v);
    model.buildTriangleIfThree();
    EXPECT_EQ(model.mesh.faceCount, 2);
    // A corner outside the mesh builds nothing.
    EXPECT_EQ(model.addTriangle(0, 1, 4), -1);
    EXPECT_EQ(model.mesh.faceCount, 2);

    // A fan from the picks skips repeated neighbours.
    model.mesh.faceCount = 0;
    // The fan turns about the first pick, 0. Its pairs are (1, 1), (1, 3) and (3, 2); the first
    // would give a triangle without area and is skipped, which leaves two faces.
    select({0, 1, 1, 3, 2});
    model.fanFromPicks();
    EXPECT_EQ(model.mesh.faceCount, 2);  // (0, 1, 3) and (0, 3, 2)
    EXPECT_EQ(g_vertexSelectionCount, 0);
}

TEST_F(MeshEditing, ArraysGrowBy32WhenFullButOne) {
    // Room for four vertices and one face, small enough for both arrays to reach their growth
    // point within a few calls.
    CsceneModel small(4, 1);
    small.position = Cvector3();
    // These three go in at counts 0, 1 and 2, when at least two places are still free, so the
    // capacity stays at 4.
    for (int i = 0; i < 3; ++i) small.addVertex({float(i), 0, 0});
    EXPECT_EQ(small.mesh.vertexCapacity(), 4);
    small.addVertex({3, 0, 3});  // the fourth finds the array full but one
    EXPECT_EQ(small.mesh.vertexCapacity(), 36);
    // A face array with one place and no faces is already full but one, so the very first triangle
    // makes it grow from 1 to 33.
    small.addTriangle(0, 1, 3);
    EXPECT_EQ(small.mesh.faceCapacity(), 33);
    EXPECT_EQ(small.mesh.faceCount, 1);
}

TEST_F(MeshEditing, AMeshStopsAt65535VerticesWithOneMessage) {
    // Collects message boxes in a list while it is in scope, so the test can count them and read
    // their text.
    platform::ScopedHeadlessUi ui;
    model.mesh.resize(kMaxMeshVertices + 1, 64);
    // Writing the count directly leaves room for exactly one more vertex before the limit, without
    // adding tens of thousands of them first.
    model.mesh.vertexCount = kMaxMeshVertices - 1;
    EXPECT_EQ(model.addVertex({1, 2, 3}), kMaxMeshVertices - 1);
    // The refusal returns -1 instead of an index and leaves the count at the limit, so callers
    // have to test the result before using it.
    EXPECT_EQ(model.addVertex({1, 2, 3}), -1);
    EXPECT_EQ(model.mesh.vertexCount, kMaxMeshVertices);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, kTooManyVertices);
    // An extrusion that would pass the limit adds nothing at all.
    model.mesh.vertexCount = kMaxMeshVertices - 1;
    select({0, 1, 2});
    // Three picks need three copies but only one place is left. The whole need has to be checked
    // before the first copy is made, or the mesh would keep one stray vertex and perhaps part of a
    // wall.
    EXPECT_EQ(model.extrudePicked(0, 1), -1);
    EXPECT_EQ(model.mesh.vertexCount, kMaxMeshVertices - 1);
    EXPECT_EQ(model.mesh.faceCount, 0);
    // One more box for the refused extrusion as a whole, not one for each pick that could not be
    // copied.
    EXPECT_EQ(ui.boxes.size(), 2u);
}

// --- The face tools, as one table

namespace {

// Two triangles on the plane sharing the edge 0-1, both facing down, and a quad on the same edge.
//   3 (10, 0, -10) below the edge, 2 (0, 0, 10) above; 0 (0, 0, 0), 1 (10, 0, 0).
struct ToolCase {
    const char* name;
    std::function<void(ModelerTest&, CsceneModel&)> setUp;  // after the two triangles
    std::function<void(CsceneModel&)> run;
    // Compared exactly, so the order of the faces, the starting corner and the winding all count.
    std::vector<std::vector<int>> faces;
    int vertices;
    // May be null when the face lists and the vertex count say enough; the loop tests for that
    // before calling.
    std::function<void(const CsceneModel&)> check;
};

// Replaces the attributes instead of adding to them, so flags set earlier are lost. Coordinates go
// in by corner, and corners past the end of the list keep what they had.
void texture(Cface& face, std::initializer_list<std::pair<float, float>> uv) {
    face.attributes = kFaceTextured;
    face.texture = 5;
    int k = 0;
    for (auto [u, v] : uv) {
        face.uv[k][0] = u;
        face.uv[k][1] = v;
        ++k;
    }
}

void expectUv(const Cface& face, int corner, float u, float v, const char* name) {
    EXPECT_FLOAT_EQ(face.uv[corner][0], u) << name << " corner " << corner;
    EXPECT_FLOAT_EQ(face.uv[corner][1], v) << name << " corner " << corner;
}

}  // namespace

TEST_F(MeshEditing, FaceToolsSplitTurnMergeAndTriangulate) {
    const auto nothing = [](ModelerTest&, CsceneModel&) {};
    const ToolCase cases[] = {
        {"split edge, untextured, the quad on it untouched",
         [](ModelerTest& t, CsceneModel&) {
             // The quad becomes face 2 and uses 0-1 as one of its sides. Splitting the edge works
             // on the two triangles only, so the quad keeps its four corners and does not gain
             // vertex 6.
             t.addFace({0, 1, 4, 5});
         },
         [](CsceneModel& m) { m.splitEdge(0, 1); },
         // The halves built by addTriangle turn up towards the camera.
         {{0, 6, 2}, {1, 6, 3}, {0, 1, 4, 5}, {2, 1, 6}, {3, 0, 6}},
         7,
         [](const CsceneModel& m) { EXPECT_EQ(m.vertexPosition(6), Cvector3(5, 0, 0)); }},
        {"split edge, textured: the copy takes the face's data and halves its coordinates",
         [](ModelerTest&, CsceneModel& m) {
             // The first coordinate runs from 0 at vertex 0 to 100 at vertex 1, so the new
             // midpoint has to get 50 in both halves.
             texture(m.mesh.faces[0], {{0, 0}, {100, 0}, {0, 100}});
             // This face has no texture, but its data must still be carried over: its second half
             // is the copy {6, 0, 3} with the flag kept, where the plain face of the previous case
             // gave a newly built {3, 0, 6}.
             m.mesh.faces[1].attributes = kFaceGouraud;
         },
         [](CsceneModel& m) { m.splitEdge(0, 1); },
         {{0, 6, 2}, {1, 6, 3}, {6, 1, 2}, {6, 0, 3}},
         7,
         [](const CsceneModel& m) {
             const char* name = "split textured";
             // Corner 1 was vertex 1 at 100 and is now the midpoint. The copy runs on from there,
             // from 50 to 100.
             expectUv(m.mesh.faces[0], 1, 50, 0, name);
             const Cface& copy = m.mesh.faces[2];
             EXPECT_EQ(copy.texture, 5);
             expectUv(copy, 0, 50, 0, name);
             expectUv(copy, 1, 100, 0, name);
             expectUv(copy, 2, 0, 100, name);
             EXPECT_EQ(m.mesh.faces[3].attributes, uint32_t(kFaceGouraud));
         }},
        {"turn edge: the pair now shares 2-3, coordinates following their vertices",
         [](ModelerTest&, CsceneModel& m) {
             // Both faces give vertex 0 the coordinates (0, 0) and vertex 1 (100, 0). This
             // agreement is what lets the turn carry coordinates along with vertices: corner 0 of
             // face 0 becomes vertex 2 and takes its (0, 100).
             texture(m.mesh.faces[0], {{0, 0}, {100, 0}, {0, 100}});
             texture(m.mesh.faces[1], {{100, 0}, {0, 0}, {100, 100}});
         },
         [](CsceneModel& m) { m.turnEdge(0, 1); },
         {{2, 0, 3}, {3, 1, 2}},
         6,
         [](const CsceneModel& m) {
             const char* name = "turn";
             expectUv(m.mesh.faces[0], 0, 0, 100, name);
             expectUv(m.mesh.faces[0], 2, 100, 100, name);
             expectUv(m.mesh.faces[1], 1, 100, 0, name);
         }},
        {"turn edge, coordinates that disagree stay by corner",
         [](ModelerTest&, CsceneModel& m) {
             texture(m.mesh.faces[0], {{0, 0}, {100, 0}, {0, 100}});
             // Vertex 1 is at 101 here and at 100 in the other face. That one unit is enough to
             // stop coordinates from following vertices, so corner 0 of face 0 keeps (0, 0)
             // although it now holds vertex 2.
             texture(m.mesh.faces[1], {{101, 0}, {0, 0}, {100, 100}});
         },
         [](CsceneModel& m) { m.turnEdge(0, 1); },
         {{2, 0, 3}, {3, 1, 2}},
         6,
         [](const CsceneModel& m) { expectUv(m.mesh.faces[0], 0, 0, 0, "turn by corner"); }},
        {"merge two coplanar triangles into a quad",
         nothing,
         [](CsceneModel& m) {
             // The picks name the shared edge, not the faces. The quad then walks 2, 0, 3, 1, with
             // the two ends of the former edge on opposite corners.
             ModelerTest::select({0, 1});
             m.mergeTriangles();
         },
         {{2, 0, 3, 1}},
         6,
         [](const CsceneModel&) { EXPECT_EQ(g_vertexSelectionCount, 0); }},
        {"merge two textured triangles: coordinates meet at their mean",
         [](ModelerTest&, CsceneModel& m) {
             texture(m.mesh.faces[0], {{0, 0}, {100, 0}, {0, 100}});
             // Vertex 1 has (100, 0) in one face and (103, 1) in the other, which meet at (101.5,
             // 0.5); vertex 0 has 0 and 2, which meet at 1. A gap of 3 is still accepted, while
             // the case with a gap of 4 is refused.
             texture(m.mesh.faces[1], {{103, 1}, {2, 0}, {100, 100}});
         },
         [](CsceneModel& m) {
             ModelerTest::select({0, 1});
             m.mergeTriangles();
         },
         {{2, 0, 3, 1}},
         6,
         [](const CsceneModel& m) {
             const Cface& q = m.mesh.faces[0];
             EXPECT_EQ(q.texture, 5);
             expectUv(q, 0, 0, 100, "merge");
             expectUv(q, 1, 1, 0, "merge");
             expectUv(q, 2, 100, 100, "merge");
             expectUv(q, 3, 101.5f, 0.5f, "merge");
         }},
        {"no merge across opposite normals",
         [](ModelerTest&, CsceneModel& m) { m.mesh.faces[1].reverse(); },
         [](CsceneModel& m) {
             // The second triangle was turned over during set-up, so its normal is opposite to the
             // first. The refusal must leave both faces as they were, including the reversed order
             // {3, 0, 1}.
             ModelerTest::select({0, 1});
             m.mergeTriangles();
         },
         {{0, 1, 2}, {3, 0, 1}},
         6,
         nullptr},
        {"no merge of textured coordinates 4 apart",
         [](ModelerTest&, CsceneModel& m) {
             texture(m.mesh.faces[0], {{0, 0}, {100, 0}, {0, 100}});
             // Vertex 1 is at 104 here against 100 in the other face, just past the gap of 3 that
             // merges above.
             texture(m.mesh.faces[1], {{104, 0}, {0, 0}, {100, 100}});
         },
         [](CsceneModel& m) {
             ModelerTest::select({0, 1});
             m.mergeTriangles();
         },
         {{0, 1, 2}, {1, 0, 3}},
         6,
         nullptr},
        {"split a quad on the diagonal 1-3",
         [](ModelerTest& t, CsceneModel& m) {
             // Drops the two triangles so that the quad added next becomes face 0.
             m.mesh.faceCount = 0;
             texture(t.addFace({0, 3, 1, 2}, kFaceTextured), {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
         },
         [](CsceneModel& m) {
             // The diagonals in the case names count corners, while the picks are vertices: in {0,
             // 3, 1, 2}, vertices 2 and 3 sit at corners 3 and 1.
             ModelerTest::select({2, 3});
             m.splitQuad();
         },
         {{0, 3, 2}, {3, 1, 2}},
         6,
         [](const CsceneModel& m) {
             // Corner 2 of the first half is now vertex 2, which was corner 3 of the quad, so it
             // must bring that corner's (0, 10) and not the (10, 10) that stood at corner 2.
             expectUv(m.mesh.faces[0], 2, 0, 10, "quad 1-3");
             EXPECT_EQ(m.mesh.faces[1].texture, 5);
         }},
        {"split a quad on the diagonal 0-2",
         [](ModelerTest& t, CsceneModel& m) {
             m.mesh.faceCount = 0;
             t.addFace({0, 3, 1, 2});
         },
         [](CsceneModel& m) {
             // Vertices 1 and 0 are corners 2 and 0. They are picked in the reverse of their order
             // in the quad, which must not matter.
             ModelerTest::select({1, 0});
             m.splitQuad();
         },
         {{0, 3, 1}, {1, 2, 0}},
         6,
         nullptr},
    };
    for (const ToolCase& c : cases) {
        // The mesh is rebuilt for each case because the tools change it in place. Vertices 4 and 5
        // lie 5 above the edge and are corners only of the quad in the first case; the rest of the
        // time they are loose.
        setVertices({{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {10, 0, -10}, {0, 5, 0}, {10, 5, 0}});
        setFaces({{0, 1, 2}, {1, 0, 3}});
        c.setUp(*this, model);
        c.run(model);
        EXPECT_EQ(faces(), c.faces) << c.name;
        EXPECT_EQ(model.mesh.vertexCount, c.vertices) << c.name;
        if (c.check) c.check(model);
    }
}

TEST_F(MeshEditing, ExtrusionCopiesThePicksWithWallsOrWithTheirFaces) {
    // A square 0-3 with a quad over it and a triangle reaching to the unpicked vertex 4.
    const auto start = [this] {
        // Five vertices, so the first copy an extrusion makes is number 5.
        setVertices({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {20, 0, 0}});
        setFaces({{0, 1, 2, 3}, {1, 4, 2}});
    };
    struct Case {
        const char* name;
        std::vector<int> picks;
        int walls;
        int newFaces;
        std::vector<int> picksAfter;
    } cases[] = {
        {"closed loop of four picks", {0, 1, 2, 0}, 1, 6, {5, 6, 7, 5}},
        {"open chain of three", {0, 1, 2}, 1, 6, {5, 6, 7}},
        {"no walls: only faces all of whose corners are picked", {0, 1, 2, 3}, 0, 1, {5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        start();
        g_vertexSelectionCount = 0;
        // A repeated pick is copied once: 0, 1, 2, 0 makes only 5, 6 and 7, and the list becomes
        // 5, 6, 7, 5. The same six wall triangles are expected whether or not the first pick is
        // repeated at the end.
        for (int v : c.picks) g_vertexSelection[g_vertexSelectionCount++] = v;
        // The return value is the copy of the vertex passed in, so that a drag can carry on with
        // it. Vertex 1 is the second to be copied and becomes 6.
        EXPECT_EQ(model.extrudePicked(1, c.walls), 6) << c.name;
        EXPECT_EQ(model.mesh.faceCount, 2 + c.newFaces) << c.name;
        EXPECT_EQ(selection(), c.picksAfter) << c.name;
        // A copy starts exactly on top of its original; moving it away is left to the caller.
        EXPECT_EQ(at(6), at(1)) << c.name;
    }
    // The walls of the first pair: (a, copy of a, b) and (b, copy of a, copy of b).
    start();
    select({0, 1});
    model.extrudePicked(0, 1);
    // Only the corners are compared. With a = 0, b = 1 and the copies 5 and 6, the two triangles
    // are {0, 1, 5} and {1, 5, 6}.
    EXPECT_EQ(sorted(faces()[2]), (std::vector<int>{0, 1, 5}));
    EXPECT_EQ(sorted(faces()[3]), (std::vector<int>{1, 5, 6}));
    // The copied quad keeps its data with the new corners.
    start();
    model.mesh.faces[0].texture = 9;
    select({0, 1, 2, 3});
    model.extrudePicked(-1, 0);
    EXPECT_EQ(faces()[2], (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(model.mesh.faces[2].texture, 9);
    // A vertex that is not picked is simply copied.
    model.clearPicks();
    // Nothing is picked, so one vertex is added and no group is extruded, even with walls asked
    // for. Five vertices and four copies are there already, hence index 9.
    EXPECT_EQ(model.duplicateVertex(4, 1), 9);
    EXPECT_EQ(at(9), at(4));
}

// --- Deleting and welding

TEST_F(MeshEditing, DeletingAVertexTakesItsFacesAndRenumbersTheRest) {
    MemberRecorder members;
    g_scene.setMeshEditWatcher(&members);
    setVertices({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {20, 0, 0}});
    setFaces({{0, 1, 2}, {1, 3, 2}, {2, 3, 4}});
    // Faces 0 and 1 use vertex 1 and go. The remaining {2, 3, 4} drops by one to {1, 2, 3}, and
    // the position that was at 2 is found at 1.
    model.deleteVertex(1, mouse);
    EXPECT_EQ(faces(), (std::vector<std::vector<int>>{{1, 2, 3}}));
    EXPECT_EQ(model.mesh.vertexCount, 4);
    EXPECT_EQ(at(1), Cvector3(10, 0, 10));
    // The watcher hears the number the vertex had when it was deleted, which is what members need
    // to renumber their own indices.
    EXPECT_EQ(members.deleted, (std::vector<int>{1}));

    // Deleting the picks: each later entry follows the deletions before it, and a repeat of a
    // deleted pick deletes nothing more.
    setVertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    model.mesh.faceCount = 0;
    // Deleting 3 turns 4 into 3 and voids the second 3; deleting 1 then turns that 3 into 2. The
    // vertices that were 0 and 2 survive. Without following the shifts, the last entry would point
    // past the end.
    select({3, 1, 3, 4});
    model.deletePicked(mouse);
    EXPECT_EQ(model.mesh.vertexCount, 2);
    EXPECT_EQ(at(0), Cvector3(0, 0, 0));
    EXPECT_EQ(at(1), Cvector3(2, 0, 0));
    EXPECT_EQ(g_vertexSelectionCount, 0);
}

TEST_F(MeshEditing, WeldingMergesVerticesCloserThanHalfAStep) {
    // Step 32: 15.99 from the hot vertex welds, 16.0 stays.
    setVertices({{0, 0, 0}, {15.99f, 0, 0}, {16, 0, 0}, {0, 0, 30}, {30, 0, 30}});
    setFaces({{1, 2, 3}, {0, 3, 2}, {2, 4, 3}});
    // Vertex 1 is about to be welded away and 4 is not. The whole list is dropped all the same,
    // not just the entry that vanished.
    select({1, 4});
    model.hotVertex = 0;
    model.weldVertices(mouse);
    EXPECT_EQ(faces(), (std::vector<std::vector<int>>{{0, 1, 2}, {0, 2, 1}, {1, 3, 2}}));
    EXPECT_EQ(model.mesh.vertexCount, 4);
    EXPECT_EQ(g_vertexSelectionCount, 0);  // a welded vertex was picked

    // A hot vertex after the welded ones moves down with them; faces left degenerate go.
    setVertices({{0, 0, 0}, {40, 0, 0}, {0, 0, 40}, {1, 0, 0}});
    setFaces({{0, 1, 2}, {3, 1, 2}, {0, 3, 1}});
    // Vertex 0 is welded into 3, and its removal renumbers 3 to 2, 1 to 0 and 2 to 1. So {0, 1, 2}
    // becomes {2, 0, 1}, while {0, 3, 1} would hold the same vertex twice and is removed.
    model.hotVertex = 3;
    model.weldVertices(mouse);
    EXPECT_EQ(faces(), (std::vector<std::vector<int>>{{2, 0, 1}, {2, 0, 1}}));

    // Unsharing: the first corner keeps the vertex, each later one gets its own copy.
    setVertices({{0, 0, 0}, {40, 0, 0}, {0, 0, 40}, {40, 0, 40}});
    setFaces({{0, 1, 2}, {1, 3, 2}, {2, 3, 1}});
    model.hotVertex = 1;
    // Vertex 1 occurs in three faces. The first keeps it, the second gets copy 4 and the third
    // copy 5, each in the corner where 1 stood, so windings are unchanged.
    model.unshareVertices();
    EXPECT_EQ(faces(), (std::vector<std::vector<int>>{{0, 1, 2}, {4, 3, 2}, {2, 3, 5}}));
    EXPECT_EQ(at(5), at(1));
}

// --- Transforms

TEST_F(MeshEditing, TransformsTurnScaleMirrorAndSpherizeAboutTheAnchor) {
    const auto start = [this] {
        setVertices({{10, 0, 0}, {10, 5, 10}, {20, 0, 0}, {0, 0, 0}});
        setFaces({{0, 1, 2}});
        select({0, 1, 2});
        // Height 50 is far off the plane on purpose: a transform that wrongly uses the anchor's
        // height, or wrongly ignores it, gives a clearly different y.
        model.anchor = Cvector3(10, 50, 0);
    };
    const auto near = [this](int v, Cvector3 p, const char* name) {
        EXPECT_NEAR(at(v).x, p.x, 1e-4) << name << " " << v;
        EXPECT_NEAR(at(v).y, p.y, 1e-4) << name << " " << v;
        EXPECT_NEAR(at(v).z, p.z, 1e-4) << name << " " << v;
    };
    // A quarter turn about work y, around the anchor's foot: heights stay the plane's.
    start();
    // About (10, 0, 0), vertex 1 has the offset 10 along z, which turns to 10 along x and gives x
    // = 20. Vertex 2's offset along x turns to -10 along z.
    model.rotatePicked({0, kHalfPi, 0});
    near(1, {20, 5, 0}, "rotate");
    near(2, {10, 0, -10}, "rotate");
    near(3, {0, 0, 0}, "rotate");  // not picked
    start();
    // Height is scaled from the anchor too: 50 + 2 * (5 - 50) = -40.
    model.scalePicked({2, 2, 2}, 0, 0);
    near(1, {10, -40, 20}, "scale 3D");  // y too, from the anchor's own height
    start();
    // Only z is scaled although all three factors are 2. Vertex 1 goes from 10 to 20 in z, while
    // vertex 2, offset along x alone, stays.
    model.scalePicked({2, 2, 2}, 1, 0);
    near(1, {10, 5, 20}, "scale z");
    near(2, {20, 0, 0}, "scale z");
    start();
    // Reflected at x = 10, vertex 2 goes from 20 to 0. A reflection reverses winding, so a face
    // with all corners picked has its order reversed to keep its side.
    model.mirrorPicked({1, 0, 0});
    near(2, {0, 0, 0}, "mirror");
    EXPECT_EQ(faces()[0], (std::vector<int>{2, 1, 0}));  // wholly picked: turned over
    start();
    model.anchor = Cvector3();
    // Vertex 2 comes first to set the radius, 20 from the anchor at the origin. Vertex 0, at
    // distance 10, is pushed out to 20 along its own direction.
    select({2, 0, 1});
    model.spherizePicked({1, 1, 1});
    near(2, {20, 0, 0}, "spherize");  // the first gives the radius and stays
    near(0, {20, 0, 0}, "spherize");
    // Rotating about the centroid leaves the anchor where it was.
    start();
    model.rotatePickedAboutCentroid({0, kPi, 0});
    EXPECT_EQ(model.anchor, Cvector3(10, 50, 0));

    // Projection onto the work plane: the hot vertex alone, or all the picks with it.
    start();
    model.hotVertex = 1;
    model.clearPicks();
    model.projectToWorkPlane();
    near(1, {10, 0, 10}, "project");
    start();
    model.setVertexPosition(3, {0, 7, 0});
    select({1, 3});
    model.hotVertex = 1;
    // The picks move by the hot vertex's drop, not each to the plane. Vertex 1 falls from 5 to 0,
    // so vertex 3 falls by the same 5, from 7 to 2.
    model.projectToWorkPlane();
    near(3, {0, 2, 0}, "project picks");
}

TEST_F(MeshEditing, RespacingSpreadsTheMiddlePicksAlongTheirLine) {
    setVertices({{0, 0, 0}, {1, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    select({0, 1, 2, 3});
    // Distances are measured along the original path, round its corner. The second step ends at
    // 13.33, which is 3.33 past the corner at (10, 0, 0), so vertex 2 lands at z = 3.33.
    model.respacePicked();
    // Length 20 in three steps of 20/3.
    EXPECT_NEAR(at(1).x, 20.0f / 3, 1e-4);
    EXPECT_NEAR(at(2).x, 10, 1e-4);
    EXPECT_NEAR(at(2).z, 10.0f / 3, 1e-4);
    EXPECT_EQ(at(3), Cvector3(10, 0, 10));
    // Two picks, or coincident ones, stay where they are.
    setVertices({{0, 0, 0}, {1, 0, 0}, {10, 0, 0}});
    select({0, 1});
    model.respacePicked();
    // Coincident picks give a path of length zero. Dividing by it would fill the position with
    // NaN, which the finite check below would catch.
    select({0, 0, 0});
    model.respacePicked();
    EXPECT_EQ(at(1), Cvector3(1, 0, 0));
    EXPECT_TRUE(std::isfinite(at(0).x));
}

TEST_F(MeshEditing, DraggingMovesTheVertexOrEveryPickAlongTheCursor) {
    setVertices({{10, 0, 0}, {20, 0, 0}, {30, 5, 0}});
    model.hotVertex = 0;
    model.beginDrag(0, false);
    EXPECT_EQ(model.draggedVertex, 0);
    // The drag starts from the vertex's own x. Later steps are differences from this stored
    // position.
    EXPECT_EQ(g_lastCursor[0], 10);
    model.cursor = Cvector3(12, 0, 4);
    model.dragVertex(0);
    EXPECT_EQ(at(0), Cvector3(12, 0, 4));
    select({0, 1, 0});
    model.cursor = Cvector3(14, 0, 4);
    // With picks, the drag applies the cursor's movement and not its position: 14 - 12 = 2 takes
    // vertex 1 from 20 to 22 and leaves its z at 0.
    model.dragVertex(0);
    EXPECT_EQ(at(1), Cvector3(22, 0, 0));
    // Constrained: on the circle about the anchor's foot through the vertex.
    model.anchor = Cvector3(0, 40, 0);
    model.clearPicks();
    model.setVertexPosition(0, {10, 0, 0});
    model.cursor = Cvector3(0, 0, 30);
    // The anchor's foot is the origin and the vertex is 10 away, so the circle has radius 10. The
    // cursor at z = 30 gives only the direction, and the vertex stops at z = 10.
    model.dragVertex(1);
    EXPECT_NEAR(at(0).x, 0, 1e-5);
    EXPECT_NEAR(at(0).z, 10, 1e-5);
    model.endDrag();
    EXPECT_EQ(model.draggedVertex, -1);
    // Shift duplicates the vertex before the drag.
    model.hotVertex = 1;
    model.beginDrag(0, true);
    // With three vertices in the mesh the duplicate is number 3, and the drag takes hold of it
    // while vertex 1 stays behind.
    EXPECT_EQ(model.draggedVertex, 3);
}

TEST_F(MeshEditing, FaceDataGoesToTheFacesMadeOfPicks) {
    setVertices({{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {10, 0, 10}});
    setFaces({{0, 1, 2}, {1, 3, 2}});
    model.mesh.faces[0].attributes = 0x21;
    model.mesh.faces[1].attributes = 0x21;
    select({0, 1, 2});
    const struct {
        int mode;
        uint32_t attributes;
    } cases[] = {{0, 0x4}, {1, 0x25}, {2, 0x20}};
    for (const auto& c : cases) {
        // Set again for each mode, since the previous round changed it.
        model.mesh.faces[0].attributes = 0x21;
        // Mode 0 replaces the attributes, giving 0x5; mode 1 adds bits, 0x21 | 0x5 = 0x25; mode 2
        // clears them, 0x21 without 0x5 = 0x20. The flags value is written in each mode. Face 1
        // has the unpicked corner 3 and keeps its 0x21.
        model.setPickedFacesFlags(0x5, 2, c.mode);
        EXPECT_EQ(model.mesh.faces[0].attributes, c.mode == 0 ? 0x5u : c.attributes);
        EXPECT_EQ(model.mesh.faces[0].flags, 2);
        EXPECT_EQ(model.mesh.faces[1].attributes, 0x21u);
    }
    model.setPickedFacesColour(Ccolour{1, 2, 3, 4});
    EXPECT_EQ(model.mesh.faces[0].colour, (Ccolour{1, 2, 3, 4}));
    // Works by texture number and not by picks: face 1 changes too, although it is not made of
    // picks.
    model.replaceTexture(0, 7);
    EXPECT_EQ(model.mesh.faces[1].texture, 7);
}

TEST_F(MeshEditing, GridStepAndExtentKeepAnEvenLineCount) {
    struct Case {
        int extent;
        void (CsceneModel::*change)();
        int step, extentAfter, lines;
    } cases[] = {
        {256, &CsceneModel::doubleGridStep, 64, 256, 8},
        {96, &CsceneModel::doubleGridStep, 32, 96, 6},  // 3 lines would be odd: refused
        {256, &CsceneModel::halveGridStep, 16, 256, 32},
        {256, &CsceneModel::growGrid, 32, 288, 18},
        {64, &CsceneModel::shrinkGrid, 32, 64, 4},
        {96, &CsceneModel::shrinkGrid, 32, 64, 4},
    };
    for (const Case& c : cases) {
        model.gridStep = 32;
        model.gridExtent = c.extent;
        // Lines are twice the extent over the step, so 256 at step 32 gives 16. Setting all three
        // fields together starts each case from a consistent grid.
        model.gridLineCount = 2 * c.extent / 32;
        (model.*c.change)();
        EXPECT_EQ(model.gridStep, c.step) << c.extent;
        EXPECT_EQ(model.gridExtent, c.extentAfter) << c.extent;
        EXPECT_EQ(model.gridLineCount, c.lines) << c.extent;
    }
    model.gridStep = 8;
    // 8 is the smallest step, so halving it changes nothing.
    model.halveGridStep();
    EXPECT_EQ(model.gridStep, 8);

    model.gridStep = 32;
    model.gridExtent = 256;
    model.pivot = Cvector3(1, 2, 3);
    model.movePivot(1, -2);
    EXPECT_EQ(model.pivot, Cvector3(1, -62, 3));
    // Both calls move the pivot in y; the first argument picks the unit. With 1 the amount counts
    // grid steps, 2 - 2 * 32 = -62; with 0 it is taken as it is, -62 + 2 = -60.
    model.movePivot(0, 2);
    EXPECT_EQ(model.pivot, Cvector3(1, -60, 3));
    // Each axis is limited to plus or minus the extent about zero, not about the pivot, and values
    // inside pass unchanged.
    EXPECT_EQ(model.clampToBox({999, -999, 3}), Cvector3(256, -256, 3));
}

// --- Indices that outlive what they point at

TEST_F(MeshEditing, NoIndexOutlivesTheVertexOrFaceItPointedAt) {
    struct Case {
        const char* name;
        std::function<void(CsceneModel&)> run;
    } cases[] = {
        {"three collected, one deleted, Shift released",
         [this](CsceneModel& m) {
             // Three corners are ready to become a triangle. Deleting one must take it off the
             // collected list, so that the release finds two and builds nothing.
             for (int v : {2, 3, 4}) m.buildFaceFromCollected(v);
             m.deleteVertex(4, mouse);
             m.buildTriangleIfThree();
         }},
        {"the last vertex deleted under every index",
         [this](CsceneModel& m) {
             // The last vertex is the hard case: once it is gone, 4 is past the end, so an index
             // left alone is out of range at once. Face 2 uses it and goes as well, taking the
             // three face indices with it.
             m.hotVertex = m.draggedVertex = 4;
             m.selectedFace = m.textureWindowFace = m.previousTextureWindowFace = 2;
             ModelerTest::select({4, 1, 4});
             g_faceVertexList[0] = 4;
             g_faceVertexCount = 1;
             m.deleteVertex(4, mouse);
         }},
        {"a face deleted before the kept ones",
         [](CsceneModel& m) {
             // Two indices sit after the deleted face and have to move down to stay inside, while
             // the third points at the deleted face itself.
             m.selectedFace = m.textureWindowFace = 2;
             m.previousTextureWindowFace = 0;
             m.deleteFace(0);
         }},
        {"welding under the picks",
         [this](CsceneModel& m) {
             // Puts vertex 4 one unit from vertex 0, well within welding distance. Vertex 0 is
             // then removed while it is picked, and the hot vertex, being the last, has to move
             // down.
             m.setVertexPosition(4, {1, 0, 0});
             ModelerTest::select({0, 3});
             m.hotVertex = 4;
             m.weldVertices(mouse);
         }},
        {"an undo during an extruding drag",
         [](CsceneModel& m) {
             m.hotVertex = 4;
             ModelerTest::select({4});
             // The state is saved before the drag makes its copy, so the undo brings back a
             // shorter mesh while the dragged and collected indices still name the newer vertex.
             // The drag step after it must cope with that.
             m.saveUndo();
             m.beginDrag(1, false);
             m.collectedVertices[0] = m.mesh.vertexCount - 1;
             m.collectedCount = 1;
             m.selectedFace = m.mesh.faceCount - 1;
             m.undo();
             m.cursor = Cvector3(5, 0, 5);
             m.dragVertex(0);
         }},
        {"picks deleted",
         [this](CsceneModel& m) {
             ModelerTest::select({4, 0, 2});
             // The hot vertex is not picked, but deletions happen on both sides of it, so it has
             // to be renumbered along with the picks.
             m.hotVertex = 3;
             m.deletePicked(mouse);
         }},
    };
    for (const Case& c : cases) {
        setVertices({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {20, 0, 0}});
        setFaces({{0, 1, 2}, {0, 2, 3}, {1, 4, 2}});
        model.clearPicks();
        model.collectedCount = 0;
        // Clears what the previous case left behind, so each case is judged on the indices it sets
        // itself.
        model.hotVertex = model.draggedVertex = model.selectedFace = -1;
        model.textureWindowFace = model.previousTextureWindowFace = -1;
        const int faceCount = model.mesh.faceCount;
        c.run(model);
        // -1 stands for none and is allowed here. The capture by reference reads the count left
        // after the case has run.
        const auto inVertices = [&](int v) { return v >= -1 && v < model.mesh.vertexCount; };
        const auto inFaces = [&](int f) { return f >= -1 && f < model.mesh.faceCount; };
        EXPECT_TRUE(inVertices(model.hotVertex)) << c.name;
        EXPECT_TRUE(inVertices(model.draggedVertex)) << c.name;
        EXPECT_TRUE(inFaces(model.selectedFace)) << c.name;
        EXPECT_TRUE(inFaces(model.textureWindowFace)) << c.name;
        EXPECT_TRUE(inFaces(model.previousTextureWindowFace)) << c.name;
        for (int i = 0; i < model.collectedCount; ++i)
            EXPECT_TRUE(model.isVertex(model.collectedVertices[i])) << c.name;
        // Unlike the single indices above, an entry in a list has no none value: it must name a
        // real vertex or be removed.
        for (int v : selection()) EXPECT_TRUE(model.isVertex(v)) << c.name;
        for (int i = 0; i < g_faceVertexCount; ++i)
            EXPECT_TRUE(model.isVertex(g_faceVertexList[i])) << c.name;
        for (const std::vector<int>& face : faces())
            for (int v : face) EXPECT_TRUE(model.isVertex(v)) << c.name;
        EXPECT_LE(model.mesh.faceCount, faceCount + 2) << c.name;
        // Drawing what is left reads every index.
        CmodelDrawing(model).drawVertices(2, mouse);
        // The drawing calls are made even when the index passed is -1, so they have to accept none
        // as well as a valid face.
        CmodelDrawing(model).drawPicked();
        CmodelDrawing(model).drawCollected();
        CmodelDrawing(model).drawSelectedFace(model.selectedFace);
        CmodelDrawing(model).drawTextureFaceOutline(model.textureWindowFace);
        CmodelDrawing(model).drawCursor(1, 1, 0, 0, mouse);
    }
    // The face a deleted face's follower was stays the same face.
    setFaces({{0, 1, 2}, {0, 2, 3}, {1, 4, 2}});
    model.selectedFace = 2;
    // The selected face comes after the deleted one, so its index drops from 2 to 1. Comparing its
    // corners shows that it is the same face and not merely an index in range.
    model.deleteFace(1);
    EXPECT_EQ(model.selectedFace, 1);
    EXPECT_EQ(faces()[model.selectedFace], (std::vector<int>{1, 4, 2}));
}
