#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "character/Anim.h"
#include "character/MemberList.h"
#include "character/Model.h"
#include "character/SkelDef.h"
#include "platform/HeadlessUi.h"
#include "scene/SceneObject.h"
#include "tests/support/TestFiles.h"

namespace character_fixtures {

using testing_support::Bytes;
using testing_support::ByteWriter;

// Every test starts and ends with empty lists, in a folder of its own, with boxes recorded.
class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override { clearLists(); }
    void TearDown() override { clearLists(); }
    static void clearLists() {
        clearModels();
        clearSkelDefs();
        freeAllMembers();
        g_memberCounter = 0;
        clearAnims();
    }

    testing_support::TempFolder folder;
    platform::ScopedHeadlessUi ui;
};

struct Lookup : CobjectLookup {
    std::map<std::string, CsceneObject*, std::less<>> objects;
    CsceneObject* findObject(std::string_view name) const override {
        auto found = objects.find(name);
        return found == objects.end() ? nullptr : found->second;
    }
};

// A name field holding text, a zero, and bytes after it that must be kept as they stand.
inline std::string nameWithTail(const std::string& name, const std::string& tail) {
    return name + std::string(1, '\0') + tail;
}

inline ByteWriter& vector3(ByteWriter& w, float x, float y, float z) {
    return w.f32(x).f32(y).f32(z);
}

// The 50-byte face record: colour B, G, R, A, four u, v pairs, four indices, attributes, texture.
inline ByteWriter& face(ByteWriter& w, std::array<uint16_t, 4> index, uint16_t texture = 7) {
    w.u8(10).u8(20).u8(30).u8(64);
    for (int k = 0; k < 8; ++k) w.f32(float(k * 16));
    for (uint16_t i : index) w.u16(i);
    return w.u32(0x5).u16(texture);
}

inline ByteWriter& node(ByteWriter& w, const std::string& name, const std::string& parent,
                        const std::string& slot1 = "") {
    w.u16(1).text(name, 64).text(parent, 64).text(slot1, 64);
    return w.zeros(64 * 7);
}

// Two models: "arm" with a root and a child (and a name field with bytes after its zero), then
// "leg" without nodes.
inline Bytes modelFile() {
    ByteWriter w;
    w.u16(1).i32(2);
    w.u16(1).i32(2).text(nameWithTail("arm", "old"), 64);
    node(w, "shoulder", "", "grip");
    node(w, "elbow", "shoulder");
    w.u16(1).i32(0).text("leg", 64);
    return w.bytes;
}

inline ByteWriter& skelDef(ByteWriter& w, const std::string& name, const std::string& model,
                           const std::string& member0) {
    w.u16(1).text(name, 64).text(model, 64).text(member0, 64);
    return w.zeros(64 * 63);
}

inline Bytes skelDefFile() {
    ByteWriter w;
    w.u16(1).i32(2);
    skelDef(w, "walker", "arm", "upper");
    skelDef(w, "runner", "leg", "");
    return w.bytes;
}

// The start of a member record up to the two counts.
inline ByteWriter& memberHead(ByteWriter& w, uint16_t version, const std::string& name,
                              const std::string& source, int32_t vertices, int32_t faces) {
    w.u16(version).text(name, 48).text(source, 48);
    vector3(w, 1, 2, 3);
    for (int s = 0; s < 8; ++s) vector3(w, float(s), 0.5f, -float(s));
    return w.i32(vertices).i32(faces);
}

// A version 2 member: three vertices, a triangle, a boundary face with an outside corner.
inline ByteWriter& memberV2(ByteWriter& w, const std::string& name) {
    memberHead(w, 2, name, "body", 3, 1);
    vector3(w, 0, 0, 0);
    vector3(w, 1, 0, 0);
    vector3(w, 0, 1, 0);
    face(w, {0, 1, 2, kNoCorner});
    w.i32(4).i32(5).i32(6);
    w.i32(1);
    face(w, {0, 1, kOutsideCorner, kNoCorner});
    w.u16(2).u16(4).u16(5).u16(9).u16(0);
    vector3(w, 7, 8, 9);
    return vector3(w, -1, -2, -3);
}

// A version 1 member: one vertex, no face, ending after its index list.
inline ByteWriter& memberV1(ByteWriter& w, const std::string& name) {
    memberHead(w, 1, name, "body", 1, 0);
    vector3(w, 4, 4, 4);
    return w.i32(12);
}

inline Bytes memberFile() {
    ByteWriter w;
    w.u16(1).i32(2);
    memberV2(w, "hand");
    memberV1(w, "foot");
    return w.bytes;
}

}  // namespace character_fixtures
