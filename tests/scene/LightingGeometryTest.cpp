#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "scene/RadiositySolver.h"
#include "scene/WeldIndex.h"
#include "tests/scene/LightingFixtures.h"

using namespace lighting_test;

namespace {

// The visibility rule itself, patch by patch: the plane of a patch crosses the segment (from
// front to back only for a one-sided patch) at a point inside its edges.
bool cutsByRule(const CradiosityPatch& patch, const Cvector3& a, const Cvector3& b) {
    const float w = -vecDot(patch.normal, patch.centre);
    const float ha = vecDot(patch.normal, a) + w, hb = vecDot(patch.normal, b) + w;
    const bool frontToBack = ha >= 0 && hb <= 0, backToFront = ha <= 0 && hb >= 0;
    if (!(frontToBack || (!patch.oneSided && backToFront))) return false;
    const float wa = std::fabs(hb), wb = std::fabs(ha), sum = wa + wb;
    const Cvector3 p = a * wa + b * wb;
    return patch.contains(Cvector3(p.x / sum, p.y / sum, p.z / sum));
}

bool blockedByRule(const std::vector<CradiosityPatch>& patches, const Cvector3& a,
                   const Cvector3& b, int32_t excluded1, int32_t excluded2) {
    for (int32_t j = 0; j < int32_t(patches.size()); ++j)
        if (j != excluded1 && j != excluded2 && !patches[size_t(j)].inert() &&
            !patches[size_t(j)].seeThrough && cutsByRule(patches[size_t(j)], a, b))
            return true;
    return false;
}

struct Cloud {
    const char* what;
    int patches;
    float spread;             // patch centres within +-spread
    float smallest, largest;  // patch radii
    bool flat;                // every patch in the plane y = 0
};

// Random planar convex patches: corners on an ellipse at well-spread increasing angles, in a
// random plane. (Slivers, whose edges bound a point far off only within rounding, have their own
// test below.)
Cmesh randomPatches(const Cloud& cloud, std::mt19937& random) {
    std::uniform_real_distribution<float> unit(-1, 1), turn(0, 6.2831855f);
    std::uniform_real_distribution<float> radius(cloud.smallest, cloud.largest);
    std::uniform_int_distribution<int> kind(0, 99);
    Cmesh mesh;
    for (int i = 0; i < cloud.patches; ++i) {
        const Cvector3 centre(unit(random) * cloud.spread,
                              cloud.flat ? 0 : unit(random) * cloud.spread,
                              unit(random) * cloud.spread);
        Cvector3 normal =
            cloud.flat ? Cvector3(0, 1, 0) : Cvector3(unit(random), unit(random), unit(random));
        if (normal.normalize() == 0) normal.set(0, 1, 0);
        Cvector3 u, v;
        vecCross(u, normal, std::fabs(normal.x) < 0.9f ? Cvector3(1, 0, 0) : Cvector3(0, 1, 0));
        u.normalize();
        vecCross(v, normal, u);
        const float ra = radius(random), rb = ra * (0.3f + 0.7f * std::fabs(unit(random)));
        const int corners = kind(random) < 30 ? 3 : 4;
        const float start = turn(random), gap = 6.2831855f / float(corners);
        std::vector<float> angles;
        for (int k = 0; k < corners; ++k)
            angles.push_back(start + gap * (float(k) + 0.3f * unit(random)));
        if (kind(random) < 50) std::reverse(angles.begin(), angles.end());
        uint16_t index[4] = {kNoCorner, kNoCorner, kNoCorner, kNoCorner};
        for (int k = 0; k < corners; ++k)
            index[k] = addVertex(mesh, centre + u * (ra * std::cos(angles[size_t(k)])) +
                                           v * (rb * std::sin(angles[size_t(k)])));
        const int roll = kind(random);
        const uint32_t attributes = roll < 20   ? uint32_t(kFaceLightingBit)
                                    : roll < 30 ? uint32_t(kFaceTransparent)
                                    : roll < 35 ? uint32_t(kFaceTranslucent)
                                                : 0u;
        Cface face = corners == 3 ? Cface::makeTriangle(attributes, makeColour(191, 191, 191),
                                                        index[0], index[1], index[2])
                                  : Cface::makeQuad(attributes, makeColour(191, 191, 191), index[0],
                                                    index[1], index[2], index[3]);
        addFace(mesh, face);
    }
    return mesh;
}

}  // namespace

