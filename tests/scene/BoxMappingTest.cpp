#include <gtest/gtest.h>

#include "scene/BoxMapping.h"
#include "scene/SceneModel.h"

namespace {

// A cube of side 512 around the origin, one quad per side facing out: top, bottom, +x, -x, +z,
// -z, in that order.
void makeCube(Cmesh& mesh) {
    mesh.resize(8, 6);
    mesh.vertexCount = 8;
    for (int i = 0; i < 8; ++i) {
        mesh.vertices[i].x = (i & 1) ? 256 : -256;
        mesh.vertices[i].y = (i & 2) ? 256 : -256;
        mesh.vertices[i].z = (i & 4) ? 256 : -256;
    }
    const uint16_t sides[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {1, 3, 7, 5},
                                  {0, 4, 6, 2}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    mesh.faceCount = 6;
    for (int f = 0; f < 6; ++f)
        mesh.faces[f] =
            Cface::makeQuad(0, Ccolour(), sides[f][0], sides[f][1], sides[f][2], sides[f][3]);
}

void setUvs(Cface& face, float u0, float v0, float u1, float v1) {
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    std::copy(&uv[0][0], &uv[0][0] + 8, &face.uv[0][0]);
}

}  // namespace

TEST(BoxMapping, ClassesFollowTheNormalWithTiesToYThenX) {
    EXPECT_EQ(boxMappingClass({0, 1, 0}), 0);
    EXPECT_EQ(boxMappingClass({0, -1, 0}), 5);
    EXPECT_EQ(boxMappingClass({1, 0, 0}), 2);
    EXPECT_EQ(boxMappingClass({-1, 0, 0}), 4);
    EXPECT_EQ(boxMappingClass({0, 0, 1}), 1);
    EXPECT_EQ(boxMappingClass({0, 0, -1}), 3);
    EXPECT_EQ(boxMappingClass({0.5f, -0.5f, 0.5f}), 5);
    EXPECT_EQ(boxMappingClass({-0.5f, 0, 0.5f}), 4);
    EXPECT_EQ(boxMappingClass({0, 0, 0}), -1);
}

TEST(BoxMapping, FacesTakeTheTemplatesTextureAndRangeByDirection) {
    CsceneModel templ, block;
    makeCube(templ.mesh);
    makeCube(block.mesh);
    Cface& top = templ.mesh.faces[0];
    setUvs(top, 0, 32, 255, 96);
    top.texture = 7;
    Cface& south = templ.mesh.faces[5];
    setUvs(south, 100, 0, 120, 50);
    south.texture = 9;
    templ.mesh.faces[4].texture = 8;  // +z: coordinates all 0
    // Nothing faces down or along x in the template.
    for (int f : {1, 2, 3}) templ.mesh.faces[f] = top;

    block.autoBoxMapping(templ);

    // Up, (s, t) = (x, -z): corner 0 at (-256, 256) z=-256 -> u 0, v 96; corner 2 at (256, -256).
    const Cface& up = block.mesh.faces[0];
    EXPECT_EQ(up.texture, 7);
    EXPECT_EQ(up.attributes, 0x25u);
    EXPECT_EQ(up.colour, Ccolour().set(128, 128, 128, 64));
    EXPECT_FLOAT_EQ(up.uv[0][0], 0);
    EXPECT_FLOAT_EQ(up.uv[0][1], 96);
    EXPECT_FLOAT_EQ(up.uv[2][0], 255);
    EXPECT_FLOAT_EQ(up.uv[2][1], 32);

    // -z takes the -z template face, not the +z one; (s, t) = (x, -y).
    const Cface& back = block.mesh.faces[5];
    EXPECT_EQ(back.texture, 9);
    EXPECT_FLOAT_EQ(back.uv[0][0], 100);  // vertex 0: x -256, y -256
    EXPECT_FLOAT_EQ(back.uv[0][1], 50);
    EXPECT_FLOAT_EQ(back.uv[3][0], 120);  // vertex 1: x 256
    EXPECT_EQ(block.mesh.faces[4].texture, 8);

    // Faces of the classes the template lacks are left alone.
    for (int f : {1, 2, 3}) {
        EXPECT_EQ(block.mesh.faces[f].attributes, 0u);
        EXPECT_EQ(block.mesh.faces[f].texture, 0);
    }
}
