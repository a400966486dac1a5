// Building the posed character (edge tables, normals, stitching) per face as the character grows,
// one frame of a large character with its mirror through the software renderer beside the same
// faces drawn as one scene model, and the skeleton export beside the object file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchFolder.h"
#include "character/Anim.h"
#include "character/MemberList.h"
#include "character/SkelDef.h"
#include "character/SkelInstance.h"
#include "character/SkelWindow.h"
#include "engine/Camera.h"
#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "engine/SoftRenderer.h"
#include "scene/SceneModel.h"
#include "tests/support/AllocationCounter.h"

namespace {

constexpr int kParts = 64;

struct TubeShape {
    int around;        // vertices a ring
    int ringsPerPart;  // rows of quads inside a member: one less; one more joins the next
    float radius;
    float rowHeight;
};

// A closed tube along y cut into 64 members of a few rings each and chained into a 64-node
// skeleton: what a tall character built from one mesh looks like.
class Tube {
public:
    explicit Tube(const TubeShape& shape) {
        const int around = shape.around;
        const int rowsPerPart = shape.ringsPerPart;
        const float rowHeight = shape.rowHeight;
        source_.setName("tube");
        const int rings = kParts * rowsPerPart;
        Cmesh& mesh = source_.mesh;
        mesh.allocate(rings * around, (rings - 1) * around);
        for (int r = 0; r < rings; ++r)
            for (int a = 0; a < around; ++a) {
                const float angle = float(a) * 6.2831855f / float(around);
                Cvertex& v = mesh.vertices[size_t(mesh.vertexCount++)];
                v.x = shape.radius * std::cos(angle);
                v.y = float(r) * rowHeight;
                v.z = shape.radius * std::sin(angle);
            }
        for (int r = 0; r + 1 < rings; ++r)
            for (int a = 0; a < around; ++a) {
                const auto at = [&](int ring, int step) {
                    return uint16_t(ring * around + (a + step) % around);
                };
                mesh.faces[size_t(mesh.faceCount++)] =
                    Cface::makeQuad(kFaceGouraud, makeColour(200, 180, 160), at(r, 0), at(r + 1, 0),
                                    at(r + 1, 1), at(r, 1));
            }
        Cmodel& model = createModel("tube");
        CskelDef& definition = createSkelDef("tube", "tube");
        for (int p = 0; p < kParts; ++p) {
            const std::string name = "part" + std::to_string(p);
            CmodelNode& node = model.nodes.emplace_back();
            node.name.set(name);
            if (p > 0) node.parent.set("part" + std::to_string(p - 1));
            definition.members[p].set(name);
            Cmember& member = appendMember(std::make_unique<Cmember>());
            member.name.set(name);
            member.sourceModel = &source_;
            for (int i = p * rowsPerPart * around; i < (p + 1) * rowsPerPart * around; ++i)
                member.indices.push_back(i);
            const float y = float(p * rowsPerPart) * rowHeight;
            member.pivot = Cvector3(0, y, 0);
            member.point2 = Cvector3(0, y + rowsPerPart * rowHeight, 0);
            member.slots[0] = member.point2;
            member.build();
        }
    }
    ~Tube() {
        freeAllMembers();
        clearSkelDefs();
        clearModels();
    }

    int faceCount() const { return source_.mesh.faceCount; }
    const Cmesh& mesh() const { return source_.mesh; }

private:
    CsceneModel source_;
};

// Five rings a member: four rows of quads inside it and one joining it to the next, so that a
// fifth of the faces are boundary faces.
void buildCharacter(benchmark::State& state) {
    Tube tube({int(state.range(0)), 5, 40, 8});
    CskelInstance character;
    for (auto _ : state) {
        character.build("tube");
        benchmark::DoNotOptimize(character.stitchedFaceCount);
    }
    state.SetItemsProcessed(state.iterations() * tube.faceCount());
    state.counters["faces"] = tube.faceCount();
    state.counters["stitched"] = character.stitchedFaceCount;
}
// About 1,000, 4,000 and 16,000 faces: the time per face should stay nearly flat.
BENCHMARK(buildCharacter)->Arg(3)->Arg(13)->Arg(50)->Unit(benchmark::kMillisecond);

// A 640 x 480 view of the tube from the side, as the Skel window draws it.
class View {
public:
    View() {
        device_.SetFormat(640, 480);
        renderer_.init(640, 480, device_.pitch());
        renderer_.setDevice(&device_);
        renderer_.setPixelFormat(device_.redMask(), device_.greenMask(), device_.blueMask());
        pipeline_.setRenderer(&renderer_);
        pipeline_.setFocal(640.0f, 640.0f);
        pipeline_.setNearPlane(8.0f);
        pipeline_.setScreenSize(640, 480);
        camera_.pan = Cvector3(0, 0, -6000);
        camera_.angles = Cvector3(0, 0.3f, 0);
        camera_.updateView(Cvector3(0, 0, 0), Cvector3());
        g_pipeline = &pipeline_;
    }
    ~View() { g_pipeline = nullptr; }

