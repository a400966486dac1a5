#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene/BlockCell.h"
#include "scene/BlockName.h"
#include "scene/SceneModel.h"

// Block shapes worked out by hand from the face tables: each expected face is given by its
// corners' positions, its colour and its facing.

namespace {

struct P {
    float x, y, z;
};

// The block's vertex grid: index 4r + q at (x_q, 256, z_r) and 16 + 4r + q one level down at
// -256; 32 + i is i raised back to 256 when a thick ceiling lowers 0..15 to 192.
P gridPoint(int index, bool thickCeiling = false) {
    static const float x[4] = {-256, -64, 64, 256}, z[4] = {256, 64, -64, -256};
    int i = index % 16;
    float y = index >= 32 ? 256 : index >= 16 ? -256 : thickCeiling ? 192 : 256;
    return {x[i % 4], y, z[i / 4]};
}

struct ExpectedFace {
    int corner[4];  // grid indices
    Ccolour colour;
};

std::unique_ptr<CsceneModel> build(const CblockNeighbourhood& around) {
    auto model = std::make_unique<CsceneModel>();
    std::string name = makeBlockName(around.at(0, 0, 0), around);
    EXPECT_TRUE(model->buildAutoBlock(name));
    EXPECT_EQ(model->nameView(), name);
    return model;
}

void expectFaces(const CsceneModel& model, const std::vector<ExpectedFace>& expected,
                 bool thickCeiling = false) {
    const Cmesh& mesh = model.mesh;
    ASSERT_EQ(mesh.faceCount, int(expected.size()));
    std::vector<bool> used(size_t(mesh.vertexCount), false);
    for (int f = 0; f < mesh.faceCount; ++f) {
        SCOPED_TRACE(f);
        const Cface& face = mesh.faces[f];
        EXPECT_EQ(face.cornerCount, 4);
        EXPECT_EQ(face.attributes, 0u);
        EXPECT_EQ(face.colour, expected[f].colour);
        for (int k = 0; k < 4; ++k) {
            ASSERT_LT(face.index[k], mesh.vertexCount);
            used[face.index[k]] = true;
            const Cvertex& v = mesh.vertices[face.index[k]];
            P p = gridPoint(expected[f].corner[k], thickCeiling);
            EXPECT_EQ(Cvector3(v.x, v.y, v.z), Cvector3(p.x, p.y, p.z)) << "corner " << k;
        }
    }
    // Only the vertices the faces use are kept.
    for (bool u : used) EXPECT_TRUE(u);
}

// Colours by facing (bytes b, g, r, a): the 5-6-5 level words 0x421F (wall tops), 0x001F (floor
// and ceiling tops), 0x001B, 0x0017, 0x0013, 0x000F and 0x000B widened.
constexpr Ccolour kWallTop{248, 64, 64, 64}, kFlatTop{248, 0, 0, 64}, kNorth{216, 0, 0, 64},
    kEast{184, 0, 0, 64}, kSouth{152, 0, 0, 64}, kWest{120, 0, 0, 64}, kDown{88, 0, 0, 64};

}  // namespace

TEST(BlockShapes, LoneWallIsAPillarWithBothCaps) {
    CblockNeighbourhood around;
    around.at(0, 0, 0) = CblockCell::WALL;
    auto model = build(around);
    expectFaces(*model, {{{6, 5, 21, 22}, kNorth},
                         {{6, 22, 26, 10}, kEast},
                         {{10, 26, 25, 9}, kSouth},
                         {{9, 25, 21, 5}, kWest},
                         {{5, 6, 10, 9}, kWallTop},
                         {{25, 26, 22, 21}, kDown}});
    // Used vertices keep their order: 5, 6, 9, 10, 21, 22, 25, 26.
    ASSERT_EQ(model->mesh.vertexCount, 8);
    const Cvertex& v = model->mesh.vertices[3];
    EXPECT_EQ(Cvector3(v.x, v.y, v.z), Cvector3(64, 256, -64));
    EXPECT_EQ(model->mesh.faces[0].index[0], 1);
    EXPECT_EQ(model->mesh.vertices[0].colour, Cvertex().colour);
}

