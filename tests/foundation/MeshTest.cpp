#include <gtest/gtest.h>

#include "foundation/Angle.h"
#include "foundation/Mesh.h"

namespace {

Cmesh meshOf(std::initializer_list<Cvector3> points, std::initializer_list<Cface> faces) {
    Cmesh mesh;
    mesh.allocate(static_cast<int32_t>(points.size()), static_cast<int32_t>(faces.size()));
    for (const Cvector3& p : points) {
        Cvertex& v = mesh.vertices[mesh.vertexCount++];
        v.x = p.x, v.y = p.y, v.z = p.z;
    }
    for (const Cface& f : faces) mesh.faces[mesh.faceCount++] = f;
    return mesh;
}

struct ScreenPoint {
    int screenX, screenY;
    float z;
};

}  // namespace

TEST(Face, CornerCountFollowsTheFirstAbsentIndex) {
    struct Case {
        uint16_t index[4];
        int corners;
    } cases[] = {
        {{0, kNoCorner, 2, 3}, 1}, {{kNoCorner, kNoCorner, 0, 0}, 1},
        {{0, 1, kNoCorner, 3}, 2}, {{0, 1, 2, kNoCorner}, 3},
        {{0, 1, 2, 3}, 4},
    };
    for (const Case& c : cases) {
        Cface face;
        std::copy(std::begin(c.index), std::end(c.index), face.index);
        face.updateCornerCount();
        EXPECT_EQ(face.cornerCount, c.corners);
    }
    EXPECT_EQ(Cface::makeSegment(0, {}, 4, kNoCorner).cornerCount, 1);
}

TEST(Face, TexturedConstructors) {
    const float uv3[3][2] = {{1, 2}, {3, 4}, {5, 6}};
    Cface tri = Cface::makeTexTriangle(kFaceTextured, makeColour(10, 20, 30), 0, 1, 2, uv3, 7);
    EXPECT_EQ(tri.uv[3][0], 1);
    EXPECT_EQ(tri.uv[3][1], 2);
    EXPECT_EQ(tri.texture, 7);
    EXPECT_EQ(tri.colour, makeColour(10, 20, 30));
    EXPECT_EQ(tri.cornerCount, 3);
    EXPECT_EQ(tri.flags, 0);

    // The grey makers clear B, G and R and keep the alpha the face had.
    const float uv4[4][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    Cface quad;
    quad.colour = Ccolour{10, 20, 30, 77};
    quad.flags = kFaceFlagCollide;
    quad.makeTexQuad(kFaceTextured, 0, 1, 2, 3, uv4, 9);
    EXPECT_EQ(quad.colour, (Ccolour{0, 0, 0, 77}));
    EXPECT_EQ(quad.uv[3][1], 8);
    EXPECT_EQ(quad.texture, 9);
    EXPECT_EQ(quad.cornerCount, 4);
    EXPECT_EQ(quad.flags, 0);

    Cface grey = tri;
    grey.colour.a = 200;
    grey.makeTexTriangleGrey(kFaceTextured, 4, 5, 6, uv3, 3);
    EXPECT_EQ(grey.colour, (Ccolour{0, 0, 0, 200}));
    EXPECT_EQ(grey.index[2], 6);
    EXPECT_EQ(grey.uv[3][0], 1);
    EXPECT_EQ(grey.cornerCount, 3);

    Cface plain = Cface::makeQuad(0, {}, 0, 1, 2, 3);
    EXPECT_EQ(plain.uv[1][0], 1);
    EXPECT_EQ(plain.uv[2][1], 1);
}

TEST(Face, ReverseSwapsCornersAndCoordinates) {
    const float uv[3][2] = {{1, 1}, {2, 2}, {3, 3}};
    Cface face = Cface::makeTexTriangle(0, {}, 10, 11, 12, uv, 0);
    face.uv[3][0] = 9;
    face.reverse();
    EXPECT_EQ(face.index[0], 12);
    EXPECT_EQ(face.index[1], 11);
    EXPECT_EQ(face.index[2], 10);
    EXPECT_EQ(face.uv[0][0], 3);
    EXPECT_EQ(face.uv[2][0], 1);
    EXPECT_EQ(face.uv[3][0], 9);
}

TEST(Face, ScreenPointTest) {
    ScreenPoint square[4] = {{0, 0, 2}, {10, 0, 2}, {10, 10, 2}, {0, 10, 2}};
    Cface face = Cface::makeQuad(0, {}, 0, 1, 2, 3);
    EXPECT_EQ(face.containsScreenPoint(square, 5, 5, 1), -1);
    EXPECT_EQ(face.containsScreenPoint(square, 10, 5, 1), -1);  // on an edge
    EXPECT_EQ(face.containsScreenPoint(square, 11, 5, 1), 0);
    EXPECT_EQ(face.containsScreenPoint(square, 5, 5, 2), 0);  // a corner at the depth limit

    // Far-off corners overflow 32-bit edge products.
    ScreenPoint huge[3] = {
        {-2000000000, -2000000000, 5}, {2000000000, -2000000000, 5}, {0, 2000000000, 5}};
    Cface tri = Cface::makeTriangle(0, {}, 0, 1, 2);
    EXPECT_EQ(tri.containsScreenPoint(huge, 0, 0, 1), -1);
    EXPECT_EQ(tri.containsScreenPoint(huge, 0, -2100000000, 1), 0);
}

TEST(Mesh, AppendOffsetsIndicesByTheFormerVertexCount) {
    Cmesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {Cface::makeTriangle(0, {}, 0, 1, 2)});
    const Cmesh other = meshOf({{5, 5, 5}, {6, 5, 5}}, {Cface::makeSegment(0, {}, 1, 0)});
    mesh.append(other);
    EXPECT_EQ(mesh.vertexCount, 5);
    EXPECT_EQ(mesh.faceCount, 2);
    EXPECT_EQ(mesh.faces[1].index[0], 4);
    EXPECT_EQ(mesh.faces[1].index[1], 3);
    EXPECT_EQ(mesh.faces[1].index[2], kNoCorner);
    EXPECT_EQ(mesh.vertices[3].x, 5);
    EXPECT_EQ(other.faces[0].index[0], 1);
}

