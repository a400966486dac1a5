#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Camera.h"
#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "engine/SoftRenderer.h"
#include "tests/character/SkelFixtures.h"
#include "tests/engine/RenderFixture.h"

using namespace skel_fixtures;

namespace {

constexpr Ccolour kWhite{255, 255, 255, 64};

Cface frontQuad(uint16_t a) {
    return Cface::makeQuad(kFaceGouraud, kWhite, a, uint16_t(a + 1), uint16_t(a + 2),
                           uint16_t(a + 3));
}

// A pipeline without a renderer is enough for what is queued; the image test adds one.
class SkelDrawing : public SkelTest {
protected:
    SkelDrawing() {
        body.setName("body");
        g_pipeline = &pipeline;
        pipeline.setFocal(64.0f, 64.0f);
        pipeline.setNearPlane(8.0f);
        pipeline.setScreenSize(64, 64);
    }
    ~SkelDrawing() override { g_pipeline = nullptr; }

    // Two quads facing a camera that looks along +z: a root at x -16..16 and an IK-flagged hand
    // at x 24..40, both between heights 16 and 40, the hand's pivot on the root's slot 1.
    void buildTwoQuads() {
        setMesh(body.mesh,
                {{-16, 40, 0},
                 {16, 40, 0},
                 {16, 16, 0},
                 {-16, 16, 0},
                 {24, 40, 0},
                 {40, 40, 0},
                 {40, 16, 0},
                 {24, 16, 0}},
                {frontQuad(0), frontQuad(4)});
        addMember(body, {"body", {0, 1, 2, 3}, {}, {}, {{24, 16, 0}}});
        addMember(body, {"hand", {4, 5, 6, 7}, {24, 16, 0}, {24, 16, 0}, {}});
        addModel("m", {{"body", ""}, {"hand", "body"}});
        addSkel("s", "m", {"body", "hand"});
        character.build("s");
        ASSERT_EQ(character.partCount, 2);
        character.parts[1].ikFlag = 1;
    }

    CsceneModel body;
    Cpipeline3d pipeline;
};

TEST_F(SkelDrawing, ShadingHoldsTheLightFactorBetweenTheFloorAndOne) {
    CskelPart part;
    part.vertexCount = 5;
    part.vertexNormals = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0.6f, 0.8f}};
    const Cvector3 light(0, 1, 0);
    struct Case {
        int level;
        uint8_t expected[5];
    };
    // Facing the light, away from it, across it, without a normal, and at 0.6.
    const Case cases[] = {{240, {240, 108, 108, 108, 144}}, {64, {64, 28, 28, 28, 38}}};
    for (const Case& c : cases) {
        CrenderVertex run[5] = {};
        for (CrenderVertex& v : run) v.colour = Ccolour{1, 2, 3, 77};
        part.shadeVertices(run, light, c.level);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(run[i].colour.r, c.expected[i]) << c.level << " " << i;
            EXPECT_EQ(run[i].colour.g, c.expected[i]);
            EXPECT_EQ(run[i].colour.b, c.expected[i]);
            EXPECT_EQ(run[i].colour.a, 77);
        }
    }
}

TEST_F(SkelDrawing, ReflectionsLookUpTheirTextureByTheNormalSeenFromTheCamera) {
    CskelPart part;
    part.vertexCount = part.faceCount = 1;
    part.firstVertex = 7;  // corners are character-wide, normals the part's own
    part.faces = {Cface::makePoint(0, kWhite, 7)};
    part.vertexNormals = {{0, 0, 1}};
    const float noUv[4][2] = {};
    part.reflectionFaces = {Cface().makeTexQuad(0x811, 7, 7, 7, 7, noUv, 53),
                            Cface().makeTexQuad(0x891, 7, 7, 7, 7, noUv, 53)};
    part.reflectionFaceCount = 2;
    Ccamera camera;
    part.queueReflectionFaces(camera, nullptr, 0);
    EXPECT_EQ(part.reflectionFaces[0].uv[0][0], 192);
    EXPECT_EQ(part.reflectionFaces[0].uv[0][1], 64);
    EXPECT_EQ(part.reflectionFaces[1].uv[3][0], 64);
    EXPECT_EQ(part.reflectionFaces[1].uv[3][1], 192);

    // Turned a quarter about y, the normal points along x: u moves by 63.
    part.world.fromEuler(Cvector3(0, 1.5707964f, 0));
    part.queueReflectionFaces(camera, nullptr, 0);
    EXPECT_EQ(part.reflectionFaces[0].uv[0][0], 192 - 63);
    EXPECT_EQ(part.reflectionFaces[1].uv[0][0], 64 - 63);
}

