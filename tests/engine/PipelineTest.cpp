/*
 * Exercises Cpipeline3d from its starting values up to picking a face with the mouse. The first
 * tests use a bare pipeline to check the screen centre, the vertex pool and the projection
 * arithmetic. The later ones build on QueueTest, whose recording renderer shows what is forwarded
 * and whose frame is already begun. A pick adds faces to the queue of the current frame, so tests
 * that count entries or pick from several meshes call beginFrame between them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/Camera.h"
#include "foundation/Mesh.h"
#include "tests/engine/QueueFixture.h"

using namespace testing_support;

TEST(Pipeline, StartsWithTheValuesOfAFreshEngine) {
    Cpipeline3d pipeline;
    EXPECT_EQ(pipeline.focalX(), 512.0f);
    EXPECT_EQ(pipeline.focalY(), 512.0f);
    EXPECT_EQ(pipeline.nearPlane(), 256.0f);
    EXPECT_EQ(pipeline.screenWidth(), 320);
    EXPECT_EQ(pipeline.screenHeight(), 240);
    EXPECT_EQ(pipeline.centreX(), 160);
    EXPECT_EQ(pipeline.centreYf(), 120.0f);
    EXPECT_EQ(pipeline.wireColour(), (Ccolour{0, 0, 0, 64}));
    // All ones and zero are the neutral values for AND and OR, so flags combined into them come
    // through unchanged.
    EXPECT_EQ(pipeline.faceQueue().faceFlagsAnd(), 0xFFFFFFFFu);
    EXPECT_EQ(pipeline.faceQueue().faceFlagsOr(), 0u);
    EXPECT_EQ(pipeline.farDistance(), 5120.0f);
    // Without a renderer the forwarders do nothing and answer 0.
    EXPECT_EQ(pipeline.dither(), 0);
    EXPECT_EQ(pipeline.textureFiltering(), 0);
    EXPECT_EQ(pipeline.isFogEnabled(), 0);
    Ccolour fog{1, 2, 3, 4};
    pipeline.getFogColour(fog);
    // The caller's colour is overwritten even without a renderer: the 1, 2, 3, 4 put in above are
    // gone.
    EXPECT_EQ(fog, (Ccolour{0, 0, 0, 64}));
    pipeline.drawLine(0, 0, 10, 10, {});
    pipeline.setViewport(0, 0, 10, 10);
    EXPECT_EQ(pipeline.bankCache().slotForBank(1), -1);
}

TEST(Pipeline, ViewportAndScreenSizeSetTheCentre) {
    Cpipeline3d pipeline;
    pipeline.setViewport(0, 0, 640, 480);
    EXPECT_EQ(pipeline.centreX(), 320);
    EXPECT_EQ(pipeline.centreY(), 240);
    // Both corners belong to the viewport, so 0 to 640 is 641 pixels wide.
    EXPECT_EQ(pipeline.screenWidth(), 641);
    EXPECT_EQ(pipeline.screenHeight(), 481);
    pipeline.setViewport(10, 20, 30, 41);
    EXPECT_EQ(pipeline.centreX(), 20);
    // Rows 20 to 41 are 22 rows, and 20 + 22 / 2 = 31. The plain middle of the two ends would be
    // 30.5.
    EXPECT_EQ(pipeline.centreY(), 31);
    EXPECT_EQ(pipeline.centreXf(), 20.0f);
    pipeline.setScreenSize(641, 481);
    EXPECT_EQ(pipeline.centreX(), 320);
    EXPECT_EQ(pipeline.centreY(), 240);
    // Half of 481 is cut to 240, and the float centre holds that same whole number, not 240.5.
    EXPECT_EQ(pipeline.centreYf(), 240.0f);
    // Corners at the ends of the range do not overflow.
    pipeline.setViewport(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    // The true width is 2^32, which no int holds, so it stops at INT_MAX. The centre of 0 cannot
    // come from that limited width: INT_MIN plus half of INT_MAX would lie far to the left.
    EXPECT_EQ(pipeline.screenWidth(), INT_MAX);
    EXPECT_EQ(pipeline.centreX(), 0);
}

TEST(Pipeline, ThePoolHoldsOneVertexLessThanItsSize) {
    Cpipeline3d pipeline;
    EXPECT_EQ(pipeline.allocVertices(Cpipeline3d::kVertexPoolSize), nullptr);
    // The refused request above took nothing from the pool, otherwise this one would not fit.
    CrenderVertex* first = pipeline.allocVertices(Cpipeline3d::kVertexPoolSize - 2);
    ASSERT_NE(first, nullptr);
    // Runs follow one another without a gap. This vertex brings the count to the pool size less
    // one, so the next request gets null.
    EXPECT_EQ(pipeline.allocVertices(1), first + Cpipeline3d::kVertexPoolSize - 2);
    EXPECT_EQ(pipeline.allocVertices(1), nullptr);
    EXPECT_EQ(pipeline.poolUsed(), Cpipeline3d::kVertexPoolSize - 1);
    EXPECT_EQ(pipeline.allocVertices(-1), nullptr);
    pipeline.beginFrame(1);
    // A new frame hands out the pool from its start again, so vertex pointers kept from an earlier
    // frame then refer to reused memory.
    EXPECT_EQ(pipeline.allocVertices(1), first);
    pipeline.freeVertexPool();
    EXPECT_EQ(pipeline.allocVertices(1), nullptr);
}

TEST(Pipeline, TransformScalesByTheFocalLengthsAndProjectsFromTheNearPlane) {
    Cpipeline3d pipeline;
    pipeline.setFocal(2.0f, 4.0f);
    pipeline.setNearPlane(8.0f);
    pipeline.setScreenSize(640, 480);
    Cvertex vertices[3];
    vertices[0].x = 40;
    vertices[0].y = 20;
    vertices[0].z = 2;  // translated to depth 8: on the near plane
    // Translated to depth 7.999, just short of the near plane at 8.
    vertices[1].z = 1.999f;
    vertices[2].x = 3;
    vertices[2].z = std::numeric_limits<float>::infinity();
    vertices[0].colour = Ccolour{1, 2, 3, 4};
    Cmatrix34 m;
    m.fromTranslation(Cvector3(0, 0, 6));
    int owner = 0;
    CrenderVertex* run = pipeline.transformVertices(m, vertices, 3, &owner);
    ASSERT_NE(run, nullptr);
    // x is 40 * 2 and y is 20 * 4, so both are stored as 80 at depth 2 + 6 = 8. On the screen that
    // is 320 + 80 / 8 = 330 and 240 - 80 / 8 = 230: y points up in view space and down on the
    // screen.
    EXPECT_EQ(run[0].x, 80.0f);
    EXPECT_EQ(run[0].y, 80.0f);
    EXPECT_EQ(run[0].z, 8.0f);
    EXPECT_EQ(run[0].reciprocalDepth, 0.125f);
    EXPECT_EQ(run[0].behind, 0);
    EXPECT_EQ(run[0].screen(), (Cpoint2{330, 230}));
    EXPECT_EQ(run[0].colour, (Ccolour{1, 2, 3, 4}));
    EXPECT_EQ(run[0].fogAlpha, -1);
    EXPECT_EQ(run[0].sourceVertex, &vertices[0]);
    EXPECT_EQ(run[0].owner, &owner);
    EXPECT_EQ(run[1].behind, 1);
    EXPECT_EQ(run[1].screen(), (Cpoint2{0, 0}));  // not given one
    EXPECT_EQ(run[2].behind, 1);                  // an infinite depth is never projected

    // projectVertex takes view coordinates without the focal scaling and applies it itself: 40 * 2
    // / 8 = 10 to the right of the centre. Without the factor the result would be 325.
    CrenderVertex v{};
    v.x = 40;
    v.y = 20;
    v.z = 8;
    pipeline.projectVertex(v);
    EXPECT_EQ(v.behind, 0);
    EXPECT_EQ(v.screen(), (Cpoint2{330, 230}));
    // A vertex in front of the near plane distance is only marked as behind. Its screen position
    // and reciprocal depth keep the values of the last successful projection, so callers must look
    // at the flag first.
    v.z = 7.5f;
    pipeline.projectVertex(v);
    EXPECT_EQ(v.behind, 1);
    EXPECT_EQ(v.screen(), (Cpoint2{330, 230}));
    EXPECT_EQ(v.reciprocalDepth, 0.125f);

    int x = -1, y = -1;
    EXPECT_EQ(pipeline.projectPoint(m, Cvector3(40, 20, 2), x, y), 1);
    EXPECT_EQ(x, 330);
    EXPECT_EQ(y, 230);
    EXPECT_EQ(pipeline.projectPoint(m, Cvector3(0, 0, 1.9f), x, y), 0);
    // A failed projection leaves the caller's x as it was.
    EXPECT_EQ(x, 330);
}

TEST(Pipeline, ProjectionRoundsHalvesToEven) {
    Cpipeline3d pipeline;
    pipeline.setFocal(1.0f, 1.0f);
    pipeline.setNearPlane(1.0f);
    pipeline.setScreenSize(100, 100);
    int x = 0, y = 0;
    Cmatrix34 identity;
    identity.setIdentity();
    // Rounding halves upwards would give 51 and 49 here, so both coordinates tell the two rules
    // apart.
    ASSERT_EQ(pipeline.projectPoint(identity, Cvector3(1, 3, 2), x, y), 1);  // 50.5, 48.5
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 48);
}

TEST_F(QueueTest, ForwardersReachTheRenderer) {
    pipeline.setFogEnable(1);
    EXPECT_EQ(pipeline.isFogEnabled(), 1);
    pipeline.setDither(1);
    EXPECT_EQ(pipeline.dither(), 1);
    pipeline.setTextureFiltering(1);
    EXPECT_EQ(pipeline.textureFiltering(), 1);
    Ccolour fog;
    pipeline.getFogColour(fog);
    EXPECT_EQ(fog, renderer->fogColourValue);
    pipeline.setViewport(5, 6, 100, 200);
    pipeline.drawLine(1, 2, 30, 40, makeColour(9, 0, 0));
    pipeline.putPixel(3, 4, 0xBEEF);
    pipeline.drawMarker(7, 8, makeColour(8, 0, 0));
    // The viewport, line, pixel and marker calls are recorded. The fog, dither and filtering
    // setters change state without adding a call.
    ASSERT_EQ(renderer->calls.size(), 4u);
    EXPECT_EQ(renderer->calls[0].kind, RenderCall::clip);
    EXPECT_EQ(renderer->calls[0].x, 5);
    const RenderCall& line = renderer->calls[1];
    EXPECT_EQ(line.kind, RenderCall::line);
    EXPECT_EQ(line.flags, 2u);
    EXPECT_EQ(line.vertices[0].screen(), (Cpoint2{1, 2}));
    EXPECT_EQ(line.vertices[1].screen(), (Cpoint2{30, 40}));
    // A line given in screen positions has no depth of its own: z is 0 and the reciprocal is set
    // to 1, not computed from z.
    EXPECT_EQ(line.vertices[1].z, 0.0f);
    EXPECT_EQ(line.vertices[1].reciprocalDepth, 1.0f);
    // The recorder keeps a pixel's value in the flags field.
    EXPECT_EQ(renderer->calls[2].flags, 0xBEEFu);
    EXPECT_EQ(renderer->calls[3].y, 8);
}

// A unit quad seen by the editor camera's start: the mesh is placed and seen through the camera,
// queued, and the face under the mouse is found.
TEST_F(QueueTest, PickFaceQueuesTheMeshAndFindsTheFaceUnderTheMouse) {
    pipeline.setFocal(640.0f, 640.0f);
    pipeline.setScreenSize(640, 480);
    Cmesh mesh;
    mesh.allocate(4, 2);
    // At a distance of 3540, a half width of 100 covers about 100 * 640 / 3540 = 18 pixels. The
    // quad thus spans roughly x 302 to 338, and the mouse at x 10 below misses it.
    const float corners[4][2] = {{-100, 100}, {100, 100}, {100, -100}, {-100, -100}};
    for (int k = 0; k < 4; ++k) {
        mesh.vertices[k].x = corners[k][0];
        mesh.vertices[k].y = corners[k][1];
    }
    mesh.vertexCount = 4;
    mesh.faces[0] = Cface::makeQuad(0, makeColour(1, 0, 0), 0, 1, 2, 3);
    mesh.faces[1] = Cface::makeQuad(0, makeColour(2, 0, 0), 3, 2, 1, 0);  // its back
    mesh.faceCount = 2;
    Ccamera camera;
    camera.pan = Cvector3(0, 0, -3540);
    camera.updateView(Cvector3(0, 0, 0), Cvector3());
    int owner = 0;

    const CmousePoint centre{320, 240};
    // The result is the index of the face in the mesh, or -1 when none is hit.
    EXPECT_EQ(pipeline.pickFace(mesh, 1, centre, Cvector3(0, 0, 0), Cvector3(), &owner, camera), 0);
    EXPECT_EQ(queue.entryCount(), 1);  // the back face is culled
    // The queue answers with the owner pointer that was handed to pickFace, not with a face index.
    EXPECT_EQ(pipeline.pickNearest({320, 240}), &owner);
    EXPECT_EQ(pipeline.pickFace(mesh, 1, {10, 240}, Cvector3(0, 0, 0), Cvector3(), &owner, camera),
              -1);
    // Same mouse position as the hit above: with 0 as the second argument no face is reported.
    EXPECT_EQ(pipeline.pickFace(mesh, 0, centre, Cvector3(0, 0, 0), Cvector3(), &owner, camera),
              -1);
    // Moved 3540 further along x, the quad lies off the screen.
    pipeline.beginFrame(1);
    EXPECT_EQ(pipeline.pickFace(mesh, 1, centre, Cvector3(3540, 0, 0), Cvector3(), &owner, camera),
              -1);
    // The count speaks for the moved quad alone because beginFrame dropped the entries of the
    // earlier picks.
    EXPECT_EQ(queue.entryCount(), 0);
}

// Two squares one behind the other on the line of sight, listed in either order: the mouse names
// the near one when it faces the eye, and the far one through a near one seen from behind.
TEST_F(QueueTest, PickFaceNamesTheNearestFaceThatFacesTheEye) {
    pipeline.setFocal(640.0f, 640.0f);
    pipeline.setScreenSize(640, 480);
    Ccamera camera;
    camera.pan = Cvector3(0, 0, -3540);
    camera.updateView(Cvector3(0, 0, 0), Cvector3());
    const float corners[4][2] = {{-100, 100}, {100, 100}, {100, -100}, {-100, -100}};
    const struct {
        bool nearFacesTheEye;
        bool nearListedFirst;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        Cmesh mesh;
        mesh.allocate(8, 2);
        for (int k = 0; k < 8; ++k) {
            mesh.vertices[k].x = corners[k % 4][0];
            mesh.vertices[k].y = corners[k % 4][1];
            mesh.vertices[k].z = k < 4 ? -200.0f : 200.0f;  // 0..3 near the eye, 4..7 far
        }
        mesh.vertexCount = 8;
        // Listing the corners in reverse turns the face away from the eye. The far face keeps its
        // order, so it can be hit in all four cases.
        const Cface nearFace = c.nearFacesTheEye ? Cface::makeQuad(0, {}, 0, 1, 2, 3)
                                                 : Cface::makeQuad(0, {}, 3, 2, 1, 0);
        const Cface farFace = Cface::makeQuad(0, {}, 4, 5, 6, 7);
        const int nearIndex = c.nearListedFirst ? 0 : 1;
        mesh.faces[nearIndex] = nearFace;
        mesh.faces[1 - nearIndex] = farFace;
        mesh.faceCount = 2;
        // The mesh of the previous case has been destroyed, so its queued faces must not carry
        // over into this pick.
        pipeline.beginFrame(1);
        int owner = 0;
        // The expected value follows the place in the mesh's list. With the near face turned away
        // and listed first, the near index is 0 and the far face at index 1 is the answer.
        EXPECT_EQ(pipeline.pickFace(mesh, 1, {330, 250}, Cvector3(), Cvector3(), &owner, camera),
                  c.nearFacesTheEye ? nearIndex : 1 - nearIndex)
            << "near face " << (c.nearFacesTheEye ? "facing" : "turned away") << ", listed "
            << (c.nearListedFirst ? "first" : "second");
    }
}

// A vertex far out (as an object file may hold) puts its corners at the ends of the screen
// range, where edge products no longer fit in 64 bits: the test must still answer exactly.
TEST_F(QueueTest, PickingFacesReachingTheEndsOfTheScreenRangeDoesNotOverflow) {
    pipeline.setFocal(640.0f, 640.0f);
    pipeline.setScreenSize(640, 480);
    Cmesh mesh;
    mesh.allocate(3, 2);
    // The upper corners go to opposite ends of the int range, so screen differences approach 2^32
    // and a product of two of them approaches 2^64. The third corner stays near the centre, at
    // about y 258.
    const float corners[3][2] = {{-1e38f, 1e38f}, {1e38f, 1e38f}, {0, -100}};
    for (int k = 0; k < 3; ++k) {
        mesh.vertices[k].x = corners[k][0];
        mesh.vertices[k].y = corners[k][1];
    }
    mesh.vertexCount = 3;
    mesh.faces[0] = Cface::makeTriangle(0, makeColour(1, 0, 0), 0, 1, 2);
    mesh.faces[1] = Cface::makeTriangle(0, makeColour(2, 0, 0), 2, 1, 0);  // its back
    mesh.faceCount = 2;
    Ccamera camera;
    camera.pan = Cvector3(0, 0, -3540);
    camera.updateView(Cvector3(0, 0, 0), Cvector3());
    int owner = 0;

    // The triangle opens upwards from its low corner at about (320, 258), its sides rising at
    // roughly 45 degrees. At y 250 it is some 16 pixels wide, so x 0 misses, while (320, 0) is
    // well inside and y 479 lies below the corner.
    const struct {
        int16_t x, y;
        int face;
    } cases[] = {{320, 240, 0}, {320, 0, 0}, {0, 250, -1}, {320, 479, -1}};
    for (const auto& c : cases) {
        pipeline.beginFrame(1);
        EXPECT_EQ(pipeline.pickFace(mesh, 1, {c.x, c.y}, Cvector3(), Cvector3(), &owner, camera),
                  c.face)
            << c.x << ", " << c.y;
    }
}