TEST(Mesh, AppendTransformedWeldsCloseVertices) {
    const Cmesh pair =
        meshOf({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}},
               {Cface::makeTriangle(0, {}, 0, 1, 2), Cface::makeTriangle(0, {}, 2, 1, 3)});
    Cmesh welded, separate;
    welded.appendTransformed(pair, {}, {}, true);
    separate.appendTransformed(pair, {}, {}, false);
    EXPECT_EQ(welded.vertexCount, 4);
    EXPECT_EQ(separate.vertexCount, 6);
    EXPECT_EQ(welded.faces[1].index[0], 2);
    EXPECT_EQ(welded.faces[1].index[2], 3);

    const Cmesh near = meshOf({{0, 0, 0}, {0.999f, 0.999f, 0.999f}, {1, 0, 0}},
                              {Cface::makeTriangle(0, {}, 0, 1, 2)});
    Cmesh target;
    target.appendTransformed(near, {}, {}, true);
    EXPECT_EQ(target.vertexCount, 2);
    EXPECT_EQ(target.faces[0].index[1], 0);
    EXPECT_EQ(target.faces[0].index[2], 1);
}

TEST(Mesh, AppendTransformedPlacesCorners) {
    const Cmesh one = meshOf({{1, 0, 0}}, {Cface::makePoint(0, {}, 0)});
    Cmesh target;
    target.appendTransformed(one, {100, 0, 0}, {0, kHalfPi, 0}, false);
    ASSERT_EQ(target.vertexCount, 1);
    EXPECT_NEAR(target.vertices[0].x, 100, 1e-5);
    EXPECT_NEAR(target.vertices[0].z, -1, 1e-5);
}

TEST(Mesh, RemoveUnusedVerticesRenumbers) {
    Cmesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}},
                        {Cface::makeSegment(0, {}, 5, 2)});
    mesh.removeUnusedVertices();
    EXPECT_EQ(mesh.vertexCount, 2);
    EXPECT_EQ(mesh.vertexCapacity(), 2);
    EXPECT_EQ(mesh.vertices[0].x, 2);
    EXPECT_EQ(mesh.vertices[1].x, 5);
    EXPECT_EQ(mesh.faces[0].index[0], 1);
    EXPECT_EQ(mesh.faces[0].index[1], 0);
}

TEST(Mesh, CenterOnBox) {
    Cmesh mesh = meshOf({{10, 1, 2}, {30, 3, 2}, {20, 2, 8}}, {});
    mesh.centerOnBox();
    EXPECT_EQ(mesh.vertices[0].x, -10);
    EXPECT_EQ(mesh.vertices[1].x, 10);
    EXPECT_EQ(mesh.vertices[0].y, -1);
    EXPECT_EQ(mesh.vertices[2].z, 3);
}

TEST(Mesh, ResizeKeepsWhatFits) {
    Cmesh mesh = meshOf({{1, 0, 0}, {2, 0, 0}}, {Cface::makeSegment(0, {}, 0, 1)});
    mesh.resize(10, 5);
    EXPECT_EQ(mesh.vertexCapacity(), 10);
    EXPECT_EQ(mesh.faceCapacity(), 5);
    EXPECT_EQ(mesh.vertexCount, 2);
    EXPECT_EQ(mesh.vertices[1].x, 2);
    EXPECT_EQ(mesh.vertices[9].colour.word(), 0x80808080u);
    Cmesh empty;
    empty.allocate(0, -3);
    EXPECT_EQ(empty.vertexCapacity(), 64);
    EXPECT_EQ(empty.faceCapacity(), 64);
}

TEST(Mesh, Flip3dfAxesNegatesXAndReversesFaces) {
    Cmesh mesh = meshOf({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {Cface::makeTriangle(0, {}, 0, 1, 2)});
    mesh.flip3dfAxes();
    EXPECT_NEAR(mesh.vertices[0].x, -1, 1e-5);
    EXPECT_NEAR(mesh.vertices[0].y, 2, 1e-5);
    EXPECT_EQ(mesh.vertices[0].z, 3);
    EXPECT_EQ(mesh.faces[0].index[0], 2);
    EXPECT_EQ(mesh.faces[0].index[2], 0);
}