TEST_F(SkelDrawing, PutOnGroundStandsTheLowestVertexOnTheFloor) {
    buildTwoQuads();
    character.rootRotation = Cvector3(0.3f, 0.5f, 0);
    character.rootPosition = Cvector3(100, 250, -40);
    character.putOnGround();
    float lowest = 1e9f;
    for (const CskelPart& part : character.parts)
        for (int v = 0; v < part.vertexCount; ++v)
            lowest = std::min(lowest, drawnAt(character, part, v).y);
    EXPECT_NEAR(lowest, 0, 1e-3f);
    EXPECT_EQ(character.rootPosition.x, 100);

    CskelInstance empty;
    empty.rootPosition = Cvector3(1, 2, 3);
    empty.putOnGround();
    EXPECT_EQ(empty.rootPosition, Cvector3(1, 2, 3));
}

TEST_F(SkelDrawing, BonesMarkJointsBoneEndsBonesAndAxes) {
    buildTwoQuads();
    Ccamera camera;
    camera.position = Cvector3(0, 0, -128);
    character.rootPosition = Cvector3(1, 2, 3);
    character.updateWorld();
    pipeline.beginFrame(0);
    character.drawBones(camera);
    EXPECT_EQ(character.parts[0].joint, Cvector3(1, 2, 3));
    expectNear(character.parts[1].joint, Cvector3(25, 18, 3), 1e-4f);
    // Two joints and the hand's bone end; one bone; three axes a part.
    EXPECT_EQ(pipeline.faceQueue().entryCount(), 3 + 1 + 6);
}

TEST_F(SkelDrawing, APoolThatCannotHoldTheCharacterQueuesNothingOfIt) {
    buildTwoQuads();
    Ccamera camera;
    camera.position = Cvector3(0, 0, -128);
    pipeline.beginFrame(0);
    ASSERT_NE(pipeline.allocVertices(Cpipeline3d::kVertexPoolSize - 8), nullptr);
    EXPECT_EQ(character.render(camera, 32, 18), nullptr);
    EXPECT_EQ(pipeline.faceQueue().entryCount(), 0);

    // With room for the character but not its mirror: the character alone.
    pipeline.beginFrame(0);
    ASSERT_NE(pipeline.allocVertices(Cpipeline3d::kVertexPoolSize - 12), nullptr);
    EXPECT_EQ(character.render(camera, 32, 18), &character.parts[0]);
    EXPECT_EQ(pipeline.faceQueue().entryCount(), 2);
}

// The two quads with their mirror through the software renderer into a 64 x 64 memory buffer:
// the character shaded at the floor of level 240, its mirror at the floor of level 64, the hand
// outlined in black.
class SkelImage : public SkelDrawing {
protected:
    static constexpr uint16_t kBackground = 0x1234;

    SkelImage() {
        device.SetFormat(64, 64);
        renderer.init(64, 64, device.pitch());
        renderer.setDevice(&device);
        renderer.setPixelFormat(device.redMask(), device.greenMask(), device.blueMask());
        pipeline.setRenderer(&renderer);
        pipeline.setViewport(0, 0, 63, 63);
    }
    uint16_t at(int x, int y) {
        const uint16_t* pixels = device.Lock();
        device.unlock();
        return pixels[y * device.pitch() / 2 + x];
    }

    Cdd device;
    CsoftRenderer renderer;
};

TEST_F(SkelImage, TwoPartsWithTheirMirrorAndTheHandsOutline) {
    buildTwoQuads();
    Ccamera camera;
    camera.position = Cvector3(0, 0, -128);  // screen x = x / 2 + 32, y = 32 - y / 2
    {
        uint16_t* pixels = device.Lock();
        device.unlock();
        std::fill(pixels, pixels + 64 * device.pitch() / 2, kBackground);
    }
    pipeline.beginFrame(1);
    CskelPart* picked = character.render(camera, 48, 18);
    pipeline.faceQueue().flush();
    pipeline.endFrame();
    EXPECT_EQ(picked, &character.parts[1]);

    // Luma of grey 108 is 27392 after its low byte, 27285 through no fog: level 13; grey 28
    // gives 6885: level 3.
    const uint16_t lit = testing_support::shade565(15, 15, 15, 13);
    const uint16_t mirrored = testing_support::shade565(15, 15, 15, 3);
    EXPECT_EQ(at(32, 18), lit);  // the root
    EXPECT_EQ(at(26, 22), lit);
    EXPECT_EQ(at(48, 18), lit);  // the hand
    EXPECT_EQ(at(32, 46), mirrored);
    EXPECT_EQ(at(48, 50), mirrored);
    for (auto [x, y] : {std::pair{8, 8}, {32, 32}, {42, 18}, {56, 18}, {32, 6}, {32, 58}})
        EXPECT_EQ(at(x, y), kBackground) << x << ", " << y;
    // The hand's outline is drawn before its faces, which fill their rows from the left and
    // top edges up to the right and bottom ones: the outline shows along those two.
    for (auto [x, y] : {std::pair{52, 12}, {52, 23}, {44, 24}, {52, 24}})
        EXPECT_EQ(at(x, y), 0) << x << ", " << y;
    EXPECT_EQ(at(44, 18), lit);
    // The root has none.
    EXPECT_EQ(at(40, 18), kBackground);
    EXPECT_EQ(at(32, 24), kBackground);
}

}  // namespace