    template <class Draw>
    void frame(Draw draw) {
        pipeline_.setViewport(0, 0, 639, 479);
        pipeline_.fillRect(0, 0, 640, 480, makeColour(128, 128, 128));
        pipeline_.beginFrame(1);
        draw(pipeline_, camera_);
        queued_ = pipeline_.faceQueue().entryCount();
        pipeline_.faceQueue().flush();
        pipeline_.endFrame();
    }
    int queued() const { return queued_; }

private:
    Cdd device_;
    CsoftRenderer renderer_;
    Cpipeline3d pipeline_;
    Ccamera camera_;
    int queued_ = 0;
};

template <class Draw>
void countFrames(benchmark::State& state, View& view, Draw draw) {
    view.frame(draw);
    testing_support::startCountingAllocations();
    for (auto _ : state) view.frame(draw);
    const long allocations = testing_support::stopCountingAllocations();
    state.counters["faces queued"] = view.queued();
    state.counters["allocations/frame"] =
        double(allocations) / double(std::max<int64_t>(state.iterations(), 1));
}

// 78 vertices a ring, four rings a member: 19,968 vertices, 2,040 units tall, standing on the
// ground so that its mirror shows below it. With the mirror and the stitched faces it queues more
// faces than the queue holds: the frame is the queue's worth.
constexpr TubeShape kFrameShape{78, 4, 800, 8};

void drawCharacterFrame(benchmark::State& state) {
    Tube tube(kFrameShape);
    CskelInstance character;
    character.build("tube");

    View view;
    countFrames(state, view,
                [&](Cpipeline3d&, const Ccamera& camera) { character.render(camera, 320, 240); });
    state.counters["vertices"] = character.vertexCount;
}
BENCHMARK(drawCharacterFrame)->Unit(benchmark::kMillisecond);

void drawSameFacesAsOneModel(benchmark::State& state) {
    Tube tube(kFrameShape);
    View view;
    countFrames(state, view, [&](Cpipeline3d& pipeline, const Ccamera& camera) {
        pipeline.pickFace(tube.mesh(), 0, {}, Cvector3(), Cvector3(), &tube, camera);
    });
}
BENCHMARK(drawSameFacesAsOneModel)->Unit(benchmark::kMillisecond);

// One Skel window frame at 640 x 480 over a character of about 3,000 faces with a part selected:
// in animation mode (ground grid, strip, gizmo, ghost) beside the same frame in pose mode.
void skelWindowFrame(benchmark::State& state) {
    Tube tube({10, 5, 40, 8});
    CskelInstance character;
    character.build("tube");
    Cdd device;
    device.SetFormat(640, 480);
    CsoftRenderer renderer;
    renderer.init(640, 480, device.pitch());
    renderer.setDevice(&device);
    renderer.setPixelFormat(device.redMask(), device.greenMask(), device.blueMask());
    Cpipeline3d pipeline;
    pipeline.setRenderer(&renderer);
    pipeline.setNearPlane(8.0f);
    pipeline.setScreenSize(640, 480);
    g_pipeline = &pipeline;

    Canim& walk = g_anims[0];
    walk.name.set("walk");
    walk.setKey(character, 0);
    character.parts[20].rotation = Cvector3(0.2f, 0, 0);
    walk.setKey(character, 400);
    CskelWindow window;
    window.character = &character;
    window.display = &device;
    window.onActivate(true);
    if (state.range(0)) window.showAnim(0);
    window.currentTime = 600;
    window.selectedPart = &character.parts[20];
    for (auto _ : state) window.render(16, true, {});
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["faces"] = tube.faceCount();
    clearAnims();
    g_pipeline = nullptr;
}
BENCHMARK(skelWindowFrame)->ArgName("animation")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 196 vertices a ring, four rings a member: 49,980 faces and 50,176 vertices, as large as a
// skeleton export can hold. The export (the file built and written) beside the same faces saved
// as an object file.
constexpr TubeShape kExportShape{196, 4, 800, 8};

int64_t fileSize(const char* name) {
    std::error_code ignored;
    return int64_t(std::filesystem::file_size(name, ignored));
}

void exportSkelV2(benchmark::State& state) {
    BenchFolder folder;
    Tube tube(kExportShape);
    CskelInstance character;
    character.build("tube");
    for (auto _ : state) character.saveSkelV2("tube.skl");
    state.SetBytesProcessed(state.iterations() * fileSize("tube.skl"));
    state.counters["faces"] = tube.faceCount();
}
BENCHMARK(exportSkelV2)->Unit(benchmark::kMillisecond);

void saveSameFacesAsObject(benchmark::State& state) {
    BenchFolder folder;
    Tube tube(kExportShape);
    for (auto _ : state) tube.mesh().saveO3d("tube");
    state.SetBytesProcessed(state.iterations() * fileSize("tube.o3d"));
    state.counters["faces"] = tube.faceCount();
}
BENCHMARK(saveSameFacesAsObject)->Unit(benchmark::kMillisecond);

}  // namespace
