#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "character/Anim.h"
#include "character/SkelInstance.h"
#include "scene/SceneModel.h"
#include "tests/character/CharacterFixtures.h"

// Characters built in the tests from scene models, members, a model and a skeleton definition,
// as the character pages would make them.
namespace skel_fixtures {

using namespace character_fixtures;

inline void setMesh(Cmesh& mesh, const std::vector<Cvector3>& vertices,
                    const std::vector<Cface>& faces) {
    mesh.clear();
    mesh.allocate(int32_t(vertices.size()), int32_t(faces.size()));
    for (const Cvector3& p : vertices) {
        Cvertex& v = mesh.vertices[size_t(mesh.vertexCount++)];
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
    }
    for (const Cface& face : faces) mesh.faces[size_t(mesh.faceCount++)] = face;
}

struct MemberSpec {
    const char* name;
    std::vector<int32_t> indices;
    Cvector3 pivot;
    Cvector3 point2;
    std::vector<Cvector3> slots;  // slot 1 first
};

inline Cmember& addMember(CsceneModel& source, const MemberSpec& spec) {
    Cmember& member = appendMember(std::make_unique<Cmember>());
    member.name.set(spec.name);
    member.sourceName.set(source.nameView());
    member.sourceModel = &source;
    member.indices = spec.indices;
    member.pivot = spec.pivot;
    member.point2 = spec.point2;
    for (size_t s = 0; s < spec.slots.size() && s < size_t(kMemberSlotCount); ++s)
        member.slots[s] = spec.slots[s];
    member.build();
    return member;
}

// Nodes as (name, parent) pairs; an empty parent makes a root.
inline Cmodel& addModel(const char* name,
                        std::initializer_list<std::pair<const char*, const char*>> nodes) {
    Cmodel& model = createModel(name);
    for (const auto& [node, parent] : nodes) {
        CmodelNode& n = model.nodes.emplace_back();
        n.name.set(node);
        n.parent.set(parent);
    }
    return model;
}

inline CskelDef& addSkel(const char* name, const char* model,
                         std::initializer_list<const char*> members) {
    CskelDef& definition = createSkelDef(name, model);
    int i = 0;
    for (const char* member : members) definition.members[i++].set(member);
    return definition;
}

// Where a part's vertex is drawn: through the inverse of its world matrix plus the root.
inline Cvector3 drawnAt(const CskelInstance& character, const CskelPart& part, int vertex) {
    Cmatrix34 toWorld;
    part.world.inverse(toWorld);
    const Cvertex& v = part.vertices[size_t(vertex)];
    return toWorld.transform(Cvector3(v.x, v.y, v.z)) + character.rootPosition;
}

// Where a vertex of the character's vertex array is drawn, found through the part that owns it.
inline Cvector3 drawnAt(const CskelInstance& character, int index) {
    for (const CskelPart& part : character.parts)
        if (index >= part.firstVertex && index < part.firstVertex + part.vertexCount)
            return drawnAt(character, part, index - part.firstVertex);
    ADD_FAILURE() << "no part owns vertex " << index;
    return {};
}

inline void expectNear(const Cvector3& actual, const Cvector3& expected, float tolerance,
                       const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class SkelTest : public CharacterTest {
protected:
    void TearDown() override {
        character.clear();
        clearAnims();
        CharacterTest::TearDown();
    }

    CskelInstance character;
};

}  // namespace skel_fixtures
