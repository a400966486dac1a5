/*
 * Drives the face queue through a shared fixture and checks what it files, culls, picks and hands
 * to the renderer. A typical test builds a run of vertices, sends a face in either by add, which
 * takes the depth as given, or by cullAndQueueFace, which first judges visibility and fog, and
 * then reads the entries and buckets or flushes and reads the calls recorded by the renderer.
 * beginFrame empties the queue, so loops call it before each case to make the next face entry 0
 * again. A flush also empties the buckets, which lets one test compare several flushes. Points and
 * lines share the same queue, with faces that the queue generates for them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "tests/engine/QueueFixture.h"

using namespace testing_support;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

}  // namespace

TEST_F(QueueTest, OpaqueFacesGoByBankTranslucentOnesByDepth) {
    struct Case {
        uint32_t attributes;
        uint16_t bank;
        float depth;
        int bucket;
    };
    // Opaque faces use the bank as bucket, capped at 2047, whatever their depth. Translucent ones
    // use the depth in steps of 16 after rounding: 15.6 becomes 16 and lands in bucket 1, while
    // 1000.4 becomes 1000, and 62.5 is cut to 62. Depth 40000 would give 2500 and is held at 2047.
    // Negative depths and NaN go to bucket 0, so no float reaches the bucket index unchecked.
    const Case cases[] = {
        {0, 5, 1.0e6f, 5},
        {0, 5, -3.0f, 5},
        {kFaceTextured, 1023, 50.0f, 1023},
        {0, 65535, 50.0f, 2047},
        {kFaceTranslucent, 5, 1000.4f, 62},
        {kFaceTranslucent, 5, 15.6f, 1},
        {kFaceTranslucent, 5, -7.0f, 0},
        {kFaceTranslucent, 5, 40000.0f, 2047},
        {kFaceTranslucent, 5, kNaN, 0},
        {kFaceTranslucent, 5, kInfinity, 2047},
        {kFaceTranslucent, 5, -kInfinity, 0},
    };
    for (const Case& c : cases) {
        pipeline.beginFrame(1);
        Cface& face = quad(c.attributes, c.bank);
        queue.add(face, squareRun(), c.depth);
        SCOPED_TRACE(testing::Message() << "bank " << c.bank << " depth " << c.depth);
        // The assertion stops the test if the bucket is empty, since the reads of entry 0 below
        // would mean nothing then. With one face queued, the lowest and highest used buckets must
        // both be its own.
        ASSERT_EQ(queue.bucketHead(c.bucket), 0);
        EXPECT_EQ(queue.lowestUsedBucket(), c.bucket);
        EXPECT_EQ(queue.highestUsedBucket(), c.bucket);
        EXPECT_EQ(queue.entry(0).face, &face);
    }
}

TEST_F(QueueTest, AFullQueueDropsFurtherFaces) {
    Cface& face = quad(0, 3);
    CrenderVertex* run = squareRun();
    // The same face and run may be queued repeatedly, as each add takes its own entry. The last
    // five adds find no entry left.
    for (int i = 0; i < CfaceQueue::kEntries + 5; ++i) queue.add(face, run, 100.0f);
    EXPECT_EQ(queue.entryCount(), CfaceQueue::kEntries);
    int linked = 0;
    // Walking the chain shows that the dropped faces did not disturb the links: a negative next
    // ends it, and it must hold as many entries as the count reports.
    for (int i = queue.bucketHead(3); i >= 0; i = queue.entry(i).next) ++linked;
    EXPECT_EQ(linked, CfaceQueue::kEntries);
}

TEST_F(QueueTest, ScreenTestCullsBackFacesTinyFacesAndFacesOffOneSide) {
    struct Case {
        const char* what;
        // The list only refers to its corners. Their storage lives as long as the cases array
        // because the array is initialised directly from braces; a Case copied out of it would not
        // prolong that storage.
        std::initializer_list<Cpoint2> corners;
        bool queued;
    };
    // With y growing downwards, a clockwise face has a positive cross product. The limit lies
    // between a doubled area of 1 (1 * 1) and 2 (2 * 1), so the smaller triangle is culled and the
    // larger kept. A face goes for being off the screen only if all its corners are beyond the
    // same edge; a corner exactly at x = 640 still counts as inside.
    const Case cases[] = {
        {"clockwise on the screen", {{0, 0}, {10, 0}, {10, 10}}, true},
        {"counter-clockwise", {{0, 0}, {10, 10}, {10, 0}}, false},
        {"doubled area 1", {{0, 0}, {1, 0}, {1, 1}}, false},
        {"doubled area 2", {{0, 0}, {2, 0}, {2, 1}}, true},
        {"all right of the screen", {{650, 0}, {700, 0}, {700, 50}, {650, 50}}, false},
        {"three right, one inside", {{600, 0}, {700, 0}, {700, 50}, {650, 50}}, true},
        {"on the right edge counts as inside", {{640, 0}, {700, 0}, {700, 50}, {641, 50}}, true},
        {"all left", {{-50, 0}, {-10, 0}, {-10, 50}, {-50, 50}}, false},
        {"all above", {{0, -50}, {50, -50}, {50, -10}, {0, -10}}, false},
        {"all below", {{0, 500}, {50, 500}, {50, 550}, {0, 550}}, false},
        // Products of such differences overflow 32 bits.
        {"far off, clockwise", {{INT_MIN, 0}, {INT_MAX, 0}, {INT_MAX, 10}}, true},
        {"far off, counter-clockwise", {{INT_MIN, 0}, {INT_MAX, 10}, {INT_MAX, 0}}, false},
    };
    for (const Case& c : cases) {
        pipeline.beginFrame(1);
        CrenderVertex* run = screenRun(c.corners);
        // The face must have as many corners as the run has vertices, or its indices would reach
        // past the run.
        Cface& face = c.corners.size() == 4 ? quad(0, 0) : triangle(0);
        queue.cullAndQueueFace(run, face);
        EXPECT_EQ(queue.entryCount(), c.queued ? 1 : 0) << c.what;
        // isFaceVisible must give the same verdict as the queueing path.
        EXPECT_EQ(queue.isFaceVisible(run, face), c.queued ? 1 : 0) << c.what;
    }
}

// A face crossing the near plane is judged in view space; its verdict must agree with the screen
// test of the same triangle with the near corner pulled in front (same orientation to the eye).
TEST_F(QueueTest, CrossingFacesKeepTheWindingOfTheScreenTest) {
    pipeline.setScreenSize(640, 480);
    for (bool swapped : {false, true}) {
        // At 5 the first corner is nearer than the near plane, so the face crosses it; at 20 the
        // whole triangle is in front and takes the ordinary screen test. Both depths must yield
        // the same verdict for the same winding.
        for (float nearCornerZ : {5.0f, 20.0f}) {
            pipeline.beginFrame(1);
            CrenderVertex* run = pipeline.allocVertices(3);
            auto at = [](float x, float y, float z) {
                CrenderVertex v = screenVertex(0, 0, z);
                v.x = x;
                v.y = y;
                // x and y are already scaled by the focal length, so dividing by z and adding the
                // centre (320, 240) gives the pixel. y is subtracted because it points up in view
                // space and down on the screen.
                v.setScreen(int(std::lround(x / z + 320)), int(std::lround(240 - y / z)));
                return v;
            };
            // The corners project to (320, 240), (340, 240) and (340, 220). The doubled area is 20
            // * -20 = -400, counter-clockwise, so the face is culled as it stands; swapping two
            // indices turns it to +400 and it is queued.
            run[0] = at(0, 0, nearCornerZ);
            run[1] = at(1000, 0, 50);
            run[2] = at(1000, 1000, 50);
            Cface& face = triangle(0);
            if (swapped) std::swap(face.index[1], face.index[2]);
            queue.cullAndQueueFace(run, face);
            EXPECT_EQ(queue.entryCount(), swapped ? 1 : 0)
                << "swapped " << swapped << " near corner at " << nearCornerZ;
        }
    }
}

TEST_F(QueueTest, FacesWhollyBehindTheNearPlaneAreCulled) {
    Cface& face = quad(0, 0);
    // One unit short of the near plane for all four corners, so no part of the quad is left to
    // draw.
    queue.cullAndQueueFace(squareRun(kNear - 1), face);
    EXPECT_EQ(queue.entryCount(), 0);
}

TEST_F(QueueTest, FogAlphasFollowTheHorizontalDistance) {
    renderer->fog = 1;
    pipeline.setFocal(2.0f, 2.0f);
    struct Case {
        float x;  // focal-scaled
        float z;
        int alpha;
    };
    // The alpha falls with the square of the distance, from 255 at 2560 to 0 at 5120, and is held
    // at those ends. For depth 3072 the fogged share is 37.4, and 255 - 37.4 = 217.6 is expected
    // as 218.
    const Case cases[] = {
        {0, 2560, 255},     // fog start
        {0, 5120, 0},       // far distance
        {0, 6000, 0},       // beyond
        {0, 100, 255},      // near
        {3072, 2048, 255},  // 1536 across (x over the focal length) and 2048 deep: 2560 away
        // (3072^2 - 2560^2) / (5120^2 - 2560^2) * 255 = 37.4
        {0, 3072, 218},
    };
    for (const Case& c : cases) {
        pipeline.beginFrame(1);
        CrenderVertex* run = screenRun({{0, 0}, {10, 0}, {10, 10}});
        run[0].x = c.x;
        run[0].z = c.z;
        // The other two corners stay close to the eye, so only the first one's distance differs
        // between cases and their alpha must remain 255.
        run[1].z = run[2].z = 100.0f;
        queue.cullAndQueueFace(run, triangle(0));
        EXPECT_EQ(run[0].fogAlpha, c.alpha) << "x " << c.x << " z " << c.z;
        EXPECT_EQ(run[1].fogAlpha, 255);
    }
}

TEST_F(QueueTest, AFaceWhollyInTheFogIsDroppedOnlyWithFogOn) {
    for (int fog : {1, 0}) {
        renderer->fog = fog;
        pipeline.beginFrame(1);
        CrenderVertex* run = squareRun(6000.0f);
        Cface& face = quad(0, 0);
        // Asked before queueing: the check itself must add no entry, or the count below would be
        // wrong. Depth 6000 lies beyond the far distance of 5120, which matters only while fog is
        // on.
        EXPECT_EQ(queue.isFaceVisible(run, face), fog ? 0 : 1);
        queue.cullAndQueueFace(run, face);
        EXPECT_EQ(queue.entryCount(), fog ? 0 : 1) << "fog " << fog;
        // With fog off the vertex still holds -1, so no alpha has been worked out for it.
        EXPECT_EQ(run[0].fogAlpha, fog ? 0 : -1);
    }
}

TEST_F(QueueTest, FogIsComputedOncePerVertexAndFrame) {
    renderer->fog = 1;
    CrenderVertex* run = squareRun(3072.0f);
    // Vertices are shared between faces, so an alpha that is already set must be kept and not
    // worked out again. 77 differs from the 218 that depth 3072 would give, which makes a
    // recomputation show up.
    run[0].fogAlpha = 77;  // already computed this frame
    queue.cullAndQueueFace(run, quad(0, 0));
    EXPECT_EQ(run[0].fogAlpha, 77);
    EXPECT_EQ(run[1].fogAlpha, 218);
    EXPECT_EQ(queue.entry(0).depth, 3072.0f);
}

TEST_F(QueueTest, MeshFacesWithCornersOutsideTheRunAreSkipped) {
    CrenderVertex* run = squareRun();
    // For a run of 4 vertices the valid indices are 0 to 3. The second face names vertex 4 and
    // must be skipped without costing the first one its place.
    Cface faces[2] = {Cface::makeQuad(0, makeColour(1, 0, 0), 0, 1, 2, 3),
                      Cface::makeQuad(0, makeColour(2, 0, 0), 0, 1, 2, 4)};
    queue.cullAndQueueFaces(run, 4, faces, 2);
    ASSERT_EQ(queue.entryCount(), 1);
    EXPECT_EQ(queue.entry(0).face, &faces[0]);
    // A null run or a face count of zero leaves the queue as it was.
    queue.cullAndQueueFaces(nullptr, 4, faces, 2);
    queue.cullAndQueueFaces(run, 4, faces, 0);
    EXPECT_EQ(queue.entryCount(), 1);
}

TEST_F(QueueTest, TheFaceGroupFilterKeepsTexturedFacesOfOneBank) {
    CrenderVertex* run = squareRun();
    // Only the first face passes both conditions of the filter: the second has the right bank but
    // no texture flag, and the third is textured from bank 8.
    Cface faces[3] = {Cface::makeQuad(kFaceTextured, {}, 0, 1, 2, 3),
                      Cface::makeQuad(0, {}, 0, 1, 2, 3),
                      Cface::makeQuad(kFaceTextured, {}, 0, 1, 2, 3)};
    faces[0].texture = 7;
    faces[1].texture = 7;
    faces[2].texture = 8;
    queue.setFaceGroupFilter(7);
    queue.cullAndQueueFaces(run, 4, faces, 3);
    queue.setFaceGroupFilter(-1);
    ASSERT_EQ(queue.entryCount(), 1);
    EXPECT_EQ(queue.entry(0).face, &faces[0]);
}

TEST_F(QueueTest, FacesWithADepthThatIsNotFiniteAreCulled) {
    // NaN fails every ordered comparison, so a test such as "depth greater than the limit" would
    // let it through. Each corner is tried in turn, since one bad corner is enough to cull the
    // face.
    for (float depth : {kNaN, kInfinity}) {
        for (int corner = 0; corner < 4; ++corner) {
            pipeline.beginFrame(1);
            CrenderVertex* run = squareRun();
            run[corner].z = depth;
            run[corner].behind = 1;  // as the pipeline flags it
            queue.cullAndQueueFace(run, quad(0, 0));
            EXPECT_EQ(queue.entryCount(), 0) << "corner " << corner << " depth " << depth;
        }
    }
}

// Depth-buffer order: opaque faces by bank from the highest down (newest first in a bucket),
// then the translucent ones farthest first; corner-alpha faces move to their depth bucket.
// Front-to-back order: points and lines, then opaque faces nearest first whatever their bank,
// each translucent face after the opaque ones nearer than it.
TEST_F(QueueTest, FlushDrawsInTheRenderersOrder) {
    struct Order {
        int frontToBack;
        std::vector<int> ids;
    };
    // Traced for the depth buffer: bank 3 gives 3 then 1, bank 2 gives 6, bank 1 gives 2 and
    // bucket 0 the point 99; the translucent faces follow at depths 800, 640 and 300 as 5, 7, 4.
    // Front to back, the opaque faces run 3, 6, 1, 2 at depths 100, 200, 500, 900, with 4 (300)
    // slotted in after 6, and 7 (640) and 5 (800) after 1.
    for (const Order& order :
         {Order{0, {3, 1, 6, 2, 99, 5, 7, 4}}, Order{1, {99, 3, 6, 4, 1, 7, 5, 2}}}) {
        useRenderer(order.frontToBack);
        pipeline.beginFrame(1);
        queue.add(quad(0, 3, 1), squareRun(), 500);
        queue.add(quad(0, 1, 2), squareRun(), 900);
        queue.add(quad(0, 3, 3), squareRun(), 100);
        queue.add(quad(kFaceTranslucent, 9, 4), squareRun(), 300);
        queue.add(quad(kFaceTranslucent, 9, 5), squareRun(), 800);
        queue.add(quad(0, 2, 6), squareRun(), 200);
        CrenderVertex* cornerAlpha = squareRun();
        // A single corner with its own alpha is enough for face 7 to be sorted by its depth of 640
        // and not by its bank 0.
        cornerAlpha[2].colour.a = 200;
        queue.add(quad(kFaceCornerAlpha, 0, 7), cornerAlpha, 640);
        Cmatrix34 view;
        view.setIdentity();
        // The id of a drawn item is the red value of its colour, hence 99 for the point.
        queue.queuePoint3d(view, Cvector3(0, 0, 50), makeColour(99, 0, 0));
        queue.flush();
        EXPECT_EQ(drawnIds(), order.ids) << "front to back " << order.frontToBack;

        // The second flush finds nothing left. The used range is back at its empty state, lowest
        // above highest, so a walk over it does no steps and the next face sets both ends.
        renderer->calls.clear();
        queue.flush();
        EXPECT_TRUE(renderer->calls.empty());
        EXPECT_EQ(queue.lowestUsedBucket(), INT_MAX);
        EXPECT_EQ(queue.highestUsedBucket(), INT_MIN);
    }
}

TEST_F(QueueTest, WithoutARendererTheFlushDrawsNothingAndKeepsTheQueue) {
    queue.add(quad(0, 3, 1), squareRun(), 500);
    pipeline.setRenderer(nullptr);
    queue.flush();
    // The face must still be linked in bucket 3, so that the flush after the renderer returns can
    // draw it.
    EXPECT_EQ(queue.lowestUsedBucket(), 3);
    pipeline.setRenderer(renderer.get());
    queue.flush();
    EXPECT_EQ(drawnIds(), std::vector<int>{1});
}

TEST_F(QueueTest, InvisibleFacesArePickedButNeverDrawn) {
    for (int frontToBack : {1, 0}) {
        useRenderer(frontToBack);
        pipeline.beginFrame(1);
        Cface& face = quad(kFaceInvisible, 4, 1);
        queue.cullAndQueueFace(squareRun(), face);
        // An invisible face still has to enter the queue, because picking looks only at what this
        // frame has queued. Leaving it out at the culling stage would make it unclickable.
        EXPECT_EQ(pipeline.pick(50, 50), &face);
        queue.flush();
        EXPECT_TRUE(renderer->calls.empty());
    }
}

TEST_F(QueueTest, WireframeMasksDrawQuadsAsFourLinesWithoutTexture) {
    // This pair of masks clears every attribute and then sets kFaceWireframe. The texture and
    // translucency flags of the faces below are therefore gone when they are drawn, and no texture
    // is loaded.
    queue.setFaceFlagMasks(kWireframeDrawing);
    pipeline.setWireColour(makeColour(1, 2, 3));
    queue.add(quad(kFaceTextured | kFaceTranslucent, 4, 9), squareRun(), 100);
    queue.add(triangle(kFaceTextured, 4, 8), squareRun(), 100);
    queue.flush();
    const std::vector<RenderCall> lines = renderer->callsOf(RenderCall::line);
    ASSERT_EQ(lines.size(), 4u);
    const Cpoint2 expected[4][2] = {
        {{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}, {{100, 100}, {0, 100}}, {{0, 100}, {0, 0}}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(lines[k].flags, kFaceWireframe);
        EXPECT_EQ(lines[k].colour, makeColour(1, 2, 3));
        EXPECT_EQ(lines[k].vertices[0].screen(), expected[k][0]);
        EXPECT_EQ(lines[k].vertices[1].screen(), expected[k][1]);
    }
    // A triangle is the renderer's to outline.
    const std::vector<RenderCall> triangles = renderer->callsOf(RenderCall::triangle);
    ASSERT_EQ(triangles.size(), 1u);
    EXPECT_EQ(triangles[0].flags, kFaceWireframe);
    EXPECT_EQ(triangles[0].slot, -1);
    EXPECT_TRUE(renderer->callsOf(RenderCall::load).empty());
}

TEST_F(QueueTest, MasksApplyToPolygonsOnly) {
    // A polygon's flags are ANDed with the first mask and ORed with the second: Gouraud is
    // removed, halved colours survive and transparent is added. The line keeps its flags of 0.
    queue.setFaceFlagMasks({~uint32_t(kFaceGouraud), kFaceTransparent});
    EXPECT_EQ(queue.faceFlagsOr(), kFaceTransparent);
    queue.add(quad(kFaceGouraud | kFaceHalvedColours, 0, 1), squareRun(), 100);
    Cmatrix34 view;
    view.setIdentity();
    queue.queueLine3d(view, Cvector3(0, 0, 50), Cvector3(10, 0, 60), makeColour(2, 0, 0));
    queue.flush();
    ASSERT_EQ(renderer->calls.size(), 2u);
    // Both items sit in bucket 0, where the newest comes first, so the line precedes the quad
    // queued before it.
    EXPECT_EQ(renderer->calls[0].kind, RenderCall::line);
    EXPECT_EQ(renderer->calls[0].flags, 0u);
    EXPECT_EQ(renderer->calls[1].flags, kFaceHalvedColours | kFaceTransparent);
}

TEST_F(QueueTest, NormalDrawingScopeRestoresTheMasks) {
    queue.setFaceFlagMasks(kWireframeDrawing);
    {
        // All ones for AND and zero for OR leave a face's flags unchanged. The earlier masks come
        // back when the scope object is destroyed at the closing brace.
        CnormalDrawingScope normal(queue);
        EXPECT_EQ(queue.faceFlagsAnd(), 0xFFFFFFFFu);
        EXPECT_EQ(queue.faceFlagsOr(), 0u);
    }
    EXPECT_EQ(queue.faceFlagsAnd(), 0u);
    EXPECT_EQ(queue.faceFlagsOr(), uint32_t(kFaceWireframe));
}

TEST_F(QueueTest, TextureCoordinatesComeFromTheFaceAndTheWave) {
    pipeline.beginFrame(1);  // at 1000 ms: frame seconds 1
    Cvertex source;          // x + z = 0
    CrenderVertex* run = squareRun();
    // The wave takes its phase from the source vertex as well as from the time, so the vertices
    // need one to point to, and it must outlive the flush.
    for (int k = 0; k < 4; ++k) run[k].sourceVertex = &source;
    Cface& plain = quad(0, 0, 1);
    Cface& waving = quad(kFaceTextureWave, 0, 2);
    for (Cface* face : {&plain, &waving})
        for (int k = 0; k < 4; ++k) {
            face->uv[k][0] = 16.0f * float(k);
            face->uv[k][1] = 255.0f;
        }
    // Flushing after each face fixes the order of the recorded calls; in one flush the two would
    // share bucket 0 and come out newest first.
    queue.add(plain, run, 100);
    queue.flush();
    queue.add(waving, run, 100);
    queue.flush();
    const std::vector<RenderCall> quads = renderer->callsOf(RenderCall::quad);
    ASSERT_EQ(quads.size(), 2u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(quads[0].vertices[k].u, 16.0f * float(k));
        EXPECT_EQ(quads[0].vertices[k].v, 255.0f);
        // With one second on the clock and x + z = 0 the phase is 1, which shifts u by about 0.039
        // and v by about 0.025. v thus passes 255 without being clamped. The comparison is exact,
        // so the expression must round just as the queue's own does.
        EXPECT_EQ(quads[1].vertices[k].u, 16.0f * float(k) + std::sin(1.0f) * 0.046875f);
        EXPECT_EQ(quads[1].vertices[k].v, 255.0f + std::cos(1.0f) * 0.046875f);
    }
}

TEST_F(QueueTest, PickingSkipsUnownedAndRemappedFacesForOwnersAndTakesTheFirstOfEqualDepths) {
    int ownerA = 0, ownerB = 0, ownerC = 0;
    auto owned = [&](const void* owner, float z) {
        // Only the addresses of the owners matter. Each call allocates a fresh run, since one
        // shared run could carry just one owner.
        CrenderVertex* run = squareRun(z);
        for (int k = 0; k < 4; ++k) run[k].owner = owner;
        return run;
    };
    Cface& farLowBank = quad(0, 1, 1);
    Cface& nearHighBank = quad(0, 4, 2);
    Cface& nearTie = quad(0, 6, 3);
    Cface& unowned = quad(0, 0, 4);
    Cface& remapped = quad(kFaceRemappedCorners, 0, 5);
    queue.add(farLowBank, owned(&ownerA, 900), 900);
    queue.add(nearHighBank, owned(&ownerB, 100), 100);
    queue.add(nearTie, owned(&ownerC, 100), 100);
    queue.add(unowned, owned(nullptr, 50), 50);
    queue.add(remapped, owned(&ownerC, 40), 40);

    // pick returns the nearest face of any kind, here the remapped one at 40. pickNearest returns
    // an owner: it passes over the remapped face at 40 and the unowned one at 50, then meets a tie
    // at 100, which goes to ownerB, the one queued earlier and in the lower bucket.
    EXPECT_EQ(pipeline.pick(50, 50), &remapped);
    EXPECT_EQ(pipeline.pick(500, 50), nullptr);
    EXPECT_EQ(pipeline.pickNearest({50, 50}), &ownerB);
    EXPECT_EQ(pipeline.pickNearest({500, 50}), nullptr);

    pipeline.beginFrame(1);
    EXPECT_EQ(pipeline.pick(50, 50), nullptr);
    EXPECT_EQ(pipeline.pickNearest({50, 50}), nullptr);
}

// A large face tilted away from the eye (depth 100 at its top edge, 300 at its bottom) and a
// small level face over its middle: the small one's far corner is nearer than the large one's,
// yet under the point it may lie behind. Whatever the queue order (banks, then newest first),
// both picks name the face whose surface is nearer under the point.
TEST_F(QueueTest, PickingNamesTheFaceNearestUnderThePointInEitherQueueOrder) {
    const struct {
        // The reciprocal of the depth is what varies evenly across the screen. Halfway between
        // 1/100 and 1/300 it is 1/150, so the large face lies at 150 there. Averaging the depths
        // would give 200 and wrongly put the small face in front at 160 too.
        float smallDepth;  // the large face lies at 150 under (50, 50)
        bool smallInFront;
    } depths[] = {{160, false}, {140, true}};
    // Two rounds share a bank and swap the order of adding; the other two swap the banks. The
    // verdict must be the same in all of them.
    const struct {
        uint16_t largeBank, smallBank;
        bool largeFirst;
    } orders[] = {{0, 0, true}, {0, 0, false}, {1, 5, true}, {5, 1, true}};
    for (const auto& d : depths)
        for (const auto& o : orders) {
            pipeline.beginFrame(1);
            int largeOwner = 0, smallOwner = 0;
            CrenderVertex* large = screenRun({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
            for (int k = 0; k < 4; ++k) {
                large[k].z = k < 2 ? 100.0f : 300.0f;
                large[k].owner = &largeOwner;
            }
            // The point (50, 50) lies exactly on this triangle's slanted edge, so picking has to
            // count an edge as inside.
            CrenderVertex* small = screenRun({{40, 40}, {60, 40}, {60, 60}}, d.smallDepth);
            for (int k = 0; k < 3; ++k) small[k].owner = &smallOwner;
            Cface& largeFace = quad(0, o.largeBank, 1);
            Cface& smallFace = triangle(0, o.smallBank, 2);
            // The queued depth is that of the farthest corner. At 300 it exceeds both depths of
            // the small face, so picking by it would name the small one every time.
            auto addLarge = [&] { queue.add(largeFace, large, 300); };
            auto addSmall = [&] { queue.add(smallFace, small, d.smallDepth); };
            if (o.largeFirst) {
                addLarge();
                addSmall();
            } else {
                addSmall();
                addLarge();
            }
            SCOPED_TRACE(testing::Message() << "small at " << d.smallDepth << ", banks "
                                            << o.largeBank << "/" << o.smallBank);
            EXPECT_EQ(pipeline.pick(50, 50), d.smallInFront ? &smallFace : &largeFace);
            EXPECT_EQ(pipeline.pickNearest({50, 50}),
                      d.smallInFront ? static_cast<const void*>(&smallOwner) : &largeOwner);
            // Beside the small face only the large one is there.
            EXPECT_EQ(pipeline.pick(20, 80), &largeFace);
            EXPECT_EQ(pipeline.pickNearest({20, 80}), &largeOwner);
        }
}

// Queued points and lines have no area: a nearer one never hides the face behind it.
TEST_F(QueueTest, PickingLooksThroughQueuedPointsAndLines) {
    Cface& face = quad(0, 3, 1);
    queue.add(face, squareRun(500), 500);
    pipeline.setFocal(1.0f, 1.0f);
    Cmatrix34 view;
    view.setIdentity();
    // At depth 20 and focal 1, (50, 50) on the screen is this point of view space.
    const Cvector3 under(float(50 - pipeline.centreX()) * 20, float(pipeline.centreY() - 50) * 20,
                         20);
    queue.queuePoint3d(view, under, makeColour(1, 0, 0));
    // Reaching 400 to either side at depth 20 makes 20 pixels each way on the screen, so the line
    // runs straight through the picked point.
    queue.queueLine3d(view, under - Cvector3(400, 0, 0), under + Cvector3(400, 0, 0),
                      makeColour(1, 0, 0));
    // Makes sure the point and the line really are in the queue; otherwise the pick below would
    // succeed without looking through anything.
    ASSERT_EQ(queue.entryCount(), 3);
    EXPECT_EQ(pipeline.pick(50, 50), &face);
}

TEST_F(QueueTest, PickingSkipsFacesWhoseCornerCountOutrunsTheirIndices) {
    Cface& face = quad(0, 0);
    face.index[3] = kNoCorner;  // a triangle by its indices, a quad by its count
    face.cornerCount = 4;
    queue.add(face, squareRun(), 100);
    EXPECT_EQ(pipeline.pick(50, 50), nullptr);
    // The entry refers to the face itself, so the new count takes effect without queueing again.
    // (60, 30) is well inside the triangle of the first three corners.
    face.cornerCount = 3;
    EXPECT_EQ(pipeline.pick(60, 30), &face);
}

TEST_F(QueueTest, LinesAreQueuedFromTheFarEndToTheNearPlane) {
    pipeline.setFocal(1.0f, 1.0f);
    Cmatrix34 view;
    view.setIdentity();
    // Both ends, at depths 5 and 9, are nearer than the near plane, so nothing is queued.
    queue.queueLine3d(view, Cvector3(0, 0, 5), Cvector3(40, 0, 9), makeColour(1, 0, 0));
    EXPECT_EQ(queue.entryCount(), 0);
    // The near end is passed first, yet the entry must start with the far end and take its depth
    // of 30. x falls by 2 for each unit of depth, from 40 at 30, so an x of 0 puts the cut at
    // depth 10.
    queue.queueLine3d(view, Cvector3(-20, 0, 0), Cvector3(40, 0, 30), makeColour(1, 0, 0));
    ASSERT_EQ(queue.entryCount(), 1);
    const CqueueEntry& entry = queue.entry(0);
    EXPECT_EQ(entry.depth, 30.0f);
    EXPECT_EQ(entry.corners, 2);
    EXPECT_EQ(entry.face->attributes, 0u);
    EXPECT_EQ(queue.bucketHead(0), 0);
    const CrenderVertex& farEnd = entry.vertices[0];
    const CrenderVertex& cut = entry.vertices[1];
    EXPECT_EQ(farEnd.x, 40.0f);
    EXPECT_EQ(cut.z, kNear);
    EXPECT_EQ(cut.x, 0.0f);  // a third of the way from (40, 30) to (-20, 0)
    EXPECT_EQ(cut.behind, 0);
    EXPECT_EQ(cut.colour, (Ccolour{128, 128, 128, 128}));
}

TEST_F(QueueTest, PointsAndLinesWidenTheirColours) {
    Cmatrix34 view;
    view.setIdentity();
    // Each channel keeps five bits, moved up by three: 31 * 8 = 248. In 0x0020 only the lowest bit
    // of the middle channel is set, which is dropped, so the point comes out black. The top five
    // bits of 0xF800 land in the third component.
    pipeline.drawPoint3d(Cvector3(0, 0, 50), 0xFFFF, view);
    pipeline.drawPoint3d(Cvector3(0, 0, 50), 0x0020, view);
    pipeline.drawPoint3d(Cvector3(0, 0, 5), 0xFFFF, view);  // nearer than the near plane
    pipeline.drawLine3d(Cvector3(0, 0, 50), Cvector3(5, 0, 60), 0xF800, view);
    ASSERT_EQ(queue.entryCount(), 3);
    queue.flush();
    const std::vector<RenderCall> points = renderer->callsOf(RenderCall::point);
    const std::vector<RenderCall> lines = renderer->callsOf(RenderCall::line);
    ASSERT_EQ(points.size(), 2u);
    ASSERT_EQ(lines.size(), 1u);
    // Newest first within bucket 0.
    EXPECT_EQ(points[0].colour, (Ccolour{0, 0, 0, 64}));
    EXPECT_EQ(points[1].colour, (Ccolour{248, 248, 248, 64}));
    EXPECT_EQ(lines[0].colour, (Ccolour{0, 0, 248, 64}));
}

TEST_F(QueueTest, GeneratedFacesAndPoolRunOutQuietly) {
    Cmatrix34 view;
    view.setIdentity();
    // Each point uses up one generated face, so the last three requests are refused without adding
    // an entry.
    for (int i = 0; i < CfaceQueue::kGeneratedFaces + 3; ++i)
        queue.queuePoint3d(view, Cvector3(0, 0, 50), makeColour(1, 0, 0));
    EXPECT_EQ(queue.generatedFaceCount(), CfaceQueue::kGeneratedFaces);
    EXPECT_EQ(queue.entryCount(), CfaceQueue::kGeneratedFaces);

    pipeline.beginFrame(1);
    // Leaves three vertices in the pool. The first line takes two; the second finds only one and
    // must be dropped whole, without using up that last vertex.
    ASSERT_NE(pipeline.allocVertices(Cpipeline3d::kVertexPoolSize - 3), nullptr);
    queue.queueLine3d(view, Cvector3(0, 0, 50), Cvector3(1, 0, 50), makeColour(1, 0, 0));
    queue.queueLine3d(view, Cvector3(0, 0, 50), Cvector3(1, 0, 50), makeColour(1, 0, 0));
    EXPECT_EQ(queue.entryCount(), 1);
    EXPECT_EQ(pipeline.poolUsed(), Cpipeline3d::kVertexPoolSize - 1);
}

// Slot -1: the renderer draws the face in its colour, without a texture.
TEST_F(QueueTest, TextureNumbersBeyondTheBanksDrawUntextured) {
    // 1024 is the first number past the banks and 65535 the largest a 16-bit bank can hold. The
    // texture flag stays set on the face, so the slot of -1 alone tells the renderer to leave the
    // texture out.
    queue.add(quad(kFaceTextured | kFaceGouraud, 1024, 1), squareRun(), 100);
    queue.add(quad(kFaceTextured, 65535, 2), squareRun(), 100);
    queue.flush();
    const std::vector<RenderCall> quads = renderer->callsOf(RenderCall::quad);
    ASSERT_EQ(quads.size(), 2u);
    for (const RenderCall& call : quads) EXPECT_EQ(call.slot, -1);
    EXPECT_EQ(quads[0].flags, uint32_t(kFaceTextured | kFaceGouraud));
    EXPECT_TRUE(renderer->callsOf(RenderCall::load).empty());
}

TEST_F(QueueTest, TheTextureViewsTrianglesAreDrawnAtOnce) {
    CrenderVertex a = screenVertex(0, 0, 50), b = screenVertex(10, 0, 50),
                  c = screenVertex(10, 10, 50);
    // This call bypasses the queue: the triangle is recorded without a flush and no entry appears.
    // The given depth of 50 is replaced by 1 at every corner, which keeps the texture free of
    // perspective, and the alpha of 255 keeps it free of fog. Texture 2000 is beyond the banks,
    // hence slot -1.
    queue.drawTexturedTriangle(kFaceTextured, a, b, c, 2000, makeColour(1, 0, 0));
    const std::vector<RenderCall> triangles = renderer->callsOf(RenderCall::triangle);
    ASSERT_EQ(triangles.size(), 1u);
    EXPECT_EQ(triangles[0].flags, uint32_t(kFaceTextured));
    EXPECT_EQ(triangles[0].slot, -1);
    for (const CrenderVertex& v : triangles[0].vertices) {
        EXPECT_EQ(v.z, 1.0f);
        EXPECT_EQ(v.reciprocalDepth, 1.0f);
        EXPECT_EQ(v.fogAlpha, 255);
    }
    EXPECT_EQ(queue.entryCount(), 0);
}
