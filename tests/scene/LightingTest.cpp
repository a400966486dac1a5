#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <thread>

#include "platform/HeadlessUi.h"
#include "scene/RadiositySolver.h"
#include "scene/SceneLight.h"
#include "tests/scene/LightingFixtures.h"
#include "tests/scene/SceneBytes.h"
#include "tests/support/LiveHeap.h"

using namespace lighting_test;
using testing_support::liveHeapBytes;

namespace {

// Every vertex of the lighting mesh has this grey.
void expectGrey(const Cscene& scene, int grey, const char* what) {
    ASSERT_GT(scene.lightingMesh.vertexCount, 0) << what;
    for (int32_t v = 0; v < scene.lightingMesh.vertexCount; ++v) {
        const Ccolour& c = scene.lightingMesh.vertices[size_t(v)].colour;
        EXPECT_EQ(c.r, grey) << what << ", vertex " << v;
        EXPECT_EQ(c.g, grey) << what << ", vertex " << v;
        EXPECT_EQ(c.b, grey) << what << ", vertex " << v;
    }
}

// Two models of 10,000 separate triangles and a small quad: 60,004 vertices once merged.
void buildOverTheLimit(Cscene& scene) {
    Cmesh half;
    for (int i = 0; i < 10000; ++i) {
        const float x = 4.0f * float(i % 200), z = 4.0f * float(i / 200);
        const uint16_t a = addVertex(half, {x, 0, z}), b = addVertex(half, {x + 2, 0, z}),
                       c = addVertex(half, {x, 0, z + 2});
        addFace(half, Cface::makeTriangle(0, makeColour(1, 1, 1), a, b, c));
    }
    addModel(scene, half);
    addModel(scene, half, {0, 0, 2000});
    Cmesh quad;
    addFloor(quad, 2, 0);
    addModel(scene, quad, {5000, 0, 5000});
    addLamp(scene, {0, 500, 0});
    scene.lightingMesh = quad;
}

}  // namespace