// The grid walk finds exactly what a test of every patch finds, on random scenes of large and
// small patches and on a flat one, for random segments and for segments from sample points.
TEST(LightingVisibility, GridAnswersAsEveryPatchWould) {
    const Cloud clouds[] = {
        {"large patches", 300, 2000, 100, 800, false},
        {"small patches", 3000, 2000, 10, 100, false},
        {"flat floor", 400, 3000, 50, 300, true},
    };
    std::mt19937 random(17);
    for (const Cloud& cloud : clouds) {
        const Cmesh mesh = randomPatches(cloud, random);
        CradiositySolver solver(2);
        solver.setup(mesh.faces.data(), mesh.faceCount, mesh.vertices.data(), mesh.vertexCount,
                     nullptr, 0, {0.1f, 0.1f, 0.1f}, 0.0078125f);
        ASSERT_GT(solver.grid.cellCount(), 1) << cloud.what;
        // The solver builds its grid on its threads; built on one, it lists the same planes in
        // the same order in every cell.
        CvoxelGrid alone;
        alone.build(solver.patches.data(), solver.patchCount, {1, 1, 1}, {0, 0, 0});
        ASSERT_EQ(alone.cellCount(), solver.grid.cellCount());
        for (int64_t c = 0; c < alone.cellCount(); ++c) {
            const CplaneList one = alone.cell(c), shared = solver.grid.cell(c);
            ASSERT_EQ(one.count, shared.count) << cloud.what << ", cell " << c;
            ASSERT_EQ(
                std::memcmp(one.planes, shared.planes, sizeof(CblockerPlane) * size_t(one.count)),
                0)
                << cloud.what << ", cell " << c;
        }
        std::uniform_real_distribution<float> coordinate(-1.3f * cloud.spread, 1.3f * cloud.spread);
        std::uniform_int_distribution<int> pick(0, cloud.patches - 1), corner(0, 4);
        int blocked = 0, tests = 0;
        for (int s = 0; s < 6000; ++s) {
            Cvector3 a(coordinate(random), coordinate(random), coordinate(random));
            Cvector3 b(coordinate(random), coordinate(random), coordinate(random));
            int32_t ex1 = -1, ex2 = -1;
            if (s % 2) {
                // From a sample point of one patch towards a sample of another, both excluded,
                // as the form factors ask.
                ex1 = pick(random);
                ex2 = pick(random);
                const CradiosityPatch& p = solver.patches[size_t(ex1)];
                const CradiosityPatch& q = solver.patches[size_t(ex2)];
                const int k = corner(random), l = corner(random);
                a = k < p.cornerCount ? p.cornerSample(k) : p.centre;
                b = l < q.cornerCount ? q.cornerSample(l) : q.centre;
            }
            const bool expected = blockedByRule(solver.patches, a, b, ex1, ex2);
            ASSERT_EQ(solver.grid.isBlocked(a, b, ex1, ex2), expected)
                << cloud.what << ", segment " << s;
            EXPECT_EQ(solver.grid.isBlockedBruteForce(a, b, ex1, ex2), expected);
            blocked += expected;
            ++tests;
        }
        // Both answers are common enough to mean something.
        EXPECT_GT(blocked, tests / 20) << cloud.what;
        EXPECT_LT(blocked, tests - tests / 20) << cloud.what;
    }
}

// A twisted quad: two of its edges pass through its centre and bound nothing, so its edges
// accept a crossing anywhere along a strip. The crossing must also lie in the patch's box, so that
// what hides a segment never depends on the walk.
TEST(LightingVisibility, TwistedQuadHidesOnlyWhereItIs) {
    Cmesh mesh;
    const Cvector3 corners[4] = {{0, 0, 0}, {100, 0, 100}, {100, 0, 0}, {0, 0, 100}};
    addQuad(mesh, corners);
    addFloor(mesh, 6000, -100);  // a wide grid around it
    CradiositySolver solver(1);
    solver.setup(mesh.faces.data(), mesh.faceCount, mesh.vertices.data(), mesh.vertexCount, nullptr,
                 0, {0.1f, 0.1f, 0.1f}, 0.0078125f);
    const Cvector3 above(50, 50, 5000), below(50, -50, 5000);
    ASSERT_TRUE(cutsByRule(solver.patches[0], above, below));  // the edges alone accept it
    EXPECT_FALSE(solver.grid.isBlocked(above, below, -1, -1));
    EXPECT_FALSE(solver.grid.isBlockedBruteForce(above, below, -1, -1));
    // Through the quad itself, it hides.
    EXPECT_TRUE(solver.grid.isBlocked({50, 50, 30}, {50, -50, 30}, -1, -1));
}

