/*
 * Cuts triangles and quads at the near plane and compares what comes out with a table written as
 * text. Corners of one fixed square are put in front of the plane or behind it, the clip functions
 * send the resulting pieces to a RecordingRenderer, and the recorded vertices are turned back into
 * corner and edge names. A second test looks at the numbers inside one crossing point: depth,
 * screen position, texture coordinates, colour, fog and owner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/NearPlaneClip.h"
#include "tests/engine/RecordingRenderer.h"

using namespace testing_support;

namespace {

// Near plane 100; corners in front lie at depth 150, behind ones at 50, so every crossing point
// is the middle of its edge. The corners are the square A (0, 0), B (400, 0), C (400, 400),
// D (0, 400) in focal-scaled view x and y.
constexpr CnearPlane kPlane{100.0f, 320.0f, 240.0f};
// The index of a letter here is also its row in kCornerXY, and both tables must keep the same
// order.
const char kNames[] = "ABCD";
constexpr float kCornerXY[4][2] = {{0, 0}, {400, 0}, {400, 400}, {0, 400}};

// The behind flag is set together with the depth, because no transform runs here to derive it. The
// screen position stays zero from the value initialisation.
CrenderVertex corner(int k, bool behind) {
    CrenderVertex v{};
    v.x = kCornerXY[k][0];
    v.y = kCornerXY[k][1];
    v.z = behind ? 50.0f : 150.0f;
    v.reciprocalDepth = 1.0f / v.z;
    v.behind = behind;
    return v;
}

// "B" for a corner, "DA" for the crossing on the edge from front corner D to behind corner A.
std::string nameOf(const CrenderVertex& v, const std::string& behindSet) {
    for (int k = 0; k < 4; ++k)
        if (v.z != 100.0f && v.x == kCornerXY[k][0] && v.y == kCornerXY[k][1])
            return std::string(1, kNames[k]);
    // The midpoint alone does not give a direction, so the first letter must be a front corner and
    // the second a behind one. With A behind, the point (200, 0) is the middle of A and B and is
    // named "BA", never "AB".
    for (int f = 0; f < 4; ++f)
        for (int x = 0; x < 4; ++x)
            if (behindSet.find(kNames[x]) != std::string::npos &&
                behindSet.find(kNames[f]) == std::string::npos &&
                v.x == (kCornerXY[f][0] + kCornerXY[x][0]) / 2 &&
                v.y == (kCornerXY[f][1] + kCornerXY[x][1]) / 2)
                return std::string{kNames[f], kNames[x]};
    // No expected text contains a question mark, so a vertex at an unexpected place fails the
    // comparison.
    return "?";
}

std::string drawn(const RecordingRenderer& renderer, const std::string& behindSet) {
    std::string out;
    for (const RenderCall& call : renderer.calls) {
        if (!out.empty()) out += "; ";
        out += call.kind == RenderCall::quad ? "quad" : "tri";
        for (const CrenderVertex& v : call.vertices) out += " " + nameOf(v, behindSet);
    }
    return out;
}

}  // namespace

TEST(NearPlaneClip, CornersBehindAreReplacedByEdgeCrossingsInCornerOrder) {
    struct Case {
        int corners;
        std::string behind;
        std::string drawn;
    };
    // With A of a quad behind, three corners and two crossings remain. These five points need a
    // quad B C D DA and a triangle B DA BA, which share the edge from B to DA. Two opposite
    // corners behind draw nothing, although two corners are still in front.
    const Case cases[] = {
        {3, "", "tri A B C"},
        {3, "A", "quad B C CA BA"},
        {3, "B", "quad C A AB CB"},
        {3, "AB", "tri C CA CB"},
        {3, "BC", "tri A AB AC"},
        {3, "ABC", ""},
        {4, "", "quad A B C D"},
        {4, "A", "quad B C D DA; tri B DA BA"},
        {4, "C", "quad D A B BC; tri D BC DC"},
        {4, "AB", "quad C D DA CB"},
        {4, "DA", "quad B C CD BA"},
        {4, "AC", ""},
        {4, "BD", ""},
        {4, "ABC", "tri D DA DC"},
        {4, "BCD", "tri A AB AD"},
        {4, "ABCD", ""},
    };
    for (const Case& c : cases) {
        RecordingRenderer renderer;
        CrenderVertex v[4];
        for (int k = 0; k < 4; ++k) v[k] = corner(k, c.behind.find(kNames[k]) != std::string::npos);
        if (c.corners == 3)
            clipTriangleNear(renderer, kPlane, 0x5, v[0], v[1], v[2], makeColour(1, 2, 3), 7);
        else
            clipQuadNear(renderer, kPlane, 0x5, v[0], v[1], v[2], v[3], makeColour(1, 2, 3), 7);
        EXPECT_EQ(drawn(renderer, c.behind), c.drawn)
            << c.corners << " corners, behind " << c.behind;
        // Flags, slot and colour must reach both pieces when a quad is split in two.
        for (const RenderCall& call : renderer.calls) {
            EXPECT_EQ(call.flags, 0x5u);
            EXPECT_EQ(call.slot, 7);
            EXPECT_EQ(call.colour, makeColour(1, 2, 3));
        }
    }
}

TEST(NearPlaneClip, CrossingPointsInterpolateEveryAttributeAndAreProjected) {
    RecordingRenderer renderer;
    int owner = 0;
    // This is the table's case of three corners with A behind, drawn as B C CA BA, so the crossing
    // BA is the fourth vertex.
    CrenderVertex a = corner(0, true), b = corner(1, false), c = corner(2, false);
    a.u = 0;
    a.v = 100;
    a.colour = Ccolour{0, 10, 20, 255};
    a.fogAlpha = 0;
    b.u = 200;
    b.v = 0;
    b.colour = Ccolour{100, 30, 21, 55};
    b.fogAlpha = 255;
    b.owner = &owner;
    clipTriangleNear(renderer, kPlane, 0, a, b, c, makeColour(1, 2, 3), -1);
    ASSERT_EQ(renderer.calls.size(), 1u);
    const CrenderVertex& cut = renderer.calls[0].vertices[3];  // on the edge from B to A
    EXPECT_EQ(cut.x, 200.0f);
    EXPECT_EQ(cut.y, 0.0f);
    EXPECT_EQ(cut.z, 100.0f);
    // The reciprocal is taken from the new depth, 1 / 100. Halfway between the corners' own
    // reciprocals, 1 / 150 and 1 / 50, would be about 0.0133.
    EXPECT_EQ(cut.reciprocalDepth, 0.01f);
    // The focal scaling is already in x, so the screen position is 320 + 200 / 100 = 322.
    EXPECT_EQ(cut.screen(), (Cpoint2{322, 240}));
    EXPECT_EQ(cut.u, 100.0f);
    EXPECT_EQ(cut.v, 50.0f);
    EXPECT_EQ(cut.colour, (Ccolour{50, 20, 20, 155}));  // 20.5 rounds to even
    EXPECT_EQ(cut.fogAlpha, 128);                       // 127.5 rounds to even
    EXPECT_EQ(cut.behind, 0);
    // B alone was given an owner, so the crossing takes it from the front end of its edge.
    EXPECT_EQ(cut.owner, &owner);
    EXPECT_EQ(cut.sourceVertex, nullptr);
}