TEST(BlockShapes, TwoAdjacentWallsJoinIntoOneBarWithMirroredNames) {
    CblockNeighbourhood west, east;
    west.at(0, 0, 0) = west.at(1, 0, 0) = CblockCell::WALL;
    east.at(0, 0, 0) = east.at(-1, 0, 0) = CblockCell::WALL;
    EXPECT_NE(makeBlockName(CblockCell::WALL, west), makeBlockName(CblockCell::WALL, east));

    // The west cell reaches to x = 256 and has no east face; the east one from x = -256.
    expectFaces(*build(west), {{{9, 25, 21, 5}, kWest},
                               {{11, 27, 25, 9}, kSouth},
                               {{7, 5, 21, 23}, kNorth},
                               {{5, 7, 11, 9}, kWallTop},
                               {{25, 27, 23, 21}, kDown}});
    expectFaces(*build(east), {{{6, 22, 26, 10}, kEast},
                               {{10, 26, 24, 8}, kSouth},
                               {{6, 4, 20, 22}, kNorth},
                               {{4, 6, 10, 8}, kWallTop},
                               {{24, 26, 22, 20}, kDown}});
}

TEST(BlockShapes, FloorCentreOfAFullLayerIsOneQuad) {
    CblockNeighbourhood around;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz) around.at(dx, 0, dz) = CblockCell::FLOOR;
    expectFaces(*build(around), {{{16, 19, 31, 28}, kFlatTop}});
}

TEST(BlockShapes, CeilingInsideAFullLayerFacesDownAtTheTop) {
    CblockNeighbourhood around;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz) around.at(dx, 0, dz) = CblockCell::CEILING;
    expectFaces(*build(around), {{{12, 15, 3, 0}, kDown}});
}

TEST(BlockShapes, LoneFloorOrCeilingHasNoFaces) {
    for (int32_t flags : {0x2, 0x4, 0x6}) {
        CblockNeighbourhood around;
        around.at(0, 0, 0) = flags;
        auto model = build(around);
        EXPECT_EQ(model->mesh.faceCount, 0);
        EXPECT_EQ(model->mesh.vertexCount, 0);
    }
}

TEST(BlockShapes, FloorCornerBetweenTwoWalls) {
    // Walls north and west, a floor north-west: the NW corner, the N and W edges and the centre.
    CblockNeighbourhood around;
    around.at(0, 0, 0) = CblockCell::FLOOR;
    around.at(0, 0, 1) = around.at(-1, 0, 0) = CblockCell::WALL;
    around.at(-1, 0, 1) = CblockCell::FLOOR;
    // Rows 0, 4, 7, 8 merge into row 20.
    expectFaces(*build(around), {{{16, 18, 26, 24}, kFlatTop}});
}

TEST(BlockShapes, CeilingUnderAFloorIsASlabWithItsOpenSideClosed) {
    // Floors above the cell and above its north and middle rows: the slab covers z from -64 up,
    // 64 thick, and its southern edge gets a side face.
    CblockNeighbourhood around;
    around.at(0, 0, 0) = CblockCell::CEILING;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = 0; dz <= 1; ++dz) around.at(dx, 1, dz) = CblockCell::FLOOR;
    expectFaces(*build(around), {{{8, 11, 3, 0}, kDown}, {{43, 11, 8, 40}, kSouth}},
                /*thickCeiling=*/true);

    // Without the floor above it is a thin ceiling again, with no piece here.
    around.at(0, 1, 0) = 0;
    EXPECT_EQ(build(around)->mesh.faceCount, 0);
}

TEST(BlockShapes, EmptyAndMalformedNamesBuildNothing) {
    CsceneModel model;
    model.setName("keep");
    for (const char* name : {"!NULL", "!B", "crate", ""}) EXPECT_FALSE(model.buildAutoBlock(name));
    EXPECT_EQ(model.nameView(), "keep");
    EXPECT_EQ(model.mesh.faceCount, 0);
}