TEST(LightingVisibility, OneSidedAndSeeThroughRules) {
    // One quad in the plane y = 0 facing up; segments through its middle.
    Cmesh mesh;
    addFloor(mesh, 100, 0);
    struct Case {
        uint32_t attributes;
        bool downwards, upwards;  // blocked from above to below, from below to above
    };
    const Case cases[] = {
        {0, true, true},
        {kFaceLightingBit, true, false},
        {kFaceTransparent, false, false},
        {kFaceTranslucent, false, false},
    };
    for (const Case& c : cases) {
        mesh.faces[0].attributes = c.attributes;
        CradiositySolver solver(1);
        const ClightRecord lamp{{0, 500, 0}, {128, 128, 128}};
        solver.setup(mesh.faces.data(), 1, mesh.vertices.data(), 4, &lamp, 1, {}, 0.0078125f);
        const Cvector3 above(10, 300, 20), below(-10, -300, 5);
        EXPECT_EQ(solver.grid.isBlocked(above, below, -1, -1), c.downwards) << c.attributes;
        EXPECT_EQ(solver.grid.isBlocked(below, above, -1, -1), c.upwards) << c.attributes;
        EXPECT_FALSE(solver.grid.isBlocked(above, below, 0, -1));  // excluded
        // Beside the quad, nothing.
        EXPECT_FALSE(solver.grid.isBlocked({500, 300, 0}, {500, -300, 0}, -1, -1));
    }
}

// Merging through the weld index gives exactly the mesh that the search from vertex 0 gives,
// on clouds whose points lie about one unit apart.
TEST(LightingMerge, WeldIndexEqualsTheLinearSearch) {
    std::mt19937 random(3);
    for (float jitter : {0.0f, 0.02f, 0.3f}) {
        std::uniform_int_distribution<int> cell(-9, 9);
        std::uniform_real_distribution<float> shake(-jitter, jitter);
        Cmesh model;
        for (int i = 0; i < 600; ++i) {
            uint16_t corner[4];
            for (uint16_t& c : corner)
                c = addVertex(model, {float(cell(random)) + shake(random),
                                      float(cell(random)) * 0.999f + shake(random),
                                      float(cell(random)) * 1.001f + shake(random)});
            addFace(model, i % 3 ? Cface::makeQuad(0, makeColour(9, 9, 9), corner[0], corner[1],
                                                   corner[2], corner[3])
                                 : Cface::makeTriangle(0, makeColour(9, 9, 9), corner[0], corner[1],
                                                       corner[2]));
        }
        struct Placement {
            Cvector3 position, angles;
        };
        const Placement placements[] = {
            {{0, 0, 0}, {0, 0, 0}},
            {{0.5f, 0.5f, 0.5f}, {0, 0, 0}},
            {{3, -2, 1}, {0.3f, 1.2f, -0.7f}},
            {{1e6f, 0, -1e6f}, {0, 3.1415927f, 0}},
            // Past the farthest cell, where every point shares the boundary cell.
            {{3e9f, -5e9f, 0}, {0, 0, 0}},
        };
        Cmesh linear, indexed;
        CweldIndex index;
        for (const Placement& p : placements) {
            linear.appendTransformed(model, p.position, p.angles, true);
            appendWelded(indexed, index, model, p.position, p.angles, 60000);
        }
        ASSERT_EQ(indexed.vertexCount, linear.vertexCount) << jitter;
        ASSERT_EQ(index.count(), linear.vertexCount);
        ASSERT_EQ(indexed.faceCount, linear.faceCount);
        EXPECT_LT(linear.vertexCount, 4 * 600 * 4);  // some corners did weld
        for (int32_t v = 0; v < linear.vertexCount; ++v) {
            EXPECT_EQ(indexed.vertices[size_t(v)].x, linear.vertices[size_t(v)].x);
            EXPECT_EQ(indexed.vertices[size_t(v)].y, linear.vertices[size_t(v)].y);
            EXPECT_EQ(indexed.vertices[size_t(v)].z, linear.vertices[size_t(v)].z);
        }
        for (int32_t f = 0; f < linear.faceCount; ++f)
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(indexed.faces[size_t(f)].index[k], linear.faces[size_t(f)].index[k])
                    << jitter << " face " << f;
    }
}