TEST(LightingWriteBack, AveragesSaturatesAndSpills) {
    struct Case {
        Cvector3 radiosity;
        int r, g, b;
    };
    const Case cases[] = {
        {{0.125f, 0.0625f, 0}, 166, 83, 0},
        {{0.25f, 0, 0}, 190, 71, 71},
        {{0.25f, 0.25f, 0.25f}, 190, 190, 190},
        {{0, 0, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CradiositySolver solver(1);
        solver.allocPatches(1);
        CradiosityPatch& patch = solver.patches[0];
        patch.cornerCount = 3;
        patch.area = 2;
        patch.radiosity = c.radiosity;
        // Vertex 3 is used by no face.
        const Cface face = Cface::makeTriangle(0, makeColour(0, 0, 0), 0, 1, 2);
        Cvertex vertices[4];
        solver.writeVertexColours(&face, vertices, 4);
        EXPECT_EQ(vertices[0].colour.r, c.r);
        EXPECT_EQ(vertices[1].colour.g, c.g);
        EXPECT_EQ(vertices[2].colour.b, c.b);
        EXPECT_EQ(vertices[2].colour.a, 0x80);  // alpha kept
        EXPECT_EQ(vertices[3].colour, (Ccolour{190, 190, 190, 0x80}));
    }
}

// One lamp over a 2 x 2 quad facing up, with an occluder between them where the case has one.
// Ambient alone gives 0.1 * 191 * 0.99 / 255 * 7 * 190 = 98; a default lamp at distance d adds
// 128 / 0.0078125^2 * 0.7415 / (4 pi d^2).
TEST(LightingDirect, OneLampOneQuadWorkedOutByHand) {
    constexpr int kNone = -1;
    struct Case {
        const char* what;
        Cvector3 lamp;
        int occluderAttributes;  // kNone: no occluder
        bool occluderFlipped;
        int expected;
    };
    const Case cases[] = {
        {"lamp below: the face is turned away, ambient alone", {0, -2048, 0}, kNone, false, 98},
        {"lamp 2048 above", {0, 2048, 0}, kNone, false, 137},
        {"lamp 1340 above saturates", {0, 1340, 0}, kNone, false, 190},
        {"lamp 1345 above does not", {0, 1345, 0}, kNone, false, 189},
        {"lamp in the face's plane, at its centre: not skipped", {0, 0, 0}, kNone, false, 190},
        {"opaque occluder: in shadow", {0, 2048, 0}, 0, false, 98},
        {"see-through occluder shadows nothing", {0, 2048, 0}, kFaceTransparent, false, 137},
        {"translucent occluder shadows nothing", {0, 2048, 0}, kFaceTranslucent, false, 137},
        {"one-sided occluder, lamp in front: shadow", {0, 2048, 0}, kFaceLightingBit, false, 98},
        {"one-sided occluder, lamp behind: no shadow", {0, 2048, 0}, kFaceLightingBit, true, 137},
    };
    for (const Case& c : cases) {
        platform::ScopedHeadlessUi ui;
        Cscene scene;
        Cmesh quad;
        addFloor(quad, 1, 0);
        addModel(scene, quad);
        if (c.occluderAttributes != kNone) {
            Cmesh occluder;
            addFloor(occluder, 4, 1000, uint32_t(c.occluderAttributes), c.occluderFlipped);
            addModel(scene, occluder);
        }
        addLamp(scene, c.lamp);
        scene.computeLighting(0);
        // The quad was merged last (the instance list runs newest first): its vertices follow
        // the occluder's.
        const int32_t first = scene.lightingMesh.vertexCount - 4;
        ASSERT_GE(first, 0) << c.what;
        for (int32_t v = first; v < first + 4; ++v) {
            const Ccolour& colour = scene.lightingMesh.vertices[size_t(v)].colour;
            EXPECT_EQ(colour.r, c.expected) << c.what;
            EXPECT_EQ(colour.g, c.expected) << c.what;
            EXPECT_EQ(colour.b, c.expected) << c.what;
        }
        if (c.occluderAttributes == int(kFaceTransparent)) {
            // Lit itself: 1048 from the lamp saturates.
            EXPECT_EQ(scene.lightingMesh.vertices[0].colour.r, 190) << c.what;
        }
        EXPECT_EQ(ui.openProgressBars, 0);
    }
}

TEST(LightingDirect, LampPowersAreTimesEightAndSwitchedOffInstancesCountForNothing) {
    platform::ScopedHeadlessUi ui;
    Cscene scene;
    Cmesh quad;
    addFloor(quad, 1, 0);
    addModel(scene, quad);
    // A switched-off model and a switched-off lamp right over the quad.
    Cmesh hidden;
    addFloor(hidden, 4, 1000);
    scene.newModelInstance({}, CsceneObject::MODEL)->on = 0;
    instanceModel(scene.instances)->mesh = hidden;
    addLamp(scene, {0, 10, 0})->on = 0;
    CsceneInstance* lamp = addLamp(scene, {0, 2048, 0});
    EXPECT_EQ(scene.countLights(), 1);
    // Powers 32 give twice the default light: 98 + 2 * (137.87 - 98.60) = 177.
    instanceLight(lamp)->setColour(32, 32, 32);
    scene.computeLighting(0);
    EXPECT_EQ(scene.lightingMesh.vertexCount, 4);
    expectGrey(scene, 177, "powers 32");
    // The run leaves the faces grey 191 and the progress went 1, 50, 100.
    EXPECT_EQ(scene.lightingMesh.faces[0].colour, (Ccolour{191, 191, 191, 64}));
    ASSERT_EQ(ui.progress.size(), 1u);
    EXPECT_EQ(ui.progress[0].range, 100);
    EXPECT_EQ(ui.progress[0].position, 100);
    EXPECT_TRUE(ui.progress[0].ended);
    EXPECT_FALSE(ui.progress[0].cancellable);
}

// The lit copy is drawn by its vertex colours: each face is shaded, whatever its model's
// attributes, except a face marked Unlit; the models keep their own faces.
TEST(LightingDirect, TheLitCopyIsShadedByItsLightExceptUnlitFaces) {
    platform::ScopedHeadlessUi ui;
    Cscene scene;
    const uint32_t attributes[] = {0, kFaceTextured, kFaceGouraud, kFaceTranslucent,
                                   kFaceUnlit | kFaceTextured};
    Cmesh mesh;
    for (const uint32_t a : attributes) addFloor(mesh, 100, 0, a);
    CsceneModel* model = addModel(scene, mesh);
    addLamp(scene, {0, 500, 0});
    scene.computeLighting(0);
    ASSERT_EQ(scene.lightingMesh.faceCount, 5);
    for (int f = 0; f < 5; ++f) {
        const uint32_t a = attributes[f];
        const uint32_t drawn = a & kFaceUnlit ? a : a | kFaceGouraud;
        EXPECT_EQ(scene.lightingMesh.faces[size_t(f)].attributes, drawn) << f;
        EXPECT_EQ(model->mesh.faces[size_t(f)].attributes, a) << f;
    }
}

// Along a floor under one lamp, the vertex colours follow the lamp's powers: darker at 0 than at
// 16, darker at 16 than at 255 under the lamp; at 16 the far end falls back toward the ambient.
TEST(LightingDirect, TheLightFollowsThePowersAndFallsOffWithDistance) {
    platform::ScopedHeadlessUi ui;
    Cscene scene;
    Cmesh floor;
    for (int i = -8; i < 8; ++i) {
        const float x = 512.0f * float(i);
        const Cvector3 c[4] = {{x, 0, -256}, {x, 0, 256}, {x + 512, 0, 256}, {x + 512, 0, -256}};
        addQuad(floor, c);
    }
    addModel(scene, floor);
    CsceneInstance* lamp = addLamp(scene, {0, 2048, 0});
    // The grey of the vertex nearest to x.
    auto greyAt = [&](float x) {
        const Cmesh& lit = scene.lightingMesh;
        int32_t best = 0;
        for (int32_t v = 1; v < lit.vertexCount; ++v)
            if (std::fabs(lit.vertices[size_t(v)].x - x) <
                std::fabs(lit.vertices[size_t(best)].x - x))
                best = v;
        return int(lit.vertices[size_t(best)].colour.g);
    };
    struct Case {
        float power;
        int under, far;
    } cases[] = {
        {0, 98, 98},  // the ambient light alone
        {16, 136, 102},
        {255, 190, 164},
    };
    for (const Case& c : cases) {
        instanceLight(lamp)->setColour(c.power, c.power, c.power);
        scene.computeLighting(0);
        EXPECT_EQ(greyAt(0), c.under) << c.power;
        EXPECT_EQ(greyAt(4096), c.far) << c.power;
    }
}

// A closed box of 96 quads with a lamp inside: radiosity only adds light, and goes on until the
// unshot light is at most 1 % of the total.
TEST(LightingRadiosity, ClosedBoxOnlyGainsLightAndConverges) {
    platform::ScopedHeadlessUi ui;
    Cscene scene;
    addModel(scene, insideOfBox(1000, 4));
    addLamp(scene, {300, 200, -100});
    scene.computeLighting(0);
    const std::vector<uint32_t> direct = vertexColours(scene);
    scene.computeLighting(1);
    const std::vector<uint32_t> bounced = vertexColours(scene);
    ASSERT_EQ(direct.size(), bounced.size());
    ASSERT_EQ(direct.size(), 98u);  // 6 * 25 corners welded along the box's edges
    int brighter = 0;
    for (size_t v = 0; v < direct.size(); ++v) {
        const Ccolour a = Ccolour::fromWord(direct[v]), b = Ccolour::fromWord(bounced[v]);
        EXPECT_GE(b.r, a.r) << v;
        EXPECT_GE(b.g, a.g) << v;
        EXPECT_GE(b.b, a.b) << v;
        brighter += b.r > a.r;
    }
    EXPECT_GT(brighter, 40);
    EXPECT_TRUE(ui.boxes.empty());
    ASSERT_EQ(ui.progress.size(), 2u);
    EXPECT_TRUE(ui.progress[1].cancellable);
    EXPECT_EQ(ui.progress[1].position, 99);  // the last pass left at most 1 % unshot
    EXPECT_EQ(ui.openProgressBars, 0);

    // The solver's own view of the end.
    Cmesh& mesh = scene.lightingMesh;
    CradiositySolver solver(2);
    const ClightRecord lamp{{300, 200, -100}, {128, 128, 128}};
    solver.setup(mesh.faces.data(), mesh.faceCount, mesh.vertices.data(), mesh.vertexCount, &lamp,
                 1, {0.1f, 0.1f, 0.1f}, 0.0078125f);
    int64_t passes = 0;
    const CradiositySolver::LoopEnd end = solver.radiosityLoop(1000000, [&](int) {
        ++passes;
        return false;
    });
    EXPECT_TRUE(end.converged);
    EXPECT_EQ(end.passes, passes);
    EXPECT_GT(passes, 10);
    EXPECT_LE(100 * luminance(solver.unshotLight) / luminance(solver.totalLight), 1.0f);
}

TEST(LightingRadiosity, EmitterBrighterThanTheLampShootsFirst) {
    Cmesh box = insideOfBox(1000, 2);
    box.faces[5].attributes |= kFaceEmitter;
    for (int32_t f = 0; f < box.faceCount; ++f) box.faces[size_t(f)].colour = {191, 191, 191, 64};
    CradiositySolver solver(3);
    const ClightRecord lamp{{0, 0, 0}, {128, 128, 128}};
    solver.setup(box.faces.data(), box.faceCount, box.vertices.data(), box.vertexCount, &lamp, 1,
                 {0.1f, 0.1f, 0.1f}, 0.0078125f);
    // An emitter starts with 191 per unit of area, over the scale squared, and reflects the
    // direction of its colour.
    CradiosityPatch patch;
    patch.cornerCount = 4;
    for (int k = 0; k < 4; ++k) {
        const Cvertex& v = box.vertices[box.faces[5].index[k]];
        patch.corners[k].set(v.x, v.y, v.z);
    }
    patch.initFromFace(box.faces[5], 0.0078125f);
    EXPECT_FLOAT_EQ(patch.area, 1000 * 1000);
    EXPECT_FLOAT_EQ(patch.unshot.x, 191 / 1e6f / (0.0078125f * 0.0078125f));
    EXPECT_EQ(patch.radiosity, patch.unshot);
    EXPECT_FLOAT_EQ(patch.reflectance.y, 1 / std::sqrt(3.0f));
    const Cvector3 before = solver.patches[0].radiosity;
    solver.radiosityLoop(1, {});
    EXPECT_EQ(solver.patches[5].unshot, Cvector3());
    EXPECT_GT(solver.patches[0].radiosity.x, before.x);  // it faces the emitter
}

TEST(LightingRadiosity, PassCapStopsTheLoop) {
    Cmesh box = insideOfBox(1000, 3);
    CradiositySolver solver(2);
    const ClightRecord lamp{{0, 0, 0}, {128, 128, 128}};
    solver.setup(box.faces.data(), box.faceCount, box.vertices.data(), box.vertexCount, &lamp, 1,
                 {0.1f, 0.1f, 0.1f}, 0.0078125f);
    std::vector<int> positions;
    const CradiositySolver::LoopEnd end = solver.radiosityLoop(3, [&](int percent) {
        positions.push_back(percent);
        return false;
    });
    EXPECT_EQ(end.passes, 3);
    EXPECT_FALSE(end.converged);
    EXPECT_FALSE(end.cancelled);
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_LE(positions[0], positions[1]);
    EXPECT_LE(positions[1], positions[2]);
    EXPECT_EQ(end.percent, positions[2]);
}

// Scenes that end at once and soundly, whatever they hold.
TEST(LightingDegenerate, EveryOddSceneEndsCleanly) {
    struct Case {
        const char* what;
        void (*build)(Cscene&);
        int mode;
        int faces;         // faces of the lighting mesh afterwards
        const char* says;  // what the box shown says, in part; null: no box
        bool progress;     // a bar was shown
    };
    const Case cases[] = {
        {"no lamp: the mesh is kept",
         [](Cscene& s) {
             Cmesh quad;
             addFloor(quad, 1, 0);
             addModel(s, quad);
             s.lightingMesh = quad;
         },
         1, 1, nullptr, false},
        {"lamps without models",
         [](Cscene& s) {
             addLamp(s, {0, 100, 0});
         },
         1, 0, nullptr, false},
        {"floors only",
         [](Cscene& s) {
             Cmesh floors;
             for (int i = 0; i < 8; ++i)
                 for (int j = 0; j < 8; ++j) {
                     const float x = 512.0f * float(i), z = 512.0f * float(j);
                     const Cvector3 c[4] = {
                         {x, 0, z}, {x, 0, z + 512}, {x + 512, 0, z + 512}, {x + 512, 0, z}};
                     addQuad(floors, c);
                 }
             addModel(s, floors);
             addLamp(s, {1000, 700, 1000});
         },
         1, 64, nullptr, true},
        {"a single quad, lamp in its plane",
         [](Cscene& s) {
             Cmesh quad;
             addFloor(quad, 100, 0);
             addModel(s, quad);
             addLamp(s, {300, 0, 0});
         },
         1, 1, nullptr, true},
        {"a zero-area emitter beside a quad",
         [](Cscene& s) {
             Cmesh mesh;
             addFloor(mesh, 100, 0);
             const Cvector3 line[4] = {{0, 50, 0}, {10, 50, 0}, {20, 50, 0}, {30, 50, 0}};
             addQuad(mesh, line, kFaceEmitter);
             addModel(s, mesh);
             addLamp(s, {0, 500, 0});
         },
         1, 2, nullptr, true},
        {"1- and 2-corner faces",
         [](Cscene& s) {
             Cmesh mesh;
             addFloor(mesh, 100, 0);
             const uint16_t a = addVertex(mesh, {0, 50, 0}), b = addVertex(mesh, {10, 50, 0});
             addFace(mesh, Cface::makePoint(kFaceEmitter, makeColour(255, 255, 255), a));
             addFace(mesh, Cface::makeSegment(0, makeColour(255, 255, 255), a, b));
             addModel(s, mesh);
             addLamp(s, {0, 500, 0});
         },
         1, 3, nullptr, true},
        {"a mesh over the vertex limit", buildOverTheLimit, 1, 0,
         "compte 60004 sommets, plus que la limite de 59999", false},
        {"a small emitter just above a large floor",
         [](Cscene& s) {
             Cmesh mesh;
             addFloor(mesh, 5000, 0);
             addFloor(mesh, 0.6f, 0.5f, kFaceEmitter, true);
             addModel(s, mesh);
             addLamp(s, {0, 3000, 0});
         },
         1, 2, nullptr, true},
    };
    for (const Case& c : cases) {
        platform::ScopedHeadlessUi ui;
        scene_bytes::RecordingHooks hooks;
        Cscene scene;
        hooks.attachTo(scene);
        c.build(scene);
        scene.computeLighting(c.mode);
        EXPECT_EQ(scene.lightingMesh.faceCount, c.faces) << c.what;
        ASSERT_EQ(ui.boxes.size(), c.says ? 1u : 0u) << c.what;
        if (c.says) {
            EXPECT_NE(ui.boxes[0].text.find(c.says), std::string::npos) << ui.boxes[0].text;
        }
        EXPECT_EQ(!ui.progress.empty(), c.progress) << c.what;
        EXPECT_EQ(ui.openProgressBars, 0) << c.what;
        // Every run that had a lamp marks the Preview.
        const bool marked = hooks.called("redraw " + std::to_string(int(ViewWindow::preview)));
        EXPECT_EQ(marked, scene.countLights() > 0) << c.what;
        for (int32_t v = 0; v < scene.lightingMesh.vertexCount; ++v) {
            const Ccolour& colour = scene.lightingMesh.vertices[size_t(v)].colour;
            EXPECT_LE(colour.r, 190) << c.what;
            EXPECT_LE(colour.g, 190) << c.what;
            EXPECT_LE(colour.b, 190) << c.what;
        }
    }
}

TEST(LightingRadiosity, HeadlessCancelAfterTwoPassesKeepsThePartialLight) {
    platform::ScopedHeadlessUi ui;
    Cscene scene;
    addModel(scene, insideOfBox(1000, 4));
    addLamp(scene, {300, 200, -100});
    scene.computeLighting(0);
    const std::vector<uint32_t> direct = vertexColours(scene);
    ui.cancelAfterPolls = 2;
    scene.computeLighting(1);
    ASSERT_EQ(ui.progress.size(), 2u);
    EXPECT_EQ(ui.progress[1].polls, 2);
    EXPECT_TRUE(ui.progress[1].ended);
    EXPECT_EQ(ui.openProgressBars, 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    const std::string percent = std::to_string(ui.progress[1].position) + " %";
    EXPECT_NE(ui.boxes[0].text.find(percent), std::string::npos) << ui.boxes[0].text;
    EXPECT_NE(ui.boxes[0].text.find("2 passes"), std::string::npos) << ui.boxes[0].text;
    const std::vector<uint32_t> partial = vertexColours(scene);
    ASSERT_EQ(partial.size(), direct.size());
    EXPECT_NE(partial, direct);  // two shots were written
    for (size_t v = 0; v < direct.size(); ++v)
        EXPECT_GE(Ccolour::fromWord(partial[v]).r, Ccolour::fromWord(direct[v]).r);
}

// Any number of threads gives the same bytes.
TEST(LightingThreads, SameBytesForAnyThreadCount) {
    struct Scene {
        const char* what;
        void (*build)(Cscene&);
    };
    const Scene scenes[] = {
        {"box",
         [](Cscene& s) {
             addModel(s, insideOfBox(1000, 5));
             addLamp(s, {300, 200, -100});
             addLamp(s, {-500, -300, 400});
         }},
        {"sample room",
         [](Cscene& s) {
             ASSERT_TRUE(s.loadRoom(std::string(TARVEL_SOURCE_DIR) + "/data/rooms/demo."));
         }},
    };
    const int cores = int(std::thread::hardware_concurrency());
    for (const Scene& entry : scenes)
        for (int mode : {0, 1}) {
            std::vector<uint32_t> reference;
            for (int threads : {1, 2, 3, cores, 0}) {
                platform::ScopedHeadlessUi ui;
                Cscene scene;
                entry.build(scene);
                ASSERT_GT(scene.countLights(), 0) << entry.what;
                scene.computeLighting(mode, threads);
                const std::vector<uint32_t> colours = vertexColours(scene);
                ASSERT_FALSE(colours.empty()) << entry.what;
                if (reference.empty())
                    reference = colours;
                else
                    EXPECT_EQ(colours, reference)
                        << entry.what << " mode " << mode << ", " << threads << " threads";
            }
        }
}

// The form factor cache makes rows while the budget lasts; a reset forgets them.
TEST(LightingRadiosity, FormFactorRowsStayWithinTheBudget) {
    CformFactorCache cache(3 * 10 * int64_t(sizeof(float)));
    cache.reset(10);
    float* row = cache.rowFor(4);
    ASSERT_NE(row, nullptr);
    for (int j = 0; j < 10; ++j) EXPECT_FALSE(CformFactorCache::isKnown(row[j]));
    row[2] = CformFactorCache::entryOf(0.25f);
    EXPECT_EQ(cache.rowFor(4), row);  // the same row, its values kept
    EXPECT_EQ(CformFactorCache::formFactorOf(cache.rowFor(4)[2]), 0.25f);
    EXPECT_NE(cache.rowFor(0), nullptr);
    EXPECT_NE(cache.rowFor(9), nullptr);
    EXPECT_EQ(cache.rowFor(5), nullptr);  // past the budget
    EXPECT_EQ(cache.rowFor(-1), nullptr);
    EXPECT_EQ(cache.rowFor(10), nullptr);
    EXPECT_EQ(cache.bytes(), 3 * 10 * int64_t(sizeof(float)));
    cache.reset(10);
    EXPECT_EQ(cache.bytes(), 0);
    ASSERT_NE(cache.rowFor(5), nullptr);
    EXPECT_FALSE(CformFactorCache::isKnown(cache.rowFor(5)[2]));
    // A row made ahead is the next one taken, cleared, and counts once taken.
    EXPECT_TRUE(cache.prepareRow());
    EXPECT_FALSE(cache.prepareRow());  // one waits already
    EXPECT_EQ(cache.bytes(), 10 * int64_t(sizeof(float)));
    float* taken = cache.rowFor(7);
    ASSERT_NE(taken, nullptr);
    for (int j = 0; j < 10; ++j) EXPECT_FALSE(CformFactorCache::isKnown(taken[j]));
    EXPECT_EQ(cache.bytes(), 2 * 10 * int64_t(sizeof(float)));
    EXPECT_TRUE(cache.prepareRow());
}

// A radiosity run makes thousands of rows and drops them at once: they come from pages of their
// own, so that none is left behind in the heap as a free piece that stays resident.
TEST(LightingRadiosity, FormFactorRowsLeaveTheHeapAlone) {
    constexpr int32_t kPatches = 2000;
    constexpr int32_t kRows = 1000;  // 8 MB of rows
    const size_t before = liveHeapBytes();
    {
        CformFactorCache cache;
        cache.reset(kPatches);
        const size_t table = liveHeapBytes();
        float* previous = nullptr;
        for (int32_t shooter = 0; shooter < kRows; ++shooter) {
            if (shooter % 2 == 0) {
                EXPECT_TRUE(cache.prepareRow());
            }
            float* row = cache.rowFor(shooter);
            ASSERT_NE(row, nullptr);
            ASSERT_NE(row, previous);
            EXPECT_FALSE(CformFactorCache::isKnown(row[0]));
            EXPECT_FALSE(CformFactorCache::isKnown(row[kPatches - 1]));
            row[kPatches - 1] = CformFactorCache::entryOf(0.5f);
            previous = row;
        }
        EXPECT_EQ(cache.bytes(), int64_t(kRows) * kPatches * int64_t(sizeof(float)));
        EXPECT_LT(liveHeapBytes() - table, size_t(64) << 10);
        EXPECT_EQ(CformFactorCache::formFactorOf(cache.rowFor(0)[kPatches - 1]), 0.5f);
        cache.reset(kPatches);  // the rows go back, and new ones start unknown
        EXPECT_FALSE(CformFactorCache::isKnown(cache.rowFor(7)[kPatches - 1]));
    }
    EXPECT_LT(liveHeapBytes(), before + (size_t(64) << 10));
}

// Every form factor, 0 included, is known once kept and comes back with the same bits.
TEST(LightingRadiosity, KeptFormFactorsComeBackToTheBit) {
    for (const float f : {0.0f, 1e-30f, 0.25f, 1.0f}) {
        const float entry = CformFactorCache::entryOf(f);
        EXPECT_TRUE(CformFactorCache::isKnown(entry)) << f;
        EXPECT_EQ(std::bit_cast<uint32_t>(CformFactorCache::formFactorOf(entry)),
                  std::bit_cast<uint32_t>(f))
            << f;
    }
}

// Form factors kept from pass to pass, for every shooter, for some or for none, give the same
// light to the bit, on any number of threads.
TEST(LightingRadiosity, KeptFormFactorsGiveTheSameLight) {
    Cmesh box = insideOfBox(1000, 6);
    // A shelf across the middle, so that the form factors see shadows.
    addFloor(box, 400, 100);
    addFloor(box, 400, 100, 0, true);
    const ClightRecord lamps[] = {{{300, 500, -100}, {128, 128, 128}},
                                  {{-500, -300, 400}, {90, 60, 30}}};
    const int32_t patches = box.faceCount;
    const int64_t row = int64_t(patches) * int64_t(sizeof(float));
    struct Run {
        int threads;
        int64_t budget;
    };
    const Run runs[] = {{1, 0},
                        {1, 5 * row},
                        {3, 0},
                        {3, 5 * row},
                        {3, CformFactorCache::kDefaultBudget},
                        {0, CformFactorCache::kDefaultBudget}};
    std::vector<CradiosityPatch> reference;
    int64_t referencePasses = 0;
    for (const Run& run : runs) {
        CradiositySolver solver(run.threads, run.budget);
        solver.setup(box.faces.data(), box.faceCount, box.vertices.data(), box.vertexCount, lamps,
                     2, {0.1f, 0.1f, 0.1f}, 0.0078125f);
        const int64_t passes = solver.radiosityLoop(100000, {}).passes;
        EXPECT_LE(solver.formFactors().bytes(), run.budget);
        if (run.budget > 0) {
            EXPECT_GT(solver.formFactors().bytes(), 0);
        }
        if (reference.empty()) {
            reference = solver.patches;
            referencePasses = passes;
            EXPECT_GT(passes, patches);  // some patch shoots again and reads its row
            continue;
        }
        EXPECT_EQ(passes, referencePasses);
        for (int32_t j = 0; j < patches; ++j) {
            EXPECT_EQ(solver.patches[size_t(j)].radiosity, reference[size_t(j)].radiosity)
                << run.threads << " threads, budget " << run.budget << ", patch " << j;
            EXPECT_EQ(solver.patches[size_t(j)].unshot, reference[size_t(j)].unshot);
        }
    }
}
