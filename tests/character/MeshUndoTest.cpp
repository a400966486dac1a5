// The single undo of mesh editing, with the members that take their vertices from the mesh.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "character/MemberList.h"
#include "character/MemberUpkeep.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"
#include "tests/character/CharacterFixtures.h"

using namespace character_fixtures;
using testing_support::readFile;

namespace {

// A five-vertex mesh with a triangle and a quad, and a member that takes vertices 1, 3 and 4 from
// it, so deleting one vertex touches the mesh, the picks and the member's indices at once. The
// picks and the undo flag are globals, hence their reset both before and after a test.
class MeshUndo : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        members.install(g_scene);
        body.setName("body");
        body.position = Cvector3();
        body.mesh.vertexCount = 5;
        for (int v = 0; v < 5; ++v) body.setVertexPosition(v, {float(v * 10), 0, float(v % 2)});
        body.mesh.faces[0] = Cface::makeTriangle(kFaceTextured, Ccolour{1, 2, 3, 4}, 0, 1, 2);
        body.mesh.faces[1] = Cface::makeQuad(0, Ccolour(), 1, 2, 3, 4);
        body.mesh.faceCount = 2;
        Cmember& hand = appendMember(std::make_unique<Cmember>());
        hand.name.set("hand");
        hand.sourceModel = &body;
        hand.indices = {1, 3, 4};
        body.clearPicks();
        g_undoValid = 0;
    }
    void TearDown() override {
        body.clearPicks();
        g_undoValid = 0;
        members.remove();
        CharacterTest::TearDown();
    }

    // The mesh as the object file stores it, the selection and the member's indices.
    struct State {
        testing_support::Bytes mesh;
        std::vector<int32_t> picks, member;
        friend bool operator==(const State&, const State&) = default;
    };
    // Goes through a saved file, so two states are equal when their stored bytes, picks and
    // indices are. Each call overwrites state.o3d.
    State state() {
        EXPECT_EQ(body.mesh.saveO3d("state"), 1);
        return {readFile("state.o3d"),
                {g_vertexSelection, g_vertexSelection + g_vertexSelectionCount},
                g_members.at(0).indices};
    }

    CmemberUpkeep members;
    CsceneModel body;
};

TEST_F(MeshUndo, UndoGivesBackMeshPicksAndMembersAndASecondUndoRedoes) {
    body.pickVertex(3);
    body.pickVertex(1);
    const State before = state();
    body.saveUndo();
    // The member's {1, 3, 4} loses 1, and 3 and 4 move down to 2 and 3. Four vertices are left, so
    // the triangle's corner 4 below is the vertex added after this.
    body.deleteVertex(1, {});
    body.pickVertex(0);
    body.addVertex({7, 7, 7});
    body.addTriangle(0, 1, 4);
    const State edited = state();
    ASSERT_NE(edited, before);
    EXPECT_EQ(edited.member, (std::vector<int32_t>{2, 3}));

    // Undo swaps the saved state with the current one, so repeated calls alternate between the
    // two.
    body.undo();
    EXPECT_EQ(state(), before);
    body.undo();
    EXPECT_EQ(state(), edited);
    body.undo();
    EXPECT_EQ(state(), before);

    // Dropped, there is nothing to undo, and the member's saved list is gone.
    body.dropUndo();
    // An undo that still swapped would bring back the edited state here.
    body.undo();
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(g_members.at(0).savedIndices.empty());
}

}  // namespace
