/*
 * Tests how members are built from a source mesh and how they follow changes to it. A member holds
 * a list of vertex numbers of its source; building turns that list into vertex copies relative to
 * the pivot and sorts the mesh's faces into inner and boundary ones. The other tests delete a
 * vertex, swap undo lists or free the source object, and use a second mesh to show that its
 * members are left alone.
 */
#include <memory>
#include <vector>

#include "scene/Scene.h"
#include "scene/SceneModel.h"
#include "tests/character/CharacterFixtures.h"

using namespace character_fixtures;

namespace {

// Each comparison adds 0 or 1, so redraws of other views and refreshes of other page groups are
// not counted.
struct RecordingHooks : CsceneHost {
    int skelRedraws = 0;
    int memberRefreshes = 0;
    void markForRedraw(ViewWindow view) override { skelRedraws += view == ViewWindow::skel; }
    void refreshPages(PageGroup group) override { memberRefreshes += group == PageGroup::members; }
};

void setVertex(Cmesh& mesh, int32_t i, float x, float y, float z) {
    mesh.vertices[i].x = x;
    mesh.vertices[i].y = y;
    mesh.vertices[i].z = z;
}

// Does not build the member, so its vertex copies stay empty until a call under test builds it.
// The source is kept as a plain pointer and must outlive its use.
Cmember& addMember(const char* name, CsceneModel& source, std::vector<int32_t> indices) {
    Cmember& member = appendMember(std::make_unique<Cmember>());
    member.name.set(name);
    member.sourceName.set(source.nameView());
    member.sourceModel = &source;
    member.indices = std::move(indices);
    return member;
}

class MemberBuild : public CharacterTest {
protected:
    MemberBuild() {
        body.setName("body");
        other.setName("other");
        // Ten vertices make the indices 0 to 9 valid in both meshes; the tests below rely on that
        // without setting any positions.
        body.mesh.vertexCount = 10;
        other.mesh.vertexCount = 10;
    }
    CsceneModel body;
    CsceneModel other;
};

TEST_F(MemberBuild, CopiesVerticesRelativeToThePivotAndSortsFacesByTheirCorners) {
    Cmesh& mesh = body.mesh;
    mesh.vertexCount = 5;
    setVertex(mesh, 0, 12, 5, 0);
    setVertex(mesh, 1, 14, 5, 0);
    setVertex(mesh, 2, 12, 7, 0);
    setVertex(mesh, 3, 20, 0, 0);
    setVertex(mesh, 4, 30, 0, 0);
    mesh.vertices[0].colour = Ccolour{1, 2, 3, 4};
    mesh.vertices[0].tag1 = 9;
    mesh.faces[0] = Cface::makeTriangle(kFaceTextured, Ccolour(), 0, 1, 2);
    mesh.faces[1] = Cface::makeTriangle(0, Ccolour(), 1, 2, 3);
    mesh.faces[2] = Cface::makeSegment(0, Ccolour(), 3, 4);
    mesh.faces[0].flags = kFaceFlagCollide;
    mesh.faceCount = 3;

    // Picked in the order 2, 0, 1, with an index past the mesh.
    Cmember& member = addMember("hand", body, {2, 0, 1, 99});
    member.pivot = Cvector3(10, 0, 0);
    member.build();

    // Copy k belongs to indices[k]. Copy 0 is vertex 2, (12, 7, 0) less (10, 0, 0), which gives
    // (2, 7, 0). Index 99 still gets a copy so that positions in the two lists keep matching; it
    // holds default values, and the pivot is not subtracted, or x would be -10.
    ASSERT_EQ(member.vertexCopies.size(), 4u);
    EXPECT_EQ(member.vertexCopies[1].x, 2);  // (12, 5, 0) less the pivot
    EXPECT_EQ(member.vertexCopies[1].y, 5);
    EXPECT_EQ(member.vertexCopies[1].colour.g, 2);
    EXPECT_EQ(member.vertexCopies[1].tag1, 9);
    EXPECT_EQ(member.vertexCopies[0].y, 7);
    EXPECT_EQ(member.vertexCopies[3].x, 0);
    EXPECT_EQ(member.vertexCopies[3].colour.r, 0x80);

    // All three corners in: renumbered to the copies, the rest of the face kept.
    ASSERT_EQ(member.innerFaces.size(), 1u);
    // Vertices 0, 1 and 2 stand at places 1, 2 and 0 of the index list, which gives the corners 1,
    // 2, 0.
    const Cface& inner = member.innerFaces[0];
    EXPECT_EQ((std::vector<uint16_t>(inner.index, inner.index + 4)),
              (std::vector<uint16_t>{1, 2, 0, kNoCorner}));
    EXPECT_EQ(inner.attributes, kFaceTextured);
    EXPECT_EQ(inner.flags, kFaceFlagCollide);

    // Two corners in and one out; the segment with no corner in is copied nowhere.
    ASSERT_EQ(member.boundaryFaces.size(), 1u);
    const Cface& boundary = member.boundaryFaces[0];
    EXPECT_EQ((std::vector<uint16_t>(boundary.index, boundary.index + 4)),
              (std::vector<uint16_t>{2, 0, kOutsideCorner, kNoCorner}));
    // The record keeps the face and corner numbers of the source mesh, because the renumbered face
    // has lost which vertex its outside corner was.
    const CboundaryRecord& record = member.boundaryRecords[0];
    EXPECT_EQ(record.sourceFace, 1);
    EXPECT_EQ((std::vector<uint16_t>(record.sourceCorners, record.sourceCorners + 3)),
              (std::vector<uint16_t>{1, 2, 3}));

    // With nothing to build from, nothing of the last build stays.
    member.indices.clear();
    member.build();
    EXPECT_TRUE(member.vertexCopies.empty());
    EXPECT_TRUE(member.innerFaces.empty());
    EXPECT_TRUE(member.boundaryFaces.empty());
    EXPECT_TRUE(member.boundaryRecords.empty());
}

TEST_F(MemberBuild, DeletingAVertexRenumbersEveryMemberOfThatMeshOnly) {
    RecordingHooks hooks;
    g_scene.setHost(&hooks);
    Cmember& arm = addMember("arm", body, {3, 5, 7, 5, 9});
    Cmember& dot = addMember("dot", body, {5});
    Cmember& low = addMember("low", body, {1, 2});
    Cmember& elsewhere = addMember("elsewhere", other, {5, 6});

    // Both entries of 5 leave arm, 7 and 9 move down to 6 and 8, and 3 stays. The three vertex
    // copies show that the call also rebuilt arm. dot loses its last index and its storage with
    // it. Although several members use the mesh, the view is redrawn and the pages refreshed once
    // for the whole call.
    membersOnVertexDeleted(body, 5);
    // hooks is a local object, so the scene must let go of it before the test returns.
    g_scene.setHost(nullptr);

    EXPECT_EQ(arm.indices, (std::vector<int32_t>{3, 6, 8}));
    EXPECT_EQ(arm.vertexCopies.size(), 3u);
    EXPECT_TRUE(dot.indices.empty());
    EXPECT_EQ(dot.indices.capacity(), 0u);
    EXPECT_EQ(low.indices, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(elsewhere.indices, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(hooks.skelRedraws, 1);
    EXPECT_EQ(hooks.memberRefreshes, 1);
}

TEST_F(MemberBuild, TheUndoCopySavesSwapsAndDropsTheIndexListsOfThatMeshOnly) {
    Cmember& arm = addMember("arm", body, {3, 5, 7});
    Cmember& elsewhere = addMember("elsewhere", other, {1});
    Cmember& empty = addMember("empty", body, {});
    membersSaveUndo(body);
    EXPECT_EQ(arm.savedIndices, arm.indices);
    EXPECT_TRUE(elsewhere.savedIndices.empty());
    EXPECT_TRUE(empty.savedIndices.empty());

    // Removing 3 turns 5 and 7 into 4 and 6, while the saved list keeps the old numbers. Each swap
    // exchanges the two lists, so a second swap brings 4 and 6 back.
    membersOnVertexDeleted(body, 3);
    EXPECT_EQ(arm.indices, (std::vector<int32_t>{4, 6}));
    EXPECT_EQ(arm.savedIndices, (std::vector<int32_t>{3, 5, 7}));

    // Undo, then redo.
    membersSwapUndo(body);
    EXPECT_EQ(arm.indices, (std::vector<int32_t>{3, 5, 7}));
    EXPECT_EQ(arm.vertexCopies.size(), 3u);
    membersSwapUndo(body);
    EXPECT_EQ(arm.indices, (std::vector<int32_t>{4, 6}));

    membersDropUndo(body);
    EXPECT_TRUE(arm.savedIndices.empty());
    EXPECT_EQ(arm.indices, (std::vector<int32_t>{4, 6}));
}

TEST_F(MemberBuild, AFreedSourceObjectLeavesItsMembersWithoutSource) {
    Cmember& arm = addMember("arm", body, {1});
    Cmember& elsewhere = addMember("elsewhere", other, {1});
    membersOnObjectDeleted(body);
    EXPECT_EQ(arm.sourceModel, nullptr);
    EXPECT_EQ(arm.indices, (std::vector<int32_t>{1}));
    EXPECT_EQ(elsewhere.sourceModel, &other);

    // arm keeps its index list but has no mesh to copy from, so a rebuild leaves it without vertex
    // copies.
    rebuildAllMembers();
    EXPECT_TRUE(arm.vertexCopies.empty());
    EXPECT_EQ(elsewhere.vertexCopies.size(), 1u);
    EXPECT_EQ(findMember("elsewhere"), &elsewhere);
    EXPECT_TRUE(deleteMember(&arm));
    EXPECT_EQ(g_members.count(), 1);
}

}  // namespace
